// A stand-in of an optional FFT library for the loader's tests. Its export
// prefix, the kind its Info answers, whether State reports plans and which
// entries it has are fixed when it is built; Serv writes the file it is given.
#include <cstdint>
#include <cstdio>
#include <string>

#define STUB_CAT2(A, B) A##B
#define STUB_CAT(A, B) STUB_CAT2(A, B)
#define STUB_EXPORT(Name) extern "C" __attribute__((visibility("default"))) int32_t STUB_CAT(STUB_PREFIX, Name)

STUB_EXPORT(Info)() { return STUB_INFO; }
STUB_EXPORT(State)() { return STUB_STATE; }
STUB_EXPORT(Serv)(const char16_t *FileName, int32_t Mode)
{
    std::string Name;
    for (const char16_t *P = FileName; P && *P; ++P)
        Name += char(*P < 128 ? *P : '?');
    if (FILE *F = std::fopen(Name.c_str(), "w")) {
        std::fprintf(F, "plan %d\n", int(Mode));
        std::fclose(F);
    }
    return 0;
}
STUB_EXPORT(Dispose)(void *) { return 0; }
STUB_EXPORT(PerformRC2)() { return 0; }
STUB_EXPORT(Cleanup)() { return 0; }
STUB_EXPORT(Print)() { return 0; }
#if STUB_SC
STUB_EXPORT(InitRC21)() { return 0; }
#else
STUB_EXPORT(InitRC2)() { return 0; }
STUB_EXPORT(InitCR2)() { return 0; }
STUB_EXPORT(PerformCR2)() { return 0; }
#if !STUB_MISSING
STUB_EXPORT(Stop)() { return 0; }
#endif
#endif
