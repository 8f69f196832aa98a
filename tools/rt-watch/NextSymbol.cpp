// Finding the replaced functions' next definitions, and the arena that serves the allocations
// the lookups make before malloc itself is found.
#include "tools/rt-watch/NextSymbol.h"

#include "tools/rt-watch/Recorder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace Corvex::RTWatch
{
namespace
{
// dlsym's own needs are a few small blocks.
constexpr size_t kArenaBytes = 64 * 1024;

alignas(64) unsigned char arena[kArenaBytes];
std::atomic<size_t> arenaUsed{0};
__thread int findingDepth __attribute__((tls_model("initial-exec"))) = 0;

void WriteError(const char* text) noexcept
{
    // A failed write of a dying process's last words has nowhere else to go.
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}
} // namespace

void* FindNextSymbol(const char* name, const char* version) noexcept
{
    CGuard guard;
    ++findingDepth;
    void* symbol = dlsym(RTLD_NEXT, name);
    // Asked by name alone, the C library gives the oldest version of a symbol it defines twice;
    // a sanitizer's interceptor in front of it defines one only, under no version.
    Dl_info info{};
    if (version != nullptr && symbol != nullptr && dladdr(symbol, &info) != 0 &&
        info.dli_fname != nullptr && std::strstr(info.dli_fname, "/libc.so") != nullptr)
        symbol = dlvsym(RTLD_NEXT, name, version);
    --findingDepth;
    if (symbol == nullptr)
    {
        WriteError("rt-watch: cannot find the next definition of ");
        WriteError(name);
        WriteError("\n");
        abort();
    }
    return symbol;
}

bool IsFindingSymbols() noexcept
{
    return findingDepth > 0;
}

void* AllocateFromArena(size_t size, size_t alignment) noexcept
{
    size_t used = arenaUsed.load(std::memory_order_relaxed);
    for (;;)
    {
        const size_t start = (used + alignment - 1) / alignment * alignment;
        if (start + size > kArenaBytes || start + size < start)
            return nullptr;
        if (arenaUsed.compare_exchange_weak(used, start + size, std::memory_order_relaxed))
            return arena + start;
    }
}

bool IsFromArena(const void* memory) noexcept
{
    const auto* bytes = static_cast<const unsigned char*>(memory);
    return bytes >= arena && bytes < arena + kArenaBytes;
}

size_t ArenaBytesFrom(const void* memory) noexcept
{
    return kArenaBytes - static_cast<size_t>(static_cast<const unsigned char*>(memory) - arena);
}

} // namespace Corvex::RTWatch
