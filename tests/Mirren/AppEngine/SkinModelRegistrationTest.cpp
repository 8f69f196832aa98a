// Registering objects in a skin model: what the required-ids filter keeps out, taken ids, the
// ownership of what is handed over, connections of the disconnect forms, timer proxies reached
// through their id and events entered whatever the filter says.
#include "Mirren/AppEngine/SkinModelImpl.h"

#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "SkinModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace Mirren::AppEngine
{
namespace
{

using Testing::CJournal;
using Testing::CJournalThreadProxy;
using Testing::CJournalTimerProxy;

// Kept outside the counted objects, so that a test can still read the numbers after the model has
// destroyed them.
struct CCounts
{
    int disconnects = 0;
    int destroyed = 0;
};

// A model value of any kind that counts its disconnections and destructions.
template<class Base>
class TCounted final : public Base, public virtual Core::IDisconnect
{
public:
    template<class... Args>
    explicit TCounted(CCounts& counts, Args&&... args)
        : Base(std::forward<Args>(args)...), counts(counts)
    {
    }
    // The destructor writes through the reference, so the counts must outlive the object. The
    // tests call ReleaseObjects before their counts leave scope.
    ~TCounted() override { ++counts.destroyed; }

    // Only counts. The object stays usable, and a second call would show up as 2 in the checks.
    void Disconnect() override { ++counts.disconnects; }

private:
    CCounts& counts;
};

using CParam = TCounted<DataModel::Objects::CCaptureParam>;
using CString = TCounted<DataModel::Objects::CCaptureString>;
using CCurve = TCounted<DataModel::Objects::CCaptureCurve>;
using CSurface = TCounted<DataModel::Objects::CCaptureSurface>;
using CAction = TCounted<DataModel::Objects::CAction>;
using CGroup = TCounted<DataModel::CObjectsGroup>;

// The model lives on the test thread: commands handed to its invoker run at once.
class SkinModelRegistrationTest : public ::testing::Test
{
protected:
    // Declared before the model, which is given the addresses of these members and so has to be
    // destroyed ahead of them.
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timers, &invoker, nullptr, &log};
};

// One registration form, handing the model a new object that reports to counts.
struct CForm
{
    const char* name;
    // Decides the expected number of disconnections after Clear: 1 for these forms, 0 for the
    // plain ones.
    bool isDisconnectForm;
    // Returns the model's own answer. Each entry passes true as the last argument, so the model
    // takes the object whether or not it enters the id.
    std::function<bool(ISkinModel&, const char*, const ISkinModelExposure*, CCounts&)> add;
};

// The counts go first and the remaining arguments reach the constructor of the wrapped type; the
// action, for example, needs nullptr and false.
template<class T, class... Args>
T* Make(CCounts& counts, Args&&... args)
{
    return new T(counts, std::forward<Args>(args)...);
}

// Three tests below walk this table, so a form added here is checked for filtered, admitted and
// taken ids at once. The filter argument may be null. The lambdas differ in the method called and
// the type made, because each method accepts its own kind of object.
const CForm kForms[] = {
    {"AddParam", false,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddParam(id, Make<CParam>(c), f, true); }},
    {"AddCaptureParam", false,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddCaptureParam(id, Make<CParam>(c), f, true); }},
    {"AddConstString", false,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddConstString(id, Make<CString>(c), f, true); }},
    {"AddSurface", false,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddSurface(id, Make<CSurface>(c), f, true); }},
    {"AddParamDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddParamDisconnect(id, Make<CParam>(c), f, true); }},
    {"AddConstParamDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddConstParamDisconnect(id, Make<CParam>(c), f, true); }},
    {"AddStringDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddStringDisconnect(id, Make<CString>(c), f, true); }},
    {"AddConstStringDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddConstStringDisconnect(id, Make<CString>(c), f, true); }},
    {"AddConstCurveDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddConstCurveDisconnect(id, Make<CCurve>(c), f, true); }},
    {"AddConstSurfaceDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddConstSurfaceDisconnect(id, Make<CSurface>(c), f, true); }},
    {"AddConstActionDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddConstActionDisconnect(id, Make<CAction>(c, nullptr, false), f, true); }},
    {"AddObjectsGroupDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddObjectsGroupDisconnect(id, Make<CGroup>(c), f, true); }},
    {"AddConstObjectsGroupDisconnect", true,
     [](ISkinModel& m, const char* id, const ISkinModelExposure* f, CCounts& c)
     { return m.AddConstObjectsGroupDisconnect(id, Make<CGroup>(c), f, true); }},
};

TEST_F(SkinModelRegistrationTest, AFilteredIdEntersNothingAndConnectsNothing)
{
    // The filter admits "other" alone, so "gain" is kept out in each round.
    CSkinModelExposure required(true);
    required.Add("other");
    for (const CForm& form : kForms)
    {
        SCOPED_TRACE(form.name);
        CCounts counts;
        // Being filtered out is not a failure: the call returns true, and the log checked after
        // the loop stays empty. A caller therefore cannot tell from the result whether the id was
        // entered.
        EXPECT_TRUE(form.add(model, "gain", &required, counts));
        EXPECT_EQ(model.GetObjects().GetObject("gain"), nullptr);
        model.Clear();
        EXPECT_EQ(counts.disconnects, 0);
        EXPECT_EQ(counts.destroyed, 0) << "handed over, so kept until the release";
        // The model owns the object although no dictionary lists it, so the release must still
        // destroy it exactly once.
        model.ReleaseObjects();
        EXPECT_EQ(counts.destroyed, 1);
    }
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(SkinModelRegistrationTest, AnAdmittedIdIsEnteredAndTheDisconnectFormsAreDisconnected)
{
    CSkinModelExposure required(true);
    required.Add("gain");
    for (const CForm& form : kForms)
    {
        // A null filter admits the id just as a filter naming it does, so both runs expect the
        // same results. The list type is spelled out because an address and nullptr give no common
        // type to deduce.
        for (const ISkinModelExposure* const filter :
             std::initializer_list<const ISkinModelExposure*>{&required, nullptr})
        {
            SCOPED_TRACE(std::string(form.name) + (filter == nullptr ? " unfiltered" : ""));
            CCounts counts;
            EXPECT_TRUE(form.add(model, "gain", filter, counts));
            EXPECT_NE(model.GetObjects().GetObject("gain"), nullptr);
            model.Clear();
            EXPECT_EQ(counts.disconnects, form.isDisconnectForm ? 1 : 0);
            // The first Clear disconnects and forgets the connection, so this one must leave the
            // count at 1, or at 0 for a plain form.
            model.Clear();
            EXPECT_EQ(counts.disconnects, form.isDisconnectForm ? 1 : 0) << "forgotten once done";
            // Besides checking the destruction, this frees "gain" for the next round, which would
            // otherwise be refused as a taken id.
            model.ReleaseObjects();
            EXPECT_EQ(counts.destroyed, 1);
        }
    }
}

TEST_F(SkinModelRegistrationTest, ATakenIdIsRefusedLoggedOnceAndBothObjectsAreDestroyedOnce)
{
    for (const CForm& form : kForms)
    {
        SCOPED_TRACE(form.name);
        // The log belongs to the fixture and grows over the loop. Emptying it lets each form be
        // checked for exactly one message.
        log.Clear();
        CCounts first;
        CCounts second;
        ASSERT_TRUE(form.add(model, "gain", nullptr, first));
        // Remembered so that the later lookup can prove the refused object did not replace the
        // first one.
        Runtime::IDynamicObject* const entry = model.GetObjects().GetObject("gain");
        EXPECT_FALSE(form.add(model, "gain", nullptr, second));
        EXPECT_EQ(model.GetObjects().GetObject("gain"), entry) << "the first stays reachable";
        // A fatal check, because the next statement reads entry 0 and must not run on an empty
        // log.
        ASSERT_EQ(log.GetEntries().size(), 1u);
        EXPECT_STREQ(log.GetEntries()[0].message.c_str(),
                     "'gain' : this object identifier already exists, use another identifier.");
        model.Clear();
        EXPECT_EQ(second.disconnects, 0) << "a refused object is no connection";
        EXPECT_EQ(second.destroyed, 0);
        // Ownership passes even when the id is refused, so the caller must not delete the second
        // object. Both counts reach 1 here, with neither object destroyed twice.
        model.ReleaseObjects();
        EXPECT_EQ(first.destroyed, 1);
        EXPECT_EQ(second.destroyed, 1);
    }
}

TEST_F(SkinModelRegistrationTest, ObjectsNotHandedOverStayWithTheCaller)
{
    CCounts counts;
    // Lives on the stack, so the model must not delete it. The false below says that it stays with
    // the test.
    CParam param(counts);
    EXPECT_TRUE(model.AddParamDisconnect("gain", &param, nullptr, false));
    // No Clear comes first, yet the disconnect count becomes 1: the release disconnects by itself.
    // That also makes the model forget the parameter before it leaves scope.
    model.ReleaseObjects();
    EXPECT_EQ(counts.disconnects, 1);
    EXPECT_EQ(counts.destroyed, 0);
}

TEST_F(SkinModelRegistrationTest, ProxiesAreFollowedInOrderAndTimerProxiesAnswerTheirPeriod)
{
    CJournal journal;
    DataModel::Objects::CCaptureParam gain;
    DataModel::Objects::CCaptureParam pan;
    DataModel::Objects::CCaptureParam mix;
    DataModel::Objects::CCaptureParam send;
    // Three of the four ids are admitted. "mix" is left out, to show that a proxy kept out by the
    // filter is not switched either.
    CSkinModelExposure required(true);
    required.Add("gain");
    required.Add("pan");
    required.Add("send");
    auto* const gainProxy = new CJournalTimerProxy(journal, "gain", &gain, &timers);
    auto* const panProxy = new CJournalTimerProxy(journal, "pan", &pan, &timers);
    auto* const mixProxy = new CJournalTimerProxy(journal, "mix", &mix, &timers);
    auto* const sendProxy = new CJournalThreadProxy(journal, "send", &send, &invoker, &invoker);
    // The order of adding is gain, send, pan, which differs from the order in which the proxies
    // were made. The journal below can therefore prove that adding is what counts.
    ASSERT_TRUE(model.AddParamTimerProxy("gain", gainProxy, &required, true));
    ASSERT_TRUE(model.AddParamThreadProxy("send", sendProxy, &required, true));
    ASSERT_TRUE(model.AddConstParamTimerProxy("pan", panProxy, &required, true));
    // Answers true although the id is filtered out; the empty lookup that follows is what shows
    // it.
    ASSERT_TRUE(model.AddParamTimerProxy("mix", mixProxy, &required, true));
    EXPECT_EQ(model.GetObjects().GetObject("mix"), nullptr);
    EXPECT_EQ(Runtime::QueryInterface<Core::IRefreshTime>(model.GetObjects().GetObject("send")),
              nullptr)
        << "a thread proxy has no period";

    auto* const refresh =
        Runtime::QueryInterface<Core::IRefreshTime>(model.GetObjects().GetObject("gain"));
    ASSERT_NE(refresh, nullptr);
    // The period is set through the dictionary entry and read back from the proxy itself, so the
    // 20 proves that the entry passes the call on.
    refresh->SetRefreshTime(20);
    EXPECT_EQ(gainProxy->GetRefreshTime(), 20);
    EXPECT_NE(Runtime::QueryInterface<ISkinModel::ConstParam>(model.GetObjects().GetObject("pan")),
              nullptr);

    // Drops whatever earlier steps wrote, so that the comparison sees nothing but the two
    // switches.
    journal.clear();
    model.EnableProxyUpdates(false);
    model.EnableProxyUpdates(true);
    EXPECT_EQ(journal, (CJournal{"gain updates off", "send updates off", "pan updates off",
                                 "gain updates on", "send updates on", "pan updates on"}))
        << "a filtered proxy is not followed";
    // The proxies go before their sources.
    model.ReleaseObjects();
}

TEST_F(SkinModelRegistrationTest, EventsAreEnteredWhateverTheFilterSays)
{
    // Holds no id at all, so a filtered form would enter nothing. AddEvent still does.
    CSkinModelExposure nothing(true);
    auto* const clicked = new Core::CEventProvider();
    ASSERT_TRUE(model.AddEvent("clicked", clicked, &nothing, true));
    EXPECT_EQ(Runtime::QueryInterface<Core::IEventProvider>(
                  model.GetObjects().GetObject("clicked")),
              clicked);
    // Skipping the filter does not skip the check for taken ids: the second event is refused and
    // leaves the one log entry expected below.
    EXPECT_FALSE(model.AddEvent("clicked", new Core::CEventProvider(), &nothing, true));
    EXPECT_EQ(log.GetEntries().size(), 1u);
}

} // namespace
} // namespace Mirren::AppEngine
