// The product's default skin names every control and every read-out in a tip: wherever the
// pointer rests on a control of any page (a greyed one included), on a read-out or on the
// preset's name, what takes the pointer there is one of the skin's tip areas or lies inside one;
// resting on an empty place shows the background's own tip and no control's; no tip stays once
// the pointer leaves its place.
#include "tests/PluginsFilters/DefaultSkinEditor.h"
#include "tests/PluginsFilters/DefaultSkinPlaces.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextWidget.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetSearch.h"
#include "Mirren/GUI/Widgets/Tooltip.h"
#include "Platform/Headless/Input.h"
#include "Platform/Window.h"
#include "tests/Support/HeadlessEditorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::GUI::ILightWidget;
using Mirren::GUI::Widgets::CTooltipBase;
using Testing::CDefaultSkinEditor;

class DefaultSkinTipsTest : public Testing::CDefaultSkinTestBase
{
};

// Shown together with every widget it lies in.
bool IsShownInTree(ILightWidget& widget)
{
    for (ILightWidget* inside = &widget; inside != nullptr; inside = inside->GetParent())
        if (!inside->IsShown())
            return false;
    return true;
}

ILightWidget& FindRoot(ILightWidget& widget)
{
    ILightWidget* root = &widget;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    return *root;
}

// Whether the widget, or one it lies in, is an area of one of the tooltips.
bool HasTip(ILightWidget* widget, const std::vector<CTooltipBase*>& tooltips)
{
    for (ILightWidget* inside = widget; inside != nullptr; inside = inside->GetParent())
        for (const CTooltipBase* const tooltip : tooltips)
            if (tooltip->HasAreaFor(inside))
                return true;
    return false;
}

// What kind of read-out the widget is, when it shows a value of the model: a parameter's text
// ("value"), a level bar ("bar") or a lamp ("lamp"); null for any other widget.
const char* GetReadOutKind(ILightWidget* widget)
{
    using namespace Mirren::DataModel::GUIWidgets;
    if (dynamic_cast<CGUIParamTextWidget*>(widget) != nullptr)
        return "value";
    if (dynamic_cast<CGUIImageParamLinearMeter*>(widget) != nullptr)
        return "bar";
    if (dynamic_cast<CGUIImageParamMeter*>(widget) != nullptr)
        return "lamp";
    return nullptr;
}

// The places of the shown page where the pointer finds no tip: at the middle of each widget that
// takes the pointer, or would take it were it not greyed, and of each read-out, and at the extra
// points (of the window the first widget lies in).
std::vector<std::string> FindPlacesWithoutTip(CDefaultSkinEditor& editor,
                                              const std::vector<Mirren::Core::C2DPoint>& extra)
{
    const Mirren::AppEngine::CGUISkinData& skin =
        editor.GetEditor().GetGUISkinWidget().GetSkinData();
    std::vector<CTooltipBase*> tooltips;
    for (Mirren::GUI::ISystemObjectDestroy* const object : skin.GetOwnedSystemObjects())
        if (auto* const tooltip = dynamic_cast<CTooltipBase*>(object))
            tooltips.push_back(tooltip);
    struct CPlace
    {
        ILightWidget* root;
        Mirren::Core::C2DPoint inWindow;
        const char* kind;
    };
    std::vector<CPlace> places;
    for (ILightWidget* const widget : skin.GetOwnedLightWidgets())
    {
        if (places.empty())
            for (const Mirren::Core::C2DPoint& point : extra)
                places.push_back({&FindRoot(*widget), point, "point"});
        // The skin's background (the root and what covers all of it) takes the pointer only for
        // the editor's menu.
        ILightWidget& root = FindRoot(*widget);
        const bool isBackground =
            widget == &root || (widget->GetSize().width >= root.GetSize().width &&
                                widget->GetSize().height >= root.GetSize().height);
        const char* const readOut = GetReadOutKind(widget);
        if (isBackground || !(widget->IsMouseSensitive() || readOut != nullptr) ||
            !IsShownInTree(*widget))
            continue;
        const Mirren::Core::C2DPoint at = widget->GetPositionInWindow();
        const Mirren::Core::C2DSize size = widget->GetSize();
        places.push_back({&root,
                          {at.x + size.width / 2, at.y + size.height / 2},
                          readOut != nullptr ? readOut : "control"});
    }
    std::vector<std::string> withoutTip;
    for (const CPlace& place : places)
    {
        const Mirren::Core::C2DPoint origin = place.root->GetPositionInWindow();
        ILightWidget* const target = Mirren::GUI::FindMouseTarget(
            *place.root, {place.inWindow.x - origin.x, place.inWindow.y - origin.y});
        // Reaching the background there, the pointer finds no tip.
        if (target == nullptr || target == place.root || !HasTip(target, tooltips))
            withoutTip.push_back(std::to_string(place.inWindow.x) + "," +
                                 std::to_string(place.inWindow.y) + " (" + place.kind + ")");
    }
    return withoutTip;
}

