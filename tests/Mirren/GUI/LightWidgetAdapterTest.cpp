// The light widget host as a child window: input injected into the desktop reaches the light
// widgets, size and enabled state follow the root both ways, and emptying the tree while a
// widget holds the focus and the capture.
#include "ChildWindowTestSupport.h"
#include "DragDropTestSupport.h"
#include "LightWidgetTestSupport.h"

#include "Mirren/GUI/DragDropSourceBase.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgetAdapterInputManager.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/GUI/Win32DataObjectClipboard.h"
#include "Platform/Dpi.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/Window.h"

#include "tests/Support/ImageCompare.h"

#include <cairo.h>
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

// A light widget that fills its area with one colour.
class CColorWidget final : public CLightWidget
{
public:
    CColorWidget(const Core::CColor& color, C2DSize size) : graphics(color)
    {
        graphics.SetSize(size);
        ConnectGraphics();
    }

    using CLightWidget::GetGraphics;
    Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    Testing::CBoxGraphics graphics;
};

constexpr const char* kLightDragType = "Mirren.Test.LightDragType";

// Logs "name call" for each drag call and reads the dragged data when dropped on.
class CReceivingTarget final : public IDragDropTarget
{
public:
    CReceivingTarget(CLog& log, const char* name) : log(log), name(name) {}

    bool AcceptsPoint(const C2DPoint&) override { return true; }
    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        return new CTypeNamesIterator({kLightDragType});
    }
    DragDropOperation DragEnter(System::IClipboard&, const IMouseEvent&, std::int32_t) override
    {
        return Log("enter");
    }
    DragDropOperation DragOver(System::IClipboard&, const IMouseEvent&, std::int32_t) override
    {
        return Log("over");
    }
    void DragLeave() override { Log("leave"); }
    DragDropOperation QueryDrop(System::IClipboard&, const IMouseEvent&, std::int32_t) override
    {
        return kDragDropCopy;
    }
    DragDropOperation Drop(System::IClipboard& data, const IMouseEvent&, std::int32_t) override
    {
        Log("drop");
        receiver.Receive(data);
        return kDragDropCopy;
    }

    Testing::CTestReceiver receiver{kLightDragType};

private:
    DragDropOperation Log(const char* call)
    {
        if (log.empty() || log.back() != std::string(name) + " " + call)
            log.push_back(std::string(name) + " " + call);
        return kDragDropCopy;
    }

    CLog& log;
    const char* name;
};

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

// The keys go to the clicked widget; the wheel to the widget under the pointer, even when no
// window of ours has the focus.
TEST_F(LightWidgetAdapterTest, KeysGoToTheClickedWidgetAndTheWheelToTheOneUnderThePointer)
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
    EXPECT_EQ(log, (CLog{"a key", "b wheel"}));
    // Over no widget the window lets the pointer through: nothing turns.
    MoveTo(100, 60);
    log.clear();
    Platform::Headless::Wheel(120);
    Platform::Headless::Pump();
    EXPECT_EQ(log, CLog{});

    // The focus elsewhere, as when the host's own window holds it.
    Platform::SetFocus(Platform::kNoWindow);
    MoveTo(65, 15);
    log.clear();
    Platform::Headless::Wheel(-120);
    Platform::Headless::Pump();
    EXPECT_EQ(log, (CLog{"b wheel"}));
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

TEST_F(LightWidgetAdapterTest, TheTreeTakesTheScaleOfTheWindowTheAdapterCreates)
{
    UseOneMonitorAt144Dpi();
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    const Platform::WindowHandle scaledTop = MakeWindow(
        Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow, 0, 0, 200, 200);
    auto* rootWidget = new CBoxWidget({50, 50});
    CBoxWidget child({10, 10});
    rootWidget->AddChild(&child, 0, nullptr);
    CLightWidgetAdapter scaled(rootWidget, 1);
    EXPECT_TRUE(child.GetBoxGraphics().scales.empty());

    ASSERT_TRUE(scaled.CreateInParent(GetWidgetForWindow(scaledTop)));

    EXPECT_EQ(child.GetBoxGraphics().scales, std::vector<double>{1.5});
    EXPECT_EQ(rootWidget->GetBoxGraphics().scales, std::vector<double>{1.5});
    child.SetParent(nullptr, 0, nullptr);
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::Unaware);
}

