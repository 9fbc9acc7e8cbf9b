// Workbook files read: the zip container through minizip, its XML parts
// with Qt's stream reader, every count, index and depth checked.
#include "print/Spreadsheet_L.h"

#include "core/XmlDepth_L.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QXmlStreamReader>

#include <unzip.h>

#include <cstring>

namespace {

// The limit serves twice: for the entries of the zip directory and for the sheets the workbook
// part names.
constexpr int32_t XlsxMaxEntries = 10000;
// Both number parsers stop as soon as a value passes these, so their running totals stay far below
// the range of int64_t.
constexpr int32_t XlsxMaxRows = 1048576, XlsxMaxCols = 16384;
// 256 << 20 is 268435456 and still fits an int. Only ExcelReadFile applies it; bytes handed
// straight to ExcelReadBytes are not measured against it.
constexpr int64_t XlsxMaxFileBytes = 256 << 20;

// The zip bytes as a minizip stream.
struct TXlsxMem {
    // Not owned: the array must outlive the zip that reads from it.
    const QByteArray *Bytes = nullptr;
    // Stays between 0 and the size of Bytes: XlsxRead moves it by what it copied, XlsxSeek refuses
    // any other place.
    int64_t Pos = 0;
};

// The opaque pointer is itself the stream, so name and mode are ignored, nothing is allocated, and
// each open shares the one position.
voidpf ZCALLBACK XlsxOpen(voidpf Opaque, const void *, int) { return Opaque; }
uLong ZCALLBACK XlsxRead(voidpf, voidpf Stream, void *Buf, uLong Size)
{
    auto *M = static_cast<TXlsxMem *>(Stream);
    const int64_t Left = M->Bytes->size() - M->Pos;
    // A read past the end is cut short. With 100 bytes, Pos 90 and Size 40, ten bytes are copied,
    // Pos becomes 100 and 10 is returned; the next read gives 0.
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(Left, int64_t(Size)));
    if (n > 0)
        std::memcpy(Buf, M->Bytes->constData() + M->Pos, size_t(n));
    M->Pos += n;
    return uLong(n);
}
// Zero bytes written tells minizip that writing failed; the caller's array is const and stays as
// it is.
uLong ZCALLBACK XlsxWrite(voidpf, voidpf, const void *, uLong) { return 0; }
ZPOS64_T ZCALLBACK XlsxTell(voidpf, voidpf Stream) { return ZPOS64_T(static_cast<TXlsxMem *>(Stream)->Pos); }
long ZCALLBACK XlsxSeek(voidpf, voidpf Stream, ZPOS64_T Offset, int Origin)
{
    auto *M = static_cast<TXlsxMem *>(Stream);
    const int64_t Size = M->Bytes->size();
    // Offset is unsigned, so it is compared before the cast: a negative offset passed as a huge
    // number is refused here, and the sums below cannot overflow.
    if (Offset > ZPOS64_T(Size))
        return -1;
    int64_t To = 0;
    switch (Origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        To = int64_t(Offset);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        To = M->Pos + int64_t(Offset);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        To = Size + int64_t(Offset);
        break;
    default:
        return -1;
    }
    // With Size 100 and Pos 60, a step of 50 from the current place gives 110 and is refused. Pos
    // is set after this check, so a failed seek leaves it where it was.
    if (To < 0 || To > Size)
        return -1;
    M->Pos = To;
    return 0;
}
// Nothing to free: the stream is a member of TXlsxZip and goes with it.
int ZCALLBACK XlsxClose(voidpf, voidpf) { return 0; }
int ZCALLBACK XlsxError(voidpf, voidpf) { return 0; }

// The parts of an open zip by name; every part read is held to the limit.
class TXlsxZip {
public:
    // A container that minizip cannot open leaves FZip null. The constructor reports nothing; List
    // and Read then return false.
    explicit TXlsxZip(const QByteArray &Bytes)
    {
        FMem.Bytes = &Bytes;
        zlib_filefunc64_def F{};
        F.zopen64_file = XlsxOpen;
        F.zread_file = XlsxRead;
        F.zwrite_file = XlsxWrite;
        F.ztell64_file = XlsxTell;
        F.zseek64_file = XlsxSeek;
        F.zclose_file = XlsxClose;
        F.zerror_file = XlsxError;
        // minizip keeps this address for as long as the zip is open, so FMem must not move.
        F.opaque = &FMem;
        FZip = unzOpen2_64("", &F);
    }
    ~TXlsxZip()
    {
        if (FZip)
            unzClose(FZip);
    }
    // A copy would hold callbacks that point at the first object's FMem, and both destructors
    // would close the same handle.
    TXlsxZip(const TXlsxZip &) = delete;
    TXlsxZip &operator=(const TXlsxZip &) = delete;

