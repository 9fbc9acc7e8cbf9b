// The printer's measures, the paper in the preview, the page picture, the
// printout and the page as an SVG file.
#include "print/PrintPreview_U.h"

#include "core/Config_H.h"
#include "core/File_L.h"
#include "imagebuffer/Canvas_L.h"
#include "print/PrintView_F.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <utility>

namespace {
// a * b / c rounded, in 64 bits.
int32_t MulDiv(int64_t A, int64_t B, int64_t C)
{
    if (C == 0)
        return 0;
    const int64_t P = A * B;
    // Half the divisor is added with the product's sign, so halves round away from zero: 7 * 1 / 2
    // gives 4 and -7 * 1 / 2 gives -4.
    return int32_t((P + (P >= 0 ? C / 2 : -C / 2)) / C);
}

bool ReadPrinterCaps(TPrinterCaps &C)
{
    if (!PrintPrinterReady())
        return false;
    QPrinter &P = PrintPrinter();
    const QRect Paper = P.paperRect(QPrinter::DevicePixel).toRect();
    const QRect Page = P.pageRect(QPrinter::DevicePixel).toRect();
    if (P.resolution() <= 0 || Paper.isEmpty() || Page.isEmpty())
        return false;
    C.LogPixelsX = C.LogPixelsY = P.resolution();
    C.PhysicalWidth = Paper.width();
    C.PhysicalHeight = Paper.height();
    C.PageWidth = Page.width();
    C.PageHeight = Page.height();
    C.OffsetX = Page.x() - Paper.x();
    C.OffsetY = Page.y() - Paper.y();
    return true;
}

QString AskSaveName(const QString &Folder, const QString &Filter)
{
    QFileDialog D(nullptr, LngTranslate(QStringLiteral("<$Save$>")), Folder);
    D.setOption(QFileDialog::DontUseNativeDialog);
    D.setAcceptMode(QFileDialog::AcceptSave);
    D.setNameFilter(Filter);
    D.setDefaultSuffix(QStringLiteral("svg"));
    return D.exec() == QDialog::Accepted && !D.selectedFiles().isEmpty() ? D.selectedFiles().first() : QString();
}

bool ShowPrintDialog(QPrinter &Printer)
{
    // No window owns the dialog: one deleted while it waits (the end of the
    // run deletes the preview) would delete it, with a question it may hold
    // over itself, from under their loops. It still stands over the active
    // window.
    const QPointer<QPrintDialog> D = new QPrintDialog(&Printer);
    if (const QWidget *Over = QApplication::activeWindow(); Over && Over->windowHandle()) {
        // winId() forces the native window into being; before that windowHandle() is null for a
        // dialog not yet shown.
        D->winId();
        D->windowHandle()->setTransientParent(Over->windowHandle());
    }
    const bool Ok = D->exec() == QDialog::Accepted;
    // The QPointer turns null if the dialog was deleted during exec(), and then this deletes
    // nothing.
    delete D.data();
    return Ok;
}

// The PDF file a job asked for (forgotten at its end) and the last one
// offered.
bool g_JobAskedFile = false;
bool g_JobCancelled = false;
QString g_LastPdfFile;

// Without a printer the dialog shows the PDF output, named as last time.
void OfferPdfOutput(QPrinter &P)
{
    if (PrintPrinterInstalled())
        return;
    P.setOutputFormat(QPrinter::PdfFormat);
    // A name already set is left alone. ProgDocFolder is joined without a separator, so it has to
    // end in one.
    if (P.outputFileName().isEmpty()) {
        const QString Folder = ProgDocFolder.isEmpty() ? QDir::homePath() + QLatin1Char('/') : ProgDocFolder;
        P.setOutputFileName(g_LastPdfFile.isEmpty() ? Folder + QStringLiteral("print.pdf") : g_LastPdfFile);
    }
}
} // namespace

