/*
 * Exercises CCustomWidgetWrapper, which presents a custom widget to the GUI as an ordinary widget.
 * The stub renderer, mouse and keyboard handlers record what reaches them and give preset answers;
 * CWrapperTestWidget hands them to the wrapper as borrowed pointers. Sizes, paints, presses and
 * keys go in through the wrapper or a light harness window, and the tests compare the stubs'
 * records with the wrapper's own state. The wrapper deletes the widget but not its parts, so the
 * parts are declared before the wrapper, which also has to leave the harness before it is
 * destroyed.
 */
#include "Mirren/AppEngine/CustomWidgetWrapper.h"

#include "Mirren/GUI/Widget.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::AppEngine
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

// A renderer that records how it is asked to draw and answers a preferred size.
class CWrapperTestRenderer final : public ICustomNative2DRenderer
{
public:
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    void SetWidth(int newWidth) override { width = newWidth; }
    void SetHeight(int newHeight) override { height = newHeight; }
    // Keeps the arguments of the latest call alone while draws counts the calls, so check draws
    // before reading them.
    void Draw(Platform::DcHandle dc, double xScale, double yScale) override
    {
        ++draws;
        lastDc = dc;
        lastXScale = xScale;
        lastYScale = yScale;
    }
    bool IsTranslucent() override { return false; }
    // Accepts any point, so a refused hit test cannot originate here.
    bool HitTest(int, int) override { return true; }

    // Starts at 60 by 30, unlike the 50 by 25 that the sizing test sets, so a match there proves
    // that the wrapper wrote the size through.
    int width = 60;
    int height = 30;
    int draws = 0;
    Platform::DcHandle lastDc{};
    // Starts at 0.0, so a scale of 1.0 can only have come from a Draw call.
    double lastXScale = 0.0;
    double lastYScale = 0.0;
};

// The answer to a left press is adjustable; the other events are reported as not handled.
class CWrapperTestMouse final : public ICustomMouseHandler
{
public:
    bool OnLeftButtonDown(const GUI::IMouseEvent&) override
    {
        // Counted before the answer is given, so a press that the handler declines still shows up
        // in leftDowns.
        ++leftDowns;
        return handlesLeftDown;
    }
    bool OnLeftButtonUp(const GUI::IMouseEvent&) override { return false; }
    bool OnLeftClick(const GUI::IMouseEvent&) override { return false; }
    bool OnLeftDoubleClick(const GUI::IMouseEvent&) override { return false; }
    bool OnRightButtonDown(const GUI::IMouseEvent&) override { return false; }
    bool OnRightButtonUp(const GUI::IMouseEvent&) override { return false; }
    bool OnRightClick(const GUI::IMouseEvent&) override { return false; }
    bool OnRightDoubleClick(const GUI::IMouseEvent&) override { return false; }
    bool OnMouseEnter(const GUI::IMouseEvent&) override { return false; }
    bool OnMouseMove(const GUI::IMouseEvent&) override { return false; }
    bool OnMouseHover(const GUI::IMouseEvent&) override { return false; }
    bool OnMouseLeave(const GUI::IEvent&) override { return false; }
    bool OnMouseDrag(const GUI::IMouseEvent&) override { return false; }
    bool OnMouseWheel(const GUI::IMouseWheelEvent&) override { return false; }

    bool handlesLeftDown = false;
    int leftDowns = 0;
};

// The key handlers count without looking at acceptsKeys. A count of zero therefore shows that the
// caller asked AcceptsKey first and respected the refusal.
class CWrapperTestKeyboard final : public ICustomKeyboardHandler
{
public:
    bool AcceptsKey(const GUI::IKeyEvent&) override { return acceptsKeys; }
    bool OnKeyDown(const GUI::IKeyEvent&) override
    {
        ++keyDowns;
        return true;
    }
    bool OnKeyUp(const GUI::IKeyEvent&) override
    {
        ++keyUps;
        return true;
    }
    bool OnFocusGained(const GUI::IEvent&) override { return false; }
    bool OnFocusLost(const GUI::IEvent&) override { return false; }

    bool acceptsKeys = true;
    int keyDowns = 0;
    int keyUps = 0;
};

