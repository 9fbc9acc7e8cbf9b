// The save and export dialogs of one image, saving the selected images each
// to its own file, the gallery's format question and the series dialog.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/ProgOptions_H.h"
#include "core/Timer_L.h"
#include "files/FileFormat_L.h"
#include "files/ImgImport_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/PreviewFrame_F.h"
#include "services/PrgrsBar_L.h"
#include "services/Resource_F.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>

namespace {

// The text is widened as Latin-1 before the lookup, so a literal with characters outside Latin-1
// would reach LngTranslate garbled.
QString Tr(const char *Text) { return LngTranslate(QString::fromLatin1(Text)); }

// "<verb>: <image> <number from 1>".
QString ImageTitle(const char *Verb, int32_t Index)
{
    return Tr(Verb) + QStringLiteral(": ") + Tr("<$image$>") + QLatin1Char(' ') + QString::number(Index + 1);
}

// The shared save dialog set up for one flow: title, folders, filter,
// preview and hooks. Null when the program has no save dialog.
TSaveDialogVo *SaveDialogStart(const QString &Title, const QString &Filter)
{
    // One dialog object serves every flow in turn, so whatever is set here stays on it. Each path
    // that follows a non-null result therefore has to end in SaveDialogEnd, a cancelled dialog
    // included.
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    if (!D)
        return nullptr;
    FileDlgSaveDialog = D;
    D->SetTitle(Title);
    D->SetInitialDir(ImgFileDlgEnterStartFolder());
    // The list has to be in place before a caller sets the filter position, because a position is
    // checked against the list the dialog holds at that moment.
    D->SetFilter(Filter);
    FileDlgSetPreviewKind(FilePreviewImage);
    D->OnFileSelect = ImgFileDlgSelectPreview;
    D->OnFileTypeChange = ImgFileDlgTypeChange;
    return D;
}

// The dialog as the next flow expects it.
void SaveDialogEnd(TSaveDialogVo *D)
{
    // Only the title and the two hooks are reset. File name, filter position and options stay, and
    // ImgFileAskSaveFormat relies on this when it reads the name and the position after the call.
    D->SetTitle(Tr("<$Save$>"));
    D->OnFileSelect = nullptr;
    D->OnFileTypeChange = nullptr;
}

// The folder of the chosen file, as the next dialog starts in it.
void KeepFolder(const QString &FileName) { FileDlgPathToImages = QFileInfo(FileName).absolutePath() + QLatin1Char('/'); }

// A name of nothing but blanks counts as no name and gives way to the image's own; any other name
// comes back trimmed.
QString InitialName(PImgBuffer Buff, int32_t Index, const QString &FileName)
{
    const QString Name = FileName.trimmed();
    return Name.isEmpty() ? ImgGetName(Buff, Index) : Name;
}

// The dialog's own pane, whichever dialog ran last.
void EnableBox(TSaveDialogVo *D, QCheckBox *TFramePreview::*Box, bool Enabled)
{
    // Pane and box may each be missing, and then nothing happens. The pointer to member picks the
    // box, so one helper serves all the check boxes of the pane.
    if (D->FFrame && D->FFrame->*Box)
        (D->FFrame->*Box)->setEnabled(Enabled);
}

// The position the export dialog showed last; not kept from one run to the next.
int32_t ExportPosition = 1;

// The entry an export starts on before the user chose one: PNG, which every
// viewer reads, rather than whichever format sorts first.
constexpr const char *ExportFirstMask = "*.png";

// The 1-based position of the dialog's first entry whose masks name Mask; 0 for none.
int32_t MaskPosition(const TSaveDialogVo &D, const QString &Mask)
{
    // One entry may carry several masks, such as "*.jpg;*.jpeg". Splitting at the semicolon
    // compares whole masks, so "*.jpeg" finds that entry while "*.jp" finds none.
    const QStringList &Masks = D.MaskList();
    for (qsizetype I = 0; I < Masks.size(); ++I)
        if (Masks[I].split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(Mask, Qt::CaseInsensitive))
            return int32_t(I + 1);
    return 0;
}

// Name with " (2)", " (3)" ... before its extension: the first that names no file.
QString UnusedName(const QString &Name)
{
    // The dot goes together with the suffix: "img.tif" loses 3 + 1 characters and leaves "img", so
    // the first try is "img (2).tif". A name without a suffix is used whole and gets no dot.
    const QFileInfo F(Name);
    const QString Suffix = F.suffix();
    const QString Base = Suffix.isEmpty() ? Name : Name.chopped(Suffix.size() + 1);
    // Counting starts at 2 because the plain name stands for the first file. The name found is not
    // reserved, so the file has to be written before the next call or that call returns the same
    // name.
    for (int32_t N = 2;; ++N) {
        const QString Try =
            Base + QStringLiteral(" (%1)").arg(N) + (Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix);
        if (!QFileInfo::exists(Try))
            return Try;
    }
}

} // namespace