// The four hooks can be replaced or emptied, as their callers test them first. An empty one means
// no measures, no file name, no installed printer and a refused dialog, in this order.
std::function<bool(TPrinterCaps &)> PrintPrinterCapsHook = ReadPrinterCaps;
std::function<QString(const QString &, const QString &)> PrintSaveNameHook = AskSaveName;
std::function<bool()> PrintPrinterInstalledHook = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
std::function<bool(QPrinter &)> PrintDialogHook = ShowPrintDialog;

QPrinter &PrintPrinter()
{
    // Made on first use and kept for the run: the printer chosen in the
    // setup stays chosen.
    static QPrinter *P = [] {
        auto *N = new QPrinter(QPrinter::HighResolution);
        if (N->outputFormat() == QPrinter::PdfFormat)
            N->setResolution(600);
        return N;
    }();
    return *P;
}

bool PrintPrinterInstalled() { return PrintPrinterInstalledHook && PrintPrinterInstalledHook(); }

bool PrintPrinterReady()
{
    QPrinter &P = PrintPrinter();
    if (P.outputFormat() == QPrinter::PdfFormat || PrintPrinterInstalled())
        return true;
    // The printer chosen is gone: its PDF output stands in.
    P.setOutputFormat(QPrinter::PdfFormat);
    return true;
}

bool PrintBeginJob()
{
    g_JobAskedFile = g_JobCancelled = false;
    QPrinter &P = PrintPrinter();
    PrintPrinterReady();
    // Only PDF output without a file name needs a question; a real printer, or a name chosen in
    // the setup, goes straight on.
    if (P.outputFormat() != QPrinter::PdfFormat || !P.outputFileName().isEmpty())
        return true;
    OfferPdfOutput(P);
    if (!PrintDialogHook || !PrintDialogHook(P) || P.outputFileName().isEmpty() ||
        P.outputFormat() != QPrinter::PdfFormat) {
        // Takes back the offered name, or the next job would find it and print without asking.
        if (P.outputFormat() == QPrinter::PdfFormat)
            P.setOutputFileName(QString());
        // Still PDF means the dialog was refused or left without a file name, and the job is off.
        // Another format means a real printer was picked in the dialog, so the job goes on without
        // a file.
        g_JobCancelled = P.outputFormat() == QPrinter::PdfFormat;
        return !g_JobCancelled;
    }
    g_JobAskedFile = true;
    g_LastPdfFile = P.outputFileName();
    return true;
}

void PrintEndJob()
{
    // Clears only a name asked for this job, so the next one asks again while a file set in the
    // setup stays. A second call finds the flag down and does nothing.
    if (std::exchange(g_JobAskedFile, false))
        PrintPrinter().setOutputFileName(QString());
}

bool PrintJobCancelled() { return std::exchange(g_JobCancelled, false); }

bool PrintPrinterSetup()
{
    QPrinter &P = PrintPrinter();
    PrintPrinterReady();
    // OfferPdfOutput may fill in a name. If the dialog is refused the old one is put back, or
    // PrintBeginJob would take the offer for a choice and not ask.
    const QString Before = P.outputFileName();
    OfferPdfOutput(P);
    if (!PrintDialogHook || !PrintDialogHook(P)) {
        P.setOutputFileName(Before);
        return false;
    }
    if (P.outputFormat() == QPrinter::PdfFormat && !P.outputFileName().isEmpty())
        g_LastPdfFile = P.outputFileName();
    if (PrintObject)
        PrintObject->PrinterChanged();
    return true;
}