TEST_F(LightWidgetAdapterTest, AFocusRequestWaitsForTheWindowsFocusMessage)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    Platform::SetFocus(topLevel);
    log.clear();

    a.SetFocus(true);
    Platform::Headless::Pump();

    EXPECT_EQ(Platform::GetFocus(), adapter->GetNativeHandle());
    EXPECT_EQ(log, (CLog{"a focus"}));
    EXPECT_EQ(a.GetState().GetValue(), IWidgetBase::kFocused);
}

TEST_F(LightWidgetAdapterTest, AnAutoFocusWidgetShownUnderTheRestingMouseTakesTheFocus)
{
    // The window takes the mouse only over a light widget: a label lies under the hidden one.
    Add("label", {0, 0, 60, 40}).SetAcceptFocus(false);
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    a.SetAutoFocus(true);
    a.SetVisible(false);
    Platform::SetActiveWindow(topLevel);
    MoveTo(15, 15);
    ASSERT_TRUE(adapter->IsMouseOver());
    EXPECT_FALSE(a.HasFocus());

    a.SetVisible(true);
    Platform::Headless::Pump();

    EXPECT_TRUE(a.HasFocus());
}

// What changes away from the resting mouse leaves the focus where the user put it: only a widget
// under the mouse may hand it to the auto-focus widget there.
TEST_F(LightWidgetAdapterTest, AWidgetShownAwayFromTheRestingMouseLeavesTheFocusWhereItIs)
{
    Add("label", {0, 0, 60, 40}).SetAcceptFocus(false);
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    a.SetAutoFocus(true);
    CBoxWidget& b = Add("b", {40, 10, 10, 10});
    CBoxWidget& away = Add("away", {40, 25, 10, 10});
    away.SetAutoFocus(true);
    away.SetVisible(false);
    Platform::SetActiveWindow(topLevel);
    MoveTo(15, 15);
    ASSERT_TRUE(adapter->IsMouseOver());
    b.SetFocus(true);
    Platform::Headless::Pump();
    ASSERT_TRUE(b.HasFocus());

    away.SetVisible(true);
    away.SetEnabled(false);
    away.SetEnabled(true);
    Platform::Headless::Pump();

    EXPECT_TRUE(b.HasFocus());
    EXPECT_FALSE(a.HasFocus());
}

TEST_F(LightWidgetAdapterTest, TheWindowPaintsTheTreeAtItsOrigin)
{
    auto* white = new CColorWidget({255, 255, 255}, {60, 40});
    CColorWidget red({255, 0, 0}, {20, 10});
    red.SetPosition({30, 20});
    white->AddChild(&red, 0, nullptr);
    CLightWidgetAdapter painted(white, 1);
    painted.SetPosition({80, 60});
    ASSERT_TRUE(painted.CreateInParent(topWidget));

    PaintAll();

    cairo_surface_t* image = Platform::Headless::Capture(topLevel);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Corvex::Testing::ReadImageWord(image, 80, 60), 0xFFFFFFFFu);
    EXPECT_EQ(Corvex::Testing::ReadImageWord(image, 110, 80), 0xFFFF0000u);
    EXPECT_EQ(Corvex::Testing::ReadImageWord(image, 129, 89), 0xFFFF0000u);
    EXPECT_EQ(Corvex::Testing::ReadImageWord(image, 130, 90), 0xFFFFFFFFu);
    cairo_surface_destroy(image);
    red.SetParent(nullptr, 0, nullptr);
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

