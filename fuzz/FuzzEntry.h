#pragma once
// One entry per reader of outside bytes. Each hands the bytes to the reader
// the program uses and throws the result away. The libFuzzer targets and the
// corpus replay of the tests call the same entries.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

using TFuzzEntry = int (*)(const uint8_t *Data, size_t Size);

// The next sizeof(T) bytes as a T, taken off the front; zero when fewer are
// left.
template <class T> T FuzzTake(const uint8_t *&Data, size_t &Size)
{
    T V{};
    if (Size >= sizeof(T)) {
        std::memcpy(&V, Data, sizeof(T));
        Data += sizeof(T);
        Size -= sizeof(T);
    }
    return V;
}

struct tFuzzTarget {
    const char *Name; // also the folder of its corpus
    TFuzzEntry Entry;
};

int FuzzSwapPool(const uint8_t *Data, size_t Size);
int FuzzLegacyHeader(const uint8_t *Data, size_t Size);
int FuzzXmlConfig(const uint8_t *Data, size_t Size);
int FuzzWndLayoutXml(const uint8_t *Data, size_t Size);
int FuzzWndLayoutLegacy(const uint8_t *Data, size_t Size);
int FuzzDictionary(const uint8_t *Data, size_t Size);
int FuzzImgRef(const uint8_t *Data, size_t Size);
int FuzzOmeXml(const uint8_t *Data, size_t Size);
int FuzzExtBlocks(const uint8_t *Data, size_t Size);
int FuzzExif(const uint8_t *Data, size_t Size);
int FuzzCfgFile(const uint8_t *Data, size_t Size);
int FuzzTiffTags(const uint8_t *Data, size_t Size);
int FuzzTiffStrips(const uint8_t *Data, size_t Size);
int FuzzRangePal(const uint8_t *Data, size_t Size);
int FuzzPaletteFile(const uint8_t *Data, size_t Size);
int FuzzSettingsFile(const uint8_t *Data, size_t Size);
int FuzzGraphConfig(const uint8_t *Data, size_t Size);
int FuzzSwapInfo(const uint8_t *Data, size_t Size);
int FuzzCopyData(const uint8_t *Data, size_t Size);
int FuzzCfgIcon(const uint8_t *Data, size_t Size);
int FuzzForeignTiff(const uint8_t *Data, size_t Size);
int FuzzSpeFile(const uint8_t *Data, size_t Size);
int FuzzPsiFile(const uint8_t *Data, size_t Size);
int FuzzLegacySeries(const uint8_t *Data, size_t Size);
int FuzzRawFile(const uint8_t *Data, size_t Size);
int FuzzImgPage(const uint8_t *Data, size_t Size);
int FuzzInfoBlock(const uint8_t *Data, size_t Size);
int FuzzLegacyRecord(const uint8_t *Data, size_t Size);
int FuzzToolsFile(const uint8_t *Data, size_t Size);
int FuzzSessionXml(const uint8_t *Data, size_t Size);
int FuzzDropText(const uint8_t *Data, size_t Size);
int FuzzNetRoute(const uint8_t *Data, size_t Size);
int FuzzHandOver(const uint8_t *Data, size_t Size);
int FuzzCmdLine(const uint8_t *Data, size_t Size);
int FuzzOpenFile(const uint8_t *Data, size_t Size);
int FuzzToolKinds(const uint8_t *Data, size_t Size);
int FuzzSpcHeader(const uint8_t *Data, size_t Size);
int FuzzSpcMath(const uint8_t *Data, size_t Size);
int FuzzSpcDragText(const uint8_t *Data, size_t Size);
int FuzzMagnTable(const uint8_t *Data, size_t Size);
int FuzzMeasureTool(const uint8_t *Data, size_t Size);
int FuzzGraphViewer(const uint8_t *Data, size_t Size);
int FuzzToolProfile(const uint8_t *Data, size_t Size);
int FuzzSpt(const uint8_t *Data, size_t Size);
int FuzzBuffersDrop(const uint8_t *Data, size_t Size);
int FuzzGalleryFile(const uint8_t *Data, size_t Size);
int FuzzImgInfoFill(const uint8_t *Data, size_t Size);
int FuzzPanoramaEngine(const uint8_t *Data, size_t Size);
int FuzzPanoramaSettings(const uint8_t *Data, size_t Size);
int FuzzGalleryLayout(const uint8_t *Data, size_t Size);
int FuzzSpcTxt(const uint8_t *Data, size_t Size);
int FuzzGramsHeader(const uint8_t *Data, size_t Size);
int FuzzXlsx(const uint8_t *Data, size_t Size);
int FuzzRtfText(const uint8_t *Data, size_t Size);
int FuzzPrintSettings(const uint8_t *Data, size_t Size);
int FuzzDbCatalogue(const uint8_t *Data, size_t Size);
int FuzzDbSettings(const uint8_t *Data, size_t Size);
int FuzzDbDrop(const uint8_t *Data, size_t Size);
// Closes the catalogue the drop entry keeps.
void FuzzDbDropRelease();

extern const tFuzzTarget FuzzTargets[];
extern const size_t FuzzTargetCount;

// For a fuzz program: the application object (offscreen) and a private
// PICTORA_ROOT; silences Qt's warnings, which every refused input would print.
void FuzzStartApplication();
// That, and the core and service modules started as in the program.
void FuzzStartProgram();
// That, and the whole program's start-up, for the targets that read into
// the image model.
void FuzzStartModel();
// Frees what the entries keep from one call to the next (before the model's
// modules end).
void FuzzReleaseFixtures();

// One file the file readers read the bytes from (in the temporary folder,
// its name ending in Name).
QString FuzzFile(const uint8_t *Data, size_t Size, const char *Name);

// The bytes in place, without a copy.
QByteArray FuzzBytes(const uint8_t *Data, size_t Size);
