/*
 * Provides folder searches, ruler tick positions, rounding to nice numbers, splitting of text into
 * parameters, and date and time texts. ServiceInit has to run before SvcDateTimeToStrs, which
 * reads the time format set there. The searches all read folders through ListFolder and append to
 * the caller's list; the two mask searches filter names with SvcMatchesFileMask and let a callback
 * end the walk early. The number and parameter routines keep no state between calls.
 */
#include "core/Service_L.h"

#include "platform/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

void ServiceInit()
{
    FormatSettings.LongTimeFormat = QStringLiteral("hh:nn:ss:zzz");
    FormatSettings.TimeSeparator = QLatin1Char(':');
    SvcSystemInfo = SvcGetSystemInfo();
    SvcIsAdminUser = SvcIsAdmin();
    SvcReportLines.clear();
}

// ---------------------------------------------------------------------------
// File search

namespace {

const QChar kSep = QLatin1Char('/');

// The result keeps its trailing separator, so a name can be appended directly: "a/b.txt" gives
// "a/". Without a separator lastIndexOf is -1 and the path is empty, while ExtractFileName returns
// the whole text.
QString ExtractFilePath(const QString &Path) { return Path.left(Path.lastIndexOf(kSep) + 1); }

QString ExtractFileName(const QString &Path) { return Path.mid(Path.lastIndexOf(kSep) + 1); }

struct TDirEntry {
    QString Name;
    bool IsDir;  // a folder, or a link to one
    bool IsLink; // a symbolic link, whatever it points to
};

// The entries of one folder other than "." and "..", hidden ones included, in
// name order so that results do not depend on the file system's order. A
// folder that cannot be read has none.
std::vector<TDirEntry> ListFolder(const QString &Folder)
{
    // An empty folder means the current one. The callers' own prefix stays empty, so found names
    // do not gain a "./".
    const QDir D(Folder.isEmpty() ? QStringLiteral(".") : Folder);
    const QFileInfoList Infos =
        D.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::Unsorted);
    std::vector<TDirEntry> R;
    R.reserve(size_t(Infos.size()));
    for (const QFileInfo &I : Infos)
        R.push_back({I.fileName(), I.isDir(), I.isSymLink()});
    std::sort(R.begin(), R.end(), [](const TDirEntry &A, const TDirEntry &B) {
        const int C = QString::compare(A.Name, B.Name, Qt::CaseInsensitive);
        // Names that differ only in case compare equal above; the exact comparison gives them a
        // fixed order too.
        return C != 0 ? C < 0 : A.Name < B.Name;
    });
    return R;
}

// Folder must end in a separator, because names are joined to it directly. Links are skipped, to
// files as well as to folders, so the walk cannot loop through a link.
void FindRecursive(const QString &Folder, QStringList &List)
{
    for (const TDirEntry &E : ListFolder(Folder)) {
        if (E.IsLink)
            continue;
        if (E.IsDir)
            FindRecursive(Folder + E.Name + kSep, List);
        else
            List.append(Folder + E.Name);
    }
}

// One walk for SvcFindFilesByMask. Folder stays fixed while SubFolder grows with the depth, and
// the list receives names relative to Folder.
struct TByMaskSearch {
    QString Folder;
    QString Mask;
    QStringList &List;
    bool Recurse;
    const TSvcFindCallback &Callback;
    int32_t Counter = 0;
    bool Stop = false;

    void Search(const QString &SubFolder)
    {
        const std::vector<TDirEntry> Entries = ListFolder(Folder + SubFolder);
        if (Recurse) {
            // Subfolders are searched before this folder's own files, so deeper matches come first
            // in the list. Stop is tested after each entry so that a stop deep down unwinds every
            // level.
            for (const TDirEntry &E : Entries) {
                if (E.IsDir && !E.IsLink)
                    Search(SubFolder + E.Name + kSep);
                if (Stop)
                    return;
            }
        }
        for (const TDirEntry &E : Entries) {
            if (E.IsDir || !SvcMatchesFileMask(E.Name, Mask))
                continue;
            List.append(SubFolder + E.Name);
            // The callback gets the count before this file, 0 for the first, and the folder rather
            // than the file. The file is already in the list when the callback asks to stop.
            if (Callback && !Callback(Counter, Folder + SubFolder))
                Stop = true;
            ++Counter;
            if (Stop)
                return;
        }
    }
};

// One walk for SvcFindFilesByMasks. Unlike TByMaskSearch it follows linked folders and handles
// files and subfolders together in name order.
struct TByMasksSearch {
    QString Root;
    const QStringList *Masks;
    QStringList *List;
    bool Recurse;
    const TSvcFindCallback &Callback;
    int32_t Counter = 0;
    bool Stop = false;
    // Folders already searched, by device and inode: linked folders are
    // followed, but a link back into the tree must not recurse without end.
    std::set<std::pair<dev_t, ino_t>> Visited{};

