// The values every widget tells its skin, on a light widget of the headless desktop driven by
// injected input: keys with their filter, mouse buttons, positions, wheel and double clicks, drag
// and drop state, the pushed state of a knob, focus and opacity, and the groups a failure stops.
#include "Mirren/AppEngine/WidgetExposure.h"

#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/AppEngine/WidgetInputListeners.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamKnob.h"
#include "Mirren/GUI/DragDropSourceBase.h"
#include "Mirren/GUI/DragDropTargetBase.h"
#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/ClipboardInterface.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"
#include "tests/Support/SolidBoxLightWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace WidgetExposureTestDetail
{

using Corvex::Testing::CLightWidgetHarness;
using Platform::Headless::EMouseButton;

// The box is 40 by 40, so it covers 20 to 60 on both axes and (40, 40) is its middle. A target of
// the same size at (100, 20) ends at x = 140, which leaves (150, 80) outside both but still inside
// the 200 by 100 window.
constexpr Core::C2DPoint kBoxAt{20, 20};
constexpr Core::C2DPoint kBoxMiddle{40, 40};
constexpr Core::C2DPoint kOutside{150, 80};
constexpr Core::C2DPoint kTargetAt{100, 20};
constexpr const char* kDragType = "Mirren.Test.ExposedDragType";

// Writes its bytes under the test's type.
class CExposedDragProvider final : public GUI::IClipboardDataProvider
{
public:
    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        return new GUI::CTypeNamesIterator({kDragType});
    }
    bool WriteData(System::IClipboard& data, const char* typeName) override
    {
        // The size is that of the five letters, without the terminating zero.
        return data.SetData("bytes", 5, typeName);
    }
};

// Takes the test's type.
class CExposedDropReceiver final : public GUI::IClipboardDataReceiver
{
public:
    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        return new GUI::CTypeNamesIterator({kDragType});
    }
    bool CanReceive(System::IClipboard& data) override { return data.HasFormat(kDragType); }
    // The data itself is not read: the count is enough to show that the drop arrived, and
    // returning true reports it as accepted.
    bool Receive(System::IClipboard&) override
    {
        ++received;
        return true;
    }
    int received = 0;
};

using CInputBoxWidget = Corvex::Testing::CSolidBoxLightWidget;

} // namespace WidgetExposureTestDetail

using namespace WidgetExposureTestDetail;

// Holds a box in a shown window, with a model and a factory from the base class. A test names the
// ids its skin refers to, exposes the box, then injects input and reads the model's objects. The
// order matters, since an id that is not referred to before the exposure gets no object.
class WidgetExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test sends input to a
        // window that is not shown.
        ASSERT_TRUE(harness.IsShown());
        harness.AddWidget(box, kBoxAt, false);
    }
    void TearDown() override
    {
        // The values and listeners go before the widget.
        factory.reset();
        // Some tests reset the factory and the model themselves, because their own widgets must
        // outlive both; resetting them again here does nothing.
        model.reset();
        harness.RemoveWidget(box);
    }

    // The attributes are kept in the fixture, so a second call replaces those of the first. With
    // the default scale of 1 a skin unit is a pixel, and the drag and drop ends stay null unless
    // the test has them.
    bool Expose(std::initializer_list<std::pair<const char*, const char*>> values,
                double scale = 1.0, GUI::CDragDropSourceBase* source = nullptr,
                GUI::CDragDropTargetBase* target = nullptr)
    {
        attributes = Attributes(values);
        return ExposeCommonWidgetValues(*factory, box, attributes, scale, source, target);
    }

    // Gives null both for an id without an object and for an object that is no event, so tests can
    // use it to check that an event was not made.
    [[nodiscard]] Core::IEventProvider* FindEvent(const char* id) const
    {
        return Runtime::QueryInterface<Core::IEventProvider>(model->GetObjects().GetObject(id));
    }
    [[nodiscard]] ISkinModel::ConstString* FindConstString(const char* id) const
    {
        return model->GetObjects().GetTypedObject<ISkinModel::ConstString>(id, false);
    }

    // The count of firings of the event under id from now on.
    Testing::CExposureCountingCommand& Count(const char* id)
    {
        Core::IEventProvider* const event = FindEvent(id);
        EXPECT_NE(event, nullptr) << id;
        // Each counter has its own allocation, so the references returned earlier stay valid when
        // the vector grows. If the event is missing, the failure is recorded and the caller still
        // gets a counter, which stays at 0.
        counters.push_back(std::make_unique<Testing::CExposureCountingCommand>());
        if (event != nullptr)
            event->AddListener(*counters.back());
        return *counters.back();
    }

    // A character message to the focused window, as the window system makes it from a typed key.
    static void TypeCharacter(char character, int repeatCount = 1)
    {
        // The message is only queued here; the pump delivers it, so the effects can be checked as
        // soon as this returns.
        Platform::PostMessage(Platform::GetFocus(), Platform::Msg::Char,
                              static_cast<Platform::WParam>(character),
                              static_cast<Platform::LParam>(repeatCount));
        CLightWidgetHarness::Pump();
    }

    // Clicks the box so that it holds the keyboard focus.
    void FocusBox()
    {
        harness.Click(kBoxMiddle);
        // A failed assertion leaves this helper but not the calling test, which goes on and fails
        // in its own checks.
        ASSERT_TRUE(box.HasFocus());
    }

    // The harness is declared before the box and is therefore destroyed after it.
    CLightWidgetHarness harness{{200, 100}};
    CInputBoxWidget box{{40, 40}};
    Containers::CNamedAttributes attributes;
    // Listeners of events that the model owns go with the fixture, after the model.
    std::vector<std::unique_ptr<Testing::CExposureCountingCommand>> counters;
};

