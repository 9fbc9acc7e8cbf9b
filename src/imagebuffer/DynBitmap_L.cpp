// Bitmaps lent by integer handle.
#include "imagebuffer/DynBitmap_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/PalBitmap_L.h"

#include <algorithm>

// Hands out bitmaps by integer handle and moves pixels between them, outside bitmaps and canvases.
// A handle is an index into a table of pointers, so a slot keeps its address when the table grows.
// The drawing, sizing and palette operations go through Unlocked, which refuses free and locked
// slots. Copies from and to outside bitmaps pass through one go-between bitmap, with the pixels
// travelling in a tBmpHandles. After a successful GraphResDetach the slot is locked and its bitmap
// empty until GraphResAttach gives the pixels back.
std::vector<std::unique_ptr<tGraphRes>> GraphResTable;

namespace {
// Go-between of the copies by handle.
std::unique_ptr<TBitmap> SharedBmp;
bool Started = false;

// Slot 0 is never handed out, even when the table is used before start-up.
void EnsureSlotZero()
{
    if (GraphResTable.empty())
        GraphResTable.push_back(std::make_unique<tGraphRes>());
}

TBitmap &Shared()
{
    if (!SharedBmp)
        SharedBmp = std::make_unique<TBitmap>();
    return *SharedBmp;
}

// The slot when it holds a bitmap and is not locked.
tGraphRes *Unlocked(int32_t H)
{
    // Rejects zero, negative and too large handles as well as free slots, so the index below is in
    // range.
    if (!GraphResIsBitmap(H))
        return nullptr;
    tGraphRes *R = GraphResTable[static_cast<size_t>(H)].get();
    return R->IsLock ? nullptr : R;
}

// The lock for the span of a draw to another canvas.
class TDrawLock {
public:
    explicit TDrawLock(tGraphRes &R) : FRes(R) { FRes.IsLock = true; }
    // Clears the flag instead of restoring it, so a guard may be made only for a slot that
    // Unlocked has just granted. It also runs when the draw throws.
    ~TDrawLock() { FRes.IsLock = false; }
    TDrawLock(const TDrawLock &) = delete;
    TDrawLock &operator=(const TDrawLock &) = delete;

private:
    tGraphRes &FRes;
};
} // namespace

void GraphResInit()
{
    if (Started)
        return;
    // Bitmaps made before this first call are freed here, and their handles stop being valid.
    GraphResTable.clear();
    EnsureSlotZero();
    SharedBmp = std::make_unique<TBitmap>();
    Started = true;
}

void GraphResDone()
{
    if (!Started)
        return;
    SharedBmp.reset();
    GraphResTable.clear();
    Started = false;
}

bool GraphResNewBmp(int32_t &H, int32_t W, int32_t Hgt, int32_t PixelFormat)
{
    EnsureSlotZero();
    H = -1;
    // The lowest free slot wins: with slots 1 to 3 and 2 freed, H is 2. With none free, the table
    // grows from 4 entries to 5 and H is 4.
    for (size_t I = 1; I < GraphResTable.size(); ++I)
        if (GraphResTable[I]->ResType == -1) {
            H = static_cast<int32_t>(I);
            break;
        }
    if (H == -1) {
        GraphResTable.push_back(std::make_unique<tGraphRes>());
        H = static_cast<int32_t>(GraphResTable.size() - 1);
    }
    tGraphRes &R = *GraphResTable[static_cast<size_t>(H)];
    R.ResType = 1;
    R.Bmp = std::make_unique<TBitmap>();
    R.Bmp->SetPixelFormat(pf24bit);
    R.Bmp->SetSize(std::max(W, 0), std::max(Hgt, 0));
    R.Bmp->SetPixelFormat(PixelFormat);
    // A slot freed while it was lent out must not hand out a locked bitmap.
    R.IsLock = false;
    return H != -1;
}

