// The attributes every widget of a skin understands, applied by the skin UI builder to real
// widgets of the headless desktop: visibility, opacity, mouse sensitivity, offscreen mode, redraw
// priority, cursors, blend modes, and the values a widget with an id shows its skin, driven by
// injected input.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/RecursiveWidgetGraphics.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Mirren/Graphics/GraphicResourcesManager.h"
#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/ResourcesManager.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/System/InvokerTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/SolidBoxLightWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace WidgetAttributesTestDetail
{

using Corvex::Testing::CLightWidgetHarness;
using Platform::Headless::EMouseButton;

// Points in the client area of the 200 x 100 harness window: the box's corner, a point the tests
// use as inside the box, and one outside it. The pointer and pixel tests both rely on the last
// two, so moving the box means moving them together.
constexpr Core::C2DPoint kAttributesBoxAt{20, 20};
constexpr Core::C2DPoint kAttributesBoxMiddle{40, 40};
constexpr Core::C2DPoint kAttributesOutside{150, 80};

// Builds a new set from the pairs, so assigning the result to the fixture's attributes drops
// whatever an earlier row or call left there.
Containers::CNamedAttributes
AttributesOf(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

using CAttributesBoxWidget = Corvex::Testing::CSolidBoxLightWidget;

// A windowed widget (never created) that writes down its offscreen modes and redraw priority.
class CRecordingAttributesAdapter final : public GUI::CLightWidgetAdapter
{
public:
    CRecordingAttributesAdapter() : CLightWidgetAdapter(new CAttributesBoxWidget(), 1) {}
    // Both overrides record the argument first and then forward it, so the adapter keeps its
    // normal behaviour while the test watches it.
    void SetBufferingMode(int mode) override
    {
        modes.push_back(mode);
        CLightWidgetAdapter::SetBufferingMode(mode);
    }
    void SetSynchronousUpdate(bool isSynchronous) override
    {
        priorities.push_back(isSynchronous);
        CLightWidgetAdapter::SetSynchronousUpdate(isSynchronous);
    }
    // The test compares just the last mode, so a widget may be given several in a row.
    std::vector<int> modes;
    // Compared as a whole list: an empty list means the handler left the redraw priority alone,
    // which differs from setting it to false.
    std::vector<bool> priorities;
};

// Cursor files by path: the paths asked for, and a cursor for the one known path.
class CAttributesCursorFiles final : public GUI::IResourcesManager
{
public:
    Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override { return graphics; }
    // The path is noted before it is checked, so failed lookups appear in asked too. The cursor
    // returned for the known path is system cursor 2, which lets a test recognise it by its
    // handle; nullptr stands for a file that can't be loaded.
    GUI::ICursor* GetCursor(const char* path) override
    {
        asked.emplace_back(path);
        return knownPath == path ? GUI::CreateSystemCursor(2) : nullptr;
    }
    void Purge(bool) override {}
    void Trim() override {}

    // Compared with the whole path as the handler asks for it, the skin folder included.
    std::string knownPath;
    std::vector<std::string> asked;

private:
    Graphics::CGraphicResourcesManager graphics;
};

using CAttributesConstString =
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

// Runs a function.
class CAttributesCall final : public Core::ICommand
{
public:
    // The function may capture locals of the test by reference, so the command has to be removed
    // from its event before those locals go.
    explicit CAttributesCall(std::function<void()> call) : call(std::move(call)) {}
    void Execute() override { call(); }

private:
    std::function<void()> call;
};

// Counts how often an event fires; a test reads runs directly and compares it before and after an
// input.
class CAttributesEventCounter final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

} // namespace WidgetAttributesTestDetail

using namespace WidgetAttributesTestDetail;

// Runs a real skin UI handler against a box in a shown window. One handler, one model and one box
// serve a whole test, so ids registered by an earlier call stay in the model, and loops over rows
// must either reset the box or use new ids.
class SkinUIWidgetAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test injects input into
        // a window that isn't shown.
        ASSERT_TRUE(harness.IsShown());
        harness.AddWidget(box, kAttributesBoxAt, false);
    }
    void TearDown() override
    {
        // The listeners come off first because the event pointers are plain pointers to objects
        // found in the model, and the resets below end the model's life.
        for (auto& [event, counter] : counters)
            event->RemoveListener(*counter);
        // The model's values and listeners go before the widget.
        handler.reset();
        // The handler was built with a plain pointer to the skin data, so it is reset before it.
        skinData.reset();
        harness.RemoveWidget(box);
    }

    [[nodiscard]] ISkinModel& Model() { return *skinData->GetSkinModel(); }
    void Refer(std::initializer_list<const char*> ids)
    {
        // Marks the ids as used by the skin. This has to happen before the attributes are applied:
        // a value such as k.mouse_over isn't registered if nothing has asked for it by then.
        for (const char* id : ids)
            Model().GetRequiredIds().Add(id);
    }
    [[nodiscard]] Runtime::IDynamicObject* Find(const char* id)
    {
        return Model().GetObjects().GetObject(id);
    }
    [[nodiscard]] DataModel::ConstParamObject* ConstParam(const char* id)
    {
        // The read-only view, which suits values the widget reports, such as mouse_over. Values a
        // skin may write, such as opacity and focus, are fetched with Param.
        return Runtime::QueryInterface<DataModel::ConstParamObject>(Find(id));
    }
    [[nodiscard]] DataModel::ParamObject* Param(const char* id)
    {
        return Runtime::QueryInterface<DataModel::ParamObject>(Find(id));
    }
    [[nodiscard]] CAttributesConstString* ConstString(const char* id)
    {
        return Runtime::QueryInterface<CAttributesConstString>(Find(id));
    }
    // Counts the firings of the event under id from now on.
    CAttributesEventCounter& Count(const char* id)
    {
        auto* const event = Runtime::QueryInterface<Core::IEventProvider>(Find(id));
        EXPECT_NE(event, nullptr) << id;
        // The counter sits behind a unique_ptr, so the returned reference and the registered
        // listener stay valid when a later call makes the vector grow. The wheel test holds three
        // such references at once.
        counters.emplace_back(event, std::make_unique<CAttributesEventCounter>());
        if (event != nullptr)
            event->AddListener(*counters.back().second);
        return *counters.back().second;
    }

    // As an element that reacts to the mouse.
    bool ApplyToBox(std::initializer_list<std::pair<const char*, const char*>> values,
                    bool isInteractive = true)
    {
        // Replaces the fixture's attributes. With isInteractive left at true the box takes the
        // mouse even without a mouse_sensitive attribute, which the pointer tests need.
        attributes = AttributesOf(values);
        return handler->ApplyLightWidgetAttributes(box, attributes, isInteractive);
    }

    // A character message to the focused window, as the window system makes it from a typed key.
    static void TypeCharacter(char character)
    {
        // The message goes to whichever window has the focus, so FocusBox has to come first.
        // Posting just queues it; the pump below delivers it, so its effects can be checked as
        // soon as this returns.
        Platform::PostMessage(Platform::GetFocus(), Platform::Msg::Char,
                              static_cast<Platform::WParam>(character), 1);
        CLightWidgetHarness::Pump();
    }
    void FocusBox()
    {
        // The focus is gained by a real click. A failed assertion in this helper leaves the helper
        // alone, and the calling test goes on.
        harness.Click(kAttributesBoxMiddle);
        ASSERT_TRUE(box.HasFocus());
    }

    CLightWidgetHarness harness{{200, 100}};
    CAttributesBoxWidget box;
    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker modelInvoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CAttributesCursorFiles cursorFiles;
    // Takes the addresses of the timers, the invoker and the log, which are therefore declared
    // above it and destroyed after it.
    std::unique_ptr<CGUISkinData> skinData =
        std::make_unique<CGUISkinData>(&timers, &modelInvoker, nullptr, nullptr, &log);
    // Declared after everything it is given a pointer to: the log, the parser, the skin data and
    // the cursor files.
    std::unique_ptr<CSkinUIElementsHandler> handler = std::make_unique<CSkinUIElementsHandler>(
        &log, &parser, skinData.get(), &cursorFiles, nullptr);
    Containers::CNamedAttributes attributes;
    // The events belong to the model, the counters to this list. TearDown uses each pair to undo
    // its registration.
    std::vector<std::pair<Core::IEventProvider*, std::unique_ptr<CAttributesEventCounter>>>
        counters;
};

