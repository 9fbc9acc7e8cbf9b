// The rows of the legacy own files (read only): single images and series.
#include "files/FileFormat_L.h"

#include "files/ImgFile_L.h"

#include <algorithm>

namespace {

TFileFormatReadResult LegacyRead(const TFileFormatReadArgs &A)
{
    if (!ImgFileLoadOwn(A.Buffer, A.Index, A.FileName, A.Image))
        return frFailed;
    // The stored zoom is a step code; an unknown one shows at step 1.
    int32_t &Zoom = A.Buffer->ImgArr[size_t(A.Index)].DataHdrImg.ZoomCoeffImg;
    Zoom = Zoom >= -23 && Zoom <= 23 ? ImgZoomSteps[size_t(Zoom + 23)] : 1;
    return frRead;
}

int32_t LegacyHoldCount(const QString &, int32_t Count, int64_t Size)
{
    return int32_t(std::clamp<int64_t>(Size / ImgFileLegacyRecordMin, 1, Count));
}

TFileFormat LegacyRow(const QString &Name, const QStringList &Extensions)
{
    TFileFormat F;
    F.Name = Name;
    F.Extensions = Extensions;
    F.Flags = ffLegacy;
    F.HoldCount = LegacyHoldCount;
    F.ReadHeader = [](TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, TBitmap *&Bitmap, const QString &FileName,
                      int32_t Index) { return ImgFileReadLegacyHeader(FileName, Index, FileHdr, DataHdr, Bitmap); };
    return F;
}

} // namespace

TFileFormat FileFormatLegacy(const QString &Name, const QString &Extension, const char *OpenEntry)
{
    TFileFormat F = LegacyRow(Name, {Extension});
    F.OpenFilter = FileFormatEntry(OpenEntry);
    F.Flags |= ffOwnHeader;
    F.Read = LegacyRead;
    return F;
}

TFileFormat FileFormatLegacySeries()
{
    TFileFormat F = LegacyRow(QStringLiteral("Legacy series"), {QStringLiteral("ISR"), QStringLiteral("FSI")});
    // One image of a series is its own record; the imaging library cannot read it.
    F.Read = LegacyRead;
    F.SeriesExtensions = F.Extensions;
    F.Series = fsLegacy;
    return F;
}
