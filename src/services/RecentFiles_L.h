#pragma once
// Lists of the files opened last, kept in the user's registry below
// <program key>\RecentFiles\<list> as values "1" (newest) to "10", and shown
// as numbered items of a submenu or a popup menu. Several lists may share a
// key; after every change the submenus of all lists of that key are
// refreshed. The registry is read at every operation: a list holds no copy.
#include "platform/Registry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;

// moveMenuUp comes in true; left true, the entry becomes the newest.
using tOnSelectFile = std::function<void(const QString &recentFile, bool &moveMenuUp)>;

// A path as stored: every drive colon followed by two backslashes loses one.
QString RecentReducePath(const QString &Path);
// The caption of shown entry k: "k.path", with "&" doubled so that it shows.
QString RecentItemCaption(int k, const QString &Path);

class tRecentFilesList {
public:
    // ProgKey is the program's registry key (ProgRegKey); RegSubKey one of
    // "Main", "ImgGallery", "Database". Touches neither registry nor menu.
    tRecentFilesList(const QString &ProgKey, const QString &RegSubKey, int maxMenuLength = 10);
    ~tRecentFilesList();
    tRecentFilesList(const tRecentFilesList &) = delete;
    tRecentFilesList &operator=(const tRecentFilesList &) = delete;

    const QString &RegKey() const { return FRegKey; }
    int MaxMenuLen() const { return FMaxMenuLen; }
    // The number of values in the list's key; 0 when it cannot be opened.
    int Count();

    QMenu *RecentMenu() const;
    // Deletes the items of the menu bound before, gives the new one the
    // placeholder and the entry items, then refreshes it.
    void SetRecentMenu(QMenu *Menu);
    QMenu *RecentPopupMenu() const;
    void SetRecentPopupMenu(QMenu *Menu);

    tOnSelectFile OnSelectFile;
    // For entries of the popup menu when set (its owner opens them itself).
    tOnSelectFile OnSelectPopupFile;
    // The file an entry names, for the shown test; the entry itself when unset.
    std::function<QString(const QString &Entry)> ResolvePath;

    // Shows the entries whose files exist; the "<empty>" placeholder when none.
    void UpdateMenuRecent();
    void UpdatePopupMenuRecent();

    // The stored path of entry Index unchanged; empty when there is none.
    QString GetRecentFile(int Index);
    // A path already listed (exact compare) goes to the top; a new one is
    // written under the first free name and brought to the top, which drops
    // the oldest entry of a full list.
    void AddRecentFile(const QString &fileName);
    void BringToUp(int Index);
    void DelRecentFile(const QString &fileName);
    void DelRecentFile(int Index);
    // Item Index of the bound submenu; null without one or outside its items.
    QAction *GetRecentMenuItem(int Index) const;
    // What a click on entry item k does (of the popup menu with FromPopup).
    void ItemClick(int k, bool FromPopup = false);

private:
    void BindMenu(QPointer<QMenu> &Slot, QMenu *Menu, bool Popup);
    void UpdateItems(QMenu *Menu);
    bool OpenKey();

    TPlatRegKey FReg;
    QString FRegKey;
    QPointer<QMenu> FMenuRecent;
    QPointer<QMenu> FPopUpMenuRecent;
    int FMaxMenuLen;
    // Context of the items' click connections: they end with the list.
    QObject FGuard;
};

// Pairs every living list with its key; one program-wide instance exists
// while any list does.
class tRegRecentMonitor {
public:
    void AddRecList(tRecentFilesList *Value);
    void DelRecList(tRecentFilesList *Value);
    // Refreshes the submenus of every list whose key equals idConfig,
    // without regard to case; popup menus are refreshed when they pop up.
    void ForceUpdateMenus(const QString &idConfig);
    int Count() const { return int(FRegList.size()); }

private:
    std::vector<std::pair<QString, tRecentFilesList *>> FRegList;
};

extern tRegRecentMonitor *RegRecentMonitor;
