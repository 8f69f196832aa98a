/*
 * Drives two toggle actions that watch the parameters of the plug-in in a slot: one writes the
 * touched slot and parameter indexes, the other adds the touched parameter to an entry of a
 * mapping table. A touch on a host thread merely leaves a mark with a learner; a timer, or a tick
 * thread of the action's own when the skin has no timers, later brings it to the GUI thread. The
 * tests play that GUI thread themselves, so a test binds an action, executes it, touches a
 * parameter and then runs a turn. What is checked before the turn shows what the host thread did
 * alone. A shared journal records the global gesture and the ends of the parameter gestures in
 * their real order.
 */
#include "Mirren/Audio/PluginHost/PluginParamLearnActions.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include "Mirren/AppEngine/CustomActionFactory.h"
#include "Mirren/AppEngine/EngineObjects.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/System/TimerProvider.h"
#include "tests/Support/AllocationCounting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;

using ParamLearnAttributes = std::vector<std::pair<std::string, std::string>>;
using ParamLearnJournal = std::vector<std::string>;

// The skin's timers: the test runs them by hand on the GUI thread.
class CParamLearnTestTimers final : public System::ITimerProvider
{
public:
    // Keeps a borrowed pointer; the command passes to this object for deletion only if RemoveTimer
    // is called with destroy set. The period is recorded but does not drive anything, since Tick
    // runs the commands on demand.
    bool AddTimer(int periodMs, Core::ICommand* command) override
    {
        if (command == nullptr)
            return false;
        timers.push_back(command);
        lastPeriodMs = periodMs;
        return true;
    }
    void RemoveTimer(Core::ICommand* command, bool destroy) override
    {
        // Erased before the delete below, so the list does not hold a dangling pointer. A command
        // that is not in the list erases nothing.
        timers.erase(std::remove(timers.begin(), timers.end(), command), timers.end());
        if (destroy)
            delete command;
    }
    void Tick()
    {
        // Works on a copy because a running timer may remove itself or another one, which would
        // invalidate iterators into the live list. The search in that list before each call then
        // skips a command removed, and perhaps deleted, earlier in the same round.
        const std::vector<Core::ICommand*> running = timers;
        for (Core::ICommand* timer : running)
            if (std::find(timers.begin(), timers.end(), timer) != timers.end())
                timer->Execute();
    }
    std::vector<Core::ICommand*> timers;
    int lastPeriodMs = 0;
};

// The skin's objects, its GUI invoker, and its timers when given.
class CParamLearnTestConnector final : public AppEngine::IAppModelConnect
{
public:
    // All three are borrowed and must outlive the connector. Null timers stand for a skin without
    // a timer provider, which makes the action tick on a thread of its own.
    CParamLearnTestConnector(AppEngine::CSkinModel& model, System::IThreadInvoker& invoker,
                             System::ITimerProvider* timers)
        : model(model), invoker(invoker), timers(timers)
    {
    }
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        return model.GetObjects().GetObject(id);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    System::ITimerProvider* GetTimerProvider() override { return timers; }

private:
    AppEngine::CSkinModel& model;
    System::IThreadInvoker& invoker;
    System::ITimerProvider* const timers;
};

// The GUI's gesture, journaled as "gui begin" and "gui end".
class CParamLearnTestGuiCapture final : public Core::CCapture
{
public:
    explicit CParamLearnTestGuiCapture(ParamLearnJournal& journal) : journal(journal) {}
    void BeginCapture() override
    {
        // Noted before the base class opens the gesture, so the entry precedes whatever the base
        // call sets off.
        journal.push_back("gui begin");
        Core::CCapture::BeginCapture();
    }
    void EndCapture() override
    {
        journal.push_back("gui end");
        Core::CCapture::EndCapture();
    }

private:
    ParamLearnJournal& journal;
};

// At the end of each gesture on a skin parameter: "<name> <value>", and whether it ran on
// another thread than the test's.
class CParamLearnTestGestureEnd final : public Core::ICommand
{
public:
    // Registers itself with the parameter, which must therefore outlive this object; the
    // destructor takes the registration back.
    CParamLearnTestGestureEnd(ParamLearnJournal& journal, DataModel::Objects::CCaptureParam& param,
                              std::string name)
        : journal(journal), param(param), name(std::move(name))
    {
        param.GetEndCaptureEvent().AddListener(*this);
    }
    // A copy would not be registered, yet its destructor would still unregister, so copying is
    // ruled out.
    CParamLearnTestGestureEnd(const CParamLearnTestGestureEnd&) = delete;
    CParamLearnTestGestureEnd& operator=(const CParamLearnTestGestureEnd&) = delete;
    ~CParamLearnTestGestureEnd() override { param.GetEndCaptureEvent().RemoveListener(*this); }
    void Execute() override
    {
        if (std::this_thread::get_id() != testThread)
            ++foreignRuns;
        // The values are whole indexes held as doubles; the cast turns 7.0 into "param 7" rather
        // than "param 7.000000".
        journal.push_back(name + " " + std::to_string(static_cast<int>(param.GetValue())));
    }
    int foreignRuns = 0;

private:
    ParamLearnJournal& journal;
    DataModel::Objects::CCaptureParam& param;
    const std::string name;
    // Taken at construction, so the object has to be built on the thread that plays the GUI
    // thread.
    const std::thread::id testThread = std::this_thread::get_id();
};