// ---- attribute rules ----

TEST_F(SkinUIWidgetAttributesTest, VisibilityOpacityAndMouseSensitivityFollowTheirRules)
{
    struct CRow
    {
        // The order matters for opacity: the preparation below and the failure label look at the
        // first pair alone.
        std::vector<std::pair<const char*, const char*>> values;
        bool isInteractive;
        bool isVisible;
        float opacity;
        bool isMouseSensitive;
    };
    // "0" and "false" hide the widget, but "no" doesn't. Opacity takes a percentage or a fraction
    // and is limited to 0 to 1: "50%" gives 0.5, "150%" gives 1 and "-2" gives 0. Mouse
    // sensitivity follows isInteractive or the presence of drag_source_ids, unless mouse_sensitive
    // is given; then "true" turns it on and "yes" doesn't.
    const CRow rows[] = {
        {{}, false, true, 1.0f, false},
        {{{"visible", "0"}}, false, false, 1.0f, false},
        {{{"visible", "false"}}, false, false, 1.0f, false},
        {{{"visible", "no"}}, false, true, 1.0f, false},
        {{{"opacity", "50%"}}, false, true, 0.5f, false},
        {{{"opacity", "150%"}}, false, true, 1.0f, false},
        {{{"opacity", "-2"}}, false, true, 0.0f, false},
        {{{"opacity", "0.25"}}, false, true, 0.25f, false},
        {{{"opacity", ""}}, false, true, 0.75f, false},
        {{}, true, true, 1.0f, true},
        {{{"mouse_sensitive", "false"}}, true, true, 1.0f, false},
        {{{"mouse_sensitive", "true"}}, false, true, 1.0f, true},
        {{{"mouse_sensitive", "yes"}}, false, true, 1.0f, false},
        {{{"drag_source_ids", "p"}}, false, true, 1.0f, true},
        {{{"drag_source_ids", "p"}, {"mouse_sensitive", "0"}}, false, true, 1.0f, false},
    };
    for (const CRow& row : rows)
    {
        // The same box serves all rows, so the visibility a former row switched off is restored
        // first.
        box.SetVisible(true);
        // The row with an empty opacity starts at 0.75 and the others at 1. An empty text must
        // leave the opacity alone, and from a start of 1 that couldn't be told from a reset to
        // fully opaque.
        box.SetOpacity(row.values.empty() || std::string(row.values[0].first) != "opacity" ||
                               *row.values[0].second != 0
                           ? 1.0f
                           : 0.75f);
        // Starts from the opposite of what the row expects, so a handler that left the flag
        // untouched would fail in both directions.
        box.SetMouseSensitive(!row.isMouseSensitive);
        attributes.Clear();
        for (const auto& [name, value] : row.values)
            attributes.SetValue(name, value);
        EXPECT_TRUE(handler->ApplyLightWidgetAttributes(box, attributes, row.isInteractive));
        const std::string label =
            row.values.empty() ? std::string("(none)")
                               : std::string(row.values[0].first) + "=" + row.values[0].second;
        EXPECT_EQ(box.IsVisible(), row.isVisible) << label;
        EXPECT_FLOAT_EQ(box.GetOpacity(), row.opacity) << label;
        EXPECT_EQ(box.IsMouseSensitive(), row.isMouseSensitive)
            << label << " interactive " << row.isInteractive;
    }
}

