#include "measure/MeasureInit.h"

#include "measure/ImgCalibr_U.h"
#include "measure/MeasureParams_L.h"
#include "measure/MeasureSettings_U.h"
#include "measure/Measuring_U.h"

void MeasureInit()
{
    MeasureParamsInit();
    MeasureSettingsInit();
    MeasuringInit();
    MeasuringFormInit();
}

void MeasureDone()
{
    MeasuringFormDone();
    MeasuringDone();
    MeasureSettingsDone();
    CalibrFormDone();
    MeasureParamsDone();
}
