/*
 * Carries out the commands of the database window on an open catalogue: creating and opening it,
 * adding, deleting, attaching, and storing images or spectra from the buffers. Buffer items are
 * first written as files into the folder's own directory, then catalogued in one batch, and files
 * that don't get catalogued are deleted again. Commands report through Progress, which goes to the
 * hook or to a window kept in file-level state. A drop of several items runs one command per item
 * inside an outer batch, which silences the inner progress. The shared progress state and InBatch
 * allow one command at a time.
 */
#include "database/DataBase_U.h"

#include "database/DBSettings_L.h"
#include "files/ImgFile_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

TDbCmdHooks DbCmdHooks;

namespace {

const QString DbCmdSection = QStringLiteral("DataBaseForm");

QString Tr(const char *Text) { return LngTranslate(QString::fromUtf8(Text), DbCmdSection); }

// The hook's answer is passed on as it is; callers here show the box and go on without looking at
// it.
bool ShowError(const QStringList &Lines, const QString &Details)
{
    return DbCmdHooks.Error ? DbCmdHooks.Error(Lines, Details) : MsgError(Lines, {}, Details);
}

bool AskConfirm(const QStringList &Lines)
{
    return DbCmdHooks.Confirm ? DbCmdHooks.Confirm(Lines) : MsgConfirm(Lines);
}

bool AskSeries(int32_t Count, bool Spectra)
{
    if (DbCmdHooks.AskSeries)
        return DbCmdHooks.AskSeries(Count, Spectra);
    return MsgConfirmPrm({LngTranslateFmt(QStringLiteral("<$You selected %d files to add to database.$>"), {Count}),
                          LngTranslate(QStringLiteral("<$Do you want add they as serie?$>"))},
                         {LngTranslate(Spectra ? QStringLiteral("<$Add all spectras as one serie$>")
                                               : QStringLiteral("<$Add all images as one serie$>")),
                          LngTranslate(Spectra ? QStringLiteral("<$Add each spectra separated$>")
                                               : QStringLiteral("<$Add each image separated$>"))},
                         {});
}

// The progress window of a command without a hook: its caption and Cancel.
QString ProgressCaption;
// Cancel is offered unless a TProgressTitle says otherwise. ProgressOn remembers whether the
// window was opened here, so that it is hidden once and opened again for the next command.
bool ProgressCancel = true;
bool ProgressOn = false;
// Inside a batch of commands only the batch shows its progress.
bool InBatch = false;

// Returns false when the work should stop. Without a hook, the first call with a Count above 0
// opens the window, later calls update it, and a Count of 0 closes it.
bool HookProgress(int32_t Done, int32_t Count)
{
    if (DbCmdHooks.Progress)
        return DbCmdHooks.Progress(Done, Count);
    if (Count == 0) {
        if (ProgressOn)
            PrgrsHide();
        // Cleared so that the next command opens the window anew with its own caption.
        ProgressOn = false;
        return true;
    }
    if (!ProgressOn) {
        PrgrsShow(-1, -1, ProgressCaption.isEmpty() ? LngTranslate(QStringLiteral("<$Adding files to folder$>"))
                                                     : ProgressCaption,
                  ProgressCancel, {}, false);
        ProgressOn = true;
    }
    PrgrsUpdate(Done, Count, true);
    // A window that is gone while Cancel was offered counts as cancelled. Without Cancel the work
    // goes on even if the window is no longer shown.
    return !ProgressCancel || PrgrsIsShown();
}

// Inside a batch this answers true without a call. An inner command ends with Progress(0, 0),
// which would otherwise close the window of the batch around it.
bool Progress(int32_t Done, int32_t Count) { return InBatch || HookProgress(Done, Count); }

// The caption and Cancel of the progress for one command.
struct TProgressTitle {
    TProgressTitle(const QString &Caption, bool Cancel)
    {
        ProgressCaption = Caption;
        ProgressCancel = Cancel;
    }
    // Puts the defaults back on every way out of the command, so a caption or a missing Cancel
    // doesn't carry over to the next one.
    ~TProgressTitle()
    {
        ProgressCaption.clear();
        ProgressCancel = true;
    }
};

// The folder's directory, made when missing; empty when the folder has none.
QString TargetDir(TDataBase &Db, int32_t FolderID)
{
    // Also refuses a closed or read-only catalogue and an id of 0 or less, so an empty result
    // covers every reason not to write. Callers append the file name directly, so the path has to
    // end in a separator.
    QString Rel;
    if (!Db.IsOpen() || Db.FReadOnly || FolderID <= 0 || !Db.GetFolderPath(FolderID, Rel))
        return {};
    const QString Dir = Db.FPathToDBFiles + Rel;
    return QDir().mkpath(Dir) ? Dir : QString();
}

// An item's name as one part of a path.
QString ItemFileName(QString Name)
{
    // "a/b\c" becomes "a_b_c", which keeps the file inside the folder's directory.
    Name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    Name.remove(QChar(0));
    // Tested after the null characters are gone, so a name made of nothing else also becomes "_".
    // "." and ".." would name a directory, not a file.
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        Name = QStringLiteral("_");
    return Name;
}

// One batch with the progress shown.
TAddResult AddWithProgress(TDataBase &Db, int32_t FolderID, const QStringList &Files)
{
    // The total is the number of files handed in. The answer of Progress goes back to
    // AddFilesToFolder, which is how Cancel reaches the running batch.
    TAddResult Res = Db.AddFilesToFolder(FolderID, Files, [&](int32_t Done) {
        return Progress(Done, int32_t(Files.size()));
    });
    // Ends the progress whatever the result was; inside an outer batch it has no effect.
    Progress(0, 0);
    return Res;
}

// Catalogues files the command has just written; they go when that fails.
bool CatalogueWritten(TDataBase &Db, int32_t FolderID, const QStringList &Written)
{
    // True when at least one file was catalogued, so a batch that partly failed still counts as
    // done.
    if (Written.isEmpty())
        return false;
    const TAddResult Res = AddWithProgress(Db, FolderID, Written);
    // Three files written and one refused in a committed batch: that one is removed and two stay.
    // Without a commit no record refers to them, so all three go.
    for (const QString &F : Res.Committed ? Res.Failed : Written)
        QFile::remove(F);
    // A cancelled batch stays silent unless it also names failed files.
    if ((!Res.Committed && !Res.Cancelled) || !Res.Failed.isEmpty())
        ShowError({Tr("<$Can not add files to folder$>")}, Res.Error);
    return Res.Committed && !Res.IDs.empty();
}

// Returns the full path of the written file, or an empty string after a failure. With AsSeries,
// Index supplies the name alone, since the series is saved from the buffer as a whole.
QString WriteImage(TDataBase &Db, const QString &Dir, PImgBuffer Buff, int32_t Index, bool AsSeries)
{
    const QString Name = DbNumberedName(Dir, ItemFileName(ImgGetName(Buff, Index)), QStringLiteral(".tif"),
                                        Db.FPasswordProtected);
    const QString File = Dir + Name;
    bool Ok = false;
    if (AsSeries)
        Ok = ImgFileSaveSeries(Buff, File, false);
    else {
        tSaveImgInfo Info;
        // Fills in the defaults first; the fields set below would be lost if it ran after them.
        ImgFileInitSaveInfo(Info);
        Info.FileNameImg = File;
        Info.iFilter = DefaultSaveType + 1;
        Info.bBurnTools = false;
        Info.IsPaintScale = false;
        Info.IsPaintMicroscopeInfo = false;
        Ok = ImgFileSaveAs(Buff, Index, Info, false);
    }
    if (!Ok) {
        // A save that broke off may leave part of a file, which would keep its name taken in the
        // folder.
        QFile::remove(File);
        return {};
    }
    return File;
}

// The counterpart of WriteImage for spectra. With AsSeries, Spectrum serves for the file name and
// the contents are the spectra selected in the package.
QString WriteSpectra(TDataBase &Db, const QString &Dir, int32_t Handle, int32_t Package, int32_t Spectrum,
                     bool AsSeries)
{
    const QString File = Dir + DbNumberedName(Dir, ItemFileName(SpcDataBuffGetSpcName(Handle, Package, Spectrum)),
                                              QStringLiteral(".spt"), Db.FPasswordProtected);
    int32_t Written = 0;
    if (!AsSeries)
        Written = SpcBuffSaveFile(Handle, Package, Spectrum, File);
    else {
        const int32_t Count = SpcDataBuffGetSpcCount(Handle, Package);
        // A package whose single spectrum isn't valid is turned down before anything is written.
        if (Count == 1 && !SpcBuffIsSpcValid(Handle, Package, 0))
            return {};
        std::vector<int32_t> Selected;
        for (int32_t K = 0; K < Count; ++K)
            if (SpcBuffIsSpcSelected(Handle, Package, K))
                Selected.push_back(K);
        // With nothing selected, Written stays 0 and the call ends as a failure below.
        if (!Selected.empty())
            Written = SpcBuffSaveGroup(Handle, Package, Selected, File);
    }
    if (Written == 0) {
        // Harmless when no file was made: remove() then just returns false.
        QFile::remove(File);
        return {};
    }
    return File;
}

// Items 0 .. Total - 1 that are Wanted, each written to a file of its own
// first and then catalogued as one batch.
bool StoreEach(TDataBase &Db, int32_t FolderID, int32_t Total, int32_t Count,
               const std::function<bool(int32_t)> &Wanted,
               const std::function<QString(const QString &Dir, int32_t Index)> &Write)
{
    // Count is the total shown to the user, while Total is the range searched. Nothing reaches the
    // catalogue until the whole loop is through, so a Cancel during writing has files to undo but
    // no records.
    const QString Dir = TargetDir(Db, FolderID);
    if (Dir.isEmpty())
        return false;
    QStringList Written;
    for (int32_t K = 0; K < Total; ++K) {
        if (!Wanted(K))
            continue;
        const QString File = Write(Dir, K);
        // An item that couldn't be written is left out without a message, and the others go on.
        if (!File.isEmpty())
            Written << File;
        // Reports files written, not items seen. With 5 wanted and one failed write the count ends
        // at 4 of 5, yet the failed item still gives Cancel its chance.
        if (!Progress(int32_t(Written.size()), Count)) {
            for (const QString &F : Written)
                QFile::remove(F);
            Progress(0, 0);
            return false;
        }
    }
    // The progress starts over here for the cataloguing, now counted against the files that exist.
    return CatalogueWritten(Db, FolderID, Written);
}

} // namespace

