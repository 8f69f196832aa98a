#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

constexpr const char* kSkinWidgetGainSkin =
    "<SKIN><MODEL><PARAM id='gain' max='10' persistent='true'/></MODEL></SKIN>";

// A frameless top-level window for the skin widget.
class CSkinWidgetTestWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner,
                                  {"::_Mirren_AppEngine_SkinWidgetTestClass_", 0,
                                   Platform::Style::Popup, 0});
    }
};

// An undo history that counts the steps it is asked to record and writes down, in order, the
// steps recorded ("save") and the current steps rewritten ("update").
class CSkinWidgetTestHistory final : public Serialization::IHistoryManager
{
public:
    bool CanRedo() const override { return false; }
    bool CanUndo() const override { return false; }
    bool Redo() override { return false; }
    bool Undo() override { return false; }
    bool SaveState() override
    {
        ++steps;
        calls.emplace_back("save");
        return true;
    }
    bool UpdateState() override
    {
        calls.emplace_back("update");
        return true;
    }
    void Clear() override {}
    bool IsRestoring() const override { return isRestoring; }
    Core::IEventProvider& GetCanRedoChangedEvent() override { return events; }
    Core::IEventProvider& GetCanUndoChangedEvent() override { return events; }

    int steps = 0;
    std::vector<std::string> calls;
    bool isRestoring = false;

private:
    Core::CEventProvider events;
};

class CSkinWidgetEventCounter final : public Core::ICommand
{
public:
    void Execute() override
    {
        ++count;
        threadId = std::this_thread::get_id();
    }
    int count = 0;
    std::thread::id threadId;
};

class GUISkinWidgetTest : public ::testing::Test
{
protected:
    GUISkinWidgetTest()
    {
        Platform::Headless::Reset();
        window.SetPosition({10, 10});
        window.SetSize({200, 150});
    }
    ~GUISkinWidgetTest() override
    {
        window.Destroy();
        Platform::Headless::Reset();
    }

    // Creates the top-level window and the widget's window in it.
    bool Show()
    {
        if (!window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window))
            return false;
        Platform::Headless::Pump();
        return true;
    }

    ISkinModel::Param* GetGain()
    {
        return widget.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>(
            "gain", false);
    }

    // Destroyed after the window, whose content it is.
    CGUISkinWidget widget;
    CSkinWidgetTestWindow window;
};

// A load without a window only builds; the skin starts with the window. A failed load unloads
// and leaves nothing loaded.
TEST_F(GUISkinWidgetTest, ALoadWithoutAWindowStartsWithTheWindow)
{
    CSkinWidgetEventCounter loaded;
    widget.GetLoadedChangedEvent().AddListener(loaded);
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    EXPECT_TRUE(widget.IsLoaded());
    EXPECT_TRUE(widget.IsLoaded(kSkinWidgetGainSkin, 1.0));
    EXPECT_FALSE(widget.IsLoaded(kSkinWidgetGainSkin, 2.0));
    EXPECT_EQ(loaded.count, 1);
    EXPECT_NE(GetGain(), nullptr);
    EXPECT_FALSE(widget.IsAlive());

    ASSERT_TRUE(Show());
    EXPECT_TRUE(widget.IsAlive());
    EXPECT_TRUE(widget.GetTimerSerializer().IsEnabled());
    EXPECT_FALSE(widget.GetThreadedTimer().IsEnabled());
    EXPECT_FALSE(widget.IsAutoFocus());

    widget.SetShowMessages(false);
    EXPECT_FALSE(widget.Load("<SKIN><MODEL><PARAM id='gain' max='oops'/></MODEL>", 1.0, false));
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_FALSE(widget.IsLoaded(kSkinWidgetGainSkin, 1.0));
    EXPECT_EQ(loaded.count, 2);
    EXPECT_EQ(GetGain(), nullptr);
    EXPECT_FALSE(widget.IsAlive());
    EXPECT_EQ(widget.GetMessageLog().GetTotalCount(), 0u);
    widget.GetLoadedChangedEvent().RemoveListener(loaded);
}

