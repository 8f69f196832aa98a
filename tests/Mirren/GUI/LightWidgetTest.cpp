// Light widgets over a small test widget: opacity, the child list and its ownership, moves and
// invalidation up to the host, the state value, focus, drag-and-drop registration and what the
// input manager hears when widgets leave the tree.
#include "GuiTestSupport.h"
#include "LightWidgetTestSupport.h"
#include "WindowOnlyWidget.h"

#include "Mirren/Containers/Iterator.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/DragDrop.h"
#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace LightWidgetTestLocal
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CBoxWidget;
using Testing::CProviderCounter;
using Testing::CRecordingInputManager;
using CPointSource = Testing::CAcceptingSource;

// A drop target of two types.
class CTwoTypesTarget final : public IDragDropTarget
{
public:
    bool AcceptsPoint(const C2DPoint&) override { return true; }
    Containers::IConstValueIterator<const char*>* GetSupportedTypes() override
    {
        // A new iterator is created for each call. The order text, file is also the order in which
        // the registration test expects the log entries.
        return new CTypeNamesIterator({"text", "file"});
    }
    DragDropOperation DragEnter(System::IClipboard&, const IMouseEvent&, std::int32_t) override
    {
        // Refusing each operation is enough here, since the test below uses this target only for
        // registering and unregistering.
        return kDragDropNone;
    }
    DragDropOperation DragOver(System::IClipboard&, const IMouseEvent&, std::int32_t) override
    {
        return kDragDropNone;
    }
    void DragLeave() override {}
    DragDropOperation QueryDrop(System::IClipboard&, const IMouseEvent&, std::int32_t) override
    {
        return kDragDropNone;
    }
    DragDropOperation Drop(System::IClipboard&, const IMouseEvent&, std::int32_t) override
    {
        return kDragDropNone;
    }
};

// Lists the children from the bottom-most to the top-most, in painting order.
std::vector<ILightWidget*> ChildrenOf(ILightWidget& parent)
{
    std::vector<ILightWidget*> result;
    // The caller owns the iterator, hence the unique_ptr. It already stands on the first child, so
    // the loop runs without a call to First.
    std::unique_ptr<Containers::IIterator<ILightWidget>> it(parent.GetChildren());
    for (; !it->IsDone(); it->Next())
        result.push_back(it->GetCurrent());
    return result;
}

// The children walked from the top-most down.
std::vector<ILightWidget*> ChildrenBackwardOf(ILightWidget& parent)
{
    std::vector<ILightWidget*> result;
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(parent.GetChildren());
    // Unlike the forward walk, this one must be positioned with Last first. On an empty list the
    // iterator is then done at once and the result is empty.
    for (it->Last(); !it->IsDone(); it->Previous())
        result.push_back(it->GetCurrent());
    return result;
}

class LightWidgetTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        // The inner call runs first and makes the 400 x 300 top-level window; the visible 200 x
        // 100 child window made inside it is the one the host wraps.
        window = MakeWindow(Platform::Style::Child | Platform::Style::Visible,
                            MakeWindow(Platform::Style::OverlappedWindow, Platform::kNoWindow, 0, 0,
                                       400, 300),
                            0, 0, 200, 100);
        host = std::make_unique<Testing::CWindowOnlyWidget>(window);
    }

    void TearDown() override
    {
        // The host refers to the window, so it is released before the base class tears down.
        host.reset();
        CGuiTest::TearDown();
    }

    Platform::WindowHandle window{};
    std::unique_ptr<Testing::CWindowOnlyWidget> host;
};

// SetOpacity is called twice with the same value, so a count of 1 also proves that the second call
// was silent.
TEST_F(LightWidgetTest, OpacityClampsIgnoresNaNAndNotifiesOnceForTheSameValue)
{
    struct Case
    {
        float requested;
        float stored;
        int notifications;
    };
    // A new widget has opacity 1. A request for 1.5 is clamped to that same value and reports
    // nothing, -1 becomes 0 and reports once, and NaN is dropped with the old value kept.
    for (const Case& c : {Case{1.5f, 1.0f, 0}, Case{-1.0f, 0.0f, 1}, Case{0.25f, 0.25f, 1},
                          Case{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0}})
    {
        CBoxWidget widget({10, 10});
        CProviderCounter counter(widget.GetOpacityEvents());
        widget.SetOpacity(c.requested);
        widget.SetOpacity(c.requested);
        EXPECT_EQ(widget.GetOpacity(), c.stored) << c.requested;
        EXPECT_EQ(counter.count, c.notifications) << c.requested;
    }
}

