// A system control on a per-monitor-aware window of the headless desktop: created at the DPI of
// its monitor, and given its font again at the new DPI when the window moves to another monitor.
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"
#include "Platform/Dpi.h"
#include "Platform/Gdi.h"
#include "Platform/GdiTypes.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/TestFonts.h"
#include "tests/Support/TextValueProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Mirren::GUI::Widgets
{
namespace
{

// The height of the font the control was last given.
int ControlFontHeight(Platform::WindowHandle control)
{
    const auto font = static_cast<Platform::GdiHandle>(
        Platform::SendMessage(control, Platform::Msg::GetFont, 0, 0));
    Platform::CLogFont description;
    if (font == Platform::kNoGdiObject ||
        Platform::GetObject(font, sizeof description, &description) == 0)
        return 0;
    return std::abs(description.height);
}

// A desktop of two monitors side by side, 144 DPI then 96 DPI, and a per-monitor-aware thread.
class NativeControlDpiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        Platform::Headless::RemoveMonitors();
        Platform::Headless::AddMonitor({0, 0, 2880, 1620}, 144);
        Platform::Headless::AddMonitor({2880, 0, 4800, 1080}, 96);
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    }
    void TearDown() override { Platform::Headless::Reset(); }
};

TEST_F(NativeControlDpiTest, ABoxIsScaledAtCreationAndTakesItsFontAgainOnADpiChange)
{
    Corvex::Testing::CTextValueProbe probe{"text"};
    CFrameWindow window;
    window.SetPosition({100, 100});
    window.SetSize({300, 200});
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    ASSERT_EQ(Platform::GetDpiForWindow(window.GetNativeHandle()), 144u);
    CTextEditBoxBase box(&probe);
    box.SetSize({75, 23});
    ASSERT_NE(window.GetContentWidget(), nullptr);
    ASSERT_TRUE(box.CreateInParent(window.GetContentWidget()));
    const Platform::WindowHandle control = box.GetNativeHandle();

    Platform::CRect frame;
    Platform::GetWindowRect(control, frame);
    EXPECT_EQ(frame.GetWidth(), 113);
    EXPECT_EQ(frame.GetHeight(), 35);
    const int heightAt144 = ControlFontHeight(control);
    EXPECT_GT(heightAt144, 0);

    window.SetVisible(true);
    // Onto the 96-DPI monitor: the window system tells the window and its children.
    Platform::SetWindowPos(window.GetNativeHandle(), Platform::kNoWindow, 4000, 100, 0, 0,
        Platform::Swp::NoSize | Platform::Swp::NoZOrder);
    ASSERT_EQ(Platform::GetDpiForWindow(window.GetNativeHandle()), 96u);
    const int heightAt96 = ControlFontHeight(control);
    EXPECT_GT(heightAt96, 0);
    EXPECT_LT(heightAt96, heightAt144);
    // The same font, made for the new DPI: two thirds of the height, give or take the rounding.
    EXPECT_NEAR(heightAt96, heightAt144 * 2 / 3, 1);
    window.Destroy();
}

} // namespace
} // namespace Mirren::GUI::Widgets
