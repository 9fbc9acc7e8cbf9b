// Every button and menu item of the program's windows does something: each
// is connected to a slot, a lambda or a menu of its own.
#include "MainRunFixture.h"

#include "app/Main_F.h"
#include "database/DataBase_F.h"
#include "gallery/FileFinder_U.h"
#include "gallery/ImgBuff_F.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/ImgTreeGallery_U.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpectraViewer_F.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/Measuring_U.h"
#include "panorama/Panorm_F.h"
#include "print/PrintPreview_U.h"
#include "print/PrintView_F.h"
#include "print/TxtBuff_L.h"
#include "services/WndFunc_L.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>
#include <QtTest/QTest>

#include <map>
#include <memory>
#include <set>

namespace {

// QObject::receivers is protected; a pointer to it formed through a
// subclass may be called on any object.
struct TConnPeek : QObject {
    static int Receivers(const QObject *O, const char *Signal)
    {
        const auto F = &TConnPeek::receivers;
        return (O->*F)(Signal);
    }
};

// What Qt itself connects in a new button: a tool button listens to its own
// presses and releases.
int CtlOwnReceivers(const QAbstractButton *B, const char *Signal)
{
    static const std::map<QByteArray, int> Tool = [] {
        QToolButton Fresh;
        std::map<QByteArray, int> M;
        for (const char *S : {SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))})
            M[S] = TConnPeek::Receivers(&Fresh, S);
        return M;
    }();
    if (!qobject_cast<const QToolButton *>(B))
        return 0;
    const auto It = Tool.find(Signal);
    return It == Tool.end() ? 0 : It->second;
}

bool CtlActionDoesSomething(const QAction *A)
{
    if (A->menu())
        return true;
    for (const char *S : {SIGNAL(triggered(bool)), SIGNAL(toggled(bool))})
        if (TConnPeek::Receivers(A, S) > 0)
            return true;
    // An action group dispatches for its members.
    return A->actionGroup() && TConnPeek::Receivers(A->actionGroup(), SIGNAL(triggered(QAction *))) > 0;
}

bool CtlButtonDoesSomething(const QAbstractButton *B)
{
    if (const auto *P = qobject_cast<const QPushButton *>(B); P && P->menu())
        return true;
    if (const auto *T = qobject_cast<const QToolButton *>(B)) {
        if (T->menu())
            return true;
        if (T->defaultAction() && CtlActionDoesSomething(T->defaultAction()))
            return true;
    }
    for (const char *S : {SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))})
        if (TConnPeek::Receivers(B, S) > CtlOwnReceivers(B, S))
            return true;
    return false;
}

// The window a control belongs to, with the control's name.
QString CtlName(const QObject *O)
{
    QString Name = O->objectName();
    if (Name.isEmpty()) {
        if (const auto *A = qobject_cast<const QAction *>(O))
            Name = QLatin1Char('"') + A->text() + QLatin1Char('"');
        else if (const auto *B = qobject_cast<const QAbstractButton *>(O))
            Name = QLatin1Char('"') + B->text() + QLatin1Char('"');
    }
    const QObject *Top = O;
    while (Top->parent())
        Top = Top->parent();
    // Plain widgets are known by their names, forms by their classes.
    const QString Window = QLatin1String(Top->metaObject()->className()) == QLatin1String("QWidget")
                               ? Top->objectName()
                               : QString::fromLatin1(Top->metaObject()->className());
    return Window + QLatin1Char('/') + Name;
}

// Every control of the program's windows that is shown or can be shown,
// and is connected to nothing.
std::set<QString> CtlUnconnected()
{
    std::set<QString> Out;
    for (QWidget *Top : QApplication::topLevelWidgets()) {
        for (const QAbstractButton *B : Top->findChildren<QAbstractButton *>()) {
            // A button hidden by its own state is not offered.
            if (B->isHidden())
                continue;
            if (qobject_cast<const QDialogButtonBox *>(B->parent()))
                continue; // the box dispatches its buttons
            if (!CtlButtonDoesSomething(B))
                Out.insert(CtlName(B));
        }
        std::vector<QAction *> Actions;
        for (QAction *A : Top->findChildren<QAction *>())
            Actions.push_back(A);
        for (QAction *A : Top->actions())
            Actions.push_back(A);
        for (const QAction *A : Actions) {
            if (A->isSeparator() || !A->isVisible() || qobject_cast<const QWidgetAction *>(A))
                continue;
            if (!CtlActionDoesSomething(A))
                Out.insert(CtlName(A));
        }
    }
    return Out;
}