// Counts the notifications of an event.
class CParamLearnTestCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A plug-in whose parameters are shared by threads, as a hosting adapter's are: their events
// are thread-safe, and a listener removed is called no more.
class CParamLearnTestSharedPlugin final : public Plugin::IAudioPlugin,
                                          public Plugin::IAudioProcessor,
                                          public Containers::IVector<HostedParameter>
{
public:
    explicit CParamLearnTestSharedPlugin(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>(nullptr);
            // The range from 0 to 1 contains both values that Move switches between.
            param->GetWritableInfo() = DataModel::Objects::CParamInfo(
                DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0, "Shared");
            params.push_back(std::move(param));
        }
    }
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    // One object serves as plug-in, processor and parameter list, so a single shared_ptr governs
    // the lifetime of all three.
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return this; }
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return nullptr;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
    void Process(const DSP::CProcessContext&) noexcept override {}
    void SetBypass(bool) override {}
    [[nodiscard]] bool IsBypassed() const override { return false; }
    [[nodiscard]] Core::IEventProvider* GetBypassChangedEvent() override { return nullptr; }
    [[nodiscard]] Parameters* GetParameters() override { return this; }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    // The index is not checked, so callers must stay within 0 and GetCount() - 1.
    [[nodiscard]] const HostedParameter& GetAt(int index) const override { return *params[index]; }
    [[nodiscard]] HostedParameter& GetAt(int index) override { return *params[index]; }
    // The plug-in's own thread moves a parameter.
    void Move(int index)
    {
        DataModel::Objects::CMTCaptureParam& param = *params[index];
        // Switches between two values so that each call is a real change: from 0.25 to 0.75, then
        // back to 0.25.
        param.SetValue(param.GetValue() < 0.5 ? 0.75 : 0.25);
    }

private:
    // Held by pointer, so the references that GetAt hands out do not depend on where the vector
    // keeps its elements.
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> params;
};

// A slot (id "slot", index 2 unless a test says otherwise) holding an eight-parameter plug-in,
// the engine's gesture actions, the index, status and learn-once parameters and a mapping
// property.
class PluginParamLearnActionsTest : public ::testing::Test
{
protected:
    PluginParamLearnActionsTest()
    {
        // The engine's gesture actions over the GUI's capture, as a skin with a GUI has them.
        skin.model.GetRequiredIds().Add(AppEngine::kGuiBeginCaptureId);
        skin.model.GetRequiredIds().Add(AppEngine::kGuiEndCaptureId);
        (void)AppEngine::RegisterEngineObjects(skin.model, &guiCapture, false);
        // The range up to 100 lets the small slot and parameter indexes of these tests be stored
        // as they are.
        slotIndex = skin.AddParam("slot_index", 0.0, 100.0);
        paramIndex = skin.AddParam("param_index", 0.0, 100.0);
        status = skin.AddParam("status", 0.0);
        learnOnce = skin.AddParam("learn_once", 0.0);
        mapping = new DataModel::Objects::CCaptureCustomProperty();
        (void)skin.model.AddProperty("mapping", mapping, nullptr, true);
        mapping->GetValueChangedEvent().AddListener(mappingChanges);
        plugin = std::make_shared<CSlotTestPlugin>(8, false, false);
        skin.SetSlot(*MakeSlotValue(plugin, "Test"));
        slotEnds = std::make_unique<CParamLearnTestGestureEnd>(journal, *slotIndex, "slot");
        paramEnds = std::make_unique<CParamLearnTestGestureEnd>(journal, *paramIndex, "param");
    }
    ~PluginParamLearnActionsTest() override
    {
        // The counter is declared after the skin and so is destroyed before it; without this the
        // property would keep a listener that is gone.
        mapping->GetValueChangedEvent().RemoveListener(mappingChanges);
    }

    [[nodiscard]] static Containers::CNamedAttributes Named(const ParamLearnAttributes& attributes)
    {
        Containers::CNamedAttributes named;
        for (const auto& [name, value] : attributes)
            named.SetValue(name.c_str(), value.c_str());
        return named;
    }
    // Makes an action from a full set of default attributes, in which each given pair replaces the
    // default of the same name and the value "<absent>" removes it. For example,
    // {"plugin_param_mapping_index", "<absent>"} leaves the action without an explicit slot index.
    // The action is returned even when Bind fails, so that tests can run a partly bound one; the
    // result of Bind goes to bound if that is given.
    template<class Action>
    std::unique_ptr<Action> BindAction(ParamLearnAttributes attributes, bool withTimers = true,
                                       bool* bound = nullptr)
    {
        // These ids all exist in the fixture's skin, so the defaults bind without complaint. The
        // status and learn-once parameters are left out, and a test that needs them names them.
        ParamLearnAttributes all = {
            {"plugin_property_id", "slot"},           {"plugin_param_mapping_index", "2"},
            {"plugin_index_param_id", "slot_index"},  {"param_index_param_id", "param_index"},
            {"param_mapping_property_id", "mapping"}, {"mapped_parameter_index", "4"}};
        for (auto& [name, value] : attributes)
        {
            const auto same = [&](const auto& entry) { return entry.first == name; };
            // Removing the default first keeps each name in the list once, and is all that
            // "<absent>" needs.
            all.erase(std::remove_if(all.begin(), all.end(), same), all.end());
            if (value != "<absent>")
                all.emplace_back(name, value);
        }
        auto action = std::make_unique<Action>(Named(all));
        // Lives only for this call, so whatever the action needs later it must fetch from the
        // connector during Bind.
        CParamLearnTestConnector connector(skin.model, skin.invoker,
                                           withTimers ? &timers : nullptr);
        (void)action->SwapStoredPointer(&skin.log);
        // The log is lent just around Bind, so what the tests read from it was reported by binding
        // and not by later execution.
        const bool result = action->Bind(&connector);
        (void)action->SwapStoredPointer(nullptr);
        if (bound != nullptr)
            *bound = result;
        return action;
    }
    // A user's touch of a control of the plug-in's own editor, raised on a host thread; that
    // thread's id.
    static std::thread::id Touch(CSlotTestPlugin& target, int index)
    {
        // A real second thread, joined before returning: the touch is complete, and its effects
        // are visible to the test's thread, when the caller goes on.
        std::thread host(
            [&target, index]
            {
                DataModel::Objects::CCaptureParam& param = target.processor.Param(index);
                param.BeginCapture();
                // Picks whichever of the two values lies on the other side of 0.5, so repeated
                // touches of one parameter each change its value.
                param.SetValue(param.GetValue() < 0.5 ? 0.75 : 0.25);
                param.EndCapture();
            });
        // Must be read before the join, after which the thread object no longer has an id.
        const std::thread::id hostThread = host.get_id();
        host.join();
        return hostThread;
    }
    std::thread::id Touch(int index) { return Touch(*plugin, index); }
    // The GUI thread's turn: the timers, then what was posted.
    void RunGuiThread()
    {
        // Timers go first, so anything a tick posts is run in the same turn.
        timers.Tick();
        skin.invoker.RunAll();
    }
    [[nodiscard]] const CParamsMappingTable* Table() const
    {
        // Null while the property holds something other than a mapping table. The pointer leads
        // into the property's current value, so fetch it again after each change.
        return static_cast<const CParamsMappingTable*>(
            mapping->GetValue().GetInterface(CParamsMappingTable::kClassId));
    }
    // The list has one place per plug-in parameter, with null where a parameter is not learned, so
    // its size alone would count too many.
    [[nodiscard]] static int CountLearners(const CPluginParamLearningAction& action)
    {
        const auto& learners = action.GetLearners();
        return static_cast<int>(std::count_if(learners.begin(), learners.end(),
                                              [](const auto& each) { return each != nullptr; }));
    }

