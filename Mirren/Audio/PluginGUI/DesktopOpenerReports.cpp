// The desktop opener's failures carried to the GUI thread through a cancellable invoker in front
// of the editor's own, so that none is shown once the editor has let go of its window.
#include "Mirren/Audio/PluginGUI/DesktopOpenerReports.h"

#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Audio/PluginGUI/EditorMenuItems.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/ShellOpen.h"

#include <mutex>
#include <utility>

namespace Mirren::Audio::Plugin
{

// Shared with the watching threads, which may outlive the reports.
struct CDesktopOpenerReports::CShared
{
    std::mutex mutex;
    // Null while stopped.
    std::unique_ptr<System::CCancellableThreadInvoker> invoker;

    void Post(const std::function<void()>& tell)
    {
        const std::lock_guard guard(mutex);
        if (invoker == nullptr)
            return;
        std::unique_ptr<Core::ICommand> command = MakeEditorCommand(tell);
        if (invoker->Post(command.get(), true))
            static_cast<void>(command.release());
    }
};

CDesktopOpenerReports::CDesktopOpenerReports() : shared(std::make_shared<CShared>()) {}

CDesktopOpenerReports::~CDesktopOpenerReports()
{
    Stop();
}

void CDesktopOpenerReports::Open(const char* path, System::IThreadInvoker& guiInvoker,
                                 std::function<void()> tell)
{
    {
        const std::lock_guard guard(shared->mutex);
        if (shared->invoker == nullptr)
            shared->invoker = std::make_unique<System::CCancellableThreadInvoker>(&guiInvoker);
    }
    const std::weak_ptr<CShared> reports = shared;
    const auto onFailure = [reports, tell] {
        if (const std::shared_ptr<CShared> live = reports.lock())
            live->Post(tell);
    };
    if (!System::ShellOpenWatched(path, nullptr, onFailure, AppEngine::GetAppShellLauncher()))
        tell();
}

void CDesktopOpenerReports::Stop()
{
    std::unique_ptr<System::CCancellableThreadInvoker> stopped;
    {
        const std::lock_guard guard(shared->mutex);
        stopped = std::move(shared->invoker);
    }
    // Outside the lock: the invoker waits for a report that runs elsewhere at this moment.
}

} // namespace Mirren::Audio::Plugin
