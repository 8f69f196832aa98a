// Finding a loaded object's range through the loader's list of objects.
#include "tools/rt-watch/ObjectRange.h"

#include <link.h>

namespace Corvex::RTWatch
{
namespace
{
// Walks the dynamic loader's list of loaded objects to find the one that holds an address.
// FindObjectRange passes a CSearch through dl_iterate_phdr to MatchObject, which fills in the
// range on a hit; without a hit the range keeps its empty default.
struct CSearch
{
    uintptr_t address;
    CAddressRange range;
};

int MatchObject(dl_phdr_info* info, size_t, void* data) noexcept
{
    auto& search = *static_cast<CSearch*>(data);
    // Starts inverted, so an object without loadable segments matches no address.
    CAddressRange range{UINTPTR_MAX, 0};
    for (int index = 0; index < info->dlpi_phnum; ++index)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[index];
        if (header.p_type != PT_LOAD)
            continue;
        const uintptr_t segment = info->dlpi_addr + header.p_vaddr;
        range.start = segment < range.start ? segment : range.start;
        range.end = segment + header.p_memsz > range.end ? segment + header.p_memsz : range.end;
    }
    if (search.address < range.start || search.address >= range.end)
        return 0;
    search.range = range;
    // A non-zero result ends the walk.
    return 1;
}
} // namespace

CAddressRange FindObjectRange(const void* address) noexcept
{
    CSearch search{reinterpret_cast<uintptr_t>(address), CAddressRange()};
    dl_iterate_phdr(MatchObject, &search);
    return search.range;
}

} // namespace Corvex::RTWatch
