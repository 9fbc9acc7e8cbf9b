#pragma once
// Scaling of forms between screens of different resolution.
//
// Per-monitor scaling is switched on only when the primary screen is wider
// than 10000 and taller than 1600 pixels (ScaleIsActive). On every other
// screen forms keep their design sizes: no scale monitor is created, the
// form's "Scaled" is turned off, and font growth does nothing.
//
// Pixels per inch here are those of Qt's logical coordinates: where Qt
// already scales a window for its screen they stay the same between screens,
// so the scale monitor leaves the window alone; where it does not, the
// monitor keeps the window's size in inches.
//
// A form's "Scaled" is its dynamic property "Scaled" (true when not set).
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include "core/Errors_L.h"
#include <type_traits>
#include <cstdint>
#include <functional>
#include <vector>

class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

// Sum of all font-height changes of ScaleGrowFonts; applied to new windows.
extern int32_t ScaleFontGrowth;
// System pixels per inch / 96, computed on first use and then kept (0 before).
extern double ScaleCachedFactor;

// Seams for tests, empty in the program: the primary screen's size in
// pixels, the system's pixels per inch, and those of the monitor a form is on.
extern std::function<QSize()> ScalePrimaryScreenSizeHook;
extern std::function<int32_t()> ScaleSystemDpiHook;
extern std::function<int32_t(const QWidget *Form)> ScaleMonitorDpiHook;

// Resets the values above (hooks included).
void ScaleInit();
void ScaleDone();

bool ScaleIsActiveFor(int32_t ScreenWidth, int32_t ScreenHeight);
bool ScaleIsActive();
int32_t ScaleSystemDpi();
int32_t ScaleMonitorDpi(const QWidget *Form);

bool ScaleFormIsScaled(const QWidget *Form);
void ScaleFormSetScaled(QWidget *Form, bool Scaled);

// Font height as the program counts it: negative for a character height in
// pixels (so +1 makes a font smaller).
int32_t ScaleGetFontHeight(const QWidget *Control);
void ScaleSetFontHeight(QWidget *Control, int32_t Height);

// When active and ScaleFontGrowth is not 0: adds it to the font height of
// Control and of all its child controls, child windows included.
void ScaleApplyFontGrowth(QWidget *Control);
// When active: adds Delta to the font height of every open window and its
// child controls (child windows are open windows of their own) and to
// ScaleFontGrowth.
void ScaleGrowFonts(int32_t Delta);

// A list of equally sized images (what the platform's image lists are).
struct TImageList {
    int32_t Width = 16;
    int32_t Height = 16;
    uint32_t BkColor = 0x1FFFFFFF; // 0x00BBGGRR; the default: none
    uint32_t BlendColor = 0x1FFFFFFF;
    QImage::Format ColorDepth = QImage::Format_ARGB32;
    bool Masked = true;
    bool ShareImages = false;
    int32_t Tag = 0;
    std::vector<QImage> Images;
};

using TRefProcedure = std::function<void()>;
using TAfterMonitorDpiChangedRef = std::function<void(int32_t OldDPI, int32_t NewDPI)>;

// A control of a toolbar and its left position when recorded.
struct TToolBtnPos {
    QPointer<QWidget> Ctrl;
    QWidget *btn = nullptr; // never filled
    int32_t nLeft = 0;
};

// Posted to a form once its creation is over; runs the AfterCreate procedure.
constexpr int32_t WM_SCALE_AFTER_CREATE = 3369;

// Keeps a form's client area the same size in inches when the form moves to
// a monitor of other pixels per inch. The form owns it (an attached monitor
// is the form's child, so it goes with the form at the latest).
class TScaleMonitor : public QObject {
    Q_OBJECT
public:
    TScaleMonitor();
    ~TScaleMonitor() override;

    // When ScaleIsActive: a new monitor into Instance and true. Otherwise
    // false, Instance untouched.
    static bool CreateIfNeed(TScaleMonitor *&Instance);
    // CreateIfNeed and Attach; when not active, Instance becomes null and the
    // form's "Scaled" is turned off.
    static bool StartIfNeed(QWidget *AForm, TScaleMonitor *&Instance);
    // Creates and attaches, whether scaling is active or not.
    static TScaleMonitor *Start(QWidget *AForm);

