// Formatted text to RTF and back.
#include "print/RtfDoc_L.h"

#include "platform/CodePage.h"

#include <QtCore/QPointer>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void RtfTextPut(QByteArray &Out, const QString &Text)
{
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (U == u'\\' || U == u'{' || U == u'}') {
            Out += '\\';
            Out += char(U);
        } else if (U == u'\t') {
            // The blank ends the control word and the reader swallows it. Without it a following
            // letter or digit would be read as part of the word.
            Out += "\\tab ";
        } else if (U == QChar::LineSeparator || U == u'\n') {
            Out += "\\line ";
        } else if (U >= 0x20 && U < 0x80) {
            Out += char(U);
        } else if (U < 0x20) {
            // Other control characters carry no text.
        } else {
            const QByteArray A = PlatStringToAnsi(QString(C));
            if (A.size() == 1 && (A[0] != '?' || U == u'?'))
                Out += "\\'" + QByteArray::number(uint8_t(A[0]), 16).rightJustified(2, '0');
            else
                Out += "\\u" + QByteArray::number(int16_t(U)) + '?';
        }
    }
}

// Takes the first family only. The result is never empty and never holds ";", at which the reader
// ends a name. Families that differ only in characters beyond ASCII become the same name and then
// share one font entry.
QByteArray RtfFontName(const QTextCharFormat &F)
{
    const QStringList Fam = F.fontFamilies().toStringList();
    const QString N = Fam.isEmpty() ? QStringLiteral("Arial") : Fam.first();
    // Font tables hold plain names: no escapes, no group or entry marks.
    QByteArray Out;
    for (const QChar C : N)
        if (C.unicode() >= 0x20 && C.unicode() < 0x80 && C != u';' && C != u'{' && C != u'}' && C != u'\\')
            Out += char(C.unicode());
        else if (C.unicode() >= 0x80)
            Out += '?';
    Out = Out.trimmed();
    return Out.isEmpty() ? QByteArray("Arial") : Out;
}

} // namespace

namespace {

// What the writer puts out in order: paragraphs, and tables of the top level
// (a table inside a cell or another frame gives its paragraphs only).
struct TRtfItem {
    // Invalid in an item that holds a table.
    QTextBlock Block;
    // Not owned: it points into the document, so the items may not outlive it or a change to it.
    const QTextTable *Table = nullptr;
};

// Walks a frame in document order. A top-level table becomes one item and is not entered here;
// PutTable calls this again for each of its cells. Other frames are entered with Top false, which
// flattens whatever tables they hold.
void RtfCollect(QTextFrame::iterator It, std::vector<TRtfItem> &Out, bool Top)
{
    for (; !It.atEnd(); ++It) {
        if (QTextFrame *F = It.currentFrame()) {
            const auto *T = qobject_cast<const QTextTable *>(F);
            if (T && Top)
                Out.push_back({QTextBlock(), T});
            else
                RtfCollect(F->begin(), Out, false);
        } else if (It.currentBlock().isValid()) {
            Out.push_back({It.currentBlock(), nullptr});
        }
    }
}

// Collects Body while Fonts and Colours fill up. Both tables have to stand before the text in the
// finished document, so RtfFromDocument builds the head only after the last paragraph and table
// were put.
class TRtfWriter {
public:
    explicit TRtfWriter(const QTextDocument &Doc) : Doc(Doc) {}
    void PutBlock(const QTextBlock &B, bool InTable);
    void PutTable(const QTextTable &T);

