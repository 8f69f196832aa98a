// The product's plug-in as the peers run it without a VST3 host: made through the product's
// registration, started with the host's stereo input and output, and processed block by block.
#pragma once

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

// Set up, stopped and destroyed on one thread; Process on the thread that runs the blocks once
// started. The plug-in's own timers and its editor run on their threads, which its locks allow.
class CProductInstance
{
public:
    // The host's channels: one stereo input, and the master's stereo output.
    static constexpr int kHostChannels = 2;

    CProductInstance();
    // Stops processing first.
    ~CProductInstance();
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
    // One block of frames (up to the block size) through the processor, in a span the real-time
    // watch checks.
    void Process(int frames);
    // Not RT: stops processing; nothing when it is not started.
    void Stop();

    [[nodiscard]] Mirren::Audio::Plugin::CAudioPluginFromCore& GetPlugin() { return *plugin; }
    [[nodiscard]] Mirren::Audio::Plugin::IAudioProcessor& GetProcessor() { return *processor; }
    // The input channel's buffer of the block size, filled before Process.
    [[nodiscard]] float* GetInput(int channel);
    // The master channel's output of the last block.
    [[nodiscard]] const float* GetMaster(int channel) const;

private:
    std::unique_ptr<Mirren::Audio::Plugin::CAudioPluginFromCore> plugin;
    Mirren::Audio::Plugin::IAudioProcessor* processor = nullptr;
    Mirren::Audio::DSP::CDynamicAudioStreams inputs;
    Mirren::Audio::DSP::CDynamicAudioStreams outputs;
    Mirren::Audio::DSP::CProcessContext context;
    bool isStarted = false;
};

} // namespace Corvex::MixerPeer
