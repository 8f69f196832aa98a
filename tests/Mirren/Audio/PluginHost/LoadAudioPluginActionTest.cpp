/*
 * Tests the action that ties a slot property, which holds a hosted plug-in, to the skin objects
 * its attributes name. The fixture's CSlotSkin brings the model, log, message boxes, lock, change
 * command and invoker. A typical test adds the objects it watches, makes an action from attribute
 * pairs, sets a slot value and reads the objects back. What a plug-in raises on a second thread is
 * only marked there, so such tests must advance the clock by kHostedTickMs before they look. The
 * last tests go through the factories and the registration table instead of MakeAction.
 */
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginActionFactory.h"
#include "Mirren/Audio/PluginHost/MappedParameter.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/DataModel/DelayLoadedValue.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "tests/Mirren/System/InvokerTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include "Platform/Headless/Desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// The fixture's SetSlot writes the property with this id, so an action must name it to see what a
// test puts in the slot.
constexpr const char* kSlotId = "slot";

// A slot value whose plug-in is still loading; its copies share the loading, which the test
// finishes with the value it ends with.
class CLoadingSlotValue final : public CBuiltInPluginPropertyValue,
                                public virtual DataModel::Objects::IDelayLoadedValue
{
public:
    // Held through a shared_ptr by the value, its clones and its connections, so that Finish on
    // the test's own object also reaches a listener registered through a clone.
    struct SLoading
    {
        // Goes from true to false once, in Finish, and never back.
        bool isLoading = true;
        // Not owned, and there is room for one only: a later AddLoadListener replaces it. Null
        // until somebody listens, and null again once the connection is destroyed.
        IListener* listener = nullptr;
    };

    CLoadingSlotValue() : loading(std::make_shared<SLoading>()) {}

    // The connection is allocated here and deleted by nobody in this class, so the caller takes it
    // over and ends the listening by deleting it. After Finish the result is null and the listener
    // is not stored, since no further notice would come.
    [[nodiscard]] DataModel::Objects::IDelayLoadConnection*
    AddLoadListener(IListener* listener) override
    {
        if (!loading->isLoading)
            return nullptr;
        loading->listener = listener;
        return new CConnection(loading);
    }
    [[nodiscard]] bool IsLoading() const override { return loading->isLoading; }
    // The const_cast selects the non-const overload, which keeps the matching of ids in one place.
    // Without it this method would call itself without end.
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CLoadingSlotValue*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // Wrapping id in std::string compares the text and not the addresses. The cast comes
        // before the conversion to void* because IDelayLoadedValue is a virtual base that may sit
        // at another address than this object, and a caller casting back needs the address of that
        // part.
        if (std::string(id) == DataModel::Objects::IDelayLoadedValue::kInterfaceId)
            return static_cast<IDelayLoadedValue*>(this);
        return CBuiltInPluginPropertyValue::GetInterface(id);
    }
    // Goes through the private copy constructor, so the clone points at the same SLoading and a
    // Finish on either ends the loading of both.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CLoadingSlotValue(*this);
    }
    // Loading ends with finished, told to the listener as the loading thread would.
    void Finish(const DataModel::Objects::IDynamicPropertyValue& finished) const
    {
        // Cleared before the listener runs, so that a listener asking IsLoading from within
        // Execute already gets false.
        loading->isLoading = false;
        // Without a listener only the flag changes. The pointer is not read again after Execute,
        // so the listener may delete its connection during the call.
        if (loading->listener != nullptr)
            loading->listener->Execute(finished);
    }

private:
    // Listening lasts as long as this object does. It keeps a share of the loading state, so it
    // may outlive the value that made it, and its destructor clears the listener so that a later
    // Finish does not call one that has gone.
    class CConnection final : public DataModel::Objects::IDelayLoadConnection
    {
    public:
        explicit CConnection(std::shared_ptr<SLoading> loading) : loading(std::move(loading)) {}
        ~CConnection() override { loading->listener = nullptr; }

    private:
        std::shared_ptr<SLoading> loading;
    };

    // IDynamicPropertyValue is a virtual base, which the most derived class has to construct
    // itself, hence its place in the list. Copying loading copies the pointer and not the state
    // behind it.
    CLoadingSlotValue(const CLoadingSlotValue& other)
        : IDynamicPropertyValue(), CBuiltInPluginPropertyValue(other), loading(other.loading)
    {
    }

    std::shared_ptr<SLoading> loading;
};