    const QTextDocument &Doc;
    // The position in the list is the number written after "\f"; entries are only appended, so
    // numbers already in Body stay right.
    QList<QByteArray> Fonts;
    // Numbered from 1 in the text, because entry 0 of the written table is the automatic colour.
    QList<QRgb> Colours;
    QByteArray Body;

private:
    int FontIdx(const QByteArray &N)
    {
        qsizetype I = Fonts.indexOf(N);
        if (I < 0) {
            Fonts.append(N);
            I = Fonts.size() - 1;
        }
        return int(I);
    }
    // QColor::rgb drops transparency, so colours that differ only in alpha share an entry. The
    // first colour gets number 1.
    int ColourIdx(const QColor &C)
    {
        qsizetype I = Colours.indexOf(C.rgb());
        if (I < 0) {
            Colours.append(C.rgb());
            I = Colours.size() - 1;
        }
        return int(I) + 1;
    }
};

// Writes the paragraph's properties and its text but not its end: the caller adds "\par" or
// "\cell", whichever closes it.
void TRtfWriter::PutBlock(const QTextBlock &B, bool InTable)
{
    // "\pard" resets what the last paragraph set, "\intbl" included, so it has to come first. It
    // also makes left alignment the default, which is why the switch writes no word for that.
    Body += InTable ? "\\pard\\intbl" : "\\pard";
    switch (B.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        Body += "\\qc";
        break;
    case Qt::AlignRight:
        Body += "\\qr";
        break;
    case Qt::AlignJustify:
        Body += "\\qj";
        break;
    default:
        break;
    }
    Body += ' ';
    // Neighbours that differ only in what RTF does not carry share a group.
    QByteArray Open;
    for (auto It = B.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fr = It.fragment();
        if (!Fr.isValid())
            continue;
        // A fragment of control characters only writes nothing.
        QByteArray Text;
        // Converted before FontIdx and ColourIdx run, so that a fragment which writes nothing adds
        // no font or colour entry.
        RtfTextPut(Text, Fr.text());
        if (Text.isEmpty())
            continue;
        const QTextCharFormat F = Fr.charFormat();
        // The control words double as the key of the group: two neighbours that both give
        // "{\f0\fs24\b" are written in a single one.
        QByteArray Ctl = "{\\f" + QByteArray::number(FontIdx(RtfFontName(F)));
        // Without a size of its own the text takes the document's default. That is -1 for a font
        // set in pixels, and then no "\fs" is written. 10.5 points give "\fs21".
        const double Pt = F.fontPointSize() > 0 ? F.fontPointSize() : Doc.defaultFont().pointSizeF();
        if (Pt > 0)
            Ctl += "\\fs" + QByteArray::number(int(std::lround(Pt * 2)));
        // Weight is kept as bold or not: a semi-bold text falls below the limit and is written as
        // normal.
        if (F.fontWeight() >= QFont::Bold)
            Ctl += "\\b";
        if (F.fontItalic())
            Ctl += "\\i";
        if (F.fontUnderline())
            Ctl += "\\ul";
        if (F.fontStrikeOut())
            Ctl += "\\strike";
        if (F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().style() != Qt::NoBrush)
            Ctl += "\\cf" + QByteArray::number(ColourIdx(F.foreground().color()));
        if (Ctl != Open) {
            if (!Open.isEmpty())
                Body += '}';
            Body += Ctl + ' ';
            Open = Ctl;
        }
        Body += Text;
    }
    if (!Open.isEmpty())
        Body += '}';
}

// Takes two passes: the first finds the column widths over all rows, the second writes the rows,
// each with a full definition of its cells before their text.
void TRtfWriter::PutTable(const QTextTable &T)
{
    const int Rows = T.rows(), Cols = T.columns();
    // Collected with Top false, so every item is a paragraph and its Block can be used without a
    // check.
    const auto CellBlocks = [](const QTextTableCell &C) {
        std::vector<TRtfItem> Items;
        RtfCollect(C.begin(), Items, false);
        return Items;
    };
    // Columns as wide as their widest single-column text, at least an inch.
    std::vector<int64_t> W(size_t(Cols), 1440);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            const QTextTableCell C = T.cellAt(r, c);
            // cellAt gives the same merged cell for each grid place it covers; comparing row and
            // column counts it once. A cell over several columns has no say in the width of one.
            if (C.row() != r || C.column() != c || C.columnSpan() != 1)
                continue;
            for (const TRtfItem &I : CellBlocks(C)) {
                // Counted as written: control characters carry no text.
                const QString Text = I.Block.text();
                const int64_t N = std::count_if(Text.begin(), Text.end(),
                                                [](QChar Ch) { return Ch.unicode() >= 0x20 || Ch == u'\t'; });
                // In twips. A paragraph of 20 characters asks for 120 * 20 + 240 = 2640, while one
                // of 10 or fewer stays within the 1440 minimum.
                W[size_t(c)] = std::max<int64_t>(W[size_t(c)], 120 * N + 240);
            }
        }
    for (int r = 0; r < Rows; ++r) {
        Body += "\\trowd\\trgaph108";
        // Holds one entry for each "\cellx" written, so that the row ends up with as many "\cell"
        // as it defined.
        std::vector<QTextTableCell> Cells;
        // "\cellx" takes the right edge of a cell, not its width: three columns of 1440 give 1440,
        // 2880 and 4320. A cell over two columns adds both widths and writes one edge.
        int64_t X = 0;
        for (int c = 0; c < Cols;) {
            const QTextTableCell C = T.cellAt(r, c);
            const int Span = std::max(1, C.column() == c ? C.columnSpan() : 1);
            for (int j = c; j < c + Span && j < Cols; ++j)
                X += W[size_t(j)];
            // Border words apply to the next "\cellx" only and are therefore repeated for each
            // cell.
            Body += "\\clbrdrt\\brdrw15\\brdrs\\clbrdrl\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs"
                    "\\clbrdrr\\brdrw15\\brdrs\\cellx" +
                    QByteArray::number(X);
            // A cell spanned from the row above is written empty.
            Cells.push_back(C.row() == r ? C : QTextTableCell());
            c += Span;
        }
        Body += "\r\n";
        for (const QTextTableCell &C : Cells) {
            const std::vector<TRtfItem> Items = C.isValid() ? CellBlocks(C) : std::vector<TRtfItem>();
            if (Items.empty())
                Body += "\\pard\\intbl ";
            for (size_t i = 0; i < Items.size(); ++i) {
                PutBlock(Items[i].Block, true);
                // The last paragraph of a cell is ended by "\cell"; a "\par" before that would
                // come back as an extra empty paragraph.
                if (i + 1 < Items.size())
                    Body += "\\par ";
            }
            Body += "\\cell ";
        }
        Body += "\\row\r\n";
    }
}

} // namespace

