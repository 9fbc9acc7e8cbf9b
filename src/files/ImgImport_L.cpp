/*
 * Brings foreign picture files into image slots, shows previews of them and exports slots to other
 * formats. ImgImportFile tries the registered camera formats first, then chooses between libtiff,
 * the GFL-based readers and the plain Qt route. Pixels enter a slot row by row, converted to its
 * item type, or as a whole block for TIFF pages that libtiff reads. The header must be renewed
 * before bit count, display range, texts and palette are set, since renewing resets it. Export
 * either calls a format's own writer or renders the slot to a bitmap, draws overlays and saves
 * that.
 */
#include "files/ImgImport_L.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Extension_L.h"
#include "core/File_L.h"
#include "core/ItemTraits_L.h"
#include "core/OmeInfo_L.h"
#include "files/FileFormat_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "files/ImgImportStd_L.h"
#include "files/ImgLibGfl_L.h"
#include "files/ImgTiff_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "imagebuffer/Thread_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"
#include "platform/SpecialFolders.h"
#include "render/DrawImg_L.h"
#include "toolkinds/ImgToolMode_L.h"

#include <QtCore/QFile>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Accompanies a false result when a reason is known: the TIFF route stores why a page was refused,
// the Qt route that a picture is too big.
QString ImgFileErrorDetails;
// Accompanies a successful read, for instance of a truncated file. ImgImportFile empties it at its
// start so that the warning of an earlier file does not linger.
QString ImgFileReadWarning;

