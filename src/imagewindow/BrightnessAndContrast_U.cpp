/*
 * Keeps a histogram graph, its range stripe, two limit fields and two sliders in step with one
 * bound image, and turns the user's changes there into new ranges for that image. BCUpdateForImage
 * binds an image and rebuilds its histogram, BCUpdateHistogram draws the curve, and BCUpdateRange
 * places the stripe and refreshes the texts. In the other direction a dragged stripe or a typed
 * limit goes through BCSetDisplayRange, which sends an event. BCShowForm has to create the form
 * and its viewer before anything can be drawn. BCMouseBusy holds back redraws while the mouse is
 * at work in the graph.
 */
#include "imagewindow/BrightnessAndContrast_U.h"

#include "core/Config_H.h"
#include "core/Events_H.h"
#include "core/Format_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "graphs/SpcBuff_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/BrightnessAndContrast_F.h"
#include "platform/FormatSettings.h"
#include "render/Palette_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>

#include <cmath>

int32_t BCViewer = -1;
PImgBuffer BCBoundBuff = nullptr;
int32_t BCBoundImg = -1;
// Set when the mouse enters the graph or a button goes down, cleared on leaving and after a stripe
// drag. While set, curve and stripe are not redrawn under the user's hand.
bool BCMouseBusy = false;
// The mode found by BCShowForm, put back when the window is hidden.
int32_t BCSavedContrastMode = 0;

namespace {

// Earliest NowMs time for the next redraw during a scan; 0 lets the first one through.
int64_t g_bcNextUpdate = 0;
double g_bcLastVisMin = 0, g_bcLastVisMax = 0;

bool BoundValid() { return ImgIndexValid(BCBoundBuff, BCBoundImg); }

// Milliseconds since the first call, so the values serve for comparing with each other and not as
// a time of day.
int64_t NowMs()
{
    static QElapsedTimer Clock;
    if (!Clock.isValid())
        Clock.start();
    return Clock.elapsed();
}

// Uses the same separator that BCLimitEntered parses with, so a limit shown in a field can be
// edited and read back.
QString Number(double V) { return FloatToStrF(V, ffGeneral, 5, 0, FormatSettings.DecimalSeparator); }

// A new histogram of image I over lo..hi.
void Rehistogram(PImgBuffer B, int32_t I, double Lo, double Hi)
{
    ImgSetHistDefined(B, I, false);
    ImgBuildHistogram(B, I, Lo, Hi, 1);
}

// Asks for a new histogram when panning or zooming has moved the visible X range far enough.
void OnMouseMove(int32_t)
{
    if (!BCForm)
        return;
    const int32_t Mode = GraphViewerGetMouseMode(BCViewer);
    if (Mode != GvModePan && Mode != GvModeZoomBox)
        return;
    const double A = GraphViewerGetVisibleMinX(BCViewer), B = GraphViewerGetVisibleMaxX(BCViewer);
    // One 256th of the visible width, the width of one bin. With 0 to 512 visible the tolerance is
    // 2: a shift by 1 is ignored, a shift by 3 refreshes.
    const double Tol = (B - A) / 256;
    if (std::abs(g_bcLastVisMin - A) > Tol || std::abs(g_bcLastVisMax - B) > Tol) {
        if (BoundValid()) {
            ImgSetHistDefined(BCBoundBuff, BCBoundImg, false);
            EvtPostBuf(BCBoundBuff, EvtBufHistRefresh, BCBoundImg, 0);
        }
        // Stored just when the tolerance was passed, so a run of small moves adds up until it
        // triggers a refresh.
        g_bcLastVisMin = A;
        g_bcLastVisMax = B;
    }
}

void OnMouseUp(int32_t)
{
    if (!BCForm)
        return;
    const int32_t Mode = GraphViewerGetMouseMode(BCViewer);
    // Relies on the stripe modes being numbered consecutively from GvModeStripeMove to
    // GvModeStripeBottom.
    if (Mode >= GvModeStripeMove && Mode <= GvModeStripeBottom) {
        // The busy flag is still set during this call, so a BCUpdateRange reached from it leaves
        // the dragged stripe alone.
        BCSetDisplayRange(GraphViewerGetStripeMin(BCViewer, 0), GraphViewerGetStripeMax(BCViewer, 0));
        BCMouseBusy = false;
    }
}

// Needs BCForm to exist, since the viewer is opened inside its panel. The settings and mouse
// handlers are in place before the viewer's form opens.
void BCInitViewer()
{
    if (GraphViewerHasForm(BCViewer))
        return;
    BCViewer = GraphViewerAlloc();
    TCustomGraphViewer *V = GraphViewerGet(BCViewer);
    V->SetDefaultViewerParameters();
    GraphViewerSetViewerType(BCViewer, BCViewerType);
    GraphViewerSetCaption(BCViewer, LngTranslate(QStringLiteral("<$Brightness & Contrast$>")));
    V->bVisibleTitle = false;
    V->bGraphFittingToMinY = V->bGraphFittingToMaxY = true;
    V->stUnitX = QStringLiteral("Pixels");
    V->stUnitY = QStringLiteral("Intensity");
    V->nPrecisionAxisX = V->nPrecisionAxisY = V->nPrecisionCursorX = V->nPrecisionCursorY = 3;
    V->bVisibleCursorInfo = true;
    V->bChangeableVisibleMinMax = false;
    V->bVisibleStripeCaption = false;
    V->CursorArr.assign(1, TViewerCursor{0, 0, 255, 3, 0, false});
    V->nActCursor = 0;
    V->nStripeMode = 0;
    V->bVisibleStripes = true;
    V->bVisibleStripeInfo = false;
    V->bStripeLimitedMovement = false;
    GraphViewerSetProcOnMouseDown(BCViewer, [](int32_t) { BCMouseBusy = true; });
    GraphViewerSetProcOnMouseMove(BCViewer, OnMouseMove);
    GraphViewerSetProcOnMouseUp(BCViewer, OnMouseUp);
    GraphViewerSetProcOnMouseEnter(BCViewer, [](int32_t) { BCMouseBusy = true; });
    GraphViewerSetProcOnMouseLeave(BCViewer, [](int32_t) { BCMouseBusy = false; });
    GraphViewerOpenForm(BCViewer, BCForm, BCForm->pnlSpcView);
}

} // namespace

