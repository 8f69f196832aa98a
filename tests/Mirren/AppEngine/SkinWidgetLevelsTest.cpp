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
    // The addresses lie one byte apart and are not aligned for the types, so they must never be
    // dereferenced. The index has to stay below 16, the size of the array.
    return reinterpret_cast<T*>(&skinLevelObjects[index]);
}

GUI::IWindow* const kLevelsWindowA = SkinLevelObject<GUI::IWindow>(0);
GUI::IWindow* const kLevelsWindowB = SkinLevelObject<GUI::IWindow>(1);
GUI::IWidget* const kLevelsHost = SkinLevelObject<GUI::IWidget>(2);
GUI::IWidget* const kLevelsWidgetA = SkinLevelObject<GUI::IWidget>(3);
GUI::IWidget* const kLevelsWidgetB = SkinLevelObject<GUI::IWidget>(4);
GUI::ILightWidget* const kLevelsRoot = SkinLevelObject<GUI::ILightWidget>(5);
GUI::ILightWidget* const kLevelsLightA = SkinLevelObject<GUI::ILightWidget>(6);
GUI::ILightWidget* const kLevelsLightB = SkinLevelObject<GUI::ILightWidget>(7);
GUI::Widgets::CTooltipBase* const kLevelsTooltip = SkinLevelObject<GUI::Widgets::CTooltipBase>(8);

// The building steps in the shape they push: a light widget inside the current light parent, a
// windowed widget (its content as light parent), a window.
void PushLevelsLight(CSkinWidgetLevels& levels, GUI::ILightWidget* widget)
{
    const CSkinWidgetLevel& current = levels.GetCurrent();
    // This is a copy: clearing a field for the new level leaves the parent's anchors untouched.
    CSkinZOrderAnchors anchors = levels.GetCurrentAnchors();
    // Only the light anchor is cleared. The new level keeps the same windowed parent, so its last
    // windowed child still counts for the widgets that follow.
    anchors.lastLightWidget = nullptr;
    levels.Push({current.window, current.widget, widget, current.tooltip}, anchors);
}

void PushLevelsWindowed(CSkinWidgetLevels& levels, GUI::IWidget* widget, GUI::ILightWidget* content)
{
    const CSkinWidgetLevel& current = levels.GetCurrent();
    CSkinZOrderAnchors anchors = levels.GetCurrentAnchors();
    // A windowed widget is a new parent for both kinds of children, so both anchors start empty.
    // The window stays the same and its anchor is kept.
    anchors.lastWidget = nullptr;
    anchors.lastLightWidget = nullptr;
    levels.Push({current.window, widget, content, nullptr}, anchors);
}

void PushLevelsWindow(CSkinWidgetLevels& levels, GUI::IWindow* window)
{
    // Nothing is taken over from the current level: a window starts with no widget, light parent
    // or tooltip, and with empty anchors.
    levels.Push({window, nullptr, nullptr, nullptr}, CSkinZOrderAnchors());
}

struct CSkinLevelsCase
{
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*steps)(CSkinWidgetLevels&);
    CSkinZOrderAnchors expected;
};

class SkinWidgetLevelsTest : public ::testing::Test
{
protected:
    // The skin's root: a windowed host with a light root inside a window, as a skin's root level.
    void SetUp() override
    {
        levels.SetBase({kLevelsWindowA, kLevelsHost, kLevelsRoot, nullptr}, CSkinZOrderAnchors());
        // Pop leaves its result in the anchors beneath the popped level, so one set has to be
        // there before the first Push.
        levels.PushAnchors(CSkinZOrderAnchors());
    }

    CSkinWidgetLevels levels;
};