TEST_F(SkinUIWidgetAttributesTest, OffscreenModeAndRedrawPriorityOfAWindowedWidget)
{
    struct CRow
    {
        std::vector<std::pair<const char*, const char*>> values;
        int32_t refreshPriority;
        int mode;
        std::vector<bool> priorities;
    };
    // Without attributes the mode is 2; "card" gives 1 and "none" gives 0. Names are
    // case-sensitive, so "Card" falls back to 2. A buffered value other than "true" forces 0, even
    // over "card" or anti_flicker, while "true" keeps the mode of "card". Refresh priority 2 makes
    // redraws synchronous by itself, but redraw_priority, when given, decides: "normal" gives
    // false at priority 2 and "high" gives true at priority 0.
    const CRow rows[] = {
        {{}, 1, 2, {}},
        {{{"offscreen_type", "card"}}, 1, 1, {}},
        {{{"offscreen_type", "none"}}, 1, 0, {}},
        {{{"offscreen_type", "Card"}}, 1, 2, {}},
        {{{"offscreen_type", "card"}, {"buffered", "true"}}, 1, 1, {}},
        {{{"offscreen_type", "card"}, {"buffered", "false"}}, 1, 0, {}},
        {{{"anti_flicker", "0"}}, 1, 0, {}},
        {{{"anti_flicker", "1"}}, 1, 2, {}},
        {{{"anti_flicker", "true"}, {"buffered", "no"}}, 1, 0, {}},
        {{}, 2, 2, {true}},
        {{{"redraw_priority", "normal"}}, 2, 2, {false}},
        {{{"redraw_priority", "high"}}, 0, 2, {true}},
        {{}, 0, 2, {}},
    };
    for (const CRow& row : rows)
    {
        // A new adapter per row, so the recorded lists hold the calls of this row alone.
        CRecordingAttributesAdapter widget;
        skinData->SetRefreshPriority(row.refreshPriority);
        attributes.Clear();
        for (const auto& [name, value] : row.values)
            attributes.SetValue(name, value);
        EXPECT_TRUE(handler->ApplyWidgetAttributes(widget, attributes, false));
        const std::string label =
            row.values.empty() ? "(none)"
                               : std::string(row.values[0].first) + "=" + row.values[0].second;
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(widget.modes.empty()) << label;
        EXPECT_EQ(widget.modes.back(), row.mode) << label;
        EXPECT_EQ(widget.priorities, row.priorities)
            << label << " refresh priority " << row.refreshPriority;
    }
    skinData->SetRefreshPriority(1);
}

