// Waiting for an audio thread's use to end, on the thread that replaced what it used.
#include "Mirren/Audio/IO/TCPIO/RealTimeUse.h"

#include <thread>

namespace Mirren::Audio::IO::TCPIO
{

void CRealTimeUse::WaitForUse() const noexcept
{
    // Sequentially consistent with the replacement's store: a use that entered after this read
    // reads the replacement, so only the use running now must be waited for.
    const uint64_t seen = passes.load(std::memory_order_seq_cst);
    if ((seen & 1) == 0)
        return;
    // Any change means that use has left; the next one reads the replacement.
    while (passes.load(std::memory_order_acquire) == seen)
        std::this_thread::yield();
}

} // namespace Mirren::Audio::IO::TCPIO
