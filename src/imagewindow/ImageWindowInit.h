#pragma once
// Start and end of the image-window modules, in dependency order, and the
// windows' own clients on the event channels.
#include <cstdint>

namespace Config_H {
struct tWndHdr;
}

void ImageWindowInit();
void ImageWindowDone();

// Registers the windows' client on the window and buffer channels (the
// reactions that are window work) and on the command channel (rendering for
// snapshots).
// A second call changes nothing. ImageWindowInit registers them; whoever
// empties the event channels registers them again.
void ImgWndRegisterClients();
// The window channel's client: always true.
bool ImgWndEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4, double fPrm5,
                 double fPrm6, uint32_t Ticket);
// The buffer channel's client, before the program's handler: the window
// work of the buffer events. Always true.
bool ImgWndBufferEvent(intptr_t EventID, intptr_t nPrm1, intptr_t nPrm2, intptr_t nPrm3, intptr_t nPrm4,
                       double fPrm5, double fPrm6, uint32_t Ticket);

// A window's place: left, top, width, height.
struct TBackdropPlace {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
// 2009: where a magnifier goes (the configuration's header for the image,
// when there is one, else moved back on screen).
TBackdropPlace ImgWndMagnifierPlace(const TBackdropPlace &Now, const Config_H::tWndHdr *Hdr);
