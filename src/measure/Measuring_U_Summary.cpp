// The summary rows: one per tool of the report images, its values as texts,
// computed when the tool changed and copied by the Summary page.
#include "measure/Measuring_U.h"

#include "core/Array_L.h"
#include "core/MatFun_L.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "core/String_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "measure/MeasureKinds_U.h"
#include "measure/MeasuringParamSelect_U.h"
#include "tools/ImgTool_L.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

// Keeps a cache of tool values already turned into text, so that a refresh recomputes only rows
// flagged as pending. Marking a row sets bNeedUpdate; a later gather through MeasureAddToolRow or
// MeasureAddImageRows, or a direct MeasureFillRow, runs FillRowAt, which rebuilds the texts and
// clears the flag. Rows are found by buffer, image and tool UID together, while the helpers pass
// plain list positions, which hold only until a row is erased. The list and the gather counter are
// shared global state with no locking here.
std::vector<TMeasureDataTool> MeasureRowList;

namespace {
// Grows by one with each gathered row and is stamped into nOrder, so a larger nOrder means
// gathered later, even when the texts were still valid and not rebuilt.
int64_t g_gatherSeq = 0;

// What a walk over an image's tools knows already: the tool's ordinal
// among its type (-1: unknown), the image's name and the type's name.
struct TFillHints {
    int32_t Ordinal = -1;
    // Both name pointers are borrowed from the caller and must outlive the fill; a null one makes
    // FillRowAt look the name up itself.
    const QString *ImgName = nullptr;
    const QString *TypeName = nullptr;
};

void FillRowAt(int32_t Pos, PImgBuffer Buff, int32_t Img, int32_t Tool, const TFillHints &Hints = {});
int32_t AddToolRowAt(PImgBuffer Buff, int32_t Img, int32_t Tool, int32_t Uid, int32_t Pos, bool NeedUpdate,
                     const TFillHints &Hints);

QString T(double V)
{
    return StrFloatToText(V, FloatPrecision, DigitsPrecision, true);
}

// The types whose summary row carries the tool's area.
constexpr int32_t SummaryAreaKinds[] = {ttRectangle, ttStripe, ttPolygon, ttDblCircle, ttLineStripe,
                                        ttCircle,    ttSector, ttEllipse, ttGrid};

bool AreaType(int32_t Type)
{
    return MeasureKindIn(SummaryAreaKinds, Type);
}

// The place of a summary key; -1 for none.
int32_t KeyIndex(std::string_view Key)
{
    // Built once, on the first call. The map holds views, not copies, so the characters of
    // MeasureSummaryKeys must stay in place for the whole run.
    static const std::unordered_map<std::string_view, int32_t> Index = [] {
        std::unordered_map<std::string_view, int32_t> M;
        for (size_t i = 0; i < MeasureSummaryKeys.size(); ++i)
            M.emplace(MeasureSummaryKeys[i], int32_t(i));
        return M;
    }();
    const auto It = Index.find(Key);
    return It == Index.end() ? -1 : It->second;
}

// A key without a column is dropped silently, which lets FillRowAt pass on every value a tool has
// without checking which ones the summary lists.
void SetText(TMeasureDataTool &R, std::string_view Key, QString Text)
{
    const int32_t I = KeyIndex(Key);
    if (I >= 0)
        R.Texts[size_t(I)] = std::move(Text);
}
} // namespace

// An unknown key and a known key without a value both give an empty string; the caller cannot tell
// them apart.
QString TMeasureDataTool::Text(const QString &Key) const
{
    for (size_t i = 0; i < MeasureSummaryKeys.size(); ++i)
        if (Key == QLatin1String(MeasureSummaryKeys[i]))
            return Texts[i];
    return {};
}

void MeasureClearRow(TMeasureDataTool &Row)
{
    Row = TMeasureDataTool{};
}

bool MeasureRowIndexValid(int32_t Pos)
{
    return Pos >= 0 && size_t(Pos) < MeasureRowList.size();
}

