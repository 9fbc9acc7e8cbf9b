// Finding image files by masks, time and header values; the result list;
// the search on a worker of the thread table.
#include "gallery/FileFinder_U.h"

#include "core/File_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/Thread_L.h"
#include "platform/CodePage.h"

#include <QtCore/QDate>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtXml/QDomDocument>

#include <cmath>

// Assigning a fresh TFindImgPrms first resets the fields not named below, so nothing of an earlier
// search survives in Prms.
void FindImgPrmsDefaults(TFindImgPrms &Prms)
{
    Prms = TFindImgPrms();
    Prms.MagnMin = 100;
    Prms.MagnMax = 250;
    Prms.HVMin = 1;
    Prms.HVMax = 500;
    Prms.ELMin = 200;
    Prms.ELMax = 500;
    Prms.SMagnMin = 100;
    Prms.SMagnMax = 250;
    Prms.IndexPalette = 0;
    Prms.Flags = fhiData8;
}

// Splits the semicolon list into single masks. Empty parts are dropped, which also takes care of
// the trailing semicolon that FinderMasks leaves: "*a*.tif;*a*.png;" gives two masks. "*.*" is
// dropped as well, so a list holding nothing else gives no masks and FileSearch then finds no
// files. Parts are not trimmed, so a blank after a semicolon becomes part of the mask.
QStringList FileSearchMasks(const QString &stMasks)
{
    QStringList R;
    for (const QString &M : stMasks.split(QLatin1Char(';')))
        if (!M.isEmpty() && M != QLatin1String("*.*"))
            R.append(M);
    return R;
}

// A pattern of just "?" asks for any non-empty value. Otherwise the pattern has to occur somewhere
// in the value, case-sensitively and without wildcards. An empty pattern matches nothing, so a
// text criterion switched on but left blank rejects the file.
bool FileSearchTextPasses(const QString &Pattern, const QString &Value)
{
    if (Pattern == QLatin1String("?"))
        return !Value.isEmpty();
    return !Pattern.isEmpty() && Value.contains(Pattern, Qt::CaseSensitive);
}

// Tells FileSearch whether files have to be opened at all. A criterion added to
// FileSearchHeaderPasses must be listed here too, or a search using it alone would return before
// the header pass.
bool FileSearchAnyHeaderCriterion(const TFindImgPrms &P)
{
    return P.bSearchMagn || P.bSearchHV || P.bSearchEL || P.bSearchSMagn || P.bSearchDataType || P.bSearchSize ||
           P.bSearchEM || P.bSearchSpecimen || P.bSearchAuthor || P.bSearchEMInfo || P.bSearchMAC;
}

// The active criteria are joined by AND: the first that fails rejects the file, and those switched
// off are ignored. Ranges include both bounds, and a lower bound above the upper one matches
// nothing.
bool FileSearchHeaderPasses(const TFindImgPrms &P, const TDataHdrImg &D, const TFileHdrImg &F)
{
    const auto Within = [](double Lo, double V, double Hi) { return Lo <= V && V <= Hi; };
    if (P.bSearchMagn && !Within(P.MagnMin, D.EMSMagnification, P.MagnMax))
        return false;
    // Bounds in volts leave 32 bits for kV above about 2.1 million.
    if (P.bSearchHV && !(int64_t(P.HVMin) * 1000 <= D.EMSHightVoltage && D.EMSHightVoltage <= int64_t(P.HVMax) * 1000))
        return false;
    if (P.bSearchEL && !Within(P.ELMin, D.EMSEnergy, P.ELMax))
        return false;
    if (P.bSearchSMagn && !Within(P.SMagnMin, D.EMSSpcMagn, P.SMagnMax))
        return false;
    // The palette index has to be equal, while for the flags one common bit is enough.
    if (P.bSearchDataType && !(D.IndexPalette == P.IndexPalette && (F.Flags & P.Flags) != 0))
        return false;
    if (P.bSearchSize && !(P.nWidthMin <= D.Xsize && D.Xsize <= P.nWidthMax && P.nHeightMin <= D.Ysize &&
                           D.Ysize <= P.nHeightMax))
        return false;
    if (P.bSearchEM && !FileSearchTextPasses(P.MicroscopeName, D.MicroscopeType))
        return false;
    if (P.bSearchSpecimen && !FileSearchTextPasses(P.Specimen, D.Specimen))
        return false;
    if (P.bSearchAuthor && !FileSearchTextPasses(P.AuthorCreator, PlatAnsiToString(D.AuthorCreator)))
        return false;
    if (P.bSearchEMInfo && !FileSearchTextPasses(P.EmInfo, D.MicroscopeInfo))
        return false;
    if (P.bSearchMAC && !FileSearchTextPasses(P.MAC, D.ComputerInfo))
        return false;
    return true;
}