// Builds the list for this image's type, lets the user choose a position in it, turns that into a
// format code and leaves the writing to ImgFileSaveWrite. Info goes both ways: name, code, quality
// and burn choices come back in it. A cancelled dialog returns false without a message, while a
// failed write has already been reported by ImgFileSaveWrite.
bool ImgFileSaveAs(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info, bool ShowDialog)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    const int32_t Type = ArrGetItemType(ImgGetDataHandle(Buff, Index));
    const bool Encrypted = ImgIsEncrypted(Buff, Index);
    int32_t Last = 0;
    const QString List = ImgFileSaveList(Type, Encrypted, Last);
    // Set before the branch because ImgFileSaveWrite counts the foreign formats from this number
    // whether or not a dialog ran. With 6 own entries, position 7 is the first that is not an own
    // one.
    Info.LastVantrelTiff = Last;

    // Without a name there is nowhere to write, so the dialog opens even when ShowDialog is false.
    // ImgFileSaveSelected uses this to ask for its first file.
    if (Info.FileNameImg.isEmpty() || ShowDialog) {
        TSaveDialogVo *D = SaveDialogStart(ImageTitle("<$Save$>", Index), List);
        if (!D)
            return false;
        D->SetCanRename(Info.bCanRename);
        D->SetFilterIndex(ImgFileDefaultSavePosition(Last, Type, Encrypted)); // a position the list lacks is refused
        // Read back instead of reusing the value just passed, since the dialog may have refused it
        // and kept another position.
        const int32_t Pos = D->FilterIndex();
        D->SetFileName(InitialName(Buff, Index, Info.FileNameImg));
        EnableBox(D, &TFramePreview::chbxBurnTool,
                  !((Pos >= 2 && Pos <= 4) || (Pos == Last && (Type == itRGB48 || Type == itRGBF32))));
        D->SetIsBurningTools(ImgBuffGetBurnTools(Buff));
        const int32_t BurnScale = ProgSettings.BurnScale;
        // Setting 1 ticks the box whatever the buffer says, 0 follows the buffer's last choice,
        // and any other value leaves it clear.
        D->SetIsBurningScale(BurnScale == 1 || (BurnScale == 0 && ImgBuffGetBurnScale(Buff)));
        D->SetBurnScaleBalloonText(Tr("<$Burn scale to image$>"), Tr("<$Saved image can be corrupted!$>"), 2);
        if (!D->Execute()) {
            SaveDialogEnd(D);
            return false;
        }
        // From here on the answer is taken over. It happens only after a confirmed dialog, so
        // cancelling leaves the remembered folder, the filter position and the buffer's scale
        // choice as they were.
        KeepFolder(D->FileName());
        ImgBuffSetBurnScale(Buff, D->IsBurningScale());
        Info.IsPaintScale = D->IsBurningScale();
        Info.bBurnTools = D->IsBurningTools();
        Info.IsPaintMicroscopeInfo = D->IsBurningMicroscopeInfo();
        Info.IsSaveOmeInfo = ProgSettings.SaveOmeInfo;
        ImgBuffSetBurnMicInfo(Buff, D->IsBurningMicroscopeInfo());
        // The position is remembered for the next dialog, while the writer gets the code behind
        // it. The two differ when entries are hidden: if the second entry is not shown for this
        // image, position 2 yields the code of the third.
        ImgFileFilterIndexes[0] = D->FilterIndex();
        Info.iFilter = ImgFileSaveCode(D->FilterIndex(), Last, Encrypted, Type);
        Info.FileNameImg = D->FileName();
        Info.Quality = D->JpgQuality();
        SaveDialogEnd(D);
    } else {
        // With no dialog to ask, the caller's choices in Info are passed on to the buffer.
        // Info.iFilter stays as given; at -1 ImgFileSaveWrite picks the format from the file name.
        ImgBuffSetBurnScale(Buff, Info.IsPaintScale);
        ImgBuffSetBurnMicInfo(Buff, Info.IsPaintMicroscopeInfo);
    }
    return ImgFileSaveWrite(Buff, Index, Info);
}