    // Throws EPictoraError "Form <name> is not Scaled!" for a form whose
    // "Scaled" is off.
    void Attach(QWidget *AForm);
    // Runs Value once, when the event loop reaches the message posted now
    // (the form's creation handler has returned by then). Attached only.
    void SetAfterCreate(const TRefProcedure &Value);
    void SetAfterDpiChanged(const TAfterMonitorDpiChangedRef &Value) { FAfterMonitorDpiChangedRef = Value; }
    void SetAfterFormResize(const TRefProcedure &Value) { FAfterFormResize = Value; }
    // Records the toolbar's controls ordered by their left positions.
    void SetMonitorForToolbar(QToolBar *Value);

    // The cached factor: system pixels per inch / 96.
    static double GetScaleFactor();
    // How much the system scales the primary screen; 1.0 when unknown.
    static double GetSystemScaleFactor();
    // nValue times the factor, rounded (halves to even).
    static int32_t Scale(int32_t nValue);
    // nValue times the factor rounded first: grows only by whole multiples.
    static int32_t GrowUp(int32_t nValue);

    static void ResizeImageList(TImageList &ImageList, int32_t NewSize);
    // ScaleFactor 0: system pixels per inch / 96 (not cached).
    static void ScaleImageList(TImageList &ImageList, double ScaleFactor);
    static void ScaleUpImageList(TImageList &ImageList);
    // Every tool button below Container whose glyph is SizeForScale pixels
    // wide gets its glyph stretched to NewSize by NewSize.
    static void ResizeAllSpeedButtonGlyphs(QObject *Container, int32_t SizeForScale, int32_t NewSize);
    // Scales the glyph of every button below Form whose class is T exactly
    // (descendants keep theirs), T being QToolButton or QPushButton, by
    // ScaleFactor (0: the scaler's factor). Any other T throws "Unknown
    // Component Type!" at the first component of that class.
    template <typename T>
    static void ResizeAllGlyphs(QWidget *Form, double ScaleFactor = 0);
    // One button's glyph stretched to Trunc(side x Factor); a side of 0
    // leaves no glyph.
    static void ScaleButtonGlyph(QObject *Button, double Factor);
    // The children of Form whose class is exactly ClassName.
    static std::vector<QObject *> ChildrenOfClass(QWidget *Form, const char *ClassName);

    // The form moved to a monitor of NewDPI (the platform calls it).
    void HandleDpiChanged(int32_t OldDPI, int32_t NewDPI);
    // After every resize of the form.
    void HandleFormResize();

    double MetricWidth() const { return FMetricWidth; }
    double MetricHeight() const { return FMetricHeight; }
    int32_t LastDpi() const { return FLastDpi; }
    QWidget *Form() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Measure(int32_t Dpi);

    QPointer<QWidget> FForm;
    double FMetricWidth = 0;
    double FMetricHeight = 0;
    int32_t FLastDpi = 0;
    TRefProcedure FAfterCreate;
    bool FAfterCreatePending = false;
    TRefProcedure FAfterFormResize;
    TAfterMonitorDpiChangedRef FAfterMonitorDpiChangedRef;
    QPointer<QToolBar> FToolbar;
    std::vector<TToolBtnPos> FToolButtons;
};

template <typename T>
void TScaleMonitor::ResizeAllGlyphs(QWidget *Form, double ScaleFactor)
{
    const double Factor = ScaleFactor == 0 ? GetScaleFactor() : ScaleFactor;
    for (QObject *C : ChildrenOfClass(Form, T::staticMetaObject.className())) {
        if constexpr (std::is_same_v<T, QToolButton> || std::is_same_v<T, QPushButton>)
            ScaleButtonGlyph(C, Factor);
        else
            throw EPictoraError("Unknown Component Type!");
    }
}
