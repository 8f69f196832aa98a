// OpenGL contexts of windows: a window takes a pixel format once, a context made for it renders
// into a buffer of the window's client size, and a buffer swap copies that buffer upright into
// the window's pixels. Contexts render off-screen on every backend.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

enum class GlContextHandle : std::uint64_t
{
};
inline constexpr GlContextHandle kNoGlContext{};

// What a window's pixels should offer OpenGL.
struct CPixelFormatDescriptor
{
    std::uint16_t size = 40;
    std::uint16_t version = 1;
    std::uint32_t flags = 0;
    std::uint8_t pixelType = 0;
    std::uint8_t colorBits = 0;
    std::uint8_t redBits = 0;
    std::uint8_t redShift = 0;
    std::uint8_t greenBits = 0;
    std::uint8_t greenShift = 0;
    std::uint8_t blueBits = 0;
    std::uint8_t blueShift = 0;
    std::uint8_t alphaBits = 0;
    std::uint8_t alphaShift = 0;
    std::uint8_t accumBits = 0;
    std::uint8_t accumRedBits = 0;
    std::uint8_t accumGreenBits = 0;
    std::uint8_t accumBlueBits = 0;
    std::uint8_t accumAlphaBits = 0;
    std::uint8_t depthBits = 0;
    std::uint8_t stencilBits = 0;
    std::uint8_t auxBuffers = 0;
    std::int8_t layerType = 0;
    std::uint8_t reserved = 0;
    std::uint32_t layerMask = 0;
    std::uint32_t visibleMask = 0;
    std::uint32_t damageMask = 0;
};

namespace Pfd
{
inline constexpr std::uint32_t DoubleBuffer = 0x00000001;
inline constexpr std::uint32_t DrawToWindow = 0x00000004;
inline constexpr std::uint32_t SupportOpenGL = 0x00000020;
inline constexpr std::uint8_t TypeRgba = 0;
inline constexpr std::int8_t MainPlane = 0;
} // namespace Pfd

// The integer attributes of the extended pixel format choice.
namespace WglArb
{
inline constexpr int DrawToWindow = 0x2001;
inline constexpr int Acceleration = 0x2003;
inline constexpr int SupportOpenGL = 0x2010;
inline constexpr int DoubleBuffer = 0x2011;
inline constexpr int ColorBits = 0x2014;
inline constexpr int AlphaBits = 0x201B;
inline constexpr int DepthBits = 0x2022;
inline constexpr int StencilBits = 0x2023;
inline constexpr int FullAcceleration = 0x2027;
inline constexpr int SampleBuffers = 0x2041;
inline constexpr int Samples = 0x2042;
} // namespace WglArb

// The formats a window can take: the plain one and two multisampled ones (2 and 4 samples),
// rendered alike.
inline constexpr int kPlainPixelFormat = 1;
inline constexpr int kPixelFormatCount = 3;

// The extended pixel format choice, as GlGetProcAddress("wglChoosePixelFormatARB") answers it:
// intAttributes and floatAttributes are zero-terminated pairs (either may be null); up to
// maxFormats indices go to formats and their number to formatCount. False on failure.
using PixelFormatChooser = int (*)(DcHandle dc, const int* intAttributes,
    const float* floatAttributes, unsigned maxFormats, int* formats, unsigned* formatCount);

// The plain format for any descriptor asking for OpenGL on a window; 0 when the context draws
// on no window or the descriptor does not ask for OpenGL.
[[nodiscard]] int ChoosePixelFormat(DcHandle dc, const CPixelFormatDescriptor& descriptor);
// Gives the context's window its format, once: false for a format out of range, a context
// without a window or a window that has another format already (the same one again succeeds).
bool SetPixelFormat(DcHandle dc, int format, const CPixelFormatDescriptor& descriptor);
// The window's format; 0 without one.
[[nodiscard]] int GetPixelFormat(DcHandle dc);

// A context for the window of dc, which must have a pixel format; kNoGlContext otherwise.
[[nodiscard]] GlContextHandle CreateGlContext(DcHandle dc);
// Deletes a context (released first when current on this thread); false for an unknown one.
bool DeleteGlContext(GlContextHandle context);
// Makes the context current on this thread, rendering into its buffer sized to the client area
// of dc's window (at least 1 x 1; the content is lost when the size changed). kNoDc and
// kNoGlContext release the current context. False for unknown handles or a context of another
// window.
bool MakeGlCurrent(DcHandle dc, GlContextHandle context);
// The context current on this thread; kNoGlContext for none.
[[nodiscard]] GlContextHandle GetCurrentGlContext();
// Finishes the rendering of the context current on this thread and copies its buffer, upright
// and opaque, into the pixels of dc (clipped like any drawing on dc). False when no context of
// dc's window is current.
bool SwapBuffers(DcHandle dc);
// An OpenGL entry point by name; "wglChoosePixelFormatARB" answers the installed chooser, null
// without one.
[[nodiscard]] void* GlGetProcAddress(const char* name);
// Installs the extended pixel format choice (null removes it). Not owned.
void SetPixelFormatChooser(PixelFormatChooser chooser);

} // namespace Platform
