/*
 * Keeps the one program-wide spectra buffer and the index of its active spectrum, and carries out
 * the user's operations on it: adding, selecting, checking, locking, deleting, renaming, colouring
 * and dragging. The data lives behind the SpcDataBuff functions, addressed by buffer handle,
 * package and spectrum index. An operation typically changes the data first, then repaints the
 * list through SpcBuffWndHooks and, where curves are affected, rebuilds the viewer. SpcBuffRefresh
 * does both after spectra are added or removed, and SpcBuffSetActiveSpc keeps the stored index,
 * the data buffer and the list in step. SpcBuffInit has to run before the graph buffer is used,
 * and SpcBuffDone releases it.
 */
#include "graphs/SpcBuff_U.h"

#include "core/Array_L.h"
#include "core/ImgTool_H.h"
#include "graphs/BuffSpectraViewer_U.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "platform/CodePage.h"

#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <QtGui/QPaintDevice>
#include <QtGui/QPolygon>

#include <cmath>

// Fired at the end of a successful SpcBuffAddCurve, whichever buffer was filled, not just for the
// graph buffer.
std::function<void()> SpcBuffChangedHook;
TSpcBuffWndHooks SpcBuffWndHooks;

namespace {
// -1 until SpcBuffInit and again after SpcBuffDone.
int32_t g_spcBuff = -1;
// Index within the graph buffer's active package, -1 for none. SpcBuffSetActiveSpc writes it
// together with the data buffer's own active index; change it there so that the two do not drift
// apart.
int32_t g_spcBuffActive = -1;
QSize g_spcGlyph(16, 16);

// Writes Values into a spectrum's array of Kind.
bool PutValues(int32_t H, int32_t Pkg, int32_t Spc, int32_t Kind, const std::vector<double> &Values)
{
    const int32_t A = SpcDataBuffGetArr(H, Pkg, Spc, Kind);
    if (A < 0)
        return false;
    // The elements are written inside one write session, closed before returning. The loop stops
    // at the first failed write, which leaves the array partly filled, so the caller has to
    // discard the spectrum on false.
    TArrSession Session(A, ArrSessionWrite);
    if (!Session.Opened())
        return false;
    bool Ok = true;
    for (size_t i = 0; i < Values.size() && Ok; ++i)
        Ok = ArrPutDouble(A, int32_t(i), Values[i]);
    Session.Close();
    return Ok;
}

void RepaintList()
{
    if (SpcBuffWndHooks.RepaintList)
        SpcBuffWndHooks.RepaintList();
}

void ViewerRebuild(bool FitX, bool FitY, bool UpdateCursor)
{
    // Without a valid viewer there is nothing to redraw, so data operations may call this whether
    // or not the viewer exists.
    const int32_t h = SpcBuffViewerGetHandle();
    if (!GraphViewerIsValid(h))
        return;
    GraphViewerUpdateGraphs(h);
    GraphViewerUpdateGraphsView(h, FitX, FitY, UpdateCursor);
}

bool SpcExists(int32_t hBuff, int32_t nPkg, int32_t nSpc) { return SpcDataBuffIsValidSpc(hBuff, nPkg, nSpc); }

// Whole decimal numbers of at most int32_t, as the drag text writes them.
bool ParseInt(const QString &Field, int32_t &Value)
{
    // Value is left untouched on failure. " 7 " gives 7, while an empty field, "1.5" and
    // "3000000000" (beyond int32_t) are refused.
    bool Ok = false;
    const int32_t V = Field.trimmed().toInt(&Ok, 10);
    if (Ok)
        Value = V;
    return Ok;
}
} // namespace

void SpcBuffInit()
{
    // Repeated calls keep the existing buffer and its spectra; after SpcBuffDone a call makes a
    // new one.
    if (SpcDataBuffIsValid(g_spcBuff))
        return;
    g_spcBuff = SpcDataBuffCreate(1, 0, 0, BDT_FLOAT64);
    SpcDataBuffSetClbrMode(g_spcBuff, SDB_CM_MULTI);
    g_spcBuffActive = -1;
}

int32_t SpcBuffGetHandle() { return g_spcBuff; }
int32_t SpcBuffGetActivePkg() { return SpcDataBuffGetActivePkg(g_spcBuff); }
int32_t SpcBuffGetActiveSpc() { return g_spcBuffActive; }

