#pragma once
// The graph buffer: the program-wide spectra data buffer that keeps the
// spectra the user collects (one package, every spectrum with its own X).
// Free procedures on the main thread; the window reaches in through hooks.
#include "core/Colors_L.h"

#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QImage;
class QPainter;

// Creates the buffer once; its handle, -1 before.
void SpcBuffInit();
int32_t SpcBuffGetHandle();
int32_t SpcBuffGetActivePkg();
// The active spectrum of the active package, -1 none.
int32_t SpcBuffGetActiveSpc();
// Called after the buffer's spectra changed (the graph buffer window
// refreshes its list and graph); empty until the window sets it.
extern std::function<void()> SpcBuffChangedHook;

// A new spectrum of the points of X (Y holds at least as many values; the
// first of them are taken) in the active package of Buffer (-1: the graph
// buffer), with name, comment and units; it becomes the active spectrum.
// False, and nothing added, for an empty X, a shorter Y or an invalid buffer.
bool SpcBuffAddCurve(int32_t Buffer, int32_t Package, const std::vector<double> &X, const std::vector<double> &Y,
                     const QString &Name, const QString &Comment, const QString &UnitX, const QString &UnitY);

// What the graph buffer window does for the logic; each empty until the
// window sets it. RebuildList: the list holds Count empty items; SetItemIndex
// makes one current; ShowWindow brings the window up when spectra arrive.
struct TSpcBuffWndHooks {
    std::function<void(int32_t Count)> RebuildList;
    std::function<void(int32_t Index)> SetItemIndex;
    std::function<void()> RepaintList;
    std::function<void()> DrawPreview;
    std::function<void()> ShowWindow;
};
extern TSpcBuffWndHooks SpcBuffWndHooks;

// Where the check box sits inside a list item (left 32, top 3, the glyph's size).
QRect SpcBuffCheckRect();
void SpcBuffSetGlyphSize(int32_t Width, int32_t Height);

// Access.
int32_t SpcBuffGetSpcCount(int32_t hBuff, int32_t nPkg);
// True when the spectrum has both its X and its values array.
bool SpcBuffIsSpcValid(int32_t hBuff, int32_t nPkg, int32_t nSpc);
bool SpcBuffIsSpcSelected(int32_t hBuff, int32_t nPkg, int32_t nSpc);
bool SpcBuffIsSpcLocked(int32_t hBuff, int32_t nPkg, int32_t nSpc);
bool SpcBuffIsSpcChecked(int32_t hBuff, int32_t nPkg, int32_t nSpc);
int32_t SpcBuffCountSelected(int32_t hBuff, int32_t nPkg);
// The lowest selected index; -1 when none, or when the only spectrum lacks an array.
int32_t SpcBuffFindSelected(int32_t hBuff, int32_t nPkg);

// Life and display.
void SpcBuffSetActiveSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc);
void SpcBuffRebuildList();
void SpcBuffRefresh();
void SpcBuffUpdateGraphs(bool FitX, bool FitY, bool UpdateCursor);
void SpcBuffShowViewer();

// Flags.
void SpcBuffSetSelected(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Sel);
void SpcBuffSetSelectedAll(int32_t hBuff, int32_t nPkg, bool Sel);
void SpcBuffInvertSelection(int32_t hBuff, int32_t nPkg);
void SpcBuffToggleSelected(int32_t hBuff, int32_t nPkg, int32_t nSpc);
// Shift: ssShift bit; Ctrl: ssCtrl bit (core/ImgTool_H.h).
void SpcBuffSelectByClick(int32_t nPrev, int32_t nCur, uint32_t Shift);
void SpcBuffSetChecked(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Check, bool Refresh);
void SpcBuffSetCheckedAll(int32_t hBuff, int32_t nPkg, bool Check);
void SpcBuffSetCheckedSelected(int32_t hBuff, int32_t nPkg, bool Check);
void SpcBuffToggleCheckedSelected(int32_t hBuff, int32_t nPkg);
void SpcBuffSetLocked(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Lock);
void SpcBuffSetLockedAll(int32_t hBuff, int32_t nPkg, bool Lock);
void SpcBuffSetLockedSelected(int32_t hBuff, int32_t nPkg, bool Lock);
void SpcBuffToggleLockedSelected(int32_t hBuff, int32_t nPkg);