namespace {
// The printer's measures divided by the preview scale B.
void ScaleCaps(const TPrinterCaps &C, int32_t B, TPrintMeasures &M)
{
    M.Measured = true;
    M.XPixPrInch = C.LogPixelsX / B;
    M.YPixPrInch = C.LogPixelsY / B;
    M.XPixPrmm = M.XPixPrInch / 25.4;
    M.YPixPrmm = M.YPixPrInch / 25.4;
    M.PhysicalWidth = C.PhysicalWidth / B;
    M.PhysicalHeight = C.PhysicalHeight / B;
    M.PrintableWidth = C.PageWidth / B;
    M.PrintableHeight = C.PageHeight / B;
    M.GutterLeft = C.OffsetX / B;
    M.GutterTop = C.OffsetY / B;
    // Taken by subtraction so that gutters and printable width add up to the paper in spite of the
    // whole-number divisions. With B = 6, a paper of 4960 gives 826, a printable width of 4760
    // gives 793 and an offset of 100 gives 16, which leaves 17 here.
    M.GutterRight = M.PhysicalWidth - M.PrintableWidth - M.GutterLeft;
    M.GutterBottom = M.PhysicalHeight - M.PrintableHeight - M.GutterTop;
}

// The measures are divided by later on, so a resolution or paper side of 0 counts as no printer,
// whatever the hook returned.
bool ReadCaps(TPrinterCaps &C)
{
    return PrintPrinterCapsHook && PrintPrinterCapsHook(C) && C.LogPixelsX > 0 && C.LogPixelsY > 0 &&
           C.PhysicalWidth > 0 && C.PhysicalHeight > 0;
}
} // namespace

// Refills FMeasures, which the preview and the printout share. For the screen the scale is the
// printer's resolution over the screen's, so 600 over 96 gives 6; for printing it is 1. Whoever
// asks for print measures has to ask for screen measures again afterwards, as PrintPage does.
bool TPrintObject::UpdatePrinterInfo(bool ForScreen)
{
    TPrintMeasures &M = FMeasures;
    // With no printer to read, these stay at 1, so margins are still turned into pixels without a
    // factor of 0.
    M.XPixPrmm = M.YPixPrmm = 1;
    TPrinterCaps C;
    if (!ReadCaps(C)) {
        // Unmeasured, no margin is clamped against bounds of 0.
        M.Measured = false;
        return false;
    }
    // A printer coarser than the screen still gets a scale of 1.
    ScaleCaps(C, ForScreen ? std::max(1, C.LogPixelsX / std::max(1, FScreenPpi)) : 1, M);
    FNeedUpdateMetaFile = true;
    return true;
}

void TPrintObject::PrinterChanged()
{
    if (!UpdatePrinterInfo(true))
        return;
    FLaidW = -1;
    Invalidate();
}

int32_t TPrintObject::MarginPixels(TPrintMargin Side) const { return MarginPixelsOf(FMeasures, Side); }

// Takes the measures as an argument so that a page can be laid out at a scale other than the one
// in FMeasures. Fractions are cut: 10 mm at 3.94 pixels per mm gives 39.
int32_t TPrintObject::MarginPixelsOf(const TPrintMeasures &M, TPrintMargin Side) const
{
    const double PerMm = Side == pmLeft || Side == pmRight ? M.XPixPrmm : M.YPixPrmm;
    return int32_t(FPrintMargin[size_t(Side)] * PerMm);
}

int32_t TPrintObject::PageHeightFromWidth(int32_t W) const
{
    return FMeasures.Measured ? MulDiv(W, FMeasures.PhysicalHeight, FMeasures.PhysicalWidth) : MulDiv(W, 141, 100);
}

int32_t TPrintObject::PageWidthFromHeight(int32_t H) const
{
    return FMeasures.Measured ? MulDiv(H, FMeasures.PhysicalWidth, FMeasures.PhysicalHeight) : MulDiv(H, 100, 141);
}

void TPrintObject::LayoutPreview(int32_t ClientW, int32_t ClientH)
{
    FLaidW = ClientW;
    FLaidH = ClientH;
    FPageSizeX = std::max(0, ClientW - 6);
    FPageSizeY = std::max(0, ClientH - 6);
    // The width the page would have at full height. If it is smaller than the room, height rules;
    // otherwise width rules and the height is worked out from it. Unmeasured, a client of 606 by
    // 806 leaves 600 by 800; A is 567, so the page is 567 by 800 and its left offset 2 + (606 -
    // 573) / 2 = 18.
    const int32_t A = PageWidthFromHeight(FPageSizeY);
    if (A < FPageSizeX)
        FPageSizeX = A;
    else
        FPageSizeY = PageHeightFromWidth(FPageSizeX);
    FVirtualOffsetX = 2 + std::max(0, (ClientW - (FPageSizeX + 6)) / 2);
    FVirtualOffsetY = 2 + std::max(0, (ClientH - (FPageSizeY + 6)) / 2);
    FNeedPaintPaper = FNeedUpdateMetaFile = true;
}

