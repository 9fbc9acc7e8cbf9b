// Copying and pasting tools between images, the single-tool copy that gives
// a tool another's shape, size and pixels, and the Color Grid node counts
// and their export to the spreadsheet.
#include "tools/ImgTool_L.h"

#include "PythonRun.h"
#include "ToolFixture.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgTransfer_L.h"
#include "imagebuffer/ImgView_L.h"
#include "print/Spreadsheet_L.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Works on three images of one buffer. The clipboard, the remembered single-tool copy, the outline
// hook and the list of live buffers are globals that outlast a test, so SetUp brings them to a
// known state and TearDown clears them again.
class ToolClip : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        for (int K = 0; K < 3; ++K)
            AddImage(80, 60);
        // The single-tool paste refuses a source buffer that is not in this list, so Buff has to
        // be entered by hand.
        ImgBuffAll.push_back(&Buff);
        ImgTransferToolOutline = ImgToolGetOutline;
        ToolClipboardClear();
        ToolCopyForget();
    }
    void TearDown() override
    {
        ImgTransferToolOutline = nullptr;
        ToolClipboardClear();
        ToolCopyForget();
        // Taken out before the base class tears down, so that the global list does not keep a
        // pointer to a buffer that is going away.
        std::erase(ImgBuffAll, &Buff);
        ToolFixture::TearDown();
    }
    // The given points replace those Create laid out, which lets a case fix the exact pixels. The
    // tool is also made visible.
    int32_t Make(int32_t I, int32_t Type, std::vector<TDoublePoint> Points)
    {
        const int32_t T = Create(I, Type);
        EXPECT_GE(T, 0) << Type;
        Tool(I, T).DblCoord = std::move(Points);
        Tool(I, T).Visible = -1;
        return T;
    }
    // Gives list positions, not ids, and passes over entries without a record.
    std::vector<int32_t> OfType(int32_t I, int32_t Type)
    {
        std::vector<int32_t> R;
        for (size_t K = 0; K < List(I).size(); ++K)
            if (List(I)[K] && List(I)[K]->TypeTool == Type)
                R.push_back(int32_t(K));
        return R;
    }
};

TEST_F(ToolClip, SelectedToolsGoToTheCheckedImagesButNotBackToTheirOwn)
{
    Opr(0).CurrTypeTool = ttLine;
    Opr(2).CurrTypeTool = ttLine;
    const int32_t A = Make(0, ttLine, {{1, 2}, {30, 20}, {0, 0}});
    const int32_t R = Make(0, ttRectangle, {{5, 5}, {15, 25}});
    Tool(0, A).Select = -1;
    Tool(0, R).Select = -1;
    // Both selected tools are copied although the image's current type is Line, so the selection
    // decides and not the type.
    ImgToolCopySelected(&Buff, 0);
    ASSERT_EQ(ToolClipboardCount(), 2);

    ImgSetSelected(&Buff, 0, true);
    ImgSetSelected(&Buff, 2, true);
    const size_t Before0 = List(0).size();
    ClearEvents();
    // The paste is called for image 1 while images 0 and 2 are checked. Image 2 receives both
    // tools, image 0 is passed over because the tools came from it, and image 1 gets nothing
    // because it is not checked.
    ImgToolPaste(&Buff, 1);
    EXPECT_EQ(List(0).size(), Before0);
    EXPECT_TRUE(OfType(1, ttLine).empty());
    ASSERT_EQ(OfType(2, ttLine).size(), 1u);
    ASSERT_EQ(OfType(2, ttRectangle).size(), 1u);
    // The one pasted last is first; each is active, at the same pixels, with an id of its own.
    EXPECT_EQ(Tool(2, 0).TypeTool, ttRectangle);
    EXPECT_EQ(Tool(2, 1).TypeTool, ttLine);
    const TToolImg &L = Tool(2, 1);
    EXPECT_EQ(L.DblCoord, Tool(0, A).DblCoord);
    EXPECT_NE(L.Active, 0);
    EXPECT_NE(Tool(2, 0).Active, 0);
    EXPECT_EQ(Tool(2, 0).DblCoord, Tool(0, R).DblCoord);
    std::set<uint32_t> Ids;
    for (const TToolImgPtr &T : List(2))
        Ids.insert(T->ToolUID);
    EXPECT_EQ(Ids.size(), List(2).size());
    // The current type is shown; the Rectangle is not, unless the background shows it.
    EXPECT_NE(L.Visible, 0);
    EXPECT_EQ(Tool(2, 0).Visible, 0);
    const std::vector<TToolEvent> P = Posted();
    // Two tools were pasted, yet image 2 is redrawn once. The event for the whole buffer has to
    // come last, when the lists are complete.
    EXPECT_EQ(std::count(P.begin(), P.end(), TToolEvent{EvtWndRender, B(), 2, 0, 0, 0, 0, true}), 1);
    ASSERT_FALSE(P.empty());
    EXPECT_EQ(P.back(), (TToolEvent{EvtBufToolsPasted, B(), 0, 0, 0, 0, 0, false}));
}