// When set, this replaces the reading of headers from disk in FileSearchReadHeaders. It is called
// on the thread that runs FileSearch, which for a TFileSearchRun is the worker.
std::function<bool(const QString &, TFileHdrImg &, TDataHdrImg &)> FileSearchHeaderHook;

bool FileSearchReadHeaders(const QString &FileName, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr)
{
    if (FileSearchHeaderHook)
        return FileSearchHeaderHook(FileName, FileHdr, DataHdr);
    try {
        int32_t Images = 0;
        if (ImgFileReadHeader(FileName, Images, FileHdr, DataHdr, nullptr, 0))
            return true;
        // The failed first attempt may have left values behind, so both headers are reset before
        // the info block is tried as the second source.
        ImgDataHdrInit(DataHdr);
        ImgFileHdrInit(FileHdr);
        return ImgFileReadInfoBlock(FileName, FileHdr, DataHdr, nullptr);
    } catch (const std::exception &) {
        return false; // a broken file is no result
    }
}

// Narrows the candidates in three steps, the costlier ones last: names by mask, then modification
// time, then headers, which need each file opened. Results are relative to Folder; the worker adds
// the folder afterwards. A mask search that fails or is ended returns false with the names found
// so far, whereas an end during the header step returns true with an empty list. A caller that
// must tell a stop from "nothing found" therefore needs its own flag, as FileSearchWorker has.
bool FileSearch(const QString &Folder, const TFindImgPrms &Prms, QStringList &Results, bool SubFolders,
                const TSvcFindCallback &OnFound, const TFileSearchProgress &Progress)
{
    const QString Root = Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
    QStringList Found;
    for (const QString &Mask : FileSearchMasks(Prms.stMasks)) {
        if (!SvcFindFilesByMask(Root + Mask, Found, SubFolders, OnFound)) {
            Results = Found;
            return false;
        }
    }
    if (Prms.bSearchDateTime) {
        QStringList Kept;
        for (const QString &Name : std::as_const(Found)) {
            const QFileInfo I(Root + Name);
            const QDateTime T = I.lastModified();
            if (!T.isValid()) {
                Kept.append(Name); // a time that cannot be read does not remove the file
                continue;
            }
            const TDateTime D = PlatDateTimeFromQt(T);
            // Both ends belong to the range, so a file changed exactly at FromDateTime or
            // ToDateTime is kept.
            if (Prms.FromDateTime <= D && D <= Prms.ToDateTime)
                Kept.append(Name);
        }
        Found = Kept;
    }
    if (!FileSearchAnyHeaderCriterion(Prms)) {
        Results = Found;
        return true;
    }
    QStringList Kept;
    const int32_t Count = int32_t(Found.size());
    for (int32_t i = 0; i < Count; ++i) {
        // Progress is asked before the file is opened, with a position counted from 1, so a stop
        // takes effect without reading another header. The partial list is dropped.
        if (Progress && !Progress(i + 1, Count)) {
            Kept.clear();
            break;
        }
        TFileHdrImg FileHdr;
        TDataHdrImg DataHdr;
        const QString Name = Root + Found[i];
        // Only regular files are read: opening a pipe would wait for a writer.
        const bool Read = QFileInfo(Name).isFile() && FileSearchReadHeaders(Name, FileHdr, DataHdr);
        if (Read && FileSearchHeaderPasses(Prms, DataHdr, FileHdr))
            Kept.append(Found[i]);
    }
    Results = Kept;
    return true;
}

// The time is added only when the value has a fraction of a day: a date at midnight gives the date
// alone, while 0.5 past it adds noon.
QString FileSearchDateTimeText(TDateTime Value)
{
    QString S = PlatFormatDateTime(FormatSettings.ShortDateFormat, Value);
    if (Value - std::floor(Value) != 0)
        S += QLatin1Char(' ') + PlatFormatDateTime(FormatSettings.LongTimeFormat, Value);
    return S;
}

