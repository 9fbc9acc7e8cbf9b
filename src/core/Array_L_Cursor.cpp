// The item cursor of an array and the axis shifts that its shift overflow
// method scrolls the contents with.
#include "core/Array_L.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Steps a position through an array along up to three axes and decides what happens at the edges.
// The state sits in the array header, so ArrSetCursor has to store the start, steps, fill order
// and overflow methods before ArrNextItemPos can advance. An advance adds the step of the fastest
// axis and goes on to the next axis only when the overflow handling reports a carry. The shift
// method keeps the position at the edge and moves the contents under it instead, through the same
// per-axis shifts that callers can use directly.
enum : uint32_t {
    OvrflHold = 0,
    OvrflWrap = 1,
    OvrflReflect = 2,
    OvrflShift = 3,
};

// Axes 0 = X, 1 = Y, 2 = Z in the order a fill order advances them; false for
// an unlisted code.
bool FillOrderAxes(uint32_t FillOrder, std::array<int, 3> &Axes)
{
    // The leftmost digit is the fastest axis, so 231 runs Y, then Z, then X. Short codes list the
    // unused axes too; ArrSetCursor gives those a step of 0, which cannot overflow from an inside
    // position.
    switch (FillOrder) {
    case 1:
    case 12:
    case 123: Axes = {0, 1, 2}; return true;
    case 21:
    case 213: Axes = {1, 0, 2}; return true;
    case 132: Axes = {0, 2, 1}; return true;
    case 231: Axes = {1, 2, 0}; return true;
    case 312: Axes = {2, 0, 1}; return true;
    case 321: Axes = {2, 1, 0}; return true;
    default: return false;
    }
}

int32_t &PosAxis(TItemPos &P, int Axis) { return Axis == 0 ? P.iX : Axis == 1 ? P.iY : P.iZ; }

int32_t AxisLength(const TArrayHeader &H, int Axis)
{
    return Axis == 0 ? H.nLenX : Axis == 1 ? H.nLenY : H.nLenZ;
}

bool ArrShiftAxis(int32_t Handle, int Axis, int32_t Shift)
{
    switch (Axis) {
    case 0: return ArrShiftX(Handle, Shift);
    case 1: return ArrShiftY(Handle, Shift);
    default: return ArrShiftZ(Handle, Shift);
    }
}

// True means carry: the next axis has to advance as well. A coordinate still inside is left alone
// and gives false.
bool ArrOverflowAxis(int32_t Handle, int Axis, int32_t &Coordinate)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H)
        return false;
    const int32_t L = AxisLength(*H, Axis);
    if (Coordinate >= 0 && Coordinate < L)
        return false;
    // Taken by reference, so that reflect turns the direction in the header for later calls.
    int32_t &Step = PosAxis(H->ipIncVector, Axis);
    const int32_t S = Step;
    switch (H->dwOvrflMethod[size_t(Axis)]) {
    case OvrflHold:
        Coordinate -= S;
        return true;
    case OvrflWrap:
        Coordinate = Coordinate >= L ? 0 : L - 1;
        return true;
    // With length 4 and step 1, coordinate 4 goes back to 3 and the step becomes -1, so the next
    // line starts at 3 and runs down to 0.
    case OvrflReflect:
        Coordinate -= S;
        Step = -S;
        return true;
    // A step of 1 past the end shifts by -1: the item at 1 moves to 0 and the cursor stays on the
    // last place, which keeps its old contents. A refused shift, as on an axis of length 1, gives
    // no carry.
    case OvrflShift:
        Coordinate = Coordinate >= L ? L - 1 : 0;
        return ArrShiftAxis(Handle, Axis, -S);
    default:
        return false;
    }
}

// Moves Count blocks of Block bytes, Stride bytes apart, Shift blocks along,
// in each of Groups groups of GroupSize bytes. memmove gives exactly what the
// item-by-item walk from the far end gives.
void ShiftBlocks(uint8_t *Data, int64_t Groups, int64_t GroupSize, int64_t Count, int64_t Block, int32_t Shift)
{
    // Five blocks with Shift 2 copy blocks 0 to 2 onto 2 to 4, while 0 and 1 keep their old bytes.
    // N must not exceed Count, or Bytes would wrap to a huge size; ShiftTarget rules that out.
    const int64_t N = std::llabs(Shift);
    const size_t Bytes = size_t((Count - N) * Block);
    for (int64_t g = 0; g < Groups; ++g) {
        uint8_t *Base = Data + g * GroupSize;
        if (Shift > 0)
            std::memmove(Base + N * Block, Base, Bytes);
        else
            std::memmove(Base, Base + N * Block, Bytes);
    }
}

// The header of an array whose contents can move Shift places along the
// axis, else nullptr.
TArrayHeader *ShiftTarget(int32_t Handle, int32_t Shift, int Axis)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    if (!H || Shift == 0 || !H->pArrData)
        return nullptr;
    const int32_t Len = AxisLength(*H, Axis);
    if (Len <= 1 || std::llabs(Shift) >= Len)
        return nullptr;
    return H;
}

} // namespace

