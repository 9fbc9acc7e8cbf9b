/*
 * Edits and paints a colour value in a grid row. ShowEditor fills a fresh drop-down box from
 * EditorColors, and the session's commit and cancel handlers bring the outcome back through
 * SetVariableVal, which reports the change and keeps an open box in step. DrawValue paints the
 * swatch over the leading spaces that ToString puts before the name, so the two share that room.
 */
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
    // A one-pixel pen draws one pixel past the given width and height, so 11 by 11 frames the
    // whole 12-pixel picture.
    Pt.drawRect(0, 0, 11, 11);
    return QIcon(P);
}

// The standard, extended and system colours and "None", by name less "cl".
std::vector<TCustomColor> ColorBoxColors()
{
    std::vector<TCustomColor> L;
    // clNone is passed over here so that it appears once, at the end of the list.
    for (const TColorIdent &C : ColorIdents)
        if (C.Value != clDefault && C.Value != clNone)
            L.push_back({C.Value, QString::fromLatin1(C.Name).mid(2)});
    L.push_back({clNone, QStringLiteral("None")});
    return L;
}

} // namespace

TVarColor::TVarColor(QTableWidget *sgVarEditor, const QString &varName, const QString &varIdent, TColor varVal)
    : TVarPlain(varName, varIdent), FVal(varVal), FSpaceStr(GlyphPadding(sgVarEditor))
{
    FIsDrawable = true;
}

void TVarColor::SelectIn(TColor Color)
{
    TVarComboEditor *Ed = FEdS.Editor();
    if (Ed == nullptr)
        return;
    const QSignalBlocker Quiet(Ed);
    // findData gives -1 for a colour that is not listed, which leaves the box with no choice.
    Ed->setCurrentIndex(Ed->findData(QVariant::fromValue<uint32_t>(Color)));
}

void TVarColor::SetVariableVal(TColor val)
{
    if (val == FVal)
        return;
    const std::shared_ptr<TVariable> Keep = weak_from_this().lock();
    BeforeValueChange();
    FVal = val;
    if (FEdS.Editor() && FEdS.Editor()->currentData().toUInt() != val)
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
    FStartValue = FVal;
    TVarComboEditor *Ed = FEdS.Open(
        sgVarEditor, ACol, ARow,
        [this](TVarComboEditor *Box) {
            // Nothing chosen: the colour stays.
            if (Box->currentIndex() >= 0)
                SetVariableVal(Box->currentData().toUInt());
        },
        [this](TVarComboEditor *) {
            SelectIn(FStartValue);
            SetVariableVal(FStartValue);
        });
    for (const TCustomColor &C : EditorColors())
        Ed->addItem(ColorSwatchIcon(C.FVal), C.FName, QVariant::fromValue<uint32_t>(C.FVal));
    // The first addItem selects item 0 by itself. Selecting again shows the row's own colour, or
    // nothing when it is not listed, and Enter then leaves the colour alone.
    SelectIn(FVal);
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