    // Declared first because the capture and both gesture recorders below hold references to it.
    ParamLearnJournal journal;
    // Declared before the skin, whose gesture actions run it until the model is gone.
    CParamLearnTestGuiCapture guiCapture{journal};
    CParamLearnTestTimers timers;
    CSlotSkin skin;
    DataModel::Objects::CCaptureParam* slotIndex = nullptr;
    DataModel::Objects::CCaptureParam* paramIndex = nullptr;
    DataModel::Objects::CCaptureParam* status = nullptr;
    DataModel::Objects::CCaptureParam* learnOnce = nullptr;
    DataModel::Objects::CCaptureCustomProperty* mapping = nullptr;
    CParamLearnTestCounter mappingChanges;
    std::shared_ptr<CSlotTestPlugin> plugin;
    // Declared after the skin so that both recorders unregister while the skin's parameters still
    // exist.
    std::unique_ptr<CParamLearnTestGestureEnd> slotEnds;
    std::unique_ptr<CParamLearnTestGestureEnd> paramEnds;
};

TEST_F(PluginParamLearnActionsTest, TheSlotIndexComesFromTheAttributeOrTheSlotPropertyId)
{
    // The id ends in a number, from which the action can derive the slot index when the attribute
    // gives none.
    auto* const numbered = new DataModel::Objects::CCaptureCustomProperty();
    (void)skin.model.AddProperty("dsp.input_property3", numbered, nullptr, true);
    struct SCase
    {
        const char* propertyId;
        const char* attribute;
        int32_t expected;
    };
    // A usable attribute wins, so "5" beats the 3 in the id, while "-1" counts as not given and
    // falls back to 3. The attribute is read leniently: "true" is 1, "false" is 0 and "7px" is 7.
    // With no attribute and no number in the id, as for "slot", the index is -1.
    const std::vector<SCase> cases = {{"dsp.input_property3", "<absent>", 3},
                                      {"dsp.input_property3", "5", 5},
                                      {"dsp.input_property3", "-1", 3},
                                      {"dsp.input_property3", "true", 1},
                                      {"dsp.input_property3", "7px", 7},
                                      {"slot", "<absent>", -1},
                                      {"slot", "false", 0}};
    for (const SCase& each : cases)
    {
        const auto action = BindAction<CLearnPluginParameterAction>(
            {{"plugin_property_id", each.propertyId},
             {"plugin_param_mapping_index", each.attribute}});
        EXPECT_EQ(action->GetSlotIndex(), each.expected)
            << each.propertyId << " " << each.attribute;
    }
}

TEST_F(PluginParamLearnActionsTest, ATouchWritesTheSlotAndTheParameterInsideOneGlobalGesture)
{
    const auto action = BindAction<CLearnPluginParameterAction>({});
    action->Execute();
    ASSERT_TRUE(action->IsLearning());
    EXPECT_EQ(CountLearners(*action), 8);
    Touch(7);
    EXPECT_TRUE(journal.empty()) << "nothing is written on the host's thread";
    EXPECT_EQ(skin.invoker.GetQueuedCount(), 0u) << "the host's thread posts nothing";
    RunGuiThread();
    // Both writes lie between one begin and one end, so they belong to a single global gesture.
    // The slot comes before the parameter, so whoever reacts to the parameter already finds the
    // right slot.
    EXPECT_EQ(journal, (ParamLearnJournal{"gui begin", "slot 2", "param 7", "gui end"}));
    // Neither count can be negative, so a sum of zero means that both parameters were written on
    // the test's thread.
    EXPECT_EQ(slotEnds->foreignRuns + paramEnds->foreignRuns, 0);
    // Delivered once: the next turn writes nothing more.
    journal.clear();
    RunGuiThread();
    EXPECT_TRUE(journal.empty());
}

