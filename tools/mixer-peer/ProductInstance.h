// The product's plug-in as the peers run it without a VST3 host: made through the product's
// registration, started with the host's stereo input and output, and processed block by block;
// the blocks' side of each of the program's peers.
#pragma once

#include "tools/vst3-host/PeerRun.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/ProcessContext.h"

#include <memory>
#include <ostream>

namespace Mirren::Audio::Plugin
{
class CAudioPluginFromCore;
class IAudioProcessor;
} // namespace Mirren::Audio::Plugin

namespace Corvex::MixerPeer
{

// Set up, stopped and destroyed on one thread; the blocks (IPeerBlocks) on the thread that runs
// them once started. The plug-in's own timers and its editor run on their threads, which its
// locks allow. What a peer shows of the bus (PrintReadings) is the peer's own.
class CProductInstance : public virtual VST3Host::IPeerBlocks
{
public:
    // The host's channels: one stereo input, and the master's stereo output.
    static constexpr int kHostChannels = 2;

    CProductInstance();
    // Stops processing first.
    ~CProductInstance() override;
    CProductInstance(const CProductInstance&) = delete;
    CProductInstance& operator=(const CProductInstance&) = delete;

    // Not RT: makes the plug-in as the product's registration builds it, with its editor when
    // the program's data folder holds the default skin. False with a message in errors when the
    // product is not registered in this program.
    [[nodiscard]] bool Create(std::ostream& errors);
    // Not RT: sets the processor up at the rate for blocks of up to blockSize frames, its
    // parameters at their defaults, and starts it. False with a message when the mixer offers
    // no stereo output.
    [[nodiscard]] bool Start(int blockSize, double sampleRate, std::ostream& errors);

    [[nodiscard]] Mirren::Audio::Plugin::CAudioPluginFromCore& GetPlugin() { return *plugin; }
    [[nodiscard]] Mirren::Audio::Plugin::IAudioProcessor& GetProcessor() { return *processor; }

    // IPeerBlocks: kHostChannels each way; the processor's call of a block is the span the
    // real-time watch checks; Stop does nothing when processing is not started.
    [[nodiscard]] int GetInputChannels() const override { return kHostChannels; }
    [[nodiscard]] float* GetInput(int channel) override;
    [[nodiscard]] int GetMasterChannels() const override { return kHostChannels; }
    [[nodiscard]] const float* GetMaster(int channel) const override;
    void Process(int frames, int64_t position) override;
    void Stop() override;

private:
    std::unique_ptr<Mirren::Audio::Plugin::CAudioPluginFromCore> plugin;
    Mirren::Audio::Plugin::IAudioProcessor* processor = nullptr;
    Mirren::Audio::DSP::CDynamicAudioStreams inputs;
    Mirren::Audio::DSP::CDynamicAudioStreams outputs;
    Mirren::Audio::DSP::CProcessContext context;
    bool isStarted = false;
};

} // namespace Corvex::MixerPeer
