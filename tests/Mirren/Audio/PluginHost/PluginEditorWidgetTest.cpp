/*
 * Tests the widget that shows a plug-in's own editor, or a generic one built from a skin file, in
 * a window inside the host's. Doubles for the editor, plug-in, notifier and timers record what the
 * widget does to them, and the editor double itself fails when openings and closings do not
 * alternate. The fixture's Bind makes a widget through its factory and binds it to a slot skin.
 * Changes then come in through the slot, the parameters or the host window's events, and show up
 * in the widget's size and the doubles' counters. The last two tests load whole skins, so the
 * layout around the widget takes part.
 */
#include "Mirren/Audio/PluginHost/PluginEditorWidget.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include "Mirren/AppEngine/CustomWidgetWrapper.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditor.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/System/TimerProvider.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/SkinWidgetPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;
using SlotTesting::MakeSlotValue;

// Where a child window stands in its parent's client area.
Platform::CRect PlaceInParent(Platform::WindowHandle child)
{
    Platform::CRect rect;
    EXPECT_TRUE(Platform::GetWindowRect(child, rect));
    // The window's rectangle is in screen coordinates. Only its corner is converted to the
    // parent's client area, and the size, which is the same in both, is added to it again.
    Platform::CPoint topLeft{rect.left, rect.top};
    EXPECT_TRUE(Platform::ScreenToClient(Platform::GetParent(child), topLeft));
    return {topLeft.x, topLeft.y, topLeft.x + rect.GetWidth(), topLeft.y + rect.GetHeight()};
}

// An editor that fails the test when it is opened while open or closed while closed.
class CEditorWidgetTestEditor final : public Plugin::IPluginEditor
{
public:
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    bool Open(Platform::WindowHandle parent) override
    {
        EXPECT_FALSE(isOpen) << "opened while open";
        isOpen = true;
        // Stays set after Close, so a test can still ask about the window in which the editor
        // stood.
        lastParent = parent;
        ++opens;
        return true;
    }
    void Close() override
    {
        EXPECT_TRUE(isOpen) << "closed while closed";
        isOpen = false;
        ++closes;
    }
    // When the editor resizes with its scale, listeners hear of the new size from inside this
    // call, so the widget has to cope with a size event while it is still setting the scale. A
    // scale of 0.5 gives 150 x 100.
    bool SetScale(double newScale) override
    {
        scale = newScale;
        if (resizesWithScale)
            Resize({static_cast<int32_t>(300 * newScale), static_cast<int32_t>(200 * newScale)});
        return true;
    }
    void Idle() override { ++idles; }
    // Reports a new size as a resizing editor does.
    void Resize(Core::C2DSize newSize)
    {
        // Set before the notification, so a listener that asks for the size gets the new one. An
        // unchanged size is reported as well, which lets a test see whether the widget passes it
        // on.
        size = newSize;
        sizeEvents.Notify();
    }

    Core::C2DSize size{300, 200};
    Core::CEventProvider sizeEvents;
    bool isOpen = false;
    Platform::WindowHandle lastParent = Platform::kNoWindow;
    int opens = 0;
    int closes = 0;
    int idles = 0;
    double scale = 0.0;
    // Reports the size of 300 x 200 at each new scale, as an editor that draws at it does.
    bool resizesWithScale = false;
};

class CEditorWidgetTestPlugin final : public Plugin::IAudioPlugin
{
public:
    explicit CEditorWidgetTestPlugin(bool hasEditor) : hasEditor(hasEditor) {}
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return nullptr; }
    [[nodiscard]] Plugin::IPluginEditor* GetEditor() override
    {
        // The editor double exists either way and is only withheld, which makes the plug-in look
        // like one without an editor of its own.
        return hasEditor ? &editor : nullptr;
    }
    CEditorWidgetTestEditor editor;

private:
    const bool hasEditor;
};

// Counts the requests for a new preferred size and ignores the rest.
class CEditorWidgetTestNotifier final : public AppEngine::IAppGuiNotifier
{
public:
    void InvalidateRect(int, int, int, int) override {}
    void UpdatePreferredSize() override { ++sizeUpdates; }
    int sizeUpdates = 0;
};

