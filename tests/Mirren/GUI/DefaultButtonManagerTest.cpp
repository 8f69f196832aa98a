// The default button of a top-level window: marking and forgetting it, the registered button the
// user focuses becoming the default that Return presses, the look given again when the window is
// created, and buttons deleted while registered.
#include "GuiTestSupport.h"
#include "TestPushButton.h"

#include "Mirren/GUI/DefaultButtonManager.h"
#include "Mirren/GUI/FrameWindow.h"

#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Looks = std::vector<std::string>;
using Testing::CTestPushButton;

class DefaultButtonManagerTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        window.SetSize({300, 200});
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
    }

    // Return pressed in the window, as a key message the window itself receives.
    void PressReturn()
    {
        Platform::SendMessage(window.GetNativeHandle(), Platform::Msg::KeyDown,
            Platform::Vk::Return, Platform::LParam{0x1C} << 16);
    }

    // Two buttons in the window: marked the default, other only registered.
    void PlaceTwoButtons()
    {
        ASSERT_TRUE(marked.CreateInParent(window.GetContentWidget()));
        ASSERT_TRUE(other.CreateInParent(window.GetContentWidget()));
        window.GetDefaultButtonManager().RegisterButton(&other);
        window.GetDefaultButtonManager().SetDefaultButton(&marked);
    }

    CFrameWindow window;
    CTestPushButton marked;
    CTestPushButton other;
};

TEST_F(DefaultButtonManagerTest, SettingTheCurrentButtonAgainRedrawsItAndNullOnlyForgetsIt)
{
    CTestPushButton button;
    CDefaultButtonManager& manager = window.GetDefaultButtonManager();
    manager.SetDefaultButton(&button);
    EXPECT_EQ(button.looks, (Looks{"default"}));
    EXPECT_EQ(manager.GetDefaultButton(), &button);

    manager.SetDefaultButton(&button);
    EXPECT_EQ(button.looks, (Looks{"default", "plain", "default"}));

    manager.SetDefaultButton(nullptr);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    EXPECT_EQ(button.looks, (Looks{"default", "plain", "default"}));
}

TEST_F(DefaultButtonManagerTest, ReturnClicksTheButtonTheUserFocusedLast)
{
    ASSERT_NO_FATAL_FAILURE(PlaceTwoButtons());
    CDefaultButtonManager& manager = window.GetDefaultButtonManager();
    PressReturn();
    EXPECT_EQ(marked.clickCount, 1);

    other.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &other);
    EXPECT_EQ(marked.looks, (Looks{"default", "plain"}));
    PressReturn();
    EXPECT_EQ(other.clickCount, 1);
    EXPECT_EQ(marked.clickCount, 1);

    // Moving on from it keeps it the default until another registered button is focused.
    window.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &other);
    marked.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &marked);
}

TEST_F(DefaultButtonManagerTest, ClearStopsFollowingTheFocusAndKeepsTheCurrentButton)
{
    ASSERT_NO_FATAL_FAILURE(PlaceTwoButtons());
    CDefaultButtonManager& manager = window.GetDefaultButtonManager();
    manager.Clear();
    other.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &marked);
    EXPECT_TRUE(other.looks.empty());
}

TEST_F(DefaultButtonManagerTest, CreatingTheWindowGivesTheDefaultItsLookAgain)
{
    CTestPushButton button;
    CFrameWindow later;
    later.GetDefaultButtonManager().SetDefaultButton(&button);
    ASSERT_TRUE(later.Create(Platform::kNoWindow));
    EXPECT_EQ(button.looks, (Looks{"default", "plain", "default"}));
}

TEST_F(DefaultButtonManagerTest, AButtonDeletedWhileRegisteredIsNeverReachedAgain)
{
    CDefaultButtonManager& manager = window.GetDefaultButtonManager();
    CTestPushButton survivor;
    ASSERT_TRUE(survivor.CreateInParent(window.GetContentWidget()));
    for (const bool isCurrent : {true, false})
    {
        SCOPED_TRACE(isCurrent);
        auto doomed = std::make_unique<CTestPushButton>();
        ASSERT_TRUE(doomed->CreateInParent(window.GetContentWidget()));
        manager.RegisterButton(doomed.get());
        manager.SetDefaultButton(isCurrent ? doomed.get() : &survivor);
        doomed.reset();
        EXPECT_EQ(manager.GetDefaultButton(), isCurrent ? nullptr : &survivor);
        // A deleted current button is not told that it lost the default.
        manager.SetDefaultButton(&survivor);
        PressReturn();
    }
    EXPECT_EQ(survivor.clickCount, 2);
    // The window's destructor clears what is left; the address checker sees any stale reach.
}

} // namespace
} // namespace Mirren::GUI
