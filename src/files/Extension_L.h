#pragma once
// Typed extension blocks of an image: opaque data of optional extension
// libraries, kept with the image, copied with it and saved in its file. No
// library is registered by this program, so every block is carried through
// unchanged as the bytes that were loaded or copied.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

class TByteReader;

// Stream format of a container: signature, version, block count, then per
// block type, compression version, byte count and the bytes.
constexpr uint32_t ExtContainerSignature = 0xE961E751u;
constexpr uint32_t ExtContainerVersion = 0x10022006u;
constexpr int32_t ExtContainerHeaderSize = 12;
constexpr int32_t ExtBlockHeaderSize = 12;

// Whether a rectangle of the image is being copied, and which one.
struct tCopyParams {
    int32_t IsCopyRect = 0; // Boolean32
    TRect CopyRect{0, 0, 0, 0};
};

// One block.
struct tExtension {
    int32_t ExtType = 0;
    uint32_t ZipVers = 0; // carried unchanged
    QByteArray Data;      // the stored bytes; ByteSize is Data.size()
    uint32_t ByteSize() const { return static_cast<uint32_t>(Data.size()); }
};

// The container of one image's blocks (TDataHdrImg.Extension).
class TImgExtension {
public:
    TImgExtension() = default;

    void Clear() { FExtensions.clear(); }
    // Clears this container and copies the blocks of Source in order. A
    // block without bytes is copied empty; Params would go to a library.
    void Assign(const TImgExtension &Source, const tCopyParams &Params);
    int32_t Count() const { return static_cast<int32_t>(FExtensions.size()); }
    // nullptr when Index is out of range.
    const tExtension *GetExtension(int32_t Index) const;
    // The first block of that type, or nullptr.
    const tExtension *GetExtensionTyped(int32_t ExtType) const;
    // Reads a container at the reader's position. False, with the position
    // and the blocks unchanged, when fewer than 12 bytes are left or the
    // signature differs. A block count or byte count that runs past the
    // data ends the load: the blocks read so far stay, the result is false.
    bool LoadFromStream(TByteReader &R);
    // Appends the container to Dst; blocks without bytes are left out and the
    // count says so. True.
    bool SaveToStream(QByteArray &Dst, const tCopyParams &Params) const;

private:
    std::vector<tExtension> FExtensions;
};

using tExtContainer = TImgExtension;
using PExtContainer = std::shared_ptr<TImgExtension>;

// A new empty container into C.
void ExtContainerCreate(PExtContainer &C);
// Removes all blocks; nothing for nullptr.
void ExtContainerClear(const PExtContainer &C);
// Releases the container and sets C to nullptr.
void ExtContainerFree(PExtContainer &C);
// When Dest exists: clears it and, when Source exists, assigns Source's
// blocks. Copying a container onto itself keeps its blocks.
void ExtContainerCopy(const PExtContainer &Dest, const PExtContainer &Source, const tCopyParams &Params);
// LoadFromStream; false without a container.
bool ExtContainerLoad(const PExtContainer &C, TByteReader &R);
// SaveToStream; true only when it succeeded and wrote bytes.
bool ExtContainerSave(const PExtContainer &C, QByteArray &Dst, const tCopyParams &Params);
