#pragma once
// The property grid's display table: group headers and fields in display
// order, which of them are on the grid, and the grid row of each; and the
// plus and minus sign of a group header.
//
// Grid rows count from 1 (row 0 of the grid is its caption row); -1 stands
// for "not displayed" in an entry and matches nothing when asked for.
#include <QtCore/QRect>
#include <QtCore/QString>

#include <array>
#include <cstdint>

class QPainter;

struct RTableRow {
    int32_t Grid_ID = -1;
    int32_t List_ID = -1;  // -1 for a group header
    int32_t ReadOnly = 0;  // 1 editable, 0 read-only (headers 0)
    int32_t HideMode = 1;  // 0 hidden by the client
    int32_t Kind = 0;      // -1 header, 0 field outside groups, 1 field in a group
    int32_t Open = -1;     // headers: 1 open, 0 closed; fields -1
    QString GroupName;
    QString GroupIdent;
};

constexpr int32_t TreeTableCapacity = 1000;

class TTreeTable {
public:
    void Clear() { FCount = 0; }
    int32_t GetCount() const { return FCount; }

    // Places a field in its group (a new group, closed, takes two entries) or,
    // with an empty GroupIdent, outside groups. False, with nothing changed,
    // when the table has no room for it.
    bool Add(int32_t List_ID, const QString &GroupName, const QString &GroupIdent);
    // One raw entry, without renumbering; false when full.
    bool AddRow(int32_t Grid_ID, int32_t List_ID, int32_t Kind, int32_t Open, const QString &GroupName,
                const QString &GroupIdent);

    void SetReadOnly(int32_t List_ID, bool ReadOnly);
    bool IsShow(int32_t List_ID) const;
    void SetHide(int32_t List_ID, bool hide);
    void SetHideGroup(const QString &GroupIdent, bool hide);
    void UpdateGridIndexesAfterHide();
    void UpdateGridIndexes();

    void CloseGroupRow(int32_t Grid_ID);
    void OpenGroupRow(int32_t Grid_ID, const QString &GroupIdent);
    bool IsGroupOpened(const QString &GroupIdent) const;
    void RenameGroup(const QString &GroupIdent, const QString &stNewGroupName);
    void CloseGroup(const QString &GroupIdent);
    void OpenGroup(const QString &GroupIdent);
    void CloseAllGroup();
    void OpenAllGroup();

    bool IsGroup(int32_t Grid_ID) const;
    bool IsGroupField(int32_t Grid_ID) const;
    bool IsFieldShow(int32_t Grid_ID) const;
    bool IsOpened(int32_t Grid_ID) const;
    bool IsReadOnly(int32_t Grid_ID) const;
    int32_t GetRowCount() const;
    int32_t GetListID(int32_t Grid_ID) const;
    int32_t GetGridID(int32_t List_ID) const;
    int32_t GetTableIndexByGrigID(int32_t Grid_ID) const;
    int32_t GetTableIndexByListID(int32_t List_ID) const;
    int32_t GetTableIndexByGroupIdent(const QString &GroupIdent) const;
    // Index 1 .. GetCount(); anything else gives an empty entry.
    const RTableRow &Entry(int32_t Index) const;
    int32_t GetGrigIDByTableIndex(int32_t Index) const { return Entry(Index).Grid_ID; }
    QString GetGroupIdentByTableIndex(int32_t Index) const { return Entry(Index).GroupIdent; }
    QString GetGroupIdent(int32_t Grid_ID) const;

private:
    void CloseAt(int32_t t);
    void OpenAt(int32_t t);

    int32_t FCount = 0;
    // Entries 1 .. FCount; 0 stays an empty entry.
    std::array<RTableRow, TreeTableCapacity + 1> FArr;
};

// The plus or minus sign in the name cell of a group header. Cell is the
// cell's rectangle in the coordinates the painter and the mouse use.
class TTreeSign {
public:
    TTreeSign(uint32_t FontColor, uint32_t BorderColor, int32_t Side, int32_t DefLeft)
        : FFonColor(FontColor), FBorderColor(BorderColor), FSide(Side), FDefLeft(DefLeft)
    {
    }
    void DrawPlus(QPainter *Canvas, const QRect &Cell) { Draw(Canvas, Cell, true); }
    void DrawMinus(QPainter *Canvas, const QRect &Cell) { Draw(Canvas, Cell, false); }
    // Edges included.
    bool IsClickSign(const QRect &Cell, int32_t X, int32_t Y);

    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Side() const { return FSide; }

private:
    void Place(const QRect &Cell);
    void Draw(QPainter *Canvas, const QRect &Cell, bool Plus);

    uint32_t FFonColor;
    uint32_t FBorderColor;
    int32_t FSide;
    int32_t FTop = 0;
    int32_t FLeft = 0;
    int32_t FDefLeft;
};
