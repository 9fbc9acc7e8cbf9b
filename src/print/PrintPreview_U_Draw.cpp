// The page: titles, date lines, pictures, the two field columns, comments
// and tables of one to six objects, laid out down the page.
#include "print/PrintPreview_U.h"

#include "core/Errors_L.h"

#include <algorithm>
#include <cmath>

namespace {
// Lines are separated by carriage returns alone: "a\rb" gives 2, a text without one gives 1 and an
// empty text 0. A line feed adds nothing.
int32_t LineCount(const QString &Text)
{
    return Text.isEmpty() ? 0 : int32_t(Text.count(QLatin1Char('\r')) + 1);
}

// Division rounding up: 250 over 100 gives 3. A box without width would divide by zero, so it
// counts as one line for a positive length and none otherwise.
int32_t Ceil(int32_t A, int32_t B) { return B > 0 ? (A + B - 1) / B : (A > 0 ? 1 : 0); }
} // namespace

// Millimetres to whole device pixels, at the scale DrawPage stores before any layout; a call made
// before that would use the previous page's scale.
int32_t TPrintObject::Mm(double K) const { return int32_t(std::nearbyint(K * FLayoutPixPrmm)); }

// Field is an index into the field list: 0 is the title, 1 the date line and FFieldsNum - 1 the
// comment. The canvas keeps the font until the next call, so each measurement depends on the call
// before it.
void TPrintObject::UseFont(TPrintCanvas &C, int32_t Field)
{
    C.SetFont(FFieldFont[size_t(Field)], FFieldColor[size_t(Field)]);
}

void TPrintObject::DrawPage(TPrintCanvas &C, int32_t OriginX, int32_t OriginY, int32_t Width, int32_t Height,
                            double YPixPrmm)
{
    // A scale of zero or less would collapse or reverse every gap given in millimetres, so one
    // pixel per millimetre stands in for it.
    FLayoutPixPrmm = YPixPrmm > 0 ? YPixPrmm : 1;
    FPrintableHeight = Height;
    C.IntersectClip({0, 0, Width, Height});
    FTop = FBottom = 0;
    const int32_t N = FObjNum;
    // Up to three objects stand one below the other, each finished before the next. FTop carries
    // the running position from step to step and from object to object.
    if (N <= 3) {
        for (int32_t I = 0; I < N; ++I) {
            // Equal shares of the page: a Height of 1000 with three objects gives bottoms at 333,
            // 666 and 999.
            FCellBottom = ((Height - 1) / N) * (I + 1);
            FTitleRect = TPrRect{-1, 0, 0, 0};
            FDateTimeRect = TPrRect{-1, 0, 0, 0};
            FImgRect = TPrRect();
            FFieldGroup1Bottom = FFieldGroup2Bottom = -1;
            // Title and date line are first only measured, to find where the picture starts. They
            // are drawn after the picture because the date line takes its right edge from the
            // picture's rectangle.
            DrawTitle(C, I, true);
            DrawDateTime(C, I, true);
            DrawObject(C, I);
            DrawTitle(C, I, false);
            DrawDateTime(C, I, false);
            DrawFields(C, I);
            DrawComments(C, I);
            DrawTable(C, I);
        }
        return;
    }
    // Five objects make three rows, so the layout also runs for index 5. That empty cell has to be
    // laid out, since the right cell is the one that moves FTop on; the I < N tests keep it from
    // being drawn.
    const int32_t Rows = (N + 1) / 2;
    int32_t Acc = 0;
    for (int32_t R = 0; R < Rows; ++R) {
        const int32_t A = 2 * R, B = 2 * R + 1;
        // Every text of a cell stays inside its row, clear of the next one.
        FCellBottom = std::min(C.ClipBox().Bottom, Height / Rows) - Mm(1);
        FImgRect = TPrRect();
        FFieldGroup1Bottom = FFieldGroup2Bottom = -1;
        FRowTextsBottom = {-1, -1};
        // Each step handles left and then right before the next step begins. The left cell mostly
        // just records its extents, and the right cell combines them and advances FTop for both.
        DrawTitle(C, A, false);
        DrawTitle(C, B, false);
        DrawDateTime(C, A, false);
        DrawDateTime(C, B, false);
        DrawObject(C, A);
        DrawObject(C, B);
        DrawFields(C, A);
        DrawFields(C, B);
        DrawComments(C, A);
        DrawComments(C, B);
        Acc += FBottom;
        const int32_t H = Height / Rows;
        const int32_t Remaining = (Rows - R - 1) * H;
        // The next row starts at its even share of the page, or lower if the rows so far took
        // more. With a Height of 900 and three rows the shares start at 300 and 600.
        const int32_t Y = std::max(Acc, (R + 1) * H);
        C.SetOrigin(OriginX, OriginY + Y);
        C.IntersectClip({0, 0, Width, Remaining});
        // Positions count from the row's own origin, which has just moved, so the running values
        // start again at zero.
        FTop = FBottom = 0;
    }
}