bool GraphResFree(int32_t H)
{
    if (GraphResIsValid(H)) {
        tGraphRes &R = *GraphResTable[static_cast<size_t>(H)];
        // The slot itself stays in the table, so the other handles keep their meaning. The lock is
        // neither checked nor cleared here.
        R.Bmp.reset();
        R.ResType = -1;
    }
    return true;
}

bool GraphResIsValid(int32_t H)
{
    return H > 0 && static_cast<size_t>(H) < GraphResTable.size();
}

bool GraphResIsBitmap(int32_t H)
{
    if (!GraphResIsValid(H))
        return false;
    const tGraphRes &R = *GraphResTable[static_cast<size_t>(H)];
    return R.ResType == 1 && R.Bmp;
}

bool GraphResIsLocked(int32_t H)
{
    return GraphResIsValid(H) && GraphResTable[static_cast<size_t>(H)]->IsLock;
}

TBitmap *GraphResGetBmp(int32_t H)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. Slot 0 passes
    // once it exists and gives nullptr, as no bitmap is put there.
    if (H < 0 || static_cast<size_t>(H) >= GraphResTable.size())
        throw ERangeError();
    return GraphResTable[static_cast<size_t>(H)]->Bmp.get();
}

bool GraphResGetDC(int32_t H, TCanvas *&DC)
{
    DC = nullptr;
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    // The canvas is a member of the bitmap, so the pointer dies with it at GraphResFree or
    // GraphResDone.
    DC = &R->Bmp->Canvas();
    return true;
}

bool GraphResGetScanLine(int32_t H, int32_t Row, uint8_t *&P)
{
    P = nullptr;
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    P = R->Bmp->ScanLine(Row);
    return P != nullptr;
}

bool GraphResSetSize(int32_t H, int32_t W, int32_t Hgt)
{
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    // Unlike GraphResNewBmp, where a negative size gives 0: here -5 x 0 makes the bitmap 1 x 0.
    if (W < 0)
        W = 1;
    if (Hgt < 0)
        Hgt = 1;
    if (R->Bmp->Width() != W)
        R->Bmp->SetWidth(W);
    if (R->Bmp->Height() != Hgt)
        R->Bmp->SetHeight(Hgt);
    return true;
}

bool GraphResSetPixelFormat(int32_t H, int32_t PixelFormat)
{
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    if (R->Bmp->PixelFormat() != PixelFormat)
        R->Bmp->SetPixelFormat(PixelFormat);
    return true;
}

bool GraphResSetPalette(int32_t H, const tArrPal &Pal, bool Direct)
{
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    // Pixels of a 24-bit or 32-bit bitmap become indexes of their nearest greys here, so Pal then
    // colours the picture by brightness.
    R->Bmp->SetPixelFormat(pf8bit);
    BmpSetPalette(R->Bmp.get(), Pal, Direct);
    return true;
}

void GraphResSetPaletteScheme(int32_t H, int32_t Scheme)
{
    switch (Scheme) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 9:
        break;
    default:
        Scheme = schGrey; // no colour takes part here, so the bands are grey too
        break;
    }
    tArrPal Pal{};
    PalBuild(Scheme, &Pal, clWhite);
    GraphResSetPalette(H, Pal, true);
}

bool GraphResFill(int32_t H, int32_t W, int32_t Hgt, TColor Color)
{
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    TBitmap &B = *R->Bmp;
    // A kept size is read back, because the fill needs the real extent: -1 x 20 on a 50 x 10
    // bitmap fills 50 x 20.
    if (W >= 0)
        B.SetWidth(W);
    else
        W = B.Width();
    if (Hgt >= 0)
        B.SetHeight(Hgt);
    else
        Hgt = B.Height();
    B.Canvas().Brush.Color = Color;
    B.Canvas().FillRect(TRect{0, 0, W, Hgt});
    return true;
}

bool GraphResCopy(int32_t HDst, int32_t HSrc)
{
    // Checked first because GraphResGetBmp throws outside the table and gives nullptr for a free
    // slot.
    if (!GraphResIsBitmap(HDst) || !GraphResIsBitmap(HSrc))
        return false;
    GraphResGetBmp(HDst)->Assign(GraphResGetBmp(HSrc));
    return true;
}

