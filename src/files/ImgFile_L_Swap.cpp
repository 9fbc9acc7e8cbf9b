// Side files beside swapped pixel arrays, and the restore of the current
// buffer's images from them after the program ended abnormally.
#include "files/ImgFile_L.h"

#include "core/Array_H.h"
#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Format_L.h"
#include "core/Service_L.h"
#include "core/Type_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"
#include "services/WaitMsg_L.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include <type_traits>

namespace {

// These numbers are the file format: each marks the value that follows it. A new tag needs both a
// write in ImgSwapInfoBytes and a case in ImgSwapInfoParse, because the parser stops at a tag it
// does not know and loses all fields behind it.
enum : uint32_t {
    SwTagWidth = 256,
    SwTagHeight = 257,
    SwTagMicroscope = 271,
    SwTagCamera = 272,
    SwTagSoftware = 305,
    SwTagItemType = 32996,
    SwTagExposure = 40010,
    SwTagVoltage = 40012,
    SwTagEnergy = 40013,
    SwTagNumBits = 40019,
    SwTagMetricX = 40022,
    SwTagMetricY = 40046,
    SwTagMagnName = 40058,
    SwTagFirmware = 40215,
};

// The length counts bytes, not characters, and no terminator is written: "abc" gives the tag, the
// number 6 and three 16-bit units.
void WriteWide(TByteWriter &W, uint32_t Tag, const QString &S)
{
    W.WriteU32(Tag);
    W.WriteI32(int32_t(S.size() * 2));
    for (const QChar C : S)
        W.WriteU16(C.unicode());
}

// Same layout as WriteWide, but the bytes go out as they are, one per character, so here the
// length equals the size of S.
void WriteAnsi(TByteWriter &W, uint32_t Tag, const QByteArray &S)
{
    W.WriteU32(Tag);
    W.WriteI32(int32_t(S.size()));
    W.WriteBytes(S);
}

// A value cut short leaves the field as it was.
template <class T> bool ReadInto(TByteReader &R, T &Field)
{
    // Read into a local first, so that a failed read cannot leave half a value in the header. A
    // field that is not float is read as a 32-bit integer, which its type has to match.
    T V{};
    bool Ok = false;
    if constexpr (std::is_same_v<T, float>)
        Ok = R.ReadF32(V);
    else
        Ok = R.ReadI32(V);
    if (Ok)
        Field = V;
    return Ok;
}

// The address is only compared with the list of live buffers and not followed, so a buffer that is
// already gone is recognised without touching its memory.
bool BuffIsLive(PImgBuffer Buff)
{
    return Buff && std::find(ImgBuffAll.begin(), ImgBuffAll.end(), Buff) != ImgBuffAll.end();
}

// The slot holding pixel array Handle; Hint first, since it is right unless
// images changed places.
int32_t SlotOfArray(PImgBuffer Buff, intptr_t Hint, int32_t Handle)
{
    const int32_t N = ImgListCount(Buff);
    if (Hint >= 0 && Hint < N && Buff->ImgArr[size_t(Hint)].hImgZ == Handle)
        return int32_t(Hint);
    // The hint failed, so each slot is searched for the handle. -1 means that no image of this
    // buffer holds the array any more.
    for (int32_t I = 0; I < N; ++I)
        if (Buff->ImgArr[size_t(I)].hImgZ == Handle)
            return I;
    return -1;
}

// Gives local time, so the Since values compared with it have to be local time as well.
TDateTime LastWriteTime(const QFileInfo &Info)
{
    return PlatDateTimeFromQt(Info.lastModified().toLocalTime());
}

// The side files of buffer BuffName in the swap folder, by image index.
std::map<int32_t, QFileInfo> SideFilesOf(const QString &BuffName)
{
    // The map orders the files by index, and the restore relies on that. When two names give the
    // same index, as five and six digits for image 3 can, emplace keeps the first one listed.
    std::map<int32_t, QFileInfo> R;
    if (ArrSwapFolder.isEmpty() || BuffName.isEmpty())
        return R;
    const QDir D(ArrSwapFolder);
    const QFileInfoList List =
        D.entryInfoList({QStringLiteral("*") + QLatin1String(ImgSwapInfoExt)}, QDir::Files | QDir::Hidden,
                        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &F : List) {
        // The folder may hold side files of other buffers; the name decides which belong to this
        // one, and -1 drops the rest.
        const int32_t I = ImgSwapInfoIndexOf(F.fileName(), BuffName);
        if (I >= 0)
            R.emplace(I, F);
    }
    return R;
}

// The swap file holds a RAWVO header of exactly these sizes and type and
// all of their data: nothing else may be taken as the image's pixels.
bool SwapFileFits(const QString &Path, const TDataHdrImg &Hdr)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than the header gives fewer bytes and is refused before any field is looked
    // at.
    const QByteArray Head = F.read(ArrSwapHeaderSize);
    if (Head.size() != ArrSwapHeaderSize || std::memcmp(Head.constData(), ArrSwapSignature, 8) != 0)
        return false;
    const auto *P = reinterpret_cast<const uchar *>(Head.constData());
    // Width, height and item type stand at bytes 8, 12 and 16, right after the signature, in
    // little-endian order. A swap file left over from an image of another size or type fails here.
    if (qFromLittleEndian<qint32>(P + 8) != Hdr.Xsize || qFromLittleEndian<qint32>(P + 12) != Hdr.Ysize ||
        qFromLittleEndian<qint32>(P + 16) != Hdr.DataFlags)
        return false;
    const int64_t Item = TypeGetSize(Hdr.DataFlags);
    // The product is formed in 64 bits because it can pass the 32-bit range: 40000 x 30000 items
    // of 2 bytes are 2400000000 bytes, above the limit of 2147483647. A longer file is accepted, a
    // shorter one is not.
    const int64_t Need = int64_t(Hdr.Xsize) * Hdr.Ysize * Item + ArrSwapHeaderSize;
    return F.size() >= Need;
}

