// A graph viewer leaving the screen: the clipboard, the spreadsheet, the
// print page and the picture drawn over an image.
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/CustomGraphViewer_View.h"
#include "imagebuffer/Canvas_L.h"
#include "print/PrintPreview_U.h"
#include "print/Spreadsheet_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QScreen>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QGraphicsLayout>

#include <cmath>
#include <memory>

std::function<bool()> GraphViewerPrinterInstalledHook;

namespace {

// The display's scale factor, 1 at 96 dots per inch.
double OutDisplayScale()
{
    const QScreen *S = QGuiApplication::primaryScreen();
    return S ? S->devicePixelRatio() : 1.0;
}

QAbstractAxis *OutAxis(QChart *C, Qt::Orientation O) { return C->axes(O).value(0); }

void OutScaleLabels(QAbstractAxis *A, double Factor, int32_t Size)
{
    QFont F = A->labelsFont();
    const double Base = F.pointSizeF() > 0 ? F.pointSizeF() : 9;
    F.setPointSizeF(Size > 0 ? Size : std::max(1.0, std::nearbyint(Base * Factor)));
    A->setLabelsFont(F);
}

// A chart of the viewer apart from its window, laid out at Size: copies
// change its look only, never the one the user sees.
std::unique_ptr<TGraphChartView> OutChart(int32_t iWnd, QSize Size)
{
    auto C = std::make_unique<TGraphChartView>(iWnd, nullptr);
    C->setAttribute(Qt::WA_DontShowOnScreen);
    C->setFrameShape(QFrame::NoFrame);
    C->resize(Size.expandedTo(QSize(1, 1)));
    C->show();
    return C;
}

// Lays the chart out and draws its series and axes for the viewer as it is.
void OutSettle(TGraphChartView &C)
{
    C.UpdateFromViewer();
    if (QGraphicsLayout *L = C.chart()->layout())
        L->activate();
    C.UpdateFromViewer();
}

void OutColourSeries(TGraphChartView &C, TColor Colour)
{
    const QColor Q(int(Colour & 0xFF), int(Colour >> 8 & 0xFF), int(Colour >> 16 & 0xFF));
    for (QAbstractSeries *S : C.chart()->series()) {
        if (auto *XY = qobject_cast<QXYSeries *>(S))
            XY->setColor(Q);
        else if (auto *A = qobject_cast<QAreaSeries *>(S)) {
            A->setColor(Q);
            A->setBorderColor(Q);
        }
    }
}

// The viewer's window chart syncs the viewer's plot rectangle again.
void OutRestoreWindow(int32_t iWnd, const TCustomGraphViewerOptions &Options)
{
    GraphViewerSetViewerOptions(iWnd, Options);
    if (TGraphChartView *V = GraphViewerGetChartView(iWnd))
        V->UpdateFromViewer();
}

bool OutPrinterInstalled()
{
    if (GraphViewerPrinterInstalledHook)
        return GraphViewerPrinterInstalledHook();
    // A printer installed, or the print object printing to a PDF file.
    return PrintPrinterReady();
}

} // namespace

bool GraphViewerGetViewerOptions(int32_t iWnd, TCustomGraphViewerOptions &O)
{
    const TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return false;
    O.ViewWallsVisible = V->bView3DWalls;
    O.ViewCursorInfoVis = V->bVisibleCursorInfo;
    O.View3D = V->bView3D;
    O.CursorVis.clear();
    for (const TViewerCursor &K : V->CursorArr)
        O.CursorVis.push_back(K.bVisible);
    O.StripeVis.clear();
    for (const TViewerStripe &S : V->arrStripes)
        O.StripeVis.push_back(S.bVisible);
    return true;
}

void GraphViewerSetViewerOptions(int32_t iWnd, const TCustomGraphViewerOptions &O)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return;
    V->bView3DWalls = O.ViewWallsVisible;
    V->bVisibleCursorInfo = O.ViewCursorInfoVis;
    V->bView3D = O.View3D;
    for (size_t i = 0; i < V->CursorArr.size() && i < O.CursorVis.size(); ++i)
        V->CursorArr[i].bVisible = O.CursorVis[i];
    for (size_t i = 0; i < V->arrStripes.size() && i < O.StripeVis.size(); ++i)
        V->arrStripes[i].bVisible = O.StripeVis[i];
}