TEST_F(ToolClip, APastedPolygonIsSentAndHiddenWithItsTypeWhenNotCurrent)
{
    const int32_t P = Make(0, ttPolygon, {{1, 1}, {9, 1}, {9, 9}});
    Tool(0, P).Select = -1;
    ImgToolCopySelected(&Buff, 0);
    Opr(1).CurrTypeTool = ttLine;
    const int32_t Old = Make(1, ttPolygon, {{2, 2}, {8, 2}, {8, 8}});
    ClearEvents();
    // No image is checked here, so the paste goes to the image named in the call.
    ImgToolPaste(&Buff, 1);
    EXPECT_EQ(Sent, (std::vector<TToolEvent>{OnWnd({EvtWndToolCreateEnded, B(), 1, 0, 0})}));
    // The Polygon that was there before is hidden too: visibility follows the type, not the single
    // pasted tool.
    for (int32_t T : OfType(1, ttPolygon))
        EXPECT_EQ(Tool(1, T).Visible, 0) << T;
    EXPECT_EQ(OfType(1, ttPolygon).size(), 2u);
    (void)Old;
    // With the Polygons shown in the background they stay shown.
    Opr(2).CurrTypeTool = ttLine;
    ImgSetToolBkgVisible(&Buff, 2, ttPolygon, true);
    ImgToolPaste(&Buff, 2);
    ASSERT_EQ(OfType(2, ttPolygon).size(), 1u);
    EXPECT_NE(Tool(2, OfType(2, ttPolygon)[0]).Visible, 0);
}

TEST_F(ToolClip, NothingToCopyLeavesTheClipboardAsItWas)
{
    const int32_t L = Make(0, ttLine, {{1, 2}, {3, 4}, {0, 0}});
    Tool(0, L).Select = -1;
    ImgToolCopySelected(&Buff, 0);
    ASSERT_EQ(ToolClipboardCount(), 1);
    // Image 1 waits for the first click of a new Polygon.
    Opr(1).CurrTypeTool = ttPolygon;
    ImgSetToolMode(&Buff, 1, tmCreateWait, ttPolygon, 1);
    Make(1, ttPolygon, {{1, 1}, {5, 5}, {1, 5}});
    // The waiting creation blocks the copy even though the image holds a Polygon, and the Line
    // copied earlier stays on the clipboard.
    ImgToolCopySelected(&Buff, 1);
    EXPECT_EQ(ToolClipboardCount(), 1);
    // No selection and no active tool of the current type.
    Opr(2).CurrTypeTool = ttCircle;
    ImgToolCopySelected(&Buff, 2);
    EXPECT_EQ(ToolClipboardCount(), 1);

    TToolImg T;
    ToolRecInit(T);
    T.Tag = "kept";
    // One entry is held, so 1 is just past the end. A refused read must leave the caller's record
    // alone, which the tag "kept" shows.
    EXPECT_FALSE(ToolClipboardGet(1, T));
    EXPECT_FALSE(ToolClipboardGet(-1, T));
    EXPECT_EQ(T.Tag, "kept");
    ASSERT_TRUE(ToolClipboardGet(0, T));
    EXPECT_EQ(T.TypeTool, ttLine);
    // The Line was visible when it was copied; the clipboard entry is stored hidden, and a paste
    // decides anew whether to show it.
    EXPECT_EQ(T.Visible, 0);
    EXPECT_EQ(T.Enable, 1);
}

TEST_F(ToolClip, SetSizeGivesAToolTheCopiedSizeWhereItIs)
{
    const int32_t Src = Make(0, ttRectangle, {{10, 10}, {49, 29}}); // 40 x 20 inclusive
    ToolCopyOne(&Buff, 0, Src);
    EXPECT_EQ(ToolCopyUID, Tool(0, Src).ToolUID);
    const int32_t Dst = Make(1, ttRectangle, {{5, 7}, {14, 16}});
    // The corner of the target stays and the size comes from the source: 10 x 10 at (5, 7) becomes
    // 40 x 20, ending at (44, 26).
    ASSERT_EQ(ToolPasteOne(&Buff, 1, ttRectangle, Dst), Dst);
    TRect R;
    ASSERT_TRUE(ImgToolGetBoundRect(&Buff, 1, Dst, R));
    EXPECT_EQ(R.Left, 5);
    EXPECT_EQ(R.Top, 7);
    EXPECT_EQ(R.Right - R.Left + 1, 40);
    EXPECT_EQ(R.Bottom - R.Top + 1, 20);
    EXPECT_NE(Tool(1, Dst).Visible, 0);
    EXPECT_NE(Tool(1, Dst).Active, 0);
    // No tool given: one of the copied type with its shape at (0, 0).
    const int32_t New = ToolPasteOne(&Buff, 2, ttRectangle, -1);
    ASSERT_GE(New, 0);
    ASSERT_TRUE(ImgToolGetBoundRect(&Buff, 2, New, R));
    EXPECT_EQ(R, (TRect{0, 0, 39, 19}));
}

