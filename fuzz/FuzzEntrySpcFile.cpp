// The readers of the spectrum files, into a buffer of their own.
#include "FuzzEntry.h"

#include "graphs/GramsSpc_L.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcFile_L.h"
#include "graphs/TextFileD1_L.h"
#include "print/Spreadsheet_L.h"
#include "services/Msg_L.h"

#include <cstdlib>

namespace {

// A buffer as the graph buffer is made; emptied before every input.
int32_t FuzzSpcBuffer()
{
    static int32_t h = -1;
    if (!SpcDataBuffIsValid(h)) {
        h = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
        SpcDataBuffSetClbrMode(h, SDB_CM_MULTI);
    }
    SpcDataBuffSetSpcCount(h, 0, 0);
    return h;
}

} // namespace

int FuzzSpt(const uint8_t *Data, size_t Size)
{
    const QString File = FuzzFile(Data, Size, "spectra.spt");
    const int32_t h = FuzzSpcBuffer();
    int32_t Spc = -1;
    SpcFileRead(File, h, 0, Spc);
    // Over what was read, from an index.
    Spc = 0;
    SpcFileRead(File, h, 0, Spc);
    SpcFileCount(File);
    return 0;
}

int FuzzSpcTxt(const uint8_t *Data, size_t Size)
{
    const QString File = FuzzFile(Data, Size, "spectrum.txt");
    const int32_t h = FuzzSpcBuffer();
    int32_t Spc = -1;
    SpcBuffReadTxt(h, 0, Spc, File);
    // The file's own column order over three targets.
    const QByteArray Bytes = FuzzBytes(Data, Size);
    TxtD1SetXAccess([](int32_t, int32_t, double) { return true; }, [](int32_t, int32_t) { return 0.0; });
    TxtD1SetYAccess([](int32_t, int32_t, double) { return true; }, [](int32_t, int32_t) { return 0.0; });
    const int32_t Targets[] = {0, 1, 2};
    for (const bool Wide : {false, true})
        TxtD1ReadColumns(TxtD1SplitLines(Bytes, Wide), Targets, 0);
    TxtD1SetXAccess({}, {});
    TxtD1SetYAccess({}, {});
    return 0;
}

int FuzzGramsHeader(const uint8_t *Data, size_t Size)
{
    if (GramsSpcListBytes(FuzzBytes(Data, Size)).size() != 29)
        std::abort();
    return 0;
}

int FuzzXlsx(const uint8_t *Data, size_t Size)
{
    // The bytes as a workbook, then as a spectrum file (its refusals shown
    // to no one).
    TExcelFileBook Book;
    ExcelReadBytes(FuzzBytes(Data, Size), Book);
    const QString File = FuzzFile(Data, Size, "spectra.xlsx");
    const bool WasBusy = MsgBusy;
    MsgBusy = true;
    int32_t Spc = -1;
    SpcBuffReadXls(FuzzSpcBuffer(), 0, Spc, File);
    MsgBusy = WasBusy;
    return 0;
}
