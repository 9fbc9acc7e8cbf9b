#include "files/Extension_L.h"

#include "core/ByteStream_L.h"

void TImgExtension::Assign(const TImgExtension &Source, const tCopyParams &)
{
    if (&Source == this)
        return;
    // No library is registered, so a block is its bytes: nothing to ask a
    // live object for, and the copy parameters have no reader.
    FExtensions = Source.FExtensions;
}

const tExtension *TImgExtension::GetExtension(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return &FExtensions[static_cast<size_t>(Index)];
}

const tExtension *TImgExtension::GetExtensionTyped(int32_t ExtType) const
{
    for (const tExtension &E : FExtensions)
        if (E.ExtType == ExtType)
            return &E;
    return nullptr;
}

bool TImgExtension::LoadFromStream(TByteReader &R)
{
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

bool TImgExtension::SaveToStream(QByteArray &Dst, const tCopyParams &) const
{
    TByteWriter W(Dst);
    const qsizetype CountPos = Dst.size() + 8;
    W.WriteU32(ExtContainerSignature);
    W.WriteU32(ExtContainerVersion);
    W.WriteI32(0);
    int32_t Written = 0;
    for (const tExtension &E : FExtensions) {
        if (E.Data.isEmpty())
            continue;
        W.WriteI32(E.ExtType);
        W.WriteU32(E.ZipVers);
        W.WriteU32(E.ByteSize());
        W.WriteBytes(E.Data.constData(), E.Data.size());
        ++Written;
    }
    QByteArray Count;
    TByteWriter(Count).WriteI32(Written);
    Dst.replace(CountPos, Count.size(), Count);
    return true;
}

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
    const qsizetype Before = Dst.size();
    return C->SaveToStream(Dst, Params) && Dst.size() > Before;
}