TEST_F(LightWidgetAdapterTest, ADragBetweenTwoAdaptersCrossesTargetsAndDeliversTheData)
{
    // The source adapter: (10, 10) to (70, 50) in the top-level window, its source at (10, 10).
    root->SetSize({60, 40});
    CBoxWidget& from = Add("from", {10, 10, 20, 20});
    Testing::CTestProvider provider({kLightDragType}, "light data");
    CDragDropSourceBase source;
    source.AddDataProvider(&provider);
    from.AddDragSource(&source);
    EXPECT_NE(adapter->GetInputManager().GetDragSource(), nullptr);
    // The target adapter: (10, 60) to (150, 100), two targets side by side.
    auto* targetRoot = new CBoxWidget({140, 40});
    targetRoot->SetMouseSensitive(false);
    CLightWidgetAdapter targetAdapter(targetRoot, 1);
    targetAdapter.SetPosition({10, 60});
    ASSERT_TRUE(targetAdapter.CreateInParent(topWidget));
    CBoxWidget first({60, 40});
    CBoxWidget second({60, 40});
    second.SetPosition({70, 0});
    targetRoot->AddChild(&first, 0, nullptr);
    targetRoot->AddChild(&second, 0, nullptr);
    CReceivingTarget firstTarget(log, "first");
    CReceivingTarget secondTarget(log, "second");
    first.AddDropTarget(&firstTarget);
    second.AddDropTarget(&secondTarget);
    EXPECT_EQ(targetAdapter.GetInputManager().GetDropTypeCount(), 2);
    log.clear();

    MoveTo(15, 15);
    Press(EMouseButton::Left, true);
    // The drag runs its own loop from the first move beyond the drag distance: queue the rest.
    Platform::Headless::MouseMove(kTopLeft + 30, kTopLeft + 80);
    Platform::Headless::MouseMove(kTopLeft + 31, kTopLeft + 80);
    Platform::Headless::MouseMove(kTopLeft + 100, kTopLeft + 80);
    Platform::Headless::MouseMove(kTopLeft + 101, kTopLeft + 80);
    Platform::Headless::MouseButton(EMouseButton::Left, false);
    MoveTo(15, 30);

    // The crossing and the drop, without the pointer's own events and the moves over a target.
    CLog dragCalls;
    for (const std::string& entry : log)
        if (entry.rfind("from", 0) != 0 && entry.find(" over") == std::string::npos)
            dragCalls.push_back(entry);
    EXPECT_EQ(dragCalls, (CLog{"first enter", "first leave", "second enter", "second drop"}));
    EXPECT_EQ(secondTarget.receiver.received, "light data");
    EXPECT_EQ(firstTarget.receiver.receiveCount, 0);
    first.RemoveDropTarget(&firstTarget);
    second.RemoveDropTarget(&secondTarget);
    first.SetParent(nullptr, 0, nullptr);
    second.SetParent(nullptr, 0, nullptr);
    from.RemoveDragSource(&source);
}

// The widget under a drag leaves the tree while the drag stays on one point: its target is told
// that the drag left, and the drag goes on over what is under the point now, never to the
// widget gone.
TEST_F(LightWidgetAdapterTest, AWidgetThatLeavesTheTreeDuringADragGetsNoMoreOfIt)
{
    CBoxWidget& gone = Add("gone", {10, 10, 20, 20});
    CBoxWidget& stays = Add("stays", {60, 10, 20, 20});
    CReceivingTarget goneTarget(log, "gone");
    CReceivingTarget staysTarget(log, "stays");
    gone.AddDropTarget(&goneTarget);
    stays.AddDropTarget(&staysTarget);
    IDragDropTarget* const hostTarget = adapter->GetInputManager().GetDropTarget();
    ASSERT_NE(hostTarget, nullptr);
    Win32DataObjectClipboard data(nullptr);
    const Testing::CTestMouseEvent event({15, 15});
    log.clear();

    EXPECT_EQ(hostTarget->DragEnter(data, event, kDragDropCopy), kDragDropCopy);
    gone.SetParent(nullptr, 0, nullptr);
    EXPECT_EQ(log, (CLog{"gone enter", "gone leave"}));
    EXPECT_EQ(hostTarget->DragOver(data, event, kDragDropCopy), kDragDropNone);
    EXPECT_EQ(hostTarget->Drop(data, event, kDragDropCopy), kDragDropNone);
    EXPECT_EQ(log, (CLog{"gone enter", "gone leave"}));
    EXPECT_EQ(goneTarget.receiver.receiveCount, 0);
    gone.RemoveDropTarget(&goneTarget);
    stays.RemoveDropTarget(&staysTarget);
}

TEST_F(LightWidgetAdapterTest, ADropTypeStaysWhileAnotherWidgetRegistersIt)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    CBoxWidget& b = Add("b", {60, 10, 20, 20});
    CReceivingTarget aTarget(log, "a");
    CReceivingTarget bTarget(log, "b");
    a.AddDropTarget(&aTarget);
    b.AddDropTarget(&bTarget);
    a.RemoveDropTarget(&aTarget);

    IDragDropTarget* hostTarget = adapter->GetInputManager().GetDropTarget();
    ASSERT_NE(hostTarget, nullptr);
    std::vector<std::string> types;
    ForEachTypeName(hostTarget->GetSupportedTypes(),
                    [&types](const char* type) { types.push_back(type); });
    EXPECT_EQ(types, (std::vector<std::string>{kLightDragType}));

    b.RemoveDropTarget(&bTarget);
    EXPECT_EQ(adapter->GetInputManager().GetDropTarget(), nullptr);
}

} // namespace LightWidgetAdapterTestLocal
} // namespace Mirren::GUI
