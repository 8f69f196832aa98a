// Open commands queued at the builder's current place.
#include "Mirren/AppEngine/OpenCommandQueueing.h"

#include "Mirren/AppEngine/OpenCommands.h"
#include "Mirren/AppEngine/SkinWidgetLevels.h"
#include "Mirren/AppEngine/WidgetOpenList.h"

namespace Mirren::AppEngine
{

// Turns the builder's current level into a deferred command that keeps plain pointers to the new
// element and its parent. The parent is picked while queueing, so later moves of the builder do
// not change a command already in the list. Both functions try the same candidates in the same
// order, and the candidate found selects the command's template argument and with it the creation
// call used on execution.
void QueueOpenWidgetCommand(ISkinWidgetOpenList* list, const CSkinWidgetLevels& levels,
                            GUI::IWidget* widget)
{
    if (list == nullptr || widget == nullptr)
        return;
    const CSkinWidgetLevel& level = levels.GetCurrent();
    // May be null, in which case the command sends the widget to the bottom.
    GUI::IWidget* const anchor = levels.GetCurrentAnchors().lastWidget;
    if (level.lightParent != nullptr)
        list->AddCommand(
            new TOpenWidgetCommand<GUI::ILightWidget>(widget, level.lightParent, anchor));
    else if (level.widget != nullptr)
        list->AddCommand(new TOpenWidgetCommand<GUI::IWidget>(widget, level.widget, anchor));
    else if (level.window != nullptr)
        list->AddCommand(new TOpenWidgetCommand<GUI::IWindow>(widget, level.window, anchor));
}

void QueueOpenWindowCommand(ISkinWidgetOpenList* list, const CSkinWidgetLevels& levels,
                            GUI::IWindow* window)
{
    if (list == nullptr || window == nullptr)
        return;
    const CSkinWidgetLevel& level = levels.GetCurrent();
    // The light parent wins over a widget or window set at the same level.
    if (level.lightParent != nullptr)
        list->AddCommand(new TOpenWindowCommand<GUI::ILightWidget>(window, level.lightParent));
    else if (level.widget != nullptr)
        list->AddCommand(new TOpenWindowCommand<GUI::IWidget>(window, level.widget));
    else if (level.window != nullptr)
        list->AddCommand(new TOpenWindowCommand<GUI::IWindow>(window, level.window));
}

} // namespace Mirren::AppEngine
