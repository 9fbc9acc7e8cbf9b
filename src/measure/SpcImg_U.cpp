// Tool profile curves: which tools give one, their channels and colours.
#include "measure/SpcImg_U.h"

#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "measure/ImgSpectraViewer_U.h"
#include "measure/MeasureKinds_U.h"
#include "platform/CodePage.h"
#include "services/LanguageTranslator_L.h"
#include "services/XMLConfig_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>

// Keeps a buffer's list of curve bindings in step with its measuring tools, with one binding and
// one spectrum per displayed channel. New curves go from SpcImgAddTool through SpcNewCurve to
// SpcImgNewBinding; later changes go through SpcImgUpdate, which trims the list, rebinds and
// recalculates what is left and fills up missing channels. Names, comments and units are built
// from the binding and the tool found by its id. The shared state is SpcArrayBuffHdr and package 0
// of SpcBuff, which must be resized together. Moving a binding to another tool or image does not
// recalculate its samples; SpcImgUpdate does.
bool SpcImgIsProfileTool(int32_t ToolType)
{
    return ToolKindIs(ToolType, &TToolKind::ProfileCurve);
}

int32_t SpcImgCurveCount(PImgBuffer Buff, int32_t Image)
{
    if (!ImgIndexValid(Buff, Image))
        return 0;
    // Callers compare the result with 4 to recognise a colour image, so this number is both the
    // curve count and the colour test.
    return ImgSlot(Buff, Image).DataHdrImg.IndexPalette == ImgPaletteRGB ? 4 : 1;
}

int32_t SpcImgChannelColorOf(int32_t Channel)
{
    // Red sits in the low byte here: 0x0000FF is red and 0xFF0000 is blue. Green is the darker
    // 0x008000, 128 of 255.
    switch (Channel) {
    case 1: return 0x0000FF;
    case 2: return 0x008000;
    case 3: return 0xFF0000;
    default: return 0;
    }
}

int32_t SpcImgChannelColor(const TSpcBuffHdr &Binding) { return SpcImgChannelColorOf(Binding.ColorChannel); }

// ---------------------------------------------------------------------------

namespace {

const QString SpcWndSection = QStringLiteral("SpcWnd");

QString ChannelLetter(int32_t Channel)
{
    static const char *const Letters[] = {"I", "R", "G", "B"};
    // A channel outside the table, such as the 4 that SpcImgCurveName tests for, gives an empty
    // string instead of reading past the four letters.
    return Channel >= 0 && Channel < 4 ? QString::fromLatin1(Letters[Channel]) : QString();
}

// The bound tool of a binding, -1 when it is gone.
int32_t SpcBoundTool(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    // The binding stores the tool's id and not its index, so the index is looked up again at each
    // use, after the image index has been checked.
    return ImgIndexValid(B, Bd.iImg) ? ImgToolFindByUID(B, Bd.iImg, Bd.ToolsUID) : -1;
}

// Name, comment and colour of spectrum i from binding i.
void SpcDescribe(PImgBuffer B, int32_t i)
{
    const TSpcBuffHdr &Bd = B->SpcArrayBuffHdr[size_t(i)];
    // The name must stay the one the graph carries, because SpcImgImageRenamed reads it back from
    // the spectrum to find the matching graph.
    SpcDataBuffSetSpcName(B->SpcBuff, 0, Bd.hSpc, SpcImgCurveName(B, Bd));
    SpcDataBuffSetComment(B->SpcBuff, 0, Bd.hSpc, PlatStringToAnsi(SpcImgCurveComment(B, Bd)));
    SpcDataBuffSetSpcColor(B->SpcBuff, 0, Bd.hSpc, SpcImgChannelColor(Bd));
}

// A new curve of channel i: binding, samples, texts.
bool SpcNewCurve(PImgBuffer B, int32_t i, bool Units)
{
    const int32_t k = SpcImgNewBinding(B);
    // With no binding there is nothing to fill in. This is also the normal way out when the image
    // has no tool of the current type.
    if (k < 0)
        return false;
    // This reference points into the vector, so nothing may append or delete a binding while it is
    // in use.
    TSpcBuffHdr &Bd = B->SpcArrayBuffHdr[size_t(k)];
    Bd.ColorChannel = i;
    // SpcImgNewBinding leaves the graph number at -1. Channel and graph number are both i, so a
    // colour image fills channels 0 to 3 into graphs 0 to 3.
    Bd.nGraphSpc = i;
    Bd.Color = SpcImgChannelColorOf(i);
    SpcImgCalcCurve(B, Bd);
    SpcDescribe(B, k);
    if (Units) {
        SpcDataBuffSetUnitX(B->SpcBuff, 0, Bd.hSpc, PlatStringToAnsi(SpcImgCurveUnitX(B, Bd)));
        SpcDataBuffSetUnitY(B->SpcBuff, 0, Bd.hSpc, PlatStringToAnsi(SpcImgCurveUnitY(B, Bd)));
    }
    return true;
}

bool CurrentProfileType(PImgBuffer B, int32_t Image, int32_t &Type)
{
    // Type can hold a valid tool type even when the result is false, namely a type without a
    // profile, so callers must test the result and not Type.
    Type = -1;
    return ImgIndexValid(B, Image) && ImgToolGetCurrType(B, Image, Type) && SpcImgIsProfileTool(Type);
}

} // namespace

