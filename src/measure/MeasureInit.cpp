/*
 * Builds the parameter table before the other measurement modules start and empties it after they
 * have ended, so it exists for as long as they run.
 */
#include "measure/MeasureInit.h"

#include "measure/ImgCalibr_U.h"
#include "measure/ImgSpectraViewer_U.h"
#include "measure/MeasureParams_L.h"
#include "measure/MeasureSettings_U.h"
#include "measure/Measuring_U.h"

void MeasureInit()
{
    MeasureParamsInit();
    MeasureSettingsInit();
    MeasuringInit();
    MeasuringFormInit();
    ImgSpectraViewerInit();
}

void MeasureDone()
{
    MeasuringFormDone();
    MeasuringDone();
    ImgSpectraViewerDone();
    MeasureSettingsDone();
    CalibrFormDone();
    MeasureParamsDone();
}
