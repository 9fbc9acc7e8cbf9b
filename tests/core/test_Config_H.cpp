/*
 * Checks the configuration records, the bounded tables inside them and the module-wide list that
 * holds them. Record tests build their own tConfigProg, while the list tests share globals: the
 * slot array, the names, the count, the active index and a reference to a selector object. The
 * fixture resets those globals around each list test, so no test depends on what another left
 * behind. Throughout, an index or count outside a table must yield null, false or a clamped number
 * and leave memory untouched.
 */
#include "core/Config_H.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Compares field by field, since Name is a string object whose bytes say nothing reliable about
// being empty. A field added to the header must be added here too, or stray writes to it go
// unnoticed.
bool WndHdrIsZero(const Config_H::tWndHdr &W)
{
    return W.x == 0 && W.y == 0 && W.w == 0 && W.h == 0 && W.t == 0 && W.hp == 0 && W.vp == 0 &&
           W.ws == 0 && W.vs == 0 && W.Name.isEmpty() && W.zc == 0 && W.CurrToolType == 0 &&
           W.MagnVis == 0 && W.MagnLeft == 0 && W.MagnTop == 0 && W.MagnWidth == 0 &&
           W.MagnHeight == 0;
}

// Restores the module's start state around each test.
class ConfigList : public ::testing::Test {
protected:
    void SetUp() override { ConfigInit(); }
    void TearDown() override
    {
        // Done runs first to drop the slots and references a test left, then Init restores the
        // start values for whatever runs next.
        ConfigDone();
        ConfigInit();
    }
    // Keeps both arrays and the count equal in length, which is the normal state of the list. A
    // test that wants them to disagree changes CfgCount afterwards.
    static void MakeSlots(int32_t N)
    {
        CfgArr.assign(static_cast<size_t>(N), tConfigProg{});
        CfgNames.assign(static_cast<size_t>(N), QString());
        CfgCount = N;
    }
};

} // namespace

// The defaults routine of the main-window layer sets a few fields and relies
// on every other field of a new record being zero, false or empty. Built over
// garbage bytes, so a member without an initialiser shows.
TEST(ConfigH, FreshRecordIsZeroEverywhereTheDefaultsDoNotReach)
{
    void *Raw = ::operator new(sizeof(tConfigProg));
    std::memset(Raw, 0xA5, sizeof(tConfigProg));
    // The type is written without parentheses on purpose: "tConfigProg()" could zero the memory
    // first and hide a member that lacks an initialiser. As the storage comes from a plain
    // operator new, the deleter must run the destructor itself before releasing it.
    std::unique_ptr<tConfigProg, void (*)(tConfigProg *)> Cfg(new (Raw) tConfigProg,
                                                              [](tConfigProg *P) {
                                                                  P->~tConfigProg();
                                                                  ::operator delete(P);
                                                              });

    EXPECT_EQ(Cfg->ConfigValid, 0);
    EXPECT_EQ(Cfg->ConfigReady, 0);
    EXPECT_EQ(Cfg->CfgProgVersion, 0u);
    EXPECT_EQ(Cfg->LbuffImg, 0);
    // An optional holds no value by default, which is different from holding an empty stream.
    EXPECT_FALSE(Cfg->cfgEmLogoStream.has_value());
    for (int32_t i = 0; i < CfgImgWndCount; ++i)
        EXPECT_TRUE(WndHdrIsZero(Cfg->ImgWndHdrArr[i])) << "window " << i;
    for (const Config_H::tWndHdr *W : {&Cfg->SingleImgWndHdr, &Cfg->SearchImgWndHdr,
                                       &Cfg->ROIImgWndHdr, &Cfg->DriftCorrImgWnd})
        EXPECT_TRUE(WndHdrIsZero(*W));
    for (int32_t i = 0; i < CfgImgSizeCount; ++i) {
        EXPECT_EQ(Cfg->cfg_ImgSizeArr[i].W, 0) << "image " << i;
        EXPECT_EQ(Cfg->cfg_ImgSizeArr[i].H, 0) << "image " << i;
    }
    for (int32_t i = 0; i < CfgToolBtnCount; ++i) {
        EXPECT_FALSE(Cfg->ImgWndToolBtnVis[i]);
        EXPECT_FALSE(Cfg->cfgOprBuffToolsBtnVisible[i]);
        EXPECT_FALSE(Cfg->cfgFftBuffToolsBtnVisible[i]);
    }
    EXPECT_EQ(Cfg->cfg_ImgLegendPosition, TPoint{});
    EXPECT_EQ(Cfg->cfg_WaterMarkAxisPos[0], TPoint{});
    EXPECT_EQ(Cfg->cfg_WaterMarkAxisPos[1], TPoint{});
    EXPECT_EQ(Cfg->cfg_WaterMarkHeight, 0.0);
    EXPECT_EQ(Cfg->cfg_SpcVwrRgnLayout, 0);
    EXPECT_FALSE(Cfg->cfgMeasureNodeLimeAqua);
    EXPECT_FALSE(Cfg->cfgToolAfineGridVis);
    EXPECT_EQ(Cfg->cfgToolAfineGridColor, 0u);

    const tScanPrm &S = Cfg->ScanPrm;
    EXPECT_EQ(S.iZoomActImgBuff, 0);
    for (int32_t v : S.cfgHardMode)
        EXPECT_EQ(v, 0);
    for (int32_t m = 0; m < CfgHardModeCount; ++m) {
        EXPECT_EQ(S.cfgSubtractBkgr[m], 0);
        EXPECT_EQ(S.cfgMaxGray[m], 0);
    }
    for (int32_t m = 0; m < CfgSearchModeCount; ++m) {
        EXPECT_FALSE(S.cfgSearchVisible[m]);
        EXPECT_TRUE(S.cfgOnChangeSearchCommand[m].isEmpty());
    }
    // ASSERT ends the test at the first bad byte instead of reporting each byte of the block.
    for (uint8_t b : S.Reserv)
        ASSERT_EQ(b, 0);

    // The sensor description is the one record that starts from its own defaults.
    EXPECT_EQ(Cfg->SensorHdr.TriggerMode, 1);
    // Compares addresses: a new record points at the shared SensorCooling object and has no
    // cooling data of its own here.
    EXPECT_EQ(Cfg->SensorHdr.CoolingParams, &SensorCooling);
}

