// The RTF documents: a text table, formatted text.
#include "print/RtfDoc_L.h"
#include "print/RtfReport_L.h"

#include "core/Errors_L.h"
#include "PythonRun.h"
#include "TestGrid.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextTable>

#include <gtest/gtest.h>

namespace {

using testutil::GridOf;

// Widths as the pinned example measures them.
int32_t Width(const QString &S)
{
    // The callers pass 96 as the resolution, so a pixel is 1440 / 96 = 15 twips: "a" and "a2"
    // measure 60 and become 900 twips, "b" or "x" measure 40 and become 600. The cell boundaries
    // expected further down rest on these figures.
    if (S.startsWith("title"))
        return 200;
    return S.startsWith("a") ? 60 : 40;
}

// A one-cell title row must not stick out past the rows below it. Columns a and b alone need 900 +
// 600 twips, so they are widened until both rows end at the title's 3050.
TEST(RtfTableDocument, ColumnsWidenForAWideTitleRow)
{
    TRtfTableFont F;
    F.Size = 22;
    const QString D = RtfTableDocument(GridOf({{"title"}, {"a", "b"}}, 2), F, Width, 96);
    EXPECT_TRUE(D.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 Arial;}}\\fs22\\viewkind4\\uc1\\Par\\trowd\\trgaph66"));
    // 200 pixels are 3000 twips and the boundary expected is 3050. The width written beside it is
    // 10 more than the boundary, as it is for the first column with 1835 and 1825.
    EXPECT_TRUE(D.contains("\\clwWidth3060\\cellx3050\\intbl title\\cell\\row"));
    EXPECT_TRUE(D.contains("\\clwWidth1835\\cellx1825"));
    // The last row ends at the same 3050 as the title row, which leaves 3050 - 1825 = 1225 twips
    // for b.
    EXPECT_TRUE(D.endsWith("\\clwWidth3060\\cellx3050\\intbl a\\cell b\\cell\\row\\Pard}"));

    const QString Plain = RtfTableDocument(GridOf({{"a", "b"}}, 2), F, Width, 96);
    // With no title the columns keep their own widths: the boundaries are running sums, 900 and
    // then 900 + 600.
    EXPECT_TRUE(Plain.contains("\\cellx900") && Plain.contains("\\cellx1500"));
}

TEST(RtfTableDocument, EscapesColoursAndRefusals)
{
    TStrGridTable T = GridOf({{"a{b}\\c", "\u00C5"}}, 2);
    // The lowest byte of a row colour is red, so 0x0000FF has to come out as \red255\green0\blue0.
    T.RowColors = {0x0000FF};
    TRtfTableFont F;
    F.Bold = F.Italic = true;
    const QString D = RtfTableDocument(T, F, Width, 96);
    EXPECT_TRUE(D.contains("{\\colortbl;\\red255\\green0\\blue0;}"));
    // The colour is switched on by its index in the colour table at the start of the row and off
    // again before \row. The style words are repeated for each cell, and U+00C5 is written as its
    // decimal code 197 with "?" for readers that know no Unicode.
    EXPECT_TRUE(D.contains("\\highlight1\\i\\b a\\{b\\}\\\\c\\cell\\i\\b \\u197?\\cell\\highlight0\\row"));
    // The document is plain ASCII whatever the texts.
    for (const QChar C : D)
        EXPECT_LT(C.unicode(), 128);

    // A grid with no rows still gives a complete document, with nothing between the prologue and
    // the closing brace. The \fs20 comes from the font's default size, and bold and italic leave
    // no trace because they are written with the cells.
    EXPECT_EQ(RtfTableDocument(GridOf({}, 0), F, Width, 96),
              "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 Arial;}}\\fs20\\viewkind4\\uc1\\Par\\Pard}");
    TStrGridTable Bad = GridOf({{"a", "b"}}, 2);
    // The row's entry now disagrees with the two cells it was built with, and the writer has to
    // answer with ERangeError.
    Bad.ParamsArr[0] = 3;
    EXPECT_THROW(RtfTableDocument(Bad, F, Width, 96), ERangeError);
    // The grid is built anew so that the second refusal can come only from the emptied StrArray
    // entry and not from the count spoilt above.
    Bad = GridOf({{"a", "b"}}, 2);
    Bad.StrArray[1].clear();
    EXPECT_THROW(RtfTableDocument(Bad, F, Width, 96), ERangeError);
}

