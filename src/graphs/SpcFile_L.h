#pragma once
// SPT files: packages of a spectra data buffer in the program's own TIFF
// container, one page (kind 2, private tags from 40000) per package: the
// spectrum headers, values, X calibration and point markers of its spectra.
#include <QtCore/QString>

#include <cstdint>
#include <span>

// Private tags of a spectra page (stored under 40000 + tag).
enum : int32_t {
    SpcFileTagCount = 5001,      // N spectra
    SpcFileTagClbrType = 5003,   // 0 none, 1 one X per spectrum, 2 one X for all
    SpcFileTagMrkCounts = 5023,  // markers of each spectrum
    SpcFileTagMarkers = 5024,    // the 56-byte marker records
    SpcFileTagPkgName = 5027,    // package name, zero-terminated
};
// The stored form of one marker: point (i32), flags (u32), 16 characters, 32
// reserved bytes.
constexpr int32_t SpcFileMarkerSize = 56;

// Writes packages FirstPkg .. EndPkg - 1, one page each, with the spectra of
// Spectra (the same list for every package) in list order. The file is
// replaced only when every page was written; a missing spectrum fails.
bool SpcFileWrite(const QString &FileName, int32_t hBuff, int32_t FirstPkg, int32_t EndPkg,
                  std::span<const int32_t> Spectra);
// Reads the first readable page into package iPkg: iSpc -1 appends, k
// overwrites spectra k, k + 1 ... A page is checked whole (counts, lengths,
// markers against the file's bytes) before the package changes. Spectra added
// at the end are named after the file (a.spt, a_1.spt ...). On success iSpc
// is the package's last spectrum.
bool SpcFileRead(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t &iSpc);
// Spectra of all pages; 0 when the file is no spectra container.
int32_t SpcFileCount(const QString &FileName);

// The name of the k-th spectrum read from FileName: its name without folder,
// for k >= 1 with "_k" put before the extension (the first occurrence of the
// extension text is taken out).
QString SpcFileNumberedName(const QString &FileName, int32_t k);
