#pragma once
// Colour replacement in a bitmap, as the tool-bar glyph operations need it.
#include <cstdint>

class QImage;

// Sets every pixel of Bitmap whose colour is OldColor to NewColor (colours
// 0x00BBGGRR). A pixel's alpha is neither compared nor changed. Nothing
// happens for a null pointer or a null image. A palette image keeps its
// indexes: the palette entries of OldColor become NewColor.
void BmpReplaceColor(uint32_t OldColor, uint32_t NewColor, QImage *Bitmap);
