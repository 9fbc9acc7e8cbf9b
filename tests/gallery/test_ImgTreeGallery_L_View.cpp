/*
 * Checks the gallery's text helpers and then a manager whose views sit in three bare panels
 * instead of a full gallery window. The fixture hands the manager two static callbacks for sizes
 * and glyphs, so made-up paths serve as entries. Tests put entries into the tree gallery first and
 * call FillTreeView or FillListView afterwards, because the widgets show what these calls build.
 * Results are then read back from node texts, model rows or grabbed pixels.
 */
#include "gallery/ImgTreeGallery_L_View.h"

#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GalleryViewTextTest, CaptionsNamesAndDrawnNames)
{
    EXPECT_EQ(GalleryNodeCaption("Folder", 3), "Folder [3]");
    EXPECT_EQ(GalleryNodeCaption("Folder", 0), "Folder");
    struct TCase {
        const char *Caption, *Name;
    };
    // A counter is cut only when enough name stands before it: "ab[1]" has its bracket at index 2
    // and loses it, "a[1]" has it at index 1 and stays whole. Only the last counter goes, so "x
    // [1] [2]" keeps its "[1]".
    for (const TCase &C : {TCase{"Run [2]", "Run"}, TCase{"ab[1]", "ab"}, TCase{"a[1]", "a[1]"},
                           TCase{"Data [3]", "Data"}, TCase{"Plain", "Plain"}, TCase{"x [1] [2]", "x [1]"}})
        EXPECT_EQ(GalleryNodeName(QString::fromUtf8(C.Caption)), C.Name) << C.Caption;
    EXPECT_EQ(GalleryDrawnName("a.tif", false), "a");
    EXPECT_EQ(GalleryDrawnName("a.tif", true), "a.tif");
    EXPECT_EQ(GalleryDrawnName("noext", false), "noext");
    // The only dot lies before the slash, in the folder part, so it starts no extension and
    // nothing is cut.
    EXPECT_EQ(GalleryDrawnName("run.1/x", false), "run.1/x");
}

TEST(GalleryViewTextTest, ListCompareByColumn)
{
    const auto Row = [](const char *Name, const char *Size, const char *Bits, const char *Count, const char *File) {
        return TGalleryRowTexts{Name, Size, Bits, Count, File};
    };
    // The sizes of A and B have the same area, 512 * 512 = 1024 * 256 = 262144, so area cannot
    // order them; the width does, 512 before 1024. B and C share the width and differ in height,
    // 256 before 1024. As plain text "[1024x256]" would come before "[512x512]".
    const TGalleryRowTexts A = Row("b", "[512x512]", "8", "1", "/x/B"), B = Row("A", "[1024x256]", "16", "10", "/x/a"),
                           C = Row("c", "[1024x1024]", "", "2", "/x/c"), E = Row("", "", "x", "", "");
    EXPECT_LT(GalleryListCompare(A, B, 2), 0);
    EXPECT_LT(GalleryListCompare(B, C, 2), 0);
    // A negative column number sorts by the same column in the opposite direction.
    EXPECT_GT(GalleryListCompare(B, C, -2), 0);
    EXPECT_LT(GalleryListCompare(E, A, 2), 0) << "an empty size reads as 0";
    EXPECT_LT(GalleryListCompare(A, B, 3), 0) << "bits as numbers";
    EXPECT_LT(GalleryListCompare(C, A, 3), 0);
    EXPECT_LT(GalleryListCompare(A, B, 4), 0);
    EXPECT_GT(GalleryListCompare(A, B, 1), 0) << "names ignore the case of a-z";
    // Paths are compared without regard to case as well: by character code "/x/B" would come
    // before "/x/a".
    EXPECT_LT(GalleryListCompare(B, A, 5), 0);
    EXPECT_EQ(GalleryListCompare(A, A, 2), 0);
}

TEST(GalleryViewTextTest, ProtectedCommentHeader)
{
    // The first number is the length of the protected header, the second the position of the
    // change. Position 10 lies inside the 25 locked characters, 26 lies behind them. A length of 0
    // or below protects nothing, not even position 0.
    EXPECT_FALSE(GalleryCommentChangeAllowed(25, 10));
    EXPECT_TRUE(GalleryCommentChangeAllowed(25, 26));
    EXPECT_TRUE(GalleryCommentChangeAllowed(0, 0));
    EXPECT_TRUE(GalleryCommentChangeAllowed(-1, 0));
}

