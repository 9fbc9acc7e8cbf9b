/*
 * Holds the rules for configuration records: their defaults, their files and the correction
 * switches kept aside per camera. CfgLoadAll walks the named slots, loads each file into a
 * document of its own and passes it to CfgReadDocument, which fills the record and notes two check
 * values. CfgSaveAll goes the other way for the active slot, and both directions use CfgCalcSumVal
 * so that the check covers the same text. A file from a newer program version is neither read into
 * the record nor overwritten. CfgArr, CfgNames and CfgActInd are shared state, and the names must
 * be filled before loading, since an unnamed slot is skipped.
 */
#include "app/Config_U.h"

#include "app/Config_U_Tables.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "core/Format_L.h"
#include "core/XmlDepth_L.h"
#include "gallery/ImgBuffWnd_L.h"
#include "services/CfgCheck_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/ProgVersion_L.h"
#include "services/StorageVal_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <memory>
#include <set>

bool CfgIsApplying = false;
std::function<void(bool AsDefault)> CfgStoreFilesHook;
std::vector<TCfgCamera> CfgCameraList;

namespace {
// Null until the first CfgCorrStore, which is how CfgCorrRestore knows that there is nothing to
// put back.
std::unique_ptr<TStorageVal> g_cfgCorrValues;
// Slots whose newer file a save refused to overwrite, told once per run.
std::set<int32_t> g_cfgNewerWarned;
} // namespace

// ---------------------------------------------------------------------------
// Record defaults

bool CfgDefNameVisible()
{
    return ImgBuffWndSwitches.NameVisible;
}

TEmInfoSettings CfgToEmInfo(const tConfigProg &R)
{
    // Starts from the current settings, so whatever the record has no field for keeps its present
    // value instead of being reset.
    TEmInfoSettings S = EmInfoGetSettings();
    TMicroscopeInfoView &V = S.View;
    S.VisibleTEMimg = R.cfgVisibleTEMimg != 0;
    V.bShowHighVoltage = R.cfgIsHVVisible != 0;
    V.bShowImgName = R.cfgIsImgNameVisible != 0;
    V.bShowMicroscopeName = R.cfgIsMicNameVisible != 0;
    V.bShowDate = R.cfgIsDateVisible != 0;
    V.bShowTime = R.cfgIsTimeVisible != 0;
    V.bShowMagnification = R.cfgIsMagnVisible != 0;
    V.bShowEnergyLoss = R.cfgIsEnergyVisible != 0;
    V.bShowMetricLine = R.cfgIsMetricLineVisible != 0;
    V.bShowComment = R.cfgIsCommentVisible != 0;
    V.bShowLogo = R.cfgIsEmInfoLogoVisible != 0;
    V.FontName = R.cfgEMInfoFontName;
    V.FontSize = R.cfgEMInfoFontSize;
    S.LogoName = R.cfgEmLogoName;
    return S;
}

void CfgFromEmInfo(tConfigProg &R, const TEmInfoSettings &S)
{
    const TMicroscopeInfoView &V = S.View;
    // True is stored as -1, while CfgToEmInfo takes every nonzero value as true. A record holding
    // 1 therefore comes back as -1 after a round trip with the same meaning.
    auto B32 = [](bool B) { return B ? -1 : 0; };
    R.cfgVisibleTEMimg = B32(S.VisibleTEMimg);
    R.cfgIsHVVisible = B32(V.bShowHighVoltage);
    R.cfgIsImgNameVisible = B32(V.bShowImgName);
    R.cfgIsMicNameVisible = B32(V.bShowMicroscopeName);
    R.cfgIsDateVisible = B32(V.bShowDate);
    R.cfgIsTimeVisible = B32(V.bShowTime);
    R.cfgIsMagnVisible = B32(V.bShowMagnification);
    R.cfgIsEnergyVisible = B32(V.bShowEnergyLoss);
    R.cfgIsMetricLineVisible = B32(V.bShowMetricLine);
    R.cfgIsCommentVisible = B32(V.bShowComment);
    R.cfgIsEmInfoLogoVisible = B32(V.bShowLogo);
    R.cfgEMInfoFontName = V.FontName;
    R.cfgEMInfoFontSize = V.FontSize;
    R.cfgEmLogoName = S.LogoName;
}

