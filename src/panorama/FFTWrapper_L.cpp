/*
 * Loads up to three optional FFT libraries and keeps a table of plan slots that are given back
 * through them. FFTWrapperInit clears the table and binds each library, after which lookups by
 * kind read the Libs table. FFTWrapperDone writes plan files, then releases plans, then unloads,
 * because the first two steps call into library code that unloading removes. PlanLock guards the
 * changes made here to the plan table; Libs has no lock, so start-up and shut-down must not
 * overlap lookups.
 */
#include "panorama/FFTWrapper_L.h"

#include "core/Config_H.h"
#include "core/Memory_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <memory>
#include <mutex>
#include <vector>

QString FFTLibraryFolder;
std::array<TFFTPlan, FFTPlanSlots> FFTPlans;

namespace {

using TIntEntry = int32_t (*)();
using TServEntry = int32_t (*)(const char16_t *FileName, int32_t Mode);
using TDisposeEntry = int32_t (*)(void *Plan);

struct TLibDesc {
    const char *File;
    const char *Plan;
    // The answer the library's Info entry must give. The single and sc libraries share 1, so their
    // export names tell those two apart.
    int32_t Info;
    std::vector<const char *> Exports; // bound in this order
};

// Kind indexes the table unchecked, so a caller must have a valid kind already.
const TLibDesc &LibDesc(int32_t Kind)
{
    static const TLibDesc Descs[FFTLibCount] = {
        {"libvoim8.dll", "mvo8.fil", 1,
         {"vofInitRC2", "vofInitCR2", "vofDispose", "vofPerformRC2", "vofPerformCR2", "vofCleanup", "vofPrint",
          "vofStop", "vofServ", "vofState", "vofInfo"}},
        {"libvoim9.dll", "mvo9.fil", 2,
         {"vodInitRC2", "vodInitCR2", "vodDispose", "vodPerformRC2", "vodPerformCR2", "vodCleanup", "vodPrint",
          "vodStop", "vodServ", "vodState", "vodInfo"}},
        {"libvoimsc.dll", "mvosc.fil", 1,
         {"vofInitRC21", "vofDispose", "vofPerformRC2", "vofCleanup", "vofPrint", "vofServ", "vofState", "vofInfo"}},
    };
    return Descs[Kind];
}

struct TLoaded {
    std::unique_ptr<QLibrary> Lib;
    bool Ready = false;
    // Entries[I] belongs to Exports[I]: lookups search the names and use the same index here. A
    // failed load leaves it empty.
    std::vector<QFunctionPointer> Entries; // in the order of the exports table
};
std::array<TLoaded, FFTLibCount> Libs;
// Not recursive, so FFTReleasePlan must be called without holding it.
std::mutex PlanLock;

bool ValidKind(int32_t Kind)
{
    return Kind >= 0 && Kind < FFTLibCount;
}

// The entry whose name ends in Suffix ("Info", "State", "Serv", "Dispose").
QFunctionPointer EntryEndingIn(int32_t Kind, const char *Suffix)
{
    // Matching by suffix serves both the vof and the vod names. Load calls this before Ready is
    // set, so the size check keeps the index inside Entries.
    const QLatin1StringView End(Suffix);
    const TLibDesc &S = LibDesc(Kind);
    for (size_t I = 0; I < S.Exports.size(); ++I)
        if (QLatin1StringView(S.Exports[I]).endsWith(End) && I < Libs[size_t(Kind)].Entries.size())
            return Libs[size_t(Kind)].Entries[I];
    return nullptr;
}

void Load(int32_t Kind)
{
    TLoaded &L = Libs[size_t(Kind)];
    L.Ready = false;
    L.Entries.clear();
    const QString Folder = FFTLibraryFolder.isEmpty() ? QCoreApplication::applicationDirPath() + u'/' : FFTLibraryFolder;
    const QString Path = QDir(Folder).filePath(FFTLibFileName(Kind));
    if (!QFileInfo::exists(Path))
        return;
    L.Lib = std::make_unique<QLibrary>(Path);
    if (!L.Lib->load()) {
        L.Lib.reset();
        return;
    }
    for (const char *Name : LibDesc(Kind).Exports) {
        const QFunctionPointer F = L.Lib->resolve(Name);
        if (!F) {
            L.Entries.clear();
            // Destroying a QLibrary does not unload it, hence unload before reset. One missing
            // name rejects the whole library.
            L.Lib->unload();
            L.Lib.reset();
            return;
        }
        L.Entries.push_back(F);
    }
    const auto Info = reinterpret_cast<TIntEntry>(EntryEndingIn(Kind, "Info"));
    if (!Info || Info() != LibDesc(Kind).Info) {
        L.Entries.clear();
        L.Lib->unload();
        L.Lib.reset();
        return;
    }
    // Set last, so a ready library has all its entries bound and the right Info answer.
    L.Ready = true;
}

} // namespace

