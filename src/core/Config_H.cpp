/*
 * Holds the program-wide list of configurations and the main folder paths, with bounds-checked
 * access to them. Lookups return pointers into the stored records, or null for a bad index, so
 * callers edit a configuration in place. The folder builders only compose and return strings; they
 * neither set the Prog folder variables nor touch the disk. ConfigInit and ConfigDone both bring
 * this shared state back to the same empty start.
 */
#include "core/Config_H.h"

#include "core/ImgTool_H.h"
#include "core/Scan_H.h"

#include <algorithm>

// The per-tool and per-scan-mode tables of a configuration mirror the
// program-wide ones they are captured from and applied to.
static_assert(CfgToolBtnCount == ToolTypeCount);
static_assert(CfgScanModeCount == ScanModeCount);
static_assert(sizeof(tScanPrm::Reserv) == 1884);

std::vector<tConfigProg> CfgArr;
std::vector<QString> CfgNames;
int32_t CfgCount = 0;
int32_t CfgActInd = 0;
QPointer<QObject> CfgComboBox;

QString ProgSettingsFolder;
QString ProgSettingsRoot;
QString ProgDataFolder;
QString ProgDocFolder;
int32_t ProgIsScanning = 0;

QString CfgFolderJoin(const QString &Folder, const QString &Sub)
{
    if (Folder.isEmpty())
        return {};
    QString Result = Folder;
    if (!Result.endsWith(u'/'))
        Result += u'/';
    // Leading separators of Sub are dropped so that the join does not double them: "/a" and
    // "/Logs" give "/a/Logs/". A Sub of nothing but slashes gives just the folder.
    qsizetype Start = 0;
    while (Start < Sub.size() && Sub[Start] == u'/')
        ++Start;
    const QString Tail = Sub.mid(Start);
    if (!Tail.isEmpty()) {
        Result += Tail;
        if (!Result.endsWith(u'/'))
            Result += u'/';
    }
    return Result;
}

QString CfgMakeSettingsFolder(const QString &SettingsRoot)
{
    return CfgFolderJoin(SettingsRoot, QString::fromLatin1(CfgSettingsSubFolder));
}

QString CfgMakeDataFolder(const QString &CommonAppDataFolder)
{
    return CfgFolderJoin(CommonAppDataFolder, QString::fromLatin1(CfgDataSubFolder));
}

QString CfgMakeDocFolder(const QString &DocumentsFolder)
{
    return CfgFolderJoin(DocumentsFolder, QString::fromLatin1(CfgDocSubFolder));
}

tConfigProg *CfgGet(int32_t Index)
{
    // CfgCount is kept separately from the vector, so both are checked in case they differ. The
    // pointer returned is valid only until CfgArr is resized or reset.
    if (Index < 0 || Index >= CfgCount || static_cast<size_t>(Index) >= CfgArr.size())
        return nullptr;
    return &CfgArr[static_cast<size_t>(Index)];
}

tConfigProg *CfgActive()
{
    return CfgGet(CfgActInd);
}

Config_H::tWndHdr *CfgImgWndHdr(tConfigProg &Cfg, int32_t Index)
{
    if (Index < 0 || Index >= CfgImgWndCount)
        return nullptr;
    return &Cfg.ImgWndHdrArr[static_cast<size_t>(Index)];
}

const Config_H::tWndHdr *CfgImgWndHdr(const tConfigProg &Cfg, int32_t Index)
{
    // The cast selects the non-const overload; without it this function would call itself forever.
    // Nothing is written, and the result becomes const again on return.
    return CfgImgWndHdr(const_cast<tConfigProg &>(Cfg), Index);
}

bool CfgGetImgSize(const tConfigProg &Cfg, int32_t Index, int32_t &W, int32_t &H)
{
    if (Index < 0 || Index >= CfgImgSizeCount)
        return false;
    const tSizeWH &Size = Cfg.cfg_ImgSizeArr[static_cast<size_t>(Index)];
    W = Size.W;
    H = Size.H;
    return true;
}

bool CfgSetImgSize(tConfigProg &Cfg, int32_t Index, int32_t W, int32_t H)
{
    if (Index < 0 || Index >= CfgImgSizeCount)
        return false;
    Cfg.cfg_ImgSizeArr[static_cast<size_t>(Index)] = tSizeWH{W, H};
    return true;
}

int32_t CfgStoredImgSizes(int32_t Count)
{
    // A count of 300 gives 256 and a negative one gives 0, so the result can serve directly as a
    // loop limit over the table.
    return std::clamp(Count, 0, CfgImgSizeCount);
}

int32_t CfgStoredImgWnds(int32_t Count)
{
    return std::clamp(Count, 0, CfgImgWndCount);
}

static void ConfigReset()
{
    // Swapping with an empty temporary also releases the memory, which clear() would keep as spare
    // capacity.
    std::vector<tConfigProg>().swap(CfgArr);
    std::vector<QString>().swap(CfgNames);
    CfgCount = 0;
    CfgActInd = 0;
    // Only the reference is dropped; the selector object itself is not deleted.
    CfgComboBox.clear();
    ProgSettingsFolder.clear();
    ProgSettingsRoot.clear();
    ProgDataFolder.clear();
    ProgDocFolder.clear();
    ProgIsScanning = 0;
}

void ConfigInit()
{
    ConfigReset();
}

void ConfigDone()
{
    ConfigReset();
}
