// The panorama settings file: what we write is read by Python's xml.etree,
// a hand-written file is read back with its missing and wrong values
// defaulted and clamped, and a window stored as visible is reopened.
#include "panorama/PanormConfig_L.h"

#include "PythonRun.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "imagewindow/ImgWnd_U.h"
#include "panorama/Panorm_H.h"
#include "panorama/Panorm_U.h"
#include "services/EventProc_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the panorama window, so that saving and loading can ask for its visibility and
// refresh its status without any real window.
class TStubWindow : public IPanormWindow {
public:
    bool IsShown() const override { return Shown; }
    void Redraw(int32_t) override {}
    // The flag is added as 0 or 1, so only updates that include the grid are counted.
    void UpdateStatus(bool WithGrid) override { StatusWithGrid += WithGrid; }
    void UpdateCaption() override {}
    void UpdateScrollRange() override {}
    void ShowWindow(bool, bool) override {}
    void SetGrayLevelingEnabled(bool) override {}
    bool Shown = false;
    int32_t StatusWithGrid = 0;
};

class PanormConfigTest : public ::testing::Test {
protected:
    void SetUp() override { PanormConfigDefaults(); }
    void TearDown() override
    {
        // A test's stub is a local that is gone once its body ends, so the pointer is cleared
        // before the calls below could reach it.
        PanormWindow = nullptr;
        PanormConfigDefaults();
        // Delivers what a test left in the queue, so that a later count of show commands does not
        // include it.
        EvtDispatch();
    }
    // Each call overwrites the same Panorama_1.xml and returns its path. The file is closed as the
    // function returns, so its text is on disk before the caller loads it.
    QString Write(const QByteArray &Text)
    {
        const QString Name = Dir.filePath(QStringLiteral("Panorama_1.xml"));
        QFile F(Name);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Text);
        return Name;
    }
    // Looks at the waiting messages without dispatching them. Both the receiver and the event
    // number must match; Found may be null when only the count matters, otherwise matches are
    // appended to it.
    static int32_t ShowCommandsQueued(std::vector<tMessageEP> *Found = nullptr)
    {
        int32_t N = 0;
        for (const tMessageEP &M : EvtQueueItems())
            if (M.hServerEP == CommonServerIdOf() && M.EventID == EvtCmdShowPanorama) {
                ++N;
                if (Found)
                    Found->push_back(M);
            }
        return N;
    }
    // Belongs to the fixture, so every test starts with an empty directory and no file or backup
    // from another one.
    QTemporaryDir Dir;
};

TEST_F(PanormConfigTest, WrittenFileIsReadByAnotherReaderAndBackByUs)
{
    Overlapping = 17;
    NxPnrm = 4;
    NyPnrm = 3;
    AcceptOnScan = true;
    ZoomPnrm = 8;
    PnrmPlaceOrder = 2;
    // A file without this attribute loads as true, so reading false back shows that the value was
    // really stored.
    DoCroppingOnStitch = false;
    DoStitchAfterAlign = true;
    UseAlphaMode = true;
    AutoAlign = true;
    AutoGrayLeveling = 0;
    DistCorr = true;
    ScanType = 1;
    // A window must be set for the visibility to be written at all; this one reports itself
    // hidden.
    TStubWindow W;
    PanormWindow = &W;
    const QString Name = Dir.filePath(QStringLiteral("Panorama_1.xml"));
    PanormSaveConfig(Name);

    // The script prints the root tag with its number of children, then one name=value line per
    // attribute, sorted by name.
    const QByteArray Py = testutil::PythonRun(QStringLiteral(
        "import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "print(r.tag, len(list(r)))\n"
        "for k in sorted(r.attrib): print(k + '=' + r.attrib[k])\n"), {Name});
    // The zero says that the root has no child elements: the settings are all attributes.
    EXPECT_EQ(Py.split('\n').first(), "PanoramConfig 0");
    // Entries ending in an equals sign check only that the attribute is present, not how its value
    // is spelled. The line break put before each name keeps it from matching the tail of a longer
    // one.
    for (const char *A : {"AcceptOnScan=", "AutoAlign=", "AutoGrayLeveling=", "DistCorr=", "DoCroppingOnStitch=",
                          "DoStitchAfterAlign=", "NxPnrm=4", "NyPnrm=3", "Overlapping=17", "PnrmPlaceOrder=2",
                          "ScanType=1", "UseAlphaMode=", "Visible=", "ZoomPnrm=8"})
        EXPECT_TRUE(Py.contains(QByteArray("\n") + A)) << A << "\n" << Py.toStdString();

    // Back to defaults before loading, so that the values checked below can only come from the
    // file.
    PanormConfigDefaults();
    PanormWindow = nullptr;
    ASSERT_TRUE(PanormLoadConfig(Name));
    EXPECT_EQ(Overlapping, 17);
    EXPECT_EQ(NxPnrm, 4);
    EXPECT_EQ(NyPnrm, 3);
    EXPECT_EQ(ZoomPnrm, 8);
    EXPECT_EQ(PnrmPlaceOrder, 2);
    EXPECT_TRUE(AcceptOnScan && DoStitchAfterAlign && UseAlphaMode && AutoAlign && DistCorr);
    EXPECT_FALSE(DoCroppingOnStitch);
    EXPECT_EQ(AutoGrayLeveling, 0);
    EXPECT_EQ(ScanType, 1);
    // The window was hidden: nothing reopens it.
    EXPECT_EQ(ShowCommandsQueued(), 0);
}

