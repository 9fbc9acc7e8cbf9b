// The readers of the spectrum files, into a buffer of their own.
#include "FuzzEntry.h"

#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcFile_L.h"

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