void TPrintObject::DrawTitle(TPrintCanvas &C, int32_t I, bool Measure)
{
    // Returning before FTop moves lets the date line or the picture take the title's place.
    if (!FFieldChecked[0])
        return;
    const TPrRect Cl = C.ClipBox();
    if (Cl.Empty())
        return;
    const int32_t N = FObjNum;
    UseFont(C, 0);
    const QString &Text = FTitles[size_t(I)];
    int32_t H = C.TextHeight(Text);
    const int32_t W = C.TextWidth(Text);
    if (N >= 5)
        H = std::max(H, RowTitleExtent);
    TPrRect R = Cl;
    // As many lines as the title takes wrapped at its words.
    const auto Block = [&] {
        // The larger of two estimates: the text width spread over the box, and the height when
        // wrapped at words. A title 250 wide and 20 high in a box of 100 needs at least 60, and
        // more if its words break badly.
        const int32_t B = std::max(H * Ceil(W, R.Right - R.Left),
                                   C.TextBoxHeight(R.Right - R.Left, Text, dtWordBreak));
        return B == 0 ? RowTitleExtent : B;
    };
    R.Top = Cl.Top + FTop + 2;
    if (N >= 4) {
        if (I % 2 == 0) {
            R.Right = Cl.Right / 2;
            R.Bottom = std::min(R.Top + Block(), FCellBottom);
            RowTitleExtent = R.Bottom;
        } else {
            R.Left = Cl.Left + Cl.Right / 2;
            R.Bottom = std::min(R.Top + Block(), FCellBottom);
            // Only the right title moves FTop; if the left one did, the right one would start
            // lower than its neighbour.
            FTop = R.Bottom;
            RowTitleExtent = 0;
        }
    } else if (Measure) {
        // The measuring pass reserves the height and remembers the rectangle, but draws nothing.
        R.Bottom = R.Top + Block();
        FTop = R.Bottom;
        FTitleRect = R;
        return;
    } else {
        R.Left = Cl.Left + Mm(2);
        R.Top = FTitleRect.Top;
        R.Right = FTitleRect.Right;
        // The box is now narrower by the 2 mm indent, so its height is worked out again.
        R.Bottom = R.Top + Block();
    }
    if (I < N)
        C.DrawText(R, Text, dtWordBreak | dtVCenter | dtCenter);
}

