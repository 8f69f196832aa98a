// Style bits, flags and indexes of the window calls, with the numbers of the window model the
// framework's GUI code is written against.
#pragma once

#include <cstdint>

// Window styles (CreateWindowEx, GetWindowLongPtr with Gwl::Style).
namespace Platform::Style
{
inline constexpr std::uint32_t Overlapped = 0x00000000;
inline constexpr std::uint32_t Popup = 0x80000000;
inline constexpr std::uint32_t Child = 0x40000000;
inline constexpr std::uint32_t Visible = 0x10000000;
inline constexpr std::uint32_t Disabled = 0x08000000;
inline constexpr std::uint32_t ClipSiblings = 0x04000000;
inline constexpr std::uint32_t ClipChildren = 0x02000000;
inline constexpr std::uint32_t Caption = 0x00C00000;
inline constexpr std::uint32_t Border = 0x00800000;
inline constexpr std::uint32_t DialogFrame = 0x00400000;
// Scroll bars along the bottom and the right of the client area (ScrollBar.h).
inline constexpr std::uint32_t VScroll = 0x00200000;
inline constexpr std::uint32_t HScroll = 0x00100000;
inline constexpr std::uint32_t SysMenu = 0x00080000;
inline constexpr std::uint32_t ThickFrame = 0x00040000;
inline constexpr std::uint32_t MinimizeBox = 0x00020000;
inline constexpr std::uint32_t MaximizeBox = 0x00010000;
inline constexpr std::uint32_t TabStop = 0x00010000;
inline constexpr std::uint32_t OverlappedWindow = 0x00CF0000;
} // namespace Platform::Style

// Extended window styles.
namespace Platform::ExStyle
{
inline constexpr std::uint32_t TopMost = 0x00000008;
inline constexpr std::uint32_t ToolWindow = 0x00000080;
inline constexpr std::uint32_t ClientEdge = 0x00000200;
inline constexpr std::uint32_t Layered = 0x00080000;
// Clicks do not activate the window.
inline constexpr std::uint32_t NoActivate = 0x08000000;
// A child window with a window of its own on the display (on X11 an X window inside its nearest
// ancestor that has one), in which another program's windows can be made: a hosted plug-in's
// editor. Backends without such windows ignore it.
inline constexpr std::uint32_t NativeChild = 0x10000000;
} // namespace Platform::ExStyle

// Class styles (CWindowClass::style).
namespace Platform::ClassStyle
{
inline constexpr std::uint32_t DoubleClicks = 0x0008;
inline constexpr std::uint32_t NoClose = 0x0200;
} // namespace Platform::ClassStyle

// SetWindowPos flags.
namespace Platform::Swp
{
inline constexpr std::uint32_t NoSize = 0x0001;
inline constexpr std::uint32_t NoMove = 0x0002;
inline constexpr std::uint32_t NoZOrder = 0x0004;
inline constexpr std::uint32_t NoRedraw = 0x0008;
inline constexpr std::uint32_t NoActivate = 0x0010;
inline constexpr std::uint32_t FrameChanged = 0x0020;
inline constexpr std::uint32_t ShowWindow = 0x0040;
inline constexpr std::uint32_t HideWindow = 0x0080;
inline constexpr std::uint32_t NoCopyBits = 0x0100;
inline constexpr std::uint32_t NoOwnerZOrder = 0x0200;
inline constexpr std::uint32_t NoSendChanging = 0x0400;
inline constexpr std::uint32_t DeferErase = 0x2000;
inline constexpr std::uint32_t AsyncWindowPos = 0x4000;
} // namespace Platform::Swp

// GetWindow relations.
namespace Platform::Gw
{
inline constexpr unsigned HwndFirst = 0;
inline constexpr unsigned HwndLast = 1;
inline constexpr unsigned HwndNext = 2;
inline constexpr unsigned HwndPrev = 3;
inline constexpr unsigned Owner = 4;
inline constexpr unsigned Child = 5;
} // namespace Platform::Gw

// GetAncestor relations.
namespace Platform::Ga
{
inline constexpr unsigned Parent = 1;
inline constexpr unsigned Root = 2;
inline constexpr unsigned RootOwner = 3;
} // namespace Platform::Ga

// GetWindowLongPtr and SetWindowLongPtr indexes.
namespace Platform::Gwlp
{
inline constexpr int WndProc = -4;
inline constexpr int HInstance = -6;
inline constexpr int HwndParent = -8;
inline constexpr int Id = -12;
inline constexpr int Style = -16;
inline constexpr int ExStyle = -20;
inline constexpr int UserData = -21;
} // namespace Platform::Gwlp

// ShowWindow commands; every command but Hide shows the window.
namespace Platform::Show
{
inline constexpr int Hide = 0;
inline constexpr int ShowNormal = 1;
inline constexpr int ShowNoActivate = 4;
inline constexpr int Show = 5;
inline constexpr int ShowNA = 8;
} // namespace Platform::Show

// Answers to Msg::NcHitTest.
namespace Platform::HitTest
{
inline constexpr long Transparent = -1;
inline constexpr long Nowhere = 0;
inline constexpr long Client = 1;
inline constexpr long Caption = 2;
inline constexpr long Left = 10;
inline constexpr long Right = 11;
inline constexpr long Top = 12;
inline constexpr long TopLeft = 13;
inline constexpr long TopRight = 14;
inline constexpr long Bottom = 15;
inline constexpr long BottomLeft = 16;
inline constexpr long BottomRight = 17;
inline constexpr long Border = 18;
inline constexpr long Close = 20;
} // namespace Platform::HitTest

// Msg::Activate states (low word of wParam).
namespace Platform::Wa
{
inline constexpr unsigned Inactive = 0;
inline constexpr unsigned Active = 1;
inline constexpr unsigned ClickActive = 2;
} // namespace Platform::Wa

// Msg::SysCommand commands; the low four bits of wParam are the system's own.
namespace Platform::SysCommand
{
inline constexpr unsigned Close = 0xF060;
} // namespace Platform::SysCommand

// PeekMessage flags.
namespace Platform::Peek
{
inline constexpr unsigned NoRemove = 0x0000;
inline constexpr unsigned Remove = 0x0001;
} // namespace Platform::Peek

// SetTimer periods are kept within these bounds, in milliseconds.
namespace Platform::TimerPeriod
{
inline constexpr unsigned Minimum = 0x0000000A;
inline constexpr unsigned Maximum = 0x7FFFFFFF;
} // namespace Platform::TimerPeriod
