// The property grid: construction, fields, typed access, groups, layout and
// the text export. Painting and input are in PropEditor_Input.cpp.
#include "core/String_L.h"
#include "services/PropEditor.h"

#include "core/Format_L.h"
#include "platform/Messages.h"
#include "services/DataModule.h"
#include "services/GridForm_F.h"
#include "services/Log_L.h"
#include "services/MsgReceiver_F.h"
#include "services/TextExtent_L.h"
#include "services/VarBoolean.h"
#include "services/VarColor.h"
#include "services/VarCursor.h"
#include "services/VarDateTime.h"
#include "services/VarDoubleMinMax.h"
#include "services/VarFont.h"
#include "services/VarIntegerMinMax.h"
#include "services/VarText.h"

#include <QtGui/QFontInfo>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <algorithm>

// The grid's own hook, given to every row: it outlives the grid in rows a
// client still holds, so the grid lets go of it when destroyed.
class TValueChangeHook : public IOnValueChange {
public:
    // The hook keeps a plain pointer, not ownership; ~TPropEditor sets it to null, and from then
    // on both callbacks do nothing.
    explicit TValueChangeHook(TPropEditor *PropEditor) : FPropEditor(PropEditor) {}
    // Runs inside the row's own change, before the new value is in place;
    // TPropEditor::BeforeValueChange decides whether the client hears of it.
    void BeforeValueChange(const PVariable &pVar) override
    {
        if (FPropEditor)
            FPropEditor->BeforeValueChange(pVar);
    }
    // The counterpart once the value is in. This is the path by which a changed row gets its grid
    // cell redrawn, even when the client is not to be told.
    void AfterValueChange(const PVariable &pVar) override
    {
        if (FPropEditor)
            FPropEditor->AfterValueChange(pVar);
    }
    // Null once the grid is gone. Rows share the hook through a shared_ptr, so it can still be
    // called at that point.
    TPropEditor *FPropEditor;
};

namespace {

// Passing value changes on to the client stays off while a setter runs.
class TQuietSetter {
public:
    // Saves the flag's value instead of assuming it was on: if the flag was already false, it is
    // still false after the setter, and one quiet setter may run inside another.
    explicit TQuietSetter(bool &Flag) : FFlag(Flag), FOld(Flag) { FFlag = false; }
    // Restoring in the destructor also covers a setter that leaves by an exception; otherwise
    // notifications would stay off for good.
    ~TQuietSetter() { FFlag = FOld; }

private:
    // A reference to the editor's own flag, so the guard must not outlive the editor. It is meant
    // as a local variable.
    bool &FFlag;
    bool FOld;
};


// Asks QFontInfo because QFont::pixelSize gives -1 for a font specified in points, while QFontInfo
// reports the pixel size really used.
int32_t FontPixelHeight(const QFont &F)
{
    return std::abs(QFontInfo(F).pixelSize());
}

} // namespace

// ---------------------------------------------------------------------------
// Construction.

TfmGrid *TPropEditor::GridForm() const { return FfmGrid; }

QTableWidget *TPropEditor::Grid() const { return PropertyEditor; }

// Builds the grid in place of sgBase, which may be null. sgBase lends its parent, font, geometry
// and layout position, and is then hidden, not deleted. The steps depend on each other: the hook
// must exist before the first row is added, and the grid widget before visual options are applied.
TPropEditor::TPropEditor(QTableWidget *sgBase)
{
    // The ID identifies this grid at the shared message receiver; it is passed with each posted
    // notification and given back in the destructor.
    FMsgReceiverClientID = PropEditorMsgRcvrNeeded()->AddClient();
    FOnValueChange = std::make_shared<TValueChangeHook>(this);
    QWidget *Parent = sgBase ? sgBase->parentWidget() : nullptr;
    FfmGrid = new TfmGrid(Parent);
    if (sgBase != nullptr) {
        sgBase->hide();
        FfmGrid->setFont(sgBase->font());
        FfmGrid->setGeometry(sgBase->geometry());
        // replaceWidget hands the old layout item to the caller, who must delete it. When sgBase
        // is not in that layout the result is null and the delete does nothing.
        if (Parent != nullptr && Parent->layout() != nullptr)
            delete Parent->layout()->replaceWidget(sgBase, FfmGrid);
    }
    FfmGrid->show();
    PropertyEditor = FfmGrid->SG;
    QTableWidget *G = PropertyEditor;
    G->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G->setSelectionBehavior(QAbstractItemView::SelectRows);
    G->setSelectionMode(QAbstractItemView::SingleSelection);
    G->setShowGrid(false);
    G->setWordWrap(false);
    G->verticalHeader()->hide();
    G->horizontalHeader()->setHighlightSections(false);
    G->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    G->horizontalHeader()->setStretchLastSection(false);
    G->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Qt's default minimum section size could otherwise be larger than the row heights worked out
    // from a small font.
    G->verticalHeader()->setMinimumSectionSize(1);
    G->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Must come before the lines below: it runs UpdateRowHeight, which sets FDefRowHeight, used
    // for the caption height, and the default section size, used for the margins.
    SetVisualOptions(110, 50, sgBase ? &sgBase->font() : nullptr);
    FIsNeedUpdate = true;
    FShowCaptions = true;
    FCaptionsHeight = FDefRowHeight;
    FCaptions = {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Unit")};
    FMarginValue = 1;
    FMarginSingleField = 1;
    // Both indents follow the row height: with rows of 20 pixels a group caption starts at 12 and
    // a field inside a group at 18.
    FMarginGroup = G->verticalHeader()->defaultSectionSize() / 2 + 2;
    FMarginFieldInGroup = G->verticalHeader()->defaultSectionSize() / 2 + 8;
    DataModNeeded();
    InitGrid();
    ResizeColumns();
}

// Takes the grid apart so that rows still held elsewhere stay usable. The hook is silenced first,
// then the receiver forgets this client, the rows lose their hook, the lists are emptied, and the
// widget goes last.
TPropEditor::~TPropEditor()
{
    // Done first, so that a value change set off by the steps below cannot call back into a
    // half-destroyed editor.
    FOnValueChange->FPropEditor = nullptr;
    if (PropEditorMsgRcvrForm)
        PropEditorMsgRcvrForm->UnregClient(FMsgReceiverClientID);
    // Rows a client still holds keep no editor on a gone grid.
    for (int32_t i = 0; i < FVarList.Count(); ++i)
        if (auto *V = dynamic_cast<TVariable *>(FVarList.Get(i).get()))
            V->InitEvents(nullptr);
    // Both lists share ownership of the rows, so both have to be emptied to release them. This
    // comes before the widget is deleted because some row types were given that widget when they
    // were created.
    FVarList.Clear();
    VarObjList.clear();
    // The grid form may already have been destroyed along with its parent widget; then there is
    // nothing left to unhook or delete.
    if (FfmGrid) {
        // Hiding and deleting the widget send events of their own, which must not reach the filter
        // of an object being destroyed.
        for (QObject *W : FWatched)
            W->removeEventFilter(this);
        FfmGrid->hide();
        delete FfmGrid.data();
    }
}

// Sets up the empty table. It needs FDefRowHeight, FCaptions and the caption settings, so the
// constructor calls it after those are filled in.
void TPropEditor::InitGrid()
{
    QTableWidget *G = PropertyEditor;
    G->setColumnCount(FIsUnitFieldShow ? 3 : 2);
    G->setRowCount(1);
    // Row 0 is a hidden placeholder: displayed entries begin at grid row 1, so UpdateGrid asks for
    // one row more than the display table reports.
    G->setRowHidden(0, true);
    G->verticalHeader()->setDefaultSectionSize(FDefRowHeight);
    // Qt uses as many labels as there are columns, so FCaptions can hold three texts while two
    // columns are shown.
    G->setHorizontalHeaderLabels(FCaptions);
    // Rounds the height down to whole rows plus 4 pixels. With rows of 20 the step is 21, so a
    // height of 200 becomes 200 / 21 = 9 rows, 9 * 21 + 4 = 193.
    const int32_t Step = FDefRowHeight + 1;
    if (FfmGrid->height() > 0)
        FfmGrid->resize(FfmGrid->width(), FfmGrid->height() / Step * Step + 4);
    ApplyCaptionsHeight();
    HookUpInput();
}

// ---------------------------------------------------------------------------
// Adding fields.

int32_t TPropEditor::AddVariable(const PVariable &pVar, const std::shared_ptr<TVariable> &Obj,
                                 const QString &GroupIdent, const QString &GroupName)
{
    // The new field's position is its key everywhere: FVarList, VarObjList and the list ID in FTT
    // must agree on it, so the two lists have to grow together.
    const int32_t Index = FVarList.Count();
    // The display table first: a full one refuses before anything changes.
    if (!FTT.Add(Index, GroupName, GroupIdent))
        return -1;
    FVarList.Add(pVar);
    // From here on the row reports its changes to the hook. Whatever was set on it earlier, while
    // it was being prepared, went unreported.
    pVar->InitEvents(FOnValueChange);
    VarObjList.push_back(Obj);
    // Comes last because filling the grid reads the new row back through FVarList.
    Rebuild();
    return Index;
}

// The typed Add methods below all end here. It returns the new field's list index, or -1 for a
// null row or a full display table. The same object goes in twice, once as the general interface
// and once for typed access.
int32_t TPropEditor::AddObjVariable(const std::shared_ptr<TVariable> &obj, const QString &GroupIdent,
                                    const QString &GroupName)
{
    if (!obj)
        return -1;
    return AddVariable(obj, obj, GroupIdent, GroupName);
}

// Mind the order of the texts: the Add methods take Ident before Name, while the row constructors
// take Name before Ident. Both are QString, so the compiler would not notice a swap.
int32_t TPropEditor::AddInteger(const QString &Ident, const QString &Name, int32_t Value,
                                const QString &GroupIdent, const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarIntegerSimple>(Name, Ident, Value), GroupIdent, GroupName);
}