bool DbCmdError(const QStringList &Lines, const QString &Details) { return ShowError(Lines, Details); }

QStringList DbUserFieldNames(const TDataBase &Db)
{
    QStringList Names;
    if (!Db.IsOpen())
        return Names;
    for (const QString &C : Db.FolderColumns())
        if (!DbIsFixedFolderColumn(C))
            Names << C;
    return Names;
}

QString DbNewCatalogueCommand(const QString &Chosen)
{
    QString Path = Chosen.trimmed();
    if (Path.isEmpty())
        return {};
    // "data" becomes "data.db" and "data.old" becomes "data.old.db", while "data.DB" is kept
    // because case is ignored.
    if (QFileInfo(Path).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) != 0)
        Path += QStringLiteral(".db");
    Path = QFileInfo(Path).absoluteFilePath();
    // Checked on the finished path: choosing "data" is refused when "data.db" exists, which a test
    // of the typed name would miss.
    if (QFileInfo::exists(Path)) {
        ShowError({LngTranslateFmt(QStringLiteral("<$File \"%s\" already exists$>"), {Path}, DbCmdSection),
                   Tr("<$Choose another name for the new database.$>")},
                  {});
        return {};
    }
    QString Error;
    if (!TDataBase::DbCreateCatalogue(Path, {}, &Error)) {
        ShowError({Tr("<$Can not create database file$>"), Path}, Error);
        return {};
    }
    return Path;
}

