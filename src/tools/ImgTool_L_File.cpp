// Tools streams and tools files: the tools of an image written to and read
// from an open file at its position.
#include "tools/ImgTool_L.h"

#include "core/ByteStream_L.h"
#include "imagebuffer/ImgProp_L.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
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

// A text after the points: its count and units. The text is taken only when
// Wanted is negative (any length) or equals the count; it is passed over
// otherwise. False when the count is negative or beyond the end: the stream
// cannot be followed past it.
bool ReadText(TByteReader &R, int32_t Wanted, QString *Text)
{
    const int64_t At = R.Pos();
    int32_t N = 0;
    if (!R.ReadI32(N) || N < 0 || !R.Has(2 * int64_t(N)))
        return false;
    if (!Text || (Wanted >= 0 && N != Wanted))
        return R.Skip(2 * int64_t(N));
    R.Seek(At);
    return ToolReadWideStr(R, *Text);
}

// One entry as it stands in the stream.
struct TEntry {
    tToolImgFile Rec;
    TDynDoublePointArr Points;
    QString Tag, TxtParam, WideParam;
    bool HasTxtParam = false;
    bool Whole = true;   // every point was read
    bool Broken = false; // the stream cannot be followed past this entry
};

// Points and texts after a record; Keep false passes them over.
void ReadTail(TByteReader &R, bool WithTexts, bool Keep, TEntry &E)
{
    const int32_t N = E.Rec.NumPoint;
    if (N < 0) {
        E.Whole = false;
        E.Broken = true;
        return;
    }
    // Only the points the bytes hold are read; the rest are missing.
    const int64_t Have = std::min<int64_t>(N, R.Left() / 8);
    if (Keep) {
        thread_local std::vector<int32_t> XY;
        XY.resize(size_t(2 * Have));
        R.ReadI32Array(XY.data(), 2 * Have);
        E.Points.resize(size_t(Have));
        for (size_t K = 0; K < size_t(Have); ++K)
            E.Points[K] = TDoublePoint(XY[2 * K], XY[2 * K + 1]);
    } else {
        R.Skip(8 * Have);
    }
    if (Have < N) {
        E.Whole = false;
        E.Broken = true;
        return;
    }
    bool Ok = ReadText(R, E.Rec.TagLen, Keep ? &E.Tag : nullptr);
    if (Ok && WithTexts) {
        QString Txt;
        Ok = ReadText(R, -1, Keep ? &Txt : nullptr);
        // An empty text here keeps the record's cut one.
        if (Ok && !Txt.isEmpty()) {
            E.TxtParam = std::move(Txt);
            E.HasTxtParam = true;
        }
        Ok = Ok && ReadText(R, E.Rec.WideLen, Keep ? &E.WideParam : nullptr);
    }
    if (!Ok) {
        E.Whole = false;
        E.Broken = true;
    }
}

// The number of points a tool of this type keeps after reading; -1 any.
int32_t StreamPointCount(int32_t Type)
{
    switch (Type) {
    case ToolTypeFree: return 0;
    case ttCursor: case ttStripe: case ttCircle: return 1;
    case ttRectangle: case ttBlob: case ttColorGrid: case ttLegend: case ttWaterMark: return 2;
    case ttLine: case ttMarker: case ttDblCircle: case ttLineStripe: case ttSector: case ttEllipse:
    case ttGrid: return 3;
    case ttMetric: return 5;
    default: return -1;
    }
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

} // namespace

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
    tImg &Img = Buff->ImgArr[size_t(Index)];
    tToolImgArr &List = Img.OprHdrImg.ToolImgArr;
    tToolImgArr Old;
    bool Broken = false;
    if (!Add) {
        // No more entries than the file can hold: a list longer than the
        // stream would end in records no entry filled.
        const int64_t Declared = std::min<int64_t>(Count, ToolListMaxCount);
        Count = int32_t(std::min<int64_t>(Declared, R.Left() / ToolImgFileSize));
        Broken = Count < Declared; // the file ends before its records do
        // The image's tools stay aside until the stream proves whole.
        Old = std::move(List);
        List.clear();
        ImgToolListSetLength(Buff, Index, Count);
        Count = int32_t(List.size());
    }
    int32_t CurType = -1, CurGroup = 0;
    ImgToolGetCurrTypeGroup(Buff, Index, CurType, CurGroup);

    bool LastWhole = false;
    std::vector<bool> Taken(Add ? 0 : size_t(Count), false);
    for (int32_t I = 0; I < Count; ++I) {
        TEntry E;
        if (!ToolImgFileRead(R, E.Rec)) {
            Broken = true; // what follows is shorter than a record
            break;
        }
        const bool Listed = TypeListed(Types, E.Rec.TypeTool);
        int32_t Target = Add ? -1 : I;
        if (Listed && Add)
            Target = ImgToolCreate(Buff, Index, E.Rec.TypeTool, E.Rec.SubType);
        ReadTail(R, WithTexts, Listed && Target >= 0, E);
        if (Listed && Target >= 0) {
            TToolImgPtr &Slot = List[size_t(Target)];
            if (!Slot) {
                Slot = TToolImgPtr(std::make_unique<TToolImg>());
                ToolRecInit(*Slot);
            }
            TToolImg &T = *Slot;
            if (!Add) {
                // The list was just made of fresh records: no second init.
                T.ToolUID = ++Img.DataHdrImg.ToolsUID;
                Taken[size_t(I)] = true;
            }
            // The stream does not carry the segment count back.
            const int32_t Segments = T.NumSegments;
            ToolImgFileToTool(E.Rec, T);
            T.NumSegments = Segments;
            if (E.HasTxtParam)
                T.TxtParam = E.TxtParam;
            T.Tag = E.Tag;
            T.WideParam = E.WideParam;
            T.Visible = E.Rec.TypeTool == CurType ? -1 : 0;
            T.DblCoord = std::move(E.Points);
            const int32_t Fixed = StreamPointCount(T.TypeTool);
            if (Fixed >= 0)
                T.DblCoord.resize(size_t(Fixed), TDoublePoint{0, 0});
            ToolColorGridAttachRead(T, Add);
            LastWhole = E.Whole;
        }
        if (E.Broken) {
            Broken = true;
            break;
        }
    }
    if (!Add) {
        if (Broken) {
            ImgToolArrSetLength(List, 0);
            List = std::move(Old);
            In.Finish(false);
            return false;
        }
        ImgToolArrSetLength(Old, 0);
    }
    // Entries of the list that no stream entry filled are free slots.
    for (size_t I = 0; I < Taken.size(); ++I)
        if (!Taken[I] && List[I]) {
            ToolRecInit(*List[I]);
            List[I]->TypeTool = ToolTypeFree;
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
        TEntry E;
        if (Broken || !ToolImgFileRead(R, E.Rec)) {
            Rec.TypeTool = ToolTypeFree;
            continue;
        }
        Rec = E.Rec;
        ReadTail(R, WithTexts, false, E);
        if (E.Broken) {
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