// Use this, not AddInteger, when the limits are to be changed later: SetIntegerMinMax and its
// companions look for a TVarIntegerMinMax row.
int32_t TPropEditor::AddIntegerMinMax(const QString &Ident, const QString &Name, int32_t Value, int32_t varMin,
                                      int32_t varMax, bool isWithButton, const QString &GroupIdent,
                                      const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarIntegerMinMax>(Name, Ident, Value, varMin, varMax, isWithButton),
                          GroupIdent, GroupName);
}

int32_t TPropEditor::AddString(const QString &Ident, const QString &Name, const QString &Value,
                               const QString &GroupIdent, const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarString>(Name, Ident, Value), GroupIdent, GroupName);
}

int32_t TPropEditor::AddText(const QString &Ident, const QString &Name, const QString &Value,
                             const QString &GroupIdent, const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarText>(Name, Ident, Value), GroupIdent, GroupName);
}

int32_t TPropEditor::AddChar(const QString &Ident, const QString &Name, QChar Value, const QString &GroupIdent,
                             const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarChar>(Name, Ident, Value), GroupIdent, GroupName);
}

int32_t TPropEditor::AddBoolean(const QString &Ident, const QString &Name, const QString &nameTrue,
                                const QString &nameFalse, bool Value, const QString &GroupIdent,
                                const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarBooleanCombo>(Name, Ident, nameTrue, nameFalse, Value), GroupIdent,
                          GroupName);
}

// This row type takes the grid widget as well, as do the colour rows, so such rows can be created
// only once the constructor has set PropertyEditor.
int32_t TPropEditor::AddBooleanCheck(const QString &Ident, const QString &Name, const QString &nameTrue,
                                     const QString &nameFalse, bool Value, const QString &GroupIdent,
                                     const QString &GroupName)
{
    return AddObjVariable(
        std::make_shared<TVarBooleanCheck>(PropertyEditor, Name, Ident, nameTrue, nameFalse, Value), GroupIdent,
        GroupName);
}

int32_t TPropEditor::AddColor(const QString &Ident, const QString &Name, TColor Value, const QString &GroupIdent,
                              const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarColor>(PropertyEditor, Name, Ident, Value), GroupIdent, GroupName);
}

// Value serves both as the current colour and as the first named entry of the colour list. The
// list is prepared before the row is added, so no change is reported for it.
int32_t TPropEditor::AddCustomColor(const QString &Ident, const QString &Name, const QString &ValueName,
                                    TColor Value, const QString &GroupIdent, const QString &GroupName)
{
    auto Row = std::make_shared<TVarCustomColor>(PropertyEditor, Name, Ident, Value);
    Row->SetColorEditorStyle(cbCustomColors);
    Row->AddColorToEditor(ValueName, Value);
    return AddObjVariable(Row, GroupIdent, GroupName);
}

int32_t TPropEditor::AddDouble(const QString &Ident, const QString &Name, double Value, int32_t Precision,
                               int32_t Digits, const QString &GroupIdent, const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarDouble>(Name, Ident, Value, Precision, Digits), GroupIdent,
                          GroupName);
}

// TrackMin and TrackMax come before Precision and Digits here but after them in the row's
// constructor. All four are int32_t, so a mix-up would compile without a warning.
int32_t TPropEditor::AddDoubleMinMax(const QString &Ident, const QString &Name, double Value, double varMin,
                                     double varMax, int32_t TrackMin, int32_t TrackMax, int32_t Precision,
                                     int32_t Digits, bool isWithButton, const QString &GroupIdent,
                                     const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarDoubleMinMax>(Name, Ident, Value, varMin, varMax, Precision, Digits,
                                                             TrackMin, TrackMax, isWithButton),
                          GroupIdent, GroupName);
}

int32_t TPropEditor::AddDateTime(const QString &Ident, const QString &Name, TDateTime Value,
                                 const QString &GroupIdent, const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarDateTime>(Name, Ident, Value), GroupIdent, GroupName);
}

