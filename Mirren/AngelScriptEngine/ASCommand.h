// The framework command that runs a compiled script: how skins hang scripts on events and timers.
#pragma once

#include "Mirren/AngelScriptEngine/ASScript.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"

namespace Mirren::AngelScriptEngine
{

// Runs its script (when it has one) on every Execute, with its log; the answer of the run is not
// reported. Holds the script owned or borrowed; an owned script is deleted when replaced by
// another one or with the command.
class CASCommand : public virtual Core::ICommand, public Core::TOwnership<IASScript>
{
public:
    explicit CASCommand(IASScript* script = nullptr, bool owned = true,
                        Core::IMessageLog* log = nullptr) noexcept
        : Core::TOwnership<IASScript>(script, owned), log(log)
    {
    }

    void Execute() override;

    // Replacing a script by itself deletes nothing; only the flag changes.
    void SetScript(IASScript* script, bool owned) { Reset(script, owned); }
    [[nodiscard]] IASScript* GetScript() const noexcept { return GetObject(); }

private:
    Core::IMessageLog* log;
};

} // namespace Mirren::AngelScriptEngine
