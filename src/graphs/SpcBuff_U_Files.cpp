// The graph buffer's text, EMSA/MAS and SPC files.
#include "graphs/SpcBuff_U.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "graphs/GramsSpc_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/TextFileD1_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"
#include "services/LanguageTranslator_L.h"
#include "services/ProgVersion_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Accessors on one spectrum's X and values arrays; the caller holds the
// sessions. Values pass as singles.
void SpcTxtAccess(int32_t hX, int32_t hY)
{
    // The accessors capture the array handle by value and ignore the spectrum index they are
    // passed. A point at or past the array's width is not stored, and Put returns false. The cast
    // rounds to single precision: 0.1 is stored as about 0.100000001.
    auto Put = [](int32_t h) {
        return [h](int32_t, int32_t i, double V) { return h >= 0 && i < ArrGetWidth(h) && ArrPutDouble(h, i, float(V)); };
    };
    // A point past the array's width, or a negative handle, reads as 0 rather than failing.
    auto Get = [](int32_t h) {
        return [h](int32_t, int32_t i) {
            double V = 0;
            if (h >= 0 && i < ArrGetWidth(h))
                ArrGetDouble(h, i, V);
            return double(float(V));
        };
    };
    TxtD1SetXAccess(Put(hX), Get(hX));
    TxtD1SetYAccess(Put(hY), Get(hY));
}

// A key of the 8-bit lines, else of the UTF-16 ones.
bool SpcTxtKey(const QStringList &A, const QStringList &W, const QString &Key, QString &Value)
{
    // The 8-bit reading wins when both hold the key; the UTF-16 lines are searched only after it
    // fails.
    return TxtD1FindKey(A, Key, Value) || TxtD1FindKey(W, Key, Value);
}

} // namespace

QString SpcBuffReadRefusal;

namespace {

int32_t SpcTxtRefused(const char *Reason)
{
    // Keeps the translated reason for SpcBuffOpenFile, which clears it before each read and adds
    // it to its error message. The 0 lets a reader refuse in a single return statement.
    SpcBuffReadRefusal = LngTranslate(QString::fromLatin1(Reason));
    return 0;
}

} // namespace

int32_t SpcBuffReadTxt(int32_t hBuff, int32_t iPkg, int32_t &iSpc, const QString &FileName)
{
    QFile F(FileName);
    if (!SpcDataBuffIsValidPkg(hBuff, iPkg))
        return 0;
    if (!F.open(QIODevice::ReadOnly))
        return SpcTxtRefused("<$The file can not be read.$>");
    const QByteArray Bytes = F.readAll();
    const QStringList A = TxtD1SplitLines(Bytes, false);
    QStringList W;
    QString Text;
    const QStringList *Lines = &A;
    // The reading in which NumberPoints is found also supplies the data lines, through Lines. The
    // UTF-16 split is made in either case, because SpcTxtKey later looks for the comment and units
    // in both.
    if (!TxtD1FindKey(A, "NumberPoints", Text)) {
        W = TxtD1SplitLines(Bytes, true);
        Lines = &W;
        if (!TxtD1FindKey(W, "NumberPoints", Text))
            return SpcTxtRefused("<$No NumberPoints line among the first lines.$>");
    } else {
        W = TxtD1SplitLines(Bytes, true);
    }
    // Each point needs a line of its own.
    int32_t n = 0;
    if (!TryStrToInt(Text, n) || n <= 0)
        return SpcTxtRefused("<$NumberPoints is not a count of points.$>");
    // Checked before the allocation, so a wrong count cannot size the arrays: NumberPoints=5000 in
    // a file of 300 lines stops here.
    if (n > Lines->size())
        return SpcTxtRefused("<$NumberPoints counts more points than the file has lines.$>");
    // Works on a copy, so the caller's iSpc keeps its value on every failing path. A failed
    // allocation returns 0 without setting a refusal text.
    int32_t s = iSpc;
    if (!SpcDataBuffAllocSpc(hBuff, iPkg, s, n))
        return 0;
    const int32_t hX = SpcDataBuffGetArr(hBuff, iPkg, s, SDB_KIND_X), hY = SpcDataBuffGetArr(hBuff, iPkg, s, SDB_KIND_Y);
    {
        // The sessions must be open while TxtD1ReadColumns stores points through the accessors,
        // and they close at the end of this block.
        TArrSession SX(hX, ArrSessionWrite), SY(hY, ArrSessionWrite);
        SpcTxtAccess(hX, hY);
        const int32_t Target[] = {s};
        TxtD1ReadColumns(*Lines, Target, 4, n);
        // Drops the accessors while the sessions are still open, so none that refers to these
        // arrays stays installed after the block.
        TxtD1SetXAccess({}, {});
        TxtD1SetYAccess({}, {});
    }
    SpcDataBuffSetSpcFile(hBuff, iPkg, s, FileName);
    // The spectrum is named after the file, without its folder; the Caption line that
    // SpcBuffWriteTxt writes is not consulted.
    SpcDataBuffSetSpcName(hBuff, iPkg, s, QFileInfo(FileName).fileName());
    // Comment and units are optional: a key found in neither reading leaves that property
    // untouched.
    if (SpcTxtKey(A, W, "Comment", Text))
        SpcDataBuffSetComment(hBuff, iPkg, s, PlatStringToAnsi(Text));
    if (SpcTxtKey(A, W, "UnitX", Text))
        SpcDataBuffSetUnitX(hBuff, iPkg, s, PlatStringToAnsi(Text));
    if (SpcTxtKey(A, W, "UnitY", Text))
        SpcDataBuffSetUnitY(hBuff, iPkg, s, PlatStringToAnsi(Text));
    SpcDataBuffSetSpcColor(hBuff, iPkg, s, SpcBuffNextColor(hBuff, iPkg, s));
    iSpc = s;
    return -1;
}

