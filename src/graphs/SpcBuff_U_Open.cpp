// The graph buffer's spectrum files: opening and saving by the format table,
// and the thumbnails of spectrum files.
#include "graphs/SpcBuff_U.h"

#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcFileFormat_L.h"
#include "graphs/SpcFile_L.h"
#include "print/Spreadsheet_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

// Opens, saves and draws thumbnails of spectrum files, picking the reader or writer from the
// format table by the file's name. Readers and writers return -1 for success, and so do the save
// functions here. The save functions settle the name and the spectra, then go through
// SpcWriteByRow, which checks what the format can hold and reports failures. Thumbnails use a
// private buffer of one package that keeps the last file drawn, so further spectra of it need no
// new read; SpcFileThumbnailDone frees it.
int32_t g_spcThumbBuff = -1;
// The file whose spectra the thumbnail buffer holds; empty means that nothing in the buffer may be
// reused.
QString g_spcThumbFile;

void SpcSaveFailed(const QString &Details)
{
    MsgError({LngTranslate(QStringLiteral("<$Can not save spectra$>"))}, {}, Details);
}

// Writes the listed spectra of packages First .. End - 1 by the row of the
// file's extension.
int32_t SpcWriteByRow(const QString &FileName, int32_t hBuff, int32_t First, int32_t End,
                      std::span<const int32_t> Spectra)
{
    const TSpcFileFormat *F = SpcFileFormatOfName(FileName);
    if (!F || (!F->WriteOne && !F->WriteSeveral)) {
        SpcSaveFailed(FileName + QStringLiteral(": ") + LngTranslate(QStringLiteral("<$Unknown file type$>")));
        return 0;
    }
    int32_t Result = 0;
    // A row that has both writers uses the one for a single spectrum, and so falls under its
    // limit.
    if (F->WriteOne) {
        // A file of one spectrum: refused rather than keeping only the first.
        if (End - First != 1 || Spectra.size() != 1) {
            SpcSaveFailed(FileName + QStringLiteral(": ") +
                          LngTranslate(QStringLiteral("<$The file type holds one spectrum only$>")));
            return 0;
        }
        Result = F->WriteOne(FileName, hBuff, First, Spectra[0]);
    } else {
        Result = F->WriteSeveral(FileName, hBuff, First, End, Spectra);
    }
    // Any result other than -1 counts as a failure, is shown to the user and is returned as 0, so
    // callers need no message of their own.
    if (Result != -1)
        SpcSaveFailed(FileName);
    return Result == -1 ? -1 : 0;
}

// A package whose only spectrum has no data is not saved.
bool SpcEmptyPackage(int32_t hBuff, int32_t iPkg)
{
    // Only a package with exactly one spectrum can count as empty here; with two or more the check
    // passes whatever they hold.
    return SpcBuffGetSpcCount(hBuff, iPkg) == 1 && !SpcBuffIsSpcValid(hBuff, iPkg, 0);
}

QString SpcProposedName(int32_t hBuff, int32_t iPkg, int32_t iSpc)
{
    const QString Name = SpcDataBuffGetSpcName(hBuff, iPkg, iSpc);
    const QString Ext = SpcBuffNameExt(Name);
    QString R = Name;
    if (!Ext.isEmpty())
        R.remove(R.indexOf(Ext), Ext.size());
    return R;
}

} // namespace

