// GIF files through giflib: each frame with its own colour table, canvas
// sizes checked before any memory is taken, the time proportional to the
// data the file holds.
#include "files/ImgCnvr_L.h"

#include "core/Memory_L.h"
#include "files/ImgTiff_L.h"

#include <QtCore/QFile>

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// The limit itself still passes, since the test below is strict. GIF sizes are 16-bit, so a header
// alone can claim up to 65535 x 65535, about 4.3 thousand million pixels.
constexpr int64_t GifMaxPixels = 1024000000;
// Raised once per call that sets up a canvas, however many frames that call then draws; a call
// that just counts frames leaves it alone.
std::atomic<int64_t> GifDecodes{0};

// The read callback handed to DGifOpen; UserData is the QFile given there. A read error becomes 0
// bytes, which giflib takes as a short read and reports as GIF_ERROR.
int GifFromFile(GifFileType *Gif, GifByteType *Buf, int Len)
{
    const qint64 Got = static_cast<QFile *>(Gif->UserData)->read(reinterpret_cast<char *>(Buf), Len);
    return Got < 0 ? 0 : int(Got);
}

// Closes the giflib handle on every way out. It must be declared after the QFile, so that it is
// destroyed first, while the file giflib holds still exists. Gif is null when the open failed.
struct TGifCloser {
    GifFileType *Gif;
    ~TGifCloser()
    {
        int Err = 0;
        if (Gif)
            DGifCloseFile(Gif, &Err);
    }
};

// Empty when the frame has neither a local nor a global table; ImgCnvrGifRead then puts a grey
// ramp in its place.
QList<QRgb> TableOf(const ColorMapObject *Map)
{
    QList<QRgb> T;
    if (!Map || !Map->Colors)
        return T;
    for (int I = 0; I < std::min(Map->ColorCount, 256); ++I)
        T << qRgb(Map->Colors[I].Red, Map->Colors[I].Green, Map->Colors[I].Blue);
    return T;
}

// The rows of an interlaced frame in the order the file holds them.
std::vector<int> RowOrder(int Height, bool Interlaced)
{
    std::vector<int> Rows;
    Rows.reserve(size_t(std::max(Height, 0)));
    if (!Interlaced) {
        for (int Y = 0; Y < Height; ++Y)
            Rows.push_back(Y);
        return Rows;
    }
    // Four passes by first row and step. For Height 10 the order is 0, 8, then 4, then 2, 6, then
    // 1, 3, 5, 7, 9.
    static const int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
    for (int P = 0; P < 4; ++P)
        for (int Y = Start[P]; Y < Height; Y += Step[P])
            Rows.push_back(Y);
    return Rows;
}

} // namespace