QSize TPrintObject::PageSize() const { return QSize(FPageSizeX, FPageSizeY); }
QPoint TPrintObject::VirtualOffset() const { return QPoint(FVirtualOffsetX, FVirtualOffsetY); }

// Preview, printer and SVG file draw through here, so they share one page layout and differ in
// painter, scale and frames. The margins are taken off the whole paper, so the painter's origin
// has to be the paper's corner.
void TPrintObject::DrawPageOn(QPainter &P, const TPrintMeasures &M, bool Frames)
{
    const int32_t ML = MarginPixelsOf(M, pmLeft), MR = MarginPixelsOf(M, pmRight);
    const int32_t MT = MarginPixelsOf(M, pmTop), MB = MarginPixelsOf(M, pmBottom);
    const int32_t W = M.PhysicalWidth - ML - MR, H = M.PhysicalHeight - MT - MB;
    if (Frames) {
        // A pen of width 0 stays one pixel wide at any scale, so the frames survive the shrinking
        // in the preview.
        P.setPen(QPen(Qt::black, 0, Qt::SolidLine));
        P.drawRect(0, 0, M.PhysicalWidth - 1, M.PhysicalHeight - 1);
        P.setPen(QPen(Qt::black, 0, Qt::DashLine));
        P.drawRect(ML, MT, W - 1, H - 1);
        P.setPen(Qt::NoPen);
    }
    TPrintPainterCanvas C(P, M.XPixPrInch, M.YPixPrInch, {0, 0, M.PhysicalWidth, M.PhysicalHeight});
    C.SetOrigin(ML, MT);
    DrawPage(C, ML, MT, W, H, M.YPixPrmm);
}

void TPrintObject::PaintPreview(QPainter &Painter, const QRect &Clip)
{
    // A width of -1 never matches, so setting FLaidW to it is how other methods order a new
    // layout.
    if (FViewForm && (FLaidW != FViewForm->PreviewPaintBox->width() || FLaidH != FViewForm->PreviewPaintBox->height()))
        LayoutPreview(FViewForm->PreviewPaintBox->width(), FViewForm->PreviewPaintBox->height());
    const QRect P(FVirtualOffsetX, FVirtualOffsetY, FPageSizeX, FPageSizeY);
    Painter.fillRect(Clip, QColor(171, 171, 171));
    Painter.setPen(QPen(Qt::black, 1));
    for (int I = 1; I <= 2; ++I)
        Painter.drawPolyline(QPolygon({QPoint(P.left() + I, P.bottom() + I), QPoint(P.right() + I, P.bottom() + I),
                                       QPoint(P.right() + I, P.top() + I)}));
    Painter.fillRect(P, Qt::white);
    FNeedPaintPaper = false;
    // Without a printer the paper stays empty.
    if (!FMeasures.Measured || FPageSizeX <= 0 || FPageSizeY <= 0)
        return;
    const auto Busy = MouseHourGlass();
    if (FNeedUpdateMetaFile) {
        // Laid out at the printer's own resolution, as PrintPage lays it
        // out: the preview shows the printed page, only smaller.
        TPrintMeasures Pm = FMeasures;
        TPrinterCaps Caps;
        if (ReadCaps(Caps))
            ScaleCaps(Caps, 1, Pm);
        FPageCache = QPicture();
        {
            QPainter Rec(&FPageCache);
            DrawPageOn(Rec, Pm, true);
        }
        // The scale below is worked out from this rectangle, so it has to be the whole paper and
        // not just the area drawn on. With 4960 across and a page of 567 the factor is about
        // 0.114.
        FPageCache.setBoundingRect(QRect(0, 0, Pm.PhysicalWidth, Pm.PhysicalHeight));
        FNeedUpdateMetaFile = false;
    }
    Painter.save();
    Painter.setClipRect(P);
    Painter.translate(FVirtualOffsetX, FVirtualOffsetY);
    const QRect Paper = FPageCache.boundingRect();
    Painter.scale(double(FPageSizeX) / std::max(1, Paper.width()), double(FPageSizeY) / std::max(1, Paper.height()));
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    CanvasPlayPicture(Painter, FPageCache);
    Painter.restore();
}

