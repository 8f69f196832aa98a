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
inline constexpr MessageId WindowPosChanging = 0x0046;
inline constexpr MessageId WindowPosChanged = 0x0047;
inline constexpr MessageId NcCreate = 0x0081;
inline constexpr MessageId NcDestroy = 0x0082;
inline constexpr MessageId NcHitTest = 0x0084;
inline constexpr MessageId NcPaint = 0x0085;
inline constexpr MessageId SysCommand = 0x0112;
inline constexpr MessageId Timer = 0x0113;
inline constexpr MessageId MouseWheel = 0x020A;
inline constexpr MessageId Print = 0x0317;
inline constexpr MessageId PrintClient = 0x0318;
inline constexpr MessageId User = 0x0400;
inline constexpr MessageId App = 0x8000;

} // namespace Platform::Msg