// gtest builds a new fixture for each test, so objects added to the skin and runs counted in one
// test do not show in the next.
class LoadAudioPluginActionTest : public testing::Test
{
protected:
    // Pass false for hasBypassEvent to get a processor whose bypass state has to be polled. A test
    // keeps the returned pointer when it must drive the processor or count editor calls after the
    // slot has its value.
    static std::shared_ptr<CSlotTestPlugin> MakePlugin(int parameters = 3,
                                                       bool hasBypassEvent = true)
    {
        return std::make_shared<CSlotTestPlugin>(parameters, hasBypassEvent, true);
    }
    [[nodiscard]] std::string Text(const char* id)
    {
        auto* const object =
            DataModel::FindStringObject(skin.model.GetObjects(), id, nullptr, "object");
        return object != nullptr ? object->GetValue() : "(none)";
    }

    // Outlives the actions, which are locals of the test bodies and so go before the fixture does.
    CSlotSkin skin;
};

// A missing object behind a required id makes the bind fail, while one behind an optional id only
// leaves a line in the log and the bind still succeeds.
TEST_F(LoadAudioPluginActionTest, BindsByTheAttributesAndLogsWhatIsMissing)
{
    struct SCase
    {
        const char* what;
        Attributes attributes;
        bool bound;
        // The complete log in its order; an empty list means that nothing at all may be logged.
        std::vector<std::string> logged;
    };
    skin.AddString("name");
    const SCase cases[] = {
        {"only the slot: default rate and block ids", {{"plugin_property_id", kSlotId}}, true, {}},
        {"empty ids take the defaults",
         {{"plugin_property_id", kSlotId},
          {"sample_rate_param_id", ""},
          {"max_block_size_param_id", ""}},
         true,
         {}},
        {"a missing rate fails",
         {{"plugin_property_id", kSlotId}, {"sample_rate_param_id", "rate"}},
         false,
         {"rate: Unknown identifier (object does not exist)."}},
        {"a missing slot fails",
         {{"plugin_property_id", "nothing"}},
         false,
         {"nothing: Unknown identifier (object does not exist)."}},
        {"an optional object of the wrong kind is logged",
         {{"plugin_property_id", kSlotId}, {"plugin_name_string_id", "alive"}},
         true,
         {"alive: Unknown object identifier (wrong object type)."}},
        {"an empty optional id is not looked up",
         {{"plugin_property_id", kSlotId}, {"plugin_name_string_id", ""}},
         true,
         {}},
        {"a missing control keeps its position",
         {{"plugin_property_id", kSlotId}, {"mapping_parameters_ids", "alive;gone;;alive"}},
         true,
         {"gone: Unknown identifier (object does not exist)."}},
    };
    for (const SCase& c : cases)
    {
        // The log gathers lines for as long as the skin lives, so without this a case would also
        // see those of the cases before it.
        skin.log.Clear();
        bool bound = false;
        auto action = skin.MakeAction(c.attributes, &bound);
        EXPECT_EQ(bound, c.bound) << c.what;
        EXPECT_EQ(skin.Logged(), c.logged) << c.what;
        // Each listed id must keep its place, found or not. For "alive;gone;;alive" both sizes are
        // 4, although "gone" is missing and the third entry is empty.
        EXPECT_EQ(action->GetMapping().controls.size(),
                  action->GetSettings().mappingControlIds.size())
            << c.what;
    }
}

TEST_F(LoadAudioPluginActionTest, BindFailsWithoutAlive)
{
    // No attribute names this object, yet binding looks it up. The slot itself is present, so
    // taking "alive" away is the only reason left for the bind to fail.
    skin.model.GetObjects().RemoveObject("alive");
    // Starts as the opposite of the expected result, so the check also fails if MakeAction leaves
    // it untouched.
    bool bound = true;
    auto action = skin.MakeAction({{"plugin_property_id", kSlotId}}, &bound);
    EXPECT_FALSE(bound);
    EXPECT_EQ(skin.Logged(),
              (std::vector<std::string>{"alive: Unknown identifier (object does not exist)."}));
}