TEST_F(SkinUIWidgetAttributesTest, BufferingAndBlendModeOfALightWidget)
{
    // A light widget is either buffered or not. buffered decides when it is given, so "false" wins
    // over an anti_flicker of "true"; otherwise anti_flicker decides, where "1" counts as on and
    // "yes" doesn't.
    const std::pair<std::vector<std::pair<const char*, const char*>>, bool> buffering[] = {
        {{}, false},
        {{{"buffered", "true"}}, true},
        {{{"buffered", "false"}, {"anti_flicker", "true"}}, false},
        {{{"anti_flicker", "1"}}, true},
        {{{"anti_flicker", "yes"}}, false},
    };
    for (const auto& [values, isBuffered] : buffering)
    {
        CAttributesBoxWidget widget;
        attributes.Clear();
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value);
        EXPECT_TRUE(handler->ApplyLightWidgetAttributes(widget, attributes, false));
        EXPECT_EQ(widget.IsBuffered(), isBuffered) << values.size();
        // Without a blend_mode the widget gets 2, the number of src_over in the name table of the
        // next test; multiply below is 14 there.
        EXPECT_EQ(widget.GetBlendMode(), 2);
    }
    CAttributesBoxWidget blended;
    attributes = AttributesOf({{"blend_mode", "multiply"}});
    EXPECT_TRUE(handler->ApplyLightWidgetAttributes(blended, attributes, false));
    EXPECT_EQ(blended.GetBlendMode(), 14);
}

TEST_F(SkinUIWidgetAttributesTest, BlendModeNamesGiveTheirOperators)
{
    // The index of a name is its operator number, in the order of cairo's cairo_operator_t. Number
    // 13, cairo's saturate, has no skin name, so its place is held by nullptr to keep multiply at
    // 14 and the names after it in step.
    const char* const names[] = {
        "clear",     "src",         "src_over",   "src_in",     "src_out",    "src_atop",
        "dst",       "dst_over",    "dst_in",     "dst_out",    "dst_atop",   "xor",
        "plus",      nullptr,       "multiply",   "screen",     "overlay",    "darken",
        "lighten",   "color_dodge", "color_burn", "hard_light", "soft_light", "difference",
        "exclusion", "hue",         "saturation", "color",      "value",
    };
    // The bound is the length of the table and has to grow with it.
    for (int operatorNumber = 0; operatorNumber < 29; ++operatorNumber)
    {
        if (names[operatorNumber] != nullptr)
        {
            EXPECT_EQ(CSkinUIElementsHandler::GetBlendMode(names[operatorNumber]), operatorNumber)
                << names[operatorNumber];
        }
    }
    // Names are matched exactly: another case, a space before or after, an empty text, and cairo's
    // own "saturate" give the default 2, as does a null name.
    for (const char* other : {"Multiply", "saturate", "", " multiply", "overlay "})
        EXPECT_EQ(CSkinUIElementsHandler::GetBlendMode(other), 2) << other;
    EXPECT_EQ(CSkinUIElementsHandler::GetBlendMode(nullptr), 2);
}