// What a side file must describe before it is restored.
bool SideHeaderUsable(const TDataHdrImg &Hdr)
{
    // The type code is checked before its size is asked for, since the value comes straight from a
    // file.
    if (Hdr.Xsize < 1 || Hdr.Ysize < 1 || Hdr.DataFlags == itRaw || !TypeIsValidCode(Hdr.DataFlags))
        return false;
    try {
        // Called only for its exception, which here means that the sizes are refused; the result
        // is not needed.
        ArrCheckedSize(Hdr.Xsize, Hdr.Ysize, 1, TypeGetSize(Hdr.DataFlags));
    } catch (...) {
        return false;
    }
    return TypeGetSize(Hdr.DataFlags) > 0;
}

// Gives image Index the sizes and type of the side file and the swap file's
// data. False when the image could not take them.
bool ImgRestoreOne(PImgBuffer Buff, int32_t Index, TDataHdrImg &Hdr, TDateTime FileTime)
{
    // The slot gets its size and type first, then its array is tied to the existing swap file, and
    // last a write session loads the pixels. Each step needs the one before, and the first that
    // fails ends the restore of this image.
    if (!ImgSetSize(Buff, Index, Hdr.Xsize, Hdr.Ysize, Hdr.DataFlags))
        return false;
    // Read after ImgSetSize, so that it names the array the slot holds now.
    const int32_t h = Buff->ImgArr[size_t(Index)].hImgZ;
    ArrSetCanBeSwapped(h, true);
    // Must be set before ArrSwapOpenFile and must match the name the file was written under. Index
    // 3 of buffer "Buf" gives "Buf_00003", the form ImgSwapInfoIndexOf takes apart.
    ArrSetSwapFileName(h, Format("%s_%.5d", Buff->NameBuff, Index));
    ArrSetTags(h, reinterpret_cast<uintptr_t>(Buff), Index);
    if (!ArrReshape(h, Hdr.Xsize, Hdr.Ysize, 1, Hdr.DataFlags) || !ArrSwapOpenFile(h))
        return false;
    // The data are the swap file's: a write session brings them in.
    TArrSession Session(h, ArrSessionWrite);
    if (!Session.Opened())
        return false;
    ArrSetEmpty(h, false);
    // The side file has no tag for a date, so the time it was last written stands in as the
    // image's date.
    Hdr.DateTime = FileTime;
    ImgSetSwapInfoHeader(Buff, Index, Hdr);
    // Statistics from before belong to the old pixels, so they are marked as not defined.
    ImgSetStatDefined(Buff, Index, false);
    EvtPostBuf(Buff, EvtBufImgResized, Index);
    EvtPostBuf(Buff, EvtBufImgDataChanged, Index);
    return Session.Close();
}

} // namespace

