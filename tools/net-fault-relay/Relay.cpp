// The fault relay's public face over its loop.
#include "tools/net-fault-relay/Relay.h"

#include "tools/net-fault-relay/RelayLoop.h"

namespace Corvex::NetFaultRelay
{

// Each run gets a new loop built from the kept config, and the presence of that loop is what marks
// the relay as running. Start stores it only once it has started, so a failed start leaves the
// relay stopped. Stop ends the loop before saving its counters for later reads.
CFaultRelay::CFaultRelay(CRelayConfig newConfig)
    : config(std::move(newConfig))
{
}

CFaultRelay::~CFaultRelay()
{
    Stop();
}

bool CFaultRelay::Start(std::string& error)
{
    if (loop)
    {
        error = "the relay is already running";
        return false;
    }
    auto newLoop = std::make_unique<CRelayLoop>(config);
    if (!newLoop->Start(error))
        return false;
    loop = std::move(newLoop);
    return true;
}

void CFaultRelay::Stop()
{
    if (!loop)
        return;
    loop->Stop();
    lastCounters = loop->GetCounters();
    loop.reset();
}

bool CFaultRelay::ApplyStep(const CFaultStep& step)
{
    return loop && loop->ApplyStep(step);
}

int CFaultRelay::GetListenPort() const
{
    return loop ? loop->GetListenPort() : 0;
}

CRelayCounters CFaultRelay::GetCounters() const
{
    return loop ? loop->GetCounters() : lastCounters;
}

} // namespace Corvex::NetFaultRelay
