/*
 * Turns a length entered for a drawn tool into a pixel size, and measures such a tool back in a
 * chosen unit. Work starts from the active image of ActImgBuff, and CalibrPoints reduces the tool
 * to two points, so measuring and calibrating share the same geometry. CalibrApplyText is the full
 * path: it parses the text, lets CalibrCheckInput find the pixel sizes, writes them to the image
 * and hands the X scale to the table, where neighbouring automatic items are refitted. Its
 * refusals come before the first write.
 */
#include "measure/ImgCalibr_U.h"

#include "core/Events_H.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "measure/ImgCalibr_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "core/String_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>

namespace {
bool Reciprocal(PImgBuffer B, int32_t I)
{
    return ImgIsFFT(B, I) || ImgHasCenterFlag(B, I);
}

// The two points whose distance is calibrated: the tool's first two, or the
// radius of a Circle on a reciprocal image (a LineStripe there has none).
void CalibrPoints(PImgBuffer B, int32_t I, int32_t Tool, TPoint &A, TPoint &E)
{
    // The radius is laid out as a horizontal segment from the origin, so a radius of 12.6 gives
    // the points (0,0) and (13,0). Clamping to 1e9 first keeps the rounded value within int32_t.
    // For a tool other than a Circle both points stay at the origin.
    if (Reciprocal(B, I)) {
        A = {0, 0};
        E = {0, 0};
        if (ImgToolGetType(B, I, Tool) == ttCircle)
            E.X = int32_t(std::lround(std::clamp(ImgToolGetParam(B, I, Tool, 0), -1e9, 1e9)));
        return;
    }
    A = ImgToolGetPoint(B, I, Tool, 0);
    E = ImgToolGetPoint(B, I, Tool, 1);
}

// The image's tools, window and the main window's scale follow a new
// calibration.
void CalibrShowNewScale(PImgBuffer B, int32_t I)
{
    ImgToolNotifyActiveChanged(B, I, false);
    ImgWndRepaint(B, I);
    EvtPost(CalibrCommonServer(), EvtCmdMagnification, EvtBufPrm(B), I);
}

} // namespace

// Buff and Index are written even when the result is false, and Buff may then be non-null with an
// invalid Index, so callers must go by the result.
bool CalibrActiveImage(PImgBuffer &B, int32_t &I)
{
    B = ActImgBuff;
    I = B ? ImgBuffGetActive(B) : -1;
    return B && ImgIndexValid(B, I);
}

intptr_t CalibrCommonServer()
{
    return EvtFindServer(QString::fromLatin1(EvtNameCommonServer));
}

int32_t CalibrToolType(PImgBuffer Buff, int32_t Index)
{
    return Reciprocal(Buff, Index) ? ttCircle : ttLineStripe;
}

bool CalibrInverseRule(PImgBuffer Buff, int32_t Index)
{
    return Reciprocal(Buff, Index) ? InverseUnits == 0 : InverseUnits != 0;
}

double CalibrOwnLength(PImgBuffer B, int32_t I, const TPoint &A, const TPoint &E, int32_t Unit)
{
    // Resolved before the test below, since the default unit may itself be pixels (0), which need
    // no calibration.
    Unit = Unit == -1 ? DefMetricUnit : Unit;
    // An image without a calibration has no length but in pixels: 1 mm a
    // pixel is no length anyone measured.
    if (Unit != 0 && !ImgIsCalibrated(B, I))
        return -1;
    return ImgMetricDistance(B, I, A, E, Unit, Unit);
}

bool CalibrByTable(PImgBuffer B, int32_t I, const QString &M)
{
    // A text that is no magnification (the box's placeholder "1") names no
    // table item: the image's own calibration is meant.
    return MagnTextUsable(M) && M.compare(ImgGetMagnName(B, I), Qt::CaseInsensitive) != 0;
}