// Holds a single timer, and a second AddTimer would replace the first. Nothing fires by itself: a
// test executes the stored command to play one period.
class CEditorWidgetTestTimers final : public System::ITimerProvider
{
public:
    bool AddTimer(int periodMs, Core::ICommand* command) override
    {
        period = periodMs;
        timer = command;
        return true;
    }
    void RemoveTimer(Core::ICommand* command, bool destroy) override
    {
        EXPECT_EQ(command, timer);
        // The widget has to keep its command when it takes the timer away, and not have the
        // provider destroy it.
        EXPECT_FALSE(destroy);
        // Lets a test see that the timer is gone, and makes a second removal of the same command
        // fail the comparison above.
        timer = nullptr;
    }
    int period = 0;
    Core::ICommand* timer = nullptr;
};

// The skin's objects, the host widget under "mirrenUI.current_widget", the notifier and timers.
class CEditorWidgetTestConnector final : public AppEngine::IAppGuiConnect
{
public:
    CEditorWidgetTestConnector(CSlotSkin& skin, Runtime::IDynamicObject* hostObject,
                               AppEngine::IAppGuiNotifier& notifier,
                               System::ITimerProvider& timers)
        : skin(skin), hostObject(hostObject), notifier(notifier), timers(timers)
    {
    }
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        // Answered before the skin's own objects are asked. The host object may be null, and the
        // widget then has no window to open an editor in.
        if (std::string(id) == "mirrenUI.current_widget")
            return hostObject;
        return skin.model.GetObjects().GetObject(id);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &skin.invoker; }
    System::ITimerProvider* GetTimerProvider() override { return &timers; }
    AppEngine::IAppGuiNotifier* GetNotifier() override { return &notifier; }

private:
    CSlotSkin& skin;
    Runtime::IDynamicObject* const hostObject;
    AppEngine::IAppGuiNotifier& notifier;
    System::ITimerProvider& timers;
};

using EditorWidgetAttributes = std::vector<std::pair<std::string, std::string>>;

class PluginEditorWidgetTest : public ::testing::Test
{
protected:
    // Starts above one half, so a widget linked to this parameter shows its editor at once unless
    // a test lowers the value first.
    PluginEditorWidgetTest() { skin.AddParam("show", 1.0); }

    // A widget of the attributes ("plugin_property_id" "slot" unless given), bound to the skin.
    std::unique_ptr<CPluginEditorWidget> Bind(EditorWidgetAttributes attributes,
                                              bool* bound = nullptr, bool withHost = true)
    {
        Containers::CNamedAttributes named;
        named.SetValue("plugin_property_id", "slot");
        for (const auto& [name, value] : attributes)
            named.SetValue(name.c_str(), value.c_str());
        // The factory returns a raw pointer of a more general type. The cast relies on this
        // factory making CPluginEditorWidget and nothing else.
        std::unique_ptr<CPluginEditorWidget> widget(
            static_cast<CPluginEditorWidget*>(factory.CreateWidget(named)));
        // The connector is gone when this function returns, so the widget may keep what it got
        // through it but not the connector. The skin, notifier and timers belong to the fixture
        // and stay.
        CEditorWidgetTestConnector connector(skin, withHost ? skin.widgetObject.get() : nullptr,
                                             notifier, timers);
        (void)widget->SwapStoredPointer(&skin.log);
        // The log is attached for the bind only, so the messages read by a test are the bind's
        // own.
        const bool result = widget->Bind(&connector);
        (void)widget->SwapStoredPointer(nullptr);
        if (bound != nullptr)
            *bound = result;
        return widget;
    }
    // Puts a new plug-in in the slot.
    std::shared_ptr<CEditorWidgetTestPlugin> Load(bool hasEditor = true)
    {
        // The caller's shared pointer keeps the plug-in alive after it has left the slot, so its
        // editor's counters can still be read.
        auto plugin = std::make_shared<CEditorWidgetTestPlugin>(hasEditor);
        skin.SetSlot(*MakeSlotValue(plugin, "Test"));
        return plugin;
    }
    void SetShow(double value)
    {
        AppEngine::FindParamObject(connectorForLookups(), "show", nullptr, "object")
            ->SetValue(value);
    }
    void NotifyHost(Core::IEventProvider& events)
    {
        // Raises an event of the host by hand, although the host hands it out only as a provider.
        // The cast is to a reference, so it throws std::bad_cast if the event object cannot
        // notify.
        dynamic_cast<Core::INotify&>(events).Notify();
    }
    GUI::IWidget& Host() { return skin.harness.GetAdapter(); }

