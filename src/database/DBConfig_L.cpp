/*
 * Moves the database window's settings between global variables and an XML document. Loading
 * copies readable values into the variables section by section and tells the window, if there is
 * one, to take them over. Saving builds a new document from the variables and the window's live
 * layout or, without a window, patches two values in the existing file. The sort order also has a
 * path of its own, which rewrites just that section and runs before a load can overwrite the
 * variables.
 */
#include "database/DBConfig_L.h"

#include "core/Errors_L.h"
#include "database/DBSettings_L.h"
#include "database/DataBaseCfg_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>


IDbConfigWindow *DBConfigWindow = nullptr;
std::function<void()> DBShowFormHook;
QString DBConfigFile;

namespace {

const QString DbRoot = QStringLiteral("Database");
// Sizes beyond this come from a damaged file; they keep what they were.
constexpr int32_t DbMaxSize = 100000;

QString DbBoolText(bool V)
{
    return V ? QStringLiteral("true") : QStringLiteral("false");
}

QString DirectionText(bool Ascending)
{
    return Ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
}

// False when the file cannot be opened or loaded, or when its root is not exactly "Database";
// unlike ChildAnyCase, this comparison heeds case.
bool LoadDocument(TXMLConfig &Cfg, const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly) || !Cfg.LoadFromToStream(F))
        return false;
    return Cfg.XMLDoc().documentElement().tagName() == DbRoot;
}

// The first child element named Name, in any case.
QDomElement ChildAnyCase(const QDomElement &E, const QString &Name)
{
    for (QDomElement C = E.firstChildElement(); !C.isNull(); C = C.nextSiblingElement())
        if (C.tagName().compare(Name, Qt::CaseInsensitive) == 0)
            return C;
    return {};
}

// QDomElement is a handle to a shared node, so the by-value Parent still changes the caller's
// document.
QDomElement FindOrAdd(QDomElement Parent, const QString &Name)
{
    QDomElement E = Parent.firstChildElement(Name);
    if (E.isNull())
        E = Parent.appendChild(Parent.ownerDocument().createElement(Name)).toElement();
    return E;
}

QDomElement AddChild(QDomElement Parent, const QString &Name)
{
    return Parent.appendChild(Parent.ownerDocument().createElement(Name)).toElement();
}

// Attribute or, with an empty name, own text; unreadable values keep Val.
void ReadBool(const TXMLConfig &Cfg, const QDomElement &E, const QString &Attr, bool &Val)
{
    bool V = Val;
    if (Cfg.GetData(E, Attr, V, Val))
        Val = V;
}

void ReadInt(const TXMLConfig &Cfg, const QDomElement &E, const QString &Attr, int32_t &Val, int32_t Lo, int32_t Hi)
{
    int32_t V = Val;
    // A number outside Lo..Hi is treated like an unreadable one: with 0..2, a stored 5 leaves Val
    // alone.
    if (Cfg.GetData(E, Attr, V, Val) && V >= Lo && V <= Hi)
        Val = V;
}

void ReadSize(const TXMLConfig &Cfg, const QDomElement &E, const QString &Attr, int32_t &Val)
{
    // -1 has to pass because DBLoadConfig treats it as not set; 100001 is dropped.
    ReadInt(Cfg, E, Attr, Val, -1, DbMaxSize);
}

void SetText(TXMLConfig &Cfg, QDomElement E, const QString &Text)
{
    Cfg.PutData(E, QString(), Text);
}

void ReadSorting(const TXMLConfig &Cfg, const QDomElement &Sorting)
{
    for (QDomElement C = Sorting.firstChildElement(); !C.isNull(); C = C.nextSiblingElement()) {
        QString Text;
        if (!Cfg.GetData(C, QString(), Text, QString()))
            continue;
        // Only the exact text ASC sorts upwards; another Direction value means descending, and a
        // missing attribute keeps the current direction.
        const bool HasDir = C.hasAttribute(QStringLiteral("Direction"));
        const bool Asc = C.attribute(QStringLiteral("Direction")) == QLatin1String("ASC");
        if (C.tagName().compare(QLatin1String("Folders"), Qt::CaseInsensitive) == 0) {
            if (HasDir)
                FolderSortAscending = Asc;
            FolderSortField = Text;
        } else if (C.tagName().compare(QLatin1String("Files"), Qt::CaseInsensitive) == 0) {
            // A name that is no file field leaves the file sort as it was.
            const int32_t I = FileFieldIndexOf(Text.trimmed());
            if (I < 0)
                continue;
            if (HasDir)
                FileSortAscending = Asc;
            FileSortIndex = I;
        }
    }
}

