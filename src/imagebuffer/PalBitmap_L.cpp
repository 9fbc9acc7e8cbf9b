// Palette schemes, 8-bit bitmaps, pixel access, polygon masks and blending.
#include "imagebuffer/PalBitmap_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/Geometry_L.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
// Halves to even, as everywhere in the palette rules.
int RoundI(double X)
{
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 127.5 gives 128.
    return static_cast<int>(std::nearbyint(X));
}

uint8_t ClampByte(int V)
{
    // Clamping comes before the cast, since a bare cast would wrap 256 round to 0.
    return static_cast<uint8_t>(std::clamp(V, 0, 255));
}

tColorEntry Entry(int R, int G, int B)
{
    // The fields of tColorEntry run blue, green, red, so the arguments are passed on in reverse.
    return tColorEntry{ClampByte(B), ClampByte(G), ClampByte(R)};
}

// The band of codes 10 and 11: about 10 % below Color to 10 % above it.
void BuildBand(tArrPal &Work, TColor Color, bool Reversed)
{
    // Each channel runs from C0 - DC at step 0 to C0 + DC at step 255. A channel of 200 has DC 20
    // and runs from 180 to 220; one of 255 has DC 26 and starts at 229, and Entry cuts the part
    // above 255. A channel of 5 or less has DC 0 and stays constant.
    const tColorEntry C = PalEntryFromColor(Color);
    const int C0[3] = {C.R, C.G, C.B};
    int DC[3];
    for (int K = 0; K < 3; ++K)
        DC[K] = RoundI(C0[K] / 10.0);
    for (int I = 0; I < 256; ++I) {
        int V[3];
        for (int K = 0; K < 3; ++K)
            V[K] = RoundI(C0[K] + ((I / 255.0 * DC[K]) * 2 - DC[K]));
        // Steps are computed from dark to bright; the reversed band stores step 0 in entry 255, so
        // its entry 0 is the brightest.
        Work[Reversed ? 255 - I : I] = Entry(V[0], V[1], V[2]);
    }
}

bool IsBmp8(const TBitmap *Bmp)
{
    return Bmp && Bmp->PixelFormat() == pf8bit;
}

bool Inside(const TBitmap *Bmp, int32_t X, int32_t Y)
{
    // Bmp must not be null here, so callers test that first. Right and bottom edges are exclusive.
    return X >= 0 && Y >= 0 && X < Bmp->Width() && Y < Bmp->Height();
}
} // namespace

tColorEntry PalEntryFromColor(TColor Color)
{
    const TColor C = ColorToRGB(Color);
    if (C & 0x80000000u)
        throw ERangeError();
    // A TColor holds red in its lowest byte and blue in bits 16 to 23: 0xFF8000 gives B 255, G
    // 128, R 0.
    return tColorEntry{static_cast<uint8_t>(C >> 16), static_cast<uint8_t>(C >> 8),
                       static_cast<uint8_t>(C)};
}

TColor PalEntryToColor(const tColorEntry &E)
{
    return static_cast<TColor>(E.R) | (static_cast<TColor>(E.G) << 8) |
           (static_cast<TColor>(E.B) << 16);
}

QList<QRgb> PalToColorTable(const tArrPal &Pal)
{
    QList<QRgb> T(256);
    for (int I = 0; I < 256; ++I)
        T[I] = qRgb(Pal[I].R, Pal[I].G, Pal[I].B);
    return T;
}

void PalFromColorTable(const QList<QRgb> &Table, tArrPal &Pal)
{
    // A table of fewer than 256 colours leaves the remaining entries of Pal as the caller had
    // them; a longer one is cut off.
    const int N = std::min<int>(256, static_cast<int>(Table.size()));
    for (int I = 0; I < N; ++I)
        Pal[I] = tColorEntry{static_cast<uint8_t>(qBlue(Table[I])),
                             static_cast<uint8_t>(qGreen(Table[I])),
                             static_cast<uint8_t>(qRed(Table[I]))};
}

