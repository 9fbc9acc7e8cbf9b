// One libFuzzer program per reader: FUZZ_ENTRY names its entry, FUZZ_MODEL
// says whether it reads into the image model.
#include "FuzzEntry.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (FUZZ_MODEL)
        FuzzStartModel();
    else
        FuzzStartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    return FUZZ_ENTRY(Data, Size);
}
