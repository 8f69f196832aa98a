// The receive filter's control command: applies the settings the audio thread handed over,
// replaces the server when its address or quality changes, keeps the gateway mapping and starts
// the server, on a worker of the background pool.
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/AudioServerInterface.h"
#include "Mirren/Audio/IO/TCPIO/LocalAppServer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Mirren/Audio/IO/TCPIO/UPnPPortMapping.h"
#include "Mirren/Core/ScopedLock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

constexpr int kReceiveParam = 0;
constexpr int kScopeParam = 1;
constexpr int kPortParam = 2;
constexpr int kResamplingParam = 4;
constexpr int kDriftCompParam = 5;
constexpr int kUPnPRedirectParam = 7;
constexpr int kNicknameString = 0;
constexpr int kNetworkScope = 2;
constexpr int kUPnPDisabled = 0;
constexpr int kUPnPConnecting = 1;
constexpr int kUPnPSuccess = 2;
constexpr int kUPnPError = 3;
// The buffer holds at least this many samples, whatever the block length, and at least this
// many seconds at the rate it runs at: a start fills up to three quarters of it, enough for the
// 2 s pause that a probing TCP (BBR) makes at a round trip of about 660 ms (a path grown longer)
// and its store's jitter. Its MIDI events' room stays that of the least capacity: far above any
// instrument's stream over so long.
constexpr int kMinBufferCapacity = 40960;
constexpr double kMinBufferSeconds = 2.7;
// The MIDI activity falls from 1 to 0 in this many seconds.
constexpr double kMIDIActivityDecaySeconds = 0.1;

[[nodiscard]] int Round(double value) noexcept
{
    return static_cast<int>(std::lround(value));
}

} // namespace

const char* CNetworkServerFilter::GetListenHost(int scope) noexcept
{
    return scope == kNetworkScope ? "0.0.0.0" : "localhost";
}

std::unique_ptr<IO::TCPIO::AudioServerInterface>
CNetworkServerFilter::CreateServer(int scope, const std::string& host, int port, double rate)
{
    if (scope == 0)
        return std::make_unique<IO::TCPIO::CLocalAppServer>(port);
    return std::make_unique<IO::TCPIO::ThreadedTCPAudioMIDIServer>(host, port, rate);
}

void CNetworkServerFilter::SetServerFactory(ServerFactory factory)
{
    serverFactory = std::move(factory);
}

std::unique_ptr<IO::TCPIO::AudioServerInterface>
CNetworkServerFilter::ExchangeServer(std::unique_ptr<IO::TCPIO::AudioServerInterface> replacement)
{
    std::unique_ptr<IO::TCPIO::AudioServerInterface> old;
    {
        Core::CScopedLock lock(&serverLock);
        old = std::move(server);
        server = std::move(replacement);
        audioServer.store(server.get());
    }
    // A block that read the old server may still be pulling from it.
    audioServerUse.WaitForUse();
    return old;
}

void CNetworkServerFilter::DestroyServerAndMapping()
{
    mapping.reset();
    mappingRenewalTicks.store(INT64_MAX);
    // Destroyed outside the lock: its destructor waits for the server thread to end.
    ExchangeServer(nullptr).reset();
    {
        Core::CScopedLock lock(&upnpLock);
        upnpAddress.clear();
    }
    upnpStatus.store(kUPnPDisabled);
    appliedHost.clear();
    appliedScope = -1;
    appliedPort = -1;
    appliedQuality = -1;
    isUPnPWanted = false;
    isReceiveApplied.store(false);
}

void CNetworkServerFilter::UpdateServer()
{
    {
        const std::lock_guard<std::mutex> lock(controlConfigLock);
        runConfig = controlConfig;
    }
    background.AcquireSamples(0);
    const CFilterProperties& values = background.GetWorkerBuffer().properties;
    if (HasChanges(values))
        ApplyControlValues(values);
    if (mapping != nullptr && mapping->RenewIfDue(std::chrono::steady_clock::now()))
        PublishMapping();
    background.ReleaseWorkerValues();
    background.FlushTarget();
    background.RunPendingItems();
    StartServer();
}

void CNetworkServerFilter::ApplyControlValues(const IConstFilterProperties& values)
{
    const auto& params = values.GetParamsValues();
    isDriftCompensationApplied = params.GetAt(kDriftCompParam) > 0.5;
    const int quality = Round(params.GetAt(kResamplingParam));
    const bool isReceiving = params.GetAt(kReceiveParam) > 0.5;
    const int scope = std::clamp(Round(params.GetAt(kScopeParam)), 0, kNetworkScope);
    const int port = Round(params.GetAt(kPortParam));
    const bool isWanted =
        Round(params.GetAt(kUPnPRedirectParam)) != 0 && isReceiving && scope == kNetworkScope;
    const bool isPortChanged = port != appliedPort;
    if (isWanted != isUPnPWanted || isPortChanged)
    {
        isUPnPWanted = isWanted;
        {
            Core::CScopedLock lock(&upnpLock);
            upnpAddress.clear();
        }
        upnpStatus.store(isWanted ? kUPnPConnecting : kUPnPDisabled);
        // The old port's mapping goes first.
        mapping.reset();
        mappingRenewalTicks.store(INT64_MAX);
    }
    ReplaceServerIfNeeded(isReceiving, scope, port, quality);
    const IConstDirtyFlags& stringsDirty = values.GetDirty(kInputKindStrings);
    if (kNicknameString < stringsDirty.GetCount() && stringsDirty.GetAt(kNicknameString).IsDirty())
    {
        const SharedText* text = values.GetStringsValues().GetAt(kNicknameString);
        // Cut where a sender would refuse the reply that names it.
        nickname = IO::TCPIO::ClipNetworkName(
            text != nullptr && text->Get() != nullptr ? text->Get() : "");
        if (server != nullptr && server->GetStreamBuffer() != nullptr)
            server->GetStreamBuffer()->SetServerName(nickname.c_str());
    }
    if (isUPnPWanted && mapping == nullptr)
        UpdateMapping(port);
    isReceiveApplied.store(isReceiving);
    if (isReceiving && server == nullptr)
    {
        const double rate = runConfig.sampleRate;
        auto created = serverFactory ? serverFactory(scope, appliedHost, port, rate)
                                     : CreateServer(scope, appliedHost, port, rate);
        if (created != nullptr)
        {
            created->SetDriftCompensation(isDriftCompensationApplied);
            created->SetResamplingQuality(quality);
        }
        ExchangeServer(std::move(created)).reset();
    }
}

void CNetworkServerFilter::UpdateMapping(int port)
{
    upnpStatus.store(kUPnPConnecting);
    // Blocks this worker only: no lock is held while the gateway is searched and asked.
    const int lease = upnpLeaseSeconds > 0 ? upnpLeaseSeconds : IO::TCPIO::kUPnPLeaseSeconds;
    // A failed mapping is kept too, so that it is not tried again until the wish or the port
    // changes.
    mapping = std::make_unique<IO::TCPIO::CUPnPPortMapping>(port, upnpDescription.c_str(),
                                                            upnpDiscovery, lease);
    PublishMapping();
}

void CNetworkServerFilter::PublishMapping()
{
    upnpStatus.store(mapping->IsMapped() ? kUPnPSuccess : kUPnPError);
    {
        Core::CScopedLock lock(&upnpLock);
        upnpAddress = mapping->GetExternalAddress();
    }
    const auto renewal = mapping->GetRenewalTime();
    mappingRenewalTicks.store(renewal == std::chrono::steady_clock::time_point::max()
                                  ? INT64_MAX
                                  : static_cast<int64_t>(renewal.time_since_epoch().count()));
}

bool CNetworkServerFilter::HasClockReached(int64_t ticks) noexcept
{
    return static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) >=
           ticks;
}

void CNetworkServerFilter::ReplaceServerIfNeeded(bool isReceiving, int scope, int port, int quality)
{
    const std::string host = GetListenHost(scope);
    if (port == appliedPort && host == appliedHost && scope == appliedScope && isReceiving &&
        quality == appliedQuality)
        return;
    appliedHost = host;
    appliedScope = scope;
    appliedPort = port;
    appliedQuality = quality;
    // Destroyed outside the lock: its destructor waits for the server thread to end.
    ExchangeServer(nullptr).reset();
}

void CNetworkServerFilter::StartServer()
{
    if (server == nullptr)
        return;
    server->SetDriftCompensation(isDriftCompensationApplied);
    if (server->GetActiveStreamBuffer() != nullptr || !server->Start())
        return;
    IO::TCPIO::CAudioMIDIStreamBuffer* buffer = server->GetStreamBuffer();
    if (buffer == nullptr)
        return;
    const int rateCapacity = static_cast<int>(std::min(
        std::ceil(std::max(runConfig.sampleRate, 0.0) * kMinBufferSeconds), double{1 << 24}));
    buffer->Configure(std::max(runConfig.outputChannels, 1),
                      std::max({runConfig.maxBlockSize, kMinBufferCapacity, rateCapacity}),
                      std::max(runConfig.maxBlockSize, kMinBufferCapacity));
    buffer->SetServerName(nickname.c_str());
    buffer->SetMIDIActivityDecay(kMIDIActivityDecaySeconds * runConfig.sampleRate);
    buffer->Reset(runConfig.sampleRate);
    // The flag first: the audio thread takes it with the first block that finds the buffer
    // active.
    isBufferResetPending.store(true);
    server->Enable();
}

} // namespace Mirren::Audio::DSP::Filters