bool GraphResStretchCopy(int32_t HDst, int32_t HSrc, const TRect &R)
{
    tGraphRes *D = Unlocked(HDst);
    tGraphRes *S = Unlocked(HSrc);
    if (!D || !S)
        return false;
    D->Bmp->Canvas().StretchDraw(R, *S->Bmp);
    return true;
}

bool GraphResDrawToDC(TCanvas &DC, int32_t H, int32_t X, int32_t Y)
{
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    TDrawLock Lock(*R);
    DC.Draw(X, Y, *R->Bmp);
    return true;
}

void GraphResStretchToDC(TCanvas &DC, int32_t H, const TRect &Rect)
{
    tGraphRes *R = Unlocked(H);
    if (!R)
        return;
    TDrawLock Lock(*R);
    DC.StretchDraw(Rect, *R->Bmp);
}

bool GraphResDetach(int32_t H, tBmpHandles &Hd)
{
    tGraphRes *R = Unlocked(H);
    if (!R)
        return false;
    BmpReleaseHandles(*R->Bmp, Hd);
    R->IsLock = true;
    return true;
}

bool GraphResAttach(const tBmpHandles &Hd, int32_t H)
{
    if (!GraphResIsBitmap(H))
        return false;
    tGraphRes &R = *GraphResTable[static_cast<size_t>(H)];
    BmpAttachHandles(*R.Bmp, Hd);
    R.IsLock = false;
    return true;
}

bool GraphResAssignFrom(int32_t H, const TBitmap *Src)
{
    if (!GraphResIsBitmap(H) || !Src)
        return false;
    TBitmap &S = Shared();
    S.Assign(Src);
    tBmpHandles Hd;
    BmpReleaseHandles(S, Hd);
    const bool Ok = GraphResAttach(Hd, H);
    S.Clear();
    return Ok;
}

bool GraphResAssignTo(TBitmap *Dst, int32_t H)
{
    if (!Dst)
        return false;
    TBitmap &S = Shared();
    S.Clear();
    S.SetPixelFormat(pf32bit);
    // The handles lent below exist only when the detach was granted.
    tBmpHandles Hd;
    if (!GraphResDetach(H, Hd))
        return false;
    BmpAttachHandles(S, Hd);
    // The copy must be taken while S still holds the pixels; the next two steps return them to the
    // slot and unlock it.
    Dst->Assign(&S);
    BmpReleaseHandles(S, Hd);
    const bool Ok = GraphResAttach(Hd, H);
    S.Clear();
    return Ok;
}

bool GraphResAssignToPicture(QImage &Pic, int32_t H)
{
    TBitmap &S = Shared();
    tBmpHandles Hd;
    if (!GraphResDetach(H, Hd))
        return false;
    BmpAttachHandles(S, Hd);
    // QImage shares its data until one side is written, so no pixels are copied here. The mask
    // does not reach Pic.
    Pic = S.Image();
    BmpReleaseHandles(S, Hd);
    return GraphResAttach(Hd, H);
}

void BmpReleaseHandles(TBitmap &Bmp, tBmpHandles &Hd)
{
    // Taken before the bitmap is emptied, so that Hd keeps the pixels alive. The mask is dropped
    // separately, as Clear frees only the pixels.
    Hd.Handle = Bmp.Image();
    Hd.Palette = Bmp.ColorTable();
    Hd.MaskHandle = Bmp.Mask;
    Bmp.Mask = QImage();
    Bmp.Clear();
}

void BmpAttachHandles(TBitmap &Bmp, const tBmpHandles &Hd)
{
    // The image goes first because it decides the pixel format, and SetColorTable is ignored
    // unless that is 8-bit. An empty palette is skipped, since it would be padded to 256 black
    // entries.
    Bmp.SetImage(Hd.Handle);
    Bmp.Mask = Hd.MaskHandle;
    if (Bmp.PixelFormat() == pf8bit && !Hd.Palette.isEmpty())
        Bmp.SetColorTable(Hd.Palette);
}
