// The main menu: items and their effects, the visibility rules, the language
// list, the Gallery and Buffer menus that mirror other windows, and the
// Window menu with Ctrl+Tab.
#include "app/Main_F.h"

#include "app/Config_U.h"
#include "app/Main_U.h"
#include "app/Settings_U.h"
#include "core/Events_H.h"
#include "core/Service_L.h"
#include "gallery/FileFinder_U.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGallery_U.h"
#include "graphs/SpcBuff_U.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "app/ProgMain.h"
#include "print/PrintPreview_U.h"
#include "print/ReportProg_L.h"
#include "print/TxtBuff_L.h"
#include "imagewindow/LUTSelect_U.h"
#include "services/About_F.h"
#include "services/ChmHelp_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>

namespace {

// Commands of items this edition never shows.
enum : int32_t {
    CmdDriftCorrection = 3100,
    CmdFourierAnalysis = 3104,
    CmdPixelTable = 3106,
    CmdCrossCorrelation = 3108,
    CmdFiltering = 3110,
    CmdTimeLapse = 3111,
    CmdColouring = 3114,
    CmdPolygon = 3115,
    CmdAxonometry = 3117,
    CmdESI = 3128,
    CmdIEELS = 3129,
    CmdPEELS = 3130,
    CmdAnalysis = 3205,
    CmdExactHistogram = 3234,
};

// B() and A() are called inside the menu lambdas, so an item works on the buffer and image active
// at the click, not on those active when the menu was built. Without a buffer A() gives 0, so the
// index alone does not tell that an image exists; code that needs one tests B() first.
tImgBuff *B() { return ActImgBuff; }
int32_t A() { return ActImgBuff ? ActImgBuff->iActImg : 0; }

void Cmd(int32_t Id, intptr_t P1 = 0, intptr_t P2 = 0, intptr_t P3 = 0)
{
    EvtPost(CommonServerID, Id, P1, P2, P3);
}

} // namespace

// Each item starts hidden and stays so until SetShown or a visibility rule shows it, so a new item
// also needs an entry there. Tag -1 marks an item that ApplyMeasureItems leaves alone; callers
// that need a tool type or a slot number overwrite it. The menu owns the action.
QAction *TMainForm::AddItem(QMenu *M, const char *Name, const char *Caption,
                            std::function<void()> OnClick, const QKeySequence &Key)
{
    auto *Act = new QAction(QString::fromUtf8(Caption), M);
    Act->setObjectName(QString::fromLatin1(Name));
    Act->setProperty("Tag", -1);
    if (!Key.isEmpty()) {
        Act->setShortcut(Key);
        // As the main menu of the original platform: from every window.
        Act->setShortcutContext(Qt::ApplicationShortcut);
    }
    // The wrapper drops the checked flag that triggered carries. An item that needs the flag is
    // added without OnClick and connected by its caller, as "Burn on Save" is.
    if (OnClick)
        connect(Act, &QAction::triggered, this, [OnClick] { OnClick(); });
    Act->setVisible(false);
    M->addAction(Act);
    return Act;
}

// The plain name goes to the menu's action, because that is what SetShown looks up to show or hide
// the whole menu. The QMenu itself gets the name with "Menu" appended, so "mnuFile" is the action
// and "mnuFileMenu" the menu, and the two never share an object name.
QMenu *TMainForm::AddMenu(QMenu *Parent, const char *Name, const char *Caption)
{
    auto *M = new QMenu(QString::fromUtf8(Caption), Parent ? static_cast<QWidget *>(Parent) : this);
    M->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Menu"));
    QAction *Act = M->menuAction();
    Act->setObjectName(QString::fromLatin1(Name));
    Act->setProperty("Tag", -1);
    Act->setVisible(false);
    if (Parent)
        Parent->addMenu(M);
    else
        MainMenu1->addMenu(M);
    return M;
}

QAction *TMainForm::AddSeparator(QMenu *M, const char *Name)
{
    QAction *S = M->addSeparator();
    if (Name)
        S->setObjectName(QString::fromLatin1(Name));
    // Unlike the items of AddItem, a separator stays visible from the start. The -1 keeps
    // ApplyMeasureItems away from it unless the caller sets another Tag.
    S->setProperty("Tag", -1);
    return S;
}

// A name that no item carries is passed over silently, so a misspelt name in one of the visibility
// lists shows up only as an item that does not appear or disappear.
void TMainForm::SetShown(const char *Name, bool Shown)
{
    if (QAction *Act = Item(QString::fromLatin1(Name)))
        Act->setVisible(Shown);
}

