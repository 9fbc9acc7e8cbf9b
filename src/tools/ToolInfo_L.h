#pragma once
// What the readouts of the tool kinds share: the values of a tool that every
// kind's readout starts from, the texts of its numbers, and the opening
// between two arms of an angle. Main thread only.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

// Positions and lengths in the unit U of an image's x axis.
struct TToolInfoUnits {
    PImgBuffer Buff = nullptr;
    int32_t Index = 0;
    int32_t U = 0;

    double X(double V) const;
    double Y(int32_t V) const;
    double D(const TPoint &P, const TPoint &Q) const;
    // K pixels along the x axis, along the y axis.
    double Len(int32_t K) const;
    double LenY(int32_t K) const;
};

// The tool of a readout and what its kind's part reads. Measured from the
// image centre (Centre) on an image with the centre flag and a unit.
struct TToolInfoAt : TToolInfoUnits {
    TToolInfoAt(const TToolInfoUnits &C, int32_t ToolIndex, const TToolImg &Rec)
        : TToolInfoUnits(C), Tool(ToolIndex), T(Rec)
    {
    }

    int32_t Tool;
    const TToolImg &T;
    // The first three points rounded, (0, 0) for a missing one; Params 0, 1.
    TPoint P0, P1, P2;
    double p0 = 0, p1 = 0;
    int32_t AngleUnit = 0;
    int32_t Cx = 0, Cy = 0;
    bool Centre = false;
    // Points 0 and 1 in the unit, their distance (from the centre to point
    // 1 when centred) and middle, Params 0 and 1 as lengths, the tool's
    // angle, and the image's cursor in the unit.
    double MX1 = 0, MY1 = 0, MX2 = 0, MY2 = 0, L = 0, XC = 0, YC = 0;
    double R1 = 0, R2 = 0, A = 0, CX = 0, CY = 0;
    // "[k/n] " among several tools of the type, else " "; the angle unit in
    // angle brackets; the type's name; " Angle:" with the angle; the cursor.
    QString Pre, AU, Name, AngleText, Cur;
    // The image's array, whether statistics are counted (a read session is
    // open), and the image size.
    int32_t Src = 0;
    bool Stat = false;
    int32_t W = 0, H = 0;

    // Points 0 and 1 in the unit into ToolMetricX1 ... ToolMetricY2.
    void SetEnds(tInfoTool &I) const;
};

// A number of a readout: ReadoutPrecision digits, the decimals of the
// default unit (none for pixels), trailing zeros cut.
QString ToolInfoNum(double V);
// Angles and a few other values always get MetricDigits decimals.
QString ToolInfoNumA(double V);
QString ToolInfoTr(const char *Key);
// Sum and extremes of region statistics into the readout.
void ToolInfoTakeStat(tInfoTool &I, const TStatPrmImg &S);

// The first N points rounded; false for a record short of them or a point
// beyond the pixel range.
bool ToolRoundedPoints(const TToolImg &T, size_t N, TPoint *Out);
// The opening of the arc from the arm P1 back to the arm P2 about C, in
// radians (0 .. a full turn).
double ToolArmsOpening(const TPoint &C, const TPoint &P1, const TPoint &P2);
