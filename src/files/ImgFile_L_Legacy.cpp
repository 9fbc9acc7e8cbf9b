// Legacy own image files: one record read into an image slot.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Extension_L.h"
#include "core/File_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/PalBitmap_L.h"

#include <QtCore/QIODevice>
#include <QtGui/QImage>
#include <QtGui/QPicture>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Bytes from the read position to the end. Sizes taken from a header are held against this before
// anything is read or allocated.
int64_t Left(QIODevice &F) { return F.size() - F.pos(); }

// The buffer's thumbnail takes the one the file holds.
void AssignGlyph(PImgBuffer Buff, const TBitmap *Thumb)
{
    if (Buff->hGlyphImg >= 0)
        GraphResAssignFrom(Buff->hGlyphImg, Thumb);
}

// Reads the whole data of array h (in memory) from File.
bool ReadArray(QIODevice &File, int32_t h)
{
    // The byte count comes from the array, not from the file, so h must already have its final
    // shape and item type.
    const int64_t N = ArrGetDataSize(h);
    if (N > Left(File))
        return false;
    TArrSession S(h, ArrSessionWrite);
    char *P = static_cast<char *>(ArrGetData(h));
    // Close is reached only after a full read, and its failure counts as a failed read too.
    return S.Opened() && P && File.read(P, N) == N && S.Close();
}

// Whether the old thumbnail and the axis blocks that follow the pixels lie
// within the file, so that the image is only changed when they can be read
// too. hX is the image's x-axis array; Resized: it will then hold Xsize items
// of its type.
bool BlocksFit(QIODevice &File, const TFileHdrImg &F, const TImgLegacyLayout &L, int32_t Xsize, int32_t hX,
               bool Resized)
{
    int64_t Need = 0;
    if (L.OldThumb) {
        // The size is peeked, not read, because ImgFileReadBitmap8 reads the same 8 bytes again
        // later.
        const QByteArray Size = File.peek(8);
        TByteReader Sz(Size);
        int32_t W = 0, H = 0;
        Sz.ReadI32(W);
        Sz.ReadI32(H);
        if (Sz.Failed() || W < 1 || H < 1)
            return false;
        // One byte a pixel after the two sizes: a 100 x 80 thumbnail needs 8 + 8000 = 8008 bytes.
        Need += 8 + int64_t(W) * H;
    }
    if (F.Flags & fhiAxisX) {
        // This must match what ReadArray will ask for later. Unless the axis is stored as singles,
        // that is the array's own item type, and before ImgSetSize its present data size may still
        // be that of the old width.
        if (FileHdrImgAxisAsSingles(F.FileCode) || !ArrIsValid(hX))
            Need += L.AxisX;
        else
            Need += Resized ? int64_t(Xsize) * TypeGetSize(ArrGetItemType(hX)) : ArrGetDataSize(hX);
        Need += L.AxisXPad;
    }
    return Need + L.AxisY <= Left(File);
}

} // namespace

// The first matching flag wins, so the 40 and 80 bit floats become itFloat32, and without a float
// flag the items are itWord. The pixel byte count and the array that receives the pixels both rest
// on this choice, so they have to agree.
int32_t ImgFileLegacyItemType(int32_t Flags)
{
    if (Flags & (fhiFloat32 | fhiLegacyFloat40 | fhiLegacyFloat80))
        return itFloat32;
    if (Flags & fhiFloat64)
        return itFloat64;
    return itWord;
}

// Works from the headers alone and reads nothing. Negative sizes count as 0, so the axis sizes
// cannot become negative.
TImgLegacyLayout ImgFileLegacyLayout(const TFileHdrImg &F, const TDataHdrImg &D)
{
    TImgLegacyLayout L;
    const bool Older = !FileHdrImgNewLayout(F.FileCode);
    const int64_t W = std::max(D.Xsize, 0), H = std::max(D.Ysize, 0);
    if (F.Flags & fhiDataBits) {
        const int64_t Item = TypeGetSize(ImgFileLegacyItemType(F.Flags));
        // -1 marks pixel data without a usable size. The product of two 32-bit sizes fits in 64
        // bits, and the division tests the last factor before it is multiplied in.
        L.Pixels = W < 1 || H < 1 || W * H > INT64_MAX / Item ? -1 : W * H * Item;
    }
    L.OldThumb = (F.Flags & fhiPreviewBmp) && Older;
    if (F.Flags & fhiAxisX) {
        L.AxisX = W * 4;
        // In the older layout the x-axis block fills at least 2048 x 4 = 8192 bytes: a width of
        // 512 gives 2048 bytes of axis and 6144 of padding.
        L.AxisXPad = Older && W < 2048 ? (2048 - W) * 4 : 0;
    }
    L.AxisY = F.Flags & fhiAxisY ? H * 4 : 0;
    L.NewThumb = (F.Flags & fhiPreviewBmp) && !Older;
    L.Overlay = F.Flags & fhiOverlay;
    return L;
}

