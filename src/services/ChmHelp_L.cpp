/*
 * Turns help requests into addresses of local HTML pages and hands them to the desktop. A request
 * enters through HelpSystem, which chooses a viewer; the viewer finds the start page on disk or
 * warns that it is absent, and HelpHtmlHelp resolves a topic, keyword or context id to a page. The
 * system keeps bare pointers to viewer and selector, while HelpInstall creates and HelpUninstall
 * deletes both, so outside that span this viewer takes no request. Opening pages, testing for an
 * engine and warning go through replaceable hooks.
 */
#include "services/ChmHelp_L.h"

#include "platform/SpecialFolders.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QDesktopServices>

#include <algorithm>

THelpSystem HelpSystem;
TVoHelpViewer *HelpViewer = nullptr;
TVoHelpSelector *HelpSelector = nullptr;
const QString HelpViewerName = QStringLiteral("HtmlHelp");
bool HelpEngineLoaded = false;
QString HelpProgramFolder;

THelpOpenUrlHook HelpOpenUrlHook = [](const QUrl &Url) { return QDesktopServices::openUrl(Url); };
THelpEngineTest HelpEngineTestHook = [] {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
};
THelpWarning HelpWarningHook = [](const QString &Text, const QString &Caption) {
    MsgWarning(QStringList{Text}, Caption);
};

namespace {

const QString kTopicMark = QStringLiteral("::/");

QString ProgramFolder()
{
    if (HelpProgramFolder.isEmpty())
        return PlatProgramFolder();
    // HelpFileLookedFor appends the file name directly, so a folder set without a closing slash
    // gets one: "/opt/p" becomes "/opt/p/".
    return HelpProgramFolder.endsWith(QLatin1Char('/')) ? HelpProgramFolder
                                                        : HelpProgramFolder + QLatin1Char('/');
}

// The page a "key=page" map file of the help gives for Key (case-insensitive).
QString MapLookup(const QString &MapFile, const QString &Key)
{
    QFile F(MapFile);
    if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!F.atEnd()) {
        const QString Line = QString::fromUtf8(F.readLine()).trimmed();
        if (Line.isEmpty() || Line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        // Lines without "=" or with nothing before it are skipped. The first match wins, and an
        // empty page on it counts as no match for the callers, which then show the contents.
        if (Eq > 0 && Line.left(Eq).trimmed().compare(Key, Qt::CaseInsensitive) == 0)
            return Line.mid(Eq + 1).trimmed();
    }
    return {};
}

// A page of the help folder Root as a URL; empty for a page outside it.
QUrl PageUrl(const QString &Root, const QString &Page)
{
    QString Path = Page;
    QString Fragment;
    // The fragment is split off first because fromLocalFile would take "#" as part of the file
    // name: "a.html#top" gives the path "a.html" and the fragment "top".
    const qsizetype Hash = Path.indexOf(QLatin1Char('#'));
    if (Hash >= 0) {
        Fragment = Path.mid(Hash + 1);
        Path.truncate(Hash);
    }
    // cleanPath resolves ".." before the comparison, and the slash after the root excludes sibling
    // folders with the same beginning: from root "/p/Help", "../Help2/a.html" becomes
    // "/p/Help2/a.html", which does not start with "/p/Help/".
    const QString Full = QDir::cleanPath(Root + QLatin1Char('/') + Path);
    if (!Full.startsWith(QDir::cleanPath(Root) + QLatin1Char('/')))
        return {};
    QUrl Url = QUrl::fromLocalFile(Full);
    if (!Fragment.isEmpty())
        Url.setFragment(Fragment);
    return Url;
}

bool Open(const QUrl &Url)
{
    // The empty URL that PageUrl returns for a page outside the root ends here as false, without
    // reaching the hook; an unset hook also gives false.
    return Url.isValid() && !Url.isEmpty() && HelpOpenUrlHook && HelpOpenUrlHook(Url);
}

} // namespace