QRect SpcBuffCheckRect() { return QRect(32, 3, g_spcGlyph.width(), g_spcGlyph.height()); }
void SpcBuffSetGlyphSize(int32_t Width, int32_t Height) { g_spcGlyph = QSize(Width, Height); }

bool SpcBuffAddCurve(int32_t Buffer, int32_t Package, const std::vector<double> &X, const std::vector<double> &Y,
                     const QString &Name, const QString &Comment, const QString &UnitX, const QString &UnitY)
{
    // Every point needs its value.
    if (X.empty() || Y.size() < X.size() || X.size() > size_t(INT32_MAX))
        return false;
    // Asking for the graph buffer creates it on demand, so callers need not have called
    // SpcBuffInit.
    if (Buffer == -1) {
        SpcBuffInit();
        Buffer = g_spcBuff;
    }
    if (!SpcDataBuffIsValid(Buffer))
        return false;
    // A package that does not exist in Buffer falls back to that buffer's active one.
    const int32_t Pkg = SpcDataBuffIsValidPkg(Buffer, Package) ? Package : SpcDataBuffGetActivePkg(Buffer);
    int32_t Spc = -1;
    if (!SpcDataBuffAllocSpc(Buffer, Pkg, Spc, int32_t(X.size())))
        return false;
    // Surplus Y values are dropped: with 3 points in X and 5 values in Y, the first 3 are stored.
    const std::vector<double> Values(Y.begin(), Y.begin() + ptrdiff_t(X.size()));
    // A spectrum with one array missing or half written must not stay behind, so it is deleted
    // again and false means that nothing was added.
    if (!PutValues(Buffer, Pkg, Spc, SDB_KIND_Y, Values) || !PutValues(Buffer, Pkg, Spc, SDB_KIND_X, X)) {
        SpcDataBuffDeleteSpc(Buffer, Pkg, Spc);
        return false;
    }
    // The header is read before it is changed, so that the fields not set below keep what the
    // buffer gave them.
    TSpcHdr Hdr;
    SpcDataBuffGetSpcHdr(Buffer, Pkg, Spc, Hdr);
    // The header holds single-byte texts cut to their limits.
    Hdr.stName = PlatStringToAnsi(Name).left(100);
    Hdr.stComment = PlatStringToAnsi(Comment).left(150);
    Hdr.stUnitX = PlatStringToAnsi(UnitX).left(30);
    Hdr.stUnitY = PlatStringToAnsi(UnitY).left(30);
    SpcDataBuffSetSpcHdr(Buffer, Pkg, Spc, Hdr);
    if (Buffer == g_spcBuff) {
        // The colour follows from the spectrum at Spc - 1 and is set before the refresh, so the
        // first drawing already uses it. The refresh in turn precedes the activation, because the
        // list needs the new item before it can be made current.
        SpcDataBuffSetSpcColor(Buffer, Pkg, Spc, SpcBuffNextColor(Buffer, Pkg, Spc));
        SpcBuffRefresh();
        SpcBuffSetActiveSpc(Buffer, Pkg, Spc);
        if (SpcBuffWndHooks.ShowWindow)
            SpcBuffWndHooks.ShowWindow();
    } else {
        // Another buffer has no list or preview here, so only its own active index changes.
        SpcDataBuffSetActiveSpc(Buffer, Pkg, Spc);
    }
    if (SpcBuffChangedHook)
        SpcBuffChangedHook();
    return true;
}

// ---- access -------------------------------------------------------------------

int32_t SpcBuffGetSpcCount(int32_t hBuff, int32_t nPkg) { return SpcDataBuffGetSpcCount(hBuff, nPkg); }

bool SpcBuffIsSpcValid(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    return SpcDataBuffGetArr(hBuff, nPkg, nSpc, SDB_KIND_X) != -1 &&
           SpcDataBuffGetArr(hBuff, nPkg, nSpc, SDB_KIND_Y) != -1;
}

bool SpcBuffIsSpcSelected(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    return SpcDataBuffIsSelected(hBuff, nPkg, nSpc);
}

bool SpcBuffIsSpcLocked(int32_t hBuff, int32_t nPkg, int32_t nSpc) { return SpcDataBuffIsLocked(hBuff, nPkg, nSpc); }

