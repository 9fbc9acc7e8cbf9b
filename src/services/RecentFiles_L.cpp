/*
 * Turns numbered registry values into menu items and keeps the numbering in order when a file is
 * added, chosen or removed. Binding a menu creates a fixed row of hidden items, the placeholder at
 * 0 and entry k at position k; a refresh then changes only captions and visibility. A click reads
 * the path again, passes it to the callback and usually ends in BringToUp, which renumbers the
 * values and has the monitor refresh the submenus. All operations of a list share one key object,
 * so a method closes it before calling another that opens it.
 */
#include "services/RecentFiles_L.h"

#include "services/LanguageTranslator_L.h"

#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

tRegRecentMonitor *RegRecentMonitor = nullptr;

QString RecentReducePath(const QString &Path)
{
    QString S = Path;
    // Only the pair right after a colon shrinks: C:\\Data\\a.txt becomes C:\Data\\a.txt. Adding
    // and deleting both reduce the path first, since they look for it by exact comparison.
    return S.replace(QStringLiteral(":\\\\"), QStringLiteral(":\\"));
}

QString RecentItemCaption(int k, const QString &Path)
{
    QString Shown = Path;
    // A single "&" would mark a shortcut letter and vanish from the menu. Entry 2 with
    // C:\R&D\a.txt is captioned 2.C:\R&&D\a.txt.
    Shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QString::number(k) + QLatin1Char('.') + Shown;
}

// ---------------------------------------------------------------------------
// tRegRecentMonitor

void tRegRecentMonitor::AddRecList(tRecentFilesList *Value) { FRegList.emplace_back(Value->RegKey(), Value); }

void tRegRecentMonitor::DelRecList(tRecentFilesList *Value)
{
    for (auto It = FRegList.begin(); It != FRegList.end(); ++It)
        if (It->second == Value) {
            // Erasing invalidates the iterator, so the search has to end here.
            FRegList.erase(It);
            return;
        }
}

void tRegRecentMonitor::ForceUpdateMenus(const QString &idConfig)
{
    // The refresh calls each list's ResolvePath, which must not create or destroy a list, because
    // that would change the vector being walked.
    for (const auto &[Key, List] : FRegList)
        if (Key.compare(idConfig, Qt::CaseInsensitive) == 0)
            List->UpdateMenuRecent();
}

// ---------------------------------------------------------------------------
// tRecentFilesList

tRecentFilesList::tRecentFilesList(const QString &ProgKey, const QString &RegSubKey, int maxMenuLength)
    : FRegKey(ProgKey + QStringLiteral("\\RecentFiles\\") + RegSubKey), FMaxMenuLen(std::max(maxMenuLength, 1))
{
    if (!RegRecentMonitor)
        RegRecentMonitor = new tRegRecentMonitor();
    RegRecentMonitor->AddRecList(this);
}

tRecentFilesList::~tRecentFilesList()
{
    // The pointer is null when the menu was destroyed before the list.
    if (FMenuRecent)
        FMenuRecent->clear();
    FMenuRecent = nullptr;
    FPopUpMenuRecent = nullptr;
    OnSelectFile = nullptr;
    RegRecentMonitor->DelRecList(this);
    if (RegRecentMonitor->Count() == 0) {
        delete RegRecentMonitor;
        RegRecentMonitor = nullptr;
    }
}

bool tRecentFilesList::OpenKey() { return FReg.Open(FRegKey, true); }

int tRecentFilesList::Count()
{
    if (!FReg.Open(FRegKey, false))
        return 0;
    const int N = int(FReg.GetValueNames().size());
    FReg.Close();
    return N;
}

void tRecentFilesList::BindMenu(QPointer<QMenu> &Slot, QMenu *Menu, bool Popup)
{
    // Binding the same menu again keeps its items, and the loop below then finds nothing to add.
    // With a length of 10 the loop stops at 11 actions. A new menu has to come in empty, because
    // actions already in it count as items and would shift the entries.
    if (Slot && Slot != Menu)
        Slot->clear();
    Slot = Menu;
    if (!Menu)
        return;
    while (Menu->actions().size() < FMaxMenuLen + 1) {
        const int k = int(Menu->actions().size());
        QAction *A = Menu->addAction(QString());
        A->setData(k);
        A->setVisible(false);
        if (k == 0) {
            A->setText(LngTranslate(QStringLiteral("<$<empty>$>")));
            A->setEnabled(false);
        } else {
            // The click holds the position, not the path, so it opens whatever entry has that
            // number at the time.
            QObject::connect(A, &QAction::triggered, &FGuard, [this, k, Popup] { ItemClick(k, Popup); });
        }
    }
}

QMenu *tRecentFilesList::RecentMenu() const { return FMenuRecent; }

QMenu *tRecentFilesList::RecentPopupMenu() const { return FPopUpMenuRecent; }

void tRecentFilesList::SetRecentMenu(QMenu *Menu)
{
    BindMenu(FMenuRecent, Menu, false);
    UpdateMenuRecent();
}

void tRecentFilesList::SetRecentPopupMenu(QMenu *Menu)
{
    BindMenu(FPopUpMenuRecent, Menu, true);
    UpdatePopupMenuRecent();
}

