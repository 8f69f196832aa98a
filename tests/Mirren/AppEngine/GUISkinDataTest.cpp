// The books of a loaded skin: merged captures, the alive chain, destroying native objects down the
// child skins, the open list attached to a parent list, and an unload that empties everything.
#include "Mirren/AppEngine/GUISkinData.h"

#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/TableLayoutCell.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/System/InvokerTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Two separate font files let the unload test check that each recorded font is released, not just
// the first or the last.
const std::string kSkinDataFontA =
    std::string(CORVEX_FIXTURES_DIR) + "/fonts/private/CorvexFixtureMono.ttf";
const std::string kSkinDataFontB =
    std::string(CORVEX_FIXTURES_DIR) + "/fonts/private/CorvexFixtureMonoBold.ttf";

// Counts how often it ran.
class CSkinDataCountingCommand final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Logs its disconnection and its deletion.
class CSkinDataLoggedConnection final : public Core::IDisconnect
{
public:
    // The log is kept by reference, so the test's vector has to outlive the connection.
    CSkinDataLoggedConnection(std::vector<std::string>& log, std::string name)
        : log(log), name(std::move(name))
    {
    }
    // Logging the deletion as well as the disconnection shows both that the skin deletes the
    // connections it was given and in what order.
    ~CSkinDataLoggedConnection() override { log.push_back(name + " deleted"); }
    void Disconnect() override { log.push_back(name + " disconnected"); }

private:
    std::vector<std::string>& log;
    std::string name;
};

// Answers the result it points at.
class CSkinDataOpenCommand final : public Core::TIReturnCommand<bool>
{
public:
    explicit CSkinDataOpenCommand(int& runs) : runs(runs) {}
    // The answer is a fixed true. What the tests read is the number of runs.
    bool Execute() override
    {
        ++runs;
        return true;
    }

private:
    // The counter lives in the test, outside the command, so it can be read without keeping a
    // pointer to a command handed to a list.
    int& runs;
};

class GUISkinDataTest : public ::testing::Test
{
protected:
    // A skin made with a parent joins that parent's chain. The timers and the invoker are passed
    // by address, so a skin must be gone before the fixture is, which a local unique_ptr in the
    // test body ensures.
    std::unique_ptr<CGUISkinData> MakeSkinData(ISkinUI* parent = nullptr)
    {
        return std::make_unique<CGUISkinData>(&timers, &modelInvoker, parent, nullptr, nullptr);
    }

    System::Testing::CManualTimerProvider timers;
    // This is the invoker a skin answers from GetCommandInvoker while it is not alive, which the
    // alive test compares against.
    System::CMutexThreadInvoker modelInvoker;
};

// Captures are counted, and only the steps from 0 to 1 and from 1 to 0 notify. Here the count goes
// 1, 2, 1, 0, giving one begin and one end.
TEST_F(GUISkinDataTest, NestedCapturesNotifyOnceAndAnExtraEndNothing)
{
    auto skin = MakeSkinData();
    CSkinDataCountingCommand begins;
    CSkinDataCountingCommand ends;
    skin->GetBeginCaptureEvent().AddListener(begins);
    skin->GetEndCaptureEvent().AddListener(ends);

    skin->BeginCapture();
    skin->BeginCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_TRUE(skin->IsCaptured());
    skin->EndCapture();
    EXPECT_EQ(ends.count, 0);
    skin->EndCapture();
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(skin->IsCaptured());
    // This end comes at count 0 and must leave it there. Had it gone to -1, the next begin would
    // only reach 0 and the begin listener would stay at 1.
    skin->EndCapture();
    EXPECT_EQ(ends.count, 1);
    skin->BeginCapture();
    EXPECT_EQ(begins.count, 2) << "an extra end did not go below zero";
    skin->EndCapture();

    // The listeners are declared after the skin and so are destroyed before it. Removing them
    // first leaves the skin no reference to a dead object.
    skin->GetBeginCaptureEvent().RemoveListener(begins);
    skin->GetEndCaptureEvent().RemoveListener(ends);
}

