// The plug-in instance as a VST3 host sees it: the plug-in internals around the core filter and
// the processor component (buses, set-up, the state chunk, the process call), with host
// notifications and the presets MIDI selects moved to the host's main thread by a 20 ms timer.
#pragma once

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/Plugin/AudioPluginInternals.h"
#include "Mirren/Audio/Plugin/ThreadUpdateNotifier.h"
#include "Mirren/Core/Command.h"
#include "MirrenExt/VST3Plugin/VST3BusLayout.h"
#include "Mirren/Audio/VST3Boundary/VST3MIDITarget.h"
#include "MirrenExt/VST3Plugin/VST3MainThreadInvoker.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Steinberg::Vst
{
class IComponentHandler;
class IParameterChanges;
class IEventList;
} // namespace Steinberg::Vst

namespace MirrenExt::VST3Plugin
{

class CVST3Controller;

// Raises a flag for its own lifetime: a span of the main thread in which the plug-in replaces
// its values as a whole.
class CScopedValuesReplacement
{
public:
    explicit CScopedValuesReplacement(std::atomic<bool>& flag);
    CScopedValuesReplacement(const CScopedValuesReplacement&) = delete;
    CScopedValuesReplacement& operator=(const CScopedValuesReplacement&) = delete;
    ~CScopedValuesReplacement();

private:
    std::atomic<bool>& flag;
};

// Created by the factory with one reference; deleted by the last release. The host calls the
// component and set-up operations on its main thread (the thread of initialize) and process on
// its audio thread. Every VST3 operation catches everything and answers with an error code.
class CVST3Plug : public Steinberg::Vst::IComponent,
                  public Steinberg::Vst::IAudioProcessor,
                  public Steinberg::Vst::IProcessContextRequirements,
                  public Steinberg::Vst::ChannelContext::IInfoListener,
                  public virtual Mirren::Audio::Plugin::IThreadUpdateNotifier,
                  public Mirren::Audio::Plugin::CAudioPluginInternals
{
public:
    // Events reserved for one block; more are dropped rather than allocated on the audio thread.
    static constexpr int kBlockEventsCount = 2048;
    static constexpr int kTimerPeriodMs = 20;
    // The set-up count the internals keep at 2.
    static constexpr int32_t kChangeListSize = 2;

    // Not RT. Takes over params.core; throws what the internals throw (allocation failure).
    explicit CVST3Plug(const Mirren::Audio::Plugin::CAudioPluginInternalsParams& params);
    CVST3Plug(const CVST3Plug&) = delete;
    CVST3Plug& operator=(const CVST3Plug&) = delete;
    ~CVST3Plug() override;

    // FUnknown (one object: every interface shares the count).
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                            Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type,
                                             Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index,
                                             Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                                 Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type,
                                              Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index,
                                              Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir,
                                                    Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arr)
        override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize)
        override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    // RT: always kResultOk.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IProcessContextRequirements
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

    // ChannelContext::IInfoListener
    Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list)
        override;

    // IThreadUpdateNotifier. Values are replaced as a whole while the internals read a state or
    // preset (not an undo or redo step), and while a host's state or the first set-up's initial
    // values are applied.
    [[nodiscard]] bool IsMainThread() const override;
    void SetUpdatePending() override;
    [[nodiscard]] bool IsReplacingValues() const override;

    // The internals' state reader, whoever reads (the host's state, a preset the editor loads,
    // an undo or redo step, a pasted preset): read on the main thread outside a replacement of
    // the processor's own, the host is asked to read every value again before it returns, the
    // controller already answering the values read; elsewhere the 20 ms tick tells it. An undo
    // or redo step instead tells the host of each value it changed as an edit (begin, perform,
    // end), and of no other.
    [[nodiscard]] bool DeSerialize(Mirren::Serialization::IReadDataStream& stream) override;

    // The host's component handler, through which latency changes reach the host: what the
    // host gives the edit controller (setComponentHandler), for a host that calls the
    // component only. Main thread; null for none.
    void SetComponentHandler(Steinberg::Vst::IComponentHandler* handler);
    // The main-thread queue: a test or a host without run loop serves it through RunPending.
    [[nodiscard]] CVST3MainThreadInvoker& GetMainThreadInvoker() noexcept { return invoker; }
    // The 20 ms tick; public so that a test drives it as its own clock. It posts to the main
    // thread what the host must hear of (latency, values, parameter titles) and, when the options leave host
    // requests to the main thread, the program changes and preset steps that MIDI asked for.
    void OnTimer();
    // The edit controller, which holds the parameters as the host sees them.
    [[nodiscard]] CVST3Controller& GetController() noexcept { return *controller; }
    [[nodiscard]] const Mirren::Audio::DSP::CFilterInitConfig& GetSetup() const noexcept
    {
        return setup;
    }

