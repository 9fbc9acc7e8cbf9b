/*
 * Builds the RTF document of a text table and keeps it with its column widths, and puts RTF on the
 * clipboard through one routine that can carry over the formats already there.
 */
#include "print/RtfReport_L.h"

#include "platform/CodePage.h"
#include "print/RtfDoc_L.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

void TRTFReport::CreateRTFFromTable(const TStrGridTable &Table,
                                    const std::function<int32_t(const QString &)> &TextWidth, int32_t PixelsPerInch)
{
    TRtfTableFont F;
    F.Name = FFont.family();
    // A font set in pixels has point size -1 and gets 20 instead, which is 10 points.
    F.Size = FFont.pointSize() > 0 ? FFont.pointSize() : 20;
    F.Bold = FFont.bold();
    F.Italic = FFont.italic();
    FRTFstring.clear();
    FMaxWidthColumn.clear();
    FRTFstring = RtfTableDocument(Table, F, TextWidth, PixelsPerInch, &FMaxWidthColumn);
}

void TRTFReport::CopyRtfToClipboard(bool ClearClipbrd) const
{
    RtfPutOnClipboard(PlatStringToAnsi(FRTFstring), ClearClipbrd);
}

void PrintClipboardPut(bool Clear, const std::function<void(QMimeData &)> &Fill)
{
    QClipboard *C = QGuiApplication::clipboard();
    auto *D = new QMimeData;
    // Copied before setMimeData replaces the old data. Fill runs afterwards, so its formats win;
    // the clipboard then owns D.
    if (!Clear)
        if (const QMimeData *Old = C->mimeData())
            for (const QString &Fmt : Old->formats())
                D->setData(Fmt, Old->data(Fmt));
    Fill(*D);
    C->setMimeData(D);
}

void RtfPutOnClipboard(const QByteArray &Rtf, bool Clear)
{
    PrintClipboardPut(Clear, [&Rtf](QMimeData &D) {
        D.setData(QStringLiteral("text/rtf"), Rtf);
        D.setData(QStringLiteral("application/rtf"), Rtf);
    });
}
