#pragma once
// Where a window without a place of its own puts its frame: a search over
// plain rectangles, so that the rule can be pinned without any window. The
// window code (WndPlaceNewForm) only gathers the rectangles.
//
// A place's cost, least first, compared in this order:
//   1. the area it covers of what must stay reachable: the kept-clear strips
//      (an image window's tool bars: the user's Undo and Redo) and the title
//      bars of the shown windows (their handle to drag), with the area of its
//      own head (title bar and tool bar) that a window kept on top covers;
//   2. the area of the windows kept on top that it lies under or over: they
//      are taken space, not a window the new one may come in front of;
//   3. whether its top-left is exactly that of a shown window (it would hide
//      that window whole);
//   4. the area of the work image's frame it covers;
//   5. the area of the other shown frames it covers;
//   6. the side of the work image it lies on: right, below, left, above;
//   7. its gap from the work image, 8. how far from level with it (the top on
//      its sides, the left above and below), 9. how far from Start;
//  10. then its top, then its left, so that equal costs never leave the
//      choice to the order of the lists.
// Start itself wins at once when it costs nothing at all (the cascade).
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QVector>
#include <cstdint>

struct TWndPlaceQuery {
    QRect Area;           // the work area; the frame lies whole inside it
    QSize Outer;          // the frame's size, borders and title bar included
    QPoint Start;         // the cascade place
    int32_t Step = 24;    // the cascade's step along the diagonal
    QRect Image;          // the work image's frame; invalid: none
    QVector<QRect> Clear; // kept-clear strips of the shown windows
    QVector<QRect> Shown; // the other shown frames (not the work image's)
    QVector<QRect> Titles; // the title bars of the shown windows
    QVector<QRect> OnTop;  // the frames of the shown windows kept on top
    int32_t Head = 0;      // the height of the frame's own title bar and tool bar
};

// The frame moved (not resized) as little as it takes to lie whole inside
// Area; a frame larger than Area keeps its top-left corner, and so its title
// bar, inside it.
QRect WndKeepWhole(const QRect &Frame, const QRect &Area);

// The top-left of the cheapest frame whole inside Area; Start kept whole in
// Area when no frame fits.
QPoint WndPlaceSearch(const TWndPlaceQuery &Q);

// Whether a window may not keep the place it has (its frame at Start), the
// others as in the search (Shown may include the windows kept on top): there
// it would lie exactly on a shown window, the work image's included (hiding
// it whole); or a window kept on top would cover its own head (unless it is
// kept on top itself); or, unless it is an image window (others keep clear
// of those), it would cover a kept-clear strip, or the title bar of a window
// it comes in front of (not one kept on top, unless it is kept on top too).
bool WndPlaceKeptTaken(const TWndPlaceQuery &Q, bool OnTop, bool Image);
