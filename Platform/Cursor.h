// Mouse cursors: the standard cursors, cursors read from cursor files or from their bytes, the
// cursor shown, and where the pointer is.
#pragma once

#include "Platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform
{

// The ids of the standard cursors (LoadCursor without module).
namespace Idc
{
inline constexpr std::uintptr_t Arrow = 32512;
inline constexpr std::uintptr_t IBeam = 32513;
inline constexpr std::uintptr_t Wait = 32514;
inline constexpr std::uintptr_t Cross = 32515;
inline constexpr std::uintptr_t UpArrow = 32516;
inline constexpr std::uintptr_t SizeNwse = 32642;
inline constexpr std::uintptr_t SizeNesw = 32643;
inline constexpr std::uintptr_t SizeWe = 32644;
inline constexpr std::uintptr_t SizeNs = 32645;
inline constexpr std::uintptr_t SizeAll = 32646;
inline constexpr std::uintptr_t No = 32648;
inline constexpr std::uintptr_t Hand = 32649;
inline constexpr std::uintptr_t AppStarting = 32650;
} // namespace Idc

// A cursor's picture: premultiplied ARGB words, rows top-down, and the hot spot inside it.
struct CCursorImage
{
    int width = 0;
    int height = 0;
    CPoint hotSpot;
    std::vector<std::uint32_t> pixels;
};

// Without module: the shared standard cursor of that id (the same handle every time; destroying
// it frees nothing); null for an unknown id or a module (modules carry no cursors here).
[[nodiscard]] CursorHandle LoadCursor(ModuleHandle module, std::uintptr_t id);
// A cursor file (the icon-directory container of type 2) at the UTF-8 path, or in memory: the
// image nearest the system cursor size (32 x 32), with a PNG or a DIB payload (1, 4, 8, 24 or 32
// bits, with its mask). Every count, size and offset is checked against the bytes there are, and
// the directory's sizes and hot spot against the image; animated cursors, other containers and
// files that lie give null.
[[nodiscard]] CursorHandle LoadCursorFromFile(const char* path);
[[nodiscard]] CursorHandle LoadCursorFromMemory(const void* bytes, std::size_t size);
// Frees a loaded cursor (the cursor shown stays shown until replaced); true for the standard
// ones, which stay usable. False for a dead handle.
bool DestroyCursor(CursorHandle cursor);
// The cursor's picture and hot spot; the standard cursors, which the desktop draws itself,
// answer their size (32 x 32) and hot spot (0, 0) without pixels. False for a dead handle.
bool GetCursorImage(CursorHandle cursor, CCursorImage& image);

// Shows the cursor (null hides it) and returns the one shown before.
CursorHandle SetCursor(CursorHandle cursor);
// The cursor shown; the arrow when nothing else was set.
[[nodiscard]] CursorHandle GetCursor();
// Where the pointer is, on the screen; an unaware thread sees 96-DPI units (Dpi.h).
bool GetCursorPos(CPoint& point);

// For backends: the pointer's place in physical pixels, and the cursor back to the arrow.
void SetPointerPosition(CPoint physical);
[[nodiscard]] CPoint GetPointerPosition();
// For backends: the pointer's place as the window system tells it when asked rather than by a
// move (a display opened, a host's window taken over). The pointer rests there until it moves.
void PlacePointer(CPoint physical);
// Whether the pointer is still where it was last placed: no move of the user's took it away,
// not even one that came back to that spot.
[[nodiscard]] bool IsPointerWherePlaced();
// How many times input took the pointer to another place; placing it does not count. Two equal
// counts mean the pointer stayed where it was in between.
[[nodiscard]] std::uint64_t GetPointerMoveCount();
void ResetCursor();

} // namespace Platform
