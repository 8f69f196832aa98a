// The default button of a top-level window: the button that Return presses, which moves to
// whichever registered button the user last gave or took the focus.
#pragma once

#include "Mirren/Core/Command.h"

#include <vector>

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::GUI
{

class CDefaultButtonManager;
class IButton;

// Listens to the focus events of one registered button and makes it the manager's default button.
// Made and deleted by its manager. A button that is a windowed widget also reports its deletion
// through it, so that the manager drops the registration before the button is gone.
class CButtonFocusCommand final : public Core::ICommand
{
public:
    // Registers itself on the button's focus events (and delete events, when it has them).
    CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button);
    CButtonFocusCommand(const CButtonFocusCommand&) = delete;
    CButtonFocusCommand& operator=(const CButtonFocusCommand&) = delete;
    // Stops listening to the button's deletion; the focus registration is the manager's to remove.
    ~CButtonFocusCommand() override;

    void Execute() override;

    [[nodiscard]] IButton& GetButton() const { return button; }
    [[nodiscard]] Core::IEventProvider& GetFocusEvents() const { return focusEvents; }

private:
    // Heard when the button object is being deleted.
    class CButtonDeletedCommand final : public Core::ICommand
    {
    public:
        explicit CButtonDeletedCommand(CButtonFocusCommand& owner) : owner(owner) {}
        void Execute() override;

    private:
        CButtonFocusCommand& owner;
    };

    CDefaultButtonManager& manager;
    IButton& button;
    // Kept from registration, so that a button under destruction is never called.
    Core::IEventProvider& focusEvents;
    // Null for a button that does not report its deletion.
    Core::IEventProvider* deleteEvents = nullptr;
    CButtonDeletedCommand deletedCommand;
};

// One per top-level window, cleared by the window's destructor. Registered buttons must outlive
// the registration unless they are windowed widgets, which drop theirs when deleted. GUI thread
// only.
class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;
    // Clears.
    ~CDefaultButtonManager();

    // Follows the button's focus from now on; null is ignored.
    void RegisterButton(IButton* button);
    // Registers a button not yet registered, clears the default look of the current button (also
    // when it is the same one) and marks the new one. Null only forgets the current button, which
    // keeps its look.
    void SetDefaultButton(IButton* button);
    // Null when there is none.
    [[nodiscard]] IButton* GetDefaultButton() const { return current; }
    // Stops following every registered button; the current button stays.
    void Clear();

private:
    friend class CButtonFocusCommand;

    [[nodiscard]] bool IsRegistered(const IButton& button) const;
    // The command's button is being deleted: its registration goes and, when it is the current
    // button, it is forgotten. Deletes the command.
    void DropRegistration(CButtonFocusCommand& command);

    IButton* current = nullptr;
    // In registration order; owned.
    std::vector<CButtonFocusCommand*> registered;
};

} // namespace Mirren::GUI