// Tests each action's own visible flag, which is set whether or not the menu is open. Separators
// do not count, so a menu left with nothing but separators is taken as empty, and so is a null
// menu.
bool TMainForm::HasShownItem(const QMenu *M)
{
    if (!M)
        return false;
    const auto L = M->actions();
    return std::any_of(L.begin(), L.end(),
                       [](const QAction *Act) { return Act->isVisible() && !Act->isSeparator(); });
}

// Call it after the items of the menu have got their visibility: it looks at their state at this
// moment and does not follow later changes. A named item without a submenu is hidden, since its
// menu() is null.
void TMainForm::ShowMenuIfItems(const char *Name)
{
    if (QAction *Act = Item(QString::fromLatin1(Name)))
        Act->setVisible(HasShownItem(Act->menu()));
}

void TMainForm::CreateMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the bar inside this window on platforms that would otherwise move it to a system-wide
    // menu bar.
    MainMenu1->setNativeMenuBar(false);
    setMenuBar(MainMenu1);

    // ---- File ----
    QMenu *File = AddMenu(nullptr, "mnuFile", "File");
    AddItem(File, "mniImageLoad", "Open", [] { EvtPostWnd(B(), EvtWndOpenFile, A()); },
            QKeySequence(Qt::CTRL | Qt::Key_O));
    AddMenu(File, "mnuRecentFiles", "Reopen");
    AddItem(File, "mniFileFind", "Find Image Files", [] { FileFinderShow(); });
    QMenu *Save = AddMenu(File, "mnuSave", "Save");
    AddItem(Save, "mnuImageSave", "Active", [] { EvtPostBuf(B(), EvtBufSave, A(), 0); },
            QKeySequence(Qt::CTRL | Qt::Key_S));
    QMenu *Sel = AddMenu(Save, "SelectedImages1", "Selected");
    AddItem(Sel, "mniGroup", "Group", [] { EvtPostBuf(B(), EvtBufSave, -1, -1); });
    AddItem(Save, "mniSaveImgSer", "Series", [] { EvtPostBuf(B(), EvtBufSaveSeries, 0); });
    AddItem(Save, "mniMovie", "Movie", [] { EvtPostBuf(B(), EvtBufSaveMovie, 0); });
    AddItem(File, "mniExport", "Export", [] { EvtPostBuf(B(), EvtBufSave, A(), -2); });
    AddItem(File, "mniSnapshot", "Snapshot", [] { EvtPostBuf(B(), EvtBufSnapshot, A()); });
    AddItem(File, "mniPrint", "Print", [] { EvtPostBuf(B(), EvtBufPrint, -1, 1, 1); });
    AddItem(File, "mniPrinterSetup", "Printer Setup", [] { PrintPrinterSetup(); });
    AddItem(File, "mniTextEditor", "Text Editor", [] { TxtBuffShow(); });
    AddItem(File, "mniDatabase", "Database", [] { Cmd(EvtCmdShowDatabase, EvtBufPrm(B()), -1); });
    AddMenu(File, "mnuLanguage", "Language");
    AddSeparator(File);
    AddItem(File, "mniStoreConfig", "Store Configuration", [] {
        CfgStoreActive(true, false);
        ToolPropsWatcher.reset();
        SettingsWatchToolProps();
    });
    AddItem(File, "mniStoreDefaultSettings", "Store Default Settings", [] { MainCreateRestorePoint(); });
    AddItem(File, "mniResetconfigs", "Restore Default Settings", [] {
        if (MsgConfirm({LngTranslate(QStringLiteral("<$Are you sure to reset ALL configurations?$>"))}))
            MainRestoreDefaults();
    });
    AddSeparator(File);
    // Goes through closeEvent and so through MainCloseQuery: the refusals while starting or busy
    // and the question about unsaved scanned images apply here as for any other close.
    AddItem(File, "mniProgExit", "Exit", [this] { close(); });
    AddItem(File, "Savetofile1", "Save Captions", [] {
        // Qt keeps override cursors on a stack, so this call needs exactly one matching
        // restoreOverrideCursor, or the wait cursor stays on for the whole program.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        LngSaveCaptionList(ProgExeFolder + QStringLiteral("CaptionList.txt"));
        QApplication::restoreOverrideCursor();
    });

    // ---- Edit ----
    QMenu *Edit = AddMenu(nullptr, "mnuEdit", "Edit");
    AddItem(Edit, "mniCopy", "Copy Snapshot", [] { EvtPostBuf(B(), EvtBufCopyToClipboard, A(), 1); });
    // Does nothing without a buffer or when the active image is an FFT. The buffer is tested
    // first, so ImgIsFFT is not asked about a null one.
    AddItem(Edit, "mniPaste", "Paste", [] {
        if (B() && !ImgIsFFT(B(), A()))
            ImgPasteFromClipboard(B(), A());
    });

    // ---- Image ----
    QMenu *Image = AddMenu(nullptr, "mnuImage", "Image");
    AddItem(Image, "mniIMGinfo", "Info", [] { ImgInfoShow(ActImgBuff, true); }, QKeySequence(Qt::ALT | Qt::Key_Return));
    AddItem(Image, "mniImgTools", "Tools Properties", [] { EvtPostBuf(B(), EvtBufShowToolProps, A()); });
    QMenu *Scale = AddMenu(Image, "mnuDrawingScale", "Scale");
    connect(Scale, &QMenu::aboutToShow, this, [this] { ScaleMenuPopup(); });
    // The click takes the present state from the tool found in the active image, not from the
    // item's check, and sets the opposite for the whole buffer: a tool with Visible 1 gives On =
    // true and so ImgBuffSetScaleVisible(Buf, false). When no tool is found On stays false and the
    // click asks for visible. The check that Qt toggles by itself is put right by ScaleMenuPopup
    // at the next opening.
    QAction *ScaleVis = AddItem(Scale, "mniScaleVisible", "Visible", [] {
        tImgBuff *Buf = B();
        int32_t T = -1;
        bool On = false;
        if (Buf && ImgToolFindNext(Buf, A(), 8, -1, T))
            if (const PToolImg P = ImgToolGet(Buf, A(), T))
                On = P->Visible != 0;
        if (Buf)
            ImgBuffSetScaleVisible(Buf, !On);
    });
    ScaleVis->setCheckable(true);
    QAction *Burn = AddItem(Scale, "mniDrawingScaleBurnOnSave", "Burn on Save");
    Burn->setCheckable(true);
    // Connected to triggered, not toggled: triggered comes from a user's choice, while setChecked
    // does not emit it. ScaleMenuPopup can therefore refresh the check without writing the value
    // back to the buffer.
    connect(Burn, &QAction::triggered, this, [](bool On) {
        if (B())
            ImgBuffSetBurnScale(B(), On);
    });
    AddItem(Image, "mniIMGcalibr", "Calibration", [] { Cmd(EvtCmdShowCalibration, 0, 3, 1); });
    QMenu *Gal = AddMenu(Image, "mnuImgGallery", "Gallery");
    connect(Gal, &QMenu::aboutToShow, this, [this] { GalleryMenuPopup(); });
    AddItem(Gal, "mmiNewGallery", "New", [] { GalleryNewOrOpen(0, false); });
    AddItem(Gal, "mmiOpenGallery", "Open", [] { GalleryNewOrOpen(0, true); });
    AddMenu(Gal, "mnuLastopened", "Reopen");
    AddSeparator(Gal, "mmiImgGallerySeparator");
    // Slots count from 0 in the object name, the Tag and the focus call, but from 1 in the
    // caption: slot 0 is "mniImgGallery0" with the caption "1.Empty". GalleryMenuPopup finds the
    // items by these names and replaces the captions at each opening. The byte arrays may end with
    // the loop pass, as AddItem makes its own strings from them.
    for (int32_t I = 0; I < 4; ++I) {
        const QByteArray N = "mniImgGallery" + QByteArray::number(I);
        const QByteArray C = QByteArray::number(I + 1) + ".Empty";
        AddItem(Gal, N.constData(), C.constData(), [I] { GalleryFocusWnd(I, 0); })->setProperty("Tag", I);
    }
    AddItem(Image, "mniPanorama", "Panorama", [] { Cmd(EvtCmdShowPanorama, 0, -1); });
    AddItem(Image, "mniAdjust", "Brightness && Contrast", [] { Cmd(EvtCmdShowContrast, EvtBufPrm(B()), -1); });
    AddItem(Image, "mniColorBalance", "Color Balance");
    AddItem(Image, "mniLUT", "LUT", [] { LutShow(); });

    // ---- Buffer ----
    QMenu *Buf = AddMenu(nullptr, "mnuBuffer", "Buffer");
    // The menu gets no items here; BufferMenuPopup fills it on its first opening.
    connect(Buf, &QMenu::aboutToShow, this, [this] { BufferMenuPopup(); });

    // ---- Settings ----
    // An item of the bar itself, without a submenu.
    QAction *Set = MainMenu1->addAction(QStringLiteral("Settings"));
    Set->setObjectName(QStringLiteral("mnuSettings"));
    Set->setProperty("Tag", -1);
    Set->setVisible(false);
    // The hook is tested at the click, not here, so it may be set at any time after the menus are
    // built. While it is empty the item does nothing.
    connect(Set, &QAction::triggered, this, [] {
        if (MainShowSettingsHook)
            MainShowSettingsHook();
    });

    // ---- Measurement ----
    CreateMeasureMenu(AddMenu(nullptr, "mnuMeasure", "Measurement"));

    // ---- Process (nothing of it is shown in this edition) ----
    QMenu *Proc = AddMenu(nullptr, "mnuProcess", "Process");
    // The capture is written "Id = Id" because a structured binding cannot be captured by its
    // plain name before C++20. It also gives each handler its own copy, which it needs after the
    // loop has ended.
    for (const auto &[N, C, Id] :
         {std::tuple{"mniSpatialFilters", "Filtering", CmdFiltering},
          {"mniFreqFilters", "Fourier Analysis", CmdFourierAnalysis},
          {"mniAnalyse", "Analysis", CmdAnalysis}, {"mniCrossCorr", "Cross Correlation", CmdCrossCorrelation},
          {"mniDriftcorrection", "Drift Correction", CmdDriftCorrection},
          {"mniExperiment", "TimeLapse", CmdTimeLapse}, {"mniAxonometry", "Axonometry", CmdAxonometry},
          {"mniColouring", "Colouring", CmdColouring}})
        AddItem(Proc, N, C, [Id = Id] { Cmd(Id, 0, -1); });
    AddItem(Proc, "mniPolygon", "Polygon", [] { Cmd(CmdPolygon); });
    AddItem(Proc, "mniAnalyzeParticles", "Analyze Particles");

    // ---- EFTEM, Hardware (never shown) ----
    QMenu *Eftem = AddMenu(nullptr, "mnuEFTEM", "EFTEM");
    for (const auto &[N, C, Id] : {std::tuple{"mniESI", "ESI", CmdESI}, {"mniIEELS", "IEELS", CmdIEELS},
                                   {"mniPEELS", "PEELS", CmdPEELS}})
        AddItem(Eftem, N, C, [Id = Id] { EvtSend(CommonServerID, Id); });
    QMenu *Hard = AddMenu(nullptr, "mnuHardware", "Hardware");
    AddItem(Hard, "mniReInitSensor", "ReInit Sensor");
    AddItem(Hard, "mniBeamBlanker", "Beam Blanker");
    AddItem(Hard, "mniMassStorage", "Mass Storage");
    QMenu *Twain = AddMenu(Hard, "mnuTWAIN", "TWAIN");
    QAction *TwainSrc = AddItem(Twain, "mniShowTWAINsource", "Show source");
    TwainSrc->setCheckable(true);
    TwainSrc->setChecked(true);
    // The check is set before this connection is made, so building the menu does not overwrite
    // ShowTWAINsource. The signal is toggled, so a later change made by code reaches the setting
    // as well as one made by a click.
    connect(TwainSrc, &QAction::toggled, this, [](bool On) { MainCfgSettings.ShowTWAINsource = On; });

    // ---- Document (never shown) ----
    QMenu *Doc = AddMenu(nullptr, "mnuDocument", "Document");
    AddItem(Doc, "mniDocReport", "Report", [] {
        if (!ReportProgStart())
            MsgError({LngTranslate(QStringLiteral("<$File ReportVo.EXE not found !$>"))});
    })->setEnabled(false);

    // ---- Window ----
    QMenu *Wnd = AddMenu(nullptr, "mnuWindow", "Window");
    // This separator is the fixed end of the window list. MainBuildWindowMenu removes everything
    // in front of it and stops at its name, so the permanent items must stay behind it and the
    // name must not change.
    AddSeparator(Wnd, "N16");
    AddItem(Wnd, "mniGraphBuffer", "Graph buffer", [] { SpcBuffWndBringUp(); });
    AddItem(Wnd, "mniCenterAll", "Center All", [] { SvcCenterForms(false); });

    // ---- Help ----
    QMenu *Help = AddMenu(nullptr, "mnuHelp", "Help");
    AddItem(Help, "mniHelp", "Help", [] { HelpShowContents(); }, QKeySequence(Qt::Key_F1));
    AddItem(Help, "mniHelpAnalyzeParticles", "Analyze Particles");
    AddItem(Help, "mniAbout", "About", [] { TAboutForm::ShowAboutForm(true); });

    // Shown from creation on; the rest follows the start-up rules.
    for (const char *N : {"mnuDrawingScale", "mnuBuffer", "mniFileFind", "mniHelp"})
        SetShown(N, true);
    for (const char *N : {"mnuFile", "mnuEdit", "mnuHelp", "mniProgExit"})
        SetShown(N, true);
    // Comes last because it walks through the actions on the bar: a menu added after this call
    // would get no letter.
    SetMenuMnemonics();
}

