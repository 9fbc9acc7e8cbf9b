/*
 * Feeds arbitrary bytes to parsers of configuration, window layouts, dictionaries, sessions,
 * drags, headers and routes, wrapped as each one takes them: a QByteArray over the caller's memory
 * or a read-only device on top of it. Entries whose parser fills global tables clear these around
 * the call, so that one input does not shape the result of the next. Each entry returns 0 whether
 * the input was accepted or refused. The start functions set up the environment, then the
 * application object, then the core and the services.
 */
#include "FuzzEntry.h"

#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/CoreInit.h"
#include "core/Img_H.h"
#include "services/LanguageTranslator_L.h"
#include "services/LastSession_L.h"
#include "services/Drag_L.h"
#include "services/NetWork_L.h"
#include <QtCore/QMimeData>
#include "services/Service_L_Ctrl.h"
#include "services/ServicesInit.h"
#include "services/WndFunc_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

// The result points into Data, so it must not outlive that memory, and no terminating zero is
// promised after the last byte.
QByteArray FuzzBytes(const uint8_t *Data, size_t Size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
}

QString FuzzFile(const uint8_t *Data, size_t Size, const char *Name)
{
    // The same Name gives the same path, so a later call overwrites the earlier file; the path is
    // returned even if the file could not be opened.
    const QString Path = QDir::tempPath() + QStringLiteral("/pictora_fuzz_") + QLatin1String(Name);
    QFile F(Path);
    if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        F.write(reinterpret_cast<const char *>(Data), qint64(Size));
    return Path;
}

namespace {

// The bytes as a device open for reading, as the readers get their files.
struct TBytesDevice {
    // Text must stay declared before Dev: members are built in this order and destroyed in
    // reverse, and Dev keeps a pointer to Text.
    QByteArray Text;
    QBuffer Dev;
    TBytesDevice(const uint8_t *Data, size_t Size) : Text(FuzzBytes(Data, Size)), Dev(&Text)
    {
        Dev.open(QIODevice::ReadOnly);
    }
};

} // namespace

int FuzzSwapPool(const uint8_t *Data, size_t Size)
{
    ArrSwapPool.clear();
    ArrSwapPoolLoadText(FuzzBytes(Data, Size));
    ArrSwapPool.clear();
    return 0;
}

int FuzzLegacyHeader(const uint8_t *Data, size_t Size)
{
    TByteReader R(Data, int64_t(Size));
    TFileHdrImg FileHdr;
    TDataHdrImg DataHdr;
    int32_t ItemType = 0;
    ImgLegacyHeaderRead(R, FileHdr, DataHdr, &ItemType);
    return 0;
}

int FuzzXmlConfig(const uint8_t *Data, size_t Size)
{
    TBytesDevice B(Data, Size);
    TXMLConfig Cfg;
    // Only a configuration that loaded is turned back into text, which runs the writer on a tree
    // built from the input.
    if (Cfg.LoadFromToStream(B.Dev))
        Cfg.ToString();
    return 0;
}

int FuzzWndLayoutXml(const uint8_t *Data, size_t Size)
{
    TBytesDevice B(Data, Size);
    TXMLConfig Cfg;
    // The load result is ignored, so the placement reader also meets what a refused text leaves in
    // Cfg.
    Cfg.LoadFromToStream(B.Dev);
    WndTables.clear();
    WndSetSlotCount(WndDefaultSlotCount);
    WndReadPlacements(Cfg, 0);
    WndTables.clear();
    return 0;
}

int FuzzWndLayoutLegacy(const uint8_t *Data, size_t Size)
{
    TBytesDevice B(Data, Size);
    WndTables.clear();
    WndSlotCount = WndDefaultSlotCount;
    WndReadLegacyPlacements(B.Dev);
    WndTables.clear();
    WndActiveSlot = 0;
    return 0;
}

int FuzzDictionary(const uint8_t *Data, size_t Size)
{
    const QByteArray Text = FuzzBytes(Data, Size);
    LngLanguages.clear();
    LngAddLanguagesFromText(Text, QStringLiteral("fuzz.dic"));
    // The phrases of the first language the text declares.
    const QString Element = LngLanguages.empty() ? QStringLiteral("German") : LngLanguages.front().stLngName;
    // The phrases are looked up under a name the text itself declared, so the input can reach the
    // phrase parser whatever it calls its language; without one, German is asked for.
    LngLoadPhrasesFromText(Text, QStringLiteral("fuzz.dic"), Element);
    LngLanguages.clear();
    LngPhrases.reset();
    return 0;
}

int FuzzSessionXml(const uint8_t *Data, size_t Size)
{
    TLastSession S(QString(), QStringLiteral("Pictora Viewer"));
    if (!S.CheckSessionText(FuzzBytes(Data, Size)))
        return 0;
    QString V;
    TDateTime T = 0;
    if (S.GetSessionValue(QStringLiteral("LastStart"), QString(), V))
        LastSessionParseStart(V, T);
    S.GetSessionValue(QStringLiteral("AutoRestore"), QStringLiteral("Mode"), V);
    S.GetSessionValue(QString(), QString(), V);
    return 0;
}

int FuzzDropText(const uint8_t *Data, size_t Size)
{
    // The bytes as every drag format a drop target reads.
    const QByteArray Bytes = FuzzBytes(Data, Size);
    QMimeData Mime;
    Mime.setData(QLatin1String(DragMimeUnicodeText), Bytes);
    Mime.setData(QLatin1String(DragMimeAnsiText), Bytes);
    Mime.setData(QStringLiteral("text/uri-list"), Bytes);
    for (const uint16_t Cf : {CF_UNICODETEXT, CF_TEXT, CF_HDROP}) {
        TDragMedium M;
        if (DragMediumFromMime(&Mime, Cf, M)) {
            DragMediumToText(M);
            DragMediumToFiles(M);
        }
    }
    // This medium skips the conversion from mime data, so both readers get the bytes exactly as
    // they came, with any length or ending.
    TDragMedium Raw{TYMED_HGLOBAL, Bytes, {}};
    DragMediumToText(Raw);
    DragMediumToFiles(Raw);
    return 0;
}

int FuzzNetRoute(const uint8_t *Data, size_t Size)
{
    NetParseRouteGateways(FuzzBytes(Data, Size));
    return 0;
}

void FuzzStartApplication()
{
    static QTemporaryDir Root;
    qputenv("PICTORA_ROOT", Root.path().toLocal8Bit());
    // Qt chooses its platform plugin while the application object is constructed, so this must be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // QApplication keeps references to the argument count and array, so they are static to live as
    // long as it does.
    static int Argc = 1;
    static char Name[] = "pictora-fuzz";
    static char *Argv[] = {Name, nullptr};
    // Never destroyed: run among the exit handlers, its tear-down reached
    // graphics contexts whose own statics were already gone.
    static QApplication *App = new QApplication(Argc, Argv);
    (void)App;
}

void FuzzStartProgram()
{
    FuzzStartApplication();
    CoreInit();
    ServicesInit();
    LngLogHook = nullptr;
}

int FuzzHandOver(const uint8_t *Data, size_t Size)
{
    QString CmdLine;
    SvcParseInstanceRequest(FuzzBytes(Data, Size), CmdLine);
    return 0;
}
