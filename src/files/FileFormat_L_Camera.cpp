// The rows of the files of other camera programs: WinSpec, CCDView, and
// ".DM3", known by name only.
#include "files/FileFormat_L.h"

#include "files/ImgImport_L.h"

namespace {

using TCameraReader = bool (*)(const QString &FileName, PImgBuffer Buffer, int32_t Index);

TFileFormat CameraRow(const QString &Ext, const char *OpenEntry, TCameraReader Reader, TCameraReader Writer)
{
    TFileFormat F;
    F.Name = Ext;
    F.Extensions = {Ext};
    F.Flags = ffImport;
    // FileFormatEntry would wrap even a null text in a callable function, and the table would then
    // count the row as listed in the open dialog.
    if (OpenEntry)
        F.OpenFilter = FileFormatEntry(OpenEntry);
    // The function pointer is captured by value, so the row can outlive this call. The reader is
    // given neither A.Image nor A.AsGrey.
    F.Read = [Reader](const TFileFormatReadArgs &A) {
        return Reader(A.FileName, A.Buffer, A.Index) ? frRead : frFailed;
    };
    if (Writer)
        F.Export = Writer;
    return F;
}

} // namespace

TFileFormat FileFormatSpe()
{
    return CameraRow(QStringLiteral("SPE"), "<$Import from WinSpec$> (*.spe)|*.SPE|", ImgImportReadSpe, ImgExportSpe);
}

TFileFormat FileFormatPsi()
{
    return CameraRow(QStringLiteral("PSI"), "<$Import from CCDView$> (*.psi)|*.PSI|", ImgImportReadPsi, ImgExportPsi);
}

// Without a writer Export stays empty.
TFileFormat FileFormatDm3() { return CameraRow(QStringLiteral("DM3"), nullptr, ImgImportReadDm3, nullptr); }
