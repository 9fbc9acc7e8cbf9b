/*
 * Keeps the property grid's entries in one flat array in display order and finds them by linear
 * search on list id, grid row or group. Grid_ID holds the display state: -1 is off the grid, 0
 * marks a row to be shown, and a positive value is its row. Operations that change what is
 * displayed first set these marks, then UpdateGridIndexes turns them into consecutive rows. A
 * header must stand before its fields, because the passes rely on that order. TTreeSign separately
 * places, draws and hit-tests a header's sign.
 */
#include "services/TreeTable_L.h"

#include "services/ColorQt_L.h"

#include <QtGui/QPainter>

namespace {
// Entry returns references, so its empty result must outlive the call.
const RTableRow g_EmptyTableRow;
}

bool TTreeTable::AddRow(int32_t Grid_ID, int32_t List_ID, int32_t Kind, int32_t Open, const QString &GroupName,
                        const QString &GroupIdent)
{
    if (FCount >= TreeTableCapacity)
        return false;
    // Counting up first makes entry 1 the first one used and leaves 0 empty.
    RTableRow &R = FArr[++FCount];
    // Every new entry starts as not hidden by the client, and all but headers start editable.
    R = RTableRow{Grid_ID, List_ID, Kind == -1 ? 0 : 1, 1, Kind, Open, GroupName, GroupIdent};
    return true;
}

bool TTreeTable::Add(int32_t List_ID, const QString &GroupName, const QString &GroupIdent)
{
    if (GroupIdent.isEmpty()) {
        if (!AddRow(0, List_ID, 0, -1, QString(), QString()))
            return false;
    } else {
        const int32_t f = GetTableIndexByGroupIdent(GroupIdent);
        if (f < 0) {
            // Header and field go in together or not at all.
            if (FCount + 2 > TreeTableCapacity)
                return false;
            // A new group starts closed: its header is marked for display with 0, its first field
            // stays off the grid with -1.
            AddRow(0, -1, -1, 0, GroupName, GroupIdent);
            AddRow(-1, List_ID, 1, -1, QString(), GroupIdent);
        } else {
            if (FCount >= TreeTableCapacity)
                return false;
            // Finds the end of the group's run. With a header at 1, its field at 2 and an
            // ungrouped field at 3, a new field of the group goes to 3 and the ungrouped one moves
            // to 4.
            int32_t p = f;
            while (p <= FCount && FArr[p].GroupIdent == GroupIdent)
                ++p;
            // Copies from the end backwards, so no entry is overwritten before it has moved.
            for (int32_t i = FCount; i >= p; --i)
                FArr[i + 1] = FArr[i];
            ++FCount;
            // The new field takes its display state from the entry before it. Directly after the
            // header it starts off the grid.
            const RTableRow &Before = FArr[p - 1];
            const bool Shown = Before.Kind == 1 && Before.Grid_ID != -1;
            FArr[p] = RTableRow{Shown ? 0 : -1, List_ID, 1, 1, 1, -1, QString(), GroupIdent};
        }
    }
    UpdateGridIndexes();
    return true;
}

const RTableRow &TTreeTable::Entry(int32_t Index) const
{
    return Index >= 1 && Index <= FCount ? FArr[Index] : g_EmptyTableRow;
}

int32_t TTreeTable::GetTableIndexByGrigID(int32_t Grid_ID) const
{
    // Every entry off the grid holds -1, so a search for it would return an unrelated hidden
    // entry.
    if (Grid_ID == -1)
        return -1;
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].Grid_ID == Grid_ID)
            return i;
    return -1;
}

int32_t TTreeTable::GetTableIndexByListID(int32_t List_ID) const
{
    // Headers carry List_ID -1, so a search for it would find the first header.
    if (List_ID == -1)
        return -1;
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].List_ID == List_ID)
            return i;
    return -1;
}

int32_t TTreeTable::GetTableIndexByGroupIdent(const QString &GroupIdent) const
{
    // Add puts a header ahead of its fields, so the first match for a group is its header.
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].GroupIdent == GroupIdent)
            return i;
    return -1;
}

void TTreeTable::SetReadOnly(int32_t List_ID, bool ReadOnly)
{
    const int32_t t = GetTableIndexByListID(List_ID);
    if (t > 0 && FArr[t].Kind != -1)
        FArr[t].ReadOnly = ReadOnly ? 0 : 1;
}

