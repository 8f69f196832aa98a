// What the system "Button" control's widgets share: the label, the font, the clicked event, and
// the parent's painting flag raised while the control paints.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/Widgets/NativeControlFont.h"

#include <string>

namespace Mirren::GUI::Widgets
{

// GUI thread only.
class CButtonControlBase : public CWidget
{
public:
    CButtonControlBase(const CButtonControlBase&) = delete;
    CButtonControlBase& operator=(const CButtonControlBase&) = delete;

    // Stores the label and shows it on the control when there is one.
    void SetText(const char* utf8);
    [[nodiscard]] const std::string& GetLabel() const { return label; }
    // Null sets the default font.
    void SetFont(const Graphics::IFont* font);
    [[nodiscard]] Graphics::IFont* GetFont();
    // Fired after every click.
    [[nodiscard]] Core::IEventProvider& GetClickedEvent() { return clickedEvent; }

protected:
    CButtonControlBase() = default;

    // Creates the "Button" control with the given kind bits, the stored font and label.
    bool CreateButtonControl(std::uint32_t kindStyle, IWidget* parent);
    // Paint and DPI changes, which both buttons handle alike; false for any other message.
    bool HandleSharedMessage(INativeEvent& event);
    // Sets or clears style bits of the control's window; nothing without one.
    void ChangeStyle(std::uint32_t bits, bool isSet);
    // The command code the parent sent back, or -1 for any other message.
    [[nodiscard]] static int ReflectedCommandCode(INativeEvent& event);

    Core::CEventProvider clickedEvent;
    std::string label;
    // Check box: push-like look; push button: default button.
    bool flag = false;
    CNativeControlFont font;
};

} // namespace Mirren::GUI::Widgets
