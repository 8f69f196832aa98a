// A skin model's life: the order of enabling and disabling, persistent objects and their change
// events, the "state" entry, removing objects, clearing, releasing and the script engine.
#include "Mirren/AppEngine/SkinModelImpl.h"

#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include "ModelStateTestSupport.h"
#include "SkinModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::Objects::CCaptureParam;
using Testing::CFakeMetadata;
using Testing::CFakeScriptEngineFactory;
using Testing::CJournal;
using Testing::CJournalLink;
using Testing::CJournalOwned;
using Testing::CJournalTimerProxy;

// Counts the notifications of one event.
class CCounter final : public Core::ICommand
{
public:
    // Registration lasts as long as the counter, so the event must outlive it. In these tests the
    // events belong to the fixture's model, which is destroyed after the locals of a test body.
    explicit CCounter(Core::IEventProvider& event) : event(event) { event.AddListener(*this); }
    ~CCounter() override { event.RemoveListener(*this); }
    void Execute() override { ++count; }

    // Left public so that a test can set it back to 0 between two phases and count the next one by
    // itself.
    int count = 0;

private:
    Core::IEventProvider& event;
};

// Writes "notify" into the journal on each notification.
class CJournalListener final : public Core::ICommand
{
public:
    CJournalListener(Core::IEventProvider& event, CJournal& journal)
        : event(event), journal(journal)
    {
        // Listening starts at construction, so where a test declares the listener decides which
        // notifications reach the journal.
        event.AddListener(*this);
    }
    ~CJournalListener() override { event.RemoveListener(*this); }
    void Execute() override { journal.push_back("notify"); }

private:
    Core::IEventProvider& event;
    CJournal& journal;
};

// The model lives on the test thread: commands handed to its invoker run at once.
class SkinModelLifecycleTest : public ::testing::Test
{
protected:
    // A parameter from 0 to 10 at defaultValue, owned by the model.
    CCaptureParam* AddParam(const char* id, double defaultValue,
                            const CFakeMetadata* metadata = nullptr)
    {
        // The last argument of AddParam hands the object to the model. The returned pointer is for
        // access only and dangles after ReleaseObjects.
        auto* const param = new CCaptureParam();
        param->GetWritableInfo().SetMax(10.0);
        param->GetWritableInfo().SetDefault(defaultValue);
        param->GetWritableInfo().SetMetadata(metadata);
        // The value is set apart from the default, so a new parameter starts at its default and
        // tests can later tell a reset from a kept value.
        param->SetValue(defaultValue);
        EXPECT_TRUE(model.AddParam(id, param, nullptr, true));
        return param;
    }

    // The model takes the addresses of these three members, so they are declared before it:
    // members are destroyed in reverse order and the model goes first.
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timers, &invoker, nullptr, &log};
};

// The proxy, the links and the listener all write into one journal, so a single comparison checks
// the order across them and not just within each kind.
TEST_F(SkinModelLifecycleTest, EnablingUpdatesResumesThenNotifiesAndDisablingTheReverse)
{
    CJournal journal;
    CCaptureParam source;
    ASSERT_TRUE(model.AddParamTimerProxy(
        "gain", new CJournalTimerProxy(journal, "proxy", &source, &timers), nullptr, true));
    CJournalLink first(journal, "first");
    CJournalLink second(journal, "second");
    // Passing false leaves the link with the test. It is a local object, so the model has to
    // forget it through Clear before the body ends.
    model.AddDisconnectAndPause(&first, false);
    model.AddDisconnectAndPause(&second, false);
    EXPECT_EQ(journal, (CJournal{"first pause", "second pause"})) << "paused while disabled";
    CJournalListener listener(model.GetEnabledChangedEvent(), journal);

    journal.clear();
    model.SetEnabled(true);
    // The repeated call must do nothing. If it ran the sequence again, the journal compared below
    // would hold its four entries twice.
    model.SetEnabled(true);
    EXPECT_TRUE(model.IsEnabled());
    // Proxies are brought up to date before any link resumes, and listeners hear of the change
    // last, when everything already runs.
    EXPECT_EQ(journal, (CJournal{"proxy update", "first resume", "second resume", "notify"}));

    journal.clear();
    CJournalLink late(journal, "late");
    model.AddDisconnectAndPause(&late, false);
    EXPECT_TRUE(journal.empty()) << "a link added to an enabled model runs";
    model.SetEnabled(false);
    model.SetEnabled(false);
    // The phases are reversed, with listeners told first and links paused afterwards, but the
    // links themselves keep the order in which they were added: first, second, late. The proxy
    // writes nothing when the model is disabled.
    EXPECT_EQ(journal, (CJournal{"notify", "first pause", "second pause", "late pause"}));

    journal.clear();
    model.Clear();
    // Disconnecting follows the order of adding too. The model is already disabled here, so no
    // further pause or notification is expected.
    EXPECT_EQ(journal, (CJournal{"first disconnect", "second disconnect", "late disconnect"}));
    // The model owns the proxy, which refers to the local journal and source. Releasing it here
    // destroys it while both still exist.
    model.ReleaseObjects();
}

