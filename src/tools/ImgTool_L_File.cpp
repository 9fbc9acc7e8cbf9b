// Tools streams and tools files: the tools of an image written to and read
// from an open file at its position.
#include "tools/ImgTool_L.h"

#include "core/ByteStream_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t SignatureLen = 10;
constexpr int64_t CountFieldPos = 4 + SignatureLen + 4;

// The bytes from the device's position to its end, read at once: the stream
// is then followed in memory, and the device is put where reading ended.
struct TStreamBytes {
    QIODevice &File;
    const int64_t Start;
    const QByteArray Bytes;
    TByteReader R;
    explicit TStreamBytes(QIODevice &F)
        : File(F), Start(F.pos()), Bytes(F.read(std::max<int64_t>(F.size() - F.pos(), 0))), R(Bytes)
    {
    }
    void Finish(bool Ok) { File.seek(Ok ? Start + R.Pos() : Start); }
};

// The signature, size and count. WithTexts: the entries carry TxtParam and
// WideParam after Tag. A negative count is a broken header.
bool ReadHeader(TByteReader &R, bool &WithTexts, int32_t &Count)
{
    int32_t Len = 0, Size = 0;
    if (!R.ReadI32(Len) || Len != SignatureLen)
        return false;
    QByteArray Sig;
    if (!R.ReadBlock(Sig, SignatureLen))
        return false;
    if (Sig == "TOOLIMG003" || Sig == "TOOLIMG002")
        WithTexts = true;
    else if (Sig == "TOOLIMG000")
        WithTexts = false;
    else
        return false;
    return R.ReadI32(Size) && R.ReadI32(Count) && Count >= 0;
}

// Follows a text after the points, into Into when one is given and the text
// is taken: when Wanted (the length its record gives) is negative or equals
// its count, and, with EmptyKeeps, only when it has units. False when its
// count is negative or beyond the end: the stream cannot be followed past it.
bool FollowText(TByteReader &R, int32_t Wanted, QString *Into, bool EmptyKeeps = false)
{
    const int64_t At = R.Pos();
    int32_t N = 0;
    if (!R.ReadI32(N) || N < 0 || !R.Has(2 * int64_t(N)))
        return false;
    if (Into && (Wanted < 0 || N == Wanted) && !(EmptyKeeps && N == 0)) {
        R.Seek(At);
        return ToolReadWideStr(R, *Into);
    }
    return R.Skip(2 * int64_t(N));
}

// Follows N points, into Into (in the storage it has) when one is given. Only
// the points the bytes hold are read; false when some are missing.
bool FollowPoints(TByteReader &R, int32_t N, TDynDoublePointArr *Into)
{
    const int64_t Have = N < 0 ? 0 : std::min<int64_t>(N, R.Left() / 8);
    if (!Into)
        return R.Skip(8 * Have) && Have == N;
    Into->resize(size_t(Have));
    // Converted where they lie in the stream.
    const uint8_t *XY = R.TakeInPlace(8 * Have);
    TDoublePoint *Dst = Into->data();
    for (int64_t K = 0; K < Have; ++K) {
        int32_t V[2];
        std::memcpy(V, XY + 8 * K, sizeof(V));
        Dst[K] = TDoublePoint(V[0], V[1]);
    }
    return Have == N;
}

// Follows the points and texts after a record. With Into, the points there
// are and the texts taken go into that tool: Tag and WideParam stay empty
// unless taken, TxtParam keeps the record's cut text when the stream's is
// empty. False: the stream cannot be followed past this entry.
bool FollowTail(TByteReader &R, bool WithTexts, const tToolImgFileTail &Tail, TToolImg *Into)
{
    if (Into) {
        Into->Tag.truncate(0);
        Into->WideParam.truncate(0);
    }
    if (!FollowPoints(R, Tail.NumPoint, Into ? &Into->DblCoord : nullptr) ||
        !FollowText(R, Tail.TagLen, Into ? &Into->Tag : nullptr))
        return false;
    return !WithTexts || (FollowText(R, -1, Into ? &Into->TxtParam : nullptr, true) &&
                          FollowText(R, Tail.WideLen, Into ? &Into->WideParam : nullptr));
}

