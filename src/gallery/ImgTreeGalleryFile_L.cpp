#include "gallery/ImgTreeGalleryFile_L.h"

#include "core/XmlDepth_L.h"
#include "gallery/ImgTreeGallery_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <functional>

namespace {

// "E:" or "\\server\share" (also with "/"): a path of another system that
// no folder of ours can be relative to.
bool GlrHasForeignRoot(const QString &Path)
{
    if (Path.size() >= 2 && Path[1] == u':' && Path[0].isLetter())
        return true;
    return Path.size() >= 2 && (Path[0] == u'\\' || Path[0] == u'/') && (Path[1] == u'\\' || Path[1] == u'/');
}

// "true"/"false" in any case, or a number; nullopt-like false in Ok otherwise.
bool GlrBoolValue(QStringView Text, bool &Ok)
{
    Ok = true;
    const QString T = Text.trimmed().toString();
    if (T.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (T.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    const double V = T.toDouble(&Ok);
    return Ok && V != 0;
}

// A file's path as the gallery keeps it: no blanks at either end and no
// separators at the end, cut until neither is left. A path ending in a
// separator would give an item without a name (it names the file before
// it), and "a.tif \" held as "a.tif " lost its blank at the next read.
QString GlrStoredPath(const QString &Text)
{
    QString Path = Text.trimmed();
    while (Path.size() > 1 && (Path.endsWith(u'/') || Path.endsWith(u'\\'))) {
        Path.chop(1);
        Path = Path.trimmed();
    }
    return Path;
}

} // namespace

bool GalleryParseFile(const QByteArray &Data, TGlrFileRecords &Recs, QString *Error)
{
    Recs = TGlrFileRecords();
    QXmlStreamReader X(Data);
    enum { None, InFile, InFolder } Cur = None;
    int32_t Depth = 0;
    bool InList = false;
    bool ListDone = false;
    TGlrFileEntry File;
    TGlrFolderEntry Folder;
    while (!X.atEnd()) {
        switch (X.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++Depth > XmlMaxDepth) {
                X.raiseError(QStringLiteral("elements nested too deeply"));
                break;
            }
            const QXmlStreamAttributes A = X.attributes();
            if (Depth == 2 && !InList && !ListDone && X.name() == QLatin1String("FileList")) {
                InList = true;
                if (A.hasAttribute(QLatin1String("ShowExtension"))) {
                    bool Ok = false;
                    const bool V = GlrBoolValue(A.value(QLatin1String("ShowExtension")), Ok);
                    if (Ok) {
                        Recs.HasShowExt = true;
                        Recs.ShowExt = V;
                    }
                }
            } else if (Depth == 3 && InList && X.name() == QLatin1String("File")) {
                Cur = InFile;
                File = TGlrFileEntry();
                File.TreePath = A.value(QLatin1String("TreePath")).toString();
                File.Comment = A.value(QLatin1String("Comment")).toString();
                File.ImageName = A.value(QLatin1String("ImageName")).toString();
            } else if (Depth == 3 && InList && X.name() == QLatin1String("TreePath")) {
                Cur = InFolder;
                Folder = TGlrFolderEntry();
                Folder.Comment = A.value(QLatin1String("Comment")).toString();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Text of elements inside an entry is not the entry's.
            if (Depth == 3 && Cur == InFile)
                File.Path += X.text();
            else if (Depth == 3 && Cur == InFolder)
                Folder.Path += X.text();
            break;
        case QXmlStreamReader::EndElement:
            if (Depth == 3 && Cur == InFile)
                Recs.Files.push_back(std::move(File));
            else if (Depth == 3 && Cur == InFolder)
                Recs.Folders.push_back(std::move(Folder));
            if (Depth == 3)
                Cur = None;
            if (Depth == 2 && InList) {
                InList = false;
                ListDone = true;
            }
            --Depth;
            break;
        default:
            break;
        }
    }
    if (X.hasError()) {
        if (Error)
            *Error = QStringLiteral("%1 (line %2, column %3)")
                         .arg(X.errorString())
                         .arg(X.lineNumber())
                         .arg(X.columnNumber());
        return false;
    }
    for (TGlrFileEntry &F : Recs.Files)
        F.Path = GlrStoredPath(F.Path);
    // A folder's text is its exact path: a name ending in a blank, trimmed
    // here, came back beside itself as a second folder after a save.
    return true;
}

namespace {

// The document with the gallery's folders; Files writes the "File" elements.
QByteArray GlrDocument(const tTreeGallery &G, const QString *ShowExt,
                       const std::function<void(QXmlStreamWriter &)> &Files)
{
    // Written into a string: on a device the declaration would name an encoding.
    QString Text;
    QXmlStreamWriter W(&Text);
    W.setAutoFormatting(true);
    W.setAutoFormattingIndent(1);
    W.writeStartDocument();
    W.writeStartElement(QStringLiteral("ImageGallery"));
    W.writeStartElement(QStringLiteral("FileList"));
    W.writeAttribute(QStringLiteral("Number"), QString::number(G.Count()));
    if (ShowExt)
        W.writeAttribute(QStringLiteral("ShowExtension"), *ShowExt);
    Files(W);
    for (int32_t i = 0; i < G.TreePathCount(); ++i) {
        const tGalleryTreeItem *T = G.TreeItemAt(i);
        W.writeStartElement(QStringLiteral("TreePath"));
        W.writeAttribute(QStringLiteral("Comment"), T->Comment);
        W.writeCharacters(T->TreePath);
        W.writeEndElement();
    }
    W.writeEndElement();
    W.writeEndElement();
    W.writeEndDocument();
    return Text.toUtf8();
}

} // namespace

QByteArray GalleryFileText(const tTreeGallery &G, bool ShowExt, const QString &FileName, bool Relative)
{
    const QString Ext = ShowExt ? QStringLiteral("true") : QStringLiteral("false");
    return GlrDocument(G, &Ext, [&](QXmlStreamWriter &W) {
        for (int32_t i = 0; i < G.Count(); ++i) {
            const tGalleryItem *It = G.Item(i);
            W.writeStartElement(QStringLiteral("File"));
            W.writeAttribute(QStringLiteral("TreePath"), It->TreePath());
            W.writeAttribute(QStringLiteral("Comment"), It->Comment);
            W.writeAttribute(QStringLiteral("ImageName"), It->NameImg());
            W.writeCharacters(Relative ? GalleryRelativePath(FileName, It->FileName) : It->FileName);
            W.writeEndElement();
        }
    });
}

QByteArray GalleryExportText(const tTreeGallery &G, const QStringList &Copies, const QString &FileName)
{
    return GlrDocument(G, nullptr, [&](QXmlStreamWriter &W) {
        for (int32_t i = 0; i < G.Count() && i < Copies.size(); ++i) {
            W.writeStartElement(QStringLiteral("File"));
            W.writeAttribute(QStringLiteral("TreePath"), G.Item(i)->TreePath());
            W.writeCharacters(GalleryRelativePath(FileName, Copies[i]));
            W.writeEndElement();
        }
    });
}

bool GalleryPathIsRelative(const QString &Path)
{
    return !Path.startsWith(u'/') && !GlrHasForeignRoot(Path);
}

QString GalleryRelativePath(const QString &GalleryFileName, const QString &Path)
{
    if (!Path.startsWith(u'/') || GlrHasForeignRoot(Path) || GalleryFileName.isEmpty())
        return Path;
    const QDir Folder(QFileInfo(GalleryFileName).absolutePath());
    const QString Rel = Folder.relativeFilePath(QDir::cleanPath(Path));
    // The reader cuts blanks at the ends: a name that starts with one keeps
    // it behind "./".
    if (!Rel.isEmpty() && Rel.front().isSpace())
        return QStringLiteral("./") + Rel;
    return Rel;
}

QString GalleryExpandPath(const QString &GalleryFileName, const QString &Path)
{
    if (!GalleryPathIsRelative(Path) || Path.isEmpty())
        return Path;
    const QFileInfo Glr(GalleryFileName);
    const QDir Folder(Glr.absolutePath());
    if (GalleryFileName.isEmpty() || !Folder.exists())
        return Path;
    const QString Full = QDir::cleanPath(Folder.absoluteFilePath(Path));
    if (Path.contains(u'\\') && !QFileInfo(Full).isFile()) {
        QString Slashed = Path;
        Slashed.replace(u'\\', u'/');
        const QString Alt = QDir::cleanPath(Folder.absoluteFilePath(Slashed));
        if (QFileInfo(Alt).isFile())
            return Alt;
    }
    return Full;
}

bool GalleryFillFromRecords(tTreeGallery &G, const TGlrFileRecords &R, const QString &GalleryFileName, bool Flat,
                            const QString &TargetFolder)
{
    if (!Flat)
        for (const TGlrFolderEntry &F : R.Folders) {
            const QString P = GalleryNormTreePath(F.Path);
            if (!G.PathExists(P))
                G.AddNewTreePath(P, F.Comment);
        }
    bool Relative = false;
    for (const TGlrFileEntry &F : R.Files) {
        const QString &Stored = F.Path;
        if (Stored.isEmpty())
            continue;
        if (!Relative && GalleryPathIsRelative(Stored))
            Relative = true;
        // Expanded, a relative path may end in a separator again ("\\" under
        // the gallery's folder): it is cut as on reading, or the next read would.
        const QString Path = GlrStoredPath(GalleryExpandPath(GalleryFileName, Stored));
        if (tGalleryItem *It = G.Add(Path, F.ImageName, Flat ? TargetFolder : F.TreePath)) {
            It->Comment = F.Comment;
            // Only regular files count; the entry stays so that a drive
            // that is offline today does not lose it at the next save.
            It->Missing = !QFileInfo(Path).isFile();
        }
    }
    return Relative;
}
