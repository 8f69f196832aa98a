// The plug-in of the tests: buses, a gain from input to output, records of every call.
#include "tests/Mirren/Audio/PluginHost/VST3Host/PluginDouble.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <bit>
#include <chrono>
#include <utility>

namespace Mirren::Audio::VST3Host::Testing
{

namespace
{

using Steinberg::int32;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

// Stands in for a plug-in's component and processor, and lets a test thread watch and pace the
// processing thread. A process call passes the gate, multiplies input into output, runs the test's
// hook and then appends a copy of what it received to a list. One mutex guards the recorded calls,
// the offers and the gate flags, and one condition variable announces changes to them. Waits by
// the test end after this deadline with false, so a missing call fails a test instead of hanging
// it.
constexpr auto kWaitDeadline = std::chrono::seconds(20);

// Every channel of the buses is null, or there are none.
bool HasOnlyNullChannels(const Steinberg::Vst::AudioBusBuffers* buses, int32 count)
{
    // A bus whose channel array itself is null counts as having null channels, and a count of 0
    // gives true without reading buses.
    for (int32 bus = 0; bus < count; ++bus)
    {
        for (int32 channel = 0; channel < buses[bus].numChannels; ++channel)
        {
            if (buses[bus].channelBuffers32 != nullptr &&
                buses[bus].channelBuffers32[channel] != nullptr)
                return false;
        }
    }
    return true;
}

} // namespace

CPluginDouble::CPluginDouble(std::vector<Steinberg::Vst::SpeakerArrangement> inputs,
                             std::vector<Steinberg::Vst::SpeakerArrangement> outputs,
                             int32 newEventInputs, int32 newEventOutputs)
    : inputArrangements(std::move(inputs)), outputArrangements(std::move(outputs)),
      eventInputs(newEventInputs), eventOutputs(newEventOutputs)
{
}

std::vector<SProcessCall> CPluginDouble::TakeCalls()
{
    const std::lock_guard guard(mutex);
    // The exchange leaves an empty list behind, so a second take returns only calls recorded after
    // the first.
    return std::exchange(calls, {});
}

bool CPluginDouble::WaitForCall(const std::function<bool(const SProcessCall&)>& predicate)
{
    std::unique_lock lock(mutex);
    // The predicate is tested before the first sleep, so a call recorded earlier satisfies the
    // wait at once. It runs with the mutex held and must therefore not call TakeCalls or another
    // method that locks it.
    return changed.wait_for(lock, kWaitDeadline, [&] {
        for (const SProcessCall& call : calls)
        {
            if (predicate(call))
                return true;
        }
        return false;
    });
}

std::vector<std::vector<Steinberg::Vst::SpeakerArrangement>> CPluginDouble::TakeOffers()
{
    const std::lock_guard guard(mutex);
    return std::exchange(offers, {});
}

void CPluginDouble::CloseGate()
{
    const std::lock_guard guard(mutex);
    isGateClosed = true;
}

bool CPluginDouble::WaitAtGate()
{
    std::unique_lock lock(mutex);
    // Waiting on the flag and not on the notification alone means that a thread which reached the
    // gate before this call is still seen.
    return changed.wait_for(lock, kWaitDeadline, [&] { return isWaitingAtGate; });
}

void CPluginDouble::OpenGate()
{
    const std::lock_guard guard(mutex);
    isGateClosed = false;
    changed.notify_all();
}

// The processing thread's half of the gate. It reports its arrival, which ends WaitAtGate, and
// then sleeps until OpenGate clears the flag; the wait releases the mutex, without which OpenGate
// could not get in.
void CPluginDouble::WaitWhileGateClosed()
{
    std::unique_lock lock(mutex);
    if (!isGateClosed)
        return;
    isWaitingAtGate = true;
    // WaitForCall sleeps on the same condition variable, so waking a single thread could wake the
    // wrong one.
    changed.notify_all();
    changed.wait(lock, [&] { return !isGateClosed; });
    isWaitingAtGate = false;
}

tresult CPluginDouble::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IAudioProcessor::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::Vst::IAudioProcessor*>(this);
        return kResultOk;
    }
    // FUnknown is answered with the IComponent pointer whichever interface was asked, as the
    // interface rules want one stable identity for an object.
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponent::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::Vst::IComponent*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

