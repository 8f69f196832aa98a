// The editor's openings of files and folders with the desktop's opener, and what it tells when
// nothing shows them: at once when no opener could be started, on the GUI thread when the
// opener ends with a failure (a desktop without a file manager).
#pragma once

#include <functional>
#include <memory>

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::Audio::Plugin
{

// Threads: Open and Stop on the GUI thread; the opener's failure comes from a thread of its
// own and is posted to the GUI thread, where tell runs. A report not yet run when Stop is
// called, or a failure that comes after it, is dropped.
class CDesktopOpenerReports
{
public:
    CDesktopOpenerReports();
    CDesktopOpenerReports(const CDesktopOpenerReports&) = delete;
    CDesktopOpenerReports& operator=(const CDesktopOpenerReports&) = delete;
    ~CDesktopOpenerReports();

    // Opens path through the engine's launcher; tell runs when nothing shows it. Failures are
    // posted through guiInvoker, which must outlive the next Stop.
    void Open(const char* path, System::IThreadInvoker& guiInvoker, std::function<void()> tell);
    // Drops the reports still waiting and stops posting further ones, until the next Open.
    void Stop();

private:
    struct CShared;
    const std::shared_ptr<CShared> shared;
};

} // namespace Mirren::Audio::Plugin
