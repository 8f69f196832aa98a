// The periodic turn on the GUI thread that takes up what hosted plug-ins raised off it, so that
// the raising thread, the audio thread included, only marks its work and never posts.
#pragma once

#include <memory>

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::System
{
class CThreadedTimer;
class IThreadInvoker;
class ITimerProvider;
} // namespace Mirren::System

namespace Mirren::Audio::PluginHost
{

// Runs one command periodically on the invoker's thread: as a timer of the given timer provider
// (whose timers run on that thread), or, without one, of a ticking thread of its own that hands
// each tick to the invoker. That thread only runs while a command is started; it is never the
// audio thread, so it may post. Owned by a slot's action; bound, started, stopped and destroyed
// on the invoker's thread.
class CHostedEventTick
{
public:
    CHostedEventTick();
    CHostedEventTick(const CHostedEventTick&) = delete;
    CHostedEventTick& operator=(const CHostedEventTick&) = delete;
    ~CHostedEventTick();

    // Not RT: may make the ticking thread's timer. Either may be null; with neither, no tick
    // can run.
    void Bind(System::ITimerProvider* timers, System::IThreadInvoker* invoker);
    // Stops the command started, if any, and forgets the provider and the invoker.
    void Unbind();
    [[nodiscard]] bool CanTick() const noexcept { return provider != nullptr; }

    // Runs command (borrowed) every periodMs from now on; false when no tick can run.
    bool Start(int periodMs, Core::ICommand* command);
    // Stops the command's tick; afterwards it runs no more and may be deleted (with destroy
    // set, it is deleted here, also when it had no tick). Null does nothing.
    void Stop(Core::ICommand* command, bool destroy);

private:
    System::ITimerProvider* provider = nullptr;
    std::unique_ptr<System::CThreadedTimer> ownTimer;
    Core::ICommand* started = nullptr;
};

} // namespace Mirren::Audio::PluginHost
