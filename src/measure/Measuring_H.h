#pragma once
// The records of the measurement tables: the images reported, the column
// statistics of a report, the colour summary and one row of values.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <array>
#include <cstdint>
#include <vector>

struct TImgTable {
    int32_t nImgInd = 0;
    QString strImgName;
    bool bSendReprtImg = true;
};

struct TImgArrTable {
    std::vector<TImgTable> ImgTable;
    int32_t ActiveIndImg = -1;
    int32_t nNumCheckedImg = 0;
};

// One column per exported column; an entry per exported tool row. A row
// that has no value in a column holds NaN there and takes no part in the
// column's statistics.
struct TStatTable {
    std::vector<std::vector<double>> dStatArr;
    std::vector<bool> bCalcStat;
};

// One line of the colour summary: the tools of one colour.
struct TStatByColor {
    uint32_t clForStat = 0; // 0x00BBGGRR
    int32_t nCount = 0;
    double dArea = 0;
};

// One report row: column 1 is element 0. Values are texts, integers or
// doubles; an empty text is an empty cell.
using TMeasureRow = std::vector<QVariant>;

// The node colours of a Color Grid (0x00BBGGRR) and their parameter keys,
// in the order of the columns and rows.
inline constexpr std::array<uint32_t, 9> MeasureNodeColors = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0x0000FF, 0xFF0000,
                                                              0xFF00FF, 0xFFFF00, 0x00807F, 0x807F00};
inline constexpr std::array<const char *, 9> MeasureNodeKeys = {
    "<$White$>", "<$Yellow$>", "<$Lime$>", "<$Red$>", "<$Blue$>",
    "<$Fuchsia$>", "<$Aqua$>", "<$Yellow-red$>", "<$Lime-aqua$>"};

extern TImgArrTable MeasureImgTable;
extern TStatTable MeasureStatTable;
// Filled by the measurement window before an export by colour.
extern std::vector<TStatByColor> MeasureColorStats;
