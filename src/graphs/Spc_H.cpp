/*
 * Converts spectrum headers and marker items between their structs and fixed-size stored bytes.
 * Writer and reader walk the fields in the same order, with no tags or offsets in the data, so a
 * change to a field's order or width must be made in both and in the size constants. Reading a
 * header fills a local copy and hands it over only on success.
 */
#include "graphs/Spc_H.h"

#include "core/ByteStream_L.h"

#include <algorithm>

QByteArray SpcHdrToBytes(const TSpcHdr &Hdr)
{
    QByteArray Out;
    Out.reserve(SpcHdrSize);
    TByteWriter W(Out);
    W.WriteU32(Hdr.dwHdrCode);
    W.WriteI32(Hdr.nSpcLen);
    W.WriteU32(Hdr.dwDataType);
    // A short string takes a length byte plus its full limit, here 31 bytes. The fields through
    // nDrctnClbrType take 615 bytes, and 307 reserved words of 4 bytes bring the total to 1843.
    W.WriteShortStr(Hdr.stUnitX, SpcHdrUnitMax);
    W.WriteShortStr(Hdr.stUnitY, SpcHdrUnitMax);
    W.WriteF64(Hdr.dbDateTime);
    W.WriteBytes(Hdr.chDataInfo.data(), SpcHdrDataInfoSize);
    W.WriteI32(Hdr.nExposureTime);
    W.WriteI32(Hdr.nAveraging);
    W.WriteI32(Hdr.nSumming);
    W.WriteF32(Hdr.slWLKinetic);
    W.WriteF32(Hdr.slCenterWL);
    W.WriteF32(Hdr.EMSMagnification);
    W.WriteI32(Hdr.EMSHightVoltage);
    W.WriteF32(Hdr.EMSEnergy);
    W.WriteF32(Hdr.EMSSpcMagn);
    W.WriteF32(Hdr.MetricCoeff);
    W.WriteI32(Hdr.HorzGrpImg);
    W.WriteI32(Hdr.VertGrpImg);
    W.WriteShortStr(Hdr.stName, SpcHdrNameMax);
    W.WriteShortStr(Hdr.stComment, SpcHdrCommentMax);
    W.WriteShortStr(Hdr.stFile, SpcHdrFileMax);
    W.WriteI32(Hdr.nDrctnClbrType);
    for (uint32_t V : Hdr.dwReserved)
        W.WriteU32(V);
    return Out;
}

bool SpcHdrFromBytes(const void *Data, int64_t Size, TSpcHdr &Hdr)
{
    if (!Data || Size < SpcHdrSize)
        return false;
    TByteReader R(Data, SpcHdrSize);
    TSpcHdr H;
    R.ReadU32(H.dwHdrCode);
    R.ReadI32(H.nSpcLen);
    R.ReadU32(H.dwDataType);
    R.ReadShortStr(H.stUnitX, SpcHdrUnitMax);
    R.ReadShortStr(H.stUnitY, SpcHdrUnitMax);
    R.ReadF64(H.dbDateTime);
    R.ReadBytes(H.chDataInfo.data(), SpcHdrDataInfoSize);
    R.ReadI32(H.nExposureTime);
    R.ReadI32(H.nAveraging);
    R.ReadI32(H.nSumming);
    R.ReadF32(H.slWLKinetic);
    R.ReadF32(H.slCenterWL);
    R.ReadF32(H.EMSMagnification);
    R.ReadI32(H.EMSHightVoltage);
    R.ReadF32(H.EMSEnergy);
    R.ReadF32(H.EMSSpcMagn);
    R.ReadF32(H.MetricCoeff);
    R.ReadI32(H.HorzGrpImg);
    R.ReadI32(H.VertGrpImg);
    R.ReadShortStr(H.stName, SpcHdrNameMax);
    R.ReadShortStr(H.stComment, SpcHdrCommentMax);
    R.ReadShortStr(H.stFile, SpcHdrFileMax);
    R.ReadI32(H.nDrctnClbrType);
    for (uint32_t &V : H.dwReserved)
        R.ReadU32(V);
    // The position check catches a field list that no longer adds up to 1843 bytes, even when no
    // single read failed.
    if (!R.Ok() || R.Pos() != SpcHdrSize)
        return false;
    Hdr = std::move(H);
    return true;
}

// Shorter texts stay as they are; a stName of 120 bytes keeps its first 100.
void SpcHdrCutTexts(TSpcHdr &Hdr)
{
    Hdr.stUnitX.truncate(SpcHdrUnitMax);
    Hdr.stUnitY.truncate(SpcHdrUnitMax);
    Hdr.stName.truncate(SpcHdrNameMax);
    Hdr.stComment.truncate(SpcHdrCommentMax);
    Hdr.stFile.truncate(SpcHdrFileMax);
}

std::array<uint8_t, SpcMarkerItemSize> SpcMarkerItemToBytes(const TSpcMarkerItem &Item)
{
    QByteArray Out;
    TByteWriter W(Out);
    W.WriteU32(Item.dwMrkFlag);
    W.WriteShortStr(Item.stInscription, SpcMarkerTextMax);
    // Flags and text take 4 + 1 + 16 = 21 bytes. The padding must come before copy_n, which reads
    // 24 bytes from Out.
    W.PadTo(SpcMarkerItemSize);
    std::array<uint8_t, SpcMarkerItemSize> Bytes{};
    std::copy_n(reinterpret_cast<const uint8_t *>(Out.constData()), SpcMarkerItemSize, Bytes.begin());
    return Bytes;
}

// No size is passed in, so Bytes must point to at least 24 readable bytes.
TSpcMarkerItem SpcMarkerItemFromBytes(const uint8_t *Bytes)
{
    TSpcMarkerItem Item;
    TByteReader R(Bytes, SpcMarkerItemSize);
    R.ReadU32(Item.dwMrkFlag);
    R.ReadShortStr(Item.stInscription, SpcMarkerTextMax);
    return Item;
}
