/*
 * Drives the elements handler directly, without reading a skin text: the tests push, place and pop
 * entries as element creators and end handlers do, then look at the current state, the stack
 * depths and the order of the post-open work. Getters answer from the top of their stack and fall
 * back to the base state, and for the open list to the skin's own list. A snapshot from one
 * handler can become the base state of another, which is how separately built items continue each
 * other. Tests that unload the skin make their own skin data, while the others share the
 * fixture's.
 */
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/TableLayoutCell.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/Layout/LayoutTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Distinct addresses standing for widgets and 3D objects; only compared, never used.
char handlerTestObjects[8];

// The index must lie between 0 and 7. The same index gives the same address again, so objects that
// a test has to tell apart need different ones. No object lives there, so the pointer must not be
// followed.
template<class T>
T* HandlerTestObject(int index)
{
    return reinterpret_cast<T*>(&handlerTestObjects[index]);
}

// The caller passes the cell on to a group and does not delete it. Its height of 10 makes cells
// stacked in a vertical group get different y positions, which the order checks rely on.
Layout::ILayoutCell* NewHandlerTestCell()
{
    return new Layout::Testing::CProbeCell(Core::C2DSize(10, 10));
}

// A group cell that writes down the visibility and layout calls it receives.
class CHandlerJournalGroup final : public Layout::CGroupLayoutCell
{
public:
    // The journal is held by reference and has to outlive the cell.
    CHandlerJournalGroup(std::vector<std::string>& journal, std::string name)
        : CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical), journal(journal),
          name(std::move(name))
    {
    }
    void UpdateVisibility() override
    {
        // The entry is written before the base class does its work, so calls made from inside that
        // work are listed after it.
        journal.push_back(name + " visibility");
        CGroupLayoutCell::UpdateVisibility();
    }
    void SetAutoLayout(bool enable, bool update) override
    {
        // Both flags are written as digits, enable first: "base layout 01" means enable false and
        // update true.
        journal.push_back(name + " layout " + std::to_string(enable) + std::to_string(update));
        CGroupLayoutCell::SetAutoLayout(enable, update);
    }

private:
    std::vector<std::string>& journal;
    std::string name;
};

// Made on the heap because PlaceCell or AddCell passes it on to an owner; groups that nobody takes
// over are locals in the tests.
Layout::CGroupLayoutCell* NewHandlerTestGroup()
{
    return new Layout::CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
}

class SkinUIElementsHandlerTest : public ::testing::Test
{
protected:
    // Each call gives a new handler with empty stacks over the same log, parser and skin data.
    // Tests keep it in a local, so it is gone before those members are.
    std::unique_ptr<CSkinUIElementsHandler> MakeHandler()
    {
        return std::make_unique<CSkinUIElementsHandler>(&log, &parser, &skinData, nullptr, nullptr);
    }

    // The order of these members matters: the parser and the skin data are built with the
    // addresses of members above them and are destroyed before them.
    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker modelInvoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CGUISkinData skinData{&timers, &modelInvoker, nullptr, nullptr, &log};
};

TEST_F(SkinUIElementsHandlerTest, EmptyStacksAnswerWithTheBaseState)
{
    auto handler = MakeHandler();
    const auto& base = handler->GetBaseState();
    const Core::CColor windowText = GUI::GetSystemColor(0);
    // The colour is packed with red in the lowest byte: red 0x12, green 0x34 and blue 0x56 would
    // give 0x563412.
    EXPECT_EQ(base.textColor, uint32_t(windowText.red) | (uint32_t(windowText.green) << 8) |
                                  (uint32_t(windowText.blue) << 16));
    EXPECT_EQ(base.font.GetDescription().GetWeight(), 400);
    EXPECT_EQ(base.fontSizeMode, 1);
    EXPECT_TRUE(base.isLightWidgets);

    EXPECT_EQ(handler->GetCurrentGroupCell(), nullptr);
    EXPECT_EQ(handler->GetCurrentMenu(), nullptr);
    // The base state names no list yet, so the answer is the skin's list; once a base state with a
    // list is set below, that one comes first.
    EXPECT_EQ(handler->GetCurrentOpenList(), skinData.GetWidgetOpenList());
    EXPECT_EQ(handler->GetCurrentFontSizeMode(), 1);
    EXPECT_EQ(handler->GetCurrentTextColor(), base.textColor);

    CWidgetOpenList baseList;
    CSkinUIElementsHandler::CHandlerState state;
    state.openList = &baseList;
    state.textColor = 0x123456;
    state.fontEscapement = 90.0;
    handler->SetBaseState(state);
    EXPECT_EQ(handler->GetCurrentOpenList(), &baseList);
    EXPECT_EQ(handler->GetCurrentTextColor(), 0x123456u);
    EXPECT_EQ(handler->GetCurrentFontEscapement(), 90.0);
}