    bool FirstVisit(const QString &Folder)
    {
        struct stat St;
        const QString Path = Folder.isEmpty() ? QStringLiteral(".") : Folder;
        // stat follows links, so a link and its target share one identity. A folder that cannot be
        // examined counts as visited and is skipped.
        if (::stat(QFile::encodeName(Path).constData(), &St) != 0)
            return false;
        return Visited.insert({St.st_dev, St.st_ino}).second;
    }

    bool Matches(const QString &Name) const
    {
        if (!Masks || Masks->isEmpty())
            return true;
        for (const QString &M : *Masks)
            if (SvcMatchesFileMask(Name, M))
                return true;
        return false;
    }

    void Search(const QString &SubFolder)
    {
        if (!FirstVisit(Root + SubFolder))
            return;
        for (const TDirEntry &E : ListFolder(Root + SubFolder)) {
            if (E.IsDir) {
                if (Recurse)
                    Search(SubFolder + E.Name + kSep);
            } else if (Matches(E.Name)) {
                const QString Found = SubFolder + E.Name;
                if (List)
                    List->append(Found);
                ++Counter;
                // Here the count already includes this file, so the first call gets 1, together
                // with the found name.
                if (Callback && !Callback(Counter, Found))
                    Stop = true;
            }
            if (Stop)
                return;
        }
    }
};

bool SameCaseFolded(QChar A, QChar B) { return A == B || A.toCaseFolded() == B.toCaseFolded(); }

// Matches without recursion: Star remembers the last asterisk and Mark where its run of characters
// ends. On a mismatch the asterisk takes one more character and matching resumes behind it. For
// "abbd" and "*bd", the first "b" fails at "d", so Mark moves to 2 and the rest fits.
bool WildMatch(QStringView Name, QStringView Mask)
{
    qsizetype i = 0, j = 0, Star = -1, Mark = 0;
    while (i < Name.size()) {
        if (j < Mask.size() && (Mask[j] == QLatin1Char('?') || SameCaseFolded(Mask[j], Name[i]))) {
            ++i;
            ++j;
        } else if (j < Mask.size() && Mask[j] == QLatin1Char('*')) {
            Star = j++;
            Mark = i;
        } else if (Star >= 0) {
            j = Star + 1;
            i = ++Mark;
        } else {
            return false;
        }
    }
    // Asterisks left over once the name is used up match nothing, so "ab" fits "ab**".
    while (j < Mask.size() && Mask[j] == QLatin1Char('*'))
        ++j;
    return j == Mask.size();
}

} // namespace

bool SvcMatchesFileMask(const QString &Name, const QString &Mask)
{
    if (Mask.isEmpty())
        return false;
    if (WildMatch(Name, Mask))
        return true;
    // A name without an extension is matched as if it ended in a dot.
    if (Name.contains(QLatin1Char('.')))
        return false;
    // "readme" fails against "read*.*" for want of a dot; with ".*" cut off, "read*" fits. In the
    // same way "*." finds just the names without a dot.
    if (Mask.endsWith(QLatin1String(".*")))
        return WildMatch(Name, QStringView(Mask).chopped(2));
    if (Mask.endsWith(QLatin1Char('.')))
        return WildMatch(Name, QStringView(Mask).chopped(1));
    return false;
}