// ---- keys ----

TEST_F(WidgetExposureTest, WithoutHandledKeysEnterFiresNothing)
{
    Refer({"w.key_pressed", "w.key_pressed.key", "w.key_released"});
    ASSERT_TRUE(Expose({{"id", "w"}}));
    auto& pressed = Count("w.key_pressed");
    auto& released = Count("w.key_released");
    FocusBox();
    harness.PressKey(Platform::Vk::Return);
    EXPECT_EQ(pressed.runs, 0);
    EXPECT_EQ(released.runs, 0);
    // 38 is the value the key starts with and shows as "unknown". Finding it unchanged proves that
    // the key was dropped before the values were touched, not just that the event stayed silent.
    EXPECT_EQ(FindConstParam("w.key_pressed.key")->GetValue(), 38.0);
}

TEST_F(WidgetExposureTest, AllKeysGiveEnterWithoutCharacters)
{
    Refer({"w.key_pressed", "w.key_pressed.characters", "w.key_pressed.key"});
    ASSERT_TRUE(Expose({{"id", "w"}, {"handled_keys", "all"}}));
    auto& pressed = Count("w.key_pressed");
    FocusBox();
    harness.PressKey(Platform::Vk::Return);
    // Enter is a named key: it sets the key value to 1 and leaves the characters empty. A typed
    // character does the reverse, with key 0 and the character as text, as the next test shows.
    EXPECT_EQ(FindConstParam("w.key_pressed.key")->GetValue(), 1.0);
    EXPECT_STREQ(FindConstString("w.key_pressed.characters")->GetValue(), "");
    EXPECT_EQ(pressed.runs, 1);
    EXPECT_EQ(TextOf(FindConstParam("w.key_pressed.key")->GetInfo(), 1.0), "Enter");
}

TEST_F(WidgetExposureTest, AListOfKeysAcceptsItsNamesAndCharactersOnly)
{
    Refer({"w.key_pressed", "w.key_pressed.characters", "w.key_pressed.key"});
    // The list is split at semicolons and may mix key names with single characters. Characters are
    // matched with their case, so "a" does not let "A" through.
    ASSERT_TRUE(Expose({{"id", "w"}, {"handled_keys", "Enter;a"}}));
    auto& pressed = Count("w.key_pressed");
    FocusBox();
    TypeCharacter('a');
    EXPECT_EQ(pressed.runs, 1);
    EXPECT_STREQ(FindConstString("w.key_pressed.characters")->GetValue(), "a");
    EXPECT_EQ(FindConstParam("w.key_pressed.key")->GetValue(), 0.0);
    // The function keys have consecutive codes, so F1 + 4 is F5.
    harness.PressKey(Platform::Vk::F1 + 4);
    TypeCharacter('A');
    EXPECT_EQ(pressed.runs, 1) << "F5 and A are not in the list";
    harness.PressKey(Platform::Vk::Return);
    EXPECT_EQ(pressed.runs, 2);
    EXPECT_EQ(FindConstParam("w.key_pressed.key")->GetValue(), 1.0);
}

// The event and its values follow different rules: the event fires for each repeat, while a value
// tells its listeners only when it becomes different.
TEST_F(WidgetExposureTest, RepeatsFireEachTimeAndChangeTheKeyOnce)
{
    Refer({"w.key_pressed", "w.key_pressed.characters", "w.key_pressed.key"});
    ASSERT_TRUE(Expose({{"id", "w"}, {"handled_keys", "Space;b"}}));
    auto& pressed = Count("w.key_pressed");
    ISkinModel::ConstParam* const key = FindConstParam("w.key_pressed.key");
    Testing::CExposureValueRecorder keys(*key);
    FocusBox();
    harness.PressKey(Platform::Vk::Space, 3);
    EXPECT_EQ(pressed.runs, 3);
    // Three repeats of Space write 2 three times, but only the step from 38 to 2 is a change, so
    // one value is recorded.
    EXPECT_EQ(keys.values, std::vector<double>{2.0});

    auto* const text = FindConstString("w.key_pressed.characters");
    Testing::CExposureCountingCommand charactersChanged;
    text->GetValueChangedEvent().AddListener(charactersChanged);
    TypeCharacter('b');
    TypeCharacter('b');
    EXPECT_EQ(charactersChanged.runs, 1) << "the same character twice changes them once";
    // Three firings for Space plus one for each of the two typed characters make five.
    EXPECT_EQ(pressed.runs, 5);
    text->GetValueChangedEvent().RemoveListener(charactersChanged);
}

// The key and characters values of a key event exist only when the skin refers to them: a skin
// that asks for the event alone gets the event alone.
TEST_F(WidgetExposureTest, TheKeyValueComesOnlyWhenTheSkinRefersToIt)
{
    Refer({"u.key_pressed", "v.key_pressed", "v.key_pressed.key", "w.mouse_down"});
    // The same box is exposed twice under two ids. Each exposure looks only at references that
    // begin with its own id, so what "v" asks for must not appear under "u".
    attributes = Attributes({{"id", "u"}});
    ASSERT_TRUE(ExposeCommonWidgetValues(*factory, box, attributes, 1.0, nullptr, nullptr));
    EXPECT_NE(FindEvent("u.key_pressed"), nullptr);
    EXPECT_EQ(FindConstParam("u.key_pressed.key"), nullptr);
    EXPECT_EQ(FindConstString("u.key_pressed.characters"), nullptr);

    // An attribute that begins with the value's own path describes that value; here it replaces
    // the name its info reports.
    attributes = Attributes({{"id", "v"}, {"key_pressed.key.name", "Key"}});
    ASSERT_TRUE(ExposeCommonWidgetValues(*factory, box, attributes, 1.0, nullptr, nullptr));
    EXPECT_NE(FindEvent("v.key_pressed"), nullptr);
    EXPECT_EQ(FindConstString("v.key_pressed.characters"), nullptr);
    EXPECT_EQ(FindEvent("v.key_released"), nullptr);
    ISkinModel::ConstParam* const key = FindConstParam("v.key_pressed.key");
    ASSERT_NE(key, nullptr);
    const auto& info = key->GetInfo();
    EXPECT_STREQ(info.GetName(), "Key");
    EXPECT_EQ(info.GetMax(), 38.0);
    EXPECT_EQ(info.GetDefault(), 0.0);
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeInteger);
    // The starting value and the default differ: before any key the value is 38, "unknown", while
    // the default in its info is 0.
    EXPECT_EQ(key->GetValue(), 38.0);
    EXPECT_EQ(TextOf(info, 38.0), "unknown");
}

TEST_F(WidgetExposureTest, AFailedKeyEventRegistrationStopsTheExposure)
{
    Refer({"w.key_pressed", "w.key_released", "w.focus"});
    auto* const taken = new Core::CEventProvider();
    // With the id already taken, the exposure's own registration of the event fails. The checks
    // below show that it stops right there: the key value of the same event, the release event and
    // the later focus value are all missing.
    ASSERT_TRUE(model->AddEvent("w.key_pressed", taken, nullptr, true));
    EXPECT_FALSE(Expose({{"id", "w"}, {"handled_keys", "all"}}));
    EXPECT_EQ(FindConstParam("w.key_pressed.key"), nullptr);
    EXPECT_EQ(FindEvent("w.key_released"), nullptr);
    EXPECT_EQ(FindParam("w.focus"), nullptr);
}

// ---- mouse ----

TEST_F(WidgetExposureTest, MouseDownReadsTheButtonsAndLetsGoOnLeaving)
{
    Refer({"w.mouse_down"});
    ASSERT_TRUE(Expose({{"id", "w"}}));
    ISkinModel::ConstParam* const down = FindConstParam("w.mouse_down");
    EXPECT_EQ(down->GetInfo().GetMax(), 4.0);
    harness.MoveTo(kBoxMiddle);
    // The readings are collected and compared once, so the expected list shows the whole sequence
    // of presses.
    std::vector<double> read;
    const auto pressAndRead = [&](EMouseButton button)
    {
        harness.Press(button);
        read.push_back(down->GetValue());
    };
    pressAndRead(EMouseButton::Left);
    pressAndRead(EMouseButton::Right);
    harness.Release(EMouseButton::Right);
    harness.Release(EMouseButton::Left);
    EXPECT_EQ(down->GetValue(), 0.0);
    // The widget reports no middle-button event of its own: the middle bit comes with the
    // events of the other buttons.
    pressAndRead(EMouseButton::Middle);
    pressAndRead(EMouseButton::Left);
    pressAndRead(EMouseButton::Right);
    // The value is a sum of bits, 1 for left, 2 for right and 4 for middle. Left gives 1, and
    // right added to it gives 3. After both are released, middle alone still reads 0; the next
    // left press then reads 1 + 4 = 5, and right makes it 7.
    EXPECT_EQ(read, (std::vector<double>{1, 3, 0, 5, 7}));
    harness.Release(EMouseButton::Left);
    // Releasing left takes 1 from 7 and leaves right and middle, 2 + 4 = 6.
    EXPECT_EQ(down->GetValue(), 6.0);
    harness.Release(EMouseButton::Middle);

    // The capture goes elsewhere while the right button is held; leaving then lets go.
    Testing::CExposureValueRecorder changes(*down);
    // The recorder above starts after the buttons have been tried, so the one change it may see is
    // the fall to 0 on leaving.
    ASSERT_NE(box.GetInputManager(), nullptr);
    (void)box.GetInputManager()->SetCapture(nullptr);
    ASSERT_FALSE(box.IsMouseCaptured());
    harness.MoveTo(kOutside);
    EXPECT_EQ(changes.values, std::vector<double>{0.0});
    // The right button is still down on the desktop although the value reads 0, so it is let go
    // before the test ends.
    harness.Release(EMouseButton::Right);
}

TEST_F(WidgetExposureTest, PositionsAreInSkinUnitsAndOnTheScreen)
{
    Refer({"w.mouse_position.x", "w.mouse_position.y", "w.mouse_screen_position.x",
           "w.mouse_screen_position.y"});
    ASSERT_TRUE(Expose({{"id", "w"}}, 2.0));
    // The first move brings the pointer into the box and the second moves it within; the values
    // must show the second point.
    harness.MoveTo({kBoxAt.x + 5, kBoxAt.y + 5});
    harness.MoveTo({kBoxAt.x + 10, kBoxAt.y + 25});
    // At scale 2 the offset of (10, 25) pixels from the box's corner reads as (5, 12.5) skin
    // units. The fraction is kept, not rounded.
    EXPECT_EQ(FindConstParam("w.mouse_position.x")->GetValue(), 5.0);
    EXPECT_EQ(FindConstParam("w.mouse_position.y")->GetValue(), 12.5);
    Core::C2DPoint corner = box.GetPositionInWindow();
    // The corner is converted in place from window to screen coordinates. The screen positions are
    // then that corner plus the plain pixel offset, so the scale does not apply to them.
    ASSERT_TRUE(GUI::ClientToScreenOf(harness.GetAdapter(), corner));
    EXPECT_EQ(FindConstParam("w.mouse_screen_position.x")->GetValue(), corner.x + 10);
    EXPECT_EQ(FindConstParam("w.mouse_screen_position.y")->GetValue(), corner.y + 25);

    Testing::CExposureCountingCommand xMoves;
    Testing::CExposureCountingCommand yMoves;
    FindConstParam("w.mouse_position.x")->GetValueChangedEvent().AddListener(xMoves);
    FindConstParam("w.mouse_screen_position.y")->GetValueChangedEvent().AddListener(yMoves);
    // Only x moves, from 10 to 20 pixels. Each coordinate compares with its own last value, so x
    // tells its listeners once and the unchanged y stays silent.
    harness.MoveTo({kBoxAt.x + 20, kBoxAt.y + 25});
    EXPECT_EQ(xMoves.runs, 1);
    EXPECT_EQ(yMoves.runs, 0) << "a horizontal move";
    FindConstParam("w.mouse_position.x")->GetValueChangedEvent().RemoveListener(xMoves);
    FindConstParam("w.mouse_screen_position.y")->GetValueChangedEvent().RemoveListener(yMoves);
}

