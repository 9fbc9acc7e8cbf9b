/*
 * Converts between cursor numbers and names over one fixed table and builds the editing of a
 * cursor row on that. The items of the drop-down box carry a name but no number, so the commit
 * handler and SelectIn both turn item text back into a number with StringToCursor. A number
 * outside the table is still a valid value and is shown in decimal.
 */
#include "services/VarCursor.h"

#include "core/Format_L.h"
#include "services/ServiceFunctions.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPixmap>
#include <QtWidgets/QTableWidget>

// The order matters: both lookups stop at the first match, and the box lists the entries as they
// stand here. Picking crSize stores -22, which then reads back as crSizeAll.
const TCursorIdent CursorIdents[CursorIdentCount] = {
    {0, "crDefault"},      {-2, "crArrow"},      {-3, "crCross"},       {-4, "crIBeam"},
    {-6, "crSizeNESW"},    {-7, "crSizeNS"},     {-8, "crSizeNWSE"},    {-9, "crSizeWE"},
    {-10, "crUpArrow"},    {-11, "crHourGlass"}, {-12, "crDrag"},       {-13, "crNoDrop"},
    {-14, "crHSplit"},     {-15, "crVSplit"},    {-16, "crMultiDrag"},  {-17, "crSQLWait"},
    {-18, "crNo"},         {-19, "crAppStart"},  {-20, "crHelp"},       {-21, "crHandPoint"},
    {-22, "crSizeAll"},    {-22, "crSize"},
};

QString CursorToString(int16_t Cursor)
{
    for (const TCursorIdent &C : CursorIdents)
        if (C.Value == Cursor)
            return QString::fromLatin1(C.Name);
    return QString::number(Cursor);
}

// Names are tried before numbers, and Cursor is written only on success, so the caller's value
// survives a failed call. The range test comes before the narrowing cast: 40000 is refused, where
// the cast would make it -25536.
bool StringToCursor(const QString &Text, int16_t &Cursor)
{
    for (const TCursorIdent &C : CursorIdents)
        if (Text.compare(QLatin1String(C.Name), Qt::CaseInsensitive) == 0) {
            Cursor = C.Value;
            return true;
        }
    int32_t V = 0;
    if (!TryStrToInt(Text, V) || V < INT16_MIN || V > INT16_MAX)
        return false;
    Cursor = static_cast<int16_t>(V);
    return true;
}

TVarCursor::TVarCursor(const QString &varName, const QString &varIdent, int16_t varVal)
    : TVarPlain(varName, varIdent), FVal(varVal)
{
}

void TVarCursor::SetVariableVal(int16_t val)
{
    StoreValue(FVal, val);
}

// Compares numbers, not texts, so -22 stops at crSizeAll, item 20, and never reaches crSize.
bool TVarCursor::SelectIn(int16_t Cursor)
{
    TVarComboEditor *Ed = FEdS.Editor();
    if (Ed == nullptr)
        return false;
    const QSignalBlocker Quiet(Ed);
    for (int i = 0; i < Ed->count(); ++i) {
        int16_t C = 0;
        if (!StringToCursor(Ed->itemText(i), C)) {
            Ed->setCurrentIndex(0);
            return false;
        }
        if (C == Cursor) {
            Ed->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void TVarCursor::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FStartValue = FVal;
    TVarComboEditor *Ed = FEdS.Open(
        sgVarEditor, ACol, ARow,
        [this](TVarComboEditor *Box) {
            int16_t C = 0;
            if (Box->currentIndex() >= 0 && StringToCursor(Box->currentText(), C))
                SetVariableVal(C);
        },
        [this](TVarComboEditor *) {
            if (SelectIn(FStartValue))
                SetVariableVal(FStartValue);
        });
    // The closed box shows names only, the open list each cursor's picture.
    Ed->OnPopup = [Ed](bool Open) { Ed->setIconSize(Open ? QSize(32, 32) : QSize(1, 1)); };
    // OnPopup runs only when the list opens or closes, so the size for the box's first, closed
    // state is set here.
    Ed->setIconSize(QSize(1, 1));
    for (const TCursorIdent &C : CursorIdents)
        Ed->addItem(QIcon(QPixmap::fromImage(CursorBitmap(C.Value))), QString::fromLatin1(C.Name));
    SelectIn(FVal);
}