TEST_F(PluginParamLearnActionsTest, TouchesArriveInTheOrderOfTheirLatestTouch)
{
    const auto action = BindAction<CLearnPluginParameterAction>({});
    action->Execute();
    Touch(5);
    Touch(1);
    Touch(3);
    // Touching 5 again moves it behind 1 and 3 instead of queueing it twice, hence three gestures
    // for four touches.
    Touch(5);
    RunGuiThread();
    // 1, 3, then 5: the last one written is the latest touched.
    EXPECT_EQ(paramIndex->GetValue(), 5.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "gui begin"), 3);
    // Each delivery journals four entries: begin, slot, param, end. The param entries are
    // therefore at 2, 2 + 4 = 6 and 6 + 4 = 10.
    const std::vector<std::string> params = {journal[2], journal[6], journal[10]};
    EXPECT_EQ(params, (std::vector<std::string>{"param 1", "param 3", "param 5"}));
}

TEST_F(PluginParamLearnActionsTest, TheHostsThreadNeitherAllocatesNorPostsForATouch)
{
    // What the plug-in's own parameter costs its thread, with nothing listening.
    auto allocationsOfATouch = [this](int index)
    {
        int count = 0;
        std::thread host(
            [&]
            {
                // Created on the host thread because it counts the allocations of its own thread.
                // Counting starts after the parameter is fetched, so starting the thread and the
                // lookup stay out of the result.
                Testing::CThreadAllocationCounter counter;
                DataModel::Objects::CCaptureParam& param = plugin->processor.Param(index);
                counter.Start();
                param.BeginCapture();
                param.SetValue(param.GetValue() < 0.5 ? 0.75 : 0.25);
                param.EndCapture();
                counter.Stop();
                count = counter.GetAllocationsCount();
            });
        host.join();
        return count;
    };
    // Measured before any action exists. The parameter may have costs of its own, so the test
    // compares the two counts instead of demanding zero.
    const int alone = allocationsOfATouch(6);
    const auto action = BindAction<CLearnPluginParameterAction>({});
    action->Execute();
    EXPECT_EQ(allocationsOfATouch(6), alone);
    EXPECT_EQ(skin.invoker.GetQueuedCount(), 0u);
    RunGuiThread();
    EXPECT_EQ(paramIndex->GetValue(), 6.0);
}

TEST_F(PluginParamLearnActionsTest, RunningTogglesLearningAndTheStatus)
{
    const auto action =
        BindAction<CLearnPluginParameterAction>({{"learning_status_param_id", "status"}});
    EXPECT_FALSE(action->IsLearning());
    EXPECT_TRUE(timers.timers.empty());
    // The references held by the fixture and the slot; the checks below look at the difference
    // from this baseline.
    const long unheld = plugin.use_count();
    action->Execute();
    EXPECT_TRUE(action->IsLearning());
    EXPECT_EQ(status->GetValue(), 1.0);
    EXPECT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.lastPeriodMs, CPluginParamLearningAction::kTouchPollPeriodMs);
    EXPECT_EQ(plugin.use_count(), unheld + 1) << "the action holds the plug-in";

    Touch(4);
    // The second run switches learning off while the touch of 4 is stamped but not yet delivered.
    action->Execute();
    EXPECT_FALSE(action->IsLearning());
    EXPECT_EQ(status->GetValue(), 0.0);
    EXPECT_TRUE(action->GetLearners().empty());
    EXPECT_TRUE(timers.timers.empty());
    EXPECT_EQ(plugin.use_count(), unheld) << "the action lets the plug-in go";
    // A touch stamped before the stop, and one after it, write nothing.
    Touch(4);
    RunGuiThread();
    EXPECT_TRUE(journal.empty());

    // Learning can be switched on again, which also shows that the silence above came from the
    // stop and not from a plug-in that could no longer be watched.
    action->Execute();
    Touch(4);
    RunGuiThread();
    EXPECT_EQ(paramIndex->GetValue(), 4.0);
}

TEST_F(PluginParamLearnActionsTest, WithoutSlotIndexOrHostedPluginOnlyTheFlagToggles)
{
    // No index: neither the attribute nor the property id gives one.
    {
        const auto action = BindAction<CLearnPluginParameterAction>(
            {{"plugin_param_mapping_index", "<absent>"}, {"learning_status_param_id", "status"}});
        // The id "slot" carries no number, so removing the attribute leaves no source for an
        // index.
        ASSERT_EQ(action->GetSlotIndex(), -1);
        action->Execute();
        EXPECT_TRUE(action->IsLearning());
        EXPECT_EQ(status->GetValue(), 1.0);
        EXPECT_TRUE(action->GetLearners().empty());
    }
    // A slot value that is no hosted plug-in value.
    {
        // A mapping table is a valid property value but of another class than a hosted plug-in
        // value, so the action finds no parameters in it.
        skin.SetSlot(CParamsMappingTable());
        const auto action =
            BindAction<CLearnPluginParameterAction>({{"learning_status_param_id", "status"}});
        action->Execute();
        EXPECT_TRUE(action->IsLearning());
        EXPECT_EQ(status->GetValue(), 1.0);
        EXPECT_TRUE(action->GetLearners().empty());
        action->Execute();
        EXPECT_EQ(status->GetValue(), 0.0);
    }
    // An empty slot: on, but nothing to watch until a plug-in comes.
    {
        skin.SetSlot(*MakeSlotValue(nullptr, ""));
        const auto action = BindAction<CLearnPluginParameterAction>({});
        action->Execute();
        EXPECT_TRUE(action->GetLearners().empty());
        // The action follows the slot's value while learning is on, so the learners appear as soon
        // as the value is set, without a GUI turn.
        skin.SetSlot(*MakeSlotValue(plugin, "Test"));
        EXPECT_EQ(CountLearners(*action), 8);
    }
}