namespace {

bool SlotUsable(PImgBuffer Buffer, int32_t Index)
{
    // The index test has to come first, since the handle is looked up in the slot that the index
    // names.
    return ImgIndexValid(Buffer, Index) && ArrIsValid(ImgGetDataHandle(Buffer, Index));
}

// Rows of items into the slot's pixel array, converted to its item type;
// Row(Y, Dst) fills one source row of Width items of SrcType.
template <class TRowSource>
bool PutRows(PImgBuffer Buffer, int32_t Index, int32_t Width, int32_t Height, int32_t SrcType, TRowSource &&Row)
{
    // The slot must have its final size before this call: handle and item type are taken as they
    // stand, and no line is added here.
    const int32_t H = ImgGetDataHandle(Buffer, Index);
    const int32_t DstType = ArrGetItemType(H);
    TArrSession Session(H, ArrSessionWrite);
    if (!Session.Opened())
        return false;
    for (int32_t Y = 0; Y < Height; ++Y) {
        // Rows are asked for once each, from 0 upwards. The camera readers rely on it, as they
        // ignore Y and take the next bytes of the file. The pointer is used up before the next
        // call, so a source may refill one buffer for all rows.
        const void *Src = Row(Y);
        void *Line = ArrGetLine(H, Y);
        if (!Src || !Line || !ArrConvertRun(Line, 0, DstType, Src, 0, SrcType, uint32_t(Width)))
            return false;
    }
    // The result of closing counts too: rows that were all converted are still no success if the
    // session does not close properly.
    return Session.Close();
}

// Reads N bytes from F into Dst; false unless all of them came.
bool ReadExact(QFile &F, void *Dst, int64_t N)
{
    // A short read or the -1 of a read error differs from N and gives false; for N = 0 the file is
    // not touched.
    return N == 0 || F.read(static_cast<char *>(Dst), N) == N;
}

// A row of little-endian integers of type T as floats.
template <class T> const float *RowAsFloats(const void *Raw, std::vector<float> &Row)
{
    const uint8_t *P = static_cast<const uint8_t *>(Raw);
    for (size_t X = 0; X < Row.size(); ++X) {
        T V;
        // Copied rather than read through a cast pointer, since raw bytes need not be aligned for
        // T. A float holds 24 significant bits, so large 32-bit integers are rounded: 16777217
        // becomes 16777216.
        std::memcpy(&V, P + sizeof(T) * X, sizeof(T));
        Row[X] = float(V);
    }
    return Row.data();
}

// The frame of the camera readers: the slot checked, the file opened and its
// header of HeaderSize bytes read; Pixels(F, Hdr, Size) sizes the image and
// reads its pixels from F. Then the name, the date and the grey palette.
template <class TPixels>
bool CameraRead(const QString &FileName, PImgBuffer Buffer, int32_t Index, int32_t HeaderSize, TPixels &&Pixels)
{
    if (!SlotUsable(Buffer, Index))
        return false;
    // Turns a throw, such as memory running out for a row buffer, into the same false as a bad
    // file.
    try {
        QFile F(FileName);
        if (!F.open(QIODevice::ReadOnly))
            return false;
        const int64_t Size = F.size();
        const QByteArray Hdr = F.read(HeaderSize);
        // When Pixels is called, F stands just behind the header, so a reader can go straight on
        // to its rows. Size is the length of the whole file, header included. A file shorter than
        // the header is refused here.
        if (Hdr.size() != HeaderSize || !Pixels(F, Hdr, Size))
            return false;
        // Done after the pixels have arrived, so a file that fails earlier does not change the
        // header.
        ImgDataHdrRenew(Buffer, Index);
        ImgSetName(Buffer, Index, FileName);
        TDataHdrImg &H = Buffer->ImgArr[size_t(Index)].DataHdrImg;
        H.DateTime = FileDateTimeOfName(FileName);
        H.IndexPalette = 0;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The smallest and largest of N values of T at P (NaNs left out), in bands
// on the workers.
template <class T> void ValueRange(const void *P, uint64_t N, double &Min, double &Max)
{
    const T *V = static_cast<const T *>(P);
    constexpr uint64_t Block = 1 << 16;
    const uint64_t Blocks = (N + Block - 1) / Block;
    // One band for each 16 full blocks of 65536 values, at least 1 and at most 8. A picture of
    // 2048 x 2048 has 64 blocks and gets 4 bands; one of 512 x 512 has 4 blocks and stays in a
    // single band.
    const int32_t Bands = int32_t(std::clamp<uint64_t>(Blocks / 16, 1, 8));
    // Seeds that any ordinary value replaces. lowest() is needed for the maximum, because min() of
    // a floating type is its smallest positive number and would hide negative values.
    std::vector<T> Lo(size_t(Bands), std::numeric_limits<T>::max()), Hi(size_t(Bands), std::numeric_limits<T>::lowest());
    ThreadRunBands(Bands, [&](int32_t k) {
        const TBand B = ThreadBand(int32_t(Blocks), Bands, k);
        // The last block is usually not full, so the end is held to N; otherwise the loop would
        // read behind the array.
        const uint64_t From = uint64_t(B.First) * Block, To = std::min(N, uint64_t(B.First + B.Count) * Block);
        // Values, not references: the loop then runs on vector registers.
        T L = Lo[size_t(k)], H = Hi[size_t(k)];
        for (uint64_t K = From; K < To; ++K) {
            const T X = V[K];
            // A comparison with NaN is false, so L and H stay as they are; this is how NaNs drop
            // out without a test of their own. Turning a comparison round would let them in.
            L = X < L ? X : L;
            H = X > H ? X : H;
        }
        // Each band writes its own element, so the workers need no lock.
        Lo[size_t(k)] = L;
        Hi[size_t(k)] = H;
    });
    // Without values the seeds would still stand here, hence the plain 0 to 0.
    Min = N > 0 ? double(*std::min_element(Lo.begin(), Lo.end())) : 0.0;
    Max = N > 0 ? double(*std::max_element(Hi.begin(), Hi.end())) : 0.0;
}

// A foreign TIFF page read by libtiff into the slot. Uncompressed samples,
// checked against the file before, are read straight into the slot as raw
// files are; decoded ones through an array of their own, so that a page that
// proves broken half way leaves the slot as it was. Low and High become the
// display range: 0 to the largest sample for Word, the smallest to the
// largest value for the other grey types.
bool ImportForeignTiff(TTiffForeign &Tiff, PImgBuffer Buffer, int32_t Index, float &Low, float &High)
{
    const int32_t W = Tiff.Width(), Ht = Tiff.Height(), Type = Tiff.ItemType();
    // Decides who owns h below: read straight, it is the slot's own array; otherwise it is a
    // temporary one that must be freed here.
    const bool Straight = Tiff.ReadsStraight();
    int32_t h = -1;
    if (Straight) {
        if (!ImgSetSize(Buffer, Index, W, Ht, Type))
            return false;
        h = ImgGetDataHandle(Buffer, Index);
    } else {
        if (!ArrCreate(h, W, Ht, 1, Type))
            return false;
        ArrSetCanBeSwapped(h, false);
    }
    bool Ok = false;
    {
        TArrSession S(h, ArrSessionWrite);
        void *P = ArrGetData(h);
        // ReadInto gets a bare pointer, so the array's byte count must match the page's data
        // exactly before anything is written through it.
        Ok = S.Opened() && P && uint64_t(ArrGetDataSize(h)) == Tiff.DataSize() && Tiff.ReadInto(P);
        // Colour pages leave Low and High as the caller set them, which is 0 and 255 in
        // ImgImportFile.
        if (Ok && !ItemTypeIsColour(Type)) {
            const uint64_t N = uint64_t(W) * uint64_t(Ht);
            double Min = 0, Max = 0;
            switch (Type) {
            case itByte: ValueRange<uint8_t>(P, N, Min, Max); break;
            case itWord: ValueRange<uint16_t>(P, N, Min, Max); break;
            case itInt16: ValueRange<int16_t>(P, N, Min, Max); break;
            case itWord32: ValueRange<uint32_t>(P, N, Min, Max); break;
            case itInt32: ValueRange<int32_t>(P, N, Min, Max); break;
            case itInt64: ValueRange<int64_t>(P, N, Min, Max); break;
            case itFloat32: ValueRange<float>(P, N, Min, Max); break;
            case itFloat64: ValueRange<double>(P, N, Min, Max); break;
            default: break;
            }
            // Word images show from 0 to their largest sample.
            Low = Type == itWord ? 0.0f : float(Min);
            // Word samples from 300 to 4000 thus show as 0 to 4000, while signed 16-bit samples
            // from -50 to 900 show as -50 to 900.
            High = float(Max);
        }
        // Close stands on the left so that it also runs when the read has failed; the other way
        // round, the short-circuit would skip it. The block then ends the session before the array
        // is handed over or freed.
        Ok = S.Close() && Ok;
    }
    if (!Straight) {
        // The slot is resized only if decoding succeeded, which keeps its old picture after a
        // broken page. The temporary array is freed on either outcome.
        Ok = Ok && ImgSetSize(Buffer, Index, W, Ht, Type) && ImgFileTakePixels(ImgGetDataHandle(Buffer, Index), h);
        ArrFree(h);
    }
    return Ok;
}

// The significant bits of a foreign page's item type; 0 (found later from
// the values) for the others. Grey floats have all the bits of their
// samples: a bit depth found from their largest value would call -2.5 .. 4.5
// an 8-bit image.
void ImportForeignNumBits(PImgBuffer Buffer, int32_t Index)
{
    switch (ArrGetItemType(ImgGetDataHandle(Buffer, Index))) {
    case itByte:
    case itRGB24: ImgSetNumBits(Buffer, Index, 8); break;
    case itWord:
    case itInt16:
    case itRGB48: ImgSetNumBits(Buffer, Index, 16); break;
    case itFloat32: ImgSetNumBits(Buffer, Index, 32); break;
    case itFloat64: ImgSetNumBits(Buffer, Index, 64); break;
    default: Buffer->ImgArr[size_t(Index)].DataHdrImg.NumBits = 0; break;
    }
}

// A 16-bit grey picture as Word with its full values; High becomes the
// largest of them.
bool ImportWide(PImgBuffer Buffer, int32_t Index, const QImage &Src, float &High)
{
    const int32_t W = Src.width(), Ht = Src.height();
    if (!ImgSetSize(Buffer, Index, W, Ht, itWord))
        return false;
    // Gathered while the rows pass through, so that the picture is walked once. High is valid only
    // after PutRows has returned.
    uint16_t Top = 0;
    const bool Ok = PutRows(Buffer, Index, W, Ht, itWord, [&](int32_t Y) {
        const uint16_t *Row = reinterpret_cast<const uint16_t *>(Src.constScanLine(Y));
        for (int32_t X = 0; X < W; ++X)
            Top = std::max(Top, Row[X]);
        return Row;
    });
    High = Top;
    return Ok;
}

} // namespace

// ---- shared by the library and the standard routes ---------------------------------

bool ImgImportPaletteIsGrey(const tArrPal &Pal)
{
    // The whole palette is tested, not just the colours in use, and without tolerance: an entry of
    // 10, 10, 11 makes it coloured.
    return std::all_of(Pal.begin(), Pal.end(), [](const tColorEntry &E) { return E.R == E.G && E.G == E.B; });
}

// Mono01 is looked at before AsGrey: it stores bytes of 0 and 1, AsGrey stores grey bytes, and
// with neither the slot gets RGB24. Each way sets the slot's size itself, so whatever the slot
// held is replaced.
bool ImgImportPutImage(PImgBuffer Buffer, int32_t Index, const QImage &Src, bool AsGrey, bool Mono01)
{
    const int32_t W = Src.width(), Ht = Src.height();
    if (W <= 0 || Ht <= 0)
        return false;
    if (Mono01) {
        const QImage Img = Src.convertToFormat(QImage::Format_Mono);
        if (!ImgSetSize(Buffer, Index, W, Ht, itByte))
            return false;
        std::vector<uint8_t> Row(static_cast<size_t>(W));
        return PutRows(Buffer, Index, W, Ht, itByte, [&](int32_t Y) {
            // Format_Mono packs eight pixels into a byte, the leftmost in the highest bit. Pixel
            // 10 lies in byte 10 >> 3 = 1 at bit 7 - (10 & 7) = 5.
            const uint8_t *S = Img.constScanLine(Y);
            for (int32_t X = 0; X < W; ++X)
                Row[size_t(X)] = (S[X >> 3] >> (7 - (X & 7))) & 1;
            return Row.data();
        });
    }
    if (AsGrey) {
        if (!ImgSetSize(Buffer, Index, W, Ht, itByte))
            return false;
        std::vector<uint8_t> Row(static_cast<size_t>(W));
        if (Src.format() == QImage::Format_Grayscale8)
            return PutRows(Buffer, Index, W, Ht, itByte, [&](int32_t Y) { return Src.constScanLine(Y); });
        if (Src.format() == QImage::Format_Grayscale16) {
            return PutRows(Buffer, Index, W, Ht, itByte, [&](int32_t Y) {
                // Keeps the high byte: 51200 becomes 200, and 255 becomes 0. ImportWide is the way
                // that keeps all 16 bits.
                const uint16_t *S = reinterpret_cast<const uint16_t *>(Src.constScanLine(Y));
                for (int32_t X = 0; X < W; ++X)
                    Row[size_t(X)] = uint8_t(S[X] >> 8);
                return Row.data();
            });
        }
        // Bilevel pictures have a colour table too; as Indexed8 they get one index byte per pixel
        // like the others, so the same lookup serves both.
        if (Src.colorCount() > 0) {
            // One grey level per table entry.
            const QImage Img = Src.convertToFormat(QImage::Format_Indexed8, Src.colorTable());
            const QList<QRgb> T = Img.colorTable();
            // Covers all 256 values of an index byte, so the lookup stays inside the array even
            // for an index without a table entry, which gives 0.
            uint8_t Lut[256] = {};
            for (qsizetype I = 0; I < std::min<qsizetype>(T.size(), 256); ++I)
                Lut[I] = ImgCnvrGrey(qRed(T[I]), qGreen(T[I]), qBlue(T[I]));
            return PutRows(Buffer, Index, W, Ht, itByte, [&](int32_t Y) {
                const uint8_t *S = Img.constScanLine(Y);
                for (int32_t X = 0; X < W; ++X)
                    Row[size_t(X)] = Lut[S[X]];
                return Row.data();
            });
        }
        // Brings the remaining formats to one 32-bit word per pixel, so that a single loop can
        // read them.
        const QImage Img = Src.convertToFormat(QImage::Format_RGB32);
        return PutRows(Buffer, Index, W, Ht, itByte, [&](int32_t Y) {
            const QRgb *S = reinterpret_cast<const QRgb *>(Img.constScanLine(Y));
            for (int32_t X = 0; X < W; ++X)
                Row[size_t(X)] = ImgCnvrGrey(qRed(S[X]), qGreen(S[X]), qBlue(S[X]));
            return Row.data();
        });
    }
    // Blue, green, red bytes: the item layout of RGB24.
    const QImage Img = Src.convertToFormat(QImage::Format_BGR888);
    // A failed conversion gives a null image. It is tested before the resize, so the slot is not
    // changed for a picture that cannot be delivered.
    if (Img.isNull() || !ImgSetSize(Buffer, Index, W, Ht, itRGB24))
        return false;
    // QImage pads its lines to a multiple of four bytes: three BGR pixels take 12 bytes, not 9.
    // The rows are therefore passed one by one and not as one block.
    return PutRows(Buffer, Index, W, Ht, itRGB24, [&](int32_t Y) { return Img.constScanLine(Y); });
}

void ImgImportCompleteHeader(PImgBuffer Buffer, int32_t Index, const QString &FileName, float Low, float High)
{
    tImg &Slot = Buffer->ImgArr[size_t(Index)];
    TDataHdrImg &H = Slot.DataHdrImg;
    H.DateTime = FileDateTimeOfName(FileName);
    // Low and High set only the range shown on screen; the pixels are left alone.
    H.visZmin = Low;
    H.visZmax = High;
    // Statistics and histogram belong to the former pixels, so both are marked as not computed.
    H.bIsStatDefined = 0;
    H.bIsHistDefined = 0;
    H.DataInfo.fill(0);
    H.DataInfoW.fill(0);
    H.LongComment.clear();
    H.MagnName.clear();
    H.CamLenName.clear();
    H.HorzGrpImg = 1;
    H.VertGrpImg = 1;
    if (H.Extension)
        H.Extension->Clear();
    ImgSetName(Buffer, Index, FileName);
}

// ---- camera formats ---------------------------------------------------------------------

bool ImgImportReadSpe(const QString &FileName, PImgBuffer Buffer, int32_t Index)
{
    return CameraRead(FileName, Buffer, Index, SpeHeaderSize, [&](QFile &F, const QByteArray &Hdr, int64_t Size) {
        TByteReader R(Hdr);
        uint16_t W = 0, Ht = 0;
        int16_t Type = 0;
        // Width at 42, item type at 108 and height at 656 are the places where
        // ImgImportWriteSpeFile puts them; change both sides together. Ok is asked once, after the
        // last read.
        R.Seek(42);
        R.ReadU16(W);
        R.Seek(108);
        R.ReadI16(Type);
        R.Seek(656);
        R.ReadU16(Ht);
        // An unknown item type, an empty size or pixels the file does not hold
        // are refused rather than loaded as whatever the slot held before.
        static const int32_t Sizes[4] = {4, 4, 2, 2};
        if (!R.Ok() || Type < 0 || Type > 3 || W == 0 || Ht == 0)
            return false;
        // Type 0 is float, 1 a 32-bit integer, 2 a signed and 3 an unsigned 16-bit one, as the row
        // source below shows. 512 x 512 of type 3 has rows of 1024 bytes and needs 524288 bytes
        // behind the header.
        const int64_t RowBytes = int64_t(W) * Sizes[Type];
        if (RowBytes * Ht > Size - SpeHeaderSize || !ImgSetSize(Buffer, Index, W, Ht, -1))
            return false;
        std::vector<uint8_t> Raw(static_cast<size_t>(RowBytes));
        std::vector<float> Row(W);
        return PutRows(Buffer, Index, W, Ht, Type == 3 ? itWord : itFloat32, [&](int32_t) -> const void * {
            if (!ReadExact(F, Raw.data(), RowBytes))
                return nullptr;
            switch (Type) {
            case 0:
            case 3: return Raw.data();
            case 1: return RowAsFloats<int32_t>(Raw.data(), Row);
            default: return RowAsFloats<int16_t>(Raw.data(), Row);
            }
        });
    });
}

bool ImgImportReadPsi(const QString &FileName, PImgBuffer Buffer, int32_t Index)
{
    return CameraRead(FileName, Buffer, Index, PsiHeaderSize, [&](QFile &F, const QByteArray &Hdr, int64_t Size) {
        // Files of exactly these lengths have 4 more bytes between header and pixels. 2098180, for
        // instance, is 1028 more than 1024 x 1024 values of two bytes.
        const int64_t Gap = Size == 2098180 || Size == 525316 || Size == 66564 ? 4 : 0;
        TByteReader R(Hdr);
        int16_t C0 = 0, C1 = 0, R0 = 0, R1 = 0;
        R.Seek(14);
        R.ReadI16(C0);
        R.ReadI16(C1);
        R.ReadI16(R0);
        R.ReadI16(R1);
        // The corners are inclusive and may come in either order: columns 1 to 1024, or 1024 to 1,
        // give 1024. Neither side can be below 1, so no test for an empty picture is needed.
        const int32_t W = std::abs(int32_t(C1) - C0) + 1;
        const int32_t Ht = std::abs(int32_t(R1) - R0) + 1;
        if (!R.Ok() || int64_t(W) * Ht * 2 > Size - PsiHeaderSize - Gap)
            return false;
        // Without a gap the file already stands at the first pixel, where CameraRead left it.
        if ((Gap && !F.seek(PsiHeaderSize + Gap)) || !ImgSetSize(Buffer, Index, W, Ht, -1))
            return false;
        std::vector<int16_t> Raw(static_cast<size_t>(W));
        std::vector<float> Row(static_cast<size_t>(W));
        return PutRows(Buffer, Index, W, Ht, itFloat32, [&](int32_t) -> const void * {
            if (!ReadExact(F, Raw.data(), int64_t(W) * 2))
                return nullptr;
            return RowAsFloats<int16_t>(Raw.data(), Row);
        });
    });
}

bool ImgImportReadDm3(const QString &FileName, PImgBuffer Buffer, int32_t Index)
{
    if (!SlotUsable(Buffer, Index))
        return false;
    QFile F(FileName);
    F.open(QIODevice::ReadOnly);
    return false;
}

bool ImgImportWriteSpeFile(const float *Data, const std::vector<float> *XCoeffs, const std::vector<float> *YCoeffs,
                           int32_t XOrder, int32_t YOrder, const TImpImgInfo &Info, const QString &FileName)
{
    // The size fields hold 16 bits.
    if (!Data || Info.Lx == 0 || Info.Ly == 0 || Info.Lx > 65535 || Info.Ly > 65535)
        return false;
    try {
        // Each failure below returns before Commit, the step that completes the replacement of the
        // file.
        TFileReplace Out(FileName);
        QFile F;
        if (!Out.Open(F))
            return false;
        // Starts as zeros, so fields that are not set below read as 0 and texts shorter than their
        // field are terminated.
        QByteArray H(SpeHeaderSize, '\0');
        auto Put = [&](int32_t At, const void *V, int32_t N) { std::memcpy(H.data() + At, V, size_t(N)); };
        const int16_t Minus1 = -1;
        Put(4, &Minus1, 2);
        // Nine bytes from offset 20 end at 28, so byte 29 stays zero and closes the text before
        // the hour at 30.
        const QByteArray Date = PlatStringToAnsi(PlatFormatDateTime(FormatSettings.ShortDateFormat, Info.CreationDT)).left(9);
        Put(20, Date.constData(), int32_t(Date.size()));
        const QDateTime When = PlatDateTimeToQt(Info.CreationDT);
        const uint16_t Hour = uint16_t(When.time().hour()), Minute = uint16_t(When.time().minute());
        Put(30, &Hour, 2);
        Put(32, &Minute, 2);
        const uint16_t Lx = uint16_t(Info.Lx), Ly = uint16_t(Info.Ly);
        Put(42, &Lx, 2);
        const int16_t Type = 0;
        Put(108, &Type, 2);
        Put(656, &Ly, 2);
        const double Exp = std::nearbyint(double(Info.ImgExposure));
        // Converting a double outside the range of int32_t is undefined, hence the clamp; NaN and
        // infinity are stored as 0.
        const int32_t Exposure = std::isfinite(Exp) ? int32_t(std::clamp(Exp, -2147483648.0, 2147483647.0)) : 0;
        Put(660, &Exposure, 4);
        const float Version = float(Info.Version);
        Put(1992, &Version, 4);
        // The comment ends before the calibration block that follows it.
        const QByteArray Text = PlatStringToAnsi(Info.Info).left(3098 - 1996 - 1);
        // At most 3098 - 1996 - 1 = 1101 bytes, so at least one zero byte remains to close the
        // text.
        Put(1996, Text.constData(), int32_t(Text.size()));
        auto Calibration = [&](int32_t Valid, const std::vector<float> *C, int32_t Order) {
            // An order of -1 or a missing vector means no calibration: the block is marked '0' and
            // the write goes on. Only an order that does not fit its coefficients makes the whole
            // write fail.
            const bool Has = Order != -1 && C;
            H[Valid] = Has ? '1' : '0';
            if (!Has)
                return true;
            // An order needs one coefficient more than its number, and the limit of 5 keeps it to
            // the single digit stored below.
            if (Order < 0 || Order > 5 || C->size() < size_t(Order) + 1)
                return false;
            H[Valid + 3] = QByteArray::number(Order).at(0);
            H[Valid + 4] = '1';
            // The coefficients become doubles, 8 bytes apart. For order 2 in the block at 3098
            // they lie at 3263, 3271 and 3279.
            for (int32_t I = 0; I <= Order; ++I) {
                const double V = (*C)[size_t(I)];
                Put(Valid + 165 + 8 * I, &V, 8);
            }
            return true;
        };
        if (!Calibration(3098, XCoeffs, XOrder) || !Calibration(3587, YCoeffs, YOrder))
            return false;
        const int64_t Bytes = int64_t(Info.Lx) * Info.Ly * 4;
        // The floats go out unchanged, matching item type 0 in the header. Flushing here brings
        // out buffered write errors while the file can still be given up.
        const bool Written = F.write(H) == H.size() && F.write(reinterpret_cast<const char *>(Data), Bytes) == Bytes &&
                             F.flush();
        F.close();
        return Written && Out.Commit();
    } catch (const std::exception &) {
        return false;
    }
}

bool ImgImportWritePsiFile(const QString &FileName, int32_t Width, int32_t Height, const int16_t *Data)
{
    QString Template;
    // The header comes from a template in the program folder, and there is one for just these two
    // sizes. No dimensions are written into it, so those that ImgImportReadPsi later finds are the
    // template's.
    if (Width == 1024 && Height == 1024)
        Template = QStringLiteral("PSI_1024.HDR");
    else if (Width == 512 && Height == 512)
        Template = QStringLiteral("PSI_512.HDR");
    else
        return false;
    if (!Data)
        return false;
    QFile T(PlatProgramFolder() + Template);
    if (!T.open(QIODevice::ReadOnly))
        return false;
    QByteArray Hdr = T.read(PsiHeaderSize);
    // A template shorter than the header is filled up with zeros, so that the pixels begin at the
    // fixed offset the reader expects.
    Hdr.resize(PsiHeaderSize, '\0');
    TFileReplace Out(FileName);
    QFile F;
    if (!Out.Open(F))
        return false;
    const int64_t Bytes = int64_t(Width) * Height * 2;
    const bool Written =
        F.write(Hdr) == Hdr.size() && F.write(reinterpret_cast<const char *>(Data), Bytes) == Bytes && F.flush();
    F.close();
    return Written && Out.Commit();
}

namespace {
// The slot's pixels as one block of items of Type, row after row.
template <class T> bool SlotPixelsAs(PImgBuffer Buffer, int32_t Index, int32_t Type, std::vector<T> &Out,
                                     int32_t &W, int32_t &Ht)
{
    if (!SlotUsable(Buffer, Index))
        return false;
    const int32_t H = ImgGetDataHandle(Buffer, Index);
    if (!ArrGetSize(H, W, Ht) || W <= 0 || Ht <= 0)
        return false;
    Out.assign(size_t(W) * size_t(Ht), T());
    TArrSession Session(H, ArrSessionRead);
    if (!Session.Opened())
        return false;
    const int32_t SrcType = ArrGetItemType(H);
    for (int32_t Y = 0; Y < Ht; ++Y) {
        const void *Line = ArrGetLine(H, Y);
        // The target position counts items, not bytes: with W = 1000, row 3 starts at item 3000.
        if (!Line || !ArrConvertRun(Out.data(), uint32_t(size_t(Y) * size_t(W)), Type, Line, 0, SrcType, uint32_t(W)))
            return false;
    }
    return Session.Close();
}
} // namespace

bool ImgExportSpe(const QString &FileName, PImgBuffer Buffer, int32_t Index)
{
    // The writer takes floats: every item type is converted first.
    std::vector<float> Pixels;
    int32_t W = 0, Ht = 0;
    if (!SlotPixelsAs(Buffer, Index, itFloat32, Pixels, W, Ht))
        return false;
    const TDataHdrImg &H = Buffer->ImgArr[size_t(Index)].DataHdrImg;
    TImpImgInfo Info;
    Info.Lx = uint32_t(W);
    Info.Ly = uint32_t(Ht);
    Info.CreationDT = H.DateTime;
    Info.ImgExposure = float(H.DataExposure);
    // Null vectors with orders of -1 mark both axes as uncalibrated. Version and comment keep the
    // defaults of TImpImgInfo, 0 and empty.
    return ImgImportWriteSpeFile(Pixels.data(), nullptr, nullptr, -1, -1, Info, FileName);
}

bool ImgExportPsi(const QString &FileName, PImgBuffer Buffer, int32_t Index)
{
    std::vector<int16_t> Pixels;
    int32_t W = 0, Ht = 0;
    // Slots of another item type are converted to signed 16-bit first; sizes other than 512 x 512
    // and 1024 x 1024 are then refused by the writer.
    if (!SlotPixelsAs(Buffer, Index, itInt16, Pixels, W, Ht))
        return false;
    return ImgImportWritePsiFile(FileName, W, Ht, Pixels.data());
}

// ---- dispatch ------------------------------------------------------------------------------

bool ImgImportFile(const QString &FileName, PImgBuffer Buffer, int32_t Index, bool AsGrey, int32_t ImageIndex)
{
    ImgFileReadWarning.clear();
    if (!FilePresent(FileName) || !SlotUsable(Buffer, Index))
        return false;
    // The camera formats have readers of their own.
    if (const TFileFormat *Row = FileFormats().FormatOfName(FileName); Row && (Row->Flags & ffImport) && Row->Read)
        return Row->Read({Buffer, Index, FileName, ImageIndex, AsGrey}) != frFailed;
    // The answer of a registered reader is final: if it fails, the general routes below are not
    // tried.
    const QString Ext = ImgFileUpperExt(FileName);

    try {
        TImpImgInfo ImpInfo;
        TGflBitmapPtr Gfl;
        tArrPal Pal{};
        int32_t PixelFormat = pf8bit;
        bool Foreign = false;
        bool Loaded = false;
        // The range for 8-bit pixels. Foreign grey pages, 16-bit grey and bilevel pictures put
        // their own limits here before the header is completed.
        float Low = 0, High = 255;
        if (ImgFileIsTiffExt(Ext)) {
            // Grey and colour pages of whole-byte samples through libtiff;
            // palette, bilevel and the other kinds through the picture readers.
            QFile F(FileName);
            TTiffForeign Tiff;
            if (!F.open(QIODevice::ReadOnly))
                return false;
            switch (Tiff.Open(F, FileName, ImageIndex)) {
            case TTiffForeign::orRefused: ImgFileErrorDetails = Tiff.Reason(); return false;
            case TTiffForeign::orRead:
                if (!ImportForeignTiff(Tiff, Buffer, Index, Low, High)) {
                    ImgFileErrorDetails = Tiff.Reason();
                    return false;
                }
                Foreign = Loaded = true;
                break;
            // Neither an error nor a page for libtiff: the picture readers take it, even when
            // GflIsLoaded is false.
            case TTiffForeign::orOther:
                Loaded = ImgCnvrLoadImage(FileName, Gfl, Pal, PixelFormat, ImageIndex);
                break;
            }
            if (Loaded)
                TTIFFGraphic().FillImageProperties(FileName, ImageIndex, ImpInfo);
        } else if (GflIsLoaded()) {
            Loaded = ImgCnvrLoadImage(FileName, Gfl, Pal, PixelFormat, ImageIndex);
        } else {
            // This route completes the header and chooses the palette itself, so nothing below may
            // run after it.
            return ImgStdImportFile(FileName, Buffer, Index, AsGrey);
        }
        if (!Loaded)
            return false;
        // A picture of greys only is taken grey; the caller's wish for grey stays.
        if (!Foreign && PixelFormat == pf8bit)
            AsGrey = AsGrey || ImgImportPaletteIsGrey(Pal);

        tImg &Slot = Buffer->ImgArr[size_t(Index)];
        // The file's image, not the one the slot held: its pixel size,
        // magnification and the rest start afresh.
        ImgDataHdrRenew(Buffer, Index);
        bool Grey = false;
        // Gfl is empty for a page that libtiff read. Foreign must therefore stay the first branch
        // below, since the others use Gfl->Image.
        const QImage::Format Depth = Gfl ? Gfl->Image.format() : QImage::Format_Invalid;
        if (Foreign) {
            // The pixels are in place; the bits of the item type.
            ImportForeignNumBits(Buffer, Index);
        } else if (!AsGrey && Depth == QImage::Format_Grayscale16) {
            // Sixteen-bit grey keeps its full values.
            if (!ImportWide(Buffer, Index, Gfl->Image, High))
                return false;
            Grey = true;
            ImgSetNumBits(Buffer, Index, 16);
        } else if (AsGrey && PixelFormat != pf1bit) {
            if (!ImgImportPutImage(Buffer, Index, Gfl->Image, true, false))
                return false;
            Grey = true;
            ImgSetNumBits(Buffer, Index, 8);
        } else if (PixelFormat == pf1bit) {
            // Bilevel pictures come here even if grey was asked for: they are stored as 0 and 1
            // and keep the file's two colours through the palette.
            if (!ImgImportPutImage(Buffer, Index, Gfl->Image, false, true))
                return false;
            High = 2;
            ImgSetNumBits(Buffer, Index, 8);
        } else {
            if (!ImgImportPutImage(Buffer, Index, Gfl->Image, false, false))
                return false;
            ImgSetNumBits(Buffer, Index, 8);
        }

        // Has to wait until High is settled, and to come before the texts below, because it clears
        // the comment.
        ImgImportCompleteHeader(Buffer, Index, FileName, Low, High);
        TDataHdrImg &H = Slot.DataHdrImg;
        H.OmeInfo.reset();
        // Only the very beginning of the text decides; a description that starts in another way is
        // kept as a plain comment.
        if (ImpInfo.Info.startsWith(QLatin1String("<?xml version=\"1.0\""))) {
            auto Ome = TOmeInfo::Create();
            try {
                Ome->AssignXMLText(ImpInfo.Info);
                H.OmeInfo = Ome;
            } catch (const std::exception &) {
                // Metadata that cannot be read do not cost the pixels.
                H.LongComment = ImpInfo.Info;
            }
        } else {
            H.LongComment = ImpInfo.Info;
        }
        H.SoftwareName = ImpInfo.Software;
        H.CameraType = ImpInfo.Hardware;
        H.AuthorCreator = ImpInfo.Artist;
        // Asked of the slot, not taken from PixelFormat, which a page read by libtiff leaves at
        // its default.
        const int32_t Type = ArrGetItemType(ImgGetDataHandle(Buffer, Index));
        if (ItemTypeIsColour(Type)) {
            H.IndexPalette = ImgPaletteRGB;
        } else if (Foreign || Grey) {
            H.IndexPalette = 0;
        } else {
            H.ImgPal = Pal;
            H.IndexPalette = PalFindScheme(H.ImgPal);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void ImgExportDrawOverlays(PImgBuffer Buffer, int32_t Index, TBitmap &Bmp, int32_t Zoom, bool Tools)
{
    const bool Scale = ImgBuffGetBurnScale(Buffer);
    // With nothing to draw, the bitmap is left in the pixel format it was rendered in.
    if (!Tools && !Scale)
        return;
    Bmp.SetPixelFormat(pf24bit);
    // Zoom is a code, not a scale, and must be converted before it can be used to place the
    // overlays.
    const double Factor = ZoomCodeToFactor(Zoom);
    if (Tools)
        ImgToolsDrawAll(Buffer, Index, 0, 0, Factor, &Bmp.Canvas(), true, false, false, false);
    if (Scale)
        ToolMetricDraw(Buffer, Index, Factor, &Bmp.Canvas(), TRect{-1, -1, -1, -1}, false);
}

bool ImgExportFile(QString &FileName, PImgBuffer Buffer, int32_t Index, const QString &Ext, bool As8BitBmp,
                   int32_t Quality, bool BurnTools)
{
    // Tested before the name is changed, so a refused export leaves FileName as it was.
    if (!ImgIndexValid(Buffer, Index) || ImgIsEncrypted(Buffer, Index) || !ArrIsValid(ImgGetDataHandle(Buffer, Index)))
        return false;
    const QFileInfo FI(FileName);
    FileName = FI.path() + QLatin1Char('/') + FI.completeBaseName() + QLatin1Char('.') + Ext;
    // The camera formats have writers of their own.
    if (const TFileFormat *Row = FileFormats().FormatOfExtension(Ext); Row && Row->Export) {
        // These formats carry the values themselves: the tools are burnt into
        // them for the write and taken out again on every path.
        struct TUnburn {
            PImgBuffer B;
            int32_t I;
            bool On;
            ~TUnburn()
            {
                // An exception that leaves a destructor ends the program, so a failure while
                // removing the tools is swallowed here.
                try {
                    if (On)
                        ImgToolsUnburn(B, I);
                } catch (...) {
                }
            }
        } const Unburn{Buffer, Index, BurnTools};
        // Unburn already exists at this point, so the tools are also taken out if burning itself
        // throws half way.
        if (BurnTools)
            ImgToolsBurn(Buffer, Index, itRGB24);
        // The writer runs to its end before Unburn is destroyed, so it still sees the burnt-in
        // tools.
        return Row->Export(FileName, Buffer, Index);
    }
    if (!As8BitBmp && !GflIsLoaded())
        return ImgStdExportFile(FileName, Buffer, Index, Ext, As8BitBmp, Quality);
    TBitmap Bmp;
    int32_t Zoom = 1;
    if (!ImgRenderToBitmap(Buffer, Index, &Bmp, TRect{-1, -1, -1, -1}, Zoom, false, false, 0, false))
        return false;
    ImgExportDrawOverlays(Buffer, Index, Bmp, Zoom, BurnTools);
    if (As8BitBmp)
        return ImgCnvrSaveBitmap8Bmp(FileName, &Bmp);
    return ImgCnvrSaveBitmap(FileName, &Bmp, Ext, Quality);
}

bool ImgImportLoadPreview(const QString &FileName, TBitmap *Bitmap, TImageFileInfo &Info, int32_t ImageIndex,
                          int32_t Width, int32_t Height)
{
    Info = TImageFileInfo();
    if (!FilePresent(FileName))
        return false;
    try {
        const QString Ext = ImgFileUpperExt(FileName);
        TBitmap Scratch;
        // Callers that want only the file's data may pass no bitmap. The TIFF and Qt routes need
        // one to draw into and get a scratch bitmap; the GFL route is handed the null.
        if (!Bitmap && (ImgFileIsTiffExt(Ext) || !GflIsLoaded()))
            Bitmap = &Scratch;
        if (ImgFileIsTiffExt(Ext)) {
            // The 16-bit reader takes the first page only.
            if (ImageIndex == 0 && TTIFFGraphic::Is16bitImage(FileName)) {
                TTIFFGraphic Tiff;
                try {
                    Tiff.LoadFromFile(FileName);
                } catch (const ETiffGraphicError &) {
                    TiffImage16.Valid = false; // the route below says more
                }
                // TiffImage16 is shared state outside this function, filled by the load above, so
                // Valid is asked before its size or pixels are used.
                if (TiffImage16.Valid) {
                    float Min = 0, Max = 0;
                    Tiff16ToBitmap(TiffImage16, Bitmap, Min, Max);
                    // Also the sign that the preview is done: the readers further down run only
                    // while iWidth is still 0.
                    Info.iWidth = TiffImage16.Width;
                    Info.iHeight = TiffImage16.Height;
                    Info.iBitsPerPixel = 16;
                    Info.iComponentsPerPixel = 1;
                    Info.iXdpi = Info.iYdpi = 96;
                }
            }
            // Compressed, tiled, signed, 32-bit and float grey pages: libtiff's
            // pixels; the rest the general readers show.
            if (Info.iWidth <= 0 && !TiffForeignPreview(FileName, ImageIndex, Bitmap, Info))
                ImgCnvrLoadPreview(FileName, Width, Height, Bitmap, Info, ImageIndex);
        } else if (GflIsLoaded()) {
            ImgCnvrLoadPreview(FileName, Width, Height, Bitmap, Info, ImageIndex);
        } else {
            ImgStdLoadPreview(FileName, Bitmap, Info, ImageIndex, Width, Height);
        }
        // The readers' own results are not used; a reader that failed leaves the sizes cleared at
        // the start at 0.
        return Info.iWidth > 0 && Info.iHeight > 0;
    } catch (const std::exception &) {
        return false;
    }
}

// The three filters ask the same question as the import and export routes, so the dialogs offer
// what the route in use can handle.
QString ImgImportGetOpenFilter() { return GflIsLoaded() ? ImgCnvrGetOpenFilter() : ImgStdGetOpenFilter(); }
QString ImgImportGetExportFilter() { return GflIsLoaded() ? ImgCnvrGetExportFilter() : ImgStdGetExportFilter(); }
QString ImgImportGetSaveFilter() { return GflIsLoaded() ? ImgCnvrGetSaveFilter() : ImgStdGetSaveFilter(); }