class ControlsTest : public MainRun {};

TEST_F(ControlsTest, EveryShownControlIsConnected)
{
    auto Main = std::make_unique<TMainForm>();
    Main->MainApplyMenuVisibility();
    ImgWndCreate(B, 0);
    ImgWndShow(B, 0, true);
    // Shown when one window shows several images.
    TImgWnd::SetToolVisible(ImgGetWnd(B, 0)->btnViewIndexes, true);
    MeasureShowForm();
    const int32_t h = GraphViewerAlloc();
    ASSERT_TRUE(GraphViewerOpenForm(h));
    SpcBuffWndBringUp();
    ImgBuffShowForm();
    GalleryNewOrOpen(0, false);
    FileFinderShow();
    ImgInfoShow(B, true);
    PanormShowForm(true, false);
    DBShowForm();
    TPrintObject Print;
    Print.ViewForm()->show();
    TxtBuffShow();
    QCoreApplication::processEvents();

    std::set<QString> Found;
    for (const bool Service : {false, true}) {
        ProgServiceView = Service;
        Main->MainApplyServiceView();
        WndPostToAll(MainMsgBroadcast, 10, 0);
        QCoreApplication::processEvents();
        const std::set<QString> U = CtlUnconnected();
        Found.insert(U.begin(), U.end());
    }
    ProgServiceView = false;

    // Controls that act without a connection, each with its reason.
    const std::map<QString, const char *> Exempt = {
        {"ImgWnd/btnMagnifier", "acts on the mouse release, in the window's event filter"},
        {"TImgBuffForm/btnLockImg", "acts on the mouse release, in the window's event filter"},
        {"TTxtEditorForm/btnPrint", "acts on the mouse release, in the window's event filter"},
        {"TFileFinderForm/cbxSubDir", "a setting, read when the search starts"},
        {"PicturePanel/chbxSaveRelative", "a setting, read when the save dialog closes"},
        {"PicturePanel/chbxBurnTool", "an option, read by the save through FileDlgGetBurnToolsBox"},
        {"PicturePanel/chbxBurnScale", "an option, read by the save through FileDlgGetBurnScaleBox"},
        {"PicturePanel/chkBurnMicroscopeInfo", "an option, read by the save through FileDlgGetBurnInfoBox"},
    };
    for (const QString &S : Found)
        if (!Exempt.count(S))
            ADD_FAILURE() << S.toStdString() << " is connected to nothing";
    for (const auto &[Name, Why] : Exempt)
        if (!Found.count(Name))
            ADD_FAILURE() << Name.toStdString() << " (" << Why << ") is connected now or gone: drop it from the list";

    GraphViewerClose(h);
    TxtBuffDone();
    DataBaseFormDone();
    PanormFormDone();
    ImgInfoDone();
    FileFinderDone();
    GalleryDoneAll();
    ImgBuffFormDone();
    SpcBuffWndDone();
    MeasuringFormDone();
    ImgWndDestroy(B, 0);
    Main.reset();
}

} // namespace

namespace {

// Settings > Image window > Magnifier offers the magnifier button in the
// open image windows; a left click on it opens the image's magnifier.
TEST_F(ControlsTest, MagnifierButtonFromTheSettings)
{
    ImgWndCreate(B, 0);
    ImgWndShow(B, 0, true);
    TImgWnd *W = ImgGetWnd(B, 0);
    ASSERT_NE(W, nullptr);
    ImgWndHideToolButton(B, 15);
    QCoreApplication::processEvents();
    EXPECT_FALSE(TImgWnd::ToolVisible(W->btnMagnifier));
    ImgWndShowToolButton(B, 15);
    QCoreApplication::processEvents();
    EXPECT_TRUE(TImgWnd::ToolVisible(W->btnMagnifier));
    EXPECT_TRUE(B->VisBtnToolsWnd[15]);
    QTest::mouseClick(W->btnMagnifier, Qt::LeftButton);
    QTRY_VERIFY(ImgWndGetMagnifier(B, 0) && ImgWndGetMagnifier(B, 0)->isVisible());
    ImgWndDestroy(B, 0);
}

} // namespace
