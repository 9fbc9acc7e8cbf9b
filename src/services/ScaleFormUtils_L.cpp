/*
 * Decides whether the primary screen is large enough for scaling and, if so, grows fonts,
 * stretches image lists and button glyphs, and keeps forms the same size in inches across
 * monitors. A TScaleMonitor watches its form through an event filter: Attach measures the form in
 * inches, user resizes measure it again, and a screen change multiplies those inches by the new
 * pixels per inch. The font total, the cached factor and the hooks are program-wide, so ScaleInit
 * resets them for every form at once.
 */
#include "services/ScaleFormUtils_L.h"

#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "platform/Messages.h"

#include <cstring>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>

int32_t ScaleFontGrowth = 0;
double ScaleCachedFactor = 0;
std::function<QSize()> ScalePrimaryScreenSizeHook;
std::function<int32_t()> ScaleSystemDpiHook;
std::function<int32_t(const QWidget *Form)> ScaleMonitorDpiHook;

namespace {

// Both the divisor of every scale factor (144 / 96 gives 1.5) and the fallback when no usable
// pixels per inch are known.
constexpr int32_t DesignDpi = 96;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t RoundEven(double X)
{
    return int32_t(std::nearbyint(X));
}

int32_t ScreenDpi(const QScreen *S)
{
    return S != nullptr ? RoundEven(S->logicalDotsPerInchY()) : DesignDpi;
}

// Children first, then the control itself. Every child font is set on its
// own, so that the parent's new font does not reach it a second time.
void GrowStep(QWidget *C, int32_t d, bool ChildForms)
{
    for (QObject *O : C->children()) {
        auto *W = qobject_cast<QWidget *>(O);
        // Child windows are skipped for ScaleGrowFonts, whose loop over the top-level widgets
        // reaches them itself; going into them here as well would grow them twice.
        if (W == nullptr || (W->isWindow() && !ChildForms))
            continue;
        GrowStep(W, d, ChildForms);
    }
    // Heights are negative, so a positive d shrinks the font: -12 with d = 1 becomes -11, an
    // 11-pixel font.
    ScaleSetFontHeight(C, ScaleGetFontHeight(C) + d);
}

} // namespace

void ScaleInit()
{
    ScaleFontGrowth = 0;
    ScaleCachedFactor = 0;
    ScalePrimaryScreenSizeHook = nullptr;
    ScaleSystemDpiHook = nullptr;
    ScaleMonitorDpiHook = nullptr;
}

void ScaleDone()
{
    ScaleInit();
}

bool ScaleIsActiveFor(int32_t ScreenWidth, int32_t ScreenHeight)
{
    // Both limits are exclusive and both must be passed: 10001 x 1601 is active, 10000 x 1601 is
    // not.
    return ScreenWidth > 10000 && ScreenHeight > 1600;
}

bool ScaleIsActive()
{
    // Without a hook or a screen this stays Qt's invalid size of -1 x -1, which counts as not
    // active.
    QSize S;
    if (ScalePrimaryScreenSizeHook) {
        S = ScalePrimaryScreenSizeHook();
    } else if (const QScreen *P = QGuiApplication::primaryScreen()) {
        // In device pixels, as the system counts the screen.
        S = (QSizeF(P->size()) * P->devicePixelRatio()).toSize();
    }
    return ScaleIsActiveFor(S.width(), S.height());
}

int32_t ScaleSystemDpi()
{
    if (ScaleSystemDpiHook)
        return ScaleSystemDpiHook();
    return ScreenDpi(QGuiApplication::primaryScreen());
}

int32_t ScaleMonitorDpi(const QWidget *Form)
{
    if (ScaleMonitorDpiHook)
        return ScaleMonitorDpiHook(Form);
    return ScreenDpi(Form != nullptr ? Form->screen() : QGuiApplication::primaryScreen());
}

bool ScaleFormIsScaled(const QWidget *Form)
{
    const QVariant V = Form->property("Scaled");
    return !V.isValid() || V.toBool();
}

void ScaleFormSetScaled(QWidget *Form, bool Scaled)
{
    Form->setProperty("Scaled", Scaled);
}