bool TTreeTable::IsShow(int32_t List_ID) const
{
    const int32_t t = GetTableIndexByListID(List_ID);
    return t > 0 && FArr[t].HideMode == 1;
}

void TTreeTable::SetHide(int32_t List_ID, bool hide)
{
    const int32_t t = GetTableIndexByListID(List_ID);
    if (t < 0)
        return;
    // HideMode keeps the client's wish apart from Grid_ID, so it outlasts closing and opening the
    // group.
    FArr[t].HideMode = hide ? 0 : 1;
    UpdateGridIndexesAfterHide();
    UpdateGridIndexes();
}

void TTreeTable::SetHideGroup(const QString &GroupIdent, bool hide)
{
    const int32_t t = GetTableIndexByGroupIdent(GroupIdent);
    if (t < 0)
        return;
    if (hide) {
        CloseAt(t);
        // The header is taken off after CloseAt, which handles only the fields. With the header at
        // -1, later passes keep the whole group off the grid.
        FArr[t].Grid_ID = -1;
    } else {
        // The header must be marked before OpenAt, since UpdateGridIndexesAfterHide shows no
        // fields under a header at -1.
        FArr[t].Grid_ID = 0;
        OpenAt(t);
    }
    UpdateGridIndexes();
}

void TTreeTable::UpdateGridIndexesAfterHide()
{
    // Carries the state of the last header seen down to its fields. In an open, displayed group,
    // fields with HideMode 1 and 0 get marks 0 and -1; in a closed group both get -1. Headers keep
    // their own mark, and callers renumber afterwards.
    bool GroupOpen = false;
    for (int32_t i = 1; i <= FCount; ++i) {
        RTableRow &R = FArr[i];
        if (R.Kind == -1)
            GroupOpen = R.Grid_ID != -1 && R.Open == 1;
        else if (R.Kind == 1)
            R.Grid_ID = GroupOpen && R.HideMode == 1 ? 0 : -1;
        else
            R.Grid_ID = R.HideMode == 1 ? 0 : -1;
    }
}

void TTreeTable::UpdateGridIndexes()
{
    // Numbers what is displayed and skips the rest: marks 0, -1, 0 become rows 1, -1, 2.
    int32_t n = 1;
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].Grid_ID != -1)
            FArr[i].Grid_ID = n++;
}

void TTreeTable::CloseAt(int32_t t)
{
    // Also takes the -1 of a failed lookup, so callers pass search results on unchecked.
    if (t < 1 || FArr[t].Kind != -1)
        return;
    FArr[t].Open = 0;
    for (int32_t i = t + 1; i <= FCount; ++i)
        if (FArr[i].GroupIdent == FArr[t].GroupIdent)
            FArr[i].Grid_ID = -1;
    UpdateGridIndexesAfterHide();
    UpdateGridIndexes();
}

void TTreeTable::OpenAt(int32_t t)
{
    if (t < 1 || FArr[t].Kind != -1)
        return;
    FArr[t].Open = 1;
    for (int32_t i = t + 1; i <= FCount; ++i)
        if (FArr[i].GroupIdent == FArr[t].GroupIdent)
            FArr[i].Grid_ID = 0;
    // Takes fields with HideMode 0 off again, which the loop above has just marked for display.
    UpdateGridIndexesAfterHide();
    UpdateGridIndexes();
}

void TTreeTable::CloseGroupRow(int32_t Grid_ID)
{
    CloseAt(GetTableIndexByGrigID(Grid_ID));
}

void TTreeTable::OpenGroupRow(int32_t Grid_ID, const QString &GroupIdent)
{
    if (Grid_ID == -1)
        return;
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].Grid_ID == Grid_ID && (GroupIdent.isEmpty() || FArr[i].GroupIdent == GroupIdent)) {
            OpenAt(i);
            return;
        }
}

bool TTreeTable::IsGroupOpened(const QString &GroupIdent) const
{
    const int32_t t = GetTableIndexByGroupIdent(GroupIdent);
    return t > 0 && FArr[t].Kind == -1 && FArr[t].Open == 1;
}

void TTreeTable::RenameGroup(const QString &GroupIdent, const QString &stNewGroupName)
{
    const int32_t t = GetTableIndexByGroupIdent(GroupIdent);
    if (t > 0)
        FArr[t].GroupName = stNewGroupName;
}