bool SpcBuffIsSpcChecked(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    // The range is tested before the flag is asked for, so an index outside the package counts as
    // unchecked.
    return nSpc >= 0 && nSpc < SpcBuffGetSpcCount(hBuff, nPkg) && SpcDataBuffIsChecked(hBuff, nPkg, nSpc);
}

int32_t SpcBuffCountSelected(int32_t hBuff, int32_t nPkg)
{
    int32_t n = 0;
    const int32_t Count = SpcBuffGetSpcCount(hBuff, nPkg);
    for (int32_t i = 0; i < Count; ++i)
        n += SpcBuffIsSpcSelected(hBuff, nPkg, i) ? 1 : 0;
    return n;
}

int32_t SpcBuffFindSelected(int32_t hBuff, int32_t nPkg)
{
    const int32_t Count = SpcBuffGetSpcCount(hBuff, nPkg);
    // A lone spectrum without its X or Y array counts as nothing to work on, even when it is
    // flagged as selected.
    if (Count == 1 && !SpcBuffIsSpcValid(hBuff, nPkg, 0))
        return -1;
    for (int32_t i = 0; i < Count; ++i)
        if (SpcBuffIsSpcSelected(hBuff, nPkg, i))
            return i;
    return -1;
}

// ---- life and display -----------------------------------------------------------

void SpcBuffSetActiveSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    if (!SpcExists(hBuff, nPkg, nSpc))
        return;
    // The window's active index is that of the shown buffer and package: another buffer's
    // spectrum becomes active there only, or the window would point at the wrong list item.
    if (hBuff != g_spcBuff || nPkg != SpcBuffGetActivePkg()) {
        SpcDataBuffSetActiveSpc(hBuff, nPkg, nSpc);
        return;
    }
    // Activating the same index again redraws nothing; code that changed the data under an
    // unchanged index has to refresh by itself.
    if (nSpc == g_spcBuffActive)
        return;
    // Stored before the hooks run: should SetItemIndex lead back here with the same index, the
    // test above ends the call instead of repeating the work.
    g_spcBuffActive = nSpc;
    SpcDataBuffSetActiveSpc(hBuff, nPkg, nSpc);
    if (SpcBuffWndHooks.SetItemIndex)
        SpcBuffWndHooks.SetItemIndex(nSpc);
    if (SpcBuffWndHooks.DrawPreview)
        SpcBuffWndHooks.DrawPreview();
    RepaintList();
    SpcBuffUpdateGraphs(true, true, true);
}

void SpcBuffRebuildList()
{
    if (g_spcBuff == -1)
        return;
    const int32_t n = SpcBuffGetSpcCount(g_spcBuff, SpcBuffGetActivePkg());
    if (SpcBuffWndHooks.RebuildList)
        SpcBuffWndHooks.RebuildList(std::max(n, 0));
    // With the last spectrum gone, the preview and the graphs still have to be redrawn, or they
    // would go on showing the deleted curve.
    if (n <= 0) {
        g_spcBuffActive = -1;
        if (SpcBuffWndHooks.DrawPreview)
            SpcBuffWndHooks.DrawPreview();
        SpcBuffUpdateGraphs(true, true, true);
        return;
    }
    // An active index that fell off the end moves to the last spectrum: with index 4 active and 3
    // spectra left, 2 becomes active. An index of -1 is replaced the same way.
    if (g_spcBuffActive < 0 || g_spcBuffActive > n - 1)
        SpcBuffSetActiveSpc(g_spcBuff, SpcBuffGetActivePkg(), n - 1);
    // Rebuilding the list made new items, so the current one is set again even when the active
    // index did not change; SpcBuffSetActiveSpc would return early in that case.
    if (g_spcBuffActive >= 0 && g_spcBuffActive <= n - 1 && SpcBuffWndHooks.SetItemIndex)
        SpcBuffWndHooks.SetItemIndex(g_spcBuffActive);
    RepaintList();
}

void SpcBuffRefresh()
{
    SpcBuffRebuildList();
    ViewerRebuild(true, true, true);
}

void SpcBuffUpdateGraphs(bool FitX, bool FitY, bool UpdateCursor) { ViewerRebuild(FitX, FitY, UpdateCursor); }