// Writes the signature and then pairs of tag and value. Type and sizes are asked from the array
// and the image, not taken from the stored header. The parser goes by tags, so the order of the
// pairs does not matter to it. Index is not checked here and must name an existing slot.
QByteArray ImgSwapInfoBytes(PImgBuffer Buff, int32_t Index)
{
    QByteArray Out;
    TByteWriter W(Out);
    W.WriteBytes(ImgSwapInfoSignature, 8);
    const tImg &S = Buff->ImgArr[size_t(Index)];
    const TDataHdrImg &D = S.DataHdrImg;
    W.WriteU32(SwTagWidth);
    W.WriteI32(ImgUpdateWidth(Buff, Index));
    W.WriteU32(SwTagHeight);
    W.WriteI32(ImgUpdateHeight(Buff, Index));
    W.WriteU32(SwTagItemType);
    W.WriteI32(ArrGetItemType(S.hImgZ));
    W.WriteU32(SwTagExposure);
    W.WriteI32(D.DataExposure);
    W.WriteU32(SwTagVoltage);
    W.WriteI32(D.EMSHightVoltage);
    W.WriteU32(SwTagEnergy);
    W.WriteF32(D.EMSEnergy);
    W.WriteU32(SwTagMetricX);
    W.WriteF32(D.MetricCoeffX);
    W.WriteU32(SwTagMetricY);
    W.WriteF32(D.MetricCoeffY);
    W.WriteU32(SwTagNumBits);
    W.WriteI32(D.NumBits);
    WriteWide(W, SwTagMicroscope, D.MicroscopeType);
    WriteAnsi(W, SwTagCamera, D.CameraType);
    WriteAnsi(W, SwTagFirmware, D.Firmware);
    WriteAnsi(W, SwTagSoftware, D.SoftwareName);
    WriteWide(W, SwTagMagnName, D.MagnName);
    return Out;
}

// Finds the image that owns the array and hands its header bytes to ArrWriteInfoFile. It quietly
// does nothing when the buffer is gone or none of its slots holds the array.
void ImgFileWriteSwapInfo(int32_t Handle, uintptr_t Buffer, intptr_t Index)
{
    auto *Buff = reinterpret_cast<PImgBuffer>(Buffer);
    if (!BuffIsLive(Buff))
        return;
    const int32_t I = SlotOfArray(Buff, Index, Handle);
    if (I < 0)
        return;
    const QByteArray Bytes = ImgSwapInfoBytes(Buff, I);
    ArrWriteInfoFile(Handle, Bytes.constData(), int32_t(Bytes.size()));
}

