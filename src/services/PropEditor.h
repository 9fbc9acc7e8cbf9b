#pragma once
// The typed property grid: fields of many kinds in the columns name, value
// and (optionally) unit, gathered under groups the user opens and closes,
// each edited in place. It takes the place of a table the caller laid out;
// the caller adds fields by ident and reads or writes them by ident or by
// list index. The client hears of the user's value changes and group toggles
// through posted messages (none of the changes made by the setters here) and
// of the current field at once. Main thread only.
#include "core/Colors_L.h"
#include "platform/FormatSettings.h"
#include "services/TreeTable_L.h"
#include "services/VariableList_L.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtWidgets/QTableWidget>

#include <array>
#include <functional>

class QKeyEvent;
class QTableWidget;
class TfmGrid;
class TVariable;
class TValueChangeHook;

class TPropEditor : public QObject {
public:
    // Hides sgBase and puts the grid form in its place (in its layout, when it
    // sits in one) with its geometry and font.
    explicit TPropEditor(QTableWidget *sgBase);
    ~TPropEditor() override;

    // --- adding fields; each returns the list index, -1 when the display
    // table is full (nothing is added then). An empty GroupIdent puts the
    // field outside groups.
    int32_t AddObjVariable(const std::shared_ptr<TVariable> &obj, const QString &GroupIdent = {},
                           const QString &GroupName = {});
    int32_t AddInteger(const QString &Ident, const QString &Name, int32_t Value, const QString &GroupIdent = {},
                       const QString &GroupName = {});
    int32_t AddIntegerMinMax(const QString &Ident, const QString &Name, int32_t Value, int32_t varMin,
                             int32_t varMax, bool isWithButton, const QString &GroupIdent = {},
                             const QString &GroupName = {});
    int32_t AddString(const QString &Ident, const QString &Name, const QString &Value,
                      const QString &GroupIdent = {}, const QString &GroupName = {});
    int32_t AddText(const QString &Ident, const QString &Name, const QString &Value, const QString &GroupIdent = {},
                    const QString &GroupName = {});
    int32_t AddChar(const QString &Ident, const QString &Name, QChar Value, const QString &GroupIdent = {},
                    const QString &GroupName = {});
    int32_t AddBoolean(const QString &Ident, const QString &Name, const QString &nameTrue, const QString &nameFalse,
                       bool Value, const QString &GroupIdent = {}, const QString &GroupName = {});
    int32_t AddBooleanCheck(const QString &Ident, const QString &Name, const QString &nameTrue,
                            const QString &nameFalse, bool Value, const QString &GroupIdent = {},
                            const QString &GroupName = {});
    int32_t AddColor(const QString &Ident, const QString &Name, TColor Value, const QString &GroupIdent = {},
                     const QString &GroupName = {});
    int32_t AddCustomColor(const QString &Ident, const QString &Name, const QString &ValueName, TColor Value,
                           const QString &GroupIdent = {}, const QString &GroupName = {});
    int32_t AddDouble(const QString &Ident, const QString &Name, double Value, int32_t Precision, int32_t Digits,
                      const QString &GroupIdent = {}, const QString &GroupName = {});
    int32_t AddDoubleMinMax(const QString &Ident, const QString &Name, double Value, double varMin, double varMax,
                            int32_t TrackMin, int32_t TrackMax, int32_t Precision, int32_t Digits,
                            bool isWithButton, const QString &GroupIdent, const QString &GroupName);
    int32_t AddDateTime(const QString &Ident, const QString &Name, TDateTime Value, const QString &GroupIdent = {},
                        const QString &GroupName = {});
    int32_t AddCursor(const QString &Ident, const QString &Name, int16_t Value, const QString &GroupIdent = {},
                      const QString &GroupName = {});
    int32_t AddFont(const QString &Ident, const QString &Name, const QFont &Value, const QString &GroupIdent = {},
                    const QString &GroupName = {});
    int32_t AddCustomEnum(const QString &Ident, const QString &Name, int32_t DefInd, const QStringList &ValueList,
                          const QString &GroupIdent = {}, const QString &GroupName = {});

