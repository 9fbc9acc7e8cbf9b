#pragma once
// Image buffers: creating a buffer with all its defaults, destroying it,
// changing its number of images and its data type, renaming, the active and
// acquisition image, and the program-wide lists of buffers (ImgBuffList,
// ImgBuffAll, LiveImgBuffs in core/Img_H.h). Main thread only.
#include "core/Img_H.h"

#include <QtCore/QString>
#include <cstdint>

// The image reference that every pixel array of an image carries as its user
// parameters: which buffer and slot it belongs to.
struct TImgArrRef {
    PImgBuffer Buff = nullptr;
    int32_t Index = 0;
    uint32_t Magic = 0; // TImgArrRefMagic: the block is an image reference
};
constexpr uint32_t TImgArrRefMagic = 0x494D4752; // "IMGR"

// Makes Buff a buffer of Count images of Width x Height of item type
// DataType. Count 0 only destroys the images the buffer holds. A buffer that
// is still alive is first emptied of its images, glyph and spectra, so that
// nothing it held is lost track of. False when some image could not get its
// data arrays (those slots hold no arrays; the failure is logged).
bool ImgBuffCreate(PImgBuffer Buff, int32_t Count, int32_t Width, int32_t Height,
                   const QString &Name, int32_t DataType, bool WithSpectra);
// Destroys every image, the spectra buffer and the glyph, and takes the
// buffer off every list. A second call finds nothing left to free.
void ImgBuffDestroy(PImgBuffer Buff);
// Count 0 destroys the buffer; fewer images destroy the last ones; more images
// get new slots of Width x Height. False when a new slot got no arrays.
bool ImgBuffSetCount(PImgBuffer Buff, int32_t Count, int32_t Width, int32_t Height);
// Stores the type and tells the windows at once; the images are not converted.
void ImgBuffSetDataType(PImgBuffer Buff, int32_t DataType);
// False for nil or when another buffer of ImgBuffList has that name (any case).
bool ImgBuffRename(PImgBuffer Buff, const QString &NewName);
// The first live buffer holding that spectra buffer; nil for -1 or none.
PImgBuffer ImgBuffFindBySpcBuff(int32_t Handle);
// A buffer's spectra buffer is a spectrum data buffer of the graphs: made
// with one spectrum of Length points, freed by its handle. Empty until the
// program block installs them; a buffer then gets none (-1).
extern int32_t (*ImgBuffSpcCreateHook)(int32_t Length);
extern void (*ImgBuffSpcFreeHook)(int32_t Handle);
// The buffer an event's nPrm1 names when it is still alive, else null: an
// event may outlive its buffer.
PImgBuffer ImgBuffLive(intptr_t Prm);
// Post 1013 (image data changed, A and B as nPrm3 and nPrm4) and 1019 (show
// the image again) for one image, or for every image that has a window.
void ImgBuffPostDataChanged(PImgBuffer Buff, int32_t Index, intptr_t A, intptr_t B);
void ImgBuffPostDataChangedAll(PImgBuffer Buff);
void ImgBuffPostRefresh(PImgBuffer Buff, int32_t Index);
void ImgBuffPostRefreshAll(PImgBuffer Buff);

bool ImgBuffHasData(PImgBuffer Buff);
bool ImgBuffSizeDiffers(PImgBuffer Buff, int32_t Width, int32_t Height);
int32_t ImgBuffCountLocked(PImgBuffer Buff, int32_t FromIndex);

int32_t ImgBuffGetCount(PImgBuffer Buff);
bool ImgBuffIsSingleForm(PImgBuffer Buff);
int32_t ImgBuffGetActive(PImgBuffer Buff);
int32_t ImgBuffGetPrevActive(PImgBuffer Buff);
// Posts EvtBufActiveChanged also when Index is already the active one.
void ImgBuffSetActive(PImgBuffer Buff, int32_t Index);
int32_t ImgBuffGetScanImg(PImgBuffer Buff);
void ImgBuffSetScanImg(PImgBuffer Buff, int32_t Index);

// ImgBuffList: a buffer stands there once; adding it again gives its position.
int32_t ImgBuffListAdd(PImgBuffer Buff);
int32_t ImgBuffListIndexOf(PImgBuffer Buff);
// Entries stay: a buffer leaves the list only when it is destroyed.
void ImgBuffListDelete(int32_t Position);
void ImgBuffRegister(PImgBuffer Buff, bool CanBeDestroyed);
void ImgBuffUnregister(PImgBuffer Buff);

// The data arrays' resize handler: writes a pixel array's new size into the
// header of the image that holds it. UserParams is the array's TImgArrRef;
// the image is found by its array handle, so that a reference left behind by
// images that changed places never writes into another image.
void ImgArrSizeCallback(int32_t Handle, void *UserParams);

// Module start-up: registers ImgArrSizeCallback once.
void ImgBuffInit();
void ImgBuffDone();
