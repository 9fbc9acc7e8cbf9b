// The FFT library loader against stand-in libraries built for the test:
// ready ones, unsuitable ones (wrong kind, a missing entry) and none.
#include "panorama/FFTWrapper_L.h"

#include "TestUtil.h"

#include "core/Config_H.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

class FFTWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSavedSettings = ProgSettingsFolder;
        ProgSettingsFolder = testutil::MakeTempFolder(QStringLiteral("fftplans")) + u'/';
    }
    void TearDown() override
    {
        // Done comes before the settings folder is put back, because a library still bound here
        // would otherwise write its plans into the real folder.
        FFTWrapperDone();
        FFTLibraryFolder.clear();
        ProgSettingsFolder = FSavedSettings;
    }
    static QString Stubs(const char *Scenario) { return QStringLiteral(PICTORA_FFT_STUBS) + QLatin1String(Scenario) + u'/'; }
    bool PlanWritten(int32_t Kind) const { return QFile::exists(ProgSettingsFolder + FFTPlanFileName(Kind)); }

    QString FSavedSettings;
};

TEST_F(FFTWrapperTest, ReadyLibrariesAreBoundAndSaveTheirPlansInTheSettingsFolder)
{
    FFTLibraryFolder = Stubs("ready");
    FFTWrapperInit();
    for (int32_t K = 0; K < FFTLibCount; ++K)
        EXPECT_TRUE(FFTLibReady(K)) << K;
    EXPECT_NE(FFTLibEntry(FFTLibSingle, "vofPerformCR2"), nullptr);
    EXPECT_NE(FFTLibEntry(FFTLibSC, "vofInitRC21"), nullptr);
    EXPECT_EQ(FFTLibEntry(FFTLibSC, "vofInitCR2"), nullptr); // not one of its entries
    // The plan pointer is a made-up address, used only to see slot 7 cleared. The indexes -1 and
    // FFTPlanSlots lie just outside the table and must be ignored.
    FFTPlans[7] = {reinterpret_cast<void *>(0x10), nullptr, 9, false};
    FFTReleasePlan(-1);
    FFTReleasePlan(FFTPlanSlots);
    FFTReleasePlan(7);
    EXPECT_EQ(FFTPlans[7].Plan, nullptr);
    FFTWrapperDone();
    EXPECT_TRUE(PlanWritten(FFTLibSingle));
    EXPECT_FALSE(PlanWritten(FFTLibDouble)); // its State has nothing to save
    EXPECT_TRUE(PlanWritten(FFTLibSC));
    QFile F(ProgSettingsFolder + QStringLiteral("mvo8.fil"));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), "plan 1\n");
    EXPECT_FALSE(QFile::exists(Stubs("ready") + QStringLiteral("mvo8.fil")));
    EXPECT_FALSE(FFTLibReady(FFTLibSingle));
}

TEST_F(FFTWrapperTest, AWrongKindOrAMissingEntryLeavesTheLibraryOut)
{
    FFTLibraryFolder = Stubs("unsuitable");
    FFTWrapperInit();
    for (int32_t K = 0; K < FFTLibCount; ++K)
        EXPECT_FALSE(FFTLibReady(K)) << K;
    EXPECT_EQ(FFTLibEntry(FFTLibSingle, "vofInfo"), nullptr);
    FFTWrapperDone();
    for (int32_t K = 0; K < FFTLibCount; ++K)
        EXPECT_FALSE(PlanWritten(K)) << K;
}

TEST_F(FFTWrapperTest, NoLibraryNoPlans)
{
    FFTLibraryFolder = testutil::MakeTempFolder(QStringLiteral("nofft")) + u'/';
    FFTWrapperInit();
    EXPECT_FALSE(FFTLibReady(FFTLibDouble));
    FFTWrapperDone();
    EXPECT_TRUE(QDir(ProgSettingsFolder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(FFTLibFileName(FFTLibSingle), "libvoim8.dll");
    EXPECT_EQ(FFTPlanFileName(FFTLibSC), "mvosc.fil");
}

} // namespace