void TMainForm::SetMenuMnemonics()
{
    // The menus of this edition choose first, the hidden ones take what is left.
    static const char *const First[] = {"mnuFile",    "mnuEdit",   "mnuImage", "mnuBuffer",
                                        "mnuMeasure", "mnuWindow", "mnuHelp"};
    QList<QAction *> Order;
    for (const char *N : First)
        if (QAction *Act = Item(QString::fromLatin1(N)))
            Order << Act;
    for (QAction *Act : MainMenu1->actions())
        if (!Order.contains(Act))
            Order << Act;
    QString Taken;
    // Each caption takes its first letter that no earlier one has, compared in upper case. The
    // first seven take F, E, I, B, M, W and H; then Settings takes S and Process P. EFTEM finds E
    // and F taken and becomes "EF&TEM", Hardware finds H taken and becomes "H&ardware", and
    // Document takes D. A caption with no free letter stays without a mnemonic.
    for (QAction *Act : Order) {
        QString T = Act->text();
        // A caption that already has an "&" is left as it is, so running this again does not
        // insert a second one.
        if (T.contains(QLatin1Char('&')))
            continue;
        for (qsizetype K = 0; K < T.size(); ++K) {
            const QChar C = T[K].toUpper();
            if (C.isLetter() && !Taken.contains(C)) {
                Taken += C;
                Act->setText(T.insert(K, QLatin1Char('&')));
                break;
            }
        }
    }
}

