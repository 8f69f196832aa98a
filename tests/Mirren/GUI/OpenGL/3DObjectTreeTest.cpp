// The 3D object tree: visibility, opacity, insertion order, change propagation and ownership.
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"
#include "Platform/Paint.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::GUI::OpenGL
{
namespace
{

// Records its name when drawn and when deleted.
class CNamedTreeObject final : public C3DObjectBase
{
public:
    // The log is held by reference and written to even in the destructor, so it must outlive the
    // object.
    CNamedTreeObject(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log)
    {
    }
    // This body runs before the base destructor, so an object logs its own deletion ahead of its
    // children's.
    ~CNamedTreeObject() override { log.push_back("delete " + name); }
    // Lets a test raise a change without altering any property.
    void Change() { NotifyChanged(); }

protected:
    // Logs this object alone; the walk to the children belongs to Draw.
    void DrawContent() override { log.push_back(name); }

private:
    std::string name;
    std::vector<std::string>& log;
};

struct CTreeChangeCounter
{
    int count = 0;
    void Count() { ++count; }
};

class ObjectTree : public ::testing::Test
{
protected:
    // The command points at the counter, which is declared before it and therefore already exists.
    ObjectTree() : command(&counter, &CTreeChangeCounter::Count)
    {
        root = new CNamedTreeObject("root", log);
        root->GetChangedEvent().AddListener(command);
    }
    // The listener goes first, so nothing raised during deletion reaches the command. The root is
    // deleted here in the body, while the log is still alive.
    ~ObjectTree() override
    {
        root->GetChangedEvent().RemoveListener(command);
        delete root;
    }
    // The parent takes ownership of the new child, so the returned pointer is valid only as long
    // as the tree is. A null before appends.
    CNamedTreeObject* Add(I3DObject& parent, const char* name, I3DObject* before = nullptr)
    {
        auto* const child = new CNamedTreeObject(name, log);
        parent.AddChild(child, before);
        return child;
    }

    std::vector<std::string> log;
    CTreeChangeCounter counter;
    Core::TCommand<CTreeChangeCounter> command;
    CNamedTreeObject* root = nullptr;
};

TEST_F(ObjectTree, DrawsDepthFirstInListOrderAndAddChildWithAnUnknownBeforeAppends)
{
    CNamedTreeObject* const a = Add(*root, "a");
    Add(*a, "a1");
    // Lives on the stack and is never added to the tree; it serves only as a before that the root
    // does not know.
    CNamedTreeObject stranger("stranger", log);
    Add(*root, "c", &stranger);
    Add(*root, "b", nullptr);
    Add(*root, "first", a);
    log.clear();
    root->Draw();
    // The root's list grows from a to a, c, then a, c, b, and finally first, a, c, b. Each object
    // is drawn before its own children, which puts a1 directly after a.
    EXPECT_EQ(log, (std::vector<std::string>{"root", "first", "a", "a1", "c", "b"}));
    log.clear();
}

TEST_F(ObjectTree, HidingAParentHidesItsChildrenWithoutTouchingTheirFlags)
{
    CNamedTreeObject* const parent = Add(*root, "parent");
    CNamedTreeObject* const child = Add(*parent, "child");
    parent->SetVisible(false);
    // The child keeps its own flag, so showing the parent again is enough to bring it back.
    EXPECT_TRUE(child->IsVisible());
    log.clear();
    root->Draw();
    EXPECT_EQ(log, std::vector<std::string>{"root"});
    parent->SetVisible(true);
    log.clear();
    root->Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"root", "parent", "child"}));
    log.clear();
}

TEST_F(ObjectTree, ChangesInsideAHiddenSubtreeAreSilentAndVisibilityChangesAlwaysAnnounced)
{
    CNamedTreeObject* const parent = Add(*root, "parent");
    CNamedTreeObject* const child = Add(*parent, "child");
    parent->SetVisible(false);
    // Hiding the parent was itself announced, so counting starts afterwards.
    counter.count = 0;
    child->Change();
    child->SetOpacity(0.5f);
    EXPECT_EQ(counter.count, 0);
    // The hidden parent's own visibility and position changes still reach the root.
    parent->SetVisible(true);
    EXPECT_EQ(counter.count, 1);
    child->SetVisible(false);
    EXPECT_EQ(counter.count, 2);
    // Setting the value it already has changes nothing and is not announced.
    child->SetVisible(false);
    EXPECT_EQ(counter.count, 2);
}

