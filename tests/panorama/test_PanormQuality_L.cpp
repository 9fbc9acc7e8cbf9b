// How well two tiles agree where an align laid them over each other: a true
// match stays below the limit whatever brightness step lies between the
// exposures; a match a few pixels off, an unrelated tile and an overlap too
// thin to judge count as not matched.
#include "panorama/PanormQuality_L.h"

#include "KnownPanorama.h"

#include "core/Array_L.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A W x H 16-bit cut of the texture at Origin, raised by Offset.
void FillCut(const TArrOwner &A, TPoint Origin, double Offset)
{
    const TArrSession S(A.Handle(), ArrSessionWrite);
    for (int32_t Y = 0; Y < ArrGetHeight(A.Handle()); ++Y)
        for (int32_t X = 0; X < ArrGetWidth(A.Handle()); ++X)
            ArrPutDoubleXY(A.Handle(), X, Y, testutil::SourceValue(Origin.X + X, Origin.Y + Y) + Offset);
}

TEST(PanormQuality, TrueMatchesPassAndOthersAreNamedPoor)
{
    struct TCase {
        const char *What;
        TPoint BOrigin;
        double Offset;
        TPoint BInA;
        bool Poor;
    };
    const TCase Cases[] = {
        {"at the cut", {150, 12}, 0, {150, 12}, false},
        {"at the cut, brighter by 700", {150, 12}, 700, {150, 12}, false},
        {"at the cut, below", {-9, 160}, 0, {-9, 160}, false},
        {"three pixels off", {150, 12}, 0, {153, 12}, true},
        {"two pixels off along the seam", {150, 12}, 0, {150, 14}, true},
        {"unrelated", {5000, 3000}, 0, {150, 12}, true},
        {"one column shared", {150, 12}, 0, {199, 12}, true},
        {"apart", {150, 12}, 0, {260, 12}, true},
    };
    TArrOwner A(200, 180, 1, itWord), B(200, 180, 1, itWord);
    FillCut(A, {0, 0}, 0);
    for (const TCase &C : Cases) {
        FillCut(B, C.BOrigin, C.Offset);
        const TArrSession SA(A.Handle(), ArrSessionRead), SB(B.Handle(), ArrSessionRead);
        const double Q = PanormMatchQuality(A.Handle(), B.Handle(), C.BInA);
        EXPECT_EQ(PanormMatchIsPoor(Q), C.Poor) << C.What << ": " << Q;
        if (!C.Poor) {
            EXPECT_LT(Q, 1e-9) << C.What;
        }
    }
}

} // namespace
