// A light widget tree in a top-level window on an X server (an Xvfb of the test's own, skipped
// where Xvfb is not installed): the server shows the pixels of the headless capture of the same
// tree, and the server's clicks, drags, keys and wheel reach the light widget under the pointer
// or holding the focus through the adapter's routing; in a framed window on a managed desktop the
// server shows the capture's pixels too. Compiled alone: Xlib's macros come last.
#include "ChildWindowTestSupport.h"
#include "LightWidgetTestSupport.h"

#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/WidgetAdapter.h"

#include "tests/Support/ImageCompare.h"

#include "tests/Platform/X11/X11ManagedDesktop.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace X11LightWidgetTestLocal
{

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CLog;
using Testing::CLoggedBox;

// A light widget that fills its area with one colour.
class CX11ColorWidget final : public CLightWidget
{
public:
    CX11ColorWidget(const Core::CColor& color, C2DSize size) : graphics(color)
    {
        graphics.SetSize(size);
        ConnectGraphics();
    }

    using CLightWidget::GetGraphics;
    Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    Testing::CBoxGraphics graphics;
};

// Logs the text of each character a widget gets, with "+shift" while Shift is held, and the
// steps of each wheel turn, as "text A+shift" and "wheel 1".
class CX11TypingTarget final : public CMouseTarget, public CKeyboardTarget
{
public:
    explicit CX11TypingTarget(CLog& log) : log(log) {}

    void OnKeyDown(const IKeyEvent& event) override
    {
        if (event.GetKey() != Keys::kCharacter || event.GetText() == nullptr)
            return;
        log.push_back(std::string("text ") + event.GetText() +
                      (event.IsModifierDown(ModifierKey::kShift) ? "+shift" : ""));
    }
    bool WantsKey(const IKeyEvent&) override { return true; }
    void OnMouseWheel(const IMouseWheelEvent& event) override
    {
        log.push_back("wheel " + std::to_string(event.GetWheelSteps()));
    }

private:
    CLog& log;
};

// The top-level window's place on the screen; the adapter fills its client area.
constexpr int kTopX = 60;
constexpr int kTopY = 70;
constexpr int kTopWidth = 200;
constexpr int kTopHeight = 140;

// An opaque root over the whole of a frameless top-level window, mapped on the server.
class X11LightWidgetTest : public Platform::X11::Testing::CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        top = MakeWindow(Platform::Style::Popup | Platform::Style::Visible |
                             Platform::Style::ClipChildren,
                         {kTopX, kTopY, kTopX + kTopWidth, kTopY + kTopHeight});
        ASSERT_NE(top, Platform::kNoWindow);
        IWidget* const topWidget = GetWidgetForWindow(top);
        ASSERT_NE(topWidget, nullptr);
        root = new CX11ColorWidget({235, 235, 215}, {kTopWidth, kTopHeight});
        adapter = std::make_unique<CLightWidgetAdapter>(root, 1);
        adapter->SetPosition({0, 0});
        ASSERT_TRUE(adapter->CreateInParent(topWidget));
        xid = Platform::X11::GetXWindow(top);
        ASSERT_NE(xid, 0u);
    }

    void TearDown() override
    {
        for (ILightWidget* const child : children)
            child->SetParent(nullptr, 0, nullptr);
        children.clear();
        adapter.reset();
        boxes.clear();
        colored.clear();
        CX11Test::TearDown();
    }

    CX11ColorWidget& AddColored(const Core::CColor& color, Core::C2DRectangle area)
    {
        colored.push_back(std::make_unique<CX11ColorWidget>(
            color, C2DSize(area.width, area.height)));
        colored.back()->SetPosition({area.x, area.y});
        Attach(colored.back().get());
        return *colored.back();
    }

    Testing::CBoxWidget& AddLogged(const char* name, Core::C2DRectangle area)
    {
        boxes.push_back(std::make_unique<CLoggedBox>(log, name, area));
        Attach(boxes.back()->widget.get());
        return *boxes.back()->widget;
    }

    // Whether the window is mapped and its pixel at the client point is the colour (0xRRGGBB).
    bool ShowsPixel(int x, int y, std::uint32_t color)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(other, xid, &attributes) &&
               attributes.map_state == IsViewable && ReadServerPixel(xid, x, y) == color;
    }

    // The pointer to the client point of the window, from outside it so that it moves.
    void PointAt(int x, int y)
    {
        XTestFakeMotionEvent(other, DefaultScreen(other), 0, 0, CurrentTime);
        XTestFakeMotionEvent(other, DefaultScreen(other), kTopX + x, kTopY + y, CurrentTime);
        XSync(other, False);
    }

    void Button(unsigned button, bool isDown)
    {
        XTestFakeButtonEvent(other, button, isDown ? True : False, CurrentTime);
        XSync(other, False);
    }

    // Runs the GUI thread until the log holds the entry.
    bool RunUntilLogged(const std::string& entry)
    {
        return RunUntil([&] { return std::find(log.begin(), log.end(), entry) != log.end(); });
    }

    Platform::WindowHandle top = Platform::kNoWindow;
    unsigned long xid = 0;
    CX11ColorWidget* root = nullptr;
    std::unique_ptr<CLightWidgetAdapter> adapter;
    CLog log;
    // A widget's handlers: they outlive the tree, whose detaching in TearDown still tells the
    // focused widget's handler that the focus went.
    CX11TypingTarget typing{log};

