// The slot menu as tests read it back from the headless desktop's menu capture.
#pragma once

#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Platform/Headless/Dialogs.h"
#include "Platform/Menu.h"

#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost::SlotTesting
{

// A menu item: its text, then " [x]" when ticked, " (off)" when greyed, and its sub-items in
// braces separated by "|"; a separator is "-".
inline std::string DescribeMenuItem(const Platform::CMenuItemView& item)
{
    if ((item.type & Platform::Mft::Separator) != 0)
        return "-";
    std::string text = item.text;
    if ((item.state & Platform::Mfs::Checked) != 0)
        text += " [x]";
    if ((item.state & Platform::Mfs::Grayed) != 0)
        text += " (off)";
    if (item.hasSubMenu)
    {
        text += " {";
        for (size_t i = 0; i < item.subItems.size(); ++i)
            text += (i == 0 ? "" : "|") + DescribeMenuItem(item.subItems[i]);
        text += "}";
    }
    return text;
}

// Runs the action's slot menu; the script reads the top-level items back and picks the item shown
// with labels, in its sub-menus (none: the menu is cancelled).
inline std::vector<std::string> RunSlotMenu(CLoadAudioPluginAction& action,
                                            const std::vector<std::string>& labels = {})
{
    std::vector<std::string> items;
    Platform::Headless::SetMenuChooser(
        [&](const Platform::CMenuRequest& request)
        {
            for (const Platform::CMenuItemView& item : request.items)
                items.push_back(DescribeMenuItem(item));
            return labels.empty() ? Platform::MenuChoice{}
                                  : Platform::Headless::FindMenuChoice(request.items, labels);
        });
    action.Execute();
    Platform::Headless::SetMenuChooser({});
    return items;
}

} // namespace Mirren::Audio::PluginHost::SlotTesting