void TPrintObject::DrawDateTime(TPrintCanvas &C, int32_t I, bool Measure)
{
    if (!FFieldChecked[1])
        return;
    const TPrRect Cl = C.ClipBox();
    if (Cl.Empty())
        return;
    const int32_t N = FObjNum;
    UseFont(C, 1);
    const QString &Text = FDateTimes[size_t(I)];
    int32_t H = C.TextHeight(Text);
    if (N >= 5)
        H = std::max(H, RowDateHeight);
    TPrRect R = Cl;
    R.Top = Cl.Top + FTop + 2;
    R.Bottom = R.Top + H + 2;
    if (N >= 4) {
        // The extra pixel is taken off again by the trimming below, so the line ends at
        // FCellBottom at the latest.
        R.Bottom = std::min(R.Bottom, FCellBottom + 1);
        if (I % 2 == 0) {
            R.Right = Cl.Right / 2;
            // With five or six objects the right date line becomes at least this high, so both
            // share one height. The right cell clears the value, or it would carry over into the
            // next row.
            RowDateHeight = H;
        } else {
            R.Left = Cl.Left + Cl.Right / 2;
            FTop = R.Bottom;
            RowDateHeight = 0;
        }
    } else if (Measure) {
        FTop = R.Bottom;
    } else {
        R.Left = Cl.Left + Mm(2);
        R.Top = FDateTimeRect.Top;
        // Needs the picture's rectangle, so this pass can only run after DrawObject.
        R.Right = FImgRect.Right;
    }
    ++R.Top;
    --R.Right;
    --R.Bottom;
    if (N <= 3 && Measure) {
        FDateTimeRect = R;
        return;
    }
    if (I < N)
        C.DrawText(R, Text, dtVCenter);
}

// With Cl from 0 to 800 and two columns, the left object gets 0 to 200 and 200 to 400, the right
// one 400 to 600 and 600 to 800. Without a second group each object has one column of 400. The gap
// then comes off each right edge.
void TPrintObject::RowColumnEdges(const TPrRect &Cl, int32_t I, int32_t Col, int32_t &L, int32_t &R) const
{
    const bool Left = I % 2 == 0;
    const bool Two = !FGroup[1].empty();
    if (Col == 0) {
        L = Left ? Cl.Left : Cl.Right / 2;
        R = Left ? (Two ? Cl.Left + Cl.Right / 4 : Cl.Right / 2) : (Two ? Cl.Right - Cl.Right / 4 : Cl.Right);
    } else {
        L = Left ? Cl.Left + Cl.Right / 4 : Cl.Right - Cl.Right / 4;
        R = Left ? Cl.Right / 2 : Cl.Right;
    }
    // A gap before the next column or the page's edge.
    R = std::max(L + 1, R - Mm(1));
}

// Measures with the font now on the canvas, so the caller must choose the field's font first. The
// larger of the explicit line count and the wrapped height wins.
int32_t TPrintObject::FieldHeight(TPrintCanvas &C, int32_t Width, const QString &Text)
{
    return std::max(C.TextHeight(Text) * LineCount(Text), C.TextBoxHeight(Width, Text, dtWordBreak));
}

// The full height of the column with nothing cut, each field in its own font; 0 for an empty
// group. It leaves the last field's font on the canvas.
int32_t TPrintObject::ColumnHeight(TPrintCanvas &C, int32_t I, int32_t Column)
{
    int32_t L = 0, R = 0;
    RowColumnEdges(C.ClipBox(), I, Column, L, R);
    int32_t H = 0;
    for (const int32_t F : FGroup[size_t(Column)]) {
        UseFont(C, F);
        H += FieldHeight(C, R - L, FField[size_t(I)][size_t(F)]);
    }
    return H;
}

int32_t TPrintObject::RowCommentLine(TPrintCanvas &C, int32_t I)
{
    if (!CommentsChecked() || FComments[size_t(I)].isEmpty())
        return 0;
    UseFont(C, FFieldsNum - 1);
    return Mm(1) + 2 + C.TextHeight(FComments[size_t(I)]);
}

int32_t TPrintObject::RowCommentHeight(TPrintCanvas &C, int32_t I)
{
    const QString &Text = FComments[size_t(I)];
    if (!CommentsChecked() || Text.isEmpty())
        return 0;
    const TPrRect Cl = C.ClipBox();
    UseFont(C, FFieldsNum - 1);
    // The same width and flags as DrawComments uses for its text, so that the room reserved here
    // matches what is drawn there.
    const int32_t Width = Cl.Right / 2 - 1;
    return Mm(1) + 2 + C.TextBoxHeight(Width, Text, dtWordBreak | dtExpandTabs);
}

