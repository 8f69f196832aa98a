// The slot menu as tests read it back from the headless desktop's menu capture.
#pragma once

#include "Platform/Menu.h"

#include <string>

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

} // namespace Mirren::Audio::PluginHost::SlotTesting