bool HelpHtmlHelp(const QString &File, int32_t Command, const QVariant &Data)
{
    // Must come before the file test, because SoftShutDown passes an empty file name.
    if (Command == HH_CLOSE_ALL)
        return true; // the pages belong to the desktop's browser
    QString StartPage = File;
    QString Topic;
    // "/p/Help/index.html ::/a.html" splits into the start page "/p/Help/index.html" and the topic
    // "a.html". Trimming drops the space that DisplayTopic puts before the mark, which would
    // otherwise make the file test fail.
    const qsizetype Mark = File.indexOf(kTopicMark);
    if (Mark >= 0) {
        StartPage = File.left(Mark).trimmed();
        Topic = File.mid(Mark + kTopicMark.size());
    }
    const QFileInfo Start(StartPage);
    if (!Start.isFile())
        return false;
    // Topic pages and both map files are looked up relative to the start page's folder.
    const QString Root = Start.absolutePath();
    const QUrl Contents = QUrl::fromLocalFile(Start.absoluteFilePath());
    switch (Command) {
    case HH_DISPLAY_TOC: return Open(Contents);
    case HH_DISPLAY_TOPIC: return Open(Topic.isEmpty() ? Contents : PageUrl(Root, Topic));
    case HH_DISPLAY_INDEX: {
        const QString Page = MapLookup(Root + QStringLiteral("/keywords.txt"), Data.toString().trimmed());
        return Open(Page.isEmpty() ? Contents : PageUrl(Root, Page));
    }
    case HH_HELP_CONTEXT: {
        bool Ok = false;
        // Data that is not a whole number skips the lookup and shows the contents, just as an
        // unknown id does.
        const qlonglong Id = Data.toLongLong(&Ok);
        const QString Page =
            Ok ? MapLookup(Root + QStringLiteral("/contexts.txt"), QString::number(Id)) : QString();
        return Open(Page.isEmpty() ? Contents : PageUrl(Root, Page));
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// TVoHelpViewer

QString TVoHelpViewer::GetViewerName() const { return HelpViewerName; }

int32_t TVoHelpViewer::UnderstandsKeyword(const QString &) const { return 1; }

QStringList TVoHelpViewer::GetHelpStrings(const QString &HelpString) const
{
    return QStringList{HelpViewerName + QStringLiteral(": ") + HelpString};
}

void TVoHelpViewer::ShowTableOfContents()
{
    const QString F = HelpFile(QString());
    if (!F.isEmpty())
        HelpHtmlHelp(F, HH_DISPLAY_TOC, 0);
    else
        HelpNotInstalled(QString());
}

void TVoHelpViewer::ShowHelp(const QString &HelpString)
{
    const QString F = HelpFile(QString());
    if (!F.isEmpty())
        HelpHtmlHelp(F, HH_DISPLAY_INDEX, HelpString);
    else
        HelpNotInstalled(QString());
}

void TVoHelpViewer::HelpNotInstalled(const QString &Name) const
{
    // A help request that shows nothing looks like a program that hangs.
    if (HelpWarningHook)
        HelpWarningHook(LngTranslate(QStringLiteral("<$Help is not installed. Looked for:$>")) + QLatin1Char(' ') +
                            HelpFileLookedFor(Name),
                        QStringLiteral("Warning!"));
}

void TVoHelpViewer::SoftShutDown() { HelpHtmlHelp(QString(), HH_CLOSE_ALL, 0); }

void TVoHelpViewer::ShutDown()
{
    // The viewer does not call Release here, since THelpSystem::ShutDown has already emptied its
    // list; InternalShutDown is the way out while the system is still running.
    SoftShutDown();
    FHelpManager = nullptr;
}

void TVoHelpViewer::DisplayTopic(const QString &Topic)
{
    const QString F = HelpFile(QString());
    if (!F.isEmpty())
        HelpHtmlHelp(F + QStringLiteral(" ::/") + Topic, HH_DISPLAY_TOPIC, 0);
    else
        HelpNotInstalled(QString());
}

void TVoHelpViewer::DisplayHelpByContext(int32_t ContextID, const QString &HelpFileName)
{
    // A missing file is reported even for a negative id; with the file present, a negative id
    // opens nothing.
    const QString F = HelpFile(HelpFileName);
    if (F.isEmpty())
        HelpNotInstalled(HelpFileName);
    else if (ContextID >= 0)
        HelpHtmlHelp(F, HH_HELP_CONTEXT, ContextID);
}

QString TVoHelpViewer::HelpFileLookedFor(const QString &Name) const
{
    // The global HelpSystem is the last resort, so a viewer without a manager can still find and
    // name the application's help file.
    QString F = Name;
    if (F.isEmpty() && FHelpManager)
        F = FHelpManager->CurrentHelpFile();
    if (F.isEmpty())
        F = HelpSystem.HelpFile;
    if (F.isEmpty())
        return {};
    F = ProgramFolder() + F;
    // The compiled help of other platforms is installed here as its pages.
    if (F.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive))
        F = F.left(F.size() - 4) + QStringLiteral("/index.html");
    return F;
}

QString TVoHelpViewer::HelpFile(const QString &Name) const
{
    const QString F = HelpFileLookedFor(Name);
    return !F.isEmpty() && QFileInfo(F).isFile() ? F : QString();
}

void TVoHelpViewer::InternalShutDown()
{
    SoftShutDown();
    if (FHelpManager) {
        FHelpManager->Release(FViewerID);
        FHelpManager = nullptr;
    }
}

// ---------------------------------------------------------------------------

int32_t TVoHelpSelector::SelectKeyword(const QStringList &) const { return FViewer->ViewerID() - 1; }

// Ids start at 1 and offers at 0: the viewer registered first has id 1 and picks offer 0.
int32_t TVoHelpSelector::TableOfContents(const QStringList &) const { return FViewer->ViewerID() - 1; }

// ---------------------------------------------------------------------------
// THelpSystem

void THelpSystem::RegisterViewer(TVoHelpViewer *Viewer)
{
    // A viewer registered again keeps its first id and its place in the list.
    if (!Viewer || std::find(FViewers.begin(), FViewers.end(), Viewer) != FViewers.end())
        return;
    FViewers.push_back(Viewer);
    Viewer->SetHelpManager(this);
    // The id is taken after the push, so the first viewer gets 1, as the selector's subtraction
    // expects.
    Viewer->NotifyID(int32_t(FViewers.size()));
}

void THelpSystem::Release(int32_t ViewerID)
{
    // Only the list entry goes; the viewer object stays with its owner.
    const auto It = std::find_if(FViewers.begin(), FViewers.end(),
                                 [ViewerID](const TVoHelpViewer *V) { return V->ViewerID() == ViewerID; });
    if (It != FViewers.end())
        FViewers.erase(It);
}

void THelpSystem::ShutDown()
{
    // The list is copied and cleared first, so the loop does not depend on FViewers while viewers
    // detach themselves.
    const std::vector<TVoHelpViewer *> Viewers = FViewers;
    FViewers.clear();
    for (TVoHelpViewer *V : Viewers)
        V->ShutDown();
}

QString THelpSystem::CurrentHelpFile() const
{
    return FCurrentHelpFile.isEmpty() ? HelpFile : FCurrentHelpFile;
}

TVoHelpViewer *THelpSystem::Pick(bool Contents, const QString &Keyword) const
{
    std::vector<TVoHelpViewer *> Able;
    QStringList Offers;
    for (TVoHelpViewer *V : FViewers) {
        if (Contents ? V->CanShowTableOfContents() : V->UnderstandsKeyword(Keyword) > 0) {
            // Able and Offers grow in step, one entry per viewer, so an index into Offers also
            // fits Able. A viewer returning several help strings would break this.
            Able.push_back(V);
            Offers += Contents ? QStringList{V->GetViewerName()} : V->GetHelpStrings(Keyword);
        }
    }
    if (Able.empty())
        return nullptr;
    if (Able.size() == 1 || !FSelector)
        return Able.front();
    const int32_t i = Contents ? FSelector->TableOfContents(Offers) : FSelector->SelectKeyword(Offers);
    // An index outside the list, such as -1, means no viewer, and the request returns false.
    return i >= 0 && size_t(i) < Able.size() ? Able[size_t(i)] : nullptr;
}

bool THelpSystem::ShowTableOfContents()
{
    TVoHelpViewer *V = Pick(true, QString());
    if (V)
        V->ShowTableOfContents();
    // True means a viewer took the request, not that a page opened; a missing help file is
    // reported by the viewer itself.
    return V != nullptr;
}

bool THelpSystem::HelpKeyword(const QString &Keyword)
{
    TVoHelpViewer *V = Pick(false, Keyword);
    if (V)
        V->ShowHelp(Keyword);
    return V != nullptr;
}

bool THelpSystem::HelpJump(const QString &Topic)
{
    // Topics and context ids go to the first viewer that accepts them, without asking the
    // selector.
    for (TVoHelpViewer *V : FViewers) {
        if (V->UnderstandsTopic(Topic)) {
            V->DisplayTopic(Topic);
            return true;
        }
    }
    return false;
}

bool THelpSystem::HelpContext(int32_t ContextID, const QString &HelpFileName)
{
    const QString File = HelpFileName.isEmpty() ? HelpFile : HelpFileName;
    for (TVoHelpViewer *V : FViewers) {
        if (V->UnderstandsContext(ContextID, File)) {
            // Set only while the viewer runs, so that CurrentHelpFile answers with this request's
            // file; clearing it afterwards returns later requests to HelpFile.
            FCurrentHelpFile = File;
            V->DisplayHelpByContext(ContextID, File);
            FCurrentHelpFile.clear();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

void HelpWarnNoEngine()
{
    if (HelpWarningHook)
        HelpWarningHook(QStringLiteral("Unable to view HTML help (*.chm). Update windows help system. "
                                       "Get new \"HHCTRL.OCX\" library."),
                        QStringLiteral("Warning!"));
}

bool HelpShowContents()
{
    // The engine warning appears only when no viewer took the request, so a missing help file does
    // not cause two warnings.
    if (HelpSystem.ShowTableOfContents())
        return true;
    HelpWarnNoEngine();
    return false;
}

bool HelpInstall()
{
    // A repeated call keeps the existing viewer; after a failed attempt the engine is tested
    // again.
    if (HelpViewer)
        return true;
    HelpEngineLoaded = HelpEngineTestHook && HelpEngineTestHook();
    if (!HelpEngineLoaded) {
        HelpWarnNoEngine();
        return false;
    }
    HelpViewer = new TVoHelpViewer;
    HelpSelector = new TVoHelpSelector(HelpViewer);
    HelpSystem.RegisterViewer(HelpViewer);
    HelpSystem.SetSelector(HelpSelector);
    return true;
}

void HelpUninstall()
{
    // The manager is already null if the help system was shut down first, and then there is
    // nothing left to release.
    if (HelpViewer && HelpViewer->HelpManager())
        HelpViewer->InternalShutDown();
    // The system must drop its pointer before the selector is deleted; a selector set by someone
    // else stays in place.
    if (HelpSystem.Selector() == HelpSelector)
        HelpSystem.SetSelector(nullptr);
    delete HelpSelector;
    HelpSelector = nullptr;
    delete HelpViewer;
    HelpViewer = nullptr;
    HelpEngineLoaded = false;
}