    CSlotSkin skin;
    CPluginEditorWidgetFactory factory;
    CEditorWidgetTestNotifier notifier;
    CEditorWidgetTestTimers timers;

private:
    CEditorWidgetTestConnector& connectorForLookups()
    {
        // Each call replaces the previous connector, so a reference from an earlier call must not
        // be kept.
        lookups = std::make_unique<CEditorWidgetTestConnector>(skin, nullptr, notifier, timers);
        return *lookups;
    }
    std::unique_ptr<CEditorWidgetTestConnector> lookups;
};

// The comparison is with the exact text, so "1" is false here, while the preset action's sync_path
// takes "1" as true.
TEST_F(PluginEditorWidgetTest, TheFlagsAreTrueOnlyForTheExactTextTrue)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"true", true}, {"1", false}, {"yes", false}, {"TRUE", false}, {"", false}};
    for (const auto& [text, expected] : cases)
    {
        const auto widget = Bind({{"keep_open", text}, {"use_generic_editor", text}});
        EXPECT_EQ(widget->IsKeepOpen(), expected) << text;
        EXPECT_EQ(widget->IsUsingGenericEditor(), expected) << text;
    }
}

// The plug-in's own editor wins unless the element both names a skin and asks for the generic
// editor. Without an own editor a named skin is enough, even with use_generic_editor at "false".
// Asking for the generic editor without naming a skin changes nothing.
TEST_F(PluginEditorWidgetTest, TheEditorIsTheOwnOneTheGenericOneOrNone)
{
    enum class Expected { Own, Generic, None };
    struct SCase
    {
        bool hasEditor;
        const char* skinPath;
        const char* useGeneric;
        Expected expected;
    };
    const std::vector<SCase> cases = {
        {true, "", "false", Expected::Own},
        {true, "generic.xml", "false", Expected::Own},
        {true, "generic.xml", "true", Expected::Generic},
        {true, "", "true", Expected::Own},
        {false, "generic.xml", "false", Expected::Generic},
        {false, "", "false", Expected::None},
        {false, "", "true", Expected::None},
    };
    for (const SCase& test : cases)
    {
        // Without a host window nothing opens: only the choice is looked at.
        const auto plugin = Load(test.hasEditor);
        const auto widget = Bind({{"generic_editor_skin_path", test.skinPath},
                                  {"use_generic_editor", test.useGeneric}},
                                 nullptr, false);
        Plugin::IPluginEditor* const editor = widget->GetEditor();
        const std::string label = std::string(test.skinPath) + " " + test.useGeneric +
            (test.hasEditor ? " own" : " none");
        switch (test.expected)
        {
        case Expected::Own:
            EXPECT_EQ(editor, &plugin->editor) << label;
            break;
        case Expected::Generic:
            ASSERT_NE(widget->GetGenericEditor(), nullptr) << label;
            EXPECT_EQ(editor, &widget->GetGenericEditor()->GetEditor()) << label;
            // The generic editor has to work on the plug-in in the slot, not merely exist.
            EXPECT_EQ(widget->GetGenericEditor()->GetPlugin(), plugin.get()) << label;
            break;
        case Expected::None:
            EXPECT_EQ(editor, nullptr) << label;
            break;
        }
    }
}

