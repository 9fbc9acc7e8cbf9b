// Marker flags of a spectrum's points: the toggles that keep peak, marker and
// edge exclusive, inscriptions, and the searches with their ties and masks.
#include "graphs/SpcMarkers_L.h"

#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMath_U.h"

#include <gtest/gtest.h>

namespace {

// Each test works on one spectrum of ten points in a buffer made anew, so points 0 to 9, spectrum
// 0 and package 0 exist and anything beyond must be refused. Flags are set through toggles, direct
// puts or single-bit calls, then read back or searched for. Point numbers go in and come out, with
// -1 for nothing found.
class SpcMarkersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closing first drops whatever an earlier test in the same program left in the buffers.
        SpcDataBuffDone();
        SpcDataBuffInit();
        h = SpcDataBuffCreate(1, 1, 10, BDT_FLOAT64);
    }
    void TearDown() override { SpcDataBuffDone(); }

    // Opens its own read session for each call, so callers need none around it.
    uint32_t Flags(int32_t i)
    {
        const TArrSession S(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK), ArrSessionRead);
        TSpcMarkerItem Item;
        EXPECT_TRUE(SpcDataBuffGetMarker(h, 0, 0, i, Item));
        return Item.dwMrkFlag;
    }
    int32_t h = -1;
};

TEST_F(SpcMarkersTest, TogglesKeepPeakMarkerAndEdgeExclusive)
{
    struct Case {
        uint32_t Before;
        int32_t Kind;
        uint32_t After;
    };
    // Toggling a kind that is set removes it, and one that is not set replaces the others. Edge on
    // a point with peak and edge gives 0, because the peak goes as well. The inscription flag
    // stays through all of these; only kind 0 clears it.
    const Case Cases[] = {
        {0, 1, SpcMrkPeak},
        {SpcMrkPeak, 1, 0},
        {SpcMrkMarker, 1, SpcMrkPeak},
        {SpcMrkPeak | SpcMrkEdge, 16, 0},
        {SpcMrkPeak | SpcMrkInscription, 2, SpcMrkMarker | SpcMrkInscription},
        {SpcMrkEdge | SpcMrkInscription, 16, SpcMrkInscription},
        {SpcMrkAll, 0, 0},
        {SpcMrkMarker, 3, SpcMrkMarker},
    };
    const int32_t M = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK);
    for (const Case &C : Cases) {
        {
            const TArrSession S(M, ArrSessionRead | ArrSessionWrite);
            // The put replaces flags and text whole, so no case depends on what the one before it
            // left.
            ASSERT_TRUE(SpcDataBuffPutMarker(h, 0, 0, 4, {C.Before, "txt"}));
        }
        // Kind 3 is no valid kind: the call is refused and the point keeps its marker flag.
        EXPECT_EQ(SpcMarkerToggle(h, 0, 0, 4, C.Kind), C.Kind != 3);
        EXPECT_EQ(Flags(4), C.After) << C.Before << " kind " << C.Kind;
    }
    QString Text;
    EXPECT_FALSE(SpcMarkerGetText(h, 0, 0, 4, Text)) << "kind 0 cleared the inscription";
    EXPECT_FALSE(SpcMarkerToggle(h, 0, 0, 10, 1)) << "past the end";
    EXPECT_FALSE(SpcMarkerToggle(h, 0, 1, 0, 1)) << "no such spectrum";
}

TEST_F(SpcMarkersTest, InscriptionsAreCutTo16Characters)
{
    // The character takes two bytes in UTF-8, so a cut made at 16 bytes would leave 8 of them and
    // fail.
    ASSERT_TRUE(SpcMarkerSetText(h, 0, 0, 2, QString(20, QChar(u'\u00e4'))));
    QString Text;
    ASSERT_TRUE(SpcMarkerGetText(h, 0, 0, 2, Text));
    EXPECT_EQ(Text, QString(16, QChar(u'\u00e4')));
    ASSERT_TRUE(SpcMarkerSetText(h, 0, 0, 3, QString()));
    EXPECT_EQ(Flags(3), uint32_t(SpcMrkInscription)) << "an empty text sets the flag";
    ASSERT_TRUE(SpcMarkerToggle(h, 0, 0, 2, 2));
    ASSERT_TRUE(SpcMarkerGetText(h, 0, 0, 2, Text)) << "a marker keeps its text";
    ASSERT_TRUE(SpcMarkerClearAll(h, 0, 0));
    EXPECT_FALSE(SpcMarkerGetText(h, 0, 0, 2, Text));
    // Text still held 16 characters from the call before; a failed call empties it.
    EXPECT_TRUE(Text.isEmpty());
}

