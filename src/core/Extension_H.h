#pragma once
// What an extension library hands over when it registers: its extension type
// and the functions through which the program deletes, saves and asks its
// objects, and the parameters of a copy.
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <cstdint>

class TByteReader;

// Whether a rectangle of the image is being copied, and which one.
struct tCopyParams {
    int32_t IsCopyRect = 0; // Boolean32
    TRect CopyRect{0, 0, 0, 0};
};

struct tExtFunctions {
    int32_t ExtType = 0;
    bool (*CreateObject)(void *&ExtObject) = nullptr;
    bool (*CreateCopyObj)(void *&ExtObject, void *SrcObject) = nullptr;
    bool (*DeleteObject)(void *&ExtObject) = nullptr;
    bool (*LoadFromStream)(void *ExtObject, TByteReader &Stream) = nullptr;
    // Appends the object's bytes to Stream.
    bool (*SaveToStream)(void *ExtObject, QByteArray &Stream, const tCopyParams &Params) = nullptr;
    bool (*ShowFormExt)(void *ImgBuff) = nullptr;
    bool (*CloseFormExt)(void *ImgBuff) = nullptr;
    bool (*IsFormShowExt)() = nullptr;
    bool (*DoClientEvent)(int32_t EventID, int32_t nPrm1, int32_t nPrm2, int32_t nPrm3, int32_t nPrm4, double fPrm5,
                          double fPrm6) = nullptr;
    bool (*CloseExtension)() = nullptr;
};
using ptExtFunctions = const tExtFunctions *;