// Linear search that returns the first match. The position goes stale as soon as an earlier row is
// erased.
int32_t MeasureFindRow(PImgBuffer Buff, int32_t Img, int32_t Uid)
{
    for (size_t i = 0; i < MeasureRowList.size(); ++i) {
        const TMeasureDataTool &R = MeasureRowList[i];
        if (R.Buff == Buff && R.nImg == Img && R.nGUIDTool == Uid)
            return int32_t(i);
    }
    return -1;
}

// Counts the visible rows ahead of the match, because hidden rows take no list item. With rows
// visible, hidden, visible, the third row is item 1 and the second gives -1.
int32_t MeasureRowItemIndex(PImgBuffer Buff, int32_t Img, int32_t Uid)
{
    int32_t Item = 0;
    for (const TMeasureDataTool &R : MeasureRowList) {
        if (R.Buff == Buff && R.nImg == Img && R.nGUIDTool == Uid)
            return R.bVisTool ? Item : -1;
        Item += R.bVisTool;
    }
    return -1;
}

int32_t MeasureCountVisibleRows()
{
    return int32_t(std::count_if(MeasureRowList.begin(), MeasureRowList.end(),
                                 [](const TMeasureDataTool &R) { return R.bVisTool; }));
}

int32_t MeasureCountPendingRows()
{
    // Hidden rows are left out even when flagged, as MeasureMarkAllRows flags them too.
    return int32_t(std::count_if(MeasureRowList.begin(), MeasureRowList.end(),
                                 [](const TMeasureDataTool &R) { return R.bVisTool && R.bNeedUpdate; }));
}

int32_t MeasureAddToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool, bool NeedUpdate)
{
    const uint32_t U = ImgToolGetUID(Buff, Img, Tool);
    // Zero means no UID. Values above INT32_MAX are turned away because nGUIDTool is signed and
    // they would become negative, where -1 already stands for no tool.
    if (U == 0 || U > uint32_t(INT32_MAX))
        return -1;
    return AddToolRowAt(Buff, Img, Tool, int32_t(U), MeasureFindRow(Buff, Img, int32_t(U)), NeedUpdate, {});
}

// Sets the flag only; the old texts stay readable until the row is next filled. A tool without a
// row is ignored.
void MeasureMarkToolRow(PImgBuffer Buff, int32_t Img, int32_t Tool)
{
    const uint32_t U = ImgToolGetUID(Buff, Img, Tool);
    const int32_t Pos = U == 0 || U > uint32_t(INT32_MAX) ? -1 : MeasureFindRow(Buff, Img, int32_t(U));
    if (Pos >= 0)
        MeasureRowList[size_t(Pos)].bNeedUpdate = true;
}

void MeasureMarkAllRows()
{
    for (TMeasureDataTool &R : MeasureRowList)
        R.bNeedUpdate = true;
}

void MeasureAddImageRows(PImgBuffer Buff, int32_t Img, bool NeedUpdate)
{
    if (!ImgIndexValid(Buff, Img))
        return;
    // Rows are large: room for every tool of the image at once, not grown row by row.
    int32_t Count = 0;
    if (ImgToolCount(Buff, Img, -1, -1, Count) && Count > 0)
        MeasureRowList.reserve(MeasureRowList.size() + size_t(Count));
    // The image's rows by UID, the first of each as MeasureFindRow finds it:
    // one pass over the list instead of one per tool.
    std::unordered_map<int32_t, int32_t> Rows;
    for (size_t i = 0; i < MeasureRowList.size(); ++i) {
        const TMeasureDataTool &R = MeasureRowList[i];
        if (R.Buff == Buff && R.nImg == Img)
            Rows.emplace(R.nGUIDTool, int32_t(i));
    }
    const QString ImgName = ImgGetName(Buff, Img);
    for (int32_t Type = 0; Type <= ttWaterMark; ++Type) {
        // A type whose button is off is passed over whole, so rows it already has in the list are
        // left as they were.
        if (!Buff->VisBtnToolsWnd[size_t(Type)])
            continue;
        const QString TypeName = ImgToolTypeName(Type);
        TFillHints Hints{0, &ImgName, &TypeName};
        // The walk meets the type's tools in order: its count is each one's ordinal.
        int32_t Tool = -1;
        // The ordinal advances in the loop header, so tools skipped by continue still count. If
        // the second of three tools is hidden, the third has ordinal 2 and is shown as number 3.
        for (; ImgToolFindNext(Buff, Img, Type, -1, Tool); ++Hints.Ordinal) {
            if (!ImgToolGetVisible(Buff, Img, Tool))
                continue;
            const uint32_t U = ImgToolGetUID(Buff, Img, Tool);
            if (U == 0 || U > uint32_t(INT32_MAX))
                continue;
            const auto It = Rows.find(int32_t(U));
            const int32_t Pos = AddToolRowAt(Buff, Img, Tool, int32_t(U), It == Rows.end() ? -1 : It->second,
                                             NeedUpdate, Hints);
            // Does nothing for a UID already in the map. For a new row it records the position,
            // which stays valid because this walk only appends.
            Rows.emplace(int32_t(U), Pos);
        }
    }
}

bool MeasureDeleteRowAt(int32_t Pos)
{
    if (!MeasureRowIndexValid(Pos))
        return false;
    // Every later row moves down one place, so positions obtained before this call must be looked
    // up again.
    MeasureRowList.erase(MeasureRowList.begin() + Pos);
    return true;
}

void MeasureFillRow(PImgBuffer Buff, int32_t Img, int32_t Tool)
{
    const uint32_t U = ImgToolGetUID(Buff, Img, Tool);
    // Position -1 makes FillRowAt return at once, and so does a row that is not pending: this call
    // does not force a refill.
    FillRowAt(U == 0 || U > uint32_t(INT32_MAX) ? -1 : MeasureFindRow(Buff, Img, int32_t(U)), Buff, Img, Tool);
}

namespace {
// The row at Pos (or a new one for -1) brought up to date with the tool.
int32_t AddToolRowAt(PImgBuffer Buff, int32_t Img, int32_t Tool, int32_t Uid, int32_t Pos, bool NeedUpdate,
                     const TFillHints &Hints)
{
    const int32_t Handle = ImgGetDataHandle(Buff, Img);
    if (Pos < 0) {
        TMeasureDataTool R;
        R.Buff = Buff;
        R.nImg = Img;
        R.nGUIDTool = Uid;
        R.hImg = Handle;
        R.bVisTool = ImgToolGetVisible(Buff, Img, Tool);
        // A new row has no texts yet, so it is pending whatever NeedUpdate says.
        R.bNeedUpdate = true;
        R.nToolType = ImgToolGetType(Buff, Img, Tool);
        MeasureRowList.push_back(std::move(R));
        Pos = int32_t(MeasureRowList.size()) - 1;
    } else {
        TMeasureDataTool &R = MeasureRowList[size_t(Pos)];
        R.bVisTool = ImgToolGetVisible(Buff, Img, Tool);
        // Another image in this place (an exchange) brings its own tools.
        R.bNeedUpdate = R.bNeedUpdate || NeedUpdate || R.hImg != Handle;
        R.hImg = Handle;
        R.nToolType = ImgToolGetType(Buff, Img, Tool);
    }
    // Indexed afresh through Pos, since a new row was moved into the list and its local object is
    // gone.
    MeasureRowList[size_t(Pos)].nOrder = ++g_gatherSeq;
    FillRowAt(Pos, Buff, Img, Tool, Hints);
    return Pos;
}

void FillRowAt(int32_t Pos, PImgBuffer Buff, int32_t Img, int32_t Tool, const TFillHints &Hints)
{
    if (Pos < 0 || !MeasureRowList[size_t(Pos)].bNeedUpdate)
        return;
    const int32_t Type = ImgToolGetType(Buff, Img, Tool);
    // The read session lasts until the function returns, so it spans both the tool values and the
    // region statistics below.
    const TArrSession Session(ImgGetDataHandle(Buff, Img), ArrSessionRead);
    TMeasureDataTool &R = MeasureRowList[size_t(Pos)];
    R.bVisTool = true;
    // Emptied first so that a key the tool no longer supplies, for instance after its type
    // changed, does not keep an old text.
    R.Texts.fill(QString());
    R.nToolType = Type;
    int32_t Ordinal = Hints.Ordinal;
    if (Ordinal < 0)
        ImgToolGetOrdinal(Buff, Img, Tool, Ordinal);
    SetText(R, "<$Image$>", Hints.ImgName ? *Hints.ImgName : ImgGetName(Buff, Img));
    SetText(R, "<$Tool$>", Hints.TypeName ? *Hints.TypeName : ImgToolTypeName(Type));
    SetText(R, "<$N$>", QString::number(Ordinal + 1));
    SetText(R, "<$Units$>", MeasureUnitName(ImgLengthUnit(Buff, Img)));
    if (const PToolImg P = ImgToolGet(Buff, Img, Tool))
        R.clToolColor = P->Color;
    // The region statistics are counted once, below, not also for the readout.
    tInfoTool Info;
    ImgToolGetInfo(Buff, Img, Tool, false, Info);
    // Kept as a number beside the texts; types outside SummaryAreaKinds get 0.
    R.dArea = AreaType(Type) ? Info.ToolArea : 0;
    for (const auto &[Key, Value] : MeasureSummaryKeyValues(Buff, Img, Type, Tool, Info)) {
        // The variant's own type picks the format: doubles take the program's precision settings,
        // whole numbers are written plainly, and the rest is taken as text.
        const QMetaType::Type Kind = QMetaType::Type(Value.typeId());
        SetText(R, Key,
                Kind == QMetaType::Double ? T(Value.toDouble())
                : Kind == QMetaType::Int  ? QString::number(Value.toInt())
                                          : Value.toString());
    }
    if (MeasureTypeHasRegion(Type)) {
        // The statistics of the active buffer's images only, as MeasureToolRegionStat.
        std::array<double, 7> S{};
        // For another buffer the array stays at its initial zeros, so the seven columns show
        // formatted zeros, not blanks.
        if (Buff == ActImgBuff)
            MeasureRegionStatRounded(Buff, Img, Type, Tool, Info, S);
        // The names bind by position, so their order must match the array; MeasureToolRegionStat
        // reads the same order by index.
        const auto [Min, Max, Mean, Sum, Rms, AreaQuota, SumQuota] = S;
        SetText(R, "<$Min$>", StrFloatToText(Min, FloatPrecision, 0, true));
        SetText(R, "<$Max$>", StrFloatToText(Max, FloatPrecision, 0, true));
        SetText(R, "<$Mean$>", T(Mean));
        SetText(R, "<$Sum$>", StrFloatToShortText(Sum, 0));
        SetText(R, "<$RMS$>", T(Rms));
        SetText(R, "<$Area Quota$>", T(AreaQuota));
        SetText(R, "<$Sum Quota$>", T(SumQuota));
    }
    // Cleared last, so a fill that is broken off by an exception leaves the row pending for the
    // next attempt.
    R.bNeedUpdate = false;
}
} // namespace

void MeasureToolRegionStat(PImgBuffer Buff, int32_t Img, int32_t ToolType, int32_t Tool, double &Min,
                           double &Max, double &Mean, double &Sum, double &Rms, double &AreaQuota,
                           double &SumQuota)
{
    // Returns without touching the outputs, so the caller must give them values beforehand.
    if (Buff != ActImgBuff || !ImgIndexValid(Buff, Img))
        return;
    std::array<double, 7> S{};
    MeasureRegionStatRounded(Buff, Img, ToolType, Tool, S);
    Min = S[0];
    Max = S[1];
    Mean = S[2];
    Sum = S[3];
    Rms = S[4];
    AreaQuota = S[5];
    SumQuota = S[6];
}

// Appends the list of types with an area to the caller's tables under a name that tells where it
// is defined.
void MeasuringSummaryKindTables(TToolKindTables &Out)
{
    Out.push_back({"measure/Measuring_U_Summary.cpp SummaryAreaKinds", ToolKindTypesOf(SummaryAreaKinds)});
}