int32_t SpcBuffWriteTxt(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t iSpc)
{
    if (!SpcDataBuffIsValidSpc(hBuff, iPkg, iSpc))
        return 0;
    // A negative length counts as no points, which leaves a file of header lines alone. Its
    // NumberPoints=0 is then refused by SpcBuffReadTxt, which needs at least one point.
    const int32_t n = std::max(0, SpcDataBuffGetSpcLen(hBuff, iPkg, iSpc));
    QByteArray Out;
    // The key names must match those SpcBuffReadTxt searches for. NumberPoints is the one it
    // cannot do without, as it sets how many points are read.
    TxtD1WriteKey(Out, "Caption", SpcDataBuffGetSpcName(hBuff, iPkg, iSpc), "=");
    TxtD1WriteKey(Out, "Comment", PlatAnsiToString(SpcDataBuffGetComment(hBuff, iPkg, iSpc)), "=");
    TxtD1WriteKey(Out, "NumberPoints", QString::number(n), "=");
    TxtD1WriteKey(Out, "UnitX", PlatAnsiToString(SpcDataBuffGetUnitX(hBuff, iPkg, iSpc)), "=");
    TxtD1WriteKey(Out, "UnitY", PlatAnsiToString(SpcDataBuffGetUnitY(hBuff, iPkg, iSpc)), "=");
    const int32_t hX = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_X), hY = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_Y);
    {
        TArrSession SX(hX, ArrSessionRead), SY(hY, ArrSessionRead);
        SpcTxtAccess(hX, hY);
        const int32_t Target[] = {iSpc};
        TxtD1WriteColumns(Out, Target, n, 3, "  ", true, TxtD1SingleText);
    }
    // The whole text is built in memory first, so the file is touched only here; true becomes the
    // -1 that SpcWriteByRow takes as success.
    return FileSaveAtomic(FileName, Out) ? -1 : 0;
}