// A manager attached to bare panels, its entries with sizes from a fake header reader.
class GalleryManagerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Window = std::make_unique<QWidget>();
        // Window owns the panels as their parent and deletes them, so these pointers are valid
        // only as long as Window is.
        for (QWidget *&P : Panels)
            P = new QWidget(Window.get());
        Window->resize(700, 400);
        M.Attach(Window.get(), Panels[0], Panels[1], Panels[2], Glyphs, FileInfo);
    }
    QTreeWidgetItem *Root() const { return M.TreeView()->topLevelItem(0); }
    QStringList Captions(QTreeWidgetItem *Node) const
    {
        QStringList R;
        for (int I = 0; I < Node->childCount(); ++I)
            R << Node->child(I)->text(0);
        return R;
    }
    QStringList ListNames() const
    {
        QStringList R;
        for (int I = 0; I < M.ListView()->Model()->rowCount(); ++I)
            R << M.ListView()->Model()->Row(I).Texts[0];
        return R;
    }
    // Reads the size out of the name: "/i/a_512_512_.tif" splits into "/i/a", "512", "512" and
    // ".tif". The underscore before the extension is needed, since "512.tif" would convert to 0.
    // Names with fewer than three parts yield no size.
    static bool FileInfo(const QString &File, int32_t &Len, int32_t &W, int32_t &H, int32_t &Bits)
    {
        const QStringList P = File.split(u'_');
        if (P.size() < 3)
            return false;
        Len = 1, W = P[1].toInt(), H = P[2].toInt(), Bits = 8;
        return true;
    }
    // Paints both images in one plain colour whatever the file, so that a test can count the
    // glyph's pixels.
    static bool Glyphs(const QString &, QImage &L, QImage &S, int32_t, int32_t, tGlrFileInfo &I)
    {
        L.fill(Qt::blue);
        S.fill(Qt::blue);
        I.IsImage = true;
        return true;
    }

    // Members are destroyed in reverse order: M goes first, while Window and its panels still
    // exist.
    std::unique_ptr<QWidget> Window;
    QWidget *Panels[3] = {};
    tGalleryManager M;
};

TEST_F(GalleryManagerTest, TreeShowsFoldersWithTheirCounters)
{
    tTreeGallery &G = *M.TreeGallery();
    for (const char *F : {"a", "b", "c"})
        G.Add(F, "", "Folder");
    G.Add("d", "", "Empty\\Deep");
    G.Add("t", "", "");
    // These folder names end like counters themselves, which shows whether a path is taken from
    // the kept name or from the visible caption.
    G.AddNewTreePath("Run [2]", "");
    G.AddNewTreePath("ab[1]\\Sub", "");
    M.FillTreeView();
    ASSERT_EQ(M.TreeView()->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), GalleryNoName() + " [1]");
    EXPECT_TRUE(Root()->isExpanded());
    // A counter covers only the entries lying directly in a folder: "Empty" shows none although
    // its subfolder Deep holds one. "Run [2]" and "ab[1]" are bare names without entries.
    EXPECT_EQ(Captions(Root()), (QStringList{"ab[1]", "Empty", "Folder [3]", "Run [2]"}));
    QTreeWidgetItem *Run = Root()->child(3);
    EXPECT_EQ(GalleryNodeTreePath(Run, false), "Run [2]") << "the name is kept, not read from the caption";
    EXPECT_EQ(GalleryNodeTreePath(Root()->child(0)->child(0), false), "ab[1]\\Sub");
    QTreeWidgetItem *Deep = Root()->child(1)->child(0);
    EXPECT_EQ(Deep->text(0), "Deep [1]");
    EXPECT_EQ(GalleryNodeTreePath(Deep, true), GalleryNoName() + "\\Empty\\Deep");
    EXPECT_EQ(GalleryNodeTreePath(Root(), false), "");
    EXPECT_EQ(GalleryNodeTreePath(Root(), true), GalleryNoName());
    EXPECT_EQ(GalleryNodeTreePath(nullptr, true), "");
    EXPECT_EQ(Root()->data(0, GalleryNodeImageRole).toInt(), 0);
    EXPECT_EQ(Deep->data(0, GalleryNodeImageRole).toInt(), 1);
    EXPECT_EQ(GalleryFindChildNode(Root(), "FOLDER"), Root()->child(2));

    M.GalleryViewer()->AddToTreeView("Folder");
    // Missing levels are made on the way, so B gets its node before C is hung below it.
    M.GalleryViewer()->AddToTreeView("Folder\\B\\C");
    EXPECT_EQ(Captions(Root()->child(2)), QStringList{"B"});
    EXPECT_EQ(Captions(Root()->child(2)->child(0)), QStringList{"C"});

    M.GalleryViewer()->ShowCounter = false;
    // The empty path stands for the root, and true carries the update into the folders below it,
    // so both the root and Folder lose their counters.
    M.RecalcTreeNodeNums(QString(), true);
    EXPECT_EQ(Root()->child(2)->text(0), "Folder");
    EXPECT_EQ(Root()->text(0), GalleryNoName());
}

