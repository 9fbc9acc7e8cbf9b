/*
 * Builds the paths and name tests that gallery code needs before it touches an open gallery: disk
 * locations, recent-list names, accepted file types and the gallery folder for a disk folder. The
 * functions take plain strings and keep no state here apart from a replaceable hook that supplies
 * the recent list. File types come from one dialog filter string, which is split into extensions
 * and then matched against a file's last suffix, so a format added to the filter is also accepted
 * as a file.
 */
#include "gallery/ImgTreeGallery_U.h"

#include "core/Config_H.h"
#include "core/Format_L.h"
#include "files/ImgImport_L.h"
#include "gallery/ImgTreeGallery_L.h"
#include "services/RecentFiles_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

const std::array<const char *, GalleryNumberCount> GalleryWndGUIDs = {
    "{0319FD1C-924E-49E7-A63D-CD71EE760C72}", "{8E0134F2-9C8B-4117-8980-5DAFED5C7509}",
    "{22E4EDA9-7A6B-4070-A325-ADB76A299318}", "{1B35A92B-EF4B-455F-8D6E-EB242D4B5C51}"};

std::function<tRecentFilesList *()> GalleryRecentFilesHook;

QString GalleriesFolder() { return ProgDocFolder + QStringLiteral("Gallery/"); }

QString GalleryLayoutFile(bool AsAtlas, int32_t CfgIndex)
{
    // File numbers start at 1 while configuration indexes start at 0: index 0 gives
    // GlrConfig_1.xml, and a negative index takes the active configuration first.
    const int32_t N = (CfgIndex < 0 ? CfgActInd : CfgIndex) + 1;
    if (AsAtlas)
        return FormatFileNumber(QCoreApplication::applicationDirPath() + QStringLiteral("/Atlas/AtlasConfig_%d.xml"), N);
    return FormatFileNumber(ProgSettingsFolder + QStringLiteral("GlrConfig_%d.xml"), N);
}

void GalleryAddRecent(const QString &FileName)
{
    // An unset hook and a hook returning null both end here, so nothing is recorded until a list
    // exists.
    tRecentFilesList *L = GalleryRecentFilesHook ? GalleryRecentFilesHook() : nullptr;
    if (!L || FileName.isEmpty())
        return;
    // Files of the galleries folder by their names; others keep their folder,
    // or a bare name would look for them there.
    const QFileInfo I(FileName);
    const bool InFolder = I.isAbsolute() && QDir(I.absolutePath()) == QDir(GalleriesFolder());
    L->AddRecentFile(InFolder || !I.isAbsolute() ? I.fileName() : I.absoluteFilePath());
}

// ---- which files a gallery takes ----

namespace {

// The image open list of the gallery: its own entries, then the foreign
// formats.
QString GlrSupportFilter()
{
    // Each entry must end with "|": the pieces alternate between description and masks, also
    // across the join with the import filter, and a missing bar would shift every later pair.
    static const char *const Entries[] = {
        "<$All supported files$> (*.*)|*.*|",
        "<$TIFF files$> (*.tif)|*.TIF;*.TIFF|",
        "<$Image Single$> (*.isg)|*.ISG|",
        "<$File Image Single$> (*.fis)|*.FIS|",
        "<$File Image Integer (16 bit)$>(*.fii)|*.FII|",
        "<$File Image Word (16 bit)$>(*.fiw)|*.FIW|",
        "<$Windows bitmap(*.bmp) as B/W$>|*.BMP|",
        "<$Import from WinSpec$> (*.spe)|*.SPE|",
        "<$Import from CCDView$> (*.psi)|*.PSI|",
    };
    QString F;
    for (const char *E : Entries)
        F += QLatin1String(E);
    return F + ImgImportGetOpenFilter();
}

} // namespace

QStringList GallerySupportedExts()
{
    const QStringList Parts = GlrSupportFilter().split(u'|');
    QStringList R;
    // Description and masks alternate; "*.*" names no format.
    for (qsizetype I = 1; I < Parts.size(); I += 2)
        for (const QString &Mask : Parts[I].split(u';', Qt::SkipEmptyParts)) {
            const QString M = Mask.trimmed();
            if (!M.startsWith(QLatin1String("*.")))
                continue;
            const QString Ext = M.mid(2).toUpper();
            // The masks "*.TIF;*.TIFF" give TIF and TIFF. A repeated extension is kept once, at
            // its first place.
            if (!Ext.isEmpty() && !Ext.contains(u'*') && !Ext.contains(u'?') && !Ext.contains(u'.') &&
                !R.contains(Ext))
                R.append(Ext);
        }
    return R;
}

bool GalleryIsSupportedFile(const QString &FileName)
{
    const QString Name = QFileInfo(FileName).fileName();
    const qsizetype Dot = Name.lastIndexOf(u'.');
    // Refuses names without a dot, with only a leading one (".tif") or with nothing after the last
    // one ("scan.").
    if (Dot <= 0 || Dot == Name.size() - 1)
        return false;
    return GallerySupportedExts().contains(Name.mid(Dot + 1).toUpper());
}

// With Folder "C:/Pics/Set" and Dir "C:/Pics/Set/A", NameTaken gives "A", otherwise "Set\A";
// Prefix "P" turns the latter into "P\Set\A".
QString GalleryFolderTreePath(const QString &Folder, const QString &Dir, bool NameTaken, const QString &Prefix)
{
    const QString F = QDir::cleanPath(Folder);
    const QString D = QDir::cleanPath(Dir);
    QString Rel;
    // Cuts only at the start, so the same text deeper in the path survives; a Dir that does not
    // begin with Lead comes back whole.
    const auto CutLeading = [&](const QString &Lead) {
        return D.startsWith(Lead) ? D.mid(Lead.size()) : D;
    };
    // The folder itself needs its own case: a cleaned path has no trailing slash, so it would not
    // match the lead below and would stay whole.
    if (NameTaken && D.compare(F, Qt::CaseInsensitive) == 0)
        Rel.clear();
    else if (NameTaken)
        Rel = CutLeading(F.endsWith(u'/') ? F : F + u'/');
    else {
        const QString Parent = QFileInfo(F).path();
        Rel = CutLeading(Parent.endsWith(u'/') ? Parent : Parent + u'/');
    }
    Rel = GalleryNormTreePath(Rel.replace(u'/', u'\\'));
    if (Prefix.isEmpty())
        return Rel;
    return Rel.isEmpty() ? GalleryNormTreePath(Prefix) : GalleryNormTreePath(Prefix + u'\\' + Rel);
}

bool GalleryNameIsFileName(const QString &Name)
{
    // A name of blanks alone counts as empty, and a zero character is refused because C-string
    // file calls would end the name there.
    return !Name.trimmed().isEmpty() && !Name.contains(u'/') && !Name.contains(QChar(0)) &&
           Name != QLatin1String(".") && Name != QLatin1String("..");
}