// The generic editor opens with the skin file the element names, built in the host's window:
// no skin error is shown and no other skin file is asked for.
TEST_F(PluginEditorWidgetTest, TheGenericEditorOpensWithTheElementsSkin)
{
    // The process id in the name keeps two test runs at the same time from sharing the file.
    const std::string skinPath =
        (std::filesystem::temp_directory_path() /
         ("corvex-generic-editor-" + std::to_string(::getpid()) + ".xml"))
            .string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the widget reads it.
    std::ofstream(skinPath) << "<SKIN width='120' height='80'/>";
    const auto plugin = Load(false);
    const auto widget = Bind({{"generic_editor_skin_path", skinPath}});
    ASSERT_NE(widget->GetGenericEditor(), nullptr);
    EXPECT_TRUE(widget->GetGenericEditor()->GetGUISkinWidget().IsLoaded(skinPath.c_str(), 1.0));
    EXPECT_NE(widget->GetGenericEditor()->GetNativeHandle(), Platform::kNoWindow);
    EXPECT_TRUE(skin.boxes.empty()) << skin.boxes.size() << " message boxes";
    // The size written in the skin file comes through the generic editor to the widget.
    EXPECT_EQ(widget->GetWidth(), 120);
    EXPECT_EQ(widget->GetHeight(), 80);
    widget->Unbind();
    std::filesystem::remove(skinPath);
}

TEST_F(PluginEditorWidgetTest, AnEmptySlotHasNoEditorAndReportsNoSize)
{
    const auto widget = Bind({});
    EXPECT_EQ(widget->GetEditor(), nullptr);
    EXPECT_EQ(widget->GetWidth(), 0);
    EXPECT_EQ(widget->GetHeight(), 0);
    // The size is 0 x 0 from the start, so there is no change to report.
    EXPECT_EQ(notifier.sizeUpdates, 0);
}

TEST_F(PluginEditorWidgetTest, TheEditorOpensInTheHostWindowWithItsSizeAndIdleTime)
{
    const auto plugin = Load();
    const auto widget = Bind({});
    EXPECT_EQ(plugin->editor.opens, 1);
    // In a window of the widget's own inside the host's, at the host's corner (the notifier
    // tells no place).
    ASSERT_NE(plugin->editor.lastParent, Platform::kNoWindow);
    EXPECT_EQ(plugin->editor.lastParent, widget->GetEditorPlace());
    EXPECT_EQ(Platform::GetParent(plugin->editor.lastParent), Host().GetNativeHandle());
    EXPECT_EQ(PlaceInParent(plugin->editor.lastParent), (Platform::CRect{0, 0, 300, 200}));
    EXPECT_EQ(widget->GetWidth(), 300);
    EXPECT_EQ(widget->GetHeight(), 200);
    // Opening changes both the width and the height from 0 but is reported as one update.
    EXPECT_EQ(notifier.sizeUpdates, 1);
    EXPECT_EQ(widget->GetNativeRenderer(), widget.get());
    EXPECT_FALSE(widget->IsTranslucent());
    // The point lies far outside 300 x 200 and still hits: the widget does not test against its
    // size.
    EXPECT_TRUE(widget->HitTest(-5, 10000));

    ASSERT_NE(timers.timer, nullptr);
    EXPECT_EQ(timers.period, 50);
    // Plays one timer period, which has to give the editor exactly one idle call.
    timers.timer->Execute();
    EXPECT_EQ(plugin->editor.idles, 1);

    // Unbinding takes the timer away and closes the editor, without waiting for the widget's
    // destruction.
    widget->Unbind();
    EXPECT_EQ(timers.timer, nullptr);
    EXPECT_FALSE(plugin->editor.isOpen);
    EXPECT_EQ(plugin->editor.closes, 1);
}

// The limit is strict: 0.5 itself hides and 0.51 shows. Without keep_open, hiding also closes the
// editor.
TEST_F(PluginEditorWidgetTest, TheShowParameterShowsOnlyAboveOneHalf)
{
    const auto plugin = Load();
    // Set before the bind, so the widget starts hidden and must not open the editor even for a
    // moment.
    SetShow(0.5);
    const auto widget = Bind({{"show_plugin_param_id", "show"}});
    EXPECT_EQ(plugin->editor.opens, 0);
    EXPECT_EQ(widget->GetWidth(), 0);
    EXPECT_EQ(widget->GetHeight(), 0);

    SetShow(0.51);
    EXPECT_TRUE(plugin->editor.isOpen);
    EXPECT_EQ(widget->GetWidth(), 300);
    const int updatesWhenShown = notifier.sizeUpdates;

    SetShow(0.5);
    EXPECT_FALSE(plugin->editor.isOpen);
    EXPECT_EQ(widget->GetWidth(), 0);
    EXPECT_EQ(widget->GetHeight(), 0);
    // The size goes from 300 x 200 to 0 x 0, which is again a single report.
    EXPECT_EQ(notifier.sizeUpdates, updatesWhenShown + 1);
}