TEST_F(WidgetExposureTest, AtScaleTwoAPixelPointReadsHalf)
{
    // The box is taken out, enlarged and put back at the window's origin, so that window and box
    // coordinates are the same and the numbers below can be read straight from the move: (100, 50)
    // gives (50, 25).
    harness.RemoveWidget(box);
    box.SetSize({150, 80});
    harness.AddWidget(box, {0, 0}, false);
    Refer({"w.mouse_position.x", "w.mouse_position.y", "w.mouse_screen_position.x"});
    ASSERT_TRUE(Expose({{"id", "w"}}, 2.0));
    harness.MoveTo({100, 50});
    EXPECT_EQ(FindConstParam("w.mouse_position.x")->GetValue(), 50.0);
    EXPECT_EQ(FindConstParam("w.mouse_position.y")->GetValue(), 25.0);
    Core::C2DPoint left{0, 0};
    ASSERT_TRUE(GUI::ClientToScreenOf(harness.GetAdapter(), left));
    EXPECT_EQ(FindConstParam("w.mouse_screen_position.x")->GetValue(), left.x + 100);
}

// A skin model that counts the objects handed to it to own.
class CCountingSkinModel final : public CSkinModel
{
public:
    using CSkinModel::CSkinModel;
    // Counts only adapters that hold the mouse position listener; other owned objects pass
    // uncounted. The call goes on to the base in either case, so ownership works as in the plain
    // model.
    bool AddOwnedObject(Core::IDestroy* object) override
    {
        if (dynamic_cast<CoreUtilities::TDestroyAdapter<CWidgetMousePositionWrapper>*>(object) !=
            nullptr)
            ++ownedCount;
        return CSkinModel::AddOwnedObject(object);
    }
    int ownedCount = 0;
};

// The four positions share one listener, made on the first referenced one; the other groups
// make theirs only when referenced.
TEST_F(WidgetExposureTest, ThePositionsShareOneListener)
{
    // The factory works on the model, so it is dropped before the model is replaced and then built
    // again on the new one.
    factory.reset();
    auto counting = std::make_unique<CCountingSkinModel>(&timers, &invoker, nullptr, &log);
    // The reference is taken before the pointer is moved into the fixture, after which the local
    // pointer is null; the object itself stays where it is.
    CCountingSkinModel& countingModel = *counting;
    model = std::move(counting);
    factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
    // Three of the four positions are referred to, and the missing one is the first, so the
    // listener cannot depend on the x position being there.
    Refer({"w.mouse_position.y", "w.mouse_screen_position.x", "w.mouse_screen_position.y"});
    ASSERT_TRUE(Expose({{"id", "w"}}));
    EXPECT_EQ(countingModel.ownedCount, 1);
    auto* const screenX = FindConstParam("w.mouse_screen_position.x");
    auto* const y = FindConstParam("w.mouse_position.y");
    Testing::CExposureValueRecorder xs(*screenX);
    Testing::CExposureValueRecorder ys(*y);
    harness.MoveTo({kBoxAt.x + 1, kBoxAt.y + 2});
    // The screen value depends on where the window lies, so just the number of changes is checked;
    // y is relative to the box and must be exactly 2.
    EXPECT_EQ(xs.values.size(), 1u);
    EXPECT_EQ(ys.values, std::vector<double>{2.0});
}

