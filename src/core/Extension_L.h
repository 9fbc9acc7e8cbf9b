#pragma once
// Typed extension blocks of an image: opaque data of optional extension
// libraries, kept with the image, copied with it and saved in its file, and
// the registry of those libraries. This program registers none, so every
// block is carried through unchanged as the bytes that were loaded or copied.
#include "core/Extension_H.h"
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

// One block.
struct tExtension {
    int32_t ExtType = 0;
    uint32_t ZipVers = 0; // carried unchanged
    QByteArray Data;      // the stored bytes; ByteSize is Data.size()
    // The library's live object for the block, or nullptr; deleted through
    // the library.
    void *ExtObject = nullptr;
    uint32_t ByteSize() const { return static_cast<uint32_t>(Data.size()); }
};

// The container of one image's blocks (TDataHdrImg.Extension).
class TImgExtension {
public:
    TImgExtension() = default;
    ~TImgExtension() { Clear(); }
    // Live objects belong to one block: copies go through Assign.
    TImgExtension(const TImgExtension &) = delete;
    TImgExtension &operator=(const TImgExtension &) = delete;

    // Deletes the live objects through their libraries and drops the blocks.
    void Clear();
    // Clears this container and adds one block per block of Source, in order,
    // without live objects: a copy of its bytes, else the bytes its library
    // writes for its live object (with Params), else none.
    void Assign(const TImgExtension &Source, const tCopyParams &Params);
    int32_t Count() const { return static_cast<int32_t>(FExtensions.size()); }
    // nullptr when Index is out of range. A library reaches its blocks here.
    tExtension *GetExtension(int32_t Index);
    const tExtension *GetExtension(int32_t Index) const;
    // The first block of that type, or nullptr.
    tExtension *GetExtensionTyped(int32_t ExtType);
    const tExtension *GetExtensionTyped(int32_t ExtType) const;
    // Reads a container at the reader's position. False, with the position
    // and the blocks unchanged, when fewer than 12 bytes are left or the
    // signature differs. A block count or byte count that runs past the
    // data ends the load: the blocks read so far stay, the result is false.
    bool LoadFromStream(TByteReader &R);
    // Appends the container to Dst; a live object is saved through its
    // library; blocks without bytes are left out and the count says so. True.
    bool SaveToStream(QByteArray &Dst, const tCopyParams &Params);
    // The live object of the first block of the type saved as its bytes;
    // true when bytes came out.
    bool ZCompress(int32_t ExtType);
    // Deletes the live object of the first block of the type. True.
    bool DestroyObj(int32_t ExtType);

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

// ---- blocks and libraries ------------------------------------------------------
// Deletes the block's live object through its library, when one is registered.
bool ExtensionFreeObject(tExtension &E);
// The live object's bytes appended to Stream by its library; false without a
// library or when it wrote nothing.
bool ExtensionSaveObject(tExtension &E, QByteArray &Stream, const tCopyParams &Params);
// Every type's blocks pass the compression step.
bool ExtIsZipType(int32_t ExtType);
// The compression step of a block's bytes: the libraries compress their own
// data, so the bytes and ZipVers stay as they are.
void ExtZipStream(QByteArray &Stream, uint32_t &ZipVers);

// The registry of extension libraries by type.
class tExtManager {
public:
    tExtManager() = default;
    ~tExtManager() { UnregisterExtLib(); }
    tExtManager(const tExtManager &) = delete;
    tExtManager &operator=(const tExtManager &) = delete;

    // The first library of the type, or nullptr.
    ptExtFunctions GetExtLibrary(int32_t ExtType) const;
    bool UnregisterExtLib();
    // CloseExtension of every library, in the order of registration.
    void CloseExtLibs();
    // False with bAlreadyReg for a type already registered; false for a record
    // missing any function; else keeps a copy of it.
    bool RegisterExtLib(const tExtFunctions &Ext, bool &bAlreadyReg);

private:
    std::vector<std::unique_ptr<tExtFunctions>> FExtLibs;
};

// The program's registry, from ExtensionInit to ExtensionDone; every routine
// below does nothing without it.
extern std::unique_ptr<tExtManager> ExtManager;
void ExtensionInit();
void ExtensionDone();

void ExtCloseLibs();
void ExtUnregisterLibs();
ptExtFunctions ExtGetLibrary(int32_t ExtType);
bool ExtIsFormShown(int32_t ExtType);
// Container is not passed on; false without a library of the type.
bool ExtClientEvent(TImgExtension *Container, int32_t ExtType, int32_t EventID, int32_t nPrm1, int32_t nPrm2,
                    int32_t nPrm3, int32_t nPrm4, double fPrm5, double fPrm6);