// Hiding takes the widget's size to 0 but leaves the editor alone. Showing it again has to use the
// same opening, so the count of openings stays at 1.
TEST_F(PluginEditorWidgetTest, KeepOpenLeavesAHiddenEditorOpen)
{
    const auto plugin = Load();
    const auto widget = Bind({{"show_plugin_param_id", "show"}, {"keep_open", "true"}});
    SetShow(0.0);
    EXPECT_TRUE(plugin->editor.isOpen);
    EXPECT_EQ(widget->GetWidth(), 0);
    SetShow(1.0);
    EXPECT_EQ(plugin->editor.opens, 1);
    EXPECT_EQ(widget->GetWidth(), 300);
}

TEST_F(PluginEditorWidgetTest, TheZoomScalesTheEditor)
{
    const auto plugin = Load();
    // Serves only to look up the zoom parameter, so it needs no host object.
    CEditorWidgetTestConnector lookups(skin, nullptr, notifier, timers);
    DataModel::ParamObject* const zoom =
        AppEngine::FindParamObject(lookups, "gui.zoom", nullptr, "object");
    ASSERT_NE(zoom, nullptr);
    // The zoom is a percentage, so 150 has to reach the editor as 1.5. Set before the bind, it
    // tests the scale given on opening, while the 200 below tests a change on an open editor.
    zoom->SetValue(150.0);
    const auto widget = Bind({});
    EXPECT_DOUBLE_EQ(plugin->editor.scale, 1.5);
    zoom->SetValue(200.0);
    EXPECT_DOUBLE_EQ(plugin->editor.scale, 2.0);
}

// The widget goes by the plug-in and not by the slot's value. A new value named "Again" with the
// same plug-in leaves the editor open, while another plug-in or an empty slot closes it.
TEST_F(PluginEditorWidgetTest, OnlyAnotherPluginClosesAndReopens)
{
    const auto first = Load();
    const auto widget = Bind({});
    // The same plug-in in another value of the slot.
    skin.SetSlot(*MakeSlotValue(first, "Again"));
    EXPECT_EQ(first->editor.opens, 1);
    EXPECT_EQ(first->editor.closes, 0);

    const auto second = Load();
    EXPECT_EQ(first->editor.closes, 1);
    EXPECT_FALSE(first->editor.isOpen);
    EXPECT_TRUE(second->editor.isOpen);

    skin.SetSlot(*MakeSlotValue(nullptr, ""));
    EXPECT_FALSE(second->editor.isOpen);
    EXPECT_EQ(widget->GetWidth(), 0);
}

TEST_F(PluginEditorWidgetTest, ANewEditorSizeIsReportedOnce)
{
    const auto plugin = Load();
    const auto widget = Bind({});
    // The opening has already been reported, so updates are counted from here.
    const int before = notifier.sizeUpdates;
    plugin->editor.Resize({420, 260});
    EXPECT_EQ(widget->GetWidth(), 420);
    EXPECT_EQ(widget->GetHeight(), 260);
    EXPECT_EQ(notifier.sizeUpdates, before + 1);
    // The editor double notifies again though nothing changed, so it is the widget that has to
    // compare the sizes and stay silent.
    plugin->editor.Resize({420, 260});
    EXPECT_EQ(notifier.sizeUpdates, before + 1);
}

TEST_F(PluginEditorWidgetTest, TheHostWindowsDestructionClosesTheEditor)
{
    const auto plugin = Load();
    const auto widget = Bind({});
    ASSERT_TRUE(plugin->editor.isOpen);
    // The editor stands in a window inside this one, so the widget must close it on the host
    // window's destruction and not wait for Unbind.
    skin.harness.GetWindow().Destroy();
    EXPECT_FALSE(plugin->editor.isOpen);
    EXPECT_EQ(plugin->editor.closes, 1);
    // The editor is closed already and Unbind must not close it again; the editor double would
    // fail on that too.
    widget->Unbind();
    EXPECT_EQ(plugin->editor.closes, 1);
}