// True needs at least one value read and none cut short; the signature alone gives false. Fields
// without a tag in the file keep what the caller put there, so D has to be initialised first.
// After false, D may already hold some of the values.
bool ImgSwapInfoParse(const QByteArray &Bytes, TDataHdrImg &D)
{
    if (Bytes.size() < 8 || std::memcmp(Bytes.constData(), ImgSwapInfoSignature, 8) != 0)
        return false;
    TByteReader R(Bytes);
    R.Skip(8);
    bool Result = false;
    while (R.Left() > 0) {
        uint32_t Tag = 0;
        if (!R.ReadU32(Tag))
            return false;
        bool Ok = true;
        switch (Tag) {
        case SwTagWidth: Ok = ReadInto(R, D.Xsize); break;
        case SwTagHeight: Ok = ReadInto(R, D.Ysize); break;
        case SwTagItemType: Ok = ReadInto(R, D.DataFlags); break;
        case SwTagExposure: Ok = ReadInto(R, D.DataExposure); break;
        case SwTagVoltage: Ok = ReadInto(R, D.EMSHightVoltage); break;
        case SwTagEnergy: Ok = ReadInto(R, D.EMSEnergy); break;
        case SwTagMetricX: Ok = ReadInto(R, D.MetricCoeffX); break;
        case SwTagMetricY: Ok = ReadInto(R, D.MetricCoeffY); break;
        case SwTagNumBits: Ok = ReadInto(R, D.NumBits); break;
        case SwTagMicroscope:
        case SwTagMagnName: {
            int32_t C = 0;
            QByteArray Raw;
            // The length comes from the file, so a negative one is refused before it reaches
            // ReadBlock. A length of 0 is valid and leaves the field as it was.
            Ok = R.ReadI32(C) && C >= 0 && R.ReadBlock(Raw, C);
            if (Ok && C > 0) {
                // An odd length loses its last byte: 7 bytes make 3 characters.
                QString S(C / 2, Qt::Uninitialized);
                for (int32_t k = 0; k < C / 2; ++k)
                    S[k] = QChar(qFromLittleEndian<quint16>(Raw.constData() + 2 * k));
                (Tag == SwTagMicroscope ? D.MicroscopeType : D.MagnName) = S;
            }
            break;
        }
        case SwTagCamera:
        case SwTagFirmware:
        case SwTagSoftware: {
            int32_t C = 0;
            QByteArray Raw;
            Ok = R.ReadI32(C) && C >= 0 && R.ReadBlock(Raw, C);
            if (Ok && C > 0)
                (Tag == SwTagCamera ? D.CameraType : Tag == SwTagFirmware ? D.Firmware : D.SoftwareName) = Raw;
            break;
        }
        default:
            // The length of an unknown value is not known: what follows
            // cannot be read safely.
            return Result;
        }
        // A known value that is cut short makes the whole file count as unreadable, even if the
        // fields before it were complete.
        if (!Ok)
            return false;
        Result = true;
    }
    return Result;
}

bool ImgFileReadSwapInfo(const QString &FileName, TDataHdrImg &DataHdr)
{
    QFile F(FileName);
    // The size is checked before readAll, so an oversized file is not loaded into memory.
    if (!F.open(QIODevice::ReadOnly) || F.size() > ImgSwapInfoMaxSize)
        return false;
    return ImgSwapInfoParse(F.readAll(), DataHdr);
}

// The item type is not copied, as ImgSetSize has already given it to the image. MicroscopeInfo,
// CamLenName and the calibration offsets have no tag in a side file, so after a restore they hold
// what ImgDataHdrInit set.
void ImgSetSwapInfoHeader(PImgBuffer Buff, int32_t Index, const TDataHdrImg &Src)
{
    TDataHdrImg &D = Buff->ImgArr[size_t(Index)].DataHdrImg;
    D.DateTime = Src.DateTime;
    D.Xsize = Src.Xsize;
    D.Ysize = Src.Ysize;
    D.NumBits = Src.NumBits;
    D.DataExposure = Src.DataExposure;
    D.MetricCoeffX = Src.MetricCoeffX;
    D.MetricCoeffY = Src.MetricCoeffY;
    D.EMSHightVoltage = Src.EMSHightVoltage;
    D.EMSEnergy = Src.EMSEnergy;
    D.CameraType = Src.CameraType;
    D.Firmware = Src.Firmware;
    D.MicroscopeType = Src.MicroscopeType;
    D.MicroscopeInfo = Src.MicroscopeInfo;
    D.SoftwareName = Src.SoftwareName;
    D.MagnName = Src.MagnName;
    D.CamLenName = Src.CamLenName;
    D.dCalibrOffsetX = Src.dCalibrOffsetX;
    D.dCalibrOffsetY = Src.dCalibrOffsetY;
}

