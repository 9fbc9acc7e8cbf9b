// The legacy image header: the 24-byte file header, then the first 2200
// bytes of the data header. Offsets of the data block:
//      0 DateTime            double
//      8 DataInfo            128 ANSI characters
//    136 DataExposure, oldEMSMagnification, EMSHightVoltage  int32
//    148 EMSEnergy           single
//    152 Xsize, Ysize        int32
//    160 MinZ, MaxZ, MeanZ   single
//    172 NumBits, res5, res6 int32
//    184 MetricCoeffX        single
//    188 DataFlags, HorzGrpImg, VertGrpImg  int32
//    200 EMSSpcMagn          single
//    204 StripeCoord         64 x (int16, int16)
//    460 OriginDX, OriginDY  int32
//    468 visZmin, visZmax    single
//    476 PnrmX, PnrmY, LeftWndImg, RightWndImg, TopWndImg, BottomWndImg,
//        IndexPalette, ZoomCoeffImg, MountShiftX, MountShiftY, UnitX, UnitY,
//        UnitZ               int32
//    528 ImgPal              256 x (B, G, R)
//   1296 MetricCoeffY        single
//   1300 RulerDirX, RulerDirY, IsotropicMetric  int32
//   1312 SumZ                double
//   1320 StatPrm             456 bytes: overall, R, G, B statistics of 112
//                            bytes each, ItIsRGB int32, 4 zero bytes
//   1776 bIsStatDefined      int32
//   1780 EMSMagnification    double
//   1788 DataInfoW           128 UTF-16 characters
//   2044 DataReserv          its first 156 bytes
#include "core/ByteStream_L.h"
#include "core/Img_H.h"

namespace {
constexpr int64_t StatPrmSize = 112;
constexpr int64_t StatPrmImgSize = 456;

void WriteStatPrm(TByteWriter &W, const TStatPrm &S)
{
    W.WriteU64(S.Num);
    W.WriteI32(S.Xmin);
    W.WriteI32(S.Ymin);
    W.WriteI32(S.Xmax);
    W.WriteI32(S.Ymax);
    for (double V : {S.Min, S.Max, S.Sum, S.Mean, S.Vari, S.Rms, S.Xcm, S.Ycm, S.accVari, S.accXcm,
                     S.accYcm})
        W.WriteF64(V);
}

void ReadStatPrm(TByteReader &R, TStatPrm &S)
{
    R.ReadU64(S.Num);
    R.ReadI32(S.Xmin);
    R.ReadI32(S.Ymin);
    R.ReadI32(S.Xmax);
    R.ReadI32(S.Ymax);
    for (double *V : {&S.Min, &S.Max, &S.Sum, &S.Mean, &S.Vari, &S.Rms, &S.Xcm, &S.Ycm, &S.accVari,
                      &S.accXcm, &S.accYcm})
        R.ReadF64(*V);
}

void WriteStatPrmImg(TByteWriter &W, const TStatPrmImg &S)
{
    WriteStatPrm(W, S);
    WriteStatPrm(W, S.R);
    WriteStatPrm(W, S.G);
    WriteStatPrm(W, S.B);
    W.WriteI32(S.ItIsRGB);
    W.WriteZeros(4);
}

void ReadStatPrmImg(TByteReader &R, TStatPrmImg &S)
{
    ReadStatPrm(R, S);
    ReadStatPrm(R, S.R);
    ReadStatPrm(R, S.G);
    ReadStatPrm(R, S.B);
    R.ReadI32(S.ItIsRGB);
    R.Skip(4);
}

static_assert(4 * StatPrmSize + 8 == StatPrmImgSize);
} // namespace

void FileHdrImgWrite(TByteWriter &W, const TFileHdrImg &Hdr)
{
    for (int32_t V : {Hdr.FileCode, Hdr.LenSeries, Hdr.IndSeries, Hdr.HeightPnrm, Hdr.WidthPnrm,
                      Hdr.Flags})
        W.WriteI32(V);
}