// Reads from the current position, so a caller can take records one after the other. The pixels go
// into a temporary array first, and BlocksFit checks the rest, because a failure after the slot is
// changed would leave it partly filled.
bool ImgFileReadLegacy(PImgBuffer Buff, int32_t Index, QIODevice &File)
{
    if (!Buff || Index < 0 || Index >= int32_t(Buff->ImgArr.size()))
        return false;
    const QByteArray Head = File.read(FileHdrImgSize + DataHdrImgLegacySize);
    TByteReader R(Head);
    TFileHdrImg F;
    ImgFileHdrInit(F);
    TDataHdrImg D;
    ImgDataHdrInit(D);
    D.MetricCoeffX = D.MetricCoeffY = 1.0f;
    if (!ImgLegacyHeaderRead(R, F, D))
        return false;
    tImg &S = Buff->ImgArr[size_t(Index)];
    const PExtContainer Own = S.DataHdrImg.Extension;
    const TImgLegacyLayout L = ImgFileLegacyLayout(F, D);
    if (F.Flags & fhiDataBits) {
        const int32_t T = ImgFileLegacyItemType(F.Flags);
        int32_t h = -1;
        // The size is checked before ArrCreate, so a header that claims more than the file holds
        // allocates nothing.
        if (L.Pixels < 0 || L.Pixels > Left(File) || !ArrCreate(h, D.Xsize, D.Ysize, 1, T))
            return false;
        ArrSetCanBeSwapped(h, false);
        // The order matters: BlocksFit peeks at what follows the pixels, so they must be read
        // first, and ImgSetSize comes last because it changes the slot.
        bool Ok = ReadArray(File, h) && BlocksFit(File, F, L, D.Xsize, S.hImgX, true) &&
                  ImgSetSize(Buff, Index, D.Xsize, D.Ysize, T);
        if (Ok) {
            TArrSession W(S.hImgZ, ArrSessionWrite);
            TArrSession Rd(h, ArrSessionRead);
            Ok = W.Opened() && Rd.Opened();
            if (Ok)
                std::memcpy(ArrGetData(S.hImgZ), ArrGetData(h), size_t(ArrGetDataSize(h)));
        }
        ArrFree(h);
        if (!Ok)
            return false;
        ArrSetSwapType(S.hImgZ, 2);
        ExtContainerClear(Own);
        // The type bits come from the slot, not the file, since the stored type can differ from
        // the one in memory, as with fhiLegacyFloat80 held as itFloat32.
        const int32_t TypeBit = S.FileHdrImg.Flags & (fhiData8 | fhiFloat32 | fhiFloat64 | fhiData16);
        S.FileHdrImg = F;
        S.FileHdrImg.Flags = (F.Flags & ~(fhiData8 | fhiFloat32 | fhiFloat64 | fhiData16)) | TypeBit;
    } else if (!BlocksFit(File, F, L, D.Xsize, S.hImgX, false)) {
        // A record without pixels leaves the slot's pixel array as it is.
        return false;
    }
    ImgDataHdrCopy(S.DataHdrImg, D);
    // The copied header must not replace the slot's own extension container, and the sizes are
    // those of the real array, which a record without pixels need not match.
    S.DataHdrImg.Extension = Own;
    S.DataHdrImg.Xsize = ArrGetWidth(S.hImgZ);
    S.DataHdrImg.Ysize = ArrGetHeight(S.hImgZ);

    if (L.OldThumb) {
        // Null makes ImgFileReadBitmap8 create the bitmap. It can exist even after a failed read,
        // so it is deleted before the result is tested.
        TBitmap *Thumb = nullptr;
        const bool Read = ImgFileReadBitmap8(File, Thumb);
        if (Read)
            AssignGlyph(Buff, Thumb);
        delete Thumb;
        if (!Read)
            return false;
    }
    if (F.Flags & fhiAxisX) {
        if (FileHdrImgAxisAsSingles(F.FileCode) &&
            (L.AxisX > Left(File) || !ArrReshape(S.hImgX, D.Xsize, 1, 1, itFloat32)))
            return false;
        if (!ReadArray(File, S.hImgX))
            return false;
        if (L.AxisXPad > 0 && (L.AxisXPad > Left(File) || !File.seek(File.pos() + L.AxisXPad)))
            return false;
    }
    if (F.Flags & fhiAxisY) {
        if (L.AxisY > Left(File) || !ArrReshape(S.hImgY, D.Ysize, 1, 1, itFloat32) || !ReadArray(File, S.hImgY))
            return false;
    }
    // The image is read; what follows adds to it when it can be read.
    if (L.NewThumb) {
        QImage Img;
        bool Passed = false;
        if (FileReadBitmap(Img, File, &Passed)) {
            TBitmap Thumb;
            Thumb.SetImage(Img);
            AssignGlyph(Buff, &Thumb);
        }
        // Only a thumbnail whose end is unknown hides what comes after it.
        if (!Passed)
            return true;
    }
    if (L.Overlay) {
        tOprHdrImg &O = S.OprHdrImg;
        if (!O.OverlayImg)
            O.OverlayImg = new QPicture;
        FileReadMetafile(*O.OverlayImg, File);
    }
    return true;
}

// An 8-bit bitmap is filled with palette index 0, whatever colour that is; other formats are
// painted black.
void ImgBmpClear(TBitmap *Bitmap)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    if (Bitmap->PixelFormat() == pf8bit)
        Bitmap->Image().fill(0u);
    else
        BmpFill(Bitmap, clBlack);
}

// Expects two 32-bit sizes and then W x H bytes without row padding. A bitmap passed in must have
// 8-bit pixels, since W bytes go into each row; one created here belongs to the caller, also when
// false is returned.
bool ImgFileReadBitmap8(QIODevice &File, TBitmap *&Bitmap)
{
    const QByteArray Size = File.read(8);
    TByteReader Sz(Size);
    int32_t W = 0, H = 0;
    Sz.ReadI32(W);
    Sz.ReadI32(H);
    if (Sz.Failed() || W < 1 || H < 1 || int64_t(W) * H > Left(File))
        return false;
    if (Bitmap)
        Bitmap->SetSize(W, H);
    else if (!BmpCreate8(Bitmap, W, H, schGrey))
        return false;
    BmpSetPaletteScheme(Bitmap, schGrey);
    for (int32_t Y = 0; Y < H; ++Y) {
        uint8_t *Row = Bitmap->ScanLine(Y);
        if (!Row || File.read(reinterpret_cast<char *>(Row), W) != W)
            return false;
    }
    return true;
}
