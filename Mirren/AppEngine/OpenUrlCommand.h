// Opening links and files from the model: the command of FUNCTION_INVOKE_ACTION "OpenUrl", which
// opens the text of a string object, and the one launcher through which the application engine
// starts every opener.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Connect.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/System/ShellOpen.h"

namespace Mirren::AppEngine
{

// The launcher the engine's openers pass on: empty (the default) starts programs through the
// system's process spawning; tests set one that records the argument vectors. Set it on the
// model's thread while nothing opens anything; returns the previous one.
System::ShellLauncher SetAppShellLauncher(System::ShellLauncher launcher);
[[nodiscard]] const System::ShellLauncher& GetAppShellLauncher();

using ConstStringObject = DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;

// Opens the current text of the connected string (borrowed) with OpenUrl: links with the
// desktop opener, anything else as a path. Used on the model's thread.
class COpenUrlFunctionWrapperCommand : public virtual Core::ICommand,
                                       public virtual Core::IDisconnect,
                                       public virtual Core::TIConnect<ConstStringObject>
{
public:
    void Execute() override;
    void Disconnect() override { url = nullptr; }
    void Connect(ConstStringObject* string) override { url = string; }

private:
    ConstStringObject* url = nullptr;
};

} // namespace Mirren::AppEngine
