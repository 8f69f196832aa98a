#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Distinct addresses standing for windows and widgets; only compared, never used.
char workerModelTestObjects[4];

template<class T>
T* WorkerModelTestObject(int index)
{
    return reinterpret_cast<T*>(&workerModelTestObjects[index]);
}

// A group cell that writes down the visibility and layout calls it receives.
class CWorkerModelJournalGroup final : public Layout::CGroupLayoutCell
{
public:
    explicit CWorkerModelJournalGroup(std::vector<std::string>& journal)
        : CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical), journal(journal)
    {
    }
    void UpdateVisibility() override
    {
        journal.push_back("visibility");
        CGroupLayoutCell::UpdateVisibility();
    }
    void SetAutoLayout(bool enable, bool update) override
    {
        journal.push_back("layout");
        CGroupLayoutCell::SetAutoLayout(enable, update);
    }

private:
    std::vector<std::string>& journal;
};

class SkinUIWorkerModelTest : public ::testing::TestWithParam<bool>,
                              public Testing::CSkinUIBuilderTestBase
{
};

// A worker model gets its model built and its post-open commands run, but no layout and no
// window opening: its open list stays pushed and the skin's list is neither joined nor run.
TEST_P(SkinUIWorkerModelTest, PostOpenStepSkipsLayoutAndOpeningForAWorkerModel)
{
    const bool isWorker = GetParam();
    std::vector<std::string> journal;
    CWorkerModelJournalGroup base(journal);
    CSkinUIElementsHandler builder(&log, &parser, &skinData, nullptr, nullptr);
    builder.GetModelFactory().SetWorkerModel(isWorker);
    CSkinUIElementsHandler::CHandlerState state;
    state.groupCell = &base;
    builder.SetBaseState(state);
    builder.PushOpenList(skinData.GetWidgetOpenList());
    builder.GetModelFactory().AddLinkCommand(new Testing::CJournalCommand(journal, "link"));
    builder.AddPostOpenCommand(new Testing::CJournalCommand(journal, "post"));
    skinData.GetWidgetOpenList()->AddCommand(new Testing::CJournalCommand(journal, "open"));

    EXPECT_TRUE(builder.ExecutePostOpenCommands());
    const std::vector<std::string> expected =
        isWorker ? std::vector<std::string>{"link", "post"}
                 : std::vector<std::string>{"link", "visibility", "post", "layout", "open"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(builder.GetDepths().openList, isWorker ? 1u : 0u);
    skinData.Unload();
}

// Under the worker-model flag nothing is queued, the current state carries no open list and a
// window end leaves the open-list stack alone.
TEST_P(SkinUIWorkerModelTest, QueueingStateAndWindowEndLeaveTheOpenListsAloneForAWorkerModel)
{
    const bool isWorker = GetParam();
    CSkinUIElementsHandler builder(&log, &parser, &skinData, nullptr, nullptr);
    builder.GetModelFactory().SetWorkerModel(isWorker);
    CWidgetOpenList windowList(false);
    builder.PushOpenList(&windowList);
    builder.PushWidgetLevel({WorkerModelTestObject<GUI::IWindow>(0), nullptr, nullptr, nullptr},
                            {});
    builder.QueueOpenWidget(WorkerModelTestObject<GUI::IWidget>(1));
    builder.QueueOpenWindow(WorkerModelTestObject<GUI::IWindow>(2));
    EXPECT_EQ(windowList.GetCount(), isWorker ? 0u : 2u);

    CSkinUIElementsHandler::CHandlerState state;
    builder.GetCurrentState(state);
    EXPECT_EQ(state.openList, isWorker ? nullptr : &windowList);

    // A window element's two levels and its open list.
    builder.PushWidgetLevel({}, {});
    const auto before = builder.GetDepths();
    EXPECT_TRUE(builder.OnWindowEnd());
    EXPECT_EQ(builder.GetDepths().openList, isWorker ? before.openList : before.openList - 1);
    EXPECT_EQ(builder.GetDepths().widget, before.widget - 2);
    windowList.Clear();
}

INSTANTIATE_TEST_SUITE_P(WorkerFlag, SkinUIWorkerModelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("Worker") : std::string("Skin"); });

} // namespace
} // namespace Mirren::AppEngine