TEST_F(SkinModelLifecycleTest, ALinkAddedWhileDisabledIsResumedByTheNextEnable)
{
    CJournal journal;
    // One full cycle before the link arrives shows that a link added afterwards is treated like
    // one added to a model that was never enabled.
    model.SetEnabled(true);
    model.SetEnabled(false);
    CJournalLink link(journal, "link");
    model.AddDisconnectAndPause(&link, false);
    model.SetEnabled(true);
    EXPECT_EQ(journal, (CJournal{"link pause", "link resume"}));
    // The link dies with this scope, before the model does, so the model must drop it now.
    model.Clear();
}

TEST_F(SkinModelLifecycleTest, ApplyingAStateCyclesAnEnabledModelOnlyAndReportsTheApply)
{
    AddParam("gain", 0.0);
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, false));
    CCounter changes(model.GetEnabledChangedEvent());
    Testing::CCallbackFactoryProbe callbacks;
    CModelState state(&callbacks);
    ASSERT_TRUE(model.CaptureState(state, nullptr, false));

    // Applied while disabled, the state is accepted but the model is not switched, so the counter
    // stays at 0.
    EXPECT_TRUE(model.ApplyState(state));
    EXPECT_EQ(changes.count, 0) << "a disabled model stays as it is";
    model.SetEnabled(true);
    // SetEnabled(true) has itself notified, so the count restarts here. The 2 expected below then
    // comes from ApplyState alone: one notification for switching off and one for switching on
    // again.
    changes.count = 0;
    EXPECT_TRUE(model.ApplyState(state));
    EXPECT_EQ(changes.count, 2) << "off, then on";
    EXPECT_TRUE(model.IsEnabled());
}

TEST_F(SkinModelLifecycleTest, PersistentChangesNotifyAndTrackedOnesNotifyTheSecondEventToo)
{
    // The tree is metadata, then outer, then inner and transient. Only pan carries it, so a
    // notification from inside the tree counts as a change of pan.
    CFakeMetadata metadata;
    CFakeMetadata::CItem& outer = metadata.Item("outer");
    outer.children = std::make_unique<CFakeMetadata>();
    CFakeMetadata::CItem& inner = outer.children->Item("inner");
    CFakeMetadata::CItem& transient = outer.children->Item("transient");
    transient.isPersistent = false;
    CCaptureParam* const gain = AddParam("gain", 0.0);
    CCaptureParam* const pan = AddParam("pan", 0.0, &metadata);
    CCounter persistent(model.GetPersistentChangeEvent());
    CCounter tracked(model.GetTrackedChangeEvent());
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, false));
    // The last argument makes the object tracked. With true for pan and false for gain, a change
    // of pan raises both counters and a change of gain only the first.
    ASSERT_TRUE(model.AddPersistentObject("pan", nullptr, true));
    EXPECT_FALSE(model.AddPersistentObject("gain", nullptr, false)) << "persistent already";
    EXPECT_FALSE(model.AddPersistentObject("absent", nullptr, false));

    gain->SetValue(1.0);
    EXPECT_EQ(persistent.count, 1);
    EXPECT_EQ(tracked.count, 0);
    pan->SetValue(1.0);
    EXPECT_EQ(persistent.count, 2);
    EXPECT_EQ(tracked.count, 1);
    // No parameter value changes here. The notification of the nested item alone takes persistent
    // from 2 to 3 and tracked from 1 to 2.
    inner.changed.Notify();
    EXPECT_EQ(persistent.count, 3) << "a stored metadata item two levels down";
    EXPECT_EQ(tracked.count, 2);
    transient.changed.Notify();
    EXPECT_EQ(persistent.count, 3) << "an item not stored with the state is not followed";

    model.Clear();
    // Clear ends the following of changes but does not destroy the parameters, so both pointers
    // can still be used to show that the counts stay at 3 and 2.
    gain->SetValue(2.0);
    pan->SetValue(2.0);
    inner.changed.Notify();
    EXPECT_EQ(persistent.count, 3);
    EXPECT_EQ(tracked.count, 2);
}