TEST_F(PluginParamLearnActionsTest, ANewPluginInTheSlotMovesTheLearners)
{
    const auto action = BindAction<CLearnPluginParameterAction>({});
    action->Execute();
    auto next = std::make_shared<CSlotTestPlugin>(3, false, false);
    skin.SetSlot(*MakeSlotValue(next, "Next"));
    EXPECT_TRUE(action->IsLearning());
    ASSERT_EQ(CountLearners(*action), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(action->GetLearners()[i]->GetParameter(), &next->processor.Param(i));
    // The old learners are released through the invoker's queue, so the old plug-in stays
    // referenced until that work has run.
    skin.invoker.RunAll();
    // What remains is the fixture's own pointer.
    EXPECT_EQ(plugin.use_count(), 1) << "the old plug-in is let go";

    Touch(*plugin, 1);
    RunGuiThread();
    EXPECT_TRUE(journal.empty()) << "the old plug-in is no longer watched";
    Touch(*next, 2);
    RunGuiThread();
    EXPECT_EQ(paramIndex->GetValue(), 2.0);
}

// Without a timer provider the action ticks on a thread of its own, which hands each turn to the
// GUI thread's invoker: the raising thread, the audio thread included, never posts.
TEST_F(PluginParamLearnActionsTest, WithoutTimersTouchesAreOnlyStampedAndTheOwnTickDelivers)
{
    const auto action = BindAction<CLearnPluginParameterAction>({}, false);
    action->Execute();
    const std::thread::id first = Touch(3);
    const std::thread::id second = Touch(3);
    // Posts are counted by the posting thread, because the action's tick thread may already have
    // queued turns of its own.
    EXPECT_EQ(skin.invoker.CountPostsFrom(first) + skin.invoker.CountPostsFrom(second), 0u)
        << "the raising thread only stamps";
    EXPECT_TRUE(journal.empty());
    // The tick's turns arrive every 20 ms; a few seconds bound a loaded machine.
    for (int turn = 0; turn < 50 && paramIndex->GetValue() != 3.0; ++turn)
        (void)skin.invoker.WaitAndRunAll(std::chrono::milliseconds(100));
    // The loop allows at most 50 waits of 100 ms, about five seconds, and stops early once the
    // value arrives.
    EXPECT_EQ(paramIndex->GetValue(), 3.0);
    EXPECT_EQ(slotEnds->foreignRuns + paramEnds->foreignRuns, 0);

    // Work still queued when learning stops writes nothing.
    journal.clear();
    Touch(5);
    // Switches learning off with the touch of 5 still undelivered; turns queued by the tick thread
    // may be run below and must then find nothing to write.
    action->Execute();
    skin.invoker.RunAll();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(paramIndex->GetValue(), 3.0);
}

TEST_F(PluginParamLearnActionsTest, LearnersAreDeletedOnTheGuiThreadAfterWhatIsQueued)
{
    const long unheld = plugin.use_count();
    // Bound without timers, so the action ticks on its own thread and its turns go through the
    // invoker's queue.
    auto action = BindAction<CLearnPluginParameterAction>({}, false);
    action->Execute();
    Touch(2);
    // Unbound and deleted with a touch queued: the learners go after it, and it writes nothing.
    action.reset();
    // Deleting the learners is queued work as well, so the queue still has entries after the
    // action itself is gone.
    EXPECT_GT(skin.invoker.GetQueuedCount(), 1u);
    skin.invoker.RunAll();
    EXPECT_TRUE(journal.empty());
    // The plug-in's count returns to the baseline only after the queue has run, since learners
    // waiting for deletion still hold on to it.
    EXPECT_EQ(plugin.use_count(), unheld);
}

TEST_F(PluginParamLearnActionsTest, MacroControlsOfTheProductsOwnPluginAreNotLearned)
{
    DataModel::Objects::CMTSharedMetadata macro;
    const DataModel::Objects::CParamInfo isMacro(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0,
                                                 1.0, "is_macro");
    (void)macro.AddParam("is_macro", &isMacro);
    plugin->processor.Param(3).GetWritableInfo().SetMetadata(&macro);
    {
        // The slot is not yet marked as holding the product's own plug-in, so the macro mark on
        // parameter 3 has no effect and all eight are learned.
        const auto action = BindAction<CLearnPluginParameterAction>({});
        action->Execute();
        EXPECT_EQ(CountLearners(*action), 8) << "another plug-in's parameter is learned";
    }
    DataModel::Objects::CMTSharedMetadata self;
    // This mark goes on the slot's property, while the macro mark is on the parameter; a parameter
    // is skipped when both are present.
    self.SetSelfPlugin();
    skin.slot->GetWritableInfo().SetMetadata(&self);
    const auto action = BindAction<CLearnPluginParameterAction>({});
    action->Execute();
    ASSERT_EQ(action->GetLearners().size(), 8u);
    // The skipped parameter leaves a null in its place, so a position in the list still equals the
    // parameter's index: eight places, seven learners.
    EXPECT_EQ(action->GetLearners()[3], nullptr);
    EXPECT_EQ(CountLearners(*action), 7);
    Touch(3);
    RunGuiThread();
    EXPECT_TRUE(journal.empty());
}

TEST_F(PluginParamLearnActionsTest, BindReportsWhatIsMissing)
{
    // An object that exists but is neither a parameter nor a property, for the wrong-type cases.
    skin.AddString("text");
    struct SCase
    {
        ParamLearnAttributes attributes;
        bool bound;
        std::vector<std::string> logged;
    };
    // Each case names the changed attributes, the expected result of Bind and the expected log.
    // The slot property and the index parameter are required, so Bind fails without them; a bad
    // status parameter is logged, yet Bind succeeds.
    const std::vector<SCase> cases = {
        {{}, true, {}},
        {{{"plugin_property_id", "nowhere"}},
         false,
         {"nowhere: Unknown identifier (object does not exist)."}},
        {{{"param_index_param_id", "text"}},
         false,
         {"text: Unknown object identifier (wrong object type)."}},
        // The slot-index parameter is written when there is one, but not needed.
        {{{"plugin_index_param_id", "nowhere"}},
         true,
         {"nowhere: Unknown identifier (object does not exist)."}},
        {{{"learning_status_param_id", "text"}},
         true,
         {"text: Unknown object identifier (wrong object type)."}},
    };
    for (const SCase& each : cases)
    {
        // The skin and its log are shared by the cases, so entries of the previous one must go
        // first.
        skin.log.Clear();
        bool bound = false;
        const auto action = BindAction<CLearnPluginParameterAction>(each.attributes, true, &bound);
        EXPECT_EQ(bound, each.bound) << testing::PrintToString(each.attributes);
        EXPECT_EQ(skin.Logged(), each.logged) << testing::PrintToString(each.attributes);
    }
}

TEST_F(PluginParamLearnActionsTest, BindNeedsTheEngineGestureActions)
{
    // A model without the engine's objects: the slot and the index parameter alone.
    AppEngine::CSkinModel bare{nullptr, &skin.invoker, nullptr, nullptr};
    auto* const slot = new DataModel::Objects::CCaptureCustomProperty();
    slot->SetValue(*MakeSlotValue(plugin, "Test"));
    ASSERT_TRUE(bare.AddProperty("slot", slot, nullptr, true));
    auto* const index = new DataModel::Objects::CCaptureParam();
    index->GetWritableInfo() = DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal,
                                                              0.0, 100.0, 0.0, "param_index");
    ASSERT_TRUE(bare.AddCaptureParam("param_index", index, nullptr, true));
    CParamLearnTestConnector connector(bare, skin.invoker, &timers);
    // Declared after the model and the connector, so it is destroyed before the objects it writes
    // to.
    CLearnPluginParameterAction action(Named({{"plugin_property_id", "slot"},
                                              {"plugin_param_mapping_index", "2"},
                                              {"param_index_param_id", "param_index"}}));
    (void)action.SwapStoredPointer(&skin.log);
    EXPECT_FALSE(action.Bind(&connector));
    (void)action.SwapStoredPointer(nullptr);
    EXPECT_EQ(skin.Logged(), (std::vector<std::string>{
                                 "gui.BeginCapture: Unknown identifier (object does not exist).",
                                 "gui.EndCapture: Unknown identifier (object does not exist).",
                                 ": Unknown identifier (object does not exist)."}))
        << "the slot-index parameter's id is looked up even when it is not given";
    // Still a toggle, whose touches write without the global gesture.
    action.Execute();
    // Bind reported failure, but it had found the slot and the index parameter, and those are
    // enough to deliver the touch.
    Touch(5);
    RunGuiThread();
    EXPECT_EQ(index->GetValue(), 5.0);
}