void TTreeTable::CloseGroup(const QString &GroupIdent)
{
    if (!GroupIdent.isEmpty())
        CloseAt(GetTableIndexByGroupIdent(GroupIdent));
}

void TTreeTable::OpenGroup(const QString &GroupIdent)
{
    if (!GroupIdent.isEmpty())
        OpenAt(GetTableIndexByGroupIdent(GroupIdent));
}

void TTreeTable::CloseAllGroup()
{
    // Closing changes marks but never moves entries, so the index stays valid during the loop.
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].Kind == -1)
            CloseAt(i);
}

void TTreeTable::OpenAllGroup()
{
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].Kind == -1)
            OpenAt(i);
}

bool TTreeTable::IsGroup(int32_t Grid_ID) const
{
    const int32_t t = GetTableIndexByGrigID(Grid_ID);
    return t > 0 && FArr[t].Kind == -1;
}

bool TTreeTable::IsGroupField(int32_t Grid_ID) const
{
    const int32_t t = GetTableIndexByGrigID(Grid_ID);
    return t > 0 && FArr[t].Kind == 1;
}

bool TTreeTable::IsFieldShow(int32_t Grid_ID) const
{
    // True for a displayed group header as well as for a field.
    return GetTableIndexByGrigID(Grid_ID) > 0;
}

bool TTreeTable::IsOpened(int32_t Grid_ID) const
{
    const int32_t t = GetTableIndexByGrigID(Grid_ID);
    return t > 0 && FArr[t].Open == 1;
}

bool TTreeTable::IsReadOnly(int32_t Grid_ID) const
{
    const int32_t t = GetTableIndexByGrigID(Grid_ID);
    // Headers hold 0 and so count as read-only; a row that does not exist gives false.
    return t > 0 && FArr[t].ReadOnly == 0;
}

int32_t TTreeTable::GetRowCount() const
{
    int32_t n = 0;
    for (int32_t i = 1; i <= FCount; ++i)
        if (FArr[i].Grid_ID != -1)
            ++n;
    return n;
}

int32_t TTreeTable::GetListID(int32_t Grid_ID) const
{
    const int32_t t = GetTableIndexByGrigID(Grid_ID);
    // Gives -1 for a header as well as for an unknown row.
    return t > 0 ? FArr[t].List_ID : -1;
}

int32_t TTreeTable::GetGridID(int32_t List_ID) const
{
    const int32_t t = GetTableIndexByListID(List_ID);
    // Gives -1 both for an unknown field and for one that is off the grid.
    return t > 0 ? FArr[t].Grid_ID : -1;
}

QString TTreeTable::GetGroupIdent(int32_t Grid_ID) const
{
    return Entry(GetTableIndexByGrigID(Grid_ID)).GroupIdent;
}

// ---------------------------------------------------------------------------

void TTreeSign::Place(const QRect &Cell)
{
    FLeft = Cell.left() + FDefLeft;
    // Centres the sign vertically: a cell from 0 with height 20 and a side of 9 gives 10 - 4 = 6.
    FTop = Cell.top() + Cell.height() / 2 - FSide / 2;
}

void TTreeSign::Draw(QPainter *Canvas, const QRect &Cell, bool Plus)
{
    if (Canvas == nullptr || Cell.isEmpty())
        return;
    Place(Cell);
    Canvas->fillRect(QRect(FLeft, FTop, FSide, FSide), QColorOf(FFonColor));
    Canvas->setPen(QPen(QColorOf(FBorderColor), 0));
    Canvas->setBrush(Qt::NoBrush);
    // drawRect draws its right and bottom lines one pixel beyond the given size, hence FSide - 1.
    Canvas->drawRect(QRect(FLeft, FTop, FSide - 1, FSide - 1));
    // The strokes have fixed offsets centred on 4, which is the middle of a sign with side 9; they
    // do not grow with FSide.
    Canvas->drawLine(FLeft + 2, FTop + 4, FLeft + 6, FTop + 4);
    if (Plus)
        Canvas->drawLine(FLeft + 4, FTop + 2, FLeft + 4, FTop + 6);
}

bool TTreeSign::IsClickSign(const QRect &Cell, int32_t X, int32_t Y)
{
    if (Cell.isEmpty())
        return false;
    // Works the position out anew, so the test needs no earlier drawing and follows a scrolled or
    // resized cell.
    Place(Cell);
    return X >= FLeft && X <= FLeft + FSide && Y >= FTop && Y <= FTop + FSide;
}