bool ArrPosInside(int32_t Handle, const TItemPos &Pos)
{
    const TArrayHeader *H = ArrHeaderOf(Handle);
    return H && Pos.iX >= 0 && Pos.iX < H->nLenX && Pos.iY >= 0 && Pos.iY < H->nLenY && Pos.iZ >= 0 &&
           Pos.iZ < H->nLenZ;
}

bool ArrSetCursor(int32_t Handle, int32_t StartX, int32_t StartY, int32_t StartZ, int32_t FillOrder,
                  int32_t OvrflX, int32_t OvrflY, int32_t OvrflZ, bool Accumulate)
{
    TArrayHeader *H = ArrHeaderOf(Handle);
    const TItemPos Start{StartX, StartY, StartZ};
    if (!H || !ArrPosInside(Handle, Start))
        return false;
    H->ipStartPos = Start;
    H->ipLastPos = TItemPos{H->nLenX - 1, H->nLenY - 1, H->nLenZ - 1};
    H->ipCurPos = Start;
    // While this is false, the next ArrNextItemPos call gives Start itself, not the item after it.
    H->bIsFirstPoint = false;
    H->dwOvrflMethod = {uint32_t(OvrflX), uint32_t(OvrflY), uint32_t(OvrflZ)};
    H->bAccumulate = Accumulate;
    H->fncNextItemPosIterator = &ArrNextItemPos;
    H->dwFillOrder = uint32_t(FillOrder);
    switch (FillOrder) {
    case 1: H->ipIncVector = TItemPos{1, 0, 0}; return true;
    case 12:
    case 21: H->ipIncVector = TItemPos{1, 1, 0}; return true;
    case 123:
    case 132:
    case 213:
    case 231:
    case 312:
    case 321: H->ipIncVector = TItemPos{1, 1, 1}; return true;
    default: return false;
    }
}

// Steps from the header's ipCurPos; the argument is only checked to be inside, and the result is
// not stored back here. In a 3 by 2 array with order 12 and wrap, (2,0,0) gives (0,1,0): X reaches
// 3, wraps to 0 and carries, then Y reaches 1 and ends the loop.
bool ArrNextItemPos(int32_t hArray, const TItemPos &ipCurPos, TItemPos &ipNextPos)
{
    if (!ArrPosInside(hArray, ipCurPos))
        return false;
    TArrayHeader *H = ArrHeaderOf(hArray);
    ipNextPos = H->ipCurPos;
    if (!H->bIsFirstPoint) {
        H->bIsFirstPoint = true;
        return true;
    }
    std::array<int, 3> Axes{};
    if (!FillOrderAxes(H->dwFillOrder, Axes))
        return false;
    // Each axis advances only when the one before it carried.
    for (const int Axis : Axes) {
        int32_t &C = PosAxis(ipNextPos, Axis);
        C += PosAxis(H->ipIncVector, Axis);
        if (!ArrOverflowAxis(hArray, Axis, C))
            break;
    }
    return true;
}

bool ArrOverflowX(int32_t Handle, int32_t &Coordinate) { return ArrOverflowAxis(Handle, 0, Coordinate); }

bool ArrOverflowY(int32_t Handle, int32_t &Coordinate) { return ArrOverflowAxis(Handle, 1, Coordinate); }

bool ArrOverflowZ(int32_t Handle, int32_t &Coordinate) { return ArrOverflowAxis(Handle, 2, Coordinate); }

bool ArrShiftX(int32_t Handle, int32_t Shift)
{
    TArrayHeader *H = ShiftTarget(Handle, Shift, 0);
    if (!H)
        return false;
    switch (H->ArrType) {
    case itRaw:
    case itByte:
    case itWord:
    case itInt16:
    case itWord32:
    case itInt32:
    case itFloat32:
    case itFloat64:
    case itFloat80: break;
    default: return false;
    }
    // Each line is its own group, so items pushed off one line do not enter the next.
    ShiftBlocks(static_cast<uint8_t *>(H->pArrData), int64_t(H->nLenY) * H->nLenZ, H->nLineSize, H->nLenX,
                H->nArrItemSize, Shift);
    return true;
}

bool ArrShiftY(int32_t Handle, int32_t Shift)
{
    TArrayHeader *H = ShiftTarget(Handle, Shift, 1);
    if (!H)
        return false;
    ShiftBlocks(static_cast<uint8_t *>(H->pArrData), H->nLenZ, H->nLineSize * H->nLenY, H->nLenY,
                H->nLineSize, Shift);
    return true;
}

bool ArrShiftZ(int32_t Handle, int32_t Shift)
{
    TArrayHeader *H = ShiftTarget(Handle, Shift, 2);
    if (!H)
        return false;
    const int64_t Plane = H->nLineSize * H->nLenY;
    ShiftBlocks(static_cast<uint8_t *>(H->pArrData), 1, Plane * H->nLenZ, H->nLenZ, Plane, Shift);
    return true;
}
