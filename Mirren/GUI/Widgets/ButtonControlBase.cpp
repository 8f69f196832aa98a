// The label, font, style and painting of the "Button" control widgets.
#include "Mirren/GUI/Widgets/ButtonControlBase.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Widget.h"

#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Types.h"
#include "Platform/Window.h"

namespace Mirren::GUI::Widgets
{

namespace ButtonControlDetail
{
// The parent sends a control's command back to it at this offset from the message.
constexpr std::uint32_t kReflectedCommand = 0xBC00 + Platform::Msg::Command;
} // namespace ButtonControlDetail

void CButtonControlBase::SetText(const char* utf8)
{
    // Null is stored as an empty label, because a std::string cannot be built from a null pointer.
    label = utf8 != nullptr ? utf8 : "";
    if (window != Platform::kNoWindow)
        Platform::SetWindowText(window, label.c_str());
}

void CButtonControlBase::SetFont(const Graphics::IFont* newFont)
{
    font.SetFont(newFont, window);
}

Graphics::IFont* CButtonControlBase::GetFont()
{
    // The font member owns the result and may replace it when the window uses another font, so
    // don't keep the pointer across calls.
    return font.GetFont(window);
}

bool CButtonControlBase::CreateButtonControl(std::uint32_t kindStyle, IWidget* parent)
{
    // The control starts without text, so a label or font set earlier reaches it only through the
    // steps below.
    CreateControl(0, "Button", nullptr, Platform::Style::Child | Platform::Style::TabStop | kindStyle,
        parent);
    font.ApplyToWindow(window);
    if (window != Platform::kNoWindow)
        Platform::SetWindowText(window, label.c_str());
    return window != Platform::kNoWindow;
}

void CButtonControlBase::ChangeStyle(std::uint32_t bits, bool isSet)
{
    if (window == Platform::kNoWindow)
        return;
    const auto style =
        static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::Style));
    // With style 0101 and bits 0100, setting gives 0101 again and nothing is written, while
    // clearing gives 0001.
    const std::uint32_t changed = isSet ? (style | bits) : (style & ~bits);
    if (changed != style)
        Platform::SetWindowLongPtr(window, Platform::Gwlp::Style,
            static_cast<Platform::LongPtr>(changed));
}

bool CButtonControlBase::HandleSharedMessage(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::Paint:
    {
        IWidget* parentWidget = GetParentWidget();
        if (parentWidget != nullptr)
            parentWidget->SetPaintingChild(true);
        // The base runs here, between raising and lowering the parent's flag; true then tells the
        // caller not to pass the message on a second time.
        CWidget::HandleMessage(event);
        if (parentWidget != nullptr)
            parentWidget->SetPaintingChild(false);
        return true;
    }
    case Platform::Msg::DpiChanged:
    case Platform::Msg::DpiChangedAfterParent:
        // The scaled copy is remade from the unscaled font each time, so successive DPI changes
        // don't compound.
        font.ApplyToWindow(window);
        CWidget::HandleMessage(event);
        return true;
    default:
        return false;
    }
}

int CButtonControlBase::ReflectedCommandCode(INativeEvent& event)
{
    if (event.GetMessageId() != ButtonControlDetail::kReflectedCommand)
        return -1;
    // The high word of wParam holds the code: 0x00050064 gives 5. The range 0 to 65535 never
    // collides with -1.
    return static_cast<int>((static_cast<std::uint64_t>(event.GetWParam()) >> 16) & 0xFFFFu);
}

} // namespace Mirren::GUI::Widgets