void SpcBuffShowViewer()
{
    // Shown first, because the update below does nothing while the viewer's handle is not valid.
    SpcBuffViewerShow();
    SpcBuffUpdateGraphs(true, true, true);
}

// ---- flags --------------------------------------------------------------------

void SpcBuffSetSelected(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Sel)
{
    // Selection shows in the list alone, so the graphs are not rebuilt.
    SpcDataBuffSetSelected(hBuff, nPkg, nSpc, Sel);
    RepaintList();
}

void SpcBuffSetSelectedAll(int32_t hBuff, int32_t nPkg, bool Sel)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    // Goes to the data buffer directly rather than through SpcBuffSetSelected, which would repaint
    // the list once per spectrum.
    for (int32_t i = 0; i < n; ++i)
        SpcDataBuffSetSelected(hBuff, nPkg, i, Sel);
    RepaintList();
}

void SpcBuffInvertSelection(int32_t hBuff, int32_t nPkg)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    for (int32_t i = 0; i < n; ++i)
        SpcDataBuffSetSelected(hBuff, nPkg, i, !SpcDataBuffIsSelected(hBuff, nPkg, i));
    RepaintList();
}

void SpcBuffToggleSelected(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    // Ignores an index outside the list, such as -1 for no item.
    if (nSpc < 0 || nSpc > SpcBuffGetSpcCount(hBuff, nPkg) - 1)
        return;
    SpcBuffSetSelected(hBuff, nPkg, nSpc, !SpcBuffIsSpcSelected(hBuff, nPkg, nSpc));
}

void SpcBuffSelectByClick(int32_t nPrev, int32_t nCur, uint32_t Shift)
{
    const int32_t h = g_spcBuff, p = SpcBuffGetActivePkg();
    const int32_t n = SpcBuffGetSpcCount(h, p);
    // Shift wins when both keys are held. It selects the closed range between the two items in
    // either direction and clears the rest: nPrev 5 and nCur 2 select 2 to 5.
    if (Shift & ssShift) {
        const int32_t a = std::min(nPrev, nCur), b = std::max(nPrev, nCur);
        for (int32_t i = 0; i < n; ++i)
            SpcDataBuffSetSelected(h, p, i, i >= a && i <= b);
    } else if (Shift & ssCtrl) {
        // Ctrl flips the clicked item and leaves the others as they are.
        SpcDataBuffSetSelected(h, p, nCur, !SpcDataBuffIsSelected(h, p, nCur));
    } else if (nPrev != nCur) {
        // A plain click on a different item clears the whole selection, the clicked item included;
        // a plain click on the same item leaves the selection alone.
        for (int32_t i = 0; i < n; ++i)
            SpcDataBuffSetSelected(h, p, i, false);
    }
    RepaintList();
}

void SpcBuffSetChecked(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Check, bool Refresh)
{
    // Refresh lets loops over many spectra hold back the costly graph rebuild until their last
    // call.
    if (SpcDataBuffSetChecked(hBuff, nPkg, nSpc, Check) && Refresh) {
        SpcBuffUpdateGraphs(true, true, true);
        RepaintList();
    }
}

void SpcBuffSetCheckedAll(int32_t hBuff, int32_t nPkg, bool Check)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    // Only the last index asks for the redraw: with 4 spectra, i = 3.
    for (int32_t i = 0; i < n; ++i)
        SpcBuffSetChecked(hBuff, nPkg, i, Check, i == n - 1);
}

void SpcBuffSetCheckedSelected(int32_t hBuff, int32_t nPkg, bool Check)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    // The last selected index is found first so that the redraw can be tied to it: with 1, 3 and 6
    // selected, only the call for 6 refreshes. Without a selection Last stays -1 and the second
    // loop does not run.
    int32_t Last = -1;
    for (int32_t i = 0; i < n; ++i)
        if (SpcBuffIsSpcSelected(hBuff, nPkg, i))
            Last = i;
    for (int32_t i = 0; i <= Last; ++i)
        if (SpcBuffIsSpcSelected(hBuff, nPkg, i))
            SpcBuffSetChecked(hBuff, nPkg, i, Check, i == Last);
}