// Collects the right edges of the cells in the order written, as text: "\cellx900\cellx1500" gives
// 900 and 1500. Given a whole document instead of one row, it returns the edges of all rows in one
// list.
QStringList Boundaries(const QString &Row)
{
    QStringList B;
    qsizetype P = 0;
    while ((P = Row.indexOf("\\cellx", P)) >= 0) {
        // Steps over the six characters of "\cellx", so the digits start here and the next search
        // cannot find the same word again.
        P += 6;
        qsizetype E = P;
        while (E < Row.size() && Row[E].isDigit())
            ++E;
        B << Row.mid(P, E - P);
    }
    return B;
}

TEST(RtfReport, ShortRowsEndInsideTheTable)
{
    TRTFReport W;
    QFont F(QStringLiteral("Arial"));
    F.setPointSize(22);
    W.SetFont(F);
    // Three columns of 900, 600 and 600 twips; a row of two cells.
    W.CreateRTFFromTable(GridOf({{"a", "b", "c"}, {"a2", "b2"}}, 3), Width, 96);
    // The first piece is the prologue and each further one is a row, so two rows make three
    // pieces.
    const QStringList Rows = W.RtfString().split("\\trowd");
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_TRUE(Rows[0].contains("\\fs22"));
    EXPECT_TRUE(Rows[1].startsWith("\\trgaph66"));
    EXPECT_EQ(Boundaries(Rows[1]), (QStringList{"900", "1500", "2100"}));
    // The row has no third cell, so its second one is stretched from 1500 to the table's right
    // edge, 900 + 600 + 600 = 2100.
    EXPECT_EQ(Boundaries(Rows[2]), (QStringList{"900", "2100"}));
    EXPECT_EQ(W.MaxWidthColumn(), (std::vector<int64_t>{900, 600, 600}));

    // Only short rows: the widest is shared evenly (200 px, 2 columns).
    W.CreateRTFFromTable(GridOf({{"title"}, {"x"}}, 2), Width, 96);
    // No row fills both columns here, so none has a width of its own: the 3050 twips of the title
    // are halved.
    EXPECT_EQ(W.MaxWidthColumn(), (std::vector<int64_t>{1525, 1525}));
    // Two edges in the whole text also show that the second call replaced the first document
    // instead of adding to it.
    EXPECT_EQ(Boundaries(W.RtfString()), (QStringList{"3050", "3050"}));
}

TEST(RtfReport, ClipboardKeepsOtherFormatsUnlessCleared)
{
    TRTFReport W;
    W.CreateRTFFromTable(GridOf({{"a", "\u00C5ngstr\u00F6m"}}, 2), Width, 96);
    auto *Old = new QMimeData;
    Old->setText(QStringLiteral("before"));
    // The clipboard takes ownership of the object, so the test must neither delete it nor use it
    // afterwards.
    QGuiApplication::clipboard()->setMimeData(Old);
    W.CopyRtfToClipboard(false);
    const QMimeData *D = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(D->text(), "before");
    EXPECT_EQ(QString::fromLatin1(D->data("text/rtf")), W.RtfString());
    W.CopyRtfToClipboard(true);
    // The pointer is fetched again because changing the clipboard may have destroyed the data that
    // the earlier one pointed to.
    D = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(D->hasText());
    EXPECT_TRUE(D->hasFormat("text/rtf"));
}

