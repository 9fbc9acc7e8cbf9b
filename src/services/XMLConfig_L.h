#pragma once
// One XML settings document: elements addressed by paths ("Root//Child//Item",
// any run of "/" separating names, names compared exactly), typed values kept
// in attributes or, with an empty attribute name, in the element's own text.
//
// Readers never raise and never fail loudly: they store the caller's default
// first and return false when the element or attribute is missing, the
// attribute is empty, or the text does not convert. Value texts: Booleans
// "true"/"false"; doubles with the locale's decimal separator in attributes
// and with a point in element text (either separator is read); arrays and
// binary blocks as two upper-case hex digits per byte.
//
// The Qt DOM classes are only declared here; code that walks XMLDoc() or uses
// the node overloads includes <QtXml/QDomElement> itself.
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

class QDomDocument;
class QDomElement;
class QIODevice;
class QTreeWidget;
class QTreeWidgetItem;

// "a.xml" -> "a.~xml"; a name without extension gets "~" appended.
QString XMLConfigBackupName(const QString &FileName);
// Where LoadConfig puts a file it read but could not parse: "a.xml.bad".
QString XMLConfigDamagedName(const QString &FileName);

class TXMLConfig {
public:
    TXMLConfig();
    ~TXMLConfig();
    TXMLConfig(const TXMLConfig &) = delete;
    TXMLConfig &operator=(const TXMLConfig &) = delete;

    // The document itself, for callers that walk it directly. Its XML text for
    // files and check values is ToString(), not the DOM's own rendering.
    QDomDocument &XMLDoc() const;
    void SetMakeBackUp(bool Value) { FMakeBackup = Value; }
    void SetProtect(bool Value) { FProtect = Value; }

    // ---- document and file ----
    // A new element BaseRootName becomes the document element, replacing any
    // existing one; false for a name that is not a valid XML name.
    bool NewConfig(const QString &BaseRootName);
    // True when the file itself was loaded. Otherwise the document holds the
    // backup's content when there is a good backup, else nothing. A file that
    // was read but is not well-formed is renamed to XMLConfigDamagedName; a
    // file that could not be read is left alone.
    bool LoadConfig(const QString &stFileName);
    // False (no file written) when there is no document element. The new file
    // is written beside the old one and then replaces it; with MakeBackUp the
    // previous version is kept under the backup name. Throws EPictoraError
    // "Can not save file "<name>"" + CR + the system message on failure, the
    // old file being left as it was.
    bool SaveConfig(const QString &stFileName);
    bool SaveToStream(QIODevice &Stream) const;
    // The encoding is detected from the content; false when it does not parse.
    bool LoadFromToStream(QIODevice &Stream);
    // The document as XML: version-only declaration, one element per line,
    // each level indented by the indentation unit, attributes in name order
    // (so equal documents always give equal texts).
    QString ToString() const;
    bool IsConfigInit() const;
    void SetNodeIdentStr(const QString &stIdent);
    QString GetNodeIdentStr() const { return FNodeIdentStr; }

    // ---- paths ----
    // stRoot += separator + stRootItem; with Validate the result is whether
    // the longer path exists, and stRoot is restored when it does not.
    bool AddRootItem(QString &stRoot, const QString &stRootItem, bool Validate) const;
    void ClearRoot(QString &stRoot) const { stRoot.clear(); }
    // The element at the path, null when any name is missing.
    QDomElement GetNode(const QString &stRoot) const;
    // As GetNode, appending missing elements below the root element (never the
    // root itself); null when a name to create is not a valid XML name.
    QDomElement NewNode(const QString &stRoot);
    bool IsRootExist(const QString &stRoot) const;
    // The element exists, holds no child elements and its own text is not empty.
    bool IsRootDataExist(const QString &stRoot) const;
    // Path of the parent element; empty for the root element or a missing one.
    QString GetParentItem(const QString &stRoot) const;
    // Removes the element and its subtree; false for the root element.
    bool DeleteNode(const QString &stRoot);
    // One entry per child node (text nodes as "#text"), optionally as full paths.
    bool GetSubRoots(const QString &stRoot, TDynStringArr &Arr, bool bFullName) const;
    // -1 when the element is missing.
    int32_t GetAtributeNum(const QString &stRoot) const;
    // Attribute names in the order ToString writes them (by name).
    TDynStringArr GetAtributes(const QString &stRoot) const;
    // Refills TV below tvToNode (the whole tree when null) with the element and
    // its subtree, one item per node named by its node name.
    bool RootInTreeView(const QString &stRoot, QTreeWidget *TV, QTreeWidgetItem *tvToNode) const;