TEST_F(SkinModelLifecycleTest, TheStateEntryRoundTripsThroughXml)
{
    CCaptureParam* const gain = AddParam("gain", 0.0);
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, false));
    gain->SetValue(3.0);
    Serialization::CXmlDataObject xml("s");
    ASSERT_TRUE(model.Serialize(xml));
    // Moving away from the written 3.0 makes the read do visible work; otherwise the final check
    // would pass even if nothing were read.
    gain->SetValue(7.0);
    EXPECT_TRUE(model.DeSerialize(xml));
    EXPECT_EQ(gain->GetValue(), 3.0);
}

TEST_F(SkinModelLifecycleTest, ReadingKeepsOrResetsWhatTheStreamLacks)
{
    // The stream holds at most gain = 3, and the defaults are gain 2 and pan 1. Just before the
    // read gain is 7 and pan is 5. A result of 3 therefore means read, 2 or 1 means reset, and 7
    // or 5 means left alone.
    const struct
    {
        const char* name;
        bool isIncremental;
        bool hasState;
        bool result;
        double gain;
        double pan;
    } kCases[] = {
        {"complete read resets what it lacks", false, true, true, 3.0, 1.0},
        {"incremental read keeps what it lacks", true, true, true, 3.0, 5.0},
        {"failed complete read resets everything", false, false, false, 2.0, 1.0},
        {"failed incremental read changes nothing", true, false, false, 7.0, 5.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Frees both ids for this round, since registering a taken id fails. In the first round
        // there is nothing to release.
        model.ReleaseObjects();
        CCaptureParam* const gain = AddParam("gain", 2.0);
        CCaptureParam* const pan = AddParam("pan", 1.0);
        ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, false));
        gain->SetValue(3.0);
        Serialization::CXmlDataObject xml("s");
        // Without this write the object stays without a state entry, which is what makes
        // DeSerialize return false in the last two cases.
        if (c.hasState)
        {
            ASSERT_TRUE(model.Serialize(xml));
        }
        // Persistent only after the write: the stream holds no value of it.
        ASSERT_TRUE(model.AddPersistentObject("pan", nullptr, false));
        gain->SetValue(7.0);
        pan->SetValue(5.0);
        Serialization::Testing::CIncrementalView incremental(xml);
        // The two operands have different types, so one is cast to the common interface. The
        // reference then binds to the chosen object itself, without a copy.
        Serialization::IReadDataStream& stream =
            c.isIncremental ? static_cast<Serialization::IReadDataStream&>(incremental) : xml;
        EXPECT_EQ(model.DeSerialize(stream), c.result);
        EXPECT_EQ(gain->GetValue(), c.gain);
        EXPECT_EQ(pan->GetValue(), c.pan);
    }
}

// An object kept out of both preset and undo streams is state of the view (the page a skin
// shows): saved and restored with the model's state, but its changes notify neither event. Kept
// out of one of them only, or saved in every context, it notifies as any other.
TEST_F(SkinModelLifecycleTest, ChangesOfViewStateNotifyNothingButTheStateKeepsIt)
{
    struct CContextCase
    {
        const char* context;
        int changes;
    };
    // The leading minus covers the whole list, whatever its order: both two-name forms give 0
    // changes. Naming one context after the minus, or having no minus, still gives 1.
    const CContextCase cases[] = {
        {"-Preset;Undo", 0}, {"-Undo;Preset", 0}, {"-Undo", 1},
        {"-Preset", 1},      {"Preset", 1},       {"", 1},
    };
    for (const CContextCase& c : cases)
    {
        SCOPED_TRACE(c.context);
        model.Clear();
        model.ReleaseObjects();
        DataModel::Objects::CMTSharedMetadata metadata;
        if (*c.context != 0)
            metadata.SetPersistenceContext(c.context);
        CCaptureParam* const page = AddParam("page", 0.0, nullptr);
        // The helper accepts only the fake metadata, so the real one is attached afterwards,
        // before the parameter becomes persistent.
        page->GetWritableInfo().SetMetadata(&metadata);
        CCounter persistent(model.GetPersistentChangeEvent());
        CCounter tracked(model.GetTrackedChangeEvent());
        ASSERT_TRUE(model.AddPersistentObject("page", nullptr, true));
        page->SetValue(3.0);
        EXPECT_EQ(persistent.count, c.changes);
        EXPECT_EQ(tracked.count, c.changes);
        Testing::CCallbackFactoryProbe callbacks;
        CModelState state(&callbacks);
        ASSERT_TRUE(model.CaptureState(state, nullptr, false));
        page->SetValue(1.0);
        EXPECT_TRUE(model.ApplyState(state));
        // This holds in all six cases: 3 was captured, 1 was set afterwards and applying brings 3
        // back, even where the change notified nothing.
        EXPECT_EQ(page->GetValue(), 3.0);
    }
}

