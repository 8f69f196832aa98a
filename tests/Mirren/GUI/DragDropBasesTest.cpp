// The drag source and drop target bases, the registry, the dispatch of a drag over a widget's
// targets and the mouse event of a drag, without any window.
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/DragDropHelper.h"
#include "Mirren/GUI/DragDropMouseEvent.h"
#include "Mirren/GUI/DragDropSourceBase.h"
#include "Mirren/GUI/DragDropTargetBase.h"
#include "Mirren/GUI/DropDispatch.h"
#include "Mirren/GUI/Win32DataObjectClipboard.h"

#include "DragDropTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace Mirren::GUI
{
namespace
{

using Testing::CLoggingTarget;
using Testing::CTestMouseEvent;
using Testing::CTestProvider;
using Testing::CTestReceiver;

// Runs a function; a listener or a command.
class CCall final : public Core::ICommand
{
public:
    // The functions given in these tests capture locals by reference, so a listener is removed
    // again before those locals go out of scope.
    explicit CCall(std::function<void()> call) : call(std::move(call)) {}
    void Execute() override { call(); }

private:
    std::function<void()> call;
};

// Copies each name into a string, so the result does not depend on the iterator's memory, and
// keeps the iterator's order, which the tests compare.
std::vector<std::string> Names(Containers::IConstValueIterator<const char*>* names)
{
    std::vector<std::string> result;
    ForEachTypeName(names, [&](const char* name) { result.push_back(name); });
    return result;
}

TEST(DragDropSourceBaseTest, TheFirstProviderOfATypeKeepsItAndWritesIt)
{
    // A data view with no data object behind it: every write fails, which the test does not need.
    Win32DataObjectClipboard data(nullptr);
    // The type "image" is offered by both the first and the second provider; it stays with the
    // first, and the second adds just "audio".
    CTestProvider first({"text", "image"}, "1");
    CTestProvider second({"image", "audio"}, "2");
    CTestProvider nothingNew({"text"}, "3");
    CDragDropSourceBase source;

    EXPECT_TRUE(source.AddDataProvider(&first));
    EXPECT_TRUE(source.AddDataProvider(&second));
    // False tells that the provider brought no new type: its "text" is already taken by the first
    // one, so it is not asked to write.
    EXPECT_FALSE(source.AddDataProvider(&nothingNew));

    EXPECT_EQ(Names(source.GetSupportedTypes()),
              (std::vector<std::string>{"audio", "image", "text"}));
    EXPECT_TRUE(source.HasType("image"));
    EXPECT_FALSE(source.HasType("video"));
    EXPECT_FALSE(source.HasType(nullptr));
    // The results are not checked, as the data view has nothing behind it; the providers' written
    // lists show who was asked.
    source.WriteData(data, "image");
    source.WriteData(data, "audio");
    EXPECT_FALSE(source.WriteData(data, "video"));
    EXPECT_EQ(first.written, (std::vector<std::string>{"image"}));
    EXPECT_EQ(second.written, (std::vector<std::string>{"audio"}));
    EXPECT_TRUE(nothingNew.written.empty());
}

TEST(DragDropSourceBaseTest, AcceptsPointsWhileEnabled)
{
    CDragDropSourceBase source;
    int changes = 0;
    CCall counter([&] { ++changes; });
    source.GetEnabledChangedEvent().AddListener(counter);
    EXPECT_TRUE(source.AcceptsPoint({5, 5}));
    // Setting the same state again raises no event, so two calls give one change.
    source.SetEnabled(false);
    source.SetEnabled(false);
    EXPECT_FALSE(source.AcceptsPoint({5, 5}));
    EXPECT_EQ(changes, 1);
    source.GetEnabledChangedEvent().RemoveListener(counter);
}

// The events a drag shows its listeners, as "operation N" and "dragging B", and the move
// commands' runs as "move command".
TEST(DragDropSourceBaseTest, AMoveRunsTheMoveCommandsOnceBetweenMoveAndNone)
{
    // EndDrag works in a fixed order, which the logs spell out: it shows the final operation if it
    // differs from the current one, runs the move commands, ends dragging and resets the operation
    // to none. In "move" the operation is already 2, so "operation 2" is not logged again. In
    // "cancelled" the end operation is none, so "operation 0" comes before "dragging 0" and the
    // last reset has nothing to report.
    const struct
    {
        const char* name;
        // The move commands need both an end as a move and a move among the allowed operations:
        // the last case ends with 2 under a mask of 1, shows "operation 2" and still runs no
        // command.
        std::int32_t allowed;
        std::vector<DragDropOperation> feedback;
        DragDropOperation end;
        std::vector<std::string> expected;
    } kCases[] = {
        {"move",
         kDragDropCopy | kDragDropMove,
         {kDragDropMove},
         kDragDropMove,
         {"dragging 1", "operation 2", "move command", "dragging 0", "operation 0"}},
        {"copy",
         kDragDropCopy | kDragDropMove,
         {kDragDropMove, kDragDropCopy},
         kDragDropCopy,
         {"dragging 1", "operation 2", "operation 1", "dragging 0", "operation 0"}},
        {"cancelled",
         kDragDropCopy | kDragDropMove,
         {kDragDropCopy},
         kDragDropNone,
         {"dragging 1", "operation 1", "operation 0", "dragging 0"}},
        {"move not allowed",
         kDragDropCopy,
         {},
         kDragDropMove,
         {"dragging 1", "operation 2", "dragging 0", "operation 0"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CDragDropSourceBase source;
        source.SetAllowedOperations(c.allowed);
        std::vector<std::string> log;
        // Reads the state at the moment of the event, so the log also proves that the source
        // changed its state before it told its listeners.
        CCall operation([&]
                        { log.push_back("operation " + std::to_string(source.GetOperation())); });
        CCall dragging([&] { log.push_back("dragging " + std::to_string(source.IsDragging())); });
        CCall moveCommand([&] { log.push_back("move command"); });
        source.GetOperationEvents().AddListener(operation);
        source.GetDraggingEvents().AddListener(dragging);
        source.AddMoveCommand(&moveCommand);

        EXPECT_EQ(source.BeginDrag({1, 1}, CTestMouseEvent({1, 1})), c.allowed);
        for (DragDropOperation shown : c.feedback)
            EXPECT_FALSE(source.SetDragOperation(shown));
        source.EndDrag(c.end);

        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(source.GetOperation(), kDragDropNone);
        EXPECT_FALSE(source.IsDragging());
        source.GetOperationEvents().RemoveListener(operation);
        source.GetDraggingEvents().RemoveListener(dragging);
    }
}

TEST(DragDropTargetBaseTest, ModifiersChooseAmongTheOffered)
{
    const std::int32_t kAll = kDragDropAllOperations;
    // Ctrl asks for a copy and Alt for a link, and Ctrl wins when both are down. If the wish is
    // not among the offered operations, or there is none, the order is move, copy, link: Ctrl with
    // move and link offered gives move, no modifier with copy and link gives copy. An empty offer
    // gives none.
    const struct
    {
        bool isCtrl;
        bool isAlt;
        std::int32_t offered;
        DragDropOperation chosen;
    } kCases[] = {
        {false, false, kAll, kDragDropMove},
        {true, false, kAll, kDragDropCopy},
        {false, true, kAll, kDragDropLink},
        {true, true, kAll, kDragDropCopy},
        {true, false, kDragDropMove | kDragDropLink, kDragDropMove},
        {false, true, kDragDropCopy | kDragDropMove, kDragDropMove},
        {false, false, kDragDropCopy | kDragDropLink, kDragDropCopy},
        {false, false, kDragDropLink, kDragDropLink},
        {true, true, 0, kDragDropNone},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.isCtrl << c.isAlt << " " << c.offered);
        const CTestMouseEvent event({0, 0}, true, c.isCtrl, c.isAlt);
        EXPECT_EQ(CDragDropTargetBase::ChooseOperation(event, c.offered), c.chosen);
    }
}

// Receivers (R1, copy) and (R2, move) where only R2 can read the data, under a drag that allows
// copy and move: move is the only operation offered, so Ctrl does not make it a copy.
TEST(DragDropTargetBaseTest, OnlyTheOperationsOfReceiversThatCanReadAreOffered)
{
    Win32DataObjectClipboard data(nullptr);
    CTestReceiver r1("text", false);
    CTestReceiver r2("image", true);
    CDragDropTargetBase target;
    EXPECT_TRUE(target.AddDataReceiver(&r1, kDragDropCopy));
    EXPECT_TRUE(target.AddDataReceiver(&r2, kDragDropMove));
    EXPECT_EQ(Names(target.GetSupportedTypes()), (std::vector<std::string>{"image", "text"}));
    const std::int32_t allowed = kDragDropCopy | kDragDropMove;

    for (bool isCtrl : {false, true})
    {
        SCOPED_TRACE(isCtrl);
        const CTestMouseEvent event({3, 3}, true, isCtrl);
        // The offer is the drag's mask cut down to the operations of the receivers that can read:
        // R2's 2 out of 3 leaves 2. With Ctrl the wish is 1, which is not in it, so the result
        // stays move.
        EXPECT_EQ(target.DragEnter(data, event, allowed), kDragDropMove);
        EXPECT_EQ(target.DragOver(data, event, allowed), kDragDropMove);
        EXPECT_EQ(target.QueryDrop(data, event, allowed), kDragDropMove);
        EXPECT_EQ(target.GetOperation(), kDragDropMove);
        EXPECT_TRUE(target.IsDropping());
        target.DragLeave();
        EXPECT_EQ(target.GetOperation(), kDragDropNone);
        EXPECT_FALSE(target.IsDropping());
    }
    // The receivers are asked again at a DragOver, so one that can no longer read takes its
    // operations out of the offer.
    r2.canRead = false;
    EXPECT_EQ(target.DragOver(data, CTestMouseEvent({3, 3}), allowed), kDragDropNone);
    EXPECT_FALSE(target.IsDropping());
}

TEST(DragDropTargetBaseTest, DropHandsTheDataToEveryReceiverThatCanRead)
{
    // Unlike DragEnter, Drop chooses from the allowed mask alone and does not cut it down by the
    // receivers' operations. In "both read" r1 is registered for copy and still receives under a
    // move; in "one reads" r2 is registered for move and the result is a copy. The dispatch tests
    // below pass the answer of QueryDrop as this mask.
    const struct
    {
        const char* name;
        std::int32_t allowed;
        bool r1CanRead;
        bool r2CanRead;
        DragDropOperation result;
        int r1Receives;
        int r2Receives;
    } kCases[] = {
        {"both read", kDragDropMove, true, true, kDragDropMove, 1, 1},
        {"one reads", kDragDropCopy, false, true, kDragDropCopy, 0, 1},
        {"none reads", kDragDropCopy, false, false, kDragDropNone, 0, 0},
        // A drop that no operation allows moves no data.
        {"nothing allowed", 0, true, true, kDragDropNone, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Win32DataObjectClipboard data(nullptr);
        CTestReceiver r1("text", c.r1CanRead);
        CTestReceiver r2("image", c.r2CanRead);
        CDragDropTargetBase target;
        target.AddDataReceiver(&r1, kDragDropCopy);
        target.AddDataReceiver(&r2, kDragDropMove);
        int drops = 0;
        std::vector<std::int32_t> operations;
        CCall dropped([&] { ++drops; });
        CCall operation([&] { operations.push_back(target.GetOperation()); });
        target.GetDroppedEvents().AddListener(dropped);
        target.GetOperationEvents().AddListener(operation);

        EXPECT_EQ(target.Drop(data, CTestMouseEvent({1, 1}), c.allowed), c.result);

        EXPECT_EQ(r1.receiveCount, c.r1Receives);
        EXPECT_EQ(r2.receiveCount, c.r2Receives);
        // The dropped event comes once even when no receiver took the data, so a listener cannot
        // take it as a sign of success.
        EXPECT_EQ(drops, 1);
        EXPECT_EQ(target.GetOperation(), kDragDropNone);
        EXPECT_FALSE(target.IsDropping());
        // The chosen operation is shown, then taken back when nobody took the data.
        if (c.allowed != 0)
        {
            EXPECT_EQ(operations.front(), c.allowed);
        }
        EXPECT_EQ(operations.empty() ? kDragDropNone : operations.back(), kDragDropNone);
        target.GetDroppedEvents().RemoveListener(dropped);
        target.GetOperationEvents().RemoveListener(operation);
    }
}

// A source or target of the registry that accepts points right of its edge.
class CEdgeSource final : public CDragDropSourceBase
{
public:
    explicit CEdgeSource(int edge) : edge(edge) {}
    // Replaces the base's answer, so being enabled plays no part here; y is ignored and the edge
    // itself is accepted.
    bool AcceptsPoint(const Core::C2DPoint& point) override { return point.x >= edge; }

private:
    int edge;
};

TEST(DragDropRegistryTest, TheNewestAcceptingRegistrationAnswers)
{
    CEdgeSource left(0);
    CEdgeSource right(50);
    CDragDropHelper registry;
    registry.AddDragSource(&left);
    registry.AddDragSource(nullptr);
    registry.AddDragSource(&right);

    // Both sources accept x = 60, so the answer there shows the order of search; x = 10 is
    // accepted by left alone and x = -1 by neither.
    EXPECT_EQ(registry.FindDragSource({60, 0}), &right);
    EXPECT_EQ(registry.FindDragSource({10, 0}), &left);
    EXPECT_EQ(registry.FindDragSource({-1, 0}), nullptr);

    // The same source twice, now the newest: removing it once leaves the other entry.
    registry.AddDragSource(&left);
    EXPECT_EQ(registry.FindDragSource({60, 0}), &left);
    // The entries are now left, right, left. The first removal takes the older of the two left
    // entries, since left still answers for x = 60, ahead of right. The second removal leaves
    // right alone, so a third one fails and x = 10 finds nothing.
    EXPECT_TRUE(registry.RemoveDragSource(&left));
    EXPECT_EQ(registry.FindDragSource({60, 0}), &left);
    EXPECT_TRUE(registry.RemoveDragSource(&left));
    EXPECT_FALSE(registry.RemoveDragSource(&left));
    EXPECT_EQ(registry.FindDragSource({60, 0}), &right);
    EXPECT_EQ(registry.FindDragSource({10, 0}), nullptr);

    std::vector<std::string> log;
    CLoggingTarget first("first", log);
    CLoggingTarget second("second", log);
    EXPECT_FALSE(registry.RemoveDropTarget(&first));
    registry.AddDropTarget(&first);
    registry.AddDropTarget(&second);
    EXPECT_EQ(registry.FindDropTarget({0, 0}), &second);
    second.isAccepting = false;
    EXPECT_EQ(registry.FindDropTarget({0, 0}), &first);
}

TEST(DropDispatchTest, TheTargetUnderThePointerIsEnteredAndLeft)
{
    Win32DataObjectClipboard data(nullptr);
    const CTestMouseEvent event({0, 0});
    std::vector<std::string> log;
    CLoggingTarget a("A", log);
    CLoggingTarget b("B", log);
    CDropDispatch dispatch;

    // 3 is copy and move together. The dispatch passes it on unchanged and returns the answer of
    // the target, here copy.
    EXPECT_EQ(dispatch.Enter(&a, data, event, 3), kDragDropCopy);
    dispatch.Over(&a, data, event, 3);
    // A change of target leaves the old one and enters the new one; b gets no DragOver for the
    // same call. Over with null just leaves, and coming back to a is a fresh DragEnter.
    dispatch.Over(&b, data, event, 3);
    EXPECT_EQ(dispatch.Over(nullptr, data, event, 3), kDragDropNone);
    dispatch.Over(&a, data, event, 3);
    dispatch.Leave();
    dispatch.Leave();
    EXPECT_EQ(log, (std::vector<std::string>{"A DragEnter 3", "A DragOver 3", "A DragLeave",
                                             "B DragEnter 3", "B DragLeave", "A DragEnter 3",
                                             "A DragLeave"}));
    EXPECT_EQ(dispatch.GetCurrentTarget(), nullptr);
}

TEST(DropDispatchTest, ADropIsAskedForFirst)
{
    // QueryDrop enters the target if it is not the current one, so the first two cases give the
    // same log. The answer is then passed to Drop as the allowed mask: 2 after a move, 0 after a
    // refusal.
    const struct
    {
        const char* name;
        bool isOverA;
        DragDropOperation query;
        std::vector<std::string> expected;
    } kCases[] = {
        {"over the target", true, kDragDropMove, {"A DragEnter 3", "A QueryDrop 3", "A Drop 2"}},
        {"entered at the drop",
         false,
         kDragDropMove,
         {"A DragEnter 3", "A QueryDrop 3", "A Drop 2"}},
        // A refused query forgets the target; the drop enters it again with nothing allowed.
        {"refused",
         true,
         kDragDropNone,
         {"A DragEnter 3", "A QueryDrop 3", "A DragEnter 0", "A Drop 0"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Win32DataObjectClipboard data(nullptr);
        const CTestMouseEvent event({0, 0});
        std::vector<std::string> log;
        CLoggingTarget a("A", log);
        a.operation = c.query;
        CDropDispatch dispatch;
        if (c.isOverA)
            dispatch.Enter(&a, data, event, 3);
        const DragDropOperation query = dispatch.QueryDrop(&a, data, event, 3);
        EXPECT_EQ(query, c.query);
        dispatch.Drop(&a, data, event, query);
        EXPECT_EQ(log, c.expected);
        // A drop ends the drag for the target without a DragLeave; the dispatch just forgets it.
        EXPECT_EQ(dispatch.GetCurrentTarget(), nullptr);
    }
}

TEST(DragDropMouseEventTest, KeyStateBitsAnswerButtonsAndModifiers)
{
    const struct
    {
        // A mask of bits, where Shift or Ctrl alone does not count as a button: 0x0004 and 0x0008
        // leave any false. 0x0020 sets extra and alt together, while 0x0040 sets extra without
        // alt.
        std::uint32_t keyState;
        bool left, right, middle, extra, any, alt, shift, ctrl;
    } kCases[] = {
        {0x0001, true, false, false, false, true, false, false, false},
        {0x0002, false, true, false, false, true, false, false, false},
        {0x0010, false, false, true, false, true, false, false, false},
        {0x0040, false, false, false, true, true, false, false, false},
        // Alt shares its bit with the first extended button.
        {0x0020, false, false, false, true, true, true, false, false},
        {0x0004, false, false, false, false, false, false, true, false},
        {0x0008, false, false, false, false, false, false, false, true},
        {0x0000, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.keyState);
        const CDragDropMouseEvent event(c.keyState, {7, -2});
        EXPECT_EQ(event.GetPosition(), (Core::C2DPoint{7, -2}));
        EXPECT_EQ(event.IsButtonDown(MouseButton::kLeftButton), c.left);
        EXPECT_EQ(event.IsButtonDown(MouseButton::kRightButton), c.right);
        EXPECT_EQ(event.IsButtonDown(MouseButton::kMiddleButton), c.middle);
        EXPECT_EQ(event.IsButtonDown(MouseButton::kExtraButton), c.extra);
        EXPECT_EQ(event.IsAnyButtonDown(), c.any);
        EXPECT_EQ(event.IsModifierDown(ModifierKey::kAlt), c.alt);
        EXPECT_EQ(event.IsModifierDown(ModifierKey::kShift), c.shift);
        EXPECT_EQ(event.IsModifierDown(ModifierKey::kCtrl), c.ctrl);
        EXPECT_FALSE(event.IsModifierDown(ModifierKey::kCmd));
        // The event is made from a key state and a position, with no window message given; it
        // still has to supply a native event, whose message id is 0. The assert stops the test
        // before the next line could read through a null pointer.
        ASSERT_NE(event.GetNativeEvent(), nullptr);
        EXPECT_EQ(event.GetNativeEvent()->GetMessageId(), 0u);
    }
}

} // namespace
} // namespace Mirren::GUI