TEST_F(PanormConfigTest, VisibleIsWrittenOnlyWhileTheWindowExists)
{
    const QString Name = Dir.filePath(QStringLiteral("Panorama_2.xml"));
    PanormSaveConfig(Name);
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    // Searches the raw text, so the attribute must be absent, not merely false.
    EXPECT_FALSE(F.readAll().contains("Visible"));
}

TEST_F(PanormConfigTest, MissingAndWrongValuesAreDefaultedAndClamped)
{
    // Numbers out of range are clamped, as 99 to an overlap of 30, while text that is no number
    // falls back to the default, 10. Zoom is not clamped: 32, 0 and 3 all give the default -4. The
    // tile limit is spent on columns first: 5000 by 5000 becomes 1024 by 1, and 40 by 40 becomes
    // 40 by 25, as 1024 / 40 rounds down to 25.
    struct TCase {
        const char *Attrs;
        int32_t Zoom, Nx, Ny, Overlap, Order;
    } Cases[] = {
        {"", -4, 1, 1, 10, 0},
        {R"(ZoomPnrm="32")", -4, 1, 1, 10, 0},
        {R"(ZoomPnrm="-16")", -16, 1, 1, 10, 0},
        {R"(ZoomPnrm="0")", -4, 1, 1, 10, 0},
        {R"(ZoomPnrm="3")", -4, 1, 1, 10, 0},
        {R"(NxPnrm="5000" NyPnrm="5000")", -4, 1024, 1, 10, 0},
        {R"(NxPnrm="40" NyPnrm="40")", -4, 40, 25, 10, 0},
        {R"(NxPnrm="0" NyPnrm="-7")", -4, 1, 1, 10, 0},
        {R"(Overlapping="99" PnrmPlaceOrder="9")", -4, 1, 1, 30, 3},
        {R"(Overlapping="-5" PnrmPlaceOrder="-1")", -4, 1, 1, 0, 0},
        {R"(NxPnrm="abc" Overlapping="")", -4, 1, 1, 10, 0},
    };
    for (const TCase &C : Cases) {
        PanormConfigDefaults();
        // Differs from the default -4, so a file without a zoom must actively set it rather than
        // leave the old value.
        ZoomPnrm = 2;
        ASSERT_TRUE(PanormLoadConfig(Write(QByteArray("<?xml version=\"1.0\"?>\n<PanoramConfig ") + C.Attrs + "/>\n")));
        EXPECT_EQ(ZoomPnrm, C.Zoom) << C.Attrs;
        EXPECT_EQ(NxPnrm, C.Nx) << C.Attrs;
        EXPECT_EQ(NyPnrm, C.Ny) << C.Attrs;
        // Widened to 64 bits so that the product cannot overflow and slip under the limit if
        // clamping ever fails.
        EXPECT_LE(int64_t(NxPnrm) * NyPnrm, PnrmMaxTiles) << C.Attrs;
        EXPECT_EQ(Overlapping, C.Overlap) << C.Attrs;
        EXPECT_EQ(PnrmPlaceOrder, C.Order) << C.Attrs;
        // Not in the file: cropping is on, the automatic leveling kept.
        EXPECT_TRUE(DoCroppingOnStitch) << C.Attrs;
        EXPECT_EQ(AutoGrayLeveling, -1) << C.Attrs;
    }
    // A program that never read a file does not crop.
    PanormConfigDefaults();
    EXPECT_FALSE(DoCroppingOnStitch);
}

