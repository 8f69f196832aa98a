// The element prologue and the add steps over real cells and widgets on the headless window
// system: where each element goes, what it pushes, and what the skin takes over.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/AppEngine/WindowStackTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

uint32_t StepsWindowTextColor()
{
    const Core::CColor color = GUI::GetSystemColor(0);
    return uint32_t(color.red) | (uint32_t(color.green) << 8) | (uint32_t(color.blue) << 16);
}

// A drawer that tells when it is deleted, with the widget that owns it.
class CStepsDrawer final : public Graphics::CColorDrawer
{
public:
    explicit CStepsDrawer(bool* deleted)
        : CColorDrawer(Core::CColor(1, 2, 3), true), deleted(deleted)
    {
    }
    ~CStepsDrawer() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

private:
    bool* deleted;
};

// A windowless widget; deleted sets *deleted (may be null).
GUI::ILightWidget* NewStepsLightWidget(bool* deleted = nullptr)
{
    return new GUI::LightWidgets::CGraphicsLightWidget(new CStepsDrawer(deleted), 1);
}

// The skin's own open list.
CWidgetOpenList& StepsSkinList(CGUISkinData& skin)
{
    return *dynamic_cast<CWidgetOpenList*>(skin.GetWidgetOpenList());
}

std::vector<GUI::ILightWidget*> StepsChildren(GUI::ILightWidget& parent)
{
    std::vector<GUI::ILightWidget*> children;
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent.GetChildren());
    for (it->First(); !it->IsDone(); it->Next())
        children.push_back(it->GetCurrent());
    return children;
}

class SkinUIBuildingStepsTest : public ::testing::Test, public Testing::CSkinUIBuilderTestBase
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    // The skin lets go of the column and the harness before they go.
    void TearDown() override { skinData.Unload(); }

    // The builder placed in the harness: its window, its adapter and its root as light parent,
    // with the column as the base group.
    void PlaceInHarness()
    {
        CSkinUIElementsHandler::CHandlerState state;
        state.groupCell = &column;
        state.level = {&harness.GetWindow(), &harness.GetAdapter(), &harness.GetRoot(), nullptr};
        handler.SetBaseState(state);
    }

    [[nodiscard]] std::string PixelScaleVariable()
    {
        std::unique_ptr<char[]> text(parser.ExpandSkinText("$PIXEL_SCALE_FACTOR$"));
        return text != nullptr ? text.get() : "";
    }

    Corvex::Testing::CLightWidgetHarness harness{{200, 100}};
    Layout::CGroupLayoutCell column{Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical};
};

TEST_F(SkinUIBuildingStepsTest, ThePrologueInheritsScalesAndOverridesTheTextState)
{
    const int defaultSize = Graphics::GetDefaultFontDescription().GetSize();
    const int defaultWeight = Graphics::GetDefaultFontDescription().GetWeight();
    // clang-format off
    const struct
    {
        const char* what;
        CAttributeVector attributes;
        bool isWindow;
        double zoom;
        int size;
        int weight;
        uint32_t color;
        double escapement;
        const char* pixelScale;
    } kCases[] = {
        {"inherited", {}, false, 1.0, 10, 700, 0x112233, 15.0, "1"},
        {"scaled", {{"scaling", "2"}}, false, 1.0, 20, 700, 0x112233, 15.0, "2"},
        {"scaled by a formula", {{"scaling", "3/2"}}, false, 1.0, 15, 700, 0x112233, 15.0, "1.5"},
        {"zoomed skin", {}, false, 2.0, 10, 700, 0x112233, 15.0, "2"},
        {"own colour and escapement", {{"text_color", "#FF8000"}, {"font_escapement", "90"}},
         false, 1.0, 10, 700, 0x0080FF, 90.0, "1"},
        {"window", {}, true, 1.0, defaultSize, defaultWeight, StepsWindowTextColor(), 15.0, "1"},
        {"window in a zoomed skin", {}, true, 2.0, defaultSize * 2, defaultWeight,
         StepsWindowTextColor(), 15.0, "2"},
        {"scaled window", {{"scaling", "2"}}, true, 1.0, defaultSize * 2, defaultWeight,
         StepsWindowTextColor(), 15.0, "2"},
        {"window with its own colour", {{"text_color", "#000010"}}, true, 1.0, defaultSize,
         defaultWeight, 0x100000, 15.0, "1"},
    };
    // clang-format on
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CGUISkinData zoomed{&timers, &modelInvoker, nullptr, nullptr, &log};
        zoomed.SetZoom(c.zoom);
        CSkinUIElementsHandler builder(&log, &parser, &zoomed, nullptr, nullptr);
        CSkinUIElementsHandler::CHandlerState state;
        state.font.GetDescription().SetSize(10, 1);
        state.font.GetDescription().SetWeight(700);
        state.textColor = 0x112233;
        state.fontEscapement = 15.0;
        builder.SetBaseState(state);
        const auto before = builder.GetDepths();

        builder.PushTextState(BuilderAttributes(c.attributes), c.isWindow);
        const auto after = builder.GetDepths();
        EXPECT_EQ(after.font, before.font + 1);
        EXPECT_EQ(after.escapement, before.escapement + 1);
        EXPECT_EQ(after.color, before.color + 1);
        EXPECT_EQ(builder.GetCurrentFont().GetDescription().GetSize(), c.size);
        EXPECT_EQ(builder.GetCurrentFont().GetDescription().GetWeight(), c.weight);
        EXPECT_EQ(builder.GetCurrentTextColor(), c.color);
        EXPECT_EQ(builder.GetCurrentFontEscapement(), c.escapement);
        EXPECT_EQ(PixelScaleVariable(), c.pixelScale);

        // The element's font is its own copy.
        EXPECT_EQ(builder.GetBaseState().font.GetDescription().GetSize(), 10);
        (void)builder.PopCellAndText();
        EXPECT_EQ(builder.GetDepths(), before);
        EXPECT_EQ(builder.GetCurrentFont().GetDescription().GetSize(), 10);
        zoomed.Unload();
    }
}

