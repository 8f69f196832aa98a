/*
 * Checks what CreatePluginsChain builds against a recording slot list. One test creates two chains
 * on the same list and compares the recorded slot addresses, first indexes and routers with what
 * the chains report. The other takes a single chain, reads its parameter and property metadata,
 * and runs the channel mapper made from that metadata over a few layouts.
 */
#include "PluginsFilters/PluginsChainFactory.h"

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/AutoAudioIOMappingFactory.h"
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/MIDI/MIDIRouter.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "PluginsFilters/MixerIOConfigurations.h"
#include "PluginsFilters/PluginSlotList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CHostedPluginSlot;
using Mirren::Audio::DSP::Filters::CPluginsChainFilter;

// Keeps plain pointers in the order they were appended and frees nothing, so an entry is usable
// only while the slot it points to lives.
class CSlotList final : public IPluginSlotList
{
public:
    [[nodiscard]] int32_t GetSlotsCount() const override
    {
        return static_cast<int32_t>(slots.size());
    }
    void AppendSlot(CHostedPluginSlot& slot) override { slots.push_back(&slot); }

    std::vector<CHostedPluginSlot*> slots;
};

TEST(PluginsChainFactoryTest, SlotsAreAppendedInOrderAndTheFirstIndexHandedOver)
{
    CSlotList slotList;
    Mirren::Audio::MIDI::CMIDIRouter router(2, false);
    const auto& hostInfo = GetMixerHostProcessInfo();
    std::unique_ptr<Mirren::Audio::DSP::IFilter> first(
        CreatePluginsChain(slotList, hostInfo, &router, 4, true));
    // Creation order matters: the list already holds the first chain's four slots here, so this
    // chain is expected to start at index 4, where the first started at 0.
    std::unique_ptr<Mirren::Audio::DSP::IFilter> second(
        CreatePluginsChain(slotList, hostInfo, nullptr, 4, true));
    // A cast to a reference throws std::bad_cast on a wrong type, so the test fails here instead
    // of going on with a null pointer.
    auto& firstChain = dynamic_cast<CPluginsChainFilter&>(*first);
    auto& secondChain = dynamic_cast<CPluginsChainFilter&>(*second);
    EXPECT_EQ(firstChain.GetFirstPluginIndex(), 0);
    EXPECT_EQ(firstChain.GetMIDIRouter(), &router);
    EXPECT_EQ(secondChain.GetFirstPluginIndex(), 4);
    EXPECT_EQ(secondChain.GetMIDIRouter(), nullptr);
    // Must stop the test on a mismatch, because the loop below reads up to index 4 + 3 = 7.
    ASSERT_EQ(slotList.slots.size(), 8u);
    for (int slot = 0; slot < 4; ++slot)
    {
        // Addresses are compared, so a copy of a slot in the list would fail.
        EXPECT_EQ(slotList.slots[static_cast<size_t>(slot)], &firstChain.GetSlot(slot));
        EXPECT_EQ(slotList.slots[static_cast<size_t>(4 + slot)], &secondChain.GetSlot(slot));
    }
    EXPECT_EQ(first->GetProcessInfo()->GetIOConfigurations().GetCount(), 4);
}

TEST(PluginsChainFactoryTest, SlotsOfferTheFileLoadersAndTheStereoMapper)
{
    CSlotList slotList;
    const auto& hostInfo = GetMixerHostProcessInfo();
    std::unique_ptr<Mirren::Audio::DSP::IFilter> chain(
        CreatePluginsChain(slotList, hostInfo, nullptr, 4, true));
    ASSERT_EQ(chain->GetInputParamsInfo().GetCount(), 4);
    // Indexes count from zero but the names from one, so index 3 is "Bypass 4".
    EXPECT_STREQ(chain->GetInputParamsInfo().GetAt(3).GetName(), "Bypass 4");
    ASSERT_EQ(chain->GetInputCustomPropertiesInfo().GetCount(), 4);
    const auto* metadata = chain->GetInputCustomPropertiesInfo().GetAt(2).GetMetadata();
    ASSERT_NE(metadata, nullptr);
    using Mirren::DataModel::Objects::IDynamicPropertyValueLoader;
    for (const char* name : {"mp3_file_loader", "wav_file_loader", "flac_file_loader",
                             "so_file_loader", "vst3_file_loader"})
        EXPECT_TRUE(metadata->CanCreate(name, IDynamicPropertyValueLoader::kInterfaceId)) << name;
    // A name that must be refused shows that CanCreate does not simply accept everything.
    EXPECT_FALSE(metadata->CanCreate("dll_file_loader", IDynamicPropertyValueLoader::kInterfaceId));

    // The slots' mapper keeps a hosted plug-in to a stereo pair, and to at least one channel.
    using Mirren::Audio::DSP::IAudioInitConfig;
    auto* mapper = static_cast<IAudioInitConfig*>(
        metadata->CreateObject(Mirren::Audio::DSP::CAutoAudioIOMappingFactory::kObjectName,
                               IAudioInitConfig::kInterfaceId, nullptr));
    ASSERT_NE(mapper, nullptr);
    // Takes ownership only after the null check; declared after the chain, so the mapper is
    // destroyed before it.
    const std::unique_ptr<IAudioInitConfig> owned(mapper);
    const struct
    {
        int inputs;
        int outputs;
        int mappedInputs;
        int mappedOutputs;
    } kCases[] = {
        {6, 6, 2, 2},
        {2, 2, 2, 2},
        {1, 1, 1, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.inputs);
        const Mirren::Audio::DSP::CProcessInfo layout(c.inputs, c.outputs);
        Mirren::Audio::DSP::CAudioInitRequest in;
        // The request is 4 channels for every row, so a 6-channel layout must come out as 2,
        // neither 6 nor 4, and a mono layout must stay at 1.
        in.inputChannels = 4;
        in.outputChannels = 4;
        // Fresh for each row, so a result cannot carry over from the previous one.
        Mirren::Audio::DSP::CAudioInitRequest out;
        (void)mapper->MapChannels(out, layout, in);
        EXPECT_EQ(out.inputChannels, c.mappedInputs);
        EXPECT_EQ(out.outputChannels, c.mappedOutputs);
    }
}

} // namespace
} // namespace PluginsFilters