// EnterCell creates the tables it reads with this same format.
QTextTableFormat RtfTableFormat()
{
    QTextTableFormat F;
    F.setBorder(1);
    F.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    F.setCellSpacing(0);
    F.setCellPadding(3);
    F.setBorderCollapse(true);
    return F;
}

QByteArray RtfFromDocument(const QTextDocument &Doc)
{
    TRtfWriter Wr(Doc);
    std::vector<TRtfItem> Items;
    RtfCollect(Doc.rootFrame()->begin(), Items, true);
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Table) {
            Wr.PutTable(*Items[i].Table);
            continue;
        }
        // No "\par" follows the last paragraph, because the reader's empty document already has
        // one block: two paragraphs need a single "\par".
        Wr.PutBlock(Items[i].Block, false);
        // A table goes on in the paragraph before it, as the reader splits it.
        if (i + 1 < Items.size() && !Items[i + 1].Table)
            Wr.Body += "\\par\r\n";
    }
    QList<QByteArray> &Fonts = Wr.Fonts;
    const QList<QRgb> &Colours = Wr.Colours;
    const QByteArray &Body = Wr.Body;
    QByteArray D = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    // "\deff0" names font 0, so the table needs an entry even when no text was written.
    if (Fonts.isEmpty())
        Fonts.append("Arial");
    for (qsizetype I = 0; I < Fonts.size(); ++I)
        D += "{\\f" + QByteArray::number(I) + "\\fnil " + Fonts[I] + ";}";
    D += '}';
    if (!Colours.isEmpty()) {
        // The leading ";" is the empty entry 0, the automatic colour, which is why ColourIdx
        // counts from 1.
        D += "{\\colortbl ;";
        for (const QRgb C : Colours)
            D += "\\red" + QByteArray::number(qRed(C)) + "\\green" + QByteArray::number(qGreen(C)) + "\\blue" +
                 QByteArray::number(qBlue(C)) + ';';
        D += '}';
    }
    D += "\r\n\\viewkind4\\uc1" + Body + "\r\n}\r\n";
    return D;
}

