/*
 * Defines the program-wide option variables with their start values and turns a typed percentage
 * into a usable number.
 */
#include "core/ProgOptions_H.h"

#include <QtCore/QLocale>

#include <cmath>

int32_t DefImgDataType = 3;
int32_t FloatPrecision = 7;
bool ImgSwapEnabled = true;
bool DefToolsBound = true;
bool ImgCachedImages = true;
bool ImgListShowPreview = true;
int32_t ImgListPreviewIndex = 0;
const std::array<int32_t, 10> ImgPreviewSizes{0, 16, 24, 32, 48, 64, 80, 96, 112, 128};
double ImgListScale = 1.0;
bool ImgListShowDetails = true;
int32_t ImgListTextHeight = 25;
uint32_t ImgListLockedColor = 0x00FF00C0;
TContrastCorrection ContrastCorrection;
int32_t FFTQuantization = 0;
tImgBuff GlrImgBuff;
tScanPrm MainScanSettings;
TMainCfgSettings MainCfgSettings;
QString FileDlgPathToImages;
TProgSettings ProgSettings;

double ContrastCorrectionFromText(const QString &Text)
{
    // Either separator is accepted, as everywhere in the settings.
    QString T = Text.trimmed();
    // The C locale wants a dot as decimal point, so "1,5" is read as 1.5.
    T.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    const double V = QLocale::c().toDouble(T, &Ok);
    // "inf" and "nan" also parse successfully, so the finite check is what turns them into 0.
    return Ok && std::isfinite(V) ? V : 0.0;
}

