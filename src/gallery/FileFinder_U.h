#pragma once
// Finding image files: by name masks, modification time and the values of
// their stored image headers; the result list written as a flat gallery
// file; and the search run on a slot of the thread table so that the finder
// window stays live. No widgets here.
#include "core/Img_H.h"
#include "core/Service_L.h"
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

// The search parameters. Every range is inclusive at both ends.
struct TFindImgPrms {
    QString stFinderFormName;
    QString stMasks; // each mask followed by ";"
    bool bSearchDateTime = false;
    TDateTime FromDateTime = 0;
    TDateTime ToDateTime = 0;
    bool bSearchMagn = false;
    int32_t MagnMin = 0, MagnMax = 0;
    bool bSearchHV = false;
    int32_t HVMin = 0, HVMax = 0; // kV
    bool bSearchEL = false;
    double ELMin = 0, ELMax = 0;
    bool bSearchSMagn = false;
    double SMagnMin = 0, SMagnMax = 0;
    bool bSearchDataType = false;
    int32_t Flags = 0;        // pixel-width bits wanted
    int32_t IndexPalette = 0; // 0 monochrome, 8 colour, -1 matches none
    int32_t NumBits = 0;
    bool bSearchSize = false;
    int32_t nWidthMin = 0, nWidthMax = 0, nHeightMin = 0, nHeightMax = 0;
    bool bSearchEM = false;
    QString MicroscopeName;
    bool bSearchSpecimen = false;
    QString Specimen;
    bool bSearchAuthor = false;
    QString AuthorCreator;
    bool bSearchEMInfo = false;
    QString EmInfo;
    bool bSearchMAC = false;
    QString MAC;
};

// The finder window's starting values: every criterion off, texts empty,
// magnification 100-250, 1-500 kV, 200-500 eV, spectrum magnification
// 100-250, 8-bit monochrome.
void FindImgPrmsDefaults(TFindImgPrms &Prms);

// stMasks split at ";", empty entries and "*.*" dropped.
QStringList FileSearchMasks(const QString &stMasks);
// "?" passes any non-empty value; any other pattern passes when the value
// holds it, case counting. An empty pattern fails.
bool FileSearchTextPasses(const QString &Pattern, const QString &Value);
bool FileSearchAnyHeaderCriterion(const TFindImgPrms &Prms);
// The header criteria that are on, in their order; the first that fails
// decides.
bool FileSearchHeaderPasses(const TFindImgPrms &Prms, const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr);

// The headers of a found file: the image-file header reader, else the
// information block appended to the file; false when neither reads it.
bool FileSearchReadHeaders(const QString &FileName, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr);
// Replaces FileSearchReadHeaders when set (tests hold the worker in it).
extern std::function<bool(const QString &, TFileHdrImg &, TDataHdrImg &)> FileSearchHeaderHook;

// Called during the header pass with the file's position (from 1) and the
// number of files; false cancels: the search then gives no files.
using TFileSearchProgress = std::function<bool(int32_t Position, int32_t Count)>;

// The files below Folder that match the masks and the criteria that are on,
// relative to Folder. OnFound is called after each file the name pass
// found, with the count the mask had found before it and the folder holding
// it; when it answers false the search ends at once with what was found so
// far (no time or header criteria applied) and the result is false.
bool FileSearch(const QString &Folder, const TFindImgPrms &Prms, QStringList &Results, bool SubFolders,
                const TSvcFindCallback &OnFound, const TFileSearchProgress &Progress = {});

// The date-time text of the result list: short date, and unless the time is
// midnight, a blank and the long time.
QString FileSearchDateTimeText(TDateTime Value);
// The result list document (version "1.0", no encoding declared).
QByteArray FileSearchListText(const TFindImgPrms &Prms, const QStringList &Files);
// Writes it to FileName, replacing an existing file; false when it could
// not be written (the old file then stays).
bool FileSearchWriteList(const QString &FileName, const TFindImgPrms &Prms, const QStringList &Files);

// ---- the finder window's values, without the window ----------------------------------

// The name part of the masks: as typed when it holds "*" or "?", else
// "*" + Name + "*".
QString FinderNamePart(const QString &Name);
// stMasks from the name part and the checked file types ("*.tif" ...).
QString FinderMasks(const QString &Name, const QStringList &CheckedTypes);
// The position of the "DataType" list to (IndexPalette, Flags); a position
// outside the list gives IndexPalette -1 and keeps Flags.
void FinderDataTypeChoice(int32_t Position, int32_t &IndexPalette, int32_t &Flags);
// A high-voltage bound in kV as stored: rounded, halves to even. False for
// a value whose volts do not fit 32 bits (or that is not finite).
bool FinderHighVoltageBound(double Kv, int32_t &Value);
// A typed file type: "*." in front unless it holds "*." already; empty
// when Text is empty.
QString FinderNewFileType(const QString &Text);

enum TFinderPreset { fpToday, fpYesterday, fpMonths, fpCurrentYear, fpPastYear };
struct TFinderRange {
    TDateTime FromDate = 0, FromTime = 0; // whole days; time of day
    TDateTime ToDate = 0, ToTime = 0;
};
// The pickers' values of a date preset at Now; Months for fpMonths, which
// count back from the new "to" values (now).
TFinderRange FinderPresetRange(TFinderPreset Preset, TDateTime Now, int32_t Months);

// ---- the search on a worker ----------------------------------------------------------------

// What a search run gives back on the main thread.
struct TFileSearchOutcome {
    bool Stopped = false;    // the stop request ended it
    QStringList Files;       // full paths when not stopped
    std::vector<QImage> Previews; // one per file, null where none was made
};

// One search on a slot of the thread table. Start and everything else on
// the main thread; the callbacks arrive there by queued calls to Context.
class TFileSearchRun {
public:
    using TFound = std::function<void(int32_t Count, const QString &Folder)>;
    using TDone = std::function<void(const TFileSearchOutcome &)>;

    TFileSearchRun() = default;
    ~TFileSearchRun(); // requests a stop and joins the worker
    TFileSearchRun(const TFileSearchRun &) = delete;
    TFileSearchRun &operator=(const TFileSearchRun &) = delete;

    // False when a search runs or the worker could not be started. Previews
    // of PreviewSize x PreviewSize are made for the files when above 0.
    bool Start(QObject *Context, const QString &Folder, const TFindImgPrms &Prms, bool SubFolders,
               int32_t PreviewSize, TFound OnFound, TFileSearchProgress OnHeader, TDone OnDone);
    // The worker ends at the next file; Done still arrives.
    void RequestStop();
    bool Running() const { return FSlot >= 0; }
    // Waits for the worker and frees its slot (Done is then not delivered).
    void Join();

    struct TShared;
    // On the main thread when the worker has ended: joins it and calls Done.
    void Finished();

private:
    int32_t FSlot = -1;
    std::shared_ptr<TShared> FShared;
};

// A preview of a found file that the worker may make (own formats and
// formats read without shared state); false leaves it to the main thread.
bool FileSearchWorkerPreview(const QString &FileName, int32_t Size, QImage &Preview);
// The preview of image Page on the main thread, any readable format; false
// when none.
bool FileSearchPreview(const QString &FileName, int32_t Size, QImage &Preview, int32_t Page = 0);

// ---- the finder window ------------------------------------------------------------------------

// The search parameters the window fills.
extern TFindImgPrms FindImgPrms;
// Creates the window when it does not exist and shows it.
void FileFinderShow();
// Module start (the window registry's creator) and end (the window freed,
// a running search stopped and joined).
void FileFinderInit();
void FileFinderDone();
