// Every file of every fuzz target's corpus (seeds and inputs that once
// failed) goes through the target's entry in the normal build.
#include "FuzzEntry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <string>

namespace {

class FuzzCorpus : public ::testing::TestWithParam<tFuzzTarget> {
protected:
    static void TearDownTestSuite() { FuzzReleaseFixtures(); }
};

TEST_P(FuzzCorpus, EveryFileIsReadWithoutFault)
{
    const tFuzzTarget T = GetParam();
    const QDir Dir(QStringLiteral(PICTORA_FUZZ_CORPUS "/") + QLatin1String(T.Name));
    const QStringList Files = Dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(Files.isEmpty()) << "no seeds in " << Dir.path().toStdString();
    for (const QString &Name : Files) {
        SCOPED_TRACE(Name.toStdString());
        QFile F(Dir.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Data = F.readAll();
        EXPECT_EQ(T.Entry(reinterpret_cast<const uint8_t *>(Data.constData()), size_t(Data.size())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(FuzzTargets, FuzzTargets + FuzzTargetCount),
                         [](const ::testing::TestParamInfo<tFuzzTarget> &I) { return std::string(I.param.Name); });

} // namespace
