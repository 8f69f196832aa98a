// The string fine-edit dialog run modally over its owner, as the hosted plug-ins' slot windows
// open it to rename things: the loop runs until Enter closes the dialog.
#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"

#include "Mirren/DataModel/CaptureString.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/Window.h"
#include "tests/Support/FineEditDialogOpening.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::OpenFineEditDialog;

void PressModalDialogKey(unsigned virtualKey)
{
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
    Platform::Headless::Key(virtualKey, scanCode, true);
    Platform::Headless::Key(virtualKey, scanCode, false);
}

TEST(GUISysStringFineEditDialogModalTest, TheModalLoopReturnsAfterEnterWithTheTypedString)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("old");
    CGUISysStringFineEditDialog dialog(&string);
    ASSERT_TRUE(OpenFineEditDialog(dialog, harness));
    const Platform::WindowHandle owner = harness.GetWindow().GetNativeHandle();

    // Typed from inside the loop: first the text, then, in a later idle step while the dialog is
    // still open, Enter.
    bool wasOpenBeforeEnter = false;
    bool wasOwnerDisabled = false;
    Platform::Headless::WhenIdle(
        [&]
        {
            wasOwnerDisabled = !Platform::IsWindowEnabled(owner);
            Platform::Headless::TypeText("renamed");
            Platform::Headless::WhenIdle(
                [&]
                {
                    wasOpenBeforeEnter = dialog.GetNativeHandle() != Platform::kNoWindow &&
                        std::string(string.GetValue()) == "renamed";
                    PressModalDialogKey(Platform::Vk::Return);
                });
        });
    dialog.RunModal(true);

    EXPECT_TRUE(wasOwnerDisabled);
    EXPECT_TRUE(wasOpenBeforeEnter);
    EXPECT_EQ(dialog.GetNativeHandle(), Platform::kNoWindow);
    EXPECT_STREQ(string.GetValue(), "renamed");
    EXPECT_FALSE(string.IsCaptured());
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
