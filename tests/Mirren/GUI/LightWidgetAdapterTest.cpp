// The light widget host as a child window: input injected into the desktop reaches the light
// widgets, size and enabled state follow the root both ways, and emptying the tree while a
// widget holds the focus and the capture.
#include "ChildWindowTestSupport.h"
#include "LightWidgetTestSupport.h"

#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace LightWidgetAdapterTestLocal
{

using Core::C2DPoint;
using Core::C2DSize;
using Platform::Headless::EMouseButton;
using Testing::CBoxWidget;
using Testing::CLog;
using Testing::CLoggedBox;

// An adapter over a root of 120 x 80 that takes no mouse itself, in the test's top-level window
// at (10, 10).
class LightWidgetAdapterTest : public Testing::ChildWindowTest
{
protected:
    void SetUp() override
    {
        ChildWindowTest::SetUp();
        auto* rootWidget = new CBoxWidget({120, 80});
        rootWidget->SetMouseSensitive(false);
        root = rootWidget;
        adapter = std::make_unique<CLightWidgetAdapter>(rootWidget, 1);
        adapter->SetPosition({10, 10});
        ASSERT_TRUE(adapter->CreateInParent(topWidget));
    }

    void TearDown() override
    {
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
            (*box)->widget->SetParent(nullptr, 0, nullptr);
        adapter.reset();
        boxes.clear();
        ChildWindowTest::TearDown();
    }

    CBoxWidget& Add(const char* name, Core::C2DRectangle area)
    {
        boxes.push_back(std::make_unique<CLoggedBox>(log, name, area));
        root->AddChild(boxes.back()->widget.get(), 0, nullptr);
        return *boxes.back()->widget;
    }

    // Moves the pointer to a point of the adapter's client area.
    static void MoveTo(int x, int y)
    {
        Platform::Headless::MouseMove(kTopLeft + 10 + x, kTopLeft + 10 + y);
        Platform::Headless::Pump();
    }

    static void Press(EMouseButton button, bool isDown)
    {
        Platform::Headless::MouseButton(button, isDown);
        Platform::Headless::Pump();
    }

    CLog log;
    ILightWidget* root = nullptr;
    std::unique_ptr<CLightWidgetAdapter> adapter;
    std::vector<std::unique_ptr<CLoggedBox>> boxes;
};

TEST_F(LightWidgetAdapterTest, APressCarriedToAnotherWidgetClicksWhereItStarted)
{
    Add("a", {10, 10, 20, 20});
    Add("b", {60, 10, 20, 20});
    MoveTo(15, 15);
    Press(EMouseButton::Left, true);
    MoveTo(65, 15);
    Press(EMouseButton::Left, false);

    // The window reports the first move as an entry and a move.
    const CLog expected = {"a enter 5,5", "a move 5,5", "a down 5,5", "a leave", "a move 55,5",
                           "a up 55,5", "a click 55,5"};
    CLog received;
    for (const std::string& entry : log)
        if (entry.rfind("a focus", 0) != 0)
            received.push_back(entry);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr);
}

TEST_F(LightWidgetAdapterTest, KeysAndTheWheelGoToTheClickedWidget)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    Add("b", {60, 10, 20, 20});
    MoveTo(15, 15);
    Press(EMouseButton::Left, true);
    Press(EMouseButton::Left, false);
    ASSERT_TRUE(a.HasFocus());
    MoveTo(65, 15);
    log.clear();

    Platform::Headless::Key(Platform::Vk::Return, 0x1C, true);
    Platform::Headless::Key(Platform::Vk::Return, 0x1C, false);
    Platform::Headless::Wheel(120);
    Platform::Headless::Pump();

    EXPECT_EQ(log, (CLog{"a key", "a wheel"}));
}

TEST_F(LightWidgetAdapterTest, SizeAndEnabledStateFollowTheRootBothWays)
{
    EXPECT_EQ(adapter->GetSize(), C2DSize(120, 80));
    root->SetSize({90, 70});
    EXPECT_EQ(adapter->GetSize(), C2DSize(90, 70));
    adapter->SetSize({100, 60});
    EXPECT_EQ(root->GetSize(), C2DSize(100, 60));

    root->SetEnabled(false);
    EXPECT_FALSE(adapter->IsEnabled());
    adapter->SetEnabled(true);
    EXPECT_TRUE(root->IsEnabled());
}

TEST_F(LightWidgetAdapterTest, TheWindowTakesTheMouseOnlyOverALightWidget)
{
    Add("a", {10, 10, 20, 20});
    adapter->CWidget::SetMouseSensitive(false);
    EXPECT_TRUE(adapter->IsMouseSensitive());
    EXPECT_TRUE(adapter->HitTestPoint({15, 15}));
    EXPECT_FALSE(adapter->HitTestPoint({50, 50}));
}

// The capture and the focus must not outlive the widgets; the next move, release and key run
// clean (run under a memory checker).
TEST_F(LightWidgetAdapterTest, EmptyingTheTreeEndsFocusCaptureAndHover)
{
    auto* owned = new CBoxWidget({20, 20});
    owned->SetPosition({10, 10});
    root->AddChild(owned, 1, nullptr);
    MoveTo(15, 15);
    Press(EMouseButton::Left, true);
    ASSERT_EQ(adapter->GetInputManager().GetCapture(), owned);
    ASSERT_EQ(adapter->GetInputManager().GetFocus(), owned);

    adapter->RemoveAllLightWidgets();

    EXPECT_EQ(adapter->GetInputManager().GetCapture(), nullptr);
    EXPECT_EQ(adapter->GetInputManager().GetFocus(), nullptr);
    EXPECT_EQ(adapter->GetCursor(), nullptr);
    MoveTo(16, 16);
    Press(EMouseButton::Left, false);
    Platform::Headless::Key(Platform::Vk::Return, 0x1C, true);
    Platform::Headless::Pump();
}

TEST_F(LightWidgetAdapterTest, DestroyingTheAdapterDeletesAnOwnedRoot)
{
    bool isDestroyed = false;
    auto* rootWidget = new CBoxWidget({50, 50}, &isDestroyed);
    auto second = std::make_unique<CLightWidgetAdapter>(rootWidget, 1);
    EXPECT_EQ(rootWidget->GetParentWidget(), second.get());
    second.reset();
    EXPECT_TRUE(isDestroyed);
}

} // namespace LightWidgetAdapterTestLocal
} // namespace Mirren::GUI
