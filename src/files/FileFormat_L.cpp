// The table of file formats: the rows in their order, and the lookups and
// dialog texts the flows take from it.
#include "files/FileFormat_L.h"

#include "services/LanguageTranslator_L.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// The suffix of a file name in upper case; empty without one.
QString UpperSuffix(const QString &FileName) { return QFileInfo(FileName).suffix().toUpper(); }

// Row placement in AddFormat, the end of the open filter and the counting of dialog positions all
// rest on this flag, not on the row's name.
bool IsFallback(const TFileFormat &F) { return (F.Flags & ffFallback) != 0; }

// Rows listed in the open dialog before the fallback's entries.
bool HasOwnOpenEntry(const TFileFormat &F) { return F.OpenFilter && !IsFallback(F); }

} // namespace

std::function<QString()> FileFormatEntry(const char *Entry)
{
    // Only the pointer is captured, so Entry must outlive the row, as a string literal does. The
    // text is translated anew at each call, not when the row is built.
    return [Entry] { return LngTranslate(QString::fromLatin1(Entry)); };
}

void FileFormatsRegister(TFileFormatList &L)
{
    // The order is the open dialog's, after "All supported files".
    L.AddFormat(FileFormatOwnTiff());
    L.AddFormat(FileFormatLegacy(QStringLiteral("ISG"), QStringLiteral("ISG"), "<$Image Single$> (*.isg)|*.ISG|"));
    L.AddFormat(FileFormatLegacy(QStringLiteral("FIS"), QStringLiteral("FIS"),
                                 "<$File Image Single$> (*.fis)|*.FIS|"));
    L.AddFormat(FileFormatLegacy(QStringLiteral("FII"), QStringLiteral("FII"),
                                 "<$File Image Integer (16 bit)$>(*.fii)|*.FII|"));
    L.AddFormat(FileFormatLegacy(QStringLiteral("FIW"), QStringLiteral("FIW"),
                                 "<$File Image Word (16 bit)$>(*.fiw)|*.FIW|"));
    L.AddFormat(FileFormatBmpAsGrey());
    L.AddFormat(FileFormatSpe());
    L.AddFormat(FileFormatPsi());
    L.AddFormat(FileFormatRaw());
    // This row and the DM3 row carry no open entry: they are found by extension but take no
    // position in the dialog.
    L.AddFormat(FileFormatLegacySeries());
    L.AddFormat(FileFormatDm3());
    L.AddFormat(FileFormatForeign());
}

const TFileFormatList &FileFormats()
{
    // Without a registry callers still get a valid table, one whose lookups find nothing. Fetch
    // the table anew rather than keep the reference, since Empty is never filled later.
    static const TFileFormatList Empty;
    return GraphicFormats ? *GraphicFormats : Empty;
}

// The lookups hand out pointers into FFormats, so adding, replacing or removing a row can
// invalidate or change what an earlier lookup returned.
void TFileFormatList::AddFormat(TFileFormat Format)
{
    for (TFileFormat &F : FFormats)
        if (F.Name == Format.Name) {
            // Replacing in place keeps the row order, which decides the first match in the
            // lookups.
            F = std::move(Format);
            return;
        }
    auto At = FFormats.end();
    // A new row added after FileFormatsRegister lands between DM3 and Foreign. With no fallback
    // row yet, find_if yields end() and the row is appended.
    if (!IsFallback(Format))
        At = std::find_if(FFormats.begin(), FFormats.end(), IsFallback);
    FFormats.insert(At, std::move(Format));
}

void TFileFormatList::RemoveFormat(const QString &Name)
{
    FFormats.erase(std::remove_if(FFormats.begin(), FFormats.end(),
                                  [&](const TFileFormat &F) { return F.Name == Name; }),
                   FFormats.end());
}

const TFileFormat *TFileFormatList::FormatNamed(const QString &Name) const
{
    for (const TFileFormat &F : FFormats)
        if (F.Name == Name)
            return &F;
    return nullptr;
}

const TFileFormat *TFileFormatList::FormatOfExtension(const QString &Ext) const
{
    // Both ".tif" and "TIF" become "TIF", the upper-case form the rows store; a lone "." becomes
    // empty and finds nothing.
    const QString E = (Ext.startsWith(QLatin1Char('.')) ? Ext.mid(1) : Ext).toUpper();
    if (E.isEmpty())
        return nullptr;
    for (const TFileFormat &F : FFormats)
        if (F.Extensions.contains(E))
            return &F;
    return nullptr;
}

