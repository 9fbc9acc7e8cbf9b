/*
 * Keeps the panorama settings in global variables and moves them to and from an XML settings file.
 * Saving builds a new document and fills it through PanormWriteConfig; loading checks that the
 * root exists before PanormReadConfig overwrites the globals and brings them into range. A setting
 * added here needs its line in the defaults, the writer and the reader, under the same attribute
 * name.
 */
#include "panorama/PanormConfig_L.h"

#include "core/Events_H.h"
#include "core/Img_H.h"
#include "imagewindow/ImgWnd_U.h"
#include "panorama/Panorm_H.h"
#include "panorama/Panorm_U.h"
#include "services/EventProc_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFileInfo>

#include <algorithm>

bool AcceptOnScan = false, DoCroppingOnStitch = false, DoStitchAfterAlign = false, UseAlphaMode = false,
     AutoAlign = false, DistCorr = false;
int32_t AutoGrayLeveling = -1;
int32_t ScanType = 0;
QString PanormConfigFile;

bool PanormZoomStored(int32_t Zoom)
{
    // Neither 0 nor -1 is in the list, so both are refused along with everything that is not a
    // power of two up to 16.
    for (const int32_t Z : {1, 2, 4, 8, 16, -2, -4, -8, -16})
        if (Z == Zoom)
            return true;
    return false;
}

void PanormConfigDefaults()
{
    Overlapping = 10;
    NxPnrm = NyPnrm = 1;
    ZoomPnrm = -4;
    PnrmPlaceOrder = 0;
    AutoGrayLeveling = -1;
    AcceptOnScan = DoCroppingOnStitch = DoStitchAfterAlign = UseAlphaMode = AutoAlign = DistCorr = false;
    ScanType = 0;
}

void PanormWriteConfig(TXMLConfig &Config, const QString &Root)
{
    const auto Put = [&](const char *Name, auto Value) { Config.PutData(Root, QString(), QLatin1String(Name), Value, true); };
    Put("Overlapping", Overlapping);
    Put("NxPnrm", NxPnrm);
    Put("NyPnrm", NyPnrm);
    Put("AcceptOnScan", AcceptOnScan);
    Put("ZoomPnrm", ZoomPnrm);
    Put("PnrmPlaceOrder", PnrmPlaceOrder);
    Put("DoCroppingOnStitch", DoCroppingOnStitch);
    Put("DoStitchAfterAlign", DoStitchAfterAlign);
    Put("UseAlphaMode", UseAlphaMode);
    Put("AutoAlign", AutoAlign);
    // Stored as a plain Boolean; the reader turns it back into -1 or 0.
    Put("AutoGrayLeveling", AutoGrayLeveling != 0);
    Put("DistCorr", DistCorr);
    Put("ScanType", ScanType);
    if (PanormWindow)
        Put("Visible", PanormWindow->IsShown());
}

void PanormReadConfig(const TXMLConfig &Config, const QString &Root)
{
    const auto Get = [&](const char *Name, auto &Value, auto Default) {
        Config.GetData(Root, QString(), QLatin1String(Name), Value, Default);
    };
    // AutoGray starts from the current setting and serves as its own default, so a file without
    // the attribute leaves the setting on or off as it was. ScanType below does the same.
    bool Visible = false, AutoGray = AutoGrayLeveling != 0;
    Get("Overlapping", Overlapping, 10);
    Get("NxPnrm", NxPnrm, 1);
    Get("NyPnrm", NyPnrm, 1);
    Get("AcceptOnScan", AcceptOnScan, false);
    Get("Visible", Visible, false);
    Get("ZoomPnrm", ZoomPnrm, -4);
    Get("PnrmPlaceOrder", PnrmPlaceOrder, 0);
    Get("DoCroppingOnStitch", DoCroppingOnStitch, true);
    Get("DoStitchAfterAlign", DoStitchAfterAlign, false);
    Get("UseAlphaMode", UseAlphaMode, false);
    Get("AutoAlign", AutoAlign, false);
    Get("AutoGrayLeveling", AutoGray, AutoGray);
    Get("DistCorr", DistCorr, false);
    Get("ScanType", ScanType, ScanType);
    AutoGrayLeveling = AutoGray ? -1 : 0;

    if (!PanormZoomStored(ZoomPnrm))
        ZoomPnrm = -4;
    // The grid and the overlap size loops over the 1024-entry tile tables.
    NxPnrm = std::clamp(NxPnrm, 1, PnrmMaxTiles);
    // Needs NxPnrm clamped first: that keeps the divisor at 1 or more and the product within the
    // tables. A stored 40 x 40 grid becomes 40 x 25, since 1024 / 40 is 25.
    NyPnrm = std::clamp(NyPnrm, 1, PnrmMaxTiles / NxPnrm);
    Overlapping = std::clamp(Overlapping, 0, 30);
    PnrmPlaceOrder = std::clamp(PnrmPlaceOrder, 0, 3);

    // Comes last, so that the settings are already in range when the window is asked for.
    if (Visible) {
        PanormUpdateStatus(true);
        EvtPost(CommonServerIdOf(), EvtCmdShowPanorama, EvtBufPrm(ActImgBuff), -1, 1, 0, 0.0, 0.0);
    }
}

void PanormSaveConfig(const QString &FileName)
{
    TXMLConfig Config;
    Config.NewConfig(QString::fromLatin1(PanormConfigRoot));
    PanormWriteConfig(Config, QString::fromLatin1(PanormConfigRoot));
    Config.SaveConfig(FileName);
}

bool PanormLoadConfig(const QString &FileName)
{
    // Remembered before the checks, so the name stays known even when the file does not exist yet.
    PanormConfigFile = FileName;
    if (!QFileInfo::exists(FileName))
        return false;
    TXMLConfig Config;
    // A damaged file falls back to its backup; with neither every setting stays.
    Config.LoadConfig(FileName);
    const QString Root = QString::fromLatin1(PanormConfigRoot);
    // Without this test the reader would replace the current settings by the defaults of the
    // absent attributes.
    if (!Config.IsRootExist(Root))
        return false;
    PanormReadConfig(Config, Root);
    return true;
}