void CfgSetDefault(int32_t Index)
{
    tConfigProg *R = CfgGet(Index);
    if (!R)
        return;
    R->ConfigValid = -1;
    // Until something sets this flag, as CfgReadDocument does, CfgSaveAll refuses the record, so
    // plain defaults don't replace a file.
    R->ConfigReady = 0;
    R->NameConfig = LngTranslate(QStringLiteral("<$Config.$>")) + QString::number(Index + 1);
    R->nIconInd = 0;
    // The lists hold pointers to members, so one loop sets many fields of the same type. A new
    // visibility flag has to be added to one of the two lists, or it keeps its old value here.
    for (int32_t tConfigProg::*F :
         {&tConfigProg::fMagnifToolVisible, &tConfigProg::fScanToolVisible,
          &tConfigProg::fRunScanToolVisible, &tConfigProg::fExpToolVisible,
          &tConfigProg::fConfignToolVisible, &tConfigProg::fPreviewBtnToolVisible,
          &tConfigProg::fHistogToolVisible, &tConfigProg::fMinMaxHistToolVisible,
          &tConfigProg::fTimeLapseVisible, &tConfigProg::cfgShowPreviewInImgList})
        R->*F = -1;
    for (int32_t tConfigProg::*F :
         {&tConfigProg::fHighVoltageVisible, &tConfigProg::fTEMModeVisible,
          &tConfigProg::fRoiToolVisible, &tConfigProg::fAutoExpToolVisible,
          &tConfigProg::fCorrectnToolVisible, &tConfigProg::fAccumulnToolVisible,
          &tConfigProg::fFFTToolVisible, &tConfigProg::fNegToolVisible,
          &tConfigProg::fPercentToolVisible, &tConfigProg::fCalcToolVisible})
        R->*F = 0;
    // The overlay's logo name stays the record's own.
    const QString LogoName = R->cfgEmLogoName;
    CfgFromEmInfo(*R, EmInfoGetSettings());
    R->cfgEmLogoName = LogoName;
    R->cfgEmLogoStream = QByteArray();
    auto B32 = [](bool B) { return B ? -1 : 0; };
    R->cfgImgStatusMagnVis = B32(ImgStatusView.Magn);
    R->cfgImgStatusHVVis = B32(ImgStatusView.HighVoltage);
    R->cfgImgStatusEnLossVis = B32(ImgStatusView.EnergyLoss);
    R->cfgImgStatusToolInfoVis = B32(ImgStatusView.ToolInfo);
    for (Config_H::tWndHdr *H :
         {&R->SingleImgWndHdr, &R->SearchImgWndHdr, &R->ROIImgWndHdr, &R->DriftCorrImgWnd}) {
        H->x = -1;
        H->y = -1;
        H->zc = -8;
    }
    for (Config_H::tWndHdr &H : R->ImgWndHdrArr) {
        H.MagnVis = 0;
        H.MagnLeft = INT32_MAX;
        H.MagnTop = INT32_MAX;
        H.MagnWidth = -1;
        H.MagnHeight = -1;
    }
    // Points to the one SensorCooling object, which the record does not own. Records set up here
    // share it, so a change made through one is seen through the others.
    R->SensorHdr.CoolingParams = &SensorCooling;
}

// ---------------------------------------------------------------------------
// Files

QString CfgFileName(const QString &Folder, int32_t Index)
{
    // File numbers start at 1, so index 0 gives PctCfg_1.xml. Folder is joined as it stands and
    // must already end with a separator.
    return FormatFileNumber(Folder + QStringLiteral("PctCfg_%d.xml"), Index + 1);
}

