/*
 * Holds the scan-mode and hardware-mode tables; ScanInit and ScanDone both reset them, and
 * ScanModesForgetBuffer nulls borrowed buffer pointers before their buffer is destroyed.
 */
#include "core/Scan_H.h"

std::array<tScanMode, ScanModeCount> ScanModes;
std::array<bool, ScanModeCount> ScanModeSwitches{true, true, true, true, true};
std::vector<tHardMode> HardModes;

void ScanModesForgetBuffer(PImgBuffer Buff)
{
    if (!Buff)
        return;
    for (tScanMode &Mode : ScanModes)
        if (Mode.ScanBuff == Buff)
            Mode.ScanBuff = nullptr;
}

void ScanInit()
{
    ScanModes.fill(tScanMode{});
    ScanModeSwitches.fill(true);
    HardModes.clear();
    HardModes.shrink_to_fit();
}

void ScanDone()
{
    ScanInit();
}