    // ---- typed readers by path: element stRoot [+ "//" + stNode] ----
    // Pointer-sized integers and 32-bit Booleans are read through the int64_t
    // and bool overloads. Byte and Cardinal keep the low bits of the integer read.
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, bool &Val, bool DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, uint8_t &Val, uint8_t DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int32_t &Val, int32_t DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, uint32_t &Val, uint32_t DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int64_t &Val, int64_t DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, float &Val, double DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, double &Val, double DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, QByteArray &Val, const QByteArray &DefVal) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, QString &Val, const QString &DefVal) const;

    // ---- typed readers by node (a null node reads as missing) ----
    bool GetData(const QDomElement &Node, const QString &stAtrb, bool &Val, bool DefVal) const;
    bool GetData(const QDomElement &Node, const QString &stAtrb, int32_t &Val, int32_t DefVal) const;
    bool GetData(const QDomElement &Node, const QString &stAtrb, uint32_t &Val, uint32_t DefVal) const;
    bool GetData(const QDomElement &Node, const QString &stAtrb, int64_t &Val, int64_t DefVal) const;
    bool GetData(const QDomElement &Node, const QString &stAtrb, double &Val, double DefVal) const;
    bool GetData(const QDomElement &Node, const QString &stAtrb, QByteArray &Val, const QByteArray &DefVal) const;
    bool GetData(const QDomElement &Node, const QString &stAtrb, QString &Val, const QString &DefVal) const;

    // ---- arrays (no default): the element bytes as hex, little-endian ----
    // False, the array untouched, for a missing or empty attribute or text that
    // is not hex. A trailing odd digit and a trailing partial element are dropped.
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, TDynDoubleArr &Arr) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, TDynSingleArr &Arr) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, TDynIntegerArr &Arr) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, TDynBooleanArr &Arr) const;
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, TDynPointArr &Arr) const;

    // ---- binary blocks ----
    // pSize comes in as the capacity of pArr (ignored when pArr is null) and
    // goes out as the stored block's size whenever the entry exists. A null
    // pArr asks for the size only (true). Otherwise true when the whole block
    // was decoded into pArr; a block larger than the capacity, an empty one or
    // text that is not hex gives false and leaves pArr untouched.
    bool GetData(const QString &stRoot, const QString &stNode, const QString &stAtrb, void *pArr, int32_t &pSize) const;
    bool GetData(const QDomElement &Node, const QString &stAtrb, void *pArr, int32_t &pSize) const;

    // ---- writers by path ----
    // With AutoCreateRoot missing elements below the root element are created.
    // False when there is no element to write to (no document, another root
    // name), the attribute name is not a valid XML name or the text holds
    // characters XML cannot carry. Setting the text of an element that holds
    // child elements throws EPictoraError.
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, bool Val, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int32_t Val, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, uint32_t Val, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, int64_t Val, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, double Val, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const QByteArray &Val, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const QString &Val, bool AutoCreateRoot);
    // A literal is text (it would otherwise pick the Boolean overload).
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const char *Val, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const TDynDoubleArr &Arr, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const TDynSingleArr &Arr, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const TDynIntegerArr &Arr, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const TDynBooleanArr &Arr, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const TDynPointArr &Arr, bool AutoCreateRoot);
    bool PutData(const QString &stRoot, const QString &stNode, const QString &stAtrb, const void *pArr, int32_t pSize, bool AutoCreateRoot);

    // ---- writers by node: create nothing, false for a null node ----
    bool PutData(const QDomElement &Node, const QString &stAtrb, const QByteArray &Val);
    bool PutData(const QDomElement &Node, const QString &stAtrb, const QString &Val);
    bool PutData(const QDomElement &Node, const QString &stAtrb, const char *Val);
    bool PutData(const QDomElement &Node, const QString &stAtrb, const void *pArr, int32_t pSize);

private:
    QString Path(const QString &stRoot, const QString &stNode) const;
    bool WriteText(const QString &stRoot, const QString &stNode, const QString &stAtrb,
                   const QString &Text, bool AutoCreateRoot);
    bool LoadBytes(const QByteArray &Data);
    void ResetDocument();

    QString FFormatRootStr;  // path separator
    QString FNodeIdentStr;   // indentation unit of the XML text
    std::unique_ptr<QDomDocument> FXMLDoc;
    bool FMakeBackup = false;
    bool FProtect = false; // kept for callers that set it; nothing reads it
};

// ---------------------------------------------------------------------------
// Records through a name-to-field table: each entry names the node a field is
// stored under and the member that holds it. One table, in the order the
// fields are written, serves the reader and the writer, so a stored name is
// written down once.

template <class R, class T>
struct TXMLField {
    const char *Name;
    T R::*Field;
};

// Reads each field from the node Path/<Name>; a missing or unreadable value
// keeps the field as it is. True when every field was read.
template <class R, class T, size_t N>
bool XMLReadFields(const TXMLConfig &Cfg, const QString &Path, R &Rec,
                   const TXMLField<R, T> (&Fields)[N])
{
    bool All = true;
    for (const TXMLField<R, T> &F : Fields) {
        T V{};
        All = Cfg.GetData(Path, QLatin1String(F.Name), QString(), V, Rec.*F.Field) && All;
        Rec.*F.Field = V;
    }
    return All;
}

// Writes each field to the node Path/<Name>, creating what is missing. True
// when every field was written.
template <class R, class T, size_t N>
bool XMLWriteFields(TXMLConfig &Cfg, const QString &Path, const R &Rec,
                    const TXMLField<R, T> (&Fields)[N])
{
    bool All = true;
    for (const TXMLField<R, T> &F : Fields)
        All = Cfg.PutData(Path, QLatin1String(F.Name), QString(), T(Rec.*F.Field), true) && All;
    return All;
}
