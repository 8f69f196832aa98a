// Keyboard accelerator tables: keys with their modifiers that a message loop turns into commands
// before the key messages reach their window.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// A table; handles of destroyed tables stay dead. Null is none.
enum class AcceleratorHandle : std::uint64_t
{
};
inline constexpr AcceleratorHandle kNoAccelerators{};

// The flags of an entry: the key is a virtual-key code (otherwise a character), and the
// modifiers that must be down (with a virtual key, exactly these; with a character, Alt only).
namespace Fv
{
inline constexpr std::uint8_t VirtKey = 1;
inline constexpr std::uint8_t Shift = 4;
inline constexpr std::uint8_t Control = 8;
inline constexpr std::uint8_t Alt = 16;
} // namespace Fv

// One entry, in the 6-byte layout of the model.
struct CAccel
{
    std::uint8_t flags = 0;
    std::uint16_t key = 0;
    std::uint16_t command = 0;
};

// Copies the entries; null for no entries, a count below 1 or above kMaxAccelerators.
inline constexpr int kMaxAccelerators = 32767;
[[nodiscard]] AcceleratorHandle CreateAcceleratorTable(const CAccel* entries, int count);
// False for a dead handle.
bool DestroyAcceleratorTable(AcceleratorHandle table);
// Copies up to count entries (all when entries is null: answers how many there are); 0 for a
// dead handle.
int CopyAcceleratorTable(AcceleratorHandle table, CAccel* entries, int count);

// When the message is a key press (Msg::KeyDown or Msg::SysKeyDown for a virtual-key entry,
// Msg::Char or Msg::SysChar for a character entry) that the table's first matching entry names,
// with the modifiers as the calling thread's GetKeyState has them, sends window Msg::Command with
// the entry's command in the low word and 1 in the high word and lParam 0, and answers true: the
// message is consumed. False otherwise (dead window or table, other messages and keys).
bool TranslateAccelerator(WindowHandle window, AcceleratorHandle table, const CMessage& message);

} // namespace Platform