// Accepts the buffer name, an underscore, 5 to 9 digits and the two extensions, and returns the
// number or -1. For buffer "A" a file of buffer "A_1" leaves "1_00002" as its digits, and the
// underscore in it makes the name fail.
int32_t ImgSwapInfoIndexOf(const QString &FileName, const QString &BuffName)
{
    const QString Tail = QLatin1String(ArrSwapExt) + QLatin1String(ImgSwapInfoExt);
    const qsizetype Head = BuffName.size() + 1;
    if (BuffName.isEmpty() || FileName.size() < Head + 5 + Tail.size() ||
        !FileName.startsWith(BuffName + QLatin1Char('_'), Qt::CaseInsensitive) ||
        !FileName.endsWith(Tail, Qt::CaseInsensitive))
        return -1;
    const QString Digits = FileName.mid(Head, FileName.size() - Head - Tail.size());
    // Five is the least that the "%.5d" of the swap name produces. Nine is the most that fits for
    // certain, since 999999999 is below the 32-bit limit and toInt cannot overflow.
    if (Digits.size() < 5 || Digits.size() > 9)
        return -1;
    for (const QChar C : Digits)
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return -1;
    return Digits.toInt();
}

// Looks only at dates and at whether the swap file exists. The contents are not opened, so true
// means there is something to try, while ImgFileRestoreBuffer may still turn it down.
bool ImgFileHasRestoreData(TDateTime Since)
{
    if (!ActImgBuff)
        return false;
    for (const auto &[I, F] : SideFilesOf(ActImgBuff->NameBuff)) {
        // The side file's name is the swap file's name plus one more extension, so cutting that
        // off gives the path of the pixels.
        const QString Swap = F.absoluteFilePath().chopped(int(std::strlen(ImgSwapInfoExt)));
        if (LastWriteTime(F) >= Since && QFileInfo(Swap).isFile())
            return true;
    }
    return false;
}

