#include "graphs/SpcBuff_U.h"

#include "core/Array_L.h"
#include "platform/CodePage.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcDataBuffer_L.h"

std::function<void()> SpcBuffChangedHook;

namespace {
int32_t g_spcBuff = -1;
int32_t g_spcBuffActive = -1;

// Writes Values into a spectrum's array of Kind.
bool PutValues(int32_t H, int32_t Pkg, int32_t Spc, int32_t Kind, const std::vector<double> &Values)
{
    const int32_t A = SpcDataBuffGetArr(H, Pkg, Spc, Kind);
    if (A < 0)
        return false;
    TArrSession Session(A, ArrSessionWrite);
    if (!Session.Opened())
        return false;
    bool Ok = true;
    for (size_t i = 0; i < Values.size() && Ok; ++i)
        Ok = ArrPutDouble(A, int32_t(i), Values[i]);
    Session.Close();
    return Ok;
}
} // namespace

void SpcBuffInit()
{
    if (SpcDataBuffIsValid(g_spcBuff))
        return;
    g_spcBuff = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    SpcDataBuffSetClbrMode(g_spcBuff, SDB_CM_MULTI);
    g_spcBuffActive = -1;
}

int32_t SpcBuffGetHandle() { return g_spcBuff; }
int32_t SpcBuffGetActivePkg() { return SpcDataBuffGetActivePkg(g_spcBuff); }
int32_t SpcBuffGetActiveSpc() { return g_spcBuffActive; }

bool SpcBuffAddCurve(int32_t Buffer, int32_t Package, const std::vector<double> &X, const std::vector<double> &Y,
                     const QString &Name, const QString &Comment, const QString &UnitX, const QString &UnitY)
{
    if (Y.empty() || X.size() != Y.size() || Y.size() > size_t(INT32_MAX))
        return false;
    if (Buffer == -1) {
        SpcBuffInit();
        Buffer = g_spcBuff;
    }
    if (!SpcDataBuffIsValid(Buffer))
        return false;
    const int32_t Pkg = SpcDataBuffIsValidPkg(Buffer, Package) ? Package : SpcDataBuffGetActivePkg(Buffer);
    int32_t Spc = -1;
    if (!SpcDataBuffAllocSpc(Buffer, Pkg, Spc, int32_t(Y.size())))
        return false;
    if (!PutValues(Buffer, Pkg, Spc, SDB_KIND_Y, Y) || !PutValues(Buffer, Pkg, Spc, SDB_KIND_X, X))
        return false;
    TSpcHdr Hdr;
    SpcDataBuffGetSpcHdr(Buffer, Pkg, Spc, Hdr);
    // The header holds single-byte texts cut to their limits.
    Hdr.stName = PlatStringToAnsi(Name).left(100);
    Hdr.stComment = PlatStringToAnsi(Comment).left(150);
    Hdr.stUnitX = PlatStringToAnsi(UnitX).left(30);
    Hdr.stUnitY = PlatStringToAnsi(UnitY).left(30);
    SpcDataBuffSetSpcHdr(Buffer, Pkg, Spc, Hdr);
    SpcDataBuffSetActiveSpc(Buffer, Pkg, Spc);
    if (Buffer == g_spcBuff)
        g_spcBuffActive = Spc;
    if (SpcBuffChangedHook)
        SpcBuffChangedHook();
    return true;
}

int32_t SpcBuffNextColor(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    TGraphViewerConfig Cfg;
    const int32_t Palette = GraphViewerConfigGet(0, Cfg) ? Cfg.nActivePalette : 0;
    TGraphColors Colors;
    if (!GraphPaletteGetColors(Palette, Colors) || Colors.empty())
        return 0x00404040;
    if (nSpc <= 0)
        return int32_t(Colors[0].Color);
    const TColor Prev = TColor(SpcDataBuffGetSpcColor(hBuff, nPkg, nSpc - 1));
    size_t At = 0;
    for (size_t p = 0; p + 1 < Colors.size(); ++p)
        if (Colors[p].Color == Prev)
            At = p + 1;
    return int32_t(Colors[At].Color);
}

void SpcBuffDone()
{
    if (SpcDataBuffIsValid(g_spcBuff))
        SpcDataBuffFree(g_spcBuff);
    g_spcBuff = -1;
    g_spcBuffActive = -1;
}