// Walks the records once, drawing frames up to Index onto one canvas. ImgCnvrGifCount calls back
// in here with Count set and Index -1; both keep it out of the count check below, so the recursion
// ends after one level.
bool ImgCnvrGifRead(const QString &FileName, int32_t Index, QImage &Out, bool &Truncated, QString &Reason,
                    int32_t *Count, QSize *Screen, QList<QRgb> *FirstTable)
{
    Out = QImage();
    Truncated = false;
    Reason.clear();
    const QString Invalid = QStringLiteral("Cannot load image. Invalid or unexpected GIF image format.");
    // A frame the file lacks is known from its records alone: no frame
    // before it is decoded in vain.
    if (Index > 0 && !Count && ImgCnvrGifCount(FileName) <= Index) {
        Reason = Invalid;
        return false;
    }
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        Reason = Invalid;
        return false;
    }
    int Err = 0;
    TGifCloser G{DGifOpen(&F, GifFromFile, &Err)};
    if (!G.Gif) {
        Reason = Invalid;
        return false;
    }
    const int W = G.Gif->SWidth, H = G.Gif->SHeight;
    if (W <= 0 || H <= 0) {
        Reason = Invalid;
        return false;
    }
    // The canvas a few bytes may claim is held to what the program may take.
    if (int64_t(W) * H > GifMaxPixels || uint64_t(W) * uint64_t(H) * 2 > MemGetAvailable()) {
        Reason = QString::fromLatin1(TiffTextTooBig);
        return false;
    }
    if (Screen)
        *Screen = QSize(W, H);
    const bool Counting = Count != nullptr;
    // The frames are drawn straight into the picture handed out.
    QImage Canvas;
    std::vector<uint8_t> Line;
    QList<QRgb> Table;
    int32_t Frame = 0;
    // These two come from the control extension that precedes a frame and hold for that frame
    // alone, so they are reset after each one. Last and LastDisposal keep what the next frame
    // needs to clear the room of the one before.
    int Disposal = DISPOSAL_UNSPECIFIED, Transparent = NO_TRANSPARENT_COLOR;
    GifImageDesc Last{};
    int LastDisposal = DISPOSAL_UNSPECIFIED;
    bool Have = false;
    for (;;) {
        GifRecordType Type = UNDEFINED_RECORD_TYPE;
        // After the wanted frame this is reached only when counting. A file that breaks off
        // directly behind that frame is then noted as truncated.
        if (DGifGetRecordType(G.Gif, &Type) == GIF_ERROR) {
            Truncated = Have && Frame == Index + 1;
            break;
        }
        if (Type == TERMINATE_RECORD_TYPE)
            break;
        if (Type == EXTENSION_RECORD_TYPE) {
            int Code = 0;
            GifByteType *Ext = nullptr;
            if (DGifGetExtension(G.Gif, &Code, &Ext) == GIF_ERROR)
                break;
            // Ext[0] is the length of the sub-block, and its data starts at Ext + 1.
            if (Code == GRAPHICS_EXT_FUNC_CODE && Ext && Ext[0] >= 4) {
                GraphicsControlBlock Gcb;
                if (DGifExtensionToGCB(Ext[0], Ext + 1, &Gcb) == GIF_OK) {
                    Disposal = Gcb.DisposalMode;
                    Transparent = Gcb.TransparentColor;
                }
            }
            // The remaining sub-blocks have to be read through to the null that ends them, or the
            // next record type would be taken from the middle of the extension.
            while (Ext) {
                if (DGifGetExtensionNext(G.Gif, &Ext) == GIF_ERROR) {
                    Ext = nullptr;
                    break;
                }
            }
            continue;
        }
        if (Type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(G.Gif) == GIF_ERROR)
            break;
        const GifImageDesc D = G.Gif->Image;
        if (Frame == 0 && FirstTable)
            *FirstTable = TableOf(D.ColorMap ? D.ColorMap : G.Gif->SColorMap);
        // Frames after the wanted one are only counted: their codes are skipped undecoded.
        if (Frame > Index || D.Width <= 0 || D.Height <= 0) {
            int Size = 0;
            GifByteType *Block = nullptr;
            bool Ok = DGifGetCode(G.Gif, &Size, &Block) != GIF_ERROR;
            while (Ok && Block)
                Ok = DGifGetCodeNext(G.Gif, &Block) != GIF_ERROR;
            // Counted before the check of Ok, so a frame whose data breaks off is still part of
            // Count.
            ++Frame;
            Disposal = DISPOSAL_UNSPECIFIED;
            Transparent = NO_TRANSPARENT_COLOR;
            if (!Ok || !Counting)
                break;
            continue;
        }
        // Made at the first frame that is drawn, so counting takes no picture memory.
        if (Canvas.isNull()) {
            ++GifDecodes;
            Canvas = QImage(W, H, QImage::Format_Indexed8);
            if (Canvas.isNull()) {
                Reason = QString::fromLatin1(TiffTextTooBig);
                return false;
            }
            Canvas.fill(uint(G.Gif->SBackGroundColor));
        }
        // What the frame before left: its room back to the background when it asked so.
        if (Have && LastDisposal == DISPOSE_BACKGROUND) {
            for (int Y = std::max(Last.Top, 0); Y < std::min(Last.Top + Last.Height, H); ++Y)
                std::memset(Canvas.scanLine(Y) + std::max(Last.Left, 0),
                            G.Gif->SBackGroundColor,
                            size_t(std::max(0, std::min(Last.Left + Last.Width, W) - std::max(Last.Left, 0))));
        }
        Line.resize(size_t(D.Width));
        // The columns inside the canvas. With W 100, Left 90 and Width 20 they are 90 to 99, and
        // the other 10 decoded pixels are dropped.
        const int X0 = std::max(D.Left, 0), X1 = std::min(D.Left + D.Width, W);
        bool Broken = false;
        for (const int R : RowOrder(D.Height, D.Interlace)) {
            // Decoded before the row is tested against the canvas: the codes are one continuous
            // stream, so a row outside still has to be read.
            if (DGifGetLine(G.Gif, Line.data(), D.Width) == GIF_ERROR) {
                Broken = true;
                break;
            }
            const int Y = D.Top + R;
            if (Y < 0 || Y >= H || X0 >= X1)
                continue;
            uint8_t *Dst = Canvas.scanLine(Y);
            const uint8_t *Src = Line.data() + (X0 - D.Left);
            if (Transparent == NO_TRANSPARENT_COLOR) {
                std::memcpy(Dst + X0, Src, size_t(X1 - X0));
            } else {
                for (int X = X0; X < X1; ++X, ++Src)
                    if (*Src != Transparent)
                        Dst[X] = *Src;
            }
        }
        Table = TableOf(D.ColorMap ? D.ColorMap : G.Gif->SColorMap);
        Have = true;
        Last = D;
        LastDisposal = Disposal;
        ++Frame;
        Disposal = DISPOSAL_UNSPECIFIED;
        Transparent = NO_TRANSPARENT_COLOR;
        if (Broken) {
            // Damage in the wanted frame still hands out the rows read so far. Damage in an
            // earlier one leaves Frame at or below Index, and the call fails below.
            Truncated = Frame == Index + 1;
            break;
        }
        if (Frame > Index && !Counting)
            break;
    }
    // Set before the failure test, because a call with Index -1 draws nothing and so ends in that
    // failure with its count already delivered.
    if (Count)
        *Count = Frame;
    if (!Have || Frame <= Index) {
        Reason = Invalid;
        return false;
    }
    if (Table.isEmpty())
        for (int I = 0; I < 256; ++I)
            Table << qRgb(I, I, I);
    // Indices beyond a short table show black.
    while (Table.size() < 256)
        Table << qRgb(0, 0, 0);
    Canvas.setColorTable(Table);
    Out = std::move(Canvas);
    return true;
}

int64_t ImgCnvrGifDecodes() { return GifDecodes; }

int32_t ImgCnvrGifCount(const QString &FileName)
{
    QImage Img;
    bool Truncated = false;
    QString Reason;
    int32_t Count = 0;
    // The result is false for Index -1 and is ignored. Count stays 0 when the file does not open
    // or its canvas is refused.
    ImgCnvrGifRead(FileName, -1, Img, Truncated, Reason, &Count);
    return Count;
}