TEST_F(GUISkinDataTest, CaptureSourcesCountUntilRemovedOrDisconnected)
{
    auto skin = MakeSkinData();
    Core::CCapture removed;
    Core::CCapture inTurns;
    Core::CCapture leftToDisconnect;
    skin->AddCaptureSource(&removed);
    // Hooking the begin and the end in two calls must work like the single AddCaptureSource, and
    // one RemoveCaptureSource below undoes both.
    skin->AddBeginCaptureSource(&inTurns);
    skin->AddEndCaptureSource(&inTurns);
    skin->AddCaptureSource(&leftToDisconnect);

    removed.BeginCapture();
    inTurns.BeginCapture();
    EXPECT_TRUE(skin->IsCaptured());
    // Two sources hold the skin at this point, so the first end takes the count from 2 to 1 and
    // the skin stays captured until the second.
    removed.EndCapture();
    EXPECT_TRUE(skin->IsCaptured());
    inTurns.EndCapture();
    EXPECT_FALSE(skin->IsCaptured());

    skin->RemoveCaptureSource(&removed);
    skin->RemoveCaptureSource(&inTurns);
    removed.BeginCapture();
    inTurns.BeginCapture();
    EXPECT_FALSE(skin->IsCaptured()) << "removed sources keep no listener";
    removed.EndCapture();
    inTurns.EndCapture();

    skin->Disconnect();
    leftToDisconnect.BeginCapture();
    EXPECT_FALSE(skin->IsCaptured()) << "Disconnect unhooks the rest";
    leftToDisconnect.EndCapture();
}

// A source let go while it is captured (removed, or unhooked by Disconnect as the skin unloads)
// takes its share of the skin's capture along: the skin's gesture ends once the others' have,
// and a new gesture begins and ends as before. A source that never ends cannot hold the skin.
TEST_F(GUISkinDataTest, ASourceLetGoWhileCapturedNoLongerHoldsTheSkin)
{
    // The sources are declared before the skin in each round, so they outlive it and can still end
    // their gestures after being let go.
    for (const bool isRemoved : {true, false})
    {
        SCOPED_TRACE(isRemoved ? "removed" : "disconnected");
        Core::CCapture leftOpen;
        Core::CCapture other;
        auto skin = MakeSkinData();
        CSkinDataCountingCommand ends;
        skin->GetEndCaptureEvent().AddListener(ends);
        skin->AddCaptureSource(&leftOpen);
        // The same source is added twice on purpose. However its begin is counted, a single
        // removal must take its whole share, or the skin would still be captured after the other
        // source ends.
        skin->AddCaptureSource(&leftOpen);
        skin->AddCaptureSource(&other);
        leftOpen.BeginCapture();
        other.BeginCapture();
        if (isRemoved)
            skin->RemoveCaptureSource(&leftOpen);
        else
            skin->Disconnect();
        // After a removal the other source still holds the skin and has to end first. Disconnect
        // lets go of both sources at once, so in that round the skin is already free here.
        if (isRemoved)
        {
            EXPECT_TRUE(skin->IsCaptured()) << "the other source's gesture goes on";
            EXPECT_EQ(ends.count, 0);
            other.EndCapture();
        }
        EXPECT_FALSE(skin->IsCaptured());
        EXPECT_EQ(ends.count, 1);
        // Its own begins on the skin hold it as before.
        skin->BeginCapture();
        EXPECT_TRUE(skin->IsCaptured());
        skin->EndCapture();
        EXPECT_FALSE(skin->IsCaptured());
        EXPECT_EQ(ends.count, 2);
        leftOpen.EndCapture();
        // In the removed round the other source has ended above, so only the disconnected round
        // still owes its end.
        if (!isRemoved)
            other.EndCapture();
        EXPECT_EQ(ends.count, 2) << "the sources' late ends reach the skin no more";
        skin->GetEndCaptureEvent().RemoveListener(ends);
        skin->Disconnect();
    }
}