TEST_F(SpcMarkersTest, SearchesFindTheNearestFlaggedPoints)
{
    ASSERT_TRUE(SpcMarkerToggle(h, 0, 0, 3, 1));
    ASSERT_TRUE(SpcMarkerToggle(h, 0, 0, 7, 16));
    // The toggles are done before this read session opens, and it stays open for all the searches
    // below.
    const TArrSession S(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK), ArrSessionRead);
    struct Case {
        int32_t At, Nearest;
    };
    // Only 3 and 7 are flagged. Point 5 is two steps from both and the lower one wins; 3 and 7
    // skip themselves and find each other. Starts outside the spectrum, such as -4 and 40, still
    // find the nearer end's flag. Mask 0 accepts any flag.
    for (const Case C : {Case{5, 3}, {6, 7}, {3, 7}, {7, 3}, {0, 3}, {9, 7}, {-4, 3}, {40, 7}})
        EXPECT_EQ(SpcMathNearestFlag(h, 0, 0, C.At, 0), C.Nearest) << C.At;
    EXPECT_EQ(SpcMathNearestFlag(h, 0, 0, 3, SpcMrkPeak), -1) << "the point itself is never returned";

    EXPECT_EQ(SpcMarkerFindNext(h, 0, 0, 3, 0), 7);
    EXPECT_EQ(SpcMarkerFindNext(h, 0, 0, 7, 0), 7) << "the last flagged point answers itself";
    EXPECT_EQ(SpcMarkerFindPrev(h, 0, 0, 3, 0), 3) << "the first likewise";
    EXPECT_EQ(SpcMarkerFindPrev(h, 0, 0, 9, 0), 7);
    EXPECT_EQ(SpcMarkerFindNext(h, 0, 0, 0, SpcMrkEdge), 7) << "mask 16: edges only";
    // No point has the marker flag, and the start is not flagged either, so there is nothing to
    // fall back on.
    EXPECT_EQ(SpcMarkerFindPrev(h, 0, 0, 9, SpcMrkMarker), -1);

    EXPECT_EQ(SpcMathPrevEdge(h, 0, 0, 9), 7);
    // Point 3 lies before 6 but is only a peak, so it does not count as an edge.
    EXPECT_EQ(SpcMathPrevEdge(h, 0, 0, 6), -1);
    EXPECT_EQ(SpcMathNextEdge(h, 0, 0, 10), -1) << "From past the last point";
    // A start outside the spectrum works if the search runs into it: -5 forward finds 3 and 1000
    // backward finds 7, but -1 backward finds nothing.
    EXPECT_EQ(SpcMathNextFlag(h, 0, 0, -5, SpcMrkPeak), 3);
    EXPECT_EQ(SpcMathPrevFlag(h, 0, 0, -1, 0), -1);
    EXPECT_EQ(SpcMathPrevFlag(h, 0, 0, 1000, 0), 7);
    EXPECT_EQ(SpcMathNextFlag(h, 3, 0, 0, 0), -1) << "no such package";
}

TEST_F(SpcMarkersTest, FlagOperationsChangeOneBit)
{
    const TArrSession S(SpcDataBuffGetArr(h, 0, 0, SDB_KIND_MRK), ArrSessionRead | ArrSessionWrite);
    // Unlike the toggles, these calls leave the other flags alone, so one point can be marker,
    // edge and peak together.
    ASSERT_TRUE(SpcMathSetMarker(h, 0, 0, 5, true));
    ASSERT_TRUE(SpcMathSetEdge(h, 0, 0, 5, true));
    ASSERT_TRUE(SpcMathSetPeak(h, 0, 0, 5, true));
    EXPECT_TRUE(SpcMathIsMarker(h, 0, 0, 5) && SpcMathIsEdge(h, 0, 0, 5) && SpcMathIsPeak(h, 0, 0, 5));
    ASSERT_TRUE(SpcMathSetEdge(h, 0, 0, 5, false));
    EXPECT_FALSE(SpcMathIsEdge(h, 0, 0, 5));
    EXPECT_TRUE(SpcMathIsMarker(h, 0, 0, 5));
    EXPECT_FALSE(SpcMathHasInscription(h, 0, 0, 5));
    EXPECT_FALSE(SpcMathSetPeak(h, 0, 0, 10, true));
    EXPECT_FALSE(SpcMathIsPeak(h, 0, 0, -1));
    ASSERT_TRUE(SpcMathClearItem(h, 0, 0, 5));
    EXPECT_FALSE(SpcMathIsMarker(h, 0, 0, 5));
}

} // namespace
