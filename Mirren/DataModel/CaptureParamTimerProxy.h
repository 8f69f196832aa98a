// The writable parameter timer proxy: edits made on the GUI thread go straight to the
// thread-safe parameter, and the proxy then shows the value the parameter kept.
#pragma once

#include "Mirren/DataModel/ConstCaptureParamTimerProxy.h"

namespace Mirren::DataModel::Objects
{

// Writes and gestures run on the GUI thread directly on the source, which must accept them from
// that thread (CMTCaptureParam does). A write fires value-changed when the value the source kept
// differs from the mirror or a change report was pending; the source's report of the write
// itself is taken over by the write.
//
// Threads, lock and ownership as for CConstCaptureParamTimerProxy; a write and its read-back run
// inside sourceLock, when given, so that no change of another thread slips in between.
class CCaptureParamTimerProxy
    : public CConstCaptureParamTimerProxy,
      public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<double, IConstParamInfo>,
                                               TICaptureObject<double, IConstParamInfo>>
{
public:
    using WritableSource = TICaptureObject<double, IConstParamInfo>;

    // Neither writableSource nor timerProvider may be null; sourceLock may.
    CCaptureParamTimerProxy(WritableSource* writableSource, System::ITimerProvider* timerProvider,
                            Core::ILock* sourceLock = nullptr);
    CCaptureParamTimerProxy(const CCaptureParamTimerProxy&) = delete;
    CCaptureParamTimerProxy& operator=(const CCaptureParamTimerProxy&) = delete;
    ~CCaptureParamTimerProxy() override;

    // The mirror then holds the value the source kept (limited to its range), not newValue.
    void SetValue(double newValue) override;
    // The source reads the text; the proxy then runs a tick at once, so a paused proxy shows
    // the new value only after it resumes.
    void SetValueFromText(const char* text) override;

    // The source reports the same gesture through its own event, which the next Update then
    // finds already taken over.
    void BeginCapture() override;
    void EndCapture() override;

private:
    WritableSource* const writableSource;
};

} // namespace Mirren::DataModel::Objects
