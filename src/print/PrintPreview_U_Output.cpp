// The printer's measures, the paper in the preview, the page picture, the
// printout and the page as an SVG file.
#include "print/PrintPreview_U.h"

#include "core/Config_H.h"
#include "core/File_L.h"
#include "print/PrintView_F.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QFileDialog>

#include <algorithm>

namespace {
// a * b / c rounded, in 64 bits.
int32_t MulDiv(int64_t A, int64_t B, int64_t C)
{
    if (C == 0)
        return 0;
    const int64_t P = A * B;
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
} // namespace

std::function<bool(TPrinterCaps &)> PrintPrinterCapsHook = ReadPrinterCaps;
std::function<QString(const QString &, const QString &)> PrintSaveNameHook = AskSaveName;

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

bool PrintPrinterReady()
{
    QPrinter &P = PrintPrinter();
    if (P.outputFormat() == QPrinter::PdfFormat)
        return !P.outputFileName().isEmpty();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool TPrintObject::UpdatePrinterInfo(bool ForScreen)
{
    TPrintMeasures &M = FMeasures;
    M.XPixPrmm = M.YPixPrmm = 1;
    TPrinterCaps C;
    if (!PrintPrinterCapsHook || !PrintPrinterCapsHook(C) || C.LogPixelsX <= 0 || C.LogPixelsY <= 0 ||
        C.PhysicalWidth <= 0 || C.PhysicalHeight <= 0) {
        // Unmeasured, no margin is clamped against bounds of 0.
        M.Measured = false;
        return false;
    }
    // A printer coarser than the screen still gets a scale of 1.
    const int32_t B = ForScreen ? std::max(1, C.LogPixelsX / std::max(1, FScreenPpi)) : 1;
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
    M.GutterRight = M.PhysicalWidth - M.PrintableWidth - M.GutterLeft;
    M.GutterBottom = M.PhysicalHeight - M.PrintableHeight - M.GutterTop;
    FNeedUpdateMetaFile = true;
    return true;
}

int32_t TPrintObject::MarginPixels(TPrintMargin Side) const
{
    const double PerMm = Side == pmLeft || Side == pmRight ? FMeasures.XPixPrmm : FMeasures.YPixPrmm;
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

void TPrintObject::RecordPage(QPicture &Pic, bool Frames)
{
    const TPrintMeasures &M = FMeasures;
    const int32_t ML = MarginPixels(pmLeft), MR = MarginPixels(pmRight);
    const int32_t MT = MarginPixels(pmTop), MB = MarginPixels(pmBottom);
    const int32_t W = M.PhysicalWidth - ML - MR, H = M.PhysicalHeight - MT - MB;
    Pic = QPicture();
    {
        QPainter P(&Pic);
        if (Frames) {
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
    Pic.setBoundingRect(QRect(0, 0, M.PhysicalWidth, M.PhysicalHeight));
}

void TPrintObject::PaintPreview(QPainter &Painter, const QRect &Clip)
{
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
        RecordPage(FPageCache, true);
        FNeedUpdateMetaFile = false;
    }
    Painter.save();
    Painter.setClipRect(P);
    Painter.translate(FVirtualOffsetX, FVirtualOffsetY);
    Painter.scale(double(FPageSizeX) / FMeasures.PhysicalWidth, double(FPageSizeY) / FMeasures.PhysicalHeight);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.drawPicture(0, 0, FPageCache);
    Painter.restore();
}

bool TPrintObject::PrintPage()
{
    if (!UpdatePrinterInfo(false))
        return false;
    bool Ok = false;
    {
        const auto Busy = MouseHourGlass();
        QPrinter &Pr = PrintPrinter();
        Pr.setFullPage(true);
        QPainter P;
        if (P.begin(&Pr)) {
            const TPrintMeasures &M = FMeasures;
            const int32_t ML = MarginPixels(pmLeft), MR = MarginPixels(pmRight);
            const int32_t MT = MarginPixels(pmTop), MB = MarginPixels(pmBottom);
            const int32_t W = M.PhysicalWidth - M.GutterLeft - M.GutterRight - ML - MR;
            const int32_t H = M.PhysicalHeight - M.GutterTop - M.GutterBottom - MT - MB;
            {
                TPrintPainterCanvas C(P, M.XPixPrInch, M.YPixPrInch, {0, 0, M.PhysicalWidth, M.PhysicalHeight});
                C.SetOrigin(M.GutterLeft + ML, M.GutterTop + MT);
                DrawPage(C, M.GutterLeft + ML, M.GutterTop + MT, W, H, M.YPixPrmm);
            }
            Ok = P.end();
        }
    }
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
    const int32_t ML = MarginPixels(pmLeft), MR = MarginPixels(pmRight);
    const int32_t MT = MarginPixels(pmTop), MB = MarginPixels(pmBottom);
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
        {
            TPrintPainterCanvas C(P, M.XPixPrInch, M.YPixPrInch, {0, 0, M.PhysicalWidth, M.PhysicalHeight});
            C.SetOrigin(ML, MT);
            DrawPage(C, ML, MT, M.PhysicalWidth - ML - MR, M.PhysicalHeight - MT - MB, M.YPixPrmm);
        }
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
