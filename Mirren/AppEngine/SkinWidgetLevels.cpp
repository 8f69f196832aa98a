// The widget levels of the skin builder and the carrying up of z-order anchors.
#include "Mirren/AppEngine/SkinWidgetLevels.h"

namespace Mirren::AppEngine
{

// Tracks two parallel stacks, levels and anchors, that tell the builder where the next widget goes
// and which sibling it follows. Push grows both together; Pop shrinks both and copies what the
// closed level created into the anchors below. While a stack is empty the getters answer from the
// base values, which SetBase alone replaces.
void CSkinWidgetLevels::Push(const CSkinWidgetLevel& level, const CSkinZOrderAnchors& anchors)
{
    levelStack.push_back(level);
    anchorStack.push_back(anchors);
}

void CSkinWidgetLevels::Pop()
{
    if (levelStack.empty())
        return;
    // Copied, because pop_back destroys the element while its fields are still needed below.
    const CSkinWidgetLevel closed = levelStack.back();
    levelStack.pop_back();
    if (anchorStack.empty())
        return;
    const CSkinZOrderAnchors closedAnchors = anchorStack.back();
    anchorStack.pop_back();
    if (anchorStack.empty())
        return;
    // Read after the pop, so this is the enclosing level, or the base level once the stack is
    // empty.
    const CSkinWidgetLevel& enclosing = GetCurrent();
    CSkinZOrderAnchors& anchors = anchorStack.back();
    if (closed.widget != nullptr)
    {
        // A level with its own widget W leaves W as the anchor. A level sharing the enclosing
        // widget leaves the last widget created inside it, and if there was none, the older anchor
        // stays.
        if (closed.widget != enclosing.widget)
            anchors.lastWidget = closed.widget;
        else if (closedAnchors.lastWidget != nullptr)
            anchors.lastWidget = closedAnchors.lastWidget;
        if (closed.lightParent != nullptr && closed.lightParent != enclosing.lightParent)
            anchors.lastLightWidget = closed.lightParent;
        // The tooltip passes up only between levels of one widget; the empty check keeps the base
        // level unchanged.
        if (!levelStack.empty() && closed.tooltip != nullptr && closed.widget == enclosing.widget)
            levelStack.back().tooltip = closed.tooltip;
    }
    if (closed.window != nullptr)
    {
        if (closed.window != enclosing.window)
            anchors.lastWindow = closed.window;
        else if (closedAnchors.lastWindow != nullptr)
            anchors.lastWindow = closedAnchors.lastWindow;
    }
}

void CSkinWidgetLevels::Clear()
{
    levelStack.clear();
    anchorStack.clear();
}

const CSkinWidgetLevel& CSkinWidgetLevels::GetCurrent() const
{
    return levelStack.empty() ? baseLevel : levelStack.back();
}

bool CSkinWidgetLevels::SetCurrentTooltip(GUI::Widgets::CTooltipBase* tooltip)
{
    if (levelStack.empty())
        return false;
    levelStack.back().tooltip = tooltip;
    return true;
}

const CSkinZOrderAnchors& CSkinWidgetLevels::GetCurrentAnchors() const
{
    return anchorStack.empty() ? baseAnchors : anchorStack.back();
}

void CSkinWidgetLevels::SetBase(const CSkinWidgetLevel& level, const CSkinZOrderAnchors& anchors)
{
    baseLevel = level;
    baseAnchors = anchors;
}

} // namespace Mirren::AppEngine