TEST_F(WidgetExposureTest, WheelStepsAndDoubleClicksFireTheirEvents)
{
    Refer({"w.mouse_wheel_up", "w.mouse_wheel_down", "w.mouse_double_clicked"});
    ASSERT_TRUE(Expose({{"id", "w"}}));
    auto& up = Count("w.mouse_wheel_up");
    auto& down = Count("w.mouse_wheel_down");
    auto& doubleClicks = Count("w.mouse_double_clicked");
    // The click leaves the pointer over the box and gives it the focus before the wheel turns. It
    // is a single click and does not add to the double clicks counted below.
    FocusBox();
    harness.Wheel(1);
    EXPECT_EQ(up.runs, 1);
    EXPECT_EQ(down.runs, 0);
    harness.Wheel(-3);
    // One message of three steps downwards fires the event three times, once for each step.
    EXPECT_EQ(down.runs, 3);
    harness.DoubleClick(kBoxMiddle);
    EXPECT_EQ(doubleClicks.runs, 1);
}

// ---- drag and drop ----

TEST_F(WidgetExposureTest, DragAndDropStateFollowsARealDrag)
{
    WidgetExposureTestDetail::CExposedDragProvider provider;
    WidgetExposureTestDetail::CExposedDropReceiver receiver;
    GUI::CDragDropSourceBase source;
    source.AddDataProvider(&provider);
    CInputBoxWidget targetBox{{40, 40}};
    harness.AddWidget(targetBox, kTargetAt, false);
    GUI::CDragDropTargetBase target;
    // The receiver allows both copying and moving, so the move expected below is a choice between
    // two operations and not the only one possible.
    target.AddDataReceiver(&receiver, GUI::kDragDropCopy | GUI::kDragDropMove);
    box.AddDragSource(&source);
    targetBox.AddDropTarget(&target);

    Refer({"w.dragging", "w.drag_operation", "w.drag_enabled", "t.dropping", "t.drop_operation",
           "t.dropped", "t.drop_enabled"});
    // The source belongs to the first box and the target to the second, so each exposure gets one
    // end of the drag and null for the other.
    ASSERT_TRUE(Expose({{"id", "w"}}, 1.0, &source));
    attributes = Attributes({{"id", "t"}, {"drop_enabled", "false"}});
    ASSERT_TRUE(ExposeCommonWidgetValues(*factory, targetBox, attributes, 1.0, nullptr, &target));
    EXPECT_NE(FindParam("w.drag_enabled"), nullptr);
    ASSERT_NE(FindParam("t.drop_enabled"), nullptr);
    EXPECT_FALSE(target.IsEnabled()) << "drop_enabled applies";
    // The target was exposed as disabled; it has to be enabled again through its parameter, or the
    // drag below would have nowhere to drop.
    FindParam("t.drop_enabled")->SetValue(1.0);
    EXPECT_TRUE(target.IsEnabled());

    {
        // The recorders live in this inner block, so they are gone before the model that owns the
        // recorded values is reset below.
        Testing::CExposureValueRecorder dragging(*FindConstParam("w.dragging"));
        Testing::CExposureValueRecorder dragOperation(*FindConstParam("w.drag_operation"));
        Testing::CExposureValueRecorder dropping(*FindConstParam("t.dropping"));
        Testing::CExposureValueRecorder dropOperation(*FindConstParam("t.drop_operation"));
        auto& dropped = Count("t.dropped");

        harness.MoveTo(kBoxMiddle);
        Platform::Headless::MouseButton(EMouseButton::Left, true);
        harness.Pump();
        // The middle of the target, (120, 40) in the window, is converted to the screen, because
        // the desktop's mouse calls take screen positions.
        Platform::CPoint over{kTargetAt.x + 20, kTargetAt.y + 20};
        (void)Platform::ClientToScreen(harness.GetAdapter().GetNativeHandle(), over);
        // The moves and the release are injected without a pump in between, so the test does not
        // rely on getting control back while the drag is running. The first point, 10 pixels to
        // the left, is already over the target.
        Platform::Headless::MouseMove(over.x - 10, over.y);
        Platform::Headless::MouseMove(over.x, over.y);
        Platform::Headless::MouseButton(EMouseButton::Left, false);
        harness.Pump();

        ASSERT_EQ(receiver.received, 1);
        EXPECT_EQ(dragging.values, (std::vector<double>{1.0, 0.0}));
        // The operation shown during the drag, the final one, then 0.
        ASSERT_GE(dragOperation.values.size(), 2u);
        // How often the operation is updated during the drag is left open, so only the end of the
        // list is checked: the last value before the reset must be the move.
        EXPECT_EQ(dragOperation.values[dragOperation.values.size() - 2],
                  static_cast<double>(GUI::kDragDropMove));
        EXPECT_EQ(dragOperation.values.back(), 0.0);
        EXPECT_EQ(dropping.values, (std::vector<double>{1.0, 0.0}));
        ASSERT_FALSE(dropOperation.values.empty());
        EXPECT_EQ(dropOperation.values.front(), static_cast<double>(GUI::kDragDropMove));
        EXPECT_EQ(dropped.runs, 1);
        EXPECT_EQ(FindConstParam("w.dragging")->GetValue(), 0.0);
        EXPECT_EQ(FindConstParam("t.dropping")->GetValue(), 0.0);
        EXPECT_EQ(FindConstParam("t.drop_operation")->GetValue(), 0.0);
    }

    // The exposed values refer to the source, the target and the second box, all locals of this
    // test. Factory and model therefore go first, then the drag ends are detached, and last the
    // box leaves the harness.
    factory.reset();
    model.reset();
    box.RemoveDragSource(&source);
    targetBox.RemoveDropTarget(&target);
    harness.RemoveWidget(targetBox);
}