bool FileHdrImgRead(TByteReader &R, TFileHdrImg &Hdr)
{
    if (!R.Has(FileHdrImgSize))
        return false;
    TFileHdrImg H;
    for (int32_t *V : {&H.FileCode, &H.LenSeries, &H.IndSeries, &H.HeightPnrm, &H.WidthPnrm, &H.Flags})
        R.ReadI32(*V);
    Hdr = H;
    return true;
}

void DataHdrImgLegacyWrite(TByteWriter &W, const TDataHdrImg &H)
{
    W.WriteF64(H.DateTime);
    W.WriteBytes(H.DataInfo.data(), DataInfoLen);
    W.WriteI32(H.DataExposure);
    W.WriteI32(H.oldEMSMagnification);
    W.WriteI32(H.EMSHightVoltage);
    W.WriteF32(H.EMSEnergy);
    W.WriteI32(H.Xsize);
    W.WriteI32(H.Ysize);
    W.WriteF32(H.MinZ);
    W.WriteF32(H.MaxZ);
    W.WriteF32(H.MeanZ);
    W.WriteI32(H.NumBits);
    W.WriteI32(H.res5);
    W.WriteI32(H.res6);
    W.WriteF32(H.MetricCoeffX);
    W.WriteI32(H.DataFlags);
    W.WriteI32(H.HorzGrpImg);
    W.WriteI32(H.VertGrpImg);
    W.WriteF32(H.EMSSpcMagn);
    for (const auto &P : H.StripeCoord) {
        W.WriteI16(P[0]);
        W.WriteI16(P[1]);
    }
    W.WriteI32(H.OriginDX);
    W.WriteI32(H.OriginDY);
    W.WriteF32(H.visZmin);
    W.WriteF32(H.visZmax);
    for (int32_t V : {H.PnrmX, H.PnrmY, H.LeftWndImg, H.RightWndImg, H.TopWndImg, H.BottomWndImg,
                      H.IndexPalette, H.ZoomCoeffImg, H.MountShiftX, H.MountShiftY, H.UnitX, H.UnitY,
                      H.UnitZ})
        W.WriteI32(V);
    for (const tColorEntry &C : H.ImgPal) {
        W.WriteU8(C.B);
        W.WriteU8(C.G);
        W.WriteU8(C.R);
    }
    W.WriteF32(H.MetricCoeffY);
    W.WriteI32(H.RulerDirX);
    W.WriteI32(H.RulerDirY);
    W.WriteI32(H.IsotropicMetric);
    W.WriteF64(H.SumZ);
    WriteStatPrmImg(W, H.StatPrm);
    W.WriteI32(H.bIsStatDefined);
    W.WriteF64(H.EMSMagnification);
    for (char16_t C : H.DataInfoW)
        W.WriteU16(C);
    W.WriteBytes(H.DataReserv.data(), DataReservLegacySize);
}

