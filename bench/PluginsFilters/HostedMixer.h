// One instance of the product driven through its VST3 processor as a host drives a track: made by
// the module's own creation function, set up by parameter once its processing is, fed a steady
// signal and processed block by block without allocating, its state chunk saved on the host's main
// thread.
#pragma once

#include "MirrenExt/VST3Plugin/VST3Module.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace WorstBlockBench
{

// The host's main thread creates, sets up, saves and stops the instance; the audio thread calls
// Feed and GetProcessor()->process between Start and Stop. Not copyable: it owns the instance.
class CHostedMixer
{
public:
    // "Stereo Aux SC": main and side-chain inputs, main and aux outputs, all stereo.
    static constexpr int kBuses = 2;
    static constexpr int kChannelsPerBus = 2;
    // The host's copy of the input signal: exactly one second at 48 kHz, read in a loop.
    static constexpr int kSignalSamples = 48000;

    CHostedMixer() = default;
    CHostedMixer(const CHostedMixer&) = delete;
    CHostedMixer& operator=(const CHostedMixer&) = delete;
    ~CHostedMixer() { Stop(); }

    // The instance, initialised as a host initialises it; false when the module gives none or it
    // refuses to initialise.
    [[nodiscard]] bool Create()
    {
        return Adopt(MirrenExt::VST3Plugin::CreatePlugInstance(nullptr));
    }

    // The same for an instance made by the caller, whose reference it takes over; false for null.
    [[nodiscard]] bool Adopt(Steinberg::FUnknown* created)
    {
        if (created == nullptr)
            return false;
        const bool hasInterfaces =
            Query(*created, Steinberg::Vst::IComponent::iid, component) &&
            Query(*created, Steinberg::Vst::IAudioProcessor::iid, processor) &&
            Query(*created, Steinberg::Vst::IEditController::iid, controller);
        created->release();
        isInitialized = hasInterfaces && component->initialize(nullptr) == Steinberg::kResultOk;
        return isInitialized;
    }

    // The mixer's parameter index (the plug-in's numbering puts "Bypass" first) at a plain value,
    // as a host's automation sets it; after Start, whose first set-up loads the initial state.
    bool Set(int mixerParam, double plain)
    {
        const auto id = static_cast<Steinberg::Vst::ParamID>(mixerParam + 1);
        return controller->setParamNormalized(id, controller->plainParamToNormalized(id, plain)) ==
               Steinberg::kResultOk;
    }

    // The title the host shows for the mixer's parameter index.
    [[nodiscard]] std::u16string GetTitle(int mixerParam) const
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller->getParameterInfo(mixerParam + 1, info) != Steinberg::kResultOk)
            return {};
        return std::u16string(reinterpret_cast<const char16_t*>(info.title));
    }

    // Every bus stereo and active, real-time processing at maxBlock and rate; false when the
    // instance refuses.
    [[nodiscard]] bool Start(int maxBlock, double rate)
    {
        std::array<Steinberg::Vst::SpeakerArrangement, kBuses> inputs;
        std::array<Steinberg::Vst::SpeakerArrangement, kBuses> outputs;
        inputs.fill(Steinberg::Vst::SpeakerArr::kStereo);
        outputs.fill(Steinberg::Vst::SpeakerArr::kStereo);
        if (processor->setBusArrangements(inputs.data(), kBuses, outputs.data(), kBuses) !=
            Steinberg::kResultOk)
            return false;
        MakeBuffers(maxBlock);
        for (const auto direction : {Steinberg::Vst::kInput, Steinberg::Vst::kOutput})
            for (int bus = 0; bus < kBuses; ++bus)
                if (component->activateBus(Steinberg::Vst::kAudio, direction, bus, true) !=
                    Steinberg::kResultOk)
                    return false;
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           maxBlock, rate};
        isStarted = processor->setupProcessing(setup) == Steinberg::kResultOk &&
                    component->setActive(true) == Steinberg::kResultOk &&
                    processor->setProcessing(true) == Steinberg::kResultOk;
        context.sampleRate = rate;
        return isStarted;
    }

    // RT: the host's input buffers, the transport and the block record for frames at position.
    void Feed(int frames, int64_t position) noexcept
    {
        for (auto& channel : inputChannels)
            for (int frame = 0; frame < frames; ++frame)
                channel[static_cast<size_t>(frame)] =
                    signal[static_cast<size_t>((position + frame) % kSignalSamples)];
        context.state = Steinberg::Vst::ProcessContext::kPlaying;
        context.projectTimeSamples = position;
        data.numSamples = frames;
    }
    [[nodiscard]] Steinberg::Vst::IAudioProcessor& GetProcessor() noexcept { return *processor; }
    [[nodiscard]] Steinberg::Vst::ProcessData& GetBlock() noexcept { return data; }

    // The state chunk, as a host asks for it to save a project; false when the instance fails.
    [[nodiscard]] bool SaveState(Steinberg::IBStream& stream)
    {
        return component->getState(&stream) == Steinberg::kResultOk;
    }

    // Ends processing and releases the instance (which stops its network threads); runs once.
    void Stop()
    {
        if (isStarted)
        {
            processor->setProcessing(false);
            component->setActive(false);
            isStarted = false;
        }
        if (isInitialized)
            component->terminate();
        isInitialized = false;
        for (Steinberg::FUnknown* held : {static_cast<Steinberg::FUnknown*>(controller),
                                          static_cast<Steinberg::FUnknown*>(processor),
                                          static_cast<Steinberg::FUnknown*>(component)})
            if (held != nullptr)
                held->release();
        controller = nullptr;
        processor = nullptr;
        component = nullptr;
    }

