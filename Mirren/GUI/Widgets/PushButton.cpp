// The push button's creation, its default look and its clicks.
#include "Mirren/GUI/Widgets/PushButton.h"

#include "Mirren/GUI/Events.h"

#include "Platform/Controls.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Types.h"

namespace Mirren::GUI::Widgets
{

namespace PushButtonDetail
{
// Wraps the system's push button: creating it makes the native control and then reapplies the
// stored default flag. Click and the Enter key only send Bm::Click. The control answers with a
// Clicked command that comes back reflected, so real and simulated clicks share one path to
// OnClick and the clicked event.
constexpr int kDefaultWidth = 75;
constexpr int kDefaultHeight = 23;
constexpr Platform::WParam kEnterKey = 13;
// Every control class.
constexpr std::uint32_t kAllControlClasses = 0xFF;
} // namespace PushButtonDetail

CButton::CButton()
{
    CWidget::SetSize({PushButtonDetail::kDefaultWidth, PushButtonDetail::kDefaultHeight});
}

bool CButton::CreateInParent(IWidget* parent)
{
    Platform::CInitCommonControls init;
    init.classes = PushButtonDetail::kAllControlClasses;
    Platform::InitCommonControlsEx(&init);
    CreateButtonControl(Platform::Bs::PushButton, parent);
    // The control is created in the plain style, so only a stored true needs reapplying.
    if (flag)
        SetDefault(true);
    return window != Platform::kNoWindow;
}

void CButton::SetDefault(bool isDefault)
{
    ChangeStyle(Platform::Bs::DefPushButton, isDefault);
    InvalidateAll();
    flag = isDefault;
}

void CButton::Click()
{
    if (window != Platform::kNoWindow)
        Platform::SendMessage(window, Platform::Bm::Click, 0, 0);
}

void CButton::HandleMessage(INativeEvent& event)
{
    if (HandleSharedMessage(event))
        return;
    switch (event.GetMessageId())
    {
    case Platform::Msg::SetFocus:
        // This also overwrites the stored flag, so IsDefault follows the focus as well as explicit
        // calls.
        SetDefault(true);
        CWidget::HandleMessage(event);
        return;
    case Platform::Msg::KillFocus:
        SetDefault(false);
        CWidget::HandleMessage(event);
        return;
    case Platform::Msg::KeyDown:
        if (event.GetWParam() == PushButtonDetail::kEnterKey)
            Click();
        // Enter is still passed on after the click; SendMessage is synchronous, so the click
        // handlers have already run by now.
        CWidget::HandleMessage(event);
        return;
    default:
        break;
    }
    switch (ReflectedCommandCode(event))
    {
    case static_cast<int>(Platform::Bn::Clicked):
        OnClick();
        clickedEvent.Notify();
        return;
    // Consumed without counting as a click.
    case static_cast<int>(Platform::Bn::DoubleClicked):
        return;
    default:
        CWidget::HandleMessage(event);
        return;
    }
}

} // namespace Mirren::GUI::Widgets