TEST_F(PluginParamLearnActionsTest, AssigningGrowsTheTableToTheEntryOnce)
{
    const auto action = BindAction<CAssignPluginParametersAction>({});
    action->Execute();
    Touch(7);
    RunGuiThread();
    const CParamsMappingTable* table = Table();
    ASSERT_NE(table, nullptr);
    // The default entry index is 4, and rows count from 0, so the table needs 4 + 1 = 5 rows; the
    // ones before it stay empty.
    ASSERT_EQ(table->GetRowsCount(), 5);
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_TRUE(table->IsEmpty(row)) << row;
    ASSERT_EQ(table->GetEntriesCount(4), 1);
    // Slot 2 and parameter 7, followed by the 0.0 and 1.0 that a plain AddTarget also leaves in an
    // entry.
    EXPECT_EQ(*table->GetEntry(4, 0), (CParamsMappingTable::PluginParamIndex{2, 7, 0.0, 1.0}));
    // Growing the table and adding the target reach the property as one new value, so listeners do
    // not see the grown table without its target.
    EXPECT_EQ(mappingChanges.count, 1);
    EXPECT_EQ(journal.front(), "gui begin");
    EXPECT_EQ(journal.back(), "gui end");

    Touch(7);
    RunGuiThread();
    EXPECT_EQ(Table()->GetEntriesCount(4), 1);
    EXPECT_EQ(mappingChanges.count, 1) << "a target already there sets nothing";

    Touch(1);
    RunGuiThread();
    ASSERT_EQ(Table()->GetEntriesCount(4), 2);
    // A different parameter is appended after the first one, so an entry can have several targets
    // in the order they were assigned.
    EXPECT_EQ(*Table()->GetEntry(4, 1), (CParamsMappingTable::PluginParamIndex{2, 1, 0.0, 1.0}));
    EXPECT_TRUE(action->IsLearning());
}

TEST_F(PluginParamLearnActionsTest, AssigningKeepsTheOtherEntriesOfTheTable)
{
    CParamsMappingTable before;
    // One row more than entry 4 needs, so the check below also shows that assigning does not
    // shrink the table.
    ASSERT_TRUE(before.SetRowsCount(6));
    // The arguments are row, slot and parameter: row 0 gets parameter 3 of slot 1.
    ASSERT_TRUE(before.AddTarget(0, 1, 3));
    ASSERT_TRUE(before.AddTarget(4, 0, 0));
    mapping->SetValue(before);
    const auto action = BindAction<CAssignPluginParametersAction>({});
    action->Execute();
    Touch(6);
    RunGuiThread();
    ASSERT_EQ(Table()->GetRowsCount(), 6);
    EXPECT_EQ(*Table()->GetEntry(0, 0), (CParamsMappingTable::PluginParamIndex{1, 3, 0.0, 1.0}));
    ASSERT_EQ(Table()->GetEntriesCount(4), 2);
    EXPECT_EQ(*Table()->GetEntry(4, 1), (CParamsMappingTable::PluginParamIndex{2, 6, 0.0, 1.0}));
}