namespace {

bool CfgIsNewer(const tConfigProg &R)
{
    // The version alone is not enough: CfgReadDocument clears ConfigValid when it turns a newer
    // file away, and CfgSetDefault sets it again without touching the version.
    return R.ConfigValid == 0 && R.CfgProgVersion > ProgVersionNum;
}

// The "Version" of a configuration file, read without touching the file; 0
// when it cannot be read.
uint32_t CfgFileVersion(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    QDomDocument Doc;
    if (!XmlSetContentChecked(Doc, F.readAll()))
        return 0;
    const QDomElement Root = Doc.documentElement();
    if (Root.tagName() != QLatin1String("Pictora"))
        return 0;
    bool Ok = false;
    const qulonglong V = Root.attribute(QStringLiteral("Version")).trimmed().toULongLong(&Ok);
    // Checks the range before narrowing, because 4294967297 would otherwise wrap to 1. Such a
    // number counts as unreadable and gives 0.
    return Ok && V <= UINT32_MAX ? uint32_t(V) : 0;
}

} // namespace

QString CfgDisplayName(int32_t Index)
{
    if (Index < 0 || size_t(Index) >= CfgNames.size())
        return {};
    const tConfigProg *R = CfgGet(Index);
    // The record of a newer file was not read, so the slot number is put in front of the listed
    // name: index 1 named "Test" shows as "Config.2 (Test)" before translation.
    if (R && CfgIsNewer(*R))
        return LngTranslateFmt(QStringLiteral("<$Config.$>%d (%s)"), {Index + 1, CfgNames[size_t(Index)]});
    return CfgNames[size_t(Index)];
}

// Produces the text that the check value is computed from. Window positions and the logo are left
// out, so changing them does not count as an edit, and SumVal is left out because a hash can't
// cover itself. Text that does not parse or has another root gives an empty string; a document
// without a Configuration node comes back unchanged.
QString CfgCalcSumVal(const QString &XmlText)
{
    TXMLConfig Doc;
    QDomDocument &D = Doc.XMLDoc();
    if (!XmlSetContentChecked(D, XmlText.toUtf8()) ||
        D.documentElement().tagName() != QLatin1String("Pictora"))
        return {};
    const QString Cfg = QStringLiteral("Pictora//Configuration");
    if (!Doc.IsRootExist(Cfg))
        return XmlText;
    for (const char *Part : {"ImgWndHdrArr", "SumVal", "TEM//Logo"}) {
        const QString P = Cfg + QStringLiteral("//") + QLatin1String(Part);
        if (Doc.IsRootExist(P))
            Doc.DeleteNode(P);
    }
    return Doc.ToString();
}

TCfgLoad CfgReadDocument(const TXMLConfig &Doc, int32_t Index)
{
    tConfigProg *R = CfgGet(Index);
    if (!R || size_t(Index) >= CfgNames.size() || !Doc.IsRootExist(QStringLiteral("Pictora")))
        return TCfgLoad::Damaged;
    uint32_t Version = 0;
    Doc.GetData(QStringLiteral("Pictora"), QString(), QStringLiteral("Version"), Version, 0u);
    R->CfgProgVersion = Version;
    // A newer file stops here, before its keys are read. The record keeps its other values and
    // takes its name from the list, and the cleared ConfigValid makes CfgIsNewer true.
    if (Version > ProgVersionNum) {
        R->ConfigValid = 0;
        R->NameConfig = CfgNames[size_t(Index)];
        return TCfgLoad::Newer;
    }
    R->ConfigReady = -1;
    CfgReadKeys(Doc, *R);
    CfgNames[size_t(Index)] = R->NameConfig;
    // Both are emptied so that an older file without a check value leaves two equal strings and
    // not leftovers of an earlier load.
    R->stCalcHash.clear();
    R->stStoredHash.clear();
    // A present check value is always compared: lowering the version must
    // not hide an edit.
    const QString SumPath = QStringLiteral("Pictora//Configuration//SumVal");
    if (Version >= CfgSumValVersion || Doc.IsRootExist(SumPath)) {
        // A difference does not reject the file here; the two values are just kept side by side.
        // If a file of a version that should carry SumVal lacks it, the stored value is empty
        // while the computed one is not, so removing the node shows too.
        Doc.GetData(SumPath, QString(), QString(), R->stStoredHash, QString());
        CfgSha1Hex(CfgCalcSumVal(Doc.ToString()), R->stCalcHash);
    }
    R->ConfigValid = -1;
    return TCfgLoad::Read;
}

bool CfgLoadAll(const QString &Folder, std::vector<TCfgLoad> *PerSlot)
{
    // Takes the smallest of the three sizes so that neither vector is indexed past its end. The
    // result is true when at least one of these slots is ready, even if others failed.
    const int32_t Count = std::min<int32_t>(CfgCount, int32_t(std::min(CfgArr.size(), CfgNames.size())));
    if (PerSlot)
        PerSlot->assign(size_t(std::max(Count, 0)), TCfgLoad::Unnamed);
    QStringList Damaged;
    for (int32_t i = 0; i < Count; ++i) {
        TCfgLoad Result = TCfgLoad::Unnamed;
        const QString Name = CfgFileName(Folder, i);
        if (CfgNames[size_t(i)].isEmpty()) {
            Result = TCfgLoad::Unnamed;
        } else if (!QFileInfo::exists(Name)) {
            Result = TCfgLoad::Missing;
        } else {
            // A fresh document per file: nothing of one file shows in the next.
            TXMLConfig Doc;
            const bool Loaded = Doc.LoadConfig(Name);
            const bool HasRoot = Doc.IsRootExist(QStringLiteral("Pictora"));
            if (!Loaded) {
                // A failed load may have moved the bad file aside. If the original name is gone,
                // the message gives the name under which the damaged file is kept.
                const QString Kept = QFileInfo::exists(Name) ? Name : XMLConfigDamagedName(Name);
                // Put the good backup back, so the next start reads it too.
                if (HasRoot && !QFileInfo::exists(Name))
                    QFile::copy(XMLConfigBackupName(Name), Name);
                // A root present after a failed load means that the document was filled from the
                // backup, and the record is then read from it below like a normal file.
                Result = HasRoot ? TCfgLoad::FromBackup : TCfgLoad::Damaged;
                Damaged += LngTranslateFmt(
                    QStringLiteral("<$Configuration \"%s\": file \"%s\" can not be read; it is kept as \"%s\".$>"),
                    {CfgNames[size_t(i)], QFileInfo(Name).fileName(), QFileInfo(Kept).fileName()});
                Damaged += HasRoot ? LngTranslate(QStringLiteral("<$Its backup copy was loaded.$>"))
                                   : LngTranslate(QStringLiteral("<$It keeps its default settings.$>"));
            } else if (!HasRoot) {
                Result = TCfgLoad::Damaged;
                Damaged += LngTranslateFmt(
                    QStringLiteral("<$Configuration \"%s\": file \"%s\" is not a configuration file.$>"),
                    {CfgNames[size_t(i)], QFileInfo(Name).fileName()});
            } else {
                Result = TCfgLoad::Read;
            }
            // Just the Newer outcome replaces Result, so a slot restored from its backup is still
            // reported as FromBackup after a successful read.
            if (HasRoot && CfgReadDocument(Doc, i) == TCfgLoad::Newer)
                Result = TCfgLoad::Newer;
        }
        if (PerSlot)
            (*PerSlot)[size_t(i)] = Result;
    }
    // Problems are collected over the whole loop and shown in one message, not one per file.
    if (!Damaged.isEmpty())
        MsgWarning(Damaged);
    int32_t Ready = 0;
    for (int32_t i = 0; i < Count; ++i)
        Ready += CfgArr[size_t(i)].ConfigReady != 0 ? 1 : 0;
    return Ready > 0;
}

