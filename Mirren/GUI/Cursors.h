// The cursors the GUI core shows: the standard ones by type, the closed hand held in the program,
// and cursor files.
#pragma once

#include <cstdint>
#include <span>

namespace Platform
{
enum class CursorHandle : std::uint64_t;
}

namespace Mirren::GUI
{

// The index into the standard cursor table.
enum class ECursorType : int
{
    kArrow = 0,
    kHand = 1,
    kCross = 2,
    kWait = 3,
    kUpArrow = 4,
    kSizeAll = 5,
    kSizeWE = 6,
    kSizeNS = 7,
    kSizeNWSE = 8,
    kSizeNESW = 9,
    kNo = 10,
    kAppStarting = 11,
    kIBeam = 12,
    kClosedHand = 13,
};

// The shared cursor of the type (never destroyed by the caller); the closed hand is built from
// its bytes once per module, on first use, and kept. Null for other types.
[[nodiscard]] Platform::CursorHandle GetStandardCursor(int type);
// The cursor file at the UTF-8 path, owned by the caller; null for a null path or a file that is
// no cursor.
[[nodiscard]] Platform::CursorHandle LoadCursorFile(const char* path);
// Shows the cursor when it is not the one shown; returns the one shown before.
Platform::CursorHandle SetCursorTo(Platform::CursorHandle cursor);

// The closed-hand cursor as a cursor file: one 32 x 32 monochrome image with its hot spot at
// (15, 15).
[[nodiscard]] std::span<const std::uint8_t> GetClosedHandCursorFile();

} // namespace Mirren::GUI