bool DbOpenCommand(TDataBase &Db, const QString &Path)
{
    if (Db.OpenDatabase(Path))
        return true;
    ShowError({Tr("<$Can not open database file$>"), Path}, Db.FLastError);
    return false;
}

bool DbAddFilesCommand(TDataBase &Db, int32_t FolderID, const QStringList &Files)
{
    if (Files.isEmpty())
        return false;
    const TAddResult Res = AddWithProgress(Db, FolderID, Files);
    // The order of the tests matters: a cancelled batch is left quietly before the missing commit
    // could be reported as an error.
    if (Res.Cancelled)
        return false;
    if (!Res.Committed) {
        ShowError({Tr("<$Can not add files to folder$>")}, Res.Error);
        return false;
    }
    // The batch was committed but some files were refused. They are listed, and the result is
    // still true if any other file got an id.
    if (!Res.Failed.isEmpty())
        ShowError(QStringList{Tr("<$Can not add files to folder$>")} + Res.Failed, Res.Error);
    return !Res.IDs.empty();
}

bool DbDeleteFolderCommand(TDataBase &Db, int32_t FolderID, const QString &Caption)
{
    // False covers a bad id, a "no" and a failed deletion alike; of these the last shows an error
    // box.
    if (FolderID <= 0)
        return false;
    if (!AskConfirm({LngTranslateFmt(QStringLiteral("<$Are you sure to delete folder \"%s\"?$>"), {Caption},
                                     DbCmdSection),
                     Tr("<$You can not undo this action!$>")}))
        return false;
    if (Db.DeleteFolderTree(FolderID))
        return true;
    ShowError({Tr("<$Can not delete folder$>")}, Db.FLastError);
    return false;
}