TEST_F(LoadAudioPluginActionTest, TheSlotShowsItsNameErrorAndLoadedState)
{
    struct SCase
    {
        const char* what;
        // With hasValue set and this false, the slot value carries a name but a null plug-in,
        // which is the missing case.
        bool hasPlugin;
        bool hasValue;
        const char* customName;
        const char* noPluginAttribute; // null: absent
        const char* name;
        double error;
        double loaded;
    };
    // The missing case has the custom name "Hall" too, yet expects the missing text: a custom name
    // replaces the name of a loaded plug-in but does not hide that one is missing.
    const SCase cases[] = {
        {"empty slot", false, false, "", nullptr, "No Plug-in", 0, 0},
        {"empty slot, empty text", false, false, "", "", "", 0, 0},
        {"empty slot, own text", false, false, "", "Drop here", "Drop here", 0, 0},
        {"loaded", true, true, "", nullptr, "Reverb", 0, 1},
        {"loaded with a custom name", true, true, "Hall", nullptr, "Hall", 0, 1},
        {"missing", false, true, "Hall", nullptr, "Plug-In Missing!", 1, 0},
    };
    auto* const name = skin.AddString("name");
    auto* const custom = skin.AddString("custom");
    // Both parameters start at 0.5, which no case expects, so the first case shows that binding
    // writes even a 0.
    auto* const error = skin.AddParam("error", 0.5);
    auto* const loaded = skin.AddParam("loaded", 0.5);
    for (const SCase& c : cases)
    {
        // Empties the slot, so that a case without a value does not inherit the plug-in of the
        // case before.
        skin.SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue());
        custom->SetValue(c.customName);
        if (c.hasValue)
            skin.SetSlot(*MakeSlotValue(c.hasPlugin ? MakePlugin() : nullptr, "Reverb"));
        Attributes attributes = {{"plugin_property_id", kSlotId},
                                 {"plugin_name_string_id", "name"},
                                 {"plugin_custom_name_string_id", "custom"},
                                 {"plugin_error_param_id", "error"},
                                 {"plugin_loaded_param_id", "loaded"}};
        // Null leaves the attribute out, which brings the default text "No Plug-in". An empty
        // string is still passed on and shows as an empty name.
        if (c.noPluginAttribute != nullptr)
            attributes.emplace_back("no_plugin_string", c.noPluginAttribute);
        // The slot is filled before the action exists, so the checks below cover what binding
        // itself shows and not the answer to a later change.
        auto action = skin.MakeAction(attributes);
        EXPECT_EQ(std::string(name->GetValue()), c.name) << c.what;
        EXPECT_EQ(error->GetValue(), c.error) << c.what;
        EXPECT_EQ(loaded->GetValue(), c.loaded) << c.what;
        EXPECT_EQ(action->IsLoaded(), c.hasPlugin) << c.what;
    }
    EXPECT_TRUE(skin.boxes.empty()) << "a missing plug-in found at bind shows no box";

    // Now the order is reversed: the action binds first and the slot is filled afterwards. The
    // object "custom" still holds "Hall" from the last case, which is why the name reads "Hall"
    // until it is cleared.
    auto action = skin.MakeAction({{"plugin_property_id", kSlotId},
                                   {"plugin_name_string_id", "name"},
                                   {"plugin_custom_name_string_id", "custom"}});
    skin.SetSlot(*MakeSlotValue(MakePlugin(), "Reverb"));
    EXPECT_EQ(std::string(name->GetValue()), "Hall");
    custom->SetValue("");
    EXPECT_EQ(std::string(name->GetValue()), "Reverb") << "the name follows the custom name";
}

