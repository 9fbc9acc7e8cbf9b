#pragma once
// Gallery files (".glr"): an XML list of image files with their folders,
// names and comments, followed by the folders with their comments. The
// parse gives plain records and needs no window; the gallery is filled from
// them afterwards, so a file that fails to parse changes nothing.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class tTreeGallery;

struct TGlrFileEntry {
    QString Path; // as stored: full, or relative to the gallery file's folder
    QString TreePath;
    QString Comment;
    QString ImageName;
};
struct TGlrFolderEntry {
    QString Path;
    QString Comment;
};
struct TGlrFileRecords {
    bool HasShowExt = false; // "ShowExtension" was present and readable
    bool ShowExt = false;
    std::vector<TGlrFileEntry> Files;
    std::vector<TGlrFolderEntry> Folders;
};

// Reads the first "FileList" below the document element. False for text
// that is not well-formed or nests too deeply; Error names the position.
bool GalleryParseFile(const QByteArray &Data, TGlrFileRecords &Recs, QString *Error = nullptr);
// The document of a gallery, UTF-8. With Relative each path that can be is
// stored relative to the folder of FileName.
QByteArray GalleryFileText(const tTreeGallery &G, bool ShowExt, const QString &FileName, bool Relative);
// An exported gallery: "Number" only, each "File" with its folder and the
// path of its copy (Copies, in entry order) relative to FileName; the folders
// as in a gallery file.
QByteArray GalleryExportText(const tTreeGallery &G, const QStringList &Copies, const QString &FileName);

// A path with neither a root ("/"), a drive ("E:") nor a share ("\\srv\s").
bool GalleryPathIsRelative(const QString &Path);
// Path relative to the folder of GalleryFileName ("/" between folders);
// a path with a drive or share, or one already relative, stays as it is.
QString GalleryRelativePath(const QString &GalleryFileName, const QString &Path);
// The full path of a stored path. A relative one written with "\" is tried
// with "/" when it names no file as written. The current folder is kept.
QString GalleryExpandPath(const QString &GalleryFileName, const QString &Path);

// Adds the records to G: folders, then files (an image whose file is gone
// is kept and marked missing, so that saving writes it back). Flat puts
// every file into TargetFolder and adds no folders. True when a stored path
// was relative.
bool GalleryFillFromRecords(tTreeGallery &G, const TGlrFileRecords &R, const QString &GalleryFileName, bool Flat,
                            const QString &TargetFolder = QString());
