// The gallery model with 100,000 entries in 2,000 folders three deep (20 x 10
// x 10, 50 entries each): filling it, then selecting every folder with and
// without its sub-folders, beside the same keys in a std::multimap ordered by
// the same collator. Items/s count entries added or folders selected.
#include "gallery/ImgTreeGallery_L.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

constexpr int kPerFolder = 50;

struct TFolders {
    std::vector<QString> Leaves; // 2,000
    std::vector<QString> All;    // leaves and their 220 ancestors
};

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
        return R;
    }();
    return F;
}

QString FileOf(int i) { return QStringLiteral("/data/run/img%1.tif").arg(i); }

void Fill(tTreeGallery &G)
{
    const auto &L = Folders().Leaves;
    for (int i = 0; i < int(L.size()) * kPerFolder; ++i)
        G.Add(FileOf(i), QString(), L[size_t(i) % L.size()]);
}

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

void FillRef(TRefIndex &M)
{
    const auto &L = Folders().Leaves;
    for (int i = 0; i < int(L.size()) * kPerFolder; ++i)
        M.emplace(L[size_t(i) % L.size()], i);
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
        TRefIndex M;
        FillRef(M);
        benchmark::DoNotOptimize(M.size());
    }
    State.SetItemsProcessed(State.iterations() * int64_t(Folders().Leaves.size()) * kPerFolder);
}

void BM_GallerySelect(benchmark::State &State)
{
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
            Sel.clear();
            auto It = M.lower_bound(P);
            for (; It != M.end() && M.key_comp().C.compare(It->first, P) == 0; ++It)
                Sel.push_back(It->second);
            if (Child) {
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
BENCHMARK(BM_GallerySelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultimapSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