// Ending the open captures ends each captured source that is a capture of its own, and a child
// skin's sources through the child; a begin made on the skin itself stays until its own end.
TEST_F(GUISkinDataTest, EndingOpenCapturesEndsTheSourcesAndTheChildSkinsSources)
{
    auto skin = MakeSkinData();
    auto child = MakeSkinData(skin.get());
    // The child skin is itself a capture source of its parent, so a gesture in the child's control
    // captures the child, which in turn captures the parent.
    skin->AddCaptureSource(child.get());
    CSkinDataCountingCommand ends;
    skin->GetEndCaptureEvent().AddListener(ends);
    Core::CCapture control;
    Core::CCapture idle;
    Core::CCapture inChild;
    skin->AddCaptureSource(&control);
    skin->AddCaptureSource(&idle);
    child->AddCaptureSource(&inChild);
    control.BeginCapture();
    inChild.BeginCapture();
    CSkinDataCountingCommand controlEnds;
    CSkinDataCountingCommand idleEnds;
    control.GetEndCaptureEvent().AddListener(controlEnds);
    idle.GetEndCaptureEvent().AddListener(idleEnds);

    // The parent is held twice, by the control and by the child. Both shares end in this call, yet
    // its end listener runs once, when the last one goes.
    skin->EndOpenCaptures();
    EXPECT_FALSE(control.IsCaptured());
    EXPECT_FALSE(inChild.IsCaptured());
    EXPECT_FALSE(child->IsCaptured());
    EXPECT_FALSE(skin->IsCaptured());
    EXPECT_EQ(controlEnds.count, 1);
    EXPECT_EQ(idleEnds.count, 0) << "a source not captured is left alone";
    EXPECT_EQ(ends.count, 1);

    skin->BeginCapture();
    // The skin now counts 2, its own begin and the control's. Ending the open captures takes only
    // the control's share and leaves 1.
    control.BeginCapture();
    skin->EndOpenCaptures();
    EXPECT_FALSE(control.IsCaptured());
    EXPECT_TRUE(skin->IsCaptured()) << "a begin on the skin itself waits for its end";
    skin->EndCapture();
    EXPECT_FALSE(skin->IsCaptured());
    EXPECT_EQ(ends.count, 2);

    control.GetEndCaptureEvent().RemoveListener(controlEnds);
    idle.GetEndCaptureEvent().RemoveListener(idleEnds);
    skin->GetEndCaptureEvent().RemoveListener(ends);
    // The sources are locals that are destroyed before both skins, so the skins unhook from them
    // while they still exist.
    child->Disconnect();
    skin->Disconnect();
}

TEST_F(GUISkinDataTest, AChildIsAliveOnlyWithItsParentAndFollowsIt)
{
    System::CMutexThreadInvoker guiInvoker;
    auto parent = MakeSkinData();
    parent->SetGUIThreadInvoker(&guiInvoker);
    auto child = MakeSkinData(parent.get());
    auto clearChild = MakeSkinData(parent.get());
    EXPECT_EQ(child->GetGUIThreadInvoker(), &guiInvoker) << "taken from the parent";
    CSkinDataCountingCommand childChanges;
    CSkinDataCountingCommand clearChildChanges;
    child->GetAliveChangedEventProvider().AddListener(childChanges);
    clearChild->GetAliveChangedEventProvider().AddListener(clearChildChanges);

    // This sets the child's own flag, which is kept although the child does not count as alive
    // yet. It takes effect when the parent becomes alive, with no second call on the child.
    child->SetAlive(true);
    EXPECT_FALSE(child->IsAlive()) << "the parent is not alive";
    EXPECT_EQ(childChanges.count, 0);
    EXPECT_EQ(child->GetCommandInvoker(), &modelInvoker);

    parent->SetAlive(true);
    EXPECT_TRUE(parent->IsAlive());
    EXPECT_TRUE(child->IsAlive());
    EXPECT_FALSE(clearChild->IsAlive());
    EXPECT_EQ(childChanges.count, 1);
    EXPECT_EQ(clearChildChanges.count, 0) << "a child whose own flag is clear stays quiet";
    // The command invoker follows the effective state: the GUI invoker while the child and its
    // parent are both alive, otherwise the model's.
    EXPECT_EQ(child->GetCommandInvoker(), &guiInvoker);

    parent->SetAlive(false);
    EXPECT_FALSE(child->IsAlive());
    EXPECT_EQ(childChanges.count, 2);
    EXPECT_EQ(child->GetCommandInvoker(), &modelInvoker);

    child->GetAliveChangedEventProvider().RemoveListener(childChanges);
    clearChild->GetAliveChangedEventProvider().RemoveListener(clearChildChanges);
}