TEST_F(LoadAudioPluginActionTest, ALoadingSlotShowsLoadingThenTheOutcome)
{
    auto* const name = skin.AddString("name");
    auto* const error = skin.AddParam("error", 0.0);
    auto action = skin.MakeAction({{"plugin_property_id", kSlotId},
                                   {"plugin_name_string_id", "name"},
                                   {"plugin_error_param_id", "error"}});
    CLoadingSlotValue loading;
    // Hands the value to the action directly, past the slot property. While it loads, the error
    // must stay 0, as nothing has failed yet.
    action->SetSlotValue(loading);
    EXPECT_TRUE(action->IsLoading());
    EXPECT_EQ(std::string(name->GetValue()), "Loading...");
    EXPECT_EQ(error->GetValue(), 0.0);

    // Ends the loading with a null plug-in, which counts as a failure. Finish calls the listener
    // within this call, so the outcome can be checked without running the invoker or moving the
    // clock.
    loading.Finish(*MakeSlotValue(nullptr, "Reverb"));
    EXPECT_FALSE(action->IsLoading());
    EXPECT_EQ(std::string(name->GetValue()), "Plug-In Missing!");
    EXPECT_EQ(error->GetValue(), 1.0);
    // A load that fails while the action listens shows one box, whereas a missing plug-in met at
    // bind sets the same name and error silently.
    ASSERT_EQ(skin.boxes.size(), 1U);
    EXPECT_EQ(skin.boxes[0].caption, "Error Loading ");
    EXPECT_EQ(skin.boxes[0].text, "Could not load the following plug-in:\n\n\nPlease check that "
                                  "your plug-in is properly installed and 64-bit Intel "
                                  "compatible.\n");
    EXPECT_EQ(skin.boxes[0].owner, skin.harness.GetAdapter().GetNativeHandle());

    // A second load needs a value of its own, because the first one's shared state has finished
    // for good and hands out no more connections. Its success must also take back the error of 1
    // that the failure left.
    CLoadingSlotValue second;
    action->SetSlotValue(second);
    second.Finish(*MakeSlotValue(MakePlugin(), "Reverb"));
    EXPECT_TRUE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), "Reverb");
    EXPECT_EQ(error->GetValue(), 0.0);
    EXPECT_EQ(skin.boxes.size(), 1U) << "a plug-in that loads shows no box";
}

TEST_F(LoadAudioPluginActionTest, TheSamePluginReferenceChangesNothing)
{
    auto* const loaded = skin.AddParam("loaded", 0.0);
    auto* const name = skin.AddString("name");
    auto action = skin.MakeAction({{"plugin_property_id", kSlotId},
                                   {"plugin_loaded_param_id", "loaded"},
                                   {"plugin_name_string_id", "name"}});
    auto plugin = MakePlugin();
    const auto value = MakeSlotValue(plugin, "Reverb");
    skin.SetSlot(*value);
    // Counting starts after the first SetSlot, so that its own writes to the two objects are left
    // out.
    int events = 0;
    System::Testing::CFunctionCommand count([&] { ++events; });
    loaded->GetValueChangedEvent().AddListener(count);
    name->GetValueChangedEvent().AddListener(count);

    // The clone is another object that refers to the same plug-in, so the count stays 0 only if
    // the action compares plug-ins and not value objects.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value->Clone());
    skin.SetSlot(*copy);
    EXPECT_EQ(events, 0);

    // The plug-in's parameters are still followed once, not twice.
    plugin->processor.Param(0).BeginCapture();
    plugin->processor.Param(0).SetValue(0.5);
    plugin->processor.Param(0).EndCapture();
    // The gesture comes from the test's own thread and is counted without moving the clock, unlike
    // gestures raised on a second thread, which wait for the tick.
    EXPECT_EQ(skin.change.runs, 2) << "one change and one commit";
    // The command is a local while the events belong to objects of the skin, which live longer, so
    // it must be taken off before it goes out of scope.
    loaded->GetValueChangedEvent().RemoveListener(count);
    name->GetValueChangedEvent().RemoveListener(count);
}

