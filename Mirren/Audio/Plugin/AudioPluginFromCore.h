// A plug-in built into the module, offered to the framework's own plug-in host: the plug-in
// internals around a core filter, seen as an audio plug-in with its processor.
#pragma once

#include "Mirren/Audio/PluginHost/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/BuiltInPlugin.h"

#include <memory>

namespace Mirren::Audio::DSP
{
struct CFilterInitConfig;
}

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternalsBase;

// Owned by its creator and deleted through IAudioPlugin. The set-up (InitializeProcessing) and
// the queries run on the owner's thread; Process runs on the hosting audio thread, one block
// at a time, after a set-up.
class CAudioPluginFromCore : public virtual PluginHost::IBuiltInPlugin,
                             private IAudioProcessor
{
public:
    // internals must not be null; with takeOwnership the plug-in deletes them.
    CAudioPluginFromCore(CAudioPluginInternalsBase* internals, bool takeOwnership);
    CAudioPluginFromCore(const CAudioPluginFromCore&) = delete;
    CAudioPluginFromCore& operator=(const CAudioPluginFromCore&) = delete;
    ~CAudioPluginFromCore() override;

    [[nodiscard]] CAudioPluginInternalsBase& GetInternals() noexcept { return *internals; }
    // Not RT: applies the rate and the set-up record to the internals and their core.
    void InitializeProcessing(double sampleRate, const DSP::CFilterInitConfig& setup);

    // IAudioPlugin: the internals' product description (the core's when the record gave none).
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] IAudioProcessor* GetAudioProcessor() override { return this; }
    // IBuiltInPlugin: the descriptions of the core's input strings.
    [[nodiscard]] const DSP::IConstStringInfos& GetInputStringsInfo() const override;

private:
    // IAudioProcessor, forwarded to the core.
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override;
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] int32_t GetLatency() const noexcept override;
    // RT: one block through the internals' road: the parameter changes collected since the
    // last block, the core through the bypass manager, the output clock and the internal state.
    void Process(const DSP::CProcessContext& context) noexcept override;

    CAudioPluginInternalsBase* internals;
    std::unique_ptr<CAudioPluginInternalsBase> ownedInternals;
};

} // namespace Mirren::Audio::Plugin