void TMainForm::CreateMeasureMenu(QMenu *M)
{
    connect(M, &QMenu::aboutToShow, this, [this] { ApplyMeasureItems(); });
    AddItem(M, "mniStatistic", "Statistics", [] { Cmd(EvtCmdStatReport); });
    AddItem(M, "mniMeasureGraph", "Graph", [] { EvtPostWnd(B(), EvtWndGraph, A()); });
    // With Tag 0 this separator no longer counts as fixed: ApplyMeasureItems shows it by entry 0
    // of VisBtnToolsWnd, like the tool items. The same holds for N18 below.
    AddSeparator(M, "N8")->setProperty("Tag", 0);
    auto *Group = new QActionGroup(M);
    // The tool type is stored as the item's Tag and serves twice: as the index into VisBtnToolsWnd
    // in ApplyMeasureItems, and as the type sent with the command at the click. The action group
    // is exclusive by default, so checking one tool unchecks the one before.
    for (const int32_t Type : ToolKindsInMenu(&TToolKind::MeasureItem)) {
        const TToolMenuRow &Row = ToolKindFind(Type)->MeasureItem;
        QAction *Act = AddItem(M, Row.Item, Row.Caption);
        Act->setProperty("Tag", Type);
        Act->setCheckable(true);
        Group->addAction(Act);
        connect(Act, &QAction::triggered, this,
                [Act] { Cmd(EvtCmdShowMeasurement, EvtBufPrm(B()), Act->property("Tag").toInt(), 555); });
    }
    AddSeparator(M, "N18")->setProperty("Tag", 0);
    AddItem(M, "mniMeasurePixelTable", "Pixel Table", [] { Cmd(CmdPixelTable); });
    AddItem(M, "mniCopyToExcel", "Copy to Excel all");
    AddItem(M, "mniExactHistogram", "Exact Histogram", [] { Cmd(CmdExactHistogram); });
}