TEST_F(LoadAudioPluginActionTest, BypassIsWrittenBothWays)
{
    auto* const bypass = skin.AddParam("bypass", 0.0);
    auto action =
        skin.MakeAction({{"plugin_property_id", kSlotId}, {"plugin_bypass_param_id", "bypass"}});
    auto plugin = MakePlugin(2, true);
    // Set before the plug-in enters the slot, so the skin parameter at 0 has to take over the
    // processor's state and must not push its own 0 onto it.
    plugin->processor.SetBypass(true);
    skin.SetSlot(*MakeSlotValue(plugin, "Reverb"));
    EXPECT_EQ(bypass->GetValue(), 1.0) << "the loaded processor's state";
    EXPECT_FALSE(action->IsPollingBypass());

    // From the skin to the plug-in the change arrives within this call, with no tick needed.
    bypass->SetValue(0.0);
    EXPECT_FALSE(plugin->processor.IsBypassed());

    const size_t queued = skin.invoker.GetQueuedCount();
    std::thread audio([&] { plugin->processor.BypassFromPlugin(true); });
    // Joining first makes sure the raise is complete before anything is read, so the checks below
    // do not depend on timing.
    audio.join();
    EXPECT_EQ(skin.invoker.GetQueuedCount(), queued) << "the raising thread only marks";
    // Even running all queued work must not carry the value over, because that is the job of the
    // tick alone.
    skin.invoker.RunAll();
    EXPECT_EQ(bypass->GetValue(), 0.0) << "written on the GUI thread only";
    skin.harness.AdvanceClock(CLoadAudioPluginAction::kHostedTickMs);
    EXPECT_EQ(bypass->GetValue(), 1.0) << "at the next tick";
}

TEST_F(LoadAudioPluginActionTest, AProcessorWithoutBypassEventIsPolledEvery100Ms)
{
    auto* const bypass = skin.AddParam("bypass", 0.0);
    auto action =
        skin.MakeAction({{"plugin_property_id", kSlotId}, {"plugin_bypass_param_id", "bypass"}});
    auto plugin = MakePlugin(2, false);
    skin.SetSlot(*MakeSlotValue(plugin, "Reverb"));
    ASSERT_TRUE(action->IsPollingBypass());

    // Polling is driven here by the headless platform's clock and a pump, where the tests of the
    // hosted tick use the clock of the harness.
    const auto advance = [](int ms)
    {
        Platform::Headless::AdvanceClock(ms);
        Platform::Headless::Pump();
    };
    plugin->processor.BypassFromPlugin(true);
    // Traced against a period of 100 ms: 90 falls short of the first poll, and 20 more makes 110
    // and passes it. The later step of 100 reaches 210, past the second poll at 200, which shows
    // that the timer repeats.
    advance(90);
    EXPECT_EQ(bypass->GetValue(), 0.0);
    advance(20);
    EXPECT_EQ(bypass->GetValue(), 1.0);
    plugin->processor.BypassFromPlugin(false);
    advance(100);
    EXPECT_EQ(bypass->GetValue(), 0.0);

    skin.SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_FALSE(action->IsPollingBypass()) << "the poll ends with the plug-in";
}

