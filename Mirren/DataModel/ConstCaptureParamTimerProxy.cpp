// The parameter timer proxy: flags raised by the source's thread, taken over on the GUI thread's
// ticks.
#include "Mirren/DataModel/ConstCaptureParamTimerProxy.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/GenericCaptureObject.h"
#include "Mirren/System/TimerProvider.h"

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
    : source(source), timerProvider(timerProvider), sourceLock(sourceLock)
{
    {
        // Held from the copy to the registration, so that no change of another thread falls
        // between them unseen.
        const Detail::CCaptureLockGuard guard(sourceLock);
        value = source->GetValue();
        capturing = source->IsCaptured();
        isCapturePending.store(capturing);
        beginCaptureListener = AddListener(source->GetBeginCaptureEvent(),
                                           &CConstCaptureParamTimerProxy::OnSourceBeginCapture);
        endCaptureListener = AddListener(source->GetEndCaptureEvent(),
                                         &CConstCaptureParamTimerProxy::OnSourceEndCapture);
        valueChangedListener = AddListener(source->GetValueChangedEvent(),
                                           &CConstCaptureParamTimerProxy::OnSourceValueChanged);
    }
    AddTimer(kDefaultRefreshTimeMs);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    source->GetBeginCaptureEvent().RemoveListener(beginCaptureListener, true);
    source->GetEndCaptureEvent().RemoveListener(endCaptureListener, true);
    source->GetValueChangedEvent().RemoveListener(valueChangedListener, true);
    timerProvider->RemoveTimer(timerCommand, true);
    timerCommand = nullptr;
}

const IConstParamInfo& CConstCaptureParamTimerProxy::GetInfo() const
{
    return source->GetInfo();
}

const IConstParamInfo& CConstCaptureParamTimerProxy::GetConstInfo() const
{
    return source->GetInfo();
}

const char* CConstCaptureParamTimerProxy::GetValueAsText() const
{
    return source->GetValueAsText();
}

void CConstCaptureParamTimerProxy::Update()
{
    const Core::CScopedLock guard(&lock);
    if (!isUpdateEnabled)
        return;
    const bool wasCapturing = capturing;
    capturing = isCapturePending.load();
    // A gesture's begin is seen before the values it produced, its end after them.
    if (capturing && !wasCapturing)
        beginCapture.Notify();
    const bool isReported = isValueChangePending.exchange(false);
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
    timerProvider->RemoveTimer(timerCommand, true);
    timerCommand = nullptr;
    AddTimer(periodMs);
}

void CConstCaptureParamTimerProxy::OnTimer()
{
    if (!isTimerRefreshEnabled.load())
        return;
    Update();
}

bool CConstCaptureParamTimerProxy::TakeSourceValue()
{
    isValueChangePending.store(false);
    return ReadSourceValue();
}

Core::ICommand* CConstCaptureParamTimerProxy::AddListener(
    Core::IEventProvider& event, void (CConstCaptureParamTimerProxy::*member)())
{
    auto* const listener = new Core::TCommand<CConstCaptureParamTimerProxy>(this, member);
    event.AddListener(listener);
    return listener;
}

void CConstCaptureParamTimerProxy::AddTimer(int periodMs)
{
    timerCommand = new Core::TCommand<CConstCaptureParamTimerProxy>(
        this, &CConstCaptureParamTimerProxy::OnTimer);
    timerProvider->AddTimer(periodMs, timerCommand);
    refreshTimeMs = periodMs;
}

bool CConstCaptureParamTimerProxy::ReadSourceValue()
{
    const double read = source->GetValue();
    const bool isChanged = !IsSameValue(read, value);
    value = read;
    return isChanged;
}

} // namespace Mirren::DataModel::Objects