void TMainForm::FillLanguageMenu()
{
    QMenu *M = Menu(QStringLiteral("mnuLanguage"));
    if (!M)
        return;
    M->clear();
    auto *Group = new QActionGroup(M);
    for (size_t I = 0; I < LngLanguages.size(); ++I) {
        auto *Act = new QAction(LngLanguages[I].stNativeName, M);
        // The Tag is the index into LngLanguages, and LanguageClick uses it to find the language
        // again. If that list changes, the menu must be filled anew, or the indexes point at other
        // entries.
        Act->setProperty("Tag", int32_t(I));
        Act->setCheckable(true);
        Act->setChecked(LngLanguages[I].stLngName.compare(ProgLanguage, Qt::CaseInsensitive) == 0);
        Group->addAction(Act);
        M->addAction(Act);
        connect(Act, &QAction::triggered, this, [this, Act] { LanguageClick(Act); });
    }
}

void TMainForm::LanguageClick(QAction *Act)
{
    const int32_t I = Act->property("Tag").toInt();
    if (I < 0 || size_t(I) >= LngLanguages.size())
        return;
    const QString InUse = ProgLanguage;
    ProgLanguage = LngLanguages[size_t(I)].stLngName;
    MsgInformation({LngTranslate(QStringLiteral("New language will be applied after restart of program"))});
    // The check stays on the language in use until the restart.
    if (QMenu *M = Menu(QStringLiteral("mnuLanguage")))
        for (QAction *L : M->actions()) {
            const int32_t J = L->property("Tag").toInt();
            L->setChecked(J >= 0 && size_t(J) < LngLanguages.size() &&
                          LngLanguages[size_t(J)].stLngName.compare(InUse, Qt::CaseInsensitive) == 0);
        }
}

// ---------------------------------------------------------------------------
// Visibility.

