#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

class SkinModelFactoryPassStateTest : public Testing::ModelFactoryTestBase
{
};

// Reset forgets the queued work of a pass without running it, and keeps what describes the
// model: constants and the worker-model flag.
TEST_F(SkinModelFactoryPassStateTest, ResetDropsPendingWorkUnrunAndKeepsTheModelsDescription)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    std::vector<std::string> journal;
    factory.AddPreLinkCommand(new Testing::CJournalCommand(journal, "pre-link"));
    factory.AddCountCommand(new Testing::CJournalCommand(journal, "count"));
    factory.AddLinkCommand(new Testing::CJournalCommand(journal, "link"));
    factory.AddPostBuildCommand(new Testing::CJournalCommand(journal, "post-build"));
    factory.AddPersistentId("gain");
    factory.SetConstant("answer", "42");
    factory.SetWorkerModel(true);
    CModelState state;
    factory.SetModelState(&state);

    factory.Reset();
    EXPECT_TRUE(factory.BuildModel());
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(Testing::SortedIds(factory.GetPersistentIds()).empty());
    EXPECT_EQ(factory.GetModelState(), nullptr);
    EXPECT_TRUE(factory.IsWorkerModel());
    EXPECT_STREQ(factory.GetConstant("answer"), "42");

    // Queued again after the reset, the work runs in the next build.
    factory.AddLinkCommand(new Testing::CJournalCommand(journal, "link"));
    EXPECT_TRUE(factory.BuildModel());
    EXPECT_EQ(journal, (std::vector<std::string>{"link"}));
    model.Clear();
}

TEST_F(SkinModelFactoryPassStateTest, ExposeIdAttributeRequiresTheElementsOwnId)
{
    const struct
    {
        const char* id;
        std::vector<std::string> required;
    } kCases[] = {
        {"meter", {"meter"}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id != nullptr ? c.id : "(absent)");
        CSkinModel exposed{&timers, &invoker, nullptr, &log};
        CSkinModelFactory factory(&log, &parser, &exposed, nullptr);
        Containers::CNamedAttributes attributes;
        if (c.id != nullptr)
            attributes.SetValue("id", c.id);
        EXPECT_TRUE(factory.ExposeIdAttribute(attributes));
        EXPECT_EQ(Testing::SortedIds(exposed.GetRequiredIds()), c.required);
    }
}

// A state handed over for the pass is applied before the model is enabled, so the restored
// values are the ones the enabled model starts with; a prototype build applies nothing.
TEST_F(SkinModelFactoryPassStateTest, AHandedOverStateIsAppliedByTheBuild)
{
    for (const bool isPrototype : {false, true})
    {
        SCOPED_TRACE(isPrototype);
        CSkinModel built{&timers, &invoker, nullptr, &log};
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(10.0);
        param->SetValue(7.0);
        ASSERT_TRUE(built.AddParam("gain", param, nullptr, true));
        ASSERT_TRUE(built.AddPersistentObject("gain", nullptr, false));
        CModelState state;
        (void)built.CaptureState(state, nullptr, false);
        param->SetValue(2.0);

        CSkinModelFactory factory(&log, &parser, &built, nullptr);
        factory.SetPrototypeBuild(isPrototype);
        factory.SetModelState(&state);
        EXPECT_TRUE(factory.BuildModel());
        EXPECT_EQ(param->GetValue(), isPrototype ? 2.0 : 7.0);
        EXPECT_EQ(built.IsEnabled(), !isPrototype);
        built.Clear();
    }
}

} // namespace
} // namespace Mirren::AppEngine
