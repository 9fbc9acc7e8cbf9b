// The gallery layout file: gallery windows and "GLR" image windows stored per
// configuration and given back.
#include "GalleryFixture.h"
#include "PythonRun.h"

#include "gallery/ImgTreeGalleryLayout_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplitter>

#include <gtest/gtest.h>

namespace {

using testutil::TGallerySlotsTest;

// Each node of the file as "Node Attr=Value ...", attributes sorted, read by
// Python.
QStringList PyLayoutNodes(const QString &File)
{
    // The script walks the tree depth first and prints a node before its children, so list
    // positions follow document order. Sorting the attributes makes the expected strings
    // independent of the order they were written in.
    const QByteArray Out = testutil::PythonRun(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot()
def walk(e, path):
    p = path + '/' + e.tag
    print(p + ' ' + ' '.join('%s=%s' % kv for kv in sorted(e.attrib.items())))
    for c in e:
        walk(c, p)
walk(r, '')
)"),
                                               {File});
    QStringList L = QString::fromUtf8(Out).split(u'\n', Qt::SkipEmptyParts);
    // A node without attributes prints its path and a trailing space. Trimming lets such a node
    // compare equal to the bare path, as "/GalleryConfig/Images" does below.
    for (QString &S : L)
        S = S.trimmed();
    return L;
}

