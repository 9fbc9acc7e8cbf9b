#pragma once
// The configuration unit: defaults of a configuration record, its file
// "PctCfg_N.xml" with the check value, capturing the working state into the
// active record and making a record the working state.
#include "core/Config_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QObject;
class QWidget;
class TXMLConfig;

// Files written from this version on carry a check value.
inline constexpr uint32_t CfgSumValVersion = 1020050064;

// Ranges a configuration file must keep to; a value outside keeps the
// reader's default.
inline constexpr int32_t CfgLbuffImgMax = 1000;   // images of the main buffer
inline constexpr int32_t CfgImgSideMax = 65535;   // stored image width or height
inline constexpr int32_t CfgMetricUnitMax = 4;    // 0 pixels .. 4 Angstrom
inline constexpr int32_t CfgHistoryMax = 10000;   // tool undo steps

// True while CfgApply runs.
extern bool CfgIsApplying;

// Gives CfgArr[Index] its defaults; nothing outside 0..CfgCount-1.
void CfgSetDefault(int32_t Index);

// Folder + "PctCfg_<Index + 1>.xml"; the folder is taken as it is.
QString CfgFileName(const QString &Folder, int32_t Index);
// The name the configuration list shows for slot Index: its list name, or,
// for a file of a newer program that was not read, "Config.<n> (<name>)".
// The list name itself stays as the user gave it.
QString CfgDisplayName(int32_t Index);

// Every key of a configuration file below "Pictora/Configuration": the
// reader keeps each field whose key is missing, unreadable or out of range at
// the reader's default; the writer writes them all in document order.
void CfgReadKeys(const TXMLConfig &Doc, tConfigProg &Rec);
void CfgWriteKeys(TXMLConfig &Doc, const tConfigProg &Rec);

// The XML text over which the check value is computed: XmlText without the
// image-window headers, the check value and the overlay logo. Empty when the
// text has no "Pictora" root.
QString CfgCalcSumVal(const QString &XmlText);

// What reading one slot met.
enum class TCfgLoad {
    Unnamed,     // no name in the list: not looked for
    Missing,     // no file
    Read,        // read
    FromBackup,  // the file was damaged; its backup was read and put back
    Damaged,     // the file was damaged and there was no good backup
    Newer,       // written by a newer program; not read
};
// Reads a loaded configuration document into slot Index (its record and
// list name): Read, Newer (only the version and name taken) or Damaged (no
// such slot or no "Pictora" root).
TCfgLoad CfgReadDocument(const TXMLConfig &Doc, int32_t Index);
// Reads the file of every named configuration from Folder. One warning names
// every damaged file. True when at least one record is ready afterwards.
// PerSlot, when given, receives one result per slot.
bool CfgLoadAll(const QString &Folder, std::vector<TCfgLoad> *PerSlot = nullptr);
// Writes the active configuration's file into Folder when its record is
// ready. A file written by a newer program is never overwritten: the user is
// told once per run and slot. Raises the document's save error.
void CfgSaveAll(const QString &Folder);

// Captures the working state into the active record; with Write then writes
// every settings file through CfgStoreFilesHook.
void CfgStoreActive(bool Write, bool AsDefault);
// Writes all settings files (the main window's); empty until it is set.
extern std::function<void(bool AsDefault)> CfgStoreFilesHook;

// A window header from a form: position, size, tag (an image window's image
// index), scroll positions, visibility and state (0 normal, 1 minimised,
// 2 maximised), with Name and ZoomCode. Nothing without a form; the other
// fields keep their values.
void WndHdrFromForm(QWidget *Form, const QByteArray &Name, Config_H::tWndHdr &Hdr, int32_t ZoomCode);
// The header onto a form (not its visibility), when there is a form and the
// header has a size.
void WndHdrToForm(QWidget *Form, const Config_H::tWndHdr &Hdr);

// Makes CfgArr[Index] (the active record) the working state.
void CfgApply(int32_t Index);
// Rebuilds the windows of the current buffer from the active record.
void CfgRestoreImgWnds();

// The per-camera correction switches across a change of configuration.
void CfgCorrStore();
void CfgCorrRestore();
// The attached cameras; none in this program.
struct TCfgCamera {
    bool SubtractBkg = false;
    bool FlatFieldCorr = false;
};
extern std::vector<TCfgCamera> CfgCameraList;

// ---- the configuration list ----
// CfgSetDefault on every slot with -1, else on slot Index.
void CfgInitAll(int32_t Index);
// The default name ("<$Config.$>" translated + slot number) for every entry
// of CfgNames with -1, else for entry Index.
void CfgSetDefaultName(int32_t Index);
// Releases what records own outside themselves (names, file names, logo);
// every slot with -1.
void CfgClearRecord(int32_t Index);
void CfgClear(int32_t Index);
// Sets the number of slots without applying anything: new slots get their
// defaults and default names, CfgActInd is clamped. True when the active
// index changed, so that the caller applies the active configuration again.
bool CfgResize(int32_t Count);
// CfgResize, then applies the active configuration when its index changed.
void CfgSetCount(int32_t Count);
// Defines one more configuration: the first undefined slot comes back under
// its default name with the record it kept, else a new slot is appended.
// Returns the slot; the caller refills the box.
int32_t CfgAddNew();
// Undefines the slot (its name is emptied; record, count and active index
// stay). Never the last slot left.
void CfgDelete(int32_t Index);
// Makes the slot the active one (after keeping the outgoing correction
// switches) and selects it in the box; nothing is applied.
void CfgSelect(int32_t Index);
// Refills the box with the defined names and selects the active one.
void CfgFillBox();
// Lets the main window fill its selector: Items in order; empty until set.
extern std::function<void(QObject *Box, const QStringList &Items)> CfgBoxItemsHook;
QString CfgGetName(int32_t Index);
// CfgApply on the active slot under the busy cursor.
void CfgReapplyActive();
// Box position <-> slot index; -1 where there is none.
int32_t CfgBoxToIndex(int32_t Pos);
int32_t CfgIndexToBox(int32_t Index);
int32_t CfgCountReady();
int32_t CfgCountDefined();
int32_t CfgPrevDefined(int32_t Index);
int32_t CfgNextDefined(int32_t Index);

// Module start and end.
void ConfigUInit();
void ConfigUDone();
