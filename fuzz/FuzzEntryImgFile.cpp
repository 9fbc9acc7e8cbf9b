// Entries of the readers of the program's own image files.
#include "FuzzEntry.h"

#include "core/Img_H.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/Img_L.h"

int FuzzSwapInfo(const uint8_t *Data, size_t Size)
{
    TDataHdrImg Hdr;
    ImgSwapInfoParse(FuzzBytes(Data, Size), Hdr);
    ImgSwapInfoIndexOf(QString::fromLatin1(FuzzBytes(Data, Size)), QStringLiteral("BUFFER1"));
    return 0;
}
