// The worker model: a skin model on a message loop of its own.
#include "Mirren/AppEngine/WorkerSkinModel.h"

namespace Mirren::AppEngine
{
namespace
{

// A negative priority keeps the thread's default.
constexpr float kDefaultPriority = -1.0f;

} // namespace

CWorkerSkinModel::CWorkerSkinModel()
    : model(&loop, &loop, nullptr, nullptr),
      enableCommand(this, &CWorkerSkinModel::EnableModel),
      disableCommand(this, &CWorkerSkinModel::DisableModel)
{
}

CWorkerSkinModel::~CWorkerSkinModel()
{
    // Ended first: the model's destruction below runs on this thread, and none of its timers
    // or queued commands may run meanwhile.
    loop.Stop();
}

bool CWorkerSkinModel::Start()
{
    return loop.Start(kDefaultPriority);
}

void CWorkerSkinModel::Enable()
{
    // A refused post leaves the model disabled, as it was.
    static_cast<void>(loop.Post(&enableCommand, false));
}

void CWorkerSkinModel::Disconnect()
{
    // Run at once on the loop's thread; a loop that does not run disables nothing.
    static_cast<void>(loop.InvokeAndWait(&disableCommand, false));
}

void CWorkerSkinModel::EnableModel()
{
    model.SetEnabled(true);
}

void CWorkerSkinModel::DisableModel()
{
    model.SetEnabled(false);
}

} // namespace Mirren::AppEngine
