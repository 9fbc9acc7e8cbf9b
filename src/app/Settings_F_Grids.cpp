// The Settings dialog's grid pages of files, the database, the panorama
// scheme and the FFT: rows built once, each change stored the moment the grid
// reports it.
#include "app/Settings_F.h"

#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "core/Format_L.h"
#include "core/ProgOptions_H.h"
#include "database/DBSettings_L.h"
#include "gallery/ImgBuffWnd_L.h"
#include "graphs/SpcBuff_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "panorama/Panorm2_H.h"
#include "services/LanguageTranslator_L.h"
#include "services/GridForm_F.h"
#include "services/PropEditor.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QTableWidget>
#include <QtWidgets/QCheckBox>

#include <cmath>

namespace {

// The captions are narrow literals with their translation marks; they are widened as Latin-1
// before the lookup.
QString SetTrG(const char *Text)
{
    return LngTranslate(QString::fromLatin1(Text));
}

// Idents of single rows compare without regard to case, unlike the numbered row families, which
// PanoramaChanged finds with a case-sensitive startsWith.
bool SetIs(const QString &Ident, const char *Name)
{
    return Ident.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

// The order matters: callers hand entry 0 to AddBoolean as the first caption and entry 1 as the
// second.
QStringList SetYesNo()
{
    return {SetTrG("<$Yes$>"), SetTrG("<$No$>")};
}

// Row idents of the panorama families.
const QString PnLevelsCount = QStringLiteral("Panorama.Zoom.Levels.Count");
// The zero-based row number is appended, so the ident ending in ListItem3 is the fourth level.
// PanoramaChanged cuts the prefix off by its length to get the number back.
const QString PnLevelItem = QStringLiteral("Panorama.Zoom.Levels.ListItem"); // 29 characters
const QString PnFiltersCount = QStringLiteral("Panorama.Filters.Count");
const QString PnFilterItem = QStringLiteral("Panorama.Filters.ListItem"); // 25 characters
const QString PnZoomType = QStringLiteral("Panorama.Zoom.Type.List");
// Number of level rows made in advance, and the largest level count PanoramaChanged accepts.
constexpr int32_t PnLevelsMax = 8;
// The same limit for the filter rows and the filter count.
constexpr int32_t PnFiltersMax = 10;

// Lists the names for 0..Count-1 in order, so a position in the list can be cast straight to the
// enum value. A Count of 0 gives an empty list.
QStringList PnNames(QString (*Name)(int32_t), int32_t Count)
{
    QStringList L;
    for (int32_t V = 0; V < Count; ++V)
        L << Name(V);
    return L;
}

// Tool codes the FFT tool rows offer, by position.
const std::array<int32_t, 3> FftEnterTools = {-1, 0, 2};
// The order has to match the captions given to the tool rows in BuildFFTRows, where -1 stands
// under "Current".
const std::array<int32_t, 2> FftExitTools = {-1, 0};

// The reverse lookup from a stored tool code to its list position. In FftEnterTools code 2 is at
// position 2; a code that is not listed gives 0, the "Current" entry.
template <size_t N>
int32_t FftToolPos(const std::array<int32_t, N> &Codes, int32_t Code)
{
    for (size_t I = 0; I < N; ++I)
        if (Codes[I] == Code)
            return int32_t(I);
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Page "File"

void TSettingsForm::BuildFileRows()
{
    // The grid pages follow one pattern: create the grid, add rows with the present settings
    // between the begin and end calls, then attach the change handler.
    sgFileSettings = NewGrid(QStringLiteral("<$File$>"), 130, 100);
    TPropEditor &PE = *sgFileSettings;
    PE.BeginUpdatePropEditor();
    QStringList Types;
    // The position in this list is what gets stored in ImgFileFilterIndexes[2], so inserting or
    // moving an entry changes the meaning of values already stored.
    for (const char *T : {"<$Last saved$>", "<$TIFF Monochrome( 8-bits)$>", "<$TIFF Monochrome(16-bits)$>",
                          "<$TIFF Monochrome(32-bits)$>", "<$TIFF Monochrome(64-bits)$>", "<$Raw Image format$>",
                          "<$TIFF RGB24$>", "<$TIFF RGB48$>", "<$JPEG / JFIF$>"})
        Types << SetTrG(T);
    PE.AddCustomEnum(QStringLiteral("File.Save.DefaultType"), SetTrG("<$On save$>"), ImgFileFilterIndexes[2], Types,
                     QStringLiteral("File.ExtGroup"), SetTrG("<$Default type$>"));
    // BurnScale holds the position in this list: 0 is last saved, 1 is yes, 2 is no. It is not a
    // boolean.
    PE.AddCustomEnum(QStringLiteral("File.BurnScale.ByDefault"), SetTrG("<$Default$>"), ProgSettings.BurnScale,
                     {SetTrG("<$Last saved$>"), SetTrG("<$Yes$>"), SetTrG("<$No$>")},
                     QStringLiteral("BurnScaleOnSave"), SetTrG("<$Burn Scale on save images$>"));
    const QStringList YesNo = SetYesNo();
    PE.AddBoolean(QStringLiteral("File.Save8bits.InVisible.Range"), SetTrG("<$Save 8-bits in Vis. Range$>"), YesNo[0],
                  YesNo[1], ProgSettings.Save8bitsByVisRange);
    PE.AddInteger(QStringLiteral("File.Swap.DaysForStore"), SetTrG("<$Days for store$>"), ArrGetSwapKeepDays(),
                  QStringLiteral("SwapFiles"), SetTrG("<$Swap Files$>"));
    // Kept for the service edition: its group never shows here.
    PE.AddBoolean(QStringLiteral("File.SaveOME"), SetTrG("<$Save OME info$>"), YesNo[0], YesNo[1],
                  ProgSettings.SaveOmeInfo);
    PE.SetHideMode(QStringLiteral("File.SaveOME"), true);
    PE.EndUpdatePropEditor();
    PE.SetNameColumnWidth(-1);
    PE.OpenAllGroup();
    // Attached after the rows are added, so filling the grid cannot reach FileChanged.
    AttachChanges(PE, [this](const QString &Ident) { FileChanged(Ident); });
}

// Finds the edited row by its ident and stores that one value. An ident that matches no branch is
// ignored. The getters receive the present setting as their second argument.
void TSettingsForm::FileChanged(const QString &Ident)
{
    TPropEditor &PE = *sgFileSettings;
    if (SetIs(Ident, "File.Save.DefaultType")) {
        const int32_t I = PE.GetCustomEnumInd(Ident, ImgFileFilterIndexes[2]);
        // A negative position means no usable choice, and the stored one is kept.
        if (I >= 0)
            ImgFileFilterIndexes[2] = I;
    } else if (SetIs(Ident, "File.BurnScale.ByDefault")) {
        const int32_t I = PE.GetCustomEnumInd(Ident, ProgSettings.BurnScale);
        if (I >= 0)
            ProgSettings.BurnScale = I;
    } else if (SetIs(Ident, "File.Save8bits.InVisible.Range")) {
        ProgSettings.Save8bitsByVisRange = PE.GetBoolean(Ident, ProgSettings.Save8bitsByVisRange);
    } else if (SetIs(Ident, "File.Swap.DaysForStore")) {
        // The day count is read and written through functions of the array module, so no copy of
        // it is held here.
        ArrSetSwapKeepDays(PE.GetInteger(Ident, ArrGetSwapKeepDays()));
    } else if (SetIs(Ident, "File.SaveOME")) {
        ProgSettings.SaveOmeInfo = PE.GetBoolean(Ident, ProgSettings.SaveOmeInfo);
    }
}

// ---------------------------------------------------------------------------
// Page "Database"

void TSettingsForm::BuildDatabaseRows()
{
    sgDatabase = NewGrid(QStringLiteral("<$Database$>"), 130, 100);
    TPropEditor &PE = *sgDatabase;
    PE.BeginUpdatePropEditor();
    QStringList Types;
    // DefaultSaveType is a position in DefaultSaveTypeNames, so the rows keep the order of that
    // table.
    for (const char *T : DefaultSaveTypeNames)
        Types << SetTrG(T);
    PE.AddCustomEnum(QStringLiteral("Database.Save.DefaultType"), SetTrG("<$Default save type$>"), DefaultSaveType,
                     Types);
    PE.AddInteger(QStringLiteral("Database.Backup.Days"), SetTrG("<$Backup after days$>"), BackupPromptDays);
    PE.EndUpdatePropEditor();
    AttachChanges(PE, [this](const QString &Ident) { DatabaseChanged(Ident); });
}

// Works like FileChanged, for the two database rows; a negative list position leaves
// DefaultSaveType as it was.
void TSettingsForm::DatabaseChanged(const QString &Ident)
{
    TPropEditor &PE = *sgDatabase;
    if (SetIs(Ident, "Database.Save.DefaultType")) {
        const int32_t I = PE.GetCustomEnumInd(Ident, DefaultSaveType);
        if (I >= 0)
            DefaultSaveType = I;
    } else if (SetIs(Ident, "Database.Backup.Days")) {
        BackupPromptDays = PE.GetInteger(Ident, BackupPromptDays);
    }
}

// ---------------------------------------------------------------------------
// Page "Panorama"

void TSettingsForm::BuildPanoramaRows()
{
    sgPanorama = NewGrid(QStringLiteral("<$Panorama$>"), 150, 100);
    TPropEditor &PE = *sgPanorama;
    // A copy that supplies the first values; with no current scheme a default-constructed one
    // stands in. Later edits go to PnrmCurScheme, not to this copy.
    const TPnrmScheme Start = PnrmCurScheme ? *PnrmCurScheme : TPnrmScheme();
    const QString LevelsGroup = QStringLiteral("Panorama.Zoom.Levels.Group");
    const QString FiltersGroup = QStringLiteral("Panorama.Filters.Group");
    const QString ContrastGroup = QStringLiteral("Panorama.CalcContrast.Group");
    const QStringList YesNo = SetYesNo();
    PE.BeginUpdatePropEditor();
    PE.AddInteger(PnLevelsCount, SetTrG("<$Count$>"), Start.nPnrmZoomLevelNum, LevelsGroup,
                  SetTrG("<$Compress Levels$>"));
    // The rows for the largest count are created once, and a change of the count merely shows or
    // hides them. The value 1 is a filler until RefreshPanoramaSettings puts in the real factors.
    for (int32_t I = 0; I < PnLevelsMax; ++I) {
        const QString Ident = PnLevelItem + QString::number(I);
        PE.AddInteger(Ident, LngTranslateFmt(QStringLiteral("<$Level %d$>"), {I + 1}), 1, LevelsGroup);
        // With three levels, rows 0 to 2 show and rows 3 to 7 are hidden.
        PE.SetHideMode(Ident, I >= Start.nPnrmZoomLevelNum);
    }
    // The first level is the base of the scheme and cannot be edited; PanoramaChanged refuses
    // index 0 as well.
    PE.SetReadOnlyMode(PnLevelItem + QStringLiteral("0"), true);
    PE.AddCustomEnum(PnZoomType, SetTrG("<$Compress Type$>"), Start.nPnrmZoomType,
                     PnNames(PanormZoomTypeName, PanormZoomCount), LevelsGroup);
    PE.AddInteger(PnFiltersCount, SetTrG("<$Count$>"), Start.nPnrmPredFilterNum, FiltersGroup,
                  SetTrG("<$Filtering$>"));
    // Built like the level rows: ten in advance, with filter 0 as a filler until the next refresh.
    for (int32_t I = 0; I < PnFiltersMax; ++I) {
        const QString Ident = PnFilterItem + QString::number(I);
        PE.AddCustomEnum(Ident, LngTranslateFmt(QStringLiteral("<$Filter %d$>"), {I + 1}), 0,
                         PnNames(PanormFilterName, PnrmFilterCount), FiltersGroup);
        PE.SetHideMode(Ident, I >= Start.nPnrmPredFilterNum);
    }
    PE.AddInteger(QStringLiteral("Panorama.Filter.Radius.Aperture"), SetTrG("<$Radius Aperture$>"),
                  Start.nFilterRaduisAperture, FiltersGroup);
    PE.AddBoolean(QStringLiteral("Panorama.Filter.ZeroMean"), SetTrG("<$Zero Means$>"), YesNo[0], YesNo[1],
                  Start.bPnrmZeroMean, FiltersGroup);
    // The choices are the factors themselves, while the stored value is the level's index. For
    // factors 1, 2, 4 the entry "4" is stored as 2.
    QStringList Factors;
    for (int32_t F : Start.arrPnrmZoomLevelsValue)
        Factors << QString::number(F);
    PE.AddCustomEnum(QStringLiteral("Panorama.LevelForCalcContrast"), SetTrG("<$Compressed Level$>"),
                     Start.nLevelForFindContrast, Factors, ContrastGroup, SetTrG("<$Contrast calculation$>"));
    PE.AddCustomEnum(QStringLiteral("Panorama.Contrast.CalcType"), SetTrG("<$Calc Type$>"),
                     Start.PnrmContrastCalcType, PnNames(PanormContrastCalcTypeName, PnrmContrastCalcTypeCount),
                     ContrastGroup);
    PE.AddCustomEnum(QStringLiteral("Panorama.Contrast.CoeffsType"), SetTrG("<$Coeffs Type$>"),
                     Start.PnrmContrastCoeffsType,
                     PnNames(PanormContrastCoeffsTypeName, PnrmContrastCoeffsTypeCount), ContrastGroup);
    PE.AddBoolean(QStringLiteral("Panorama.Contrast.Normalize"), SetTrG("<$Normalize$>"), YesNo[0], YesNo[1],
                  Start.bNormalizeContrastCoeffs, ContrastGroup);
    // The thread count and the chain view below are globals shared by the schemes, not fields of
    // the current one.
    PE.AddInteger(QStringLiteral("Panorama.Threads.Count.Max"), SetTrG("<$Threads Count$>"), ThreadsCountMax);
    PE.AddCustomEnum(QStringLiteral("Panorama.Chain.Show"), SetTrG("<$Show Chain$>"), PnrmShowChain,
                     {QStringLiteral("None"), QStringLiteral("Align"), QStringLiteral("Equalize")});
    PE.EndUpdatePropEditor();
    PE.SetNameColumnWidth(-1);
    // The page follows when the panorama window switches or edits a scheme.
    const QPointer<TSettingsForm> Self(this);
    // The handler goes on each scheme in the list, whichever is current now; the refresh itself
    // reads PnrmCurScheme.
    for (TPnrmScheme &S : PnrmSchemes)
        S.OnChangeSchemeEvent = [Self] {
            if (Self)
                Self->RefreshPanoramaSettings();
        };
    PE.AddCustomEnum(QStringLiteral("Panorama.GrayLevel.CalcType"), SetTrG("<$Coeffs Calc Type$>"),
                     PnrmGrayLevelCalcType, PnNames(PanormGrayLevelCalcTypeName, GrayLevelCorrCalcCoeffsTypeCount),
                     QStringLiteral("Panorama.GrayLevel.Group"), SetTrG("<$Gray Level$>"));
    PE.OpenAllGroup();
    AttachChanges(PE, [this](const QString &Ident) { PanoramaChanged(Ident); });
}

// Copies the current scheme into the rows. It serves both the schemes' change event and the end of
// PanoramaChanged.
void TSettingsForm::RefreshPanoramaSettings()
{
    // A scheme event may come while there is no grid or no current scheme; then there is nothing
    // to show.
    if (!sgPanorama || !PnrmCurScheme)
        return;
    TPropEditor &PE = *sgPanorama;
    const TPnrmScheme &S = *PnrmCurScheme;
    PE.BeginUpdatePropEditor();
    PE.SetInteger(PnLevelsCount, S.nPnrmZoomLevelNum);
    // Which rows show depends on the real length of the vector, so the indexing below stays in
    // range even if the count field differs.
    const int32_t Levels = int32_t(S.arrPnrmZoomLevelsValue.size());
    QStringList Factors;
    for (int32_t I = 0; I < PnLevelsMax; ++I) {
        const QString Ident = PnLevelItem + QString::number(I);
        // Rows past the end keep their old number, which does not matter while they are hidden.
        if (I < Levels)
            PE.SetInteger(Ident, S.arrPnrmZoomLevelsValue[size_t(I)]);
        PE.SetHideMode(Ident, I >= Levels);
    }
    for (int32_t F : S.arrPnrmZoomLevelsValue)
        Factors << QString::number(F);
    // The list is replaced before its position is set further down, because that position refers
    // to the new factors.
    PE.SetCustomEnumValueList(QStringLiteral("Panorama.LevelForCalcContrast"), Factors);
    PE.SetInteger(PnFiltersCount, S.nPnrmPredFilterNum);
    // The filter rows follow the length of their own vector in the same way.
    const int32_t Filters = int32_t(S.arrPredFilterList.size());
    for (int32_t I = 0; I < PnFiltersMax; ++I) {
        const QString Ident = PnFilterItem + QString::number(I);
        if (I < Filters)
            PE.SetCustomEnumValue(Ident, int32_t(S.arrPredFilterList[size_t(I)]));
        PE.SetHideMode(Ident, I >= Filters);
    }
    PE.SetInteger(QStringLiteral("Panorama.Filter.Radius.Aperture"), S.nFilterRaduisAperture);
    PE.SetBoolean(QStringLiteral("Panorama.Filter.ZeroMean"), S.bPnrmZeroMean);
    PE.SetCustomEnumValue(PnZoomType, int32_t(S.nPnrmZoomType));
    PE.SetCustomEnumValue(QStringLiteral("Panorama.LevelForCalcContrast"), S.nLevelForFindContrast);
    PE.SetCustomEnumValue(QStringLiteral("Panorama.Contrast.CalcType"), int32_t(S.PnrmContrastCalcType));
    PE.SetCustomEnumValue(QStringLiteral("Panorama.Contrast.CoeffsType"), int32_t(S.PnrmContrastCoeffsType));
    PE.SetBoolean(QStringLiteral("Panorama.Contrast.Normalize"), S.bNormalizeContrastCoeffs);
    // This and the thread count come from globals, so they are the same for whichever scheme is
    // shown.
    PE.SetCustomEnumValue(QStringLiteral("Panorama.GrayLevel.CalcType"), int32_t(PnrmGrayLevelCalcType));
    PE.SetInteger(QStringLiteral("Panorama.Threads.Count.Max"), ThreadsCountMax);
    PE.EndUpdatePropEditor();
}

// Writes one edited row into the current scheme, in place, or into a panorama global. Values out
// of range are refused or held to a limit, and the refresh at the end puts the value really in
// force back on screen.
void TSettingsForm::PanoramaChanged(const QString &Ident)
{
    // The globals among these rows are also left alone while no scheme is current.
    if (!PnrmCurScheme)
        return;
    TPropEditor &PE = *sgPanorama;
    TPnrmScheme &S = *PnrmCurScheme;
    // Gives the row's position if it lies in 0..Count-1 and Cur otherwise, so the casts to enum
    // types below receive a listed value.
    auto Enum = [&](int32_t Cur, int32_t Count) {
        const int32_t I = PE.GetCustomEnumInd(Ident, Cur);
        return I >= 0 && I < Count ? I : Cur;
    };
    if (SetIs(Ident, "Panorama.Zoom.Levels.Count")) {
        const int32_t N = PE.GetInteger(Ident, S.nPnrmZoomLevelNum);
        // At least one level has to remain, and no more than there are rows for.
        if (N != S.nPnrmZoomLevelNum && N >= 1 && N <= PnLevelsMax) {
            std::vector<int32_t> &A = S.arrPnrmZoomLevelsValue;
            const int32_t Old = int32_t(A.size());
            // Growing keeps the old factors and continues by doubling the last one: 1, 2, 4 grown
            // to five levels becomes 1, 2, 4, 8, 16.
            A.resize(size_t(N), 1);
            // Starting at 1 or later keeps A[I - 1] valid. If the vector was empty, entry 0 keeps
            // the 1 that resize gave it. When shrinking, the loop does not run.
            for (int32_t I = std::max(Old, 1); I < N; ++I)
                A[size_t(I)] = 2 * A[size_t(I - 1)];
            S.nPnrmZoomLevelNum = N;
            // The contrast level is an index into the factors. Going from five levels to three
            // with index 4 moves it to 2, the new last level.
            if (S.nLevelForFindContrast > N - 1)
                S.nLevelForFindContrast = N - 1;
        }
    } else if (Ident.startsWith(PnLevelItem)) {
        bool Ok = false;
        // The text after the prefix is the row number; Ok stays false if it is not a number, and
        // the edit is dropped.
        const int32_t K = Ident.mid(PnLevelItem.size()).trimmed().toInt(&Ok);
        // Index 0 is excluded because the first level is fixed; the upper bound is the present
        // number of factors, not the number of rows.
        if (Ok && K > 0 && K < int32_t(S.arrPnrmZoomLevelsValue.size())) {
            // The align process divides sizes by the factor: below 1 is refused.
            const int32_t F = PE.GetInteger(Ident, S.arrPnrmZoomLevelsValue[size_t(K)]);
            if (F >= 1)
                S.arrPnrmZoomLevelsValue[size_t(K)] = F;
        }
    } else if (SetIs(Ident, "Panorama.Filters.Count")) {
        const int32_t N = PE.GetInteger(Ident, S.nPnrmPredFilterNum);
        // Unlike the levels, a scheme may have no filters at all, so 0 is accepted.
        if (N != S.nPnrmPredFilterNum && N >= 0 && N <= PnFiltersMax) {
            // Added entries start as pfLowPass, and the filters that remain keep their choice. The
            // vector and the count field change together.
            S.arrPredFilterList.resize(size_t(N), pfLowPass);
            S.nPnrmPredFilterNum = N;
        }
    } else if (Ident.startsWith(PnFilterItem)) {
        bool Ok = false;
        // Parsed as for the levels, but here the first row can be edited too.
        const int32_t K = Ident.mid(PnFilterItem.size()).trimmed().toInt(&Ok);
        if (Ok && K >= 0 && K < int32_t(S.arrPredFilterList.size()))
            S.arrPredFilterList[size_t(K)] =
                TPnrmFilter(Enum(int32_t(S.arrPredFilterList[size_t(K)]), PnrmFilterCount));
    } else if (Ident.startsWith(PnZoomType)) {
        // There is one such row with no number after its name, so startsWith is enough to find it.
        S.nPnrmZoomType = TPanormZoom(Enum(S.nPnrmZoomType, PanormZoomCount));
    } else if (SetIs(Ident, "Panorama.LevelForCalcContrast")) {
        // The valid range follows the scheme: with three levels the positions 0 to 2 are taken,
        // and others leave the index unchanged.
        S.nLevelForFindContrast = Enum(S.nLevelForFindContrast, int32_t(S.arrPnrmZoomLevelsValue.size()));
    } else if (SetIs(Ident, "Panorama.Contrast.CalcType")) {
        S.PnrmContrastCalcType = TPnrmContrastCalcType(Enum(S.PnrmContrastCalcType, PnrmContrastCalcTypeCount));
    } else if (SetIs(Ident, "Panorama.Contrast.CoeffsType")) {
        S.PnrmContrastCoeffsType =
            TPnrmContrastCoeffsType(Enum(S.PnrmContrastCoeffsType, PnrmContrastCoeffsTypeCount));
    } else if (SetIs(Ident, "Panorama.Filter.Radius.Aperture")) {
        // A radius of 0 or less is stored as 1.
        S.nFilterRaduisAperture = std::max(1, PE.GetInteger(Ident, S.nFilterRaduisAperture));
    } else if (SetIs(Ident, "Panorama.Filter.ZeroMean")) {
        S.bPnrmZeroMean = PE.GetBoolean(Ident, S.bPnrmZeroMean);
    } else if (SetIs(Ident, "Panorama.Contrast.Normalize")) {
        S.bNormalizeContrastCoeffs = PE.GetBoolean(Ident, S.bNormalizeContrastCoeffs);
    } else if (SetIs(Ident, "Panorama.Threads.Count.Max")) {
        ThreadsCountMax = PE.GetInteger(Ident, ThreadsCountMax);
    } else if (SetIs(Ident, "Panorama.Chain.Show")) {
        // The 3 is the number of entries listed for this row in BuildPanoramaRows; the two have to
        // change together.
        PnrmShowChain = Enum(PnrmShowChain, 3);
        // The hook may be unset. It is called after the new value is stored, so it can read
        // PnrmShowChain, and it runs even when the value is the same as before.
        if (PnrmShowChainChangedHook)
            PnrmShowChainChangedHook();
    } else if (SetIs(Ident, "Panorama.GrayLevel.CalcType")) {
        PnrmGrayLevelCalcType =
            TGrayLevelCorrCalcCoeffsType(Enum(PnrmGrayLevelCalcType, GrayLevelCorrCalcCoeffsTypeCount));
    }
    // Runs after accepted and refused edits alike: a refused number returns to the stored one, and
    // a new count shows or hides its rows and rebuilds the factor list.
    RefreshPanoramaSettings();
}

// ---------------------------------------------------------------------------
// Page "FFT"

void TSettingsForm::BuildFFTRows()
{
    sgFFT = NewGrid(QStringLiteral("<$FFT$>"), 200, 100);
    TPropEditor &PE = *sgFFT;
    PE.SetColorsGroup(0xF0FBFF, clWindowText, 0xF0FBFF, clWindowText);
    PE.SetColorsSingleField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    const TSettingsFFT &F = SettingsFFT;
    const QStringList YesNo = SetYesNo();
    PE.BeginUpdatePropEditor();
    QStringList Sizes{SetTrG("<$Full$>")};
    // Gives 128, 256, 512, 1024 and 2048 at positions 1 to 5, after "Full" at 0. FFTChanged and
    // RefreshFFTSet compute with these positions, so the range cannot change here alone.
    for (int32_t S = 128; S <= 2048; S *= 2)
        Sizes << Format("%d x %d", S, S);
    // The size, reduce and tool rows start at position 0; RefreshFFTSet sets them to the stored
    // settings.
    PE.AddCustomEnum(QStringLiteral("FFT.Default.size"), SetTrG("<$Default Rect size$>"), 0, Sizes);
    PE.AddCustomEnum(QStringLiteral("FFT.Reduce"), SetTrG("<$Reduce FFT$>"), 0,
                     {QStringLiteral("1:1"), QStringLiteral("1:2"), QStringLiteral("1:4"), QStringLiteral("1:8")});
    // Held to the three entries, since the global may lie outside them.
    PE.AddCustomEnum(QStringLiteral("FFT.Quantization"), SetTrG("<$Quantization$>"), std::clamp(FFTQuantization, 0, 2),
                     {SetTrG("<$Reciprocal units$>"), SetTrG("<$Index$>"), SetTrG("<$Percent$>")});
    PE.AddBoolean(QStringLiteral("FFT.StartOnSearch1"), SetTrG("<$Start on Search I$>"), YesNo[0], YesNo[1],
                  F.StartOnSearch1);
    PE.AddBoolean(QStringLiteral("FFT.CloseWnd.OnStopCalc"), SetTrG("<$Close window On Stop Calc$>"), YesNo[0],
                  YesNo[1], F.CloseWndOnStopCalc);
    const QString ToolGroup = QStringLiteral("FFT.SetTool");
    const QString Current = SetTrG("<$Current$>");
    // The captions stand in the order of FftEnterTools: -1, 0, 2.
    PE.AddCustomEnum(QStringLiteral("FFT.OnEnter.Tool"), SetTrG("<$On Enter$>"), 0,
                     {Current, ImgToolTypeName(0), ImgToolTypeName(2)}, ToolGroup, SetTrG("<$Set Tool$>"));
    // The same for FftExitTools: -1, 0.
    PE.AddCustomEnum(QStringLiteral("FFT.OnExit.Tool"), SetTrG("<$On Exit$>"), 0, {Current, ImgToolTypeName(0)},
                     ToolGroup);
    const QString Mtf = QStringLiteral("FFT.MTF.Smooth");
    PE.AddInteger(QStringLiteral("FFT.MTF.Remove"), SetTrG("<$Remove first points$>"), F.MTFRemove, Mtf,
                  SetTrG("<$MTF$>"));
    PE.AddInteger(QStringLiteral("FFT.MTF.Smooth.Num"), SetTrG("<$Smooth Num.iterations$>"), F.MTFSmoothNum, Mtf);
    PE.AddInteger(QStringLiteral("FFT.MTF.Smooth.Rad"), SetTrG("<$Smooth Radius$>"), F.MTFSmoothRad, Mtf);
    PE.AddBoolean(QStringLiteral("FFT.MTF.ZeroX"), SetTrG("<$Zero-based X calibration$>"), YesNo[0], YesNo[1],
                  F.MTFZeroX, Mtf);
    PE.AddBoolean(QStringLiteral("FFT.MTF.XPercent"), SetTrG("<$X-label in % of Nyquist frequency$>"), YesNo[0],
                  YesNo[1], F.MTFXPercent, Mtf);
    PE.AddBoolean(QStringLiteral("FFT.MTF.YPercent"), SetTrG("<$Y-label in %$>"), YesNo[0], YesNo[1],
                  F.MTFYPercent, Mtf);
    PE.EndUpdatePropEditor();
    // The logarithm switch is a hidden box of the page.
    chbxCalcLog = new QCheckBox(QStringLiteral("Calculate Log"), PageOf(QStringLiteral("<$FFT$>")));
    chbxCalcLog->setVisible(false);
    // Listens to clicked, so setting the box from RefreshFFTSet does not write CalcLog back.
    connect(chbxCalcLog, &QCheckBox::clicked, this, [](bool On) { SettingsFFT.CalcLog = On; });
    AttachChanges(PE, [this](const QString &Ident) { FFTChanged(Ident); });
}

void TSettingsForm::RefreshFFTSet()
{
    // Does nothing while the dialog is hidden, so a caller has to come after it is shown for the
    // rows to be set.
    if (!isVisible())
        return;
    TPropEditor &PE = *sgFFT;
    const TSettingsFFT &F = SettingsFFT;
    int32_t SizeIndex = 0;
    // Turns a size into its list position by the power of two at or below it: 512 gives 9 - 6 = 3,
    // and 700 gives 3 as well. 64 gives 0, "Full", and 4096 is held to 5. Sizes of 0 or less skip
    // the logarithm and stay at "Full".
    if (F.DefaultSize > 0)
        SizeIndex = std::clamp(int32_t(std::floor(std::log2(double(F.DefaultSize)))) - 6, 0, 5);
    PE.SetCustomEnumValue(QStringLiteral("FFT.Default.size"), SizeIndex);
    // ReduceIndex is a position from 0 for 1:1 to 3 for 1:8; a value outside is shown as the
    // nearest entry but not changed in the settings.
    PE.SetCustomEnumValue(QStringLiteral("FFT.Reduce"), std::clamp(F.ReduceIndex, 0, 3));
    PE.SetCustomEnumValue(QStringLiteral("FFT.Quantization"), std::clamp(FFTQuantization, 0, 2));
    // The settings hold tool codes and the rows hold positions, so both tool rows go through
    // FftToolPos.
    PE.SetCustomEnumValue(QStringLiteral("FFT.OnEnter.Tool"), FftToolPos(FftEnterTools, F.ToolOnEnter));
    PE.SetCustomEnumValue(QStringLiteral("FFT.OnExit.Tool"), FftToolPos(FftExitTools, F.ToolOnExit));
    // Silences the box until the method ends, so setChecked emits no toggled signal.
    const QSignalBlocker Block(chbxCalcLog);
    chbxCalcLog->setChecked(F.CalcLog);
}

// The reverse of RefreshFFTSet for the rows it covers: list positions become sizes and tool codes
// again. The remaining rows are stored as they are read.
void TSettingsForm::FFTChanged(const QString &Ident)
{
    TPropEditor &PE = *sgFFT;
    TSettingsFFT &F = SettingsFFT;
    if (SetIs(Ident, "FFT.Default.size")) {
        // With -1 passed in, a missing choice matches neither test below and DefaultSize is kept.
        const int32_t K = PE.GetCustomEnumInd(Ident, -1);
        // "Full" is stored as -1. The other positions give 1 << (K + 6): position 1 is 128,
        // position 3 is 512 and position 5 is 2048.
        if (K == 0)
            F.DefaultSize = -1;
        else if (K > 0 && K <= 5)
            F.DefaultSize = 1 << (K + 6);
    } else if (SetIs(Ident, "FFT.Reduce")) {
        const int32_t K = PE.GetCustomEnumInd(Ident, F.ReduceIndex);
        if (K >= 0)
            F.ReduceIndex = K;
    } else if (SetIs(Ident, "FFT.OnEnter.Tool")) {
        const int32_t K = PE.GetCustomEnumInd(Ident, -1);
        // A position outside the table becomes -1, the same code as "Current". The bound comes
        // from the table, so a code added there is accepted here.
        F.ToolOnEnter = K >= 0 && K < int32_t(FftEnterTools.size()) ? FftEnterTools[size_t(K)] : -1;
    } else if (SetIs(Ident, "FFT.OnExit.Tool")) {
        const int32_t K = PE.GetCustomEnumInd(Ident, -1);
        F.ToolOnExit = K >= 0 && K < int32_t(FftExitTools.size()) ? FftExitTools[size_t(K)] : -1;
    } else if (SetIs(Ident, "FFT.Quantization")) {
        const int32_t K = PE.GetCustomEnumInd(Ident, -1);
        // Here a position outside the three entries keeps the old unit instead of falling back to
        // a default.
        if (K >= 0 && K <= 2)
            FFTQuantization = K;
    } else if (SetIs(Ident, "FFT.StartOnSearch1")) {
        F.StartOnSearch1 = PE.GetBoolean(Ident, F.StartOnSearch1);
    } else if (SetIs(Ident, "FFT.CloseWnd.OnStopCalc")) {
        F.CloseWndOnStopCalc = PE.GetBoolean(Ident, F.CloseWndOnStopCalc);
    } else if (SetIs(Ident, "FFT.MTF.Remove")) {
        F.MTFRemove = PE.GetInteger(Ident, F.MTFRemove);
    } else if (SetIs(Ident, "FFT.MTF.Smooth.Num")) {
        F.MTFSmoothNum = PE.GetInteger(Ident, F.MTFSmoothNum);
    } else if (SetIs(Ident, "FFT.MTF.Smooth.Rad")) {
        F.MTFSmoothRad = PE.GetInteger(Ident, F.MTFSmoothRad);
    } else if (SetIs(Ident, "FFT.MTF.ZeroX")) {
        F.MTFZeroX = PE.GetBoolean(Ident, F.MTFZeroX);
    } else if (SetIs(Ident, "FFT.MTF.XPercent")) {
        F.MTFXPercent = PE.GetBoolean(Ident, F.MTFXPercent);
    } else if (SetIs(Ident, "FFT.MTF.YPercent")) {
        F.MTFYPercent = PE.GetBoolean(Ident, F.MTFYPercent);
    }
}

// ---------------------------------------------------------------------------
// Pages "Graph Buffer" and "DriftCorrection" (their groups never show here)

void TSettingsForm::BuildGraphBufferRows()
{
    sgGraphBuffer = NewGrid(QStringLiteral("<$Graph Buffer$>"), 200, 100);
    // This grid is created along with the other one but is given no rows in this method.
    sgDriftCorrection = NewGrid(QStringLiteral("<$DriftCorrection$>"), 200, 100);
    TPropEditor &PE = *sgGraphBuffer;
    const QStringList YesNo = SetYesNo();
    PE.BeginUpdatePropEditor();
    // The false is a filler: the real flag belongs to the active image buffer and is set by
    // RefreshGraphBufferSet below.
    PE.AddBoolean(QStringLiteral("Graph.Clear.OnChangeConfig"), SetTrG("<$Clear on change configuration$>"),
                  YesNo[0], YesNo[1], false);
    PE.AddBoolean(QStringLiteral("Graph.Buffer.Visible"), SetTrG("<$Visible$>"), YesNo[0], YesNo[1],
                  ImgBuffWndSwitches.GraphBufferVisible);
    PE.AddBoolean(QStringLiteral("Graph.Buffer.ShowPreview"), SetTrG("<$Show preview$>"), YesNo[0], YesNo[1],
                  ImgBuffWndSwitches.SpcPreviewVisible);
    PE.EndUpdatePropEditor();
    AttachChanges(PE, [this](const QString &Ident) { GraphBufferChanged(Ident); });
    RefreshGraphBufferSet();
}

void TSettingsForm::RefreshGraphBufferSet()
{
    TPropEditor &PE = *sgGraphBuffer;
    // The flag is a number in which anything but 0 means yes. With no active buffer the row shows
    // no.
    PE.SetBoolean(QStringLiteral("Graph.Clear.OnChangeConfig"), ActImgBuff && ActImgBuff->ClearGraphBuffOnChangeCfg != 0);
    PE.SetBoolean(QStringLiteral("Graph.Buffer.Visible"), ImgBuffWndSwitches.GraphBufferVisible);
    PE.SetBoolean(QStringLiteral("Graph.Buffer.ShowPreview"), ImgBuffWndSwitches.SpcPreviewVisible);
}

void TSettingsForm::GraphBufferChanged(const QString &Ident)
{
    TPropEditor &PE = *sgGraphBuffer;
    if (SetIs(Ident, "Graph.Clear.OnChangeConfig")) {
        // The flag lives in the active buffer, so without one there is nowhere to keep the edit.
        // Yes is written as -1 and no as 0, which fits the test against 0 in
        // RefreshGraphBufferSet.
        if (ActImgBuff)
            ActImgBuff->ClearGraphBuffOnChangeCfg = PE.GetBoolean(Ident, false) ? -1 : 0;
    } else if (SetIs(Ident, "Graph.Buffer.Visible")) {
        // The two visibility rows go through the window modules' functions; ImgBuffWndSwitches is
        // read here but not written directly.
        SpcBuffWndSetVisible(PE.GetBoolean(Ident, ImgBuffWndSwitches.GraphBufferVisible));
    } else if (SetIs(Ident, "Graph.Buffer.ShowPreview")) {
        ImgBuffWndSetSpcPreviewVisible(PE.GetBoolean(Ident, ImgBuffWndSwitches.SpcPreviewVisible));
    }
}
