// The framework's kinds of top-level window: the frame class (frame, tool frame and the hidden
// null window), the dialog class and the generic class with the styles its options choose.
#pragma once

#include "Mirren/GUI/TopLevelWindow.h"

#include <cstdint>

namespace Mirren::GUI
{

// The options of a generic window, read when it is created.
namespace GenericWindowOption
{
// The plain generic class, whose windows can be closed; without it the class has no close command.
inline constexpr std::uint32_t kCloseButton = 0x01;
inline constexpr std::uint32_t kMinimizeBox = 0x02;
inline constexpr std::uint32_t kMaximizeBox = 0x04;
inline constexpr std::uint32_t kNoBorder = 0x08;
inline constexpr std::uint32_t kSystemMenu = 0x10;
inline constexpr std::uint32_t kNotPopup = 0x20;
inline constexpr std::uint32_t kToolWindow = 0x40;
inline constexpr std::uint32_t kResizableBorder = 0x80;
} // namespace GenericWindowOption

// An overlapped window with a caption, system menu, sizing border and the two boxes, clipping its
// children, on the window background; the given style bits and extended style added.
[[nodiscard]] CTopLevelWindowKind GetFrameWindowKind(std::uint32_t styleBits,
    std::uint32_t exStyle);
// The same frame in the dialog class, on the button face.
[[nodiscard]] CTopLevelWindowKind GetDialogWindowKind(std::uint32_t styleBits);
// The generic class (or its variant without close command) with the style the options give; see
// GenericWindowOption. Options 0 give a bordered popup without caption boxes whose close is
// disabled; kNoBorder alone a borderless popup.
[[nodiscard]] CTopLevelWindowKind GetGenericWindowKind(std::uint32_t options);

} // namespace Mirren::GUI