int32_t SpcBuffWriteMsa(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t iSpc)
{
    if (!SpcDataBuffIsValidSpc(hBuff, iPkg, iSpc))
        return 0;
    const int32_t n = std::max(0, SpcDataBuffGetSpcLen(hBuff, iPkg, iSpc));
    const int32_t hX = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_X), hY = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_Y);
    TArrSession SX(hX, ArrSessionRead), SY(hY, ArrSessionRead);
    SpcTxtAccess(hX, hY);
    // The step and offset of the X the data lines carry; one point has no step.
    const TTxtD1Get GetX = [hX](int32_t, int32_t i) {
        // Rounds to single precision just as the accessors from SpcTxtAccess do, so the offset and
        // step in the header agree with the X values in the data lines.
        double V = 0;
        if (hX >= 0 && i < ArrGetWidth(hX))
            ArrGetDouble(hX, i, V);
        return double(float(V));
    };
    const double X0 = n > 0 ? GetX(iSpc, 0) : 0.0;
    // Taken from the first two points only: X values 400, 400.5, 401 give offset 400 and step 0.5.
    // With uneven spacing the step describes just the first interval, while the data lines still
    // carry each X.
    const double Step = n > 1 ? GetX(iSpc, 1) - X0 : 0.0;
    // Points whatever the program's separator.
    const auto Exp = [](double V) { return FloatToStrF(V, ffExponent, 10, 3, QChar('.')); };
    QByteArray Out;
    // Pads the keyword to 15 characters so that the separators line up: #NPOINTS has 8 characters
    // and gets 7 spaces before the colon.
    auto Key = [&](const char *K, const QString &V) { TxtD1WriteKey(Out, QString(K).leftJustified(15), V, ": "); };
    Key("#FORMAT", "EMSA/MAS Spectral Data File");
    Key("#VERSION", "1.0");
    Key("#TITLE", SpcDataBuffGetSpcName(hBuff, iPkg, iSpc));
    Key("#COMMENT", PlatAnsiToString(SpcDataBuffGetComment(hBuff, iPkg, iSpc)));
    Key("#DATE", {});
    Key("#TIME", {});
    Key("#OWNER", {});
    Key("#NPOINTS", QString::number(n));
    Key("#NCOLUMNS", "1");
    Key("#XUNITS", PlatAnsiToString(SpcDataBuffGetUnitX(hBuff, iPkg, iSpc)));
    Key("#YUNITS", PlatAnsiToString(SpcDataBuffGetUnitY(hBuff, iPkg, iSpc)));
    Key("#DATATYPE", "XY");
    Key("#XPERCHAN", Exp(Step));
    Key("#OFFSET", Exp(X0));
    // Must stay the last keyword before the columns, since in this format the data begin right
    // after it.
    Key("#SPECTRUM", "Spectral Data Starts Here");
    const int32_t Target[] = {iSpc};
    // Uses the same Exp as the header. Its fixed point matters here: with a decimal comma the
    // numbers would run into the comma that separates X from Y.
    TxtD1WriteColumns(Out, Target, n, 3, ", ", false, Exp);
    Key("#ENDOFDATA", "End Of Data and File");
    return FileSaveAtomic(FileName, Out) ? -1 : 0;
}

int32_t SpcBuffWriteGrams(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t iSpc)
{
    const int32_t n = SpcDataBuffGetSpcLen(hBuff, iPkg, iSpc);
    const int32_t hX = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_X), hY = SpcDataBuffGetArr(hBuff, iPkg, iSpc, SDB_KIND_Y);
    // The point count is the values'; X must reach as far.
    if (n <= 0 || hX < 0 || hY < 0 || ArrGetWidth(hX) < n)
        return 0;
    TArrSession SX(hX, ArrSessionRead), SY(hY, ArrSessionRead);
    TGramsSpcHeader H;
    H.Points = n;
    // X is stored only as its first and last value, so a program reading the file can merely space
    // the points evenly between them. Uneven spacing is not kept. For n = 1 both are the same
    // point.
    ArrGetDouble(hX, 0, H.First);
    ArrGetDouble(hX, n - 1, H.Last);
    H.XType = DefMetricUnit == 2 ? 2 : DefMetricUnit == 3 ? 3 : DefMetricUnit == 5 ? 1 : 0;
    H.YType = 4;
    H.Date = GramsSpcEncodeDate(PlatDateTimeToQt(PlatNow()));
    H.Comment = SpcDataBuffGetComment(hBuff, iPkg, iSpc);
    H.Method = PlatStringToAnsi("Pictora Viewer " + ProgVersionText);
    QByteArray Out = GramsSpcMakeHeader(H);
    // The zeroed subheader has to stand between the main header and the values; without it the
    // values would begin too early in the file.
    Out.append(QByteArray(GramsSpcSubHdrSize, '\0'));
    TByteWriter W(Out);
    for (int32_t i = 0; i < n; ++i) {
        double V = 0;
        ArrGetDouble(hY, i, V);
        // Each value takes four bytes as a single, so 1000 points add 4000 bytes after the two
        // headers.
        W.WriteF32(float(V));
    }
    return FileSaveAtomic(FileName, Out) ? -1 : 0;
}
