#pragma once
// Shared by the spectrum file tests: a fresh graph buffer, spectra made from
// value lists, their values read back, and the standard-library tool that
// writes and reads the files independently.
#include "core/Array_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "TestArray.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace spcfile {

// Runs spc_tool.py with Args; its standard output (a failed test on a fault).
inline QByteArray Tool(const QStringList &Args)
{
    QProcess P;
    P.start("python3", QStringList{PICTORA_TEST_GRAPHS_DIR "/spc_tool.py"} + Args);
    EXPECT_TRUE(P.waitForFinished(30000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}

inline QJsonObject ToolJson(const QStringList &Args) { return QJsonDocument::fromJson(Tool(Args)).object(); }

inline std::vector<double> ArrValues(int32_t hArr) { return testutil::ArrRowDoubles(hArr); }

inline std::vector<double> Ys(int32_t h, int32_t p, int32_t s) { return ArrValues(SpcDataBuffGetArr(h, p, s, SDB_KIND_Y)); }
inline std::vector<double> Xs(int32_t h, int32_t p, int32_t s) { return ArrValues(SpcDataBuffGetArr(h, p, s, SDB_KIND_X)); }

// Sets a spectrum's values (and X when given) after sizing it.
inline int32_t AddSpc(int32_t h, int32_t p, const std::vector<double> &Y, const std::vector<double> &X = {})
{
    int32_t s = -1;
    EXPECT_TRUE(SpcDataBuffAllocSpc(h, p, s, int32_t(Y.size())));
    testutil::ArrSetRowDoubles(SpcDataBuffGetArr(h, p, s, SDB_KIND_Y), Y);
    if (!X.empty())
        testutil::ArrSetRowDoubles(SpcDataBuffGetArr(h, p, s, SDB_KIND_X), X);
    return s;
}

inline std::vector<double> JsonList(const QJsonValue &V)
{
    std::vector<double> R;
    for (const QJsonValue &E : V.toArray())
        R.push_back(E.toDouble());
    return R;
}

class SpcFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpcBuffDone();
        SpcDataBuffDone();
        SpcDataBuffInit();
        SpcBuffInit();
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        SpcBuffDone();
        SpcDataBuffDone();
    }
    QString Path(const QString &Name) const { return Dir.filePath(Name); }
    QTemporaryDir Dir;
};

} // namespace spcfile
