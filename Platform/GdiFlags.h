// Numbers of the drawing calls: object kinds, region operations, raster operations, bitmap formats,
// system colours, font qualities, text and paint flags, with the numbers of the window model the
// framework's GUI code is written against.
#pragma once

#include <cstdint>

// What GetObjectType and GetCurrentObject speak of.
namespace Platform::ObjectType
{
inline constexpr int Brush = 2;
inline constexpr int Dc = 3;
inline constexpr int Font = 6;
inline constexpr int Bitmap = 7;
inline constexpr int Region = 8;
inline constexpr int MemoryDc = 10;
} // namespace Platform::ObjectType

// CombineRgn and ExtSelectClipRgn operations.
namespace Platform::RegionOp
{
inline constexpr int And = 1;
inline constexpr int Or = 2;
inline constexpr int Xor = 3;
inline constexpr int Diff = 4;
inline constexpr int Copy = 5;
} // namespace Platform::RegionOp

// What region calls answer about the result.
namespace Platform::RegionKind
{
inline constexpr int Error = 0;
inline constexpr int Null = 1;
inline constexpr int Simple = 2;
inline constexpr int Complex = 3;
} // namespace Platform::RegionKind

// Raster operations of BitBlt; only the plain copy is drawn.
namespace Platform::Rop
{
inline constexpr std::uint32_t SrcCopy = 0x00CC0020;
} // namespace Platform::Rop

// Bitmap compression and colour-table usage.
namespace Platform::Dib
{
inline constexpr std::uint32_t Rgb = 0;
inline constexpr std::uint32_t BitFields = 3;
inline constexpr unsigned RgbColors = 0;
} // namespace Platform::Dib

// System colour indexes (GetSysColor, GetSysColorBrush; a class background may be index + 1).
namespace Platform::SysColor
{
inline constexpr int ScrollBar = 0;
inline constexpr int Background = 1;
inline constexpr int ActiveCaption = 2;
inline constexpr int InactiveCaption = 3;
inline constexpr int Menu = 4;
inline constexpr int Window = 5;
inline constexpr int WindowFrame = 6;
inline constexpr int MenuText = 7;
inline constexpr int WindowText = 8;
inline constexpr int CaptionText = 9;
inline constexpr int ActiveBorder = 10;
inline constexpr int InactiveBorder = 11;
inline constexpr int AppWorkspace = 12;
inline constexpr int Highlight = 13;
inline constexpr int HighlightText = 14;
inline constexpr int ButtonFace = 15;
inline constexpr int ButtonShadow = 16;
inline constexpr int GrayText = 17;
inline constexpr int ButtonText = 18;
inline constexpr int InactiveCaptionText = 19;
inline constexpr int ButtonHighlight = 20;
inline constexpr int DarkShadow3D = 21;
inline constexpr int Light3D = 22;
inline constexpr int InfoText = 23;
inline constexpr int InfoBackground = 24;
inline constexpr int HotLight = 26;
inline constexpr int GradientActiveCaption = 27;
inline constexpr int GradientInactiveCaption = 28;
inline constexpr int MenuHighlight = 29;
inline constexpr int MenuBar = 30;
inline constexpr int Count = 31;
} // namespace Platform::SysColor

// Font qualities and weights.
namespace Platform::FontQuality
{
inline constexpr std::uint8_t Default = 0;
inline constexpr std::uint8_t Draft = 1;
inline constexpr std::uint8_t Proof = 2;
inline constexpr std::uint8_t NonAntialiased = 3;
inline constexpr std::uint8_t Antialiased = 4;
inline constexpr std::uint8_t ClearType = 5;
} // namespace Platform::FontQuality

namespace Platform::FontWeight
{
inline constexpr int DontCare = 0;
inline constexpr int Normal = 400;
inline constexpr int Bold = 700;
} // namespace Platform::FontWeight

// Private font files.
namespace Platform::FontResource
{
inline constexpr unsigned Private = 0x10;
} // namespace Platform::FontResource

// DrawText formats.
namespace Platform::Dt
{
inline constexpr unsigned Top = 0x0000;
inline constexpr unsigned Left = 0x0000;
inline constexpr unsigned Center = 0x0001;
inline constexpr unsigned Right = 0x0002;
inline constexpr unsigned VCenter = 0x0004;
inline constexpr unsigned Bottom = 0x0008;
inline constexpr unsigned WordBreak = 0x0010;
inline constexpr unsigned SingleLine = 0x0020;
inline constexpr unsigned ExpandTabs = 0x0040;
inline constexpr unsigned NoClip = 0x0100;
inline constexpr unsigned CalcRect = 0x0400;
inline constexpr unsigned NoPrefix = 0x0800;
// With WordBreak, a word wider than the rectangle breaks between its characters.
inline constexpr unsigned EditControl = 0x2000;
} // namespace Platform::Dt

// Background modes of text output.
namespace Platform::BackgroundMode
{
inline constexpr int Transparent = 1;
inline constexpr int Opaque = 2;
} // namespace Platform::BackgroundMode

// What Msg::Print draws.
namespace Platform::Prf
{
inline constexpr unsigned CheckVisible = 0x01;
inline constexpr unsigned NonClient = 0x02;
inline constexpr unsigned Client = 0x04;
inline constexpr unsigned EraseBackground = 0x08;
inline constexpr unsigned Children = 0x10;
} // namespace Platform::Prf

// RedrawWindow flags.
namespace Platform::Rdw
{
inline constexpr unsigned Invalidate = 0x0001;
inline constexpr unsigned InternalPaint = 0x0002;
inline constexpr unsigned Erase = 0x0004;
inline constexpr unsigned Validate = 0x0008;
inline constexpr unsigned NoInternalPaint = 0x0010;
inline constexpr unsigned NoErase = 0x0020;
inline constexpr unsigned NoChildren = 0x0040;
inline constexpr unsigned AllChildren = 0x0080;
inline constexpr unsigned UpdateNow = 0x0100;
inline constexpr unsigned EraseNow = 0x0200;
inline constexpr unsigned Frame = 0x0400;
inline constexpr unsigned NoFrame = 0x0800;
} // namespace Platform::Rdw

// SetLayeredWindowAttributes flags.
namespace Platform::Lwa
{
inline constexpr unsigned ColorKey = 0x1;
inline constexpr unsigned Alpha = 0x2;
} // namespace Platform::Lwa

// SystemParametersInfo actions.
namespace Platform::Spi
{
inline constexpr unsigned GetNonClientMetrics = 0x0029;
} // namespace Platform::Spi

// LoadImage kinds and flags.
namespace Platform::Image
{
inline constexpr unsigned Bitmap = 0;
inline constexpr unsigned LoadFromFile = 0x0010;
inline constexpr unsigned DefaultSize = 0x0040;
inline constexpr unsigned CreateDibSection = 0x2000;
} // namespace Platform::Image
