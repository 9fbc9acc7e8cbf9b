#include "measure/MeasureInit.h"

#include "measure/ImgCalibr_U.h"
#include "measure/MeasureParams_L.h"

void MeasureInit()
{
    MeasureParamsInit();
}

void MeasureDone()
{
    CalibrFormDone();
    MeasureParamsDone();
}