void BCShowForm()
{
    if (!GraphViewerCheckSingleWnd(BCViewerType))
        return;
    if (!BCForm) {
        BCForm = new TBCForm;
        BCInitViewer();
    }
    if (!ActImgBuff)
        return;
    // Taken before this function touches the image, and again on each call with an active buffer,
    // even if the window was already open.
    BCSavedContrastMode = ActImgBuff->ContrastMode;
    const int32_t I = ActImgBuff->iActImg;
    if (ImgIndexValid(ActImgBuff, I)) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        if (!ImgIsStatDefined(ActImgBuff, I))
            ImgUpdateStat(ActImgBuff, I);
        double Lo = 0, Hi = 0;
        ImgGetRangeZ(ActImgBuff, I, Lo, Hi);
        Rehistogram(ActImgBuff, I, Lo, Hi);
        QGuiApplication::restoreOverrideCursor();
    }
    // The order matters: BCUpdateHistogram returns at once for a hidden window, and it binds the
    // image that BCUpdateRange then reads.
    SvcBringUpForm(BCForm);
    BCUpdateHistogram(ActImgBuff, I);
    BCUpdateRange();
}

void BCRegisterCreator()
{
    WndRegisterCreator(
        []() -> QWidget * {
            // BCShowForm can return before it has made a window; the creator then gives null.
            BCShowForm();
            return BCForm.data();
        },
        QString::fromLatin1(BCFormGUID));
}

void BCCloseForm()
{
    // Closing hides the window, and so the contrast mode is restored through TBCForm::hideEvent.
    if (BCForm)
        BCForm->close();
}

bool BCFormIsShowing() { return BCForm && BCForm->isVisible(); }

bool BCFollowsImage(PImgBuffer B, int32_t I)
{
    return ImgIndexValid(B, I) && I == ImgBuffGetActive(B) && BCFormIsShowing();
}

// Stores the pair unchecked and takes no ownership. An invalid pair is allowed, as
// BCUpdateForImage binds before it checks; the users of the pair test it with BoundValid.
void BCBind(PImgBuffer Buffer, int32_t Image)
{
    BCBoundBuff = Buffer;
    BCBoundImg = Image;
}

void BCUpdateForImage(PImgBuffer B, int32_t I)
{
    BCBind(B, I);
    if (!ImgIndexValid(B, I))
        return;
    // The histogram builder wants valid statistics; they are not measured here.
    const bool Stale = !ImgIsStatDefined(B, I);
    if (Stale)
        ImgSetStatDefined(B, I, true);
    double Lo = 0, Hi = 0;
    ImgGetRangeZ(B, I, Lo, Hi);
    if (B->ContrastMode == cmMinMax)
        ImgAutoRange(B, I, Lo, Hi);
    else if (B->ContrastMode == cmZeroMax)
        ImgZeroMaxRange(B, I, Lo, Hi);
    else
        Rehistogram(B, I, Lo, Hi);
    // Back to undefined, so that a later test such as the one in BCShowForm still has the image
    // measured.
    if (Stale)
        ImgSetStatDefined(B, I, false);
    BCUpdateHistogram(B, I);
    BCUpdateRange();
}

