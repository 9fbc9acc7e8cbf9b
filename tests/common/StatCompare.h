#pragma once
// Statistics records compared field by field, the doubles bit for bit.
#include "core/Type_H.h"

#include <gtest/gtest.h>

#include <cstring>

namespace testutil {

inline bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// The count and the positions of the extremes.
inline void ExpectSamePlaces(const TStatPrm &A, const TStatPrm &B)
{
    EXPECT_EQ(A.Num, B.Num);
    EXPECT_EQ(A.Xmin, B.Xmin);
    EXPECT_EQ(A.Ymin, B.Ymin);
    EXPECT_EQ(A.Xmax, B.Xmax);
    EXPECT_EQ(A.Ymax, B.Ymax);
}

inline void ExpectSameStat(const TStatPrm &A, const TStatPrm &B, const char *What = "")
{
    SCOPED_TRACE(What);
    ExpectSamePlaces(A, B);
    const double TStatPrm::*Fields[] = {&TStatPrm::Min, &TStatPrm::Max, &TStatPrm::Sum,
                                        &TStatPrm::Mean, &TStatPrm::Vari, &TStatPrm::Rms,
                                        &TStatPrm::Xcm, &TStatPrm::Ycm, &TStatPrm::accVari,
                                        &TStatPrm::accXcm, &TStatPrm::accYcm};
    for (auto F : Fields)
        EXPECT_TRUE(SameBits(A.*F, B.*F)) << A.*F << " vs " << B.*F;
}

// Grey and the three channels.
inline void ExpectSameStatImg(const TStatPrmImg &A, const TStatPrmImg &B)
{
    ExpectSameStat(A, B, "grey");
    ExpectSameStat(A.R, B.R, "R");
    ExpectSameStat(A.G, B.G, "G");
    ExpectSameStat(A.B, B.B, "B");
    EXPECT_EQ(A.ItIsRGB, B.ItIsRGB);
}

} // namespace testutil