// Image windows 0..39 and images 0..255 have a stored placement and size;
// any other index has none and is never written.
TEST(ConfigH, PlacementsAndSizesOnlyInsideTheirTables)
{
    struct Case {
        int32_t Index;
        bool HasWnd, HasSize;
    };
    // Each limit is tried on both sides. Index 40 is past the placements but still has a size, so
    // the two tables need separate checks.
    const Case Cases[] = {
        {INT32_MIN, false, false}, {-1, false, false}, {0, true, true},   {39, true, true},
        {40, false, true},         {255, false, true}, {256, false, false}, {INT32_MAX, false, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Index);
        // A new record for each case, so the counts at the end of the loop reflect this index
        // alone.
        tConfigProg Cfg;
        const tConfigProg &ConstCfg = Cfg;

        Config_H::tWndHdr *Wnd = CfgImgWndHdr(Cfg, C.Index);
        EXPECT_EQ(Wnd != nullptr, C.HasWnd);
        // The const overload must find the same entry, or null for the same indexes.
        EXPECT_EQ(CfgImgWndHdr(ConstCfg, C.Index), Wnd);
        if (Wnd) {
            EXPECT_EQ(Wnd, &Cfg.ImgWndHdrArr[C.Index]);
            // Makes the placement non-zero, so the count of used headers below can find it.
            Wnd->w = 640;
        }

        // -7 is neither a default nor a stored size, so any write to the outputs by a refused read
        // would show.
        int32_t W = -7, H = -7;
        EXPECT_EQ(CfgSetImgSize(Cfg, C.Index, 512, 384), C.HasSize);
        EXPECT_EQ(CfgGetImgSize(Cfg, C.Index, W, H), C.HasSize);
        if (C.HasSize) {
            EXPECT_EQ(W, 512);
            EXPECT_EQ(H, 384);
        } else {
            EXPECT_EQ(W, -7); // outputs untouched
            EXPECT_EQ(H, -7);
        }

        // Nothing but the addressed entry changed; in particular nothing past the tables.
        int32_t Written = 0;
        for (const tSizeWH &S : Cfg.cfg_ImgSizeArr)
            Written += (S.W != 0 || S.H != 0);
        EXPECT_EQ(Written, C.HasSize ? 1 : 0);
        int32_t Placed = 0;
        // Adds one for each header that is no longer zero, so a write to a wrong entry raises the
        // total or leaves it at 0 when 1 is expected.
        for (const Config_H::tWndHdr &Hdr : Cfg.ImgWndHdrArr)
            Placed += !WndHdrIsZero(Hdr);
        EXPECT_EQ(Placed, C.HasWnd ? 1 : 0);
        EXPECT_TRUE(WndHdrIsZero(Cfg.SingleImgWndHdr));
        EXPECT_EQ(Cfg.cfg_ExpMinPercents, 0);
    }
}

// A buffer of more images than the tables hold keeps sizes and placements for
// the first 256 and 40 images only.
TEST(ConfigH, ImageCountBeyondTheTablesIsClamped)
{
    struct Case {
        int32_t Count, Sizes, Wnds;
    };
    // Negative counts become 0 and large ones stop at the table length. For 41 images there are 41
    // sizes but only 40 placements.
    const Case Cases[] = {
        {INT32_MIN, 0, 0}, {-1, 0, 0},      {0, 0, 0},       {1, 1, 1},           {40, 40, 40},
        {41, 41, 40},      {256, 256, 40},  {257, 256, 40},  {INT32_MAX, 256, 40},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(CfgStoredImgSizes(C.Count), C.Sizes) << C.Count;
        EXPECT_EQ(CfgStoredImgWnds(C.Count), C.Wnds) << C.Count;
    }

    tConfigProg Cfg;
    // The record may state more images than its tables hold, so loops must run to the clamped
    // count. Here the first loop ends after 256 rounds, not 300.
    Cfg.LbuffImg = 300;
    int32_t W = 0, H = 0;
    // Each image gets its own pair, i + 1 by i + 2, so image 255 must read back as 256 by 257 and
    // a mixed-up index would show.
    for (int32_t i = 0; i < CfgStoredImgSizes(Cfg.LbuffImg); ++i)
        ASSERT_TRUE(CfgSetImgSize(Cfg, i, i + 1, i + 2));
    for (int32_t i = 0; i < CfgStoredImgWnds(Cfg.LbuffImg); ++i)
        ASSERT_NE(CfgImgWndHdr(Cfg, i), nullptr);
    EXPECT_TRUE(CfgGetImgSize(Cfg, 255, W, H));
    EXPECT_EQ(W, 256);
    EXPECT_EQ(H, 257);
    EXPECT_FALSE(CfgGetImgSize(Cfg, 256, W, H));
    EXPECT_EQ(CfgImgWndHdr(Cfg, 40), nullptr);
}

TEST(ConfigH, MainFoldersEndWithOneSeparator)
{
    struct Case {
        const char *Folder, *Sub, *Result;
    };
    // Exactly one separator stands between the parts, whether neither side, one side or the root
    // folder brings it. An empty second part still leaves the folder ending with one.
    const Case Cases[] = {
        {"/data", "Pictora/", "/data/Pictora/"},
        {"/data/", "Pictora/", "/data/Pictora/"},
        {"/data", "/Pictora", "/data/Pictora/"},
        {"/", "Pictora/", "/Pictora/"},
        {"/data", "", "/data/"},
        {"/My Documents", "Pictora Viewer/", "/My Documents/Pictora Viewer/"},
        {"", "Pictora/", ""}, // never a folder relative to the working directory
    };
    for (const Case &C : Cases)
        EXPECT_EQ(CfgFolderJoin(QString::fromUtf8(C.Folder), QString::fromUtf8(C.Sub)),
                  QString::fromUtf8(C.Result))
            << C.Folder << " + " << C.Sub;

    EXPECT_EQ(CfgMakeSettingsFolder("/srv/root/"), "/srv/root/pctv_Settings/");
    EXPECT_EQ(CfgMakeDataFolder("/srv/common"), "/srv/common/Pictora/");
    EXPECT_EQ(CfgMakeDocFolder("/home/u/Documents"), "/home/u/Documents/Pictora Viewer/");
    // The empty result carries through the wrapper, so callers can test for it to detect an
    // unknown base folder.
    EXPECT_EQ(CfgMakeDataFolder(""), "");
}

TEST_F(ConfigList, StartsEmptyWithTheFirstConfigurationActive)
{
    // Fills the globals with non-default values first, as otherwise the checks would pass even if
    // the reset did nothing.
    MakeSlots(2);
    CfgActInd = 1;
    ProgDataFolder = "/x/Pictora/";
    ConfigDone();
    ConfigInit();
    EXPECT_TRUE(CfgArr.empty());
    EXPECT_TRUE(CfgNames.empty());
    EXPECT_EQ(CfgCount, 0);
    EXPECT_EQ(CfgActInd, 0);
    EXPECT_TRUE(ProgDataFolder.isEmpty());
    // Active index 0 refers to a slot that does not exist yet, so callers must expect null until
    // the list is filled.
    EXPECT_EQ(CfgActive(), nullptr);
}

TEST_F(ConfigList, LookupStaysInsideTheList)
{
    MakeSlots(3);
    struct Case {
        int32_t Index;
        bool Found;
    };
    for (const Case &C : {Case{-1, false}, Case{0, true}, Case{2, true}, Case{3, false},
                          Case{INT32_MAX, false}}) {
        tConfigProg *Cfg = CfgGet(C.Index);
        EXPECT_EQ(Cfg != nullptr, C.Found) << C.Index;
        if (Cfg) {
            EXPECT_EQ(Cfg, &CfgArr[C.Index]);
        }
    }

    CfgActInd = 2;
    EXPECT_EQ(CfgActive(), &CfgArr[2]);
    // One past the last slot: the active lookup is bounded like any other and gives null instead
    // of a neighbouring address.
    CfgActInd = 3;
    EXPECT_EQ(CfgActive(), nullptr);

    // A count that claims more slots than the array holds reaches no further.
    CfgCount = 5;
    EXPECT_EQ(CfgGet(3), nullptr);
    EXPECT_NE(CfgGet(2), nullptr);
}

TEST_F(ConfigList, SelectorReferenceNeverDangles)
{
    // Allocated on the heap so it can be deleted while CfgComboBox still refers to it. The
    // reference must then turn null by itself.
    auto *Box = new QObject;
    CfgComboBox = Box;
    EXPECT_EQ(CfgComboBox.data(), Box);
    delete Box;
    EXPECT_TRUE(CfgComboBox.isNull());

    // This object lives on the stack, so ConfigDone may only let go of it and must not delete it.
    QObject Other;
    CfgComboBox = &Other;
    ConfigDone();
    EXPECT_TRUE(CfgComboBox.isNull());
}