// Builds the XML in memory: the masks and time range under ImageParameters, then one File element
// per name, with their count in the Number attribute. Names go in as text nodes, so characters
// such as & are escaped on output. The date range is written whether or not bSearchDateTime is
// set.
QByteArray FileSearchListText(const TFindImgPrms &Prms, const QStringList &Files)
{
    QDomDocument Doc;
    Doc.appendChild(Doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement Root = Doc.createElement(QStringLiteral("ImageGallery"));
    Doc.appendChild(Root);
    QDomElement Params = Doc.createElement(QStringLiteral("ImageParameters"));
    Root.appendChild(Params);
    QDomElement Masks = Doc.createElement(QStringLiteral("FileMasks"));
    Masks.appendChild(Doc.createTextNode(Prms.stMasks));
    Params.appendChild(Masks);
    QDomElement Range = Doc.createElement(QStringLiteral("DateTimeRange"));
    Range.setAttribute(QStringLiteral("From"), FileSearchDateTimeText(Prms.FromDateTime));
    Range.setAttribute(QStringLiteral("To"), FileSearchDateTimeText(Prms.ToDateTime));
    Params.appendChild(Range);
    QDomElement List = Doc.createElement(QStringLiteral("FileList"));
    List.setAttribute(QStringLiteral("Number"), int(Files.size()));
    Root.appendChild(List);
    for (const QString &F : Files) {
        QDomElement E = Doc.createElement(QStringLiteral("File"));
        E.appendChild(Doc.createTextNode(F));
        List.appendChild(E);
    }
    return Doc.toByteArray(2);
}

bool FileSearchWriteList(const QString &FileName, const TFindImgPrms &Prms, const QStringList &Files)
{
    return FileSaveAtomic(FileName, FileSearchListText(Prms, Files));
}

// ---- the finder window's values ---------------------------------------------------------------

QString FinderNamePart(const QString &Name)
{
    // A name with its own wildcards is taken literally as typed; a plain one is searched as a part
    // of the file name, so "cell" becomes "*cell*". An empty name gives "**".
    if (Name.contains(QLatin1Char('*')) || Name.contains(QLatin1Char('?')))
        return Name;
    return QLatin1Char('*') + Name + QLatin1Char('*');
}

QString FinderMasks(const QString &Name, const QStringList &CheckedTypes)
{
    const QString N = FinderNamePart(Name);
    QString R;
    for (const QString &T : CheckedTypes) {
        qsizetype k = 0;
        // Leading stars of the type are removed because the name part already decides what may
        // stand before the extension: "cell" with "*.tif" gives "*cell*.tif;", and "a?" gives
        // "a?.tif;". With no type checked the result is empty.
        while (k < T.size() && T[k] == QLatin1Char('*'))
            ++k;
        R += N + T.mid(k) + QLatin1Char(';');
    }
    return R;
}

// Maps a position in the list of data types to the pair that FileSearchHeaderPasses compares;
// position 4, for example, gives palette 8 with fhiData8. The order of Kinds therefore has to
// match the list offered to the user. Outside the table IndexPalette becomes -1 and Flags keeps
// its previous value.
void FinderDataTypeChoice(int32_t Position, int32_t &IndexPalette, int32_t &Flags)
{
    static const struct {
        int32_t Palette, Flags;
    } Kinds[] = {{0, fhiData8}, {0, fhiData16}, {0, fhiFloat32}, {0, fhiFloat64}, {8, fhiData8}, {8, fhiData16}};
    if (Position < 0 || Position >= int32_t(std::size(Kinds))) {
        IndexPalette = -1;
        return;
    }
    IndexPalette = Kinds[Position].Palette;
    Flags = Kinds[Position].Flags;
}

// Rounds to whole kV and leaves Value untouched when it returns false. The largest bound accepted
// is 2147483, as 2147484 * 1000 exceeds 2147483647. NaN and infinities are refused before the
// conversion to int32_t, which would be undefined for them.
bool FinderHighVoltageBound(double Kv, int32_t &Value)
{
    const double R = std::nearbyint(Kv);
    // The search compares in volts; keep the bound's volts within 32 bits.
    if (!std::isfinite(R) || std::fabs(R) * 1000 > 2147483647.0)
        return false;
    Value = int32_t(R);
    return true;
}

// Text that already contains "*." is kept as it is; otherwise the prefix is added, so "tif"
// becomes "*.tif". Empty text stays empty, meaning there is nothing to add.
QString FinderNewFileType(const QString &Text)
{
    if (Text.isEmpty())
        return QString();
    return Text.contains(QLatin1String("*.")) ? Text : QStringLiteral("*.") + Text;
}

// Dates are whole days and times are fractions of a day, held separately in the result. R starts
// as today from midnight until now, and each preset changes only what differs.
TFinderRange FinderPresetRange(TFinderPreset Preset, TDateTime Now, int32_t Months)
{
    const double Today = std::floor(Now);
    const double TimeNow = Now - Today;
    // The last millisecond of a day, 23:59:59.999, as a fraction. A full 1.0 would already be
    // midnight of the next day.
    const double LastMs = (86400000.0 - 1) / 86400000.0;
    const QDate D = PlatDateTimeToQt(Today).date();
    const auto DayOf = [](const QDate &Q) { return PlatDateTimeFromQt(QDateTime(Q, QTime(0, 0))); };
    TFinderRange R{Today, 0, Today, TimeNow};
    switch (Preset) {
    case fpToday:
        break;
    case fpYesterday:
        R = {Today - 1, 0, Today - 1, LastMs};
        break;
    case fpMonths: {
        // QDate::addMonths keeps a day beyond the target month's end on its last day.
        R.FromDate = DayOf(D.addMonths(-Months));
        R.FromTime = TimeNow;
        break;
    }
    case fpCurrentYear:
        R.FromDate = DayOf(QDate(D.year(), 1, 1));
        break;
    case fpPastYear:
        R = {DayOf(QDate(D.year() - 1, 1, 1)), 0, DayOf(QDate(D.year() - 1, 12, 31)), LastMs};
        break;
    }
    return R;
}

// ---- previews ---------------------------------------------------------------------------

bool FileSearchWorkerPreview(const QString &FileName, int32_t Size, QImage &Preview)
{
    Preview = QImage();
    if (!QFileInfo(FileName).isFile())
        return false;
    // TIFF files that are no own container go through the foreign reader,
    // which keeps its last 16-bit image in a program-wide record.
    if (ImgFileIsTiffExt(ImgFileUpperExt(FileName))) {
        TFileHdrImg F;
        TDataHdrImg D;
        bool Read = false;
        // A negative result leaves the file without a preview here, keeping the foreign reader and
        // its shared record off the worker thread. The file still stays in the results, with a
        // null image at its index.
        if (ImgFileReadOwnTiffPage(FileName, 0, F, D, nullptr, nullptr, Read) < 0)
            return false;
    }
    return FileSearchPreview(FileName, Size, Preview);
}

// Preview is cleared first, so on each failure, exceptions included, the caller holds a null image
// and not an older one.
bool FileSearchPreview(const QString &FileName, int32_t Size, QImage &Preview, int32_t Page)
{
    Preview = QImage();
    // Pipes and devices are not read: opening one may wait for ever.
    if (!QFileInfo(FileName).isFile())
        return false;
    try {
        TBitmap Bmp;
        Bmp.SetSize(Size, Size);
        TBitmap *P = &Bmp;
        TImageFileInfo Info;
        int32_t Count = 0;
        if (!ImgFileLoadPreview(FileName, P, Info, Count, Size, Size, Page))
            return false;
        Preview = Bmp.Image().convertToFormat(QImage::Format_RGB32);
        return !Preview.isNull();
    } catch (const std::exception &) {
        return false;
    }
}

// ---- the search on a worker ----------------------------------------------------------------------

struct TFileSearchRun::TShared {
    QPointer<QObject> Context;
    QString Folder;
    TFindImgPrms Prms;
    bool SubFolders = false;
    int32_t PreviewSize = 0;
    TFound OnFound;
    TFileSearchProgress OnHeader;
    TDone OnDone;
    std::atomic<bool> Stop{false};
    TFileSearchRun *Owner = nullptr; // main thread only
    TFileSearchOutcome Outcome;     // the worker's, read after it ended
    // Lets the worker's last message refer to this object without keeping it alive; a strong
    // pointer in here would form a cycle and never be freed.
    std::weak_ptr<TShared> Self;

    template <class Fn> void Post(Fn &&F)
    {
        // The call is queued to the thread of Context, so callbacks run there and the worker does
        // not wait for them. Without a Context the message is dropped.
        if (QObject *C = Context.data())
            QMetaObject::invokeMethod(C, std::forward<Fn>(F), Qt::QueuedConnection);
    }
};

namespace {

// Thread function: it searches, makes the previews, then posts the end. Both callbacks report
// progress and return false once Stop is set, which is how a stop request reaches into FileSearch.
uint32_t FileSearchWorker(uintptr_t Index)
{
    auto *S = static_cast<TFileSearchRun::TShared *>(ThreadGetParam(int32_t(Index)));
    // The main thread keeps S alive until it has joined this worker.
    int32_t Count = 0;
    const auto Found = [S, &Count](int32_t, const QString &Folder) {
        ++Count;
        // The message runs later, when Count may have moved on or be gone, so it carries its own
        // copy of the number.
        const int32_t N = Count;
        if (S->OnFound)
            S->Post([F = S->OnFound, N, Folder] { F(N, Folder); });
        return !S->Stop.load();
    };
    const auto Header = [S](int32_t Pos, int32_t Total) {
        if (S->OnHeader)
            S->Post([F = S->OnHeader, Pos, Total] { F(Pos, Total); });
        return !S->Stop.load();
    };
    QStringList Files;
    FileSearch(S->Folder, S->Prms, Files, S->SubFolders, Found, Header);
    TFileSearchOutcome &O = S->Outcome;
    // The flag is read here because FileSearch's result does not reliably tell a stop from a
    // finished search. After a stop at this point, Files and Previews stay empty.
    O.Stopped = S->Stop.load();
    if (!O.Stopped) {
        const QString Root = S->Folder.endsWith(QLatin1Char('/')) ? S->Folder : S->Folder + QLatin1Char('/');
        for (QString &F : Files)
            F.prepend(Root);
        O.Files = Files;
        // One entry per file, so that index i means the same file in both lists even where no
        // preview was made or PreviewSize is 0. A stop during the previews leaves the remaining
        // entries null.
        O.Previews.resize(size_t(Files.size()));
        for (qsizetype i = 0; i < Files.size() && S->PreviewSize > 0; ++i) {
            if (S->Stop.load()) {
                O.Stopped = true;
                break;
            }
            FileSearchWorkerPreview(Files[i], S->PreviewSize, O.Previews[size_t(i)]);
        }
    }
    // The last act: the main thread joins the worker and hands the outcome on.
    S->Post([W = S->Self] {
        // By the time this message is handled, the run may have been joined or destroyed. Then
        // either the lock fails or Owner is null, and nothing is called.
        if (auto P = W.lock(); P && P->Owner)
            P->Owner->Finished();
    });
    return 0;
}

} // namespace

// Stop is requested before the join, so the wait lasts only until the worker next checks the flag.
// Joining also keeps the worker from using the shared state after it is released.
TFileSearchRun::~TFileSearchRun()
{
    RequestStop();
    Join();
}

bool TFileSearchRun::Start(QObject *Context, const QString &Folder, const TFindImgPrms &Prms, bool SubFolders,
                           int32_t PreviewSize, TFound OnFound, TFileSearchProgress OnHeader, TDone OnDone)
{
    if (Running())
        return false;
    auto S = std::make_shared<TShared>();
    S->Context = Context;
    S->Folder = Folder;
    // The worker gets its own copy, so changes to the caller's criteria during the search do not
    // reach it.
    S->Prms = Prms;
    S->SubFolders = SubFolders;
    S->PreviewSize = PreviewSize;
    S->OnFound = std::move(OnFound);
    S->OnHeader = std::move(OnHeader);
    S->OnDone = std::move(OnDone);
    // A plain pointer to this object, which therefore has to stay at its address until Join clears
    // it.
    S->Owner = this;
    S->Self = S;
    const int32_t Slot = ThreadAlloc(&FileSearchWorker, S.get());
    if (Slot < 0)
        return false;
    // Slot and state are stored before the thread starts, because the worker holds only a raw
    // pointer to the state. If the start fails, both are taken back and the run is idle again.
    FSlot = Slot;
    FShared = S;
    if (!ThreadStart(Slot)) {
        ThreadFree(Slot);
        FSlot = -1;
        FShared.reset();
        return false;
    }
    return true;
}

void TFileSearchRun::Finished()
{
    // The local reference keeps the outcome alive through Join, which releases FShared. Joining
    // first means that the worker has ended before its outcome is read, and that OnDone meets an
    // idle run and may start the next search. No member is used after the callback.
    std::shared_ptr<TShared> S = FShared;
    Join();
    if (S && S->OnDone)
        S->OnDone(S->Outcome);
}

// Only sets the flag and returns at once; the worker ends at its next check, and OnDone still
// follows through Finished. Without a search it does nothing.
void TFileSearchRun::RequestStop()
{
    if (FShared)
        FShared->Stop.store(true);
}

// May be called repeatedly: with no slot and no shared state it does nothing. Clearing Owner makes
// a final message still in the queue harmless, even if something else holds the state.
void TFileSearchRun::Join()
{
    if (FSlot >= 0) {
        ThreadStop(FSlot, 0);
        ThreadFree(FSlot);
        FSlot = -1;
    }
    if (FShared)
        FShared->Owner = nullptr;
    FShared.reset();
}

TFindImgPrms FindImgPrms;