void TMainForm::MainApplyServiceView()
{
    const bool SV = ProgServiceView;
    SetShown("mnuSettings", SV);
    const QMenu *Lng = Menu(QStringLiteral("mnuLanguage"));
    // The language menu is worth showing only with a choice of at least two. The count comes from
    // the menu itself, so FillLanguageMenu has to run before this rule. MainApplyMenuVisibility
    // applies the same rule, and the two must be kept alike.
    SetShown("mnuLanguage", SV && Lng && Lng->actions().size() > 1);
    ExpPopMenu->setProperty("AutoPopup", SV);
    SetShown("mniStoreConfig", true);
    SetShown("mniStoreDefaultSettings", SV);
    SetShown("mniResetconfigs", SV);
    MainUpdateHardwareMenu();
    tImgBuff *Buf = B();
    // The active buffer is used only if it is still in ImgBuffList. With flgSingleForm a single
    // message for the active image goes out, otherwise one for each image of the buffer.
    if (Buf && std::find(ImgBuffList.begin(), ImgBuffList.end(), Buf) != ImgBuffList.end()) {
        if (Buf->flgSingleForm)
            EvtSendWnd(Buf, EvtWndCurrToolTypeChanged, Buf->iActImg);
        else
            for (int32_t I = 0; I < int32_t(Buf->ImgArr.size()); ++I)
                EvtSendWnd(Buf, EvtWndCurrToolTypeChanged, I);
    }
}

// Runs at each opening of the menu and also from MainApplyMenuVisibility. Items with Tag -1 keep
// their state; for the others the Tag is an index into the active buffer's VisBtnToolsWnd. A Tag
// beyond its end hides the item: with 4 entries, Tag 5 is never looked up. Without a buffer all
// tagged items are hidden.
void TMainForm::ApplyMeasureItems()
{
    QMenu *M = Menu(QStringLiteral("mnuMeasure"));
    if (!M)
        return;
    const tImgBuff *Buf = B();
    for (QAction *Act : M->actions()) {
        const int32_t Tag = Act->property("Tag").toInt();
        if (Tag == -1)
            continue;
        Act->setVisible(Buf && Tag >= 0 && size_t(Tag) < Buf->VisBtnToolsWnd.size() &&
                        Buf->VisBtnToolsWnd[size_t(Tag)]);
    }
}

void TMainForm::MainApplyMenuVisibility()
{
    for (const char *N : {"mniImageLoad", "mnuRecentFiles", "mniSnapshot", "mnuSave", "mniExport",
                          "mniPrint", "mniPrinterSetup", "mniTextEditor"})
        SetShown(N, true);
    for (const char *N : {"mnuImageSave", "SelectedImages1", "mniGroup", "mniSaveImgSer", "mniMovie"})
        SetShown(N, true);
    const QMenu *Lng = Menu(QStringLiteral("mnuLanguage"));
    SetShown("mnuLanguage", ProgServiceView && Lng && Lng->actions().size() > 1);
    for (const char *N : {"mniCopy", "mniPaste", "mniIMGinfo", "mniIMGcalibr", "mniImgTools",
                          "mnuImgGallery", "mmiNewGallery", "mmiOpenGallery", "mnuLastopened", "mniAdjust",
                          "mniScaleVisible", "mniDrawingScaleBurnOnSave", "mniPanorama", "mniLUT"})
        SetShown(N, true);
    // The order matters: the items of the Image menu have just been shown above, and this call
    // decides by them whether the menu itself appears. The Measurement menu below follows the same
    // order.
    ShowMenuIfItems("mnuImage");
    for (const char *N : {"mnuMeasure", "mniStatistic", "mniMeasureGraph"})
        SetShown(N, true);
    ApplyMeasureItems();
    ShowMenuIfItems("mnuMeasure");
    SetShown("mniDatabase", true);
    btnDatabase->show();
    // AddItem creates the items of this menu hidden and no rule here shows them, so the menu finds
    // no shown item and stays off the bar.
    ShowMenuIfItems("mnuProcess");
    SetShown("mnuWindow", true);
    SetShown("mniGraphBuffer", true);
    SetShown("mniCenterAll", true);
    SetShown("mniHelpAnalyzeParticles", false);
    SetShown("mniAbout", true);
}

void TMainForm::MainSetExpMenuItems(bool ListItems, bool UnitItems)
{
    for (const char *N : {"mniExpAdd", "mniExpDelete", "mniExpClear"})
        SetShown(N, ListItems);
    for (const char *N : {"mniExpMs", "mniExpSec"})
        SetShown(N, UnitItems);
}

// ---------------------------------------------------------------------------
// Menus that mirror other windows.

