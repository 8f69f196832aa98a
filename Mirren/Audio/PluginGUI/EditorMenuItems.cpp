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

int AddEditorMenuItem(GUI::IMenu& menu, const char* label, std::function<void()> run,
                      bool isEnabled)
{
    auto* const action =
        new DataModel::Objects::CAction(new CEditorMenuCommand(std::move(run)), true);
    action->GetWritableInfo().SetName(label);
    action->SetEnabled(isEnabled);
    return menu.AddItem(action, true, nullptr);
}

} // namespace Mirren::Audio::Plugin
