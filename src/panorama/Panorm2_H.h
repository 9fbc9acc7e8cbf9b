#pragma once
// The vocabulary of the scheme-based panorama alignment that the panorama
// engine, the panorama window and the Settings dialog share: the option
// enumerations with their display names, the alignment schemes with the
// current one, and the engine's program-wide options. Main thread only.
#include "core/Type_H.h"

#include <QtCore/QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

enum TPnrmFilter : uint8_t { pfLowPass = 0 };
enum TPanormZoom : uint8_t { pzResample = 0, pzSumming = 1 };
enum TPnrmContrastCalcType : uint8_t { ctDiffNeigbours = 0, ctDiffAverage = 1 };
enum TPnrmContrastCoeffsType : uint8_t { ccSum = 0, ccMult = 1 };
enum TGrayLevelCorrCalcCoeffsType : uint8_t {
    cctAvrgByCentralLine = 0,
    cctAvrgByStripe = 1,
    cctAvrgByBorderLine = 2,
};
// Members of each enumeration.
inline constexpr int32_t PnrmFilterCount = 1;
inline constexpr int32_t PanormZoomCount = 2;
inline constexpr int32_t PnrmContrastCalcTypeCount = 2;
inline constexpr int32_t PnrmContrastCoeffsTypeCount = 2;
inline constexpr int32_t GrayLevelCorrCalcCoeffsTypeCount = 3;

// One alignment scheme.
struct TPnrmScheme {
    QString Name;
    int32_t nPnrmZoomLevelNum = 0;
    // One reduction factor per level; level 0 has factor 1.
    std::vector<int32_t> arrPnrmZoomLevelsValue;
    int32_t nPnrmPredFilterNum = 0;
    std::vector<TPnrmFilter> arrPredFilterList;
    int32_t nFilterRaduisAperture = 1;
    TPanormZoom nPnrmZoomType = pzResample;
    int32_t nLevelForFindContrast = 0;
    bool bPnrmZeroMean = false;
    TPnrmContrastCalcType PnrmContrastCalcType = ctDiffNeigbours;
    TPnrmContrastCoeffsType PnrmContrastCoeffsType = ccSum;
    bool bNormalizeContrastCoeffs = false;
    // Called after the scheme was made current; empty in the built-in schemes.
    std::function<void()> OnChangeSchemeEvent;
};

// One tile of the scheme-based alignment; PnrmItems is indexed [row][column].
struct TPnrmItem {
    int32_t bUsed = 0;                 // LongBool: the tile joined the chain
    std::vector<int32_t> hImg;         // per zoom level, the array of the tile's pixels
    std::vector<TPoint> Size;          // per zoom level, its width (X) and height (Y)
    std::vector<int32_t> Neighbours;   // the side indexes on which a neighbour lies
    std::vector<double> ContrastInfo;  // per side index, the strip's contrast
    std::vector<double> ContrastSum;   // per side index, combined with the facing strip's
    std::vector<int32_t> SlaveSide;    // per slave attached here, the side it lies on
    std::vector<TPoint> SlavePos;      // the slaves' grid positions (column, row)
    TPoint Shift;                      // shift found against the master
};
using PPnrmItem = TPnrmItem *;

// One link of an alignment or equalisation chain; positions are (column, row).
struct TContrastChainItem {
    TPoint MasterPos;
    TPoint SlavePos;
    int32_t MergeSide = 0; // side index of the master on which the slave lies
    double dMergeCoeff = 0;
    int32_t nMergeArea = 0;
    TPoint RawShift;
};
using PContrastChainItem = TContrastChainItem *;

struct tImgBuff;

// The schemes in the order of the panorama window's Scheme menu. A deque, so
// that appending a scheme never moves the one PnrmCurScheme points to.
extern std::deque<TPnrmScheme> PnrmSchemes;
// The current element of PnrmSchemes ("Scheme 2" after start-up).
extern TPnrmScheme *PnrmCurScheme;

// One image buffer per zoom level of the current scheme (not owned).
extern std::vector<tImgBuff *> PnrmLevelImages;
extern std::vector<std::vector<TPnrmItem>> PnrmItems;
// The chain of the last grid alignment, and of the last equalisation.
extern std::vector<TContrastChainItem> PnrmAlignChain;
extern std::vector<TContrastChainItem> PnrmContrastChain;

// The engine's program-wide options.
extern int32_t ThreadsCountMax;                          // -1: the processor count
extern int32_t PnrmShowChain;                            // 0 none, 1 align, 2 equalize
extern TGrayLevelCorrCalcCoeffsType PnrmGrayLevelCalcType; // cctAvrgByBorderLine
// Called when PnrmShowChain changed; the panorama window repaints its
// picture when it shows. Empty until the window installs it.
extern std::function<void()> PnrmShowChainChangedHook;

// Makes Index the current scheme and calls its change event; nothing for an
// index outside PnrmSchemes.
void PnrmSelectScheme(int32_t Index);

// Display names of the enumeration values; empty for a value outside the
// enumeration.
QString PanormZoomTypeName(int32_t Value);
QString PanormFilterName(int32_t Value);
QString PanormContrastCalcTypeName(int32_t Value);
QString PanormContrastCoeffsTypeName(int32_t Value);
QString PanormGrayLevelCalcTypeName(int32_t Value);

// Start-up: the three built-in schemes, "Scheme 2" current, the options at
// their start values. Done releases the schemes.
void Panorm2Init();
void Panorm2Done();