// ---- pushed state ----

TEST_F(WidgetExposureTest, AKnobReadsPushedWhileHeld)
{
    Corvex::Testing::CRecordingParam param{DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0, 0.5};
    DataModel::GUIWidgets::CGUIInvisibleParamKnob knob(&param.Get(), &harness.GetTimerProvider());
    knob.SetSize({40, 40});
    harness.AddWidget(knob, kTargetAt, false);
    Refer({"k.pushed"});
    attributes = Attributes({{"id", "k"}});
    // The pushed state is exposed by a call of its own and not with the common widget values,
    // since it needs the knob's pushable state.
    ASSERT_TRUE(ExposePushedState(*factory, knob.GetPushableState(), attributes));
    ISkinModel::ConstParam* const pushed = FindConstParam("k.pushed");
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->GetInfo().GetDefault(), 0.0);
    EXPECT_STREQ(pushed->GetInfo().GetName(), "Pushed");
    EXPECT_EQ(TextOf(pushed->GetInfo(), 1.0), "down");
    {
        Testing::CExposureValueRecorder changes(*pushed);
        harness.MoveTo({kTargetAt.x + 20, kTargetAt.y + 20});
        // Hovering alone does not push the knob, so the 1 recorded next comes from the button.
        EXPECT_EQ(pushed->GetValue(), 0.0);
        harness.Press();
        EXPECT_EQ(pushed->GetValue(), 1.0);
        harness.Release();
        EXPECT_EQ(pushed->GetValue(), 0.0);
        EXPECT_EQ(changes.values, (std::vector<double>{1.0, 0.0}));
    }
    // The knob is a local, so the values that follow its state must go before it does.
    factory.reset();
    model.reset();
    harness.RemoveWidget(knob);
}

// ---- groups ----

TEST_F(WidgetExposureTest, AFailureFinishesItsGroupAndStopsTheLaterOnes)
{
    GUI::CDragDropSourceBase source;
    GUI::CDragDropTargetBase target;
    Refer({"w.dragging", "w.drag_operation", "w.dropping", "w.mouse_over", "w.mouse_down"});
    // The id is taken in advance, so the first registration of the drag group fails. The call
    // returns false in the end, yet the rest of the drag and drop groups is made before the mouse
    // groups are skipped.
    ASSERT_TRUE(
        model->AddParam("w.dragging", new DataModel::Objects::CCaptureParam(), nullptr, true));
    EXPECT_FALSE(Expose({{"id", "w"}}, 1.0, &source, &target));
    EXPECT_NE(FindConstParam("w.drag_operation"), nullptr) << "the drag group is finished";
    EXPECT_NE(FindConstParam("w.dropping"), nullptr) << "the drop group follows it all the same";
    EXPECT_EQ(FindConstParam("w.mouse_over"), nullptr);
    EXPECT_EQ(FindConstParam("w.mouse_down"), nullptr);
    // The source and the target are locals and would be gone by the time TearDown runs, so the
    // values that use them are dropped here.
    factory.reset();
    model.reset();
}

