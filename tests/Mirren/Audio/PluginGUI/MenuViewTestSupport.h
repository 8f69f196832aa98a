// A popup menu as the scripted chooser sees it, one line per item, for the editor's menu tests.
#pragma once

#include "Platform/DialogProvider.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Menu.h"

#include <functional>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

// "-" for a separator, else the text, " [x]" when ticked, " (off)" when greyed, and the
// sub-menu's lines below it indented by two spaces.
inline void DescribeMenuItems(const std::vector<Platform::CMenuItemView>& items,
                              const std::string& indent, std::vector<std::string>& lines)
{
    for (const Platform::CMenuItemView& item : items)
    {
        if ((item.type & Platform::Mft::Separator) != 0)
        {
            lines.push_back(indent + "-");
            continue;
        }
        std::string line = indent + item.text;
        if ((item.state & Platform::Mfs::Checked) != 0)
            line += " [x]";
        if ((item.state & Platform::Mfs::Grayed) != 0)
            line += " (off)";
        lines.push_back(line);
        if (item.hasSubMenu)
            DescribeMenuItems(item.subItems, indent + "  ", lines);
    }
}

// Runs show, which opens a popup menu, answering it with the item of the labels given (none:
// cancel); the lines of what was shown.
inline std::vector<std::string> ShowMenuChoosing(const std::function<void()>& show,
                                                 const std::vector<std::string>& choice)
{
    std::vector<std::string> lines;
    Platform::Headless::SetMenuChooser([&](const Platform::CMenuRequest& request) {
        DescribeMenuItems(request.items, "", lines);
        return choice.empty() ? Platform::MenuChoice{}
                              : Platform::Headless::FindMenuChoice(request.items, choice);
    });
    show();
    Platform::Headless::SetMenuChooser(nullptr);
    return lines;
}

} // namespace Mirren::Audio::Plugin::Testing
