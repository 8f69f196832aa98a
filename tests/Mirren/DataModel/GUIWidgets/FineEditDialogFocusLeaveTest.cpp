// A fine-edit dialog whose own window holds the focus closes later, from the queue, when a click
// moves the focus to another top-level window.
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using FocusLeaveLog = std::vector<std::string>;

// Dispatches the queued messages in order up to and including the left button's press; what the
// press posts stays queued.
void DispatchUpToTheFocusLeavePress()
{
    Platform::CMessage message;
    while (Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
    {
        Platform::DispatchMessage(message);
        if (message.id == Platform::Msg::LButtonDown)
            return;
    }
    ADD_FAILURE() << "no press was queued";
}

TEST(FineEditDialogFocusLeaveTest, AClickInAnotherWindowClosesTheDialogFromTheQueue)
{
    CLightWidgetHarness harness{{200, 100}};
    ASSERT_TRUE(harness.IsShown());
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 10.0, 2.0};
    Controls::CParamControl binding{&param.Get()};
    CGUISysParamFineEditDialog dialog(binding);

    // Opened as the openers open it, with a box that cannot take the focus, and the focus given to
    // the dialog's own window.
    dialog.SetVisible(false);
    ASSERT_TRUE(dialog.Create(harness.GetWindow().GetNativeHandle()));
    dialog.SetPosition({300, 200});
    Platform::EnableWindow(dialog.GetEditBox().GetNativeHandle(), false);
    dialog.SetVisible(true);
    CLightWidgetHarness::Pump();
    Platform::SetFocus(dialog.GetNativeHandle());
    CLightWidgetHarness::Pump();
    ASSERT_EQ(Platform::GetFocus(), dialog.GetNativeHandle());

    // The press in the owner's window moves the focus there; the dialog stays open until the
    // queue runs past the press.
    Platform::CPoint screen{20, 20};
    ASSERT_TRUE(Platform::ClientToScreen(harness.GetAdapter().GetNativeHandle(), screen));
    Platform::Headless::MouseMove(screen.x, screen.y);
    CLightWidgetHarness::Pump();
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
    DispatchUpToTheFocusLeavePress();
    EXPECT_EQ(Platform::GetFocus(), harness.GetAdapter().GetNativeHandle());
    EXPECT_NE(dialog.GetNativeHandle(), Platform::kNoWindow);

    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(dialog.GetNativeHandle(), Platform::kNoWindow);
    // Nothing was typed: no gesture.
    EXPECT_EQ(param.TakeLog(), FocusLeaveLog{});
    EXPECT_FALSE(param->IsCaptured());
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