bool SvcFindFilesRecursive(const QString &Folder, QStringList *List)
{
    // A missing list or folder fails before anything is appended.
    if (!List || Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return false;
    FindRecursive(Folder.endsWith(kSep) ? Folder : Folder + kSep, *List);
    return true;
}

bool SvcFindFilesByMask(const QString &PathMask, QStringList &List, bool Recurse,
                        const TSvcFindCallback &Callback)
{
    QString Mask = ExtractFileName(PathMask);
    QString Folder = ExtractFilePath(PathMask);
    // A path ending in a separator, or an empty one, has no mask part: the whole text is the
    // folder and every file matches.
    if (Mask.isEmpty()) {
        Mask = QStringLiteral("*.*");
        Folder = PathMask;
    }
    TByMaskSearch S{Folder, Mask, List, Recurse, Callback};
    S.Search(QString());
    return !S.Stop;
}

bool SvcFindFilesByMasks(const QString &FileName, const QStringList *Masks, QStringList *List,
                         bool Recurse, const TSvcFindCallback &Callback, bool FullPath)
{
    const QString Path = ExtractFilePath(FileName);
    // Root and the starting subfolder trade places: both ways open the same folder, but only the
    // subfolder part enters the results. For "data/x" a file is reported as "data/a.txt" with
    // FullPath and as "a.txt" without. The name part of FileName is not used.
    TByMasksSearch S{FullPath ? QString() : Path, Masks, List, Recurse, Callback};
    S.Search(FullPath ? Path : QString());
    return !S.Stop;
}

// ---------------------------------------------------------------------------
// Ruler ticks and nice values

bool SvcRulerTick(double Min, double Max, int32_t Index, double &Tick)
{
    // A range that is not finite would keep the scaling loops from ending.
    if (!(Min < Max) || !std::isfinite(Max - Min))
        return false;
    double R = Max - Min;
    double V = Min;
    int n = 0;
    // Scales the range to more than 1 and at most 10, with n as the power of ten to restore. For 0
    // to 50, R becomes 5 and n 1; the half steps below then give ticks 5, 10, 15 and so on.
    while (R <= 1) {
        R *= 10;
        V *= 10;
        --n;
    }
    while (R > 10) {
        R *= 0.1;
        V *= 0.1;
        ++n;
    }
    const double I = Index;
    double T;
    if (R < 2) {
        V *= 10;
        --n;
        T = V >= 0 ? std::trunc(V) + 2 * (I + 1) : std::trunc(V) - 1 + 2 * (I + 1);
    } else if (R <= 5) {
        if (V >= 0) {
            T = V - std::trunc(V) < 0.5 ? std::trunc(V) + 0.5 * (I + 1)
                                        : std::trunc(V) + 0.5 * (I + 2);
        } else {
            // trunc rounds toward zero, so below zero the fraction decides where the first half
            // step above V lies: -1.3 starts at -1, -1.7 at -1.5 and -1 at -0.5.
            const double F = -V - std::trunc(-V);
            if (F == 0)
                T = std::trunc(V) + 0.5 * (I + 1);
            else if (F <= 0.5)
                T = std::trunc(V) + 0.5 * (I + 1) - 0.5;
            else
                T = std::trunc(V) - 1 + 0.5 * (I + 1);
        }
    } else {
        if (V >= 0)
            T = std::trunc(V) + I + 1;
        else
            T = V != std::trunc(V) ? std::trunc(V) + I : std::trunc(V) + I + 1;
    }
    // Dividing by the power keeps ticks such as 0.3 exact decimals; a product
    // with a rounded 0.1 would not be.
    Tick = n >= 0 ? T * std::pow(10.0, n) : T / std::pow(10.0, -n);
    return true;
}

// Counts the ticks strictly between the ends by asking for one after another: 0 to 50 gives 5 to
// 45, so 9. An invalid range gives 0.
int32_t SvcRulerTickCount(double Min, double Max)
{
    for (int32_t Index = 0;; ++Index) {
        double Tick;
        if (!SvcRulerTick(Min, Max, Index, Tick))
            return 0;
        if (Tick <= Min || Tick >= Max)
            return Index;
    }
}

int64_t SvcNiceValue(int64_t X)
{
    if (X < 1)
        return 1;
    // Single precision on purpose: large values get the powers of ten that a
    // float holds (10^12 becomes 999999995904).
    const int e = int(std::trunc(std::log10(float(X))));
    // 128 bits are needed because near the top of the range Q reaches 10^19, beyond int64_t,
    // before it is halved or multiplied.
    const __int128 P = __int128(std::nearbyint(std::pow(10.0f, float(e))));
    const __int128 Q = __int128(std::nearbyint(std::pow(10.0f, float(e + 1))));
    // With P as the power of ten at or below X, these are 1, 10, 5, 2.5 and 25 times P. X = 30 has
    // 10, 100, 50, 25 and 250 and returns 25.
    const __int128 Candidates[] = {P, Q, Q / 2, P * 5 / 2, Q * 5 / 2};
    const __int128 Limit = std::numeric_limits<int64_t>::max();
    __int128 Best = 0, BestDist = -1;
    for (const __int128 C : Candidates) {
        // Near the top of the range a candidate may not fit the result.
        if (C > Limit)
            continue;
        const __int128 D = X > C ? X - C : C - X;
        // The strict comparison lets the earlier candidate win a tie: 75 lies 25 from both 100 and
        // 50 and returns 100.
        if (BestDist < 0 || D < BestDist) {
            Best = C;
            BestDist = D;
        }
    }
    return int64_t(Best);
}

// ---------------------------------------------------------------------------
// Texts

const char16_t *SvcNextParam(const char16_t *Text, QString &Param)
{
    Param.clear();
    if (!Text)
        return Text;
    const char16_t *P = Text;
    for (;;) {
        while (*P != 0 && *P <= u' ')
            ++P;
        // Empty quote pairs ahead of a parameter are skipped, so they never yield an empty
        // parameter that would look like the end.
        if (P[0] == u'"' && P[1] == u'"')
            P += 2;
        else
            break;
    }
    while (*P > u' ') {
        // Quotes are dropped but protect blanks, and may sit inside a word: "a b"c is read as a
        // bc.
        if (*P == u'"') {
            ++P;
            while (*P != 0 && *P != u'"')
                Param += QChar(*P++);
            // An unclosed quote runs to the end of the text; the terminator must not be stepped
            // over.
            if (*P != 0)
                ++P;
        } else {
            Param += QChar(*P++);
        }
    }
    return P;
}

void SvcDateTimeToStrs(TDateTime DateTime, QByteArray &DateText, QByteArray &TimeText)
{
    // Zero stands for the current moment, taken once so that both texts describe the same instant.
    if (DateTime == 0)
        DateTime = PlatNow();
    DateText = PlatStringToAnsi(PlatFormatDateTime(FormatSettings.ShortDateFormat, DateTime));
    TimeText = PlatStringToAnsi(PlatFormatDateTime(FormatSettings.LongTimeFormat, DateTime));
}
