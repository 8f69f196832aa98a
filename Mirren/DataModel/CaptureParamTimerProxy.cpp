// The writable parameter timer proxy: writes with their read-back, and the gesture bracket.
#include "Mirren/DataModel/CaptureParamTimerProxy.h"

#include "Mirren/DataModel/GenericCaptureObject.h"

namespace Mirren::DataModel::Objects
{

// Sends writes and gestures straight to the source parameter and brings the proxy's own state and
// events into line with the result. The base class holds the mirrored value, the pending flag and
// the capturing state that these methods read and update.
CCaptureParamTimerProxy::CCaptureParamTimerProxy(WritableSource* writableSource,
                                                 System::ITimerProvider* timerProvider,
                                                 Core::ILock* sourceLock)
    : CConstCaptureParamTimerProxy(writableSource, timerProvider, sourceLock),
      writableSource(writableSource)
{
}

CCaptureParamTimerProxy::~CCaptureParamTimerProxy() = default;

void CCaptureParamTimerProxy::SetValue(double newValue)
{
    bool wasPending = false;
    bool isChanged = false;
    {
        const Detail::CCaptureLockGuard guard(GetSourceLock());
        // Read before the write, so that the source's report of this very write is not mistaken
        // for an earlier pending one.
        wasPending = IsValueChangePending();
        writableSource->SetValue(newValue);
        isChanged = TakeSourceValue();
    }
    // Notifies after the lock is released, so listeners do not run inside it.
    if (isChanged || wasPending)
        NotifyValueChanged();
}

void CCaptureParamTimerProxy::SetValueFromText(const char* text)
{
    {
        // The source reads the text with its description's converter; another thread's writes
        // wait meanwhile.
        const Detail::CCaptureLockGuard guard(GetSourceLock());
        writableSource->SetValueFromText(text);
    }
    OnTimer();
}

void CCaptureParamTimerProxy::BeginCapture()
{
    const bool wasCapturing = IsCapturing();
    SetCapturing(true);
    // A repeated begin still reaches the source, but the proxy's listeners hear only the first.
    writableSource->BeginCapture();
    if (!wasCapturing)
        NotifyBeginCapture();
}

void CCaptureParamTimerProxy::EndCapture()
{
    const bool wasCapturing = IsCapturing();
    SetCapturing(false);
    writableSource->EndCapture();
    if (wasCapturing)
        NotifyEndCapture();
}

} // namespace Mirren::DataModel::Objects