void BCUpdateHistogram(PImgBuffer B, int32_t I)
{
    if (!BCForm || !BCForm->isVisible() || !ImgIndexValid(B, I))
        return;
    BCBind(B, I);
    if (ImgIsEmpty(B, I)) {
        GraphViewerClear(BCViewer);
        return;
    }
    // The image is bound by now, so the limits and buttons act on it even when the curve is not
    // redrawn.
    if (BCMouseBusy)
        return;
    // At most one redraw a second while scanning. A redraw at 5000 sets the next to 6000: a call
    // at 5400 returns, one at 6000 draws.
    if (ProgIsScanning) {
        if (NowMs() < g_bcNextUpdate)
            return;
        g_bcNextUpdate = NowMs() + 1000;
    }
    double Lo = 0, Hi = 0;
    ImgGetRangeZ(B, I, Lo, Hi);
    // 256 bins across the data range. For 0 to 512 the step is 2, bin 10 lies at X = 20 and the
    // last bin at 510, one step short of Hi. An empty range gives step 0 and puts all points at
    // Lo.
    const double Step = std::abs(Hi - Lo) / 256;
    const tHistBmpArr &H = ImgSlot(B, I).OprHdrImg.HistogWhole;
    TSpcToGraphPrm Prm;
    Prm.stName = ImgGetName(B, I);
    Prm.stUnitX = GraphViewerGetUnitX(BCViewer);
    Prm.stUnitY = GraphViewerGetUnitY(BCViewer);
    Prm.PointsArr.resize(256);
    for (size_t i = 0; i < 256; ++i) {
        const double X = Lo + double(i) * Step;
        Prm.PointsArr[i] = TViewerPoint{X, double(H[i]), X, BCGraphColor};
    }
    Prm.nAddMode = 1;
    Prm.nStyle = 1;
    Prm.Color = BCGraphColor;
    if (!GraphViewerPutSpc(BCViewer, Prm))
        return;
    std::vector<double> Xs;
    GraphViewerGetGraphXValues(Xs, BCViewer, 0);
    GraphViewerSetBreakPointValues(BCViewer, 0, Xs);
    // The stripe is added once, over the whole data range; from then on BCUpdateRange moves it as
    // stripe 0.
    if (GraphViewerGetNumStripes(BCViewer) == 0) {
        tArrPal Yellow{};
        PalFillColor(Yellow, BCStripeColor);
        GraphViewerAddStripe(BCViewer, Lo, Hi, QString(), Yellow, 0);
    }
}

void BCUpdateRange()
{
    if (!BCFormIsShowing() || !BoundValid() || BCMouseBusy)
        return;
    double Lo = 0, Hi = 0;
    ImgGetVisRange(BCBoundBuff, BCBoundImg, Lo, Hi);
    GraphViewerSetStripeMin(BCViewer, 0, Lo);
    GraphViewerSetStripeMax(BCViewer, 0, Hi);
    GraphViewerRepaint(BCViewer);
    BCUpdateTexts();
}

void BCUpdateTexts()
{
    if (!BCForm || !BoundValid())
        return;
    // VLo and VHi are the displayed range, Lo and Hi the data range; the sliders need both to
    // place the one within the other.
    double VLo = 0, VHi = 0, Lo = 0, Hi = 0;
    ImgGetVisRange(BCBoundBuff, BCBoundImg, VLo, VHi);
    ImgGetRangeZ(BCBoundBuff, BCBoundImg, Lo, Hi);
    // A limit the user is typing keeps his text: it counts when he leaves it.
    const auto Limit = [](QLineEdit *E, double V) {
        if (!(E->hasFocus() && E->isModified()))
            E->setText(Number(V));
    };
    Limit(BCForm->edContrastMin, VLo);
    BCForm->edContrastMid->setText(Number((VLo + VHi) / 2));
    Limit(BCForm->edContarstMax, VHi);
    SvcTrackBarSetBrightness(BCForm->trbBrightness, Lo, Hi, VLo, VHi);
    SvcTrackBarSetContrast(BCForm->trbContrast, Lo, Hi, VLo, VHi);
    // Image indexes start at 0 but the title counts from 1, so index 0 shows as [1].
    BCForm->setWindowTitle(LngTranslate(QStringLiteral("<$Brightness & Contrast$>")) + QStringLiteral(": ") +
                           BCBoundBuff->NameBuff + QStringLiteral(" [") + QString::number(BCBoundImg + 1) +
                           QStringLiteral("] - ") + ImgGetName(BCBoundBuff, BCBoundImg));
}

