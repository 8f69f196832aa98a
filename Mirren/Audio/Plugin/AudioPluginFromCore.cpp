// The built-in plug-in object: the internals' block road behind the framework's processor
// interface.
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"

#include <cassert>

namespace Mirren::Audio::Plugin
{

CAudioPluginFromCore::CAudioPluginFromCore(CAudioPluginInternalsBase* pluginInternals,
                                           bool takeOwnership)
    : internals(pluginInternals), ownedInternals(takeOwnership ? pluginInternals : nullptr)
{
    assert(internals != nullptr);
}

CAudioPluginFromCore::~CAudioPluginFromCore() = default;

void CAudioPluginFromCore::InitializeProcessing(double sampleRate,
                                                const DSP::CFilterInitConfig& setup)
{
    internals->InitializeProcessing(sampleRate, setup);
}

const DSP::IConstFilterProductInfo* CAudioPluginFromCore::GetProductInfo() const
{
    if (const DSP::CFilterProductInfo* own = internals->GetProductInfo(); own != nullptr)
        return own;
    const DSP::IFilter* core = internals->GetCore();
    return core != nullptr ? core->GetProductInfo() : nullptr;
}

const DSP::IConstStringInfos& CAudioPluginFromCore::GetInputStringsInfo() const
{
    // The core lives as long as the internals, which live as long as this plug-in.
    return internals->GetCore()->GetInputStringsInfo();
}

const DSP::IIOConfiguration* CAudioPluginFromCore::GetIOConfiguration() const noexcept
{
    const DSP::IFilter* core = internals->GetCore();
    return core != nullptr ? core->GetIOConfiguration() : nullptr;
}

int32_t CAudioPluginFromCore::GetTailLength() const noexcept
{
    const DSP::IFilter* core = internals->GetCore();
    return core != nullptr ? core->GetTailLength() : 0;
}

int32_t CAudioPluginFromCore::GetLatency() const noexcept
{
    const DSP::IFilter* core = internals->GetCore();
    return core != nullptr ? core->GetLatency() : 0;
}

void CAudioPluginFromCore::Process(const DSP::CProcessContext& context) noexcept
{
    const int n = context.samplesCount;
    internals->BeginProcessBlock();
    DSP::CProcessContext block = context;
    if (block.midiLoopback == nullptr)
        block.midiLoopback = &internals->GetMIDILoopBack();
    const DSP::IConstFilterPropertiesVariations* changes = internals->PrepareInputs(n);
    if (block.inputChanges == nullptr)
        block.inputChanges = changes;
    internals->ProcessCore(block);
    internals->AdvanceOutputSync(n);
    if (changes != nullptr)
        internals->GetPropertiesVariations().Commit(true);
    internals->SyncInternalState();
    static_cast<void>(internals->DispatchOutputUpdateIfDue());
    internals->EndProcessBlock(n);
}

} // namespace Mirren::Audio::Plugin