tresult CPluginDouble::initialize(Steinberg::FUnknown*)
{
    return kResultOk;
}

tresult CPluginDouble::terminate()
{
    return kResultOk;
}

tresult CPluginDouble::getControllerClassId(Steinberg::TUID)
{
    return kResultFalse;
}

tresult CPluginDouble::setIoMode(Steinberg::Vst::IoMode)
{
    return kResultOk;
}

int32 CPluginDouble::getBusCount(Steinberg::Vst::MediaType type,
                                 Steinberg::Vst::BusDirection direction)
{
    if (type == Steinberg::Vst::kEvent)
        return direction == Steinberg::Vst::kInput ? eventInputs : eventOutputs;
    return static_cast<int32>(direction == Steinberg::Vst::kInput ? inputArrangements.size()
                                                                  : outputArrangements.size());
}

tresult CPluginDouble::getBusInfo(Steinberg::Vst::MediaType type,
                                  Steinberg::Vst::BusDirection direction, int32 index,
                                  Steinberg::Vst::BusInfo& info)
{
    info = Steinberg::Vst::BusInfo{};
    info.mediaType = type;
    info.direction = direction;
    info.flags = Steinberg::Vst::BusInfo::kDefaultActive;
    if (type == Steinberg::Vst::kEvent)
    {
        info.channelCount = 16;
        // The description is filled in even for an index out of range; only the result tells the
        // caller whether to use it.
        return index >= 0 && index < getBusCount(type, direction) ? kResultOk : kResultFalse;
    }
    // With the default of 16, input buses 0 to 15 are active by default and bus 16 is the first
    // that is not.
    if (direction == Steinberg::Vst::kInput && index >= defaultActiveInputs)
        info.flags = 0;
    Steinberg::Vst::SpeakerArrangement arrangement = 0;
    if (getBusArrangement(direction, index, arrangement) != kResultOk)
        return kResultFalse;
    // An arrangement has one bit for each speaker, so the number of set bits is the channel count:
    // stereo has two bits set and gives 2.
    info.channelCount = std::popcount(arrangement);
    return kResultOk;
}

tresult CPluginDouble::getRoutingInfo(Steinberg::Vst::RoutingInfo&, Steinberg::Vst::RoutingInfo&)
{
    return kResultFalse;
}

tresult CPluginDouble::activateBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, int32,
                                   Steinberg::TBool)
{
    return kResultOk;
}

tresult CPluginDouble::setActive(Steinberg::TBool)
{
    return kResultOk;
}

tresult CPluginDouble::setState(Steinberg::IBStream*)
{
    return kResultOk;
}

tresult CPluginDouble::getState(Steinberg::IBStream*)
{
    return kResultOk;
}

tresult CPluginDouble::setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                          int32 inputsCount,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          int32 outputsCount)
{
    // Only the bus counts are checked. A refused offer is not recorded and leaves the current
    // arrangements alone.
    if (inputsCount != static_cast<int32>(inputArrangements.size()) ||
        outputsCount != static_cast<int32>(outputArrangements.size()))
        return kResultFalse;
    const std::lock_guard guard(mutex);
    // The two sides are joined into one list: one stereo input and one mono output are recorded as
    // {stereo, mono}.
    std::vector<Steinberg::Vst::SpeakerArrangement> offer(inputs, inputs + inputsCount);
    offer.insert(offer.end(), outputs, outputs + outputsCount);
    offers.push_back(offer);
    inputArrangements.assign(inputs, inputs + inputsCount);
    outputArrangements.assign(outputs, outputs + outputsCount);
    return kResultOk;
}

tresult CPluginDouble::getBusArrangement(Steinberg::Vst::BusDirection direction, int32 index,
                                         Steinberg::Vst::SpeakerArrangement& arrangement)
{
    const auto& side = direction == Steinberg::Vst::kInput ? inputArrangements : outputArrangements;
    if (index < 0 || index >= static_cast<int32>(side.size()))
        return kResultFalse;
    arrangement = side[static_cast<size_t>(index)];
    return kResultOk;
}