bool TPrintObject::PrintPage()
{
    // Switches the shared measures to the printer's own resolution. The ways out below this one
    // switch them back, or the preview would be laid out with print measures.
    if (!UpdatePrinterInfo(false))
        return false;
    if (!PrintBeginJob()) {
        UpdatePrinterInfo(true);
        return false;
    }
    bool Ok = false;
    {
        const auto Busy = MouseHourGlass();
        QPrinter &Pr = PrintPrinter();
        // Puts the painter's origin at the corner of the paper instead of the printable area,
        // which is where DrawPageOn measures from.
        Pr.setFullPage(true);
        QPainter P;
        if (P.begin(&Pr)) {
            // The same page as the preview's, at the printer's resolution.
            DrawPageOn(P, FMeasures, false);
            Ok = P.end();
        }
    }
    // Comes after the painter has ended, as the output needs its file name until then, and runs on
    // failure too.
    PrintEndJob();
    if (!Ok)
        MsgError({LngTranslate(QStringLiteral("<$The page could not be printed.$>"))});
    UpdatePrinterInfo(true);
    FLaidW = -1;
    Invalidate();
    return Ok;
}

bool TPrintObject::SaveAsSvg(const QString &FileName)
{
    if (!FMeasures.Measured && !UpdatePrinterInfo(true))
        return false;
    const TPrintMeasures &M = FMeasures;
    // The page is drawn in memory and written in one call at the end, so a painter that cannot
    // start leaves an existing file untouched.
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    QSvgGenerator G;
    G.setOutputDevice(&Out);
    G.setSize(QSize(M.PhysicalWidth, M.PhysicalHeight));
    G.setViewBox(QRect(0, 0, M.PhysicalWidth, M.PhysicalHeight));
    G.setResolution(M.XPixPrInch);
    G.setTitle(QFileInfo(FileName).completeBaseName());
    {
        QPainter P;
        if (!P.begin(&G))
            return false;
        DrawPageOn(P, M, false);
        // The generator writes its document out when the painter ends, so Out is complete only
        // after this.
        P.end();
    }
    return FileSaveAtomic(FileName, Out.data());
}

bool TPrintObject::SaveAsMetafile()
{
    const QString Folder = ProgDocFolder.isEmpty() ? QDir::homePath() : ProgDocFolder;
    // "name (masks)|masks|" pairs; the dialog shows the names.
    const QString Filter =
        LngTranslate(QStringLiteral("<$Scalable Vector Graphics$> (*.svg)|*.svg|")).section(QLatin1Char('|'), 0, 0);
    const QString Chosen = PrintSaveNameHook ? PrintSaveNameHook(Folder, Filter) : QString();
    if (Chosen.isEmpty())
        return false;
    const QFileInfo I(Chosen);
    // The last extension is replaced: plan.png and plan.v2 both become plan.svg.
    const QString Final = I.path() + QLatin1Char('/') + I.completeBaseName() + QStringLiteral(".svg");
    // The dialog asked about the name it was given, not about this one.
    if (Final != Chosen && QFileInfo::exists(Final) &&
        !MsgConfirm({LngTranslateFmt(QStringLiteral("<$File %s already exists. Replace it?$>"), {Final})}))
        return false;
    if (SaveAsSvg(Final))
        return true;
    MsgError({LngTranslate(QStringLiteral("<$Can not save file$>")), Final});
    return false;
}
