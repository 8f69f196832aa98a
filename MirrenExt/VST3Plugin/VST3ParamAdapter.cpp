// The host's 0..1 meets the plug-in's value on the parameter's position scale, bent by the MIDI
// controller setting's curve, so that host automation and MIDI control move a parameter alike.
#include "MirrenExt/VST3Plugin/VST3ParamAdapter.h"

#include "Mirren/Audio/Plugin/MIDIControllerConversions.h"
#include "Mirren/Audio/Plugin/ThreadUpdateNotifier.h"
#include "Mirren/DataModel/ParamValueText.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <limits>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Mirren::DataModel::Objects::IConstParamInfo;
} // namespace

CVST3ParamAdapter::CVST3ParamAdapter(int32_t id, const IConstParamInfo& description,
                                     const Mirren::Audio::Plugin::IMIDICCSetting& setting,
                                     bool isOutput, std::atomic<uint64_t>* revision,
                                     std::atomic<bool>* anyOwed)
    : id(id), info(description), setting(setting), plainValue(description.GetDefault()),
      normalizedValue(0.0), isOutput(isOutput), revision(revision), anyOwed(anyOwed)
{
    normalizedValue.store(ToNormalized(description.GetDefault()));
    for (std::atomic<double>& value : reported)
        value.store(std::numeric_limits<double>::quiet_NaN());
}

CVST3ParamAdapter::~CVST3ParamAdapter() = default;

void CVST3ParamAdapter::SetHandlers(Steinberg::Vst::IComponentHandler* handler,
                                    Mirren::Audio::Plugin::IThreadUpdateNotifier* updateNotifier)
    noexcept
{
    componentHandler.store(handler);
    notifier.store(updateNotifier);
}

double CVST3ParamAdapter::ToPlain(double normalized) const noexcept
{
    return Mirren::Audio::Plugin::NormalizedToParamValue(info, setting, normalized);
}

double CVST3ParamAdapter::ToNormalized(double plain) const noexcept
{
    return Mirren::Audio::Plugin::ParamValueToNormalized(info, setting, plain);
}

bool CVST3ParamAdapter::SetNormalizedFromHost(double normalized) noexcept
{
    // The host holds what it sets.
    hostCopyOwed.store(false);
    if (normalized == ToNormalized(plainValue.load()) && normalized == normalizedValue.load())
        return false;
    normalizedValue.store(normalized);
    const double plain =
        normalized == GetDefaultNormalized() ? info.GetDefault() : ToPlain(normalized);
    if (plain == plainValue.load())
        return false;
    plainValue.store(plain);
    RaiseRevision();
    RaiseEvent(valueChanged, kValueChangedOwed);
    return true;
}

void CVST3ParamAdapter::SetPlainFromPlugin(double plain) noexcept
{
    const double previous = plainValue.exchange(plain);
    normalizedValue.store(ToNormalized(plain));
    if (plain != previous)
    {
        RaiseRevision();
        OweHostCopy();
        RaiseEvent(valueChanged, kValueChangedOwed);
    }
}

void CVST3ParamAdapter::OweHostCopy() noexcept
{
    // The adapter's flag first: a collection that sees its own flag raised finds this one.
    hostCopyOwed.store(true);
    if (anyOwed != nullptr)
        anyOwed->store(true);
}

void CVST3ParamAdapter::NoteReported(double normalized) noexcept
{
    const int slot = reportedNext.load(std::memory_order_relaxed);
    reported[static_cast<size_t>(slot)].store(normalized, std::memory_order_relaxed);
    reportedNext.store((slot + 1) % kReportedKept, std::memory_order_relaxed);
}

bool CVST3ParamAdapter::IsReportedValue(double normalized) const noexcept
{
    for (const std::atomic<double>& value : reported)
    {
        // A host that keeps its copy in single precision gives it back rounded to that.
        const double sent = value.load(std::memory_order_relaxed);
        if (sent == normalized || static_cast<double>(static_cast<float>(sent)) == normalized)
            return true;
    }
    return false;
}

void CVST3ParamAdapter::RaiseRevision() noexcept
{
    // After the value's store: a reader who sees the new count reads the new value.
    if (revision != nullptr)
        revision->fetch_add(1, std::memory_order_release);
}

bool CVST3ParamAdapter::IsOnMainThread() const noexcept
{
    const Mirren::Audio::Plugin::IThreadUpdateNotifier* current = notifier.load();
    return current == nullptr || current->IsMainThread();
}

bool CVST3ParamAdapter::IsReplacingValues() const noexcept
{
    const Mirren::Audio::Plugin::IThreadUpdateNotifier* current = notifier.load();
    return current != nullptr && current->IsReplacingValues();
}

void CVST3ParamAdapter::OweHost(std::atomic<int32_t>& flags, int32_t bit) noexcept
{
    flags.fetch_or(bit);
    if (Mirren::Audio::Plugin::IThreadUpdateNotifier* current = notifier.load())
        current->SetUpdatePending();
}

