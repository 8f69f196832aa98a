// The component and audio processor of a plug-in in the tests: audio buses of fixed arrangements
// that accept any offer, event buses, a latency, and a process call that multiplies each input
// channel into the output channel of the same number, runs a hook of the test and records what
// it received. A gate can hold calls with samples on the processing thread until the test opens
// it. Any thread may call it.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <tuple>
#include <vector>

namespace Mirren::Audio::VST3Host::Testing
{

// One process call as the plug-in saw it.
struct SProcessCall
{
    Steinberg::int32 numSamples = 0;
    Steinberg::int32 processMode = 0;
    // (parameter id, sample offset, value) in queue order.
    std::vector<std::tuple<Steinberg::Vst::ParamID, Steinberg::int32, double>> points;
    std::vector<Steinberg::Vst::Event> events;
    // The bytes of each data event, in event order.
    std::vector<std::vector<uint8_t>> dataBytes;
    Steinberg::Vst::ProcessContext context{};
    bool hasContext = false;
    // Whether every channel pointer of the call was null (a call without audio).
    bool hasNullChannels = false;
};

class CPluginDouble final : public Steinberg::Vst::IComponent,
                            public Steinberg::Vst::IAudioProcessor
{
public:
    CPluginDouble(std::vector<Steinberg::Vst::SpeakerArrangement> inputs,
                  std::vector<Steinberg::Vst::SpeakerArrangement> outputs,
                  Steinberg::int32 eventInputs = 1, Steinberg::int32 eventOutputs = 1);

    std::atomic<Steinberg::uint32> latency{0};
    std::atomic<float> gain{1.0f};
    // Input buses from this one on are not active by default.
    Steinberg::int32 defaultActiveInputs = 16;
    // Calls are recorded unless this is cleared (a test of allocations records nothing).
    std::atomic<bool> isRecording{true};
    // Runs inside process after the audio, on the processing thread.
    std::function<void(Steinberg::Vst::ProcessData&)> onProcess;

    [[nodiscard]] std::vector<SProcessCall> TakeCalls();
    // Waits (with a generous deadline) until a recorded call satisfies predicate; false when
    // the deadline passes first. Calls are kept.
    [[nodiscard]] bool WaitForCall(const std::function<bool(const SProcessCall&)>& predicate);
    // The arrangements of every setBusArrangements call, inputs then outputs.
    [[nodiscard]] std::vector<std::vector<Steinberg::Vst::SpeakerArrangement>> TakeOffers();
    [[nodiscard]] int GetReferenceCount() const { return referenceCount.load(); }
    // Whether two process calls ever ran at the same time.
    [[nodiscard]] bool HasOverlapped() const { return hasOverlapped.load(); }

    // Calls with samples wait at the gate from now until OpenGate; WaitAtGate returns once one
    // waits there.
    void CloseGate();
    [[nodiscard]] bool WaitAtGate();
    void OpenGate();

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++referenceCount; }
    Steinberg::uint32 PLUGIN_API release() override { return --referenceCount; }
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown*) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID) override;
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode) override;
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                            Steinberg::Vst::BusDirection direction) override;
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type,
                                             Steinberg::Vst::BusDirection direction,
                                             Steinberg::int32 index,
                                             Steinberg::Vst::BusInfo& info) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&,
                                                 Steinberg::Vst::RoutingInfo&) override;
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType,
                                              Steinberg::Vst::BusDirection, Steinberg::int32,
                                              Steinberg::TBool) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override;

    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 inputsCount,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 outputsCount) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(
        Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
        Steinberg::Vst::SpeakerArrangement& arrangement) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return latency.load(); }
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return 0; }

    // What setupProcessing received last.
    Steinberg::Vst::ProcessSetup lastSetup{};

private:
    void Record(Steinberg::Vst::ProcessData& data);
    void WaitWhileGateClosed();

    std::vector<Steinberg::Vst::SpeakerArrangement> inputArrangements;
    std::vector<Steinberg::Vst::SpeakerArrangement> outputArrangements;
    Steinberg::int32 eventInputs;
    Steinberg::int32 eventOutputs;
    std::atomic<int> referenceCount{1};
    std::atomic<int> callsRunning{0};
    std::atomic<bool> hasOverlapped{false};

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SProcessCall> calls;
    std::vector<std::vector<Steinberg::Vst::SpeakerArrangement>> offers;
    bool isGateClosed = false;
    bool isWaitingAtGate = false;
};

} // namespace Mirren::Audio::VST3Host::Testing