TEST_F(ObjectTree, AChangeDeepInTheTreeReachesTheRootOnce)
{
    CNamedTreeObject* const level1 = Add(*root, "1");
    CNamedTreeObject* const level2 = Add(*level1, "2");
    CNamedTreeObject* const level3 = Add(*level2, "3");
    counter.count = 0;
    // The change passes two intermediate objects on its way up, yet the root reports it once and
    // not once per level.
    level3->Change();
    EXPECT_EQ(counter.count, 1);
}

TEST_F(ObjectTree, OpacityIsClampedAndTheSameValueNotifiesOnce)
{
    struct CCase
    {
        float set;
        float stored;
    };
    // Values beyond 0 to 1 are stored as the nearer limit, and 0.25 passes through unchanged.
    for (const CCase& entry : {CCase{1.5f, 1.0f}, CCase{-0.2f, 0.0f}, CCase{0.25f, 0.25f}})
    {
        root->SetOpacity(entry.set);
        EXPECT_EQ(root->GetOpacity(), entry.stored);
    }
    counter.count = 0;
    root->SetOpacity(0.75f);
    root->SetOpacity(0.75f);
    // The step from 0.25 to 0.75 is announced; repeating 0.75 is not.
    EXPECT_EQ(counter.count, 1);
}

TEST_F(ObjectTree, TheRootDeletesTheWholeTree)
{
    CNamedTreeObject* const a = Add(*root, "a");
    Add(*a, "a1");
    Add(*root, "b");
    root->GetChangedEvent().RemoveListener(command);
    delete root;
    // The fixture's destructor uses root, so a live one with the listener attached has to take the
    // deleted one's place. Construction logs nothing, so the log still holds just the four
    // deletions.
    root = new CNamedTreeObject("new root", log);
    root->GetChangedEvent().AddListener(command);
    EXPECT_EQ(log, (std::vector<std::string>{"delete root", "delete a", "delete a1", "delete b"}));
}

} // namespace
} // namespace Mirren::GUI::OpenGL

namespace Mirren::GUI::OpenGL
{
namespace
{

// A viewer shown on the headless desktop that counts its paints.
class CPaintCountingViewer final : public CGUI3DObjectViewer
{
public:
    using CGUI3DObjectViewer::CGUI3DObjectViewer;
    int paints = 0;

protected:
    // Counts the paint and then lets the viewer draw as usual, so the log fills with the drawn
    // names.
    void PaintGL() override
    {
        ++paints;
        CGUI3DObjectViewer::PaintGL();
    }
};

TEST(ObjectViewer, ADeepChangeIsOneRedrawAndTheViewerDeletesTheWholeTree)
{
    // Declared outside the block, so it can still be read once the viewer has deleted its objects.
    std::vector<std::string> log;
    {
        Corvex::Testing::CLightWidgetHarness harness({120, 100});
        auto* const root = new CNamedTreeObject("root", log);
        // The viewer takes over the root and with it everything added below, so the test deletes
        // nothing itself.
        CPaintCountingViewer viewer(root);
        CNamedTreeObject* const level1 = new CNamedTreeObject("1", log);
        root->AddChild(level1, nullptr);
        CNamedTreeObject* const level2 = new CNamedTreeObject("2", log);
        level1->AddChild(level2, nullptr);
        viewer.SetSize({100, 80});
        ASSERT_TRUE(harness.IsShown() && viewer.CreateInParent(&harness.GetAdapter()));
        harness.Paint();
        // Carries out any pending paint at once, so the first display is finished before the
        // baseline is taken.
        Platform::UpdateWindow(viewer.GetNativeHandle());
        const int paintsBefore = viewer.paints;
        log.clear();
        level2->Change();
        harness.Paint();
        Platform::UpdateWindow(viewer.GetNativeHandle());
        EXPECT_EQ(viewer.paints, paintsBefore + 1);
        EXPECT_EQ(log, (std::vector<std::string>{"root", "1", "2"}));
        log.clear();
        level1->SetVisible(false);
        // Hiding level1 accounts for the one further redraw; the change below it is cut off by the
        // hidden parent. Both come before a single paint, in which only the root is left to draw.
        level2->Change();
        harness.Paint();
        Platform::UpdateWindow(viewer.GetNativeHandle());
        EXPECT_EQ(viewer.paints, paintsBefore + 2);
        EXPECT_EQ(log, std::vector<std::string>{"root"});
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"delete root", "delete 1", "delete 2"}));
}

} // namespace
} // namespace Mirren::GUI::OpenGL