bool PalBuild(int32_t Scheme, tArrPal *Pal, TColor Color)
{
    if (!Pal)
        return false;
    // The scheme is built in a copy and stored at the end, so Pal stays unchanged if a band's
    // colour makes PalEntryFromColor throw.
    tArrPal Work = *Pal;
    switch (Scheme) {
    // Three overlapping ramps: red climbs over entries 0 to 98, green from 32 to 255 and blue from
    // 192 to 255. The first loop supplies the full red above 98 and the zeros below each ramp's
    // start. Entry 49 becomes R 128, G 19, B 0.
    case schSolar:
        for (int I = 0; I < 256; ++I)
            Work[I] = Entry(255, 0, 0);
        for (int I = 0; I <= 98; ++I)
            Work[I].R = ClampByte(RoundI(I / 98.0 * 255));
        for (int I = 32; I <= 255; ++I)
            Work[I].G = ClampByte(RoundI((I - 32) / 233.0 * 255));
        for (int I = 192; I <= 255; ++I)
            Work[I].B = ClampByte(RoundI((I - 192) / 63.0 * 255));
        break;
    // Red rises by 1.5 per entry while blue falls by the same amount; green joins in from entry
    // 86. Entry 0 is (0, 0, 255), entry 85 is (128, 0, 127), entry 170 is (255, 126, 0) and entry
    // 255 is (255, 254, 0).
    case schColdHot:
        for (int I = 0; I < 256; ++I) {
            const int Up = RoundI(I / 2.0 * 3);
            const int G = RoundI((I - 86) / 2.0 * 3);
            if (I <= 85)
                Work[I] = Entry(Up, 0, 255 - Up);
            else if (I <= 170)
                Work[I] = Entry(Up, G, 255 - Up);
            else
                Work[I] = Entry(255, G, 0);
        }
        break;
    // The ramp is worked out from red to violet in four stretches of 64 entries and then turned
    // round, so entry 0 gets W[255], which is (252, 0, 255), and entry 255 gets pure red.
    case schRainbow: {
        tArrPal W;
        for (int I = 0; I < 256; ++I) {
            if (I <= 63)
                W[I] = Entry(255, 4 * I, 0);
            else if (I <= 127)
                W[I] = Entry(255 - 4 * (I - 64), 255, 2 * (I - 64));
            else if (I <= 191)
                W[I] = Entry(0, 255 - 4 * (I - 128), 2 * (I - 64));
            else
                W[I] = Entry(4 * (I - 192), 0, 255);
        }
        for (int I = 0; I < 256; ++I)
            Work[I] = W[255 - I];
        break;
    }
    case schRed:
        for (int I = 0; I < 256; ++I)
            Work[I] = Entry(I, 0, 0);
        break;
    case schGreen:
        for (int I = 0; I < 256; ++I)
            Work[I] = Entry(0, I, 0);
        break;
    case schBlue:
        for (int I = 0; I < 256; ++I)
            Work[I] = Entry(0, 0, I);
        break;
    case schWhite:
        for (int I = 0; I < 256; ++I)
            Work[I] = Entry(255, 255, 255);
        break;
    case schBandDown:
        BuildBand(Work, Color, true);
        break;
    case schBandUp:
        BuildBand(Work, Color, false);
        break;
    default:
        for (int I = 0; I < 256; ++I)
            Work[I] = Entry(I, I, I);
        break;
    }
    *Pal = Work;
    return true;
}

int32_t PalFindScheme(const tArrPal &Pal)
{
    // Code 7 is left out because it builds the same ramp as 0, and 10 and 11 because their
    // palettes depend on a colour that is not known here. The listed schemes ignore the colour
    // passed to PalBuild.
    for (int32_t Code : {0, 1, 2, 3, 4, 5, 6, 9}) {
        tArrPal P{};
        PalBuild(Code, &P, clWhite);
        if (std::equal(P.begin(), P.end(), Pal.begin(), [](const tColorEntry &A, const tColorEntry &B) {
                return A.R == B.R && A.G == B.G && A.B == B.B;
            }))
            return Code;
    }
    return schUnknown;
}

void PalDrawBar(const tArrPal &Pal, const TRect &R, TCanvas &Canvas, int32_t Orientation)
{
    const int32_t W = R.Right - R.Left;
    const int32_t H = R.Bottom - R.Top;
    // Keeps the divisions by W and H below away from zero.
    if (W <= 0 || H <= 0)
        return;
    if (Orientation == 0) {
        // R.Right is included, so the last offset equals W and lands exactly on entry 255. With W
        // = 100, offset 1 gives entry 3 and offset 50 gives entry 128. The canvas pen keeps the
        // last colour afterwards.
        for (int32_t X = R.Left; X <= R.Right; ++X) {
            Canvas.Pen.Color = PalEntryToColor(Pal[RoundI((X - R.Left) * 255.0 / W)]);
            Canvas.MoveTo(X, R.Top);
            Canvas.LineTo(X, R.Bottom);
        }
    } else if (Orientation == 1) {
        for (int32_t Y = R.Top; Y <= R.Bottom; ++Y) {
            Canvas.Pen.Color = PalEntryToColor(Pal[RoundI((Y - R.Top) * 255.0 / H)]);
            Canvas.MoveTo(R.Left, Y);
            Canvas.LineTo(R.Right, Y);
        }
    }
}

