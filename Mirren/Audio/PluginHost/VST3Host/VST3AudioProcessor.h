// The audio side of a hosted VST3 plug-in: the framework's blocks, MIDI, transport and parameter
// values turned into the plug-in's process calls, its output MIDI and parameter edits brought
// back, bypass through its own parameter or a dry path delayed by its latency, and the timers
// that keep a plug-in fed with parameter changes while its host does not process.
#pragma once

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Audio/Plugin/ThreadUpdateNotifier.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3BusDiscovery.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostMIDIParameters.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::System
{
class CCancellableThreadInvoker;
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::Audio::DSP::Algorithm
{
class CMultiChannelLatencyDelay;
} // namespace Mirren::Audio::DSP::Algorithm

namespace Mirren::Audio::VST3Boundary
{
class CEventList;
class CParameterChanges;
namespace VST3Utils
{
class CVST3MIDITarget;
} // namespace VST3Utils
} // namespace Mirren::Audio::VST3Boundary

namespace Steinberg::Vst
{
class IComponent;
class IEditController;
} // namespace Steinberg::Vst

namespace Mirren::Audio::VST3Host
{

class CVST3HostParamsAdapter;

// Owned by the hosted plug-in's adapter, which keeps the plug-in's objects alive while it lives.
// Process runs on the audio thread; Initialize, StartProcessing, StopProcessing, SetBypass and
// SetInputParamValue on the thread that drives the slot; the timers on the message-loop thread
// that every hosted VST3 processor shares; the refresh of parameter values on the GUI thread.
// The activity lock is held through Initialize and Process; the idle timer only tries it.
class CVST3AudioProcessor final : public Plugin::IAudioProcessor,
                                  public Plugin::IThreadUpdateNotifier
{
public:
    static constexpr double kIdleTimerPeriodMs = 150.0;
    static constexpr double kUpdateTimerPeriodMs = 20.0;
    // Idle ticks in a row without Process or Initialize (about 1.5 s) after which the host is
    // taken as not processing.
    static constexpr int32_t kIdleTicksBeforeInactive = 10;
    // The longest piece of a block handed to the plug-in when the host gave no maximum.
    static constexpr int32_t kDefaultMaxBlockSize = 1024;
    // Input MIDI events of one block the plug-in receives; the rest of the block is ignored.
    static constexpr int32_t kMaxBlockEvents = 4096;

    // Not RT: one reference on each of the plug-in's objects (the controller may be null), the
    // parameters read from the controller, the buses and accepted configurations found, the
    // bypass and program-change parameters, and the two timers registered with the shared
    // message-loop thread (made now when no processor holds it). guiThread (borrowed, may be
    // null) is where parameter values are handed to the controller; it must outlive this object.
    CVST3AudioProcessor(Steinberg::Vst::IAudioProcessor* processor,
                        Steinberg::Vst::IComponent* component,
                        Steinberg::Vst::IEditController* controller,
                        System::IThreadInvoker* guiThread);
    CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
    CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;
    ~CVST3AudioProcessor() override;

    // Empty when the plug-in can be used; otherwise one line saying why not (its buses claim
    // more than a host can give). An unusable processor never calls the plug-in to process.
    [[nodiscard]] const std::string& GetUnusableReason() const noexcept
    {
        return buses.unusableReason;
    }
    // Not RT: stops both timers, forgets queued GUI refreshes, detaches the parameters from the
    // controller and releases the plug-in's objects. Harmless when repeated; the destructor
    // calls it.
    void Shutdown();

    // Plugin::IAudioProcessor.
    // The configuration the last Initialize chose; before, the process info's main one.
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override;
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] int32_t GetLatency() const noexcept override;
    // RT: one block; pieces of at most the maximum block size (1024 when none was given).
    void Process(const DSP::CProcessContext& block) noexcept override;
    // Every configuration the plug-in accepts, its own default first.
    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override;
    // Not RT: the plug-in deactivated, set up for the rate, block size and chosen configuration
    // (an index outside the configurations takes the automatic choice), its buses activated up
    // to the channel counts of setup, and activated again.
    void Initialize(double sampleRate, const DSP::CFilterInitConfig& setup) override;
    void StartProcessing() override;
    void StopProcessing() override;
    // Through the plug-in's bypass parameter when it has one, else by the host's dry path.
    void SetBypass(bool isBypassed) override;
    [[nodiscard]] bool IsBypassed() const override { return bypassed.load(); }
    [[nodiscard]] Core::IEventProvider* GetBypassChangedEvent() override
    {
        return &bypassChanged;
    }
    [[nodiscard]] Parameters* GetParameters() override;
    // The same collection with what the plug-in's component handler needs of it (its edits).
    [[nodiscard]] CVST3HostParamsAdapter& GetHostedParameters() noexcept { return *parameters; }
    // The parameter at index takes the plain value without notification; an index beyond the
    // shown parameters changes nothing.
    void SetInputParamValue(int index, double value) override;

    // Plugin::IThreadUpdateNotifier.
    [[nodiscard]] bool IsMainThread() const override;
    void SetUpdatePending() override;
    [[nodiscard]] bool IsReplacingValues() const override { return false; }

    // For diagnosis and tests: idle ticks that found a block running and gave up on the
    // activity lock, and whether an update waits for the update timer.
    [[nodiscard]] int32_t GetBusyIdleTicks() const noexcept { return busyIdleTicks.load(); }
    [[nodiscard]] bool IsUpdatePending() const noexcept { return updatePending.load() != 0; }

private:
    // The channel pointers of one direction's buses: one record per bus, each pointing into one
    // array of every channel of the direction, and a second set pointing to null channels for
    // the zero-length calls.
    struct SBusBuffers
    {
        std::vector<Steinberg::Vst::AudioBusBuffers> buses;
        std::vector<Steinberg::Vst::AudioBusBuffers> silentBuses;
        std::vector<float*> channels;
        std::vector<float*> nullChannels;
    };

    // RT: the bypass parameter changed, on any thread: follows its value without the controller.
    void OnBypassParameterChanged();
    void OnIdleTimer();
    void OnUpdateTimer();
    void OnRefresh();

    // Not RT: the steps of Initialize.
    int32_t ChooseConfiguration(int32_t index);
    void ApplyArrangements(const CVST3BusSetups& setups);
    int32_t ActivateBuses(Steinberg::Vst::BusDirection direction, const CVST3BusSetups& setups,
                          int32_t firstSetup, int32_t channelLimit, SBusBuffers& buffers);
    void SizeWorkBuffers();
    void SetUpDryDelay();

    // RT: the steps of Process.
    [[nodiscard]] bool CollectChangedParameters() noexcept;
    void ProcessHostBypass(const DSP::CProcessContext& block, bool hasChanges) noexcept;
    void ProcessZeroLength() noexcept;
    void ProcessPieces(const DSP::CProcessContext& block, bool hasChanges) noexcept;
    void PrepareChannels(const DSP::CProcessContext& block, int32_t start,
                         int32_t samples) noexcept;
    int32_t ConvertInputEvents(const DSP::CProcessContext& block, int32_t firstEvent,
                               int32_t start, int32_t samples) noexcept;
    void WriteScratchOutputs(const DSP::CProcessContext& block, int32_t start,
                             int32_t samples) noexcept;
    void ReturnOutputParameters() noexcept;
    void FillSurplusOutputs(const DSP::CProcessContext& block) noexcept;
    [[nodiscard]] float* GetScratch(int32_t channel) noexcept;
    void FillProcessData(Steinberg::Vst::ProcessData& data, bool isZeroLength) noexcept;

    std::unique_ptr<CVST3HostParamsAdapter> parameters;
    SVST3Buses buses;
    const DSP::IIOConfiguration* currentConfiguration = nullptr;

    Steinberg::Vst::IAudioProcessor* audioProcessor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    CVST3HostMIDIParameters midiParameters;

    std::unique_ptr<VST3Boundary::VST3Utils::CVST3MIDITarget> midiTarget;
    std::unique_ptr<VST3Boundary::CEventList> inputEvents;
    std::unique_ptr<VST3Boundary::CEventList> outputEvents;
    std::unique_ptr<VST3Boundary::CParameterChanges> inputChanges;
    std::unique_ptr<VST3Boundary::CParameterChanges> outputChanges;

    SBusBuffers inputBuffers;
    SBusBuffers outputBuffers;
    int32_t totalInputChannels = 0;
    int32_t totalOutputChannels = 0;

    double sampleRate = 44100.0;
    std::unique_ptr<DSP::Algorithm::CMultiChannelLatencyDelay> dryDelay;
    // One piece of the largest block per channel of the larger direction; channel j of either
    // direction uses piece j, so that the plug-in processes those channels in place.
    std::vector<float> scratch;
    int32_t scratchLength = 0;
    int32_t maxBlockSize = 0;
    bool isProcessingStarted = false;

    std::atomic<bool> bypassed{false};
    System::CMTEventProvider bypassChanged;
    std::unique_ptr<Core::ICommand> bypassListener;
    // The controller parameter the bypass listener follows; -1 when none.
    int32_t bypassListenerIndex = -1;
    std::atomic<bool> isSettingBypass{false};
    // The normalized value last delivered to the plug-in, per controller parameter.
    std::unique_ptr<double[]> lastSentValues;

    Steinberg::Vst::ProcessContext processContext{};
    int32_t processMode = 0;

    Plugin::CSharedMessageLoopThread sharedThread;
    std::unique_ptr<Core::ICommand> idleTimer;
    std::unique_ptr<Core::ICommand> updateTimer;
    // Held through Initialize and Process; the idle timer only tries it.
    System::CCriticalSection activityLock;
    std::atomic<bool> isProcessingActive{false};
    std::atomic<int32_t> processedFlag{0};
    // Idle timer only.
    int32_t idleTicks = 0;
    std::atomic<int32_t> busyIdleTicks{0};
    std::atomic<bool> isInitialized{false};

    System::IThreadInvoker* guiThread = nullptr;
    std::unique_ptr<System::CCancellableThreadInvoker> guiInvoker;
    std::unique_ptr<Core::ICommand> refreshCommand;
    std::atomic<int32_t> updatePending{0};
    std::atomic<int32_t> refreshQueued{0};
};

} // namespace Mirren::Audio::VST3Host
