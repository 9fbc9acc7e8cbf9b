#pragma once
// A window that the layout read at a start names as shown, before its form
// is made.
#include "services/WndFunc_L.h"

#include <QtCore/QRect>

namespace testutil {

// Marks the registry's entry for GUID in the active slot shown at Place, as
// a layout file would, and takes the mark off again at the end of the scope.
// Entry is -1 when there is no entry or its form is made already.
class TShownInLayout {
public:
    TShownInLayout(const char *GUID, const QRect &Place)
    {
        if (!WndFindByGUID(WndActiveSlot, QString::fromLatin1(GUID), Entry) || Hdr().pForm) {
            Entry = -1;
            return;
        }
        tWndHdr &E = Hdr();
        E.nLeft = Place.left();
        E.nTop = Place.top();
        E.nWidth = Place.width();
        E.nHeight = Place.height();
        E.bVisible = 1;
    }
    ~TShownInLayout()
    {
        if (Entry >= 0 && WndTables.size() > size_t(WndActiveSlot) &&
            WndTables[size_t(WndActiveSlot)].size() > size_t(Entry))
            Hdr().bVisible = 0;
    }
    TShownInLayout(const TShownInLayout &) = delete;
    TShownInLayout &operator=(const TShownInLayout &) = delete;

    int32_t Entry = -1;

private:
    tWndHdr &Hdr() { return WndTables[size_t(WndActiveSlot)][size_t(Entry)]; }
};

} // namespace testutil
