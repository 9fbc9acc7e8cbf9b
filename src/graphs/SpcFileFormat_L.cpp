/*
 * Holds the table of spectrum file formats and answers the questions put to it. The rows are built
 * once, on first use, and tie an extension to dialog entries and to routines, some adapted here to
 * the shared -1/0 result. A file name is matched to its row by extension, and preview and counting
 * then go through that row's routine. The dialog filters walk the same rows in order, leaving out
 * workbook rows while no spreadsheet is installed.
 */
#include "graphs/SpcFileFormat_L.h"

#include "graphs/GramsSpc_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcFile_L.h"
#include "graphs/TextFileD1_L.h"
#include "print/Spreadsheet_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// A text file's lines as the text reader takes them: UTF-16 after its byte
// order mark, else Windows-1252. Large files show their beginning.
bool SpcTextPreview(const QString &FileName, QStringList &Lines)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    // The limit of 1048576 bytes is even, so a cut never splits a two-byte UTF-16 unit.
    const QByteArray Bytes = F.read(SpcFilePreviewMaxBytes);
    const bool Wide = Bytes.startsWith("\xFF\xFE");
    Lines = TxtD1SplitLines(Bytes, Wide);
    return true;
}

int32_t SpcResult(bool Ok) { return Ok ? -1 : 0; }

// SpcFileRead sets s only on success, so a failed read leaves the caller's index as it was.
int32_t SpcReadSpt(int32_t h, int32_t p, int32_t &s, const QString &N) { return SpcResult(SpcFileRead(N, h, p, s)); }
int32_t SpcWriteSpt(const QString &N, int32_t h, int32_t First, int32_t End, std::span<const int32_t> L)
{
    return SpcResult(SpcFileWrite(N, h, First, End, L));
}

// The rows in the order of the dialogs' entries.
std::vector<TSpcFileFormat> SpcMakeFormats()
{
    // Fields a row omits stay null or empty, so a routine must be tested before it is called. SPC
    // has no open entry or reader, and CSV is only previewed.
    return {
        {.Name = "Workbook", .Extension = "XLS", .ExtensionPrefix = true,
         .OpenEntry = "<$Excel files$> (*.%s)|*.%s|", .SaveEntry = "<$Excel files$> (*.%s)|*.%s|",
         .SaveSeveral = true, .Workbook = true, .Thumbnail = true, .Read = SpcBuffReadXls,
         .WriteSeveral = SpcBuffWriteXls},
        {.Name = "SPT", .Extension = "SPT", .OpenEntry = "<$Spectrum files$> (*.SPT)|*.SPT|",
         .SaveEntry = "<$Spectrum files$> (*.SPT)|*.spt|", .SaveSeveral = true, .Thumbnail = true,
         .Read = SpcReadSpt, .WriteSeveral = SpcWriteSpt, .Count = SpcFileCount},
        {.Name = "Text", .Extension = "TXT", .OpenEntry = "<$ASCII files$> (*.TXT)|*.TXT|",
         .SaveEntry = "<$ASCII files$> (*.TXT)|*.txt|", .Read = SpcBuffReadTxt, .WriteOne = SpcBuffWriteTxt,
         .Preview = SpcTextPreview},
        {.Name = "ELS", .Extension = "ELS",
         .OpenEntry = "<$Electron Energy Loss Spectrum files$> (*.ELS)|*.ELS|", .Read = SpcBuffReadEls},
        {.Name = "SPC", .Extension = "SPC", .SaveEntry = "<$GRAMS SPC files$> (*.SPC)|*.spc|", .SaveSeveral = true,
         .WriteOne = SpcBuffWriteGrams, .Preview = GramsSpcListHeader},
        {.Name = "MSA", .Extension = "MSA", .OpenEntry = "<$EMSA/MAS Spectral Data files$> (*.MSA)|*.MSA|",
         .SaveEntry = "<$EMSA/MAS Spectral Data files$> (*.MSA)|*.msa|", .Read = SpcBuffReadMsa,
         .WriteOne = SpcBuffWriteMsa},
        {.Name = "CSV", .Extension = "CSV", .Preview = SpcTextPreview},
    };
}

// Asked each time a filter is built, because the table itself is built only once.
bool SpcRowListed(const TSpcFileFormat &F) { return !F.Workbook || ExcelIsInstalled(); }

QString SpcEntry(const TSpcFileFormat &F, const char *Entry)
{
    const QString Text = QString::fromLatin1(Entry);
    if (!F.Workbook)
        return LngTranslate(Text);
    const QString Ext = ExcelGetFileExt();
    // The workbook entries hold two %s, one in the description and one in the mask, hence the
    // extension twice.
    return LngTranslateFmt(Text, {Ext, Ext});
}

} // namespace

const std::vector<TSpcFileFormat> &SpcFileFormats()
{
    static const std::vector<TSpcFileFormat> Rows = SpcMakeFormats();
    return Rows;
}

const TSpcFileFormat *SpcFileFormatOfName(const QString &FileName)
{
    // Dropping the directory first keeps a dot in a folder name from being taken for the
    // extension.
    const QString Name = QFileInfo(FileName).fileName();
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0)
        return nullptr;
    // "Scan.1.xlsx" gives "XLSX", which the XLS row takes by prefix; "Scan." gives an empty text
    // that matches no row.
    const QString Ext = Name.mid(Dot + 1).toUpper();
    for (const TSpcFileFormat &F : SpcFileFormats())
        if (F.ExtensionPrefix ? Ext.startsWith(F.Extension) : Ext == F.Extension)
            return &F;
    return nullptr;
}

QString SpcFileOpenFilter()
{
    QString R;
    for (const TSpcFileFormat &F : SpcFileFormats())
        if (F.OpenEntry && SpcRowListed(F))
            R += SpcEntry(F, F.OpenEntry);
    return R;
}

QString SpcFileSaveFilter(bool Several)
{
    QString R;
    for (const TSpcFileFormat &F : SpcFileFormats())
        if (F.SaveEntry && SpcRowListed(F) && (!Several || F.SaveSeveral))
            R += SpcEntry(F, F.SaveEntry);
    // Each entry ends in "|", so only the last one has to lose it.
    if (R.endsWith(QLatin1Char('|')))
        R.chop(1);
    return R;
}

QStringList SpcFilePreviewLines(const QString &FileName)
{
    QStringList Lines;
    const TSpcFileFormat *F = SpcFileFormatOfName(FileName);
    // A preview that fails may already have added lines, so they are cleared.
    if (!F || !F->Preview || !QFileInfo(FileName).isFile() || !F->Preview(FileName, Lines))
        Lines.clear();
    return Lines;
}

int32_t SpcFileCountSpectra(const QString &FileName)
{
    const TSpcFileFormat *F = SpcFileFormatOfName(FileName);
    // Only the SPT row has a counter; for other formats 0 does not mean an empty file.
    return F && F->Count ? F->Count(FileName) : 0;
}