TEST_F(LightWidgetTest, AddChildPlacesAfterTheAnchorOrAtTheEnd)
{
    struct Case
    {
        const char* name;
        // 0 none, 1 the first child, 2 the new child itself, 3 a widget outside the list, 4 the
        // last child.
        int anchor;
        std::vector<int> order; // 0 first, 1 second, 2 the new child
    };
    const std::vector<Case> cases = {
        {"no anchor", 0, {0, 1, 2}},
        {"after the first", 1, {0, 2, 1}},
        {"after itself", 2, {0, 1, 2}},
        {"after a missing widget", 3, {0, 1, 2}},
        {"after the last", 4, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        CBoxWidget parent({50, 50});
        CBoxWidget first({5, 5});
        CBoxWidget second({5, 5});
        CBoxWidget added({5, 5});
        CBoxWidget outside({5, 5});
        ILightWidget* widgets[] = {&first, &second, &added};
        // Indexed by Case::anchor. With anchor 1 the new child goes right behind the first, giving
        // first, added, second.
        ILightWidget* anchors[] = {nullptr, &first, &added, &outside, &second};
        parent.AddChild(&first, 0, nullptr);
        parent.AddChild(&second, 0, nullptr);
        // At this point the new child is not in the list yet, so naming it as its own anchor is
        // the same as naming a stranger: it goes to the end.
        parent.AddChild(&added, 0, anchors[c.anchor]);
        std::vector<ILightWidget*> expected;
        for (int i : c.order)
            expected.push_back(widgets[i]);
        EXPECT_EQ(ChildrenOf(parent), expected) << c.name;
        // The backward walk must be the exact mirror of the forward one, which catches an
        // insertion that links the list in one direction only.
        EXPECT_EQ(ChildrenBackwardOf(parent),
                  std::vector<ILightWidget*>(expected.rbegin(), expected.rend()))
            << c.name;
        EXPECT_EQ(added.GetParent(), &parent) << c.name;
        // The children are borrowed and declared after the parent, so they would be destroyed
        // while still in its list.
        for (ILightWidget* w : widgets)
            parent.RemoveChild(w);
    }
}

TEST_F(LightWidgetTest, TheChildIteratorStepsBothWaysAndEndsAtEitherEnd)
{
    CBoxWidget parent({50, 50});
    // Taken while the parent has no children; Last then has nothing to stand on and the walk is
    // over.
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> empty(parent.GetChildren());
    empty->Last();
    EXPECT_TRUE(empty->IsDone());

    CBoxWidget first({5, 5});
    CBoxWidget second({5, 5});
    parent.AddChild(&first, 0, nullptr);
    parent.AddChild(&second, 0, nullptr);
    std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(parent.GetChildren());
    // One step past the last child ends the walk. Previous does not bring it back; First is needed
    // to start again.
    it->Last();
    it->Next();
    ASSERT_TRUE(it->IsDone());
    it->Previous(); // past the end it stays there
    EXPECT_TRUE(it->IsDone());
    it->First();
    // Away from the ends both directions work on one iterator: forward to the second child, then
    // back to the first.
    it->Next();
    EXPECT_EQ(it->GetCurrent(), &second);
    it->Previous();
    EXPECT_EQ(it->GetCurrent(), &first);
    it->Previous(); // back from the first ends the walk
    EXPECT_TRUE(it->IsDone());
    parent.RemoveChild(&first);
    parent.RemoveChild(&second);
}

TEST_F(LightWidgetTest, TheWidgetKeepsACopyOfItsCursorEvenOfItsOwn)
{
    CBoxWidget widget({10, 10});
    // The cursor a new widget is expected to start with.
    const Platform::CursorHandle arrow = GetStandardCursor(0);
    ASSERT_NE(widget.GetCursor(), nullptr);
    EXPECT_EQ(widget.GetCursor()->GetHandle(), arrow);

    // The argument is the widget's own stored cursor. A setter that released the old cursor before
    // copying the new one would read freed memory here.
    widget.SetCursor(widget.GetCursor());
    ASSERT_NE(widget.GetCursor(), nullptr);
    EXPECT_EQ(widget.GetCursor()->GetHandle(), arrow);

    // Null clears the cursor and does not bring the standard one back.
    widget.SetCursor(nullptr);
    EXPECT_EQ(widget.GetCursor(), nullptr);
}

// The last argument to AddChild says where to put a new child, the second whether the parent owns
// it. For a child already in the list only the second has an effect.
TEST_F(LightWidgetTest, AddingAPresentChildOnlyChangesItsOwnership)
{
    CBoxWidget parent({50, 50});
    CBoxWidget first({5, 5});
    CBoxWidget second({5, 5});
    parent.AddChild(&first, 0, nullptr);
    parent.AddChild(&second, 0, nullptr);

    // Asks for a place behind the second child, yet the order below stays first, second.
    parent.AddChild(&first, 1, &second);

    EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&first, &second}));
    // RemoveChild returns the ownership flag, now 1. This removal also has to come before the
    // parent is destroyed, since the parent would otherwise delete an object on the stack.
    EXPECT_EQ(parent.RemoveChild(&first), 1);
    EXPECT_EQ(parent.RemoveChild(&second), 0);
}