// Gestures of the hosted plug-in on a real second thread: the change command runs on the GUI
// thread only, under the lock at the end of each gesture that changed a persistent parameter.
TEST_F(LoadAudioPluginActionTest, ChangeNotificationFollowsGesturesFromAnotherThread)
{
    // With undo tracking on, a gesture gives two runs of the change command, and with it off a
    // single run that is not repeated until the next plug-in. The first half of the test runs with
    // it on.
    auto* const trackUndo = skin.AddParam("track_undo", 1.0);
    auto action = skin.MakeAction(
        {{"plugin_property_id", kSlotId}, {"track_plugin_undo_param_id", "track_undo"}});
    auto plugin = MakePlugin(3);
    // Index 2 becomes the parameter that is not saved; a gesture on it further down must leave the
    // count of runs alone.
    plugin->processor.MakeVolatile(2);
    skin.SetSlot(*MakeSlotValue(plugin, "Reverb"));

    // Makes one whole gesture on a second thread and joins it, so that the counts can be read
    // afterwards without a race. The queue must not grow either, as the mark is all that thread
    // may leave behind.
    const auto gesture = [&](int index, double value)
    {
        const size_t queued = skin.invoker.GetQueuedCount();
        std::thread audio(
            [&]
            {
                auto& param = plugin->processor.Param(index);
                param.BeginCapture();
                param.SetValue(value);
                param.EndCapture();
            });
        audio.join();
        EXPECT_EQ(skin.invoker.GetQueuedCount(), queued) << "the raising thread only marks";
    };
    // Picks up what the second thread marked, on the test's own thread, which plays the GUI thread
    // here.
    const auto tick = [&] { skin.harness.AdvanceClock(CLoadAudioPluginAction::kHostedTickMs); };
    gesture(0, 0.25);
    EXPECT_EQ(skin.change.runs, 0) << "nothing runs on the raising thread";
    tick();
    // The count runs through the whole test: 0 to 2 with this gesture, one of the two under the
    // lock, then 4 and 2 after the gesture on parameter 1.
    EXPECT_EQ(skin.change.runs, 2) << "the change, then the commit of the gesture";
    EXPECT_EQ(skin.change.lockedRuns, 1) << "the commit runs under the lock";
    gesture(1, 0.5);
    tick();
    EXPECT_EQ(skin.change.runs, 4);
    EXPECT_EQ(skin.change.lockedRuns, 2);
    EXPECT_EQ(skin.change.foreignRuns, 0);

    gesture(2, 0.75);
    tick();
    EXPECT_EQ(skin.change.runs, 4) << "a parameter that is not saved is ignored";

    trackUndo->SetValue(0.0);
    EXPECT_FALSE(action->IsUndoTracking());
    // Two gestures on different parameters add one run between them, from 4 to 5: the first is
    // reported and the second is not.
    gesture(0, 0.1);
    tick();
    gesture(1, 0.2);
    tick();
    EXPECT_EQ(skin.change.runs, 5) << "without undo tracking: once";
    // The way back has to lead through another plug-in, since setting the same one again counts as
    // no change. After the round trip the next gesture is reported once more, from 5 to 6.
    skin.SetSlot(*MakeSlotValue(MakePlugin(3), "Other"));
    skin.SetSlot(*MakeSlotValue(plugin, "Reverb"));
    gesture(0, 0.3);
    tick();
    EXPECT_EQ(skin.change.runs, 6) << "... until the next plug-in";

    // Flips the action's own state and also writes it to the skin parameter, which goes from 0
    // back to 1.
    action->ToggleTrackUndo();
    EXPECT_TRUE(action->IsUndoTracking());
    EXPECT_EQ(trackUndo->GetValue(), 1.0);
}

// The action goes while what the hosted plug-in raised is still marked: neither its tick nor
// anything queued reaches it (under ASan, work that reached the freed action would fail the run).
TEST_F(LoadAudioPluginActionTest, PostsQueuedWhenTheActionGoesDoNothing)
{
    auto* const bypass = skin.AddParam("bypass", 0.0);
    auto plugin = MakePlugin(2, true);
    // Filled once before the loop, so the action of each round finds the plug-in when it binds.
    skin.SetSlot(*MakeSlotValue(plugin, "Reverb"));
    // The first round destroys the action while it is still bound, the second unbinds it
    // beforehand. Both ways have to detach it from the plug-in, which lives on in the slot.
    for (const bool unbindFirst : {false, true})
    {
        auto action = skin.MakeAction(
            {{"plugin_property_id", kSlotId}, {"plugin_bypass_param_id", "bypass"}});
        std::thread audio(
            [&]
            {
                // Negating the present state, and adding 0.1 to the parameter below, makes each
                // round raise a real change and not repeat a value already set.
                plugin->processor.BypassFromPlugin(!plugin->processor.IsBypassed());
                auto& param = plugin->processor.Param(0);
                param.BeginCapture();
                param.SetValue(param.GetValue() + 0.1);
                param.EndCapture();
            });
        audio.join();
        // Read anew in each round, because binding writes the processor's state to the parameter
        // and the round before has flipped that state.
        const double before = bypass->GetValue();
        if (unbindFirst)
            action->Unbind();
        action.reset();
        // First the queue and then the tick: these are the two ways in which late work could still
        // arrive.
        skin.invoker.RunAll();
        skin.harness.AdvanceClock(CLoadAudioPluginAction::kHostedTickMs);
        EXPECT_EQ(skin.change.runs, 0) << unbindFirst;
        EXPECT_EQ(bypass->GetValue(), before) << unbindFirst;
    }
}

