// The rows of the foreign formats: Windows bitmaps read in grey when the
// open dialog's entry asks so, and everything the imaging library or the
// standard routines read.
#include "files/FileFormat_L.h"

#include "files/ImgCnvr_L.h"
#include "files/ImgImport_L.h"

namespace {

TFileFormatReadResult Import(const TFileFormatReadArgs &A, int32_t Image)
{
    return ImgImportFile(A.FileName, A.Buffer, A.Index, A.AsGrey, Image) ? frRead : frFailed;
}

} // namespace

TFileFormat FileFormatBmpAsGrey()
{
    TFileFormat F;
    F.Name = QStringLiteral("BMP");
    F.Extensions = {QStringLiteral("BMP")};
    F.Flags = ffSelectionAsGrey;
    F.OpenFilter = FileFormatEntry("<$Windows bitmap(*.bmp) as B/W$>|*.BMP|");
    F.Read = [](const TFileFormatReadArgs &A) { return Import(A, 0); };
    return F;
}

TFileFormat FileFormatForeign()
{
    TFileFormat F;
    F.Name = QStringLiteral("Foreign");
    F.Flags = ffFallback;
    F.OpenFilter = ImgImportGetOpenFilter;
    F.Read = [](const TFileFormatReadArgs &A) { return Import(A, A.Image); };
    F.ImageCount = ImgCnvrGetImageCount;
    return F;
}