    // --- typed access. A row of another kind counts as no row: getters give
    // DefVal, setters do nothing. Setters tell the client nothing.
    int32_t GetInteger(const QString &Ident, int32_t DefVal);
    int32_t GetIntegerByIndex(int32_t i, int32_t DefVal);
    void SetInteger(const QString &Ident, int32_t Value);
    void SetIntegerByIndex(int32_t i, int32_t Value);
    void SetIntegerMinMax(const QString &Ident, int32_t Value, int32_t varMin, int32_t varMax);
    void SetIntegerMinMaxByIndex(int32_t i, int32_t Value, int32_t varMin, int32_t varMax);
    void SetIntegerMinMaxViewCoeff(const QString &Ident, int32_t nViewCoeff);
    void SetIntegerMinMaxApplyType(const QString &Ident, bool bSmoothApply);
    QString GetString(const QString &Ident, const QString &DefVal);
    QString GetStringByIndex(int32_t i, const QString &DefVal);
    void SetString(const QString &Ident, const QString &Value);
    void SetStringByIndex(int32_t i, const QString &Value);
    QString GetText(const QString &Ident, const QString &DefVal);
    QString GetTextByIndex(int32_t i, const QString &DefVal);
    void SetText(const QString &Ident, const QString &Value);
    void SetTextByIndex(int32_t i, const QString &Value);
    QChar GetChar(const QString &Ident, QChar DefVal);
    QChar GetCharByIndex(int32_t i, QChar DefVal);
    void SetChar(const QString &Ident, QChar Value);
    void SetCharByIndex(int32_t i, QChar Value);
    bool GetBoolean(const QString &Ident, bool DefVal);
    bool GetBooleanByIndex(int32_t i, bool DefVal);
    void SetBoolean(const QString &Ident, bool Value);
    void SetBooleanByIndex(int32_t i, bool Value);
    TColor GetColor(const QString &Ident, TColor DefVal);
    TColor GetColorByIndex(int32_t i, TColor DefVal);
    void SetColor(const QString &Ident, TColor Value);
    void SetColorByIndex(int32_t i, TColor Value);
    void AddColorToCustomColor(const QString &Ident, const QString &ValueName, TColor Value);
    void AddColorToCustomColorByIndex(int32_t i, const QString &ValueName, TColor Value);
    void ClearCustomColor(const QString &Ident);
    double GetDouble(const QString &Ident, double DefVal);
    double GetDoubleByIndex(int32_t i, double DefVal);
    void SetDouble(const QString &Ident, double Value);
    void SetDoubleByIndex(int32_t i, double Value);
    void SetDoubleFormat(const QString &Ident, int32_t Precision, int32_t Digits);
    void SetDoubleFormatByIndex(int32_t i, int32_t Precision, int32_t Digits);
    TDateTime GetDateTime(const QString &Ident, TDateTime DefVal);
    TDateTime GetDateTimeByIndex(int32_t i, TDateTime DefVal);
    int16_t GetCursor(const QString &Ident, int16_t DefVal);
    int16_t GetCursorByIndex(int32_t i, int16_t DefVal);
    void SetCursor(const QString &Ident, int16_t Value);
    void SetCursorByIndex(int32_t i, int16_t Value);
    // The row's own font.
    QFont GetFont(const QString &Ident, const QFont &DefVal);
    QFont GetFontByIndex(int32_t i, const QFont &DefVal);
    void SetFont(const QString &Ident, const QFont &Value);
    void SetFontByIndex(int32_t i, const QFont &Value);
    QString GetCustomEnum(const QString &Ident, const QString &DefVal);
    QString GetCustomEnumByIndex(int32_t i, const QString &DefVal);
    int32_t GetCustomEnumInd(const QString &Ident, int32_t DefVal);
    void SetCustomEnumValue(const QString &Ident, const QString &strVal);
    void SetCustomEnumValue(const QString &Ident, int32_t indVal);
    void SetCustomEnumValueList(const QString &Ident, const QStringList &ValueList);

    // --- any field
    std::shared_ptr<TVariable> GetObjVariable(const QString &Ident);
    bool ChangeFieldName(const QString &Ident, const QString &stNewName);
    void SetVariableUnit(const QString &Ident, const QString &varUnit);
    void SetVariableUnitByIndex(int32_t i, const QString &varUnit);
    intptr_t GetTag(const QString &Ident);
    void SetTag(const QString &Ident, intptr_t nVarTag);
    void AddButtonToProperty(const QString &Ident, const QString &Caption, const TNotifyEvent &OnClickEvent,
                             int32_t Width);
    void ShowButton(const QString &Ident);
    void HideButton(const QString &Ident);
    void SetButtonEnabled(const QString &Ident, bool bEnabled);
    void SetButtonTag(const QString &Ident, intptr_t nTag);
    void SetReadOnlyMode(const QString &Ident, bool ReadOnly);
    void SetReadOnlyMode(int32_t Index, bool ReadOnly);
    void SetHideMode(const QString &Ident, bool hide);
    void SetHideMode(int32_t Index, bool hide);
    bool IsShowMode(const QString &Ident);

    // --- idents and the current row
    bool IsUnique(const QString &Ident);
    QString GetUniqueIdent();
    QString GetIdentByIndex(int32_t Index, const QString &sDefIdent);
    int32_t GetIndexByIdent(const QString &Ident, int32_t iDefIndex);
    QString GetCurrentIdent() const { return FCurrentIdent; }
    bool IsGroupCurrent() const { return FIsGroupCurrent; }

    // --- groups (the client is not told of these)
    bool IsGroupOpened(const QString &GroupIdent) const { return FTT.IsGroupOpened(GroupIdent); }
    bool IsUniqueGroup(const QString &GroupIdent) const;
    QString GetUniqueGroupIdent() const;
    bool GetGroupIdent(const QString &valIdent, QString &GroupIdent);
    void OpenGroup(const QString &GroupIdent);
    void CloseGroup(const QString &GroupIdent);
    void OpenAllGroup();
    void CloseAllGroup();
    void RenameGroup(const QString &GroupIdent, const QString &stNewGroupName);
    void SetHideGroupMode(const QString &GroupIdent, bool hide);

    // --- layout and looks
    void SetVisualOptions(int32_t ColNameWidth, int32_t ColUnitWidth, const QFont *EditorFont);
    int32_t SetNameColumnWidth(int32_t ColNameWidth);
    void SetPos(const QRect &Pos);
    void ShowUnitField();
    void HideUnitField();
    void SetCaptions(const QString &NameField, const QString &ValueField, const QString &UnitField);
    void SetCaptionsHeight(int32_t captHeight);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    void SetColorsGroup(TColor Closed_BgColor, TColor Closed_TextColor, TColor Opened_BgColor,
                        TColor Opened_TextColor);
    void SetColorsSingleField(TColor Name_BgColor, TColor Name_TextColor, TColor Value_BgColor,
                              TColor Value_TextColor, TColor Unit_BgColor, TColor Unit_TextColor);
    void SetColorsFieldInGroup(TColor Name_BgColor, TColor Name_TextColor, TColor Value_BgColor,
                               TColor Value_TextColor, TColor Unit_BgColor, TColor Unit_TextColor);
    void SetColorsReadOnlyField(TColor Name_BgColor, TColor Name_TextColor, TColor Value_BgColor,
                                TColor Value_TextColor, TColor Unit_BgColor, TColor Unit_TextColor);

    // --- whole grid
    void BeginUpdatePropEditor() { FIsNeedUpdate = false; }
    void EndUpdatePropEditor();
    void Clear();
    // Empties strings, integers, floats, booleans and lists; the client is told.
    void ClearFields();
    void HidePrevEditor();
    QString GetPropEditorValuesAsText();

    // --- client hooks (null removes)
    void InitChangeValueEvents(const std::shared_ptr<IOnValueChange> &pOnChange);
    void InitEditorEvents(const std::shared_ptr<IOnEditorEvents> &pOnEditorEvents);
    void InitGroupStateChange(const std::shared_ptr<IOnGroupStateChange> &pOnOpen);
    // Called by the rows through the grid's own hook.
    void BeforeValueChange(const PVariable &pVar);
    void AfterValueChange(const PVariable &pVar);

    // --- what tests and forms look at
    // Out of line: QPointer needs the complete class, which this header does not include.
    TfmGrid *GridForm() const;
    QTableWidget *Grid() const;
    int32_t ClientID() const { return FMsgReceiverClientID; }
    int32_t DefRowHeight() const { return FDefRowHeight; }
    int32_t ColNameWidth() const { return FColNameWidth; }
    int32_t ColValueWidth() const { return FColValueWidth; }
    int32_t ColUnitWidth() const { return FColUnitWidth; }
    bool IsUnitFieldShow() const { return FIsUnitFieldShow; }
    bool IsEditorShow() const { return FIsEditorShow; }
    int32_t PrevListIndex() const { return FPrevListIndex; }
    const TTreeTable &Tree() const { return FTT; }
    const TVarList &VarList() const { return FVarList; }
    int32_t UpdateCount() const { return FUpdateCount; }
    // Grid row r's colours and name margin as painted.
    struct TCellLook {
        TColor Bg, Text;
        int32_t Indent;
    };
    TCellLook CellLook(int32_t ACol, int32_t ARow) const;

