#include "measure/MeasureInit.h"

#include "measure/ImgCalibr_U.h"
#include "measure/MeasureParams_L.h"
#include "measure/MeasureSettings_U.h"

void MeasureInit()
{
    MeasureParamsInit();
    MeasureSettingsInit();
}

void MeasureDone()
{
    MeasureSettingsDone();
    CalibrFormDone();
    MeasureParamsDone();
}
