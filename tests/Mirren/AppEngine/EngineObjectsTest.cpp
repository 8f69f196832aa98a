// The engine objects of a top-level skin model: "alive" over the model's enabled state, the GUI
// gesture actions and "gui.capturing", and when each of them is not made.
#include "Mirren/AppEngine/EngineObjects.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/ConvertedText.h"
#include "tests/Mirren/DataModel/FunctionCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine::EngineObjectTesting
{
namespace
{

using DataModel::Objects::IConstAction;
using DataModel::Testing::CEventCounter;
using DataModel::Objects::TakenText;
using Log = std::vector<std::string>;

// These are the ids the fixture refers to and the order in which the last test collects what was
// made, so the expected lists there must keep this order.
const char* const kEngineIds[] = {kAliveId, kGuiBeginCaptureId, kGuiEndCaptureId,
                                  kGuiCapturingId};

// A GUI capture that records the calls it receives, whatever its state.
class CCaptureJournal final : public Core::CCapture
{
public:
    // Notes the call before the base class decides whether it changes anything, so a begin during
    // a capture is recorded although the state stays as it was.
    void BeginCapture() override
    {
        calls.push_back("begin");
        Core::CCapture::BeginCapture();
    }
    void EndCapture() override
    {
        calls.push_back("end");
        Core::CCapture::EndCapture();
    }

    Log calls;
};

// A model on the test thread whose skin refers to every engine object.
class EngineObjectsTest : public ::testing::Test
{
protected:
    // Registration passes over an id nobody refers to, so all four are required before a test
    // calls RegisterEngineObjects.
    EngineObjectsTest()
    {
        for (const char* id : kEngineIds)
            model.GetRequiredIds().Add(id);
    }

    // Null when nothing is registered under the id.
    [[nodiscard]] Runtime::IDynamicObject* Entry(const char* id) const
    {
        return model.GetObjects().GetObject(id);
    }
    [[nodiscard]] ISkinModel::Param* Alive() const
    {
        return Runtime::QueryInterface<ISkinModel::Param>(Entry(kAliveId));
    }
    [[nodiscard]] IConstAction* Action(const char* id) const
    {
        return Runtime::QueryInterface<IConstAction>(Entry(id));
    }

    // The model receives the addresses of these three, so they have to be made before it and
    // destroyed after it.
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    // Declared before the model, whose objects use it until they are released.
    CCaptureJournal guiCapture;
    CSkinModel model{&timers, &invoker, nullptr, &log};
};

// Writes through the parameter and changes made directly on the model must end in the same state
// and the same event.
TEST_F(EngineObjectsTest, AliveReadsWritesAndFollowsTheModelsEnabledState)
{
    ASSERT_TRUE(RegisterEngineObjects(model, &guiCapture, false));
    ISkinModel::Param* const alive = Alive();
    ASSERT_NE(alive, nullptr);
    EXPECT_STREQ(alive->GetInfo().GetName(), "alive");
    // The default is 1 although a new model reads 0, so it does not come from the state at
    // registration.
    EXPECT_EQ(alive->GetInfo().GetDefault(), 1.0);
    EXPECT_EQ(alive->GetValue(), 0.0);  // a new model is disabled

    CEventCounter changed(alive->GetValueChangedEvent());
    alive->SetValue(1.0);
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_EQ(TakenText(alive->GetValueAsText()), "alive");
    alive->SetValue(0.0);
    EXPECT_FALSE(model.IsEnabled());
    EXPECT_EQ(TakenText(alive->GetValueAsText()), "asleep");
    // One event for each real change so far, 0 to 1 and 1 to 0.
    EXPECT_EQ(changed.GetCount(), 2);

    // Enabled elsewhere: "alive" follows and tells its listeners.
    model.SetEnabled(true);
    EXPECT_EQ(alive->GetValue(), 1.0);
    EXPECT_EQ(changed.GetCount(), 3);
    // The same state again is no change.
    alive->SetValue(1.0);
    EXPECT_EQ(changed.GetCount(), 3);
}

TEST_F(EngineObjectsTest, GuiCapturingFollowsTheGuiCaptureThroughBothEnds)
{
    ASSERT_TRUE(RegisterEngineObjects(model, &guiCapture, false));
    auto* const capturing =
        Runtime::QueryInterface<ISkinModel::ConstParam>(Entry(kGuiCapturingId));
    ASSERT_NE(capturing, nullptr);
    EXPECT_STREQ(capturing->GetInfo().GetName(), "User Capture");
    EXPECT_STREQ(capturing->GetInfo().GetComment(), "Reflects the state of GUI user capture");
    EXPECT_EQ(capturing->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);

    // The listener reads the parameter inside the notification, so the log also proves that the
    // new value is in place before the event fires.
    Log seen;
    DataModel::Testing::CFunctionCommand record(
        [&] { seen.push_back(capturing->GetValue() != 0.0 ? "on" : "off"); });
    capturing->GetValueChangedEvent().AddListener(record);
    guiCapture.BeginCapture();
    guiCapture.BeginCapture();  // already captured: nothing fires
    // A single end closes the capture that was begun twice, because begins are not counted; "off"
    // is logged here.
    guiCapture.EndCapture();
    // The command is a local, and the parameter lives on in the fixture's model.
    capturing->GetValueChangedEvent().RemoveListener(record);
    EXPECT_EQ(seen, (Log{"on", "off"}));
}

// The action tells its listeners when a run starts and when it stops. A run nested in the first of
// these notifications calls the capture again but adds no notification, which leaves two entries
// in seen and two begins in the journal.
TEST_F(EngineObjectsTest, TheGestureActionsRunTheGuiCaptureAndFireTheirRunsOnceWhenNested)
{
    ASSERT_TRUE(RegisterEngineObjects(model, &guiCapture, false));
    IConstAction* const begin = Action(kGuiBeginCaptureId);
    IConstAction* const end = Action(kGuiEndCaptureId);
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(begin->IsEnabled());
    EXPECT_STREQ(begin->GetInfo()->GetName(), "");

    Log seen;
    // Limits the nesting to one run: the "stopped" notification arrives with the flag set and
    // starts nothing.
    bool isNested = false;
    DataModel::Testing::CFunctionCommand onRun(
        [&]
        {
            seen.push_back(begin->IsExecuting() ? "running" : "stopped");
            // A run started from the first notification runs the capture again, silently.
            if (!isNested)
            {
                isNested = true;
                begin->Execute();
            }
        });
    begin->GetExecutionEvent().AddListener(onRun);
    begin->Execute();
    begin->GetExecutionEvent().RemoveListener(onRun);
    EXPECT_EQ(seen, (Log{"running", "stopped"}));
    EXPECT_EQ(guiCapture.calls, (Log{"begin", "begin"}));
    EXPECT_TRUE(guiCapture.IsCaptured());

    // As with the capture itself, one end is enough after two begins.
    end->Execute();
    EXPECT_FALSE(guiCapture.IsCaptured());
}

TEST_F(EngineObjectsTest, EachObjectIsMadeOnlyWhereItBelongs)
{
    // Each row is one call of RegisterEngineObjects; made lists what the call itself adds, so a
    // taken id is not in it. A parent model or a missing GUI capture just leaves objects out and
    // still gives true. A taken "alive" gives false, while a taken "gui.capturing" does not, and
    // in both cases the other objects are made.
    const struct
    {
        const char* name;
        bool hasParent;
        bool hasGuiCapture;
        const char* takenId;       // registered before, as a parameter of its own
        const char* notRequiredId; // left out of the required ids
        Log made;
        bool result;
    } kCases[] = {
        {"everything", false, true, nullptr, nullptr,
         {kAliveId, kGuiBeginCaptureId, kGuiEndCaptureId, kGuiCapturingId}, true},
        {"in a parent model", true, true, nullptr, nullptr, {}, true},
        {"without GUI", false, false, nullptr, nullptr, {kAliveId}, true},
        {"taken gui id", false, true, kGuiCapturingId, nullptr,
         {kAliveId, kGuiBeginCaptureId, kGuiEndCaptureId}, true},
        {"taken alive", false, true, kAliveId, nullptr,
         {kGuiBeginCaptureId, kGuiEndCaptureId, kGuiCapturingId}, false},
        {"not referred to", false, true, nullptr, kGuiEndCaptureId,
         {kAliveId, kGuiBeginCaptureId, kGuiCapturingId}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CoreUtilities::CMemMessageLog ownLog;
        // A model for each row, so that ids registered in one do not count as taken in the next.
        CSkinModel own(&timers, &invoker, nullptr, &ownLog);
        for (const char* id : kEngineIds)
            if (c.notRequiredId == nullptr || std::string(id) != c.notRequiredId)
                own.GetRequiredIds().Add(id);
        // Made for every row, but handed over only where an id is to be taken; in the others it is
        // deleted at once, and the pointer is not read again.
        auto* const taken = new DataModel::Objects::CCaptureParam();
        if (c.takenId != nullptr)
            ASSERT_TRUE(own.AddCaptureParam(c.takenId, taken, nullptr, true));
        else
            delete taken;

        EXPECT_EQ(RegisterEngineObjects(own, c.hasGuiCapture ? &guiCapture : nullptr,
                                        c.hasParent),
                  c.result);
        Log made;
        for (const char* id : kEngineIds)
        {
            Runtime::IDynamicObject* const entry = own.GetObjects().GetObject(id);
            if (entry == nullptr)
                continue;
            // The taken id still holds the parameter registered before.
            if (c.takenId != nullptr && std::string(id) == c.takenId)
                EXPECT_EQ(Runtime::QueryInterface<ISkinModel::Param>(entry), taken);
            else
                made.push_back(id);
        }
        EXPECT_EQ(made, c.made);
    }
}

} // namespace
} // namespace Mirren::AppEngine::EngineObjectTesting
