// The loading report boxes of a skin widget and of the skins inside it, opened after their load
// instead of during it: a load runs inside calls that must return without waiting for a person
// (a host opening the plug-in's editor waits for that call, its own window not shown yet).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
} // namespace Platform

namespace Mirren::CoreUtilities
{
class CMemMessageLog;
} // namespace Mirren::CoreUtilities

namespace Mirren::GUI
{
class CMainThreadInvoker;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

struct CSkinLoadingReportBox;

// A box is composed when its load ends and opened when the GUI thread next handles its messages,
// without a message loop of its own: nothing waits for its answer. Owned by the skin widget;
// GUI thread only.
class CSkinLoadingReportQueue
{
public:
    // The window the boxes of the widget's own loads stand over, asked as each box opens (may
    // answer none).
    using OwnerWindowSource = std::function<Platform::WindowHandle()>;

    explicit CSkinLoadingReportQueue(OwnerWindowSource ownerWindow);
    CSkinLoadingReportQueue(const CSkinLoadingReportQueue&) = delete;
    CSkinLoadingReportQueue& operator=(const CSkinLoadingReportQueue&) = delete;
    // Cancels.
    ~CSkinLoadingReportQueue();

    // ShowSkinLoadingReport's box, opened later: the log is read now (and takes "Skin loading
    // successful" now, as there); the box opens over the owner window when isOverOwner, else
    // over none. Nothing is queued when the log has nothing to show. When no message can reach
    // the GUI thread, the box opens at once, still without waiting.
    void Post(CoreUtilities::CMemMessageLog& log, bool isOverOwner, bool showWarnings,
              bool showInfo, const char* skinPath);
    // The boxes that have not opened yet never open; those still open close. Takes no lock: an
    // owner may cancel under a lock of its own.
    void Cancel();

private:
    class COpenCommand;

    void Open(const CSkinLoadingReportBox& box, bool isOverOwner);

    OwnerWindowSource ownerWindow;
    const std::unique_ptr<GUI::CMainThreadInvoker> invoker;
    std::vector<Platform::WindowHandle> openBoxes;
    // Counts the Cancel calls; a box posted before the last one does not open.
    std::uint64_t cancellations = 0;
};

// The report of a skin inside another one, which stands over no window: posted to queue, or
// shown at once without one (a skin tree that no widget hosts).
void PostSkinLoadingReport(CSkinLoadingReportQueue* queue, CoreUtilities::CMemMessageLog& log,
                           bool showWarnings, bool showInfo, const char* skinPath);

} // namespace Mirren::AppEngine