void ReadView(const TXMLConfig &Cfg, const QDomElement &View)
{
    // Items without a Name are assigned by position from index 2 on, and named ones do not advance
    // the count. With five fields, three nameless items set indices 2, 3 and 4, and a fourth is
    // ignored.
    size_t Nameless = 2;
    for (QDomElement C = View.firstChildElement(); !C.isNull(); C = C.nextSiblingElement()) {
        if (C.tagName().compare(QLatin1String("Item"), Qt::CaseInsensitive) != 0)
            continue;
        if (C.hasAttribute(QStringLiteral("Name"))) {
            const int32_t I = FileFieldIndexOf(C.attribute(QStringLiteral("Name")));
            if (I >= 0)
                ReadBool(Cfg, C, QString(), FileFields[size_t(I)].Checked);
        } else if (Nameless < FileFields.size()) {
            ReadBool(Cfg, C, QString(), FileFields[Nameless++].Checked);
        }
    }
}

void ReadDetails(const TXMLConfig &Cfg, const QDomElement &Details)
{
    const QDomElement Tree = ChildAnyCase(Details, QStringLiteral("Tree"));
    ReadSize(Cfg, Tree, QStringLiteral("Width"), TreeWidth);
    const QDomElement Panel = ChildAnyCase(Details, QStringLiteral("Panel"));
    ReadBool(Cfg, Panel, QStringLiteral("Visible"), PanelVisible);
    ReadSize(Cfg, Panel, QStringLiteral("Height"), PanelHeight);
    const QDomElement List = ChildAnyCase(Details, QStringLiteral("List"));
    ReadSize(Cfg, List, QStringLiteral("Height"), ListHeight);
    ReadBool(Cfg, List, QStringLiteral("Visible"), ListVisible);
    ReadBool(Cfg, ChildAnyCase(Details, QStringLiteral("AttachedDocs")), QStringLiteral("Visible"), AttachedDocsVisible);
}

void WriteSorting(TXMLConfig &Cfg, QDomElement Sorting)
{
    if (!FolderSortField.isEmpty()) {
        QDomElement F = AddChild(Sorting, QStringLiteral("Folders"));
        F.setAttribute(QStringLiteral("Direction"), DirectionText(FolderSortAscending));
        SetText(Cfg, F, FolderSortField);
    }
    // An index outside the list, such as -1 for no file sort, writes nothing. The field's name is
    // stored instead of its index, and ReadSorting looks it up again, so the entry survives a
    // change in the order of FileFields.
    if (FileSortIndex >= 0 && size_t(FileSortIndex) < FileFields.size()) {
        QDomElement F = AddChild(Sorting, QStringLiteral("Files"));
        F.setAttribute(QStringLiteral("Direction"), DirectionText(FileSortAscending));
        SetText(Cfg, F, FileFields[size_t(FileSortIndex)].Name);
    }
}

bool HasSorting()
{
    return !FolderSortField.isEmpty() || FileSortIndex != -1;
}

