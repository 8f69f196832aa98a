// The strips' plug-in slot chains.
#include "PluginsFilters/PluginsChainFactory.h"

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "PluginsFilters/AudioPlayerLoader.h"
#include "PluginsFilters/PluginSlotList.h"
#include "PluginsFilters/StereoIOAudioInitConfig.h"

#include <memory>

namespace PluginsFilters
{

namespace
{

// Mapper minimums: a hosted plug-in always gets at least one channel in and out.
constexpr int32_t kMinimumChannels = 1;

} // namespace

// The slots are numbered from the list's length at the time of the call: with 5 entries in the
// list, a chain of 3 slots gets 5, 6 and 7.
Mirren::Audio::DSP::IFilter* CreatePluginsChain(IPluginSlotList& slotList,
                                                const Mirren::Audio::DSP::IProcessInfo& hostInfo,
                                                Mirren::Audio::MIDI::CMIDIRouter* midiRouter,
                                                int32_t slotsCount, bool lockedDefault)
{
    using Mirren::Audio::DSP::Filters::CPluginsChainFilter;
    Mirren::DataModel::Objects::CMTSharedMetadata loaders;
    Mirren::Audio::DSP::AddAudioPlayerLoaders(loaders);
    const Mirren::Audio::DSP::CAutoAudioIOMapper mapper(kMinimumChannels, kMinimumChannels,
                                                        &CStereoIOAudioInitConfig::GetInstance());
    // The settings only point to the mapper and the loaders, so both locals must exist before the
    // chain is constructed from them.
    CPluginsChainFilter::Settings settings;
    settings.slotsCount = slotsCount;
    settings.lockedEntry = lockedDefault;
    settings.readOnlyEntry = false;
    settings.referenceEntry = true;
    settings.bypassParams = true;
    settings.ioMapper = &mapper;
    settings.extraFactory = &loaders;
    auto chain = std::make_unique<CPluginsChainFilter>(hostInfo, settings);
    // Must precede the loop below: each append is meant to lengthen the list, and the router needs
    // the number of this chain's first slot.
    chain->SetMIDIRouter(midiRouter, slotList.GetSlotsCount());
    // Ascending order keeps a slot's place in the list equal to the first number plus its index in
    // the chain.
    for (int32_t slot = 0; slot < chain->GetSlotsCount(); ++slot)
        slotList.AppendSlot(chain->GetSlot(slot));
    return chain.release();
}

} // namespace PluginsFilters