// The element's font attributes change the pushed copy; an invalid scaling is reported and
// counts as 1.
TEST_F(SkinUIBuildingStepsTest, ThePrologueAppliesFontAttributesAndSurvivesAnInvalidScaling)
{
    handler.PushTextState(BuilderAttributes({{"font_weight", "bold"}, {"scaling", "1/0"}}), false);
    EXPECT_EQ(handler.GetCurrentFont().GetDescription().GetWeight(), 700);
    EXPECT_EQ(handler.GetScaling(), 1.0);
    EXPECT_EQ(PixelScaleVariable(), "1");
    EXPECT_FALSE(Testing::ReportedMessages(log).empty());
    (void)handler.PopCellAndText();
}

// With a current group the cell joins it with default options changed by the element's layout
// attributes; without one it is a top-level cell of the skin, scaled by the zoom.
TEST_F(SkinUIBuildingStepsTest, AddCellJoinsTheGroupOrBecomesTopLevel)
{
    skinData.SetZoom(2.0);
    Refer({"plain.h_align", "left.h_align"});
    const auto start = handler.GetDepths();

    handler.PushGroupCell(&column);
    auto* plain = new Layout::CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    EXPECT_TRUE(handler.AddCell(plain, BuilderAttributes({{"id", "plain"}})));
    EXPECT_EQ(handler.GetCurrentGroupCell(), plain);
    (void)handler.PopCellAndText();
    auto* left = new Layout::CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    EXPECT_TRUE(handler.AddCell(left, BuilderAttributes({{"id", "left"}, {"h_align", "left"}})));
    (void)handler.PopCellAndText();
    EXPECT_EQ(plain->GetParent(), &column);
    EXPECT_EQ(column.GetCurrentCell(), left) << "document order";
    ASSERT_NE(FindParam("plain.h_align"), nullptr);
    ASSERT_NE(FindParam("left.h_align"), nullptr);
    EXPECT_EQ(FindParam("plain.h_align")->GetValue(), 1.0) << "centred by default";
    EXPECT_EQ(FindParam("left.h_align")->GetValue(), 0.0);
    EXPECT_EQ(plain->GetScaling(), 1.0);
    EXPECT_TRUE(handler.GetTopLevelCells().empty());
    handler.PopWidget();
    (void)handler.PopCellAndText();

    auto* top = new Layout::CGroupLayoutCell(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
    EXPECT_TRUE(handler.AddCell(top, BuilderAttributes({{"h_align", "left"}})));
    EXPECT_EQ(handler.GetCurrentGroupCell(), top);
    EXPECT_EQ(top->GetScaling(), 2.0);
    EXPECT_EQ(handler.GetTopLevelCells(), (std::vector<Layout::ILayoutCell*>{top}));
    (void)handler.PopCellAndText();
    EXPECT_EQ(handler.GetDepths(), start);
}

// A windowless widget goes into the current light parent; without one, with light widgets off,
// or as a system widget it gets a window of its own through an adapter, queued for opening.
TEST_F(SkinUIBuildingStepsTest, ALightWidgetGoesIntoItsParentOrIntoAnAdapter)
{
    const struct
    {
        const char* what;
        CAttributeVector attributes;
        bool hasLightParent;
        bool isLightWidgets;
        bool isAdapted;
    } kCases[] = {
        {"in a light parent", {}, true, true, false},
        {"no light parent", {}, false, true, true},
        {"light widgets off", {}, true, false, true},
        {"system widget", {{"system_widget", "true"}}, true, true, true},
        {"system widget by number", {{"system_widget", "1"}}, true, true, true},
        {"not a system widget", {{"system_widget", "yes"}}, true, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CGUISkinData skin{&timers, &modelInvoker, nullptr, nullptr, &log};
        Layout::CGroupLayoutCell group(Core::C2DSize(10, 10), 0, 0, 0, Layout::kVertical);
        CSkinUIElementsHandler builder(&log, &parser, &skin, nullptr, nullptr);
        CSkinUIElementsHandler::CHandlerState state;
        state.groupCell = &group;
        state.level = {&harness.GetWindow(), &harness.GetAdapter(),
                       c.hasLightParent ? &harness.GetRoot() : nullptr, nullptr};
        state.isLightWidgets = c.isLightWidgets;
        builder.SetBaseState(state);
        const auto start = builder.GetDepths();
        const size_t queued = StepsSkinList(skin).GetCount();

        bool isDeleted = false;
        auto* widget = NewStepsLightWidget(&isDeleted);
        EXPECT_TRUE(builder.AddLightWidget(widget, BuilderAttributes(c.attributes), true, false,
                                           false, false, true));
        const CSkinWidgetLevel& level = builder.GetCurrentLevel();
        EXPECT_EQ(level.lightParent, widget);
        EXPECT_EQ(level.window, &harness.GetWindow());
        if (c.isAdapted)
        {
            auto* adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(level.widget);
            ASSERT_NE(adapter, nullptr);
            EXPECT_EQ(widget->GetParent(), nullptr);
            EXPECT_EQ(StepsSkinList(skin).GetCount(), queued + 1) << "opened later";
            EXPECT_FALSE(adapter->IsCreated());
        }
        else
        {
            EXPECT_EQ(level.widget, &harness.GetAdapter());
            EXPECT_EQ(widget->GetParent(), &harness.GetRoot());
            EXPECT_EQ(StepsSkinList(skin).GetCount(), queued);
        }
        EXPECT_NE(group.GetCurrentCell(), nullptr) << "the widget's cell";
        builder.PopWidget();
        (void)builder.PopCellAndText();
        EXPECT_EQ(builder.GetDepths(), start);

        // The skin owns the widget (or its adapter) and deletes it when it unloads.
        skin.Unload();
        EXPECT_TRUE(isDeleted);
        EXPECT_TRUE(StepsChildren(harness.GetRoot()).empty());
    }
}

// Siblings keep document order in their parent; the first child of a new level goes first.
TEST_F(SkinUIBuildingStepsTest, SiblingLightWidgetsKeepDocumentOrder)
{
    PlaceInHarness();
    const auto start = handler.GetDepths();
    const Containers::CNamedAttributes none;

    auto* first = NewStepsLightWidget();
    auto* second = NewStepsLightWidget();
    auto* inner = NewStepsLightWidget();
    auto* third = NewStepsLightWidget();
    EXPECT_TRUE(handler.AddLightWidget(first, none, true, false, false, false, true));
    handler.PopWidget();
    (void)handler.PopCellAndText();
    EXPECT_TRUE(handler.AddLightWidget(second, none, true, false, false, false, true));
    EXPECT_TRUE(handler.AddLightWidget(inner, none, true, false, false, false, true));
    handler.PopWidget();
    (void)handler.PopCellAndText();
    handler.PopWidget();
    (void)handler.PopCellAndText();
    EXPECT_TRUE(handler.AddLightWidget(third, none, true, false, false, false, true));
    handler.PopWidget();
    (void)handler.PopCellAndText();
    EXPECT_EQ(handler.GetDepths(), start);

    EXPECT_EQ(StepsChildren(harness.GetRoot()),
              (std::vector<GUI::ILightWidget*>{first, second, third}));
    EXPECT_EQ(StepsChildren(*second), (std::vector<GUI::ILightWidget*>{inner}));
}

// A light widget placed with no anchor (the first of its level, here in a parent that has a
// child already) goes first in its parent's child list.
TEST_F(SkinUIBuildingStepsTest, ALightWidgetWithoutAnchorGoesFirst)
{
    PlaceInHarness();
    auto* const earlier = NewStepsLightWidget();
    harness.GetRoot().AddChild(earlier, 1, nullptr);
    auto* const placed = NewStepsLightWidget();
    EXPECT_TRUE(
        handler.AddLightWidget(placed, Containers::CNamedAttributes(), true, false, false, false, true));
    handler.PopWidget();
    (void)handler.PopCellAndText();
    EXPECT_EQ(StepsChildren(harness.GetRoot()),
              (std::vector<GUI::ILightWidget*>{placed, earlier}));
}

// The cell of a windowed widget keeps the light parent at its place.
TEST_F(SkinUIBuildingStepsTest, AWindowedWidgetsCellKnowsItsLightParent)
{
    PlaceInHarness();
    auto* const widget = new GUI::CLightWidgetAdapter(NewStepsLightWidget(), 1);
    EXPECT_TRUE(handler.AddWidget(widget, Containers::CNamedAttributes(), false, false, false, true,
                                  false));
    const auto* const cell = dynamic_cast<const GUI::CWidgetLayoutCell*>(column.GetCurrentCell());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetBuilderContext(), static_cast<void*>(&harness.GetRoot()));
    handler.PopWidget();
    (void)handler.PopCellAndText();
}

// Windowed siblings are queued closed, handed to the skin, and stacked in document order once the
// skin's open list runs.
TEST_F(SkinUIBuildingStepsTest, WindowedSiblingsOpenInDocumentOrder)
{
    PlaceInHarness();
    StepsSkinList(skinData).SetOpen(false);
    const auto start = handler.GetDepths();
    const Containers::CNamedAttributes none;

    std::vector<GUI::CLightWidgetAdapter*> widgets;
    for (int i = 0; i < 3; ++i)
    {
        widgets.push_back(new GUI::CLightWidgetAdapter(NewStepsLightWidget(), 1));
        EXPECT_TRUE(handler.AddWidget(widgets.back(), none, false, false, false, true, false));
        EXPECT_EQ(handler.GetCurrentLevel().widget, widgets.back());
        EXPECT_EQ(handler.GetCurrentLevel().lightParent, nullptr);
        handler.PopWidget();
        (void)handler.PopCellAndText();
    }
    EXPECT_EQ(handler.GetDepths(), start);
    EXPECT_FALSE(widgets[0]->IsCreated());

    StepsSkinList(skinData).SetOpen(true);
    EXPECT_TRUE(StepsSkinList(skinData).Execute());
    EXPECT_EQ(Testing::StackedChildWindows(harness.GetAdapter().GetNativeHandle()),
              (std::vector<Platform::WindowHandle>{widgets[0]->GetNativeHandle(),
                                                   widgets[1]->GetNativeHandle(),
                                                   widgets[2]->GetNativeHandle()}));
}

// A widget that already has its native window is not queued, nor handed to the skin.
TEST_F(SkinUIBuildingStepsTest, AnOpenWidgetIsNeitherQueuedNorTakenOver)
{
    PlaceInHarness();
    GUI::CLightWidgetAdapter open(NewStepsLightWidget(), 1);
    ASSERT_TRUE(open.CreateInParent(&harness.GetAdapter()));
    const size_t queued = StepsSkinList(skinData).GetCount();
    EXPECT_TRUE(
        handler.AddWidget(&open, Containers::CNamedAttributes(), false, false, false, true, false));
    EXPECT_EQ(StepsSkinList(skinData).GetCount(), queued);
    handler.PopWidget();
    (void)handler.PopCellAndText();
    skinData.Unload();
    EXPECT_TRUE(open.IsCreated()) << "still the test's";
    open.Destroy();
}

// A window inside a column: the column gets no cell, the window's content starts a top-level
// layout scaled by the zoom, the window is queued on the enclosing list and its own list takes
// what its content queues.
TEST_F(SkinUIBuildingStepsTest, AWindowInsideAColumnStartsATopLevelLayout)
{
    skinData.SetZoom(1.5);
    PlaceInHarness();
    const auto start = handler.GetDepths();
    const size_t queued = StepsSkinList(skinData).GetCount();
    const Containers::CNamedAttributes none;

    auto* window = new Corvex::Testing::CLightWidgetHostWindow();
    handler.PushTextState(none, true);
    EXPECT_TRUE(handler.OpenWindow(window, none));
    EXPECT_EQ(column.GetCurrentCell(), nullptr) << "no cell in the column";
    EXPECT_EQ(handler.GetCurrentGroupCell(), nullptr);
    EXPECT_EQ(handler.GetCurrentLevel().window, window);
    EXPECT_EQ(handler.GetCurrentLevel().widget, nullptr);
    EXPECT_GT(StepsSkinList(skinData).GetCount(), queued) << "queued where it stands";
    EXPECT_EQ(handler.GetDepths().openList, start.openList + 1) << "its own list is current";
    EXPECT_NE(handler.GetCurrentOpenList(), skinData.GetWidgetOpenList());

    auto* content = new GUI::CLightWidgetAdapter(NewStepsLightWidget(), 1);
    handler.PushTextState(none, false);
    EXPECT_TRUE(handler.AddWidget(content, none, false, false, false, true, false));
    ASSERT_EQ(handler.GetTopLevelCells().size(), 1u);
    EXPECT_EQ(handler.GetTopLevelCells()[0]->GetScaling(), 1.5);
    EXPECT_TRUE(handler.OnWindowEnd());
    EXPECT_EQ(handler.GetDepths(), start);
    EXPECT_EQ(column.GetCurrentCell(), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine
