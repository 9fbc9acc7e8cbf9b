/*
 * Puts the button configuration of the active tool on a tool bar. ToolModeBtnApply gets the bar's
 * row of buttons from BarButtons, which makes missing ones, and writes each slot to its button.
 * What belongs to a button, such as its number, handler and drawn picture, is kept in dynamic
 * properties on it, so repeated calls can compare and change only what differs. Mouse releases
 * return through the stored handler: the left button by the released signal, the others by one
 * event filter per bar. Pictures come from the shared list ToolModeBarImages.
 */
#include "tools/ToolModeBtn_View.h"

#include "services/ScaleFormUtils_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

int32_t ToolModeBarImageCount = 0;
const TImageList *ToolModeBarImages = nullptr;

namespace {

const char *const BtnNoProp = "ToolModeBtnNo";
const char *const HandlerProp = "ToolModeMouseUp";
const char *const GlyphProp = "ToolModeGlyph";
const char *const OtherButtonsName = "ToolModeOtherButtonsUp";

// The function pointer travels as an integer in a property. A property that is missing or 0, as on
// a spacer, gives a null pointer and no call.
void CallHandler(QToolButton *B, Qt::MouseButton MouseButton)
{
    if (auto Fn = reinterpret_cast<TToolModeMouseUpFn>(B->property(HandlerProp).value<quintptr>()))
        Fn(B, MouseButton);
}

// The right and middle buttons, which do not click a tool button.
class TOtherButtonsUp : public QObject {
public:
    using QObject::QObject;

protected:
    // A button that was pressed also gets the release when the pointer has left it, hence the test
    // against its rectangle. Returning false lets the event go on to the button.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease) {
            auto *M = static_cast<QMouseEvent *>(Event);
            auto *B = qobject_cast<QToolButton *>(Watched);
            if (B && B->isEnabled() && M->button() != Qt::LeftButton && B->rect().contains(M->position().toPoint()))
                CallHandler(B, M->button());
        }
        return false;
    }
};

// The icon of image Img (an index past the designed images, or Pressed, is
// the pressed look); a null icon where the list has no picture.
QIcon GlyphOf(int32_t Img, bool Pressed)
{
    const TImageList *L = ToolModeBarImages;
    const int32_t N = ToolModeBarImageCount;
    if (!L || Img < 0 || N <= 0)
        return {};
    // With N = 10, index 13 becomes 3 in its pressed look and is read at 3 + 10 = 13. Index 25
    // becomes 15, still past N, and gives a null icon.
    if (Img >= N) {
        Img -= N;
        Pressed = true;
    }
    const size_t At = size_t(Img) + (Pressed ? size_t(N) : 0);
    if (Img >= N || At >= L->Images.size() || L->Images[At].isNull())
        return {};
    return QIcon(QPixmap::fromImage(L->Images[At]));
}

// The bar's buttons by number, made the first time.
std::vector<QToolButton *> BarButtons(QToolBar *Bar)
{
    // The place in the vector is the button's number, so existing buttons are found by their
    // property and not by their order on the bar.
    std::vector<QToolButton *> R(ToolModeBtnSlots + 1, nullptr);
    for (QToolButton *B : Bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        const QVariant No = B->property(BtnNoProp);
        if (No.isValid() && No.toInt() >= 0 && size_t(No.toInt()) < R.size())
            R[size_t(No.toInt())] = B;
    }
    for (size_t i = 0; i < R.size(); ++i) {
        if (R[i])
            continue;
        auto *B = new QToolButton(Bar);
        B->setProperty(BtnNoProp, int(i));
        B->setObjectName(QStringLiteral("tbtnToolMode%1").arg(i));
        B->setToolButtonStyle(Qt::ToolButtonIconOnly);
        B->setFixedSize(31, 31);
        B->setIconSize(QSize(24, 24));
        B->setAutoRaise(true);
        QObject::connect(B, &QToolButton::released, B, [B] { CallHandler(B, Qt::LeftButton); });
        // By name: the filter has no meta-object of its own to be found by.
        QObject *Filter = Bar->findChild<QObject *>(QLatin1String(OtherButtonsName), Qt::FindDirectChildrenOnly);
        if (!Filter) {
            Filter = new TOtherButtonsUp(Bar);
            Filter->setObjectName(QLatin1String(OtherButtonsName));
        }
        B->installEventFilter(Filter);
        // A widget added to a QToolBar is shown and hidden through the action returned here, which
        // is why ActionOf looks it up later.
        QAction *A = Bar->addWidget(B);
        // The bar's first place only parts it from the bar before.
        if (i == 0)
            A->setVisible(false);
        R[i] = B;
    }
    return R;
}

