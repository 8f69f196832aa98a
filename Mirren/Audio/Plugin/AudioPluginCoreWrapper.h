// The running plug-in as a plug-in of its own hosted-plug-in slots: its description, parameters,
// bypass, presets and state, over the same internals, without processing audio itself.
#pragma once

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/MTEventProvider.h"

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternalsBase;

// Held by the "self_plugin" property values that the internals create; does not own the
// internals, which release those values before they go. Used on the thread of the slot that
// holds it; the parameters it touches are thread-safe.
class CAudioPluginCoreWrapper final : public IAudioPlugin,
                                      public virtual Serialization::ISerializable
{
public:
    // inputs: the adapter's input parameters (0 is "Bypass"), borrowed; may be null.
    CAudioPluginCoreWrapper(CAudioPluginInternalsBase& internals, InputParamValues* inputs);
    CAudioPluginCoreWrapper(const CAudioPluginCoreWrapper&) = delete;
    CAudioPluginCoreWrapper& operator=(const CAudioPluginCoreWrapper&) = delete;
    ~CAudioPluginCoreWrapper() override;

    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] IAudioProcessor* GetAudioProcessor() override { return &processor; }
    [[nodiscard]] Containers::IVector<IPreset>* GetFactoryPresets() override;
    [[nodiscard]] IPresetsManager* GetPresetsManager() override;
    // The plug-in's own state: loading one changes the running plug-in.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // Lets go of the parameters before their owner destroys them: the bypass is then fixed.
    void Detach() noexcept { processor.Detach(); }

    // The processor of the running plug-in, which its own host processes: set-up and Process do
    // nothing here.
    class CAudioProcessor final : public IAudioProcessor
    {
    public:
        CAudioProcessor(CAudioPluginInternalsBase& internals, InputParamValues* inputs);
        CAudioProcessor(const CAudioProcessor&) = delete;
        CAudioProcessor& operator=(const CAudioProcessor&) = delete;
        ~CAudioProcessor() override;

        [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override;
        [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override;
        [[nodiscard]] int32_t GetTailLength() const noexcept override;
        [[nodiscard]] int32_t GetLatency() const noexcept override;
        void Process(const DSP::CProcessContext& context) noexcept override;
        // Moves the plug-in's "Bypass" parameter; the event fires once per real change.
        void SetBypass(bool isBypassed) override;
        [[nodiscard]] bool IsBypassed() const override { return bypassed.load(); }
        [[nodiscard]] Core::IEventProvider* GetBypassChangedEvent() override
        {
            return &bypassChanged;
        }
        [[nodiscard]] Parameters* GetParameters() override { return inputs; }
        [[nodiscard]] InputStrings* GetInputStrings() override;
        void SetInputParamValue(int index, double value) override;
        void Detach() noexcept;

    private:
        void OnBypassParamChanged();

        CAudioPluginInternalsBase& internals;
        InputParamValues* inputs;
        std::atomic<bool> bypassed{false};
        System::CMTEventProvider bypassChanged;
        Core::TCommand<CAudioProcessor> bypassListener{this,
                                                       &CAudioProcessor::OnBypassParamChanged};
    };

private:
    CAudioPluginInternalsBase& internals;
    CAudioProcessor processor;
};

} // namespace Mirren::Audio::Plugin