// On every page, with Undo and Redo greyed (nothing to take back yet), each control and each
// read-out (values, level meters, lamps) names itself in a tip, and so does the preset's name in
// the header.
TEST_F(DefaultSkinTipsTest, EveryControlAndReadOutOfEveryPageHasATip)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.Open());
    // The middle of the preset's name in the header.
    const std::vector<Mirren::Core::C2DPoint> presetName = {{440, 30}};
    constexpr int kTabsY = 63;
    constexpr int kTabWidth = 150;
    for (int page = 0; page < 5; ++page)
    {
        SCOPED_TRACE(page);
        CDefaultSkinEditor::ClickAt(kTabWidth * page + kTabWidth / 2, kTabsY);
        const std::vector<std::string> places = FindPlacesWithoutTip(editor, presetName);
        std::string listed;
        for (const std::string& place : places)
            listed += " " + place;
        EXPECT_TRUE(places.empty()) << places.size() << " without a tip, at" << listed;
    }
}

// The texts of the skin's tips showing now, each between brackets.
std::string ShownTips(CDefaultSkinEditor& editor)
{
    std::string shown;
    for (Mirren::GUI::ISystemObjectDestroy* const object :
         editor.GetEditor().GetGUISkinWidget().GetSkinData().GetOwnedSystemObjects())
        if (auto* const tooltip = dynamic_cast<CTooltipBase*>(object))
            if (Platform::IsWindowVisible(tooltip->GetNativeHandle()))
                shown += "[" + Platform::GetWindowText(tooltip->GetNativeHandle()) + "]";
    return shown;
}

// The pointer comes to the point and rests there, with a few small moves as a hand makes, for
// longer than a tip waits.
void RestAt(int x, int y)
{
    Platform::Headless::MouseMove(x, y);
    Platform::Headless::MouseMove(x + 2, y);
    Platform::Headless::MouseMove(x + 3, y + 1);
    Corvex::Testing::AdvanceEditorTime(20);
}

// The background's tip, as the skin declares it.
constexpr const char* kBackgroundTip = "[Right-click for the editor's menu]";
// ABOUT in the header, and an empty place: the status line at the bottom, left of its hint.
constexpr int kAboutX = 840;
constexpr int kAboutY = 23;
constexpr int kEmptyX = 450;
constexpr int kEmptyY = 708;

// The pointer comes to the point and rests there just longer than a tip waits.
void RestBriefly(int x, int y)
{
    Platform::Headless::MouseMove(x, y);
    Platform::Headless::MouseMove(x + 1, y);
    Corvex::Testing::AdvanceEditorTime(10);
}

// The skin's tooltips.
std::vector<CTooltipBase*> FindTooltips(CDefaultSkinEditor& editor)
{
    std::vector<CTooltipBase*> tooltips;
    for (Mirren::GUI::ISystemObjectDestroy* const object :
         editor.GetEditor().GetGUISkinWidget().GetSkinData().GetOwnedSystemObjects())
        if (auto* const tooltip = dynamic_cast<CTooltipBase*>(object))
            tooltips.push_back(tooltip);
    return tooltips;
}

// On a screen little wider than the editor, every tip of every page (resting on the middle of
// each shown widget that has one, and on an empty place) shows whole on the work area, its lines
// broken within the skin's 400 px: its window, the lines and 4 px around them, is no wider than
// 408 px. Tips too long for one line show on several.
TEST_F(DefaultSkinTipsTest, EveryTipOfEveryPageShowsWrappedWithinTheScreen)
{
    const Platform::CRect screen{0, 0, 1280, 800};
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor(screen, 96);
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.Open());
    const std::vector<CTooltipBase*> tooltips = FindTooltips(editor);
    ASSERT_FALSE(tooltips.empty());
    constexpr int kMaxTipWidth = 400 + 2 * 4;
    std::vector<std::string> faults;
    int shown = 0;
    int wrapped = 0;
    int lineHeight = 0;
    for (int page = 0; page < 5; ++page)
    {
        CDefaultSkinEditor::ClickAt(Testing::TabX(page), Testing::kTabsY);
        std::vector<Mirren::Core::C2DPoint> places = {{kEmptyX, kEmptyY}};
        for (ILightWidget* const widget :
             editor.GetEditor().GetGUISkinWidget().GetSkinData().GetOwnedLightWidgets())
        {
            // The skin's light root is an area too, of the background's tip.
            const bool isArea = std::any_of(tooltips.begin(), tooltips.end(),
                [widget](const CTooltipBase* tooltip) { return tooltip->HasAreaFor(widget); });
            if (!isArea || !IsShownInTree(*widget) || widget->GetSize().width >= 1180)
                continue;
            const Mirren::Core::C2DPoint at = widget->GetPositionInWindow();
            const Mirren::Core::C2DSize size = widget->GetSize();
            places.push_back({at.x + size.width / 2, at.y + size.height / 2});
        }
        for (const Mirren::Core::C2DPoint& place : places)
        {
            RestBriefly(place.x, place.y);
            // Every place but the first, the empty one, is a widget's with a tip of its own.
            const std::string texts = ShownTips(editor);
            if (texts.empty() || (texts == kBackgroundTip && &place != &places.front()))
                faults.push_back("page " + std::to_string(page) + " at " +
                                 std::to_string(place.x) + "," + std::to_string(place.y) +
                                 ": " + (texts.empty() ? "no tip" : texts));
            for (CTooltipBase* const tooltip : tooltips)
            {
                const Platform::WindowHandle tip = tooltip->GetNativeHandle();
                if (!Platform::IsWindowVisible(tip))
                    continue;
                ++shown;
                Platform::CRect rect;
                Platform::GetWindowRect(tip, rect);
                const std::string text = Platform::GetWindowText(tip);
                if (lineHeight == 0 || rect.GetHeight() < lineHeight)
                    lineHeight = rect.GetHeight();
                if (rect.GetHeight() > lineHeight * 3 / 2)
                    ++wrapped;
                if (rect.left < screen.left || rect.top < screen.top ||
                    rect.right > screen.right || rect.bottom > screen.bottom ||
                    rect.GetWidth() > kMaxTipWidth)
                    faults.push_back("page " + std::to_string(page) + " at " +
                                     std::to_string(place.x) + "," + std::to_string(place.y) +
                                     ": " + std::to_string(rect.left) + "," +
                                     std::to_string(rect.top) + " " +
                                     std::to_string(rect.GetWidth()) + "x" +
                                     std::to_string(rect.GetHeight()) + " \"" + text + "\"");
            }
        }
        // Off the editor, so that the next page's first tip waits for its delay.
        RestBriefly(1270, 790);
    }
    std::string listed;
    for (const std::string& fault : faults)
        listed += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << faults.size() << " tips off the screen or too wide:" << listed;
    EXPECT_GT(shown, 200);
    EXPECT_GT(wrapped, 40) << "the long tips show on several lines";
}

