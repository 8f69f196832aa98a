// The default window procedure, which every procedure ends in for the messages it leaves, and
// the call through a replaced procedure that subclassing chains rely on.
#pragma once

#include "Platform/Types.h"

namespace Platform
{

// Msg::NcCreate takes the window text from the creation record and answers 1; Msg::Close destroys
// the window; Msg::SysCommand with SysCommand::Close sends Msg::Close
// unless the system menu's close command is greyed (Menu.h); Msg::SetText, Msg::GetText
// (wParam bytes of room, lParam the buffer; answers the bytes copied, never cutting a character)
// and Msg::GetTextLength work on the window text; Msg::NcHitTest answers the part of the window
// under the screen point (HitTest::Client, the caption, a resizing edge or corner of a thick frame,
// the border, a scroll bar (ScrollHit), or HitTest::Nowhere outside); a left press over a scroll
// bar runs its drag (ScrollBar.h); Msg::SetCursor lets a child's parent take the choice
// over, then shows the class cursor over the client area (answering 1; 0 without a class cursor) or
// the frame's cursor; Msg::Activate gives an activated window the focus unless it is inside it;
// Msg::GetDlgCode answers 0; Msg::MouseWheel goes to the parent of a child window;
// Msg::WindowPosChanged sends Msg::Size (also after Swp::FrameChanged) and Msg::Move for what
// changed; Msg::Paint validates (through BeginPaint and EndPaint); Msg::NcPaint draws the frame the
// styles ask for (Msg::SetText draws it again); Msg::EraseBackground fills with the class
// background (1) or answers 0 without one; Msg::SetRedraw turns drawing of the window off (wParam
// 0) or on; Msg::Print with the device context (standing for the whole window, (0, 0) at its
// top-left corner) and Prf flags draws the frame, then, at the client area's place and clipped
// to it, erases, sends Msg::PrintClient and prints the shown children, bottom first, each at its
// place and clipped to it. Everything else answers 0.
LResult DefWindowProc(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
// Calls procedure, or DefWindowProc when it is null.
LResult CallWindowProc(WindowProcedure procedure, WindowHandle window, MessageId id,
    WParam wParam, LParam lParam);

} // namespace Platform
