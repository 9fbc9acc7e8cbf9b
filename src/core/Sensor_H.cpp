/*
 * Holds the sensor, cooling and port records; SensorInit restores their defaults and re-aims both
 * sensor pointers, and SensorDone repeats that.
 */
#include "core/Sensor_H.h"

TCoolingParams SensorCooling;
tSensorHdr SensorHdrDef;
tSensorHdr SensorHdrCfg;
pSensorHdr ActSensorHdr = &SensorHdrDef;
pSensorHdr CfgSensorHdr = &SensorHdrCfg;
tCOMportParam CommPortParams;

void SensorInit()
{
    SensorCooling = TCoolingParams{};
    SensorHdrDef = tSensorHdr{};
    SensorHdrCfg = tSensorHdr{};
    ActSensorHdr = &SensorHdrDef;
    CfgSensorHdr = &SensorHdrCfg;
    CommPortParams = tCOMportParam{};
}

void SensorDone()
{
    SensorInit();
}
