/*
 * Scores possible top-left corners for a frame using plain rectangle arithmetic and returns the
 * cheapest. WndPlaceSearch builds the candidates from the edges in the query, CostOf fills a TCost
 * for each one that fits, and the member-by-member order of TCost decides between them.
 * WndPlaceKeptTaken answers a different question, about a place already held, by yes/no overlap
 * tests without costs. Nothing is kept between calls.
 */
#include "services/WndPlace_L.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

int64_t CoveredArea(const QRect &A, const QRect &B)
{
    const QRect I = A.intersected(B);
    return I.isEmpty() ? 0 : int64_t(I.width()) * I.height();
}

struct TCost {
    int64_t Strip = 0, Taken = 0;
    bool Same = false;
    int64_t Image = 0, Others = 0;
    int32_t Side = 0;
    int64_t Gap = 0, Align = 0, Far = 0;
    int32_t Top = 0, Left = 0;
    bool operator<(const TCost &O) const
    {
        return std::tie(Strip, Taken, Same, Image, Others, Side, Gap, Align, Far, Top, Left) <
               std::tie(O.Strip, O.Taken, O.Same, O.Image, O.Others, O.Side, O.Gap, O.Align, O.Far, O.Top, O.Left);
    }
    // Side, Gap, Align and Far are left out on purpose: they rank places but do not disturb
    // another window.
    bool Free() const { return Strip == 0 && Taken == 0 && !Same && Image == 0 && Others == 0; }
};

TCost CostOf(const TWndPlaceQuery &Q, QPoint T)
{
    const QRect R(T, Q.Outer);
    const QRect &Img = Q.Image;
    TCost C;
    C.Image = Img.isValid() ? CoveredArea(R, Img) : 0;
    C.Far = std::abs(T.x() - Q.Start.x()) + std::abs(T.y() - Q.Start.y());
    C.Top = T.y();
    C.Left = T.x();
    for (const QRect &S : Q.Clear + Q.Titles)
        C.Strip += CoveredArea(R, S);
    const QRect Head(T, QSize(Q.Outer.width(), std::min(Q.Head, Q.Outer.height())));
    // A kept-on-top window over the head counts twice, in Strip and in Taken, so covering the head
    // weighs more than covering the body.
    for (const QRect &O : Q.OnTop) {
        C.Strip += CoveredArea(Head, O);
        C.Taken += CoveredArea(R, O);
    }
    C.Same = Img.isValid() && Img.topLeft() == T;
    for (const QRect &O : Q.Shown) {
        C.Same = C.Same || O.topLeft() == T;
        C.Others += CoveredArea(R, O);
    }
    if (Img.isValid() && C.Image == 0) {
        // QRect::right() is the last column inside, so an image over columns 0 to 99 and a frame
        // starting at 100 give side 0 and gap 1. With no overlap one of the four sides must hold,
        // which leaves 3 for above.
        C.Side = R.left() > Img.right() ? 0 : R.top() > Img.bottom() ? 1 : R.right() < Img.left() ? 2 : 3;
        C.Gap = std::max({0, R.left() - Img.right(), Img.left() - R.right()}) +
                std::max({0, R.top() - Img.bottom(), Img.top() - R.bottom()});
        C.Align = C.Side % 2 == 0 ? std::abs(R.top() - Img.top()) : std::abs(R.left() - Img.left());
    }
    return C;
}

} // namespace

QPoint WndPlaceSearch(const TWndPlaceQuery &Q)
{
    const QRect &Area = Q.Area;
    const QSize Outer = Q.Outer;
    const QPoint Start = Q.Start;
    if (Area.isEmpty() || Outer.isEmpty())
        return Start;
    const auto Fits = [&](QPoint T) { return Area.contains(QRect(T, Outer)); };
    if (Fits(Start) && CostOf(Q, Start).Free())
        return Start;
    // The places worth trying: Start, the area's edges, and beside every
    // window and strip.
    QVector<int32_t> Xs{Start.x(), Area.left(), Area.right() + 1 - Outer.width()};
    QVector<int32_t> Ys{Start.y(), Area.top(), Area.bottom() + 1 - Outer.height()};
    QVector<QRect> Edges = Q.Clear + Q.Shown + Q.Titles + Q.OnTop;
    if (Q.Image.isValid())
        Edges << Q.Image;
    for (const QRect &E : Edges) {
        // For an edge rectangle over columns 100 to 299 and a frame 150 wide this tries 300 (right
        // of it), -50 (left of it) and 100 (level with it). Places outside the area are dropped
        // later by Fits.
        Xs << E.right() + 1 << E.left() - Outer.width() << E.left();
        Ys << E.bottom() + 1 << E.top() - Outer.height() << E.top();
    }
    bool Found = false;
    TCost Best;
    QPoint At = Start;
    const auto Try = [&](QPoint T) {
        if (!Fits(T))
            return;
        const TCost C = CostOf(Q, T);
        if (!Found || C < Best) {
            Found = true;
            Best = C;
            At = T;
        }
    };
    for (const int32_t X : Xs)
        for (const int32_t Y : Ys)
            Try(QPoint(X, Y));
    // Cascade places along the diagonal from Start, should the edges do worse.
    const int32_t Step = std::max(Q.Step, 1);
    // Step is at least 1, so T moves on and leaves the area in the end. If Start does not fit, the
    // loop tries nothing.
    for (QPoint T = Start; Fits(T); T += QPoint(Step, Step))
        Try(T);
    if (Found)
        return At;
    return WndKeepWhole(QRect(Start, Outer), Area).topLeft();
}

QRect WndKeepWhole(const QRect &Frame, const QRect &Area)
{
    // The oversize case must come first, as std::clamp needs its low bound not above its high one.
    // Position 950, size 200 in an area 0 to 999 gives 800.
    const auto Within = [](int32_t V, int32_t Size, int32_t Lo, int32_t Len) {
        return Size >= Len ? Lo : std::clamp(V, Lo, Lo + Len - Size);
    };
    return QRect(QPoint(Within(Frame.left(), Frame.width(), Area.left(), Area.width()),
                        Within(Frame.top(), Frame.height(), Area.top(), Area.height())),
                 Frame.size());
}

bool WndPlaceKeptTaken(const TWndPlaceQuery &Q, bool OnTop, bool Image)
{
    const QRect R(Q.Start, Q.Outer);
    const auto Same = [&](const QRect &O) { return O.topLeft() == R.topLeft(); };
    if ((Q.Image.isValid() && Same(Q.Image)) || std::any_of(Q.Shown.begin(), Q.Shown.end(), Same) ||
        std::any_of(Q.OnTop.begin(), Q.OnTop.end(), Same))
        return true;
    const QRect Head(Q.Start, QSize(Q.Outer.width(), std::min(Q.Head, Q.Outer.height())));
    // The inner lambda refers to A, so A must outlive the search, as Head and R do.
    const auto Covers = [](const QRect &A) { return [&A](const QRect &O) { return A.intersects(O); }; };
    if (!OnTop && std::any_of(Q.OnTop.begin(), Q.OnTop.end(), Covers(Head)))
        return true;
    if (Image)
        return false;
    if (std::any_of(Q.Clear.begin(), Q.Clear.end(), Covers(R)))
        return true;
    // A title bar lying whole inside a kept-on-top frame is taken as that window's own and does
    // not count, unless this window is on top too.
    return std::any_of(Q.Titles.begin(), Q.Titles.end(), [&](const QRect &T) {
        return R.intersects(T) &&
               (OnTop || std::none_of(Q.OnTop.begin(), Q.OnTop.end(), [&T](const QRect &O) { return O.contains(T); }));
    });
}