TEST_F(SkinUIWidgetAttributesTest, CursorsBySystemNameOrFileFromTheSkinFolder)
{
    parser.SetBaseDirectory("/skins/dark");
    // The skin folder, a slash and the attribute's text make the path, so the cursor
    // "cursors/arrow.cur" is asked for as this one.
    cursorFiles.knownPath = "/skins/dark/cursors/arrow.cur";
    // Reference cursors made directly. The handler creates its own objects, so the handles are
    // compared and not the pointers. The cross is what the cursor files hand out for the known
    // path.
    const std::unique_ptr<GUI::ICursor> hand(GUI::CreateSystemCursor(1));
    const std::unique_ptr<GUI::ICursor> cross(GUI::CreateSystemCursor(2));
    struct CRow
    {
        const char* cursor;
        Platform::CursorHandle handle;
        const char* warning;
    };
    // System names are case-sensitive, so "Hand" is unknown. Both failures end in the default
    // cursor with one warning, whereas an empty text gives the default silently.
    const CRow rows[] = {
        {"system::hand", hand->GetHandle(), nullptr},
        {"system::Hand", Platform::CursorHandle{},
         "'Hand': unknown system cursor. Using default cursor instead."},
        {"cursors/arrow.cur", cross->GetHandle(), nullptr},
        {"cursors/missing.cur", Platform::CursorHandle{},
         "'/skins/dark/cursors/missing.cur': could not load cursor. Using default cursor "
         "instead."},
        {"", Platform::CursorHandle{}, nullptr},
    };
    for (const CRow& row : rows)
    {
        log.Clear();
        attributes = AttributesOf({{"cursor", row.cursor}});
        // The test owns the result. It may be null, and the comparison below treats null and a
        // cursor with an empty handle alike, as both mean the default cursor.
        const std::unique_ptr<GUI::ICursor> cursor(handler->CreateCursor(attributes));
        EXPECT_EQ(cursor != nullptr ? cursor->GetHandle() : Platform::CursorHandle{}, row.handle)
            << row.cursor;
        if (row.warning != nullptr)
        {
            // Fatal, because the first entry is read next.
            ASSERT_EQ(log.GetTotalCount(), 1u) << row.cursor;
            EXPECT_STREQ(log.GetEntries()[0].message.c_str(), row.warning);
            EXPECT_EQ(log.GetEntries()[0].type, Core::kMessageTypeWarning);
        }
        else
            EXPECT_EQ(log.GetTotalCount(), 0u) << row.cursor;
    }
    // Neither the system names nor the empty text reach the file lookup, and a missing file is
    // asked for once.
    EXPECT_EQ(cursorFiles.asked, (std::vector<std::string>{"/skins/dark/cursors/arrow.cur",
                                                           "/skins/dark/cursors/missing.cur"}));

    attributes = AttributesOf({{"cursor", "system::hand"}});
    EXPECT_TRUE(handler->ApplyLightWidgetAttributes(box, attributes, false));
    ASSERT_NE(box.GetCursor(), nullptr);
    EXPECT_EQ(box.GetCursor()->GetHandle(), hand->GetHandle());
}

// ---- the values of a widget with an id ----

TEST_F(SkinUIWidgetAttributesTest, MouseOverExistsOnlyWhenReferredToAndFollowsThePointer)
{
    // Nothing has referred to k.mouse_over yet, so applying the attributes succeeds without
    // creating the value.
    ASSERT_TRUE(ApplyToBox({{"id", "k"}}));
    EXPECT_EQ(Find("k.mouse_over"), nullptr);

    CAttributesBoxWidget other;
    harness.AddWidget(other, {100, 20}, false);
    Refer({"m.mouse_over"});
    attributes = AttributesOf({{"id", "m"}});
    ASSERT_TRUE(handler->ApplyLightWidgetAttributes(other, attributes, true));
    DataModel::ConstParamObject* const over = ConstParam("m.mouse_over");
    ASSERT_NE(over, nullptr);
    EXPECT_STREQ(over->GetInfo().GetName(), "m.mouse_over");
    harness.MoveTo({120, 40});
    EXPECT_EQ(over->GetValue(), 1.0);
    harness.MoveTo(kAttributesOutside);
    EXPECT_EQ(over->GetValue(), 0.0);
    // The second widget is a local and goes before TearDown runs, so the handler and the model,
    // which have values tied to it, are ended here in the same order. TearDown's own resets then
    // do nothing.
    handler.reset();
    skinData.reset();
    harness.RemoveWidget(other);
}

TEST_F(SkinUIWidgetAttributesTest, DescriptionAttributesNameTheValues)
{
    Refer({"k.focus", "k.mouse_down"});
    // The attribute is the value's id without the widget's id, plus ".name": focus.name describes
    // k.focus. Without it the name is the full id, as the test above shows for m.mouse_over.
    ASSERT_TRUE(
        ApplyToBox({{"id", "k"}, {"focus.name", "Has Focus"}, {"mouse_down.name", "Down"}}));
    ASSERT_NE(Param("k.focus"), nullptr);
    EXPECT_STREQ(Param("k.focus")->GetInfo().GetName(), "Has Focus");
    EXPECT_STREQ(ConstParam("k.mouse_down")->GetInfo().GetName(), "Down");
}

TEST_F(SkinUIWidgetAttributesTest, AFailedRegistrationStopsTheLaterValuesAndKeepsTheAttributes)
{
    Refer({"k.mouse_over", "k.mouse_down", "k.focus"});
    // Occupies the id before the widget asks for it, so that registering the widget's own
    // k.mouse_over fails.
    ASSERT_TRUE(Model().AddEvent("k.mouse_over", new Core::CEventProvider(), nullptr, true));
    // The result reports the failed registration, yet the plain attributes still take effect:
    // "40%" gives 0.4 and the box is hidden. The values that would follow mouse_over aren't
    // created although they were referred to.
    EXPECT_FALSE(ApplyToBox({{"id", "k"}, {"opacity", "40%"}, {"visible", "0"}}));
    EXPECT_FLOAT_EQ(box.GetOpacity(), 0.4f);
    EXPECT_FALSE(box.IsVisible());
    EXPECT_EQ(Find("k.mouse_down"), nullptr);
    EXPECT_EQ(Find("k.focus"), nullptr);
}

