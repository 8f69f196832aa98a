// One plug-in parameter as the VST3 host and the plug-in both see it: the plug-in's plain value
// and the host's normalised value, kept together, with the plug-in side's changes and gestures
// reported to the host only on its main thread.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/MTEventProvider.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Steinberg::Vst
{
class IComponentHandler;
} // namespace Steinberg::Vst

namespace Mirren::Audio::Plugin
{
class IMIDICCSetting;
class IThreadUpdateNotifier;
} // namespace Mirren::Audio::Plugin

namespace MirrenExt::VST3Plugin
{

// Built and owned by a parameter collection (VST3ParamsAdapter.h). The internals call the value
// and gesture operations from any thread (audio thread for MIDI control, GUI, workers); host
// calls happen only where the notifier says the caller is on the main thread, everything else is
// owed and delivered by the collection's RefreshHost. The values are doubles written whole.
//
// A change of the plug-in side that the host did not make reaches it as an edit it records
// (beginEdit, performEdit, endEdit, or only performEdit inside a gesture), except while the
// plug-in replaces its values as a whole (a state, a preset, a program): then the host is only
// owed one request to read every value again (RefreshHost's answer). A gesture (BeginCapture to
// EndCapture) reaches the host with its first value, as one beginEdit and one endEdit around
// its values; a gesture that changes nothing reaches it not at all. Output parameters are never
// recorded: their changes outside a gesture reach the host as a bare performEdit.
//
// The three events follow the host calls: raised on the main thread (or without notifier) they
// fire at once; raised elsewhere they are only marked owed and fire from RefreshHost on the main
// thread, begun before changed before ended. The event providers lock their listener lists, and
// the listeners may do anything, so neither may run on the audio thread; the internals read the
// plain values themselves each block and need no event to take a change.
//
// Beside the edits, every change of the plug-in side is owed to the host's own copy of the value
// until the host has it (a block's output changes, an edit, a reading of every value, or a value
// the host sets itself): a host whose main thread the plug-in does not reach (no editor open, no
// run loop) learns it from the blocks it processes.
class CVST3ParamAdapter final
    : public virtual Mirren::DataModel::TICaptureObject<double,
                                                        Mirren::DataModel::Objects::IConstParamInfo>
{
public:
    using IConstParamInfo = Mirren::DataModel::Objects::IConstParamInfo;

    // Not RT. Borrows the description, metadata included: it is the instance's own, which the
    // plug-in side reads and writes too, and it must outlive the adapter, as must the setting
    // (whose curve, minimum and maximum define the host's range). Both values start at the
    // description's default. isOutput: one of the plug-in's read-only outputs. revision
    // (borrowed, may be null) is raised after every change of the plain value, whatever thread
    // makes it, so that a reader who saw it unmoved knows that no value changed.
    // anyOwed (borrowed, may be null) is raised after the value became owed to the host's copy.
    CVST3ParamAdapter(int32_t id, const IConstParamInfo& description,
                      const Mirren::Audio::Plugin::IMIDICCSetting& setting,
                      bool isOutput = false, std::atomic<uint64_t>* revision = nullptr,
                      std::atomic<bool>* anyOwed = nullptr);
    CVST3ParamAdapter(const CVST3ParamAdapter&) = delete;
    CVST3ParamAdapter& operator=(const CVST3ParamAdapter&) = delete;
    ~CVST3ParamAdapter() override;

    [[nodiscard]] int32_t GetId() const noexcept { return id; }
    // Both borrowed; null detaches (host notifications are then dropped, or, without notifier,
    // made on the calling thread).
    void SetHandlers(Steinberg::Vst::IComponentHandler* handler,
                     Mirren::Audio::Plugin::IThreadUpdateNotifier* notifier) noexcept;

    // RT: the host's scale (0..1) through the setting's range and curve to the plug-in's scale,
    // and back, as MIDI control converts controller values. ToNormalized holds the position to the setting's range; when its minimum and
    // maximum map to the same position the difference is not scaled.
    [[nodiscard]] double ToPlain(double normalized) const noexcept;
    [[nodiscard]] double ToNormalized(double plain) const noexcept;
    // The description's default on the host's scale: what the host resets the parameter to.
    [[nodiscard]] double GetDefaultNormalized() const noexcept
    {
        return ToNormalized(info.GetDefault());
    }
    // RT off the main thread. A host change (automation, setParamNormalized): the value-changed
    // event is raised when the plain value changed; the host is not told of its own change.
    // The declared default gives the description's default exactly, whatever the curve's
    // rounding, so that a reset sounds as a new instance. Whether the plain value changed.
    bool SetNormalizedFromHost(double normalized) noexcept;
    // RT. The host set the value and changed it, while no gesture of the plug-in side holds the
    // parameter (whose values the host hands back late): a change the plug-in's user did not
    // make (SetNormalizedFromHost's result otherwise).
    [[nodiscard]] bool IsHostsOwnChange(bool isChanged) const noexcept
    {
        return isChanged && !IsCaptured();
    }
    // RT off the main thread. An output value after a block: the event is raised when it
    // changed; the host is not told.
    void SetPlainFromPlugin(double plain) noexcept;
    [[nodiscard]] double GetNormalized() const noexcept { return normalizedValue.load(); }
    [[nodiscard]] bool IsOutput() const noexcept { return isOutput; }
    // RT: whether the host's copy lacks the current value; taking clears it. A caller that could
    // not hand the value on owes it again (OweHostCopy).
    [[nodiscard]] bool TakeHostCopyOwed() noexcept { return hostCopyOwed.exchange(false); }
    void OweHostCopy() noexcept;
    // The host read every value again.
    void ForgetHostCopyOwed() noexcept { hostCopyOwed.store(false); }
    // RT: the normalised value a block's output changes handed the host. A host passes them on
    // to the edit controller later, on its main thread, where IsReportedValue tells such a late
    // copy of the plug-in's own value, also rounded to single precision, from a value the host
    // sets.
    void NoteReported(double normalized) noexcept;
    [[nodiscard]] bool IsReportedValue(double normalized) const noexcept;
    // Delivers the owed gestures, value and events; see CVST3ParamsAdapter::RefreshHost. Main
    // thread. PerformEditIfOwed answers whether the host is owed a reading of every value.
    void BeginEditIfOwed();
    [[nodiscard]] bool PerformEditIfOwed();
    void EndEditIfOwed();

    // TIConstValue, TIValue: the plug-in side's value; SetValue reports the change to the host.
    [[nodiscard]] double GetValue() const override { return plainValue.load(); }
    void SetValue(double value) override;
    [[nodiscard]] Mirren::Core::IEventProvider& GetValueChangedEvent() override
    {
        return valueChanged;
    }
    // IConstCapture, ICapture: a second BeginCapture, or an EndCapture without capture, does
    // nothing.
    [[nodiscard]] Mirren::Core::IEventProvider& GetBeginCaptureEvent() override
    {
        return captureBegun;
    }
    [[nodiscard]] Mirren::Core::IEventProvider& GetEndCaptureEvent() override
    {
        return captureEnded;
    }
    [[nodiscard]] bool IsCaptured() const override { return capturing.load() == 1; }
    void BeginCapture() override;
    void EndCapture() override;
    // TIConstCaptureObject, TICaptureObject
    [[nodiscard]] const IConstParamInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstParamInfo& GetConstInfo() const override { return info; }
    [[nodiscard]] const char* GetValueAsText() const override;
    void SetValueFromText(const char* text) override;

private:
    // Bits of valuePending: an edit the host records, or a value it only has to read again.
    static constexpr int32_t kEditOwed = 1;
    static constexpr int32_t kRereadOwed = 2;
    // Bits of eventsOwed.
    static constexpr int32_t kCaptureBegunOwed = 1;
    static constexpr int32_t kValueChangedOwed = 2;
    static constexpr int32_t kCaptureEndedOwed = 4;

    [[nodiscard]] bool IsOnMainThread() const noexcept;
    [[nodiscard]] bool IsReplacingValues() const noexcept;
    void OweHost(std::atomic<int32_t>& flags, int32_t bit) noexcept;
    // Main thread: the current value as an edit: inside the gesture in progress (begun with
    // it when the host has not seen it begin yet), else wrapped in a gesture of its own unless
    // the parameter is an output.
    void SendEdit(Steinberg::Vst::IComponentHandler& handler);
    // RT: raises the owner's revision after a change of the plain value.
    void RaiseRevision() noexcept;
    // RT off the main thread: there it only marks the event owed.
    void RaiseEvent(Mirren::System::CMTEventProvider& event, int32_t owedBit) noexcept;
    void FireIfOwed(Mirren::System::CMTEventProvider& event, int32_t owedBit);

    const int32_t id;
    std::atomic<Steinberg::Vst::IComponentHandler*> componentHandler{nullptr};
    std::atomic<int32_t> valuePending{0};
    std::atomic<int32_t> gesturePending{0};
    std::atomic<Mirren::Audio::Plugin::IThreadUpdateNotifier*> notifier{nullptr};
    const IConstParamInfo& info;
    const Mirren::Audio::Plugin::IMIDICCSetting& setting;
    Mirren::System::CMTEventProvider valueChanged;
    Mirren::System::CMTEventProvider captureBegun;
    Mirren::System::CMTEventProvider captureEnded;
    std::atomic<int32_t> capturing{0};
    std::atomic<int32_t> eventsOwed{0};
    std::atomic<double> plainValue;
    std::atomic<double> normalizedValue;
    const bool isOutput;
    std::atomic<uint64_t>* const revision;
    std::atomic<bool>* const anyOwed;
    std::atomic<bool> hostCopyOwed{false};
    // The last values reported, newest at reportedNext - 1 (audio thread writes, main thread
    // reads); NaN where none was.
    static constexpr int kReportedKept = 4;
    std::array<std::atomic<double>, kReportedKept> reported;
    std::atomic<int> reportedNext{0};
    // Main thread only: the host saw the gesture begin and not end yet.
    int32_t editBegun = 0;
};

} // namespace MirrenExt::VST3Plugin
