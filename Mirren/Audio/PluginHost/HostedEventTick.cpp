// The GUI-thread turn of a slot's action: a timer of the skin's provider, or of its own thread.
#include "Mirren/Audio/PluginHost/HostedEventTick.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/ThreadedTimer.h"

namespace Mirren::Audio::PluginHost
{

CHostedEventTick::CHostedEventTick() = default;

CHostedEventTick::~CHostedEventTick()
{
    Unbind();
}

void CHostedEventTick::Bind(System::ITimerProvider* timers, System::IThreadInvoker* invoker)
{
    Unbind();
    if (timers == nullptr && invoker != nullptr)
    {
        // Disabled until a command starts: no thread while nothing is to be delivered.
        ownTimer = std::make_unique<System::CThreadedTimer>(invoker, false);
        timers = ownTimer.get();
    }
    provider = timers;
}

void CHostedEventTick::Unbind()
{
    Stop(started, false);
    provider = nullptr;
    ownTimer.reset();
}

bool CHostedEventTick::Start(int periodMs, Core::ICommand* command)
{
    if (provider == nullptr || command == nullptr || !provider->AddTimer(periodMs, command))
        return false;
    started = command;
    if (ownTimer != nullptr)
        ownTimer->SetEnabled(true);
    return true;
}

void CHostedEventTick::Stop(Core::ICommand* command, bool destroy)
{
    if (command == nullptr)
        return;
    if (command == started)
    {
        started = nullptr;
        if (ownTimer != nullptr)
            ownTimer->SetEnabled(false);
    }
    if (provider != nullptr)
        provider->RemoveTimer(command, destroy);
    else if (destroy)
        delete command;
}

} // namespace Mirren::Audio::PluginHost