// Leaves the items as they are when the key cannot be opened. A missing value or file hides its
// item without renumbering the others: if only the file of entry 2 is gone, the menu shows 1 and
// 3.
void tRecentFilesList::UpdateItems(QMenu *Menu)
{
    if (!Menu || !OpenKey())
        return;
    const QList<QAction *> Items = Menu->actions();
    bool AnyShown = false;
    for (int k = 1; k <= FMaxMenuLen && k < Items.size(); ++k) {
        QString Path;
        bool Shown = FReg.ReadString(QString::number(k), Path);
        if (Shown) {
            Path = RecentReducePath(Path);
            // The resolved name serves the existence test only; the caption shows the entry
            // itself.
            Shown = QFileInfo::exists(ResolvePath ? ResolvePath(Path) : Path);
        }
        if (Shown)
            Items[k]->setText(RecentItemCaption(k, Path));
        Items[k]->setVisible(Shown);
        AnyShown = AnyShown || Shown;
    }
    FReg.Close();
    if (!Items.isEmpty())
        Items[0]->setVisible(!AnyShown);
}

void tRecentFilesList::UpdateMenuRecent() { UpdateItems(FMenuRecent); }

void tRecentFilesList::UpdatePopupMenuRecent() { UpdateItems(FPopUpMenuRecent); }

QString tRecentFilesList::GetRecentFile(int Index)
{
    QString Path;
    if (FReg.Open(FRegKey, false)) {
        FReg.ReadString(QString::number(Index), Path);
        FReg.Close();
    }
    return Path;
}

void tRecentFilesList::AddRecentFile(const QString &fileName)
{
    const QString Path = RecentReducePath(fileName);
    if (Path.isEmpty() || !OpenKey())
        return;
    // Exact compare: names that differ in case are different files here.
    for (int k = 1; k <= FMaxMenuLen; ++k) {
        QString Stored;
        if (FReg.ReadString(QString::number(k), Stored) && Stored == Path) {
            // BringToUp opens the same key object, so it is closed first.
            FReg.Close();
            BringToUp(k);
            return;
        }
    }
    // The first free name, so that a gap in the names never overwrites an entry.
    int Free = 1;
    // In a full list of ten this gives 11, and BringToUp(11) then drops value 10 and moves 9 to 1
    // up by one. With the values 1, 2 and 4 it gives 3, and 4 stays where it is.
    while (FReg.ValueExists(QString::number(Free)))
        ++Free;
    FReg.WriteString(QString::number(Free), Path);
    FReg.Close();
    BringToUp(Free);
}

// The entry is taken out, those before it move up by one, and it returns as 1. For index 3: 3 is
// deleted, 2 becomes 3, 1 becomes 2. An index without a value changes nothing, but the menus are
// still refreshed.
void tRecentFilesList::BringToUp(int Index)
{
    const QString Name = QString::number(Index);
    QString Path;
    if (OpenKey() && FReg.ReadString(Name, Path)) {
        FReg.DeleteValue(Name);
        // Runs downwards so that each target name has just been freed; upwards, 1 would meet a 2
        // that is still in use.
        for (int k = Index - 1; k >= 1; --k) {
            const QString From = QString::number(k);
            if (!FReg.ValueExists(From))
                continue;
            if (k + 1 > FMaxMenuLen)
                FReg.DeleteValue(From);
            else
                FReg.RenameValue(From, QString::number(k + 1));
        }
        FReg.WriteString(QStringLiteral("1"), Path);
    }
    FReg.Close();
    RegRecentMonitor->ForceUpdateMenus(FRegKey);
}

void tRecentFilesList::DelRecentFile(const QString &fileName)
{
    const QString Path = RecentReducePath(fileName);
    for (int k = 1; k <= FMaxMenuLen; ++k)
        if (GetRecentFile(k) == Path) {
            DelRecentFile(k);
            return;
        }
}

void tRecentFilesList::DelRecentFile(int Index)
{
    if (OpenKey() && FReg.DeleteValue(QString::number(Index))) {
        // Runs upwards, as each move frees the name for the next: after deleting 3, 4 becomes 3,
        // then 5 becomes 4. If nothing was deleted, nothing may move.
        for (int k = Index + 1; k <= FMaxMenuLen; ++k)
            FReg.RenameValue(QString::number(k), QString::number(k - 1));
    }
    FReg.Close();
    RegRecentMonitor->ForceUpdateMenus(FRegKey);
}

QAction *tRecentFilesList::GetRecentMenuItem(int Index) const
{
    if (!FMenuRecent || Index < 0 || Index >= FMenuRecent->actions().size())
        return nullptr;
    return FMenuRecent->actions()[Index];
}

void tRecentFilesList::ItemClick(int k, bool FromPopup)
{
    const QString Path = GetRecentFile(k);
    if (Path.isEmpty())
        return;
    bool moveMenuUp = true;
    // A popup click falls back to the general handler when it has none of its own. Without any
    // handler the entry still goes to the top. A handler that reorders the list itself has to
    // clear moveMenuUp, because k is used again below.
    if (const tOnSelectFile &F = FromPopup && OnSelectPopupFile ? OnSelectPopupFile : OnSelectFile)
        F(Path, moveMenuUp);
    if (moveMenuUp)
        BringToUp(k);
}