int32_t TPropEditor::AddCursor(const QString &Ident, const QString &Name, int16_t Value, const QString &GroupIdent,
                               const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarCursor>(Name, Ident, Value), GroupIdent, GroupName);
}

int32_t TPropEditor::AddFont(const QString &Ident, const QString &Name, const QFont &Value,
                             const QString &GroupIdent, const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarFont>(Name, Ident, Value), GroupIdent, GroupName);
}

// DefInd is a position in ValueList, not a value.
int32_t TPropEditor::AddCustomEnum(const QString &Ident, const QString &Name, int32_t DefInd,
                                   const QStringList &ValueList, const QString &GroupIdent,
                                   const QString &GroupName)
{
    return AddObjVariable(std::make_shared<TVarCustEnum>(Name, Ident, DefInd, ValueList), GroupIdent, GroupName);
}

// ---------------------------------------------------------------------------
// Typed access.

int32_t TPropEditor::FindListIndex(const QString &Ident) const
{
    // A linear search that stops at the first match, so with duplicate idents the later field
    // cannot be reached by ident. GetUniqueIdent supplies a free one. The result is the zero-based
    // list index, or -1.
    for (int32_t i = 0; i < FVarList.Count(); ++i)
        if (FVarList.Get(i)->GetIdent() == Ident)
            return i;
    return -1;
}

// The common gate for typed access. An index outside the list, including the -1 of a failed ident
// search, and a row of another type both give null. That is why getters fall back to DefVal and
// setters do nothing, without reporting an error.
template <class T>
std::shared_ptr<T> TPropEditor::RowOf(int32_t i) const
{
    if (i < 0 || i >= static_cast<int32_t>(VarObjList.size()))
        return nullptr;
    return std::dynamic_pointer_cast<T>(VarObjList[size_t(i)]);
}

// Takes its value as text, so the integer and double getters call the logger directly with their
// number formats. Callers have already built Value by the time the check is made.
void TPropEditor::LogRead(const QString &Format, const QString &Name, const QString &Value)
{
    if (Logger.Started())
        Logger.AddLineToLog(Format, {Name, Value}, 4, 0);
}

// The pattern of the getters that follow: find the row by type, return DefVal when there is none,
// otherwise log the read and return the value. A returned default is not logged.
int32_t TPropEditor::GetIntegerByIndex(int32_t i, int32_t DefVal)
{
    const auto R = RowOf<TVarInteger>(i);
    if (!R)
        return DefVal;
    if (Logger.Started())
        Logger.AddLineToLog(QStringLiteral("%s : %d"), {R->Name(), R->GetVariableVal()}, 4, 0);
    return R->GetVariableVal();
}

int32_t TPropEditor::GetInteger(const QString &Ident, int32_t DefVal)
{
    return GetIntegerByIndex(FindListIndex(Ident), DefVal);
}

