#pragma once
// Spectra data buffers: every one-dimensional data set of the program (tool
// profiles and histograms, graph-buffer spectra, spectra read from files,
// fitted curves). One global table addressed by handle (the slot index, -1
// none); a buffer holds packages, a package holds spectra and a package
// header, a spectrum holds data arrays of the array manager (never swapped)
// plus flags and a GUID. Every operation checks the handle, package and
// spectrum first and changes nothing on failure. Main thread only.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cstdint>
#include <vector>

// How X calibration arrays are owned.
enum TSBClbrMode : uint8_t {
    SDB_CM_NONE = 0,   // no X array
    SDB_CM_MULTI = 1,  // every spectrum owns its X array
    SDB_CM_SINGLE = 2, // spectrum 0 of each package owns the package's X array
    SDB_CM_BUFFER = 3, // spectrum 0 of package 0 owns the buffer's X array
};

enum TSBuffType : uint8_t {
    SBT_NONE = 0,
    SBT_SCAN = 1,
    SBT_CLBR_X = 2,
    SBT_BKGR = 3,
    SBT_STRP_INTGR = 4,
    SBT_FILE = 5,
    SBT_IMGTOOLS = 6,
    SBT_PANORAMING = 7,
    SBT_CORR_Y = 8,
};

// Value type of the values and X arrays: item type 8 (Single) or 9 (Double).
enum TBuffDataType : uint8_t {
    BDT_FLOAT32 = 0,
    BDT_FLOAT64 = 1,
};

// Data kinds of a spectrum.
enum : int32_t {
    SDB_KIND_Y = 0,
    SDB_KIND_YORG = 1,
    SDB_KIND_X = 2,
    SDB_KIND_SRVY = 3,
    SDB_KIND_SRVX = 4,
    SDB_KIND_MRK = 5,
};

constexpr int32_t SpcMarkerItemSize = 24;
constexpr int32_t SpcDataBuffTableMax = 67108862;

// Header of one spectrum, in memory. The stored 1843-byte form belongs to the
// spectrum files. Texts are single-byte (Windows-1252), cut to their limits.
struct TSpcHdr {
    uint32_t dwHdrCode = 0;
    int32_t nSpcLen = 0;
    uint32_t dwDataType = 0;
    QByteArray stUnitX;   // at most 30
    QByteArray stUnitY;   // at most 30
    double dbDateTime = 0;
    QByteArray chDataInfo; // 128 bytes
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

// Buffers.
// nPkg packages of nSpc spectra of nLen points each; -1 when the product is
// negative or does not fit in 32 bits, or no slot can be had. The image
// buffers create theirs as (1, 1, n, BDT_FLOAT64) and set SDB_CM_MULTI.
int32_t SpcDataBuffCreate(int32_t nPkg, int32_t nSpc, int32_t nLen, TBuffDataType DataType);
// Frees every package and marks the slot free; nothing for an invalid handle.
void SpcDataBuffFree(int32_t Handle);
bool SpcDataBuffIsValid(int32_t Handle);
void SpcDataBuffSetSize(int32_t Handle, int32_t nPkg, int32_t nSpc, int32_t nLen);
// True for a valid buffer, also when the mode is unchanged; a changed mode
// makes every spectrum's own X array agree with it.
bool SpcDataBuffSetClbrMode(int32_t Handle, TSBClbrMode Mode);
TSBClbrMode SpcDataBuffGetClbrMode(int32_t Handle);
int32_t SpcDataBuffGetActivePkg(int32_t Handle);
// Frees every used buffer and empties the tables (program end).
void SpcDataBuffFreeAll();
// Slots in the buffer table, used or not.
int32_t SpcDataBuffTableLength();

// Packages.
int32_t SpcDataBuffGetPkgCount(int32_t Handle);
bool SpcDataBuffSetPkgCount(int32_t Handle, int32_t n);
bool SpcDataBuffSetPkgSize(int32_t Handle, int32_t Pkg, int32_t nSpc, int32_t nLen);
bool SpcDataBuffIsValidPkg(int32_t Handle, int32_t Pkg);
bool SpcDataBuffSetSpcCount(int32_t Handle, int32_t Pkg, int32_t n);
int32_t SpcDataBuffGetSpcCount(int32_t Handle, int32_t Pkg);
bool SpcDataBuffSetActiveSpc(int32_t Handle, int32_t Pkg, int32_t Spc);
int32_t SpcDataBuffGetActiveSpc(int32_t Handle, int32_t Pkg);
bool SpcDataBuffGetPkgHdr(int32_t Handle, int32_t Pkg, TOprSpcHdr &Hdr);

// Spectra.
bool SpcDataBuffIsValidSpc(int32_t Handle, int32_t Pkg, int32_t Spc);
// Gives spectrum Spc nLen points; a Spc naming no spectrum appends one and
// receives its index.
bool SpcDataBuffAllocSpc(int32_t Handle, int32_t Pkg, int32_t &Spc, int32_t nLen);
// Items of the values array; -1 for an invalid spectrum, 0 without values.
int32_t SpcDataBuffGetSpcLen(int32_t Handle, int32_t Pkg, int32_t Spc);
// The array of a kind (kind 2: the X array serving the spectrum); -1 when
// there is none.
int32_t SpcDataBuffGetArr(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Kind);
// Whether the array of that kind exists (kind 2: the spectrum's own X array).
bool SpcDataBuffIsArrValid(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Kind);
// The header of one spectrum (its name, comment, units...); nSpcLen stays the
// spectrum's length. False for an invalid spectrum.
bool SpcDataBuffSetSpcHdr(int32_t Handle, int32_t Pkg, int32_t Spc, const TSpcHdr &Hdr);
bool SpcDataBuffGetSpcHdr(int32_t Handle, int32_t Pkg, int32_t Spc, TSpcHdr &Hdr);
bool SpcDataBuffGetSpcGUID(int32_t Handle, int32_t Pkg, int32_t Spc, QUuid &Guid);
// Resolves a spectrum id; false, outputs untouched, for an unknown id.
bool SpcDataBuffFindSpcId(int32_t Id, int32_t &Handle, int32_t &Pkg, int32_t &Spc);
// The spectrum's id, -1 when none.
int32_t SpcDataBuffGetSpcId(int32_t Handle, int32_t Pkg, int32_t Spc);
// X fill of a spectrum's own X array from the old length L: channel numbers
// 1..n when L <= 0, else continuing the last step.
bool SpcDataBuffFillX(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t L);

// Module start and end: SpcDataBuffDone frees everything.
void SpcDataBuffInit();
void SpcDataBuffDone();
