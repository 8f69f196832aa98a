// The parameter timer proxy: flags raised by the source's thread, taken over on the GUI thread's
// ticks.
#include "Mirren/DataModel/ConstCaptureParamTimerProxy.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/GenericCaptureObject.h"

#include <cmath>

namespace Mirren::DataModel::Objects
{

namespace
{

// A NaN read twice is no change: a polled NaN would otherwise fire on every tick.
[[nodiscard]] bool IsSameValue(double a, double b) noexcept
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(Source* source,
                                                           System::ITimerProvider* timerProvider,
                                                           Core::ILock* sourceLock)
    : source(source), sourceLock(sourceLock),
      timer(timerProvider, this, &CConstCaptureParamTimerProxy::OnTimer)
{
    {
        // Held from the copy to the registration, so that no change of another thread falls
        // between them unseen.
        const Detail::CCaptureLockGuard guard(sourceLock);
        value = source->GetValue();
        capturing = source->IsCaptured();
        sourceFlags.Connect(source->GetBeginCaptureEvent(), source->GetEndCaptureEvent(),
                            source->GetValueChangedEvent(), capturing);
    }
    timer.Start(kDefaultRefreshTimeMs);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    sourceFlags.Disconnect();
    timer.Stop();
}

const IConstParamInfo& CConstCaptureParamTimerProxy::GetInfo() const
{
    const Detail::CCaptureLockGuard guard(sourceLock);
    return source->GetInfo();
}

const IConstParamInfo& CConstCaptureParamTimerProxy::GetConstInfo() const
{
    return GetInfo();
}

const char* CConstCaptureParamTimerProxy::GetValueAsText() const
{
    // The text is made from the number and the description's converter and unit: both are read
    // as one writer of another thread left them.
    const Detail::CCaptureLockGuard guard(sourceLock);
    return source->GetValueAsText();
}

void CConstCaptureParamTimerProxy::Update()
{
    const Core::CScopedLock guard(&lock);
    if (!isUpdateEnabled)
        return;
    const bool wasCapturing = capturing;
    capturing = sourceFlags.IsCaptureReported();
    // A gesture's begin is seen before the values it produced, its end after them.
    if (capturing && !wasCapturing)
        beginCapture.Notify();
    const bool isReported = sourceFlags.TakeValueChange();
    if (isReported || isPollingEveryTick)
    {
        bool isChanged = false;
        {
            const Detail::CCaptureLockGuard sourceGuard(sourceLock);
            isChanged = ReadSourceValue();
        }
        if (isChanged || !isPollingEveryTick)
            valueChanged.Notify();
    }
    if (!capturing && wasCapturing)
        endCapture.Notify();
}

void CConstCaptureParamTimerProxy::SetUpdateEnabled(bool isEnabled)
{
    const Core::CScopedLock guard(&lock);
    isUpdateEnabled = isEnabled;
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int periodMs)
{
    timer.Start(periodMs);
}

void CConstCaptureParamTimerProxy::OnTimer()
{
    if (!isTimerRefreshEnabled.load())
        return;
    Update();
}

bool CConstCaptureParamTimerProxy::TakeSourceValue()
{
    sourceFlags.ClearValueChange();
    return ReadSourceValue();
}

bool CConstCaptureParamTimerProxy::ReadSourceValue()
{
    const double read = source->GetValue();
    const bool isChanged = !IsSameValue(read, value);
    value = read;
    return isChanged;
}

} // namespace Mirren::DataModel::Objects