// The model's values survive a new window, and a close and load again.
TEST_F(GUISkinWidgetTest, ModelValuesSurviveAStopAndAReload)
{
    ASSERT_TRUE(Show());
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    ASSERT_TRUE(widget.IsAlive());
    GetGain()->SetValue(7.0);

    widget.Destroy();
    EXPECT_FALSE(widget.IsAlive());
    ASSERT_TRUE(widget.CreateInWindow(&window));
    EXPECT_TRUE(widget.IsAlive());
    EXPECT_EQ(GetGain()->GetValue(), 7.0);

    GetGain()->SetValue(4.0);
    widget.Close();
    EXPECT_FALSE(widget.IsLoaded());
    EXPECT_EQ(GetGain(), nullptr);
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    ASSERT_NE(GetGain(), nullptr);
    EXPECT_EQ(GetGain()->GetValue(), 4.0);
}

// The GUI state: "version" 2 and "state" round trip; a complete stream without "state" clears
// the kept state, an incremental one keeps the current values; restoring counts no change.
TEST_F(GUISkinWidgetTest, TheGUIStateRoundTrips)
{
    ASSERT_TRUE(Show());
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    GetGain()->SetValue(6.0);

    Serialization::CMemDataObject written;
    ASSERT_TRUE(widget.Serialize(written));
    int32_t version = 0;
    EXPECT_TRUE(written.ReadInt32("version", version));
    EXPECT_EQ(version, 2);

    GetGain()->SetValue(1.0);
    const int32_t changesBefore = widget.GetChangeCount();
    EXPECT_TRUE(widget.DeSerialize(written));
    EXPECT_EQ(GetGain()->GetValue(), 6.0);
    EXPECT_EQ(widget.GetChangeCount(), changesBefore);

    // Incremental without "state": the current values stay.
    GetGain()->SetValue(3.0);
    Serialization::CMemDataObject empty;
    Serialization::Testing::CIncrementalView incremental(empty);
    EXPECT_TRUE(widget.DeSerialize(incremental));
    EXPECT_EQ(GetGain()->GetValue(), 3.0);
    ASSERT_EQ(widget.GetKeptState().GetParams().size(), 1u);

    // Complete without "state": the kept state is cleared.
    EXPECT_TRUE(widget.DeSerialize(empty));
    EXPECT_TRUE(widget.GetKeptState().GetParams().empty());
}

// A gesture that changed a persistent value ends in one event and one step; none without a
// change or while the history is busy restoring. Each gesture's begin first has the history take
// what changed since its current step into that step (the host's changes), so that the step
// the gesture records holds only its own; not while the history is restoring.
TEST_F(GUISkinWidgetTest, GesturesRecordAStepOnlyWhenTheyChangedSomething)
{
    ASSERT_TRUE(Show());
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    CSkinWidgetTestHistory history;
    widget.gestureFilter = &history;
    CSkinWidgetEventCounter ended;
    widget.gestureEndedEvent.AddListener(ended);

    const struct
    {
        const char* what;
        bool changes;
        bool isRestoring;
        int steps;
        std::vector<std::string> calls;
    } kCases[] = {
        {"a change", true, false, 1, {"update", "save"}},
        {"no change", false, false, 0, {"update"}},
        {"history restoring", true, true, 0, {}},
    };
    double value = 1.0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        history.steps = 0;
        history.calls.clear();
        ended.count = 0;
        history.isRestoring = c.isRestoring;
        widget.GetSkinData().BeginCapture();
        if (c.changes)
            GetGain()->SetValue(value += 1.0);
        widget.GetSkinData().EndCapture();
        EXPECT_EQ(history.steps, c.steps);
        EXPECT_EQ(ended.count, c.steps);
        EXPECT_EQ(history.calls, c.calls);
    }
    widget.gestureEndedEvent.RemoveListener(ended);
}