void SpcBuffToggleCheckedSelected(int32_t hBuff, int32_t nPkg)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    bool AnySel = false, AnyChecked = false;
    for (int32_t i = 0; i < n; ++i)
        if (SpcBuffIsSpcSelected(hBuff, nPkg, i)) {
            AnySel = true;
            AnyChecked = AnyChecked || SpcBuffIsSpcChecked(hBuff, nPkg, i);
        }
    // The selection ends up in one common state: a single checked spectrum among the selected ones
    // unchecks them all, and only when none is checked are they all checked.
    if (AnySel)
        SpcBuffSetCheckedSelected(hBuff, nPkg, !AnyChecked);
}

void SpcBuffSetLocked(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Lock)
{
    SpcDataBuffSetLocked(hBuff, nPkg, nSpc, Lock);
    RepaintList();
}

void SpcBuffSetLockedAll(int32_t hBuff, int32_t nPkg, bool Lock)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    for (int32_t i = 0; i < n; ++i)
        SpcDataBuffSetLocked(hBuff, nPkg, i, Lock);
    RepaintList();
}

void SpcBuffSetLockedSelected(int32_t hBuff, int32_t nPkg, bool Lock)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    for (int32_t i = 0; i < n; ++i)
        if (SpcBuffIsSpcSelected(hBuff, nPkg, i))
            SpcDataBuffSetLocked(hBuff, nPkg, i, Lock);
    RepaintList();
}

void SpcBuffToggleLockedSelected(int32_t hBuff, int32_t nPkg)
{
    const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
    bool AnySel = false, AnyLocked = false;
    for (int32_t i = 0; i < n; ++i)
        if (SpcBuffIsSpcSelected(hBuff, nPkg, i)) {
            AnySel = true;
            AnyLocked = AnyLocked || SpcBuffIsSpcLocked(hBuff, nPkg, i);
        }
    // Same rule as for the check marks: one locked spectrum among the selected ones unlocks them
    // all, otherwise all are locked.
    if (AnySel)
        SpcBuffSetLockedSelected(hBuff, nPkg, !AnyLocked);
}

// ---- changes ------------------------------------------------------------------

void SpcBuffDeleteSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc, bool Refresh)
{
    // Locks are enforced here as well as in the loops below; a locked or missing spectrum is left
    // without any report.
    if (!SpcExists(hBuff, nPkg, nSpc) || SpcBuffIsSpcLocked(hBuff, nPkg, nSpc))
        return;
    SpcDataBuffDeleteSpc(hBuff, nPkg, nSpc);
    if (Refresh)
        SpcBuffRefresh();
}

void SpcBuffDelete(int32_t hBuff, int32_t nPkg)
{
    // A selection takes precedence over the active spectrum. If all the selected spectra are
    // locked, nothing is deleted, and the active one is not taken in their place.
    if (SpcBuffCountSelected(hBuff, nPkg) > 0)
        SpcBuffDeleteSelected(hBuff, nPkg);
    else if (g_spcBuffActive >= 0 && g_spcBuffActive <= SpcBuffGetSpcCount(hBuff, nPkg) - 1)
        SpcBuffDeleteSpc(hBuff, nPkg, g_spcBuffActive, true);
}

void SpcBuffDeleteSelected(int32_t hBuff, int32_t nPkg)
{
    // A deletion shifts the indexes behind it, so the search starts over each round: selected
    // spectra 1 and 3 are deleted at index 1 and then at index 2. The loop ends when no selected
    // spectrum is left unlocked.
    for (;;) {
        const int32_t n = SpcBuffGetSpcCount(hBuff, nPkg);
        int32_t k = -1;
        for (int32_t i = 0; i < n && k < 0; ++i)
            if (SpcBuffIsSpcSelected(hBuff, nPkg, i) && !SpcBuffIsSpcLocked(hBuff, nPkg, i))
                k = i;
        if (k < 0)
            return;
        SpcBuffDeleteSpc(hBuff, nPkg, k, true);
    }
}

void SpcBuffDeleteAll(int32_t hBuff, int32_t nPkg)
{
    // From the end, so that a locked spectrum does not shield those after it.
    bool Any = false;
    for (int32_t i = SpcBuffGetSpcCount(hBuff, nPkg) - 1; i >= 0; --i)
        if (!SpcBuffIsSpcLocked(hBuff, nPkg, i)) {
            SpcDataBuffDeleteSpc(hBuff, nPkg, i);
            Any = true;
        }
    // One refresh for the whole run, and none when every spectrum was locked.
    if (Any)
        SpcBuffRefresh();
}

QString SpcBuffNameExt(const QString &Name)
{
    // The last dot decides and stays part of the extension: "scan.v2.spc" gives ".spc".
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    return Dot < 0 ? QString() : Name.mid(Dot);
}

QString SpcBuffNameBase(const QString &Name)
{
    const QString Ext = SpcBuffNameExt(Name);
    if (Ext.isEmpty())
        return Name;
    QString Base = Name;
    Base.remove(Base.indexOf(Ext), Ext.size());
    return Base;
}

void SpcBuffRenameSpc(int32_t hBuff, int32_t nPkg, int32_t nSpc, const QString &Name)
{
    if (!SpcExists(hBuff, nPkg, nSpc) || Name.isEmpty())
        return;
    // Name is taken as a base name: "a.spt" renamed to "b" becomes "b.spt". An extension passed in
    // Name would stay in front of the old one.
    SpcDataBuffSetSpcName(hBuff, nPkg, nSpc, Name + SpcBuffNameExt(SpcDataBuffGetSpcName(hBuff, nPkg, nSpc)));
}

void SpcBuffSetSpcColor(int32_t hBuff, int32_t nPkg, int32_t nSpc, TColor Color)
{
    if (!SpcExists(hBuff, nPkg, nSpc))
        return;
    SpcDataBuffSetSpcColor(hBuff, nPkg, nSpc, int32_t(Color));
    RepaintList();
    const int32_t h = SpcBuffViewerGetHandle();
    if (GraphViewerIsValid(h)) {
        GraphViewerUpdateGraphs(h);
        // No refitting: a colour changes no values, so the visible range stays where the user left
        // it.
        GraphViewerUpdateGraphsView(h, false, false, true);
    }
}

int32_t SpcBuffNextColor(int32_t hBuff, int32_t nPkg, int32_t nSpc)
{
    TGraphViewerConfig Cfg;
    const int32_t Palette = GraphViewerConfigGet(0, Cfg) ? Cfg.nActivePalette : 0;
    TGraphColors Colors;
    // Without a usable palette the spectrum gets a fixed dark grey.
    if (!GraphPaletteGetColors(Palette, Colors) || Colors.empty())
        return 0x00404040;
    if (nSpc <= 0)
        return int32_t(Colors[0].Color);
    const TColor Prev = TColor(SpcDataBuffGetSpcColor(hBuff, nPkg, nSpc - 1));
    size_t At = 0;
    // The loop leaves out the last palette entry, so a previous colour equal to it, like one not
    // in the palette, leaves At at 0 and starts over. With three colours, a previous second one
    // gives At = 2, the third. If a colour occurs twice, its later place counts.
    for (size_t p = 0; p + 1 < Colors.size(); ++p)
        if (Colors[p].Color == Prev)
            At = p + 1;
    return int32_t(Colors[At].Color);
}

// ---- drag text ----------------------------------------------------------------

QString SpcBuffMakeDragText(int32_t hBuff, int32_t nPkg, const std::vector<int32_t> &Indexes)
{
    // The short form has no closing semicolon. An empty list still yields a count of 1, with index
    // -1, so a receiver has to check the index it gets.
    if (Indexes.size() < 2)
        return QStringLiteral("SPC;1;%1;%2;%3").arg(hBuff).arg(nPkg).arg(Indexes.empty() ? -1 : Indexes[0]);
    // Indexes 2 and 5 of package 0 in buffer 4 give "SPC;2;4;0;2;5;".
    QString Text = QStringLiteral("SPC;%1;%2;%3;").arg(Indexes.size()).arg(hBuff).arg(nPkg);
    for (const int32_t i : Indexes)
        Text += QString::number(i) + QLatin1Char(';');
    return Text;
}

bool SpcBuffParseDragText(const QString &Text, int32_t &nCount, int32_t &hBuff, int32_t &nPkg,
                          std::vector<int32_t> &Indexes)
{
    // Cleared even when the text is refused; the other outputs change only on success.
    Indexes.clear();
    const QStringList Fields = Text.split(QLatin1Char(';'));
    if (Fields.size() < 4 || Fields[0] != QLatin1String("SPC"))
        return false;
    int32_t n = 0, h = 0, p = 0;
    if (!ParseInt(Fields[1], n) || !ParseInt(Fields[2], h) || !ParseInt(Fields[3], p))
        return false;
    // The count comes from outside: it must fit the fields that follow.
    if (n < 1 || qsizetype(n) > Fields.size() - 4)
        return false;
    std::vector<int32_t> Out;
    Out.reserve(size_t(n));
    for (int32_t k = 0; k < n; ++k) {
        int32_t v = 0;
        if (!ParseInt(Fields[k + 4], v))
            return false;
        Out.push_back(v);
    }
    // Handed over only after every field was read. The handle, package and indexes are not
    // compared with existing spectra here; that is up to the caller.
    nCount = n;
    hBuff = h;
    nPkg = p;
    Indexes = std::move(Out);
    return true;
}

// ---- drawing ------------------------------------------------------------------

void SpcBuffDrawCurve(int32_t hArr, QPainter &Canvas)
{
    const QPaintDevice *Dev = Canvas.device();
    const int32_t n = ArrGetWidth(hArr);
    if (!Dev || n <= 0)
        return;
    // The values are copied inside the inner block, so the read session has ended before any
    // drawing starts.
    std::vector<double> V(size_t(n), 0.0);
    {
        TArrSession Session(hArr, ArrSessionRead);
        if (!Session.Opened())
            return;
        THeaderRW Hdr;
        if (!ArrHdrOpenRead(hArr, itFloat64, Hdr, 0, n) || !ArrHdrReadRun(Hdr, 0, n, V.data()))
            return;
    }
    double Min = INFINITY, Max = -INFINITY;
    for (const double v : V)
        if (std::isfinite(v)) {
            Min = std::min(Min, v);
            Max = std::max(Max, v);
        }
    // Without a finite value Min stays at +infinity and Max at -infinity, and there is nothing to
    // draw.
    if (!(Min <= Max))
        return;
    const double Range = Max - Min;
    // The largest value lands on y = 0, the top edge: at a height of 100, values from 0 to 50 give
    // ky = 2, so 50 is drawn at 0 and 0 at 100. A flat curve has no range to divide by; with ky =
    // 1 it runs along the top.
    const double ky = std::isfinite(Range) && Range > 0 ? Dev->height() / Range : 1.0;
    // Points are spaced by index, not by their X values: a width of 200 and 50 values give 4
    // pixels each.
    const double kx = double(Dev->width()) / n;
    QPolygon Line;
    Line.reserve(n);
    // A value left out makes no gap; the line joins its finite neighbours directly.
    for (int32_t i = 0; i < n; ++i)
        if (std::isfinite(V[size_t(i)]))
            Line << QPoint(int(std::nearbyint(i * kx)), int(std::nearbyint(ky * (Max - V[size_t(i)]))));
    // A polyline needs two points to show anything, so a single one is drawn as a dot.
    if (Line.size() == 1)
        Canvas.drawPoint(Line[0]);
    else
        Canvas.drawPolyline(Line);
}

// ---- value accessors ----------------------------------------------------------

double SpcBuffGetX(int32_t nSpc, int32_t i) { return SpcDataBuffGetX(g_spcBuff, SpcBuffGetActivePkg(), nSpc, i); }

bool SpcBuffPutX(int32_t nSpc, int32_t i, double x)
{
    // Narrowed to single precision, so reading it back may give a slightly different number than
    // x.
    return SpcDataBuffPutX(g_spcBuff, SpcBuffGetActivePkg(), nSpc, i, float(x));
}

double SpcBuffGetY(int32_t nSpc, int32_t i)
{
    return SpcDataBuffGetSingle(g_spcBuff, SpcBuffGetActivePkg(), nSpc, SDB_KIND_Y, i);
}

bool SpcBuffPutY(int32_t nSpc, int32_t i, double y)
{
    return SpcDataBuffPutSingle(g_spcBuff, SpcBuffGetActivePkg(), nSpc, SDB_KIND_Y, i, float(y));
}

void SpcBuffDone()
{
    SpcFileThumbnailDone();
    if (SpcDataBuffIsValid(g_spcBuff))
        SpcDataBuffFree(g_spcBuff);
    // Both are reset so that later calls see no buffer and SpcBuffInit can start afresh. The hooks
    // stay installed.
    g_spcBuff = -1;
    g_spcBuffActive = -1;
}