// Sends the request and touches neither stripe nor fields, which is why BCFitRangeToWindow updates
// those itself.
void BCSetDisplayRange(double Lo, double Hi)
{
    if (BCForm && BCBoundBuff)
        EvtSend(CommonServerID, EvtCmdSetRange, EvtBufPrm(BCBoundBuff), -1, 0, 0, Lo, Hi);
}

void BCLimitEntered(bool Upper)
{
    if (!BCForm || !BoundValid())
        return;
    double VLo = 0, VHi = 0, V = 0;
    ImgGetVisRange(BCBoundBuff, BCBoundImg, VLo, VHi);
    const QString Text = (Upper ? BCForm->edContarstMax : BCForm->edContrastMin)->text();
    // Text that is no number changes nothing: the current range is sent again.
    if (!TryStrToFloat(Text, V, FormatSettings.DecimalSeparator)) {
        BCSetDisplayRange(VLo, VHi);
        return;
    }
    // A limit that would cross the other one is refused and the old one kept. With 100 to 300
    // displayed, an upper limit of 400 gives 100 to 400, while 50 leaves 100 to 300. Equal limits
    // are accepted.
    if (Upper)
        BCSetDisplayRange(VLo, VLo <= V ? V : VHi);
    else
        BCSetDisplayRange(VHi >= V ? V : VLo, VHi);
}

void BCFitRangeToWindow()
{
    if (!BCBoundBuff)
        return;
    const double A = GraphViewerGetVisibleMinX(BCViewer), B = GraphViewerGetVisibleMaxX(BCViewer);
    BCSetDisplayRange(A, B);
    GraphViewerSetStripeMin(BCViewer, 0, A);
    GraphViewerSetStripeMax(BCViewer, 0, B);
    GraphViewerRepaint(BCViewer);
    BCUpdateTexts();
}

// Sets the data range by Mode, which must be 1, 2 or 8; another value would leave both limits at
// 0. The result is true on each path.
bool BCSetDataRange(int32_t Mode)
{
    // During a scan the choice is posted as an event and nothing is measured or redrawn here.
    if (ProgIsScanning) {
        EvtPostBuf(BCBoundBuff, EvtBufContrastModeChosen, BCBoundImg, Mode);
        return true;
    }
    if (!BoundValid())
        return true;
    PImgBuffer B = BCBoundBuff;
    const int32_t I = BCBoundImg;
    double Lo = 0, Hi = 0;
    if (Mode == 1) {
        if (!ImgBitDepthRange(B, I, Lo, Hi))
            Lo = Hi = 0;
    } else if (Mode == 2) {
        double Mean = 0;
        ImgSetStatDefined(B, I, false);
        ImgUpdateStat(B, I);
        ImgGetMinMaxMean(B, I, Lo, Hi, Mean);
        ImgAutoRange(B, I, Lo, Hi);
    } else if (Mode == 8) {
        Lo = GraphViewerGetStripeMin(BCViewer, 0);
        Hi = GraphViewerGetStripeMax(BCViewer, 0);
    }
    // Stored before the redraw, because BCUpdateHistogram reads the range back to place its
    // points.
    ImgSetRangeZ(B, I, Lo, Hi);
    if (Mode != 2)
        Rehistogram(B, I, Lo, Hi);
    BCUpdateHistogram(B, I);
    // The visible X range is set to the new limits once the curve is in the viewer, so that the
    // graph spans the data range.
    GraphViewerSetVisibleMinX(BCViewer, Lo);
    GraphViewerSetVisibleMaxX(BCViewer, Hi);
    GraphViewerUpdate(BCViewer, false);
    BCUpdateTexts();
    return true;
}

bool BCCopyToGraph()
{
    std::vector<double> X, Y;
    // The curve is read back from the viewer, so the copy is what was last drawn, even if a redraw
    // has been held back since.
    GraphViewerGetGraphXValues(X, BCViewer, 0);
    GraphViewerGetGraphYValues(Y, BCViewer, 0);
    return SpcBuffAddCurve(-1, -1, X, Y, QStringLiteral("Histogram"), QString(), GraphViewerGetUnitX(BCViewer),
                           GraphViewerGetUnitY(BCViewer));
}

void BCRestoreContrastMode()
{
    if (BCBoundBuff)
        ImgBuffSetContrastMode(BCBoundBuff, BCSavedContrastMode, -1);
}

void BCDone()
{
    // The form goes first: its destructor closes the viewer and needs BCViewer still valid.
    // Deleting null is harmless when no window was made.
    delete BCForm.data();
    BCViewer = -1;
    BCBoundBuff = nullptr;
    BCBoundImg = -1;
    BCMouseBusy = false;
    BCSavedContrastMode = 0;
    g_bcNextUpdate = 0;
    g_bcLastVisMin = g_bcLastVisMax = 0;
}