TEST_F(LightWidgetTest, AChildAddedToAnotherParentMovesThere)
{
    CBoxWidget from({50, 50});
    CBoxWidget to({50, 50});
    CBoxWidget moved({5, 5});
    CBoxWidget stays({5, 5});
    from.AddChild(&moved, 0, nullptr);
    from.AddChild(&stays, 0, nullptr);
    // No removal from the old parent is needed: adding to a new one takes the child out of the old
    // list, as the single entries below show.
    to.AddChild(&stays, 0, nullptr);
    to.AddChild(&moved, 0, nullptr);
    // Then back, by setting the parent.
    moved.SetParent(&from, 0, nullptr);

    // After the two adds, from is empty and to holds stays and moved; SetParent then takes moved
    // back, which leaves one child on each side.
    EXPECT_EQ(ChildrenOf(from), (std::vector<ILightWidget*>{&moved}));
    EXPECT_EQ(ChildrenOf(to), (std::vector<ILightWidget*>{&stays}));
    EXPECT_EQ(moved.GetParent(), &from);
    EXPECT_EQ(stays.GetParent(), &to);
    from.RemoveChild(&moved);
    to.RemoveChild(&stays);
}

TEST_F(LightWidgetTest, BringToFrontPutsTheWidgetLastAndKeepsItsOwnership)
{
    CBoxWidget parent({50, 50});
    // On the heap because the parent will own and delete it.
    auto* owned = new CBoxWidget({5, 5});
    CBoxWidget middle({5, 5});
    CBoxWidget top({5, 5});
    parent.AddChild(owned, 1, nullptr);
    parent.AddChild(&middle, 0, nullptr);
    parent.AddChild(&top, 0, nullptr);

    // Moving to the end must carry the ownership flag along. Losing it would leave the widget
    // undeleted when the parent goes.
    owned->BringToFront();
    EXPECT_EQ(ChildrenOf(parent), (std::vector<ILightWidget*>{&middle, &top, owned}));
    parent.RemoveChild(&middle);
    parent.RemoveChild(&top);
    // parent deletes the owned child; a leak here fails under the sanitizers.

    CBoxWidget orphan({5, 5});
    // Without a parent there is no list to reorder, and the call has to be harmless.
    orphan.BringToFront();
    EXPECT_EQ(orphan.GetParent(), nullptr);
}

TEST_F(LightWidgetTest, RemoveChildHandsOverAnOwnedChildAlive)
{
    // Declared outside the inner scope, so that it can still be read after the parent and the
    // child are gone.
    bool childDestroyed = false;
    auto* child = new CBoxWidget({5, 5}, &childDestroyed);
    CBoxWidget stranger({5, 5});
    {
        CBoxWidget parent({50, 50});
        parent.AddChild(child, 1, nullptr);
        // Removing a widget that is no child returns 0, the same value as for a borrowed child, so
        // the result alone does not tell the two apart.
        EXPECT_EQ(parent.RemoveChild(&stranger), 0);
        // The 1 means that the caller now owns the child and has to delete it.
        EXPECT_EQ(parent.RemoveChild(child), 1);
        EXPECT_EQ(child->GetParent(), nullptr);
        EXPECT_TRUE(ChildrenOf(parent).empty());
        EXPECT_EQ(parent.RemoveChild(child), 0);
    }
    // The parent has been destroyed by now; a child still on its books would have gone with it.
    EXPECT_FALSE(childDestroyed);
    delete child;
    EXPECT_TRUE(childDestroyed);
}

