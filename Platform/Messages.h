// Message numbers of the window system. They keep the numbers of the window model the framework's
// GUI code is written against, so that its message orders and numbers stay testable.
#pragma once

#include "Platform/Types.h"

namespace Platform::Msg
{

inline constexpr MessageId Null = 0x0000;
inline constexpr MessageId Create = 0x0001;
inline constexpr MessageId Destroy = 0x0002;
inline constexpr MessageId Move = 0x0003;
inline constexpr MessageId Size = 0x0005;
inline constexpr MessageId Activate = 0x0006;
inline constexpr MessageId SetFocus = 0x0007;
inline constexpr MessageId KillFocus = 0x0008;
inline constexpr MessageId Enable = 0x000A;
inline constexpr MessageId SetRedraw = 0x000B;
inline constexpr MessageId SetText = 0x000C;
inline constexpr MessageId GetText = 0x000D;
inline constexpr MessageId GetTextLength = 0x000E;
inline constexpr MessageId Paint = 0x000F;
inline constexpr MessageId Close = 0x0010;
inline constexpr MessageId Quit = 0x0012;
inline constexpr MessageId EraseBackground = 0x0014;
inline constexpr MessageId ShowWindow = 0x0018;
inline constexpr MessageId SetCursor = 0x0020;
// wParam the font (a GdiHandle's value), lParam non-zero to redraw.
inline constexpr MessageId SetFont = 0x0030;
inline constexpr MessageId GetFont = 0x0031;
inline constexpr MessageId WindowPosChanging = 0x0046;
inline constexpr MessageId WindowPosChanged = 0x0047;
// lParam points to a CNotifyHeader (Controls.h).
inline constexpr MessageId Notify = 0x004E;
// Posted to every window (top-level windows and their children) when the monitors or a work
// area changed: wParam the bits per pixel, lParam the primary monitor's width (low 16 bits) and
// height (high 16 bits).
inline constexpr MessageId DisplayChange = 0x007E;
inline constexpr MessageId NcCreate = 0x0081;
inline constexpr MessageId NcDestroy = 0x0082;
inline constexpr MessageId NcHitTest = 0x0084;
inline constexpr MessageId NcPaint = 0x0085;
inline constexpr MessageId GetDlgCode = 0x0087;
// Mouse messages over the frame: each is its client form minus NcMouseOffset.
inline constexpr MessageId NcMouseMove = 0x00A0;
inline constexpr MessageId NcMouseOffset = 0x0160;
inline constexpr MessageId KeyDown = 0x0100;
inline constexpr MessageId KeyUp = 0x0101;
inline constexpr MessageId Char = 0x0102;
inline constexpr MessageId SysKeyDown = 0x0104;
inline constexpr MessageId SysKeyUp = 0x0105;
inline constexpr MessageId SysChar = 0x0106;
// Sent to a dialog's procedure once its controls exist: wParam the control to be focused, lParam
// the creation parameter; a non-zero answer lets the dialog focus that control.
inline constexpr MessageId InitDialog = 0x0110;
inline constexpr MessageId SysCommand = 0x0112;
inline constexpr MessageId Timer = 0x0113;
// A control's report to its parent: wParam the control's id (low word) and notification code
// (high word), lParam the control.
inline constexpr MessageId Command = 0x0111;
inline constexpr MessageId HScroll = 0x0114;
// A choice in a menu with the notify-by-position style (Menu.h): wParam the item's position,
// lParam the handle of the menu that holds it.
inline constexpr MessageId MenuCommand = 0x0126;
inline constexpr MessageId VScroll = 0x0115;
// Sent by controls to their parent before painting: wParam the device context, lParam the
// control; the answer is the brush to fill with (0: the control's own).
inline constexpr MessageId CtlColorEdit = 0x0133;
inline constexpr MessageId CtlColorStatic = 0x0138;
inline constexpr MessageId MouseMove = 0x0200;
inline constexpr MessageId LButtonDown = 0x0201;
inline constexpr MessageId LButtonUp = 0x0202;
inline constexpr MessageId LButtonDblClk = 0x0203;
inline constexpr MessageId RButtonDown = 0x0204;
inline constexpr MessageId RButtonUp = 0x0205;
inline constexpr MessageId RButtonDblClk = 0x0206;
inline constexpr MessageId MButtonDown = 0x0207;
inline constexpr MessageId MButtonUp = 0x0208;
inline constexpr MessageId MButtonDblClk = 0x0209;
inline constexpr MessageId MouseWheel = 0x020A;
inline constexpr MessageId XButtonDown = 0x020B;
inline constexpr MessageId XButtonUp = 0x020C;
inline constexpr MessageId XButtonDblClk = 0x020D;
inline constexpr MessageId CaptureChanged = 0x0215;
inline constexpr MessageId MouseHover = 0x02A1;
inline constexpr MessageId MouseLeave = 0x02A3;
inline constexpr MessageId DpiChanged = 0x02E0;
inline constexpr MessageId DpiChangedBeforeParent = 0x02E2;
inline constexpr MessageId DpiChangedAfterParent = 0x02E3;
inline constexpr MessageId GetDpiScaledSize = 0x02E4;
inline constexpr MessageId Print = 0x0317;
inline constexpr MessageId PrintClient = 0x0318;
inline constexpr MessageId User = 0x0400;
inline constexpr MessageId App = 0x8000;

} // namespace Platform::Msg