const TFileFormat *TFileFormatList::FormatOfName(const QString &FileName) const
{
    return FormatOfExtension(UpperSuffix(FileName));
}

const TFileFormat *TFileFormatList::FormatOfFile(const QString &FileName) const
{
    const TFileFormat *F = FormatOfName(FileName);
    // A name without a suffix, or with one that no row lists, goes to the fallback; the result is
    // nullptr only when the table has no fallback row either.
    return F ? F : FallbackFormat();
}

const TFileFormat *TFileFormatList::FormatOfContent(QIODevice &Stream) const
{
    // Rows without a Sniff must be skipped, since calling an empty std::function throws. A Sniff
    // has to keep the stream position, so that the next one tests the same bytes.
    for (const TFileFormat &F : FFormats)
        if (F.Sniff && F.Sniff(Stream))
            return &F;
    return nullptr;
}

const TFileFormat *TFileFormatList::FallbackFormat() const
{
    for (const TFileFormat &F : FFormats)
        if (IsFallback(F))
            return &F;
    return nullptr;
}

const TFileFormat *TFileFormatList::SeriesFormatOf(const QString &FileName) const
{
    const QString Ext = UpperSuffix(FileName);
    if (Ext.isEmpty())
        return nullptr;
    for (const TFileFormat &F : FFormats)
        if (F.SeriesExtensions.contains(Ext))
            return &F;
    return nullptr;
}

QString TFileFormatList::OpenFilter() const
{
    QString S = LngTranslate(QStringLiteral("<$All supported files$> (*.*)|*.*|"));
    // Entries are joined without a separator, so each text has to end in "|", as the first one
    // does.
    for (const TFileFormat &F : FFormats)
        if (HasOwnOpenEntry(F))
            S += F.OpenFilter();
    if (const TFileFormat *F = FallbackFormat(); F && F->OpenFilter)
        S += F->OpenFilter();
    return S;
}

const TFileFormat *TFileFormatList::SelectionReaderAt(int32_t Position) const
{
    // Position 1 is "All supported files", so the first listed row stands at 2. A row counts once,
    // however many entries its text holds.
    int32_t P = 1;
    for (const TFileFormat &F : FFormats) {
        if (!HasOwnOpenEntry(F))
            continue;
        ++P;
        // Position 0 takes the first row with the flag; 1 never matches, as P is at least 2 here.
        if ((F.Flags & ffSelectionAsGrey) && (Position == 0 || P == Position))
            return &F;
    }
    return nullptr;
}

std::vector<std::pair<const TFileFormat *, const TFileFormatSaveEntry *>> TFileFormatList::SaveEntries() const
{
    std::vector<std::pair<const TFileFormat *, const TFileFormatSaveEntry *>> R;
    for (const TFileFormat &F : FFormats)
        for (const TFileFormatSaveEntry &E : F.SaveEntries)
            R.emplace_back(&F, &E);
    // The stable sort leaves entries that share a code in row order, so the first of them is the
    // one SaveEntryOfCode finds.
    std::stable_sort(R.begin(), R.end(), [](const auto &A, const auto &B) { return A.second->Code < B.second->Code; });
    return R;
}

const TFileFormat *TFileFormatList::SaveEntryOfCode(int32_t Code, const TFileFormatSaveEntry *&Entry) const
{
    Entry = nullptr;
    for (const TFileFormat &F : FFormats)
        for (const TFileFormatSaveEntry &E : F.SaveEntries)
            if (E.Code == Code) {
                Entry = &E;
                return &F;
            }
    return nullptr;
}

int32_t TFileFormatList::OpenPositionOf(const QString &FileName) const
{
    const QString Ext = UpperSuffix(FileName);
    int32_t P = 1;
    for (const TFileFormat &F : FFormats) {
        if (!HasOwnOpenEntry(F))
            continue;
        ++P;
        // Only a row's first extension counts. P must advance as in SelectionReaderAt, which reads
        // positions of the same dialog.
        if (!Ext.isEmpty() && !F.Extensions.isEmpty() && F.Extensions.first() == Ext)
            return P;
    }
    return 1;
}