// Changes. Locked spectra are never deleted, renamed or recoloured.
void SpcBuffDeleteSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Refresh);
void SpcBuffDelete(int32_t hBuff, int32_t nPkg);
void SpcBuffDeleteSelected(int32_t hBuff, int32_t nPkg);
// Every unlocked spectrum.
void SpcBuffDeleteAll(int32_t hBuff, int32_t nPkg);
// The new name keeps the old one's extension; an empty name changes nothing.
void SpcBuffRenameSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc, const QString &Name);
void SpcBuffSetSpcColor(int32_t hBuff, int32_t nPkg, int32_t nSpc, TColor Color);
// The colour of a spectrum just filled at index nSpc: the one after spectrum
// nSpc - 1's in the active graph palette (the first after the last, and for a
// foreign colour); the first colour for nSpc <= 0.
int32_t SpcBuffNextColor(int32_t hBuff, int32_t nPkg, int32_t nSpc);
// A name's extension from its last "." on (empty without one), and the name
// without it.
QString SpcBuffNameExt(const QString &Name);
QString SpcBuffNameBase(const QString &Name);

// Drag text naming spectra of a buffer: "SPC;1;h;p;i" or "SPC;n;h;p;i1;...;in;".
QString SpcBuffMakeDragText(int32_t hBuff, int32_t nPkg, const std::vector<int32_t> &Indexes);
// False for any other text, a count below 1 or one the fields cannot hold.
bool SpcBuffParseDragText(const QString &Text, int32_t &nCount, int32_t &hBuff, int32_t &nPkg,
                          std::vector<int32_t> &Indexes);

// Draws the values of array hArr with the painter's pen over its device's
// whole size, scaled to the values' range; values that are not finite are
// left out.
void SpcBuffDrawCurve(int32_t hArr, QPainter &Canvas);

// Value accessors on the active package (single precision); as the buffer's
// own, the setters and GetY need the caller's session on the array.
double SpcBuffGetX(int32_t nSpc, int32_t i);
bool SpcBuffPutX(int32_t nSpc, int32_t i, double x);
double SpcBuffGetY(int32_t nSpc, int32_t i);
bool SpcBuffPutY(int32_t nSpc, int32_t i, double y);

// ---- opening and saving by the format table (results -1 success, 0 failure) ----
// Reads FileName, or every file chosen in the open dialog when it is empty,
// into package nPkg (nSpc -1 appends each file). The outcome of the last
// file whose extension a reader takes; other files are skipped. A file that
// its reader refuses is shown as "Can not open spectra" with the reader's
// reason.
bool SpcBuffOpenFile(int32_t hBuff, int32_t nPkg, int32_t nSpc, const QString &FileName);
// Saves spectrum iSpc of package iPkg (iSpc -1: all of the package; iPkg -1:
// every package with the first package's spectrum list) into FileName by its
// extension, asking in the save dialog when it is empty. A format of one
// spectrum per file refuses more than one; a failed write is shown as "Can
// not save spectra".
int32_t SpcBuffSaveFile(int32_t hBuff, int32_t iPkg, int32_t iSpc, const QString &FileName);
// The listed spectra of package iPkg in one file (asked when FileName is empty).
int32_t SpcBuffSaveGroup(int32_t hBuff, int32_t iPkg, const std::vector<int32_t> &Spectra, const QString &FileName);
// Each listed spectrum in a file of its own: the first in FileName (asked
// when empty), the next ones beside it numbered as the readers number the
// spectra of one file (a.spt, a_1.spt, a_2.spt ...). -1 when all were written.
int32_t SpcBuffSaveSeries(int32_t hBuff, int32_t iPkg, const std::vector<int32_t> &Spectra, const QString &FileName);
// The selected spectra of the graph buffer's active package in ascending
// order; the active one alone when none is selected.
std::vector<int32_t> SpcBuffSelectedOrActive();
// Formats offered in the open dialog that nothing reads: always 0.
int32_t SpcBuffReadEls(int32_t hBuff, int32_t iPkg, int32_t &iSpc, const QString &FileName);
int32_t SpcBuffReadMsa(int32_t hBuff, int32_t iPkg, int32_t &iSpc, const QString &FileName);
// Draws spectrum iSpc of a spectrum file into Bitmap (sized Width x Height);
// a file asked for again is not read again. 0 when the file cannot be read
// or has no such spectrum.
int32_t SpcFileThumbnail(const QString &FileName, QImage &Bitmap, int32_t Width, int32_t Height, int32_t iSpc);
// The thumbnail's buffer and the file it holds, freed.
void SpcFileThumbnailDone();

