/*
 * Asks the window manager, through Qt's own xcb connection, to move one window in the stacking
 * order. Both public calls go through Restack, which checks that the manager announces the request
 * and then sends a client message to the root window. A true result means the request was sent,
 * not that the manager carried it out.
 */
#include "platform/WindowStack.h"

#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb replies are allocated with malloc, so they have to go back through free, not delete.
struct TFree {
    void operator()(void *P) const { std::free(P); }
};
template <typename T> using TReply = std::unique_ptr<T, TFree>;

xcb_atom_t Atom(xcb_connection_t *C, const char *Name)
{
    // The 1 asks only for an existing atom: a name nobody has registered gives XCB_ATOM_NONE,
    // which Supported answers with false.
    const TReply<xcb_intern_atom_reply_t> R(
        xcb_intern_atom_reply(C, xcb_intern_atom(C, 1, uint16_t(std::strlen(Name)), Name), nullptr));
    return R ? R->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the running window manager lists the request among those it
// supports (read anew: another manager may have taken over).
bool Supported(xcb_connection_t *C, xcb_window_t Root, xcb_atom_t Request)
{
    const xcb_atom_t List = Atom(C, "_NET_SUPPORTED");
    if (List == XCB_ATOM_NONE || Request == XCB_ATOM_NONE)
        return false;
    // At most 4096 atoms; a manager lists far fewer.
    const TReply<xcb_get_property_reply_t> R(
        xcb_get_property_reply(C, xcb_get_property(C, 0, Root, List, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!R || R->format != 32 || R->type != XCB_ATOM_ATOM)
        return false;
    // The length is in bytes: 240 bytes hold 60 atoms.
    const int N = xcb_get_property_value_length(R.get()) / int(sizeof(xcb_atom_t));
    const auto *Atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(R.get()));
    for (int I = 0; I < N; ++I)
        if (Atoms[I] == Request)
            return true;
    return false;
}

} // namespace

namespace {

bool Restack(WId Window, WId Sibling, uint32_t Mode)
{
    auto *X = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *C = X != nullptr ? X->connection() : nullptr;
    if (C == nullptr || Window == 0)
        return false;
    const xcb_screen_t *Screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
    const xcb_atom_t Request = Atom(C, "_NET_RESTACK_WINDOW");
    if (Screen == nullptr || !Supported(C, Screen->root, Request))
        return false;
    xcb_client_message_event_t E;
    std::memset(&E, 0, sizeof E);
    E.response_type = XCB_CLIENT_MESSAGE;
    E.format = 32;
    E.window = xcb_window_t(Window);
    E.type = Request;
    E.data.data32[0] = 2; // from a pager: not a program stealing the focus
    E.data.data32[1] = xcb_window_t(Sibling);
    E.data.data32[2] = Mode;
    xcb_send_event(C, 0, Screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&E));
    // xcb buffers requests; without the flush the message could wait until something else is sent.
    xcb_flush(C);
    return true;
}

} // namespace

bool PlatRestackOnTop(WId Window) { return Restack(Window, XCB_NONE, XCB_STACK_MODE_ABOVE); }

bool PlatRestackUnder(WId Window, WId Sibling)
{
    // A sibling of 0 equals XCB_NONE, which would ask for the bottom of the whole stack instead.
    return Sibling != 0 && Restack(Window, Sibling, XCB_STACK_MODE_BELOW);
}