// Works in two passes: the first reads the side files and finds the size needed, the second fills
// the images. The buffer is therefore grown once, before any pixels are loaded.
bool ImgFileRestoreBuffer(TDateTime Since)
{
    PImgBuffer Buff = ActImgBuff;
    if (!Buff)
        return false;
    const auto HourGlass = MouseHourGlass();
    const std::map<int32_t, QFileInfo> Files = SideFilesOf(Buff->NameBuff);
    if (Files.empty())
        return false;
    // The wait panel and the progress window go on every path.
    struct TWindowsGuard {
        // A destructor, so that early returns and exceptions close both windows too.
        ~TWindowsGuard()
        {
            PrgrsHide();
            HideWaitMsg();
        }
    } const Windows;
    // Only what can be restored counts: a side file from before the session,
    // one that cannot be read or one whose swap file lacks its data neither
    // grows the buffer nor leaves an empty image behind.
    struct TRestoreItem {
        int32_t Index;
        QFileInfo Info;
        TDataHdrImg Hdr;
        bool Fits;
    };
    std::vector<TRestoreItem> Items;
    int32_t Needed = 0;
    for (const auto &[Index, Info] : Files) {
        if (LastWriteTime(Info) < Since)
            continue;
        TDataHdrImg Hdr;
        // The parser leaves fields without a tag untouched, so the header needs its defaults
        // before the read.
        ImgDataHdrInit(Hdr);
        if (!ImgFileReadSwapInfo(Info.absoluteFilePath(), Hdr) || !SideHeaderUsable(Hdr))
            continue;
        const bool Fits = SwapFileFits(Info.absoluteFilePath().chopped(int(std::strlen(ImgSwapInfoExt))), Hdr);
        // An item without usable pixels stays in the list but does not raise the size needed.
        if (Fits)
            Needed = std::max(Needed, Index + 1);
        Items.push_back({Index, Info, Hdr, Fits});
    }
    const int32_t Count = int32_t(Items.size());
    // Sized by the largest index: image 3 of images 0 and 3 needs 4 slots.
    if (ImgListCount(Buff) < Needed) {
        if (Count > 500) {
            ShowWaitMsg(LngTranslate(QStringLiteral("<$Prepare for restore images...$>")));
            SvcProcessMessages();
        }
        // Reached only when slots are lacking, so the buffer grows and never shrinks here. The 128
        // x 128 size is provisional: ImgRestoreOne gives each restored image its own.
        if (!ImgBuffSetSize(Buff, Needed, 128, 128, false, false)) {
            HideWaitMsg();
            MsgError({LngTranslate(QStringLiteral("<$Can not resize image buffer$>"))});
            return false;
        }
    }
    HideWaitMsg();
    const bool Progress = Count > 9;
    if (Progress)
        PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Restore images$>")), false, nullptr, false);

    bool Result = false;
    int32_t Last = -1;
    int32_t k = -1;
    for (TRestoreItem &It : Items) {
        ++k;
        if (Progress)
            PrgrsUpdate(k + 1, Count, false);
        // Possible for an item whose swap file did not fit: with 4 slots and such an item at index
        // 7, there is no slot for it.
        if (It.Index >= ImgListCount(Buff))
            continue;
        // Items are in ascending order of index, so this ends as the highest slot seen, which is
        // made active below.
        Last = It.Index;
        Result = true;
        if (!It.Fits)
            continue;
        try {
            ImgRestoreOne(Buff, It.Index, It.Hdr, LastWriteTime(It.Info));
        } catch (...) {
            // The image stays as it is; the others are still restored.
        }
    }
    ImgBuffActivate(Buff, std::max(Last, 0), 0);
    return Result;
}

// Runs the restore with the buffer's image and tool events held back, because ImgRestoreOne posts
// two for each image. One resize event for the active image follows at the end instead.
bool ImgFileRestoreImages(TDateTime Since)
{
    PImgBuffer Buff = ActImgBuff;
    if (!Buff)
        return false;
    EvtSetExcludeFilter(Buff->BufferServerID, {EvtBufImgResized, EvtBufToolsChanged, EvtBufImgDataChanged});
    bool Result = false;
    try {
        Result = ImgFileRestoreBuffer(Since);
        // Skipped when the restore throws, so the side files then remain in the folder.
        ImgFileClearRestoreData();
    } catch (...) {
        // The filter has to be lifted before the exception leaves, otherwise the buffer would go
        // on without these events.
        EvtSetExcludeFilter(Buff->BufferServerID, {});
        EvtPostBuf(Buff, EvtBufImgResized, ImgBuffGetActive(Buff));
        throw;
    }
    // The filter goes before the event is posted, since it excludes this very kind of event.
    EvtSetExcludeFilter(Buff->BufferServerID, {});
    EvtPostBuf(Buff, EvtBufImgResized, ImgBuffGetActive(Buff));
    return Result;
}

// Deletes the side files of all buffers, not just of the active one. The swap files with the
// pixels lack the second extension and stay.
void ImgFileClearRestoreData()
{
    if (ArrSwapFolder.isEmpty())
        return;
    const QDir D(ArrSwapFolder);
    for (const QString &N :
         D.entryList({QStringLiteral("*") + QLatin1String(ImgSwapInfoExt)}, QDir::Files | QDir::Hidden))
        QFile::remove(D.filePath(N));
}
