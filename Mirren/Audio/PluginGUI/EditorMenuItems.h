// Items of the editor's menus made for one menu: an action over a function, owned by the menu.
#pragma once

#include <functional>

namespace Mirren::GUI
{
class IMenu;
}

namespace Mirren::Audio::Plugin
{

// Appends an item labelled label that runs run when chosen, greyed unless isEnabled; the menu
// owns its action. Answers the item's position (-1 when the menu refused it).
int AddEditorMenuItem(GUI::IMenu& menu, const char* label, std::function<void()> run,
                      bool isEnabled = true);

} // namespace Mirren::Audio::Plugin
