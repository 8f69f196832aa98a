// The mixer's life: its teardown order and the parts it hands out for inspection.
#include "PluginsFilters/NetMixer.h"

#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/IO/FileRecorder.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "PluginsFilters/CorvexLatencyFilter.h"
#include "PluginsFilters/NetMixerEndpoint.h"
#include "PluginsFilters/NetMixerRetiredValues.h"

namespace PluginsFilters
{

using namespace Mirren::Audio::DSP;
using namespace Mirren::Audio::DSP::Filters;

// Members and the base chain are destroyed only after this body, so the filters reached through
// the borrowed pointers here still exist.
CNetMixer::~CNetMixer()
{
    // The network threads go first: they must not reach a bus while the chain takes it apart.
    for (size_t bus = 0; bus < receiveFilters.size(); ++bus)
    {
        // One index serves both arrays, as each has kNetworkBussesCount entries; a null entry is
        // skipped.
        if (receiveFilters[bus] != nullptr)
            receiveFilters[bus]->StopServer();
        if (sendFilters[bus] != nullptr)
            sendFilters[bus]->RequestStop();
    }
    if (paramsMap != nullptr)
        paramsMap->Release();
    if (midiMap != nullptr)
        midiMap->Release();
    // A waiting value holds a reference of its own, apart from those of the maps above, so the
    // pointer alone decides, whatever isWaiting says.
    for (const CWaitingProperty& waiting : waitingProperties)
    {
        if (waiting.value != nullptr)
            waiting.value->Release();
    }
    endpoint->router.SetRoutingTable(nullptr);
    // The list holds plain pointers, so clearing it deletes no slot.
    slotList.clear();
}

CNetworkClientFilter* CNetMixer::GetSendFilter(int32_t bus) const
{
    // The range test comes before the cast, which would turn -1 into a huge index.
    return bus >= 0 && bus < kNetworkBussesCount ? sendFilters[static_cast<size_t>(bus)] : nullptr;
}

CNetworkServerFilter* CNetMixer::GetReceiveFilter(int32_t bus) const
{
    return bus >= 0 && bus < kNetworkBussesCount ? receiveFilters[static_cast<size_t>(bus)]
                                                 : nullptr;
}

CCorvexLatencyFilter* CNetMixer::GetLatencyFilter(int32_t bus) const
{
    // Must precede the range test, which would answer null for -1.
    if (bus == -1)
        return selfLatencyFilter;
    return bus >= 0 && bus < kNetworkBussesCount ? busLatencyFilters[static_cast<size_t>(bus)]
                                                 : nullptr;
}

CFileRecorder* CNetMixer::GetRecorder(int32_t chain) const
{
    // Chain numbers are not bus numbers: after strips 0 to 7 and Self at 8, bus 0 is chain 9 and
    // bus 6 is chain 15.
    return chain >= 0 && chain < kChainsCount ? recorders[static_cast<size_t>(chain)] : nullptr;
}

Mirren::Audio::MIDI::CMIDIRouter& CNetMixer::GetMIDIRouter() const
{
    return endpoint->router;
}

int32_t CNetMixer::GetSubFilterOutputCount(int32_t index) noexcept
{
    // The item is read only once its filter is known to exist; other indices get the base chain's
    // answer.
    if (GetFilter(index) == nullptr)
        return CFilterChain::GetSubFilterOutputCount(index);
    return GetItem(index).layoutOutputs;
}

} // namespace PluginsFilters