bool SpcBuffOpenFile(int32_t hBuff, int32_t nPkg, int32_t nSpc, const QString &FileName)
{
    // A given name skips the dialog. A cancelled dialog gives an empty list, so the loop does not
    // run and the result is false.
    const QStringList Files = FileName.isEmpty() ? SpcFileDlgAskOpen() : QStringList{FileName};
    bool Result = false;
    for (const QString &Name : Files) {
        const TSpcFileFormat *F = SpcFileFormatOfName(Name);
        if (!F || !F->Read)
            continue;
        // Renewed for each file, because a reader such as SpcBuffReadTxt replaces s with the index
        // it filled, and the next file must start from the caller's nSpc again.
        int32_t s = nSpc;
        // Without this, a reader that fails without giving a reason would be reported with the
        // reason of an earlier file.
        SpcBuffReadRefusal.clear();
        Result = F->Read(hBuff, nPkg, s, Name) == -1;
        if (!Result) {
            // A file the user chose that gives nothing must not pass unnoticed.
            QStringList Lines{LngTranslate(QStringLiteral("<$Can not open spectra$>"))};
            if (!SpcBuffReadRefusal.isEmpty())
                Lines << SpcBuffReadRefusal;
            MsgError(Lines, {}, QDir::toNativeSeparators(Name));
            continue;
        }
        // Reading into a buffer other than the viewer's own leaves the list, the active spectrum
        // and the window alone.
        if (hBuff != SpcBuffGetHandle())
            continue;
        SpcBuffRebuildList();
        SpcBuffSetActiveSpc(hBuff, nPkg, s);
        if (SpcBuffWndHooks.ShowWindow)
            SpcBuffWndHooks.ShowWindow();
        SpcBuffShowViewer();
        if (SpcBuffChangedHook)
            SpcBuffChangedHook();
    }
    return Result;
}

int32_t SpcBuffReadEls(int32_t, int32_t, int32_t &, const QString &) { return 0; }
int32_t SpcBuffReadMsa(int32_t, int32_t, int32_t &, const QString &) { return 0; }

int32_t SpcBuffSaveFile(int32_t hBuff, int32_t iPkg, int32_t iSpc, const QString &FileName)
{
    if (SpcEmptyPackage(hBuff, iPkg))
        return 0;
    QString Name = FileName;
    if (Name.isEmpty())
        Name = SpcFileDlgAskSave(iPkg == -1 || iSpc == -1, SpcProposedName(hBuff, iPkg, iSpc));
    if (Name.isEmpty())
        return 0;
    // First and End form a half-open range: package 2 gives 2 and 3, while -1 with four packages
    // gives 0 and 4. In the latter case iPkg becomes 0, so the checks below look at the first
    // package.
    int32_t First = iPkg, End = iPkg + 1;
    if (iPkg == -1) {
        First = 0;
        End = SpcDataBuffGetPkgCount(hBuff);
        iPkg = 0;
    }
    std::vector<int32_t> List{iSpc};
    // For -1 the list holds all the indices of package iPkg, so three spectra give 0, 1, 2. The
    // same list applies to each package in the range.
    if (iSpc == -1) {
        List.clear();
        for (int32_t i = 0; i < SpcBuffGetSpcCount(hBuff, iPkg); ++i)
            List.push_back(i);
        iSpc = 0;
    }
    if (SpcBuffGetSpcCount(hBuff, iPkg) < 1 || !SpcDataBuffIsValidSpc(hBuff, iPkg, iSpc))
        return 0;
    return SpcWriteByRow(Name, hBuff, First, End, List);
}

int32_t SpcBuffSaveGroup(int32_t hBuff, int32_t iPkg, const std::vector<int32_t> &Spectra, const QString &FileName)
{
    // The test for an empty list must come first, as Spectra[0] is read in the same condition.
    // Only that first spectrum is validated here; the others reach the writer unchecked.
    if (Spectra.empty() || SpcEmptyPackage(hBuff, iPkg) || !SpcDataBuffIsValidSpc(hBuff, iPkg, Spectra[0]))
        return 0;
    const QString Name =
        FileName.isEmpty() ? SpcFileDlgAskSave(Spectra.size() > 1, SpcProposedName(hBuff, iPkg, Spectra[0])) : FileName;
    if (Name.isEmpty())
        return 0;
    return SpcWriteByRow(Name, hBuff, iPkg, iPkg + 1, Spectra);
}