int32_t ScaleGetFontHeight(const QWidget *Control)
{
    const QFont F = Control->font();
    if (F.pixelSize() > 0)
        return -F.pixelSize();
    // A font set in points has no pixel size and is converted at 72 points per inch: 9 points at
    // 96 pixels per inch give -12.
    return -RoundEven(F.pointSizeF() * Control->logicalDpiY() / 72.0);
}

void ScaleSetFontHeight(QWidget *Control, int32_t Height)
{
    QFont F = Control->font();
    // The sign is dropped, and a height that growth has brought to 0 becomes 1, since Qt accepts
    // only pixel sizes above 0.
    F.setPixelSize(std::max(1, std::abs(Height)));
    Control->setFont(F);
}

void ScaleApplyFontGrowth(QWidget *Control)
{
    if (Control == nullptr || ScaleFontGrowth == 0 || !ScaleIsActive())
        return;
    GrowStep(Control, ScaleFontGrowth, true);
}

void ScaleGrowFonts(int32_t Delta)
{
    if (!ScaleIsActive())
        return;
    for (QWidget *W : QApplication::topLevelWidgets()) {
        const Qt::WindowType T = W->windowType();
        if (T == Qt::Window || T == Qt::Dialog || T == Qt::Tool)
            GrowStep(W, Delta, false);
    }
    // Windows made later catch up on this total through ScaleApplyFontGrowth. While scaling is not
    // active neither the fonts nor the total change, so the two stay in step.
    ScaleFontGrowth += Delta;
}

// ---- TScaleMonitor ----

TScaleMonitor::TScaleMonitor() = default;

TScaleMonitor::~TScaleMonitor() = default;

bool TScaleMonitor::CreateIfNeed(TScaleMonitor *&Instance)
{
    if (!ScaleIsActive())
        return false;
    Instance = new TScaleMonitor();
    return true;
}

bool TScaleMonitor::StartIfNeed(QWidget *AForm, TScaleMonitor *&Instance)
{
    if (!CreateIfNeed(Instance)) {
        Instance = nullptr;
        // After this, a later Attach or Start on the same form throws, because the form no longer
        // counts as scaled.
        if (AForm != nullptr)
            ScaleFormSetScaled(AForm, false);
        return false;
    }
    // A refused form owns nothing yet: the monitor would be left without a parent.
    try {
        Instance->Attach(AForm);
    } catch (...) {
        delete Instance;
        Instance = nullptr;
        throw;
    }
    return true;
}

TScaleMonitor *TScaleMonitor::Start(QWidget *AForm)
{
    auto *M = new TScaleMonitor();
    try {
        M->Attach(AForm);
    } catch (...) {
        delete M;
        throw;
    }
    return M;
}

void TScaleMonitor::Attach(QWidget *AForm)
{
    if (AForm == nullptr)
        return;
    if (!ScaleFormIsScaled(AForm))
        throw EPictoraError(Format("Form %s is not Scaled!", AForm->objectName()).toStdString());
    // A monitor can be attached to another form. The old form's filter has to go first, or its
    // events would still arrive here.
    if (FForm)
        FForm->removeEventFilter(this);
    FForm = AForm;
    setParent(AForm);
    AForm->installEventFilter(this);
    // Needs FForm, set above; the inches taken here are what the first change of monitor restores.
    Measure(ScaleMonitorDpi(AForm));
}

void TScaleMonitor::Measure(int32_t Dpi)
{
    if (Dpi <= 0)
        Dpi = DesignDpi;
    // A form 960 pixels wide at 96 pixels per inch is 10 inches, so at 144 it is resized to 1440.
    FMetricWidth = double(FForm->width()) / Dpi;
    FMetricHeight = double(FForm->height()) / Dpi;
    FLastDpi = Dpi;
}

void TScaleMonitor::SetAfterCreate(const TRefProcedure &Value)
{
    if (!FForm)
        return;
    FAfterCreate = Value;
    // One flag serves all posted messages: after two calls in a row the first message runs the
    // newer procedure and the second finds nothing pending.
    FAfterCreatePending = true;
    PlatPostMessage(FForm, WM_SCALE_AFTER_CREATE, 0, 0);
}