bool DbDeleteFilesCommand(TDataBase &Db, const std::vector<int32_t> &IDs, const QString &Name, bool KeepStored)
{
    // Repeats are dropped before the question is built: {7, 7} is one file and is asked about by
    // Name, not as "2 files".
    std::vector<int32_t> Ids;
    for (int32_t Id : IDs)
        if (!IntArrayContains(Ids, Id))
            Ids.push_back(Id);
    if (Ids.empty())
        return false;
    const QString Question =
        Ids.size() == 1
            ? LngTranslateFmt(QStringLiteral("<$Are you sure to delete file \"%s\"?$>"), {Name}, DbCmdSection)
            : LngTranslateFmt(QStringLiteral("<$Are you sure to delete %d files?$>"), {int32_t(Ids.size())},
                              DbCmdSection);
    if (!AskConfirm({Question, Tr("<$You can not undo this action!$>")}))
        return false;
    // Turns Cancel off for the program's own progress window, which then lets the deletion run to
    // its end. It has to live until the last Progress call, because the caption is read when the
    // window opens.
    const TProgressTitle Title(LngTranslate(QStringLiteral("<$Deleting files$>")), false);
    const bool Ok = Db.DeleteFiles(Ids, KeepStored, [&](int32_t Done) {
        // Up to 10 files the test ends at the size and no progress is shown; from 11 on each step
        // is reported.
        return Ids.size() <= 10 || Progress(Done, int32_t(Ids.size()));
    });
    Progress(0, 0);
    // A failure without an error text returns false with no box.
    if (!Ok && !Db.FLastError.isEmpty())
        ShowError({Tr("<$Can not delete files$>")}, Db.FLastError);
    return Ok;
}

bool SaveBufferImageToFolder(TDataBase &Db, int32_t FolderID, PImgBuffer Buff, int32_t Index, bool AsSeries)
{
    const QString Dir = TargetDir(Db, FolderID);
    if (Dir.isEmpty())
        return false;
    const QString File = WriteImage(Db, Dir, Buff, Index, AsSeries);
    // The file exists before its record does; CatalogueWritten deletes it again if the record
    // can't be made.
    return !File.isEmpty() && CatalogueWritten(Db, FolderID, {File});
}

bool SaveSpectrumToFolder(TDataBase &Db, int32_t FolderID, int32_t Handle, int32_t Package, int32_t Spectrum,
                          bool AsSeries)
{
    const QString Dir = TargetDir(Db, FolderID);
    if (Dir.isEmpty())
        return false;
    const QString File = WriteSpectra(Db, Dir, Handle, Package, Spectrum, AsSeries);
    return !File.isEmpty() && CatalogueWritten(Db, FolderID, {File});
}