private:
    void Attach(ILightWidget* child)
    {
        root->AddChild(child, 0, nullptr);
        children.push_back(child);
    }

    std::vector<ILightWidget*> children;
    std::vector<std::unique_ptr<CX11ColorWidget>> colored;
    std::vector<std::unique_ptr<CLoggedBox>> boxes;
};

TEST_F(X11LightWidgetTest, ServerShowsThePixelsOfTheHeadlessCaptureOfTheTree)
{
    AddColored({200, 20, 20}, {10, 10, 70, 50});
    CX11ColorWidget& nested = AddColored({20, 150, 40}, {100, 20, 80, 90});
    CX11ColorWidget inner({250, 250, 250}, {30, 20});
    inner.SetPosition({10, 10});
    nested.AddChild(&inner, 0, nullptr);
    // A blue box at half opacity across the red box and the green one.
    CX11ColorWidget& translucent = AddColored({20, 40, 210}, {50, 40, 80, 60});
    translucent.graphics.isTransparent = true;
    translucent.SetOpacity(0.5f);

    // The blue box lies above the red one where they overlap; the red box alone is red.
    ASSERT_TRUE(RunUntil([&] { return ShowsPixel(15, 15, 0xC81414); }));
    ASSERT_TRUE(RunUntil([] { return true; }));
    XSync(Platform::X11::GetDisplay(), False);

    cairo_surface_t* const capture = Platform::Headless::Capture(top, true);
    ASSERT_NE(capture, nullptr);
    cairo_surface_flush(capture);
    const int width = cairo_image_surface_get_width(capture);
    const int height = cairo_image_surface_get_height(capture);
    ASSERT_EQ(width, kTopWidth);
    ASSERT_EQ(height, kTopHeight);
    XImage* const image = XGetImage(other, xid, 0, 0, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const Corvex::Testing::CImageTolerance tolerance;
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t captured = Corvex::Testing::ReadImageWord(capture, x, y);
            const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u;
            if (Corvex::Testing::Detail::GetLargestChannelDifference(captured, shown) >
                tolerance.channelDifference)
            {
                if (differing++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        }
    // The translucent box is blended over what lies under it, the same on both.
    const std::uint32_t blended = Corvex::Testing::ReadImageWord(capture, 60, 45);
    EXPECT_NE(blended & 0xFFFFFFu, 0xC81414u);
    EXPECT_NE(blended & 0xFFFFFFu, 0x1428D2u);
    XDestroyImage(image);
    cairo_surface_destroy(capture);
    inner.SetParent(nullptr, 0, nullptr);
    EXPECT_EQ(differing, 0) << "first differing pixel at " << first;
}

TEST_F(X11LightWidgetTest, ServerClicksADragKeysAndTheWheelReachTheRightLightWidget)
{
    Testing::CBoxWidget& a = AddLogged("a", {10, 10, 40, 40});
    AddLogged("b", {100, 10, 40, 40});
    ASSERT_TRUE(RunUntil([&] { return ShowsPixel(5, 5, 0xEBEBD7); }));

    PointAt(20, 25);
    ASSERT_TRUE(RunUntilLogged("a move 10,15"));
    Button(1, true);
    Button(1, false);
    ASSERT_TRUE(RunUntilLogged("a click 10,15"));
    EXPECT_TRUE(a.HasFocus());
    PointAt(110, 20);
    ASSERT_TRUE(RunUntilLogged("b move 10,10"));

    // A drag from b carried onto a stays with b, which gets the release and the click.
    Button(1, true);
    ASSERT_TRUE(RunUntilLogged("b down 10,10"));
    XTestFakeMotionEvent(other, DefaultScreen(other), kTopX + 30, kTopY + 30, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntilLogged("b move -70,20"));
    Button(1, false);
    ASSERT_TRUE(RunUntilLogged("b click -70,20"));

    // The key goes to the focused light widget, the wheel to the one under the pointer.
    PointAt(115, 20);
    ASSERT_TRUE(RunUntilLogged("b move 15,10"));
    log.clear();
    Button(4, true);
    Button(4, false);
    ASSERT_TRUE(RunUntilLogged("b wheel"));
    PressKey(XK_Return);
    XSync(other, False);
    ASSERT_TRUE(RunUntilLogged("b key")) << "after the drag b holds the focus";
    EXPECT_EQ(std::count(log.begin(), log.end(), "a key"), 0);
}

TEST_F(X11LightWidgetTest, ShiftedAndNonAsciiCharactersAndOneWheelStepEachWayReachTheWidget)
{
    Testing::CBoxWidget& typed = AddLogged("t", {20, 20, 60, 60});
    typed.keyboardHandler = &typing;
    typed.mouseHandler = &typing;
    ASSERT_TRUE(RunUntil([&] { return ShowsPixel(5, 5, 0xEBEBD7); }));
    PointAt(40, 40);
    Button(1, true);
    Button(1, false);
    ASSERT_TRUE(RunUntil([&] { return typed.HasFocus(); }));

    auto key = [&](unsigned code, bool isDown)
    {
        XTestFakeKeyEvent(other, code, isDown ? True : False, CurrentTime);
        XSync(other, False);
    };
    const unsigned shift = XKeysymToKeycode(other, XK_Shift_L);
    const unsigned letter = XKeysymToKeycode(other, XK_a);
    key(shift, true);
    key(letter, true);
    key(letter, false);
    key(shift, false);
    ASSERT_TRUE(RunUntilLogged("text A+shift"));
    key(letter, true);
    key(letter, false);
    ASSERT_TRUE(RunUntilLogged("text a"));

    // A spare key of the server's layout given é, a character beyond ASCII.
    const int spare = FindSpareKeycode();
    ASSERT_NE(spare, 0);
    KeySym eacute = XK_eacute;
    XChangeKeyboardMapping(other, spare, 1, &eacute, 1);
    SyncOther();
    key(static_cast<unsigned>(spare), true);
    key(static_cast<unsigned>(spare), false);
    const bool isTyped = RunUntilLogged("text \xC3\xA9");
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(other, spare, 1, &none, 1);
    XSync(other, False);
    ASSERT_TRUE(isTyped);

    log.clear();
    Button(4, true);
    Button(4, false);
    Button(5, true);
    Button(5, false);
    ASSERT_TRUE(RunUntil([&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (CLog{"wheel 1", "wheel -1"}));
}

// The same tree in an ordinary window on a desktop that manages windows (openbox on the test's
// Xvfb, skipped where openbox is not installed): the manager frames the window, and the server
// still shows the pixels of the headless capture, a translucent widget blended the same.
class X11LightWidgetManagedTest : public Platform::X11::Testing::CX11Test
{
protected:
    static void SetUpTestSuite()
    {
        CX11Test::SetUpTestSuite();
        if (!skipReason.empty() || !failReason.empty())
            return;
        if (!Platform::X11::Testing::CWindowManager::IsInstalled())
        {
            skipReason = "openbox is not installed (package openbox): the light widget tree on "
                         "a managed desktop is not shown";
            return;
        }
        manager = new Platform::X11::Testing::CWindowManager();
        std::string reason;
        if (!manager->Start(server->GetName(), reason, Platform::X11::Testing::kServerWaitMs))
            failReason = reason;
    }

    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        CX11Test::TearDownTestSuite();
    }

    static inline Platform::X11::Testing::CWindowManager* manager = nullptr;
};

TEST_F(X11LightWidgetManagedTest, AFramedWindowShowsThePixelsOfTheHeadlessCaptureOfTheTree)
{
    const Platform::WindowHandle top =
        MakeWindow(Platform::Style::OverlappedWindow | Platform::Style::Visible |
                       Platform::Style::ClipChildren,
                   {80, 90, 80 + 260, 90 + 200});
    ASSERT_NE(top, Platform::kNoWindow);
    IWidget* const topWidget = GetWidgetForWindow(top);
    ASSERT_NE(topWidget, nullptr);
    const C2DSize client = topWidget->GetClientSize();
    ASSERT_GT(client.width, 120);
    ASSERT_GT(client.height, 100);

    auto* const root = new CX11ColorWidget({235, 235, 215}, client);
    CLightWidgetAdapter adapter(root, 1);
    ASSERT_TRUE(adapter.CreateInParent(topWidget));
    CX11ColorWidget red({200, 20, 20}, {70, 50});
    red.SetPosition({10, 10});
    CX11ColorWidget blue({20, 40, 210}, {80, 60});
    blue.SetPosition({50, 40});
    blue.graphics.isTransparent = true;
    blue.SetOpacity(0.5f);
    root->AddChild(&red, 0, nullptr);
    root->AddChild(&blue, 0, nullptr);

    const unsigned long xid = Platform::X11::GetXWindow(top);
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(other, xid, &attributes) &&
                   attributes.map_state == IsViewable &&
                   Platform::X11::Testing::GetXParent(other, xid) != DefaultRootWindow(other);
        }))
        << "the window manager frames an ordinary window";

    // The server's picture follows once the manager has shown the window and it has painted.
    std::string first;
    int differing = -1;
    RunUntil(
        [&]
        {
            differing = Platform::X11::Testing::CountPixelsShownOtherwise(other, top, first);
            return differing == 0;
        });
    EXPECT_EQ(differing, 0) << "first differing pixel at " << first;

    cairo_surface_t* const capture = Platform::Headless::Capture(top, false);
    ASSERT_NE(capture, nullptr);
    cairo_surface_flush(capture);
    // The red box alone, and the blue one blended over the red one where they overlap.
    EXPECT_EQ(Corvex::Testing::ReadImageWord(capture, 15, 15) & 0xFFFFFFu, 0xC81414u);
    const std::uint32_t blended = Corvex::Testing::ReadImageWord(capture, 60, 45) & 0xFFFFFFu;
    EXPECT_NE(blended, 0xC81414u);
    EXPECT_NE(blended, 0x1428D2u);
    cairo_surface_destroy(capture);
    red.SetParent(nullptr, 0, nullptr);
    blue.SetParent(nullptr, 0, nullptr);
}

} // namespace X11LightWidgetTestLocal
} // namespace Mirren::GUI