bool GraphViewerCopyToMetafile(int32_t iWnd, const QRect &Rect, QPicture *Picture, bool, TColor GraphColor,
                               bool UseGraphColor)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V || !GraphViewerGetChartView(iWnd) || Rect.isEmpty())
        return false;
    TCustomGraphViewerOptions Kept;
    GraphViewerGetViewerOptions(iWnd, Kept);
    // Overlay look: flat, no readout, cursors or stripes.
    V->bView3D = false;
    V->bView3DWalls = false;
    V->bVisibleCursorInfo = false;
    for (TViewerCursor &K : V->CursorArr)
        K.bVisible = false;
    for (TViewerStripe &S : V->arrStripes)
        S.bVisible = false;
    bool Done = false;
    {
        const std::unique_ptr<TGraphChartView> C = OutChart(iWnd, Rect.size());
        // No background at all: the image shows between the lines. The
        // viewport would otherwise fill itself with the window colour.
        C->setBackgroundBrush(Qt::NoBrush);
        C->viewport()->setAutoFillBackground(false);
        C->SetFootVisible(false);
        const QColor Q(int(GraphColor & 0xFF), int(GraphColor >> 8 & 0xFF), int(GraphColor >> 16 & 0xFF));
        if (QAbstractAxis *L = OutAxis(C->chart(), Qt::Vertical)) {
            L->setVisible(false);
            OutScaleLabels(L, 1, V->nOverlayFontSize);
        }
        if (QAbstractAxis *B = OutAxis(C->chart(), Qt::Horizontal)) {
            B->setGridLineVisible(false);
            B->setMinorGridLineVisible(false);
            B->setGridLineColor(Q);
            B->setLinePenColor(Q);
            B->setLabelsColor(Q);
            B->setTitleVisible(false);
            OutScaleLabels(B, 1, V->nOverlayFontSize);
        }
        OutSettle(*C);
        if (UseGraphColor)
            OutColourSeries(*C, GraphColor);
        // Drawn at the display's scale into a picture of Rect's size.
        const double s = OutDisplayScale();
        QPicture Local;
        QPicture &Target = Picture ? *Picture : Local;
        Target = QPicture();
        {
            QPainter P(&Target);
            P.scale(std::nearbyint(Rect.width() * s) / Rect.width(), std::nearbyint(Rect.height() * s) / Rect.height());
            C->QWidget::render(&P, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        Target.setBoundingRect(QRect(QPoint(0, 0), Rect.size()));
        Done = true;
    }
    OutRestoreWindow(iWnd, Kept);
    return Done;
}

bool GraphViewerCopyToCanvas(int32_t iWnd, const QRect &Rect, QPainter &Painter, bool DrawGrid, TColor GraphColor,
                             bool UseGraphColor)
{
    QPicture Pic;
    if (!GraphViewerCopyToMetafile(iWnd, Rect, &Pic, DrawGrid, GraphColor, UseGraphColor))
        return false;
    CanvasPlayPicture(Painter, Pic);
    return true;
}

void GraphViewerCopyToClipboard(int32_t iWnd)
{
    TGraphChartView *View = GraphViewerGetChartView(iWnd);
    if (!View)
        return;
    // The scalable picture is SVG: the clipboard of this desktop has no
    // enhanced metafile, and every program that takes vector pictures reads it.
    const QSize Size = View->size();
    QBuffer Svg;
    Svg.open(QIODevice::WriteOnly);
    {
        QSvgGenerator G;
        G.setOutputDevice(&Svg);
        G.setSize(Size);
        G.setViewBox(QRect(QPoint(0, 0), Size));
        G.setTitle(GraphViewerGetCaption(iWnd));
        QPainter P(&G);
        View->QWidget::render(&P, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    auto *Mime = new QMimeData;
    Mime->setData(QStringLiteral("image/svg+xml"), Svg.data());
    Mime->setImageData(View->grab().toImage());
    QGuiApplication::clipboard()->setMimeData(Mime);
}

void GraphViewerCopyChart(int32_t iWnd) { GraphViewerCopyToClipboard(iWnd); }

void GraphViewerCopyToExcel(int32_t iWnd)
{
    const TCustomGraphViewer *V = GraphViewerGet(iWnd);
    if (!V)
        return;
    // Only the program's own workbooks are held: a hidden spreadsheet is not
    // quit, which would close the user's unsaved workbooks.
    int32_t c = 1;
    bool Wrote = false;
    for (int32_t g = 0; g < V->GetNumGraph(); ++g) {
        const TViewerGraph &G = V->GraphArr[size_t(g)];
        if (!G.bVisible)
            continue;
        const size_t n = G.Points.size();
        if (n > 0) {
            MouseSetHourGlass();
            std::vector<std::vector<QVariant>> Table(n);
            for (size_t i = 0; i < n; ++i)
                Table[i] = {G.Points[i].dX, G.Points[i].dY};
            ExcelSetCell(c, 1, QStringLiteral("Spc ") + G.stName);
            ExcelSetCell(c, 2, QStringLiteral("X"));
            ExcelSetCell(c + 1, 2, QStringLiteral("Y"));
            ExcelPutTable(Table, 5, 2, int32_t(std::min<size_t>(n, INT32_MAX)), c, 2, false, false, QString(),
                          QString(), QString());
            MouseSetDefault();
            Wrote = true;
        }
        c += 2;
    }
    if (Wrote)
        ExcelSetVisible(true);
}

void GraphViewerPrintObject(int32_t iWnd, bool AddToCurr)
{
    TCustomGraphViewer *V = GraphViewerGet(iWnd);
    TGraphChartView *View = GraphViewerGetChartView(iWnd);
    if (!V || !View || !PrintObject)
        return;
    if (!OutPrinterInstalled()) {
        // However the box was closed, nothing is printed.
        MsgError({LngTranslate(QStringLiteral("<$Printer not installed!$>"))});
        return;
    }
    TPrintObject &P = *PrintObject;
    const int32_t n = AddToCurr ? P.ObjNum() : 0;
    if (n >= TPrintObject::MaxObjects) {
        // The page holds six; a seventh would be lost.
        MsgInformation({LngTranslate(QStringLiteral("<$Print Preview is full.$>"))});
        return;
    }
    MouseSetHourGlass();
    QSize Size(P.GetPreviewWidth(), P.GetPreviewHeight());
    if (Size.width() <= 0 || Size.height() <= 0)
        Size = View->size();
    TCustomGraphViewerOptions Kept;
    GraphViewerGetViewerOptions(iWnd, Kept);
    {
        const std::unique_ptr<TGraphChartView> C = OutChart(iWnd, Size);
        C->setBackgroundBrush(Qt::white);
        C->SetFootVisible(false);
        for (Qt::Orientation O : {Qt::Horizontal, Qt::Vertical})
            if (QAbstractAxis *A = OutAxis(C->chart(), O)) {
                A->setTitleVisible(false);
                OutScaleLabels(A, 1.5, 0);
            }
        OutSettle(*C);
        const double s = OutDisplayScale();
        const QSize Drawn(int(std::nearbyint(Size.width() * s)), int(std::nearbyint(Size.height() * s)));
        QPicture Pic;
        {
            QPainter Pt(&Pic);
            Pt.scale(double(Drawn.width()) / Size.width(), double(Drawn.height()) / Size.height());
            C->QWidget::render(&Pt, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        // The page fits what was drawn: the chart whole at any display scale.
        Pic.setBoundingRect(QRect(QPoint(0, 0), Drawn));
        P.Prepare();
        P.SetPrintObj(n, &Pic);
        // The graph is described by its own caption; the texts of an image
        // (its size, type, tool, comment) would describe another object.
        P.ClearTexts(n);
        P.SetTitle(n, GraphViewerGetCaption(iWnd));
        P.SetObjNum(n + 1);
        P.ShowPreview(false);
    }
    OutRestoreWindow(iWnd, Kept);
    MouseSetDefault();
}

void GraphViewerPrint(int32_t iWnd)
{
    if (GraphViewerIsValid(iWnd))
        GraphViewerPrintObject(iWnd, PrintObject && PrintObject->Visible());
}
