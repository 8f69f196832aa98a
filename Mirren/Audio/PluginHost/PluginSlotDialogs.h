// The two questions a plug-in slot puts to the user while loading a module: which plug-in of a
// module that holds several, and why a module could not be loaded. Every plug-in editor adds the
// dialogs that ask them while it is connected to its plug-in; without any, nothing is shown,
// every choice counts as cancelled and the question is written to the error stream.
#pragma once

#include "Mirren/Core/CharString.h"

#include <vector>

namespace Mirren::GUI
{
class IWindow;
}

namespace Mirren::Audio::PluginHost
{

// Called on the GUI thread; both are modal. owner null means the application's default owner.
class IPluginSlotDialogs
{
public:
    // A drop-down list of items with selected chosen first; the index the user confirmed, or -1
    // when the user cancelled.
    [[nodiscard]] virtual int ChooseItem(GUI::IWindow* owner, const char* title,
                                         const char* prompt,
                                         const std::vector<Core::CCharString>& items,
                                         int selected) = 0;
    // A message box with an Ok button.
    virtual void ShowError(GUI::IWindow* owner, const char* title, const char* text) = 0;
    virtual ~IPluginSlotDialogs() {}
};

// Installs dialogs (borrowed; null removes them) for the whole process, in place of those the
// editors added; the previous ones are returned. Any thread may install; the installer keeps
// them alive while installed.
IPluginSlotDialogs* SetPluginSlotDialogs(IPluginSlotDialogs* dialogs) noexcept;
// The installed dialogs, else the editors' dialogs added last, else null.
[[nodiscard]] IPluginSlotDialogs* GetPluginSlotDialogs() noexcept;

// An editor's dialogs (borrowed until removed), answered while no later ones are added; removing
// them, in any order, gives the question back to the editor added before.
void AddPluginSlotDialogs(IPluginSlotDialogs& dialogs);
void RemovePluginSlotDialogs(IPluginSlotDialogs& dialogs) noexcept;

} // namespace Mirren::Audio::PluginHost