// Resting on an empty place of the editor shows the background's own tip and no control's,
// whichever way the pointer came there after a control's tip showed: straight, through a place
// outside the editor, after resting on the empty place once already, after a click into NICKNAME
// (a text box, a window of its own inside the editor), after a click on the empty place, or after
// PRESETS' menu closed with nothing chosen (as Escape closes it).
TEST_F(DefaultSkinTipsTest, RestingOnAnEmptyPlaceShowsTheBackgroundsTip)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.Open());
    // NICKNAME's box and a place off the editor.
    constexpr int kNicknameX = 288;
    constexpr int kNicknameY = 29;
    constexpr int kOutsideX = 1500;
    constexpr int kOutsideY = 900;
    const struct
    {
        const char* road;
        std::vector<Mirren::Core::C2DPoint> restsBefore;
        Mirren::Core::C2DPoint clickBefore;
        bool isMenuClosed;
    } kCases[] = {
        {"straight", {}, {-1, -1}, false},
        {"through outside", {{kOutsideX, kOutsideY}}, {-1, -1}, false},
        {"empty place, outside, back", {{kEmptyX, kEmptyY}, {kOutsideX, kOutsideY}}, {-1, -1},
         false},
        {"a click into NICKNAME", {{kNicknameX, kNicknameY}}, {kNicknameX, kNicknameY}, false},
        {"a click on the empty place", {{kEmptyX, kEmptyY}}, {kEmptyX, kEmptyY}, false},
        {"PRESETS' menu closed", {}, {-1, -1}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.road);
        RestAt(kAboutX, kAboutY);
        ASSERT_EQ(ShownTips(editor), "[About VX Corvex]");
        if (c.isMenuClosed)
        {
            const Mirren::Core::C2DPoint presets = Testing::kPresetsButton;
            RestAt(presets.x, presets.y);
            ASSERT_EQ(ShownTips(editor), "[PRESETS: load, save or revert a preset]");
            bool wasOpen = false;
            Platform::Headless::SetMenuChooser(
                [&wasOpen](const Platform::CMenuRequest&)
                {
                    wasOpen = true;
                    return Platform::MenuChoice();
                });
            CDefaultSkinEditor::ClickAt(presets.x, presets.y);
            Platform::Headless::SetMenuChooser({});
            ASSERT_TRUE(wasOpen);
        }
        for (const Mirren::Core::C2DPoint& rest : c.restsBefore)
            RestAt(rest.x, rest.y);
        if (c.clickBefore.x >= 0)
            CDefaultSkinEditor::ClickAt(c.clickBefore.x, c.clickBefore.y);
        RestAt(kEmptyX, kEmptyY);
        EXPECT_EQ(ShownTips(editor), kBackgroundTip);
        // Out of the box again, for the next road.
        CDefaultSkinEditor::ClickAt(kEmptyX, kEmptyY);
    }
}

// No tip outlives the pointer's leaving its place: the background's tip goes as the pointer
// comes onto a control (whose own tip shows after the delay) or leaves the editor, and a
// control's tip goes as the pointer comes onto an empty place (whose tip shows after the delay).
TEST_F(DefaultSkinTipsTest, NoTipStaysOnceThePointerLeavesItsPlace)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.Open());
    RestAt(kEmptyX, kEmptyY);
    ASSERT_EQ(ShownTips(editor), kBackgroundTip);
    Platform::Headless::MouseMove(kAboutX, kAboutY);
    Platform::Headless::Pump();
    EXPECT_EQ(ShownTips(editor), "") << "the background's tip stayed over ABOUT";
    RestAt(kAboutX, kAboutY);
    EXPECT_EQ(ShownTips(editor), "[About VX Corvex]");
    Platform::Headless::MouseMove(kEmptyX, kEmptyY);
    Platform::Headless::Pump();
    EXPECT_EQ(ShownTips(editor), "") << "ABOUT's tip stayed over the empty place";
    RestAt(kEmptyX, kEmptyY);
    ASSERT_EQ(ShownTips(editor), kBackgroundTip);
    RestAt(1500, 900);
    EXPECT_EQ(ShownTips(editor), "") << "the background's tip stayed off the editor";
}

} // namespace
} // namespace PluginsFilters
