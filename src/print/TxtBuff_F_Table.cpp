// Tables in the text window, on the clipboard, on the printer and in the
// word processor.
#include "print/TxtBuff_F.h"

#include "core/Format_L.h"
#include "print/RtfDoc_L.h"
#include "print/RtfReport_L.h"
#include "print/Spreadsheet_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QPlainTextEdit>

namespace {
bool DefaultPrinter(QPrinter &Printer)
{
    const QPrinterInfo Info = QPrinterInfo::defaultPrinter();
    if (Info.isNull())
        return false;
    Printer.setPrinterName(Info.printerName());
    return true;
}

QString TableCell(const TStrGridTable &T, int32_t c, int32_t r)
{
    if (c < 0 || size_t(c) >= T.StrArray.size() || r < 0 || size_t(r) >= T.StrArray[size_t(c)].size())
        return QString();
    return T.StrArray[size_t(c)][size_t(r)];
}

int32_t RowCells(const TStrGridTable &T, int32_t r)
{
    const int32_t K = size_t(r) < T.ParamsArr.size() ? T.ParamsArr[size_t(r)] : T.nLenX;
    return std::clamp(K, 0, T.nLenX);
}

// The table as HTML for the printer: the same rows and colours.
QString TableHtml(const TStrGridTable &T)
{
    QString H = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
    for (int32_t r = 0; r < T.nLenY; ++r) {
        const int32_t K = RowCells(T, r);
        QString Bg;
        if (size_t(r) < T.RowColors.size()) {
            const uint32_t C = uint32_t(T.RowColors[size_t(r)]);
            Bg = QStringLiteral(" bgcolor=\"#%1%2%3\"")
                     .arg(C & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg((C >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg((C >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
        }
        H += QStringLiteral("<tr%1>").arg(Bg);
        for (int32_t c = 0; c < K; ++c)
            H += QStringLiteral("<td%1>%2</td>")
                     .arg(K < T.nLenX && c == K - 1 ? QStringLiteral(" colspan=\"%1\"").arg(T.nLenX - K + 1) : QString(),
                          TableCell(T, c, r).toHtmlEscaped());
        H += QStringLiteral("</tr>");
    }
    return H + QStringLiteral("</table>");
}

bool TableToDocument(const TStrGridTable &T, bool Word)
{
    if (Word && !(TxtBuffWordInstalledHook && TxtBuffWordInstalledHook()))
        return false;
    if (!TxtBuffCopyTable(T))
        return false;
    const QString Dir = ExcelReportsFolder();
    QDir().mkpath(Dir);
    QString Name;
    for (int32_t n = 1;; ++n) {
        Name = Dir + QStringLiteral("Table%1.rtf").arg(n);
        if (!QFileInfo::exists(Name))
            break;
    }
    QFile F(Name);
    const QByteArray Rtf = TxtBuffTableRtf(T).toLatin1();
    if (!F.open(QIODevice::WriteOnly) || F.write(Rtf) != Rtf.size() || !F.flush()) {
        F.close();
        QFile::remove(Name);
        MsgError({LngTranslateFmt(QStringLiteral("<$Can not save file %s$>"), {Name})});
        return false;
    }
    F.close();
    return TxtBuffOpenDocumentHook && TxtBuffOpenDocumentHook(Name);
}
} // namespace

std::function<bool()> TxtBuffWordInstalledHook = [] {
    return DesktopHasHandler(QStringLiteral("application/rtf"));
};
std::function<bool(const QString &)> TxtBuffOpenDocumentHook = [](const QString &F) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(F));
};
std::function<bool(QPrinter &)> TxtBuffPrinterHook = DefaultPrinter;

QString TxtBuffTableText(const TStrGridTable &T)
{
    QString S;
    for (int32_t r = 0; r < T.nLenY; ++r) {
        const int32_t K = RowCells(T, r);
        for (int32_t c = 0; c < K; ++c) {
            if (c > 0)
                S += QLatin1Char('\t');
            S += TableCell(T, c, r);
        }
        S += QStringLiteral("\r\n");
    }
    return S;
}

QString TxtBuffTableRtf(const TStrGridTable &T)
{
    TTxtEditorForm *F = TxtBuffCreateForm();
    const QFont Font = F->font();
    const QFontMetrics M(Font);
    TRtfTableFont R;
    R.Name = Font.family();
    R.Size = 2 * std::max(1, Font.pointSize() > 0 ? Font.pointSize() : Font.pixelSize() * 72 / 96);
    R.Bold = Font.bold();
    R.Italic = Font.italic();
    return RtfTableDocument(T, R, [&M](const QString &S) { return int32_t(M.horizontalAdvance(S)); },
                            F->logicalDpiX());
}

bool CopyTableTextToClipboard(const TStrGridTable &T, bool Clear)
{
    PrintClipboardPut(Clear, [&T](QMimeData &D) { D.setText(TxtBuffTableText(T)); });
    return true;
}

bool TxtBuffCopyTable(const TStrGridTable &T)
{
    RtfPutOnClipboard(TxtBuffTableRtf(T).toLatin1(), true);
    return CopyTableTextToClipboard(T, false);
}

TStrGridTable TxtBuffLastTable;

bool TxtBuffAddTable(const TStrGridTable &T)
{
    TxtBuffLastTable = T;
    if (!TxtBuffCopyTable(T))
        return false;
    if (TxtBuffClearOnAdd)
        TxtBuffClear();
    const QStringList Lines = TxtBuffTableText(T).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i + 1 < Lines.size(); ++i)
        TxtBuffAddLine(Lines[i]);
    TxtBuffShow();
    return true;
}

bool TxtBuffPrintTable(const TStrGridTable &T)
{
    QPrinter Printer;
    if (!TxtBuffPrinterHook || !TxtBuffPrinterHook(Printer)) {
        MsgError({LngTranslate(QStringLiteral("<$No printer installed!$>"))});
        return false;
    }
    if (!TxtBuffCopyTable(T))
        return false;
    QTextDocument Doc;
    Doc.setDefaultFont(TxtBuffCreateForm()->font());
    Doc.setHtml(TableHtml(T));
    Doc.print(&Printer);
    return true;
}

bool TxtBuffTableToWord(const TStrGridTable &T)
{
    return TableToDocument(T, true);
}

bool TxtBuffTableToWordPad(const TStrGridTable &T)
{
    return TableToDocument(T, false);
}
