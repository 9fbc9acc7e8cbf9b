#pragma once
// Stacking requests to the window manager of an X display.
#include <QtGui/qwindowdefs.h>

// Asks the window manager to put a shown top-level window above the others
// of its layer, as a pager does (_NET_RESTACK_WINDOW). Window managers refuse
// a program's own raise of a window that has not had the keyboard since it
// was mapped, and honour this one whichever window has it. False where there
// is no X display or its window manager offers no such request: the caller
// raises the window itself.
bool PlatRestackOnTop(WId Window);
// Asks it to put the window just under Sibling, a shown top-level window of
// the same layer. False as above.
bool PlatRestackUnder(WId Window, WId Sibling);