TEST_F(SkinUIElementsHandlerTest, PushesArePoppedBackToTheirDepthAndEmptyPopsDoNothing)
{
    auto handler = MakeHandler();
    const auto start = handler->GetDepths();
    // With nothing pushed, the pops must leave the depths as they are and not run below the bottom
    // of a stack.
    handler->PopWidget();
    EXPECT_FALSE(handler->PopCellAndText());
    handler->PopText();
    handler->Pop3DParent();
    handler->PopTable();
    handler->PopMenu();
    handler->PopOpenList();
    EXPECT_EQ(handler->GetDepths(), start);

    Layout::CGroupLayoutCell group(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    Layout::CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    CWidgetOpenList windowList;
    auto* object3D = HandlerTestObject<GUI::OpenGL::I3DObject>(0);
    Graphics::CSharedFont font(&Graphics::CFontManager::GetInstance());
    // The weight differs from the base font's 400, so a reading of 700 can only come from the
    // pushed entry.
    font.GetDescription().SetWeight(700);

    handler->PushText(font, 0, 45.0, 0xff);
    handler->PushGroupCell(&group);
    handler->PushTable(&table);
    handler->PushOpenList(&windowList);
    handler->PushMenu(&group);
    handler->Push3DParent(object3D);
    handler->PushWidgetLevel({}, {});
    EXPECT_EQ(handler->GetCurrentGroupCell(), &group);
    EXPECT_EQ(handler->GetCurrentTable(), &table);
    EXPECT_EQ(handler->GetCurrentOpenList(), &windowList);
    EXPECT_EQ(handler->GetCurrentMenu(), &group);
    EXPECT_EQ(handler->GetCurrent3DObject(), object3D);
    // The pushed object is the current one; its parent would be the entry beneath it, and there is
    // none.
    EXPECT_EQ(handler->GetCurrent3DParent(), nullptr);
    EXPECT_EQ(handler->GetCurrentFont().GetDescription().GetWeight(), 700);
    EXPECT_EQ(handler->GetCurrentFontSizeMode(), 0);
    EXPECT_EQ(handler->GetCurrentFontEscapement(), 45.0);
    EXPECT_EQ(handler->GetCurrentTextColor(), 0xffu);

    // The pushed font is a copy.
    font.GetDescription().SetWeight(300);
    EXPECT_EQ(handler->GetCurrentFont().GetDescription().GetWeight(), 700);

    handler->PopWidget();
    handler->Pop3DParent();
    handler->PopMenu();
    handler->PopOpenList();
    handler->PopTable();
    // Takes off the group cell and the text entry together, so PopText is not called for the push
    // made above.
    handler->PopCellAndText();
    EXPECT_EQ(handler->GetDepths(), start);
    EXPECT_EQ(handler->GetCurrent3DObject(), nullptr);
    EXPECT_EQ(handler->GetCurrentFont().GetDescription().GetWeight(), 400);
}

TEST_F(SkinUIElementsHandlerTest, ResetEmptiesTheStacksAndDeletesPendingCommandsUnrun)
{
    auto handler = MakeHandler();
    const auto start = handler->GetDepths();
    std::vector<std::string> journal;
    handler->AddPostOpenCommand(new Testing::CJournalCommand(journal, "post"));
    // A null command is not stored, so the count stays at 1.
    handler->AddPostOpenCommand(nullptr);
    EXPECT_EQ(handler->GetPostOpenCommandCount(), 1u);
    Layout::CGroupLayoutCell group(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    handler->PushGroupCell(&group);
    handler->PushText(handler->GetCurrentFont(), 1, 0.0, 0);
    handler->PushWidgetLevel({}, {});
    handler->Reset();
    EXPECT_EQ(handler->GetDepths(), start);
    EXPECT_EQ(handler->GetPostOpenCommandCount(), 0u);
    // An empty journal shows that Reset dropped the command without running it.
    EXPECT_TRUE(journal.empty());
}

TEST_F(SkinUIElementsHandlerTest, CurrentStateTakesThePlaceAndTheTextState)
{
    auto handler = MakeHandler();
    Layout::CGroupLayoutCell group(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    Layout::ILayoutCell* first = NewHandlerTestCell();
    // Adding the cell makes it the group's current cell, which the snapshot then records as its
    // insertion point.
    group.AddCell(first, Layout::CLayoutOptions(), 1);
    auto* widget = HandlerTestObject<GUI::IWidget>(1);
    auto* tooltip = HandlerTestObject<GUI::Widgets::CTooltipBase>(2);
    Graphics::CSharedFont font(&Graphics::CFontManager::GetInstance());
    font.GetDescription().SetWeight(600);

    handler->PushGroupCell(&group);
    handler->PushText(font, 0, 30.0, 0xabcdef);
    handler->PushWidgetLevel({nullptr, widget, nullptr, tooltip}, {});

    CSkinUIElementsHandler::CHandlerState state;
    handler->GetCurrentState(state);
    EXPECT_EQ(state.groupCell, &group);
    EXPECT_EQ(state.groupInsertionPoint, first);
    EXPECT_EQ(state.level.widget, widget);
    // The snapshot keeps the level's widget but leaves out its tooltip, although one was pushed.
    EXPECT_EQ(state.level.tooltip, nullptr);
    EXPECT_EQ(state.openList, skinData.GetWidgetOpenList());
    EXPECT_EQ(state.font.GetDescription().GetWeight(), 600);
    EXPECT_EQ(state.fontSizeMode, 0);
    EXPECT_EQ(state.fontEscapement, 30.0);
    EXPECT_EQ(state.textColor, 0xabcdefu);

    // A copy by assignment keeps the font it was given.
    CSkinUIElementsHandler::CHandlerState copy;
    copy = state;
    EXPECT_EQ(copy.font.GetDescription().GetWeight(), 600);
    EXPECT_EQ(copy.groupInsertionPoint, first);
}

// Two items built one after another, each by its own handler, as a UI collection builds them:
// the second continues in the group after the first one's cell and in the row it ended in, and
// its anchors name what the first one created.
TEST_F(SkinUIElementsHandlerTest, ItemsBuiltFromSnapshotsContinueOneAfterAnother)
{
    Layout::CGroupLayoutCell group(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    Layout::ILayoutCell* before = NewHandlerTestCell();
    Layout::ILayoutCell* after = NewHandlerTestCell();
    group.AddCell(before, Layout::CLayoutOptions(), 1);
    group.AddCell(after, Layout::CLayoutOptions(), 1);
    // The point is moved back to the first cell so that new cells have to go between the two; left
    // at the end, the test could not tell continuing from appending. The table's current row is
    // set back for the same reason.
    group.SetCurrentCell(before);
    Layout::CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    Layout::ITableLayoutRow* firstRow = table.AddRow(Layout::CTableRowOptions());
    table.AddRow(Layout::CTableRowOptions());
    table.SetCurrentRow(firstRow);

    auto outer = MakeHandler();
    outer->PushGroupCell(&group);
    outer->PushTable(&table);
    CSkinUIElementsHandler::CHandlerState state;
    outer->GetCurrentState(state);

    // Other work moves both insertion points away while the items are waiting.
    group.SetCurrentCell(nullptr);
    // From here on the places are known to the snapshot alone, so the handlers below must restore
    // them from it.
    table.SetCurrentRow(nullptr);

    auto* itemWidget = HandlerTestObject<GUI::IWidget>(3);
    std::vector<Layout::ILayoutCell*> itemCells;
    std::vector<Layout::ITableLayoutRow*> itemRows;
    for (int item = 0; item < 2; ++item)
    {
        auto handler = MakeHandler();
        // Setting the base state also moves the group and the table back to the recorded places.
        // It has to come before AddCell and AddRow, which insert at the current place.
        handler->SetBaseState(state);
        // The first item starts with no earlier widget; the second finds the one that the first
        // item pushed and popped.
        EXPECT_EQ(handler->GetCurrentAnchors().lastWidget, item == 0 ? nullptr : itemWidget);
        Layout::ILayoutCell* cell = NewHandlerTestCell();
        group.AddCell(cell, Layout::CLayoutOptions(), 1);
        itemCells.push_back(cell);
        itemRows.push_back(table.AddRow(Layout::CTableRowOptions()));
        handler->PushWidgetLevel({nullptr, itemWidget, nullptr, nullptr}, {});
        // A popped widget stays behind as the last widget of the anchors, for elements that follow
        // it.
        handler->PopWidget();
        // Overwrites the snapshot with the place after this item, and the next pass starts from
        // there.
        handler->GetContinuationState(state);
        EXPECT_EQ(state.groupInsertionPoint, cell);
        EXPECT_EQ(state.tableRow, itemRows.back());
        EXPECT_EQ(state.anchors.lastWidget, itemWidget);
    }

    // Cell order: before, item 1, item 2, after; the rows follow the first row likewise.
    group.SetCurrentCell(before);
    EXPECT_EQ(group.GetCurrentCell(), before);
    table.SetCurrentRow(firstRow);
    // Cells have no meaningful positions until a layout has run.
    Layout::Testing::StartLayout(group);
    EXPECT_LT(before->GetPosition().y, itemCells[0]->GetPosition().y);
    EXPECT_LT(itemCells[0]->GetPosition().y, itemCells[1]->GetPosition().y);
    EXPECT_LT(itemCells[1]->GetPosition().y, after->GetPosition().y);
    // Two rows at the start and one from each item make 4.
    EXPECT_EQ(table.GetRowCount(), 4);
}

// What each kind of creator pushes, and its end handler: every stack is back at its depth.
TEST_F(SkinUIElementsHandlerTest, EndHandlersPopWhatTheirCreatorsPushed)
{
    using CHandler = CSkinUIElementsHandler;
    // The three helpers build on each other as the creators do: a cell is a text entry plus a
    // group entry, a widget is a cell plus a widget level.
    auto pushText = [](CHandler& h) { h.PushText(h.GetCurrentFont(), 1, 0.0, 0); };
    auto pushCell = [&](CHandler& h)
    {
        pushText(h);
        // An empty group entry still counts as a level and has to be popped like a real one.
        h.PushGroupCell(nullptr);
    };
    auto pushWidget = [&](CHandler& h)
    {
        pushCell(h);
        h.PushWidgetLevel({}, {});
    };
    struct CCase
    {
        const char* what;
        std::function<void(CHandler&)> push;
        bool (CHandler::*end)();
    } kCases[] = {
        {"widget", pushWidget, &CHandler::OnWidgetEnd},
        {"cell", pushCell, &CHandler::OnCellEnd},
        {"table",
         [&](CHandler& h)
         {
             pushCell(h);
             h.PushTable(nullptr);
         },
         &CHandler::OnTableEnd},
        {"table row", pushText, &CHandler::OnTableRowEnd},
        {"window",
         [&](CHandler& h)
         {
             // A window leaves two widget sets with an open list between them, and its end handler
             // has to take off all of it.
             pushWidget(h);
             h.PushOpenList(nullptr);
             pushWidget(h);
         },
         &CHandler::OnWindowEnd},
        {"3D view",
         [&](CHandler& h)
         {
             pushWidget(h);
             h.Push3DParent(HandlerTestObject<GUI::OpenGL::I3DObject>(5));
         },
         &CHandler::OnView3DEnd},
        {"3D object",
         [](CHandler& h) { h.Push3DParent(HandlerTestObject<GUI::OpenGL::I3DObject>(6)); },
         &CHandler::On3DObjectEnd},
        {"menu item", [](CHandler& h) { h.PushMenu(&h); }, &CHandler::OnMenuItemEnd},
        {"tooltip", [](CHandler&) {}, &CHandler::OnPassiveEnd},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        auto handler = MakeHandler();
        // An enclosing element whose levels the end must leave alone.
        pushWidget(*handler);
        // The starting depths are above zero on purpose. On empty stacks one pop too many would do
        // nothing and go unnoticed; here it would eat into the enclosing element's levels.
        const auto start = handler->GetDepths();
        c.push(*handler);
        EXPECT_TRUE(((*handler).*c.end)());
        EXPECT_EQ(handler->GetDepths(), start);
        EXPECT_EQ(handler->GetCurrent3DObject(), nullptr);
    }

    auto handler = MakeHandler();
    // The popup menu is a single current value and not a stack, so it is tested apart from the
    // table. The handler's address just serves as a pointer that is not null.
    handler->SetCurrentPopupMenu(handler.get());
    EXPECT_TRUE(handler->OnPopupMenuEnd());
    EXPECT_EQ(handler->GetCurrentPopupMenu(), nullptr);
    EXPECT_EQ(handler->GetCurrentWindowScale(), skinData.GetDefaultScale());
}

// With a group cell the group takes the cell; without one it is a top-level cell of the skin;
// a window's empty group entry makes its content top-level.
TEST_F(SkinUIElementsHandlerTest, PlacedCellsGoToTheCurrentGroupOrBecomeTopLevel)
{
    // Declared before the skin and the handler so that it outlives both; the skin takes the column
    // out of it when unloading.
    Layout::CGroupLayoutCell base(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    CGUISkinData skin{&timers, &modelInvoker, nullptr, nullptr, &log};
    CSkinUIElementsHandler handler(&log, &parser, &skin, nullptr, nullptr);
    CSkinUIElementsHandler::CHandlerState state;
    state.groupCell = &base;
    handler.SetBaseState(state);
    const auto start = handler.GetDepths();

    Layout::CGroupLayoutCell* column = NewHandlerTestGroup();
    // Placing a cell in a group returns the options of its new place, here with their defaults,
    // and makes the cell the current group for what follows.
    Layout::ILayoutOptions* options = handler.PlaceCell(column);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetHAlign(), Core::Align::kHCenter);
    EXPECT_EQ(options->GetVAlign(), Core::Align::kVCenter);
    EXPECT_EQ(options->GetWidthFraction(), -1.0f);
    EXPECT_EQ(options->GetFlex(), 0.0f);
    EXPECT_EQ(column->GetParent(), &base);
    EXPECT_EQ(handler.GetCurrentGroupCell(), column);

    Layout::CGroupLayoutCell* inner = NewHandlerTestGroup();
    EXPECT_NE(handler.PlaceCell(inner), nullptr);
    EXPECT_EQ(inner->GetParent(), column);
    EXPECT_TRUE(handler.GetTopLevelCells().empty());

    // A window inside the column: an empty entry, then its content has no group.
    EXPECT_EQ(handler.PlaceCell(nullptr), nullptr);
    // The empty entry adds nothing to a group: the base still has the column as its current cell.
    EXPECT_EQ(base.GetCurrentCell(), column);
    Layout::CGroupLayoutCell* content = NewHandlerTestGroup();
    // The empty entry on top decides, even though the column lies further down the stack. The
    // content gets no parent and therefore no options to return.
    EXPECT_EQ(handler.PlaceCell(content), nullptr);
    EXPECT_EQ(content->GetParent(), nullptr);
    // Without a parent to take a scale from, a top-level cell is given the skin's zoom itself.
    EXPECT_EQ(content->GetScaling(), skin.GetZoom());
    EXPECT_EQ(handler.GetTopLevelCells(), std::vector<Layout::ILayoutCell*>{content});

    // One pop for each of the four PlaceCell calls, the one with null included.
    for (int pop = 0; pop < 4; ++pop)
        handler.PopCellAndText();
    EXPECT_EQ(handler.GetDepths(), start);
    EXPECT_TRUE(handler.ExecutePostOpenCommands());
    // The skin deletes what it was given: the column (after leaving the base) and the content.
    skin.Unload();
    // The column was the base's one cell, so no current cell is left once it has been taken out.
    EXPECT_EQ(base.GetCurrentCell(), nullptr);
}

// Commands go to the top of the open-list stack, else the base state's list, else the skin's.
TEST_F(SkinUIElementsHandlerTest, OpenCommandsGoToTheCurrentOpenList)
{
    Corvex::Testing::CLightWidgetHarness harness({200, 100});
    Corvex::Testing::CLightWidgetHostWindow popup;
    // Closed lists keep their commands waiting, which lets the test count them.
    CWidgetOpenList baseList(false);
    CWidgetOpenList windowList(false);
    auto* skinList = dynamic_cast<CWidgetOpenList*>(skinData.GetWidgetOpenList());
    ASSERT_NE(skinList, nullptr);
    auto handler = MakeHandler();
    CSkinUIElementsHandler::CHandlerState state;
    state.level.window = &harness.GetWindow();
    handler->SetBaseState(state);

    // The base state has no list at this point, so the command lands in the skin's list.
    handler->QueueOpenWindow(&popup);
    state.openList = &baseList;
    handler->SetBaseState(state);
    handler->QueueOpenWindow(&popup);
    handler->PushOpenList(&windowList);
    handler->QueueOpenWindow(&popup);
    handler->QueueOpenWindow(&popup);
    EXPECT_EQ(skinList->GetCount(), 1u);
    EXPECT_EQ(baseList.GetCount(), 1u);
    EXPECT_EQ(windowList.GetCount(), 2u);
    // The skin data outlives this test's windows, so the waiting command for the popup is dropped
    // while the popup still exists.
    skinList->Clear();
}

TEST_F(SkinUIElementsHandlerTest, PixelScaleFactorFollowsTheGroupCellOrTheZoom)
{
    auto handler = MakeHandler();
    EXPECT_EQ(handler->GetPixelScaleFactor(), skinData.GetZoom());
    handler->SetScaling(2.0);
    // Without a group cell the factor is the handler's scaling times the zoom.
    EXPECT_EQ(handler->GetPixelScaleFactor(), 2.0 * skinData.GetZoom());

    Layout::CGroupLayoutCell outer(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    auto* inner = NewHandlerTestGroup();
    outer.AddCell(inner, Layout::CLayoutOptions(), 1);
    outer.SetScaling(1.5);
    inner->SetScaling(2.0);
    handler->PushGroupCell(inner);
    // The scales along the chain of cells multiply with the handler's own: 1.5 x 2.0 x 2.0 = 6.0.
    // With the handler's scaling back at 1.0, 3.0 is left.
    EXPECT_EQ(handler->GetPixelScaleFactor(), 6.0);
    handler->SetScaling(1.0);
    EXPECT_EQ(handler->GetPixelScaleFactor(), 3.0);
}

// Bindings first, then the post-open commands, then the layout, then the widgets open.
TEST_F(SkinUIElementsHandlerTest, PostOpenStepRunsItsStagesInOrder)
{
    struct CCase
    {
        const char* what;
        bool isFinalRelayout;
        bool firstCommandResult;
        bool expected;
    } kCases[] = {
        {"all succeed", true, true, true},
        {"a failing command", true, false, false},
        {"no final relayout", false, true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        CHandlerJournalGroup base(journal, "base");
        auto* topLevel = new CHandlerJournalGroup(journal, "top");
        // Neither cell changes hands through AddTopLevelCell: this one is deleted by its
        // unique_ptr, the base is a local. Both are declared before the skin and the handler and
        // so outlive them.
        std::unique_ptr<Layout::ILayoutCell> topLevelOwner(topLevel);
        CGUISkinData skin{&timers, &modelInvoker, nullptr, nullptr, &log};
        CSkinUIElementsHandler handler(&log, &parser, &skin, nullptr, nullptr);
        CSkinUIElementsHandler::CHandlerState state;
        state.groupCell = &base;
        handler.SetBaseState(state);
        handler.SetFinalRelayoutFlag(c.isFinalRelayout);
        handler.SetHostingWidget(HandlerTestObject<GUI::IWidget>(4));
        handler.AddTopLevelCell(topLevel);
        // The base is added as a top-level cell as well as being the base state's group, to show
        // how the step treats a cell it meets in both roles.
        handler.AddTopLevelCell(&base);
        handler.GetModelFactory().AddLinkCommand(new Testing::CJournalCommand(journal, "link"));
        // A failing command makes the whole step return false but stops nothing: the second
        // command, the layouts and the opening still follow.
        handler.AddPostOpenCommand(
            new Testing::CJournalCommand(journal, "post 1", c.firstCommandResult));
        handler.AddPostOpenCommand(new Testing::CJournalCommand(journal, "post 2"));
        skin.GetWidgetOpenList()->AddCommand(new Testing::CJournalCommand(journal, "open"));

        EXPECT_EQ(handler.ExecutePostOpenCommands(), c.expected);
        const std::string baseLayout =
            std::string("base layout ") + (c.isFinalRelayout ? "1" : "0") + "1";
        // The base state's group updates its visibility first, then the top-level cells in the
        // order they were added, so the base appears twice. It is laid out just once, and the
        // final relayout flag changes only its enable digit; the other cell gets "11" either way.
        EXPECT_EQ(journal, (std::vector<std::string>{"link", "base visibility", "top visibility",
                                                     "base visibility", "post 1", "post 2",
                                                     baseLayout, "top layout 11", "open"}));
        // The step clears its commands, cells and hosting widget even when a command failed.
        EXPECT_EQ(handler.GetPostOpenCommandCount(), 0u);
        EXPECT_TRUE(handler.GetTopLevelCells().empty());
        EXPECT_EQ(handler.GetHostingWidget(), nullptr);
        skin.Unload();
    }
}

// The skin's list joins the base state's list: it runs with an open one, waits for a closed one.
TEST_F(SkinUIElementsHandlerTest, PostOpenStepHandsTheSkinListToTheBaseList)
{
    for (const bool isParentOpen : {true, false})
    {
        SCOPED_TRACE(isParentOpen);
        std::vector<std::string> journal;
        CWidgetOpenList parentList(isParentOpen);
        CGUISkinData skin{&timers, &modelInvoker, nullptr, nullptr, &log};
        CSkinUIElementsHandler handler(&log, &parser, &skin, nullptr, nullptr);
        CSkinUIElementsHandler::CHandlerState state;
        state.openList = &parentList;
        handler.SetBaseState(state);
        skin.GetWidgetOpenList()->AddCommand(new Testing::CJournalCommand(journal, "open"));
        // Succeeds with a closed parent list too; leaving the opening for later is not a failure.
        EXPECT_TRUE(handler.ExecutePostOpenCommands());
        EXPECT_EQ(journal.size(), isParentOpen ? 1u : 0u);
        parentList.SetOpen(true);
        (void)parentList.Execute();
        // One entry in both cases: a closed list now runs what was waiting, and an open one does
        // not run its command a second time.
        EXPECT_EQ(journal.size(), 1u);
        // The parent list is declared earlier and outlives the skin, so it has to let go of the
        // skin's list before that list is destroyed.
        parentList.RemoveChildList(skin.GetWidgetOpenList());
        skin.Unload();
    }
}

} // namespace
} // namespace Mirren::AppEngine