TEST_F(GUISkinDataTest, DestroyingSystemObjectsReachesChildSkins)
{
    Corvex::Testing::CLightWidgetHarness harness({100, 60});
    auto parent = MakeSkinData();
    auto child = MakeSkinData(parent.get());
    auto grandChild = MakeSkinData(child.get());
    auto* childWindow = new Corvex::Testing::CLightWidgetHostWindow;
    auto* grandChildWindow = new Corvex::Testing::CLightWidgetHostWindow;
    ASSERT_TRUE(childWindow->Create(harness.GetWindow().GetNativeHandle()));
    ASSERT_TRUE(grandChildWindow->Create(harness.GetWindow().GetNativeHandle()));
    child->AddOwnedSystemObject(childWindow);
    grandChild->AddOwnedSystemObject(grandChildWindow);

    // Only the native windows go. The C++ objects remain, which is why IsCreated can still be
    // asked of both, and the harness window stays because no skin recorded it.
    parent->DestroySystemObjects();
    EXPECT_FALSE(childWindow->IsCreated());
    EXPECT_FALSE(grandChildWindow->IsCreated());
    EXPECT_TRUE(harness.GetWindow().IsCreated());

    // With the grandchild gone, the repeated calls must neither reach for it nor stumble over
    // windows already destroyed.
    grandChild.reset();
    child->DestroySystemObjects();
    parent->DestroySystemObjects();
}

