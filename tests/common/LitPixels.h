#pragma once
// Where a drawing put its ink on a black picture: the pixels that are not black.
#include <QtCore/QPointF>
#include <QtGui/QImage>

#include <cstdint>
#include <optional>

namespace testutil {

// The mean position of the lit pixels; none when every pixel is black.
inline std::optional<QPointF> LitCentroid(const QImage &Img)
{
    int64_t N = 0;
    double SumX = 0, SumY = 0;
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X)
            if ((Img.pixel(X, Y) & 0xFFFFFF) != 0) {
                ++N;
                SumX += X;
                SumY += Y;
            }
    if (N == 0)
        return std::nullopt;
    return QPointF(SumX / double(N), SumY / double(N));
}

} // namespace testutil
