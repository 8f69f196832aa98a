// Items of the editor's menus made for one menu: an action over a function, owned by the menu;
// and the command over a function that they and the editor's posted work run.
#pragma once

#include <functional>
#include <memory>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::GUI
{
class IMenu;
}

namespace Mirren::Audio::Plugin
{

// Appends an item labelled label that runs run when chosen, greyed unless isEnabled; the menu
// owns its action. Answers the item's position (-1 when the menu refused it).
// A command that runs run each time it is executed.
[[nodiscard]] std::unique_ptr<Core::ICommand> MakeEditorCommand(std::function<void()> run);

int AddEditorMenuItem(GUI::IMenu& menu, const char* label, std::function<void()> run,
                      bool isEnabled = true);

} // namespace Mirren::Audio::Plugin