TEST_F(LoadAudioPluginActionTest, MappedParametersAreRebuiltWhenAliveTurnsOn)
{
    auto* const control = skin.AddParam("macro", 0.0);
    CParamsMappingTable table;
    // A single row with a single target, so one mapped parameter is expected once the mapping is
    // built.
    ASSERT_TRUE(table.SetRowsCount(1));
    ASSERT_TRUE(table.AddTarget(0, 0, 1));
    auto* const mappingProperty = new DataModel::Objects::CCaptureCustomProperty();
    mappingProperty->SetValue(table);
    ASSERT_TRUE(skin.model.AddProperty("mapping", mappingProperty, nullptr, true));
    skin.SetSlot(*MakeSlotValue(MakePlugin(3), "Reverb"));
    // Turned off before the action binds, so that binding finds the plug-in and the table but
    // builds nothing. Turning it on must then build the mapping without a new slot value.
    skin.alive->SetValue(0.0);
    auto action = skin.MakeAction({{"plugin_property_id", kSlotId},
                                   {"plugin_param_mapping_index", "0"},
                                   {"param_mapping_property_id", "mapping"},
                                   {"mapping_parameters_ids", "macro"}});
    EXPECT_TRUE(action->GetMapping().GetMappedParameters().empty());
    skin.alive->SetValue(1.0);
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(action->GetMapping().GetMappedParameters().size(), 1U);
    EXPECT_TRUE(action->GetMapping().GetMappedParameters()[0]->IsActive());
    // The parameter only has to exist in the model under "macro"; the cast keeps the compiler from
    // warning about an unused variable.
    static_cast<void>(control);
}

TEST_F(LoadAudioPluginActionTest, TheEditorWindowFollowsThePlugin)
{
    auto* const show = skin.AddParam("show", 0.0);
    // Both positions start at the value they must hold again at the end. In between they are moved
    // to 100 and 50, so the last checks show a reset and not parameters left untouched.
    auto* const x = skin.AddParam("x", 9999999.0, 1e7);
    auto* const y = skin.AddParam("y", 9999999.0, 1e7);
    auto action = skin.MakeAction({{"plugin_property_id", kSlotId},
                                   {"plugin_show_editor_param_id", "show"},
                                   {"plugin_editor_h_position_param_id", "x"},
                                   {"plugin_editor_v_position_param_id", "y"},
                                   {"display_prefix", "Slot 1: "}});
    auto first = MakePlugin();
    skin.SetSlot(*MakeSlotValue(first, "Reverb"));
    show->SetValue(1.0);
    // Kept to compare addresses after the change of plug-in, when the same window must be reused.
    // It must not be used once the slot is emptied, as the control then has no window.
    CPluginEditorWindow* const window = action->GetEditorControl().GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsCreated());
    EXPECT_EQ(first->editor.opens, 1);

    auto second = MakePlugin();
    skin.SetSlot(*MakeSlotValue(second, "Delay"));
    EXPECT_EQ(action->GetEditorControl().GetWindow(), window) << "the window stays";
    EXPECT_EQ(first->editor.closes, 1);
    EXPECT_EQ(second->editor.opens, 1);
    EXPECT_TRUE(window->IsCreated());

    x->SetValue(100.0);
    y->SetValue(50.0);
    EXPECT_EQ(window->GetPosition(), (Core::C2DPoint{100, 50}));

    // Starts at -1 so that a listener that never ran cannot be taken for one that saw a depth.
    int lockDepth = -1;
    // Samples the depth at the moment the parameter changes, because a check after SetSlot returns
    // would come too late to see the lock held.
    System::Testing::CFunctionCommand atShow([&] { lockDepth = skin.lock.depth; });
    show->GetValueChangedEvent().AddListener(atShow);
    skin.SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue());
    show->GetValueChangedEvent().RemoveListener(atShow);
    EXPECT_EQ(action->GetEditorControl().GetWindow(), nullptr);
    EXPECT_EQ(second->editor.closes, 1);
    EXPECT_EQ(show->GetValue(), 0.0);
    EXPECT_EQ(lockDepth, 1) << "written as when the user closes the window";
    EXPECT_EQ(x->GetValue(), 9999999.0);
    EXPECT_EQ(y->GetValue(), 9999999.0);
}

// The plug-in GUI's registrations, as a host of skins records them.
class CRecordingAppModel final : public AppEngine::ICustomAppModel
{
public:
    // With takeOwnership the factory goes into a unique_ptr and is deleted with this host;
    // otherwise a null is kept, as the factory is not the host's to delete. Both lists grow by one
    // in each call, so equal positions belong together.
    bool RegisterCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory,
                                     bool takeOwnership) override
    {
        names.emplace_back(typeName);
        factories.emplace_back(takeOwnership ? factory : nullptr);
        return true;
    }
    // Constants are dropped, as no test here looks at them.
    void SetConstant(const char*, const char*) override {}
    std::vector<std::string> names;
    std::vector<std::unique_ptr<AppEngine::ICustomActionFactory>> factories;
};