    // Painting and input (the grid's delegate and event filter call these).
    void GridDrawCell(QPainter *Canvas, int32_t ACol, int32_t ARow, const QRect &Rect);
    void SelectField(int32_t ACol, int32_t ARow, bool ForceShow);
    void ToggleGroup(int32_t ARow);
    void FieldClick();
    void FieldKeyPress(QChar Key);
    // Puts the rows' push buttons on their rows, or hides them.
    void PlaceButtons();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int32_t AddVariable(const PVariable &pVar, const std::shared_ptr<TVariable> &Obj, const QString &GroupIdent,
                        const QString &GroupName);
    int32_t FindListIndex(const QString &Ident) const;
    template <class T>
    std::shared_ptr<T> RowOf(int32_t i) const;
    template <class T>
    std::shared_ptr<T> RowOf(const QString &Ident) const
    {
        return RowOf<T>(FindListIndex(Ident));
    }
    void SetCell(int32_t ACol, int32_t ARow, const QString &Text);
    void UpdateGrid();
    void Rebuild()
    {
        if (FIsNeedUpdate)
            UpdateGrid();
    }
    void InitGrid();
    void ResizeColumns();
    void UpdateColWidths();
    void CheckMinColWidths();
    void UpdateRowHeight();
    void ApplyCaptionsHeight();
    void SetColumnWidthQuiet(int32_t ACol, int32_t Width);
    void ShowEditorButton(tEditorType EditorType, int32_t ACol, int32_t ARow);
    void OnSelectCell(int32_t ACol, int32_t ARow);
    // Connects the grid's signals, delegate and buttons.
    void HookUpInput();
    bool GridKeyPress(QKeyEvent *Event);
    // A click or key on the current field row: it becomes current, is handed
    // the action, and the client is told.
    void FieldAction(const std::function<void(IVariable *Var, int32_t Row)> &Action);
    void MouseDown(const QPoint &Pos);
    void RepaintRow(int32_t ARow);
    void LogRead(const QString &Format, const QString &Name, const QString &Value);

    // Colours.
    TColor F_GroupField_Closed_BgColor = clCream;
    TColor F_GroupField_Closed_TextColor = clWindowText;
    TColor F_GroupField_Opened_BgColor = clInfoBk;
    TColor F_GroupField_Opened_TextColor = clWindowText;
    TColor F_NameField_Single_BgColor = clCream;
    TColor F_NameField_Single_TextColor = clWindowText;
    TColor F_ValueField_Single_BgColor = clWindow;
    TColor F_ValueField_Single_TextColor = clWindowText;
    TColor F_UnitField_Single_BgColor = clWindow;
    TColor F_UnitField_Single_TextColor = clWindowText;
    TColor F_NameField_InGroup_BgColor = clCream;
    TColor F_NameField_InGroup_TextColor = clWindowText;
    TColor F_ValueField_InGroup_BgColor = clWindow;
    TColor F_ValueField_InGroup_TextColor = clWindowText;
    TColor F_UnitField_InGroup_BgColor = clWindow;
    TColor F_UnitField_InGroup_TextColor = clWindowText;
    TColor F_NameField_ReadOnly_BgColor = clSilver;
    TColor F_NameField_ReadOnly_TextColor = clWindowText;
    TColor F_ValueField_ReadOnly_BgColor = clWindow;
    TColor F_ValueField_ReadOnly_TextColor = clSilver;
    TColor F_UnitField_ReadOnly_BgColor = clWindow;
    TColor F_UnitField_ReadOnly_TextColor = clSilver;

    int32_t FDefRowHeight = 0;
    int32_t FCaptionsHeight = 0;
    TVarList FVarList;
    int32_t FPrevListIndex = -1;
    int32_t FCurRow = -1;
    std::vector<std::shared_ptr<TVariable>> VarObjList;
    TTreeTable FTT;
    QString FCurrentIdent;
    bool FIsUnitFieldShow = false;
    bool FIsEditorShow = false;
    bool FIsNeedUpdate = true;
    bool FIsGroupCurrent = false;
    TTreeSign FSign{0x00FFFFFF, 0x00000000, 9, 2};
    bool FIsNeedOnValueChange = true;
    std::shared_ptr<TValueChangeHook> FOnValueChange;
    std::shared_ptr<IOnEditorEvents> FUserOnEditorEvents;
    int32_t FColNameWidth = 110;
    int32_t FColValueWidth = 0;
    int32_t FColUnitWidth = 50;
    bool FShowCaptions = true;
    int32_t FMarginValue = 1;
    int32_t FMarginSingleField = 1;
    int32_t FMarginGroup = 0;
    int32_t FMarginFieldInGroup = 0;
    QPointer<TfmGrid> FfmGrid;
    QPointer<QTableWidget> PropertyEditor;
    int32_t FMsgReceiverClientID = -1;
    QPoint FClickPos{-1, -1}; // column, row
    QStringList FCaptions;
    bool FSettingWidths = false;
    bool FUserSizedColumn = false;
    int32_t FUpdateCount = 0;
    // The grid, its viewport and its header's viewport, filtered by this.
    std::array<QObject *, 3> FWatched{};
    // Current-cell changes made by a rebuild are no user's selection.
    bool FRebuilding = false;
};