TEST_F(PanormConfigTest, MissingFileKeepsEverySetting)
{
    // Both values differ from the defaults, 10 and -4, so a load that reset the settings before
    // finding no file would show here.
    Overlapping = 23;
    ZoomPnrm = 16;
    EXPECT_FALSE(PanormLoadConfig(Dir.filePath(QStringLiteral("none.xml"))));
    EXPECT_EQ(Overlapping, 23);
    EXPECT_EQ(ZoomPnrm, 16);
}

TEST_F(PanormConfigTest, AnUnreadableFileKeepsEverySettingAndSaysSo)
{
    // The cases are a text cut off inside an attribute, no text, sound XML with a foreign root,
    // and bytes that are no XML. The last passes its length explicitly because it starts with a
    // zero byte, which would otherwise end the string.
    struct TCase {
        const char *Name;
        QByteArray Text;
    } Cases[] = {
        {"broken", "<?xml version=\"1.0\"?>\n<PanoramConfig ZoomPnrm=\"2\" Overl"},
        {"empty", ""},
        {"other root", "<?xml version=\"1.0\"?>\n<PrintConfig ZoomPnrm=\"2\"/>\n"},
        {"binary", QByteArray("\x00\xff\xfe\x01garbage", 12)},
    };
    for (const TCase &C : Cases) {
        PanormConfigDefaults();
        // None of these match the defaults or the zoom of 2 offered by two of the files, so a
        // partly applied load would be noticed. Cropping would turn true even from a valid file
        // that does not mention it.
        Overlapping = 23;
        ZoomPnrm = 16;
        NxPnrm = 3;
        DoCroppingOnStitch = false;
        AutoGrayLeveling = 0;
        EXPECT_FALSE(PanormLoadConfig(Write(C.Text))) << C.Name;
        EXPECT_EQ(Overlapping, 23) << C.Name;
        EXPECT_EQ(ZoomPnrm, 16) << C.Name;
        EXPECT_EQ(NxPnrm, 3) << C.Name;
        EXPECT_FALSE(DoCroppingOnStitch) << C.Name;
        EXPECT_EQ(AutoGrayLeveling, 0) << C.Name;
    }
    EXPECT_EQ(ShowCommandsQueued(), 0);

    // A damaged file whose backup is sound reads the backup.
    QFile Backup(XMLConfigBackupName(Dir.filePath(QStringLiteral("Panorama_1.xml"))));
    // The backup name is derived from the same path that Write fills, so the damaged file below
    // finds this one beside it.
    ASSERT_TRUE(Backup.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Backup.write(R"(<?xml version="1.0"?><PanoramConfig Overlapping="7"/>)");
    // Closed explicitly, since the object lives on to the end of the test and the text must be on
    // disk before the load.
    Backup.close();
    EXPECT_TRUE(PanormLoadConfig(Write("<PanoramConfig Overl")));
    EXPECT_EQ(Overlapping, 7);
    // The backup does not mention cropping, so it gets the value for a missing attribute,
    // replacing the false left by the loop above.
    EXPECT_TRUE(DoCroppingOnStitch);
}

TEST_F(PanormConfigTest, AStoredVisibleWindowIsReopenedThroughTheCommandChannel)
{
    // Empties the queue first, so that exactly one command can be expected after the load.
    EvtDispatch();
    TStubWindow W;
    PanormWindow = &W;
    PanormLoadConfig(Write(R"(<?xml version="1.0"?><PanoramConfig Visible="true" NxPnrm="3"/>)"));
    std::vector<tMessageEP> Found;
    // The load only queues the command; nothing is dispatched before the check, so the message can
    // still be inspected.
    ASSERT_EQ(ShowCommandsQueued(&Found), 1);
    EXPECT_EQ(Found[0].nPrm1, EvtBufPrm(ActImgBuff));
    EXPECT_EQ(Found[0].nPrm2, -1);
    EXPECT_EQ(Found[0].nPrm3, 1);
    // The loaded settings also refresh the window's status once, grid included.
    EXPECT_EQ(W.StatusWithGrid, 1);
}

} // namespace
