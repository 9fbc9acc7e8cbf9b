#pragma once
// The program's help. The help is installed as HTML pages beside the program:
// a help file name "Pictora.chm" stands for the folder "Pictora/" whose
// "index.html" is the table of contents; "keywords.txt" and "contexts.txt" in
// it map index keywords and help context ids to pages ("key=page" lines,
// "#" comments). Pages open in the desktop's browser.
//
// THelpSystem stands for the application's help system: it holds the
// application's help file and hands the four kinds of request (contents,
// keyword, topic, context id) to the registered viewer. HelpInstall registers
// TVoHelpViewer with it at start-up. Main thread only.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <cstdint>
#include <functional>
#include <vector>

// Help commands of the help engine.
enum : int32_t {
    HH_DISPLAY_TOPIC = 0,
    HH_DISPLAY_TOC = 1,
    HH_DISPLAY_INDEX = 2,
    HH_HELP_CONTEXT = 15,
    HH_CLOSE_ALL = 18,
};

class THelpSystem;

class TVoHelpViewer {
public:
    TVoHelpViewer() = default;
    TVoHelpViewer(const TVoHelpViewer &) = delete;
    TVoHelpViewer &operator=(const TVoHelpViewer &) = delete;

    QString GetViewerName() const;
    int32_t UnderstandsKeyword(const QString &HelpString) const;
    // The one line "HtmlHelp: " + HelpString.
    QStringList GetHelpStrings(const QString &HelpString) const;
    bool CanShowTableOfContents() const { return true; }
    void ShowTableOfContents();
    // The index at the keyword.
    void ShowHelp(const QString &HelpString);
    void NotifyID(int32_t ViewerID) { FViewerID = ViewerID; }
    void SoftShutDown();
    // From the help system when it ends: lets go of it.
    void ShutDown();
    bool UnderstandsTopic(const QString &) const { return true; }
    void DisplayTopic(const QString &Topic);
    bool UnderstandsContext(int32_t, const QString &) const { return true; }
    void DisplayHelpByContext(int32_t ContextID, const QString &HelpFileName);
    // Name, else the help system's current help file, else the application's
    // help file, looked up in the program's folder ("x.chm" as "x/index.html");
    // empty when it is not there.
    QString HelpFile(const QString &Name) const;
    // The same file whether it is there or not; empty without any name.
    QString HelpFileLookedFor(const QString &Name) const;
    // Tells the user that the help is not installed, naming the file looked
    // for (HelpWarningHook).
    void HelpNotInstalled(const QString &Name) const;
    // Soft shut-down, then leaves the help system.
    void InternalShutDown();

    int32_t ViewerID() const { return FViewerID; }
    THelpSystem *HelpManager() const { return FHelpManager; }
    void SetHelpManager(THelpSystem *Manager) { FHelpManager = Manager; }

private:
    int32_t FViewerID = 0;
    THelpSystem *FHelpManager = nullptr;
};

// Picks the HTML viewer whenever the help system offers a choice.
class TVoHelpSelector {
public:
    explicit TVoHelpSelector(const TVoHelpViewer *Viewer) : FViewer(Viewer) {}
    // The HTML viewer's position among the viewers offered: ViewerID - 1.
    int32_t SelectKeyword(const QStringList &Keywords) const;
    int32_t TableOfContents(const QStringList &Contents) const;

private:
    const TVoHelpViewer *FViewer;
};

class THelpSystem {
public:
    // The application's help file, a name in the program's folder; set by the
    // program block ("Pictora.chm" or its language variant).
    QString HelpFile;

    // Registers Viewer: it gets its id (its position from 1) through NotifyID
    // and this system as its manager.
    void RegisterViewer(TVoHelpViewer *Viewer);
    // Forgets the viewer of that id.
    void Release(int32_t ViewerID);
    void SetSelector(const TVoHelpSelector *Selector) { FSelector = Selector; }
    const TVoHelpSelector *Selector() const { return FSelector; }
    int32_t ViewerCount() const { return int32_t(FViewers.size()); }
    // Tells every viewer that the help system ends.
    void ShutDown();

    // The help file of the request being served, else HelpFile.
    QString CurrentHelpFile() const;

    // The requests of the program; false when no viewer took them.
    bool ShowTableOfContents();
    bool HelpKeyword(const QString &Keyword);
    bool HelpJump(const QString &Topic);
    bool HelpContext(int32_t ContextID, const QString &HelpFileName = {});

private:
    TVoHelpViewer *Pick(bool Contents, const QString &Keyword) const;

    std::vector<TVoHelpViewer *> FViewers;
    const TVoHelpSelector *FSelector = nullptr;
    QString FCurrentHelpFile;
};

// The application's help system.
extern THelpSystem HelpSystem;

// Module state.
extern TVoHelpViewer *HelpViewer;
extern TVoHelpSelector *HelpSelector;
extern const QString HelpViewerName; // "HtmlHelp"
// Whether a help engine was found at start-up.
extern bool HelpEngineLoaded;
// The folder looked in for help; empty: the program's folder. Tests set it.
extern QString HelpProgramFolder;

// The help engine: one command on a help file (Data: the keyword text for
// HH_DISPLAY_INDEX, the context id for HH_HELP_CONTEXT). A topic is given as
// File + "::/" + page. Unknown keywords and ids show the contents. False when
// nothing was opened.
bool HelpHtmlHelp(const QString &File, int32_t Command, const QVariant &Data);

// Opens a page; the default hands it to the desktop (QDesktopServices).
using THelpOpenUrlHook = std::function<bool(const QUrl &Url)>;
extern THelpOpenUrlHook HelpOpenUrlHook;
// Whether the desktop can show help pages; the default looks for its URL
// opener. Tests replace it.
using THelpEngineTest = std::function<bool()>;
extern THelpEngineTest HelpEngineTestHook;
// The warning of a missing help engine; the default shows it in the program's
// message box.
using THelpWarning = std::function<void(const QString &Text, const QString &Caption)>;
extern THelpWarning HelpWarningHook;

// Start of the module: registers the viewer and the selector when a help
// engine is there, else warns once ("Warning!") and help stays unavailable.
bool HelpInstall();
// The warning of a missing help engine (HelpWarningHook).
void HelpWarnNoEngine();
// Help > Help: the table of contents; without a help engine the warning
// of a missing one, so that the command never does nothing.
bool HelpShowContents();
// End of the module: shuts the viewer down and unregisters it.
void HelpUninstall();