// A custom widget whose parts the test chooses; it counts its deletions.
class CWrapperTestWidget final : public ICustomWidget
{
public:
    // The counter is borrowed and has to outlive the widget; null means that deletions are not
    // counted.
    explicit CWrapperTestWidget(int* deletions) : deletions(deletions) {}
    ~CWrapperTestWidget() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    // Hands back the previous pointer so that a caller can restore it; the first call returns
    // null.
    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* log) override
    {
        Core::IMessageLog* const previous = storedLog;
        storedLog = log;
        return previous;
    }
    bool Bind(IAppGuiConnect*) override { return true; }
    void Unbind() override { ++unbinds; }
    // Offers no size of its own, so the sizes seen in the tests come from the renderer or from
    // SetSize.
    Graphics::IConst2DSize* GetPreferredSize() override { return nullptr; }
    ICustomNative2DRenderer* GetNativeRenderer() override { return renderer; }
    ICustomKeyboardHandler* GetKeyboardHandler() override { return keyboard; }
    ICustomMouseHandler* GetMouseHandler() override { return mouse; }

    // The three parts are borrowed and may stay null, which stands for a widget without that part.
    ICustomNative2DRenderer* renderer = nullptr;
    ICustomKeyboardHandler* keyboard = nullptr;
    ICustomMouseHandler* mouse = nullptr;
    int unbinds = 0;

private:
    int* deletions;
    Core::IMessageLog* storedLog = nullptr;
};

// Without a renderer nothing draws, nothing hits and the widget is translucent; a size update
// does nothing.
TEST(CustomWidgetWrapperTest, WithoutARendererNothingDrawsOrHits)
{
    CLightWidgetHarness harness({120, 80});
    ASSERT_TRUE(harness.IsShown());
    // Allocated with new and not deleted here, because the wrapper deletes its custom widget.
    auto* const custom = new CWrapperTestWidget(nullptr);
    CCustomWidgetWrapper wrapper(custom);
    wrapper.SetSize({40, 20});
    harness.AddWidget(wrapper, {10, 10}, false);
    // The test with a renderer asks for this same point and gets true, so the refusal comes from
    // the missing renderer.
    EXPECT_FALSE(wrapper.GetGraphics()->HitTest({5, 5}));
    EXPECT_TRUE(wrapper.GetGraphics()->IsTransparent());
    EXPECT_FALSE(wrapper.GetGraphics()->SetOpacity(0.5));
    wrapper.UpdatePreferredSize();
    EXPECT_EQ(wrapper.GetSize().width, 40);
    EXPECT_EQ(wrapper.GetSize().height, 20);
    // The wrapper is a local that dies before the harness, so it is taken out of the window first.
    harness.RemoveWidget(wrapper);
}

// The renderer draws into the surface's device context at its device scale, takes the size it
// is given, and a width of -1 keeps the current width.
TEST(CustomWidgetWrapperTest, TheRendererDrawsAndSizesTheWidget)
{
    CLightWidgetHarness harness({120, 80});
    ASSERT_TRUE(harness.IsShown());
    CWrapperTestRenderer renderer;
    auto* const custom = new CWrapperTestWidget(nullptr);
    custom->renderer = &renderer;
    CCustomWidgetWrapper wrapper(custom);
    wrapper.SetSize({50, 25});
    EXPECT_EQ(renderer.width, 50);
    EXPECT_EQ(renderer.height, 25);
    // A negative width is clamped: -3 becomes 0 in both the renderer and the wrapper.
    wrapper.SetSize({-3, 25});
    EXPECT_EQ(renderer.width, 0);
    EXPECT_EQ(wrapper.GetSize().width, 0);
    // Restores a width other than 0, so that keeping the current width is visible below.
    wrapper.SetSize({50, 25});

    // Set directly, as if the renderer had changed its own wish: -1 by 40 over the current 50 by
    // 25 gives 50 by 40.
    renderer.width = -1;
    renderer.height = 40;
    wrapper.UpdatePreferredSize();
    EXPECT_EQ(wrapper.GetSize().width, 50);
    EXPECT_EQ(wrapper.GetSize().height, 40);

    harness.AddWidget(wrapper, {10, 10}, false);
    harness.Paint();
    // A lower bound, since the window may paint more than once.
    EXPECT_GE(renderer.draws, 1);
    EXPECT_NE(renderer.lastDc, Platform::DcHandle{});
    EXPECT_EQ(renderer.lastXScale, 1.0);
    EXPECT_EQ(renderer.lastYScale, 1.0);
    EXPECT_TRUE(wrapper.GetGraphics()->HitTest({5, 5}));
    EXPECT_FALSE(wrapper.GetGraphics()->IsTransparent());
    harness.RemoveWidget(wrapper);
}

// Counts the button events a light widget reports.
class CWrapperTestButtonEvents final : public Core::TIArgCommand<const GUI::IMouseEvent&>
{
public:
    void Execute(const GUI::IMouseEvent&) override { ++count; }
    int count = 0;
};

// A focusable wrapper of a drawn custom widget with the given input handlers, placed in a
// harness window; it leaves the window before it goes.
struct CWrapperTestScene
{
    // The widget covers 10 to 60 across and 10 to 40 down, so the press at (20, 20) lands inside
    // it.
    CWrapperTestScene(ICustomMouseHandler* mouse, ICustomKeyboardHandler* keyboard)
        : custom(new CWrapperTestWidget(nullptr))
    {
        // The parts are in place before the wrapper is built, so it finds them whenever it asks.
        custom->renderer = &renderer;
        custom->mouse = mouse;
        custom->keyboard = keyboard;
        wrapper = std::make_unique<CCustomWidgetWrapper>(custom);
        wrapper->SetSize({50, 30});
        // Needed by the focus checks: one test expects a press to give focus, another sets it
        // directly.
        wrapper->SetAcceptFocus(true);
        harness.AddWidget(*wrapper, {10, 10}, false);
    }
    // Runs before the members are destroyed, while window and wrapper both still exist.
    ~CWrapperTestScene() { harness.RemoveWidget(*wrapper); }

    // Members are destroyed in reverse order: the wrapper goes first and deletes custom while the
    // renderer and the window are still there. Keep wrapper last.
    CLightWidgetHarness harness{{120, 80}};
    CWrapperTestRenderer renderer;
    CWrapperTestWidget* custom;
    std::unique_ptr<CCustomWidgetWrapper> wrapper;
};

// A handled left-button-down suppresses the standard handling of the press (focus and the
// widget's button event); an unhandled one keeps it.
TEST(CustomWidgetWrapperTest, AHandledButtonDownSuppressesTheStandardHandling)
{
    const struct
    {
        bool handles;
        bool isStandard;
    } kCases[] = {{false, true}, {true, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.handles);
        // Declared before the scene so that it outlives the widget that points to it.
        CWrapperTestMouse mouse;
        mouse.handlesLeftDown = c.handles;
        CWrapperTestScene scene(&mouse, nullptr);
        ASSERT_TRUE(scene.harness.IsShown());
        CWrapperTestButtonEvents buttons;
        scene.wrapper->GetMouseButtonEvents().AddListener(buttons);
        scene.harness.MoveTo({20, 20});
        scene.harness.Press();
        // The handler is asked in both cases; its answer decides only what follows.
        EXPECT_EQ(mouse.leftDowns, 1);
        EXPECT_EQ(scene.wrapper->HasFocus(), c.isStandard);
        EXPECT_EQ(buttons.count, c.isStandard ? 1 : 0);
        scene.harness.Release();
        // buttons is destroyed before the scene, so it has to leave the event first.
        scene.wrapper->GetMouseButtonEvents().RemoveListener(buttons);
    }
}

// A keyboard handler that refuses the key gets neither its key down nor its key up.
TEST(CustomWidgetWrapperTest, ARefusedKeyReachesNoKeyHandler)
{
    const struct
    {
        bool accepts;
        int keyEvents;
    } kCases[] = {{true, 1}, {false, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.accepts);
        CWrapperTestKeyboard keyboard;
        keyboard.acceptsKeys = c.accepts;
        CWrapperTestScene scene(nullptr, &keyboard);
        ASSERT_TRUE(scene.harness.IsShown());
        // Focus is set directly so that the key goes to this widget without a mouse press.
        scene.wrapper->SetFocus(true);
        // One PressKey yields a key down and a key up, hence one of each when the key is accepted.
        scene.harness.PressKey('A');
        EXPECT_EQ(keyboard.keyDowns, c.keyEvents);
        EXPECT_EQ(keyboard.keyUps, c.keyEvents);
    }
}

// The wrapper disconnects its widget with the skin and deletes it exactly once.
TEST(CustomWidgetWrapperTest, TheWidgetIsUnboundAndDeletedOnce)
{
    int deletions = 0;
    {
        auto* const custom = new CWrapperTestWidget(&deletions);
        CCustomWidgetWrapper wrapper(custom);
        Core::IDisconnect& connection = wrapper;
        connection.Disconnect();
        // Reading custom here relies on Disconnect unbinding the widget without deleting it;
        // deletion waits for the wrapper's destructor at the end of the block.
        EXPECT_EQ(custom->unbinds, 1);
        EXPECT_EQ(wrapper.GetCustomWidget(), custom);
    }
    EXPECT_EQ(deletions, 1);
}

} // namespace
} // namespace Mirren::AppEngine
