// Mapping and release of the JIT's code blocks: one shared memory object seen through an
// executable view placed near the JIT's helpers and a writable view anywhere.
#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"

#include <sys/mman.h>
#include <unistd.h>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

size_t RoundUp(size_t bytes, size_t granule)
{
    return (bytes + granule - 1) / granule * granule;
}

// The executable view at exactly hint, or null when something else lives there. Kernels before
// 4.17 take MAP_FIXED_NOREPLACE as a plain hint, so a mapping elsewhere is given back.
uint8_t* MapExecutableAt(uintptr_t hint, size_t bytes, int fd)
{
    void* const wanted = reinterpret_cast<void*>(hint);
    void* const block =
        mmap(wanted, bytes, PROT_READ | PROT_EXEC, MAP_SHARED | MAP_FIXED_NOREPLACE, fd, 0);
    if (block == MAP_FAILED)
        return nullptr;
    if (block != wanted)
    {
        munmap(block, bytes);
        return nullptr;
    }
    return static_cast<uint8_t*>(block);
}

uint8_t* MapExecutable(uintptr_t nearAddress, size_t bytes, size_t step, size_t systemPageBytes,
                       int fd)
{
    for (int i = 1; i <= JITCodePage::kPlacementTries; ++i)
    {
        const uintptr_t hint = RoundUp(nearAddress + i * step, systemPageBytes);
        if (hint <= nearAddress)
            break; // past the top of the address space
        if (uint8_t* const block = MapExecutableAt(hint, bytes, fd))
            return block;
    }
    void* const block = mmap(nullptr, bytes, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0);
    return block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
}

} // namespace

uint32_t JITCodePage::UsableBytes(uint32_t requestedBytes, size_t systemPageBytes)
{
    return static_cast<uint32_t>(RoundUp(requestedBytes, systemPageBytes) - 2);
}

size_t JITCodePage::PlacementStep(uint32_t requestedBytes, size_t systemPageBytes)
{
    return requestedBytes > 2 * systemPageBytes ? requestedBytes : 2 * systemPageBytes;
}

JITCodePage::JITCodePage(uint32_t requestedBytes, const void* nearAddress)
{
    const long systemPage = sysconf(_SC_PAGESIZE);
    if (systemPage <= 0 || requestedBytes == 0)
        return;
    const size_t systemPageBytes = static_cast<size_t>(systemPage);
    const size_t bytes = RoundUp(requestedBytes, systemPageBytes);
    const int fd = memfd_create("mirren-jit-code", MFD_CLOEXEC);
    if (fd < 0)
        return;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0)
    {
        close(fd);
        return;
    }
    uint8_t* const executable =
        MapExecutable(reinterpret_cast<uintptr_t>(nearAddress), bytes,
                      PlacementStep(requestedBytes, systemPageBytes), systemPageBytes, fd);
    void* const writableView =
        executable ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    // The views keep the memory object alive; the descriptor is not needed any more.
    close(fd);
    if (writableView == MAP_FAILED)
    {
        if (executable)
            munmap(executable, bytes);
        return;
    }
    page = executable;
    writable = static_cast<uint8_t*>(writableView);
    mappedBytes = bytes;
    size = UsableBytes(requestedBytes, systemPageBytes);
}

JITCodePage::~JITCodePage()
{
    if (page == nullptr)
        return;
    munmap(page, mappedBytes);
    munmap(writable, mappedBytes);
}

void JITCodePage::Drop()
{
    if (--references == 0)
        delete this;
}

bool JITCodePage::Contains(const uint8_t* code) const
{
    return page != nullptr && code >= page && code < page + size;
}

uint8_t* JITCodePage::WritableAt(const uint8_t* code) const
{
    return Contains(code) ? writable + (code - page) : nullptr;
}

} // namespace Mirren::AngelScriptEngine::JIT