// Exports by file extension through ImgExportFile, without the format codes that ImgFileSaveAs
// works with. Info is only read here, so a name or quality chosen in the dialog does not come back
// to the caller.
bool ImgFileExport(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info, bool ShowDialog)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    TSaveDialogVo *Shared = ResourceModuleNeeded()->SaveDialogVo;
    int32_t Quality = 100;
    // Both burn flags start from the state the shared dialog is in, even when it is not shown this
    // time. The quality stays at 100 unless the dialog runs.
    bool BurnTools = Shared && Shared->IsBurningTools();
    if (Shared)
        ImgBuffSetBurnMicInfo(Buff, Shared->IsBurningMicroscopeInfo());
    QString Name;
    if (Info.FileNameImg.isEmpty() || ShowDialog) {
        TSaveDialogVo *D = SaveDialogStart(ImageTitle("<$Export$>", Index), ImgImportGetExportFilter());
        if (!D)
            return false;
        // A position above 1 is an earlier choice and is used again. 1 is also the starting value,
        // so PNG is looked up for it; if no mask names PNG, the dialog keeps the position it has.
        if (ExportPosition > 1)
            D->SetFilterIndex(ExportPosition);
        else if (const int32_t Png = MaskPosition(*D, QLatin1String(ExportFirstMask)))
            D->SetFilterIndex(Png);
        D->SetFileName(InitialName(Buff, Index, Info.FileNameImg));
        D->SetIsBurningTools(BurnTools);
        D->SetIsBurningScale(ImgBuffGetBurnScale(Buff));
        D->SetIsBurningMicroscopeInfo(ImgBuffGetBurnMicInfo(Buff));
        if (!D->Execute()) {
            SaveDialogEnd(D);
            return false;
        }
        KeepFolder(D->FileName());
        ImgBuffSetBurnScale(Buff, D->IsBurningScale());
        BurnTools = D->IsBurningTools();
        ImgBuffSetBurnMicInfo(Buff, D->IsBurningMicroscopeInfo());
        ExportPosition = D->FilterIndex();
        Name = D->FileName();
        Quality = D->JpgQuality();
        SaveDialogEnd(D);
    } else {
        ImgBuffSetBurnScale(Buff, Info.IsPaintScale);
        Name = Info.FileNameImg;
    }
    // Only the dialog can leave the name empty, as the other branch runs with a name already set.
    // Nothing is written then and no message appears.
    if (Name.isEmpty())
        return false;
    // The format is named by the extension; the file keeps its spelling.
    const QString Ext = QFileInfo(Name).suffix();
    bool Ok = false;
    {
        // The inner block ends the hourglass before the error message waits for the user.
        const auto Wait = MouseHourGlass();
        Ok = ImgExportFile(Name, Buff, Index, Ext, false, Quality, BurnTools);
    }
    if (!Ok)
        MsgError({Tr("<$Can not save to file$>"), Name});
    return Ok;
}

