// Entries of the readers above the services, and the list of all targets.
#include "FuzzEntry.h"

#include "core/ByteStream_L.h"
#include "core/Img_H.h"
#include "files/Extension_L.h"
#include "files/ImgExif_L.h"
#include "files/OmeInfo_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "app/Config_U.h"
#include "app/ProgMain.h"
#include "core/Config_H.h"
#include "services/XMLConfig_L.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QBuffer>

#include <cstdlib>
#include <memory>

namespace {
// The buffer of three images that references may name, by a fixed id.
constexpr uint32_t RefBufferId = 0x1234ABCD;
std::unique_ptr<tImgBuff> g_Named;
} // namespace

void FuzzReleaseFixtures()
{
    if (g_Named) {
        ImgBuffDestroy(g_Named.get());
        g_Named.reset();
    }
}

int FuzzImgRef(const uint8_t *Data, size_t Size)
{
    if (!g_Named) {
        g_Named = std::make_unique<tImgBuff>();
        ImgBuffCreate(g_Named.get(), 3, 4, 3, QStringLiteral("FUZZREF"), itByte, false);
        g_Named->RefId = RefBufferId;
    }
    PImgBuffer Buff = nullptr;
    int32_t Count = 0;
    QVector<int32_t> Indexes;
    ImgRefParse(QString::fromUtf8(FuzzBytes(Data, Size)), Buff, Count, Indexes);
    return 0;
}

int FuzzOmeXml(const uint8_t *Data, size_t Size)
{
    TOmeInfo Ome;
    try {
        Ome.AssignXMLText(QString::fromUtf8(FuzzBytes(Data, Size)));
        // As when an image that came with the text is saved again.
        Ome.BuildXML();
    } catch (const EOmeXmlError &) {
    }
    return 0;
}

int FuzzExtBlocks(const uint8_t *Data, size_t Size)
{
    TByteReader R(Data, int64_t(Size));
    TImgExtension Ext;
    Ext.LoadFromStream(R);
    QByteArray Out;
    Ext.SaveToStream(Out, tCopyParams());
    return 0;
}

int FuzzExif(const uint8_t *Data, size_t Size)
{
    TExif Exif;
    ExifReadFromBytes(Data, int64_t(Size), Exif);
    // The block as a save writes it into these bytes, when they are a JPEG;
    // it must then be the block a read finds.
    TExif Out;
    Out.FSwap = Size > 0 && (Data[0] & 1);
    QByteArray New;
    if (ExifInsertBlock(FuzzBytes(Data, Size), Out, New)) {
        TExif Back;
        if (!ExifReadFromBytes(New, Back) || Back.FSwap != Out.FSwap || Back.ifdp == 0)
            std::abort();
    }
    return 0;
}

int FuzzCfgFile(const uint8_t *Data, size_t Size)
{
    // One configuration slot, read as a file from disk is read.
    if (CfgCount != 1) {
        CfgArr.assign(1, tConfigProg());
        CfgNames.assign(1, QStringLiteral("Fuzz"));
        CfgCount = 1;
        CfgActInd = 0;
    }
    CfgSetDefault(0);
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    TXMLConfig Doc;
    Doc.LoadFromToStream(Dev);
    CfgReadDocument(Doc, 0);
    return 0;
}

const tFuzzTarget FuzzTargets[] = {
    {"swap_pool", FuzzSwapPool},
    {"legacy_header", FuzzLegacyHeader},
    {"tool_stream", FuzzToolStream},
    {"xml_config", FuzzXmlConfig},
    {"wnd_layout_xml", FuzzWndLayoutXml},
    {"wnd_layout_legacy", FuzzWndLayoutLegacy},
    {"dictionary", FuzzDictionary},
    {"img_ref", FuzzImgRef},
    {"ome_xml", FuzzOmeXml},
    {"ext_blocks", FuzzExtBlocks},
    {"exif", FuzzExif},
    {"cfg_file", FuzzCfgFile},
};
const size_t FuzzTargetCount = std::size(FuzzTargets);

void FuzzStartModel()
{
    FuzzStartApplication();
    ProgInit();
    LngLogHook = nullptr;
    std::atexit(FuzzReleaseFixtures);
}