TEST_F(SkinUIWidgetAttributesTest, MouseDownReadsTheButtonsHeld)
{
    Refer({"k.mouse_down"});
    ASSERT_TRUE(ApplyToBox({{"id", "k"}}));
    DataModel::ConstParamObject* const down = ConstParam("k.mouse_down");
    ASSERT_NE(down, nullptr);
    // The value is a sum of button weights, 1 for the left button and 4 for the middle one. The
    // maximum names the largest single weight, so both buttons together give 5, above the maximum.
    EXPECT_EQ(down->GetInfo().GetMax(), 4.0);
    harness.MoveTo(kAttributesBoxMiddle);
    harness.Press(EMouseButton::Left);
    EXPECT_EQ(down->GetValue(), 1.0);
    harness.Release(EMouseButton::Left);
    harness.Press(EMouseButton::Middle);
    harness.Press(EMouseButton::Left);
    EXPECT_EQ(down->GetValue(), 5.0) << "first and third, not clamped to 4";
    harness.Release(EMouseButton::Left);
    harness.Release(EMouseButton::Middle);

    harness.Press(EMouseButton::Right);
    // Gives up the mouse capture that a press would otherwise keep on the box. The move outside
    // then makes the box lose the pointer, and the value falls to 0 while the right button is
    // still held.
    ASSERT_NE(box.GetInputManager(), nullptr);
    (void)box.GetInputManager()->SetCapture(nullptr);
    harness.MoveTo(kAttributesOutside);
    EXPECT_EQ(down->GetValue(), 0.0) << "left without the capture";
    harness.Release(EMouseButton::Right);
}

TEST_F(SkinUIWidgetAttributesTest, PositionsAreDividedByTheScaleExceptOnTheScreen)
{
    Refer({"k.mouse_position.x", "k.mouse_screen_position.x"});
    // Set before the attributes are applied, so the values are created with this scale.
    handler->SetScaling(1.5);
    ASSERT_TRUE(ApplyToBox({{"id", "k"}}));
    harness.MoveTo({kAttributesBoxAt.x + 3, kAttributesBoxAt.y + 5});
    // The position checked is that of this second move: 15 pixels from the box's left edge,
    // divided by 1.5, give 10.
    harness.MoveTo({kAttributesBoxAt.x + 15, kAttributesBoxAt.y + 5});
    EXPECT_DOUBLE_EQ(ConstParam("k.mouse_position.x")->GetValue(), 10.0);
    // The corner starts in window coordinates and is converted to the screen in place. The 15
    // pixels are added undivided, because screen positions ignore the scale.
    Core::C2DPoint corner = box.GetPositionInWindow();
    ASSERT_TRUE(GUI::ClientToScreenOf(harness.GetAdapter(), corner));
    EXPECT_EQ(ConstParam("k.mouse_screen_position.x")->GetValue(), corner.x + 15);
}

TEST_F(SkinUIWidgetAttributesTest, WheelNotchesAndDoubleClicksFireTheirEvents)
{
    Refer({"k.mouse_wheel_up", "k.mouse_wheel_down", "k.mouse_double_clicked"});
    ASSERT_TRUE(ApplyToBox({{"id", "k"}}));
    auto& up = Count("k.mouse_wheel_up");
    auto& down = Count("k.mouse_wheel_down");
    auto& doubleClicked = Count("k.mouse_double_clicked");
    // The counters are already attached here, so the single click that brings the focus would show
    // up in the double-click count if it fired that event.
    FocusBox();
    harness.MoveTo(kAttributesBoxMiddle);
    // One call turns the wheel by three notches, and the event fires per notch: three runs down
    // and none up.
    harness.Wheel(-3);
    EXPECT_EQ(down.runs, 3);
    EXPECT_EQ(up.runs, 0);
    harness.DoubleClick(kAttributesBoxMiddle);
    EXPECT_EQ(doubleClicked.runs, 1);
}