TEST_F(LoadAudioPluginActionTest, TheFactoryIsRegisteredUnderBothTypesWithTheGUIObjects)
{
    CRecordingAppModel host;
    ASSERT_TRUE(RegisterLoadAudioPluginActions(host, &skin.lock, &skin.change));
    EXPECT_EQ(host.names,
              (std::vector<std::string>{"load_plugin_action", "PluginHost::ShowPluginMenu"}));
    for (const auto& factory : host.factories)
    {
        ASSERT_NE(factory, nullptr) << "owned by the host";
        // The checks are made on a clone, so they also show that Clone hands on the same lock and
        // change command, compared by address.
        const std::unique_ptr<AppEngine::ICustomActionFactory> clone(factory->Clone());
        auto* const typed = dynamic_cast<CLoadAudioPluginActionFactory*>(clone.get());
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->GetGUILock(), &skin.lock);
        EXPECT_EQ(typed->GetChangeCommand(), &skin.change);
        Containers::CNamedAttributes attributes;
        // The settings are read when the action is created, so the 7 at the end of this id shows
        // as the slot index before anything is bound.
        attributes.SetValue("plugin_property_id", "dsp.input_property7");
        const std::unique_ptr<AppEngine::ICustomAction> action(typed->CreateAction(attributes));
        auto* const load = dynamic_cast<CLoadAudioPluginAction*>(action.get());
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->GetSettings().slotIndex, 7);
    }
}

// The factory made for the plug-in GUI's hosted-slot registration: its actions' GUI lock is a
// capture of the GUI's skin data; the copies keep the capture.
TEST_F(LoadAudioPluginActionTest, TheFactoryOverTheGUIsCaptureLocksByCapturing)
{
    // Declared before the factories, which are given its address, and so destroyed after them.
    Core::CCapture capture;
    const std::unique_ptr<AppEngine::ICustomActionFactory> factory(
        MakeLoadAudioPluginActionFactory(&capture, &skin.change));
    const std::unique_ptr<AppEngine::ICustomActionFactory> clone(factory->Clone());
    // Original and clone share one capture and are checked in turn, so the first must release it
    // in Unlock before the second locks.
    for (AppEngine::ICustomActionFactory* made : {factory.get(), clone.get()})
    {
        auto* const typed = dynamic_cast<CLoadAudioPluginActionFactory*>(made);
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->GetChangeCommand(), &skin.change);
        ASSERT_NE(typed->GetGUILock(), nullptr);
        typed->GetGUILock()->Lock();
        EXPECT_TRUE(capture.IsCaptured());
        typed->GetGUILock()->Unlock();
        EXPECT_FALSE(capture.IsCaptured());
    }
}

TEST(LoadAudioPluginActionRegistrationTest, TheEditorsOfferTheLoadActionUnderBothTypes)
{
    for (const char* wanted : {kLoadPluginActionType, kShowPluginMenuActionType})
    {
        SCOPED_TRACE(wanted);
        // The loop counts on after a match, so a type that is listed twice fails the test just as
        // a missing one does.
        int found = 0;
        for (const Plugin::CHostedSlotActionType& type : Plugin::GetHostedSlotActionTypes())
        {
            if (std::string(type.typeName) != wanted)
                continue;
            ++found;
            // Null for both arguments is enough, because the action made here is only checked for
            // its type and never bound.
            const std::unique_ptr<AppEngine::ICustomActionFactory> factory(
                type.maker(nullptr, nullptr));
            ASSERT_NE(factory, nullptr);
            // Even with no attributes at all CreateAction has to return an action, although it
            // would have no slot id to bind with.
            Containers::CNamedAttributes none;
            const std::unique_ptr<AppEngine::ICustomAction> action(factory->CreateAction(none));
            EXPECT_NE(dynamic_cast<CLoadAudioPluginAction*>(action.get()), nullptr);
        }
        EXPECT_EQ(found, 1);
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost
