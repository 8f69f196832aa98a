// What the machine offers for parallel work: the processor count that sizes the worker pools, and
// the pause hint of a thread that spins while another finishes a short piece of work.
#pragma once

namespace Mirren::System
{

// The number of logical processors online as the system reports it; at least 1.
[[nodiscard]] int GetProcessorCount() noexcept;

// RT: one step of a spin on a flag that another thread is about to set. It tells the processor
// that the loop waits (less power, the sibling hardware thread runs) and never enters the kernel,
// so the spinning thread keeps its processor and never sleeps.
inline void PauseProcessor() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace Mirren::System