// ---------------------------------------------------------------------------
// Creating bitmaps and palettes
// ---------------------------------------------------------------------------

bool BmpCreate8(TBitmap *&Bmp, int32_t W, int32_t H, int32_t Scheme)
{
    // Refused before anything is allocated, so a null Bmp stays null; a size of zero is accepted.
    if (W < 0 || H < 0)
        return false;
    if (!Bmp)
        Bmp = new TBitmap;
    Bmp->SetPixelFormat(pf32bit);
    Bmp->SetSize(W, H);
    Bmp->SetPixelFormat(pf8bit);
    // Must follow SetSize: the palette is set without Direct, which passes over a bitmap that has
    // no pixels.
    BmpSetPaletteScheme(Bmp, Scheme);
    return true;
}

bool BmpCreate8Rect(TBitmap *&Bmp, const TRect &R, int32_t Scheme)
{
    const int32_t W = RectWidth(R);
    const int32_t H = RectHeight(R);
    if (W < 0 || H < 0)
        return false;
    if (!Bmp)
        Bmp = new TBitmap;
    Bmp->SetPixelFormat(pf8bit);
    Bmp->SetSize(W, H);
    BmpSetPaletteScheme(Bmp, Scheme);
    return true;
}

namespace {
bool CreateRgb(TBitmap *&Bmp, int32_t W, int32_t H, int32_t Format)
{
    if (W < 0 || H < 0)
        return false;
    if (!Bmp)
        Bmp = new TBitmap;
    Bmp->SetPixelFormat(Format);
    Bmp->SetSize(W, H);
    return true;
}
} // namespace

bool BmpCreate24(TBitmap *&Bmp, int32_t W, int32_t H)
{
    return CreateRgb(Bmp, W, H, pf24bit);
}

bool BmpCreate32(TBitmap *&Bmp, int32_t W, int32_t H)
{
    return CreateRgb(Bmp, W, H, pf32bit);
}

bool BmpGetPalette(const TBitmap *Bmp, tArrPal &Pal)
{
    if (!IsBmp8(Bmp))
        return false;
    // When the table is shorter than 256, the entries of Pal beyond it keep the caller's values,
    // which is why callers here start from a value-initialised palette.
    const QList<QRgb> T = Bmp->ColorTable();
    PalFromColorTable(T, Pal);
    return !T.isEmpty();
}

bool BmpSetPalette(TBitmap *Bmp, const tArrPal &Pal, bool Direct)
{
    if (!IsBmp8(Bmp))
        return false;
    // Without Direct the pixels are carried over by index into the new
    // palette; a bitmap without pixels has nothing to carry and is left alone.
    if (!Direct && Bmp->Empty())
        return true;
    Bmp->SetColorTable(PalToColorTable(Pal));
    return true;
}

bool BmpSetPaletteScheme(TBitmap *Bmp, int32_t Scheme)
{
    if (!Bmp)
        return false;
    // The format has to change first, because BmpSetPalette refuses a bitmap that is not 8-bit.
    if (Bmp->PixelFormat() != pf8bit)
        Bmp->SetPixelFormat(pf8bit);
    tArrPal Pal{};
    PalBuild(Scheme, &Pal, clWhite);
    return BmpSetPalette(Bmp, Pal, false);
}

// ---------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------

bool BmpGetPixelValue(int32_t X, int32_t Y, const TBitmap *Bmp, int32_t &V)
{
    if (!Bmp)
        return false;
    V = 0;
    if (!Inside(Bmp, X, Y))
        return false;
    // constScanLine reads the shared pixel data without making the image detach and copy itself.
    const uchar *L = Bmp->Image().constScanLine(Y);
    switch (Bmp->PixelFormat()) {
    case pf8bit:
        V = L[X];
        return true;
    case pf24bit: {
        const uchar *P = L + 3 * X; // B, G, R
        // The three bytes go into tColorEntry in stored order, and the colour comes out with red
        // lowest: bytes 10, 20, 30 give 30 + 20 * 256 + 10 * 65536 = 660510.
        V = static_cast<int32_t>(PalEntryToColor(tColorEntry{P[0], P[1], P[2]}));
        return true;
    }
    default:
        return false;
    }
}