private:
    template<class TInterface>
    static bool Query(Steinberg::FUnknown& object, const Steinberg::TUID iid, TInterface*& target)
    {
        void* found = nullptr;
        if (object.queryInterface(iid, &found) != Steinberg::kResultOk || found == nullptr)
            return false;
        target = static_cast<TInterface*>(found);
        return true;
    }

    // Channel buffers, their pointer tables and the one block record that points at them, all
    // made here so that a block allocates nothing.
    void MakeBuffers(int maxBlock)
    {
        // Two tones of whole cycles per second, so that the loop joins without a click.
        constexpr double kLowHz = 220.0;
        constexpr double kHighHz = 1330.0;
        constexpr double kLowLevel = 0.3;
        constexpr double kHighLevel = 0.1;
        signal.resize(kSignalSamples);
        for (int index = 0; index < kSignalSamples; ++index)
        {
            const double phase = 2.0 * std::numbers::pi * index / kSignalSamples;
            signal[static_cast<size_t>(index)] = static_cast<float>(
                kLowLevel * std::sin(kLowHz * phase) + kHighLevel * std::sin(kHighHz * phase));
        }
        const auto channels = static_cast<size_t>(kBuses * kChannelsPerBus);
        inputChannels.assign(channels, std::vector<float>(static_cast<size_t>(maxBlock), 0.0f));
        outputChannels.assign(channels, std::vector<float>(static_cast<size_t>(maxBlock), 0.0f));
        for (size_t channel = 0; channel < channels; ++channel)
        {
            inputPointers[channel] = inputChannels[channel].data();
            outputPointers[channel] = outputChannels[channel].data();
        }
        for (int bus = 0; bus < kBuses; ++bus)
        {
            inputBuses[static_cast<size_t>(bus)].numChannels = kChannelsPerBus;
            inputBuses[static_cast<size_t>(bus)].channelBuffers32 =
                &inputPointers[static_cast<size_t>(bus * kChannelsPerBus)];
            outputBuses[static_cast<size_t>(bus)].numChannels = kChannelsPerBus;
            outputBuses[static_cast<size_t>(bus)].channelBuffers32 =
                &outputPointers[static_cast<size_t>(bus * kChannelsPerBus)];
        }
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numInputs = kBuses;
        data.inputs = inputBuses.data();
        data.numOutputs = kBuses;
        data.outputs = outputBuses.data();
        data.processContext = &context;
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    bool isInitialized = false;
    bool isStarted = false;
    std::vector<float> signal;
    std::vector<std::vector<float>> inputChannels;
    std::vector<std::vector<float>> outputChannels;
    std::array<float*, kBuses * kChannelsPerBus> inputPointers{};
    std::array<float*, kBuses * kChannelsPerBus> outputPointers{};
    std::array<Steinberg::Vst::AudioBusBuffers, kBuses> inputBuses{};
    std::array<Steinberg::Vst::AudioBusBuffers, kBuses> outputBuses{};
    Steinberg::Vst::ProcessContext context{};
    Steinberg::Vst::ProcessData data{};
};

} // namespace WorstBlockBench