// Every step of show values, owner changes, re-creations and plug-in changes: the editor double
// fails on a second opening or closing, and the widget's size follows what is shown.
TEST_F(PluginEditorWidgetTest, OpeningsAndClosingsAlternate)
{
    for (const char* keepOpen : {"false", "true"})
    {
        auto plugin = Load();
        // Keeps each plug-in of this pass alive after it leaves the slot, so the balance of
        // openings and closings can be checked for all of them at the end.
        std::vector<std::shared_ptr<CEditorWidgetTestPlugin>> used{plugin};
        // Set again for each pass, as the first one ends with the parameter at 0.75.
        SetShow(1.0);
        const auto widget = Bind({{"show_plugin_param_id", "show"}, {"keep_open", keepOpen}});
        double show = 1.0;
        // Steps 0 and 1 show at two different values, so a change from 0.75 to 0.9 while shown is
        // tried too. Step 2 hides, 3 and 4 raise the host's owner change and creation events, and
        // 5 loads another plug-in. The order repeats steps and mixes them while shown and while
        // hidden.
        const std::vector<int> steps = {0, 1, 0, 2, 3, 4, 1, 5, 0, 0, 3, 2, 1, 4, 5, 2, 5, 0};
        for (const int step : steps)
        {
            switch (step)
            {
            case 0: show = 0.75; SetShow(show); break;
            case 1: show = 0.9; SetShow(show); break;
            case 2: show = 0.2; SetShow(show); break;
            case 3: NotifyHost(Host().GetOwnerChangeEvents()); break;
            case 4: NotifyHost(Host().GetCreateEvents()); break;
            case 5:
                plugin = Load();
                used.push_back(plugin);
                break;
            }
            EXPECT_EQ(widget->GetWidth(), show > 0.5 ? 300 : 0) << keepOpen << " " << step;
            // With keep_open a hidden editor stays open only if it was opened before. Near the
            // end, step 2 hides and step 5 loads a new plug-in: its editor has no openings yet, so
            // it has to stay closed until the last step shows it.
            EXPECT_EQ(plugin->editor.isOpen, show > 0.5 || (plugin->editor.opens > 0 &&
                                                            std::string(keepOpen) == "true"))
                << keepOpen << " " << step;
        }
        widget->Unbind();
        for (const auto& each : used)
        {
            EXPECT_FALSE(each->editor.isOpen) << keepOpen;
            EXPECT_EQ(each->editor.opens, each->editor.closes) << keepOpen;
        }
    }
}

// An id that does not exist and one that names a parameter instead of a slot property both fail
// the bind, each with its own message.
TEST_F(PluginEditorWidgetTest, BindReportsAMissingOrMistypedSlotProperty)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"nothing", "nothing: Unknown identifier (object does not exist)."},
        {"show", "show: Unknown object identifier (wrong object type)."},
    };
    for (const auto& [id, message] : cases)
    {
        // Both passes share the skin's log, so it is emptied before each bind.
        skin.log.Clear();
        bool bound = true;
        const auto widget = Bind({{"plugin_property_id", id}}, &bound);
        EXPECT_FALSE(bound) << id;
        EXPECT_EQ(skin.Logged(), std::vector<std::string>{message}) << id;
        EXPECT_EQ(skin.log.GetCount(0), 1u) << id;
    }
    // Starts at false, so the true below has to come from the bind.
    bool bound = false;
    const auto widget = Bind({}, &bound);
    EXPECT_TRUE(bound);
}