// The window going in the middle of a control's gesture (the editor closed while a text box
// has the focus, say) ends that gesture as the skin stops: the change made in it is one step,
// and the skin, whose window comes again, records the next gesture as before.
TEST_F(GUISkinWidgetTest, AGestureInProgressEndsWhenTheWindowGoes)
{
    ASSERT_TRUE(Show());
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    CSkinWidgetTestHistory history;
    widget.gestureFilter = &history;
    Core::CCapture control;
    widget.GetSkinData().AddCaptureSource(&control);

    control.BeginCapture();
    GetGain()->SetValue(5.0);
    widget.Destroy();
    EXPECT_FALSE(control.IsCaptured());
    EXPECT_FALSE(widget.GetSkinData().IsCaptured());
    EXPECT_EQ(history.steps, 1);

    ASSERT_TRUE(widget.CreateInWindow(&window));
    control.BeginCapture();
    GetGain()->SetValue(6.0);
    control.EndCapture();
    EXPECT_EQ(history.steps, 2);
    widget.GetSkinData().RemoveCaptureSource(&control);
    widget.gestureFilter = nullptr;
}

// Priority 0 to 1 moves the model timers to the threaded timer, still enabled; back to 0 stops it.
TEST_F(GUISkinWidgetTest, RefreshPriorityMovesTheTimersToTheThreadedTimer)
{
    ASSERT_TRUE(Show());
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    ASSERT_TRUE(widget.GetTimerSerializer().IsEnabled());
    widget.SetRefreshPriority(1);
    EXPECT_TRUE(widget.GetTimerSerializer().IsEnabled());
    EXPECT_TRUE(widget.GetThreadedTimer().IsEnabled());
    EXPECT_EQ(widget.GetSkinData().GetRefreshPriority(), 1);
    widget.SetRefreshPriority(0);
    EXPECT_TRUE(widget.GetTimerSerializer().IsEnabled());
    EXPECT_FALSE(widget.GetThreadedTimer().IsEnabled());
}

// SetWindowOpacity maps 0 to about 0.139 on the top-level window and tells its listeners.
TEST_F(GUISkinWidgetTest, WindowOpacityNeverReachesFullTransparency)
{
    ASSERT_TRUE(Show());
    CSkinWidgetEventCounter changed;
    widget.GetOpacityChangedEventProvider().AddListener(changed);
    EXPECT_EQ(widget.GetWindowOpacity(), 1.0);

    widget.SetWindowOpacity(0.0);
    std::uint8_t alpha = 0;
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(window.GetNativeHandle(), nullptr, &alpha,
                                                     nullptr));
    EXPECT_NEAR(alpha / 255.0, 35.5 / 255.0, 1.0 / 255.0);
    EXPECT_EQ(widget.GetWindowOpacity(), 0.0);
    EXPECT_EQ(changed.count, 1);

    widget.SetWindowOpacity(0.0);
    EXPECT_EQ(changed.count, 1);
    widget.SetWindowOpacity(1.0);
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(widget.GetWindowOpacity(), 1.0);
    widget.GetOpacityChangedEventProvider().RemoveListener(changed);
}

// Moved into another top-level window, the widget gives that window the skin's opacity.
TEST_F(GUISkinWidgetTest, AnotherTopLevelWindowTakesTheSkinsOpacity)
{
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    ASSERT_TRUE(Show());
    widget.SetWindowOpacity(0.0);
    CSkinWidgetTestWindow other;
    ASSERT_TRUE(other.Create(Platform::kNoWindow));
    std::uint8_t alpha = 255;
    EXPECT_FALSE(Platform::GetLayeredWindowAttributes(other.GetNativeHandle(), nullptr, &alpha,
                                                      nullptr) &&
                 alpha < 255);

    GUI::Reparent(widget.GetNativeHandle(), other.GetNativeHandle());
    (void)Platform::SendMessage(widget.GetNativeHandle(), Platform::Msg::Null, 0, 0);
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(other.GetNativeHandle(), nullptr, &alpha,
                                                     nullptr));
    EXPECT_NEAR(alpha / 255.0, 35.5 / 255.0, 1.0 / 255.0);
    EXPECT_EQ(widget.GetWindowOpacity(), 0.0);
    EXPECT_TRUE(widget.IsAlive());
    widget.Destroy();
    other.Destroy();
}

