// A window the user shows again by its menu route while it is open comes to
// the front: each route brings the open window up (shown, raised, made the
// active window), not merely shown, which window managers leave behind.
#include "MainRunFixture.h"

#include "app/Main_F.h"
#include "app/ProgMain.h"
#include "app/Settings_F.h"
#include "database/DataBase_F.h"
#include "database/FilterDB_F.h"
#include "gallery/FileFinder_F.h"
#include "gallery/FileFinder_U.h"
#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "graphs/CustomGraphViewerSettings_F.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/PeakPicker_F.h"
#include "graphs/PeakPicker_U.h"
#include "graphs/SpcBuff_F.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpectraViewer_F.h"
#include "imagebuffer/ImgList_L.h"
#include "imagewindow/BrightnessAndContrast_F.h"
#include "imagewindow/BrightnessAndContrast_U.h"
#include "imagewindow/LUTSelect_F.h"
#include "imagewindow/LUTSelect_U.h"
#include "imagewindow/PaletteEdit_F.h"
#include "imagewindow/PaletteEdit_U.h"
#include "measure/Measuring_F.h"
#include "measure/Measuring_U.h"
#include "panorama/Panorm_F.h"
#include "print/TxtBuff_F.h"
#include "print/TxtBuff_L.h"
#include "tools/ImgTools_F.h"
#include "tools/ImgTools_U.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct TBringUpCase {
    const char *Name;
    std::function<void()> Show;  // the route the menu calls
    std::function<QWidget *()> Form;
};

class BringUpTest : public MainRun {
protected:
    // The routes to the windows the program owns; h is a graph viewer with
    // a window, for its properties window.
    std::vector<TBringUpCase> ProgramRoutes(int32_t h)
    {
        return {
            {"Info", [this] { ImgInfoShow(B, true); }, [] { return ImgInfoForm.data(); }},
            {"graph settings", [h] { GraphSettingsShow(h); }, [] { return static_cast<QWidget *>(GraphSettingsForm()); }},
            {"Window > Graph buffer", [] { SpcBuffWndBringUp(); }, [] { return SpcBuffWnd.data(); }},
            {"peak table", [] { PeakPickerWindowHook(true); }, [] { return PeakPickerForm.data(); }},
            {"Measurement", [] { MeasureShowForm(); }, [] { return MeasuringForm.data(); }},
            {"Text Editor", [] { TxtBuffShow(); }, [] { return TxtEditorForm.data(); }},
            {"Settings", [] { ShowSettings(0); }, [] { return SettingsForm.data(); }},
            {"Find Image Files", [] { FileFinderShow(); }, [] { return FileFinderForm.data(); }},
            {"Database", [] { DBShowForm(); }, [] { return DataBaseForm.data(); }},
            {"Filter", [] { DBFilterShow(); }, [] { return FilterDBForm.data(); }},
            {"Panorama", [] { PanormShowForm(true, false); }, [] { return PanoramForm.data(); }},
            {"Tools Properties", [] { ImgToolsShowForm(); }, [] { return ImgToolsForm.data(); }},
            {"Brightness & Contrast", [] { BCShowForm(); }, [] { return BCForm.data(); }},
            {"palette editor", [] { PalEdOpen(0); }, [] { return PaletteEditForm.data(); }},
            {"LUT", [] { LutShow(); }, [] { return LUTForm.data(); }},
        };
    }
    // A plain top-level window takes the activation from the form.
    static bool ActivateOther(QWidget &Other)
    {
        Other.show();
        Other.raise();
        Other.activateWindow();
        return QTest::qWaitForWindowActive(&Other);
    }
};

TEST_F(BringUpTest, EveryShowRouteBringsAnOpenWindowToTheFront)
{
    ProgInstallHooks();
    PeakPickerWndInit();
    const bool HadSettings = SettingsForm; // later tests make it afresh
    ImgBuffActivate(B, 2, 0);
    Drain();
    const int32_t h = GraphViewerAlloc();
    ASSERT_TRUE(GraphViewerOpenForm(h));
    // Closing a handle keeps its window: the test made this one, so it frees
    // it, and the properties window that names its handle.
    const auto FreeGraph = qScopeGuard([h] {
        GraphSettingsFree();
        delete GraphViewerGetForm(h);
        GraphViewerClose(h);
    });
    std::unique_ptr<TMainForm> Main;
    QWidget Listed; // a window the Window menu names
    Listed.setWindowTitle(QStringLiteral("Listed"));
    std::vector<TBringUpCase> Cases = ProgramRoutes(h);
    Cases.insert(Cases.begin() + 1,
                 {"graph window", [h] { GraphViewerShowForm(h); }, [h] { return GraphViewerGetForm(h); }});
    Cases.push_back({"Window menu item",
                     [&] {
                         if (!Main)
                             Main = std::make_unique<TMainForm>();
                         Listed.show();
                         Main->MainBuildWindowMenu();
                         for (QAction *A : Main->Menu(QStringLiteral("mnuWindow"))->actions())
                             if (A->text() == Listed.windowTitle())
                                 A->trigger();
                     },
                     [&] { return &Listed; }});
    QWidget Other;
    Other.setWindowTitle(QStringLiteral("Other"));
    Other.resize(200, 100);
    for (const TBringUpCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Show();
        QWidget *F = C.Form();
        ASSERT_NE(F, nullptr);
        const auto Closer = qScopeGuard([F] { F->close(); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
        ASSERT_TRUE(ActivateOther(Other));
        ASSERT_NE(QApplication::activeWindow(), F);
        C.Show();
        EXPECT_TRUE(F->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(F, 2000));
        // Minimized, it comes back as well.
        F->showMinimized();
        ASSERT_TRUE(ActivateOther(Other));
        C.Show();
        EXPECT_FALSE(F->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(F, 2000));
    }
    BCCloseForm();
    PeakPickerWndDone();
    if (!HadSettings)
        SettingsFormDone();
}

// The windows the routes open are the program's: its end deletes each one.
TEST_F(BringUpTest, TheProgramsEndDeletesEveryWindowTheRoutesOpen)
{
    ProgInstallHooks();
    PeakPickerWndInit();
    ImgBuffActivate(B, 2, 0);
    Drain();
    const int32_t h = GraphViewerAlloc();
    ASSERT_TRUE(GraphViewerOpenForm(h));
    const QPointer<QWidget> Graph = GraphViewerGetForm(h);
    std::vector<std::pair<const char *, QPointer<QWidget>>> Opened;
    for (const TBringUpCase &C : ProgramRoutes(h)) {
        C.Show();
        Opened.emplace_back(C.Name, C.Form());
        ASSERT_TRUE(Opened.back().second) << C.Name;
    }
    Drain();
    // The program's end in its order: the buffers go before the folders.
    ProgFreeBuffers();
    ProgDoneFolders();
    for (const auto &[Name, Form] : Opened)
        EXPECT_FALSE(Form) << Name;
    delete Graph.data(); // the test's own
    ProgInitFolders();
    ProgCreateBuffers();
}

} // namespace
