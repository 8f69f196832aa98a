// The queueing of deferred open commands at the builder's current place: a windowed widget opens
// inside the current light parent, windowed widget or window, after the level's last windowed
// widget in z-order; a window opens with the same kind of owner.
#pragma once

namespace Mirren::GUI
{
class IWidget;
class IWindow;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CSkinWidgetLevels;
class ISkinWidgetOpenList;

// Adds widget's open command to list; nothing without a list or with no window, widget or light
// parent at the current level.
void QueueOpenWidgetCommand(ISkinWidgetOpenList* list, const CSkinWidgetLevels& levels,
                            GUI::IWidget* widget);
// Adds window's open command, owned by the current level's light parent, widget or window.
void QueueOpenWindowCommand(ISkinWidgetOpenList* list, const CSkinWidgetLevels& levels,
                            GUI::IWindow* window);

} // namespace Mirren::AppEngine
