// The loading report boxes posted to the GUI thread and opened there without waiting.
#include "Mirren/AppEngine/SkinLoadingReportQueue.h"

#include "Mirren/AppEngine/SkinLoadingReport.h"
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/MainThreadInvoker.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"

#include <algorithm>
#include <utility>

namespace Mirren::AppEngine
{

// Carries one composed box to the GUI thread; owned by the invoker, which deletes it run or not.
class CSkinLoadingReportQueue::COpenCommand final : public virtual Core::ICommand
{
public:
    COpenCommand(CSkinLoadingReportQueue& queue, CSkinLoadingReportBox box, bool isOverOwner)
        : queue(queue), box(std::move(box)), isOverOwner(isOverOwner),
          cancellations(queue.cancellations)
    {
    }
    void Execute() override
    {
        // A box posted before a cancellation never opens.
        if (cancellations == queue.cancellations)
            queue.Open(box, isOverOwner);
    }

private:
    CSkinLoadingReportQueue& queue;
    const CSkinLoadingReportBox box;
    const bool isOverOwner;
    const std::uint64_t cancellations;
};

CSkinLoadingReportQueue::CSkinLoadingReportQueue(OwnerWindowSource ownerWindow)
    : ownerWindow(std::move(ownerWindow)), invoker(std::make_unique<GUI::CMainThreadInvoker>())
{
}

CSkinLoadingReportQueue::~CSkinLoadingReportQueue()
{
    Cancel();
    // The commands still pending name this queue.
    invoker->DiscardPending();
}

void CSkinLoadingReportQueue::Post(CoreUtilities::CMemMessageLog& log, bool isOverOwner,
                                   bool showWarnings, bool showInfo, const char* skinPath)
{
    CSkinLoadingReportBox box = TakeSkinLoadingReport(log, showWarnings, showInfo, skinPath);
    if (box.kind == CSkinLoadingReportBox::kNone)
        return;
    // A refused command stays with the caller.
    auto command = std::make_unique<COpenCommand>(*this, std::move(box), isOverOwner);
    if (invoker->AttachToCurrentThread() && invoker->Post(command.get(), true))
    {
        static_cast<void>(command.release());
        return;
    }
    command->Execute();
}

void CSkinLoadingReportQueue::Cancel()
{
    // The waiting boxes' commands stay and open nothing: dropping them would take the invoker's
    // execution lock, which comes before any lock of an owner that cancels (a box's command
    // holds it while the box opens, and a box answered at once may close the owner).
    ++cancellations;
    for (const Platform::WindowHandle box : openBoxes)
        if (Platform::IsWindow(box))
            Platform::DestroyWindow(box);
    openBoxes.clear();
}

void CSkinLoadingReportQueue::Open(const CSkinLoadingReportBox& box, bool isOverOwner)
{
    std::erase_if(openBoxes, [](Platform::WindowHandle open) { return !Platform::IsWindow(open); });
    const Platform::WindowHandle owner =
        isOverOwner && ownerWindow ? ownerWindow() : Platform::kNoWindow;
    const Platform::WindowHandle opened = Platform::OpenMessageBox(
        owner, box.text.c_str(), box.caption, GetSkinLoadingReportFlags(box));
    if (opened != Platform::kNoWindow)
        openBoxes.push_back(opened);
}

void PostSkinLoadingReport(CSkinLoadingReportQueue* queue, CoreUtilities::CMemMessageLog& log,
                           bool showWarnings, bool showInfo, const char* skinPath)
{
    if (queue != nullptr)
        queue->Post(log, false, showWarnings, showInfo, skinPath);
    else
        ShowSkinLoadingReport(log, Platform::kNoWindow, showWarnings, showInfo, skinPath);
}

} // namespace Mirren::AppEngine