void WriteWhole(TXMLConfig &Cfg)
{
    // Starts a new document, so nothing of an existing file is carried over. DBConfigWindow must
    // be set, since CurrentState is called below without a test; DBSaveConfig checks it first.
    Cfg.NewConfig(DbRoot);
    QDomElement Root = Cfg.XMLDoc().documentElement();
    QDomElement Backup = AddChild(Root, QStringLiteral("Backup"));
    if (!BackupPath.isEmpty())
        SetText(Cfg, AddChild(Backup, QStringLiteral("Path")), BackupPath);
    SetText(Cfg, AddChild(Backup, QStringLiteral("PromptDays")), QString::number(BackupPromptDays));

    const TDbWindowState S = DBConfigWindow->CurrentState();
    QDomElement Wnd = AddChild(Root, QStringLiteral("Window"));
    Wnd.setAttribute(QStringLiteral("Visible"), DbBoolText(S.Visible));
    Wnd.setAttribute(QStringLiteral("Left"), S.Left);
    Wnd.setAttribute(QStringLiteral("Top"), S.Top);
    Wnd.setAttribute(QStringLiteral("Width"), S.Width);
    Wnd.setAttribute(QStringLiteral("Height"), S.Height);
    QDomElement View = AddChild(Wnd, QStringLiteral("View"));
    for (const TCustomList &F : FileFields) {
        QDomElement Item = AddChild(View, QStringLiteral("Item"));
        // The name lets ReadView find the field again. Without it the items would be counted from
        // index 2, and the state of field 0 would come back in field 2.
        Cfg.PutData(Item, QStringLiteral("Name"), F.Name);
        SetText(Cfg, Item, DbBoolText(F.Checked));
    }
    QDomElement Details = AddChild(Wnd, QStringLiteral("Details"));
    AddChild(Details, QStringLiteral("Tree")).setAttribute(QStringLiteral("Width"), S.TreeWidth);
    QDomElement Panel = AddChild(Details, QStringLiteral("Panel"));
    Panel.setAttribute(QStringLiteral("Visible"), DbBoolText(S.PanelVisible));
    Panel.setAttribute(QStringLiteral("Height"), S.PanelHeight);
    QDomElement List = AddChild(Details, QStringLiteral("List"));
    List.setAttribute(QStringLiteral("Visible"), DbBoolText(S.ListVisible));
    List.setAttribute(QStringLiteral("Height"), S.ListHeight);
    AddChild(Details, QStringLiteral("AttachedDocs")).setAttribute(QStringLiteral("Visible"), DbBoolText(S.AttachedDocsVisible));

    if (HasSorting())
        WriteSorting(Cfg, AddChild(Root, QStringLiteral("Sorting")));
    SetText(Cfg, AddChild(AddChild(Root, QStringLiteral("Files")), QStringLiteral("DefType")),
            QString::number(DefaultSaveType));
}

} // namespace

bool DBLoadConfig(const QString &FileName)
{
    DBConfigFile = FileName;
    // The current sort order goes to the file of the earlier load first, because ReadSorting below
    // may overwrite the variables. If that is the same file and the save succeeds, the order just
    // saved is read back.
    DBSaveSorting();
    TXMLConfig Cfg;
    if (!QFileInfo(FileName).isFile() || !LoadDocument(Cfg, FileName))
        return false;
    const QDomElement Root = Cfg.XMLDoc().documentElement();

    const QDomElement Backup = Root.firstChildElement(QStringLiteral("Backup"));
    Cfg.GetData(Backup.firstChildElement(QStringLiteral("Path")), QString(), BackupPath, BackupPath);
    ReadInt(Cfg, Backup.firstChildElement(QStringLiteral("PromptDays")), QString(), BackupPromptDays, INT32_MIN, INT32_MAX);

    const QDomElement Sorting = Root.firstChildElement(QStringLiteral("Sorting"));
    if (!Sorting.isNull()) {
        ReadSorting(Cfg, Sorting);
        if (DBConfigWindow)
            DBConfigWindow->SortingChanged();
    }

    const QDomElement Files = Root.firstChildElement(QStringLiteral("Files"));
    // If DefType occurs more than once, the last valid one wins. With four type names 0 to 3 are
    // accepted; with none the upper limit is -1 and no number passes.
    for (QDomElement C = Files.firstChildElement(); !C.isNull(); C = C.nextSiblingElement())
        if (C.tagName().compare(QLatin1String("DefType"), Qt::CaseInsensitive) == 0)
            ReadInt(Cfg, C, QString(), DefaultSaveType, 0, int32_t(DefaultSaveTypeNames.size()) - 1);

    const QDomElement Wnd = Root.firstChildElement(QStringLiteral("Window"));
    if (!Wnd.isNull()) {
        bool Visible = false;
        // The hook can create the window and so set DBConfigWindow. It runs before the bounds and
        // view are read, so the tests below see a window made here and hand it the values.
        if (Cfg.GetData(Wnd, QStringLiteral("Visible"), Visible, false) && Visible && DBShowFormHook)
            DBShowFormHook();
        ReadInt(Cfg, Wnd, QStringLiteral("Left"), DBWndLeft, INT32_MIN, INT32_MAX);
        ReadInt(Cfg, Wnd, QStringLiteral("Top"), DBWndTop, INT32_MIN, INT32_MAX);
        ReadSize(Cfg, Wnd, QStringLiteral("Width"), DBWndWidth);
        ReadSize(Cfg, Wnd, QStringLiteral("Height"), DBWndHeight);
        // All four must be known; a single one still at -1 skips the call.
        if (DBWndLeft != -1 && DBWndTop != -1 && DBWndWidth != -1 && DBWndHeight != -1 && DBConfigWindow)
            DBConfigWindow->SetBounds(DBWndLeft, DBWndTop, DBWndWidth, DBWndHeight);
        ReadView(Cfg, Wnd.firstChildElement(QStringLiteral("View")));
        const QDomElement Details = Wnd.firstChildElement(QStringLiteral("Details"));
        if (!Details.isNull()) {
            ReadDetails(Cfg, Details);
            if (DBConfigWindow)
                DBConfigWindow->ApplyViewConfig();
            // Only a file with a Details section is remembered for DBSaveSorting; otherwise the
            // name set earlier stays in force.
            DBConfigFileName = FileName;
        }
    }
    return true;
}