TEST_F(SkinWidgetLevelsTest, SequencesLeaveTheAnchorsForTheNextSibling)
{
    const CSkinLevelsCase cases[] = {
        {"a light widget",
         [](CSkinWidgetLevels& l)
         {
             PushLevelsLight(l, kLevelsLightA);
             l.Pop();
         },
         {nullptr, nullptr, kLevelsLightA, nullptr}},
        {"two sibling light widgets",
         [](CSkinWidgetLevels& l)
         {
             PushLevelsLight(l, kLevelsLightA);
             l.Pop();
             // The second sibling starts with light A as the root's anchor, and its Pop replaces
             // that with light B.
             PushLevelsLight(l, kLevelsLightB);
             l.Pop();
         },
         {nullptr, nullptr, kLevelsLightB, nullptr}},
        {"a light widget inside a light widget stays inside",
         [](CSkinWidgetLevels& l)
         {
             PushLevelsLight(l, kLevelsLightA);
             PushLevelsLight(l, kLevelsLightB);
             // This Pop records light B in the level of light A. The next one records light A for
             // the root, and B is dropped because it belongs to another light parent.
             l.Pop();
             l.Pop();
         },
         {nullptr, nullptr, kLevelsLightA, nullptr}},
        {"two windowed siblings",
         [](CSkinWidgetLevels& l)
         {
             PushLevelsWindowed(l, kLevelsWidgetA, kLevelsLightA);
             l.Pop();
             PushLevelsWindowed(l, kLevelsWidgetB, kLevelsLightB);
             // The content goes up together with its widget, so the light anchor ends as light B
             // although no light level was pushed.
             l.Pop();
         },
         {nullptr, kLevelsWidgetB, kLevelsLightB, nullptr}},
        {"a windowed widget inside a light widget passes up through it",
         [](CSkinWidgetLevels& l)
         {
             PushLevelsLight(l, kLevelsLightA);
             // The level of light A shares the host widget with the root, so widget A, recorded
             // there by the first Pop, is handed on by the second, which also records light A.
             PushLevelsWindowed(l, kLevelsWidgetA, nullptr);
             l.Pop();
             l.Pop();
         },
         {nullptr, kLevelsWidgetA, kLevelsLightA, nullptr}},
        {"a window",
         [](CSkinWidgetLevels& l)
         {
             PushLevelsWindow(l, kLevelsWindowB);
             // Widget A and its content are anchors inside window B only. The last Pop passes up
             // the window and nothing from within it.
             PushLevelsWindowed(l, kLevelsWidgetA, kLevelsLightA);
             l.Pop();
             l.Pop();
         },
         {kLevelsWindowB, nullptr, nullptr, nullptr}},
    };
    for (const CSkinLevelsCase& item : cases)
    {
        // Clear also drops the anchor set pushed by SetUp but keeps the base level, so each case
        // pushes one empty set again and starts from the same state.
        levels.Clear();
        levels.PushAnchors(CSkinZOrderAnchors());
        item.steps(levels);
        const CSkinZOrderAnchors& anchors = levels.GetCurrentAnchors();
        EXPECT_EQ(anchors.lastWindow, item.expected.lastWindow) << item.name;
        EXPECT_EQ(anchors.lastWidget, item.expected.lastWidget) << item.name;
        EXPECT_EQ(anchors.lastLightWidget, item.expected.lastLightWidget) << item.name;
        // Each Push adds a level and a set of anchors and each Pop takes both away, so balanced
        // steps end at no levels and the one set pushed above.
        EXPECT_EQ(levels.GetDepth(), 0u) << item.name;
        EXPECT_EQ(levels.GetAnchorDepth(), 1u) << item.name;
    }
}

TEST_F(SkinWidgetLevelsTest, TheFirstChildOfANewLevelGoesFirst)
{
    // These four steps leave light A as the root's last light widget, so the null expected below
    // can't simply be left over from an empty start.
    PushLevelsLight(levels, kLevelsLightA);
    PushLevelsLight(levels, kLevelsLightB);
    levels.Pop();
    levels.Pop();
    PushLevelsLight(levels, kLevelsLightB);
    EXPECT_EQ(levels.GetCurrentAnchors().lastLightWidget, nullptr)
        << "the new level starts without a last light widget";
    EXPECT_EQ(levels.GetCurrent().lightParent, kLevelsLightB);
    levels.Pop();
}

TEST_F(SkinWidgetLevelsTest, ATooltipSetInsideALevelSharingTheWidgetReachesTheParent)
{
    PushLevelsWindowed(levels, kLevelsWidgetA, kLevelsLightA);
    PushLevelsLight(levels, kLevelsLightB);
    levels.Pop();
    // This level has the same widget as the level of widget A, which was pushed without a tooltip,
    // so its Pop hands the tooltip down to that level.
    levels.Push({kLevelsWindowA, kLevelsWidgetA, kLevelsLightB, kLevelsTooltip},
                levels.GetCurrentAnchors());
    levels.Pop();
    EXPECT_EQ(levels.GetCurrent().tooltip, kLevelsTooltip);
    levels.Pop();
    EXPECT_EQ(levels.GetCurrent().tooltip, nullptr) << "the base level never changes";
}

TEST_F(SkinWidgetLevelsTest, EmptyPopsDoNothingAndTheBaseStays)
{
    // This removes the anchor set from SetUp too, so the next Pop finds neither a level nor
    // anchors.
    levels.Clear();
    levels.Pop();
    EXPECT_EQ(levels.GetCurrent().widget, kLevelsHost);
    PushLevelsLight(levels, kLevelsLightA);
    // The level's own anchors are removed and no pushed set lies beneath them to take light A.
    levels.Pop();
    EXPECT_EQ(levels.GetCurrentAnchors().lastLightWidget, nullptr)
        << "with no anchors left there is nothing to carry up; the base anchors stay";
    EXPECT_EQ(levels.GetDepth(), 0u);
}

} // namespace
} // namespace Mirren::AppEngine