bool BmpSetPixelValue(int32_t X, int32_t Y, int32_t V, TBitmap *Bmp)
{
    if (!Bmp || !Inside(Bmp, X, Y))
        return false;
    switch (Bmp->PixelFormat()) {
    case pf8bit:
        Bmp->ScanLine(Y)[X] = ClampByte(V);
        return true;
    case pf24bit: {
        // V is split into bytes directly, without ColorToRGB, so a negative colour code has no
        // usable channels. A point outside the bitmap has already returned false by now, whatever
        // V is.
        if (V < 0)
            throw ERangeError();
        uchar *P = Bmp->ScanLine(Y) + 3 * X;
        P[0] = static_cast<uchar>(V >> 16);
        P[1] = static_cast<uchar>(V >> 8);
        P[2] = static_cast<uchar>(V);
        return true;
    }
    default:
        return false;
    }
}

void BmpFill(TBitmap *Bmp, TColor Color)
{
    if (!Bmp)
        return;
    CanvasSetColor(Color, Bmp->Canvas());
    CanvasDrawRect(0, 0, Bmp->Width(), Bmp->Height(), Bmp->Canvas(), true);
}

// ---------------------------------------------------------------------------
// Copies and conversions
// ---------------------------------------------------------------------------

bool BmpCopyFormat(const TBitmap *Src, TBitmap *&Dst)
{
    if (!Src)
        return false;
    if (!Dst)
        Dst = new TBitmap;
    Dst->SetPixelFormat(Src->PixelFormat());
    tArrPal Pal{};
    // Direct is needed because Dst may have no pixels yet and would otherwise skip the palette.
    // Neither size nor pixels are taken from Src, and Dst keeps its own table if Src has none.
    if (Src->PixelFormat() == pf8bit && BmpGetPalette(Src, Pal))
        BmpSetPalette(Dst, Pal, true);
    return true;
}

bool BmpStretchCopy(const TBitmap *Src, TBitmap *&Dst, const TRect &R)
{
    // Noted before BmpCopyFormat, which fills in a null Dst. For R from (10, 10) to (60, 40) a new
    // Dst becomes 60 x 40, not 50 x 30, because R is placed relative to its origin.
    const bool Created = !Dst;
    if (!BmpCopyFormat(Src, Dst))
        return false;
    // A destination made here would otherwise stay 0 x 0 and receive nothing.
    if (Created)
        Dst->SetSize(std::max(R.Right, 0), std::max(R.Bottom, 0));
    Dst->Canvas().StretchDraw(R, *Src);
    return true;
}

bool BmpToPalette8(const TBitmap *Src, TBitmap *&Dst, const tArrPal &Pal)
{
    if (!Src)
        return false;
    if (!Dst)
        BmpCreate8(Dst, 0, 0, schGrey);
    // An existing Dst of another format is refused rather than converted, and keeps its size.
    if (Dst->PixelFormat() != pf8bit)
        return false;
    // Sized before the palette is set: an empty bitmap would not take it.
    Dst->SetSize(Src->Width(), Src->Height());
    if (!BmpSetPalette(Dst, Pal, false))
        return false;
    // The palette has to be in place by now, since the drawn colours are matched against its
    // entries.
    Dst->Canvas().Draw(0, 0, *Src);
    return true;
}

bool BmpToScheme8(const TBitmap *Src, int32_t Scheme, TBitmap *&Dst)
{
    tArrPal Pal{};
    // White is also the centre of the bands here, so codes 10 and 11 span 229 to 255 in each
    // channel.
    PalBuild(Scheme, &Pal, clWhite);
    return BmpToPalette8(Src, Dst, Pal);
}