TEST_F(GUISkinDataTest, TheOwnOpenListFollowsTheParentList)
{
    int runs = 0;
    {
        CWidgetOpenList openParent;
        auto skin = MakeSkinData();
        skin->GetWidgetOpenList()->AddCommand(new CSkinDataOpenCommand(runs));
        // The command is added before the parent list is set, because setting an open parent is
        // what runs it.
        skin->SetParentOpenList(&openParent);
        EXPECT_EQ(runs, 1) << "an open parent list runs the skin's list at once";
        // The parent list outlives the skin here, so the skin must take its entry out before it
        // goes.
        skin->Disconnect();
        EXPECT_EQ(openParent.GetCount(), 0u) << "Disconnect leaves the parent list";
    }
    runs = 0;
    {
        CWidgetOpenList closedParent(false);
        auto skin = MakeSkinData();
        skin->GetWidgetOpenList()->AddCommand(new CSkinDataOpenCommand(runs));
        skin->SetParentOpenList(&closedParent);
        EXPECT_EQ(runs, 0) << "a closed one waits";
        // The skin's own list was not closed by the test. It takes the closed state from the
        // parent list.
        EXPECT_FALSE(skin->GetWidgetOpenList()->IsOpen());
        closedParent.SetOpen(true);
        EXPECT_TRUE(closedParent.Execute());
        EXPECT_EQ(runs, 1);
    }
    runs = 0;
    {
        auto skin = MakeSkinData();
        skin->GetWidgetOpenList()->AddCommand(new CSkinDataOpenCommand(runs));
        skin->GetWidgetOpenList()->SetOpen(false);
        skin->SetParentOpenList(nullptr);
        EXPECT_EQ(runs, 0) << "without a parent list only an open list runs";
        skin->GetWidgetOpenList()->SetOpen(true);
        // Passing null a second time is not a no-op: with the list now open, the waiting command
        // has run once by the end of this call.
        skin->SetParentOpenList(nullptr);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(GUISkinDataTest, UnloadReleasesABuiltTree)
{
    Corvex::Testing::CLightWidgetHarness harness({200, 100});
    auto skin = MakeSkinData();
    std::vector<std::string> log;

    auto* window = new Corvex::Testing::CLightWidgetHostWindow;
    ASSERT_TRUE(window->Create(harness.GetWindow().GetNativeHandle()));
    skin->AddOwnedSystemObject(window);

    auto* adapter = new GUI::CLightWidgetAdapter(
        new GUI::LightWidgets::CGraphicsLightWidget(
            new Graphics::CColorDrawer(Core::CColor(1, 2, 3), true), 1),
        1);
    ASSERT_TRUE(adapter->CreateInParent(&harness.GetAdapter()));
    skin->AddOwnedWidget(adapter);

    auto* light = new GUI::LightWidgets::CGraphicsLightWidget(
        new Graphics::CColorDrawer(Core::CColor(4, 5, 6), true), 1);
    harness.GetRoot().AddChild(light, 1, nullptr);
    skin->AddOwnedLightWidget(light);

    // The host cell and the table live on the stack and are not recorded in the skin, so they
    // survive the unload and show what was taken out of them.
    Layout::CGroupLayoutCell host(Core::C2DSize(100, 50), 0, 0, 0, Layout::kVertical);
    auto* firstCell =
        new Layout::CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    auto* secondCell =
        new Layout::CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    host.AddCell(firstCell, Layout::CLayoutOptions(), 0);
    host.AddCell(secondCell, Layout::CLayoutOptions(), 0);
    skin->AddWindow(firstCell);
    skin->AddWindow(secondCell);
    // Taken before the unload, so the check below holds whichever value the host starts with:
    // removing the cells must leave the setting as it was.
    const bool hostAutoLayout = host.IsAutoLayout();

    Layout::CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    Layout::ITableLayoutRow* hostRow = table.AddRow(Layout::CTableRowOptions());
    Layout::ITableLayoutRow* skinRow = table.AddRow(Layout::CTableRowOptions());
    // Only the second row is recorded, so the unload must take the table from 2 rows to 1 and
    // leave the host's row.
    skin->AddTableRow(skinRow);
    ASSERT_EQ(table.GetRowCount(), 2);

    ASSERT_TRUE(AddPrivateFontFile(kSkinDataFontA.c_str()));
    ASSERT_TRUE(AddPrivateFontFile(kSkinDataFontB.c_str()));
    // The font is already registered by the call above. Recording it makes the unload take that
    // registration back, so a later removal finds nothing and returns 0.
    skin->AddFontFile(kSkinDataFontA.c_str());
    skin->AddFontFile(kSkinDataFontB.c_str());

    skin->AddConnection(new CSkinDataLoggedConnection(log, "first"));
    skin->AddConnection(new CSkinDataLoggedConnection(log, "second"));
    skin->SetAlive(true);
    skin->SetRefreshPriority(2);
    EXPECT_EQ(skin->GetRefreshPriority(), 2);
    EXPECT_EQ(timers.timers.size(), 0u) << "the priority is only stored";

    skin->Unload();

    EXPECT_FALSE(skin->IsAlive());
    // Each connection is disconnected and then deleted before the next one is touched, in the
    // order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"first disconnected", "first deleted",
                                             "second disconnected", "second deleted"}));
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.GetCurrentRow(), hostRow) << "the table's last row is current";
    EXPECT_EQ(host.IsAutoLayout(), hostAutoLayout);
    // A layout pass visits the host's cells, so it would touch a deleted cell if the unload had
    // left one in the host.
    host.Relayout();
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(
        harness.GetRoot().GetChildren());
    children->First();
    EXPECT_TRUE(children->IsDone()) << "the light widget left its parent";
    EXPECT_EQ(RemovePrivateFontFile(kSkinDataFontA.c_str()), 0) << "already removed";
    EXPECT_EQ(RemovePrivateFontFile(kSkinDataFontB.c_str()), 0);

    // Everything is released once: a second unload finds empty books.
    skin->Unload();
    // Two connections wrote two lines each in the first unload. The count staying at 4 shows that
    // none was disconnected or deleted again.
    EXPECT_EQ(log.size(), 4u);
}

} // namespace
} // namespace Mirren::AppEngine
