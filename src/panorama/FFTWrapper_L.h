#pragma once
// The optional FFT libraries: a single-precision, a double-precision and an
// "sc" library, loaded at start-up from the program's folder when present
// and accepted when every entry point is there and the library's Info
// answers its kind. At the end each ready library that holds plan knowledge
// writes its plan file into the settings folder. A missing or unsuitable
// library is left out without a word. Nothing calls the transforms yet.
#include <QtCore/QLibrary>
#include <QtCore/QString>

#include <array>
#include <cstdint>

enum TFFTLibKind : int32_t { FFTLibSingle = 0, FFTLibDouble = 1, FFTLibSC = 2 };
inline constexpr int32_t FFTLibCount = 3;
inline constexpr int32_t FFTPlanSlots = 256;

// The folder the libraries are looked for in (ends with "/"); empty means
// the program's own folder.
extern QString FFTLibraryFolder;

// One slot of the plan table.
struct TFFTPlan {
    void *Plan = nullptr;
    void *Work = nullptr;   // from the memory manager
    int32_t Precision = 0;  // 8 single, 9 double
    bool SC = false;        // made by the sc library
};
extern std::array<TFFTPlan, FFTPlanSlots> FFTPlans;

// The library's file name ("libvoim8.dll", "libvoim9.dll", "libvoimsc.dll")
// and its plan file's ("mvo8.fil", "mvo9.fil", "mvosc.fil").
QString FFTLibFileName(int32_t Kind);
QString FFTPlanFileName(int32_t Kind);
bool FFTLibReady(int32_t Kind);
// A bound entry point of a ready library ("vofInitRC2" ...), nullptr else.
QFunctionPointer FFTLibEntry(int32_t Kind, const char *Name);

// Start-up: the plan table zeroed, the three libraries loaded in turn.
void FFTWrapperInit();
// Frees one plan slot (0..255; others do nothing).
void FFTReleasePlan(int32_t Index);
// Shut-down: plan files of the ready libraries with something to save, the
// plans released, the libraries freed.
void FFTWrapperDone();
