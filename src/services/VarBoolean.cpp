/*
 * Gives a yes/no variable two kinds of editor in the grid. The combo form keeps its value as an
 * index in an inner two-name enumeration. The check form keeps its own bool, paints a glyph for it
 * in column 1 and toggles it by key or by a click on the glyph. For clicks it reads the press
 * position stored as a property on the grid, so GridSetPressPos must run before PropMouseDown.
 */
#include "services/VarBoolean.h"

#include "services/DataModule.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>

#include <cstdlib>

QString GlyphPadding(const QTableWidget *Grid)
{
    const QFontMetrics FM(Grid ? Grid->font() : QApplication::font());
    QString S(QLatin1Char(' '));
    // Adds spaces until the glyph's 16 pixels are covered: with a space 5 pixels wide it takes
    // four, giving 20.
    while (FM.horizontalAdvance(S) < 16)
        S += QLatin1Char(' ');
    return S;
}

QPoint GridPressPos(const QTableWidget *Grid)
{
    // A grid whose position was never set gives (0, 0), the default of an empty property; only a
    // null grid gives (-1, -1).
    return Grid ? Grid->property("PressPos").toPoint() : QPoint(-1, -1);
}

void GridSetPressPos(QTableWidget *Grid, const QPoint &Pos)
{
    if (Grid)
        Grid->setProperty("PressPos", Pos);
}

TVarBooleanCombo::TVarBooleanCombo(const QString &varName, const QString &varIdent, const QString &nameTrue,
                                   const QString &nameFalse, bool varVal)
    : TVarBoolean(varName, varIdent)
{
    FNameTrue = nameTrue;
    FNameFalse = nameFalse;
    FEnum = std::make_shared<TVarCustEnum>(varName, varIdent, varVal ? FTrueInd : FFalseInd,
                                           QStringList{nameTrue, nameFalse});
}

void TVarBooleanCombo::SetVariableVal(bool val)
{
    FEnum->SetVariableVal(val ? FTrueInd : FFalseInd);
}

bool TVarBooleanCombo::GetVariableVal()
{
    return FEnum->GetVariableIndex() == FTrueInd;
}

void TVarBooleanCombo::InitEvents(const std::shared_ptr<IOnValueChange> &pOnValueChange)
{
    TVariable::InitEvents(pOnValueChange);
    // The value lives in FEnum, so the enumeration needs the listener too.
    FEnum->InitEvents(pOnValueChange);
}

TVarBooleanCheck::TVarBooleanCheck(QTableWidget *sgVarEditor, const QString &varName, const QString &varIdent,
                                   const QString &nameTrue, const QString &nameFalse, bool varVal)
    : TVarBoolean(varName, varIdent), FVal(varVal), FSpaceStr(GlyphPadding(sgVarEditor))
{
    FNameTrue = nameTrue;
    FNameFalse = nameFalse;
    FIsDrawable = true;
}

// Only remembers the grid; until then PropMouseDown ignores clicks.
void TVarBooleanCheck::ShowEditor(QTableWidget *sgVarEditor, int32_t, int32_t) { FPropEd = sgVarEditor; }

void TVarBooleanCheck::SetVariableVal(bool val)
{
    StoreValue(FVal, val);
}

QString TVarBooleanCheck::ToString()
{
    return FSpaceStr + (FVal ? FNameTrue : FNameFalse);
}

void TVarBooleanCheck::DrawValue(QTableWidget *sgVarEditor, int32_t, int32_t ARow, QPainter *Canvas)
{
    if (sgVarEditor == nullptr || Canvas == nullptr || DataMod == nullptr)
        return;
    const std::vector<QImage> &Glyphs = DataMod->ImageList2.Images;
    // Image 0 stands for false and image 1 for true, so both must be there.
    if (Glyphs.size() < 2)
        return;
    const QRect R = sgVarEditor->visualRect(sgVarEditor->model()->index(ARow, 1));
    if (R.isEmpty())
        return;
    const int32_t Y = R.top() + std::abs(R.height() - 16) / 2;
    Canvas->drawImage(R.left() + 2, Y, Glyphs[FVal ? 1 : 0]);
}

void TVarBooleanCheck::PropKeyPress(QChar Key)
{
    // Enter (13) and the space bar toggle the value; other keys do nothing.
    if (Key == QChar(13) || Key == QLatin1Char(' '))
        SetVariableVal(!FVal);
}

void TVarBooleanCheck::PropMouseDown(int32_t, int32_t ARow)
{
    if (!FPropEd)
        return;
    const QRect R = FPropEd->visualRect(FPropEd->model()->index(ARow, 1));
    if (R.isEmpty())
        return;
    const QPoint P = GridPressPos(FPropEd);
    const int32_t d = std::abs(R.height() - 16) / 2;
    const int32_t Bottom = R.top() + R.height();
    // Edges are excluded. For a cell at left 100, top 50 and height 24, d is 4, so x from 103 to
    // 117 and y from 55 to 69 toggle the value.
    if (R.left() + 2 < P.x() && P.x() < R.left() + 18 && R.top() + d < P.y() && P.y() < Bottom - d)
        SetVariableVal(!FVal);
}