TEST_F(LightWidgetTest, DestroyingAParentDeletesOnlyItsOwnedChildren)
{
    bool ownedDestroyed = false;
    bool borrowedDestroyed = false;
    auto* owned = new CBoxWidget({5, 5}, &ownedDestroyed);
    CBoxWidget borrowed({5, 5}, &borrowedDestroyed);
    {
        // The inner scope destroys the parent at its closing brace, before the flags are read.
        CBoxWidget parent({50, 50});
        parent.AddChild(owned, 1, nullptr);
        parent.AddChild(&borrowed, 0, nullptr);
        parent.RemoveChild(&borrowed);
    }
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_FALSE(borrowedDestroyed);
}

TEST_F(LightWidgetTest, MovingRepaintsOldAndNewPlaceOnlyWhenVisible)
{
    struct Case
    {
        bool visible;
        // For the visible child: the old place is 10, 10, 20, 20. The new one, 40, 40, 20, 20,
        // reaches to 60 and is cut at the parent's edge at 50, which leaves 40, 40, 10, 10.
        std::vector<C2DRectangle> hostRects;
    };
    const std::vector<Case> cases = {
        // The new place is clipped to the parent's 50 x 50.
        {true, {{10, 10, 20, 20}, {40, 40, 10, 10}}},
        {false, {}},
    };
    for (const Case& c : cases)
    {
        CBoxWidget root({50, 50});
        root.SetHost(host.get(), nullptr);
        CBoxWidget child({20, 20});
        child.SetPosition({10, 10});
        root.AddChild(&child, 0, nullptr);
        child.SetVisible(c.visible);
        // Hosting, adding and showing the child may have invalidated already; only what the move
        // causes is to be compared.
        host->invalidated.clear();
        CProviderCounter positionEvents(child.GetAuxiliaryEvents());
        CProviderCounter childRedraws(child.GetRedrawEvent());

        child.MoveBy({30, 30});

        EXPECT_EQ(host->invalidated, c.hostRects) << c.visible;
        EXPECT_EQ(child.GetPosition(), C2DPoint(40, 40));
        // The change of position is announced for a hidden child too, although nothing is
        // repainted.
        EXPECT_EQ(positionEvents.count, 1) << c.visible;
        // A move repaints the parent's area without marking the widget's own drawing changed.
        EXPECT_EQ(childRedraws.count, 0) << c.visible;
        root.RemoveChild(&child);
        root.SetHost(nullptr, nullptr);
    }
}

TEST_F(LightWidgetTest, ARootForwardsInvalidationsWithoutItsPosition)
{
    struct Case
    {
        const char* name;
        bool visible;
        C2DRectangle rect;
        std::vector<C2DRectangle> hostRects;
        // The redraw event and the host's repaint are separate: a hidden root still raises the
        // event but does not reach the host, and an empty rectangle does neither.
        int rectEvents;
    };
    const std::vector<Case> cases = {
        {"visible", true, {1, 2, 3, 4}, {{1, 2, 3, 4}}, 1},
        {"hidden", false, {1, 2, 3, 4}, {}, 1},
        {"empty", true, {1, 2, 0, 4}, {}, 0},
    };
    for (const Case& c : cases)
    {
        CBoxWidget root({50, 50});
        // A root's position must not be added: the rectangle 1, 2, 3, 4 arrives unchanged and not
        // as 6, 9, 3, 4.
        root.SetPosition({5, 7});
        root.SetVisible(c.visible);
        root.SetHost(host.get(), nullptr);
        host->invalidated.clear();
        CProviderCounter redraws(root.GetRedrawEvent());

        root.Invalidate(c.rect);

        EXPECT_EQ(host->invalidated, c.hostRects) << c.name;
        EXPECT_EQ(redraws.count, c.rectEvents) << c.name;
        EXPECT_EQ(root.GetParentWidget(), host.get());
        root.SetHost(nullptr, nullptr);
    }
}

TEST_F(LightWidgetTest, AChildInvalidationReachesTheHostInWindowCoordinates)
{
    CBoxWidget root({50, 50});
    root.SetHost(host.get(), nullptr);
    CBoxWidget panel({30, 30});
    panel.SetPosition({10, 0});
    root.AddChild(&panel, 0, nullptr);
    CBoxWidget knob({10, 10});
    knob.SetPosition({25, 5});
    panel.AddChild(&knob, 0, nullptr);
    host->invalidated.clear();

    knob.InvalidateAll();

    // (25, 5, 10, 10) clipped to the panel's 30 x 30, then moved by the panel's position.
    EXPECT_EQ(host->invalidated, (std::vector<C2DRectangle>{{35, 5, 5, 10}}));
    // The position is the plain sum of the offsets, 10 + 25 and 0 + 5, and is not affected by
    // clipping.
    EXPECT_EQ(knob.GetPositionInWindow(), C2DPoint(35, 5));
    panel.RemoveChild(&knob);
    root.RemoveChild(&panel);
}