int32_t TPrintObject::RowPictureBottom(TPrintCanvas &C, int32_t I, int32_t Top)
{
    // The picture leaves its row room for all that stands below it: the
    // gaps, the fields and the comment; a comment longer than that room
    // leaves the picture a third of the row and is cut, keeping its first
    // line.
    const int32_t RowH = FPrintableHeight / ((FObjNum + 1) / 2);
    // Only the taller column counts, as the two stand side by side.
    const int32_t Room =
        RowH - Top - (10 + Mm(1) + Mm(1.5) + 2 + std::max(ColumnHeight(C, I, 0), ColumnHeight(C, I, 1)));
    // With RowH 300, Top 40 and Room 200, a comment of 50 leaves the picture 150, so it ends at
    // 190. A comment of 180 would leave only 20; the picture then gets 300 / 3 = 100 and ends at
    // 140, provided the comment's first line still fits.
    return Top + std::max(Room - RowCommentHeight(C, I), std::min(Room - RowCommentLine(C, I), RowH / 3));
}

void TPrintObject::DrawObject(TPrintCanvas &C, int32_t I)
{
    const TPrRect Cl = C.ClipBox();
    if (Cl.Empty())
        return;
    const int32_t N = FObjNum;
    const QPicture &Pic = FObject[size_t(I)];
    const int32_t W = std::max(0, Pic.boundingRect().width()), H = std::max(0, Pic.boundingRect().height());
    const int32_t S = std::max(W, H);
    const bool Texts = AnyUserField() || CommentsChecked();
    TPrRect R = Cl;
    R.Top = Cl.Top + FTop + 2;
    if (N == 2 || N == 3) {
        // A square picture, or one without size, has its box end at the object's even share of the
        // page: 600 for the second of three on a page of 900. Any other picture gets a box one
        // share high from where it starts.
        if (W == H)
            R.Bottom = (Cl.Bottom / N) * (I + 1);
        else
            R.Bottom = R.Top + Cl.Bottom / N;
        // The left third is kept for the texts; fields, comment and table later take the picture's
        // left edge as their right limit.
        if (Texts)
            R.Left = Cl.Left + Cl.Right / 3;
    } else if (N >= 4) {
        // The texts of both objects of the row start below both pictures.
        int32_t Bottom = RowPictureBottom(C, I, R.Top);
        // I ^ 1 is the other object of the row (0 with 1, 2 with 3, 4 with 5). Taking the smaller
        // bottom lets both boxes end level; the empty sixth cell must not shrink the fifth
        // picture.
        if ((I ^ 1) < N)
            Bottom = std::min(Bottom, RowPictureBottom(C, I ^ 1, R.Top));
        // Long texts can leave no room at all; the box is then empty rather than upside down.
        R.Bottom = std::max(R.Top, Bottom);
        if (I % 2 == 0)
            R.Right = Cl.Right / 2;
        else
            R.Left = Cl.Left + Cl.Right / 2;
    }
    // The picture keeps its aspect ratio, centred across its box.
    const auto Fit = [&](double Pad, int32_t &L, int32_t &Rt, int32_t &Bottom, int32_t &Top, int32_t Shift) {
        const int32_t Wd = R.Right - R.Left, Hg = R.Bottom - R.Top;
        const int32_t M = std::min(Wd, Hg);
        const double K = (M - 2 * Pad) / S;
        const int32_t LR = int32_t(std::nearbyint((W + 1) * K)) - 1;
        const int32_t LB = int32_t(std::nearbyint((H + 1) * K)) - 1;
        const int32_t Dx = Shift + (Wd - LR) / 2;
        L = Dx;
        Rt = LR + Dx;
        Top = R.Top + int32_t(Pad);
        Bottom = LB + Top;
    };
    // A single object's box is first shrunk to the picture's own shape, so that the size decrement
    // below works on the picture and not on the whole page.
    if (N == 1 && S > 0) {
        const int32_t M = std::min(R.Right - R.Left, R.Bottom - R.Top);
        const double Pad = Texts ? M / 100.0 : 0;
        int32_t L = 0, Rt = 0, B = 0, T = 0;
        Fit(Pad, L, Rt, B, T, 0);
        // The fitted box's bottom rounds its pad, its top truncates it.
        B = B - int32_t(Pad) + int32_t(std::nearbyint(Pad));
        R = TPrRect{L, R.Top, Rt, B};
    }
    // Each step takes 5 mm from the left, right and bottom; the top stays, so the picture keeps
    // its place below the date line.
    const int32_t D = Mm(FObjDecCoeff * 5.0);
    R.Left += D;
    R.Right -= D;
    R.Bottom -= D;
    // An empty picture cannot be scaled, as Fit divides by S. In the right cell FTop still has to
    // pass the left picture, whose bottom waits in RowObjectBottom.
    if (S <= 0) {
        FTop = std::max(FTop, RowObjectBottom);
        RowObjectBottom = 0;
    } else {
        const int32_t M = std::min(R.Right - R.Left, R.Bottom - R.Top);
        int32_t L = 0, Rt = 0, B = 0, T = 0;
        Fit(M / 100.0, L, Rt, B, T, R.Left);
        R = TPrRect{L, T, Rt, B};
        if (N == 1) {
            FTop = R.Bottom + Mm(5);
        } else if (N <= 3) {
            // Texts stand beside the picture, so FTop stays at its top for the fields and the
            // bottom is kept apart in FBottom.
            if (Texts)
                FBottom = R.Bottom;
            else
                FTop = R.Bottom;
        } else if (I % 2 == 0) {
            // The left picture only records its bottom; moving FTop here would push the right
            // picture down.
            RowObjectBottom = R.Bottom + Mm(1.5);
        } else {
            FTop = std::max(R.Bottom + Mm(1.5), RowObjectBottom);
            RowObjectBottom = 0;
        }
    }
    if (I < N) {
        C.DrawPicture(R, Pic);
        // Called after the picture so that what it paints lies on top, with the fitted rectangle
        // rather than the whole box.
        if (OnAfterDrawObj)
            OnAfterDrawObj(I, C.Painter(), QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top),
                           FUserData[size_t(I)]);
    }
    if (N <= 3)
        FImgRect = R;
}

void TPrintObject::DrawFields(TPrintCanvas &C, int32_t I)
{
    const TPrRect Cl = C.ClipBox();
    if (Cl.Empty())
        return;
    const int32_t N = FObjNum;
    const bool Left = I % 2 == 0;
    const bool RightHas = !FGroup[1].empty();
    // The fields end above the object's bottom, leaving the comment its
    // first line.
    const int32_t Limit = FCellBottom - RowCommentLine(C, I);
    // With two or three objects the right group stands below the left one.
    const bool Stacked = (N == 2 || N == 3) && RightHas;
    // The first line of field Fields[K] of column Col and the gap above it;
    // 0 when the column ends there and nothing follows it.
    const auto NextLine = [&](int32_t Col, size_t K) {
        const std::vector<int32_t> *Fields = &FGroup[size_t(Col)];
        int32_t Gap = 0;
        // Past the end of the left group, the first field of the stacked right group follows, with
        // the same gap that is added to FTop before that group is drawn.
        if (K >= Fields->size()) {
            if (Col != 0 || !Stacked)
                return 0;
            Fields = &FGroup[1];
            K = 0;
            Gap = 2 + Mm(1);
        }
        UseFont(C, (*Fields)[K]);
        return Gap + C.TextHeight(FField[size_t(I)][size_t((*Fields)[K])]);
    };
    // One column: each field below the one before.
    const auto Column = [&](int32_t Col, TPrRect R, int32_t &Store) {
        int32_t Bottom = R.Top;
        const std::vector<int32_t> &Fields = FGroup[size_t(Col)];
        for (size_t K = 0; K < Fields.size(); ++K) {
            UseFont(C, Fields[K]);
            const QString &Text = FField[size_t(I)][size_t(Fields[K])];
            R.Top = Bottom;
            // A text wider than its column wraps inside it rather than
            // running into the next column or off the page.
            R.Bottom = R.Top + FieldHeight(C, R.Right - R.Left, Text);
            uint32_t Flags = dtWordBreak;
            // A column longer than its object's room is cut where its lines
            // end, the last line it shows marked.
            bool Cut = false;
            if (R.Bottom > Limit) {
                // If the limit already lies above this field, the box becomes empty and nothing is
                // drawn.
                R.Bottom = std::max(R.Top, Limit);
                // This field fits but the next line would not: with Limit 280, a field ending at
                // 270 and a next line of 15, the column stops here and the mark shows that more
                // follows.
                Cut = true;
            } else if (const int32_t Next = NextLine(Col, K + 1); Next > 0 && R.Bottom + Next > Limit) {
                Cut = true;
                Flags |= dtMore;
            }
            // NextLine may have left the next field's font on the canvas.
            UseFont(C, Fields[K]);
            if (I < N && R.Bottom > R.Top)
                C.DrawText(R, Text, Flags);
            Bottom = R.Bottom;
            Store = Bottom;
            if (Cut)
                break;
        }
        return Bottom;
    };
    if (!FGroup[0].empty()) {
        TPrRect R = Cl;
        R.Top = Cl.Top + FTop + 2;
        if (N == 1) {
            R.Left = Cl.Left + Mm(2);
            R.Right = Cl.Right / 2 - Mm(2);
        } else if (N <= 3) {
            R.Left = Cl.Left + Mm(2);
            R.Right = FImgRect.Left;
        } else {
            RowColumnEdges(Cl, I, 0, R.Left, R.Right);
        }
        const int32_t Last = Column(0, R, FFieldGroup1Bottom);
        if (N == 1) {
            // With a second column FTop must stay, as that column starts at the same height.
            if (!RightHas)
                FTop = Last;
        } else if (N <= 3) {
            // The right group continues below this one; without it the layout goes on from the
            // picture's bottom.
            FTop = RightHas ? Last : FBottom;
        } else if (!Left) {
            // When a second column or a comment follows, FTop must not move yet. FBottom also
            // feeds the sum by which DrawPage places the next row.
            if (RightHas || CommentsChecked())
                FBottom = Last;
            else
                FTop = Last;
        }
    }
    if (RightHas) {
        if (N == 2 || N == 3)
            FTop += 2 + Mm(1);
        TPrRect R = Cl;
        R.Top = Cl.Top + FTop + 2;
        if (N == 1) {
            R.Left = Cl.Right / 2 + Mm(2);
            R.Right = Cl.Right - Mm(2);
        } else if (N <= 3) {
            // The gap was added to FTop just above, so no further 2 pixels are added here.
            R.Top = Cl.Top + FTop;
            R.Left = Mm(2);
            R.Right = FImgRect.Left;
        } else {
            RowColumnEdges(Cl, I, 1, R.Left, R.Right);
        }
        const int32_t Last = Column(1, R, FFieldGroup2Bottom);
        if (N == 1)
            FTop = CommentsChecked() ? std::max(FFieldGroup1Bottom, Last) : Last;
        else if (N <= 3)
            FTop = FImgRect.Bottom;
        else if (Left)
            RowFieldsBottom = std::max(FFieldGroup1Bottom, FFieldGroup2Bottom);
        else
            FTop = std::max({FFieldGroup1Bottom, FFieldGroup2Bottom, RowFieldsBottom});
    }
    if (N >= 4) {
        // Must be taken before the group bottoms are reset, since TextsBottom reads them.
        FRowTextsBottom[size_t(I % 2)] = TextsBottom();
        // The next object of the row measures its own columns.
        if (Left)
            FFieldGroup1Bottom = FFieldGroup2Bottom = -1;
    }
}

// -1 marks a group that has drawn nothing. With bottoms of 120 and -1 the result is 120; without
// any field the texts end at FTop.
int32_t TPrintObject::TextsBottom() const
{
    if (!AnyUserField())
        return FTop;
    if (FFieldGroup1Bottom != -1 && FFieldGroup2Bottom != -1)
        return std::max(FFieldGroup1Bottom, FFieldGroup2Bottom);
    if (FFieldGroup1Bottom != -1)
        return FFieldGroup1Bottom;
    if (FFieldGroup2Bottom != -1)
        return FFieldGroup2Bottom;
    return FTop;
}

void TPrintObject::DrawComments(TPrintCanvas &C, int32_t I)
{
    if (!CommentsChecked())
        return;
    const TPrRect Cl = C.ClipBox();
    if (Cl.Empty())
        return;
    const int32_t N = FObjNum;
    const QString &Text = FComments[size_t(I)];
    TPrRect R = Cl;
    // In a row of two the group bottoms have been reset by now, so the value DrawFields saved for
    // this object is used; -1 means none was saved.
    const int32_t Own = N >= 4 ? FRowTextsBottom[size_t(I % 2)] : -1;
    R.Top = Cl.Top + (Own >= 0 ? Own : TextsBottom()) + Mm(1);
    if (N == 1) {
        R.Left = Cl.Left + Mm(2);
    } else if (N <= 3) {
        R.Left = Cl.Left + Mm(2);
        R.Right = FImgRect.Left;
    } else if (I % 2 == 0) {
        R.Right = Cl.Right / 2;
    } else {
        R.Left = Cl.Left + Cl.Right / 2;
    }
    UseFont(C, FFieldsNum - 1);
    ++R.Top;
    --R.Right;
    --R.Bottom;
    // The comment keeps to its own object: its cell in a row of two, its
    // share of the page down to where the next object starts with two or
    // three; what does not fit is cut, its last line marked.
    R.Bottom = std::min(R.Bottom, FCellBottom);
    // The fill has to come before the text, which it would otherwise cover.
    C.FillRect(R);
    if (I < N)
        C.DrawText(R, Text, dtWordBreak | dtExpandTabs);
    if (N <= 3 && !AnyUserField())
        FTop = FImgRect.Bottom;
    // The next object starts at its even share of the page, by the same formula as FCellBottom,
    // however short this one's texts were.
    if (N == 2 || N == 3)
        FTop = ((Cl.Bottom - 1) / N) * (I + 1);
    // A table starts below the comment as it is drawn, not one line below its top.
    const int32_t Drawn = I < N ? C.TextBoxHeight(R.Right - R.Left, Text, dtWordBreak | dtExpandTabs) : 0;
    FCommentBottom = R.Top + std::max(C.TextHeight(Text), Drawn) + Mm(1);
}

void TPrintObject::DrawTable(TPrintCanvas &C, int32_t I)
{
    const TStrGridTable &T = FTables[size_t(I)];
    if (T.StrArray.empty())
        return;
    const TPrRect Cl = C.ClipBox();
    if (Cl.Empty())
        return;
    const int32_t N = FObjNum;
    // One rule on every surface: the comments font, its size in half-points
    // for the document.
    const int32_t F = FFieldsNum - 1;
    UseFont(C, F);
    QFont Doc = FFieldFont[size_t(F)];
    // A 10-point font becomes 20. A font sized in pixels reports -1 points and is taken as 1,
    // since Qt accepts only positive point sizes.
    Doc.setPointSize(2 * std::max(1, Doc.pointSize()));
    FRtfReport.SetFont(Doc);
    try {
        // Cell texts are measured with the canvas font, so the comments font must be chosen before
        // this call. It also has to precede the reading of MaxWidthColumn below.
        FRtfReport.CreateRTFFromTable(T, [&C](const QString &S) { return C.TextWidth(S); }, C.LogPixelsX());
    } catch (const ERangeError &) {
        // A table smaller than it claims is not printed.
        return;
    }
    TPrRect R = Cl;
    // FCommentBottom is set by DrawComments for this same object, so the table must come after it.
    // Without comments the table follows the fields directly.
    R.Top = CommentsChecked() ? FCommentBottom : Cl.Top + TextsBottom() + Mm(1);
    R.Left = Cl.Left + Mm(2);
    if (N == 2 || N == 3)
        R.Right = FImgRect.Left;
    ++R.Top;
    --R.Right;
    --R.Bottom;
    C.FillRect(R);
    if (I < N)
        C.DrawTable(R, T, FRtfReport.MaxWidthColumn());
}
