// The widget levels of the skin builder: sequences of pushes and pops against the anchors they
// leave, so that siblings follow document order and a level's first child goes first.
#include "Mirren/AppEngine/SkinWidgetLevels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Distinct addresses standing for windows, widgets, light widgets and tooltips; only compared.
char skinLevelObjects[16];

template<class T>
T* SkinLevelObject(int index)
{
    return reinterpret_cast<T*>(&skinLevelObjects[index]);
}

GUI::IWindow* const kWindowA = SkinLevelObject<GUI::IWindow>(0);
GUI::IWindow* const kWindowB = SkinLevelObject<GUI::IWindow>(1);
GUI::IWidget* const kHost = SkinLevelObject<GUI::IWidget>(2);
GUI::IWidget* const kWidgetA = SkinLevelObject<GUI::IWidget>(3);
GUI::IWidget* const kWidgetB = SkinLevelObject<GUI::IWidget>(4);
GUI::ILightWidget* const kRoot = SkinLevelObject<GUI::ILightWidget>(5);
GUI::ILightWidget* const kLightA = SkinLevelObject<GUI::ILightWidget>(6);
GUI::ILightWidget* const kLightB = SkinLevelObject<GUI::ILightWidget>(7);
GUI::Widgets::CTooltipBase* const kTooltip = SkinLevelObject<GUI::Widgets::CTooltipBase>(8);

// The building steps in the shape they push: a light widget inside the current light parent, a
// windowed widget (its content as light parent), a window.
void PushLight(CSkinWidgetLevels& levels, GUI::ILightWidget* widget)
{
    const CSkinWidgetLevel& current = levels.GetCurrent();
    CSkinZOrderAnchors anchors = levels.GetCurrentAnchors();
    anchors.lastLightWidget = nullptr;
    levels.Push({current.window, current.widget, widget, current.tooltip}, anchors);
}

void PushWindowed(CSkinWidgetLevels& levels, GUI::IWidget* widget, GUI::ILightWidget* content)
{
    const CSkinWidgetLevel& current = levels.GetCurrent();
    CSkinZOrderAnchors anchors = levels.GetCurrentAnchors();
    anchors.lastWidget = nullptr;
    anchors.lastLightWidget = nullptr;
    levels.Push({current.window, widget, content, nullptr}, anchors);
}

void PushWindow(CSkinWidgetLevels& levels, GUI::IWindow* window)
{
    levels.Push({window, nullptr, nullptr, nullptr}, CSkinZOrderAnchors());
}

struct CSkinLevelsCase
{
    const char* name;
    void (*steps)(CSkinWidgetLevels&);
    CSkinZOrderAnchors expected;
};

class SkinWidgetLevelsTest : public ::testing::Test
{
protected:
    // The skin's root: a windowed host with a light root inside a window, as a skin's root level.
    void SetUp() override
    {
        levels.SetBase({kWindowA, kHost, kRoot, nullptr}, CSkinZOrderAnchors());
        levels.PushAnchors(CSkinZOrderAnchors());
    }

    CSkinWidgetLevels levels;
};

TEST_F(SkinWidgetLevelsTest, SequencesLeaveTheAnchorsForTheNextSibling)
{
    const CSkinLevelsCase cases[] = {
        {"a light widget", [](CSkinWidgetLevels& l) { PushLight(l, kLightA); l.Pop(); },
            {nullptr, nullptr, kLightA, nullptr}},
        {"two sibling light widgets",
            [](CSkinWidgetLevels& l)
            {
                PushLight(l, kLightA);
                l.Pop();
                PushLight(l, kLightB);
                l.Pop();
            },
            {nullptr, nullptr, kLightB, nullptr}},
        {"a light widget inside a light widget stays inside",
            [](CSkinWidgetLevels& l)
            {
                PushLight(l, kLightA);
                PushLight(l, kLightB);
                l.Pop();
                l.Pop();
            },
            {nullptr, nullptr, kLightA, nullptr}},
        {"two windowed siblings",
            [](CSkinWidgetLevels& l)
            {
                PushWindowed(l, kWidgetA, kLightA);
                l.Pop();
                PushWindowed(l, kWidgetB, kLightB);
                l.Pop();
            },
            {nullptr, kWidgetB, kLightB, nullptr}},
        {"a windowed widget inside a light widget passes up through it",
            [](CSkinWidgetLevels& l)
            {
                PushLight(l, kLightA);
                PushWindowed(l, kWidgetA, nullptr);
                l.Pop();
                l.Pop();
            },
            {nullptr, kWidgetA, kLightA, nullptr}},
        {"a window",
            [](CSkinWidgetLevels& l)
            {
                PushWindow(l, kWindowB);
                PushWindowed(l, kWidgetA, kLightA);
                l.Pop();
                l.Pop();
            },
            {kWindowB, nullptr, nullptr, nullptr}},
    };
    for (const CSkinLevelsCase& item : cases)
    {
        levels.Clear();
        levels.PushAnchors(CSkinZOrderAnchors());
        item.steps(levels);
        const CSkinZOrderAnchors& anchors = levels.GetCurrentAnchors();
        EXPECT_EQ(anchors.lastWindow, item.expected.lastWindow) << item.name;
        EXPECT_EQ(anchors.lastWidget, item.expected.lastWidget) << item.name;
        EXPECT_EQ(anchors.lastLightWidget, item.expected.lastLightWidget) << item.name;
        EXPECT_EQ(levels.GetDepth(), 0u) << item.name;
        EXPECT_EQ(levels.GetAnchorDepth(), 1u) << item.name;
    }
}

TEST_F(SkinWidgetLevelsTest, TheFirstChildOfANewLevelGoesFirst)
{
    PushLight(levels, kLightA);
    PushLight(levels, kLightB);
    levels.Pop();
    levels.Pop();
    PushLight(levels, kLightB);
    EXPECT_EQ(levels.GetCurrentAnchors().lastLightWidget, nullptr)
        << "the new level starts without a last light widget";
    EXPECT_EQ(levels.GetCurrent().lightParent, kLightB);
    levels.Pop();
}

TEST_F(SkinWidgetLevelsTest, ATooltipSetInsideALevelSharingTheWidgetReachesTheParent)
{
    PushWindowed(levels, kWidgetA, kLightA);
    PushLight(levels, kLightB);
    levels.Pop();
    levels.Push({kWindowA, kWidgetA, kLightB, kTooltip}, levels.GetCurrentAnchors());
    levels.Pop();
    EXPECT_EQ(levels.GetCurrent().tooltip, kTooltip);
    levels.Pop();
    EXPECT_EQ(levels.GetCurrent().tooltip, nullptr) << "the base level never changes";
}

TEST_F(SkinWidgetLevelsTest, EmptyPopsDoNothingAndTheBaseStays)
{
    levels.Clear();
    levels.Pop();
    EXPECT_EQ(levels.GetCurrent().widget, kHost);
    PushLight(levels, kLightA);
    levels.Pop();
    EXPECT_EQ(levels.GetCurrentAnchors().lastLightWidget, nullptr)
        << "with no anchors left there is nothing to carry up; the base anchors stay";
    EXPECT_EQ(levels.GetDepth(), 0u);
}

} // namespace
} // namespace Mirren::AppEngine
