#pragma once
// Where a window without a place of its own puts its frame: a search over
// plain rectangles, so that the rule can be pinned without any window. The
// window code (WndPlaceNewForm) only gathers the rectangles.
//
// A place's cost, least first, compared in this order:
//   1. the area of the kept-clear strips it covers (an image window's tool
//      bars: the user's Undo and Redo must stay reachable);
//   2. whether its top-left is exactly that of a shown window (it would hide
//      that window whole);
//   3. the area of the work image's frame it covers;
//   4. the area of the other shown frames it covers;
//   5. the side of the work image it lies on: right, below, left, above;
//   6. its gap from the work image, 7. how far from level with it (the top on
//      its sides, the left above and below), 8. how far from Start;
//   9. then its top, then its left, so that equal costs never leave the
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
};

// The frame moved (not resized) as little as it takes to lie whole inside
// Area; a frame larger than Area keeps its top-left corner, and so its title
// bar, inside it.
QRect WndKeepWhole(const QRect &Frame, const QRect &Area);

// The top-left of the cheapest frame whole inside Area; Start kept whole in
// Area when no frame fits.
QPoint WndPlaceSearch(const TWndPlaceQuery &Q);