tToolImgFileTail TailOf(const tToolImgFile &Rec) { return {Rec.NumPoint, Rec.TagLen, Rec.WideLen}; }

// Follows Count entries from R's position without decoding them (R is a
// copy): true when every one is whole. Only the counts are read, not the
// records' other fields, points or texts.
bool EntriesWhole(TByteReader R, bool WithTexts, int32_t Count)
{
    tToolImgFileTail Tail;
    for (int32_t I = 0; I < Count; ++I)
        if (!ToolImgFileReadTail(R, Tail) || !FollowTail(R, WithTexts, Tail, nullptr))
            return false;
    return true;
}

// A tool of the list being replaced made fresh, as ToolRecInit makes it, but
// with the storage of its points and texts kept: the entry that refills the
// tool sets them all.
void RecycleTool(TToolImg &T)
{
    TDynDoublePointArr Points = std::move(T.DblCoord);
    QString Tag = std::move(T.Tag), Wide = std::move(T.WideParam), Txt = std::move(T.TxtParam),
            Font = std::move(T.FontName);
    ToolRecInit(T);
    T.DblCoord = std::move(Points);
    T.Tag = std::move(Tag);
    T.WideParam = std::move(Wide);
    T.TxtParam = std::move(Txt);
    T.FontName = std::move(Font);
}

bool TypeListed(std::span<const int32_t> Types, int32_t Type)
{
    return Types.empty() || std::find(Types.begin(), Types.end(), Type) != Types.end();
}