bool DbInsertBufferImages(TDataBase &Db, int32_t FolderID, PImgBuffer Buff)
{
    const int32_t Count = ImgBuffCountSelected(Buff, 0);
    // With one image selected or none, the active image is stored, whether or not it is the
    // selected one.
    if (Count <= 1) {
        const int32_t Active = ImgBuffGetActive(Buff);
        // An empty image is never stored, whatever the box answers.
        if (ImgIsEmpty(Buff, Active)) {
            ShowError({Tr("<$Active image in Buffer is empty$>")}, {});
            return false;
        }
        return SaveBufferImageToFolder(Db, FolderID, Buff, Active, false);
    }
    if (AskSeries(Count, false)) {
        // -1 stands for nothing found. The search is repeated from -1 when the first one comes
        // back empty, and the image found gives the series its name.
        int32_t First = -1;
        ImgBuffFindNextSelected(Buff, 0, First);
        if (First < 0)
            ImgBuffFindNextSelected(Buff, -1, First);
        return First >= 0 && SaveBufferImageToFolder(Db, FolderID, Buff, First, true);
    }
    // One by one: each selected image with pixels.
    return StoreEach(Db, FolderID, ImgBuffGetCount(Buff), Count,
                     [&](int32_t K) { return ImgIsSelected(Buff, K) && !ImgIsEmpty(Buff, K); },
                     [&](const QString &Dir, int32_t K) { return WriteImage(Db, Dir, Buff, K, false); });
}

bool DbInsertBufferSpectra(TDataBase &Db, int32_t FolderID)
{
    // Handle and package are read once, so the count, the question and the writing all refer to
    // the same package.
    const int32_t Handle = SpcBuffGetHandle();
    const int32_t Package = SpcBuffGetActivePkg();
    const int32_t Count = SpcBuffCountSelected(Handle, Package);
    if (Count <= 1) {
        // A package without spectra ends the command with no message.
        if (SpcDataBuffGetSpcCount(Handle, Package) < 1)
            return false;
        return SaveSpectrumToFolder(Db, FolderID, Handle, Package, SpcBuffGetActiveSpc(), false);
    }
    if (AskSeries(Count, true))
        return SaveSpectrumToFolder(Db, FolderID, Handle, Package, SpcBuffGetActiveSpc(), true);
    return StoreEach(Db, FolderID, SpcDataBuffGetSpcCount(Handle, Package), Count,
                     [&](int32_t K) { return SpcBuffIsSpcSelected(Handle, Package, K); },
                     [&](const QString &Dir, int32_t K) { return WriteSpectra(Db, Dir, Handle, Package, K, false); });
}

namespace {

// The conditions shared by the two drops on the file list, checked before any question is asked.
bool DropAllowed(const TDataBase &Db, int32_t FolderID)
{
    return Db.IsOpen() && !Db.FReadOnly && FolderID > 0;
}

// Runs Step for 0 .. Count - 1 with the progress and its Cancel from 2
// items; a step that returns false (skipped) does not advance it.
void EachWithProgress(int32_t Count, const std::function<bool(int32_t)> &Step)
{
    const TProgressTitle Title(LngTranslate(QStringLiteral("<$Adding files to folder$>")), true);
    const bool Shown = Count >= 2;
    struct TBatch {
        // Set for the length of one step and cleared by the destructor, so the flag doesn't stay
        // on if the step throws.
        TBatch() { InBatch = true; }
        ~TBatch() { InBatch = false; }
    };
    // Closes the progress if it was used. HookProgress is called directly throughout, as these are
    // the batch's own reports.
    const auto End = [Shown] {
        if (Shown)
            HookProgress(0, 0);
    };
    // Brings up the window at 0 before the first item; a Cancel here means that no step runs.
    if (Shown && !HookProgress(0, Count))
        return End();
    int32_t Done = 0;
    for (int32_t K = 0; K < Count; ++K) {
        bool Stepped = false;
        {
            const TBatch Batch;
            Stepped = Step(K);
        }
        // With three items and the second skipped, the reports are 1 of 3 and 2 of 3. A skipped
        // item is no chance to cancel either, since the report isn't made.
        if (Stepped && Shown && !HookProgress(++Done, Count))
            break;
    }
    End();
}

} // namespace

bool DbDropFiles(TDataBase &Db, int32_t FolderID, const QStringList &Files)
{
    if (!DropAllowed(Db, FolderID) || Files.isEmpty())
        return false;
    QStringList Failed;
    QString Error;
    EachWithProgress(int32_t(Files.size()), [&](int32_t K) {
        // No progress callback is passed, because the loop around it counts the files. Each call
        // commits on its own.
        const TAddResult R = Db.AddFilesToFolder(FolderID, {Files[K]});
        if (!R.Committed || !R.Failed.isEmpty()) {
            Failed << Files[K];
            // Keeps the first reason; the later failures add their names to the list.
            if (Error.isEmpty())
                Error = R.Error;
        }
        return true;
    });
    if (!Failed.isEmpty())
        ShowError(QStringList{Tr("<$Can not add files to folder$>")} + Failed, Error);
    // True means that the drop was accepted, even if files failed; the box tells which.
    return true;
}

bool DbDropText(TDataBase &Db, int32_t FolderID, const QString &Dropped)
{
    if (!DropAllowed(Db, FolderID))
        return false;
    const QString Text = Dropped.trimmed();
    PImgBuffer Buff = nullptr;
    int32_t Count = 0;
    QVector<int32_t> Refs;
    // The text is tried as images first, and as spectra when that parse fails. An image reference
    // without a buffer is refused at once.
    if (ImgRefParse(Text, Buff, Count, Refs)) {
        if (!Buff)
            return false;
        // Each image once, in the order named.
        std::vector<int32_t> Images;
        // A reference to 3, 1, 3 gives 3, 1, so image 3 is stored once and names the series.
        for (int32_t I : Refs)
            if (!IntArrayContains(Images, I))
                Images.push_back(I);
        if (Images.empty())
            return false;
        const int32_t N = int32_t(Images.size());
        if (N > 1 && AskSeries(N, false)) {
            // The series holds exactly the images named; the buffer's own
            // selection is put back afterwards.
            std::vector<bool> Selected;
            // A series save works on the buffer's selection, so the selection is changed to the
            // named images. Each state has to be read before it is overwritten.
            for (int32_t K = 0; K < ImgBuffGetCount(Buff); ++K) {
                Selected.push_back(ImgIsSelected(Buff, K));
                ImgSetSelected(Buff, K, IntArrayContains(Images, K));
            }
            SaveBufferImageToFolder(Db, FolderID, Buff, Images.front(), true);
            // Runs whether or not the save succeeded. Both limits are checked, so a buffer that
            // shrank or grew in the meantime isn't indexed beyond its end.
            for (int32_t K = 0; K < int32_t(Selected.size()) && K < ImgBuffGetCount(Buff); ++K)
                ImgSetSelected(Buff, K, Selected[size_t(K)]);
            return true;
        }
        EachWithProgress(N, [&](int32_t K) {
            const int32_t I = Images[size_t(K)];
            if (ImgIsEmpty(Buff, I))
                return false;
            SaveBufferImageToFolder(Db, FolderID, Buff, I, false);
            return true;
        });
        return true;
    }
    int32_t N = 0, Handle = -1, Package = -1;
    std::vector<int32_t> Spectra;
    if (!SpcBuffParseDragText(Text, N, Handle, Package, Spectra) || Spectra.empty())
        return false;
    // The number from the parser is replaced by the size of the list, which the question and the
    // loop depend on.
    N = int32_t(Spectra.size());
    if (N >= 2 && AskSeries(N, true)) {
        SaveSpectrumToFolder(Db, FolderID, Handle, Package, Spectra.front(), true);
        return true;
    }
    // A spectrum that couldn't be saved still counts as a step, so the progress reaches N.
    EachWithProgress(N, [&](int32_t K) {
        SaveSpectrumToFolder(Db, FolderID, Handle, Package, Spectra[size_t(K)], false);
        return true;
    });
    return true;
}

bool DbDropAttachFiles(TDataBase &Db, int32_t FileID, const QStringList &Files)
{
    if (!Db.IsOpen() || Db.FReadOnly || FileID <= 0 || Files.isEmpty())
        return false;
    const TAddResult R = Db.AttachDocuments(FileID, Files);
    // Documents that were attached stay; the box names the others, and the drop counts as
    // accepted.
    if (!R.Committed || !R.Failed.isEmpty())
        ShowError(QStringList{Tr("<$Can not attach documents$>")} + R.Failed, R.Error);
    return true;
}