// The file dialogs of the flows above (the view side). The open dialog
// returns the chosen files, the save dialog the chosen name; empty when
// cancelled or when the program has no dialog. The filter indexes last
// chosen are kept for the next showing.
QStringList SpcFileDlgAskOpen();
QString SpcFileDlgAskSave(bool Several, const QString &Proposed);
extern int32_t SpcOpenFilterIndex;
extern int32_t SpcSaveFilterIndex;
// The dialogs' selection handler: the text pane shows a text file or the
// header of an SPC file. Always true.
bool SpcFileDlgSelectPreview(const QString &FileName);

// The graph buffer window (its form file): the creator registered with the
// window registry, and the window freed at the end.
void SpcBuffWndInit();
void SpcBuffWndDone();
// Shows or hides the window when it exists; the program-wide switch that a
// configuration stores follows the window's visibility either way.
void SpcBuffWndSetVisible(bool Visible);
// Where that switch is kept (the Buffers window's settings); empty until the
// program block installs it.
extern void (*SpcBuffWndVisibleHook)(bool Visible);
// The Window menu's way to the window: made when needed, restored when
// minimised, shown on top and active.
void SpcBuffWndBringUp();

// ---- spectrum files (results -1 success, 0 failure) ----
// A text file's spectrum ("NumberPoints" and the other keys among the first
// 20 lines, X Y number lines) into spectrum iSpc of package iPkg (-1 appends;
// the index is written back). Refused when the count is no whole number or
// more than the file has lines.
int32_t SpcBuffReadTxt(int32_t hBuff, int32_t iPkg, int32_t &iSpc, const QString &FileName);
// Why the last reader refused its file (translated), empty when it gave no
// reason; SpcBuffOpenFile clears it before each read and shows it.
extern QString SpcBuffReadRefusal;
// Spectrum iSpc as a text file: key lines, then "X  Y" lines of the shortest
// texts that give back each single. The file is replaced only when whole.
int32_t SpcBuffWriteTxt(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t iSpc);
// Spectrum iSpc as an EMSA/MAS spectral data file (points, exponent texts).
int32_t SpcBuffWriteMsa(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t iSpc);
// Spectrum iSpc as an SPC file of evenly spaced points (512-byte header, 32-byte
// subheader, the Y values as singles). Refused without points or X.
int32_t SpcBuffWriteGrams(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t iSpc);

// Spectra as column pairs of a workbook's first sheet: the listed spectra of
// packages FirstPkg .. EndPkg - 1 on a new sheet (before the active one of
// an existing workbook, which is refused when it holds formulas, charts,
// drawings or macros that writing it anew would lose).
int32_t SpcBuffWriteXls(const QString &FileName, int32_t hBuff, int32_t FirstPkg, int32_t EndPkg,
                        std::span<const int32_t> Spectra);
// One spectrum per column pair of the first sheet, appended to package iPkg
// and named after the file (name, name_1 ...); every pair is checked before
// any is added. Refusals are shown.
int32_t SpcBuffReadXls(int32_t hBuff, int32_t iPkg, int32_t &iSpc, const QString &FileName);

void SpcBuffDone();
