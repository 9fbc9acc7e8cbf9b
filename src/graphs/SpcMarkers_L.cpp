/*
 * Gives callers marker operations that need no session opened beforehand. Toggling and the
 * inscription calls find the marker array of (h, p, s), hold a read and write session until they
 * return, and answer false when it does not open. Clearing and the two searches open none here and
 * pass straight to the SpcMath functions.
 */
#include "graphs/SpcMarkers_L.h"

#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMath_U.h"

bool SpcMarkerToggle(int32_t h, int32_t p, int32_t s, int32_t i, int32_t Kind)
{
    const int32_t hM = SpcDataBuffGetArr(h, p, s, SDB_KIND_MRK);
    const TArrSession Session(hM, ArrSessionRead | ArrSessionWrite);
    TSpcMarkerItem Item;
    if (!Session.Opened() || !SpcDataBuffGetMarker(h, p, s, i, Item))
        return false;
    switch (Kind) {
    case 0:
        Item = TSpcMarkerItem();
        break;
    case SpcMrkPeak:
    case SpcMrkMarker:
    case SpcMrkEdge: {
        // Inverted from the value read, before the other two are cleared.
        const uint32_t Exclusive = SpcMrkPeak | SpcMrkMarker | SpcMrkEdge;
        // With flag values 1, 2 and 16, an item holding 2 toggled with Kind 1 becomes 1, and
        // toggled again becomes 0. Bits outside Exclusive pass through, which keeps the
        // inscription.
        Item.dwMrkFlag = (Item.dwMrkFlag & ~Exclusive) | ((Item.dwMrkFlag & uint32_t(Kind)) ^ uint32_t(Kind));
        break;
    }
    default:
        return false;
    }
    return SpcDataBuffPutMarker(h, p, s, i, Item);
}

bool SpcMarkerClearAll(int32_t h, int32_t p, int32_t s) { return SpcMathClearItems(h, p, s); }

bool SpcMarkerSetText(int32_t h, int32_t p, int32_t s, int32_t i, const QString &Text)
{
    const TArrSession Session(SpcDataBuffGetArr(h, p, s, SDB_KIND_MRK), ArrSessionRead | ArrSessionWrite);
    return Session.Opened() && SpcMathSetInscription(h, p, s, i, Text);
}

bool SpcMarkerGetText(int32_t h, int32_t p, int32_t s, int32_t i, QString &Text)
{
    Text.clear();
    const TArrSession Session(SpcDataBuffGetArr(h, p, s, SDB_KIND_MRK), ArrSessionRead | ArrSessionWrite);
    return Session.Opened() && SpcMathGetInscription(h, p, s, i, Text);
}

int32_t SpcMarkerFindPrev(int32_t h, int32_t p, int32_t s, int32_t At, uint8_t Mask)
{
    // At - 1 below would overflow here.
    if (At == INT32_MIN)
        return -1;
    // With flags at 3 and 9, At 9 gives 3; At 3 finds nothing from 2 down, and the nearest search
    // around 2 then gives 3 itself.
    const int32_t Found = SpcMathPrevFlag(h, p, s, At - 1, Mask);
    return Found >= 0 ? Found : SpcMathNearestFlag(h, p, s, At - 1, Mask);
}

int32_t SpcMarkerFindNext(int32_t h, int32_t p, int32_t s, int32_t At, uint8_t Mask)
{
    if (At == INT32_MAX)
        return -1;
    const int32_t Found = SpcMathNextFlag(h, p, s, At + 1, Mask);
    return Found >= 0 ? Found : SpcMathNearestFlag(h, p, s, At + 1, Mask);
}