namespace {

// Where the characters of the current group go: into the document, nowhere, or into one of the two
// tables.
enum TRtfDest { RtfDestText, RtfDestSkip, RtfDestFonts, RtfDestColours };

// What a brace group saves and restores. "{" pushes a copy and "}" drops it, so a change lasts to
// the end of its group.
struct TRtfState {
    TRtfDest Dest = RtfDestText;
    QTextCharFormat Fmt;
    int32_t Uc = 1;
    int32_t Font = 0;
};

// Reads the data in one forward pass. Run splits it into braces, control words and characters;
// Word changes the state or the structure; Char sends a character to its destination. Text is
// buffered in Pending and reaches the document through Flush.
class TRtfReader {
public:
    TRtfReader(const QByteArray &Data, QTextDocument &Doc)
        : D(Data)
        , Cur(&Doc)
    {
    }
    bool Run();

private:
    void Word(const QByteArray &W, bool HasPrm, int32_t Prm);
    void Text(QChar C);
    void Flush();
    void Char(QChar C);
    // Puts the cursor where the next text goes: into the current cell while
    // the paragraph is a table's, else behind the table just left.
    void Place();
    void EnterCell();
    void LeaveTable();
    void SetAlign();

    const QByteArray &D;
    qsizetype P = 0;
    QTextCursor Cur;
    // Entry 0 is the level outside the document; the document's own group is entry 1.
    std::vector<TRtfState> St;
    // Indexed by font number; numbers the data left out hold an empty name.
    std::vector<QString> Fonts;
    std::vector<QColor> Colours; // entry 0 is the automatic colour
    QString FontName;
    int32_t FontNo = 0;
    int R = 0, G = 0, B = 0;
    // Text of one format not yet inserted. It belongs at the present cursor place, so Flush has to
    // run before the cursor moves or the paragraph ends.
    QString Pending;
    QTextCharFormat PendingFmt;
    int32_t SkipChars = 0;
    // The alignment of the paragraph being read, applied by SetAlign when that paragraph ends.
    Qt::Alignment Align = Qt::AlignLeft;
    // Tables: the one being filled, its row and cell, the cell the cursor
    // stands in, and the rows that had fewer cells than the table.
    QPointer<QTextTable> Tbl;
    // InTbl: the current paragraph belongs to a table. InRow: a row has begun and "\row" has not
    // come. MayLeave: a "\pard" came after a finished row, with no "\intbl" since.
    bool InTbl = false, InRow = false, MayLeave = false;
    // AtRow or AtCell at -1 makes EnterCell place the cursor anew.
    int Row = 0, Cell = 0, AtRow = -1, AtCell = -1;
    // Cells of the current row that hold something, closed or not.
    int RowUsed = 0;
    // Each finished row with the number of cells it used, for the merging in LeaveTable.
    std::vector<std::pair<int, int>> RowCells;
};

void TRtfReader::SetAlign()
{
    QTextBlockFormat Bf = Cur.blockFormat();
    if (Bf.alignment() == Align)
        return;
    Bf.setAlignment(Align);
    Cur.setBlockFormat(Bf);
}

// Makes the cell at Row and Cell exist and puts the cursor at its end. The table starts as 1 x 1
// and grows as cells turn up, because the reader makes no use of the cell definitions in front of
// a row.
void TRtfReader::EnterCell()
{
    if (!Tbl) {
        Flush();
        Tbl = Cur.insertTable(1, 1, RtfTableFormat());
        Row = Cell = RowUsed = 0;
        InRow = true;
        AtRow = -1;
        RowCells.clear();
    } else if (!InRow) {
        Flush();
        Tbl->appendRows(1);
        Row = Tbl->rows() - 1;
        Cell = RowUsed = 0;
        InRow = true;
        AtRow = -1;
    }
    if (Cell >= Tbl->columns()) {
        // Cell 2 in a table of two columns adds one. At the limit of 64 columns the index goes
        // back to 63, so the text of further cells is added behind that of the last.
        if (Tbl->columns() < RtfMaxColumns) {
            Flush();
            Tbl->appendColumns(Cell + 1 - Tbl->columns());
            AtRow = -1;
        } else {
            Cell = Tbl->columns() - 1;
        }
    }
    if (AtRow != Row || AtCell != Cell) {
        Flush();
        Cur = Tbl->cellAt(Row, Cell).lastCursorPosition();
        AtRow = Row;
        AtCell = Cell;
    }
    // Counts a cell as soon as it is entered, so one with text but no closing "\cell" is not
    // merged away.
    RowUsed = std::max(RowUsed, Cell + 1);
}

void TRtfReader::LeaveTable()
{
    if (!Tbl)
        return;
    Flush();
    // A row still open when the table ends has no "\row" to record it, so it is recorded here.
    if (InRow)
        RowCells.emplace_back(Row, std::max(Cell, RowUsed));
    // A row of fewer cells than the table ends with a cell across the rest.
    const int N = Tbl->columns();
    // Done only now, as the final column count is known only once all rows are read. A row of 2
    // cells in a table of 5 columns merges 4 columns from column 1; a row without cells is left
    // alone.
    for (const auto &[R, K] : RowCells)
        if (K > 0 && K < N)
            Tbl->mergeCells(R, K - 1, 1, N - K + 1);
    Cur.setPosition(Tbl->lastPosition() + 1);
    Tbl = nullptr;
    InRow = MayLeave = false;
    RowCells.clear();
}

void TRtfReader::Place()
{
    if (InTbl)
        EnterCell();
    else if (Tbl)
        LeaveTable();
}

void TRtfReader::Flush()
{
    if (Pending.isEmpty())
        return;
    Cur.insertText(Pending, PendingFmt);
    Pending.clear();
}

void TRtfReader::Char(QChar C)
{
    TRtfState &S = St.back();
    if (S.Dest == RtfDestFonts) {
        if (C == u';') {
            // The number comes from the data and sizes the list, so it is held below 4096; the
            // name of any other entry is dropped.
            if (FontNo >= 0 && FontNo < 4096) {
                if (Fonts.size() <= size_t(FontNo))
                    Fonts.resize(size_t(FontNo) + 1);
                Fonts[size_t(FontNo)] = FontName.trimmed();
            }
            FontName.clear();
        } else if (C.unicode() >= 0x20) {
            FontName += C;
        }
        return;
    }
    if (S.Dest == RtfDestColours) {
        // Each ";" closes an entry, so the lone one at the start of a colour table becomes entry
        // 0.
        if (C == u';') {
            if (Colours.size() < 4096)
                Colours.push_back(QColor(R, G, B));
            R = G = B = 0;
        }
        return;
    }
    if (S.Dest != RtfDestText)
        return;
    if (SkipChars > 0) {
        --SkipChars;
        return;
    }
    if (C.unicode() < 0x20 && C != u'\t')
        return;
    Text(C);
}

void TRtfReader::Text(QChar C)
{
    // Has to come before the character is buffered: Place may flush what is pending and move the
    // cursor into or out of a table.
    Place();
    if (!(PendingFmt == St.back().Fmt))
        Flush();
    PendingFmt = St.back().Fmt;
    Pending += C;
}

// Destination words are looked at first and work in any state. The font and colour tables then
// take the words meant for them, and only text groups reach the formatting and table words below.
void TRtfReader::Word(const QByteArray &W, bool HasPrm, int32_t Prm)
{
    TRtfState &S = St.back();
    if (W == "fonttbl") {
        S.Dest = RtfDestFonts;
        return;
    }
    if (W == "colortbl") {
        S.Dest = RtfDestColours;
        return;
    }
    static const char *const Skipped[] = {"stylesheet", "info", "pict", "header", "footer", "headerl",
                                          "headerr", "footerl", "footerr", "object", "fldinst", "listtable",
                                          "listoverridetable", "rsidtbl", "generator", "themedata", "latentstyles",
                                          "xmlnstbl", "mmathPr", "datastore", "colorschememapping", "bkmkstart",
                                          "bkmkend", "footnote", "annotation", "revtbl", "filetbl"};
    for (const char *K : Skipped)
        if (W == K) {
            S.Dest = RtfDestSkip;
            return;
        }
    if (S.Dest == RtfDestFonts) {
        if (W == "f" && HasPrm)
            FontNo = Prm;
        return;
    }
    if (S.Dest == RtfDestColours) {
        const int V = std::clamp(Prm, 0, 255);
        if (W == "red")
            R = V;
        else if (W == "green")
            G = V;
        else if (W == "blue")
            B = V;
        return;
    }
    if (S.Dest != RtfDestText)
        return;
    if (W == "par" || W == "sect" || W == "page") {
        // The order matters: Place finds the paragraph, Flush completes its text, SetAlign formats
        // it, and only then does insertBlock open the next.
        SkipChars = 0;
        Place();
        Flush();
        SetAlign();
        Cur.insertBlock();
    } else if (W == "trowd") {
        // A paragraph outside the table came since its last row: a new table.
        if (Tbl && !InRow && MayLeave)
            LeaveTable();
        // The paragraph before a table ends here without a "\par", so its text and alignment are
        // settled now. While a table is still held, the row goes on in it.
        if (!Tbl) {
            Flush();
            SetAlign();
        }
    } else if (W == "intbl") {
        InTbl = true;
        MayLeave = false;
    } else if (W == "cell") {
        SkipChars = 0;
        InTbl = true;
        // Called for a cell without text too, so that empty cells count. The next column is added
        // only when something enters it, so the last "\cell" of a row adds none.
        EnterCell();
        Flush();
        SetAlign();
        ++Cell;
    } else if (W == "row") {
        if (Tbl && InRow) {
            Flush();
            RowCells.emplace_back(Row, std::max(Cell, RowUsed));
            InRow = MayLeave = false;
        }
    } else if (W == "line") {
        Text(QChar::LineSeparator);
    } else if (W == "tab") {
        Text(u'\t');
    } else if (W == "u" && HasPrm) {
        // A signed 16-bit value; negatives stand for code units above 32767.
        const char16_t U = char16_t(uint16_t(int16_t(Prm)));
        if (U >= 0x20 || U == u'\t')
            Text(QChar(U));
        // Set even when the character itself was dropped, since its fallback follows all the same.
        SkipChars = S.Uc;
    } else if (W == "uc" && HasPrm) {
        S.Uc = std::clamp(Prm, 0, 16);
    } else if (W == "b") {
        S.Fmt.setFontWeight(HasPrm && Prm == 0 ? QFont::Normal : QFont::Bold);
    } else if (W == "i") {
        S.Fmt.setFontItalic(!(HasPrm && Prm == 0));
    } else if (W == "ul") {
        S.Fmt.setFontUnderline(!(HasPrm && Prm == 0));
    } else if (W == "ulnone") {
        S.Fmt.setFontUnderline(false);
    } else if (W == "strike") {
        S.Fmt.setFontStrikeOut(!(HasPrm && Prm == 0));
    } else if (W == "fs" && HasPrm) {
        if (Prm > 0 && Prm <= 3276)
            S.Fmt.setFontPointSize(Prm / 2.0);
    } else if (W == "f" && HasPrm) {
        S.Font = Prm;
        if (Prm >= 0 && size_t(Prm) < Fonts.size() && !Fonts[size_t(Prm)].isEmpty())
            S.Fmt.setFontFamilies({Fonts[size_t(Prm)]});
    } else if (W == "cf" && HasPrm) {
        // Colour 0 and numbers the table lacks go back to the automatic colour.
        if (Prm > 0 && size_t(Prm) < Colours.size())
            S.Fmt.setForeground(Colours[size_t(Prm)]);
        else
            S.Fmt.clearForeground();
    } else if (W == "plain") {
        S.Fmt = QTextCharFormat();
    } else if (W == "pard") {
        // The table is not left yet: an "\intbl" may follow and carry it on. Place or the next
        // "\trowd" decides.
        Align = Qt::AlignLeft;
        InTbl = false;
        if (Tbl && !InRow)
            MayLeave = true;
    } else if (W == "qc") {
        Align = Qt::AlignHCenter;
    } else if (W == "qr") {
        Align = Qt::AlignRight;
    } else if (W == "qj") {
        Align = Qt::AlignJustify;
    } else if (W == "ql") {
        Align = Qt::AlignLeft;
    }
}

// False leaves the document partly filled; RtfToDocument empties it then.
bool TRtfReader::Run()
{
    const QByteArray Head = D.left(5);
    if (Head != "{\\rtf")
        return false;
    St.reserve(RtfMaxDepth + 1);
    St.push_back(TRtfState());
    St.back().Dest = RtfDestSkip; // the outer level before "{"
    bool StarNext = false;
    while (P < D.size()) {
        const char C = D[P];
        if (C == '{') {
            // The size includes the outer level, so with 64 groups open it is 65 and one more "{"
            // fails.
            if (int32_t(St.size()) > RtfMaxDepth)
                return false;
            St.push_back(St.back());
            if (St.size() == 2)
                St.back().Dest = RtfDestText;
            ++P;
        } else if (C == '}') {
            ++P;
            // Closes a last font entry that lacks its ";". It has to run before the pop, because
            // Char looks at the current group's destination.
            if (St.back().Dest == RtfDestFonts && !FontName.trimmed().isEmpty())
                Char(u';');
            St.pop_back();
            SkipChars = 0;
            if (St.size() <= 1)
                break;
        } else if (C == '\\') {
            ++P;
            if (P >= D.size())
                break;
            const char N = D[P];
            if ((N >= 'a' && N <= 'z') || (N >= 'A' && N <= 'Z')) {
                const qsizetype S0 = P;
                while (P < D.size() && P - S0 < 32 && ((D[P] >= 'a' && D[P] <= 'z') || (D[P] >= 'A' && D[P] <= 'Z')))
                    ++P;
                const QByteArray W = D.mid(S0, P - S0);
                bool HasPrm = false, Neg = false;
                int64_t Prm = 0;
                if (P < D.size() && D[P] == '-') {
                    Neg = true;
                    ++P;
                }
                int Digits = 0;
                while (P < D.size() && D[P] >= '0' && D[P] <= '9') {
                    // Further digits are read but not counted: ten fit easily into 64 bits, and
                    // the value is then clamped to 32.
                    if (Digits < 10)
                        Prm = Prm * 10 + (D[P] - '0');
                    ++Digits;
                    ++P;
                    HasPrm = true;
                }
                // One blank belongs to the control word; a second one is text.
                if (P < D.size() && D[P] == ' ')
                    ++P;
                const int32_t V = int32_t(std::clamp<int64_t>(Neg ? -Prm : Prm, INT32_MIN, INT32_MAX));
                if (StarNext) {
                    St.back().Dest = RtfDestSkip;
                    StarNext = false;
                }
                Word(W, HasPrm, V);
            } else if (N == '\'') {
                ++P;
                bool Ok = false;
                // Without two hex digits only the "\'" is dropped and what follows is read as
                // text.
                const uint V = P + 2 <= D.size() ? D.mid(P, 2).toUInt(&Ok, 16) : 0;
                P += Ok ? 2 : 0;
                if (Ok)
                    Char(PlatAnsiToString(QByteArray(1, char(V))).at(0));
            } else if (N == '*') {
                StarNext = true;
                ++P;
            } else if (N == '~') {
                Char(QChar(0xA0));
                ++P;
            } else if (N == '\r' || N == '\n') {
                Word("par", false, 0);
                ++P;
            } else {
                if (N == '\\' || N == '{' || N == '}')
                    Char(QLatin1Char(N));
                ++P;
            }
        } else if (C == '\r' || C == '\n') {
            ++P;
        } else {
            Char(PlatAnsiToString(QByteArray(1, C)).at(0));
            ++P;
        }
    }
    if (Tbl && InTbl)
        Flush();
    // The last paragraph has no "\par", so its text and alignment are settled here, after an open
    // table was closed and its short rows merged.
    LeaveTable();
    Flush();
    SetAlign();
    return true;
}

} // namespace

bool RtfToDocument(const QByteArray &Data, QTextDocument &Doc)
{
    Doc.clear();
    TRtfReader R(Data, Doc);
    if (R.Run())
        return true;
    Doc.clear();
    return false;
}