// A skin that gives the editor widget no size, beside a text in a column: the editor's size is
// known only when it opens, after the skin is laid out, and the skin's layout makes room for it.
TEST(PluginEditorWidgetSkinTest, TheSkinsLayoutMakesRoomForTheOpenedEditor)
{
    Corvex::Testing::CSkinWidgetPictureFixture fixture(400, 300);
    CPluginEditorWidgetFactory factory;
    // Registered before the skin is loaded, because the skin's text already uses the element.
    ASSERT_TRUE(fixture.widget.GetUIFactory().GetHandler().AddCustomWidget(
        kPluginEditorWidgetElement, &factory, false));
    ASSERT_TRUE(fixture.LoadAndShow("<SKIN background_color='#FFFFFF'><PROPERTY id='slot'/>"
                                    "<COLUMN><TEXT value='' width='80' height='20'/>"
                                    "<PLUGIN_EDITOR_WIDGET plugin_property_id='slot'/>"
                                    "</COLUMN></SKIN>"));
    const auto& owned = fixture.widget.GetSkinData().GetOwnedLightWidgets();
    AppEngine::CCustomWidgetWrapper* wrapper = nullptr;
    // The editor element has no id in this skin, so its wrapper is found by type; the skin
    // contains just one custom widget.
    for (GUI::ILightWidget* widget : owned)
        if (auto* const found = dynamic_cast<AppEngine::CCustomWidgetWrapper*>(widget))
            wrapper = found;
    ASSERT_NE(wrapper, nullptr);
    GUI::ILightWidget* const content = wrapper->GetParent();
    ASSERT_NE(content, nullptr);
    // With an empty slot the element takes no room, and the column is as large as its text of 80 x
    // 20.
    EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(0, 0));
    EXPECT_EQ(content->GetSize(), Core::C2DSize(80, 20));

    // The editor reports 300 x 200 as it opens.
    auto plugin = std::make_shared<CEditorWidgetTestPlugin>(true);
    DataModel::CustomPropertyObject* const slot = DataModel::FindCustomPropertyObject(
        fixture.widget.GetSkinData().GetSkinModel()->GetObjects(), "slot", nullptr, "object");
    ASSERT_NE(slot, nullptr);
    slot->SetValue(*MakeSlotValue(plugin, "Test"));
    Platform::Headless::Pump();
    EXPECT_EQ(plugin->editor.opens, 1);
    EXPECT_EQ(Platform::GetParent(plugin->editor.lastParent), fixture.widget.GetNativeHandle());
    EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(300, 200));
    // Right below the text, which is 20 high.
    EXPECT_EQ(wrapper->GetPosition(), Core::C2DPoint(0, 20));
    // The column takes the larger width of the two, 300 over 80, and the sum of the heights, 20 +
    // 200 = 220.
    EXPECT_EQ(content->GetSize(), Core::C2DSize(300, 220));
    // The skin's window keeps the skin's first size, in which the layout centres what grew.
    const auto elementArea = [wrapper]
    {
        // Read anew on each call, since the element moves and grows with the layout.
        const Core::C2DPoint at = wrapper->GetPositionInWindow();
        const Core::C2DSize size = wrapper->GetSize();
        return Platform::CRect{at.x, at.y, at.x + size.width, at.y + size.height};
    };
    EXPECT_EQ(PlaceInParent(plugin->editor.lastParent), elementArea());

    // A resizing editor moves the layout with it; an empty slot gives the room back.
    plugin->editor.Resize({120, 40});
    // Checked without pumping first: the new layout is in place when the editor's notification
    // returns. The column is now 120 wide and 20 + 40 = 60 high.
    EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(120, 40));
    EXPECT_EQ(content->GetSize(), Core::C2DSize(120, 60));
    EXPECT_EQ(PlaceInParent(plugin->editor.lastParent), elementArea());
    slot->SetValue(*MakeSlotValue(nullptr, ""));
    EXPECT_EQ(plugin->editor.closes, 1);
    EXPECT_EQ(wrapper->GetSize(), Core::C2DSize(0, 0));
    EXPECT_EQ(content->GetSize(), Core::C2DSize(80, 20));
    fixture.widget.Close();
}

