#pragma once
// Fixtures of foreign image files: TIFF files built entry by entry in either
// byte order, and the independent tools (ImageMagick, libtiff's tools) that
// write fixtures and read what the program wrote.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace foreign {

struct tRun {
    int Exit = -1;
    QByteArray Out, Err;
};

// Runs an installed program (scripts/install-deps.sh installs them all).
inline tRun Run(const QString &Program, const QStringList &Args)
{
    tRun R;
    const QString Path = QStandardPaths::findExecutable(Program);
    if (Path.isEmpty()) {
        ADD_FAILURE() << Program.toStdString() << " is not installed (scripts/install-deps.sh)";
        return R;
    }
    QProcess P;
    P.start(Path, Args);
    if (!P.waitForFinished(120000)) {
        ADD_FAILURE() << Program.toStdString() << " did not finish";
        return R;
    }
    R.Exit = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    R.Out = P.readAllStandardOutput();
    R.Err = P.readAllStandardError();
    return R;
}

// ImageMagick's convert; the fixture must exist afterwards.
inline void Convert(const QStringList &Args)
{
    const tRun R = Run(QStringLiteral("convert"), Args);
    ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
    // The output may carry a format prefix ("BMP3:name").
    const QString Out = Args.last().contains(QLatin1Char(':')) ? Args.last().section(QLatin1Char(':'), 1) : Args.last();
    ASSERT_TRUE(QFile::exists(Out)) << Out.toStdString();
}

inline QByteArray FileBytes(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

inline void WriteBytes(const QString &Name, const QByteArray &Data)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Name.toStdString();
    ASSERT_EQ(F.write(Data), Data.size());
}

// One TIFF directory entry: the values of Type (1 byte, 2 ascii, 3 short,
// 4 long, 5 rational...), written in the file's byte order.
struct tEntry {
    uint16_t Tag;
    uint16_t Type;
    std::vector<uint32_t> Values;
    QByteArray Ascii = {};
};

// A TIFF file with one directory at 8 and Data following it; every
// offset entry of value 0xFFFF0000 + k is patched to the data start + k.
class TTiffBuilder {
public:
    explicit TTiffBuilder(bool BigEndian) : FBig(BigEndian) {}
    TTiffBuilder &Add(tEntry E)
    {
        FEntries.push_back(std::move(E));
        return *this;
    }
    // Offset marker for values inside the data block.
    static uint32_t At(uint32_t K) { return 0xFFFF0000u + K; }

    QByteArray Build(const QByteArray &Data) const
    {
        QByteArray Out(FBig ? "MM" : "II");
        Put16(Out, 42);
        Put32(Out, 8);
        Put16(Out, uint16_t(FEntries.size()));
        // Values longer than 4 bytes go after the directory, then Data.
        const uint32_t DirEnd = 8 + 2 + 12 * uint32_t(FEntries.size()) + 4;
        QByteArray Extra;
        std::vector<QByteArray> Values;
        for (const tEntry &E : FEntries)
            Values.push_back(ValueBytes(E));
        uint32_t ExtraSize = 0;
        for (const QByteArray &V : Values)
            if (V.size() > 4)
                ExtraSize += uint32_t(V.size());
        const uint32_t DataStart = DirEnd + ExtraSize;
        for (size_t I = 0; I < FEntries.size(); ++I) {
            const tEntry &E = FEntries[I];
            Put16(Out, E.Tag);
            Put16(Out, E.Type);
            Put32(Out, E.Type == 2 ? uint32_t(E.Ascii.size()) : uint32_t(E.Values.size() / (E.Type == 5 ? 2 : 1)));
            QByteArray V = Patch(Values[I], E, DataStart);
            if (V.size() <= 4) {
                V.resize(4, '\0');
                Out += V;
            } else {
                Put32(Out, DirEnd + uint32_t(Extra.size()));
                Extra += V;
            }
        }
        Put32(Out, 0);
        Out += Extra;
        Out += Data;
        return Out;
    }

private:
    QByteArray ValueBytes(const tEntry &E) const
    {
        QByteArray V;
        if (E.Type == 2)
            return E.Ascii;
        for (uint32_t X : E.Values) {
            if (E.Type == 1)
                V.append(char(X));
            else if (E.Type == 3)
                Put16(V, uint16_t(X));
            else
                Put32(V, X);
        }
        return V;
    }
    QByteArray Patch(const QByteArray &V, const tEntry &E, uint32_t DataStart) const
    {
        if (E.Type != 4)
            return V;
        QByteArray Out;
        for (uint32_t X : E.Values)
            Put32(Out, X >= 0xFFFF0000u ? DataStart + (X - 0xFFFF0000u) : X);
        return Out;
    }
    void Put16(QByteArray &B, uint16_t V) const
    {
        if (FBig)
            B.append(char(V >> 8)).append(char(V));
        else
            B.append(char(V)).append(char(V >> 8));
    }
    void Put32(QByteArray &B, uint32_t V) const
    {
        if (FBig) {
            Put16(B, uint16_t(V >> 16));
            Put16(B, uint16_t(V));
        } else {
            Put16(B, uint16_t(V));
            Put16(B, uint16_t(V >> 16));
        }
    }
    bool FBig;
    std::vector<tEntry> FEntries;
};

// W x H samples of 16 bits in the given order.
// A little-endian TIFF of W x H 32-bit float grey samples V in one strip,
// as other programs write them.
inline void FloatTiff(const QString &Name, int W, int H, const std::vector<float> &V)
{
    QByteArray B("II*\0", 4);
    const auto U16 = [&B](uint16_t X) { B.append(char(X & 0xFF)).append(char(X >> 8)); };
    const auto U32 = [&U16](uint32_t X) { U16(uint16_t(X & 0xFFFF)), U16(uint16_t(X >> 16)); };
    const uint32_t Data = 8, Bytes = uint32_t(V.size() * 4);
    U32(Data + Bytes);
    B.append(reinterpret_cast<const char *>(V.data()), qsizetype(Bytes));
    const std::vector<std::pair<uint16_t, uint32_t>> Tags = {
        {256, uint32_t(W)}, {257, uint32_t(H)}, {258, 32}, {259, 1}, {262, 1}, {273, Data},
        {277, 1},           {278, uint32_t(H)}, {279, Bytes}, {339, 3}};
    U16(uint16_t(Tags.size()));
    for (const auto &[Tag, Value] : Tags) {
        const bool Short = Tag == 258 || Tag == 259 || Tag == 262 || Tag == 277 || Tag == 339;
        U16(Tag);
        U16(Short ? 3 : 4);
        U32(1);
        if (Short) {
            U16(uint16_t(Value));
            U16(0);
        } else {
            U32(Value);
        }
    }
    U32(0);
    WriteBytes(Name, B);
}

inline QByteArray Samples16(const std::vector<uint16_t> &V, bool BigEndian)
{
    QByteArray B;
    for (uint16_t S : V) {
        if (BigEndian)
            B.append(char(S >> 8)).append(char(S));
        else
            B.append(char(S)).append(char(S >> 8));
    }
    return B;
}

} // namespace foreign