TEST_F(GalleryManagerTest, NewChildFoldersGetFreeNamesAndCounters)
{
    M.AddNewTreePath("P\\New folder", "");
    // Taken names are compared without regard to case, so this one blocks "New folder1" and the
    // next free name is "New folder2".
    M.AddNewTreePath("P\\new FOLDER1", "");
    M.FillTreeView();
    QTreeWidgetItem *P = GalleryFindChildNode(Root(), "P");
    // Name carries the wished name in and the free name out; Path and Node are filled by the call.
    QString Name = "New folder", Path;
    QTreeWidgetItem *Node = nullptr;
    ASSERT_TRUE(M.AddNewChildFolder(P, Name, Path, Node));
    EXPECT_EQ(Name, "New folder2");
    EXPECT_EQ(Path, "P\\New folder2");
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->parent(), P);
    EXPECT_EQ(Node->text(0), "New folder2");
    Name = "Top";
    ASSERT_TRUE(M.AddNewChildFolder(Root(), Name, Path, Node));
    EXPECT_EQ(Path, "Top");
    EXPECT_TRUE(M.PathExists("top"));

    M.TreeGallery()->Add("f", "", "P\\New folder2");
    M.RecalcTreeNodeNums("p\\new folder2", false);
    EXPECT_EQ(GalleryFindChildNode(P, "New folder2")->text(0), "New folder2 [1]");
}

TEST_F(GalleryManagerTest, RenameGalleryRenamesTheRoot)
{
    M.TreeGallery()->Add("x", "", "");
    M.FillTreeView();
    M.RenameGallery("Run 7", true);
    EXPECT_EQ(M.FileName(), "Run 7") << "bare while the gallery has no file";
    M.SetFileName("/d/Gal/old.glr");
    // With true only the base name changes: the folder "/d/Gal/" and the extension ".glr" are
    // kept. With false, further down, the text is taken as the whole path.
    M.RenameGallery("Run 7", true);
    EXPECT_EQ(M.FileName(), "/d/Gal/Run 7.glr");
    EXPECT_EQ(Root()->text(0), "Run 7 [1]");
    M.RenameGallery("/e/whole.glr", false);
    EXPECT_EQ(M.FileName(), "/e/whole.glr");
    EXPECT_EQ(GalleryNodeName(Root()), "whole");
}

