// The tool model started once for the tool benchmarks, and a buffer holding
// one image that no event channel listens to.
#pragma once

#include "core/Array_L.h"
#include "core/CoreInit.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QString>

inline void BenchToolModelStart()
{
    static const bool Started = [] {
        CoreInit();
        ImgToolModelInit();
        ToolKindsInit();
        return true;
    }();
    (void)Started;
}

// Starts the model and gives Buff its one W x H image of the item type.
inline tImg &BenchToolImage(tImgBuff &Buff, const QString &Name, int32_t W, int32_t H, int32_t ItemType)
{
    BenchToolModelStart();
    Buff.NameBuff = Name;
    Buff.BufferServerID = -1; // nobody listens
    Buff.WindowServerID = -1;
    tImg &I = Buff.ImgArr.emplace_back();
    ArrCreate(I.hImgZ, W, H, 1, ItemType);
    return I;
}