// A right click runs the skin's command, else the default one; control and a left click count
// as a right click; a plain left click runs nothing.
TEST_F(GUISkinWidgetTest, RightClicksRunTheSkinsCommandElseTheDefaultOne)
{
    ASSERT_TRUE(Show());
    auto* const background = new Graphics::C2DEmptyGraphics(false, true);
    widget.SetBackgroundGraphics(background);
    background->SetSize({100, 80});
    Platform::Headless::Pump();
    ASSERT_EQ(widget.GetSize().width, 100.0);

    CSkinWidgetEventCounter skinCommand;
    CSkinWidgetEventCounter defaultCommand;
    widget.SetDefaultRightClickCommand(&defaultCommand, false);
    EXPECT_EQ(widget.GetRightClickCommand(), &defaultCommand);

    const auto click = [&](Platform::Headless::EMouseButton button, bool withControl)
    {
        const Core::C2DPoint origin = window.GetPosition();
        const unsigned control = Platform::Vk::Control;
        // Each click stands alone, never the second of a double click.
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        Platform::Headless::MouseMove(int(origin.x) + 20, int(origin.y) + 20);
        Platform::Headless::Pump();
        if (withControl)
            Platform::Headless::Key(control, Platform::MapVirtualKeyToScanCode(control), true);
        Platform::Headless::Pump();
        Platform::Headless::MouseButton(button, true);
        Platform::Headless::Pump();
        Platform::Headless::MouseButton(button, false);
        Platform::Headless::Pump();
        if (withControl)
            Platform::Headless::Key(control, Platform::MapVirtualKeyToScanCode(control), false);
        Platform::Headless::Pump();
    };
    click(Platform::Headless::EMouseButton::Right, false);
    EXPECT_EQ(defaultCommand.count, 1);
    click(Platform::Headless::EMouseButton::Left, false);
    EXPECT_EQ(defaultCommand.count, 1);
    click(Platform::Headless::EMouseButton::Left, true);
    EXPECT_EQ(defaultCommand.count, 2);

    widget.SetRightClickCommand(&skinCommand);
    EXPECT_EQ(widget.GetRightClickCommand(), &skinCommand);
    click(Platform::Headless::EMouseButton::Right, false);
    EXPECT_EQ(skinCommand.count, 1);
    EXPECT_EQ(defaultCommand.count, 2);
}

// The engine objects of a load: the model thread's refresh time and the widget.
TEST_F(GUISkinWidgetTest, TheEngineObjectsAnswerTheRefreshTimeAndTheWidget)
{
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    auto& objects = widget.GetSkinData().GetSkinModel()->GetObjects();
    auto* const modelThread = static_cast<Core::IRefreshTime*>(
        objects.GetObject("mirrenUI.model_thread")->GetInterface(Core::IRefreshTime::kInterfaceId));
    ASSERT_NE(modelThread, nullptr);
    EXPECT_EQ(modelThread->GetRefreshTime(), 50);
    auto* const asWidget = static_cast<GUI::IWidget*>(
        objects.GetObject("mirrenUI.widget")->GetInterface(Runtime::kWidgetInterfaceId));
    EXPECT_EQ(asWidget, static_cast<GUI::IWidget*>(&widget));
}

// A change made on a worker thread reaches the model-changed event on the GUI thread.
TEST_F(GUISkinWidgetTest, AWorkerThreadsChangeReachesTheGUIThread)
{
    ASSERT_TRUE(Show());
    ASSERT_TRUE(widget.Load(kSkinWidgetGainSkin, 1.0, false));
    CSkinWidgetEventCounter changed;
    widget.GetModelChangedEventProvider().AddListener(changed);
    ISkinModel::Param* const gain = GetGain();
    std::thread worker([gain] { gain->SetValue(2.0); });
    worker.join();
    EXPECT_EQ(changed.count, 0);
    Platform::Headless::Pump();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(changed.threadId, std::this_thread::get_id());
    EXPECT_EQ(widget.GetChangeCount(), 1);
    widget.GetModelChangedEventProvider().RemoveListener(changed);
}

} // namespace
} // namespace Mirren::AppEngine