namespace {
// The fields of the block as they stand, without the reader's fix-ups.
void ReadFixedPart(TByteReader &R, TDataHdrImg &H)
{
    R.ReadF64(H.DateTime);
    R.ReadBytes(H.DataInfo.data(), DataInfoLen);
    R.ReadI32(H.DataExposure);
    R.ReadI32(H.oldEMSMagnification);
    R.ReadI32(H.EMSHightVoltage);
    R.ReadF32(H.EMSEnergy);
    R.ReadI32(H.Xsize);
    R.ReadI32(H.Ysize);
    R.ReadF32(H.MinZ);
    R.ReadF32(H.MaxZ);
    R.ReadF32(H.MeanZ);
    R.ReadI32(H.NumBits);
    R.ReadI32(H.res5);
    R.ReadI32(H.res6);
    R.ReadF32(H.MetricCoeffX);
    R.ReadI32(H.DataFlags);
    R.ReadI32(H.HorzGrpImg);
    R.ReadI32(H.VertGrpImg);
    R.ReadF32(H.EMSSpcMagn);
    for (auto &P : H.StripeCoord) {
        R.ReadI16(P[0]);
        R.ReadI16(P[1]);
    }
    R.ReadI32(H.OriginDX);
    R.ReadI32(H.OriginDY);
    R.ReadF32(H.visZmin);
    R.ReadF32(H.visZmax);
    for (int32_t *V : {&H.PnrmX, &H.PnrmY, &H.LeftWndImg, &H.RightWndImg, &H.TopWndImg, &H.BottomWndImg,
                       &H.IndexPalette, &H.ZoomCoeffImg, &H.MountShiftX, &H.MountShiftY, &H.UnitX,
                       &H.UnitY, &H.UnitZ})
        R.ReadI32(*V);
    for (tColorEntry &C : H.ImgPal) {
        R.ReadU8(C.B);
        R.ReadU8(C.G);
        R.ReadU8(C.R);
    }
    R.ReadF32(H.MetricCoeffY);
    R.ReadI32(H.RulerDirX);
    R.ReadI32(H.RulerDirY);
    R.ReadI32(H.IsotropicMetric);
    R.ReadF64(H.SumZ);
    ReadStatPrmImg(R, H.StatPrm);
    R.ReadI32(H.bIsStatDefined);
    R.ReadF64(H.EMSMagnification);
    for (char16_t &C : H.DataInfoW) {
        uint16_t U = 0;
        R.ReadU16(U);
        C = U;
    }
    R.ReadBytes(H.DataReserv.data(), DataReservLegacySize);
}
} // namespace

bool DataHdrImgLegacyRead(TByteReader &R, TDataHdrImg &Hdr)
{
    if (!R.Has(DataHdrImgLegacySize))
        return false;
    const int64_t Start = R.Pos();
    // Into a copy, so that a refused block leaves the caller's header alone.
    TDataHdrImg H = Hdr;
    ReadFixedPart(R, H);

    if (!R.Ok() || R.Pos() - Start != DataHdrImgLegacySize || H.Xsize < 1 || H.Ysize < 1) {
        R.Seek(Start);
        return false;
    }
    H.HorzGrpImg = std::max(H.HorzGrpImg, 1);
    H.VertGrpImg = std::max(H.VertGrpImg, 1);
    if (H.IndexPalette == ImgPaletteRGB)
        H.IndexPalette = 0;
    if (H.LongComment.isEmpty())
        H.LongComment = DataHdrImgGetDataInfo(H);
    Hdr = std::move(H);
    return true;
}

void DataHdrImgFixedCopy(TDataHdrImg &Dest, const TDataHdrImg &Src)
{
    if (&Dest == &Src)
        return;
    QByteArray Bytes;
    TByteWriter W(Bytes);
    DataHdrImgLegacyWrite(W, Src);
    TByteReader R(Bytes);
    ReadFixedPart(R, Dest);
}

void DataHdrImgFixedZero(TDataHdrImg &Hdr)
{
    const QByteArray Zeros(DataHdrImgLegacySize, '\0');
    TByteReader R(Zeros);
    ReadFixedPart(R, Hdr);
}

bool ImgLegacyHeaderRead(TByteReader &R, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                         int32_t *ItemType)
{
    if (!R.Has(FileHdrImgSize + DataHdrImgLegacySize))
        return false;
    const int64_t Start = R.Pos();
    TFileHdrImg F;
    FileHdrImgRead(R, F);
    // The stored colour mode decides the pixel type before the reader resets it.
    int32_t StoredPalette = 0;
    {
        TByteReader Peek = R;
        Peek.Skip(500);
        Peek.ReadI32(StoredPalette);
    }
    if (!DataHdrImgLegacyRead(R, DataHdr)) {
        R.Seek(Start);
        return false;
    }
    FileHdr = F;
    if (ItemType)
        *ItemType = FileHdrImgItemType(F.Flags, StoredPalette);
    return true;
}

void ImgLegacyHeaderWrite(TByteWriter &W, const TFileHdrImg &FileHdr, const TDataHdrImg &DataHdr)
{
    FileHdrImgWrite(W, FileHdr);
    DataHdrImgLegacyWrite(W, DataHdr);
}