    // The names of all entries; false for a broken or too large directory.
    bool List(QStringList &Names)
    {
        if (!FZip)
            return false;
        unz_global_info64 G{};
        // This is the count the directory claims; the loop below counts the entries really found
        // as well.
        if (unzGetGlobalInfo64(FZip, &G) != UNZ_OK || G.number_entry > uint64_t(XlsxMaxEntries))
            return false;
        for (int r = unzGoToFirstFile(FZip); r == UNZ_OK; r = unzGoToNextFile(FZip)) {
            char Name[1024];
            unz_file_info64 I{};
            if (unzGetCurrentFileInfo64(FZip, &I, Name, sizeof Name, nullptr, 0, nullptr, 0) != UNZ_OK)
                return false;
            if (Names.size() >= XlsxMaxEntries)
                return false;
            // minizip ends the name with a zero only when it fits the buffer, hence strnlen. A
            // name of 1024 bytes or more comes out cut.
            Names << QString::fromUtf8(Name, qsizetype(strnlen(Name, sizeof Name)));
        }
        return true;
    }
    // One part whole; false when missing, broken or beyond the limit.
    bool Read(const QString &Name, QByteArray &Out)
    {
        // Cleared first, so a part that is not found leaves Out empty. A failure further down can
        // leave the bytes read so far, so callers must go by the result.
        Out.clear();
        // The 1 asks for an exact match of case.
        if (!FZip || unzLocateFile(FZip, Name.toUtf8().constData(), 1) != UNZ_OK)
            return false;
        unz_file_info64 I{};
        // The size stated in the directory turns away a large part before anything is unpacked. It
        // is only a claim, so the loop checks the real size again.
        if (unzGetCurrentFileInfo64(FZip, &I, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            I.uncompressed_size > uint64_t(ExcelFileMaxPartBytes) || unzOpenCurrentFile(FZip) != UNZ_OK)
            return false;
        bool Ok = true;
        char Buf[65536];
        for (;;) {
            const int n = unzReadCurrentFile(FZip, Buf, sizeof Buf);
            // Checked before the append, so Out never grows beyond ExcelFileMaxPartBytes whatever
            // size the entry stated.
            if (n < 0 || Out.size() + n > ExcelFileMaxPartBytes) {
                Ok = false;
                break;
            }
            if (n == 0)
                break;
            Out.append(Buf, n);
        }
        // The checksum is compared at the close.
        if (unzCloseCurrentFile(FZip) != UNZ_OK)
            Ok = false;
        return Ok;
    }

private:
    TXlsxMem FMem;
    unzFile FZip = nullptr;
};

// A stream reader that refuses elements nested too deeply.
class TXlsxXml {
public:
    explicit TXlsxXml(const QByteArray &Data) : R(Data) {}
    // The next start element; false at the end or on an error.
    bool NextStart()
    {
        // Goes through the elements of all levels in document order, so a caller that wants direct
        // children only must compare Depth itself.
        while (!R.atEnd()) {
            const auto T = R.readNext();
            if (T == QXmlStreamReader::StartElement) {
                // Depth is the number of open elements, 1 at the root. The raised error makes
                // atEnd true, and Failed reports it to the caller.
                if (++Depth > XmlMaxDepth) {
                    R.raiseError(QStringLiteral("nested too deeply"));
                    return false;
                }
                return true;
            }
            if (T == QXmlStreamReader::EndElement)
                --Depth;
        }
        return false;
    }
    // The reader at a start element: the text inside it up to its end,
    // where the reader then stands. OnlyT takes the text of "t" elements
    // alone (the runs of a string), leaving phonetic runs out.
    QString Text(bool OnlyT)
    {
        QString S;
        // The end tag that takes Depth below Start is the one of the element the reader stood on.
        // For an "si" at depth 2, its "t" goes to 3 and back to 2, and the closing "si" gives 1
        // and ends the loop.
        const int32_t Start = Depth;
        // Skip and TDepth hold the depth of the open "rPh" and "t" elements, 0 for none; that
        // works because an open element has a depth of at least 1.
        int32_t Skip = 0, TDepth = OnlyT && R.name() == QLatin1String("t") ? Depth : 0;
        while (!R.atEnd()) {
            const auto T = R.readNext();
            if (T == QXmlStreamReader::StartElement) {
                if (++Depth > XmlMaxDepth) {
                    R.raiseError(QStringLiteral("nested too deeply"));
                    return S;
                }
                if (!Skip && R.name() == QLatin1String("rPh"))
                    Skip = Depth;
                if (!TDepth && R.name() == QLatin1String("t"))
                    TDepth = Depth;
            } else if (T == QXmlStreamReader::EndElement) {
                // Compared before Depth is lowered, since the marks were taken after it was
                // raised. A string with "A" in a "t" and "B" in a "t" inside "rPh" gives "A".
                if (Depth == Skip)
                    Skip = 0;
                if (Depth == TDepth)
                    TDepth = 0;
                if (--Depth < Start)
                    break;
            } else if (T == QXmlStreamReader::Characters && !Skip && (!OnlyT || TDepth)) {
                // Appended, as the text of one element can come in several pieces, with child
                // elements or CDATA between them.
                S += R.text();
            }
        }
        return S;
    }
    // A missing attribute and an empty one both give an empty string.
    QString Attr(const char *Name) const { return R.attributes().value(QLatin1String(Name)).toString(); }
    // An attribute of any namespace by its local name.
    QString AttrLocal(const char *Name) const
    {
        // The sheet element carries its relationship as "r:id", whose prefix a file may choose
        // freely; the local name "id" finds it and does not match "sheetId".
        for (const QXmlStreamAttribute &A : R.attributes())
            if (A.name() == QLatin1String(Name))
                return A.value().toString();
        return QString();
    }
    // A part that ends too early is not a failure: what was read up to there is kept. Other errors
    // are, the depth limit among them. Broken counts the early end too.
    bool Failed() const { return R.hasError() && R.error() != QXmlStreamReader::PrematureEndOfDocumentError; }
    bool Broken() const { return R.hasError(); }
    QXmlStreamReader R;
    // Public because XlsxReadSheet also reads tokens through R directly; whoever does so must
    // raise and lower Depth for each start and end element.
    int32_t Depth = 0;
};

// "A1" into row and column; false for anything else or outside a sheet.
bool XlsxCellRef(const QString &Ref, int32_t &Row, int32_t &Col)
{
    qsizetype i = 0;
    int64_t C = 0, Rw = 0;
    while (i < Ref.size() && Ref[i].isLetter() && Ref[i].unicode() < 128) {
        // Letters are digits of base 26 that run from 1 to 26. "AB12" gives 1, then 1 * 26 + 2 =
        // 28, so column 28 of row 12. "XFD" gives 24, 630 and 16384, the last column allowed.
        C = C * 26 + (Ref[i].toUpper().unicode() - 'A' + 1);
        if (C > XlsxMaxCols)
            return false;
        ++i;
    }
    const qsizetype Digits = i;
    while (i < Ref.size() && Ref[i] >= QLatin1Char('0') && Ref[i] <= QLatin1Char('9')) {
        Rw = Rw * 10 + (Ref[i].unicode() - '0');
        if (Rw > XlsxMaxRows)
            return false;
        ++i;
    }
    // Refuses "12" for want of a column, "A" and "A0" for want of a row, and "A1B" for what is
    // left over. Row and Col are not touched on failure.
    if (C < 1 || Rw < 1 || i != Ref.size() || Digits == i)
        return false;
    Row = int32_t(Rw);
    Col = int32_t(C);
    return true;
}

// A part name from a relationship target: relative to Base's folder unless
// it begins with "/"; "." and ".." resolved.
QString XlsxResolve(const QString &Base, const QString &Target)
{
    // With Base "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
    // "../a.xml" becomes "a.xml", and "/xl/b.xml" becomes "xl/b.xml", as entry names in the zip
    // have no leading slash.
    QStringList Parts;
    QString Path = Target;
    if (!Target.startsWith(QLatin1Char('/'))) {
        const qsizetype Slash = Base.lastIndexOf(QLatin1Char('/'));
        Path = (Slash >= 0 ? Base.left(Slash + 1) : QString()) + Target;
    }
    for (const QString &P : Path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A ".." above the top folder is dropped instead of failing, as removeLast needs a list
        // that is not empty.
        if (P == QLatin1String(".."))
            Parts.isEmpty() ? void() : Parts.removeLast();
        else if (P != QLatin1String("."))
            Parts << P;
    }
    return Parts.join(QLatin1Char('/'));
}

// Relationships of a part: id -> (type, target part).
struct TXlsxRel {
    // Target is already resolved to a name that TXlsxZip::Read can look up.
    QString Type, Target;
};
bool XlsxReadRels(TXlsxZip &Zip, const QString &Part, QHash<QString, TXlsxRel> &Rels, QString &Err)
{
    // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels". With an empty Part,
    // Slash is -1 and the name becomes "_rels/.rels", the package's own.
    const qsizetype Slash = Part.lastIndexOf(QLatin1Char('/'));
    const QString RelsName = Part.left(Slash + 1) + QStringLiteral("_rels/") + Part.mid(Slash + 1) + QStringLiteral(".rels");
    QByteArray Data;
    if (!Zip.Read(RelsName, Data))
        return true; // a part without relationships
    TXlsxXml X(Data);
    // An external target names something outside the zip, so it is passed over. When an Id comes
    // twice, the later one replaces the earlier.
    while (X.NextStart())
        if (X.R.name() == QLatin1String("Relationship") && X.Attr("TargetMode") != QLatin1String("External"))
            Rels.insert(X.Attr("Id"), {X.Attr("Type"), XlsxResolve(Part, X.Attr("Target"))});
    if (X.Failed()) {
        Err = RelsName + QStringLiteral(": ") + X.R.errorString();
        return false;
    }
    return true;
}

// Cells refer to these strings by position, so each "si" adds one entry, even an empty one.
// Without the part the list stays empty, and the first cell that asks for a shared string fails.
bool XlsxReadShared(TXlsxZip &Zip, const QString &Part, QStringList &Shared, int64_t &Budget, QString &Err)
{
    QByteArray Data;
    if (Part.isEmpty() || !Zip.Read(Part, Data))
        return true;
    TXlsxXml X(Data);
    while (X.NextStart())
        if (X.R.name() == QLatin1String("si")) {
            if (--Budget < 0) {
                Err = QStringLiteral("too many strings");
                return false;
            }
            Shared << X.Text(true);
        }
    if (X.Failed()) {
        Err = Part + QStringLiteral(": ") + X.R.errorString();
        return false;
    }
    return true;
}

// The cells of one sheet part; Formulas notes an "f" element.
bool XlsxReadSheet(const QByteArray &Data, const QStringList &Shared, TExcelFileSheet &Sheet, bool &Formulas,
                   int64_t &Budget, QString &Err)
{
    TXlsxXml X(Data);
    // The place of the last cell, from which cells without a reference count on: two such cells in
    // row 5 go to columns 1 and 2.
    int32_t Row = 0, Col = 0;
    while (X.NextStart()) {
        const auto Name = X.R.name();
        if (Name == QLatin1String("row")) {
            const QString R = X.Attr("r");
            bool Ok = true;
            // A row without a number follows the one before it. toInt also fails on a number too
            // large for an int, so this ends as an error and does not wrap.
            const int32_t N = R.isEmpty() ? Row + 1 : R.toInt(&Ok);
            if (!Ok || N < 1 || N > XlsxMaxRows) {
                Err = QStringLiteral("row %1 outside the sheet").arg(R);
                return false;
            }
            Row = N;
            Col = 0;
        } else if (Name == QLatin1String("c")) {
            const QString Ref = X.Attr("r"), Type = X.Attr("t");
            // The place by counting, used when the cell has no reference; the 1 covers a cell that
            // comes before any row. A reference replaces both values, the row's own number
            // included.
            int32_t r = Row < 1 ? 1 : Row, c = Col + 1;
            if (!Ref.isEmpty() && !XlsxCellRef(Ref, r, c)) {
                Err = QStringLiteral("cell %1 outside the sheet").arg(Ref);
                return false;
            }
            if (c > XlsxMaxCols) {
                Err = QStringLiteral("a cell right of the sheet");
                return false;
            }
            // Taken over even if the cell turns out empty, so that after "C2" a cell without a
            // reference lands in D2.
            Row = r;
            Col = c;
            // The cell's value and formula, its children only.
            QString V, Inline;
            bool HasV = false, HasInline = false;
            // In the usual nesting of worksheet, sheetData, row and cell this is 4: children stand
            // at 5, and the cell's end tag takes Depth to 3 and ends the loop.
            const int32_t CellDepth = X.Depth;
            while (!X.R.atEnd() && !X.Broken()) {
                const auto T = X.R.readNext();
                if (T == QXmlStreamReader::StartElement) {
                    if (++X.Depth > XmlMaxDepth) {
                        X.R.raiseError(QStringLiteral("nested too deeply"));
                        break;
                    }
                    if (X.Depth != CellDepth + 1)
                        continue;
                    const auto Child = X.R.name();
                    if (Child == QLatin1String("f")) {
                        // Only noted; the formula's text is passed over, and the cell gets the
                        // result stored in "v".
                        Formulas = true;
                    } else if (Child == QLatin1String("v")) {
                        // Text reads through the end of "v" and leaves Depth at CellDepth, so the
                        // loop goes on with the next child.
                        V = X.Text(false);
                        HasV = true;
                    } else if (Child == QLatin1String("is")) {
                        Inline = X.Text(true);
                        HasInline = true;
                    }
                } else if (T == QXmlStreamReader::EndElement && --X.Depth < CellDepth) {
                    break;
                }
            }
            // A cell cut off in the middle is not stored. Whether the sheet then fails is decided
            // by Failed after the loop.
            if (X.Broken())
                break;
            QVariant Value;
            if (Type == QLatin1String("s")) {
                bool Ok = false;
                const int64_t k = V.trimmed().toLongLong(&Ok);
                if (!Ok || k < 0 || k >= Shared.size()) {
                    Err = QStringLiteral("cell %1: no shared string %2").arg(Ref, V);
                    return false;
                }
                Value = Shared[qsizetype(k)];
            } else if (Type == QLatin1String("inlineStr")) {
                Value = Inline;
            } else if (Type == QLatin1String("str") || Type == QLatin1String("e")) {
                Value = V;
            } else if (HasV) {
                bool Ok = false;
                // Reads in the C locale, so the point is the decimal sign whatever the user's
                // settings. A boolean's "1" becomes the number 1; what is no number stays text.
                const double D = V.trimmed().toDouble(&Ok);
                Value = Ok ? QVariant(D) : QVariant(V);
            }
            // A cell with formatting alone is left out and does not count against the budget.
            if (!HasV && !HasInline)
                continue;
            if (--Budget < 0) {
                Err = QStringLiteral("too many cells");
                return false;
            }
            Sheet.Cells.emplace_back(r, c, Value);
        }
    }
    if (X.Failed()) {
        Err = X.R.errorString();
        return false;
    }
    return true;
}

} // namespace