// The editor stands at its element's place, in the middle of a column under a strip whose height
// a parameter sets: it follows the element when the strip grows (a change of layout) and when the
// zoom makes the editor smaller (the column centres it anew); hidden by the show parameter while
// kept open, its window is hidden too.
TEST(PluginEditorWidgetSkinTest, TheEditorFollowsItsElementsPlace)
{
    Corvex::Testing::CSkinWidgetPictureFixture fixture(400, 420);
    CPluginEditorWidgetFactory factory;
    ASSERT_TRUE(fixture.widget.GetUIFactory().GetHandler().AddCustomWidget(
        kPluginEditorWidgetElement, &factory, false));
    // The column aligns its content at the top, so the editor's top edge is always the strip's
    // height. Its left edge follows from centring in a width of 400.
    ASSERT_TRUE(fixture.LoadAndShow(
        "<SKIN width='400' height='420' background_color='#FFFFFF'><PROPERTY id='slot'/>"
        "<PARAM id='strip' type='integer' min='0' max='200' default='20'/>"
        "<PARAM id='show' min='0' max='1' default='1'/>"
        "<PARAM id='gui.zoom' min='25' max='400' default='100'/>"
        "<COLUMN width='400' height='420' internal_v_align='top'>"
        "<WIDGET id='top' width='400' height='20'/>"
        "<PLUGIN_EDITOR_WIDGET plugin_property_id='slot' show_plugin_param_id='show' "
        "keep_open='true'/></COLUMN>"
        "<PARAM_LINK from='strip' to='top.height'/></SKIN>"));
    auto& objects = fixture.widget.GetSkinData().GetSkinModel()->GetObjects();
    const auto setParam = [&objects](const char* id, double value)
    {
        auto* const param = objects.GetTypedObject<AppEngine::ISkinModel::Param>(id, false);
        // A failed assertion here leaves only the lambda, so a wrong id marks the test as failed
        // but the test goes on.
        ASSERT_NE(param, nullptr) << id;
        param->SetValue(value);
        Platform::Headless::Pump();
    };
    // An editor that draws at the zoom's scale and so changes its size.
    auto plugin = std::make_shared<CEditorWidgetTestPlugin>(true);
    // Set before the plug-in goes into the slot, so the editor's size follows the scale from its
    // opening on.
    plugin->editor.resizesWithScale = true;
    DataModel::CustomPropertyObject* const slot =
        DataModel::FindCustomPropertyObject(objects, "slot", nullptr, "object");
    ASSERT_NE(slot, nullptr);
    slot->SetValue(*MakeSlotValue(plugin, "Test"));
    Platform::Headless::Pump();
    ASSERT_EQ(plugin->editor.opens, 1);
    // The same handle is used down to the end of the test: the window has to be moved, hidden and
    // shown, not replaced by another.
    const Platform::WindowHandle place = plugin->editor.lastParent;
    ASSERT_EQ(Platform::GetParent(place), fixture.widget.GetNativeHandle());
    // The strip is 20 high and the editor 300 wide, so the left edge is (400 - 300) / 2 = 50 and
    // the window reaches from 50, 20 to 350, 220.
    EXPECT_EQ(PlaceInParent(place), (Platform::CRect{50, 20, 350, 220}));

    // The skin links this parameter to the strip's height, so the editor has to move down by 50
    // although neither its size nor the slot has changed.
    setParam("strip", 70.0);
    EXPECT_EQ(PlaceInParent(place), (Platform::CRect{50, 70, 350, 270})) << "the strip grew";

    setParam("gui.zoom", 50.0);
    EXPECT_EQ(plugin->editor.size, Core::C2DSize(150, 100));
    // At half scale the editor is 150 x 100. The left edge becomes (400 - 150) / 2 = 125, and the
    // top stays below the strip at 70.
    EXPECT_EQ(PlaceInParent(place), (Platform::CRect{125, 70, 275, 170})) << "zoomed out";

    setParam("show", 0.0);
    EXPECT_TRUE(plugin->editor.isOpen);
    EXPECT_FALSE(Platform::IsWindowVisible(place)) << "hidden while kept open";
    // The strip shrinks while the editor is hidden, so its old place is out of date when it is
    // shown again. The zoom is still 50, which gives 150 x 100 at 125, 30.
    setParam("strip", 30.0);
    setParam("show", 1.0);
    EXPECT_TRUE(Platform::IsWindowVisible(place));
    // Showing the window again must not open the editor a second time, as keep_open has left it
    // open.
    EXPECT_EQ(plugin->editor.opens, 1);
    EXPECT_EQ(PlaceInParent(place), (Platform::CRect{125, 30, 275, 130})) << "shown again";

    slot->SetValue(*MakeSlotValue(nullptr, ""));
    EXPECT_EQ(plugin->editor.closes, 1);
    EXPECT_FALSE(Platform::IsWindow(place)) << "the place goes with the editor";
    fixture.widget.Close();
}

} // namespace
} // namespace Mirren::Audio::PluginHost