TEST_F(SkinModelLifecycleTest, RemoveObjectTakesTheIdOutOfEveryDictionaryAndStopsItsEvents)
{
    CCaptureParam* const gain = AddParam("gain", 0.0);
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, false));
    ASSERT_TRUE(model.AddExposedObject("gain", nullptr));
    // Unlike AddPersistentObject, which answers false for an id it already holds, exposing twice
    // succeeds. An id that is not registered fails in both.
    EXPECT_TRUE(model.AddExposedObject("gain", nullptr)) << "exposed already is no failure";
    EXPECT_FALSE(model.AddExposedObject("absent", nullptr));
    CCounter persistent(model.GetPersistentChangeEvent());

    model.RemoveObject("gain");
    // Removing an unknown id is tolerated and needs no check by the caller.
    model.RemoveObject("absent");
    EXPECT_EQ(model.GetObjects().GetObject("gain"), nullptr);
    EXPECT_EQ(model.GetPersistentObjects().GetObject("gain"), nullptr);
    EXPECT_EQ(model.GetExposedObjects().GetObject("gain"), nullptr);
    // RemoveObject takes the id away but does not destroy the object, so the pointer is still
    // usable and its change must reach no counter.
    gain->SetValue(4.0);
    EXPECT_EQ(persistent.count, 0);
}

TEST_F(SkinModelLifecycleTest, ReleaseDestroysOwnedObjectsOnceLastTakenFirstAndTheModelRefills)
{
    CJournal journal;
    // Destruction runs from the last object taken to the first, so an object may rely on those
    // handed over before it until its own end.
    model.AddOwnedObject(new CJournalOwned(journal, "parent"));
    model.AddOwnedObject(new CJournalOwned(journal, "helper"));
    model.AddOwnedObject(new CJournalOwned(journal, "last"));
    EXPECT_FALSE(model.AddOwnedObject(nullptr));
    model.GetRequiredIds().Add("gain");
    AddParam("gain", 0.0);

    model.Clear();
    model.Clear();
    EXPECT_TRUE(journal.empty()) << "clearing destroys nothing";
    model.ReleaseObjects();
    EXPECT_EQ(journal, (CJournal{"last destroyed", "helper destroyed", "parent destroyed"}));
    EXPECT_EQ(model.GetObjects().GetObject("gain"), nullptr);
    // The release empties the required ids as well as the dictionaries, so a model to be filled
    // again needs its required ids added anew.
    EXPECT_FALSE(model.GetRequiredIds().IsExposed("gain"));

    model.ReleaseObjects();
    EXPECT_EQ(journal.size(), 3u) << "each once";
    // The id is free again after the release, so the same name can be registered a second time.
    AddParam("gain", 0.0);
    EXPECT_NE(model.GetObjects().GetObject("gain"), nullptr);
}

TEST_F(SkinModelLifecycleTest, TheScriptEngineIsMadeOnceDisconnectedByClearAndDestroyedOnRelease)
{
    CJournal journal;
    CFakeScriptEngineFactory factory(journal);
    EXPECT_EQ(model.GetScriptEngine(), nullptr) << "no factory";
    EXPECT_EQ(model.SetScriptEngineFactory(&factory), nullptr);
    model.SetScriptEngineSettings(false, true);
    // The first creation will fail. Peeking must not use up that failure, because it returns what
    // exists and creates nothing.
    factory.failuresLeft = 1;
    EXPECT_EQ(model.PeekScriptEngine(), nullptr);
    EXPECT_EQ(model.GetScriptEngine(), nullptr);
    IAppScriptEngine* const engine = model.GetScriptEngine();
    ASSERT_NE(engine, nullptr) << "asked again after a failure";
    EXPECT_EQ(model.GetScriptEngine(), engine);
    EXPECT_EQ(model.PeekScriptEngine(), engine);
    // Two entries stand for the failed attempt and the successful one. The later calls add none,
    // and the settings false and true arrive at the factory as "jit off gc on".
    EXPECT_EQ(journal, (CJournal{"create jit off gc on", "create jit off gc on"}));

    journal.clear();
    model.Clear();
    EXPECT_EQ(journal, (CJournal{"engine disconnect"}));
    model.ReleaseObjects();
    // The release adds the destruction but no second disconnect, since Clear has already done that
    // step. It also happens while the journal and factory still exist.
    EXPECT_EQ(journal, (CJournal{"engine disconnect", "engine destroyed"}));
    EXPECT_EQ(model.PeekScriptEngine(), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine
