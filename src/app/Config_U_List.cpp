// The configuration list: slots, names, the active slot and the selector.
#include "app/Config_U.h"

#include "app/Settings_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/PrmInspect_L.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtGui/QGuiApplication>
#include <algorithm>

// Called by CfgFillBox to put the names into the selector. While it is empty the items are left
// alone, but the hint and the current position are still set.
std::function<void(QObject *Box, const QStringList &Items)> CfgBoxItemsHook;

namespace {

// Checks the count and both arrays, so an index is refused even if the arrays are shorter than
// CfgCount.
bool CfgListValid(int32_t Index)
{
    return Index >= 0 && Index < CfgCount && size_t(Index) < CfgArr.size() &&
           size_t(Index) < CfgNames.size();
}

// Slots Index (or all with -1) in ascending order.
template <class F>
void CfgForSlots(int32_t Index, F Fn)
{
    // -1 means all slots; any other index that is not valid is ignored without a report.
    if (Index == -1) {
        for (int32_t I = 0; I < CfgCount; ++I)
            Fn(I);
    } else if (CfgListValid(Index)) {
        Fn(Index);
    }
}

void CfgSetBoxHint()
{
    if (CfgComboBox) {
        const tConfigProg *R = CfgActive();
        CfgComboBox->setProperty("toolTip", R ? R->NameConfig : QString());
    }
}

} // namespace

void CfgInitAll(int32_t Index)
{
    CfgForSlots(Index, [](int32_t I) { CfgSetDefault(I); });
}

void CfgSetDefaultName(int32_t Index)
{
    // Names count from 1, so slot 0 gets the translated base text followed by 1.
    const QString Base = LngTranslate(QStringLiteral("<$Config.$>"));
    if (Index == -1) {
        for (size_t I = 0; I < CfgNames.size(); ++I)
            CfgNames[I] = Base + QString::number(I + 1);
    } else if (CfgListValid(Index)) {
        CfgNames[size_t(Index)] = Base + QString::number(Index + 1);
    }
}

void CfgClearRecord(int32_t Index)
{
    tConfigProg *R = CfgGet(Index);
    if (!R)
        return;
    R->NameConfig.clear();
    for (QString *S : {&R->cfg_emConnectFile, &R->cfg_emConfigFile, &R->cfg_emPrevStartFile,
                       &R->cfg_emPrevScanFile, &R->cfg_emPostScanFile, &R->cfg_emPostStopFile,
                       &R->cfg_MarkerFontName, &R->cfgMassStorageFolder})
        S->clear();
    R->cfgEmLogoStream.reset();
    // The pointer is only dropped; nothing is freed here.
    R->SensorHdr.CoolingParams = nullptr;
}

void CfgClear(int32_t Index)
{
    CfgForSlots(Index, [](int32_t I) { CfgClearRecord(I); });
}

// Returns true when the active index had to move and leaves applying it to the caller. With 5
// slots and slot 4 active, a Count of 3 clears slots 3 and 4, makes slot 2 active and returns
// true.
bool CfgResize(int32_t Count)
{
    const int32_t N = std::clamp(Count, 0, CfgCountMax);
    const int32_t OldAct = CfgActInd;
    const int32_t Old = CfgCount;
    if (N < Old) {
        // Cleared before the arrays shrink, while the records still exist.
        for (int32_t I = N; I < Old; ++I)
            CfgClearRecord(I);
    }
    CfgArr.resize(size_t(N));
    CfgNames.resize(size_t(N));
    // Set before the new slots are initialised, because CfgInitAll and CfgSetDefaultName ignore an
    // index not below CfgCount.
    CfgCount = N;
    // The inner max keeps the upper limit from being -1 for an empty list, as clamp needs ordered
    // limits; the active index is then 0.
    CfgActInd = std::clamp(CfgActInd, 0, std::max(0, N - 1));
    for (int32_t I = Old; I < N; ++I) {
        CfgArr[size_t(I)] = tConfigProg();
        CfgNames[size_t(I)].clear();
        CfgInitAll(I);
        CfgSetDefaultName(I);
    }
    return CfgActInd != OldAct;
}

void CfgSetCount(int32_t Count)
{
    if (CfgResize(Count))
        CfgReapplyActive();
}

// Reuses the first slot with an empty name before growing the list. A reused slot only gets a new
// name; its record is not reset here. Returns -1 when the list is full.
int32_t CfgAddNew()
{
    for (int32_t I = 0; I < CfgCount; ++I) {
        if (CfgListValid(I) && CfgNames[size_t(I)].isEmpty()) {
            CfgSetDefaultName(I);
            return I;
        }
    }
    if (CfgCount >= CfgCountMax)
        return -1;
    CfgResize(CfgCount + 1);
    return CfgCount - 1;
}

void CfgDelete(int32_t Index)
{
    if (CfgCount <= 1 || !CfgListValid(Index))
        return;
    ToolPropsWatcher.reset();
    // An empty name is what marks a slot as deleted. The slot and its record stay, so the indexes
    // of the other slots do not shift.
    CfgNames[size_t(Index)].clear();
}

void CfgSelect(int32_t Index)
{
    // Runs while CfgActInd still names the previous slot.
    CfgCorrStore();
    CfgActInd = Index;
    if (CfgComboBox)
        CfgComboBox->setProperty("currentIndex", CfgIndexToBox(Index));
    CfgSetBoxHint();
}

void CfgFillBox()
{
    if (!CfgComboBox)
        return;
    QStringList Items;
    for (const QString &N : CfgNames)
        if (!N.isEmpty())
            Items << N;
    // The items go in before the current position is set, since that position counts within the
    // new items.
    if (CfgBoxItemsHook)
        CfgBoxItemsHook(CfgComboBox, Items);
    CfgSetBoxHint();
    CfgComboBox->setProperty("currentIndex", CfgIndexToBox(CfgActInd));
}

// Returns the name stored in the record, not the list name in CfgNames; empty if there is no
// record.
QString CfgGetName(int32_t Index)
{
    const tConfigProg *R = CfgGet(Index);
    return R ? R->NameConfig : QString();
}

void CfgReapplyActive()
{
    // An override cursor needs a GUI application, so without one the cursor is left alone.
    const bool Cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (Cursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, also when CfgApply throws.
    struct TRestore {
        bool On;
        ~TRestore()
        {
            if (On)
                QGuiApplication::restoreOverrideCursor();
        }
    } Restore{Cursor};
    CfgApply(CfgActInd);
}

// The selector shows only named slots, so positions and slots differ after a deletion. With names
// A, empty, C, position 1 gives slot 2 and position 2 gives -1.
int32_t CfgBoxToIndex(int32_t Pos)
{
    if (CfgNames.empty() || int32_t(CfgNames.size()) < CfgCount || Pos < 0)
        return -1;
    int32_t Seen = 0;
    for (int32_t I = 0; I < CfgCount; ++I) {
        if (CfgNames[size_t(I)].isEmpty())
            continue;
        if (Seen == Pos)
            return I;
        ++Seen;
    }
    return -1;
}

// The inverse of CfgBoxToIndex: with names A, empty, C, slot 2 gives position 1 and the unnamed
// slot 1 gives -1.
int32_t CfgIndexToBox(int32_t Index)
{
    if (!CfgListValid(Index) || CfgNames[size_t(Index)].isEmpty())
        return -1;
    int32_t Pos = 0;
    for (int32_t I = 0; I < Index; ++I)
        Pos += CfgNames[size_t(I)].isEmpty() ? 0 : 1;
    return Pos;
}

int32_t CfgCountReady()
{
    return int32_t(std::count_if(CfgArr.begin(), CfgArr.end(),
                                 [](const tConfigProg &R) { return R.ConfigReady != 0; }));
}

int32_t CfgCountDefined()
{
    return int32_t(std::count_if(CfgNames.begin(), CfgNames.end(),
                                 [](const QString &N) { return !N.isEmpty(); }));
}

int32_t CfgPrevDefined(int32_t Index)
{
    // An index beyond the end starts at the last slot; Index itself is never returned.
    for (int32_t I = std::min(Index, CfgCount) - 1; I >= 0; --I)
        if (CfgListValid(I) && !CfgNames[size_t(I)].isEmpty())
            return I;
    return -1;
}

int32_t CfgNextDefined(int32_t Index)
{
    // Passing -1 starts the search at slot 0.
    for (int32_t I = std::max(Index + 1, 0); I < CfgCount; ++I)
        if (CfgListValid(I) && !CfgNames[size_t(I)].isEmpty())
            return I;
    return -1;
}