// Each step needs the one before: the package's relationships name the workbook part, its
// relationships name the sheets and strings, and the strings must be there before a cell is read.
// On failure Book is emptied and Error filled; on success Error is not touched.
bool ExcelReadBytes(const QByteArray &Bytes, TExcelFileBook &Book, QString *Error)
{
    Book = {};
    QString Err;
    const auto Fail = [&](const QString &Why) {
        if (Error)
            *Error = Why;
        Book = {};
        return false;
    };
    TXlsxZip Zip(Bytes);
    QStringList Names;
    if (!Zip.List(Names))
        return Fail(QStringLiteral("not a workbook file"));
    // What a workbook written back from cell values would lose.
    const std::pair<const char *, const char *> Kept[] = {
        {"xl/charts/", "charts"},       {"xl/chartsheets/", "charts"}, {"xl/drawings/", "drawings"},
        {"xl/media/", "drawings"},      {"xl/vbaProject", "macros"},  {"xl/macrosheets/", "macros"},
        {"xl/dialogsheets/", "macros"},
    };
    // Each kind is noted once, however many entries show it: a chart part and a chart sheet
    // together give one "charts".
    for (const QString &N : Names)
        for (const auto &[Prefix, What] : Kept)
            if (N.startsWith(QLatin1String(Prefix), Qt::CaseInsensitive) && !Book.Unkept.contains(What))
                Book.Unkept << QString::fromLatin1(What);
    // The workbook part from the package's relationships.
    QHash<QString, TXlsxRel> Root;
    if (!XlsxReadRels(Zip, QString(), Root, Err))
        return Fail(Err);
    QString BookPart = QStringLiteral("xl/workbook.xml");
    // Only the end of the type is compared, because the address before it differs between the
    // variants of the format.
    for (const TXlsxRel &R : Root)
        if (R.Type.endsWith(QLatin1String("/officeDocument")))
            BookPart = R.Target;
    QByteArray Data;
    if (!Zip.Read(BookPart, Data))
        return Fail(QStringLiteral("no workbook part"));
    QHash<QString, TXlsxRel> Rels;
    if (!XlsxReadRels(Zip, BookPart, Rels, Err))
        return Fail(Err);
    struct TSheetRef {
        QString Name, Part;
    };
    std::vector<TSheetRef> Refs;
    int32_t Active = 0;
    {
        TXlsxXml X(Data);
        while (X.NextStart()) {
            if (X.R.name() == QLatin1String("sheet")) {
                const auto It = Rels.constFind(X.AttrLocal("id"));
                if (It == Rels.constEnd())
                    return Fail(QStringLiteral("sheet %1 has no part").arg(X.Attr("name")));
                if (Refs.size() >= size_t(XlsxMaxEntries))
                    return Fail(QStringLiteral("too many sheets"));
                Refs.push_back({X.Attr("name"), It->Target});
            } else if (X.R.name() == QLatin1String("workbookView")) {
                // A missing or unreadable number gives 0. The sheets are not all known yet, so the
                // range is checked at the end.
                Active = X.Attr("activeTab").toInt();
            }
        }
        if (X.Failed())
            return Fail(BookPart + QStringLiteral(": ") + X.R.errorString());
    }
    if (Refs.empty())
        return Fail(QStringLiteral("no sheets"));
    QString SharedPart;
    for (const TXlsxRel &R : Rels)
        if (R.Type.endsWith(QLatin1String("/sharedStrings")))
            SharedPart = R.Target;
    int64_t Budget = ExcelFileMaxCells;
    QStringList Shared;
    if (!XlsxReadShared(Zip, SharedPart, Shared, Budget, Err))
        return Fail(Err);
    // Strings and cells each get the full budget, but the cells of all sheets share this one.
    Budget = ExcelFileMaxCells;
    bool Formulas = false;
    // Each reference yields one entry in Book.Sheets, in the same order, so that the active tab's
    // index still fits.
    for (const TSheetRef &S : Refs) {
        TExcelFileSheet Sheet;
        Sheet.Name = S.Name;
        // A chart sheet or a missing part is kept as an empty sheet here, and
        // noted above when it holds what would be lost.
        if (Zip.Read(S.Part, Data) && !XlsxReadSheet(Data, Shared, Sheet, Formulas, Budget, Err))
            return Fail(S.Name + QStringLiteral(": ") + Err);
        Book.Sheets.push_back(std::move(Sheet));
    }
    if (Formulas)
        Book.Unkept.prepend(QStringLiteral("formulas"));
    // With three sheets the valid indexes are 0 to 2; a 3 or a negative number falls back to the
    // first sheet.
    Book.ActiveSheet = Active >= 0 && size_t(Active) < Book.Sheets.size() ? Active : 0;
    return true;
}

bool ExcelReadFile(const QString &FileName, TExcelFileBook &Book, QString *Error)
{
    Book = {};
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = F.errorString();
        return false;
    }
    // Checked before readAll, so a file that is too large is never loaded.
    if (F.size() > XlsxMaxFileBytes) {
        if (Error)
            *Error = QStringLiteral("file too large");
        return false;
    }
    // The bytes are a temporary that lives until the call returns, as long as the zip inside needs
    // them.
    return ExcelReadBytes(F.readAll(), Book, Error);
}
