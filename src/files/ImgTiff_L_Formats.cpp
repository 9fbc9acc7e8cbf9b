// The registry of graphic formats: which class reads which extension, and
// the open-dialog filter built from it.
#include "files/ImgTiff_L.h"

#include "core/Memory_L.h"

#include <QtCore/QFile>

#include <algorithm>

// Owned by this file: ImgTiffInitialize creates the list and ImgTiffFinalize deletes it, so the
// pointer is null before the first call and after the second.
TFileFormatList *GraphicFormats = nullptr;

void TFileFormatList::Clear()
{
    // Extension entries hold plain pointers to class entries that FClassList owns, so they go
    // first and no reference outlives its target.
    FExtensionList.clear();
    FClassList.clear();
}

// Linear search that ignores case, so "TIF" finds "tif". Returns -1 for an empty or unknown
// extension; the index holds only until the list next changes.
int32_t TFileFormatList::FormatIndexOfExtension(const QString &Extension) const
{
    if (Extension.isEmpty())
        return -1;
    for (size_t I = 0; I < FExtensionList.size(); ++I)
        if (FExtensionList[I]->Extension.compare(Extension, Qt::CaseInsensitive) == 0)
            return int32_t(I);
    return -1;
}

int32_t TFileFormatList::FormatIndexOfClass(TGraphicExGraphicClass GraphicClass) const
{
    for (size_t I = 0; I < FClassList.size(); ++I)
        if (FClassList[I]->GraphicClass == GraphicClass)
            return int32_t(I);
    return -1;
}

// Finds or creates the entry for a class and counts one more extension on it. Each call must be
// matched by one extension that stores the result, because the entry is removed when Count falls
// back to 0.
TClassEntry *TFileFormatList::ClassEntryFor(TGraphicExGraphicClass GraphicClass, const QString &Common)
{
    const int32_t I = FormatIndexOfClass(GraphicClass);
    TClassEntry *C = nullptr;
    if (I >= 0) {
        C = FClassList[size_t(I)].get();
    } else {
        // The vector holds unique_ptrs, so growing it moves the owners but not the entries, and
        // pointers already stored in extensions stay valid.
        FClassList.push_back(std::make_unique<TClassEntry>());
        C = FClassList.back().get();
        C->GraphicClass = GraphicClass;
    }
    // An empty text keeps the description given by an earlier registration of the same class.
    if (!Common.isEmpty())
        C->Description = Common;
    ++C->Count;
    return C;
}

// Destroys the entry, so the caller must first make sure that no extension still points to it.
void TFileFormatList::RemoveClass(TClassEntry *Entry)
{
    FClassList.erase(std::remove_if(FClassList.begin(), FClassList.end(),
                                    [Entry](const std::unique_ptr<TClassEntry> &C) { return C.get() == Entry; }),
                     FClassList.end());
}

// Adds a new extension or, with Replace, moves a known one to another class. An empty extension is
// ignored, and the unnamed bool parameter has no effect.
void TFileFormatList::RegisterFileFormat(const QString &Extension, const QString &Common,
                                         const QString &Individual, TFormatTypes FormatTypes, bool Replace,
                                         bool, TGraphicExGraphicClass GraphicClass)
{
    if (Extension.isEmpty())
        return;
    const int32_t I = FormatIndexOfExtension(Extension);
    if (I < 0) {
        auto E = std::make_unique<TExtensionEntry>();
        E->Extension = Extension;
        E->Description = Individual;
        E->FormatTypes = FormatTypes;
        E->ClassReference = ClassEntryFor(GraphicClass, Common);
        FExtensionList.push_back(std::move(E));
        return;
    }
    // Thrown before anything is changed. As the search ignores case, registering "TIF" after "tif"
    // without Replace ends here too.
    if (!Replace)
        throw ETiffGraphicError(QStringLiteral("Attempt to register %1 twice.").arg(Extension).toStdString());
    TExtensionEntry &E = *FExtensionList[size_t(I)];
    // The extension already belongs to this class, so the entry, the count and the class
    // description stay as they are.
    if (E.ClassReference && E.ClassReference->GraphicClass == GraphicClass)
        return;
    TClassEntry *Old = E.ClassReference;
    // The new class is counted before the old one is released; Old stays valid even if this call
    // appends to FClassList.
    E.ClassReference = ClassEntryFor(GraphicClass, Common);
    if (Old && --Old->Count == 0)
        RemoveClass(Old);
}