bool BmpToGrey8(const TBitmap *Src, TBitmap *&Dst)
{
    if (!Src)
        return false;
    if (Dst)
        Dst->SetSize(Src->Width(), Src->Height());
    else
        BmpCreate8(Dst, Src->Width(), Src->Height(), schGrey);
    // For an existing Dst this switches the format and replaces the palette, after the resize so
    // that the palette is taken. Src and Dst must be different bitmaps, because Src's palette is
    // read only further down.
    BmpSetPaletteScheme(Dst, schGrey);
    switch (Src->PixelFormat()) {
    case pf8bit: {
        tArrPal Pal{};
        if (!BmpGetPalette(Src, Pal))
            return false;
        // One grey per palette entry, so each pixel needs just a lookup. The weights add up to
        // 100, which keeps the result within a byte: (200, 100, 50) gives 12450 / 100 = 124. The
        // grey can be stored as the index because Dst has the grey ramp.
        uint8_t Grey[256];
        for (int I = 0; I < 256; ++I)
            Grey[I] = static_cast<uint8_t>((30 * Pal[I].R + 59 * Pal[I].G + 11 * Pal[I].B) / 100);
        for (int32_t Y = 0; Y < Src->Height(); ++Y) {
            const uchar *S = Src->Image().constScanLine(Y);
            uchar *D = Dst->ScanLine(Y);
            for (int32_t X = 0; X < Src->Width(); ++X)
                D[X] = Grey[S[X]];
        }
        return true;
    }
    case pf24bit:
        return BmpToScheme8(Src, schGrey, Dst);
    default:
        // Dst already has its size and grey palette, so the draw alone does the mapping.
        Dst->Canvas().Draw(0, 0, *Src);
        return true;
    }
}

bool BmpDrawOnCanvas(const TBitmap *Src, TCanvas &Canvas)
{
    if (!Src)
        return false;
    Canvas.Draw(0, 0, *Src);
    return true;
}

// ---------------------------------------------------------------------------
// Polygon masks
// ---------------------------------------------------------------------------

bool BmpDrawPolygon8(TBitmap *Bmp, int32_t DX, int32_t DY, std::span<const TPoint> Pts, int32_t H,
                     int32_t Index, bool Filled)
{
    // The range test on Index also guards the palette lookup below.
    if (H < 1 || !IsBmp8(Bmp) || Bmp->Empty() || Index < 0 || Index > 255)
        return false;
    tArrPal Pal{};
    BmpGetPalette(Bmp, Pal);
    TCanvas &C = Bmp->Canvas();
    // The canvas draws in colours, not indexes, so Index is first turned into the colour of its
    // entry.
    CanvasSetColor(PalEntryToColor(Pal[Index]), C);
    C.Brush.Style = bsSolid;
    // Points 0 to H are used, that is H + 1 of them: H = 4 needs at least five points in Pts.
    if (static_cast<size_t>(H) >= Pts.size())
        throw ERangeError();
    // Pts is read-only, so the shift is applied to a copy. With DX = 10 and DY = 5, the point (12,
    // 9) is drawn at (2, 4).
    std::vector<TPoint> Copy(Pts.begin(), Pts.begin() + H + 1);
    if (PolygonOffset(Copy, H, -DX, -DY)) {
        if (Filled)
            C.Polygon(Copy);
        else
            C.Polyline(Copy);
    }
    return true;
}