// A point rounded to whole pixels (halves to even), kept within the int32 range.
int32_t PixelOf(double V)
{
    if (!(V == V))
        return 0;
    const double R = std::nearbyint(V);
    return int32_t(std::clamp(R, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

void WriteEntry(TByteWriter &W, const TToolImg &T)
{
    ToolImgFileWrite(W, ToolImgFileFromTool(T));
    for (const TDoublePoint &P : T.DblCoord) {
        W.WriteI32(PixelOf(P.X));
        W.WriteI32(PixelOf(P.Y));
    }
    ToolWriteWideStr(W, T.Tag);
    ToolWriteWideStr(W, T.TxtParam);
    ToolWriteWideStr(W, T.WideParam);
}

void WriteHeader(TByteWriter &W, int32_t Count)
{
    W.WriteI32(SignatureLen);
    W.WriteBytes(ToolsFileSignature, SignatureLen);
    W.WriteI32(0);
    W.WriteI32(Count);
}

// Patches the size and count fields and writes the stream at the device's
// position; on a failed write the position goes back to the start.
bool WriteStream(QIODevice &File, QByteArray &Bytes, int32_t Count)
{
    const int64_t Size = Bytes.size() - CountFieldPos;
    if (Size > std::numeric_limits<int32_t>::max())
        return false;
    qToLittleEndian<int32_t>(int32_t(Size), Bytes.data() + CountFieldPos - 4);
    qToLittleEndian<int32_t>(Count, Bytes.data() + CountFieldPos);
    const int64_t Start = File.pos();
    if (File.write(Bytes) != Bytes.size()) {
        File.seek(Start);
        return false;
    }
    return true;
}

bool ImageValid(PImgBuffer Buff, int32_t Index) { return Buff && ImgIndexValid(Buff, Index); }

bool ClampReadValue(double &V)
{
    const double C = V == V ? std::clamp(V, -ToolReadValueMax, ToolReadValueMax) : 0.0;
    if (C == V)
        return false;
    V = C;
    return true;
}

} // namespace

bool ToolClampReadValues(TToolImg &Tool)
{
    bool Changed = false;
    for (TDoublePoint &P : Tool.DblCoord) {
        Changed |= ClampReadValue(P.X);
        Changed |= ClampReadValue(P.Y);
    }
    for (double &V : Tool.Params)
        Changed |= ClampReadValue(V);
    Changed |= ClampReadValue(Tool.RotAngle);
    return Changed;
}

int32_t ImgToolFixedPointCount(int32_t Type)
{
    if (Type == ToolTypeFree)
        return 0;
    const TToolKind *K = ToolKindFind(Type);
    return K ? K->StoredPoints : -1;
}

void ToolFitReadPoints(TToolImg &Tool)
{
    const int32_t Fixed = ImgToolFixedPointCount(Tool.TypeTool);
    if (Fixed >= 0)
        Tool.DblCoord.resize(size_t(Fixed), TDoublePoint{0, 0});
}

bool ImgToolCountVisible(PImgBuffer Buff, int32_t Index, int32_t &Count)
{
    Count = 0;
    if (!ImageValid(Buff, Index))
        return false;
    for (const TToolImgPtr &E : Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr)
        if (E && E->TypeTool != ToolTypeFree && E->Visible)
            ++Count;
    return true;
}

bool ImgToolWriteFile(PImgBuffer Buff, int32_t Index, std::span<const int32_t> Types, QIODevice &File,
                      int32_t &Written)
{
    Written = 0;
    int32_t Visible = 0;
    if (!ImgToolCountVisible(Buff, Index, Visible) || Visible == 0)
        return false;
    QByteArray Bytes;
    // Records and points sized up front: appends then never move the stream.
    int64_t Guess = 64;
    for (const TToolImgPtr &E : Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr)
        if (E && E->TypeTool != ToolTypeFree && E->Visible)
            Guess += ToolImgFileSize + 12 + 8 * int64_t(E->DblCoord.size()) + 2 * E->Tag.size();
    Bytes.reserve(qsizetype(std::min<int64_t>(Guess, std::numeric_limits<int32_t>::max())));
    TByteWriter W(Bytes);
    WriteHeader(W, Visible);
    int32_t N = 0;
    for (const TToolImgPtr &E : Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr) {
        if (!E || E->TypeTool == ToolTypeFree || !E->Visible || !TypeListed(Types, E->TypeTool))
            continue;
        WriteEntry(W, *E);
        ++N;
    }
    if (!WriteStream(File, Bytes, N))
        return false;
    Written = N;
    return N == Visible;
}

bool ImgToolWriteOne(PImgBuffer Buff, int32_t Index, int32_t Tool, QIODevice &File)
{
    if (Tool < 0 || !ImgToolIsValid(Buff, Index, Tool))
        return false;
    QByteArray Bytes;
    TByteWriter W(Bytes);
    WriteHeader(W, 1);
    WriteEntry(W, *ImgToolGet(Buff, Index, Tool));
    return WriteStream(File, Bytes, 1);
}

bool ImgToolReadFile(PImgBuffer Buff, int32_t Index, std::span<const int32_t> Types, bool Add,
                     QIODevice &File)
{
    if (!ImageValid(Buff, Index))
        return false;
    TStreamBytes In(File);
    TByteReader &R = In.R;
    bool WithTexts = false;
    int32_t Count = 0;
    if (!ReadHeader(R, WithTexts, Count)) {
        In.Finish(false);
        return false;
    }
    if (!Add) {
        // No more entries than the file can hold: a list longer than the
        // stream would end in records no entry filled.
        const int64_t Declared = std::min<int64_t>(Count, ToolListMaxCount);
        Count = int32_t(std::min<int64_t>(Declared, R.Left() / ToolImgFileSize));
        // The stream is followed to its end before any tool changes, so a
        // replace-read of a broken stream leaves the image's tools as they were.
        if (Count < Declared || !EntriesWhole(R, WithTexts, Count)) {
            In.Finish(false);
            return false;
        }
    }

    tImg &Img = Buff->ImgArr[size_t(Index)];
    tToolImgArr &List = Img.OprHdrImg.ToolImgArr;
    // Replacing keeps the records the list has: they are made fresh below,
    // which costs less than freeing them and allocating new ones.
    const size_t Kept = Add ? 0 : std::min(List.size(), size_t(Count));
    if (!Add)
        ImgToolListSetLength(Buff, Index, Count);
    int32_t CurType = -1, CurGroup = 0;
    ImgToolGetCurrTypeGroup(Buff, Index, CurType, CurGroup);

    // One record read into over and over: its texts keep their storage.
    tToolImgFile Rec;
    bool LastWhole = false;
    for (int32_t I = 0; I < Count; ++I) {
        if (!ToolImgFileRead(R, Rec))
            break; // what follows is shorter than a record
        const bool Listed = TypeListed(Types, Rec.TypeTool);
        int32_t Target = I;
        if (Add)
            Target = Listed ? ImgToolCreate(Buff, Index, Rec.TypeTool, Rec.SubType) : -1;
        if (Target < 0) {
            if (!FollowTail(R, WithTexts, TailOf(Rec), nullptr))
                break;
            continue;
        }
        TToolImgPtr &Slot = List[size_t(Target)];
        if (!Slot) {
            Slot = TToolImgPtr(std::make_unique<TToolImg>());
            ToolRecInit(*Slot);
        } else if (size_t(I) < Kept) {
            if (Listed)
                RecycleTool(*Slot);
            else
                ToolRecInit(*Slot);
        }
        if (!Listed) {
            // Replacing: an entry of a type not asked for leaves a free slot.
            Slot->TypeTool = ToolTypeFree;
            FollowTail(R, WithTexts, TailOf(Rec), nullptr);
            continue;
        }
        TToolImg &T = *Slot;
        if (!Add)
            T.ToolUID = ++Img.DataHdrImg.ToolsUID;
        // The stream does not carry the segment count back.
        const int32_t Segments = T.NumSegments;
        ToolImgFileToTool(Rec, T);
        T.NumSegments = Segments;
        LastWhole = FollowTail(R, WithTexts, TailOf(Rec), &T);
        T.Visible = Rec.TypeTool == CurType ? -1 : 0;
        ToolFitReadPoints(T);
        ToolClampReadValues(T);
        ToolColorGridAttachRead(T, Add);
        if (!LastWhole)
            break;
    }
    In.Finish(LastWhole);
    return LastWhole;
}

bool ToolsFileReadRecords(const QString &FileName, tToolsImgFile &Records)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    Records.clear();
    const QByteArray Bytes = F.readAll();
    TByteReader R(Bytes);
    bool WithTexts = false;
    int32_t Count = 0;
    if (!ReadHeader(R, WithTexts, Count))
        return false;
    bool Result = Count <= ToolsFileMaxRecords;
    Records.resize(size_t(std::min(Count, ToolsFileMaxRecords + 1)));
    bool Broken = false;
    for (tToolImgFile &Rec : Records) {
        if (Broken || !ToolImgFileRead(R, Rec)) {
            Rec.TypeTool = ToolTypeFree;
            continue;
        }
        if (!FollowTail(R, WithTexts, TailOf(Rec), nullptr)) {
            Result = false;
            Broken = true;
        }
    }
    return Result;
}

bool ToolsFileTypeHistogram(const tToolsImgFile &Records, std::vector<TToolTypeCount> &Pairs)
{
    for (const tToolImgFile &Rec : Records) {
        auto It = std::find_if(Pairs.begin(), Pairs.end(), [&](const TPoint &P) { return P.X == Rec.TypeTool; });
        if (It != Pairs.end())
            ++It->Y;
        else
            Pairs.push_back({Rec.TypeTool, 1});
    }
    return !Pairs.empty();
}

bool ImgToolCountTypes(const tToolsImgFile &Records, std::vector<TToolTypeCount> &Pairs)
{
    Pairs.clear();
    return ToolsFileTypeHistogram(Records, Pairs);
}