TEST_F(SkinUIWidgetAttributesTest, WritingOpacityAndFocusTakesEffect)
{
    Refer({"k.opacity", "k.focus"});
    ASSERT_TRUE(ApplyToBox({{"id", "k"}, {"opacity", "0.5"}}));
    // The attribute's value also becomes the default of the parameter, so a reset would return to
    // 0.5.
    EXPECT_DOUBLE_EQ(Param("k.opacity")->GetInfo().GetDefault(), 0.5);
    Param("k.opacity")->SetValue(0.25);
    EXPECT_FLOAT_EQ(box.GetOpacity(), 0.25f);
    // Takes the focus away first, so that having it at the end can come from the write alone.
    harness.Click(kAttributesOutside);
    ASSERT_FALSE(box.HasFocus());
    Param("k.focus")->SetValue(1.0);
    EXPECT_TRUE(box.HasFocus());
}

// ---- keys ----

TEST_F(SkinUIWidgetAttributesTest, HandledKeysAcceptWholeNamesOnly)
{
    // A press with a character is sent as a typed character; with character 0 it is sent as the
    // virtual key.
    struct CKeyPress
    {
        unsigned virtualKey;
        char character;
    };
    const CKeyPress kEnter{Platform::Vk::Return, 0};
    const CKeyPress kEscape{Platform::Vk::Escape, 0};
    const CKeyPress kA{0, 'a'};
    const CKeyPress kB{0, 'b'};
    const CKeyPress kC{0, 'c'};
    const CKeyPress kPause{Platform::Vk::Pause, 0};
    const CKeyPress presses[] = {kEnter, kEscape, kA, kB, kC, kPause};
    struct CRow
    {
        const char* handledKeys;
        std::vector<double> acceptedKeys;
    };
    // The expected numbers are what the key value holds at each accepted press: 1 for Enter, 4 for
    // Escape, 38 for Pause and 0 for a typed character. "a;b" therefore gives two zeros, and c is
    // refused. "Ent" matches nothing, as a name must be complete, and the empty item after
    // "Enter;" is ignored.
    const CRow rows[] = {
        {"Enter;Esc", {1, 4}}, {"a;b", {0, 0}}, {"all", {1, 4, 0, 0, 0, 38}},
        {"Ent", {}},           {"Enter;", {1}},
    };
    // Each row gives the same widget another id and its own key values.
    int element = 0;
    for (const CRow& row : rows)
    {
        const std::string id = "k" + std::to_string(element++);
        const std::string event = id + ".key_pressed";
        const std::string keyValue = event + ".key";
        // The ids must be referred to before the attributes are applied, and each row needs new
        // ones because those of earlier rows stay in the model.
        Refer({event.c_str(), keyValue.c_str()});
        attributes = AttributesOf({{"id", id.c_str()}, {"handled_keys", row.handledKeys}});
        ASSERT_TRUE(handler->ApplyLightWidgetAttributes(box, attributes, true));
        DataModel::ConstParamObject* const key = ConstParam(keyValue.c_str());
        ASSERT_NE(key, nullptr);
        auto* const provider = Runtime::QueryInterface<Core::IEventProvider>(Find(event.c_str()));
        ASSERT_NE(provider, nullptr);
        std::vector<double> accepted;
        // Reads the key value while the event is being fired, so the list also shows that the
        // value is set before the listeners run.
        CAttributesCall record([&] { accepted.push_back(key->GetValue()); });
        provider->AddListener(record);
        FocusBox();
        for (const CKeyPress& press : presses)
        {
            if (press.character != 0)
                TypeCharacter(press.character);
            else
                harness.PressKey(press.virtualKey);
        }
        // The command and the list it writes to are locals of this iteration, while the event
        // lives on in the model.
        provider->RemoveListener(record);
        EXPECT_EQ(accepted, row.acceptedKeys) << row.handledKeys;
    }
}

