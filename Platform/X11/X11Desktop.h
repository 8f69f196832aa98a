// The X11 desktop: opening the display as the window system's backend, the X windows behind our
// windows, and windows made inside a foreign X window (a host's editor parent).
#pragma once

#include "Platform/Types.h"

typedef struct _XDisplay Display;

namespace Platform::X11
{

// On the thread that is to be the GUI thread: connects to the display (null: DISPLAY), installs
// the X11 backend and registers the connection with the thread's run loop. From then on
// top-level windows of that thread, and children of wrapped foreign windows, are X windows;
// every other window stays inside its top-level window's pixels. False when the display cannot
// be reached or a display is already open.
bool Open(const char* displayName = nullptr);
// The backend choice of a program or plug-in on its GUI thread: the X11 backend on the host's
// display when it names one and it is reachable, else on DISPLAY's; true when one was opened.
// Otherwise the backend installed stays (the real-time one, headless for the tests, which pick
// theirs explicitly).
bool OpenReachableDisplay(const char* hostDisplayName = nullptr);
// On the GUI thread: forgets the X windows (destroying ours, never a foreign one), unregisters
// and closes the connection and restores the default backend. Our windows stay.
void Close();
[[nodiscard]] bool IsOpen();
// The backend's connection; null when closed. Only the GUI thread may use it.
[[nodiscard]] Display* GetDisplay();
// The X window behind the window; 0 for a window without one.
[[nodiscard]] unsigned long GetXWindow(WindowHandle window);
// On the GUI thread: a window standing for the foreign X window (its place and size, followed
// as they change, each size change arriving as Msg::Size). Children made in it are X children
// of the foreign window. The foreign window is never changed or destroyed by us; destroying the
// handle only forgets it. Null when the window does not exist or no display is open; the same
// handle for a window already wrapped.
[[nodiscard]] WindowHandle WrapForeignWindow(unsigned long foreignWindow);
// On the GUI thread: brings the X windows in line with our windows, presents what was drawn and
// routes the events that arrived. Waits and the host pump do this on their own; tests call it
// after acting on the server from another connection.
void ProcessEvents();

} // namespace Platform::X11