protected:
    // The entries of the state chunk: the internals' host state writer and reader (SaveState,
    // LoadState). False when the state could not be written or read.
    [[nodiscard]] virtual bool WriteState(Mirren::Serialization::IWriteDataStream& stream);
    [[nodiscard]] virtual bool ReadState(Mirren::Serialization::IReadDataStream& stream);

private:
    Steinberg::tresult GetStateChunk(Steinberg::IBStream* stream);
    Steinberg::tresult SetStateChunk(Steinberg::IBStream* stream);
    // The layout that best fits the host's arrangements, with the bus slots rebuilt from it;
    // kResultFalse when none fits (the core's default layout is then in force) or when the
    // arrangements were adapted.
    Steinberg::tresult ChooseLayout(const Steinberg::Vst::SpeakerArrangement* inputs,
                                    Steinberg::int32 numIns,
                                    const Steinberg::Vst::SpeakerArrangement* outputs,
                                    Steinberg::int32 numOuts);
    // Chooses the layout again from the slots the host activated (and the main buses).
    void FollowActiveBuses();
    void ApplyProcessSetup();
    void ResizeStreams();
    // After the internals refreshed the outputs while no block runs (their idle tick, which
    // holds the processing lock): the core's tail, and its latency, which the 20 ms tick then
    // reports to the host.
    void RefreshLatencyAndTail();
    void CountActiveChannels();
    void RestartForLatency();
    void RestartForTitles();
    void RefreshParams();
    void RereadOutputs();
    // Main thread: the program changes and preset steps MIDI asked for load their presets, and
    // the host reads the values they replaced before the command returns.
    void RunHostRequests() override;
    // Main thread, after a host call that may have replaced values: the host hears of them
    // before the call returns.
    void TellHostOfReplacedValues();
    // The host set a value through the edit controller, on its main thread: what waits for
    // that thread (what the 20 ms tick would post, the queue, the program changes and preset
    // steps MIDI asked for) is done.
    void OnHostCalled();
    void PostToMainThread(Mirren::Core::ICommand& command);
    void ServeMainThread();

    // The process call's steps, RT.
    void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept;
    void AddParameterMIDI(Steinberg::Vst::ParamID id, double value, Steinberg::int32 offset)
        noexcept;
    void AddInputEvents(Steinberg::Vst::IEventList* events) noexcept;
    // The block's events through MIDI control, then the gestures it holds counted down.
    void OfferEventsToMIDIControl(int32_t samples) noexcept;
    // The MIDI parameter that brought a program change or preset step which waits for the
    // host's main thread, among the block's events.
    void FindRequestCarrier() noexcept;
    // The block's output changes: every value the host's copy lacks, and, while a request waits
    // for the main thread, the parameter that brought it, which the host hands on to the edit
    // controller on that thread.
    void ReportToHost(Steinberg::Vst::IParameterChanges* outputs, int32_t samples) noexcept;
    // RT: while work waits for the host's main thread and no run loop serves it (the queue, a
    // latency or values the host has yet to hear of, a request MIDI made; the tick posts the
    // read-outs' reading), the block reports the controller's main-thread call parameter, again
    // about every 50 ms while it waits; the host hands the value on to the edit controller on
    // its main thread (OnHostCalled).
    void ReportMainThreadCall(Steinberg::Vst::IParameterChanges& outputs, int32_t samples)
        noexcept;
    void SendOutputMIDI(bool hasOutputs) noexcept;
    void MapInputs(const Steinberg::Vst::ProcessData& data) noexcept;
    void MapOutputs(const Steinberg::Vst::ProcessData& data) noexcept;
    void PassThroughWithoutOutputs(const Steinberg::Vst::ProcessData& data) noexcept;
    void SilenceUndrivenOutputs(Steinberg::Vst::ProcessData& data) noexcept;
    [[nodiscard]] bool IsDriven(const float* channel) const noexcept;
    void UpdateLatencyAfterBlock(int32_t samples) noexcept;
    // RT: the "Bypass" parameter, read again only after the input parameters' revision moved.
    [[nodiscard]] bool ReadBypass() noexcept;
    void SetZeroSource(Mirren::Audio::DSP::CAudioStream& stream, int32_t samples) noexcept;
    void SetScratch(size_t index, int32_t samples) noexcept;

    // What every block reads and writes, together rather than among the members set up once:
    // the block's checks and counts, the buses' states and the streams handed to the core, then
    // the block's MIDI in and out.
    Mirren::Audio::DSP::CFilterInitConfig appliedSetup;
    // Audio thread: samples processed since the tail was last asked of the core.
    int32_t samplesSinceTail = 0;
    // Written by the audio thread, read by the host's main thread.
    std::atomic<int32_t> tailSamples{0};
    std::atomic<int32_t> latencySamples{0};
    std::atomic<bool> latencyChanged{false};
    // Audio thread: "Bypass" as last read, at the input parameters' revision then.
    bool hasBypassRead = false;
    bool isBypassed = false;
    uint64_t bypassRevision = 0;
    // The input of channels the host gives no data for: one zero read at stride 0.
    float zeroSample = 0.0f;
    // Audio thread: the MIDI parameter that brought the request waiting for the main thread and
    // its value (-1 for none), and the samples since it was last reported (-1: not yet).
    int64_t requestCarrierId = -1;
    double requestCarrierValue = 0.0;
    int32_t requestSamplesWaited = -1;
    // Audio thread: the samples since the main-thread call parameter was last reported (-1:
    // nothing waits), and the value reported then.
    int32_t callSamplesWaited = -1;
    double callValue = 0.0;
    // One reference held; released last.
    CVST3Controller* controller = nullptr;
    CVST3BusStates inputBuses;
    CVST3BusStates outputBuses;
    std::vector<Mirren::Audio::DSP::CAudioStream> inputStreams;
    std::vector<Mirren::Audio::DSP::CAudioStream> outputStreams;
    Mirren::Audio::VST3Boundary::VST3Utils::CVST3MIDITarget midiOutput;
    Mirren::Audio::MIDI::CBufferMIDITarget blockEvents{kBlockEventsCount};

    std::atomic<int32_t> refCount{1};
    std::atomic<bool> updatePending{false};
    std::atomic<bool> replacingValues{false};
    // The internals read an undo or redo step: its values reach the host as edits.
    std::atomic<bool> readingHistoryStep{false};
    // hostRequestsCommand waits in the main thread's queue: it is posted once, however long
    // the host takes to serve the queue.
    std::atomic<bool> hostRequestsQueued{false};
    // rereadOutputsCommand waits in the main thread's queue.
    std::atomic<bool> outputsRereadQueued{false};
    std::vector<std::vector<float>> scratchOutputs;
    Mirren::Core::TCommand<CVST3Plug> refreshLatencyCommand{this,
                                                            &CVST3Plug::RefreshLatencyAndTail};
    Mirren::Core::TCommand<CVST3Plug> timerCommand{this, &CVST3Plug::OnTimer};
    Mirren::Core::TCommand<CVST3Plug> restartLatencyCommand{this, &CVST3Plug::RestartForLatency};
    Mirren::Core::TCommand<CVST3Plug> restartTitlesCommand{this, &CVST3Plug::RestartForTitles};
    Mirren::Core::TCommand<CVST3Plug> refreshParamsCommand{this, &CVST3Plug::RefreshParams};
    Mirren::Core::TCommand<CVST3Plug> rereadOutputsCommand{this, &CVST3Plug::RereadOutputs};
    Mirren::Core::TCommand<CVST3Plug> reconfigureCommand{this, &CVST3Plug::ResizeStreams};
    Mirren::Core::TCommand<CVST3Plug> hostRequestsCommand{this, &CVST3Plug::RunHostRequests};
    Mirren::Core::TCommand<CVST3Plug> hostCalledCommand{this, &CVST3Plug::OnHostCalled};
    // Main thread: OnHostCalled runs; a value the host sets inside it serves nothing again.
    bool isServingHostCall = false;
    double sampleRate = 0.0;
    Mirren::Audio::DSP::CFilterInitConfig setup{true, -1, kChangeListSize, -1, -1, -1, false};
    double appliedSampleRate = 0.0;
    Mirren::Audio::MIDI::CMIDIEvent scratchEvent;
    CVST3MainThreadInvoker invoker;
    bool active = false;
    bool hasTimer = false;
};

} // namespace MirrenExt::VST3Plugin