bool SpcImgBindingValid(PImgBuffer B, int32_t Index)
{
    return B && Index >= 0 && size_t(Index) < B->SpcArrayBuffHdr.size();
}

int32_t SpcImgBindingCount(PImgBuffer B) { return B ? int32_t(B->SpcArrayBuffHdr.size()) : 0; }

int32_t SpcImgAppendBinding(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    if (!B)
        return -1;
    // The append can move the whole vector, which makes references to earlier bindings stale.
    B->SpcArrayBuffHdr.push_back(Bd);
    return int32_t(B->SpcArrayBuffHdr.size()) - 1;
}

bool SpcImgCopyBinding(PImgBuffer B, int32_t Target, int32_t Source)
{
    if (!SpcImgBindingValid(B, Target) || !SpcImgBindingValid(B, Source))
        return false;
    TSpcBuffHdr &T = B->SpcArrayBuffHdr[size_t(Target)];
    const TSpcBuffHdr &S = B->SpcArrayBuffHdr[size_t(Source)];
    // The spectrum index, the array handles and the graph number are left out on purpose: they
    // belong to the target's place in the list and not to the tool.
    T.ToolsUID = S.ToolsUID;
    T.Color = S.Color;
    T.ColorChannel = S.ColorChannel;
    T.iImg = S.iImg;
    return true;
}

bool SpcImgDeleteBinding(PImgBuffer B, int32_t k)
{
    if (!SpcImgBindingValid(B, k))
        return false;
    TSpcArrayBuffHdr &A = B->SpcArrayBuffHdr;
    // Each later binding is copied one place down. Deleting 0 of three puts the tools of 1 and 2
    // into 0 and 1, which keep their own spectra, so the samples there fit again only after a
    // recalculation.
    for (int32_t i = k; i + 1 < int32_t(A.size()); ++i) {
        SpcImgCopyBinding(B, i, i + 1);
        // Graph numbers above the deleted place close the gap: with k = 0, numbers 1 and 2 become
        // 0 and 1.
        if (A[size_t(i) + 1].nGraphSpc > k)
            A[size_t(i)].nGraphSpc = A[size_t(i) + 1].nGraphSpc - 1;
    }
    A.pop_back();
    // The package shrinks to the number of bindings, so that the next new binding finds its free
    // spectrum slot right after the last one.
    SpcDataBuffSetPkgSize(B->SpcBuff, 0, int32_t(A.size()), -1);
    return true;
}

int32_t SpcImgNewBinding(PImgBuffer B)
{
    if (!B)
        return -1;
    // The active image is used, whatever image the caller is dealing with.
    const int32_t Img = ImgBuffGetActive(B);
    int32_t Type = -1, Tool = -1;
    if (!CurrentProfileType(B, Img, Type) || !SpcDataBuffIsValid(B->SpcBuff))
        return -1;
    // A curve is a tool's profile: with no tool of the type drawn there is
    // none to make (the graph shows empty until one is drawn).
    ImgToolFindActive(B, Img, Type, -1, Tool);
    if (Tool < 0)
        return -1;
    // Without bindings, slot 0 is used even if the package already holds a spectrum. Otherwise the
    // new slot follows the last one: a count of 1 gives s = 1 and a package of 2.
    int32_t s = B->SpcArrayBuffHdr.empty() ? 0 : SpcDataBuffGetSpcCount(B->SpcBuff, 0);
    // The count may already be right (the buffer's first spectrum).
    SpcDataBuffSetPkgSize(B->SpcBuff, 0, s + 1, -1);
    // The image width is only a provisional length, at least 1; the profile routines size the
    // spectrum again for the tool.
    if (!SpcDataBuffAllocSpc(B->SpcBuff, 0, s, std::max(ImgUpdateWidth(B, Img), 1)))
        return -1;
    TSpcBuffHdr Bd;
    // The array handles are fetched after the allocation, so that they belong to the arrays of the
    // final size.
    Bd.hArrX = SpcDataBuffGetArr(B->SpcBuff, 0, s, SDB_KIND_X);
    Bd.hArrY = SpcDataBuffGetArr(B->SpcBuff, 0, s, SDB_KIND_Y);
    Bd.iImg = Img;
    Bd.hSpc = s;
    Bd.ToolsUID = ImgToolGetUID(B, Img, Tool);
    Bd.nGraphSpc = -1;
    return SpcImgAppendBinding(B, Bd);
}

void SpcImgAddTool(PImgBuffer B, int32_t Image)
{
    int32_t Type = -1;
    if (!B || !CurrentProfileType(B, Image, Type))
        return;
    // Only an empty list is built from scratch. Existing curves are rebound in place by
    // SpcImgUpdate, which also adjusts their number.
    if (B->SpcArrayBuffHdr.empty()) {
        if (SpcImgCurveCount(B, Image) == 4) {
            for (int32_t i = 0; i < 4; ++i)
                SpcNewCurve(B, i, false);
        } else {
            SpcNewCurve(B, 0, true);
        }
    } else {
        SpcImgUpdate(B);
    }
    // This runs even if no curve could be made, and before nSpcWnd is used for the two refresh
    // calls.
    SpcImgInitViewer(B);
    GraphViewerUpdateGraphs(B->nSpcWnd);
    GraphViewerUpdateGraphsView(B->nSpcWnd, true, true, true);
}

void SpcImgUpdate(PImgBuffer B)
{
    if (!B)
        return;
    int32_t n = SpcImgBindingCount(B);
    const int32_t Img = ImgBuffGetActive(B);
    const int32_t Want = SpcImgCurveCount(B, Img);
    int32_t Type = -1;
    if (!CurrentProfileType(B, Img, Type))
        return;
    // Surplus curves go from the end, so the remaining ones keep their channels: going from a
    // colour to a grey image, 4 curves shrink to channel 0 alone.
    while (n > Want)
        SpcImgDeleteBinding(B, --n);
    bool Found = true;
    // Walking backwards lets a binding be deleted without skipping one, since only places already
    // visited move.
    for (int32_t i = n - 1; i >= 0; --i) {
        int32_t Tool = -1;
        Found = ImgToolFindActive(B, Img, Type, -1, Tool);
        if (!Found) {
            SpcImgDeleteBinding(B, i);
            continue;
        }
        TSpcBuffHdr &Bd = B->SpcArrayBuffHdr[size_t(i)];
        Bd.ToolsUID = ImgToolGetUID(B, Img, Tool);
        Bd.ColorChannel = i;
        Bd.iImg = Img;
        Bd.Color = SpcImgChannelColorOf(i);
        SpcImgCalcCurve(B, Bd);
        SpcDescribe(B, i);
    }
    // Missing channels are added only if a tool was found; one grey curve on a colour image gains
    // channels 1, 2 and 3. An empty list leaves Found true, and SpcNewCurve then looks for the
    // tool itself.
    if (Found)
        for (int32_t i = SpcImgBindingCount(B); i < Want; ++i)
            SpcNewCurve(B, i, false);
    GraphViewerUpdateGraphs(B->nSpcWnd);
    GraphViewerUpdateGraphsView(B->nSpcWnd, true, true, true);
}

void SpcImgUpdateTool(PImgBuffer B, int32_t)
{
    SpcImgUpdate(B);
    if (B)
        BandStatUpdate(B->nSpcWnd);
}

void SpcImgImageRenamed(PImgBuffer B, int32_t Image)
{
    if (!ImgIndexValid(B, Image))
        return;
    const int32_t h = B->nSpcWnd;
    bool Shown = false;
    for (int32_t i = 0; i < SpcImgBindingCount(B); ++i) {
        const TSpcBuffHdr &Bd = B->SpcArrayBuffHdr[size_t(i)];
        if (Bd.iImg != Image)
            continue;
        SpcDescribe(B, i);
        // Only the comments carry the image's name: the graphs keep their
        // view, their visibility and the active one.
        const QString Name = SpcDataBuffGetSpcName(B->SpcBuff, 0, Bd.hSpc);
        const QString Comment = QString::fromLatin1(SpcDataBuffGetComment(B->SpcBuff, 0, Bd.hSpc));
        // Graphs are matched by name, ignoring case, and not by index, so each graph with the
        // curve's name gets the new comment.
        for (int32_t g = 0; g < GraphViewerGetNumGraph(h); ++g)
            if (GraphViewerGetGraphName(h, g).compare(Name, Qt::CaseInsensitive) == 0) {
                GraphViewerSetGraphComment(h, g, Comment);
                Shown = true;
            }
    }
    if (Shown)
        GraphViewerUpdateGraphsView(h, false, false, false);
}

void SpcImgRemoveTool(PImgBuffer B, int32_t Image, int64_t ToolId)
{
    if (!B || !ImgIndexValid(B, Image))
        return;
    TSpcArrayBuffHdr &A = B->SpcArrayBuffHdr;
    // The 64-bit parameter leaves room for the whole 32-bit id range, so -1 cannot collide with a
    // real id.
    if (ToolId >= 0) {
        const uint32_t Id = uint32_t(ToolId);
        // The type is read from the tool itself, so the tool has to be in the image still when
        // this is called.
        const int32_t Removed = ImgToolFindByUID(B, Image, Id);
        const int32_t Type = ImgToolGetType(B, Image, Removed);
        for (int32_t j = int32_t(A.size()) - 1; j >= 0; --j) {
            // Ids repeat between images (copies keep them): the image counts too.
            if (A[size_t(j)].ToolsUID != Id || A[size_t(j)].iImg != Image)
                continue;
            int32_t Other = -1;
            // The search goes on to the end, so the last match wins: if it visits 0, 2 and 5 and 5
            // is being removed, Other ends as 2.
            for (int32_t T = -1; Type >= 0 && ImgToolFindNext(B, Image, Type, -1, T);)
                if (T != Removed)
                    Other = T;
            if (Other < 0) {
                SpcImgDeleteBinding(B, j);
                continue;
            }
            A[size_t(j)].ToolsUID = ImgToolGetUID(B, Image, Other);
            A[size_t(j)].iImg = Image;
            A[size_t(j)].Color = SpcImgChannelColor(A[size_t(j)]);
        }
        return;
    }
    // A single image has no neighbour to take the curves, so the bindings are left as they are.
    const int32_t Count = ImgBuffGetCount(B);
    if (Count < 2)
        return;
    // The next image takes over, or the previous one if the last image is emptied: of 3 images, 0
    // hands over to 1, and 2 also to 1.
    const int32_t Next = Image == Count - 1 ? Image - 1 : Image + 1;
    const int32_t Curr = ImgToolGetCurrIndex(B, Next);
    for (int32_t j = int32_t(A.size()) - 1; j >= 0; --j) {
        TSpcBuffHdr &Bd = A[size_t(j)];
        if (Bd.iImg != Image)
            continue;
        Bd.ToolsUID = ImgToolGetUID(B, Next, Curr);
        Bd.iImg = Next;
        Bd.Color = SpcImgChannelColor(Bd);
    }
}

void SpcImgSwapTools(PImgBuffer B, int32_t A, int32_t C)
{
    if (!B)
        return;
    for (TSpcBuffHdr &Bd : B->SpcArrayBuffHdr) {
        // The else matters: with A = 0 and C = 2, a binding moved from 2 to 0 must not be tested
        // again and sent back.
        if (Bd.iImg == C)
            Bd.iImg = A;
        else if (Bd.iImg == A)
            Bd.iImg = C;
    }
}

QString SpcImgToolsToXml(PImgBuffer B, int32_t Image, uint32_t ToolId)
{
    TXMLConfig X;
    int32_t c = 0;
    // The conditional yields a temporary, a copy of the list or an empty one for a null buffer,
    // and the range loop keeps it alive.
    for (const TSpcBuffHdr &Bd : B ? B->SpcArrayBuffHdr : TSpcArrayBuffHdr{}) {
        if (Bd.ToolsUID != ToolId || Bd.iImg != Image)
            continue;
        // The document is started at the first match only. The nodes count matches and not list
        // places, so they run spc_0, spc_1 without gaps.
        if (c == 0)
            X.NewConfig(QStringLiteral("SpcTool"));
        const QString Node = QStringLiteral("spc_") + QString::number(c++);
        X.PutData(QStringLiteral("SpcTool"), Node, QStringLiteral("ColorChannel"), int32_t(Bd.ColorChannel), true);
        X.PutData(QStringLiteral("SpcTool"), Node, QStringLiteral("Color"), int32_t(Bd.Color), true);
        X.PutData(QStringLiteral("SpcTool"), Node, QStringLiteral("Collection"), int32_t(0), true);
    }
    return X.ToString();
}

QString SpcImgCurveName(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    if (!ImgIndexValid(B, Bd.iImg))
        return QString();
    const int32_t T = SpcBoundTool(B, Bd);
    const int32_t Type = ImgToolGetType(B, Bd.iImg, T);
    const QString TypeName = ImgToolTypeName(Type);
    QString Name;
    // Channel 4 has no letter, so it gets a text of its own without the brackets. Image numbers
    // are shown from 1.
    if (Bd.ColorChannel == 4)
        Name = Format(QStringLiteral("%s %d %s"), B->NameBuff, Bd.iImg + 1,
                      LngTranslate(QStringLiteral("<$Histog$>"), SpcWndSection));
    else
        Name = Format(QStringLiteral("%s %d (%s) %s"), B->NameBuff, Bd.iImg + 1, ChannelLetter(Bd.ColorChannel),
                      TypeName);
    // Axis kinds are told apart by direction, where flag 2 means vertical; other kinds get their
    // number among the tools of their type, counted from 1.
    if (MeasureKindIn(MeasureAxisProfileKinds, Type)) {
        Name += LngTranslate(ImgToolGetFlags(B, Bd.iImg, T) == 2 ? QStringLiteral("<$V$>") : QStringLiteral("<$H$>"));
    } else if (T >= 0) {
        int32_t Ordinal = 0;
        ImgToolGetOrdinal(B, Bd.iImg, T, Ordinal);
        Name += QString::number(Ordinal + 1);
    }
    return Name;
}

namespace {
// What a curve's comment is made of: the image's name, the channel's letter,
// the type's name, the tool and its number among its type's (as the
// Measurement window and the curve's name count), its readout and the angle
// unit's text.
struct TSpcCommentAt {
    PImgBuffer B;
    int32_t I, T, Nr;
    // These refer to local variables of SpcImgCurveComment and are good only during the call, so a
    // formatter must not keep them.
    const QString &N, &C, &Tn;
    const tInfoTool &Info;
    const QString &Angle;
};

QString SpcCommentCursor(const TSpcCommentAt &A)
{
    return Format(QStringLiteral("%s (%s): %s %s"), A.N, A.C,
                  LngTranslate(ImgToolGetFlags(A.B, A.I, A.T) == 2 ? QStringLiteral("<$Vertical$>")
                                                                   : QStringLiteral("<$Horizontal$>")),
                  A.Tn);
}

QString SpcCommentLine(const TSpcCommentAt &A)
{
    return LngTranslateFmt(QStringLiteral("%s (%s): %s [%d], <$Angle$>:%4.2f <%s>"),
                           {A.N, A.C, A.Tn, A.Nr, A.Info.ToolAngle, A.Angle});
}

QString SpcCommentRect(const TSpcCommentAt &A)
{
    return Format(QStringLiteral("%s: %s"), A.N, A.Tn);
}

QString SpcCommentName(const TSpcCommentAt &A)
{
    return A.N;
}

QString SpcCommentRound(const TSpcCommentAt &A)
{
    return Format(QStringLiteral("%s (%s): %s [%d]"), A.N, A.C, ImgSlot(A.B, A.I).OprHdrImg.InfoToolCoord.ToolCoordInf,
                  A.Nr);
}

QString SpcCommentLineStripe(const TSpcCommentAt &A)
{
    return LngTranslateFmt(QStringLiteral("%s (%s): %s [%d], <$Angle$>:%4.2f<%s>, T:%3.0f"),
                           {A.N, A.C, A.Tn, A.Nr, A.Info.ToolAngle, A.Angle, A.Info.ToolThickness});
}

QString SpcCommentPolyline(const TSpcCommentAt &A)
{
    return LngTranslateFmt(QStringLiteral("%s (%s): %s [%d], <$Pnts:$>%d"), {A.N, A.C, A.Tn, A.Nr, A.Info.ToolX2},
                           SpcWndSection);
}

using TSpcCommentFn = QString (*)(const TSpcCommentAt &A);
// A kind without a row gets an empty comment. Each kind that ProfileByKind can calculate has a row
// here, and a new one needs both.
const TMeasureKindRow<TSpcCommentFn> SpcCommentByKind[] = {
    {ttCursor, SpcCommentCursor},    {ttLine, SpcCommentLine},     {ttRectangle, SpcCommentRect},
    {ttStripe, SpcCommentName},      {ttPolygon, SpcCommentName},  {ttMarker, SpcCommentName},
    {ttBlob, SpcCommentName},        {ttDblCircle, SpcCommentRound}, {ttCircle, SpcCommentRound},
    {ttSector, SpcCommentRound},     {ttLineStripe, SpcCommentLineStripe}, {ttPolyline, SpcCommentPolyline}};
} // namespace

QString SpcImgCurveComment(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    if (!ImgIndexValid(B, Bd.iImg))
        return QString();
    const int32_t I = Bd.iImg;
    const int32_t T = SpcBoundTool(B, Bd);
    const int32_t Type = ImgToolGetType(B, I, T);
    const QString N = ImgGetName(B, I), C = ChannelLetter(Bd.ColorChannel), Tn = ImgToolTypeName(Type);
    tInfoTool Info;
    int32_t Ordinal = 0;
    // If the tool is gone, Info and Ordinal keep their starting values and no tool data is read.
    if (T >= 0) {
        ImgToolGetInfo(B, I, T, false, Info);
        ImgToolGetOrdinal(B, I, T, Ordinal);
    }
    int32_t AngleUnit = 0;
    ImgGetAngleUnit(B, I, AngleUnit);
    const QString Angle = AngleUnit >= 0 && AngleUnit < MetricAngleUnitCount
                              ? LngTranslate(MetricAngleUnitText(AngleUnit), SpcWndSection)
                              : QString();
    const TSpcCommentFn Comment = MeasureByKind(SpcCommentByKind, Type);
    return Comment ? Comment({B, I, T, Ordinal + 1, N, C, Tn, Info, Angle}) : QString();
}

QString SpcImgCurveUnitX(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    if (!B || Bd.iImg < 0 || Bd.iImg >= ImgBuffGetCount(B))
        return QString();
    // An uncalibrated image counts as unit 0, which like an out-of-range code falls back to
    // pixels.
    const int32_t UnitX = ImgIsCalibrated(B, Bd.iImg) ? ImgSlot(B, Bd.iImg).DataHdrImg.UnitX : 0;
    const QString U = UnitX > 0 && UnitX < MetricGeneralUnitCount ? MetricUnitText(UnitX) : QStringLiteral("<$pxl$>");
    if (!ImgIsFFT(B, Bd.iImg) && !ImgHasCenterFlag(B, Bd.iImg))
        return LngTranslate(U, SpcWndSection);
    // The same choice is made in SpcImgSetFFTUnitX, which writes it to the spectrum, so the two
    // have to change together.
    switch (FFTQuantization) {
    case 1: return LngTranslate(QStringLiteral("<$Index$>"));
    case 2: return QStringLiteral("%");
    default: return QStringLiteral("1/") + LngTranslate(U);
    }
}

QString SpcImgCurveUnitY(PImgBuffer B, const TSpcBuffHdr &Bd)
{
    if (!B || Bd.iImg < 0 || Bd.iImg >= ImgBuffGetCount(B))
        return QString();
    return LngTranslate(ImgSlot(B, Bd.iImg).DataHdrImg.IntensUnitName, SpcWndSection);
}

void SpcImgKindTables(TToolKindTables &Out)
{
    Out.push_back({"measure/SpcImg_U.cpp SpcCommentByKind", ToolKindTypesOf(SpcCommentByKind)});
}
