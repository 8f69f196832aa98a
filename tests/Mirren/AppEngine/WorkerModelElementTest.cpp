// The WORKER_MODEL element read from real model files: worker models built on threads of their
// own and reached through proxies under their names, workers that fail, and one the model
// refuses as a sub-model.
#include "Mirren/System/MessageLoop.h"
#include "tests/Mirren/AppEngine/ActionElementsTestSupport.h"
#include "tests/Mirren/DataModel/FunctionCommand.h"

namespace Mirren::AppEngine::Testing
{
namespace
{

using CTexts = std::vector<std::string>;

class WorkerModelElementTest : public ::testing::Test
{
protected:
    System::CMessageLoop timers;
    System::CMutexThreadInvoker invoker;
};

TEST_F(WorkerModelElementTest, WorkersAreBuiltOnTheirThreadsAndReachedUnderTheirNames)
{
    CElementModel parsed(&timers, &invoker);
    ASSERT_TRUE(parsed.Parse("worker-outer.xml", false, nullptr));
    EXPECT_EQ(
        parsed.Messages(),
        (CTexts{"0|Cannot create timer, id field is empty.", "0|Fatal error: model parsing failed",
                "0|nowhere: Unknown identifier (object does not exist)."}));
    EXPECT_EQ(parsed.Find<ISkinModel>("broken"), nullptr);
    EXPECT_EQ(parsed.Find<ISkinModel>("lonely"), nullptr);

    ISkinModel* const work = parsed.Find<ISkinModel>("work");
    ASSERT_NE(work, nullptr);
    EXPECT_STREQ(work->GetId(), "work");
    EXPECT_NE(parsed.Find<ISkinModel::ConstParam>("work.level"), nullptr);
    // The worker's own thread runs it once the outer build has run its post-build commands.
    ASSERT_NE(work->GetThreadInvoker(), &invoker);
    bool isEnabled = false;
    DataModel::Testing::RunOn(*work->GetThreadInvoker(), [&] { isEnabled = work->IsEnabled(); });
    EXPECT_TRUE(isEnabled);
    EXPECT_EQ(work->GetObjects().GetTypedObject<ISkinModel::Param>("level", false)->GetValue(),
              3.0);

    // "second" took "work" in through proxies of its own.
    ISkinModel* const second = parsed.Find<ISkinModel>("second");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetObjects().GetTypedObject<ISkinModel::ConstParam>("work.level", false),
              nullptr);
}

TEST_F(WorkerModelElementTest, AWorkerRefusedAsSubModelIsReleasedOnceWithTheModel)
{
    auto parsed = std::make_unique<CElementModel>(&timers, &invoker);
    EXPECT_FALSE(parsed->Parse("worker-taken.xml", false, nullptr));
    EXPECT_EQ(parsed->Messages(),
              (CTexts{"0|'work' : this object identifier already exists, use another identifier.",
                      "0|cannot create worker model, src field is empty",
                      "0|Fatal error: model parsing failed"}));
    // The name stays the parameter's; the worker's objects came in under it all the same.
    EXPECT_NE(parsed->Find<ISkinModel::Param>("work"), nullptr);
    EXPECT_EQ(parsed->Find<ISkinModel>("work"), nullptr);
    parsed.reset();
}

// A worker's file is read under the skin's folder only, as an included one is: a model that
// runs scripts and formulas is not read from anywhere else.
TEST_F(WorkerModelElementTest, AWorkerOutsideTheSkinFolderIsNotBuilt)
{
    CElementModel parsed(&timers, &invoker);
    EXPECT_FALSE(parsed.Parse("worker-outside.xml", false, nullptr));
    EXPECT_EQ(parsed.Messages(),
              (CTexts{"0|worker-outside.xml line 3: '" + ModelFixture("../context.xml") +
                          "' is not read: it lies outside the skin folder",
                      "0|Fatal error: model parsing failed"}));
    EXPECT_EQ(parsed.Find<ISkinModel>("away"), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine::Testing
