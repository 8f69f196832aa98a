// The model action over a code action: what the skin model registers under an ACTION element's
// id. An action whose runs end later (it has an end event) stays executing until each run's end.
#pragma once

#include "Mirren/DataModel/Action.h"

namespace Mirren::AppEngine
{

class ICustomAction;

// Lives on the model's thread; the code action notifies its end event there too.
class CCustomActionWrapper final : public DataModel::Objects::CAction
{
public:
    // Owns action (not null).
    explicit CCustomActionWrapper(ICustomAction* action);
    CCustomActionWrapper(const CCustomActionWrapper&) = delete;
    CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;
    ~CCustomActionWrapper() override;

    // Removes the end listener and unbinds the action; the wrapper stays executable.
    void Disconnect() override;

    [[nodiscard]] ICustomAction* GetAction() const noexcept { return action; }

private:
    void Run();
    void OnRunEnded();
    // Removes the end listener from the action's end event and destroys it; nothing without one.
    void ForgetEndListener();

    ICustomAction* action;
    Core::TCommand<CCustomActionWrapper> runCommand{this, &CCustomActionWrapper::Run};
    // Registered on the action's end event from the first run on; owned here.
    Core::ICommand* endListener = nullptr;
};

} // namespace Mirren::AppEngine