// With an extension, removes that one alone and does not look at GraphicClass. With an empty
// extension, removes the class together with all its extensions. Unknown names or classes are
// ignored.
void TFileFormatList::UnregisterFileFormat(const QString &Extension, TGraphicExGraphicClass GraphicClass)
{
    if (!Extension.isEmpty()) {
        const int32_t I = FormatIndexOfExtension(Extension);
        if (I < 0)
            return;
        // Read before the erase, which destroys the extension entry holding this pointer.
        TClassEntry *C = FExtensionList[size_t(I)]->ClassReference;
        FExtensionList.erase(FExtensionList.begin() + I);
        if (C && --C->Count == 0)
            RemoveClass(C);
        return;
    }
    const int32_t CI = FormatIndexOfClass(GraphicClass);
    if (CI < 0)
        return;
    TClassEntry *C = FClassList[size_t(CI)].get();
    // Runs backwards so that an erase shifts only entries already visited, and stops as soon as
    // the class has no extension left to find.
    for (size_t K = FExtensionList.size(); K-- > 0 && C->Count > 0;) {
        if (FExtensionList[K]->ClassReference == C) {
            --C->Count;
            FExtensionList.erase(FExtensionList.begin() + int64_t(K));
        }
    }
    RemoveClass(C);
}

QString TFileFormatList::GetDescription(TGraphicExGraphicClass Graphic) const
{
    const int32_t I = FormatIndexOfClass(Graphic);
    return I < 0 ? QString() : FClassList[size_t(I)]->Description;
}

void TFileFormatList::GetExtensionList(QStringList &List) const
{
    List.clear();
    for (const auto &E : FExtensionList)
        List << E->Extension;
}

TGraphicExGraphicClass TFileFormatList::GraphicFromExtension(const QString &S) const
{
    const qsizetype Dot = S.indexOf(QLatin1Char('.'));
    // Accepts a bare extension or one behind a dot: "tif", ".tif" and "scan.tif" all look up
    // "tif".
    const int32_t I = FormatIndexOfExtension(Dot >= 0 ? S.mid(Dot + 1) : S);
    if (I < 0 || !FExtensionList[size_t(I)]->ClassReference)
        return nullptr;
    return FExtensionList[size_t(I)]->ClassReference->GraphicClass;
}

TGraphicExGraphicClass TFileFormatList::GraphicFromContent(const QString &FileName) const
{
    QFile F(FileName);
    // A file that cannot be opened gives the same null result as content no class recognises.
    if (!F.open(QIODevice::ReadOnly))
        return nullptr;
    return GraphicFromContent(F);
}

TGraphicExGraphicClass TFileFormatList::GraphicFromContent(QIODevice &Stream) const
{
    // Classes are asked in the order they were first registered and the first to accept wins.
    // Entries without a class, not marked IsGraphicEx or without a CanLoad function are passed
    // over.
    for (const auto &C : FClassList)
        if (C->GraphicClass && C->GraphicClass->IsGraphicEx && C->GraphicClass->CanLoad &&
            C->GraphicClass->CanLoad(Stream))
            return C->GraphicClass;
    return nullptr;
}

namespace {
// A string list as the dialogs' filters use it: kept in order, or sorted
// case-insensitively with equal strings once.
struct TFilterList {
    bool Sorted = false;
    std::vector<std::pair<QString, QString>> Items; // text, attached pattern
    void Add(const QString &Text, const QString &Pattern = QString())
    {
        if (!Sorted) {
            Items.emplace_back(Text, Pattern);
            return;
        }
        auto Less = [](const std::pair<QString, QString> &A, const QString &T) {
            return A.first.compare(T, Qt::CaseInsensitive) < 0;
        };
        // The binary search relies on Items being ordered by the same case-insensitive comparison,
        // so Sorted must be set before the first Add. With "tif" and "tiff" present, adding "TIF"
        // lands on "tif" and is dropped.
        auto It = std::lower_bound(Items.begin(), Items.end(), Text, Less);
        if (It != Items.end() && It->first.compare(Text, Qt::CaseInsensitive) == 0)
            return;
        Items.insert(It, {Text, Pattern});
    }
};

// Joins extensions into one pattern: tif and tiff become "*.tif; *.tiff".
QString PatternOf(const QStringList &Exts)
{
    QStringList P;
    for (const QString &E : Exts)
        P << QStringLiteral("*.") + E;
    return P.join(QStringLiteral("; "));
}
} // namespace

