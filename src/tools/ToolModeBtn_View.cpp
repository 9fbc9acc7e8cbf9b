#include "tools/ToolModeBtn_View.h"

#include "tools/ImgTool_L.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <functional>
#include <vector>

int32_t ToolModeBarImageCount = 0;

namespace {

const char *const BtnNoProp = "ToolModeBtnNo";
const char *const HandlerProp = "ToolModeMouseUp";

// The bar's buttons by number, made the first time.
std::vector<QToolButton *> BarButtons(QToolBar *Bar)
{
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
        QObject::connect(B, &QToolButton::released, B, [B] {
            if (auto Fn = reinterpret_cast<TToolModeMouseUpFn>(B->property(HandlerProp).value<quintptr>()))
                Fn(B);
        });
        Bar->addWidget(B);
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
    int32_t Right = 0;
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
        const bool Checkable = Plain || S.IsDnEnable != 0;
        Set(Any, B->isCheckable(), Checkable, [&] { B->setCheckable(Checkable); });
        B->setProperty(HandlerProp, QVariant::fromValue(quintptr(Plain ? nullptr : reinterpret_cast<void *>(OnMouseUp))));
        const bool Down = !Plain && S.IsDown != 0;
        const bool Enabled = !Plain && S.IsEnable != 0;
        const QString Hint = Plain ? QString() : (Down ? S.DownHint : S.UpHint).toString();
        int32_t Img = Plain ? -1 : (Down ? S.DnImgIndex : S.UpImgIndex);
        if (!Plain && (Down || k == C.ActiveBtn))
            Img += ToolModeBarImageCount;
        const int32_t Tag = Plain ? 0 : S.UITag;
        Set(Any, B->isEnabled(), Enabled, [&] { B->setEnabled(Enabled); });
        Set(Any, B->isChecked(), Down, [&] { B->setChecked(Down); });
        Set(Any, B->toolTip(), Hint, [&] { B->setToolTip(Hint); });
        Set(Any, B->property("Tag").toInt(), Tag, [&] { B->setProperty("Tag", Tag); });
        Set(Any, B->property("ImageIndex").toInt(), Img, [&] { B->setProperty("ImageIndex", Img); });
        B->setProperty("AllowUp", S.IsAllowUp != 0);
        if (Visible)
            Right += B->width();
    }
    if (!Bar->isHidden()) {
        const QMargins M = Bar->layout() ? Bar->layout()->contentsMargins() : QMargins();
        const int32_t W = Right + M.left() + M.right() + 2;
        if (Bar->width() != W)
            Bar->setFixedWidth(W);
        Changed = Any;
    }
}
