// A hosted plug-in run at a multiple of the host's sample rate: the wrapper up-samples each
// block, lets the plug-in process it, down-samples the result and reports the delay this adds.
#pragma once

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstdint>
#include <memory>

namespace Mirren::Audio::DSP
{
class CMultiChannelResampler;
}

namespace Mirren::Audio::PluginHost
{

// Owns the wrapped plug-in. Everything but the processor is the wrapped plug-in's own, and so is
// the stored state.
class CAudioPluginWrapper : public virtual Plugin::IAudioPlugin,
                            public virtual Serialization::ISerializable
{
public:
    // Runs the hosted processor at ratio x the host's rate. Initialize is called from set-up, never
    // while Process runs; Process is audio-thread code, and cuts a host block longer than the
    // announced maximum into pieces of that length.
    class CAudioProcessorWrapper : public virtual Plugin::IAudioProcessor
    {
    public:
        // quality: 0 fastest, 1 medium, 2 best. hosted is borrowed and may be null.
        CAudioProcessorWrapper(Plugin::IAudioProcessor* hosted, double ratio, int32_t quality);
        CAudioProcessorWrapper(const CAudioProcessorWrapper&) = delete;
        CAudioProcessorWrapper& operator=(const CAudioProcessorWrapper&) = delete;
        ~CAudioProcessorWrapper() override;

        void Initialize(double sampleRate, const DSP::CFilterInitConfig& setup) override;
        void Process(const DSP::CProcessContext& context) noexcept override;
        [[nodiscard]] int32_t GetLatency() const noexcept override;
        [[nodiscard]] int32_t GetTailLength() const noexcept override;

        [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override;
        [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override;
        void StartProcessing() override;
        bool Reset() override;
        void StopProcessing() override;
        void SetBypass(bool isBypassed) override;
        [[nodiscard]] bool IsBypassed() const override;
        [[nodiscard]] Core::IEventProvider* GetBypassChangedEvent() override;
        [[nodiscard]] Parameters* GetParameters() override;
        [[nodiscard]] InputStrings* GetInputStrings() override;
        void SetInputParamValue(int index, double value) override;

        [[nodiscard]] double GetRatio() const noexcept { return ratio; }
        [[nodiscard]] int32_t GetQuality() const noexcept { return quality; }
        // Delays of the two resamplers in host samples; 0 before the first Initialize.
        [[nodiscard]] double GetInputDelay() const noexcept { return inputDelay; }
        [[nodiscard]] double GetOutputDelay() const noexcept { return outputDelay; }

    private:
        // The host samples start .. start + frames of a host block of blockFrames samples.
        struct SPiece
        {
            int32_t start;
            int32_t frames;
            int32_t blockFrames;
            bool isWholeBlock;
        };

        // RT: one piece of at most maxHostFrames samples through both resamplers and the hosted
        // processor.
        void ProcessPiece(const DSP::CProcessContext& context, const SPiece& piece) noexcept;
        // RT: points input reference i at the host stream (a whole block, unit stride, with a
        // buffer) or at a copy of the piece in scratch stream i; silence for a channel the host
        // does not supply.
        void PointInputs(const DSP::IConstAudioStreams& hostInputs, const SPiece& piece) noexcept;
        // RT: points output reference i at the host stream (a whole block) or at scratch stream
        // i; true when a scratch stream stands for a host stream that must receive a copy.
        [[nodiscard]] bool PointOutputs(DSP::IAudioStreams& hostOutputs,
                                        const SPiece& piece) noexcept;
        // RT: hands the piece's events to the hosted processor in oversampled time.
        void ConvertInputEvents(const DSP::IConstMIDIEvents& events, const SPiece& piece,
                                int32_t frames) noexcept;
        // RT: sends target (when there is one) the events due in the piece in host time, from
        // the piece's start: those kept from the pieces before, then those the hosted processor
        // emitted over its frames that the output delay leaves inside the piece. The later ones
        // are kept in host time, so that they go out at their due time in a piece to come.
        void SendOutputEvents(MIDI::IMIDITarget* target, const SPiece& piece,
                              int32_t frames) noexcept;

        Plugin::IAudioProcessor* const hosted;
        const double ratio;
        const int32_t quality;
        DSP::CDynamicAudioStreams oversampledInputs;
        DSP::CDynamicAudioStreams oversampledOutputs;
        DSP::CDynamicAudioStreams scratchStreams;
        DSP::CConstAudioStreamsView inputReferences;
        DSP::CAudioStreamsView outputReferences;
        MIDI::CBufferMIDITarget inputEvents;
        MIDI::CBufferMIDITarget outputEvents;
        // Emitted events due after the piece that emitted them, in host time from the next
        // piece's start.
        MIDI::CBufferMIDITarget lateOutputEvents;
        std::unique_ptr<DSP::CMultiChannelResampler> inputResampler;
        std::unique_ptr<DSP::CMultiChannelResampler> outputResampler;
        double inputDelay = 0.0;
        double outputDelay = 0.0;
        double sampleRate = 1.0;
        // The longest host block the streams hold: the announced maximum, else 512.
        int32_t maxHostFrames = 1;
    };

    // Takes ownership of wrapped (not null) and asks it for its processor once.
    CAudioPluginWrapper(Plugin::IAudioPlugin* wrapped, double ratio, int32_t quality);
    CAudioPluginWrapper(const CAudioPluginWrapper&) = delete;
    CAudioPluginWrapper& operator=(const CAudioPluginWrapper&) = delete;
    ~CAudioPluginWrapper() override;

    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override;
    // The processor wrapper, or null when the wrapped plug-in has no processor.
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override;
    [[nodiscard]] Plugin::IPluginEditor* GetEditor() override;
    [[nodiscard]] Containers::IVector<Plugin::IPreset>* GetFactoryPresets() override;
    [[nodiscard]] DataModel::IFileLoader* GetPresetFileLoader() override;
    [[nodiscard]] DataModel::IFileSaver* GetPresetFileSaver() override;
    [[nodiscard]] Plugin::IPresetsManager* GetPresetsManager() override;

    // The wrapped plug-in's own state; false when it has none to store.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] Plugin::IAudioPlugin& GetWrappedPlugin() noexcept { return *wrapped; }

private:
    std::unique_ptr<Plugin::IAudioPlugin> wrapped;
    std::unique_ptr<CAudioProcessorWrapper> processor;
};

} // namespace Mirren::Audio::PluginHost