void CVST3ParamAdapter::RaiseEvent(Mirren::System::CMTEventProvider& event, int32_t owedBit)
    noexcept
{
    if (IsOnMainThread())
    {
        event.Notify();
        return;
    }
    eventsOwed.fetch_or(owedBit);
    if (Mirren::Audio::Plugin::IThreadUpdateNotifier* current = notifier.load())
        current->SetUpdatePending();
}

void CVST3ParamAdapter::FireIfOwed(Mirren::System::CMTEventProvider& event, int32_t owedBit)
{
    if ((eventsOwed.fetch_and(~owedBit) & owedBit) != 0)
        event.Notify();
}

void CVST3ParamAdapter::SetValue(double value)
{
    const double previous = plainValue.exchange(value);
    normalizedValue.store(ToNormalized(value));
    if (value == previous)
        return;
    RaiseRevision();
    OweHostCopy();
    Steinberg::Vst::IComponentHandler* handler = componentHandler.load();
    // A state, preset or program sets many values: the host reads them all once it is done,
    // and records none of them as the user's edit.
    if (handler != nullptr && !isOutput && IsReplacingValues())
        OweHost(valuePending, kRereadOwed);
    else if (handler != nullptr && IsOnMainThread())
        SendEdit(*handler);
    else if (handler != nullptr)
        OweHost(valuePending, kEditOwed);
    RaiseEvent(valueChanged, kValueChangedOwed);
}

void CVST3ParamAdapter::SendEdit(Steinberg::Vst::IComponentHandler& handler)
{
    valuePending.fetch_and(~kEditOwed);
    // Before the value is read: a change made meanwhile is owed again.
    hostCopyOwed.store(false);
    const auto paramId = static_cast<Steinberg::Vst::ParamID>(id);
    // A gesture of the plug-in's reaches the host with its first value: one that changes
    // nothing (a click, a box opened and left) leaves the host no begin and end of its own.
    if (editBegun != 0 || capturing.load() == 1)
    {
        if (editBegun == 0)
        {
            editBegun = 1;
            handler.beginEdit(paramId);
        }
        handler.performEdit(paramId, normalizedValue.load());
        return;
    }
    if (!isOutput)
        handler.beginEdit(paramId);
    handler.performEdit(paramId, normalizedValue.load());
    if (!isOutput)
        handler.endEdit(paramId);
}

void CVST3ParamAdapter::BeginCapture()
{
    if (capturing.exchange(1) == 1)
        return;
    // The host hears of the gesture with its first value (SendEdit, RefreshHost). A state
    // reader holds every value while it replaces them: that is no gesture of the user's, and
    // the host hears of the values once, afterwards.
    if (componentHandler.load() != nullptr && !IsReplacingValues() && !IsOnMainThread())
        OweHost(gesturePending, 1);
    RaiseEvent(captureBegun, kCaptureBegunOwed);
}

void CVST3ParamAdapter::EndCapture()
{
    if (capturing.exchange(0) != 1)
        return;
    // A gesture the host saw begin before values were replaced ends with RefreshHost.
    Steinberg::Vst::IComponentHandler* handler = componentHandler.load();
    if (handler != nullptr && !IsReplacingValues())
    {
        if (!IsOnMainThread())
            OweHost(gesturePending, 1);
        else if (editBegun != 0)
        {
            editBegun = 0;
            handler->endEdit(static_cast<Steinberg::Vst::ParamID>(id));
        }
    }
    RaiseEvent(captureEnded, kCaptureEndedOwed);
}

void CVST3ParamAdapter::BeginEditIfOwed()
{
    FireIfOwed(captureBegun, kCaptureBegunOwed);
    const bool isGestureOwed = gesturePending.exchange(0) == 1 || capturing.load() == 1;
    // Only a gesture that brought a value: one that changed nothing stays unheard of.
    if (editBegun != 0 || !isGestureOwed || (valuePending.load() & kEditOwed) == 0)
        return;
    editBegun = 1;
    if (Steinberg::Vst::IComponentHandler* handler = componentHandler.load())
        handler->beginEdit(static_cast<Steinberg::Vst::ParamID>(id));
}

bool CVST3ParamAdapter::PerformEditIfOwed()
{
    FireIfOwed(valueChanged, kValueChangedOwed);
    const int32_t owed = valuePending.exchange(0);
    Steinberg::Vst::IComponentHandler* handler = componentHandler.load();
    if (handler == nullptr)
        return false;
    if ((owed & kEditOwed) != 0)
        SendEdit(*handler);
    return (owed & kRereadOwed) != 0;
}

void CVST3ParamAdapter::EndEditIfOwed()
{
    FireIfOwed(captureEnded, kCaptureEndedOwed);
    if (editBegun != 1 || capturing.load() != 0)
        return;
    editBegun = 0;
    if (Steinberg::Vst::IComponentHandler* handler = componentHandler.load())
        handler->endEdit(static_cast<Steinberg::Vst::ParamID>(id));
}

const char* CVST3ParamAdapter::GetValueAsText() const
{
    return Mirren::DataModel::Objects::ValueToTextWithUnit(info, plainValue.load());
}

void CVST3ParamAdapter::SetValueFromText(const char* text)
{
    static_cast<void>(Mirren::DataModel::Objects::SetParamValueFromText(info, text, *this));
}

} // namespace MirrenExt::VST3Plugin