void DBSaveConfig(const QString &FileName)
{
    TXMLConfig Cfg;
    if (DBConfigWindow) {
        WriteWhole(Cfg);
    } else {
        // Without the window only what the Settings dialog edits is written back.
        if (!QFileInfo(FileName).isFile() || !LoadDocument(Cfg, FileName))
            return;
        QDomElement Root = Cfg.XMLDoc().documentElement();
        QDomElement DefType = FindOrAdd(FindOrAdd(Root, QStringLiteral("Files")), QStringLiteral("DefType"));
        QDomElement Days = FindOrAdd(FindOrAdd(Root, QStringLiteral("Backup")), QStringLiteral("PromptDays"));
        // An element with children cannot take a value; it is replaced.
        for (QDomElement *E : {&DefType, &Days})
            if (!E->firstChildElement().isNull()) {
                // The replacement takes the old element's place, without its children or
                // attributes. E points to DefType or Days, so the assignment makes SetText below
                // write to the new node and not to the detached one.
                QDomElement New = Cfg.XMLDoc().createElement(E->tagName());
                E->parentNode().replaceChild(New, *E);
                *E = New;
            }
        SetText(Cfg, DefType, QString::number(DefaultSaveType));
        SetText(Cfg, Days, QString::number(BackupPromptDays));
    }
    Cfg.SaveConfig(FileName);
}

bool DBSaveSorting()
{
    if (!DBConfigWindow || DBConfigFileName.isEmpty() || !QFileInfo(DBConfigFileName).isFile())
        return false;
    // The file is read again and written back with just this section changed, so unsaved changes
    // to other settings do not get in.
    TXMLConfig Cfg;
    if (!LoadDocument(Cfg, DBConfigFileName))
        return false;
    QDomElement Root = Cfg.XMLDoc().documentElement();
    QDomElement Sorting = Root.firstChildElement(QStringLiteral("Sorting"));
    if (HasSorting()) {
        if (Sorting.isNull())
            Sorting = AddChild(Root, QStringLiteral("Sorting"));
        // WriteSorting appends, so the old entries have to go first or each save would add another
        // set. Emptying the element instead of replacing it keeps its place and attributes.
        while (!Sorting.firstChild().isNull())
            Sorting.removeChild(Sorting.firstChild());
        WriteSorting(Cfg, Sorting);
    } else if (!Sorting.isNull()) {
        // With no sort order left, the section is dropped so that the next load does not bring the
        // old one back.
        Root.removeChild(Sorting);
    }
    // Called while the window goes: a settings folder that cannot be written
    // loses the sort order, nothing else.
    try {
        return Cfg.SaveConfig(DBConfigFileName);
    } catch (const EPictoraError &) {
        return false;
    }
}
