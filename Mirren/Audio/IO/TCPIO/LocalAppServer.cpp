// The in-process server: the registry does the meeting, the buffer does the rest.
#include "Mirren/Audio/IO/TCPIO/LocalAppServer.h"

#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"

namespace Mirren::Audio::IO::TCPIO
{

CLocalAppServer::CLocalAppServer(int port, CLocalAppStreamRegistry* registry)
    : port(port), registry(registry != nullptr ? *registry : CLocalAppStreamRegistry::GetInstance())
{
}

CLocalAppServer::~CLocalAppServer()
{
    registry.ReleaseReceiver(buffer.exchange(nullptr));
}

bool CLocalAppServer::Start()
{
    // A second acquire would be refused and lose track of the side this server already holds.
    if (buffer.load() != nullptr)
        return true;
    buffer.store(registry.AcquireForReceiver(port));
    isPortInUse.store(buffer.load() == nullptr);
    return buffer.load() != nullptr;
}

} // namespace Mirren::Audio::IO::TCPIO
