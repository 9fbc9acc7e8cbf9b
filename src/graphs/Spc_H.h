#pragma once
// Spectrum headers. TSpcHdr is the fixed header of one spectrum; the spectrum
// files store it byte for byte (1843 bytes, packed, little-endian), so its
// layout is a file format. TOprSpcHdr is the header of a package of spectra,
// in memory only. Texts are single-byte (Windows-1252) short strings.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t SpcHdrSize = 1843;
// Character limits of the short-string fields.
constexpr int32_t SpcHdrUnitMax = 30;
constexpr int32_t SpcHdrNameMax = 100;
constexpr int32_t SpcHdrCommentMax = 150;
constexpr int32_t SpcHdrFileMax = 100;
constexpr int32_t SpcHdrDataInfoSize = 128;
constexpr int32_t SpcHdrReservedWords = 307;

struct TSpcHdr {
    uint32_t dwHdrCode = 0;
    int32_t nSpcLen = 0;
    uint32_t dwDataType = 0;
    QByteArray stUnitX; // at most 30
    QByteArray stUnitY; // at most 30
    double dbDateTime = 0;
    std::array<uint8_t, SpcHdrDataInfoSize> chDataInfo{};
    int32_t nExposureTime = 0;
    int32_t nAveraging = 0;
    int32_t nSumming = 0;
    float slWLKinetic = 0;
    float slCenterWL = 0;
    float EMSMagnification = 0;
    int32_t EMSHightVoltage = 0;
    float EMSEnergy = 0;
    float EMSSpcMagn = 0;
    float MetricCoeff = 0;
    int32_t HorzGrpImg = 0;
    int32_t VertGrpImg = 0;
    QByteArray stName;    // at most 100
    QByteArray stComment; // at most 150
    QByteArray stFile;    // at most 100
    int32_t nDrctnClbrType = 0;
    // Zero in headers made here; a read header's words are carried through.
    std::array<uint32_t, SpcHdrReservedWords> dwReserved{};

    bool operator==(const TSpcHdr &) const = default;
};

// Calibration type stored with a package: by the buffer's calibration mode.
enum : uint32_t {
    SpcClbrTypeNone = 0,   // no X calibration
    SpcClbrTypeMulti = 1,  // one X array per spectrum
    SpcClbrTypeShared = 2, // one X array shared
};

// Header of one package; SpcHdr has one entry per spectrum and nNumSpc
// equals their count.
struct TOprSpcHdr {
    QByteArray stMltSpcName;
    QString stFileName;
    int32_t nNumSpc = 0;
    uint32_t dwClbrType = 0;
    std::vector<TSpcHdr> SpcHdr;
};

// One point's marker item: 24 bytes, the flags (u32) then a short string of
// at most 16 characters; the bytes after it carry no meaning.
constexpr int32_t SpcMarkerItemSize = 24;
constexpr int32_t SpcMarkerTextMax = 16;
enum : uint32_t {
    SpcMrkPeak = 1,
    SpcMrkMarker = 2,
    SpcMrkInscription = 4,
    SpcMrkEdge = 16,
    SpcMrkAll = SpcMrkPeak | SpcMrkMarker | SpcMrkInscription | SpcMrkEdge,
};

struct TSpcMarkerItem {
    uint32_t dwMrkFlag = 0;
    QByteArray stInscription; // meaningful while SpcMrkInscription is set

    bool operator==(const TSpcMarkerItem &) const = default;
};

// The 24 stored bytes of an item, and back (a length byte above 16 is cut).
std::array<uint8_t, SpcMarkerItemSize> SpcMarkerItemToBytes(const TSpcMarkerItem &Item);
TSpcMarkerItem SpcMarkerItemFromBytes(const uint8_t *Bytes);

// The stored form, field by field; texts longer than their field are cut.
QByteArray SpcHdrToBytes(const TSpcHdr &Hdr);
// Reads the first 1843 bytes; false, Hdr untouched, when there are fewer. A
// length byte above its field's limit is cut to the limit.
bool SpcHdrFromBytes(const void *Data, int64_t Size, TSpcHdr &Hdr);
// Every text of the header cut to its field's limit.
void SpcHdrCutTexts(TSpcHdr &Hdr);