tresult CPluginDouble::canProcessSampleSize(int32 size)
{
    return size == Steinberg::Vst::kSample32 ? kResultOk : kResultFalse;
}

tresult CPluginDouble::setupProcessing(Steinberg::Vst::ProcessSetup& setup)
{
    lastSetup = setup;
    return kResultOk;
}

tresult CPluginDouble::setProcessing(Steinberg::TBool)
{
    return kResultOk;
}

tresult CPluginDouble::process(Steinberg::Vst::ProcessData& data)
{
    // fetch_add returns the count before the addition: the first thread gets 0, and a second one
    // entering meanwhile gets 1 and sets the flag. A call held at the gate already counts as
    // running.
    if (callsRunning.fetch_add(1) != 0)
        hasOverlapped = true;
    // Calls without samples skip the gate, so parameter flushes go through while it is closed.
    if (data.numSamples > 0)
        WaitWhileGateClosed();
    // The gain is read once, so a change from another thread takes effect at the next block and
    // not within this one.
    const float factor = gain.load();
    const int32 buses = std::min(data.numInputs, data.numOutputs);
    for (int32 bus = 0; bus < buses && data.numSamples > 0; ++bus)
    {
        const Steinberg::Vst::AudioBusBuffers& input = data.inputs[bus];
        Steinberg::Vst::AudioBusBuffers& output = data.outputs[bus];
        // Only channels present on both sides are written: a mono input into a stereo output fills
        // channel 0 and leaves channel 1 as the host passed it.
        for (int32 channel = 0; channel < std::min(input.numChannels, output.numChannels);
             ++channel)
        {
            const float* source = input.channelBuffers32[channel];
            float* target = output.channelBuffers32[channel];
            for (int32 sample = 0; sample < data.numSamples; ++sample)
                target[sample] = source[sample] * factor;
        }
    }
    // The hook runs before the recording, so changes it makes to data show up in the record.
    if (onProcess)
        onProcess(data);
    if (isRecording.load())
        Record(data);
    --callsRunning;
    return kResultOk;
}

void CPluginDouble::Record(Steinberg::Vst::ProcessData& data)
{
    // The copy is built without the lock, which is taken only to append it; a waiting test is not
    // held up by the reading of queues and events.
    SProcessCall call;
    call.numSamples = data.numSamples;
    call.processMode = data.processMode;
    if (data.inputParameterChanges != nullptr)
    {
        for (int32 index = 0; index < data.inputParameterChanges->getParameterCount(); ++index)
        {
            Steinberg::Vst::IParamValueQueue* queue =
                data.inputParameterChanges->getParameterData(index);
            for (int32 point = 0; point < queue->getPointCount(); ++point)
            {
                int32 offset = 0;
                double value = 0.0;
                queue->getPoint(point, offset, value);
                call.points.emplace_back(queue->getParameterId(), offset, value);
            }
        }
    }
    if (data.inputEvents != nullptr)
    {
        for (int32 index = 0; index < data.inputEvents->getEventCount(); ++index)
        {
            Steinberg::Vst::Event event{};
            data.inputEvents->getEvent(index, event);
            call.events.push_back(event);
            // An event holds just a pointer to its data, which belongs to the host and need not
            // outlive the call, so the bytes are copied. The pointer in the stored event must not
            // be followed later.
            if (event.type == Steinberg::Vst::Event::kDataEvent && event.data.bytes != nullptr)
                call.dataBytes.emplace_back(event.data.bytes, event.data.bytes + event.data.size);
        }
    }
    call.hasContext = data.processContext != nullptr;
    if (call.hasContext)
        call.context = *data.processContext;
    // Both sides must be without channels; a single non-null input or output pointer makes this
    // false.
    call.hasNullChannels = HasOnlyNullChannels(data.inputs, data.numInputs) &&
                           HasOnlyNullChannels(data.outputs, data.numOutputs);
    const std::lock_guard guard(mutex);
    calls.push_back(std::move(call));
    changed.notify_all();
}

} // namespace Mirren::Audio::VST3Host::Testing