TEST_F(PluginParamLearnActionsTest, AnEntryBeyondTheTablesLimitGetsNothing)
{
    // The largest int32_t value: the rows needed would be one more than it, which the type cannot
    // hold. The touch must leave the property untouched, and learning stays on.
    const auto action =
        BindAction<CAssignPluginParametersAction>({{"mapped_parameter_index", "2147483647"}});
    action->Execute();
    Touch(7);
    RunGuiThread();
    EXPECT_EQ(mappingChanges.count, 0);
    EXPECT_EQ(Table(), nullptr);
    EXPECT_TRUE(action->IsLearning());
}

TEST_F(PluginParamLearnActionsTest, LearnOnceAtItsMaximumSwitchesAssigningOff)
{
    struct SCase
    {
        double learnOnceValue;
        bool targetThere;
        bool learningAfter;
    };
    // Only a value at the parameter's maximum of 1.0 switches learning off; 0.5 does not. It does
    // so even when the touched parameter is already a target and nothing is added.
    const std::vector<SCase> cases = {
        {1.0, false, false}, {1.0, true, false}, {0.5, false, true}, {0.0, true, true}};
    for (const SCase& each : cases)
    {
        CParamsMappingTable before;
        if (each.targetThere)
        {
            ASSERT_TRUE(before.SetRowsCount(5));
            ASSERT_TRUE(before.AddTarget(4, 2, 7));
        }
        // Set in each case, even when empty, so that Table() is not null and targets of the
        // previous case are gone.
        mapping->SetValue(before);
        learnOnce->SetValue(each.learnOnceValue);
        const auto action = BindAction<CAssignPluginParametersAction>(
            {{"learn_once_param_id", "learn_once"}, {"learning_status_param_id", "status"}});
        action->Execute();
        ASSERT_EQ(status->GetValue(), 1.0);
        journal.clear();
        // Both touches are pending before the turn, so the first delivery has to stop the second
        // one as well.
        Touch(7);
        Touch(2);
        RunGuiThread();
        const std::string label = std::to_string(each.learnOnceValue) +
                                  (each.targetThere ? " with the target" : " without it");
        EXPECT_EQ(action->IsLearning(), each.learningAfter) << label;
        EXPECT_EQ(status->GetValue(), each.learningAfter ? 1.0 : 0.0) << label;
        EXPECT_EQ(action->GetLearners().empty(), !each.learningAfter) << label;
        // Switched off by the first touch, the second one assigns nothing.
        EXPECT_EQ(Table()->GetEntriesCount(4), each.learningAfter ? 2 : 1) << label;
        // Learning may be switched off in the middle of a delivery, and the global gesture must
        // still be closed.
        EXPECT_EQ(journal.back(), "gui end") << label;
    }
}

TEST_F(PluginParamLearnActionsTest, TheAssignFactoryNeedsAnEntryIndex)
{
    struct SCase
    {
        const char* index;
        std::optional<int32_t> made;
    };
    // An empty optional means that the factory refuses. Negative, fractional, non-numeric and
    // absent values are refused, while "true" and "false" are read as 1 and 0.
    const std::vector<SCase> cases = {{"-1", std::nullopt},
                                      {"abc", std::nullopt},
                                      {"1.5", std::nullopt},
                                      {"<absent>", std::nullopt},
                                      {"true", 1},
                                      {"false", 0},
                                      {"4", 4}};
    CAssignPluginParametersActionFactory factory;
    for (const SCase& each : cases)
    {
        skin.log.Clear();
        // The other ids are left out on purpose: creation checks the entry index alone, and
        // whether ids resolve is a matter for Bind.
        ParamLearnAttributes attributes = {{"plugin_property_id", "slot"}};
        if (std::string(each.index) != "<absent>")
            attributes.emplace_back("mapped_parameter_index", each.index);
        (void)factory.SwapStoredPointer(&skin.log);
        const std::unique_ptr<AppEngine::ICustomAction> made(
            factory.CreateAction(Named(attributes)));
        (void)factory.SwapStoredPointer(nullptr);
        if (!each.made.has_value())
        {
            EXPECT_EQ(made, nullptr) << each.index;
            ASSERT_EQ(skin.log.GetEntries().size(), 1u) << each.index;
            EXPECT_EQ(skin.log.GetEntries()[0].type, Core::kMessageTypeError);
            EXPECT_STREQ(skin.log.GetEntries()[0].message.c_str(),
                         "cannot create action: mapped_parameter_index attribute should be a "
                         "valid positive integer value");
            continue;
        }
        ASSERT_NE(made, nullptr) << each.index;
        EXPECT_TRUE(skin.Logged().empty()) << each.index;
        // The factory returns the interface, so the cast is needed to confirm the concrete type
        // and read its index.
        const auto* const assign = dynamic_cast<const CAssignPluginParametersAction*>(made.get());
        ASSERT_NE(assign, nullptr);
        EXPECT_EQ(assign->GetMappedParameterIndex(), *each.made) << each.index;
    }
    // Without a log the refusal is silent.
    EXPECT_EQ(std::unique_ptr<AppEngine::ICustomAction>(
                  factory.CreateAction(Named({{"mapped_parameter_index", "-1"}}))),
              nullptr);
}

