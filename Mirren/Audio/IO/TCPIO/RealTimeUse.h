// Lets a thread that replaces or lets go of something an audio thread uses wait until the audio
// thread is done with it, while the audio thread itself never waits.
#pragma once

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{

// One thread at a time brackets each use with a CRealTimeUsePass. A thread that replaces what
// the uses read publishes the replacement with a sequentially consistent store (the default of
// std::atomic), then calls WaitForUse: when it returns, no use that may have read the old value
// is still running, and the old value may be freed.
class CRealTimeUse
{
public:
    // RT: a use begins; read what it uses after this.
    void Enter() noexcept { passes.fetch_add(1, std::memory_order_seq_cst); }
    // RT: the use ends.
    void Leave() noexcept { passes.fetch_add(1, std::memory_order_release); }
    // Not RT: returns once a use that was running at the call has ended; yields meanwhile. A use
    // lasts one audio block at most.
    void WaitForUse() const noexcept;

private:
    // Odd while a use runs: every Enter and every Leave adds one.
    std::atomic<uint64_t> passes{0};
};

// RT: one use, from construction to destruction.
class CRealTimeUsePass
{
public:
    explicit CRealTimeUsePass(CRealTimeUse& use) noexcept : use(use) { use.Enter(); }
    CRealTimeUsePass(const CRealTimeUsePass&) = delete;
    CRealTimeUsePass& operator=(const CRealTimeUsePass&) = delete;
    ~CRealTimeUsePass() { use.Leave(); }

private:
    CRealTimeUse& use;
};

} // namespace Mirren::Audio::IO::TCPIO
