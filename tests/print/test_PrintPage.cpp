// The page layout, drawn on the recorder: where titles, pictures, fields,
// comments and tables go for one to six objects.
#include "print/PrintCanvas_L.h"
#include "print/PrintPreview_U.h"

#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

constexpr double PerMm = 100 / 25.4; // a 100-dpi page
constexpr int32_t PageW = 800, PageH = 1100;

QPicture Picture(int W, int H)
{
    QPicture P;
    if (W > 0 && H > 0) {
        QPainter Pt(&P);
        Pt.drawRect(0, 0, W - 1, H - 1);
    }
    P.setBoundingRect(QRect(0, 0, W, H));
    return P;
}

// A page of N objects with W x H pictures and user fields as asked.
struct TPage {
    TPrintObject P;
    TPrintRecorder Rec{100, 100, TPrRect{0, 0, 5000, 5000}};
    TPage(int32_t N, int W, int H, int32_t UserFields, bool Comments)
    {
        for (int32_t F = 0; F < UserFields; ++F)
            P.AddField(QStringLiteral("F%1").arg(F), 0);
        P.SetFieldChecked(P.FieldsNum() - 1, Comments);
        for (int32_t I = 0; I < 6; ++I) {
            const QPicture Pic = Picture(W, H);
            P.SetPrintObj(I, &Pic);
            P.SetTitle(I, QStringLiteral("Title %1").arg(I));
            P.SetDateTime(I, QStringLiteral("Date %1").arg(I));
            for (int32_t F = 0; F < UserFields; ++F)
                P.SetField(I, 2 + F, QStringLiteral("field %1.%2").arg(I).arg(F));
        }
        P.Prepare();
        P.SetObjNum(N);
    }
    void Draw() { P.DrawPage(Rec, 0, 0, PageW, PageH, PerMm); }
    std::vector<TPrintRecorder::TOp> Of(char Kind) const
    {
        std::vector<TPrintRecorder::TOp> R;
        for (const auto &O : Rec.Ops)
            if (O.Kind == Kind)
                R.push_back(O);
        return R;
    }
    TPrintRecorder::TOp Text(const QString &S) const
    {
        for (const auto &O : Rec.Ops)
            if (O.Kind == 'T' && O.Text == S)
                return O;
        ADD_FAILURE() << "no text " << S.toStdString();
        return {};
    }
};

int32_t Mm(double K) { return int32_t(std::nearbyint(K * PerMm)); }

TEST(PrintPage, OneObjectCentredBelowTitleAndDate)
{
    TPage G(1, 100, 50, 0, false);
    G.Draw();
    const auto Pics = G.Of('P');
    ASSERT_EQ(Pics.size(), 1u);
    const TPrRect R = Pics[0].R;
    EXPECT_NEAR((R.Left + R.Right) / 2.0, PageW / 2.0, 1.0);
    EXPECT_NEAR(double(R.Right - R.Left) / (R.Bottom - R.Top), 2.0, 0.02);
    const auto Title = G.Text("Title 0"), Date = G.Text("Date 0");
    EXPECT_LT(Title.R.Top, Date.R.Top);
    EXPECT_LE(Date.R.Top + 17, R.Top); // 12 pt at 100 dpi
    EXPECT_EQ(Title.Flags, uint32_t(dtWordBreak | dtVCenter | dtCenter));
    EXPECT_EQ(G.P.LayoutTop(), R.Bottom + Mm(5));
    // Nothing of the five absent objects.
    EXPECT_EQ(G.Of('T').size(), 2u);
}

TEST(PrintPage, TwoObjectsShareThePageHeight)
{
    TPage Sq(2, 60, 60, 0, false);
    Sq.Draw();
    auto Pics = Sq.Of('P');
    ASSERT_EQ(Pics.size(), 2u);
    // Square pictures: their boxes end at the half and at the full height.
    EXPECT_LE(Pics[0].R.Bottom, PageH / 2 + 2);
    EXPECT_GT(Pics[0].R.Bottom, PageH / 2 - 20);
    EXPECT_GE(Pics[1].R.Top, PageH / 2);
    EXPECT_GT(Pics[1].R.Bottom, PageH - 20);

    TPage Wide(2, 120, 60, 0, false);
    Wide.Draw();
    Pics = Wide.Of('P');
    ASSERT_EQ(Pics.size(), 2u);
    // Otherwise each box is half the page high from its own top.
    for (const auto &O : Pics)
        EXPECT_LE(O.R.Bottom - O.R.Top, PageH / 2 / 2 + 2);
    EXPECT_GT(Pics[1].R.Top, Pics[0].R.Bottom);
}

TEST(PrintPage, WithFieldsTextsStandInTheLeftThird)
{
    TPage G(2, 60, 60, 1, true);
    G.P.SetComment(0, QStringLiteral("comment 0"));
    G.Draw();
    const auto Pics = G.Of('P');
    ASSERT_EQ(Pics.size(), 2u);
    for (const auto &O : Pics)
        EXPECT_GE(O.R.Left, PageW / 3);
    const auto F = G.Text("field 0.0");
    EXPECT_EQ(F.R.Left, Mm(2));
    EXPECT_EQ(F.R.Right, Pics[0].R.Left);
    EXPECT_GE(F.R.Top, G.Text("Date 0").R.Top + 17);
    const auto C = G.Text("comment 0");
    EXPECT_GE(C.R.Top, F.R.Bottom);
    EXPECT_LE(C.R.Right, Pics[0].R.Left);
    // A comment ends where the next object starts, not at the page's bottom.
    EXPECT_LE(C.R.Bottom, PageH / 2);
    // Titles run across the page above the pictures.
    const auto T = G.Text("Title 1");
    EXPECT_EQ(T.R.Right, PageW);
    EXPECT_LE(T.R.Bottom, Pics[1].R.Top);
}

TEST(PrintPage, OneObjectFieldsInTwoColumnsBelowThePicture)
{
    TPage G(1, 50, 50, 5, false);
    G.Draw();
    const TPrRect Pic = G.Of('P').at(0).R;
    for (int F = 0; F < 5; ++F) {
        const auto O = G.Text(QStringLiteral("field 0.%1").arg(F));
        EXPECT_GE(O.R.Top, Pic.Bottom);
        EXPECT_EQ(O.R.Left, F < 3 ? Mm(2) : PageW / 2 + Mm(2)) << F;
    }
    EXPECT_EQ(G.Text("field 0.3").R.Top, G.Text("field 0.0").R.Top);
}

TEST(PrintPage, FiveObjectsInThreeRowsTheSixthNotDrawn)
{
    TPage G(5, 40, 40, 2, true);
    G.Draw();
    const auto Pics = G.Of('P');
    ASSERT_EQ(Pics.size(), 5u);
    const int32_t RowH = PageH / 3;
    for (size_t I = 0; I < Pics.size(); ++I) {
        const auto &O = Pics[I];
        EXPECT_GE(O.OriginY, int32_t(I / 2) * RowH) << I;
        EXPECT_LE(O.OriginY + O.R.Bottom, (int32_t(I / 2) + 1) * RowH + 2) << I;
        if (I % 2 == 0)
            EXPECT_LE(O.R.Right, PageW / 2) << I;
        else
            EXPECT_GE(O.R.Left, PageW / 2) << I;
    }
    for (const auto &O : G.Rec.Ops)
        EXPECT_FALSE(O.Text.endsWith(QLatin1String(" 5")) || O.Text.startsWith(QLatin1String("field 5"))) << O.Text.toStdString();
    EXPECT_EQ(G.Text("Title 4").OriginY, G.Text("field 4.0").OriginY);
}

// Six objects whose fields and comments are far longer than a third of the
// page: every text stays inside its own cell, above the row's bottom less a
// millimetre; each of an object's two columns ends with one field cut short
// (its box lower than its lines) or marked as followed by more, and the
// comment keeps its first line.
TEST(PrintPage, SixObjectsKeepLongTextsInTheirCells)
{
    TPage G(6, 40, 40, 12, true);
    for (int32_t I = 0; I < 6; ++I) {
        for (int32_t F = 0; F < 12; ++F)
            G.P.SetField(I, 2 + F, QStringLiteral("field %1.%2\r\nsecond\r\nthird\r\nfourth\r\nfifth").arg(I).arg(F));
        G.P.SetComment(I, QStringLiteral("comment %1 ").arg(I).repeated(40));
    }
    G.Draw();
    const int32_t RowH = PageH / 3;
    std::array<int32_t, 6> Ends{}, Comments{};
    for (const auto &O : G.Of('T')) {
        const int32_t Row = O.OriginY / RowH;
        const int32_t I = O.Text.section(QRegularExpression("[ .]"), 1, 1).toInt();
        SCOPED_TRACE(O.Text.left(12).toStdString());
        EXPECT_EQ(O.OriginY, Row * RowH);
        EXPECT_EQ(Row, I / 2);
        EXPECT_LE(O.R.Bottom, RowH - Mm(1));
        EXPECT_LT(O.R.Top, O.R.Bottom);
        EXPECT_TRUE(I % 2 ? O.R.Left >= PageW / 2 : O.R.Right <= PageW / 2);
        if (O.Text.startsWith(QLatin1String("field"))) {
            const bool Cut = O.R.Bottom - O.R.Top < 5 * G.Rec.TextHeight(O.Text);
            Ends[size_t(I)] += Cut || (O.Flags & 16);
        } else if (O.Text.startsWith(QLatin1String("comment"))) {
            ++Comments[size_t(I)];
            EXPECT_GE(O.R.Bottom - O.R.Top, G.Rec.TextHeight(O.Text));
        }
    }
    for (int32_t I = 0; I < 6; ++I) {
        EXPECT_EQ(Ends[size_t(I)], 2) << I;
        EXPECT_EQ(Comments[size_t(I)], 1) << I;
    }
}

TEST(PrintPage, SizeSliderShrinksTheBoxByFiveMmASteps)
{
    TPage Full(1, 50, 50, 0, false), Less(1, 50, 50, 0, false);
    Less.P.SetObjDecCoeff(2);
    Full.Draw();
    Less.Draw();
    const TPrRect A = Full.Of('P').at(0).R, B = Less.Of('P').at(0).R;
    EXPECT_NEAR((A.Right - A.Left) - (B.Right - B.Left), 2 * Mm(10), 2);
    EXPECT_NEAR(A.Top, B.Top, 1); // the pad follows the box
    EXPECT_NEAR((A.Left + A.Right) / 2.0, (B.Left + B.Right) / 2.0, 1.0);
}

TEST(PrintPage, EmptyPictureKeepsTheRunningTop)
{
    TPage G(1, 0, 0, 0, true);
    G.P.SetComment(0, QStringLiteral("only text"));
    G.Draw();
    // Title (20 pt: 28 px) and date line (12 pt: 17 px), each 2 px below the
    // one before; the comment starts right below: nothing was placed between.
    EXPECT_EQ(G.Text("only text").R.Top, 2 + 28 + 2 + 17 + 2 + Mm(1) + 1);
}

TEST(PrintPage, TableBelowTheWholeCommentAndClipboardUntouched)
{
    TPage G(1, 50, 50, 0, true);
    G.P.SetComment(0, QStringLiteral("one\r\ntwo\r\nthree"));
    TStrGridTable T;
    T.nLenX = 2;
    T.nLenY = 2;
    T.StrArray = {{"Peak", "1"}, {"Area", "2.5"}};
    T.ParamsArr = {2, 2};
    G.P.SetStrGridTable(0, T);
    auto *Kept = new QMimeData;
    Kept->setText(QStringLiteral("the user's text"));
    QGuiApplication::clipboard()->setMimeData(Kept);
    G.Draw();
    const auto C = G.Text("one\r\ntwo\r\nthree");
    const auto Tables = G.Of('B');
    ASSERT_EQ(Tables.size(), 1u);
    EXPECT_EQ(Tables[0].Text, "Peak|Area|1|2.5");
    EXPECT_GE(Tables[0].R.Top, C.R.Top + 3 * G.Rec.TextHeight("x"));
    // The fill before the table spares the comment's three lines.
    const auto Fills = G.Of('F');
    ASSERT_EQ(Fills.size(), 2u);
    EXPECT_GE(Fills[1].R.Top, C.R.Top + 3 * G.Rec.TextHeight("x"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's text");
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf"));
    // The document of the table at twice the comment font's point size.
    EXPECT_TRUE(G.P.RtfReport().RtfString().contains(QStringLiteral("\\fs%1").arg(2 * G.P.GetFieldFont(2).pointSize())));
    // On pages of four or more objects there are no tables.
    G.P.Prepare();
    G.P.SetStrGridTable(0, T);
    G.P.SetObjNum(4);
    G.P.SetStrGridTable(0, T);
    G.Rec.Ops.clear();
    G.Draw();
    EXPECT_TRUE(G.Of('B').empty());
}

} // namespace
