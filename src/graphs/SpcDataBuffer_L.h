#pragma once
// Spectra data buffers: every one-dimensional data set of the program (tool
// profiles and histograms, graph-buffer spectra, spectra read from files,
// fitted curves). One global table addressed by handle (the slot index, -1
// none); a buffer holds packages, a package holds spectra and a package
// header, a spectrum holds data arrays of the array manager (never swapped)
// plus flags and a GUID. Every operation checks the handle, package and
// spectrum first and changes nothing on failure. Main thread only.
#include "graphs/Spc_H.h"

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

constexpr int32_t SpcDataBuffTableMax = 67108862;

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
// The whole package header, spectrum headers included. The setter refuses a
// header whose spectrum headers do not match the package's spectra one for
// one; it sets nNumSpc to their count and cuts the texts to their fields.
bool SpcDataBuffSetPkgHdr(int32_t Handle, int32_t Pkg, const TOprSpcHdr &Hdr);
bool SpcDataBuffGetPkgHdr(int32_t Handle, int32_t Pkg, TOprSpcHdr &Hdr);
bool SpcDataBuffIsPkgChecked(int32_t Handle, int32_t Pkg);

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
// Removes the spectrum; later spectra move down one and their ids follow.
void SpcDataBuffDeleteSpc(int32_t Handle, int32_t Pkg, int32_t Spc);
// Allocates the destination with the source's length (appending when DstSpc
// names no spectrum) and copies values, then X. Texts, flags, colour and
// markers are not copied. False for an invalid or empty source.
bool SpcDataBuffCopySpc(int32_t DstHandle, int32_t DstPkg, int32_t &DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                        int32_t SrcSpc);
// Values, or the X arrays serving the two spectra, of equal item counts.
bool SpcDataBuffCopyY(int32_t DstHandle, int32_t DstPkg, int32_t DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                      int32_t SrcSpc);
bool SpcDataBuffCopyX(int32_t DstHandle, int32_t DstPkg, int32_t DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                      int32_t SrcSpc);
// Items 0..n-1 of one array into another in the arrays' own types (a Double
// spectrum keeps every bit); false for an invalid array or an n past either.
bool SpcDataBuffCopyValues(int32_t hDst, int32_t hSrc, int32_t n);

// One item of the array of a kind (kind 2: the spectrum's own X array); the
// caller holds a session on it.
bool SpcDataBuffPutSingle(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Kind, int32_t Index, float Value);
float SpcDataBuffGetSingle(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Kind, int32_t Index);
// An item of the X array serving the spectrum. The setter needs the caller's
// write session; the getter opens a read session of its own (0 without X).
bool SpcDataBuffPutX(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Index, float Value);
float SpcDataBuffGetX(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Index);

// Texts of a spectrum, cut to their fields: the name and file name come as
// Unicode and are stored in the single-byte code page; units and comment are
// single-byte both ways.
bool SpcDataBuffSetSpcName(int32_t Handle, int32_t Pkg, int32_t Spc, const QString &Text);
QString SpcDataBuffGetSpcName(int32_t Handle, int32_t Pkg, int32_t Spc);
bool SpcDataBuffSetSpcFile(int32_t Handle, int32_t Pkg, int32_t Spc, const QString &Text);
bool SpcDataBuffSetUnitX(int32_t Handle, int32_t Pkg, int32_t Spc, const QByteArray &Text);
QByteArray SpcDataBuffGetUnitX(int32_t Handle, int32_t Pkg, int32_t Spc);
bool SpcDataBuffSetUnitY(int32_t Handle, int32_t Pkg, int32_t Spc, const QByteArray &Text);
QByteArray SpcDataBuffGetUnitY(int32_t Handle, int32_t Pkg, int32_t Spc);
bool SpcDataBuffSetComment(int32_t Handle, int32_t Pkg, int32_t Spc, const QByteArray &Text);
QByteArray SpcDataBuffGetComment(int32_t Handle, int32_t Pkg, int32_t Spc);
// Colour 0x00BBGGRR, stored unchanged.
bool SpcDataBuffSetSpcColor(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Color);
int32_t SpcDataBuffGetSpcColor(int32_t Handle, int32_t Pkg, int32_t Spc);
bool SpcDataBuffSetSpcGUID(int32_t Handle, int32_t Pkg, int32_t Spc, const QUuid &Guid);
bool SpcDataBuffSetChecked(int32_t Handle, int32_t Pkg, int32_t Spc, bool Value);
bool SpcDataBuffIsChecked(int32_t Handle, int32_t Pkg, int32_t Spc);
bool SpcDataBuffSetSelected(int32_t Handle, int32_t Pkg, int32_t Spc, bool Value);
bool SpcDataBuffIsSelected(int32_t Handle, int32_t Pkg, int32_t Spc);
bool SpcDataBuffSetLocked(int32_t Handle, int32_t Pkg, int32_t Spc, bool Value);
bool SpcDataBuffIsLocked(int32_t Handle, int32_t Pkg, int32_t Spc);

// Marker items, one per point. Get and Put need the caller's session on the
// marker array; the clearing and copying operations open their own.
bool SpcDataBuffGetMarker(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Index, TSpcMarkerItem &Item);
bool SpcDataBuffPutMarker(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Index, const TSpcMarkerItem &Item);
bool SpcDataBuffClearMarker(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t Index);
bool SpcDataBuffClearMarkers(int32_t Handle, int32_t Pkg, int32_t Spc);
// False while no session has opened the spectrum's markers since it was made:
// they have no block yet and are all empty (reading them needs no scan).
bool SpcDataBuffMarkersOpened(int32_t Handle, int32_t Pkg, int32_t Spc);
bool SpcDataBuffCopyMarkers(int32_t DstHandle, int32_t DstPkg, int32_t DstSpc, int32_t SrcHandle, int32_t SrcPkg,
                            int32_t SrcSpc);

// Reversible smoothing of a shown spectrum: the values as they were when it
// began, the passes and the window width.
struct TSpcFilter {
    int32_t nPasses = 0;
    int32_t nWidth = 3;
    int32_t hArrSrc = -1;
};
// Starts filtering (keeping a copy of the values); true for a valid spectrum,
// also when it is already being filtered (nothing changes then).
bool SpcDataBuffFilterBegin(int32_t Handle, int32_t Pkg, int32_t Spc);
// Ends filtering; the values keep their filtered state.
bool SpcDataBuffFilterEnd(int32_t Handle, int32_t Pkg, int32_t Spc);
// False without filter state, and for n < 0.
bool SpcDataBuffFilterSetPasses(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t n);
bool SpcDataBuffFilterGetPasses(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t &n);
// The filter state, nullptr when the spectrum is not being filtered.
const TSpcFilter *SpcDataBuffGetFilter(int32_t Handle, int32_t Pkg, int32_t Spc);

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
// 1..n when L <= 0, else continuing the last step in the array's values (0.5,
// 1.0, 1.5 goes on with 2.0).
bool SpcDataBuffFillX(int32_t Handle, int32_t Pkg, int32_t Spc, int32_t L);

// Module start and end: SpcDataBuffDone frees everything.
void SpcDataBuffInit();
void SpcDataBuffDone();
