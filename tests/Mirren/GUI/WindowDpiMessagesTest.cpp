// A top-level window across DPI changes: the outer size it asks for at a new DPI, its logical
// client size kept when it moves to a monitor of another DPI, and the bound on nested changes.
#include "GuiTestSupport.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/GenericWindow.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"
#include "Mirren/GUI/WindowGeometry.h"

#include "Platform/Dpi.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cstdint>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;

// The outer size of a client area at a DPI with the window's styles.
Platform::CSize FramedAt(WindowHandle window, int clientWidth, int clientHeight, unsigned dpi)
{
    // The rectangle starts at the origin and grows outwards, its left and top going negative for a
    // frame, so the outer size is read from its width and height, not from its right and bottom.
    Platform::CRect rect{0, 0, clientWidth, clientHeight};
    const auto style =
        static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::Style));
    const auto exStyle =
        static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::ExStyle));
    EXPECT_TRUE(Platform::GetDpiApi()->adjustWindowRectExForDpi(&rect, style, false, exStyle, dpi));
    return {rect.GetWidth(), rect.GetHeight()};
}

// A frame window that answers each move it is given with a further DPI change, up to a limit,
// recording the left edges it was moved to.
class CNestedDpiWindow final : public CFrameWindow
{
public:
    // The base class handles the message first. SendDpiChange sends synchronously, so this method
    // is re-entered before it returns, and each further change is nested inside the move that
    // caused it.
    void WindowProc(INativeEvent& event) override
    {
        CFrameWindow::WindowProc(event);
        if (event.GetMessageId() != Platform::Msg::WindowPosChanging)
            return;
        const auto* const placement =
            reinterpret_cast<const Platform::CWindowPlacement*>(event.GetLParam());
        // With NoMove set the position is to be ignored, so x would be no real left edge.
        if ((placement->flags & Platform::Swp::NoMove) != 0)
            return;
        // Recorded before the next change is sent, so that an outer move stands before the moves
        // nested in it.
        moves.push_back(placement->x);
        if (changesSent < kChangesToSend)
            SendDpiChange();
    }

    // A DPI change whose suggested rectangle starts 100 pixels further right each time.
    void SendDpiChange()
    {
        // Counted before sending, because the send comes back into WindowProc, which checks this
        // count; counting afterwards would let the nesting run on without end. The first rectangle
        // spans 100 to 300, the second 200 to 400, so the suggested size stays 200 x 100.
        ++changesSent;
        Platform::CRect suggested{100 * changesSent, 50, 100 * changesSent + 200, 150};
        Platform::SendMessage(GetNativeHandle(), Platform::Msg::DpiChanged, (96u << 16) | 96u,
            reinterpret_cast<Platform::LParam>(&suggested));
    }

    // One more than the two nested changes that are expected to move the window, so the last one
    // shows the bound at work.
    static constexpr int kChangesToSend = 3;
    int changesSent = 0;
    std::vector<int> moves;
};

class WindowDpiMessagesTest : public Testing::CGuiTest
{
};

TEST_F(WindowDpiMessagesTest, TheScaledSizeKeepsTheLogicalClientSize)
{
    struct Case
    {
        const char* name;
        bool isAware;
        bool isFramed;
    };
    const Case cases[] = {
        {"borderless", true, false},
        {"framed", true, true},
        {"unaware", false, true},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        // Set before Create, since a window takes its DPI awareness from the thread that creates
        // it.
        Platform::SetThreadDpiAwarenessContext(item.isAware ? Platform::DpiContext::PerMonitorAware
                                                            : Platform::DpiContext::Unaware);
        CGenericWindow window;
        window.SetGenericOptions(item.isFramed ? GenericWindowOption::kResizableBorder
                                               : GenericWindowOption::kNoBorder);
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        const WindowHandle native = window.GetNativeHandle();
        ASSERT_TRUE(SetClientSize(native, {200, 100}));
        ASSERT_EQ(window.GetClientSize(), (Core::C2DSize{200, 100}));

        // No real size is negative, so an unchanged -1 shows that the window wrote no answer.
        Platform::CSize answer{-1, -1};
        const Platform::LResult result = Platform::SendMessage(native,
            Platform::Msg::GetDpiScaledSize, 144, reinterpret_cast<Platform::LParam>(&answer));
        if (!item.isAware)
        {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(answer, (Platform::CSize{-1, -1}));
            continue;
        }
        EXPECT_EQ(result, 1);
        // 144 is one and a half times 96, so the 200 x 100 client becomes 300 x 150; a framed
        // window adds its borders as they measure at 144.
        const Platform::CSize expected =
            item.isFramed ? FramedAt(native, 300, 150, 144) : Platform::CSize{300, 150};
        EXPECT_EQ(answer, expected);
        if (item.isFramed)
        {
            // Guards the comparison above: if FramedAt added no border, both sides could agree on
            // the bare client size.
            EXPECT_GT(expected.width, 300);
        }
    }
}

TEST_F(WindowDpiMessagesTest, MovingToAMonitorOfAnotherDpiKeepsTheLogicalClientSize)
{
    for (const Platform::DpiAwarenessContext context :
        {Platform::DpiContext::PerMonitorAware, Platform::DpiContext::PerMonitorAwareV2})
    {
        SCOPED_TRACE(context);
        // The monitors are set up afresh in each round, the second starting where the first ends,
        // at x = 1920.
        Platform::Headless::RemoveMonitors();
        Platform::Headless::AddMonitor({0, 0, 1920, 1080}, 96);
        Platform::Headless::AddMonitor({1920, 0, 1920 + 2880, 1620}, 144);
        Platform::SetThreadDpiAwarenessContext(context);
        CFrameWindow window;
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        const WindowHandle native = window.GetNativeHandle();
        ASSERT_TRUE(SetClientSize(native, {200, 100}));

        // A left edge of 2000 lies on the second monitor. NoSize leaves the size out of this call,
        // so the growth checked below comes from the DPI change alone.
        Platform::SetWindowPos(native, Platform::kPlaceTop, 2000, 100, 0, 0,
            Platform::Swp::NoSize | Platform::Swp::NoZOrder | Platform::Swp::NoActivate);
        ASSERT_EQ(Platform::GetDpiForWindow(native), 144u);
        Platform::CRect client;
        ASSERT_TRUE(Platform::GetClientRect(native, client));
        EXPECT_EQ(client.GetWidth(), 300);
        EXPECT_EQ(client.GetHeight(), 150);
        EXPECT_EQ(window.GetClientSize(), (Core::C2DSize{200, 100}));
        window.Destroy();
    }
}

TEST_F(WindowDpiMessagesTest, ChangesNestedPastTwoDoNotResize)
{
    CNestedDpiWindow window;
    window.SetSize({200, 100});
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    // Only the moves are cleared. The count of changes runs on from creation, so the left edges of
    // 100 and 200 expected below also need creation to have sent none.
    window.moves.clear();
    window.SendDpiChange();
    EXPECT_EQ(window.changesSent, CNestedDpiWindow::kChangesToSend);
    // The change to 100 sends the one to 200 from within its move, and that sends the one to 300,
    // which is counted but moves nothing.
    EXPECT_EQ(window.moves, (std::vector<int>{100, 200}));
    // The outermost change keeps the size the window had.
    EXPECT_EQ(window.GetSize(), (Core::C2DSize{200, 100}));
}

} // namespace
} // namespace Mirren::GUI
