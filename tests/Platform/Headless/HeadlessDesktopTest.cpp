// The headless desktop: Reset, the virtual clock, Pump, idle steps, spies and the stall check.
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/MessageSpy.h"

#include "Platform/Backend.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Module.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include <gtest/gtest.h>

namespace
{

using namespace Platform;

TEST(HeadlessDesktopTest, ResetDestroysWindowsClassesAndClock)
{
    Headless::Reset();
    CWindowClass plain;
    plain.procedure = &DefWindowProc;
    plain.name = "ResetClass";
    ASSERT_TRUE(RegisterClass(plain));
    const WindowHandle window =
        CreateWindowEx(0, "ResetClass", "", 0, 0, 0, 10, 10, kNoWindow, 0, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window));
    Headless::AdvanceClock(250);
    EXPECT_EQ(GetClockMs(), 250);
    Headless::CMessageSpy spy(window);

    Headless::Reset();

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(spy.GetIds(), (std::vector<MessageId>{Msg::Destroy, Msg::NcDestroy}));
    EXPECT_EQ(GetClockMs(), 0);
    EXPECT_TRUE(RegisterClass(plain)) << "the class was dropped";
    Headless::Reset();
}

} // namespace