QAction *ActionOf(QToolBar *Bar, QToolButton *B)
{
    for (QAction *A : Bar->actions())
        if (Bar->widgetForAction(A) == B)
            return A;
    return nullptr;
}

// Do runs only on a difference, and Changed is only ever raised here, so one flag can gather the
// result of many calls.
template <typename T, typename V> void Set(bool &Changed, const T &Now, const V &Value, const std::function<void()> &Do)
{
    if (Now != Value) {
        Changed = true;
        Do();
    }
}

} // namespace

void ToolModeBtnApply(const tToolTBButtons &Cfg, QToolBar *Bar, TToolModeMouseUpFn OnMouseUp, bool &Changed)
{
    Changed = false;
    if (!Bar || Cfg.ActiveTool < 0 || Cfg.ActiveTool >= ToolModeCount)
        return;
    const tTBButtonCfgArr &C = Cfg.ConfigList[size_t(Cfg.ActiveTool)];
    const std::vector<QToolButton *> Btns = BarButtons(Bar);
    bool Any = false;
    int32_t Right = 0, Shown = 0;
    const int32_t Spacing = Bar->layout() ? std::max(Bar->layout()->spacing(), 0) : 0;
    for (int32_t k = 0; k < ToolModeBtnSlots; ++k) {
        const tTBButtonCfg &S = C.TBButtons[size_t(k)];
        QToolButton *B = Btns[size_t(k + 1)];
        QAction *A = ActionOf(Bar, B);
        int32_t Ix = 0, Number = 0;
        ToolModeBtnSplitTag(S.UITag, Ix, Number);
        const bool Visible = S.IsVisible != 0;
        if (A)
            Set(Any, A->isVisible(), Visible, [&] { A->setVisible(Visible); });
        B->setText(QString());
        const bool Plain = Number == 0;
        // Checkable is applied before the down state below, because Qt ignores setChecked on a
        // button that is not checkable.
        const bool Checkable = Plain || S.IsDnEnable != 0;
        Set(Any, B->isCheckable(), Checkable, [&] { B->setCheckable(Checkable); });
        B->setProperty(HandlerProp, QVariant::fromValue(quintptr(Plain ? nullptr : reinterpret_cast<void *>(OnMouseUp))));
        const bool Down = !Plain && S.IsDown != 0;
        const bool Enabled = !Plain && S.IsEnable != 0;
        const QString Hint = Plain ? QString() : (Down ? S.DownHint : S.UpHint).toString();
        const int32_t Base = Plain ? -1 : (Down ? S.DnImgIndex : S.UpImgIndex);
        const bool Lit = !Plain && (Down || k == C.ActiveBtn);
        const int32_t Img = Lit && Base >= 0 ? Base + ToolModeDownImgOffset : Base;
        const int32_t Tag = Plain ? 0 : S.UITag;
        Set(Any, B->isEnabled(), Enabled, [&] { B->setEnabled(Enabled); });
        // setChecked emits toggled but not released, so showing a state does not call the handler.
        Set(Any, B->isChecked(), Down, [&] { B->setChecked(Down); });
        Set(Any, B->toolTip(), Hint, [&] { B->setToolTip(Hint); });
        Set(Any, B->property("Tag").toInt(), Tag, [&] { B->setProperty("Tag", Tag); });
        Set(Any, B->property("ImageIndex").toInt(), Img, [&] { B->setProperty("ImageIndex", Img); });
        // The picture is drawn from the button's own image; its lit look marks
        // it down or active.
        const int32_t Glyph = !ToolModeBarImages ? -2 : Base < 0 ? -1 : Base * 2 + (Lit ? 1 : 0);
        if (!B->property(GlyphProp).isValid() || B->property(GlyphProp).toInt() != Glyph) {
            B->setIcon(GlyphOf(Base, Lit));
            B->setProperty(GlyphProp, Glyph);
        }
        B->setProperty("AllowUp", S.IsAllowUp != 0);
        if (Visible) {
            // Spacing counts only between shown buttons: three of width 31 with spacing 2 give 31
            // + 33 + 33 = 97.
            Right += B->width() + (Shown ? Spacing : 0);
            ++Shown;
        }
    }
    // The buttons of a hidden bar are updated too, but its width stays and Changed remains false.
    if (!Bar->isHidden()) {
        const QMargins M = Bar->layout() ? Bar->layout()->contentsMargins() : QMargins();
        const int32_t W = Right + M.left() + M.right() + 2;
        if (Bar->width() != W)
            Bar->setFixedWidth(W);
        Changed = Any;
    }
}
