#include "services/VarColor.h"

#include "services/ColorQt_L.h"
#include "services/ServiceFunctions.h"
#include "services/VarBoolean.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QTableWidget>

namespace {

QIcon ColorSwatchIcon(TColor Color)
{
    QPixmap P(12, 12);
    P.fill(QColorOf(Color));
    QPainter Pt(&P);
    Pt.setPen(Qt::black);
    Pt.drawRect(0, 0, 11, 11);
    return QIcon(P);
}

// The standard, extended and system colours and "None", by name less "cl".
std::vector<TCustomColor> ColorBoxColors()
{
    std::vector<TCustomColor> L;
    for (const TColorIdent &C : ColorIdents)
        if (C.Value != clDefault && C.Value != clNone)
            L.push_back({C.Value, QString::fromLatin1(C.Name).mid(2)});
    L.push_back({clNone, QStringLiteral("None")});
    return L;
}

} // namespace

TVarColor::TVarColor(QTableWidget *sgVarEditor, const QString &varName, const QString &varIdent, TColor varVal)
    : TVariable(varName, varIdent), FVal(varVal), FSpaceStr(GlyphPadding(sgVarEditor))
{
    FIsDrawable = true;
}

TVarColor::~TVarColor()
{
    ComboEditorFree(FEd);
}

void TVarColor::SelectIn(TColor Color)
{
    if (!FEd)
        return;
    const QSignalBlocker Quiet(FEd.data());
    FEd->setCurrentIndex(FEd->findData(QVariant::fromValue<uint32_t>(Color)));
}

void TVarColor::SetVariableVal(TColor val)
{
    if (val == FVal)
        return;
    const std::shared_ptr<TVariable> Keep = weak_from_this().lock();
    BeforeValueChange();
    FVal = val;
    if (FEd && FEd->currentData().toUInt() != val)
        SelectIn(val);
    AfterValueChange();
}

QString TVarColor::ToString()
{
    return FSpaceStr + ColorToString(FVal).mid(2);
}

std::vector<TCustomColor> TVarColor::EditorColors() const
{
    return ColorBoxColors();
}

void TVarColor::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    HideEditor();
    FEd = new TVarComboEditor();
    FStartValue = FVal;
    FEd->OnCommit = [this] { Commit(); };
    FEd->OnCancel = [this] { Cancel(); };
    PlaceEditorInCell(FEd, sgVarEditor, ACol, ARow);
    for (const TCustomColor &C : EditorColors())
        FEd->addItem(ColorSwatchIcon(C.FVal), C.FName, QVariant::fromValue<uint32_t>(C.FVal));
    SelectIn(FVal);
}

void TVarColor::HideEditor()
{
    if (FEd && !FEd->isHidden())
        Commit();
    ComboEditorFree(FEd);
}

void TVarColor::Commit()
{
    if (!FEd)
        return;
    FEd->hide();
    const QPointer<QTableWidget> Grid = FPropEd;
    // Nothing chosen: the colour stays.
    if (FEd->currentIndex() >= 0)
        SetVariableVal(FEd->currentData().toUInt());
    GridFocusBack(Grid);
}

void TVarColor::Cancel()
{
    if (!FEd)
        return;
    FEd->hide();
    SelectIn(FStartValue);
    const QPointer<QTableWidget> Grid = FPropEd;
    SetVariableVal(FStartValue);
    GridFocusBack(Grid);
}

void TVarColor::DrawValue(QTableWidget *sgVarEditor, int32_t, int32_t ARow, QPainter *Canvas)
{
    if (sgVarEditor == nullptr || Canvas == nullptr)
        return;
    const QRect R = sgVarEditor->visualRect(sgVarEditor->model()->index(ARow, 1));
    const QRect R0 = sgVarEditor->visualRect(sgVarEditor->model()->index(ARow, 0));
    if (R.isEmpty() || R.left() <= R0.left())
        return;
    Canvas->save();
    Canvas->fillRect(QRect(R.left() + 4, R.top() + 4, 12, 12), QColorOf(FVal));
    Canvas->setPen(QPen(Qt::black, 0));
    Canvas->setBrush(Qt::NoBrush);
    Canvas->drawRect(QRect(R.left() + 4, R.top() + 4, 11, 11));
    Canvas->restore();
}
