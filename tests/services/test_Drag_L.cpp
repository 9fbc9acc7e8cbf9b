// Drag and drop: the rendered bytes of each format, the format list and its
// enumerator, the drag's end, the drop target's formats and handlers (by
// calls and by drag events sent to a window), foreign data, and the file
// list as Python's URL parser reads and writes it.
#include "PythonRun.h"
#include "services/Drag_L.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

// Checks drag data from both ends: what TDataObject renders for each clipboard format, and what
// TDropTarget and the DragMedium functions make of it. Text and file lists travel as UTF-16 blocks
// in a TDragMedium or, between programs, as QMimeData, which a target turns back into media for
// its handlers. TDropSource decides from the escape key and the mouse buttons whether a drag goes
// on, and reports its end. Python's URL parser serves as an independent reader and writer of file
// lists.
const tagFORMATETC kUnicode{CF_UNICODETEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
const tagFORMATETC kFiles{CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

// Takes ints so that values above 127, such as 0xD8, can be written without casts; each one ends
// up as a single byte.
QByteArray Bytes(std::initializer_list<int> B)
{
    QByteArray Out;
    for (int b : B)
        Out += char(b);
    return Out;
}

TEST(Drag, UnicodeTextRendersWithLineEndsAndAZero)
{
    TDataObject D;
    D.SetDragUnicodeText("IMG");
    TDragMedium M;
    ASSERT_TRUE(D.GetData(kUnicode, M));
    EXPECT_EQ(M.tymed, TYMED_HGLOBAL);
    // Two bytes for each character, low byte first: three letters, the added CR and LF, and the
    // closing zero make 12 bytes.
    EXPECT_EQ(M.hGlobal, Bytes({'I', 0, 'M', 0, 'G', 0, 13, 0, 10, 0, 0, 0}));
    EXPECT_EQ(DragMediumToText(M), "IMG\r\n");

    // Each kind of line end becomes CR LF and a missing last one is added, but one already there
    // is not doubled and empty text stays empty. The two CRs in a row count as two line ends.
    const struct {
        const char *In, *Out;
    } Texts[] = {{"", ""}, {"a\nb", "a\r\nb\r\n"}, {"a\r\n", "a\r\n"}, {"a\r\rb", "a\r\n\r\nb\r\n"},
                 {"SPC;1;2;", "SPC;1;2;\r\n"}, {"::Draged_tree_node_::=G\\x", "::Draged_tree_node_::=G\\x\r\n"}};
    for (const auto &T : Texts) {
        TDataObject O;
        O.SetDragUnicodeText(T.In);
        ASSERT_TRUE(O.GetData(kUnicode, M));
        EXPECT_EQ(DragMediumToText(M), T.Out) << T.In;
    }

    EXPECT_TRUE(D.QueryGetData(kUnicode));
    // Three near misses: an extra medium bit beside the right one, another aspect, and a format
    // that was not set. The request has to match, not merely overlap.
    for (const tagFORMATETC &F : {tagFORMATETC{CF_UNICODETEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | 4},
                                  tagFORMATETC{CF_UNICODETEXT, 2, -1, TYMED_HGLOBAL}, kFiles}) {
        EXPECT_FALSE(D.QueryGetData(F));
        EXPECT_FALSE(D.GetData(F, M));
    }
}

TEST(Drag, ForeignTextBlocksAreReadOnlyAsFarAsTheyGo)
{
    const struct {
        const char *Name;
        QByteArray Block;
        QString Text;
    } Cases[] = {
        {"no zero", Bytes({'a', 0, 'b', 0}), "ab\r\n"},
        {"odd length", Bytes({'a', 0, 'b'}), "a\r\n"},
        {"empty", QByteArray(), ""},
        {"stops at the zero", Bytes({'a', 0, 0, 0, 'b', 0}), "a\r\n"},
        {"surrogate pair", Bytes({0x3D, 0xD8, 0x00, 0xDE}), QString::fromUtf8("\xF0\x9F\x98\x80\r\n")},
    };
    for (const auto &C : Cases) {
        TDragMedium M{TYMED_HGLOBAL, C.Block, {}};
        EXPECT_EQ(DragMediumToText(M), C.Text) << C.Name;
    }
    EXPECT_EQ(DragMediumToText(TDragMedium{}), "");
    // An empty name ends the list; so does the block's end, name or not.
    EXPECT_EQ(DragMediumToFiles(TDragMedium{TYMED_HGLOBAL, Bytes({'a', 0, 0, 0, 0, 0, 'b', 0}), {}}), QStringList{"a"});
    EXPECT_EQ(DragMediumToFiles(TDragMedium{TYMED_HGLOBAL, Bytes({'a', 0, 0, 0, 'b', 0}), {}}), (QStringList{"a", "b"}));
    EXPECT_EQ(DragMediumToFiles(TDragMedium{TYMED_HGLOBAL, Bytes({'a', 0, 'b'}), {}}), QStringList{"a"});
}

TEST(Drag, FileListsAndPicturesRenderAndTheFormatListIsBounded)
{
    EXPECT_EQ(DragJoinFileList({"a", "b"}), QString("a") + QChar(0) + "b" + QChar(0));
    EXPECT_EQ(DragJoinFileList({}), "");
    TDataObject D;
    D.SetDragFiles(DragJoinFileList({"a", "b"}));
    TDragMedium M;
    ASSERT_TRUE(D.GetData(kFiles, M));
    // The joined list already has a zero after each name and rendering adds one more, the empty
    // name that ends the list: 5 units, 10 bytes.
    EXPECT_EQ(M.hGlobal, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
    EXPECT_EQ(DragMediumToFiles(M), (QStringList{"a", "b"}));

    QImage Thumb(32, 32, QImage::Format_RGB32);
    Thumb.fill(Qt::red);
    D.SetDragImage(Thumb);
    // One entry for the files and three for the picture; the Unicode text below takes the fifth
    // and last place.
    ASSERT_EQ(D.DataFormatCount(), 4);
    EXPECT_EQ(D.DataFormats()[1].cfFormat, CF_BITMAP);
    EXPECT_EQ(D.DataFormats()[2].cfFormat, CF_PALETTE);
    EXPECT_EQ(D.DataFormats()[3].cfFormat, CF_DIB);
    EXPECT_EQ(D.DataFormats()[3].tymed, TYMED_HGLOBAL);
    D.SetDragUnicodeText("x");
    D.SetDragAnsiText("y"); // a sixth entry is not added
    ASSERT_EQ(D.DataFormatCount(), 5);
    EXPECT_EQ(D.DataFormats()[4].cfFormat, CF_UNICODETEXT);
    EXPECT_FALSE(D.QueryGetData({CF_TEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}));

    ASSERT_TRUE(D.GetData({CF_DIB, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, M));
    ASSERT_GE(M.hGlobal.size(), 40);
    // The header's first field is its own size, 40, stored low byte first.
    EXPECT_EQ(M.hGlobal.left(4), Bytes({40, 0, 0, 0})) << "a packed DIB starts with its info header";
    ASSERT_TRUE(D.GetData({CF_BITMAP, DVASPECT_CONTENT, -1, TYMED_GDI}, M));
    EXPECT_EQ(M.Image.size(), QSize(32, 32));
    EXPECT_FALSE(D.GetData({CF_PALETTE, DVASPECT_CONTENT, -1, TYMED_GDI}, M)) << "no palette to copy";
    // M still held the bitmap from the call before, so a failed request has to clear the medium.
    EXPECT_EQ(M.tymed, TYMED_NULL);
}

TEST(Drag, EnumeratorWalksACopyOfTheFormats)
{
    TDataObject D;
    D.SetDragUnicodeText("x");
    D.SetDragFiles("f");
    // Only the reading direction has an enumerator; other values give null.
    EXPECT_EQ(D.EnumFormatEtc(2), nullptr);
    auto E = D.EnumFormatEtc(DATADIR_GET);
    ASSERT_TRUE(E);
    std::vector<tagFORMATETC> Got;
    int Fetched = -1;
    EXPECT_TRUE(E->Next(1, Got, &Fetched));
    EXPECT_EQ(Fetched, 1);
    EXPECT_EQ(Got, std::vector<tagFORMATETC>{kUnicode});
    // Made after one entry was fetched, so the clone stands at the second, and moving E does not
    // move it.
    auto C = E->Clone();
    // Skipping more than is left returns false and leaves the enumerator at the end, so the next
    // fetch gives nothing.
    EXPECT_FALSE(E->Skip(5));
    EXPECT_FALSE(E->Next(1, Got, &Fetched));
    EXPECT_EQ(Fetched, 0);
    // Three are asked for and one is left: the result is false, but that one is still handed over.
    EXPECT_FALSE(C->Next(3, Got, &Fetched)) << "the clone goes on where it was made";
    EXPECT_EQ(Got, std::vector<tagFORMATETC>{kFiles});
    E->Reset();
    EXPECT_TRUE(E->Skip(2));
}

TEST(Drag, TheDragEndsOnceWithItsFinish)
{
    int Finished = 0;
    TDropSource S;
    S.OnDropFinish = [&Finished] { ++Finished; };
    EXPECT_EQ(S.QueryContinueDrag(false, Qt::LeftButton), TDropSource::Continue);
    EXPECT_EQ(Finished, 0);
    // The first argument is the escape key: it cancels although the button is still held, and it
    // calls OnDropFinish.
    EXPECT_EQ(S.QueryContinueDrag(true, Qt::LeftButton), TDropSource::Cancel);
    EXPECT_EQ(Finished, 1);
    // The end was already reported, so a second call must not count again.
    S.Finished();
    EXPECT_EQ(Finished, 1);
    TDropSource Drop;
    EXPECT_EQ(Drop.QueryContinueDrag(false, Qt::NoButton), TDropSource::Drop);
    TDropSource Right;
    // Pressing a second button during the drag cancels it, whereas letting go of the last one
    // drops.
    EXPECT_EQ(Right.QueryContinueDrag(false, Qt::LeftButton | Qt::RightButton), TDropSource::Cancel);

    // The desktop's drag returns at once here; its end is heard once.
    QWidget W;
    TDataObject D;
    D.SetDragUnicodeText("IMG;0;$1;");
    TDropSource Src;
    Src.OnDropFinish = [&Finished] { ++Finished; };
    DragRun(&W, D, Src);
    EXPECT_EQ(Finished, 2);
}

class DropTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Target.AddSupportFormat(CF_HDROP, [this](const TDragMedium &M) { Calls << "files:" + DragMediumToFiles(M).join('|'); });
        Target.AddSupportFormat(CF_UNICODETEXT, [this](const TDragMedium &M) { Calls << "text:" + DragMediumToText(M); });
        // 77 is no format the target takes: the call adds nothing, which leaves the count at 2.
        Target.AddSupportFormat(77, [this](const TDragMedium &) { Calls << "never"; });
    }
    TDropTarget Target;
    QStringList Calls;
};

TEST_F(DropTargetTest, BothAcceptedFormatsReachTheirHandlersInOrder)
{
    EXPECT_EQ(Target.DataFormatCount(), 2);
    TDataObject D;
    D.SetDragUnicodeText("::Draged_tree_node_::=A\\B");
    D.SetDragFiles(DragJoinFileList({"/data/a.tif", "/data/b c.tif"}));
    std::unique_ptr<QMimeData> Mime(D.ToMimeData());
    EXPECT_TRUE(Target.DragEnter(Mime.get()));
    // Starts as IgnoreAction so that the copy action seen below must have been written by Drop.
    Qt::DropAction Effect = Qt::IgnoreAction;
    EXPECT_TRUE(Target.Drop(Mime.get(), Effect));
    EXPECT_EQ(Effect, Qt::CopyAction);
    // The handlers run in the order they were registered, files first, although the data object
    // was given its text first.
    EXPECT_EQ(Calls, (QStringList{"files:/data/a.tif|/data/b c.tif", "text:::Draged_tree_node_::=A\\B\r\n"}));

    // A foreign program's plain text; links that are no local files are no file list.
    QMimeData Foreign;
    Foreign.setText("SPC;3;");
    // A web link is offered as a URL list too, but it names no local file, so the file handler is
    // not called.
    Foreign.setUrls({QUrl("https://example.org/x.tif")});
    Calls.clear();
    EXPECT_TRUE(Target.Drop(&Foreign, Effect));
    EXPECT_EQ(Calls, QStringList{"text:SPC;3;\r\n"});

    QMimeData Nothing;
    Nothing.setData("application/octet-stream", "x");
    Calls.clear();
    EXPECT_FALSE(Target.DragEnter(&Nothing));
    EXPECT_FALSE(Target.Drop(&Nothing, Effect));
    EXPECT_TRUE(Calls.isEmpty());
}

TEST_F(DropTargetTest, AWindowHearsEnterMoveAndDrop)
{
    TDropTarget FilesOnly;
    FilesOnly.AddSupportFormat(CF_HDROP, [this](const TDragMedium &M) { Calls << DragMediumToFiles(M).join('|'); });
    QPoint Seen;
    FilesOnly.OnDragOver = [&Seen](Qt::KeyboardModifiers, QPoint Pt) {
        Seen = Pt;
        return true;
    };
    QWidget W;
    W.resize(100, 100);
    FilesOnly.Register(&W);
    EXPECT_TRUE(W.acceptDrops());

    QMimeData Text;
    Text.setText("IMG;1;$2;");
    // Events are sent straight to the widget, so it need not be shown and no real drag is needed.
    QDragEnterEvent EnterText(QPoint(5, 5), Qt::CopyAction, &Text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &EnterText);
    EXPECT_FALSE(EnterText.isAccepted()) << "a text-only drag does not enter a file-list target";
    Qt::DropAction Effect = Qt::IgnoreAction;
    // The answer comes from OnDragOver, not from the enter that was refused just before.
    EXPECT_TRUE(FilesOnly.DragOver(Qt::NoModifier, QPoint(), Effect));
    EXPECT_EQ(Effect, Qt::CopyAction);

    QMimeData Files;
    Files.setUrls({QUrl::fromLocalFile("/data/x.tif")});
    // Both copy and move are offered, and the target has to settle on copy.
    QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &Files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    EXPECT_EQ(Enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent Move(QPoint(7, 9), Qt::CopyAction, &Files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Move);
    EXPECT_TRUE(Move.isAccepted());
    EXPECT_EQ(Seen, QPoint(7, 9));
    QDropEvent Drop(QPointF(7, 9), Qt::CopyAction, &Files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Drop);
    EXPECT_TRUE(Drop.isAccepted());
    EXPECT_EQ(Calls, QStringList{"/data/x.tif"});

    FilesOnly.Revoke();
    EXPECT_FALSE(W.acceptDrops());
}

TEST(Drag, PythonReadsOurFileListAndWeReadItsOwn)
{
    if (testutil::PythonExe().isEmpty())
        GTEST_SKIP() << "python3 is installed by scripts/install-deps.sh";
    // A blank, a percent sign and letters outside ASCII all need escaping in a URL; an unescaped
    // percent sign could be read as the start of an escape.
    const QStringList Names{"/data/with blank.tif", "/data/100%.tif", QString::fromUtf8("/data/\xC3\xBC\xE2\x82\xAC.tif")};
    TDataObject D;
    D.SetDragFiles(DragJoinFileList(Names));
    std::unique_ptr<QMimeData> Mime(D.ToMimeData());
    const QByteArray UriList = Mime->data("text/uri-list");
    // Python insists on the file scheme, undoes the escapes and writes one UTF-8 name per line;
    // the empty part after the last line end is skipped in the comparison.
    const QByteArray Read = testutil::PythonRun(
        "import sys, urllib.parse as U\n"
        "for line in sys.stdin.read().splitlines():\n"
        "    if line and not line.startswith('#'):\n"
        "        p = U.urlparse(line); assert p.scheme == 'file', line\n"
        "        sys.stdout.buffer.write(U.unquote(p.path).encode('utf-8') + b'\\n')\n",
        {}, UriList);
    EXPECT_EQ(QString::fromUtf8(Read).split('\n', Qt::SkipEmptyParts), Names);

    const QByteArray Written = testutil::PythonRun(
        "import sys, urllib.parse as U\n"
        "names = sys.stdin.buffer.read().decode('utf-8').split('\\n')\n"
        "sys.stdout.write(''.join('file://' + U.quote(n) + '\\r\\n' for n in names))\n",
        {}, Names.join('\n').toUtf8());
    QMimeData Theirs;
    Theirs.setData("text/uri-list", Written);
    TDragMedium M;
    ASSERT_TRUE(DragMediumFromMime(&Theirs, CF_HDROP, M));
    EXPECT_EQ(DragMediumToFiles(M), Names);
}

} // namespace
