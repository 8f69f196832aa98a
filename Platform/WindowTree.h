// Where windows stand: parents, owners and z-order, positions and sizes, visibility and the
// enabled state.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// The parent of a child window, the owner of a top-level one; null for a dead handle.
[[nodiscard]] WindowHandle GetParent(WindowHandle window);
// Ga::Parent: the parent, a root included (the desktop, or the root of class "Message" for
// message-only windows); Ga::Root: the top-level window above it; Ga::RootOwner: the end of the
// owner chain from there. Null for a dead handle or a root.
[[nodiscard]] WindowHandle GetAncestor(WindowHandle window, unsigned relation);
// Gw relations in z-order (first is top); null where there is none.
[[nodiscard]] WindowHandle GetWindow(WindowHandle window, unsigned relation);
// Whether window is a descendant of parent.
[[nodiscard]] bool IsChild(WindowHandle parent, WindowHandle window);
// Moves the window under a new parent (null: the desktop), on top of its new siblings; its
// position keeps its numbers, now relative to the new parent. Returns the former parent; null
// when it fails (dead handles, a parent inside the window itself).
WindowHandle SetParent(WindowHandle window, WindowHandle newParent);

// Changes z-order (insertAfter: kPlaceTop, kPlaceBottom, kPlaceTopMost, kPlaceNoTopMost or the
// sibling to go just below), position and size (of the whole window; a child's position counts
// from its parent's client area) as the Swp flags allow, and shows or hides.
// Sends Msg::WindowPosChanging (unless Swp::NoSendChanging; its handler may change the
// placement), then Msg::WindowPosChanged, whose default sends Msg::Size and Msg::Move for what
// changed. Owned top-level windows stay above their owner unless Swp::NoOwnerZOrder. False for a
// dead handle or a root.
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width,
    int height, std::uint32_t flags);
// SetWindowPos without a change of z-order.
bool MoveWindow(WindowHandle window, int x, int y, int width, int height);
// Show commands: sends Msg::ShowWindow when the visibility changes, then places the window as
// SetWindowPos does. Returns whether it was visible before.
bool ShowWindow(WindowHandle window, int command);
// Sends Msg::Enable when the state changes. Returns whether it was disabled before.
bool EnableWindow(WindowHandle window, bool enable);

// The window's rectangle in screen coordinates; false for a dead handle.
bool GetWindowRect(WindowHandle window, CRect& rect);
// The client area, from (0, 0): the window inside the frame its styles ask for (border line,
// resizable or dialog band, caption bar, client edge); false for a dead handle.
bool GetClientRect(WindowHandle window, CRect& rect);
bool ClientToScreen(WindowHandle window, CPoint& point);
bool ScreenToClient(WindowHandle window, CPoint& point);

} // namespace Platform
