// The nodes of Color Grid tools.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"

#include <algorithm>
#include <cmath>

const std::array<uint32_t, 9> ToolColorGridIndexColors = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0x0000FF, 0xFF0000,
                                                          0xFF00FF, 0xFFFF00, 0x00807F, 0x807F00};

bool ToolColorGridInitPoints(tColorPointArr &List, const TPoint &P0, const TPoint &P1, int32_t Steps)
{
    if (Steps < ColorGridMinSteps || Steps > ColorGridMaxSteps)
        return false;
    const int32_t K = Steps + 1;
    List.ClrPoints.resize(size_t(K) * size_t(K));
    // The grid is square: the X extent gives the step both ways.
    const double Step = (double(P1.X) - double(P0.X)) / Steps;
    const auto Place = [&](int32_t Col, int32_t Row, size_t At) {
        tColorPoint &N = List.ClrPoints[At];
        N.Point = {int32_t(P0.X + std::nearbyint(Col * Step)), int32_t(P0.Y + std::nearbyint(Row * Step))};
        N.stCaption = QString::number(Col + 1) + QLatin1Char(',') + QString::number(Row + 1);
    };
    // Ring r starts at r^2: column r downwards to the corner, then row r leftwards.
    for (int32_t R = 0; R < K; ++R) {
        const size_t Base = size_t(R) * size_t(R);
        for (int32_t J = 0; J <= R; ++J)
            Place(R, J, Base + size_t(J));
        for (int32_t I = R - 1; I >= 0; --I)
            Place(I, R, Base + size_t(2 * R - I));
    }
    if (List.nActNode >= int32_t(List.ClrPoints.size()))
        List.nActNode = int32_t(List.ClrPoints.size()) - 1;
    return true;
}

void ToolColorGridAttachRead(TToolImg &Tool, bool KeepNodes)
{
    if (Tool.TypeTool != ttColorGrid)
        return;
    double &Size = Tool.Params[0];
    if (!(Size >= ColorGridMinSteps && Size <= ColorGridMaxSteps))
        Size = 4;
    const auto Corner = [&](size_t I) {
        return I < Tool.DblCoord.size() ? static_cast<TPoint>(Tool.DblCoord[I]) : TPoint{};
    };
    TPoint P0, P1;
    try {
        P0 = Corner(0);
        P1 = Corner(1);
    } catch (const ERangeError &) {
        // Corners beyond any image: the nodes are laid out on the origin.
    }
    if (!KeepNodes || !Tool.ColorPoints)
        Tool.ColorPoints = std::make_shared<tColorPointArr>();
    ToolColorGridInitPoints(*Tool.ColorPoints, P0, P1, int32_t(std::nearbyint(Size)));
}

int32_t ToolColorGridSteps(const tColorPointArr &List)
{
    const auto K = int32_t(std::lround(std::sqrt(double(List.ClrPoints.size())))) - 1;
    return std::clamp(K, ColorGridMinSteps, ColorGridMaxSteps);
}