TEST_F(SkinUIWidgetAttributesTest, KeyValuesChangeOncePerKeyAndEventsFirePerRepeat)
{
    Refer({"k.key_pressed", "k.key_pressed.characters", "k.key_pressed.key", "k.key_released",
           "k.key_released.characters"});
    ASSERT_TRUE(ApplyToBox({{"id", "k"}, {"handled_keys", "all"}}));
    DataModel::ConstParamObject* const key = ConstParam("k.key_pressed.key");
    CAttributesConstString* const characters = ConstString("k.key_pressed.characters");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(characters, nullptr);
    EXPECT_STREQ(characters->GetInfo().GetName(), "k.key_pressed.characters");
    ASSERT_NE(ConstString("k.key_released.characters"), nullptr);
    EXPECT_STREQ(ConstString("k.key_released.characters")->GetInfo().GetName(),
                 "k.key_released.characters");
    auto& pressed = Count("k.key_pressed");
    CAttributesEventCounter keyChanges;
    CAttributesEventCounter characterChanges;
    key->GetValueChangedEvent().AddListener(keyChanges);
    characters->GetValueChangedEvent().AddListener(characterChanges);
    FocusBox();

    // Three repeats of one key fire the event three times, but the key value goes to 22 once and
    // then stays, so its change event fires once. A function key has no character, so the text is
    // empty.
    harness.PressKey(Platform::Vk::F1 + 4, 3);
    EXPECT_EQ(pressed.runs, 3);
    EXPECT_EQ(keyChanges.runs, 1);
    EXPECT_EQ(key->GetValue(), 22.0);
    EXPECT_STREQ(characters->GetValue(), "");

    // A typed character sets the key value back from 22 to 0 and the text to "x".
    TypeCharacter('x');
    EXPECT_EQ(key->GetValue(), 0.0);
    EXPECT_STREQ(characters->GetValue(), "x");
    // Taken after the first x, so the second one is measured alone. It brings the presses to 3 + 1
    // + 1 = 5 and changes neither value.
    const int keyChangesBefore = keyChanges.runs;
    const int characterChangesBefore = characterChanges.runs;
    TypeCharacter('x');
    EXPECT_EQ(pressed.runs, 5);
    EXPECT_EQ(keyChanges.runs, keyChangesBefore);
    EXPECT_EQ(characterChanges.runs, characterChangesBefore);
    // These two counters are locals, unlike those from Count, so they have to be detached before
    // the test returns and the values outlive them.
    key->GetValueChangedEvent().RemoveListener(keyChanges);
    characters->GetValueChangedEvent().RemoveListener(characterChanges);
}

} // namespace Mirren::AppEngine

namespace Mirren::AppEngine
{

// The drag image of a windowed drag source: the widget's current content, children included.
TEST_F(SkinUIWidgetAttributesTest, AWindowedWidgetIsDrawnAsItsDragImage)
{
    GUI::CLightWidgetAdapter& windowed = harness.GetAdapter();
    attributes = AttributesOf({{"drag_source_ids", "p"}});
    // Switched off beforehand, and the widget is applied as not interactive, so the sensitivity
    // found afterwards comes from drag_source_ids.
    windowed.SetMouseSensitive(false);
    EXPECT_TRUE(handler->ApplyWidgetAttributes(windowed, attributes, false));
    EXPECT_TRUE(windowed.IsMouseSensitive()) << "a drag source takes the mouse";

    CRecursiveWidgetGraphics image(windowed);
    const Core::C2DSize size = image.GetSize();
    ASSERT_EQ(size.width, 200);
    ASSERT_EQ(size.height, 100);
    // The image spans 0 to 199 and 0 to 99: its last pixel is a hit, while x = 200 is already
    // outside.
    EXPECT_TRUE(image.HitTest({199, 99}));
    EXPECT_FALSE(image.HitTest({200, 10}));
    cairo_surface_t* const pixels =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* const context = cairo_create(pixels);
    {
        // The inner scope ends the draw surface before the cairo context it draws on is destroyed.
        Graphics::CairoDrawSurface surface(context);
        image.Draw(surface);
    }
    cairo_destroy(context);
    // cairo requires a flush before the pixels are read directly, as drawing may still be pending.
    cairo_surface_flush(pixels);
    // Rows are stride bytes apart, which may be more than four times the width. A pixel is one
    // 32-bit number in the machine's byte order with alpha on top, then red, green and blue, so
    // 0xFF5A5A5A gives 90 for each colour. The channels are premultiplied by alpha, which changes
    // nothing for opaque pixels.
    const auto pixelAt = [pixels](int x, int y)
    {
        const unsigned char* const row =
            cairo_image_surface_get_data(pixels) + y * cairo_image_surface_get_stride(pixels);
        const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
        return Core::CColor(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                            static_cast<uint8_t>(argb));
    };
    // The grey of the box shows that the child was drawn, and the background beside it that the
    // window's own content was drawn too.
    const Core::CColor inBox = pixelAt(kAttributesBoxMiddle.x, kAttributesBoxMiddle.y);
    const Core::CColor inBackground = pixelAt(kAttributesOutside.x, kAttributesOutside.y);
    EXPECT_EQ(inBox.red, 90);
    EXPECT_EQ(inBox.green, 90);
    EXPECT_EQ(inBox.blue, 90);
    EXPECT_EQ(inBackground.red, CLightWidgetHarness::kDefaultBackground.red);
    EXPECT_EQ(inBackground.blue, CLightWidgetHarness::kDefaultBackground.blue);
    // Reads the surface's pixels, so the surface is destroyed after it.
    EXPECT_TRUE(Corvex::Testing::MatchesReference(pixels, "gui/skin-ui-drag-image.png"));
    cairo_surface_destroy(pixels);
}

} // namespace Mirren::AppEngine
