/*
 * Holds an image's extension blocks, copies them between containers, reads and writes them as one
 * stream section, and finds the library behind a block's live object. A block's content is stored
 * bytes in Data or a live object in ExtObject; copying and saving turn the object into bytes
 * through its library, looked up by type in ExtManager. Blocks with live objects must be cleared
 * before ExtUnregisterLibs or ExtensionDone, since deleting an object needs its library.
 * ExtCloseLibs also belongs before those two, because they drop the records without calling
 * CloseExtension.
 */
#include "core/Extension_L.h"

#include "core/ByteStream_L.h"

std::unique_ptr<tExtManager> ExtManager;

void TImgExtension::Clear()
{
    // tExtension has no destructor that deletes its object, so dropping the vector alone would not
    // do it.
    for (tExtension &E : FExtensions)
        ExtensionFreeObject(E);
    FExtensions.clear();
}

void TImgExtension::Assign(const TImgExtension &Source, const tCopyParams &Params)
{
    if (&Source == this)
        return;
    Clear();
    for (const tExtension &S : Source.FExtensions) {
        // ExtObject stays nullptr in the copy, so two containers never delete the same object.
        tExtension E;
        E.ExtType = S.ExtType;
        E.ZipVers = S.ZipVers;
        // Stored bytes win over a live object and are taken whole; Params affects only what a
        // library writes.
        if (!S.Data.isEmpty()) {
            E.Data = S.Data;
        } else if (S.ExtObject) {
            // Source is const, but ExtensionSaveObject takes a block it may change. This shallow
            // copy shares the object's pointer and goes out of scope without deleting the object.
            tExtension Live = S;
            // A failed save may leave partial bytes, so they are cleared; the block is still
            // added, empty, and the copy keeps the source's order and indexes.
            if (ExtensionSaveObject(Live, E.Data, Params))
                ExtZipStream(E.Data, E.ZipVers);
            else
                E.Data.clear();
        }
        FExtensions.push_back(std::move(E));
    }
}

tExtension *TImgExtension::GetExtension(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return &FExtensions[static_cast<size_t>(Index)];
}

const tExtension *TImgExtension::GetExtension(int32_t Index) const
{
    return const_cast<TImgExtension *>(this)->GetExtension(Index);
}

tExtension *TImgExtension::GetExtensionTyped(int32_t ExtType)
{
    for (tExtension &E : FExtensions)
        if (E.ExtType == ExtType)
            return &E;
    return nullptr;
}

const tExtension *TImgExtension::GetExtensionTyped(int32_t ExtType) const
{
    return const_cast<TImgExtension *>(this)->GetExtensionTyped(ExtType);
}

bool TImgExtension::LoadFromStream(TByteReader &R)
{
    // Kept so that the header bytes can be given back when the signature is a different one.
    const int64_t P = R.Pos();
    if (!R.Has(ExtContainerHeaderSize))
        return false;
    uint32_t Signature = 0, Version = 0;
    int32_t N = 0;
    R.ReadU32(Signature);
    R.ReadU32(Version);
    R.ReadI32(N);
    if (Signature != ExtContainerSignature) {
        R.Seek(P);
        return false;
    }
    // The old blocks go only after the signature has matched. The version is read but not
    // compared, and a count of zero or less gives an empty container and true.
    Clear();
    // The count and the sizes come from a file: each block must fit in what
    // is left before anything is allocated for it.
    for (int32_t i = 0; i < N; ++i) {
        tExtension E;
        uint32_t Size = 0;
        if (!R.ReadI32(E.ExtType) || !R.ReadU32(E.ZipVers) || !R.ReadU32(Size) ||
            !R.ReadBlock(E.Data, static_cast<int64_t>(Size)))
            return false;
        FExtensions.push_back(std::move(E));
    }
    return true;
}

bool TImgExtension::SaveToStream(QByteArray &Dst, const tCopyParams &Params)
{
    TByteWriter W(Dst);
    // The count is known only after the loop, so its place is noted before anything is appended.
    // It follows two 4-byte fields: with 100 bytes already in Dst it takes bytes 108 to 111.
    const qsizetype CountPos = Dst.size() + 8;
    W.WriteU32(ExtContainerSignature);
    W.WriteU32(ExtContainerVersion);
    W.WriteI32(0);
    int32_t Written = 0;
    for (tExtension &E : FExtensions) {
        // When the library writes nothing, bytes already in Data, such as those left by ZCompress,
        // are saved instead.
        if (E.ExtObject) {
            QByteArray Bytes;
            if (ExtensionSaveObject(E, Bytes, Params)) {
                if (ExtIsZipType(E.ExtType))
                    ExtZipStream(Bytes, E.ZipVers);
                else
                    E.ZipVers = 0;
                E.Data = Bytes;
            }
        }
        if (E.Data.isEmpty())
            continue;
        W.WriteI32(E.ExtType);
        W.WriteU32(E.ZipVers);
        W.WriteU32(E.ByteSize());
        W.WriteBytes(E.Data.constData(), E.Data.size());
        ++Written;
        // The live object stays the block's content.
        if (E.ExtObject)
            E.Data.clear();
    }
    QByteArray Count;
    TByteWriter(Count).WriteI32(Written);
    // Replaces the placeholder with the same number of bytes, so the blocks behind it do not move.
    Dst.replace(CountPos, Count.size(), Count);
    return true;
}

bool TImgExtension::ZCompress(int32_t ExtType)
{
    for (tExtension &E : FExtensions) {
        if (E.ExtType != ExtType)
            continue;
        QByteArray Bytes;
        // The first block of the type decides: without a live object there the result is false,
        // even if a later block of the type has one.
        if (!E.ExtObject || !ExtensionSaveObject(E, Bytes, tCopyParams()))
            return false;
        ExtZipStream(Bytes, E.ZipVers);
        E.Data = Bytes;
        return !E.Data.isEmpty();
    }
    return false;
}

bool TImgExtension::DestroyObj(int32_t ExtType)
{
    for (tExtension &E : FExtensions)
        if (E.ExtType == ExtType)
            return ExtensionFreeObject(E);
    return true;
}

// ---- blocks and libraries ------------------------------------------------------

bool ExtensionFreeObject(tExtension &E)
{
    if (!E.ExtObject)
        return true;
    ptExtFunctions Lib = ExtGetLibrary(E.ExtType);
    if (Lib && Lib->DeleteObject) {
        Lib->DeleteObject(E.ExtObject);
        E.ExtObject = nullptr;
    }
    return true;
}

bool ExtensionSaveObject(tExtension &E, QByteArray &Stream, const tCopyParams &Params)
{
    ptExtFunctions Lib = ExtGetLibrary(E.ExtType);
    if (!Lib || !Lib->SaveToStream)
        return false;
    const qsizetype Before = Stream.size();
    // Stream may already hold other bytes, so success is measured by growth and not by a size
    // above zero.
    return Lib->SaveToStream(E.ExtObject, Stream, Params) && Stream.size() > Before;
}

bool ExtIsZipType(int32_t) { return true; }

void ExtZipStream(QByteArray &, uint32_t &) {}

// The pointer leads to a separately allocated record: it survives further registrations, but not
// UnregisterExtLib.
ptExtFunctions tExtManager::GetExtLibrary(int32_t ExtType) const
{
    for (const auto &L : FExtLibs)
        if (L->ExtType == ExtType)
            return L.get();
    return nullptr;
}

bool tExtManager::UnregisterExtLib()
{
    FExtLibs.clear();
    return true;
}

void tExtManager::CloseExtLibs()
{
    // The pointer needs no null check, because RegisterExtLib refuses a record that lacks a
    // function.
    for (const auto &L : FExtLibs)
        L->CloseExtension();
}

bool tExtManager::RegisterExtLib(const tExtFunctions &Ext, bool &bAlreadyReg)
{
    // Set on success and failure alike, so a caller can tell a duplicate type from an incomplete
    // record.
    bAlreadyReg = GetExtLibrary(Ext.ExtType) != nullptr;
    if (bAlreadyReg)
        return false;
    if (!Ext.CreateObject || !Ext.CreateCopyObj || !Ext.DeleteObject || !Ext.LoadFromStream || !Ext.SaveToStream ||
        !Ext.ShowFormExt || !Ext.CloseFormExt || !Ext.IsFormShowExt || !Ext.DoClientEvent || !Ext.CloseExtension)
        return false;
    FExtLibs.push_back(std::make_unique<tExtFunctions>(Ext));
    return true;
}

void ExtensionInit() { ExtManager = std::make_unique<tExtManager>(); }

void ExtensionDone() { ExtManager.reset(); }

void ExtCloseLibs()
{
    if (ExtManager)
        ExtManager->CloseExtLibs();
}

void ExtUnregisterLibs()
{
    if (ExtManager)
        ExtManager->UnregisterExtLib();
}

ptExtFunctions ExtGetLibrary(int32_t ExtType) { return ExtManager ? ExtManager->GetExtLibrary(ExtType) : nullptr; }

bool ExtIsFormShown(int32_t ExtType)
{
    ptExtFunctions Lib = ExtGetLibrary(ExtType);
    return Lib && Lib->IsFormShowExt();
}

bool ExtClientEvent(TImgExtension *, int32_t ExtType, int32_t EventID, int32_t nPrm1, int32_t nPrm2, int32_t nPrm3,
                    int32_t nPrm4, double fPrm5, double fPrm6)
{
    ptExtFunctions Lib = ExtGetLibrary(ExtType);
    return Lib && Lib->DoClientEvent(EventID, nPrm1, nPrm2, nPrm3, nPrm4, fPrm5, fPrm6);
}

// ---- containers ------------------------------------------------------------------

void ExtContainerCreate(PExtContainer &C) { C = std::make_shared<TImgExtension>(); }

void ExtContainerClear(const PExtContainer &C)
{
    if (C)
        C->Clear();
}

void ExtContainerFree(PExtContainer &C) { C.reset(); }

void ExtContainerCopy(const PExtContainer &Dest, const PExtContainer &Source, const tCopyParams &Params)
{
    if (!Dest)
        return;
    // Header copies share containers: clearing first would empty the source.
    if (Dest == Source)
        return;
    Dest->Clear();
    if (Source)
        Dest->Assign(*Source, Params);
}

bool ExtContainerLoad(const PExtContainer &C, TByteReader &R) { return C && C->LoadFromStream(R); }

bool ExtContainerSave(const PExtContainer &C, QByteArray &Dst, const tCopyParams &Params)
{
    if (!C)
        return false;
    // Even an empty container writes its header, so it counts as saved.
    const qsizetype Before = Dst.size();
    return C->SaveToStream(Dst, Params) && Dst.size() > Before;
}