int32_t SpcBuffSaveSeries(int32_t hBuff, int32_t iPkg, const std::vector<int32_t> &Spectra, const QString &FileName)
{
    if (Spectra.empty() || SpcEmptyPackage(hBuff, iPkg) || !SpcDataBuffIsValidSpc(hBuff, iPkg, Spectra[0]))
        return 0;
    // Passes false although there may be several spectra, because each one goes into a file of its
    // own.
    const QString Name =
        FileName.isEmpty() ? SpcFileDlgAskSave(false, SpcProposedName(hBuff, iPkg, Spectra[0])) : FileName;
    if (Name.isEmpty())
        return 0;
    const QDir Folder = QFileInfo(Name).absoluteDir();
    for (size_t k = 0; k < Spectra.size(); ++k) {
        // The first spectrum gets the chosen name itself and the later ones a numbered name in the
        // same folder: three spectra give the name, then numbers 1 and 2. Files already written
        // stay when a later one fails.
        const QString Target = k == 0 ? Name : Folder.filePath(SpcFileNumberedName(Name, int32_t(k)));
        const int32_t One[] = {Spectra[k]};
        // The first failure is shown once; the rest are not tried.
        if (SpcWriteByRow(Target, hBuff, iPkg, iPkg + 1, One) != -1)
            return 0;
    }
    return -1;
}

std::vector<int32_t> SpcBuffSelectedOrActive()
{
    const int32_t h = SpcBuffGetHandle(), p = SpcBuffGetActivePkg();
    std::vector<int32_t> R;
    for (int32_t i = 0; i < SpcBuffGetSpcCount(h, p); ++i)
        if (SpcBuffIsSpcSelected(h, p, i))
            R.push_back(i);
    // The active spectrum stands in only when none is selected. If it is not valid either, the
    // list stays empty, which SpcBuffSaveGroup and SpcBuffSaveSeries answer with 0.
    if (R.empty() && SpcDataBuffIsValidSpc(h, p, SpcBuffGetActiveSpc()))
        R.push_back(SpcBuffGetActiveSpc());
    return R;
}

int32_t SpcFileThumbnail(const QString &FileName, QImage &Bitmap, int32_t Width, int32_t Height, int32_t iSpc)
{
    // The match is by name alone, so a file changed on disk is not read again while it is still
    // the remembered one.
    bool Loaded = SpcDataBuffIsValid(g_spcThumbBuff) && !FileName.isEmpty() && FileName == g_spcThumbFile;
    if (!SpcDataBuffIsValid(g_spcThumbBuff)) {
        g_spcThumbBuff = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(g_spcThumbBuff, SDB_CM_MULTI);
    }
    if (!Loaded) {
        // Forgotten before the buffer is emptied, so that a failed read cannot leave the old name
        // standing for contents that are gone.
        g_spcThumbFile.clear();
        SpcDataBuffSetSize(g_spcThumbBuff, 1, 0, 0);
        const TSpcFileFormat *F = SpcFileFormatOfName(FileName);
        int32_t s = -1;
        // The order matters: the reader runs last, and for a workbook only once the spreadsheet is
        // known to be installed.
        Loaded = F && F->Thumbnail && F->Read && (!F->Workbook || ExcelIsInstalled()) &&
                 F->Read(g_spcThumbBuff, 0, s, FileName) == -1;
    }
    // A spectrum the file does not have is no thumbnail.
    if (!Loaded || Width < 1 || Height < 1 || SpcDataBuffGetSpcLen(g_spcThumbBuff, 0, iSpc) < 1)
        return 0;
    // Recorded only after the checks above, so a freshly read file that lacks spectrum iSpc is
    // read again on the next call.
    g_spcThumbFile = FileName;
    Bitmap = QImage(Width, Height, QImage::Format_RGB32);
    Bitmap.fill(Qt::white);
    QPainter P(&Bitmap);
    const uint32_t C = uint32_t(SpcDataBuffGetSpcColor(g_spcThumbBuff, 0, iSpc));
    // The colour holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green
    // 128 and blue 255.
    P.setPen(QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)));
    SpcBuffDrawCurve(SpcDataBuffGetArr(g_spcThumbBuff, 0, iSpc, SDB_KIND_Y), P);
    return -1;
}

void SpcFileThumbnailDone()
{
    if (SpcDataBuffIsValid(g_spcThumbBuff))
        SpcDataBuffFree(g_spcThumbBuff);
    // Reset so that the next SpcFileThumbnail call creates a new buffer instead of using the freed
    // handle.
    g_spcThumbBuff = -1;
    g_spcThumbFile.clear();
}