// The table fixes the precedence: disabled beats the mouse, the mouse beats focus, and normal is
// what remains.
TEST_F(LightWidgetTest, StateFollowsEnabledMouseAndFocus)
{
    using State = IWidgetBase::EWidgetState;
    struct Case
    {
        bool enabled;
        bool hovered;
        bool focused;
        State expected;
    };
    const std::vector<Case> cases = {
        {true, false, false, IWidgetBase::kNormal},
        {true, false, true, IWidgetBase::kFocused},
        {true, true, false, IWidgetBase::kMouseOver},
        {true, true, true, IWidgetBase::kMouseOver},
        {false, true, true, IWidgetBase::kDisabled},
        {false, false, false, IWidgetBase::kDisabled},
    };
    for (const Case& c : cases)
    {
        CRecordingInputManager manager;
        CBoxWidget widget({10, 10});
        widget.SetHost(host.get(), &manager);
        // Focus belongs to the input manager; the widget has no flag of its own to set here.
        if (c.focused)
            manager.focus = &widget;
        if (c.hovered)
            widget.GetMouseTarget()->OnMouseEnter(Testing::CPointerEvent(window, {1, 1}));
        widget.SetEnabled(c.enabled);
        // Writing manager.focus directly tells the widget nothing, so the state has to be
        // recomputed explicitly.
        widget.UpdateState();
        EXPECT_EQ(widget.GetState().GetValue(), c.expected)
            << c.enabled << c.hovered << c.focused;
        widget.SetHost(nullptr, nullptr);
    }
}

// Without accepted focus a request must not reach the manager. Giving up is passed on only by the
// holder, since clearing the focus would otherwise take it from another widget.
TEST_F(LightWidgetTest, SetFocusNeedsAcceptFocusAndGivesUpOnlyItsOwnFocus)
{
    struct Case
    {
        const char* name;
        bool acceptFocus;
        bool hasFocus;
        bool request;
        std::vector<bool> calls; // true: SetFocus(widget), false: SetFocus(null)
    };
    const std::vector<Case> cases = {
        {"take", true, false, true, {true}},
        {"refused", false, false, true, {}},
        {"give up without the focus", true, false, false, {}},
        {"give up", true, true, false, {false}},
    };
    for (const Case& c : cases)
    {
        CRecordingInputManager manager;
        CBoxWidget widget({10, 10});
        widget.SetHost(host.get(), &manager);
        widget.SetAcceptFocus(c.acceptFocus);
        if (c.hasFocus)
            manager.focus = &widget;

        widget.SetFocus(c.request);

        std::vector<bool> calls;
        // The recorded pointers are turned into flags so that the table can be written without
        // knowing the widget's address.
        for (ILightWidget* w : manager.focusCalls)
            calls.push_back(w == &widget);
        EXPECT_EQ(calls, c.calls) << c.name;
        widget.SetHost(nullptr, nullptr);
    }
    CBoxWidget unhosted({10, 10});
    // With no input manager to ask, the request has no effect.
    unhosted.SetFocus(true);
    EXPECT_FALSE(unhosted.HasFocus());
}

TEST_F(LightWidgetTest, FindDragSourcePrefersTheLastAddedThatAccepts)
{
    CBoxWidget widget({10, 10});
    CPointSource older;
    CPointSource newer;
    widget.AddDragSource(&older);
    widget.AddDragSource(&newer);

    EXPECT_EQ(widget.FindDragSource({3, 3}), &newer);
    // A refusal by the newer source does not end the search: the older one is asked next.
    newer.accepting = false;
    EXPECT_EQ(widget.FindDragSource({3, 3}), &older);
    // Right and bottom edges lie outside.
    EXPECT_EQ(widget.FindDragSource({10, 3}), nullptr);
    // The widget is 10 high, so y runs from 0 to below 10 and the point (3, 10) is already
    // outside.
    EXPECT_EQ(widget.FindDragSource({3, 10}), nullptr);
    EXPECT_TRUE(widget.RemoveDragSource(&older));
    EXPECT_FALSE(widget.RemoveDragSource(&older));
    // The newer source is still registered but refuses, so the search comes back empty.
    EXPECT_EQ(widget.FindDragSource({3, 3}), nullptr);
}