bool ImgFileSave(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info, bool ShowDialog)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    bool Ok = false;
    // For an enciphered image the && stops before ImgFileExport, so no export dialog opens and the
    // result is false.
    if (Info.bIsExport)
        Ok = !ImgIsEncrypted(Buff, Index) && ImgFileExport(Buff, Index, Info, ShowDialog);
    else
        Ok = ImgFileSaveAs(Buff, Index, Info, ShowDialog);
    if (!Ok)
        return false;
    // The image takes the saved name only while its header holds no file path; an image that has
    // one keeps its name.
    if (!Info.FileNameImg.isEmpty() && Buff->ImgArr[size_t(Index)].OprHdrImg.FilePath.isEmpty())
        ImgSetName(Buff, Index, Info.FileNameImg);
    ImgBuffInvalidateListItem(Buff, Index);
    return true;
}

// The first selected image asks for a file, and its folder and extension then serve the others.
// The result is true only when every selected image was saved, so one skipped image makes it false
// although the rest are on disk.
bool ImgFileSaveSelected(PImgBuffer Buff)
{
    const int32_t Count = ImgBuffCountSelected(Buff, 0);
    if (Count < 2) {
        MsgWarning({Tr("<$Select more than one images!$>")});
        return false;
    }
    if (Buff->ContrastMode == cmNone && !MsgConfirm({Tr("<$Save selected images with Contrast mode NONE?$>")}))
        return false;
    // One Info serves the whole run, which carries the format code and quality chosen for the
    // first image over to the later ones.
    tSaveImgInfo Info;
    ImgFileInitSaveInfo(Info);
    Info.bIsExport = false;
    QString Folder, Ext;
    // The files of this run: two images of one name never share a file.
    QSet<QString> Written;
    int32_t Saved = 0;
    bool Ok = true;
    for (int32_t I = 0; Ok && I < ImgBuffGetCount(Buff); ++I) {
        if (!ImgIsSelected(Buff, I))
            continue;
        if (ImgBuffIsSingleForm(Buff)) {
            ImgBuffActivate(Buff, I, 0);
            TimerDelay(250, true);
        }
        Info.FileNameImg.clear();
        // Fails for the first image, whose name stays empty and so brings up the dialog. If that
        // first file got no extension, Ext stays empty and each later image asks as well.
        if (!Folder.isEmpty() && !Ext.isEmpty()) {
            QString Name = Folder + ImgGetName(Buff, I) + Ext;
            // This run's files are looked up before the disk, since they exist there too and would
            // otherwise bring up the question whether to replace them. Two images named "A" become
            // "A.tif" and "A (2).tif".
            if (Written.contains(QFileInfo(Name).absoluteFilePath())) {
                Name = UnusedName(Name);
            } else if (QFileInfo::exists(Name)) {
                const int32_t Answer = MsgConfirm3(
                    {Tr("<$There is already a file with the same name in this location.$>"), Name,
                     Tr("<$Click the action you want to do$>")},
                    {Tr("<$Save and replace$>"), Tr("<$Don't save$>"), Tr("<$Cancel$>")},
                    {Tr("<$Replace the file in the folder with the new one.$>"), Tr("<$This image is not saved.$>"),
                     Tr("<$No further images are saved.$>")});
                // The answers follow the button order: 0 replaces the file, 1 goes on with the
                // next image, and anything else ends the run while keeping the files already
                // saved.
                if (Answer == 1)
                    continue;
                if (Answer != 0)
                    break;
            }
            Info.FileNameImg = Name;
        }
        PrgrsUpdate(Saved, Count, true);
        Ok = ImgFileSave(Buff, I, Info, false);
        if (!Ok)
            break;
        ++Saved;
        // The name is taken from Info after the save, because the dialog or the writer may have
        // changed it. Both this set and the lookup above use absolute paths, so they compare
        // alike.
        Written.insert(QFileInfo(Info.FileNameImg).absoluteFilePath());
        if (Folder.isEmpty() && Ext.isEmpty()) {
            const QFileInfo F(Info.FileNameImg);
            Folder = F.absolutePath() + QLatin1Char('/');
            Ext = F.suffix().isEmpty() ? QString() : QLatin1Char('.') + F.suffix();
            PrgrsShow(-1, -1, Tr("<$Save images$>"), false, nullptr, false);
        }
    }
    PrgrsHide();
    return Ok && Saved == Count;
}

