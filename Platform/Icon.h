// Icons: the four system icons of message boxes (pictures of our own, 32 x 32), drawn into a
// device context. There are no icon resources: loading an icon from a module fails.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

// An icon; the system icons are shared and live as long as the process. Null is none.
enum class IconHandle : std::uint64_t
{
};
inline constexpr IconHandle kNoIcon{};

// The ids of the system icons (LoadIcon without module).
namespace Idi
{
inline constexpr std::uintptr_t Hand = 32513;
inline constexpr std::uintptr_t Question = 32514;
inline constexpr std::uintptr_t Exclamation = 32515;
inline constexpr std::uintptr_t Asterisk = 32516;
inline constexpr std::uintptr_t Error = Hand;
inline constexpr std::uintptr_t Warning = Exclamation;
inline constexpr std::uintptr_t Information = Asterisk;
} // namespace Idi

inline constexpr int kIconSide = 32;

// Without module: the shared system icon of that id (the same handle every time); null for
// another id, or with a module (modules carry no icons here).
[[nodiscard]] IconHandle LoadIcon(ModuleHandle module, std::uintptr_t id);
// Modules carry no named icons: always null.
[[nodiscard]] IconHandle LoadIconByName(ModuleHandle module, const char* name);
// Draws the icon with its transparency, its top-left corner at (x, y) in device coordinates.
// False for a dead handle or a context without pixels.
bool DrawIcon(DcHandle dc, int x, int y, IconHandle icon);
// System icons stay usable and the answer is true; false for a dead handle.
bool DestroyIcon(IconHandle icon);

} // namespace Platform