TEST(RtfReport, AnotherReaderSeesTheCells)
{
    const QString Unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (Unrtf.isEmpty())
        GTEST_SKIP() << "unrtf not installed";
    TRTFReport W;
    TStrGridTable T = GridOf({{"Peak table"}, {"Energy", "Counts"}, {"a{1}", "\u00C5 42"}}, 2);
    T.RowColors = {0xFFFFFF, 0x00FF00, 0x0000FF};
    W.CreateRTFFromTable(T, Width, 96);
    QTemporaryDir Dir;
    QFile F(Dir.filePath("t.rtf"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The text is plain ASCII, so the Latin-1 conversion loses nothing.
    F.write(W.RtfString().toLatin1());
    // Closing flushes the text to disk before the other process opens the file.
    F.close();
    QProcess P;
    P.start(Unrtf, {QStringLiteral("--html"), F.fileName()});
    ASSERT_TRUE(P.waitForFinished(20000));
    const QString Html = QString::fromUtf8(P.readAllStandardOutput());
    qsizetype At = 0;
    for (const QString Cell : {"Peak table", "Energy", "Counts", "a{1}"}) {
        // The search starts at the previous hit, so the cells must turn up in reading order. A
        // missing cell gives -1, which fails the check below, while std::max keeps the old
        // position for the next search.
        const qsizetype Next = Html.indexOf(Cell, At);
        EXPECT_GE(Next, At) << Cell.toStdString() << "\n" << Html.toStdString();
        At = std::max(At, Next);
    }
    EXPECT_TRUE(Html.contains("42"));
}

} // namespace

// ---- formatted text ----


namespace {

// The characters of Doc with the format each one has, "text|b|i|u|#rrggbb" per fragment.
QStringList Fragments(const QTextDocument &Doc)
{
    QStringList R;
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        // A fragment is a run of characters with one format, so two neighbouring entries in the
        // result differ in format.
        for (auto It = B.begin(); !It.atEnd(); ++It) {
            const QTextCharFormat F = It.fragment().charFormat();
            QString S = It.fragment().text();
            if (F.fontWeight() >= QFont::Bold)
                S += "|b";
            if (F.fontItalic())
                S += "|i";
            if (F.fontUnderline())
                S += "|u";
            // Only a colour that was set is listed. Asking for the brush alone would not tell
            // default text from text given a colour.
            if (F.hasProperty(QTextFormat::ForegroundBrush))
                S += "|" + F.foreground().color().name();
            R << S;
        }
        // Marks the end of a paragraph, so an empty paragraph still shows up as a lone "/".
        R << "/";
    }
    return R;
}

TEST(RtfTextTest, OurDocumentIsSevenBitAndReadsBackTheSame)
{
    QTextDocument Doc;
    QTextCursor C(&Doc);
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    C.insertText("Grüße {x}\\ ", Bold);
    QTextCharFormat Red;
    Red.setForeground(QColor(255, 0, 0));
    Red.setFontItalic(true);
    C.insertText("€ \u4F60", Red);
    C.insertBlock();
    C.insertText("line", QTextCharFormat());
    // The line separator breaks the line inside the paragraph. Plain text shows it as a newline
    // just like a new paragraph, so it takes the fragment lists below to tell the two apart.
    C.insertText(QString(QChar::LineSeparator) + "two\tend", QTextCharFormat());

    const QByteArray Rtf = RtfFromDocument(Doc);
    // The cast matters: where char is signed, a byte of 0x80 or more would be negative and pass
    // the comparison.
    for (const char Ch : Rtf)
        ASSERT_LT(uint8_t(Ch), 0x80) << Rtf.toStdString();
    EXPECT_TRUE(Rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << Rtf.toStdString();
    // Windows-1252 by its byte, beyond it by its code; the braces escaped.
    EXPECT_TRUE(Rtf.contains("Gr\\'fc\\'dfe \\{x\\}\\\\")) << Rtf.toStdString();
    // The euro sign has byte 0x80 in Windows-1252. U+4F60 is not in that code page and is written
    // as decimal 20320.
    EXPECT_TRUE(Rtf.contains("\\'80 \\u20320?")) << Rtf.toStdString();

    QTextDocument Back;
    ASSERT_TRUE(RtfToDocument(Rtf, Back));
    EXPECT_EQ(Back.toPlainText(), Doc.toPlainText());
    EXPECT_EQ(Fragments(Back), Fragments(Doc));
    // Writing the document read back must give the same bytes, which also covers formatting that
    // the fragment lists leave out.
    EXPECT_EQ(RtfFromDocument(Back), Rtf);
}

TEST(RtfTextTest, ReadsWhatRichTextControlsWrite)
{
    const QByteArray Rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\fnil Courier New;}}\r\n{\\colortbl ;\\red0\\green128\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041;}\\viewkind4\\uc1 \r\n"
        "\\pard\\b\\f0\\fs20 K\\'e4se\\b0  \\i\\f1 \\u8364?\\i0  \\cf1 gr\\'fcn\\cf0\\par\r\n"
        "\\qc\\ul mitte\\ulnone\\par\r\n}\r\n";
    QTextDocument Doc;
    ASSERT_TRUE(RtfToDocument(Rtf, Doc));
    EXPECT_EQ(Doc.toPlainText(), "Käse € grün\nmitte\n");
    // The entry before the first ";" of the colour table is the automatic colour, so \cf1 means 0,
    // 128, 0 and \cf0 leaves no colour at all. The last \par opens an empty paragraph, hence the
    // second "/" at the end.
    EXPECT_EQ(Fragments(Doc), (QStringList{"Käse|b", " ", "€|i", " ", "grün|#008000", "/", "mitte|u", "/", "/"}));
    EXPECT_EQ(Doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \fs counts half points, so \fs20 reads as 10 points.
    EXPECT_EQ(Doc.begin().begin().fragment().charFormat().fontPointSize(), 10.0);
    EXPECT_EQ(Doc.begin().begin().fragment().charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
}

TEST(RtfTextTest, RefusesWhatIsNoRtfOrNestsTooDeep)
{
    QTextDocument Doc;
    // The old text is there to show that a refused input empties the document instead of leaving
    // it as it was.
    Doc.setPlainText("old");
    EXPECT_FALSE(RtfToDocument("plain text", Doc));
    EXPECT_TRUE(Doc.isEmpty());
    // With the outer group this opens RtfMaxDepth + 1 groups, one more than the reader accepts.
    const QByteArray Deep = "{\\rtf1 " + QByteArray(RtfMaxDepth, '{') + "x" + QByteArray(RtfMaxDepth, '}') + "}";
    EXPECT_FALSE(RtfToDocument(Deep, Doc));
    EXPECT_TRUE(Doc.isEmpty());
    // Exactly the limit: RtfMaxDepth groups with the outer one.
    const QByteArray Fits = "{\\rtf1 " + QByteArray(RtfMaxDepth - 1, '{') + "x" + QByteArray(RtfMaxDepth - 1, '}') + "}";
    EXPECT_TRUE(RtfToDocument(Fits, Doc));
    EXPECT_EQ(Doc.toPlainText(), "x");
    // Cut off inside a group and an escape: what came is kept.
    EXPECT_TRUE(RtfToDocument("{\\rtf1 {\\b open \\'", Doc));
    EXPECT_EQ(Doc.toPlainText(), "open ");
}

TEST(RtfTextTest, UnrtfReadsOurText)
{
    const QString Unrtf = QStandardPaths::findExecutable("unrtf");
    if (Unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    QTextDocument Doc;
    QTextCursor C(&Doc);
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    C.insertText("Fett", Bold);
    C.insertText(" Grüße € \u4F60", QTextCharFormat());
    C.insertBlock();
    C.insertText("zweite {Zeile}", QTextCharFormat());
    QTemporaryDir D;
    QFile F(D.filePath("c.rtf"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(RtfFromDocument(Doc));
    F.close();
    QProcess P;
    P.start(Unrtf, {"--html", F.fileName()});
    ASSERT_TRUE(P.waitForFinished(30000));
    // Reading drains the process's output, so it is kept for both the text checks and the mark-up
    // check.
    const QByteArray Html = P.readAllStandardOutput();
    // The body's text with its mark-up gone and its entities decoded.
    const QString Text = QString::fromUtf8(testutil::PythonRun(
        "import sys, html, re\n"
        "s = sys.stdin.read()\n"
        "s = s[s.find('<body>'):]\n"
        "print(html.unescape(re.sub(r'<[^>]*>', '', s)).strip())\n",
        {}, Html));
    EXPECT_TRUE(Text.contains("Fett Grüße € \u4F60")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("zweite {Zeile}")) << Text.toStdString();
    // Bold is looked for in the raw HTML, since the tags are already stripped from Text.
    EXPECT_TRUE(Html.contains("<b>Fett</b>")) << Html.toStdString();
}


// ---- tables ----

// The document as paragraphs ("p:text") and tables ("t:" rows of cells with
// "|" between, a cell spanning n columns marked "*n").
QStringList Shape(const QTextDocument &Doc)
{
    QStringList R;
    // The root frame yields paragraphs and tables in document order. For a paragraph the current
    // frame is null, so the cast fails and the block branch takes it.
    for (auto It = Doc.rootFrame()->begin(); !It.atEnd(); ++It) {
        if (auto *T = qobject_cast<QTextTable *>(It.currentFrame())) {
            QStringList Rows;
            for (int r = 0; r < T->rows(); ++r) {
                QStringList Cells;
                for (int c = 0; c < T->columns();) {
                    const QTextTableCell Cell = T->cellAt(r, c);
                    QTextCursor S = Cell.firstCursorPosition();
                    S.setPosition(Cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    // A selection puts a paragraph separator between the cell's paragraphs, which
                    // is shown as "/" here.
                    Cells << S.selectedText().replace(QChar::ParagraphSeparator, '/') +
                                 (Cell.columnSpan() > 1 ? "*" + QString::number(Cell.columnSpan()) : "");
                    // cellAt returns the same cell for each column it spans, so stepping over the
                    // span lists it once. The lower bound of 1 keeps the loop moving.
                    c += std::max(1, Cell.columnSpan());
                }
                Rows << Cells.join('|');
            }
            R << "t:" + Rows.join(" ; ");
        } else if (It.currentBlock().isValid()) {
            R << "p:" + It.currentBlock().text();
        }
    }
    return R;
}

// Inserts a table at the cursor, as wide as its longest row; shorter rows leave empty cells at the
// end. Rows needs at least one non-empty row, because insertTable returns null for a table without
// rows or columns.
void AddTable(QTextCursor &C, const std::vector<QStringList> &Rows)
{
    int Cols = 0;
    for (const QStringList &Row : Rows)
        Cols = std::max(Cols, int(Row.size()));
    QTextTable *T = C.insertTable(int(Rows.size()), Cols);
    for (int r = 0; r < int(Rows.size()); ++r)
        for (int c = 0; c < Rows[size_t(r)].size(); ++c)
            T->cellAt(r, c).firstCursorPosition().insertText(Rows[size_t(r)][c]);
    // insertTable leaves the cursor in the first cell. Moving it to the paragraph behind the table
    // keeps whatever the caller inserts next from landing inside that cell.
    C.setPosition(T->lastPosition() + 1);
}

TEST(RtfTableText, TablesReadBackAsTablesBetweenTheirParagraphs)
{
    QTextDocument Doc;
    QTextCursor C(&Doc);
    C.insertText("before");
    AddTable(C, {{"a", "b{1}"}, {"c\\", "Grüße"}});
    // Two tables with only an empty paragraph between them stay two.
    AddTable(C, {{"x"}});
    C.insertText("after");
    QTextBlockFormat Centre;
    Centre.setAlignment(Qt::AlignHCenter);
    C.setBlockFormat(Centre);
    const QStringList Want{"p:before", "t:a|b{1} ; c\\|Grüße", "p:", "t:x", "p:after"};
    // Checks the document that was built before anything is written, so that a later mismatch
    // points to the writer or the reader.
    ASSERT_EQ(Shape(Doc), Want);

    const QByteArray Rtf = RtfFromDocument(Doc);
    EXPECT_TRUE(Rtf.contains("\\intbl")) << Rtf.toStdString();
    QTextDocument Back;
    ASSERT_TRUE(RtfToDocument(Rtf, Back));
    EXPECT_EQ(Shape(Back), Want) << Rtf.toStdString();
    EXPECT_EQ(Back.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(RtfFromDocument(Back), Rtf);
}

TEST(RtfTableText, ShortRowsSpanTheRestAsTheTableWriterMeantThem)
{
    // The table writer's document: a title row of one cell over two columns.
    const QString Table = RtfTableDocument(GridOf({{"title"}, {"a", "b"}, {"c", "d"}}, 2), TRtfTableFont(), Width, 96);
    QTextDocument Doc;
    ASSERT_TRUE(RtfToDocument(Table.toLatin1(), Doc));
    // The title's single cell comes back as one cell over both columns, not as a cell with an
    // empty neighbour.
    EXPECT_EQ(Shape(Doc), (QStringList{"p:", "t:title*2 ; a|b ; c|d", "p:"}));
    QTextDocument Back;
    ASSERT_TRUE(RtfToDocument(RtfFromDocument(Doc), Back));
    EXPECT_EQ(Shape(Back), Shape(Doc));

    // A row of more cells than the ones before widens the table; a row cut
    // off is kept.
    ASSERT_TRUE(RtfToDocument("{\\rtf1 \\trowd\\cellx100 \\pard\\intbl one\\cell\\row"
                              "\\trowd\\cellx100\\cellx200\\cellx300 x\\cell y\\cell z\\cell\\row\\trowd\\intbl cut",
                              Doc));
    // The three cells of the second row set the table's width, and the single cells of the other
    // rows are spread over it. The third row never reaches \cell or \row and is still taken. The
    // empty paragraphs around the table appear although the input has no \par.
    EXPECT_EQ(Shape(Doc), (QStringList{"p:", "t:one*3 ; x|y|z ; cut*3", "p:"}));
    // Text after the last "\cell" of a row is a cell of its own, not merged away.
    ASSERT_TRUE(RtfToDocument("{\\rtf1 \\trowd\\intbl a\\cell b\\row\\trowd\\intbl c\\cell d\\cell e\\row}", Doc));
    // The first row holds two cells although b has no \cell behind it, and b spans the third
    // column that the second row brings in.
    EXPECT_EQ(Shape(Doc), (QStringList{"p:", "t:a|b*2 ; c|d|e", "p:"}));
    // Cells beyond the last column a table may have go into that column.
    QByteArray Wide = "{\\rtf1 \\trowd\\intbl ";
    // Five cells more than the limit, numbered so that they differ.
    for (int i = 0; i < RtfMaxColumns + 5; ++i)
        Wide += QByteArray::number(i) + "\\cell ";
    ASSERT_TRUE(RtfToDocument(Wide + "\\row}", Doc));
    const QTextTable *T = qobject_cast<QTextTable *>(*std::next(Doc.rootFrame()->childFrames().begin(), 0));
    ASSERT_TRUE(T);
    EXPECT_EQ(T->columns(), RtfMaxColumns);
}

TEST(RtfTableText, ControlCharactersAreNeitherWrittenNorMeasured)
{
    QTextDocument Doc, Plain;
    QTextCursor C(&Doc);
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    // Bold text made of control characters alone: it must leave not even an empty bold run in the
    // output.
    C.insertText(QString(QChar(1)) + QChar(2), Bold);
    C.insertText("x", QTextCharFormat());
    // If the twenty control characters were measured, this column would come out wider than the
    // one holding just "y".
    AddTable(C, {{QString(20, QChar(3)) + "y"}});
    QTextCursor P(&Plain);
    P.insertText("x");
    AddTable(P, {{"y"}});
    // Comparing whole outputs covers text, formatting and column widths at once.
    EXPECT_EQ(RtfFromDocument(Doc).toStdString(), RtfFromDocument(Plain).toStdString());
}

TEST(RtfTableText, UnrtfReadsOurTableAsATable)
{
    const QString Unrtf = QStandardPaths::findExecutable("unrtf");
    if (Unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    QTextDocument Doc;
    QTextCursor C(&Doc);
    C.insertText("Report");
    // The numbers are given as text and must arrive digit for digit in their own rows and columns.
    AddTable(C, {{"Length", "Area"}, {"12.5", "7"}});
    QTemporaryDir D;
    QFile F(D.filePath("t.rtf"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(RtfFromDocument(Doc));
    F.close();
    QProcess P;
    P.start(Unrtf, {"--html", F.fileName()});
    ASSERT_TRUE(P.waitForFinished(30000));
    // The script gathers text only between the start and end of a td, so "Report" before the table
    // is left out. Rows are joined with ";" and cells with "|", which makes a lost or merged cell
    // visible in the comparison.
    const QString Rows = QString::fromUtf8(testutil::PythonRun(
        "import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    rows = []; cell = None\n"
        "    def handle_starttag(self, t, a):\n"
        "        if t == 'tr': self.rows.append([])\n"
        "        if t == 'td': self.cell = ''\n"
        "    def handle_endtag(self, t):\n"
        "        if t == 'td': self.rows[-1].append(self.cell.strip()); self.cell = None\n"
        "    def handle_data(self, d):\n"
        "        if self.cell is not None: self.cell += d\n"
        "p = P(); p.feed(sys.stdin.read())\n"
        "print(';'.join('|'.join(r) for r in p.rows))\n",
        {}, P.readAllStandardOutput()));
    EXPECT_EQ(Rows.trimmed(), "Length|Area;12.5|7");
}

} // namespace