bool BmpCombinePolygon8(TBitmap *Bmp, int32_t DX, int32_t DY, std::span<const TPoint> Pts,
                        int32_t H, int32_t Index, int32_t Op)
{
    if (H < 1 || !IsBmp8(Bmp) || Bmp->Empty())
        return false;
    TRect B;
    PolygonBounds(Pts, H, B, false);
    // One pixel of margin on each side leaves room for the outline at the edge of the bounds.
    RectAddSides(-1, -1, 1, 1, B);
    TBitmap *Mask = nullptr;
    BmpCreate8(Mask, RectWidth(B), RectHeight(B), schGrey);
    // Deletes the mask on every way out from here, including the early return and an exception.
    std::unique_ptr<TBitmap> Owner(Mask);
    // In the grey ramp each index has a colour of its own, so the polygon drawn in the colour of
    // Index leaves Index itself in the mask pixels.
    BmpSetPaletteScheme(Mask, schGrey);
    CanvasSetColor(clBlack, Mask->Canvas());
    Mask->Canvas().Brush.Style = bsSolid;
    // Index 0 marks what lies outside the polygon, so the mask is cleared before the polygon is
    // drawn.
    CanvasDrawRect(0, 0, Mask->Width() - 1, Mask->Height() - 1, Mask->Canvas(), true);
    if (!BmpDrawPolygon8(Mask, B.Left, B.Top, Pts, H, Index, true))
        return true;
    for (int32_t I = 0; I <= B.Bottom - B.Top; ++I)
        for (int32_t J = 0; J <= B.Right - B.Left; ++J) {
            int32_t M = 0, V = 0;
            // Mask pixel (J, I) stands for the point (J + B.Left, I + B.Top), and subtracting (DX,
            // DY) leads to the pixel of Bmp. Points beyond Bmp fail the read below and are
            // skipped, so the polygon may overhang.
            const int32_t TX = J + B.Left - DX, TY = I + B.Top - DY;
            // A mask value of 0 counts as outside, so an Index of 0 changes nothing under any Op.
            if (!BmpGetPixelValue(J, I, Mask, M) || !BmpGetPixelValue(TX, TY, Bmp, V) || M == 0)
                continue;
            int32_t R;
            // With V = 200 and M = 100 the results are 236 for or, 64 for and, 300 (stored as 255)
            // for add, 172 for xor and 100 for replace.
            switch (Op) {
            case 0: R = (V & 255) | M; break;
            case 1: R = (V & 255) & M; break;
            case 2: R = V + M; break;
            case 3: R = V ^ M; break;
            default: R = M; break;
            }
            BmpSetPixelValue(TX, TY, std::clamp(R, 0, 255), Bmp);
        }
    return true;
}

// ---------------------------------------------------------------------------
// Blending
// ---------------------------------------------------------------------------

void CanvasAlphaBlend(TCanvas &Dst, int32_t XD, int32_t YD, int32_t W, int32_t H,
                      const TCanvas &Src, int32_t XS, int32_t YS, int32_t Alpha)
{
    // Tested first, so a bad Alpha throws even when there is nothing to draw.
    if (Alpha < 0 || Alpha > 255)
        throw ERangeError();
    const QImage *SI = Src.Image();
    if (!SI || SI->isNull() || W <= 0 || H <= 0)
        return;
    // The part is copied out before any pixel is written, so blending a surface onto itself does
    // not read pixels already blended.
    const QImage Part = SI->copy(XS, YS, W, H).convertToFormat(QImage::Format_ARGB32);
    if (QPainter *P = Dst.Painter()) {
        // The saved state is restored afterwards, so the opacity does not carry over to later
        // drawing.
        P->save();
        P->setOpacity(Alpha / 255.0);
        P->drawImage(QPoint(XD, YD), Part);
        P->restore();
        return;
    }
    // Image surfaces blend pixel by pixel: source over destination with the
    // constant alpha times the source's own alpha.
    if (!Dst.Image() || Dst.Image()->isNull())
        return;
    const TRect Clip = Dst.ClipRect();
    const QRect SrcArea = SI->rect();
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) {
            const int32_t DXp = XD + X, DYp = YD + Y;
            // Pixels of Part from beyond the source image are mere filling that can turn opaque on
            // conversion to ARGB32, so they are skipped along with those outside the clip.
            if (DXp < Clip.Left || DXp >= Clip.Right || DYp < Clip.Top || DYp >= Clip.Bottom ||
                !SrcArea.contains(XS + X, YS + Y))
                continue;
            const TColor D = Dst.Pixel(DXp, DYp);
            if (D == clInvalid)
                continue;
            const QRgb S = Part.pixel(X, Y);
            // K runs from 0 to 65025, which is 255 * 255, and the weights K and 65025 - K always
            // add up to that.
            const int K = Alpha * qAlpha(S);
            // Adding 32512, half the divisor, rounds to nearest. Alpha 128 on an opaque pixel
            // gives K = 32640, and 200 over 100 becomes 9799012 / 65025 = 150. The largest sum is
            // under 17 million, well within an int.
            auto Mix = [K](int SC, int DC) { return (SC * K + DC * (65025 - K) + 32512) / 65025; };
            // D is a TColor with red in the low byte, while S is a QRgb with blue there, so the
            // channels are matched by name.
            const int R = Mix(qRed(S), D & 0xFF);
            const int G = Mix(qGreen(S), (D >> 8) & 0xFF);
            const int B = Mix(qBlue(S), (D >> 16) & 0xFF);
            Dst.SetPixel(DXp, DYp, ColorFromRGB(R, G, B));
        }
}
