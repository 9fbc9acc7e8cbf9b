#pragma once
// The drawing context through which a tool is drawn: either on a canvas or,
// in burn mode, into the data array of an image with every overwritten item
// saved first. Only the record lives here; the image-buffer subsystem owns
// its behaviour (init, pixel writes, restore).
#include "core/Type_H.h"

#include <cstdint>
#include <vector>

// The canvas of the image-buffer subsystem; core only passes it around.
class TCanvas;
// Where a burn over many contexts keeps what it overwrites (image buffer).
struct TBurnKeep;

// One saved pixel: position, the canvas colour before painting (save mode)
// and the item's previous value (burn mode).
struct tPxl {
    int32_t pxlX = 0;
    int32_t pxlY = 0;
    uint32_t pxlC = 0; // 0x00BBGGRR
    tUniVar pxlV;
};
using tPxlArr = std::vector<tPxl>;

struct tBufPxl {
    // Not owned. The drawing code sets it right before each draw and clears it
    // when the canvas goes away; nothing in core dereferences it.
    TCanvas *bpCanvas = nullptr;
    tPxlArr PxlArr;      // saved pixels; the first NumPxl are in use
    int32_t NumPxl = 0;
    int32_t PaintPxl = 0; // Boolean32: in save mode also paint the pixel
    int32_t SavePxl = 0;  // Boolean32: record canvas pixels before painting
    int32_t BurnPxl = 0;  // Boolean32: write into hBurnImg instead of the canvas
    int32_t hBurnImg = -1; // data-array handle burned into, -1 none
    int32_t DstType = 0;  // item type of the output the burn is made for
    int32_t ArrType = 0;  // item type of hBurnImg
    THeaderRW PxlParam;   // line reader/writer over hBurnImg
    double MinVal = 0;    // value range onto which colour levels 0..255 map
    double MaxVal = 0;
    TRGBF32 WriteClr{};   // value written by the next burned pixel
    TBurnKeep *Keep = nullptr; // not owned; set from BufPxlBeginBurn to BufPxlEndBurn
};