TEST_F(ToolClip, PasteCopiesThePixelsInsideTheCopiedOutline)
{
    {
        // The session is confined to this block so that it has ended before the pixels are read
        // through other calls.
        TArrSession S;
        const int32_t H = Buff.ImgArr[0].hImgZ;
        ASSERT_TRUE(S.Open(H, ArrSessionWrite));
        // A pixel's value is 100 plus its column, so columns 10 to 14 hold 110 to 114 and a
        // sideways shift in the copy would show.
        for (int32_t Y = 10; Y <= 13; ++Y)
            for (int32_t X = 10; X <= 14; ++X)
                ArrPutWordXY(H, X, Y, uint16_t(100 + X));
    }
    const int32_t Src = Make(0, ttRectangle, {{10, 10}, {14, 13}});
    ToolCopyOne(&Buff, 0, Src);
    const int32_t Dst = Make(1, ttRectangle, {{30, 40}, {34, 43}});
    // The target lies 20 to the right and 30 down, so (10, 10) arrives at (30, 40) and (14, 13) at
    // (34, 43). The pixel at (29, 40), just outside, must stay 0.
    ASSERT_TRUE(ToolPasteOneRegion(&Buff, 1, Dst));
    EXPECT_EQ(ImgGetPixelValue(&Buff, 1, 30, 40), 110.0f);
    EXPECT_EQ(ImgGetPixelValue(&Buff, 1, 34, 43), 114.0f);
    EXPECT_EQ(ImgGetPixelValue(&Buff, 1, 29, 40), 0.0f);
    // A source tool deleted since the copy: nothing is copied.
    ASSERT_TRUE(ImgToolDelete(&Buff, 0, Src, true, false));
    EXPECT_FALSE(ToolPasteOneRegion(&Buff, 2, Make(2, ttRectangle, {{1, 1}, {5, 5}})));
}

TEST_F(ToolClip, ACopyFromADestroyedBufferIsNeverTouched)
{
    const int32_t Src = Make(0, ttRectangle, {{10, 10}, {49, 29}});
    ToolCopyOne(&Buff, 0, Src);
    // The buffer goes away (as a destroyed buffer leaves the live list).
    std::erase(ImgBuffAll, &Buff);
    const int32_t Dst = Make(1, ttRectangle, {{5, 7}, {14, 16}});
    EXPECT_EQ(ToolPasteOne(&Buff, 1, ttRectangle, Dst), -1);
    EXPECT_FALSE(ToolPasteOneRegion(&Buff, 1, Dst));
    // A refused paste must not have moved or resized the target.
    EXPECT_EQ(Tool(1, Dst).DblCoord, (TDynDoublePointArr{{5, 7}, {14, 16}}));
    // Listed again so that the next refusal can come from the image index alone: the buffer holds
    // images 0 to 2.
    ImgBuffAll.push_back(&Buff);
    // An image index the source no longer has is refused the same way.
    ToolCopySrcImage = 7;
    EXPECT_EQ(ToolPasteOne(&Buff, 1, ttRectangle, Dst), -1);
}