TEST_F(PluginParamLearnActionsTest, AssigningNeedsTheMappingProperty)
{
    bool bound = true;
    // The id "slot_index" exists but names a parameter where a property is needed, so the log
    // reports a wrong type and not an unknown id.
    const auto action = BindAction<CAssignPluginParametersAction>(
        {{"param_mapping_property_id", "slot_index"}}, true, &bound);
    EXPECT_FALSE(bound);
    EXPECT_EQ(skin.Logged(), (std::vector<std::string>{
                                 "slot_index: Unknown object identifier (wrong object type)."}));
    action->Execute();
    Touch(1);
    RunGuiThread();
    // Touches are still delivered to a partly bound action: the global gesture opens and closes,
    // but there is no property to write to.
    EXPECT_EQ(journal, (ParamLearnJournal{"gui begin", "gui end"}));
}

TEST_F(PluginParamLearnActionsTest, TouchesFromAHostThreadMeetTheGuiThreadsTurns)
{
    const auto action = BindAction<CAssignPluginParametersAction>({});
    action->Execute();
    std::atomic<bool> isDone{false};
    std::thread host(
        [&]
        {
            // 200 rounds over eight parameters touch each one 25 times. Repeated targets add
            // nothing, so the entry must end with exactly eight.
            for (int round = 0; round < 200; ++round)
            {
                DataModel::Objects::CCaptureParam& param = plugin->processor.Param(round % 8);
                // There is no begin or end of a gesture here; a change of value alone counts as a
                // touch.
                param.SetValue(param.GetValue() < 0.5 ? 0.75 : 0.25);
            }
            isDone.store(true);
        });
    while (!isDone.load())
        RunGuiThread();
    host.join();
    // Delivers touches stamped after the last turn of the loop. It follows the join, so no further
    // touch can arrive.
    RunGuiThread();
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->GetEntriesCount(4), 8);
}

TEST_F(PluginParamLearnActionsTest, LearningSwitchesWhileAHostThreadTouches)
{
    // Learners are made and dropped while their parameters raise events on another thread.
    auto shared = std::make_shared<CParamLearnTestSharedPlugin>(8);
    skin.SetSlot(*MakeSlotValue(shared, "Shared"));
    // Covers both ways of ticking, as the learners are then polled from different places.
    for (const bool withTimers : {true, false})
    {
        const auto action = BindAction<CLearnPluginParameterAction>({}, withTimers);
        // Atomic because the test's thread sets it while the host thread polls it.
        std::atomic<bool> isDone{false};
        std::thread host(
            [&]
            {
                while (!isDone.load())
                {
                    shared->Move(6);
                    // A short pause spreads the touches over many toggles instead of letting the
                    // host thread spin.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        // An even number of toggles, so learning is off again afterwards; the single Execute below
        // relies on that to switch it on.
        for (int round = 0; round < 100; ++round)
        {
            action->Execute();
            RunGuiThread();
        }
        // Learning once more: the host's touches arrive (within a bound).
        paramIndex->SetValue(0.0);
        action->Execute();
        ASSERT_TRUE(action->IsLearning());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The host keeps moving parameter 6, so one touch after the switch is enough. The deadline
        // turns a lost touch into a failed check instead of an endless loop.
        while (paramIndex->GetValue() != 6.0 && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            RunGuiThread();
        }
        EXPECT_EQ(paramIndex->GetValue(), 6.0) << withTimers;
        // Learning stops while the host is still touching, so learners are dropped under load once
        // more before the thread is told to finish.
        action->Execute();
        isDone.store(true);
        host.join();
        RunGuiThread();
        EXPECT_FALSE(action->IsLearning());
    }
}

TEST_F(PluginParamLearnActionsTest, BothActionsAreOfferedToThePluginEditors)
{
    struct SCase
    {
        const char* name;
        bool isAssign;
    };
    for (const SCase& each : {SCase{"PluginHost::TogglePluginParamLearn", false},
                              SCase{"PluginHost::TogglePluginParamsAssign", true}})
    {
        // Kept in a local because the iterator found below points into it.
        const auto types = Plugin::GetHostedSlotActionTypes();
        const auto found =
            std::find_if(types.begin(), types.end(),
                         [&](const auto& type) { return std::string(type.typeName) == each.name; });
        ASSERT_NE(found, types.end()) << each.name;
        // The maker returns an owning raw pointer, taken over here at once; the clone and the made
        // action are handled the same way.
        const std::unique_ptr<AppEngine::ICustomActionFactory> factory(
            found->maker(nullptr, nullptr));
        ASSERT_NE(factory, nullptr) << each.name;
        // The action is made by the clone and not by the original, which shows that a cloned
        // factory still makes the same kind.
        const std::unique_ptr<AppEngine::ICustomActionFactory> clone(factory->Clone());
        // The assign factory refuses to work without an entry index, and 0 is the smallest one it
        // accepts; the learn factory gets the same attributes.
        const std::unique_ptr<AppEngine::ICustomAction> made(
            clone->CreateAction(Named({{"mapped_parameter_index", "0"}})));
        ASSERT_NE(made, nullptr) << each.name;
        // Both casts are checked for each name, so an action that was of both types, or of
        // neither, would fail as well.
        EXPECT_EQ(dynamic_cast<CAssignPluginParametersAction*>(made.get()) != nullptr,
                  each.isAssign)
            << each.name;
        EXPECT_EQ(dynamic_cast<CLearnPluginParameterAction*>(made.get()) != nullptr, !each.isAssign)
            << each.name;
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost
