// One end of the networked mixer's route between two processes in the offline host: the loaded
// bundle's instance as a peer (see PeerRun.h), set up through its parameters and state and read
// through its output parameters, as a VST3 host sees it.
#pragma once

#include "tools/vst3-host/HostedInstance.h"
#include "tools/vst3-host/PeerRun.h"

namespace Steinberg
{
class IPluginFactory;
} // namespace Steinberg

namespace Corvex::VST3Host
{

// One thread, as CHostedInstance. The factory is borrowed and must outlive the peer.
class CHostedPeer final : public IPeerInstance
{
public:
    CHostedPeer(Steinberg::IPluginFactory& factory, std::string name)
        : factory(factory), instance(std::move(name))
    {
    }

    [[nodiscard]] bool Prepare(const CNetworkPeerOptions& options, bool isSender,
                               double sampleRate, std::ostream& errors) override;
    [[nodiscard]] int GetInputChannels() const override { return instance.GetInputChannels(); }
    [[nodiscard]] float* GetInput(int channel) override { return instance.GetInput(channel); }
    [[nodiscard]] int GetMasterChannels() const override;
    [[nodiscard]] const float* GetMaster(int channel) const override;
    void Process(int frames, int64_t position) override;
    // The bus's latency, and the outputs a user watches that the plug-in publishes ("n/a" for
    // those it does not).
    void PrintReadings(std::ostream& out) override;
    void Stop() override { instance.Stop(); }

private:
    Steinberg::IPluginFactory& factory;
    CHostedInstance instance;
    int bus = 1;
    bool isSender = false;
};

} // namespace Corvex::VST3Host