void TMainForm::ScaleMenuPopup()
{
    tImgBuff *Buf = B();
    bool Vis = false;
    int32_t T = -1;
    if (Buf && ImgToolFindNext(Buf, A(), 8, -1, T))
        if (const PToolImg P = ImgToolGet(Buf, A(), T))
            Vis = P->Visible != 0;
    if (QAction *V = Item(QStringLiteral("mniScaleVisible")))
        V->setChecked(Vis);
    if (QAction *Bn = Item(QStringLiteral("mniDrawingScaleBurnOnSave")))
        Bn->setChecked(Buf && ImgBuffGetBurnScale(Buf));
}

// Runs before the menu opens and takes the state of each slot from the hook. Slot 0 with the name
// Cells and 12 entries reads 1."Cells" - 12; an empty name or a count of 0 is replaced by a
// translated word. Without a hook all four slots and their separator are hidden.
void TMainForm::GalleryMenuPopup()
{
    bool Any = false;
    for (int32_t I = 0; I < 4; ++I) {
        QAction *Act = Item(QStringLiteral("mniImgGallery%1").arg(I));
        if (!Act)
            continue;
        // Declared inside the loop so that a slot for which the hook sets nothing does not take
        // over the name and count of the slot before it.
        QString Name;
        int32_t Count = 0;
        const bool Shown = MainGallerySlotHook && MainGallerySlotHook(I, Name, Count);
        QString C = QString::number(I + 1) + QLatin1Char('.');
        C += Name.isEmpty() ? LngTranslate(QStringLiteral("<$<noname>$> - "))
                            : QLatin1Char('"') + Name + QStringLiteral("\" - ");
        C += Count == 0 ? LngTranslate(QStringLiteral("<$Empty$>")) : QString::number(Count);
        Act->setText(C);
        Act->setVisible(Shown);
        Any = Any || Shown;
    }
    SetShown("mmiImgGallerySeparator", Any);
}

namespace {
// Compares the full caption text, including any "&", and returns the first match. Two items with
// the same caption on one level therefore both get the state of the first.
QAction *FindByCaption(const QMenu *M, const QString &Caption)
{
    if (!M)
        return nullptr;
    for (QAction *Act : M->actions())
        if (!Act->isSeparator() && Act->text() == Caption)
            return Act;
    return nullptr;
}

// Checkability is copied before the check, because a check has a meaning only on a checkable
// action.
void CopyItemState(QAction *T, const QAction *S)
{
    T->setVisible(S->isVisible());
    T->setEnabled(S->isEnabled());
    T->setCheckable(S->isCheckable());
    T->setChecked(S->isChecked());
}
} // namespace

namespace {
// Goes through Target, not Source: an item without a counterpart keeps its state, and nothing is
// added or removed. For a submenu it calls itself with the matching submenu; if that is null no
// caption is found there, and only scan-limit items can still be updated.
void SyncLevel(QMenu *Target, const QMenu *Source, QAction *Limit)
{
    for (QAction *T : Target->actions()) {
        if (T->isSeparator())
            continue;
        // The scan-limit item is recognised by its object name, since its caption may differ from
        // the source's. It is also the one item for which copying the text below changes
        // something; the others were found by an equal caption.
        QAction *S = T->objectName().startsWith(QLatin1String("mniScanCycleLimitcount"), Qt::CaseInsensitive)
                         ? Limit
                         : FindByCaption(Source, T->text());
        if (!S)
            continue;
        CopyItemState(T, S);
        T->setText(S->text());
        if (T->menu())
            SyncLevel(T->menu(), S->menu(), Limit);
    }
}
} // namespace

void TMainForm::MainMirrorMenu(QMenu *Target, QMenu *Source)
{
    // Items of the same captions that run the source's items; their state is
    // copied each time the menu opens.
    for (QAction *S : Source->actions()) {
        if (S->isSeparator()) {
            Target->addSeparator()->setObjectName(S->objectName());
            continue;
        }
        if (S->menu()) {
            QMenu *Sub = Target->addMenu(S->text());
            Sub->menuAction()->setObjectName(S->objectName());
            MainMirrorMenu(Sub, S->menu());
            continue;
        }
        QAction *T = Target->addAction(S->text());
        // The name is copied because SyncLevel later recognises the scan-limit item by it.
        T->setObjectName(S->objectName());
        // The source's item belongs to another menu and may be deleted before this one. The
        // QPointer then turns null and the click does nothing.
        QPointer<QAction> P(S);
        connect(T, &QAction::triggered, this, [P] {
            if (P)
                P->trigger();
        });
    }
}

void TMainForm::MainSyncMenuItems(QMenu *Target, QMenu *Source)
{
    if (!Target)
        return;
    // The scan-limit item is one item of the whole source, at any level.
    QAction *Limit =
        Source ? Source->findChild<QAction *>(QStringLiteral("mniScanCycleLimitcount")) : nullptr;
    // With a null Source, Limit is null as well and no item finds a counterpart, so Target stays
    // as it is.
    SyncLevel(Target, Source, Limit);
}

