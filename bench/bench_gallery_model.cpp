// The gallery model with 100,000 entries in 2,000 folders three deep (20 x 10
// x 10, 50 entries each): filling it, then selecting every folder with and
// without its sub-folders, beside the same keys in a std::multimap ordered by
// the same collator (filled as the model's two indexes). Items/s count
// entries added or folders selected.
#include "gallery/ImgTreeGallery_L.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

// The entry count follows from this: 2,000 leaves * 50 = 100,000. Both fill benchmarks use it for
// their item rate as well.
constexpr int kPerFolder = 50;

struct TFolders {
    std::vector<QString> Leaves; // 2,000
    std::vector<QString> All;    // leaves and their 220 ancestors
    std::vector<QString> Files;  // 100,000
};

// Built once and shared, so the model and the multimap get identical strings in identical order.
// All lists each folder before the ones below it.
const TFolders &Folders()
{
    static const TFolders F = [] {
        TFolders R;
        for (int a = 0; a < 20; ++a) {
            const QString A = QStringLiteral("Grid %1").arg(a);
            R.All.push_back(A);
            for (int b = 0; b < 10; ++b) {
                const QString B = A + QStringLiteral("\\Row %1").arg(b);
                R.All.push_back(B);
                for (int c = 0; c < 10; ++c) {
                    R.Leaves.push_back(B + QStringLiteral("\\Detail %1").arg(c));
                    R.All.push_back(R.Leaves.back());
                }
            }
        }
        for (size_t i = 0; i < R.Leaves.size() * kPerFolder; ++i)
            R.Files.push_back(QStringLiteral("/data/run/img%1.tif").arg(i));
        return R;
    }();
    return F;
}

// Files go round the leaves in turn: files 0, 2000, 4000 and so on land in leaf 0. Neighbouring
// adds therefore hit different folders, and the index cannot grow by simple appends.
void Fill(tTreeGallery &G)
{
    const auto &F = Folders();
    for (size_t i = 0; i < F.Files.size(); ++i)
        G.Add(F.Files[i], QString(), F.Leaves[i % F.Leaves.size()]);
}

// Strings that the collator compares as equal, such as two that differ only in case, count as one
// key. The collator is a public member because BM_MultimapSelect needs its three-way compare to
// find where a folder ends.
struct TCollLess {
    QCollator C;
    TCollLess()
        : C(QLocale())
    {
        C.setCaseSensitivity(Qt::CaseInsensitive);
    }
    bool operator()(const QString &A, const QString &B) const { return C.compare(A, B) < 0; }
};
using TRefIndex = std::multimap<QString, int, TCollLess>;

// The model's two indexes: by folder, and by folder followed by file name.
void FillRef(TRefIndex &M, TRefIndex *Full = nullptr)
{
    const auto &F = Folders();
    for (size_t i = 0; i < F.Files.size(); ++i) {
        const QString &P = F.Leaves[i % F.Leaves.size()];
        M.emplace(P, int(i));
        // Full is optional: the fill benchmark passes it to match the model's work, while the
        // select benchmark leaves it null as it searches by folder only.
        if (Full)
            Full->emplace(P + F.Files[i], int(i));
    }
}

void BM_GalleryFill(benchmark::State &State)
{
    for (auto _ : State) {
        tTreeGallery G;
        Fill(G);
        benchmark::DoNotOptimize(G.Count());
    }
    State.SetItemsProcessed(State.iterations() * int64_t(Folders().Leaves.size()) * kPerFolder);
}

void BM_MultimapFill(benchmark::State &State)
{
    for (auto _ : State) {
        TRefIndex M, Full;
        FillRef(M, &Full);
        benchmark::DoNotOptimize(M.size() + Full.size());
    }
    State.SetItemsProcessed(State.iterations() * int64_t(Folders().Leaves.size()) * kPerFolder);
}

void BM_GallerySelect(benchmark::State &State)
{
    // The argument is 0 for the folder alone and 1 for the folder with its sub-folders. The model
    // is filled before the loop and is not part of the time.
    const bool Child = State.range(0) != 0;
    tTreeGallery G;
    Fill(G);
    int64_t N = 0;
    for (auto _ : State)
        for (const QString &P : Folders().All)
            N += G.SelectByTreePath(P, Child);
    benchmark::DoNotOptimize(N);
    State.SetItemsProcessed(State.iterations() * int64_t(Folders().All.size()));
}

void BM_MultimapSelect(benchmark::State &State)
{
    const bool Child = State.range(0) != 0;
    TRefIndex M;
    FillRef(M);
    std::vector<int> Sel;
    int64_t N = 0;
    for (auto _ : State)
        for (const QString &P : Folders().All) {
            // clear() keeps the capacity, so after the largest selection has been made once no
            // more memory is allocated.
            Sel.clear();
            // lower_bound finds the first entry of the folder, and the walk goes on while keys
            // compare equal. A leaf yields its 50 entries; an ancestor yields none here, since
            // files are filed under leaves only.
            auto It = M.lower_bound(P);
            for (; It != M.end() && M.key_comp().C.compare(It->first, P) == 0; ++It)
                Sel.push_back(It->second);
            if (Child) {
                // The backslash keeps "Grid 1" from also taking "Grid 10". The walk goes on from
                // where the first one stopped and ends at the first key without the prefix, so it
                // relies on the collator sorting sub-folders directly behind their folder.
                const QString Prefix = P + QLatin1Char('\\');
                for (; It != M.end() && It->first.startsWith(Prefix, Qt::CaseInsensitive); ++It)
                    Sel.push_back(It->second);
            }
            N += int64_t(Sel.size());
        }
    benchmark::DoNotOptimize(N);
    State.SetItemsProcessed(State.iterations() * int64_t(Folders().All.size()));
}

BENCHMARK(BM_GalleryFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultimapFill)->Unit(benchmark::kMillisecond);
// Each select benchmark runs twice, with 0 and with 1, so model and multimap are to be compared at
// the same argument.
BENCHMARK(BM_GallerySelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultimapSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