void TScaleMonitor::SetMonitorForToolbar(QToolBar *Value)
{
    // The former records are dropped even for null, which thus ends the handling of a toolbar.
    // Positions are read once, here, so the toolbar should already be laid out.
    FToolbar = Value;
    FToolButtons.clear();
    if (Value == nullptr)
        return;
    for (QAction *A : Value->actions())
        if (QWidget *W = Value->widgetForAction(A))
            FToolButtons.push_back({W, nullptr, W->x()});
    // Controls with equal left positions keep the order of their actions.
    std::stable_sort(FToolButtons.begin(), FToolButtons.end(),
                     [](const TToolBtnPos &A, const TToolBtnPos &B) { return A.nLeft < B.nLeft; });
}

double TScaleMonitor::GetScaleFactor()
{
    // 0 means not computed yet. Once set, the factor ignores later changes of the system's pixels
    // per inch until ScaleInit clears it.
    if (ScaleCachedFactor == 0)
        ScaleCachedFactor = double(ScaleSystemDpi()) / DesignDpi;
    return ScaleCachedFactor;
}

double TScaleMonitor::GetSystemScaleFactor()
{
    const QScreen *P = QGuiApplication::primaryScreen();
    return P != nullptr ? P->devicePixelRatio() : 1.0;
}

int32_t TScaleMonitor::Scale(int32_t nValue)
{
    return RoundEven(nValue * GetScaleFactor());
}

int32_t TScaleMonitor::GrowUp(int32_t nValue)
{
    // The factor is rounded before multiplying: at 1.5 a value of 5 becomes 10, where Scale gives
    // 8; at 1.25 it stays 5.
    return nValue * RoundEven(GetScaleFactor());
}