// The hook is called at each opening, since it also brings the source popup up to date. The items
// are mirrored once, while the menu is still empty; after that only state is copied, matched by
// caption. The top level is handled here and not by MainSyncMenuItems because it also takes over
// the Tag.
void TMainForm::BufferMenuPopup()
{
    QMenu *Popup = MainBuffersPopupHook ? MainBuffersPopupHook() : nullptr;
    QMenu *M = Menu(QStringLiteral("mnuBuffer"));
    if (!Popup || !M)
        return;
    if (M->actions().isEmpty())
        MainMirrorMenu(M, Popup);
    for (QAction *T : M->actions()) {
        if (T->isSeparator())
            continue;
        if (const QAction *S = FindByCaption(Popup, T->text())) {
            CopyItemState(T, S);
            T->setProperty("Tag", S->property("Tag"));
            if (T->menu())
                MainSyncMenuItems(T->menu(), S->menu());
        }
    }
}

// ---------------------------------------------------------------------------
// Window menu.

void TMainForm::WindowMenuItemClick(QWidget *Form)
{
    SvcBringUpForm(Form);
}

// Rebuilds the part of the menu in front of "N16" and FMenuWndList together, so both hold the same
// windows in the same order. MainShowNextWindow steps through that list and ShowAllVisibleWindows
// shows its windows.
void TMainForm::MainBuildWindowMenu()
{
    QMenu *M = Menu(QStringLiteral("mnuWindow"));
    if (!M)
        return;
    // actions() returns a copy of the list, so removing from the menu inside the loop does not
    // disturb it.
    for (QAction *Act : M->actions()) {
        if (Act->objectName() == QLatin1String("N16"))
            break;
        M->removeAction(Act);
        // Deleted from the event loop and not at once, so an action whose signal is still being
        // handled is not destroyed under it.
        Act->deleteLater();
    }
    FMenuWndList.clear();
    QList<QWidget *> Forms;
    for (QWidget *W : QApplication::topLevelWidgets()) {
        if (W == this || !W->isWindow() || !W->isVisible() || W->windowTitle().isEmpty())
            continue;
        const Qt::WindowType T = W->windowType();
        if (T == Qt::Popup || T == Qt::ToolTip || T == Qt::Desktop || T == Qt::SplashScreen)
            continue;
        // A window keeps itself out of the menu by setting this property to true; where it is not
        // set, toBool() gives false and the window is listed.
        if (W->property("NotInWindowList").toBool())
            continue;
        Forms << W;
    }
    // Sorted by title without regard to case; the stable sort leaves windows with equal titles in
    // the order in which Qt listed them.
    std::stable_sort(Forms.begin(), Forms.end(), [](const QWidget *X, const QWidget *Y) {
        return X->windowTitle().compare(Y->windowTitle(), Qt::CaseInsensitive) < 0;
    });
    // After the removal the first action left is the separator "N16". Inserting each window in
    // front of this same action keeps the sorted order; with a null Before, insertAction appends.
    QAction *Before = M->actions().isEmpty() ? nullptr : M->actions().first();
    for (QWidget *W : Forms) {
        FMenuWndList << W;
        // A caption is shown as it stands: its "&" is no mnemonic.
        auto *Act = new QAction(QString(W->windowTitle()).replace(QLatin1Char('&'), QStringLiteral("&&")), M);
        Act->setProperty("Form", QVariant::fromValue<QObject *>(W));
        QPointer<QWidget> P(W);
        connect(Act, &QAction::triggered, this, [this, P] { WindowMenuItemClick(P); });
        M->insertAction(Before, Act);
    }
}

void TMainForm::MainShowNextWindow()
{
    // The list is the one from the last MainBuildWindowMenu and is not refreshed here. Before the
    // first build it is empty and the call does nothing.
    if (FMenuWndList.isEmpty())
        return;
    const QWidget *Active = QApplication::activeWindow();
    int32_t I = 0;
    if (Active)
        for (int32_t J = 0; J < FMenuWndList.size(); ++J)
            if (FMenuWndList[J] &&
                FMenuWndList[J]->windowTitle().compare(Active->windowTitle(), Qt::CaseInsensitive) == 0) {
                I = J;
                break;
            }
    if (Active == this)
        ++I;
    ++I;
    if (I >= FMenuWndList.size())
        I = 0;
    WindowMenuItemClick(FMenuWndList[I]);
}

void TMainForm::ShowAllVisibleWindows()
{
    // The list is built first so that it holds the windows visible now; hidden ones are left out
    // and stay hidden. The QPointer test below skips a window that is deleted while the others are
    // being shown.
    MainBuildWindowMenu();
    show();
    for (const QPointer<QWidget> &W : FMenuWndList)
        if (W)
            W->show();
}
