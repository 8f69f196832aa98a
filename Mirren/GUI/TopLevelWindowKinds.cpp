// The classes and styles of the framework's kinds of top-level window.
#include "Mirren/GUI/TopLevelWindowKinds.h"

#include "Mirren/GUI/WindowClassNames.h"

#include "Platform/GdiFlags.h"
#include "Platform/Styles.h"

namespace Mirren::GUI
{

namespace TopLevelWindowKindsDetail
{
// Translates each kind of window into the CTopLevelWindowKind that CreateNativeWindow consumes,
// keeping no state. The frame and dialog kinds combine the caller's bits with one shared style, so
// a caller can add bits but not remove any, while the generic kind builds its style option by
// option.
constexpr std::uint32_t kFrameStyle =
    Platform::Style::ClipChildren | Platform::Style::OverlappedWindow;

// Whether the options have the bit.
bool HasOption(std::uint32_t options, std::uint32_t option)
{
    return (options & option) != 0;
}
} // namespace TopLevelWindowKindsDetail

CTopLevelWindowKind GetFrameWindowKind(std::uint32_t styleBits, std::uint32_t exStyle)
{
    return {kFrameWindowClassLiteral, 0, styleBits | TopLevelWindowKindsDetail::kFrameStyle,
        exStyle, Platform::SysColor::Window};
}

CTopLevelWindowKind GetDialogWindowKind(std::uint32_t styleBits)
{
    return {kDialogWindowClassLiteral, 0, styleBits | TopLevelWindowKindsDetail::kFrameStyle, 0,
        Platform::SysColor::ButtonFace};
}

CTopLevelWindowKind GetGenericWindowKind(std::uint32_t options)
{
    using TopLevelWindowKindsDetail::HasOption;
    namespace Option = GenericWindowOption;
    namespace Style = Platform::Style;
    // Options 0x89 (kCloseButton, kNoBorder, kResizableBorder), for example, end as ClipChildren,
    // Popup and ThickFrame in the plain generic class.
    std::uint32_t style = Style::ClipChildren;
    // Windows shows the caption boxes only together with a system menu, so either box brings
    // SysMenu even without kSystemMenu.
    if (HasOption(options, Option::kMinimizeBox))
        style |= Style::SysMenu | Style::MinimizeBox;
    if (HasOption(options, Option::kMaximizeBox))
        style |= Style::SysMenu | Style::MaximizeBox;
    if (!HasOption(options, Option::kNoBorder))
        style |= Style::Border;
    if (HasOption(options, Option::kSystemMenu))
        style |= Style::SysMenu;
    if (!HasOption(options, Option::kNotPopup))
        style |= Style::Popup;
    if (HasOption(options, Option::kResizableBorder))
        style |= Style::ThickFrame;
    // NoClose belongs to the class, not to the window, and a class is registered once per name, so
    // each variant needs its own name.
    const bool hasClose = HasOption(options, Option::kCloseButton);
    return {hasClose ? kGenericWindowClassLiteral : kGenericNoCloseWindowClassLiteral,
        hasClose ? 0 : Platform::ClassStyle::NoClose, style,
        HasOption(options, Option::kToolWindow) ? Platform::ExStyle::ToolWindow : 0,
        Platform::SysColor::ButtonFace};
}

} // namespace Mirren::GUI
