/*
 * Wraps a function in a command, and for menus that command in an action with a label and an
 * enabled state, passing ownership along at each step.
 */
#include "Mirren/Audio/PluginGUI/EditorMenuItems.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/GUI/Menu.h"

#include <utility>

namespace Mirren::Audio::Plugin
{

namespace
{

class CEditorMenuCommand final : public Core::ICommand
{
public:
    explicit CEditorMenuCommand(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

} // namespace

std::unique_ptr<Core::ICommand> MakeEditorCommand(std::function<void()> run)
{
    return std::make_unique<CEditorMenuCommand>(std::move(run));
}

int AddEditorMenuItem(GUI::IMenu& menu, const char* label, std::function<void()> run,
                      bool isEnabled)
{
    // The action takes the released command as its owner, and is named and enabled or greyed
    // before the menu receives it.
    auto* const action =
        new DataModel::Objects::CAction(MakeEditorCommand(std::move(run)).release(), true);
    action->GetWritableInfo().SetName(label);
    action->SetEnabled(isEnabled);
    return menu.AddItem(action, true, nullptr);
}

} // namespace Mirren::Audio::Plugin