// ---- focus and opacity ----

TEST_F(WidgetExposureTest, OpacityTextsReadAsTheBuilderAppliesThem)
{
    struct CCase
    {
        const char* text;
        bool isRead;
        double opacity;
    };
    // Percentages are divided by 100 and the result is held between 0 and 1, so "150%" gives 1 and
    // "-1" gives 0. A text that is no number, such as "x", still counts as read and gives 1. An
    // empty text is not read.
    for (const CCase& c :
         {CCase{"50%", true, 0.5}, CCase{"150%", true, 1.0}, CCase{"-1", true, 0.0},
          CCase{"x", true, 1.0}, CCase{"0.25", true, 0.25}, CCase{"true", true, 1.0},
          CCase{"false", true, 0.0}, CCase{"", false, 7.0}})
    {
        // 7 lies outside the range of an opacity, so finding it afterwards proves that the output
        // was left alone.
        double opacity = 7.0;
        EXPECT_EQ(ReadOpacityText(c.text, opacity), c.isRead) << c.text;
        EXPECT_DOUBLE_EQ(opacity, c.opacity) << c.text;
    }
}

TEST_F(WidgetExposureTest, OpacityDefaultsToTheWidgetsAndClampsWrites)
{
    double opacity = 1.0;
    ASSERT_TRUE(ReadOpacityText("50%", opacity));
    // The opacity is set on the widget before the exposure, which takes the parameter's default
    // from the widget: "50%" becomes 0.5.
    box.SetOpacity(static_cast<float>(opacity));
    Refer({"knob.opacity"});
    attributes = Attributes({{"id", "knob"}, {"opacity.comment", "see through"}});
    ASSERT_TRUE(ExposeCommonWidgetValues(*factory, box, attributes, 1.0, nullptr, nullptr));
    Param* const value = FindParam("knob.opacity");
    ASSERT_NE(value, nullptr);
    const auto& info = value->GetInfo();
    // No name is given among the attributes, so the id serves as the name.
    EXPECT_STREQ(info.GetName(), "knob.opacity");
    EXPECT_STREQ(info.GetComment(), "see through");
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 1.0);
    EXPECT_EQ(info.GetDefault(), 0.5);

    Testing::CExposureValueRecorder changes(*value);
    value->SetValue(1.5);
    EXPECT_EQ(box.GetOpacity(), 1.0f);
    EXPECT_EQ(changes.values, std::vector<double>{1.0});
    // 1.5 is clamped to 1 before it is compared with the present opacity, so this write and the
    // next both find nothing to change.
    value->SetValue(1.5);
    value->SetValue(1.0);
    EXPECT_EQ(changes.values.size(), 1u) << "an opacity it has already is silent";
}

TEST_F(WidgetExposureTest, FocusReadsOneShowsTwoDecimalsAndReportsChanges)
{
    Refer({"knob.focus", "knob.mouse_over"});
    ASSERT_TRUE(Expose({{"id", "knob"}}));
    Param* const focus = FindParam("knob.focus");
    ASSERT_NE(focus, nullptr);
    Testing::CExposureValueRecorder changes(*focus);
    FocusBox();
    EXPECT_EQ(focus->GetValue(), 1.0);
    // The text is the caller's.
    const std::unique_ptr<const char[]> text(focus->GetValueAsText());
    EXPECT_STREQ(text.get(), "1.00");
    // The click that gave the focus also left the pointer on the box.
    EXPECT_EQ(FindConstParam("knob.mouse_over")->GetValue(), 1.0);
    // The value works both ways: writing 0 takes the focus away from the box, and that loss is
    // recorded like one caused by input.
    focus->SetValue(0.0);
    EXPECT_FALSE(box.HasFocus());
    EXPECT_EQ(changes.values, (std::vector<double>{1.0, 0.0}));
}

TEST_F(WidgetExposureTest, AnElementWithoutIdExposesNothing)
{
    // ".focus" is what the id would be if an empty id were used as a prefix, so a value made by
    // mistake would show up in the list of objects.
    Refer({".focus", "w.focus"});
    ASSERT_TRUE(Expose({{"id", ""}}));
    ASSERT_TRUE(Expose({}));
    EXPECT_TRUE(ObjectIds().empty());
}

} // namespace Mirren::AppEngine
