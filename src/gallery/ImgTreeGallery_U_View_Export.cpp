// A gallery exported with copies of its images beside it.
#include "gallery/ImgTreeGallery_U.h"

#include "core/File_L.h"
#include "core/ProgOptions_H.h"
#include "gallery/ImgTreeGalleryFile_L.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace {

// The highest numbered folder tried for one image whose name is taken.
constexpr int32_t GlrExportMaxFolder = 1000000;

// The folder is made first so that the dialog can open in it. Folder and Name are joined as they
// are, so Folder must end with "/". A dismissed dialog gives an empty string.
QString GlrDefaultAskExport(const QString &Folder, const QString &Name)
{
    QDir().mkpath(Folder);
    return QFileDialog::getSaveFileName(nullptr, LngTranslate(QStringLiteral("<$Export gallery with images to...$>")),
                                        Folder + Name,
                                        LngTranslate(QStringLiteral("<$File Gallery$>")) + QStringLiteral(" (*.glr)"));
}

// A folder of the gallery as folders on the disk; a name that would lead
// out of the export's folder is made harmless.
QString GlrExportSubFolder(const QString &TreePath)
{
    QStringList Parts;
    for (QString P : GallerySplitTreePath(TreePath)) {
        P.replace(u'/', u'_');
        // Parts named "a/b" and ".." give "a_b/_/". The closing slash lets the caller append a
        // file name directly; the top of the gallery gives an empty string.
        if (P == QLatin1String(".") || P == QLatin1String(".."))
            P = QStringLiteral("_");
        Parts << P;
    }
    return Parts.isEmpty() ? QString() : Parts.join(u'/') + u'/';
}

// Copies Source to Target through a ".part" file renamed when whole: a
// broken copy never stands under the image's name.
bool GlrCopyWhole(const QString &Source, const QString &Target)
{
    const QString Part = Target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a ".part" left by a broken run would block this one.
    QFile::remove(Part);
    if (!QFile::copy(Source, Part))
        return false;
    // QFile::rename does not overwrite either: Target must be a free name, which the caller looks
    // for first.
    if (!QFile::rename(Part, Target)) {
        QFile::remove(Part);
        return false;
    }
    return true;
}

} // namespace

std::function<QString(const QString &Folder, const QString &Name)> GalleryAskExportNameHook = GlrDefaultAskExport;

// Copies the images first and writes the gallery file last, so a failed copy leaves no new gallery
// file naming images that are not there. An empty FileName means the gallery's own name. The first
// failure ends the loop with a message.
bool GalleryExportFile(int32_t Number, int32_t Kind, const QString &FileName, bool KeepFolders)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    const QString Name = FileName.isEmpty() ? M->FileName() : FileName;
    // The images' folder is derived from this path, so a relative name is refused.
    if (Name.isEmpty() || !QFileInfo(Name).isAbsolute())
        return false;
    const tTreeGallery &G = *M->TreeGallery();
    // For "/x/g.glr" the images go to "/x/Images/", or with KeepFolders to "/x/" followed by the
    // gallery's folders.
    QString Base = QFileInfo(Name).absolutePath() + u'/';
    if (!KeepFolders)
        Base += QStringLiteral("Images/");
    const auto CopyError = [](const QString &From, const QString &To) {
        MsgError({LngTranslateFmt(QStringLiteral("<$Error while copy files: from \"%s\" to \"%s\"$>"), {From, To})});
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty gallery copies nothing and needs no folder.
    bool Ok = G.Count() == 0 || QDir().mkpath(Base);
    if (!Ok)
        CopyError(QString(), Base);
    // Source -> its copy: an image in several folders is copied once.
    QHash<QString, QString> Copied;
    QStringList Copies;
    for (int32_t I = 0; Ok && I < G.Count(); ++I) {
        const tGalleryItem *It = G.Item(I);
        const QString Source = It->FileName;
        const QString Leaf = QFileInfo(Source).fileName();
        const QString Sub = KeepFolders ? GlrExportSubFolder(It->TreePath()) : QString();
        QString Target = Copied.value(Source);
        if (Target.isEmpty()) {
            QDir().mkpath(Base + Sub);
            Target = Base + Sub + Leaf;
            // A taken name keeps its leaf and moves into a numbered folder: "a.jpg", then
            // "1/a.jpg", then "2/a.jpg". Files from an earlier export are thus not overwritten.
            for (int32_t J = 1; QFileInfo::exists(Target) && J <= GlrExportMaxFolder; ++J) {
                const QString Folder = Base + Sub + QString::number(J) + u'/';
                QDir().mkpath(Folder);
                Target = Folder + Leaf;
            }
            // The target can still exist here only if the numbers ran out; that counts as a failed
            // copy.
            if (QFileInfo::exists(Target) || !GlrCopyWhole(Source, Target)) {
                CopyError(Source, Target);
                Ok = false;
                break;
            }
            Copied.insert(Source, Target);
        }
        Copies << Target;
    }
    if (Ok) {
        QString Why;
        if (!FileSaveAtomic(Name, GalleryExportText(G, Copies, Name), &Why)) {
            MsgError({LngTranslateFmt(QStringLiteral("<$Error while save file \"%s\"$>"), {Name}), Why});
            Ok = false;
        }
    }
    QApplication::restoreOverrideCursor();
    GalleryRefresh(Number, Kind);
    return Ok;
}

bool GalleryAskExport(int32_t Number, int32_t Kind, const QString &)
{
    tGalleryManager *M = nullptr;
    if (!GalleryGetManager(Number, Kind, M))
        return false;
    QString Target = GalleryAskExportNameHook ? GalleryAskExportNameHook(GalleriesFolder(), GalleryGetFileName(Number, Kind))
                                              : QString();
    bool Ok = false;
    if (!Target.isEmpty()) {
        const QFileInfo T(Target);
        // Only the last extension is replaced: "trip.v2.txt" keeps "trip.v2" and gets the
        // gallery's extension.
        Target = T.absolutePath() + u'/' + T.completeBaseName() + QLatin1String(GlrFileExt);
        FileDlgPathToImages = T.absolutePath() + u'/';
        // False puts the images into "Images/" beside the file.
        Ok = GalleryExportFile(Number, Kind, Target, false);
    }
    GalleryRefresh(Number, Kind);
    return Ok;
}