// Each test gets its own temporary directory. File is only a path in it: nothing exists there
// until a test writes or saves it, so a test can also start from a file made by hand.
class GalleryLayoutTest : public TGallerySlotsTest {
public:
    void SetUp() override
    {
        TGallerySlotsTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        File = Dir.path() + QStringLiteral("/GlrConfig_1.xml");
    }
    void TearDown() override
    {
        // The image windows and the buffer's fit switch are undone before the base fixture's
        // teardown, so one test's windows and zoom mode do not reach the next.
        for (int32_t I = 0; I < ImgBuffGetCount(&GlrImgBuff); ++I)
            ImgWndDestroy(&GlrImgBuff, I);
        ImgBuffSetZoomByWnd(&GlrImgBuff, false);
        TGallerySlotsTest::TearDown();
    }
    // Gallery N's window, shown with a layout of its own.
    TImgTreeGalleryForm *Open(int32_t N, QRect Geometry, int32_t ListH, int32_t TreeW)
    {
        // The order matters: the window is shown and sized first and the events are run, because
        // the splitter's width read below is only final after that.
        GalleryCreateWnd(N, 0);
        TImgTreeGalleryForm *F = Form(N);
        F->show();
        F->move(Geometry.topLeft());
        F->resize(Geometry.size());
        Settle();
        F->SetListTreeParentHeight(ListH);
        // The two sizes add up to the whole splitter, whose handle also takes room, so the tree
        // may end up slightly off TreeW. The tests therefore read the panel's real width back
        // instead of comparing with TreeW.
        F->Splitter1->setSizes({TreeW, F->Splitter1->width() - TreeW});
        Settle();
        return F;
    }
    static void Settle()
    {
        // Handling one event can post another, as a resize posts a layout request, so a single
        // pass could leave the geometry half updated.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static TGlrWndLayout Read(const QString &File, int32_t N)
    {
        TXMLConfig Cfg;
        // The numbers start at -1 so that the record does not begin with values that could pass
        // for a stored layout.
        TGlrWndLayout R{-1, -1, -1, -1, -1, false, -1, -1, -1};
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns a record.
        EXPECT_TRUE(GalleryLayoutOpen(Cfg, File));
        GalleryReadLayoutRec(Cfg, GalleryLayoutPath(N), R);
        return R;
    }
    QTemporaryDir Dir;
    QString File;
};

TEST_F(GalleryLayoutTest, OnlyOpenGalleriesAreWrittenAndOtherNodesStay)
{
    {
        // The inner scope ends the QFile before the save, which closes it and flushes its buffer
        // to disk. Without that the save could read an empty file.
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("<?xml version=\"1.0\"?>\n<GalleryConfig>\n"
                "  <Glr_0 Top=\"7\" Left=\"8\" Width=\"500\" Foreign=\"kept\"/>\n"
                "  <Other Value=\"1\"/>\n</GalleryConfig>\n");
    }
    TImgTreeGalleryForm *F = Open(2, QRect(40, 30, 600, 420), 250, 180);
    F->SetCommentVisible(false);
    GallerySaveLayout(File);

    const QStringList Nodes = PyLayoutNodes(File);
    // The five nodes are the root, the two that were there, the one added for gallery 2 and
    // Images. Gallery 0 has no window, so its node keeps its partial attributes and the foreign
    // one.
    ASSERT_EQ(Nodes.size(), 5) << Nodes.join('\n').toStdString();
    EXPECT_EQ(Nodes[0], "/GalleryConfig");
    EXPECT_EQ(Nodes[1], "/GalleryConfig/Glr_0 Foreign=kept Left=8 Top=7 Width=500");
    EXPECT_EQ(Nodes[2], "/GalleryConfig/Other Value=1");
    // In sorted order Height comes first and WidthTreeView last. That is why this check can use
    // the start of the line and why the WidthTreeView pattern has no space after its number.
    EXPECT_TRUE(Nodes[3].startsWith("/GalleryConfig/Glr_2 Height=")) << Nodes[3].toStdString();
    EXPECT_TRUE(Nodes[3].contains(QStringLiteral(" Height=%1 ").arg(F->height())));
    EXPECT_TRUE(Nodes[3].contains(QStringLiteral(" HeightListView=%1 ").arg(F->pnlListTreeParent->height())));
    EXPECT_TRUE(Nodes[3].contains(" VisibleCommentPanel=false "));
    EXPECT_TRUE(Nodes[3].contains(QStringLiteral(" WidthTreeView=%1").arg(F->pnlTreeParent->width())));
    EXPECT_EQ(Nodes[4], "/GalleryConfig/Images");

    // A new file: only the open gallery and the image windows' node.
    const QString Fresh = Dir.path() + "/fresh.xml";
    GallerySaveLayout(Fresh);
    const QStringList New = PyLayoutNodes(Fresh);
    ASSERT_EQ(New.size(), 3);
    EXPECT_TRUE(New[1].startsWith("/GalleryConfig/Glr_2 "));
    EXPECT_EQ(New[2], "/GalleryConfig/Images");

    // One gallery's layout for every node.
    GalleryWriteLayoutFile(Fresh, 0, 2);
    const TGlrWndLayout R2 = Read(Fresh, 2);
    // The fresh file had a node for gallery 2 alone, so sizes found under 0, 1 and 3 can only come
    // from the write just made.
    for (int32_t N : {0, 1, 3}) {
        const TGlrWndLayout R = Read(Fresh, N);
        EXPECT_EQ(R.Width, R2.Width);
        EXPECT_EQ(R.HeightListView, R2.HeightListView);
    }
}

// The panel's own height goes into the file, so storing and restoring over
// and over leaves the window as it was.
TEST_F(GalleryLayoutTest, StoreAndRestoreKeepsTheWindowEveryCycle)
{
    TImgTreeGalleryForm *F = Open(1, QRect(50, 40, 640, 460), 260, 190);
    // The reference values are measured from the settled window, not taken from the numbers passed
    // to Open, because the layout may have adjusted those.
    const QRect G0 = F->geometry();
    const int32_t List0 = F->pnlListTreeParent->height();
    const int32_t Tree0 = F->pnlTreeParent->width();
    // An error of a few pixels between what is stored and what is applied would add up from cycle
    // to cycle, so one round trip could hide it under rounding while four show it.
    for (int Cycle = 0; Cycle < 4; ++Cycle) {
        GallerySaveLayout(File);
        // Position, size and list height are all moved away from the saved ones; otherwise a load
        // that did nothing would pass.
        F->move(200, 150);
        F->resize(420, 330);
        F->SetListTreeParentHeight(150);
        Settle();
        ASSERT_TRUE(GalleryLoadLayout(File, 1, 0));
        Settle();
        SCOPED_TRACE(Cycle);
        EXPECT_EQ(F->geometry(), G0);
        EXPECT_EQ(F->pnlListTreeParent->height(), List0);
        EXPECT_EQ(F->ListTreeParentHeight(), List0);
        EXPECT_EQ(F->pnlTreeParent->width(), Tree0);
    }
    // The comment panel's switch comes back too.
    F->SetCommentVisible(false);
    GallerySaveLayout(File);
    F->SetCommentVisible(true);
    ASSERT_TRUE(GalleryLoadLayout(File, 1, 0));
    EXPECT_FALSE(F->CommentVisible());

    // Nothing to apply: no file, another root, a node of another gallery.
    const QString Other = Dir.path() + "/other.xml";
    QFile O(Other);
    ASSERT_TRUE(O.open(QIODevice::WriteOnly));
    O.write("<?xml version=\"1.0\"?><Layout><Glr_1 Width=\"300\"/></Layout>");
    // QFile buffers its writes, so the file must be closed before the loader opens it by name.
    O.close();
    EXPECT_FALSE(GalleryLoadLayout(Dir.path() + "/none.xml", 1, 0));
    // This file does have a Glr_1 node, but under the root Layout. The geometry check that follows
    // shows that its width of 300 was not applied.
    EXPECT_FALSE(GalleryLoadLayout(Other, 1, 0));
    EXPECT_EQ(F->geometry(), G0);
    // Gallery 3 has neither a window nor a node in this file and the result is still true, so true
    // does not tell that a window was changed.
    EXPECT_TRUE(GalleryLoadLayout(File, 3, 0)) << "no window: nothing, no crash";
}

// A stored size the window cannot take (below its least height) is applied
// once: the user's later splitter moves and resizes stay.
TEST_F(GalleryLayoutTest, AStoredSizeTheWindowCannotTakeIsAppliedOnce)
{
    TImgTreeGalleryForm *F = Open(1, QRect(50, 40, 640, 460), 260, 190);
    {
        QFile O(File);
        ASSERT_TRUE(O.open(QIODevice::WriteOnly));
        // Only the heights are out of reach here; the width of 600 and the tree width of 150 are
        // ordinary values. The tree width is the one that would visibly return if the record were
        // applied again.
        O.write("<?xml version=\"1.0\"?><GalleryConfig><Glr_1 Left=\"50\" Top=\"40\" Width=\"600\" "
                "Height=\"60\" HeightListView=\"30\" WidthTreeView=\"150\" VisibleCommentPanel=\"true\" "
                "HeightCurrentComment=\"20\"/></GalleryConfig>");
    }
    ASSERT_TRUE(GalleryLoadLayout(File, 1, 0));
    Settle();
    ASSERT_GT(F->height(), 60) << "the least height holds";
    // This stands for the user dragging the splitter after the load, to a width well away from the
    // stored 150.
    F->Splitter1->setSizes({260, F->Splitter1->width() - 260});
    Settle();
    const int32_t Tree = F->pnlTreeParent->width();
    // Guards the check at the end: if the splitter had not really moved, an unchanged width would
    // prove nothing.
    ASSERT_NE(Tree, 150);
    // Growing the window causes another resize, the moment at which a stored layout still waiting
    // for its height would be applied again and pull the tree back to 150.
    F->resize(F->width(), F->height() + 40);
    Settle();
    EXPECT_EQ(F->pnlTreeParent->width(), Tree);
}

// A file from another monitor set-up or edited by hand: the window stays on
// the screen and its panels inside it.
TEST_F(GalleryLayoutTest, SizesFromTheFileAreKeptOnTheScreens)
{
    TImgTreeGalleryForm *F = Open(0, QRect(10, 10, 500, 400), 200, 150);
    QFile W(File);
    ASSERT_TRUE(W.open(QIODevice::WriteOnly));
    W.write("<?xml version=\"1.0\"?><GalleryConfig><Glr_0 Top=\"-90000\" Left=\"70000\" Width=\"99999\" "
            "Height=\"88888\" HeightListView=\"77777\" WidthTreeView=\"-5\" VisibleCommentPanel=\"junk\"/>"
            "</GalleryConfig>");
    W.close();
    ASSERT_TRUE(GalleryLoadLayout(File, 0, 0));
    Settle();
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame geometry is compared, not the client area, so the title bar and borders must be on
    // the screen too and the window can still be dragged.
    EXPECT_TRUE(Screen.contains(F->frameGeometry()))
        << F->frameGeometry().x() << "," << F->frameGeometry().y() << " " << F->frameGeometry().width() << "x"
        << F->frameGeometry().height() << " in " << Screen.width() << "x" << Screen.height();
    EXPECT_LE(F->pnlListTreeParent->height(), F->height());
    EXPECT_TRUE(F->CommentVisible()) << "an unreadable switch is left alone";
}

TEST(GalleryLayoutClamp, WindowsComeOntoAScreen)
{
    // The second work area lies to the right and begins 200 pixels higher, so a negative Top can
    // be valid there while it is not on the first.
    const std::vector<QRect> Two = {QRect(0, 0, 1920, 1040), QRect(1920, -200, 1280, 1000)};
    struct TCase {
        const char *Name;
        // The record starts with Top and then Left, while Out starts with Left: {100, 200, ...} in
        // a case becomes QRect(200, 100, ...).
        TGlrWndLayout In;
        QRect Out; // Left, Top, Width, Height
    };
    // A position no screen can take goes to the first one, even if the second is nearer: Left
    // 90000 with width 700 gives 1920 - 700 = 1220. Top -210 is above even the second area's -200,
    // so that window moves over as well. In the last case Left plus Width would overflow 32 bits.
    const TCase Cases[] = {
        {"fits", {100, 200, 700, 400, 0, true, 0, 0, 0}, {200, 100, 700, 400}},
        {"on the second screen", {-150, 2500, 700, 400, 0, true, 0, 0, 0}, {2500, -150, 700, 400}},
        {"too large", {0, 0, 5000, 3000, 0, true, 0, 0, 0}, {0, 0, 1920, 1040}},
        {"tiny", {0, 0, -4, 2, 0, true, 0, 0, 0}, {0, 0, 50, 50}},
        {"far right", {10, 90000, 700, 400, 0, true, 0, 0, 0}, {1220, 10, 700, 400}},
        {"above every screen", {-5000, 100, 700, 400, 0, true, 0, 0, 0}, {100, 0, 700, 400}},
        {"title above the work area", {-210, 2000, 700, 400, 0, true, 0, 0, 0}, {1220, 0, 700, 400}},
        {"int limits", {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, true, 0, 0, 0}, {0, 0, 1920, 50}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TGlrWndLayout R = C.In;
        // The panels are limited by the window's size after clamping, not by the one given. In the
        // first case 99999 becomes 400 and INT32_MAX becomes 700, and a negative height becomes 0.
        R.HeightListView = 99999;
        R.HeightCommentPanel = -3;
        R.WidthTreeView = INT32_MAX;
        GalleryClampLayout(R, Two);
        EXPECT_EQ(QRect(R.Left, R.Top, R.Width, R.Height), C.Out);
        EXPECT_EQ(R.HeightListView, R.Height);
        EXPECT_EQ(R.HeightCommentPanel, 0);
        EXPECT_EQ(R.WidthTreeView, R.Width);
    }
    TGlrWndLayout Kept{-9000, -9000, 9, 9, 0, true, 0, 0, 0};
    GalleryClampLayout(Kept, {});
    EXPECT_EQ(Kept.Left, -9000) << "no screens known: nothing to clamp to";

    // The fields are optional here. Width 0 is raised to 50, but the height that was never set
    // stays unset instead of getting a value of its own.
    TGlrImgWndLayout I;
    I.Left = -99999;
    I.Top = 99999;
    I.Width = 0;
    I.Zoom = 0;
    GalleryClampGlrWnd(I, Two);
    EXPECT_EQ(I.Width, 50);
    EXPECT_FALSE(I.Height.has_value());
    EXPECT_EQ(I.Left, 0);
    // Top may go down to 30 pixels above the lower edge of the first work area, here 1010, so that
    // a strip of the window stays reachable.
    EXPECT_EQ(I.Top, 1040 - 30);
    EXPECT_FALSE(I.Zoom.has_value()) << "0 is no zoom code";
}

// The image windows of "GLR": placement, zoom and the buffer's fit switch.
TEST_F(GalleryLayoutTest, GlrImageWindowsComeBack)
{
    GalleryCreateWnd(0, 0);
    GalleryCreateWnd(1, 0);
    ASSERT_GE(ImgBuffGetCount(&GlrImgBuff), 2);
    // Only image 1 gets a window. Image 0 has none, which is used twice: no node may be saved for
    // it, and loading may not create one.
    ASSERT_TRUE(ImgWndShow(&GlrImgBuff, 1, true));
    ImgWndSetPos(&GlrImgBuff, 1, 60, 70);
    ImgWndSetSize(&GlrImgBuff, 1, 320, 240);
    ImgSetZoom(&GlrImgBuff, 1, -4);
    ImgBuffSetZoomByWnd(&GlrImgBuff, true);
    Settle();
    // The real placement is read back after the events have run, because the window may not have
    // taken exactly the numbers it was given.
    int32_t L0 = 0, T0 = 0, W0 = 0, H0 = 0;
    ImgWndGetPos(&GlrImgBuff, 1, L0, T0);
    ImgWndGetSize(&GlrImgBuff, 1, W0, H0);
    GallerySaveLayout(File);
    const QStringList Nodes = PyLayoutNodes(File);
    // The root, Glr_0, Glr_1, Images and Wnd1 make five. The number in Wnd1 is the image's index,
    // and the zoom code is stored next to the fit switch even while that is on.
    ASSERT_EQ(Nodes.size(), 5) << Nodes.join('\n').toStdString();
    EXPECT_EQ(Nodes[4], QStringLiteral("/GalleryConfig/Images/Wnd1 Height=%1 Left=%2 Stretch=true Top=%3 Width=%4 Zoom=-4")
                            .arg(H0)
                            .arg(L0)
                            .arg(T0)
                            .arg(W0));

    // Every stored property is changed before loading, so each of the checks below depends on the
    // load.
    ImgWndSetPos(&GlrImgBuff, 1, 300, 200);
    ImgWndSetSize(&GlrImgBuff, 1, 200, 150);
    ImgSetZoom(&GlrImgBuff, 1, 2);
    ImgBuffSetZoomByWnd(&GlrImgBuff, false);
    GalleryLoadGlrWndLayout(File, 0, 0);
    EXPECT_FALSE(ImgHasWnd(&GlrImgBuff, 0)) << "a window is not made for its node";
    ASSERT_TRUE(GalleryLoadGlrWndLayout(File, 1, 0));
    Settle();
    int32_t L = 0, T = 0, W = 0, H = 0;
    ImgWndGetPos(&GlrImgBuff, 1, L, T);
    ImgWndGetSize(&GlrImgBuff, 1, W, H);
    EXPECT_EQ(QRect(L, T, W, H), QRect(L0, T0, W0, H0));
    EXPECT_EQ(ImgGetZoom(&GlrImgBuff, 1), -4);
    EXPECT_TRUE(ImgBuffGetZoomByWnd(&GlrImgBuff));
}

} // namespace