// Asks for folder and format only and writes no image. The outputs get their defaults first, so
// after a cancel they hold position 2, quality 100, "TIF" and an empty folder. Last is 6 on every
// path.
bool ImgFileAskSaveFormat(int32_t &Filter, int32_t &Quality, int32_t &Last, QString &Folder, QString &Ext)
{
    Folder.clear();
    Filter = 2;
    Quality = 100;
    Ext = QStringLiteral("TIF");
    Last = 6;
    // The entry for all files takes position 1, so the gallery's formats begin at 2, which is also
    // the position used when none is remembered.
    QString List = Tr("<$All supported files$> (*.*)|*.*;|");
    List += ImgFileGallerySaveEntries();
    List += Tr(FileFormatForeignPaletteEntry) + ImgImportGetSaveFilter();
    TSaveDialogVo *D = SaveDialogStart(Tr("<$Save$>") + QStringLiteral(": ") + Tr("<$image$>"), List);
    if (!D)
        return false;
    D->SetCanRename(false);
    // The name alone: a folder kept from an earlier save would hide PathToImages.
    const QString Name = QFileInfo(D->FileName().trimmed()).fileName();
    D->SetFileName(Name.isEmpty() ? QStringLiteral("image") : Name);
    D->SetFilterIndex(ImgFileFilterIndexes[0] > 1 ? ImgFileFilterIndexes[0] : 2);
    const TOpenOptions Options = D->Options();
    // The name in the dialog only stands for a folder and an extension, and nothing is written
    // under it here, so a question about replacing that file would mislead.
    D->SetOptions(Options & ~ofOverwritePrompt);
    const bool Confirmed = D->Execute();
    // The prompt comes back for the next save, whatever the answer.
    D->SetOptions(D->Options() | ofOverwritePrompt);
    if (!Confirmed) {
        SaveDialogEnd(D);
        return false;
    }
    KeepFolder(D->FileName());
    ImgFileFilterIndexes[0] = D->FilterIndex();
    Quality = D->JpgQuality();
    SaveDialogEnd(D);
    // KeepFolder has just set this path, so the folder comes back with its closing slash and a
    // name can be appended directly.
    Folder = FileDlgPathToImages;
    Ext = QFileInfo(D->FileName()).suffix().toUpper();
    Filter = D->FilterIndex();
    return true;
}

// Returns the chosen name, or an empty one when there is no dialog or the user cancels. The series
// itself is left to the caller, who finds the scale and microscope choices in the buffer.
QString ImgFileSeriesDialog(PImgBuffer Buff, const QString &FileName)
{
    TSaveDialogVo *D = SaveDialogStart(Tr("<$Save$>"), Tr("<$TIFF-Series$> (*.tif)|*.TIF"));
    if (!D)
        return QString();
    const bool BurnTools = D->IsBurningTools();
    D->SetFileName(FileName.trimmed());
    EnableBox(D, &TFramePreview::chbxBurnScale, true);
    EnableBox(D, &TFramePreview::chkBurnMicroscopeInfo, true);
    D->SetIsBurningScale(ImgBuffGetBurnScale(Buff));
    D->SetIsBurningMicroscopeInfo(ImgBuffGetBurnMicInfo(Buff));
    D->SetIsBurningTools(BurnTools);
    QString Name;
    if (D->Execute()) {
        Name = D->FileName();
        KeepFolder(Name);
        // The tools choice is not stored in the buffer; it stays in the dialog, where
        // ImgFileExport picks it up as its starting value.
        ImgBuffSetBurnScale(Buff, D->IsBurningScale());
        ImgBuffSetBurnMicInfo(Buff, D->IsBurningMicroscopeInfo());
    }
    SaveDialogEnd(D);
    return Name;
}
