#pragma once
// Moves the pixels a region tool encloses from one image (A) into another (B),
// at a position or fitted into a rectangle, and maps the intensities linearly
// from A's value range onto B's, both ranges trimmed by 2.5 percent of their
// pixels at each end. The tool side calls it when a copied region tool is
// pasted. Main thread only.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Maps the reader's current value (of its iTypeReadVal) in place:
// ((v - OffsetIn) / Divisor) x Scale + OffsetOut, stored back in that type:
// Byte, Word and Word32 clamp to their range and round (halves to even),
// Single and Double are stored as they are, RGB24 and RGB48 map each channel
// by the Byte or Word rule, RGBF32 each channel as a single. Any other value
// type is left unchanged.
void PxlMapValue(THeaderRW &Reader, double Scale, double Divisor, double OffsetOut, double OffsetIn);

// The trimmed value ranges of B and of A: each image's statistics are
// measured afresh; a 256-bin histogram over [MinZ, MaxZ] is cut at both ends
// where the running count reaches (width x height) div 40, the cuts measured
// from the low end. A width of 0 becomes 1. When B holds one value only the
// mapping is the identity: LowB = LowA = 0, WidthB = WidthA = 1. False, with
// that identity, for an invalid index.
bool ImgPairTrimmedRanges(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                          double &LowB, double &LowA, double &WidthB, double &WidthA);

// The outline polygon of a tool in pixels, built by its type; false when the
// tool has none. The tool model installs it; while it is empty no region can
// be taken from a tool.
using TImgToolOutlineFunc =
    std::function<bool(PImgBuffer Buff, int32_t Index, int32_t Tool, std::vector<TPoint> &Points)>;
extern TImgToolOutlineFunc ImgTransferToolOutline;

// The region of Tool (found in A by its ToolUID) copied into B with the
// top-left corner of its bounding rectangle at (X, Y). Rows missing in A or B
// are skipped, spans are cut to A's columns and nothing outside B is written.
// Refused (false, nothing touched) without a tool, an outline or a scan
// conversion, for an invalid index and for a locked B (with the message
// "<$Locked image can not be modified.$>"). Afterwards B's statistics are
// measured again and buffer event 1013 is posted for B.
bool ImgPasteRegionAt(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                      const TToolImg *Tool, int32_t X, int32_t Y);
// The region scaled into Target keeping its aspect ratio (top-left aligned).
// A reduction scans the source outline, an enlargement the scaled outline in
// B, each destination pixel taking the nearest source pixel; destination
// pixels whose source lies outside A are not written. Refusals as above, also
// when the outline has no bounding rectangle.
bool ImgPasteRegionFitted(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                          const TToolImg *Tool, const TRect &Target);

// The same transfers for an outline given in A's pixels.
bool ImgPasteOutlineAt(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                       std::span<const TPoint> Outline, int32_t X, int32_t Y);
bool ImgPasteOutlineFitted(PImgBuffer BuffA, PImgBuffer BuffB, int32_t IndexA, int32_t IndexB,
                           std::span<const TPoint> Outline, const TRect &Target);