// Despite the plural name, this writes the active configuration alone, and only if it is ready.
void CfgSaveAll(const QString &Folder)
{
    const tConfigProg *R = CfgActive();
    if (!R || R->ConfigReady == 0)
        return;
    const QString Name = CfgFileName(Folder, CfgActInd);
    // A newer program's file holds settings this one cannot read back.
    if (CfgIsNewer(*R) || (QFileInfo::exists(Name) && CfgFileVersion(Name) > ProgVersionNum)) {
        // The insert succeeds just the first time for a slot, so the user is told once, while the
        // return below refuses the save each time.
        if (g_cfgNewerWarned.insert(CfgActInd).second)
            MsgWarning({LngTranslateFmt(QStringLiteral("<$Configuration \"%s\" was not saved!$>"),
                                        {CfgNames.size() > size_t(CfgActInd) ? CfgNames[size_t(CfgActInd)]
                                                                             : R->NameConfig}),
                        LngTranslate(QStringLiteral("<$Its file was written by a newer version of Pictora.$>"))});
        return;
    }
    TXMLConfig Doc;
    Doc.NewConfig(QStringLiteral("Pictora"));
    Doc.PutData(QStringLiteral("Pictora"), QString(), QStringLiteral("Version"), int64_t(ProgVersionNum), true);
    CfgWriteKeys(Doc, *R);
    Doc.SetMakeBackUp(true);
    QString Hex;
    // Computed after the keys are written and before SumVal is added. Loading strips SumVal again
    // and so gets the same text; a key put in after this point would make the next load see a
    // difference. If no hash can be made, the file is saved without one.
    const QString Text = CfgCalcSumVal(Doc.ToString());
    if (!Text.isEmpty() && CfgSha1Hex(Text, Hex))
        Doc.PutData(QStringLiteral("Pictora//Configuration//SumVal"), QString(), QString(), Hex, true);
    Doc.SaveConfig(Name);
}

// ---------------------------------------------------------------------------
// Correction switches

void CfgCorrStore()
{
    const tConfigProg *R = CfgActive();
    // During start, or while the active configuration is invalid, the values stored earlier are
    // left as they are.
    if (ProgIsStarting || !R || R->ConfigValid == 0)
        return;
    if (!g_cfgCorrValues)
        g_cfgCorrValues = std::make_unique<TStorageVal>();
    else
        g_cfgCorrValues->Clear();
    for (size_t i = 0; i < CfgCameraList.size(); ++i) {
        // The key is the camera's position in the list: the first camera uses Bkg0 and Ffc0. The
        // order of CfgCameraList must therefore not change between storing and restoring, or the
        // switches would go to another camera.
        g_cfgCorrValues->Add(CfgCameraList[i].SubtractBkg, Format(QStringLiteral("Bkg%d"), int32_t(i)));
        g_cfgCorrValues->Add(CfgCameraList[i].FlatFieldCorr, Format(QStringLiteral("Ffc%d"), int32_t(i)));
    }
}

void CfgCorrRestore()
{
    if (!g_cfgCorrValues)
        return;
    for (size_t i = 0; i < CfgCameraList.size(); ++i) {
        g_cfgCorrValues->Get(CfgCameraList[i].SubtractBkg, Format(QStringLiteral("Bkg%d"), int32_t(i)));
        g_cfgCorrValues->Get(CfgCameraList[i].FlatFieldCorr, Format(QStringLiteral("Ffc%d"), int32_t(i)));
    }
}

void ConfigUInit()
{
    // Also forgets which slots were warned about, so a refused save is reported again afterwards.
    CfgIsApplying = false;
    CfgCameraList.clear();
    g_cfgCorrValues.reset();
    g_cfgNewerWarned.clear();
}

void ConfigUDone()
{
    ConfigUInit();
    // Cleared here and not in ConfigUInit, so a hook installed before the init call survives it.
    CfgStoreFilesHook = nullptr;
}
