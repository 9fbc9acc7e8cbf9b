// Gallery files: both readers into a gallery, which is written and read
// again and must come back the same.
#include "FuzzEntry.h"

#include "gallery/ImgTreeGalleryFile_L.h"
#include "gallery/ImgTreeGallery_L.h"

#include <cstdlib>

int FuzzGalleryFile(const uint8_t *Data, size_t Size)
{
    // A real folder beside the file, so relative paths resolve against it.
    const QString Glr = FuzzFile(Data, Size, "gallery.glr");
    TGlrFileRecords R;
    if (!GalleryParseFile(FuzzBytes(Data, Size), R))
        return 0;
    tTreeGallery Flat;
    GalleryFillFromRecords(Flat, R, Glr, true, QStringLiteral("Target\\Sub"));
    tTreeGallery A;
    A.Clear(true);
    GalleryFillFromRecords(A, R, Glr, false);
    for (const bool Rel : {false, true}) {
        const QByteArray First = GalleryFileText(A, R.ShowExt, Glr, Rel);
        TGlrFileRecords R2;
        if (!GalleryParseFile(First, R2))
            std::abort();
        tTreeGallery B;
        B.Clear(true);
        GalleryFillFromRecords(B, R2, Glr, false);
        if (GalleryFileText(B, R.ShowExt, Glr, Rel) != First)
            std::abort();
    }
    return 0;
}
