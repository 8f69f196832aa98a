// The open-URL command and the engine's process-wide launcher.
#include "Mirren/AppEngine/OpenUrlCommand.h"

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/StringInfo.h"

#include <utility>

namespace Mirren::AppEngine
{
namespace
{

// Keeps one launcher in a function-local static, built on first use, which the setter swaps and
// each executed command reads afresh, so a replacement also reaches commands that already exist.
System::ShellLauncher& OpenUrlCommandLauncher()
{
    static System::ShellLauncher launcher;
    return launcher;
}

} // namespace

System::ShellLauncher SetAppShellLauncher(System::ShellLauncher launcher)
{
    return std::exchange(OpenUrlCommandLauncher(), std::move(launcher));
}

const System::ShellLauncher& GetAppShellLauncher()
{
    return OpenUrlCommandLauncher();
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    // A disconnected command does nothing, and the opener's result is dropped.
    if (url != nullptr)
        (void)System::OpenUrl(url->GetValue(), GetAppShellLauncher());
}

} // namespace Mirren::AppEngine