// The pattern of the setters that follow. While Q lives, a change reported by the row still
// refreshes its cell through AfterValueChange, but no message is posted to the client.
void TPropEditor::SetIntegerByIndex(int32_t i, int32_t Value)
{
    if (const auto R = RowOf<TVarInteger>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetInteger(const QString &Ident, int32_t Value)
{
    SetIntegerByIndex(FindListIndex(Ident), Value);
}

// Affects TVarIntegerMinMax rows only; other rows keep both value and limits. One quiet scope
// covers the value and the two limits.
void TPropEditor::SetIntegerMinMaxByIndex(int32_t i, int32_t Value, int32_t varMin, int32_t varMax)
{
    if (const auto R = RowOf<TVarIntegerMinMax>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
        R->SetMinVal(varMin);
        R->SetMaxVal(varMax);
    }
}

void TPropEditor::SetIntegerMinMax(const QString &Ident, int32_t Value, int32_t varMin, int32_t varMax)
{
    SetIntegerMinMaxByIndex(FindListIndex(Ident), Value, varMin, varMax);
}

// A coefficient of 0 is passed on as 1, so the row does not receive a zero through this call.
void TPropEditor::SetIntegerMinMaxViewCoeff(const QString &Ident, int32_t nViewCoeff)
{
    if (const auto R = RowOf<TVarIntegerMinMax>(Ident))
        R->SetViewCoeff(nViewCoeff == 0 ? 1 : nViewCoeff);
}

void TPropEditor::SetIntegerMinMaxApplyType(const QString &Ident, bool bSmoothApply)
{
    if (const auto R = RowOf<TVarIntegerMinMax>(Ident))
        R->SetSmoothApply(bSmoothApply);
}

QString TPropEditor::GetStringByIndex(int32_t i, const QString &DefVal)
{
    const auto R = RowOf<TVarString>(i);
    if (!R)
        return DefVal;
    LogRead(QStringLiteral("%s : %s"), R->Name(), R->GetVariableVal());
    return R->GetVariableVal();
}

QString TPropEditor::GetString(const QString &Ident, const QString &DefVal)
{
    return GetStringByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetStringByIndex(int32_t i, const QString &Value)
{
    if (const auto R = RowOf<TVarString>(i)) {
        // Closed before the quiet scope opens, so whatever closing the editor reports is still
        // handled under the flag's normal state.
        HidePrevEditor();
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetString(const QString &Ident, const QString &Value)
{
    SetStringByIndex(FindListIndex(Ident), Value);
}

QString TPropEditor::GetTextByIndex(int32_t i, const QString &DefVal)
{
    const auto R = RowOf<TVarText>(i);
    if (!R)
        return DefVal;
    LogRead(QStringLiteral("%s : %s"), R->Name(), R->GetVariableVal());
    return R->GetVariableVal();
}

QString TPropEditor::GetText(const QString &Ident, const QString &DefVal)
{
    return GetTextByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetTextByIndex(int32_t i, const QString &Value)
{
    if (const auto R = RowOf<TVarText>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetText(const QString &Ident, const QString &Value)
{
    SetTextByIndex(FindListIndex(Ident), Value);
}

// Character, cursor and font reads are not written to the log, unlike the other typed reads.
QChar TPropEditor::GetCharByIndex(int32_t i, QChar DefVal)
{
    const auto R = RowOf<TVarChar>(i);
    return R ? R->GetVariableVal() : DefVal;
}

QChar TPropEditor::GetChar(const QString &Ident, QChar DefVal)
{
    return GetCharByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetCharByIndex(int32_t i, QChar Value)
{
    if (const auto R = RowOf<TVarChar>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetChar(const QString &Ident, QChar Value)
{
    SetCharByIndex(FindListIndex(Ident), Value);
}

bool TPropEditor::GetBooleanByIndex(int32_t i, bool DefVal)
{
    const auto R = RowOf<TVarBoolean>(i);
    if (!R)
        return DefVal;
    const bool V = R->GetVariableVal();
    // The log shows the row's own wording for the two states, not 0 or 1.
    LogRead(QStringLiteral("%s : %s"), R->Name(), V ? R->GetNameTrue() : R->GetNameFalse());
    return V;
}

bool TPropEditor::GetBoolean(const QString &Ident, bool DefVal)
{
    return GetBooleanByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetBooleanByIndex(int32_t i, bool Value)
{
    if (const auto R = RowOf<TVarBoolean>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetBoolean(const QString &Ident, bool Value)
{
    SetBooleanByIndex(FindListIndex(Ident), Value);
}

TColor TPropEditor::GetColorByIndex(int32_t i, TColor DefVal)
{
    const auto R = RowOf<TVarColor>(i);
    if (!R)
        return DefVal;
    LogRead(QStringLiteral("%s : %s"), R->Name(), ColorToString(R->GetVariableVal()));
    return R->GetVariableVal();
}

TColor TPropEditor::GetColor(const QString &Ident, TColor DefVal)
{
    return GetColorByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetColorByIndex(int32_t i, TColor Value)
{
    if (const auto R = RowOf<TVarColor>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetColor(const QString &Ident, TColor Value)
{
    SetColorByIndex(FindListIndex(Ident), Value);
}

// Extends the colour list of an existing custom colour row. Quiet like the value setters, so a
// client filling the list is not notified of its own work.
void TPropEditor::AddColorToCustomColorByIndex(int32_t i, const QString &ValueName, TColor Value)
{
    if (const auto R = RowOf<TVarCustomColor>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->AddColorToEditor(ValueName, Value);
    }
}

void TPropEditor::AddColorToCustomColor(const QString &Ident, const QString &ValueName, TColor Value)
{
    AddColorToCustomColorByIndex(FindListIndex(Ident), ValueName, Value);
}

void TPropEditor::ClearCustomColor(const QString &Ident)
{
    if (const auto R = RowOf<TVarCustomColor>(Ident))
        R->ClearColorToEditor();
}

double TPropEditor::GetDoubleByIndex(int32_t i, double DefVal)
{
    const auto R = RowOf<TVarDouble>(i);
    if (!R)
        return DefVal;
    if (Logger.Started())
        Logger.AddLineToLog(QStringLiteral("%s : %f"), {R->Name(), R->GetVariableVal()}, 4, 0);
    return R->GetVariableVal();
}

double TPropEditor::GetDouble(const QString &Ident, double DefVal)
{
    return GetDoubleByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetDoubleByIndex(int32_t i, double Value)
{
    if (const auto R = RowOf<TVarDouble>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetDouble(const QString &Ident, double Value)
{
    SetDoubleByIndex(FindListIndex(Ident), Value);
}

// Changes how the number is shown, not the number itself. The cell is therefore rewritten here
// instead of waiting for a change notification.
void TPropEditor::SetDoubleFormatByIndex(int32_t i, int32_t Precision, int32_t Digits)
{
    if (const auto R = RowOf<TVarDouble>(i)) {
        R->SetDoubleFormat(Precision, Digits);
        // -1 means that the field has no grid row at the moment; UpdateGrid writes the text in the
        // new format once it gets one.
        const int32_t G = FTT.GetGridID(i);
        if (G != -1)
            SetCell(1, G, R->ToDisplayStr());
    }
}

void TPropEditor::SetDoubleFormat(const QString &Ident, int32_t Precision, int32_t Digits)
{
    SetDoubleFormatByIndex(FindListIndex(Ident), Precision, Digits);
}

TDateTime TPropEditor::GetDateTimeByIndex(int32_t i, TDateTime DefVal)
{
    const auto R = RowOf<TVarDateTime>(i);
    if (!R)
        return DefVal;
    LogRead(QStringLiteral("%s : %s"), R->Name(),
            PlatFormatDateTime(QStringLiteral("DD.MM.YYYY hh:nn:ss"), R->GetVariableVal()));
    return R->GetVariableVal();
}

TDateTime TPropEditor::GetDateTime(const QString &Ident, TDateTime DefVal)
{
    return GetDateTimeByIndex(FindListIndex(Ident), DefVal);
}

int16_t TPropEditor::GetCursorByIndex(int32_t i, int16_t DefVal)
{
    const auto R = RowOf<TVarCursor>(i);
    return R ? R->GetVariableVal() : DefVal;
}

int16_t TPropEditor::GetCursor(const QString &Ident, int16_t DefVal)
{
    return GetCursorByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetCursorByIndex(int32_t i, int16_t Value)
{
    if (const auto R = RowOf<TVarCursor>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(Value);
    }
}

void TPropEditor::SetCursor(const QString &Ident, int16_t Value)
{
    SetCursorByIndex(FindListIndex(Ident), Value);
}

// Returns a copy, so changing it does not touch the row. The row must hold a font, as its pointer
// is dereferenced unchecked.
QFont TPropEditor::GetFontByIndex(int32_t i, const QFont &DefVal)
{
    const auto R = RowOf<TVarFont>(i);
    return R ? *R->GetVariableVal() : DefVal;
}

QFont TPropEditor::GetFont(const QString &Ident, const QFont &DefVal)
{
    return GetFontByIndex(FindListIndex(Ident), DefVal);
}

void TPropEditor::SetFontByIndex(int32_t i, const QFont &Value)
{
    if (const auto R = RowOf<TVarFont>(i)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        // The row gets a font object of its own, so later changes to the caller's font have no
        // effect on it.
        R->SetVariableVal(std::make_shared<QFont>(Value));
    }
}

void TPropEditor::SetFont(const QString &Ident, const QFont &Value)
{
    SetFontByIndex(FindListIndex(Ident), Value);
}

QString TPropEditor::GetCustomEnumByIndex(int32_t i, const QString &DefVal)
{
    const auto R = RowOf<TVarCustEnum>(i);
    if (!R)
        return DefVal;
    LogRead(QStringLiteral("%s : %s"), R->Name(), R->GetVariableVal());
    return R->GetVariableVal();
}

QString TPropEditor::GetCustomEnum(const QString &Ident, const QString &DefVal)
{
    return GetCustomEnumByIndex(FindListIndex(Ident), DefVal);
}

// Gives the position of the choice where GetCustomEnum gives its text; the log line holds the text
// in both cases.
int32_t TPropEditor::GetCustomEnumInd(const QString &Ident, int32_t DefVal)
{
    const auto R = RowOf<TVarCustEnum>(Ident);
    if (!R)
        return DefVal;
    LogRead(QStringLiteral("%s : %s"), R->Name(), R->GetVariableVal());
    return R->GetVariableIndex();
}

void TPropEditor::SetCustomEnumValue(const QString &Ident, const QString &strVal)
{
    if (const auto R = RowOf<TVarCustEnum>(Ident)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(strVal);
    }
}

void TPropEditor::SetCustomEnumValue(const QString &Ident, int32_t indVal)
{
    if (const auto R = RowOf<TVarCustEnum>(Ident)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetVariableVal(indVal);
    }
}

// Replaces the choices of an existing row. The caller has to select a value again afterwards.
void TPropEditor::SetCustomEnumValueList(const QString &Ident, const QStringList &ValueList)
{
    if (const auto R = RowOf<TVarCustEnum>(Ident)) {
        TQuietSetter Q(FIsNeedOnValueChange);
        R->SetValueList(ValueList);
        // The old index referred to the list just replaced and could now point to a different
        // choice or past the end, so the selection is reset to -1.
        R->SetVariableVal(-1);
    }
}

// ---------------------------------------------------------------------------
// Any field.

std::shared_ptr<TVariable> TPropEditor::GetObjVariable(const QString &Ident)
{
    // The caller shares ownership and may keep the row longer than the grid lives; the destructor
    // detaches it for that reason. Values set directly on the row do not pass through a quiet
    // setter, so the client can be notified of them.
    return RowOf<TVariable>(Ident);
}

// False means that the ident is unknown. A field without a grid row is renamed too and shows its
// new name when it is next displayed. The ident itself stays the same.
bool TPropEditor::ChangeFieldName(const QString &Ident, const QString &stNewName)
{
    const int32_t i = FindListIndex(Ident);
    if (i < 0)
        return false;
    FVarList.Get(i)->ChangeFieldName(stNewName);
    const int32_t G = FTT.GetGridID(i);
    if (G != -1)
        SetCell(0, G, stNewName);
    return true;
}

// Stores the unit with the row even while the unit column is hidden; ShowUnitField writes it into
// the grid later.
void TPropEditor::SetVariableUnitByIndex(int32_t i, const QString &varUnit)
{
    // A failed ident search arrives here as -1, so the null check relies on Get giving null for an
    // index outside the list.
    const PVariable V = FVarList.Get(i);
    if (!V)
        return;
    V->SetVarUnit(varUnit);
    const int32_t G = FTT.GetGridID(i);
    if (FIsUnitFieldShow && G != -1)
        SetCell(2, G, varUnit);
}

void TPropEditor::SetVariableUnit(const QString &Ident, const QString &varUnit)
{
    SetVariableUnitByIndex(FindListIndex(Ident), varUnit);
}

// An unknown ident gives 0, which cannot be told from a stored tag of 0.
intptr_t TPropEditor::GetTag(const QString &Ident)
{
    const auto R = RowOf<TVariable>(Ident);
    return R ? R->GetTag() : 0;
}

void TPropEditor::SetTag(const QString &Ident, intptr_t nVarTag)
{
    if (const auto R = RowOf<TVariable>(Ident))
        R->SetTag(nVarTag);
}

void TPropEditor::AddButtonToProperty(const QString &Ident, const QString &Caption,
                                      const TNotifyEvent &OnClickEvent, int32_t Width)
{
    if (const auto R = RowOf<TVariable>(Ident)) {
        R->AddButton(PropertyEditor, Caption, OnClickEvent, Width);
        // A new button has no position yet; PlaceButtons lays it over its row.
        PlaceButtons();
    }
}

void TPropEditor::ShowButton(const QString &Ident)
{
    if (const auto R = RowOf<TVariable>(Ident)) {
        R->ShowButton();
        // The rows may have moved while the button was hidden, so its old position cannot be
        // relied on. Hiding needs no such step.
        PlaceButtons();
    }
}

void TPropEditor::HideButton(const QString &Ident)
{
    if (const auto R = RowOf<TVariable>(Ident))
        R->HideButton();
}

void TPropEditor::SetButtonEnabled(const QString &Ident, bool bEnabled)
{
    if (const auto R = RowOf<TVariable>(Ident))
        R->SetButtonEnabled(bEnabled);
}

void TPropEditor::SetButtonTag(const QString &Ident, intptr_t nTag)
{
    if (const auto R = RowOf<TVariable>(Ident))
        R->SetButtonTag(nTag);
}

// The mode is kept in the display table, not in the row. It changes how the row is drawn but not
// which rows exist, so one repaint is enough.
void TPropEditor::SetReadOnlyMode(int32_t Index, bool ReadOnly)
{
    if (Index < 0 || Index >= FVarList.Count())
        return;
    FTT.SetReadOnly(Index, ReadOnly);
    RepaintRow(FTT.GetGridID(Index));
}

void TPropEditor::SetReadOnlyMode(const QString &Ident, bool ReadOnly)
{
    SetReadOnlyMode(FindListIndex(Ident), ReadOnly);
}

// Showing or hiding a field renumbers the grid rows after it, so the table is rebuilt instead of
// repainting one row.
void TPropEditor::SetHideMode(int32_t Index, bool hide)
{
    if (Index < 0 || Index >= FVarList.Count())
        return;
    FTT.SetHide(Index, hide);
    Rebuild();
}

void TPropEditor::SetHideMode(const QString &Ident, bool hide)
{
    SetHideMode(FindListIndex(Ident), hide);
}

bool TPropEditor::IsShowMode(const QString &Ident)
{
    // An unknown ident counts as not shown.
    const int32_t i = FindListIndex(Ident);
    return i >= 0 && FTT.IsShow(i);
}

// ---------------------------------------------------------------------------
// Idents.

bool TPropEditor::IsUnique(const QString &Ident)
{
    return FindListIndex(Ident) < 0;
}

// Tries ID_1, ID_2 and so on: with ID_1 and ID_3 taken it returns ID_2. The ident is not reserved,
// so a second call before the field is added returns the same one.
QString TPropEditor::GetUniqueIdent()
{
    for (int32_t n = 1;; ++n) {
        const QString Candidate = QStringLiteral("ID_") + QString::number(n);
        if (IsUnique(Candidate))
            return Candidate;
    }
}

QString TPropEditor::GetIdentByIndex(int32_t Index, const QString &sDefIdent)
{
    const PVariable V = FVarList.Get(Index);
    return V ? V->GetIdent() : sDefIdent;
}

int32_t TPropEditor::GetIndexByIdent(const QString &Ident, int32_t iDefIndex)
{
    const int32_t i = FindListIndex(Ident);
    return i >= 0 ? i : iDefIndex;
}

// Table positions run from 1 to GetCount(), unlike the zero-based list indexes.
bool TPropEditor::IsUniqueGroup(const QString &GroupIdent) const
{
    for (int32_t t = 1; t <= FTT.GetCount(); ++t)
        if (FTT.GetGroupIdentByTableIndex(t) == GroupIdent)
            return false;
    return true;
}

// Works like GetUniqueIdent with its own prefix, and likewise reserves nothing: the group ident
// counts as taken once a table entry carries it.
QString TPropEditor::GetUniqueGroupIdent() const
{
    for (int32_t n = 1;; ++n) {
        const QString Candidate = QStringLiteral("GID_") + QString::number(n);
        if (IsUniqueGroup(Candidate))
            return Candidate;
    }
}

// Goes from ident to list index, then to the position in the display table, where group membership
// is kept. True says that the field has a table entry, not that its group ident is non-empty. On
// false GroupIdent is empty.
bool TPropEditor::GetGroupIdent(const QString &valIdent, QString &GroupIdent)
{
    GroupIdent.clear();
    const int32_t t = FTT.GetTableIndexByListID(FindListIndex(valIdent));
    if (t < 0)
        return false;
    GroupIdent = FTT.GetGroupIdentByTableIndex(t);
    return true;
}

// ---------------------------------------------------------------------------
// Groups by call.

void TPropEditor::OpenGroup(const QString &GroupIdent)
{
    // Opening a group changes which entries have a grid row, so every call in this section that
    // alters groups ends in Rebuild.
    FTT.OpenGroup(GroupIdent);
    Rebuild();
}

void TPropEditor::CloseGroup(const QString &GroupIdent)
{
    FTT.CloseGroup(GroupIdent);
    Rebuild();
}

void TPropEditor::OpenAllGroup()
{
    FTT.OpenAllGroup();
    Rebuild();
}

void TPropEditor::CloseAllGroup()
{
    FTT.CloseAllGroup();
    Rebuild();
}

// Changes the caption only; the group is still addressed by the same GroupIdent.
void TPropEditor::RenameGroup(const QString &GroupIdent, const QString &stNewGroupName)
{
    FTT.RenameGroup(GroupIdent, stNewGroupName);
    Rebuild();
}

void TPropEditor::SetHideGroupMode(const QString &GroupIdent, bool hide)
{
    FTT.SetHideGroup(GroupIdent, hide);
    Rebuild();
}

// ---------------------------------------------------------------------------
// Building the table.

void TPropEditor::SetCell(int32_t ACol, int32_t ARow, const QString &Text)
{
    QTableWidget *G = PropertyEditor;
    // Cells outside the grid are skipped. UpdateGrid depends on this: it writes the unit text to
    // column 2 even when there are just two columns.
    if (ACol < 0 || ARow < 0 || ACol >= G->columnCount() || ARow >= G->rowCount())
        return;
    if (QTableWidgetItem *It = G->item(ARow, ACol))
        It->setText(Text);
    else
        G->setItem(ARow, ACol, new QTableWidgetItem(Text));
}

// Writes the display table into the widget. Three numberings meet here: t is the one-based table
// position, List_ID the zero-based field index, and Grid_ID the row on screen, -1 for an entry not
// displayed.
void TPropEditor::UpdateGrid()
{
    ++FUpdateCount;
    QTableWidget *G = PropertyEditor;
    // Raised around the row count change because removing rows can make the widget emit selection
    // signals that do not come from the user.
    FRebuilding = true;
    G->setRowCount(FTT.GetRowCount() + 1);
    G->setRowHidden(0, true);
    FRebuilding = false;
    for (int32_t t = 1; t <= FTT.GetCount(); ++t) {
        const RTableRow &E = FTT.Entry(t);
        const int32_t r = E.Grid_ID;
        if (r == -1)
            continue;
        // Kind -1 marks a group caption. Its value and unit cells are emptied because the same
        // grid row may have shown a field before.
        if (E.Kind == -1) {
            SetCell(0, r, E.GroupName);
            SetCell(1, r, QString());
            SetCell(2, r, QString());
            // Group captions are 3 pixels lower than field rows: 17 where a field has 20.
            G->setRowHeight(r, FDefRowHeight - 3);
        } else if (const PVariable V = FVarList.Get(E.List_ID)) {
            SetCell(0, r, V->Name());
            SetCell(1, r, V->ToDisplayStr());
            SetCell(2, r, V->GetVarUnit());
            G->setRowHeight(r, FDefRowHeight);
        }
    }
    // Rows may have moved, so this last step also puts the buttons back in place and repaints the
    // view.
    ResizeColumns();
}

// Ends a series of changes: updating is switched on again and the grid is refilled once, directly,
// whether or not something has changed.
void TPropEditor::EndUpdatePropEditor()
{
    FIsNeedUpdate = true;
    UpdateGrid();
}

// Removes all fields and groups. The open editor goes first, while its row still exists, and the
// display table before the lists, so that no entry refers to a field already gone.
void TPropEditor::Clear()
{
    HidePrevEditor();
    FTT.Clear();
    VarObjList.clear();
    FVarList.Clear();
    Rebuild();
}

// Resets values by row type, the first matching cast deciding. Rows that match none of the five
// types keep their values. No quiet setter is used, so these changes can reach the client like
// edits do.
void TPropEditor::ClearFields()
{
    for (const std::shared_ptr<TVariable> &Row : VarObjList) {
        if (auto *S = dynamic_cast<TVarString *>(Row.get()))
            S->SetVariableVal(QString());
        else if (auto *I = dynamic_cast<TVarInteger *>(Row.get()))
            I->SetVariableVal(0);
        else if (auto *D = dynamic_cast<TVarDouble *>(Row.get()))
            D->SetVariableVal(0.0);
        else if (auto *B = dynamic_cast<TVarBoolean *>(Row.get()))
            B->SetVariableVal(false);
        else if (auto *E = dynamic_cast<TVarCustEnum *>(Row.get()))
            E->SetVariableVal(-1);
    }
}

// Exports what is on display: fields without a grid row, such as those in a closed group, are left
// out. A group caption gives a line with its name. A grouped field Width with value 10 and unit mm
// gives tab, Width, three tabs, 10, two tabs, mm. Each line ends in a carriage return alone.
QString TPropEditor::GetPropEditorValuesAsText()
{
    QString Out;
    if (FVarList.Count() == 0)
        return Out;
    const QString Tab = QStringLiteral("\t");
    for (int32_t t = 1; t <= FTT.GetCount(); ++t) {
        const RTableRow &E = FTT.Entry(t);
        if (E.Grid_ID == -1)
            continue;
        if (E.Kind == -1) {
            Out += E.GroupName;
        } else if (const PVariable V = FVarList.Get(E.List_ID)) {
            // Kind 1 is a field inside a group; the leading tab indents it under the caption.
            if (E.Kind == 1)
                Out += Tab;
            Out += V->Name() + Tab.repeated(3) + StrTrimControls(V->ToString());
            if (FIsUnitFieldShow)
                Out += Tab.repeated(2) + V->GetVarUnit();
        }
        Out += QLatin1Char('\r');
    }
    return Out;
}

// ---------------------------------------------------------------------------
// Layout.

void TPropEditor::SetColumnWidthQuiet(int32_t ACol, int32_t Width)
{
    // The header reports a new width while setColumnWidth is still running, so the flag is up for
    // exactly that time and tells these changes from the user dragging a column edge. It is
    // cleared, not restored, so calls must not be nested.
    FSettingWidths = true;
    PropertyEditor->setColumnWidth(ACol, Width);
    FSettingWidths = false;
}

// Row height is the font's pixel size plus 7, so a 13-pixel font gives rows of 20. Call it after
// changing the font, since margins and heights elsewhere build on the result.
void TPropEditor::UpdateRowHeight()
{
    FDefRowHeight = FontPixelHeight(PropertyEditor->font()) + 7;
    if (PropertyEditor->verticalHeader()->defaultSectionSize() != FDefRowHeight)
        PropertyEditor->verticalHeader()->setDefaultSectionSize(FDefRowHeight);
    ApplyCaptionsHeight();
}

void TPropEditor::ApplyCaptionsHeight()
{
    QHeaderView *H = PropertyEditor->horizontalHeader();
    H->setVisible(FShowCaptions);
    // A height of zero or less leaves the header's present height alone.
    if (FShowCaptions && FCaptionsHeight > 0)
        H->setFixedHeight(FCaptionsHeight);
}

// Widths of zero or less and a null font mean keep the present setting. The value column takes
// what is left: a grid 400 wide with columns of 110 and 50 gives it 400 - 110 - 50 - 5 = 235.
void TPropEditor::SetVisualOptions(int32_t ColNameWidth, int32_t ColUnitWidth, const QFont *EditorFont)
{
    if (ColNameWidth > 0)
        FColNameWidth = ColNameWidth;
    if (ColUnitWidth > 0)
        FColUnitWidth = ColUnitWidth;
    if (EditorFont != nullptr)
        PropertyEditor->setFont(*EditorFont);
    UpdateRowHeight();
    const int32_t W = PropertyEditor->width();
    SetColumnWidthQuiet(0, FColNameWidth);
    if (FIsUnitFieldShow) {
        SetColumnWidthQuiet(2, FColUnitWidth);
        SetColumnWidthQuiet(1, W - FColNameWidth - FColUnitWidth - 5);
    } else {
        SetColumnWidthQuiet(1, W - FColNameWidth - 5);
    }
    // Read back from the widget, since ResizeColumns later compares this figure with the real
    // width.
    FColValueWidth = PropertyEditor->columnWidth(1);
}

// A negative width means fit to the longest field name. Suppose the widest is 80 pixels, lies in a
// group with an 18-pixel indent, and a W takes 11: the result is 80 + 18 + 11 = 109. Zero is
// returned as given and leaves the column unchanged.
int32_t TPropEditor::SetNameColumnWidth(int32_t ColNameWidth)
{
    int32_t w = ColNameWidth;
    if (ColNameWidth < 0) {
        // The measuring font is set once and used by the GetTextExtent calls that follow, so it
        // has to be in place before the first of them.
        TTextExtent::SetFont(FfmGrid->font(), 0);
        w = -1;
        for (int32_t i = 0; i < FVarList.Count(); ++i) {
            int32_t Width = TTextExtent::GetTextExtent(FVarList.Get(i)->Name()).width();
            const int32_t G = FTT.GetGridID(i);
            // IsGroupField works on a grid row, which an undisplayed field does not have. Such a
            // field is given the indent as well, so its name fits when its group is opened.
            if (G == -1 || FTT.IsGroupField(G))
                Width += FMarginFieldInGroup;
            w = std::max(w, Width);
        }
        w += TTextExtent::GetTextExtent(QStringLiteral("W")).width();
    }
    SetVisualOptions(w, -1, nullptr);
    return w;
}

// Keeps columns at 5 pixels or more so that the user can still grab them. The remembered width is
// changed along with the real one; otherwise ResizeColumns would take the correction for a resize
// by the user.
void TPropEditor::CheckMinColWidths()
{
    QTableWidget *G = PropertyEditor;
    for (int32_t c = 0; c < G->columnCount(); ++c)
        if (G->columnWidth(c) < 5) {
            SetColumnWidthQuiet(c, 5);
            if (c == 0)
                FColNameWidth = 5;
            else if (c == 1)
                FColValueWidth = 5;
            else
                FColUnitWidth = 5;
        }
}

// Fits the columns to the grid's width. It finds the column that was resized by comparing real
// widths with the remembered ones, then lets another column take up the difference.
void TPropEditor::ResizeColumns()
{
    // The open editor lies over a cell that is about to move or change size.
    HidePrevEditor();
    CheckMinColWidths();
    UpdateRowHeight();
    QTableWidget *G = PropertyEditor;
    const int32_t W = G->width();
    if (FIsUnitFieldShow) {
        const bool NameSized = G->columnWidth(0) != FColNameWidth;
        const bool ValueSized = G->columnWidth(1) != FColValueWidth;
        // The value column gives way when the name column was resized or when the value column was
        // not. In a grid 400 wide with columns of 110 and 50 it gets 400 - 110 - 50 - 25 = 215.
        if (NameSized || !ValueSized) {
            FColNameWidth = G->columnWidth(0);
            FColUnitWidth = G->columnWidth(2);
            SetColumnWidthQuiet(1, W - FColNameWidth - FColUnitWidth - 25);
            FColValueWidth = G->columnWidth(1);
        } else {
            // Only the value column was resized, so it keeps its width and the unit column adapts:
            // with name 110 and value 200 in a grid of 400, it gets 400 - 110 - 200 - 25 = 65.
            FColNameWidth = G->columnWidth(0);
            FColValueWidth = G->columnWidth(1);
            SetColumnWidthQuiet(2, W - FColNameWidth - FColValueWidth - 25);
            FColUnitWidth = G->columnWidth(2);
        }
    } else {
        SetColumnWidthQuiet(1, W - G->columnWidth(0) - 24);
        FColValueWidth = G->columnWidth(1);
    }
    // Needed a second time because the computed remainder can be too small: a grid 188 wide with
    // columns of 110 and 50 leaves 3, which is raised to 5.
    CheckMinColWidths();
    // A scroll bar that is always present keeps the room for the columns the same however many
    // rows there are.
    G->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    G->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlaceButtons();
    G->viewport()->update();
}

// Simpler than ResizeColumns: name and unit columns keep their widths and the value column takes
// the rest, without asking which one was resized. It suits the moment when the unit column has
// just appeared or gone and the remembered value width no longer fits.
void TPropEditor::UpdateColWidths()
{
    HidePrevEditor();
    CheckMinColWidths();
    QTableWidget *G = PropertyEditor;
    const int32_t W = G->width();
    if (FIsUnitFieldShow) {
        FColNameWidth = G->columnWidth(0);
        FColUnitWidth = G->columnWidth(2);
        SetColumnWidthQuiet(1, W - FColNameWidth - FColUnitWidth - 25);
    } else {
        SetColumnWidthQuiet(1, W - G->columnWidth(0) - 24);
    }
    CheckMinColWidths();
    // Taken after the minimum check, so that the remembered value width is the final one.
    FColValueWidth = G->columnWidth(1);
    G->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    G->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlaceButtons();
    G->viewport()->update();
}

void TPropEditor::ShowUnitField()
{
    if (FIsUnitFieldShow)
        return;
    QTableWidget *G = PropertyEditor;
    // The column has to exist before the texts are written, as SetCell skips columns the grid does
    // not have.
    G->setColumnCount(3);
    G->setHorizontalHeaderLabels(FCaptions);
    // Restores the remembered width. UpdateColWidths below reads the unit width back from the
    // widget and would otherwise keep Qt's default.
    SetColumnWidthQuiet(2, FColUnitWidth);
    FIsUnitFieldShow = true;
    // The unit texts were kept with the rows while the column was away.
    for (int32_t t = 1; t <= FTT.GetCount(); ++t) {
        const RTableRow &E = FTT.Entry(t);
        if (E.Grid_ID != -1 && E.Kind != -1)
            SetCell(2, E.Grid_ID, FVarList.Get(E.List_ID)->GetVarUnit());
    }
    UpdateColWidths();
}

// Dropping the column deletes its cells, but the unit texts stay with the rows and FColUnitWidth
// keeps the width, so ShowUnitField can bring both back.
void TPropEditor::HideUnitField()
{
    if (!FIsUnitFieldShow)
        return;
    PropertyEditor->setColumnCount(2);
    FIsUnitFieldShow = false;
    UpdateColWidths();
}

// Column widths are worked out from the grid's width, so they are fitted again after the move.
void TPropEditor::SetPos(const QRect &Pos)
{
    FfmGrid->setGeometry(Pos);
    ResizeColumns();
}

// The texts are also remembered, so a unit caption given while that column is hidden appears when
// ShowUnitField applies the captions again.
void TPropEditor::SetCaptions(const QString &NameField, const QString &ValueField, const QString &UnitField)
{
    FCaptions = {NameField, ValueField, UnitField};
    PropertyEditor->setHorizontalHeaderLabels(FCaptions);
}

void TPropEditor::SetCaptionsHeight(int32_t captHeight)
{
    FCaptionsHeight = captHeight;
    ApplyCaptionsHeight();
}

void TPropEditor::SetShowCaptions(bool Value)
{
    FShowCaptions = Value;
    ApplyCaptionsHeight();
}

// This and the three colour setters below store their values and rebuild the grid, so a change
// shows at once.
void TPropEditor::SetColorsGroup(TColor Closed_BgColor, TColor Closed_TextColor, TColor Opened_BgColor,
                                 TColor Opened_TextColor)
{
    F_GroupField_Closed_BgColor = Closed_BgColor;
    F_GroupField_Closed_TextColor = Closed_TextColor;
    F_GroupField_Opened_BgColor = Opened_BgColor;
    F_GroupField_Opened_TextColor = Opened_TextColor;
    Rebuild();
}

void TPropEditor::SetColorsSingleField(TColor Name_BgColor, TColor Name_TextColor, TColor Value_BgColor,
                                       TColor Value_TextColor, TColor Unit_BgColor, TColor Unit_TextColor)
{
    F_NameField_Single_BgColor = Name_BgColor;
    F_NameField_Single_TextColor = Name_TextColor;
    F_ValueField_Single_BgColor = Value_BgColor;
    F_ValueField_Single_TextColor = Value_TextColor;
    F_UnitField_Single_BgColor = Unit_BgColor;
    F_UnitField_Single_TextColor = Unit_TextColor;
    Rebuild();
}

void TPropEditor::SetColorsFieldInGroup(TColor Name_BgColor, TColor Name_TextColor, TColor Value_BgColor,
                                        TColor Value_TextColor, TColor Unit_BgColor, TColor Unit_TextColor)
{
    F_NameField_InGroup_BgColor = Name_BgColor;
    F_NameField_InGroup_TextColor = Name_TextColor;
    F_ValueField_InGroup_BgColor = Value_BgColor;
    F_ValueField_InGroup_TextColor = Value_TextColor;
    F_UnitField_InGroup_BgColor = Unit_BgColor;
    F_UnitField_InGroup_TextColor = Unit_TextColor;
    Rebuild();
}

void TPropEditor::SetColorsReadOnlyField(TColor Name_BgColor, TColor Name_TextColor, TColor Value_BgColor,
                                         TColor Value_TextColor, TColor Unit_BgColor, TColor Unit_TextColor)
{
    F_NameField_ReadOnly_BgColor = Name_BgColor;
    F_NameField_ReadOnly_TextColor = Name_TextColor;
    F_ValueField_ReadOnly_BgColor = Value_BgColor;
    F_ValueField_ReadOnly_TextColor = Value_TextColor;
    F_UnitField_ReadOnly_BgColor = Unit_BgColor;
    F_UnitField_ReadOnly_TextColor = Unit_TextColor;
    Rebuild();
}

// ---------------------------------------------------------------------------
// Notifications.

void TPropEditor::InitChangeValueEvents(const std::shared_ptr<IOnValueChange> &pOnChange)
{
    // The handler is stored with the message receiver under this grid's client ID, because
    // notifications are posted there and not called from the row's change. Without a receiver the
    // call has no effect.
    if (PropEditorMsgRcvrForm)
        PropEditorMsgRcvrForm->SetUserOnValueChange(FMsgReceiverClientID, pOnChange);
}

// Unlike the value and group handlers, this one is kept in the editor itself and does not depend
// on the receiver.
void TPropEditor::InitEditorEvents(const std::shared_ptr<IOnEditorEvents> &pOnEditorEvents)
{
    FUserOnEditorEvents = pOnEditorEvents;
}

void TPropEditor::InitGroupStateChange(const std::shared_ptr<IOnGroupStateChange> &pOnOpen)
{
    if (PropEditorMsgRcvrForm)
        PropEditorMsgRcvrForm->SetUserOnGroupStateChange(FMsgReceiverClientID, pOnOpen);
}

// Posts the notice instead of calling the client directly, so the client's handler runs later from
// the message loop, not inside the row's change. By then the new value may already be in place.
void TPropEditor::BeforeValueChange(const PVariable &pVar)
{
    TPropEditorMsgRcvrForm *R = PropEditorMsgRcvrForm;
    // The flag is tested while the row reports, within the setter's quiet scope. A change held
    // back here is dropped, not delivered once the flag is restored.
    if (FIsNeedOnValueChange && R && R->GetUserOnValueChange(FMsgReceiverClientID)) {
        // The message carries just the client ID, so the variable has to be left with the receiver
        // before posting.
        R->SetBeforeVar(FMsgReceiverClientID, pVar);
        PlatPostMessage(R, EM_BEFOREVALUECHANGE, 0, FMsgReceiverClientID);
    }
}

// First brings the grid up to date, then notifies the client if that is wanted. The first part
// does not depend on the flag, which is how values set by the program appear on screen.
void TPropEditor::AfterValueChange(const PVariable &pVar)
{
    FIsEditorShow = false;
    // The row is found by ident, one more reason for idents to be unique. A field that is not
    // displayed gives -1 and has no cell to refresh; UpdateGrid writes its value later.
    const int32_t G = FTT.GetGridID(FindListIndex(pVar->GetIdent()));
    if (G != -1)
        SetCell(1, G, pVar->ToDisplayStr());
    TPropEditorMsgRcvrForm *R = PropEditorMsgRcvrForm;
    if (FIsNeedOnValueChange && R && R->GetUserOnValueChange(FMsgReceiverClientID)) {
        R->SetAfterVar(FMsgReceiverClientID, pVar);
        PlatPostMessage(R, EM_AFTERVALUECHANGE, 0, FMsgReceiverClientID);
    }
}
