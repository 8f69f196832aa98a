// The default button manager and the focus command through which each registered button makes
// itself the default.
#include "Mirren/GUI/DefaultButtonManager.h"

#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/Button.h"
#include "Mirren/GUI/WidgetRoot.h"

#include <algorithm>

namespace Mirren::GUI
{

CButtonFocusCommand::CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button)
    : manager(manager), button(button), focusEvents(button.GetFocusEvents()),
      deletedCommand(*this)
{
    // Only a button that is also a CWidgetRoot reports its deletion, so deleteEvents stays null
    // for others.
    if (auto* const widget = dynamic_cast<CWidgetRoot*>(&button))
    {
        deleteEvents = &widget->GetDeleteEvents();
        deleteEvents->AddListener(deletedCommand);
    }
    focusEvents.AddListener(this);
}

// Leaves the focus events alone: the manager ends a command by removing it from them, and that
// removal deletes it.
CButtonFocusCommand::~CButtonFocusCommand()
{
    if (deleteEvents != nullptr)
        deleteEvents->RemoveListener(deletedCommand);
}

void CButtonFocusCommand::Execute()
{
    manager.SetDefaultButton(&button);
}

void CButtonFocusCommand::CButtonDeletedCommand::Execute()
{
    // Deletes the owner, and this command with it: nothing of either is touched afterwards.
    owner.manager.DropRegistration(owner);
}

CDefaultButtonManager::~CDefaultButtonManager()
{
    Clear();
}

void CDefaultButtonManager::RegisterButton(IButton* button)
{
    // Does not look for an existing registration; SetDefaultButton checks first.
    if (button != nullptr)
        registered.push_back(new CButtonFocusCommand(*this, *button));
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (button != nullptr)
    {
        if (!IsRegistered(*button))
            RegisterButton(button);
        // The old default is cleared before the new one is set, so choosing the current button
        // again still leaves it the default.
        if (current != nullptr)
            current->SetDefault(false);
        button->SetDefault(true);
    }
    current = button;
}

void CDefaultButtonManager::Clear()
{
    std::vector<CButtonFocusCommand*> commands;
    // Empties the list before any command is deleted, so it never holds a dangling pointer during
    // the loop.
    commands.swap(registered);
    for (CButtonFocusCommand* command : commands)
    {
        Core::ICommand* listener = command;
        command->GetFocusEvents().RemoveListener(listener, true);
    }
}

bool CDefaultButtonManager::IsRegistered(const IButton& button) const
{
    return std::any_of(registered.begin(), registered.end(),
        [&button](const CButtonFocusCommand* command) { return &command->GetButton() == &button; });
}

void CDefaultButtonManager::DropRegistration(CButtonFocusCommand& command)
{
    // The list and the current button are updated while the command still exists, because the last
    // call deletes it. No command may be touched after that.
    registered.erase(std::remove(registered.begin(), registered.end(), &command), registered.end());
    if (current == &command.GetButton())
        current = nullptr;
    Core::ICommand* listener = &command;
    command.GetFocusEvents().RemoveListener(listener, true);
}

} // namespace Mirren::GUI
