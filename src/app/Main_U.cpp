/*
 * Defines the main window's program-wide values and hooks, and gives them and the option values
 * their start state. MainUInit and MainUDone form a pair around one flag: a second call of either
 * changes nothing, and an init after a done sets everything afresh. The values are plain globals
 * shared with other units, so they count as set only between the two calls. MainCopyDataText
 * stands apart and touches none of them.
 */
#include "app/Main_U.h"

#include "core/ImgToolMode_H.h"
#include "imagebuffer/ImgBuff_L.h"

#include <QtCore/QLocale>

#include <cmath>
#include <cstdlib>

QString ProgRegKey;
TMainPanelSwitches MainPanels;

QPointer<QObject> MainMsgTarget;
int32_t MainTaskbarMsg = 0;
int32_t MainFormHeight = 0;
int32_t MainCloseAccepted = 0;
QString ProgPendingCmdLine;
std::function<bool(tImgBuff &Buff, int32_t Index)> MainSaveImageAsHook;
std::function<bool(tImgBuff &Buff)> MainSaveSeriesHook;
std::function<bool(tImgBuff &Buff)> MainSaveGroupHook;
std::function<void()> MainStopWorkersHook;
// std::_Exit ends the process without running destructors or atexit handlers, so no global is torn
// down on this path.
void (*MainHaltHook)(int Code) = std::_Exit;

QString MainCopyDataText(const QByteArray &Data)
{
    const qsizetype Units = Data.size() / 2;
    QString Text;
    Text.reserve(Units);
    for (qsizetype I = 0; I < Units; ++I) {
        // Both bytes pass through uint8_t because char may be signed: the bytes E9 00 give 0x00E9,
        // whereas a sign-extended low byte would turn them into 0xFFE9.
        const char16_t C = char16_t(uint8_t(Data[2 * I]) | (uint8_t(Data[2 * I + 1]) << 8));
        if (C == 0)
            break;
        Text.append(QChar(C));
    }
    return Text;
}

namespace {
bool g_started = false;
}

void MainUInit()
{
    if (g_started)
        return;
    g_started = true;
    DefMetricUnit = 0;
    DefImgDataType = 3;
    FloatPrecision = 7;
    DigitsPrecision = 2;
    ImgSwapEnabled = true;
    DefToolsBound = true;
    ImgCachedImages = true;
    ImgListShowPreview = true;
    ImgListPreviewIndex = 0;
    ImgListScale = 1.0;
    ImgListShowDetails = true;
    ImgListTextHeight = 25;
    ImgListLockedColor = 0x00FF00C0;
    ContrastCorrection = TContrastCorrection();
    FFTQuantization = 0;
    ProgRegKey = QStringLiteral("Software\\Vantrel\\Pictora Viewer");
    MainScanSettings = tScanPrm();
    MainCfgSettings = TMainCfgSettings();
    OprBuffToolBtnVisible.fill(true);
    FftBuffToolBtnVisible.fill(true);
    MainPanels = TMainPanelSwitches();
    MainTaskbarMsg = 0;
    MainFormHeight = 0;
    MainCloseAccepted = 0;
    ProgPendingCmdLine.clear();
}

void MainUDone()
{
    if (!g_started)
        return;
    g_started = false;
    // The galleries destroy their buffer when they end; one still alive here
    // is destroyed rather than overwritten, which would lose its images and
    // leave the buffer lists pointing at an empty record.
    if (!GlrImgBuff.NameBuff.isEmpty())
        ImgBuffDestroy(&GlrImgBuff);
    GlrImgBuff = tImgBuff();
    ProgRegKey.clear();
    ProgPendingCmdLine.clear();
    MainCloseAccepted = 0;
}