TEST_F(LightWidgetTest, DragAndDropRegistrationFollowsTheInputManager)
{
    CRecordingInputManager first;
    CRecordingInputManager second;
    CBoxWidget widget({10, 10});
    widget.SetHost(host.get(), &first);
    CPointSource sourceA;
    CPointSource sourceB;
    CTwoTypesTarget target;

    widget.AddDragSource(&sourceA);
    widget.AddDragSource(&sourceB);
    widget.AddDropTarget(&target);
    // Two sources make one drag registration for the widget, while the target is registered once
    // for each of its types.
    EXPECT_EQ(first.log, (std::vector<std::string>{"+drag", "+text", "+file"}));

    // Changing the manager must withdraw everything from the old one and register it with the new
    // one, so that the old one keeps no entry for this widget.
    widget.SetHost(host.get(), &second);
    EXPECT_EQ(first.log, (std::vector<std::string>{"+drag", "+text", "+file", "-drag", "-text",
                                                   "-file"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"+drag", "+text", "+file"}));

    // The single -drag expected below belongs to the last source; removing one of two must not be
    // followed by a second entry.
    widget.RemoveDragSource(&sourceA);
    widget.RemoveDragSource(&sourceB);
    EXPECT_TRUE(widget.RemoveDropTarget(&target));
    // A target that is already gone gives false and must add nothing to the log.
    EXPECT_FALSE(widget.RemoveDropTarget(&target));
    EXPECT_EQ(second.log, (std::vector<std::string>{"+drag", "+text", "+file", "-drag", "-text",
                                                    "-file"}));
    widget.SetHost(nullptr, nullptr);
}

TEST_F(LightWidgetTest, WidgetsLeavingTheTreeAreForgottenByTheInputManager)
{
    struct Case
    {
        const char* name;
        // 0 RemoveAllChildren on the root, 1 destroying the hosted root, 2 detaching the panel
        // and destroying it, 3 RemoveAllChildren on the panel, which stays in the tree.
        int removal;
    };
    const std::vector<Case> cases = {
        {"remove all", 0}, {"destroy the root", 1}, {"detach", 2}, {"empty the panel", 3}};
    for (const Case& c : cases)
    {
        CRecordingInputManager manager;
        // Held by a pointer so that one of the cases can destroy the root while it is still
        // hosted.
        auto root = std::make_unique<CBoxWidget>(C2DSize{50, 50});
        root->SetHost(host.get(), &manager);
        auto* panel = new CBoxWidget({30, 30});
        // Ownership 1 all the way down: removing or destroying a widget deletes everything below
        // it.
        root->AddChild(panel, 1, nullptr);
        auto* knob = new CBoxWidget({10, 10});
        panel->AddChild(knob, 1, nullptr);
        auto* child = new CBoxWidget({10, 10});
        knob->AddChild(child, 1, nullptr);
        // Focus and capture sit at different depths below the panel, so clearing both requires the
        // whole subtree to be reported and not just its top widget.
        manager.focus = child;
        manager.capture = knob;
        // Starts the record anew, so that removed[0] below is the first widget named by the
        // removal itself.
        manager.removed.clear();

        if (c.removal == 0)
        {
            root->RemoveAllChildren();
        }
        else if (c.removal == 1)
        {
            root.reset();
        }
        else if (c.removal == 2)
        {
            // Detaching hands the panel over to the test, which then deletes it together with the
            // knob and its child.
            panel->SetParent(nullptr, 0, nullptr);
            delete panel;
        }
        else
        {
            panel->RemoveAllChildren();
            // Both are named before they go (a widget may be named more than once).
            ASSERT_GE(manager.removed.size(), 2u) << c.name;
            // The order is top down: the knob is named before the child it contains.
            EXPECT_EQ(manager.removed[0], knob) << c.name;
            EXPECT_EQ(manager.removed[1], child) << c.name;
        }

        // The widgets no longer exist here, so a pointer left in the manager would dangle.
        EXPECT_EQ(manager.focus, nullptr) << c.name;
        EXPECT_EQ(manager.capture, nullptr) << c.name;
        // Empty in the case that destroyed the root.
        if (root)
            root->SetHost(nullptr, nullptr);
    }
}

} // namespace LightWidgetTestLocal
} // namespace Mirren::GUI