double CalibrToolLength(const TMagnTable &Table, const QString &M, bool UseTable, int32_t Unit)
{
    PImgBuffer B;
    int32_t I;
    if (!CalibrActiveImage(B, I))
        return -1;
    int32_t Tool = -1;
    // The tool is searched by the type that suits the image, whereas CalibrCheckInput goes by the
    // current tool's type.
    if (!ImgToolFindActive(B, I, CalibrToolType(B, I), -1, Tool))
        return -1;
    TPoint A, E;
    CalibrPoints(B, I, Tool, A, E);
    Unit = Unit == -1 ? DefMetricUnit : Unit;
    if (!UseTable) {
        // "none" has to be caught here: it sorts after "1.0", so CalibrByTable would take it for a
        // magnification other than the image's.
        if (M.isEmpty() || M.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            return -1;
        if (!CalibrByTable(B, I, M))
            return CalibrOwnLength(B, I, A, E, Unit);
    }
    // One table scale serves both axes. For a text the table cannot answer, S is 1.0.
    const double S = MagnTableGetCalibr(Table, M);
    return ImgMetricDistanceF(B, I, A, E, S, S, Unit, Unit);
}

bool CalibrCheckInput(double Length, double &Cx, double &Cy)
{
    if (DefMetricUnit == 0) {
        MsgError({LngTranslate(QStringLiteral("<$Illegal unit !$>"), CalibrFormSection)});
        return false;
    }
    PImgBuffer B;
    int32_t I;
    int32_t Cur = -1, Tool = -1;
    // Either tool type is accepted, but it must be the current one. A missing image, an unsuitable
    // tool and a length that ImgCalibrFromLength refuses all end in the same message below.
    if (CalibrActiveImage(B, I) && ImgToolGetCurrType(B, I, Cur) && (Cur == ttLineStripe || Cur == ttCircle) &&
        ImgToolFindActive(B, I, Cur, -1, Tool)) {
        TPoint A, E;
        CalibrPoints(B, I, Tool, A, E);
        if (ImgCalibrFromLength(B, I, DefMetricUnit, Length, A, E, Cx, Cy))
            return true;
    }
    MsgError({LngTranslate(QStringLiteral("<$Illegal metric tool !$>"), CalibrFormSection)});
    return false;
}

void CalibrSetMagnification(const TMagnTable &Table, const QString &M)
{
    PImgBuffer B;
    int32_t A;
    if (!CalibrActiveImage(B, A))
        return;
    // Looked up once, since the same scale goes to every image handled here.
    const double S = MagnTableGetCalibr(Table, M);
    const auto Set = [&](int32_t I) {
        ImgSetMagnification(B, I, M);
        // 1.0 means the table knows no scale, so the image keeps its pixel size and gets only the
        // magnification.
        if (S != 1.0)
            ImgSetPixelSizeX(B, I, S);
    };
    // A selection takes precedence: when other images are selected and the active one is not, the
    // active one is left alone.
    if (ImgBuffCountSelected(B, 0) <= 0) {
        Set(A);
        return;
    }
    for (int32_t I = 0; I < ImgBuffGetCount(B); ++I)
        if (ImgIsSelected(B, I))
            Set(I);
}

void CalibrStoreInTable(TMagnTable &Table, const QString &M, double Scale, bool Ask)
{
    PImgBuffer B;
    int32_t I;
    if (!CalibrActiveImage(B, I))
        return;
    // For a known magnification the question compares the image's present pixel size, not Scale,
    // with the table's answer at 5 decimals. An answer of 1.0 counts as no known scale and is
    // replaced without asking.
    if (MagnTableFind(Table, M) >= 0) {
        const double Cur = ImgGetPixelSizeX(B, I), Tab = MagnTableGetCalibr(Table, M);
        if (Tab != 1.0 && !CalibrSameValue(Cur, Tab, 5) && Ask &&
            !MsgConfirm({LngTranslateFmt(QStringLiteral("<$Update %s table?$>"), {Table.Name},
                                         CalibrFormSection)}))
            return;
    } else if (Ask && !MsgConfirm({LngTranslateFmt(
                          QStringLiteral("<$Do you want to store value \"%s\" in the table?$>"), {M})})) {
        return;
    }
    // The clamp keeps the index between 0 and 4 whatever DefMetricUnit holds.
    QString Unit = QString::fromUtf16(MetricLengthUnitName[size_t(std::clamp(DefMetricUnit, 0, 4))]);
    if (InverseUnits)
        Unit.prepend(QLatin1String("1/"));
    MagnTableAddValue(Table, MagnItemMake(M, Unit, Scale, false));
    // Searched again because an insertion shifts positions, and because MagnTableAddValue may have
    // refused the item, leaving K at -1.
    const int32_t K = MagnTableFind(Table, M);
    if (K >= 0) {
        TMagnItem &It = Table.Items[size_t(K)];
        // An updated item still carries its old flag. It must be cleared before the refit, or a
        // formerly automatic item that has just been measured would not count as a point of the
        // fit.
        It.MagnAutoFlag = std::fabs(It.MetricCalibr) == 1.0 || Scale == 0;
        MagnTableRefitAuto(Table, K);
    }
    CalibrShowNewScale(B, I);
}

bool CalibrApplyText(TMagnTable &Table, const QString &DistText, const QString &MagnText)
{
    PImgBuffer B;
    int32_t I;
    if (!CalibrActiveImage(B, I))
        return false;
    // Parsing works on a copy, so the message can quote the text as it was entered.
    QString S = DistText;
    double Length = 0;
    if (!StrTakeFloat(S, Length, false)) {
        MsgError({LngTranslateFmt(QStringLiteral("<$%s is not a valid number.$>"), {DistText})});
        return false;
    }
    // With InverseUnits off, 4 entered for an FFT image becomes a length of 0.25. Zero is passed
    // on unchanged to avoid the division.
    if (Length != 0 && CalibrInverseRule(B, I))
        Length = 1 / Length;
    double Cx = 1, Cy = 1;
    if (!CalibrCheckInput(Length, Cx, Cy))
        return false;
    // The image is first changed here; earlier refusals leave both image and table as they were.
    ImgSetUnitX(B, I, DefMetricUnit);
    ImgSetUnitY(B, I, DefMetricUnit);
    ImgSetPixelSizeX(B, I, Cx);
    ImgSetPixelSizeY(B, I, Cy);
    // The table keeps scales by magnification; an image without one keeps
    // its pixel size itself, and nothing is made up for the table.
    const QString M = MagnTextUsable(MagnText) ? MagnText : ImgGetMagnName(B, I);
    // Both branches announce the new scale, as CalibrStoreInTable ends with CalibrShowNewScale
    // itself. Ask is false, so the table is updated without a question.
    if (MagnTextUsable(M))
        CalibrStoreInTable(Table, M, Cx, false);
    else
        CalibrShowNewScale(B, I);
    ImgToolNotifyActiveChanged(B, I, false);
    EvtPostBuf(B, EvtBufImgCleared, I);
    if (MainCfgSettings.PromptSaveOnCalibrate) {
        // With images selected, the question uses the plural and the save event carries -1 instead
        // of the active index. Declining it does not undo the calibration, and the result is still
        // true.
        const int32_t N = ImgBuffCountSelected(B, 0);
        const QString Q = N <= 0 ? QStringLiteral("<$Save calibrated image now?$>")
                                 : QStringLiteral("<$Save calibrated images now?$>");
        if (MsgConfirm({LngTranslate(Q)}))
            EvtPostBuf(B, EvtBufSave, N > 0 ? -1 : I, -1);
    }
    return true;
}
