// An image with tools of six kinds and Circle the current type, burnt through
// the real kinds: what the image shows is what the burn takes.
#include "ToolKindFixture.h"

#include "core/Array_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"

#include <QtCore/QByteArray>

#include <cmath>
#include <map>

using namespace testutil;

namespace {

class BurnShownKinds : public TToolKindFixture {
protected:
    void SetUp() override
    {
        TToolKindFixture::SetUp();
        ImgToolDeleteAll(B, 0);
        Data = ImgGetDataHandle(B, 0);
        {
            // Values 1..150 with both ends of 0..255 present: white tools burn as 255.
            TArrSession S(Data, ArrSessionWrite);
            for (int32_t y = 0; y < 100; ++y)
                for (int32_t x = 0; x < 200; ++x)
                    ArrPutDoubleXY(Data, x, y, 1 + (x + y) % 150);
            ArrPutDoubleXY(Data, 0, 0, 0);
            ArrPutDoubleXY(Data, 199, 99, 255);
        }
        ImgSetStatDefined(B, 0, false);
        ImgUpdateStat(B, 0);
        // Each kind apart from the others, so that a changed item names its tool.
        Tools[Made(ttCircle, {{25, 25}, {37, 25}}, {12, 0, 0, 0})] = "circle";
        Tools[Made(ttCircle, {{25, 70}, {35, 70}}, {10, 0, 0, 0})] = "second circle";
        Tools[Made(ttEllipse, {{60, 20}, {90, 20}, {90, 20}}, {8, 0, 0, 30})] = "ellipse";
        const TDoublePoint C{120, 30}, E1{140, 30}, E2{120, 10};
        const int32_t S = Made(ttSector, {C, E1, E2},
                               {DoublePointDistance(C, E1), DoublePointDistance(C, E2), DoubleAngleAtVertex(C, E1, E2), 0});
        GeoLineCoeffs(C.X, C.Y, E1.X, E1.Y, Rec(S).LineCoeffA[0], Rec(S).LineCoeffB[0]);
        GeoLineCoeffs(C.X, C.Y, E2.X, E2.Y, Rec(S).LineCoeffA[1], Rec(S).LineCoeffB[1]);
        Tools[S] = "sector";
        Tools[Made(ttLineStripe, {{60, 70}, {95, 70}, {95, 70}}, {6, 0, 0, 35})] = "line stripe";
        const int32_t M = Made(ttMarker, {{125, 75}, {18, 0}, {0, 0}}, {0, 0, 0, 0});
        Rec(M).WideParam = Rec(M).TxtParam = QStringLiteral("M");
        Rec(M).MarkerParams = {true, true, 1, true, true};
        Tools[M] = "marker";
        const int32_t G = Made(ttGrid, {{175, 50}, {3, 3}, {0, 0}}, {6, 6, M_PI / 2, 0});
        Rec(G).RotAngle = 0;
        Tools[G] = "grid";
        Before = Pixels();
    }
    void TearDown() override
    {
        ImgToolsUnburn(B, 0);
        TToolKindFixture::TearDown();
    }
    int32_t Made(int32_t Type, std::vector<TDoublePoint> Pts, std::array<double, 4> Params)
    {
        const int32_t T = ImgToolCreate(B, 0, Type, 0);
        EXPECT_GE(T, 0);
        TToolImg &R = Rec(T);
        R.DblCoord = std::move(Pts);
        R.Params = Params;
        R.Color = R.FontColor = clWhite;
        R.FontSize = 8;
        R.Enable = 1;
        R.Select = 0;
        R.Visible = -1;
        if (R.DblCoord.size() >= 3) {
            R.OldPoint1 = R.DblCoord[1];
            R.OldPoint2 = R.DblCoord[2];
        }
        return T;
    }
    QByteArray Pixels()
    {
        TArrSession S(Data, ArrSessionRead);
        return QByteArray(static_cast<const char *>(ArrGetData(Data)), qsizetype(ArrGetDataSize(Data)));
    }
    // Whether the burn changed an item inside the tool's bounds.
    bool Burnt(int32_t Tool, const QByteArray &After)
    {
        TRect R;
        if (!ImgToolGetBoundRect(B, 0, Tool, R))
            return false;
        for (int32_t y = std::max(R.Top - 2, 0); y <= std::min(R.Bottom + 2, 99); ++y)
            for (int32_t x = std::max(R.Left - 2, 0); x <= std::min(R.Right + 2, 199); ++x)
                if (After[y * 200 + x] != Before[y * 200 + x])
                    return true;
        return false;
    }
    int32_t Data = -1;
    QByteArray Before;
    std::map<int32_t, const char *> Tools;
};

// The tools shown are those of the current type and, with the image's
// background switch on, those of the kinds checked for the background. The
// burn takes every shown tool, and the hidden ones of checked kinds too.
TEST_F(BurnShownKinds, CircleCurrentBurnsWhatShows)
{
    struct Case {
        const char *Name;
        bool Background;     // the image's background switch
        bool TypesChecked;   // every kind checked in the visibility list
    } const Cases[] = {
        {"only the current type", false, false},
        {"switch on, no kind checked", true, false},
        {"kinds checked, switch off", false, true},
        {"switch on, kinds checked", true, true},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        for (const auto &[T, Name] : Tools)
            Rec(T).Visible = -1;
        for (int32_t Type : {ttCircle, ttEllipse, ttSector, ttLineStripe, ttMarker, ttGrid})
            ImgSetToolBkgVisible(B, 0, Type, C.TypesChecked);
        ImgShowInactiveTools(B, 0, C.Background);
        // Made in turn, as the user does, and Circle chosen last.
        for (int32_t Type : {ttGrid, ttMarker, ttLineStripe, ttSector, ttEllipse, ttCircle})
            ImgToolSetCurrType(B, 0, Type, -1);
        const bool Others = C.Background && C.TypesChecked;
        ImgToolsBurn(B, 0, itByte);
        const QByteArray After = Pixels();
        ImgToolsUnburn(B, 0);
        EXPECT_EQ(Pixels(), Before);
        for (const auto &[T, Name] : Tools) {
            SCOPED_TRACE(Name);
            const bool Shown = Rec(T).TypeTool == ttCircle || Others;
            EXPECT_EQ(Rec(T).Visible != 0, Shown);
            EXPECT_EQ(Burnt(T, After), Shown || C.TypesChecked);
        }
    }
}

} // namespace