TEST_F(ToolClip, ColorGridNodesCountedPerColourAndHidden)
{
    const int32_t G = Make(0, ttColorGrid, {{0, 0}, {40, 40}});
    const int32_t L = Make(0, ttLine, {{0, 0}, {1, 1}, {0, 0}});
    ASSERT_TRUE(Tool(0, G).ColorPoints);
    auto &Nodes = Tool(0, G).ColorPoints->ClrPoints;
    for (tColorPoint &N : Nodes)
        N.Visible = false;
    Nodes[0] = {0x0000FF, {0, 0}, true, "1,1"};
    Nodes[1] = {0x0000FF, {1, 0}, true, "2,1"};
    Nodes[2] = {0x0000FF, {1, 1}, false, "2,2"};
    Nodes[3] = {0x00FF00, {0, 1}, true, "1,2"};
    // Nodes 0 to 2 share the colour, but node 2 is hidden and does not count. A tool that is no
    // Color Grid, or is missing, gives -1, which keeps it apart from a grid with no such node.
    EXPECT_EQ(ImgToolColorGridCountColor(&Buff, 0, G, 0x0000FF), 2);
    EXPECT_EQ(ImgToolColorGridCountColor(&Buff, 0, G, 0x00FF00), 1);
    EXPECT_EQ(ImgToolColorGridCountColor(&Buff, 0, L, 0x0000FF), -1);
    EXPECT_EQ(ImgToolColorGridCountColor(&Buff, 0, 99, 0x0000FF), -1);
    EXPECT_FALSE(ImgToolColorGridHideNodes(&Buff, 0, L));
    ASSERT_TRUE(ImgToolColorGridHideNodes(&Buff, 0, G));
    EXPECT_EQ(ImgToolColorGridCountColor(&Buff, 0, G, 0x0000FF), 0);
}

TEST_F(ToolClip, ColorGridExportFillsOneCellPerVisibleNodeOnANewSheet)
{
    const auto SavedInstalled = ExcelInstalledHook;
    const auto SavedOpen = ExcelOpenFileHook;
    QStringList Opened;
    bool Installed = true;
    // The hooks capture locals by reference, so Installed can be switched between calls. The saved
    // hooks must be put back before this function returns, or they would refer to variables that
    // no longer exist.
    ExcelInstalledHook = [&] { return Installed; };
    ExcelOpenFileHook = [&](const QString &F) {
        Opened << F;
        return true;
    };
    const int32_t G = Make(0, ttColorGrid, {{0, 0}, {40, 40}});
    const int32_t L = Make(0, ttLine, {{0, 0}, {1, 1}, {0, 0}});
    auto &Nodes = Tool(0, G).ColorPoints->ClrPoints;
    // The nodes form a square, so the root of their number is the count of columns. At least 3 are
    // needed because the captions below reach column 3 and row 3.
    const int32_t Side = int32_t(std::lround(std::sqrt(double(Nodes.size()))));
    ASSERT_GE(Side, 3);
    for (tColorPoint &N : Nodes)
        N.Visible = false;
    // Captions are column,row; a hidden node leaves its cell bare.
    Nodes[0] = {0x0000FF, {0, 0}, true, "1,1"};
    Nodes[1] = {0x00FF00, {1, 0}, true, "3,2"};
    Nodes[2] = {0xFF0000, {1, 1}, false, "2,2"};
    Nodes[3] = {0x123456, {0, 1}, true, "2,3"};

    Installed = false;
    EXPECT_FALSE(ImgToolColorGridExport(&Buff, 0, G));
    Installed = true;
    EXPECT_FALSE(ImgToolColorGridExport(&Buff, 0, L));
    // Neither refusal, no spreadsheet program or a tool of the wrong type, may get as far as
    // opening a file.
    EXPECT_TRUE(Opened.isEmpty());

    ASSERT_TRUE(ImgToolColorGridExport(&Buff, 0, G));
    ASSERT_EQ(Opened.size(), 1);
    QStringList Cells = QString::fromUtf8(testutil::PythonRun(testutil::PyWorkbookCells, {Opened.last(), "last"}))
                            .split('\n', Qt::SkipEmptyParts);
    // Sorted so that the order in which the cells are read does not matter.
    Cells.sort();
    // Colours are held with red in the low byte and written red first: 0x123456 becomes 563412.
    // Its caption "2,3" is column 2, row 3, hence cell B3. The hidden node at B2 is absent.
    EXPECT_EQ(Cells, QStringList({"A1#FF0000", "B3#563412", "C2#00FF00"}));
    const QByteArray Widths = testutil::PythonRun(R"(
import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
name = sorted(n for n in z.namelist() if n.startswith('xl/worksheets/sheet'))[-1]
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
cols = ET.fromstring(z.read(name)).find(m + 'cols')
for c in ([] if cols is None else cols):
    print(c.get('min'), c.get('max'), int(float(c.get('width'))))
)",
                                                  {Opened.last()});
    // Every grid column two characters wide, nothing beyond.
    QByteArray Expected;
    for (int32_t C = 1; C <= Side; ++C)
        Expected += QByteArray::number(C) + ' ' + QByteArray::number(C) + " 2\n";
    EXPECT_EQ(Widths, Expected);
    // Done while the replaced hooks are still in place.
    ExcelQuit();
    ExcelInstalledHook = SavedInstalled;
    ExcelOpenFileHook = SavedOpen;
}

} // namespace