QString FFTLibFileName(int32_t Kind)
{
    return ValidKind(Kind) ? QString::fromLatin1(LibDesc(Kind).File) : QString();
}

QString FFTPlanFileName(int32_t Kind)
{
    return ValidKind(Kind) ? QString::fromLatin1(LibDesc(Kind).Plan) : QString();
}

bool FFTLibReady(int32_t Kind)
{
    return ValidKind(Kind) && Libs[size_t(Kind)].Ready;
}

QFunctionPointer FFTLibEntry(int32_t Kind, const char *Name)
{
    if (!FFTLibReady(Kind) || !Name)
        return nullptr;
    const TLibDesc &S = LibDesc(Kind);
    for (size_t I = 0; I < S.Exports.size(); ++I)
        if (qstrcmp(S.Exports[I], Name) == 0)
            return Libs[size_t(Kind)].Entries[I];
    return nullptr;
}

void FFTWrapperInit()
{
    {
        const std::lock_guard<std::mutex> Hold(PlanLock);
        // Slots are overwritten, not released, so this belongs before the first plan is stored.
        FFTPlans.fill({});
    }
    for (int32_t K = 0; K < FFTLibCount; ++K)
        Load(K);
}

void FFTReleasePlan(int32_t Index)
{
    if (Index < 0 || Index >= FFTPlanSlots)
        return;
    const std::lock_guard<std::mutex> Hold(PlanLock);
    TFFTPlan &P = FFTPlans[size_t(Index)];
    if (P.Plan) {
        // A plan must go back to the library that made it. SC outranks Precision; otherwise 9
        // means double and any other value single.
        const int32_t Kind = P.SC ? FFTLibSC : P.Precision == 9 ? FFTLibDouble : FFTLibSingle;
        if (const auto Dispose = reinterpret_cast<TDisposeEntry>(FFTLibReady(Kind) ? EntryEndingIn(Kind, "Dispose") : nullptr))
            Dispose(P.Plan);
    }
    if (P.Work)
        MemFree(P.Work);
    // Clearing the slot makes a second release of the same index do nothing.
    P = {};
}

void FFTWrapperDone()
{
    bool AnyReady = false;
    for (int32_t K = 0; K < FFTLibCount; ++K) {
        if (!FFTLibReady(K))
            continue;
        AnyReady = true;
        const auto State = reinterpret_cast<TIntEntry>(EntryEndingIn(K, "State"));
        const auto Serv = reinterpret_cast<TServEntry>(EntryEndingIn(K, "Serv"));
        if (State && Serv && State() != 0) {
            const QString File = ProgSettingsFolder + FFTPlanFileName(K);
            // File must outlive this call, since utf16() points into its buffer.
            Serv(reinterpret_cast<const char16_t *>(File.utf16()), 1); // zero-ended UTF-16
        }
    }
    if (AnyReady)
        for (int32_t I = 0; I < FFTPlanSlots; ++I)
            FFTReleasePlan(I);
    for (TLoaded &L : Libs) {
        if (L.Lib)
            L.Lib->unload();
        L.Lib.reset();
        L.Ready = false;
        L.Entries.clear();
    }
}
