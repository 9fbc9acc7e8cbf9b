// The open dialog of the image-open flow.
#include "files/ImgFile_L.h"

#include "core/Format_L.h"
#include "core/ProgOptions_H.h"
#include "files/FileFormat_L.h"
#include "platform/SpecialFolders.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QStringList &ImgFileOpenList() { return FileDlgFiles; }

// The folder kept from the last confirmed open is used while it still exists and is not the
// program's own folder; otherwise the Pictures folder is taken. The choice also becomes the
// process's current directory.
QString ImgFileDlgEnterStartFolder()
{
    const QString Kept = FileDlgPathToImages;
    // Canonical paths are compared, so the program folder is recognised through links and relative
    // spellings too.
    const bool Usable = !Kept.isEmpty() && QFileInfo(Kept).isDir() &&
                        QDir(Kept).canonicalPath() != QDir(PlatProgramFolder()).canonicalPath();
    const QString Folder = Usable ? Kept : PlatGetSpecialFolder(TSpecialFolder::Pictures);
    QDir::setCurrent(Folder);
    return Folder;
}

bool ImgFileOpenAsk(int32_t Index, TImgFileOpenChoice &Choice)
{
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    if (!D)
        return false;
    FileDlgOpenDialog = D;
    const QString Open = LngTranslate(QStringLiteral("<$Open$>"));
    D->SetTitle(Format(QStringLiteral("%s: %s %d"), Open, LngTranslate(QStringLiteral("<$image$>")), Index + 1));
    D->SetInitialDir(ImgFileDlgEnterStartFolder());
    D->SetFileName(QString());
    D->SetFilter(ImgFileOpenFilter());
    // The dialog object is the resource module's, not this function's, so its select handler and
    // options are kept here and put back below.
    const tOnFileDlgSelect FormerSelect = D->OnFileSelect;
    const TOpenOptions FormerOptions = D->Options();
    D->OnFileSelect = ImgFileDlgSelectPreview;
    D->OnFileTypeChange = ImgFileDlgTypeChange;
    D->SetOptions(D->Options() | ofAllowMultiSelect);
    FileDlgSetPreviewKind(FilePreviewImage);
    D->SetFilterIndex(ImgFileFilterIndexes[1]);
    // Emptied before the dialog runs, so after a cancel ImgFileOpenList gives no files from an
    // earlier open.
    FileDlgFiles.clear();
    const bool Confirmed = D->Execute();
    if (Confirmed) {
        Choice.LoadOne = D->IsLoadOneImage();
        Choice.ImageInFile = D->SelImgIndex();
        FileDlgPathToImages = QFileInfo(D->FileName()).absolutePath() + QLatin1Char('/');
        Choice.AsGrey = FileFormats().SelectionReaderAt(D->FilterIndex()) != nullptr;
        FileDlgFiles = D->Files();
    }
    // The filter is remembered after a cancel as well.
    ImgFileFilterIndexes[1] = D->FilterIndex();
    D->SetTitle(Open);
    D->OnFileSelect = FormerSelect;
    D->SetOptions(FormerOptions);
    return Confirmed && !FileDlgFiles.isEmpty();
}
