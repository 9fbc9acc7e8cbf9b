// The RTF documents: a text table, formatted text.
#include "print/RtfDoc_L.h"
#include "print/RtfReport_L.h"

#include "core/Errors_L.h"
#include "PythonRun.h"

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

#include <gtest/gtest.h>

namespace {

TStrGridTable Grid(const std::vector<QStringList> &Rows, int32_t Cols)
{
    TStrGridTable T;
    T.nLenX = Cols;
    T.nLenY = int32_t(Rows.size());
    T.StrArray.assign(size_t(Cols), TStrGridArrayD1(Rows.size()));
    for (size_t r = 0; r < Rows.size(); ++r) {
        T.ParamsArr.push_back(int32_t(Rows[r].size()));
        for (int c = 0; c < Rows[r].size(); ++c)
            T.StrArray[size_t(c)][r] = Rows[r][c];
    }
    return T;
}

// Widths as the pinned example measures them.
int32_t Width(const QString &S)
{
    if (S.startsWith("title"))
        return 200;
    return S.startsWith("a") ? 60 : 40;
}

TEST(RtfTableDocument, ColumnsWidenForAWideTitleRow)
{
    TRtfTableFont F;
    F.Size = 22;
    const QString D = RtfTableDocument(Grid({{"title"}, {"a", "b"}}, 2), F, Width, 96);
    EXPECT_TRUE(D.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 Arial;}}\\fs22\\viewkind4\\uc1\\Par\\trowd\\trgaph66"));
    EXPECT_TRUE(D.contains("\\clwWidth3060\\cellx3050\\intbl title\\cell\\row"));
    EXPECT_TRUE(D.contains("\\clwWidth1835\\cellx1825"));
    EXPECT_TRUE(D.endsWith("\\clwWidth3060\\cellx3050\\intbl a\\cell b\\cell\\row\\Pard}"));

    const QString Plain = RtfTableDocument(Grid({{"a", "b"}}, 2), F, Width, 96);
    EXPECT_TRUE(Plain.contains("\\cellx900") && Plain.contains("\\cellx1500"));
}

TEST(RtfTableDocument, EscapesColoursAndRefusals)
{
    TStrGridTable T = Grid({{"a{b}\\c", "\u00C5"}}, 2);
    T.RowColors = {0x0000FF};
    TRtfTableFont F;
    F.Bold = F.Italic = true;
    const QString D = RtfTableDocument(T, F, Width, 96);
    EXPECT_TRUE(D.contains("{\\colortbl;\\red255\\green0\\blue0;}"));
    EXPECT_TRUE(D.contains("\\highlight1\\i\\b a\\{b\\}\\\\c\\cell\\i\\b \\u197?\\cell\\highlight0\\row"));
    // The document is plain ASCII whatever the texts.
    for (const QChar C : D)
        EXPECT_LT(C.unicode(), 128);

    EXPECT_EQ(RtfTableDocument(Grid({}, 0), F, Width, 96),
              "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 Arial;}}\\fs20\\viewkind4\\uc1\\Par\\Pard}");
    TStrGridTable Bad = Grid({{"a", "b"}}, 2);
    Bad.ParamsArr[0] = 3;
    EXPECT_THROW(RtfTableDocument(Bad, F, Width, 96), ERangeError);
    Bad = Grid({{"a", "b"}}, 2);
    Bad.StrArray[1].clear();
    EXPECT_THROW(RtfTableDocument(Bad, F, Width, 96), ERangeError);
}

QStringList Boundaries(const QString &Row)
{
    QStringList B;
    qsizetype P = 0;
    while ((P = Row.indexOf("\\cellx", P)) >= 0) {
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
    W.CreateRTFFromTable(Grid({{"a", "b", "c"}, {"a2", "b2"}}, 3), Width, 96);
    const QStringList Rows = W.RtfString().split("\\trowd");
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_TRUE(Rows[0].contains("\\fs22"));
    EXPECT_TRUE(Rows[1].startsWith("\\trgaph66"));
    EXPECT_EQ(Boundaries(Rows[1]), (QStringList{"900", "1500", "2100"}));
    EXPECT_EQ(Boundaries(Rows[2]), (QStringList{"900", "2100"}));
    EXPECT_EQ(W.MaxWidthColumn(), (std::vector<int64_t>{900, 600, 600}));

    // Only short rows: the widest is shared evenly (200 px, 2 columns).
    W.CreateRTFFromTable(Grid({{"title"}, {"x"}}, 2), Width, 96);
    EXPECT_EQ(W.MaxWidthColumn(), (std::vector<int64_t>{1525, 1525}));
    EXPECT_EQ(Boundaries(W.RtfString()), (QStringList{"3050", "3050"}));
}

TEST(RtfReport, ClipboardKeepsOtherFormatsUnlessCleared)
{
    TRTFReport W;
    W.CreateRTFFromTable(Grid({{"a", "\u00C5ngstr\u00F6m"}}, 2), Width, 96);
    auto *Old = new QMimeData;
    Old->setText(QStringLiteral("before"));
    QGuiApplication::clipboard()->setMimeData(Old);
    W.CopyRtfToClipboard(false);
    const QMimeData *D = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(D->text(), "before");
    EXPECT_EQ(QString::fromLatin1(D->data("text/rtf")), W.RtfString());
    W.CopyRtfToClipboard(true);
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
    TStrGridTable T = Grid({{"Peak table"}, {"Energy", "Counts"}, {"a{1}", "\u00C5 42"}}, 2);
    T.RowColors = {0xFFFFFF, 0x00FF00, 0x0000FF};
    W.CreateRTFFromTable(T, Width, 96);
    QTemporaryDir Dir;
    QFile F(Dir.filePath("t.rtf"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(W.RtfString().toLatin1());
    F.close();
    QProcess P;
    P.start(Unrtf, {QStringLiteral("--html"), F.fileName()});
    ASSERT_TRUE(P.waitForFinished(20000));
    const QString Html = QString::fromUtf8(P.readAllStandardOutput());
    qsizetype At = 0;
    for (const QString Cell : {"Peak table", "Energy", "Counts", "a{1}"}) {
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
        for (auto It = B.begin(); !It.atEnd(); ++It) {
            const QTextCharFormat F = It.fragment().charFormat();
            QString S = It.fragment().text();
            if (F.fontWeight() >= QFont::Bold)
                S += "|b";
            if (F.fontItalic())
                S += "|i";
            if (F.fontUnderline())
                S += "|u";
            if (F.hasProperty(QTextFormat::ForegroundBrush))
                S += "|" + F.foreground().color().name();
            R << S;
        }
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
    C.insertText(QString(QChar::LineSeparator) + "two\tend", QTextCharFormat());

    const QByteArray Rtf = RtfFromDocument(Doc);
    for (const char Ch : Rtf)
        ASSERT_LT(uint8_t(Ch), 0x80) << Rtf.toStdString();
    EXPECT_TRUE(Rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << Rtf.toStdString();
    // Windows-1252 by its byte, beyond it by its code; the braces escaped.
    EXPECT_TRUE(Rtf.contains("Gr\\'fc\\'dfe \\{x\\}\\\\")) << Rtf.toStdString();
    EXPECT_TRUE(Rtf.contains("\\'80 \\u20320?")) << Rtf.toStdString();

    QTextDocument Back;
    ASSERT_TRUE(RtfToDocument(Rtf, Back));
    EXPECT_EQ(Back.toPlainText(), Doc.toPlainText());
    EXPECT_EQ(Fragments(Back), Fragments(Doc));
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
    EXPECT_EQ(Fragments(Doc), (QStringList{"Käse|b", " ", "€|i", " ", "grün|#008000", "/", "mitte|u", "/", "/"}));
    EXPECT_EQ(Doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(Doc.begin().begin().fragment().charFormat().fontPointSize(), 10.0);
    EXPECT_EQ(Doc.begin().begin().fragment().charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
}

TEST(RtfTextTest, RefusesWhatIsNoRtfOrNestsTooDeep)
{
    QTextDocument Doc;
    Doc.setPlainText("old");
    EXPECT_FALSE(RtfToDocument("plain text", Doc));
    EXPECT_TRUE(Doc.isEmpty());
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
    EXPECT_TRUE(Html.contains("<b>Fett</b>")) << Html.toStdString();
}

} // namespace