// Builds "text|pattern" pairs joined by "|". With only the two TIFF extensions registered,
// foCompact, foIncludeAll and foIncludeExtension without sorting give "All images|*.tiff;
// *.tif|Tagged image file format images (*.tiff; *.tif)|*.tiff; *.tif".
QString TFileFormatList::GetGraphicFilter(TFormatTypes Formats, TFilterSortType SortType, TFilterOptions Options,
                                          TGraphicExGraphicClass GraphicClass) const
{
    // Zero stands for no restriction; left as it is, the mask test in Matches would reject every
    // extension.
    if (Formats == 0)
        Formats = ftAnimation | ftLayered | ftMultiImage | ftRaster | ftVector;
    TFilterList Entries, All;
    // Descriptions and extensions are sorted independently; fstBoth sorts both, and an unsorted
    // list keeps registration order.
    Entries.Sorted = SortType == fstBoth || SortType == fstDescription;
    All.Sorted = SortType == fstBoth || SortType == fstExtension;
    const bool WithExt = Options & foIncludeExtension;
    auto Matches = [&](const TExtensionEntry &E) {
        return (E.FormatTypes & Formats) != 0 &&
               (!GraphicClass || (E.ClassReference && E.ClassReference->GraphicClass == GraphicClass));
    };
    // Compact form: one entry per class, carrying all its matching extensions. Otherwise each
    // matching extension is offered on its own.
    if (Options & foCompact) {
        for (const auto &C : FClassList) {
            if (GraphicClass && C->GraphicClass != GraphicClass)
                continue;
            TFilterList ClassExts;
            ClassExts.Sorted = All.Sorted;
            for (const auto &E : FExtensionList)
                if (E->ClassReference == C.get() && Matches(*E)) {
                    ClassExts.Add(E->Extension);
                    if (Options & foIncludeAll)
                        All.Add(E->Extension);
                }
            // A class whose extensions were all filtered out must not leave an entry with an empty
            // pattern.
            if (ClassExts.Items.empty())
                continue;
            QStringList Exts;
            for (const auto &X : ClassExts.Items)
                Exts << X.first;
            Entries.Add(C->Description, PatternOf(Exts));
        }
    } else {
        for (const auto &E : FExtensionList) {
            if (!Matches(*E))
                continue;
            // An extension without its own description borrows that of its class.
            const QString Desc = !E->Description.isEmpty() || !E->ClassReference ? E->Description
                                                                                 : E->ClassReference->Description;
            Entries.Add(Desc, PatternOf({E->Extension}));
            if (Options & foIncludeAll)
                All.Add(E->Extension);
        }
    }
    QString Result;
    if ((Options & foIncludeAll) && !All.Items.empty()) {
        QStringList Exts;
        for (const auto &X : All.Items)
            Exts << X.first;
        Result = QStringLiteral("All images|") + PatternOf(Exts) + QStringLiteral("|");
    }
    for (const auto &X : Entries.Items) {
        Result += X.first;
        if (WithExt)
            Result += QStringLiteral(" (") + X.second + QStringLiteral(")");
        Result += QStringLiteral("|") + X.second + QStringLiteral("|");
    }
    // Each pair was closed with "|", so the last one is cut off; an empty result stays empty.
    if (Result.endsWith(QLatin1Char('|')))
        Result.chop(1);
    return Result;
}

void ImgTiffInitialize()
{
    // A repeated call leaves the registry and TiffImage16 untouched; registering "tiff" again
    // would throw.
    if (GraphicFormats)
        return;
    GraphicFormats = new TFileFormatList;
    GraphicFormats->RegisterFileFormat(QStringLiteral("tiff"), QStringLiteral("Tagged image file format images"),
                                       QStringLiteral("Macintosh TIFF images"), ftMultiImage | ftRaster, false,
                                       true, &TTIFFGraphic::ClassInfo);
    // The empty common text keeps the class description set by the "tiff" registration just
    // before.
    GraphicFormats->RegisterFileFormat(QStringLiteral("tif"), QString(), QStringLiteral("PC TIF images"),
                                       ftMultiImage | ftRaster, false, true, &TTIFFGraphic::ClassInfo);
    FileFormatsRegister(*GraphicFormats);
    TiffImage16.Valid = false;
    TiffImage16.Data = nullptr;
}

void ImgTiffFinalize()
{
    // The buffer must be freed before the reset below, which overwrites the only pointer used here
    // to reach it.
    if (TiffImage16.Data)
        MemFree(TiffImage16.Data);
    TiffImage16 = TTiffImage16();
    // The empty extension selects removal by class, which takes out both "tiff" and "tif".
    if (GraphicFormats)
        GraphicFormats->UnregisterFileFormat(QString(), &TTIFFGraphic::ClassInfo);
    delete GraphicFormats;
    // Lets a later ImgTiffInitialize build a new registry.
    GraphicFormats = nullptr;
}