TEST_F(GalleryManagerTest, ListColumnsSortingAndDrawing)
{
    tTreeGallery &G = *M.TreeGallery();
    G.Add("/i/b_1024_1024_.tif", "", "F");
    G.Add("/i/a_512_512_.tif", "", "F");
    G.Add("/i/c_1024_256_.tif", "", "F");
    M.FillListView("f");
    TGalleryListView *L = M.ListView();
    EXPECT_EQ(ListNames(), (QStringList{"a_512_512_.tif", "b_1024_1024_.tif", "c_1024_256_.tif"}));
    QHeaderView *Hd = L->Details()->header();
    EXPECT_EQ(Hd->sectionSize(0), 210);
    EXPECT_EQ(Hd->sectionSize(1), 100);
    EXPECT_EQ(Hd->sectionSize(2), 50);
    EXPECT_EQ(Hd->sectionSize(3), 60);
    EXPECT_EQ(L->Model()->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(L->Model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "File");
    EXPECT_EQ(L->Model()->Row(0).Texts[1], "[512x512]");

    L->SetSelected(2, true);
    // The signal is emitted directly, which runs the sorting without needing a mouse position on
    // the header.
    emit Hd->sectionClicked(1);
    EXPECT_EQ(ListNames(), (QStringList{"a_512_512_.tif", "c_1024_256_.tif", "b_1024_1024_.tif"}));
    EXPECT_TRUE(L->IsSelected(1)) << "the selection follows its row";
    EXPECT_EQ(Hd->sortIndicatorOrder(), Qt::AscendingOrder);
    emit Hd->sectionClicked(1);
    EXPECT_EQ(ListNames(), (QStringList{"b_1024_1024_.tif", "c_1024_256_.tif", "a_512_512_.tif"}));
    EXPECT_EQ(Hd->sortIndicatorOrder(), Qt::DescendingOrder);
    emit Hd->sectionClicked(0);
    EXPECT_EQ(ListNames().first(), "a_512_512_.tif");
    EXPECT_EQ(Hd->sortIndicatorSection(), 0);
    EXPECT_TRUE(M.GalleryViewer()->bColArrangeArr[1]) << "Size keeps its direction for its next click";

    Window->show();
    L->Details()->grab();
    // Painting leaves the name drawn last in the delegate. The rows are in name order, so that is
    // "c_1024_256_.tif" and its shortened form ends in "_256_".
    EXPECT_EQ(M.GalleryViewer()->Delegate()->LastDrawnName.right(5), "_256_") << "drawn without .tif";
    M.GalleryViewer()->ShowExt = true;
    L->Details()->grab();
    EXPECT_TRUE(M.GalleryViewer()->Delegate()->LastDrawnName.endsWith(".tif"));
    // The extension setting affects the drawing only; the row texts had their extension before
    // ShowExt was set, too.
    EXPECT_EQ(L->Model()->Row(0).Texts[0].right(4), ".tif");

    // Icons: the glyph fills a square of 126 in its cell.
    L->SetViewStyle(TGalleryListView::StyleIcon);
    L->Icons()->resize(500, 300);
    const QImage Shot = L->Icons()->viewport()->grab().toImage();
    const QRect Cell = L->Icons()->visualRect(L->Model()->index(0, 0));
    int Blue = 0;
    // QRect's bottom and right are the last pixels inside the rectangle, hence <= in both loops.
    // The viewport is what was grabbed because visualRect gives viewport coordinates.
    for (int y = Cell.top(); y <= Cell.bottom(); ++y)
        for (int x = Cell.left(); x <= Cell.right(); ++x)
            Blue += Shot.pixelColor(x, y) == QColor(Qt::blue);
    EXPECT_EQ(Blue, 126 * 126);
}

TEST_F(GalleryManagerTest, CommentViewsRefuseEditsOfTheHeader)
{
    TGalleryCommentView *V = M.CommentPrntView();
    V->setPlainText(QString(30, u'h'));
    M.GalleryViewer()->EditLockLen = 25;
    QTextCursor C = V->textCursor();
    // Position 5 lies within the 25 locked characters, so typing and deleting both leave the text
    // alone. Position 28 lies behind them, and there one key makes 30 characters 31.
    C.setPosition(5);
    V->setTextCursor(C);
    QTest::keyClick(V, Qt::Key_X);
    QTest::keyClick(V, Qt::Key_Delete);
    EXPECT_EQ(V->toPlainText(), QString(30, u'h'));
    C.setPosition(28);
    V->setTextCursor(C);
    QTest::keyClick(V, Qt::Key_X);
    EXPECT_EQ(V->toPlainText().size(), 31);
    M.GalleryViewer()->EditLockLen = 0;
    C.setPosition(0);
    V->setTextCursor(C);
    QTest::keyClick(V, Qt::Key_Y);
    EXPECT_TRUE(V->toPlainText().startsWith(u'y'));
}

TEST_F(GalleryManagerTest, DetachTakesTheViewsOutAndEmptiesTheGallery)
{
    M.TreeGallery()->Add("x", "", "A");
    M.FillTreeView();
    M.FillListView("A");
    EXPECT_EQ(M.TreeView()->parentWidget(), Panels[0]);
    EXPECT_EQ(M.ListView()->parentWidget(), Panels[1]);
    EXPECT_TRUE(M.Attached());
    // Detaching has to come before the window is destroyed: a view still parented to a panel would
    // be deleted along with it.
    M.Detach();
    EXPECT_FALSE(M.Attached());
    EXPECT_EQ(M.TreeView()->parentWidget(), nullptr);
    EXPECT_EQ(M.ListView()->Model()->rowCount(), 0);
    EXPECT_EQ(M.TreeGallery()->Count(), 0);
    // An emptied gallery still lists one path, the empty one of the root.
    EXPECT_EQ(M.TreeGallery()->TreePaths(), QStringList{QString()});
    Window.reset();
    EXPECT_NE(M.TreeView(), nullptr) << "the manager still owns its views";
}

} // namespace
