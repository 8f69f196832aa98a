// Where the skin builder puts the next widget: the stack of widget levels (the window, windowed
// widget and light parent that an element's children go into) and, beside it, the z-order
// anchors of each level (the last window, windowed widget and light widget created there), which
// make siblings follow document order in z-order and in their parent's child list.
#pragma once

#include <cstddef>
#include <deque>

namespace Mirren::GUI
{
class ILightWidget;
class IWidget;
class IWindow;
namespace Widgets
{
class CTooltipBase;
}
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

// One level of the widget stack; the tooltip is the one the level's elements attach to.
struct CSkinWidgetLevel
{
    GUI::IWindow* window = nullptr;
    GUI::IWidget* widget = nullptr;
    GUI::ILightWidget* lightParent = nullptr;
    GUI::Widgets::CTooltipBase* tooltip = nullptr;
};

// What was last created at one level: the next sibling goes after it.
struct CSkinZOrderAnchors
{
    GUI::IWindow* lastWindow = nullptr;
    GUI::IWidget* lastWidget = nullptr;
    GUI::ILightWidget* lastLightWidget = nullptr;
    GUI::Widgets::CTooltipBase* lastTooltip = nullptr;
};

// The two stacks over a base level and base anchors, which answer while a stack is empty and
// which popping never changes. Parse thread only.
class CSkinWidgetLevels
{
public:
    void Push(const CSkinWidgetLevel& level, const CSkinZOrderAnchors& anchors);
    // Pushes anchors alone (a build that continues after a previous one).
    void PushAnchors(const CSkinZOrderAnchors& anchors) { anchorStack.push_back(anchors); }
    // Removes the top level and its anchors, and carries the anchors up: the enclosing level's
    // record then names what the removed level created (its windowed widget, light widget,
    // window), so the next sibling is placed after it; a level that shares its parent's widget or
    // window passes on what was created inside it. Nothing on an empty stack.
    void Pop();
    void Clear();

    [[nodiscard]] const CSkinWidgetLevel& GetCurrent() const;
    // The tooltip that the top level's later elements attach to; false (nothing set) on an empty
    // stack, whose base level never changes here.
    bool SetCurrentTooltip(GUI::Widgets::CTooltipBase* tooltip);
    [[nodiscard]] const CSkinZOrderAnchors& GetCurrentAnchors() const;
    void SetBase(const CSkinWidgetLevel& level, const CSkinZOrderAnchors& anchors);
    [[nodiscard]] size_t GetDepth() const { return levelStack.size(); }
    [[nodiscard]] size_t GetAnchorDepth() const { return anchorStack.size(); }

private:
    std::deque<CSkinWidgetLevel> levelStack;
    std::deque<CSkinZOrderAnchors> anchorStack;
    CSkinWidgetLevel baseLevel;
    CSkinZOrderAnchors baseAnchors;
};

} // namespace Mirren::AppEngine