void TScaleMonitor::ResizeImageList(TImageList &ImageList, int32_t NewSize)
{
    if (NewSize < 1)
        return;
    // Nearest-pixel stretching keeps mask and transparent pixels exact.
    std::vector<QImage> Stretched;
    Stretched.reserve(ImageList.Images.size());
    for (const QImage &Img : ImageList.Images)
        Stretched.push_back(Img.convertToFormat(ImageList.ColorDepth)
                                .scaled(NewSize, NewSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    ImageList.Images = std::move(Stretched);
    ImageList.Width = NewSize;
    ImageList.Height = NewSize;
}

void TScaleMonitor::ScaleImageList(TImageList &ImageList, double ScaleFactor)
{
    if (ScaleFactor == 0)
        ScaleFactor = double(ScaleSystemDpi()) / DesignDpi;
    // Only Width is used, and the images become square. Fractions are cut: 16 x 1.4 = 22.4 gives
    // 22. A result below 1 leaves the list unchanged.
    ResizeImageList(ImageList, int32_t(std::trunc(ImageList.Width * ScaleFactor)));
}

void TScaleMonitor::ScaleUpImageList(TImageList &ImageList)
{
    const int32_t Factor = RoundEven(double(ScaleSystemDpi()) / DesignDpi);
    // The lower limit of 1 also keeps a factor rounded to 0 from reaching ScaleImageList, where 0
    // asks for the unrounded system factor and could shrink the images.
    ScaleImageList(ImageList, std::max(Factor, 1));
}

void TScaleMonitor::ResizeAllSpeedButtonGlyphs(QObject *Container, int32_t SizeForScale, int32_t NewSize)
{
    if (Container == nullptr || NewSize < 1)
        return;
    for (QToolButton *B : Container->findChildren<QToolButton *>()) {
        // Matching on the present icon size means that a repeated call passes over buttons already
        // stretched to a different NewSize.
        if (B->icon().isNull() || B->iconSize().width() != SizeForScale)
            continue;
        // The ratio of 1.0 asks for one pixel per unit of icon size, whatever the screen's own
        // ratio, so the stretch starts from the nominal size.
        const QPixmap Glyph = B->icon().pixmap(B->iconSize(), 1.0);
        B->setIcon(QIcon(Glyph.scaled(NewSize, NewSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        B->setIconSize(QSize(NewSize, NewSize));
    }
}

QWidget *TScaleMonitor::Form() const { return FForm; }

std::vector<QObject *> TScaleMonitor::ChildrenOfClass(QWidget *Form, const char *ClassName)
{
    std::vector<QObject *> R;
    for (QObject *C : Form->findChildren<QObject *>())
        if (std::strcmp(C->metaObject()->className(), ClassName) == 0)
            R.push_back(C);
    return R;
}

void TScaleMonitor::ScaleButtonGlyph(QObject *Button, double Factor)
{
    auto *B = qobject_cast<QAbstractButton *>(Button);
    if (!B)
        return;
    const QSize Size = B->iconSize();
    const QSize New(int(std::trunc(Size.width() * Factor)), int(std::trunc(Size.height() * Factor)));
    // A 16-pixel side with factor 0.05 is cut to 0, and the button then loses its icon but keeps
    // its icon size.
    if (New.width() <= 0 || New.height() <= 0 || B->icon().isNull()) {
        B->setIcon(QIcon());
        return;
    }
    const QPixmap Glyph = B->icon().pixmap(Size, 1.0);
    B->setIcon(QIcon(Glyph.scaled(New, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    B->setIconSize(New);
}

void TScaleMonitor::HandleDpiChanged(int32_t OldDPI, int32_t NewDPI)
{
    if (!FForm)
        return;
    // Computed from the stored inches rather than from the current pixels, so rounding errors do
    // not add up over repeated moves between monitors.
    FForm->resize(RoundEven(FMetricWidth * NewDPI), RoundEven(FMetricHeight * NewDPI));
    // The controls of the toolbar go back into their recorded order. Only
    // the recorded controls are moved, whatever the toolbar holds now.
    if (FToolbar && !FToolButtons.empty()) {
        // The first control goes one pixel left of its recorded place and each next one 10 pixels
        // right of the one before: recorded lefts 5, 40, 80 become 4, 14, 24. Destroyed controls
        // read as null and are skipped; if the first is gone, the next living one stays put and
        // serves as the starting point.
        QWidget *Prev = FToolButtons[0].Ctrl;
        if (Prev != nullptr)
            Prev->move(FToolButtons[0].nLeft - 1, Prev->y());
        for (size_t i = 1; i < FToolButtons.size(); ++i) {
            QWidget *C = FToolButtons[i].Ctrl;
            if (C != nullptr && Prev != nullptr)
                C->move(Prev->x() + 10, C->y());
            if (C != nullptr)
                Prev = C;
        }
    }
    if (FAfterMonitorDpiChangedRef)
        FAfterMonitorDpiChangedRef(OldDPI, NewDPI);
    // Set last, so that resizes delivered during the steps above still see the old value in
    // HandleFormResize and do not overwrite the inches with intermediate sizes.
    FLastDpi = NewDPI;
}

void TScaleMonitor::HandleFormResize()
{
    // Runs on every resize, also during a change of monitor, and before measuring, so a size the
    // procedure itself sets is the one measured.
    if (FAfterFormResize)
        FAfterFormResize();
    // A resize made while a change of monitor is still under way is not the
    // user's: the inch sizes stay.
    if (FForm && FLastDpi == ScaleMonitorDpi(FForm))
        Measure(FLastDpi);
}

bool TScaleMonitor::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != FForm)
        return false;
    if (FAfterCreatePending && PlatIsMessage(Event, WM_SCALE_AFTER_CREATE)) {
        // The flag is cleared and the procedure copied before the call, so the procedure may
        // itself call SetAfterCreate without replacing the function that is running.
        FAfterCreatePending = false;
        const TRefProcedure P = FAfterCreate;
        if (P)
            P();
    } else if (Event->type() == QEvent::Resize) {
        HandleFormResize();
    } else if (Event->type() == QEvent::ScreenChangeInternal) {
        const int32_t Dpi = ScaleMonitorDpi(FForm);
        // A move between screens of equal pixels per inch needs no resize.
        if (Dpi != FLastDpi)
            HandleDpiChanged(FLastDpi, Dpi);
    }
    // Events are only observed: the form still gets each of them, including those handled here.
    return false;
}
