// The processing side of a hosted VST2 effect: the framework's set-up, blocks, MIDI, transport
// and bypass turned into the effect's calls, and the effect's events and time requests answered.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTBinary.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostParamsAdapter.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"
#include "Mirren/Audio/VSTBoundary/VSTMIDITarget.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP
{
class ITransportInfo;
}

namespace Mirren::Audio::VSTHost
{

// Owned by its plug-in adapter; the effect and the host callback are borrowed. Initialize,
// StartProcessing, StopProcessing, SetBypass and the parameter calls come from the thread that
// drives the plug-in and must not overlap Process, which runs on the audio thread. The effect's
// own events may arrive from any thread: the MIDI output lock guards where they go.
class CVSTAudioProcessor : public virtual Plugin::IAudioProcessor
{
public:
    // The channel counts a hosted effect may have; the loader refuses effects beyond them.
    static constexpr int32_t kMaxChannels = 128;
    // Events handed to the effect per block.
    static constexpr int32_t kMaxEvents = 32000;
    // The block length promised to an effect when the set-up gives none.
    static constexpr int32_t kDefaultBlockSize = 1024;

    // Not RT: reads the pins and capabilities and allocates everything processing needs.
    CVSTAudioProcessor(AEffect* effect, audioMasterCallback hostCallback);
    CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
    CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;
    // Makes no call to the effect.
    ~CVSTAudioProcessor() override;

    // The counts the effect reported at construction, its pins' names as channel names.
    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &defaultProcessInfo;
    }
    // The counts that the last set-up's speaker arrangement settled.
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &currentProcessInfo;
    }
    // The effect's answer: 0 unknown (-1, endless), 1 none (0), else samples.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    // The effect's initial delay, read at every call; a negative report counts as 0.
    [[nodiscard]] int32_t GetLatency() const noexcept override;
    // RT: one block; see the class comment of the source for the steps.
    void Process(const DSP::CProcessContext& context) noexcept override;
    // Not RT: stops, sends rate, block size and speaker arrangements, starts again.
    void Initialize(double sampleRate, const DSP::CFilterInitConfig& setup) override;
    // Not RT: switches the effect on (effMainsChanged 1) unless it is on.
    void StartProcessing() override;
    // Not RT: switches the effect off unless it is off.
    void StopProcessing() override;
    // An effect that bypasses itself is told on every call; the changed event fires on a change.
    void SetBypass(bool isBypassed) override;
    [[nodiscard]] bool IsBypassed() const override { return isBypassedFlag; }
    // Null when the effect bypasses itself.
    [[nodiscard]] Core::IEventProvider* GetBypassChangedEvent() override;
    [[nodiscard]] Parameters* GetParameters() override { return &parameters; }
    // The effect's setParameter alone: nobody is notified. Nothing for an index out of range.
    void SetInputParamValue(int index, double value) override;

    [[nodiscard]] CVSTHostParamsAdapter& GetParamsAdapter() noexcept { return parameters; }

    // For the host callback, on the effect's thread. The time record, which is filled before
    // every block from now on.
    [[nodiscard]] SVSTTimeInfo* RequestTimeInfo() noexcept;
    // The effect's events: between blocks they wait for the next block's MIDI output, inside a
    // block they go to its MIDI output; inside a block without one they are dropped. 1 when all
    // were delivered, else 0.
    [[nodiscard]] intptr_t ReceivePluginEvents(const VstEvents* events) noexcept;
    // 44100 until initialised.
    [[nodiscard]] double GetSampleRate() const noexcept { return sampleRate; }
    // The set-up's maximum block size, else 1024.
    [[nodiscard]] int32_t GetBlockSize() const noexcept;
    // 4 while rendering offline, else 0.
    [[nodiscard]] int32_t GetProcessLevel() const noexcept { return processLevel; }
    [[nodiscard]] bool IsSoftBypass() const noexcept { return hasSoftBypass; }

private:
    // Not RT (allocates): pointer counts and scratch memory for the effect's current counts,
    // and with the delay step the dry delay line.
    void ConfigureChannels(bool withDelay);
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer,
                      float option) const noexcept;
    void FillTimeInfo(const DSP::ITransportInfo* transport) noexcept;
    void BeginMIDIOutput(MIDI::IMIDITarget* target) noexcept;
    void EndMIDIOutput() noexcept;
    void ProcessHostBypass(const DSP::CProcessContext& context) noexcept;
    void SendMIDIInput(const DSP::CProcessContext& context) noexcept;
    void RunEffect(const DSP::CProcessContext& context) noexcept;
    void RunChunk(const DSP::CProcessContext& context, int32_t offset, int32_t length) noexcept;
    [[nodiscard]] float* InputPointer(const DSP::CProcessContext& context, int32_t channel,
                                      int32_t offset, int32_t length) noexcept;
    [[nodiscard]] float* OutputPointer(const DSP::CProcessContext& context, int32_t channel,
                                       int32_t offset) noexcept;
    void CopyBackOutputs(const DSP::CProcessContext& context, int32_t offset,
                         int32_t length) noexcept;
    [[nodiscard]] float* Scratch(int32_t channel) noexcept;
    [[nodiscard]] bool ConvertPluginEvent(const VstEvent& event,
                                          MIDI::IMIDITarget& target) noexcept;

    CVSTHostParamsAdapter parameters;
    AEffect* effect;
    std::vector<DSP::CInputInfo> inputNames;
    std::vector<DSP::COutputInfo> outputNames;
    DSP::CProcessInfo defaultProcessInfo;
    DSP::CProcessInfo currentProcessInfo;
    double sampleRate = 44100.0;
    DSP::Algorithm::CMultiChannelLatencyDelay dryDelay;
    std::array<float*, kMaxChannels> inputPointers{};
    std::array<float*, kMaxChannels> outputPointers{};
    int32_t allocatedInputs = 0;
    int32_t allocatedOutputs = 0;
    // One run of scratchLength samples per channel, max(inputs, outputs) channels.
    std::vector<float> scratch;
    int32_t scratchChannels = 0;
    int32_t scratchLength = kDefaultBlockSize;
    int32_t maxBlockSize = -1;
    // The event list header with kMaxEvents entries, and the 48-byte blocks they point to.
    std::unique_ptr<std::byte[]> eventListMemory;
    std::unique_ptr<std::byte[]> eventBlocks;
    VstEvents* eventList = nullptr;
    std::unique_ptr<VSTBoundary::VSTUtils::CVSTMIDITarget> midiInput;
    bool isActive = false;
    bool isBypassedFlag = false;
    System::CMTEventProvider bypassChanged;
    // Read by the host callback on the effect's threads.
    std::atomic<int32_t> processLevel{0};
    System::CCriticalSection midiOutputLock;
    // Guarded by midiOutputLock.
    MIDI::IMIDITarget* midiOutput = nullptr;
    MIDI::CBufferMIDITarget pendingOutput;
    bool isInBlock = false;
    bool hasSoftBypass = false;
    // Set by the effect's time request from any thread.
    std::atomic<bool> wantsTimeInfo{false};
    SVSTTimeInfo timeInfo{};
};

} // namespace Mirren::Audio::VSTHost
