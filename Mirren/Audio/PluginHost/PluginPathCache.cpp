// The two process-wide path caches, and the one compiled form of the cache they share.
#include "Mirren/Audio/PluginHost/PluginPathCache.h"

namespace Mirren::Audio::PluginHost
{

template class TLRUCache<Core::CCharString, Core::CCharString, std::mutex, PathIndex>;

CPluginPathCache::CPluginPathCache(uint64_t maximumSize, uint64_t elasticity)
    : TLRUCache(maximumSize, elasticity)
{
}

CPluginPathCache::~CPluginPathCache() = default;

CPluginPathCache& GetVSTPathCache()
{
    static CPluginPathCache cache(kPluginPathCacheSize, 0);
    return cache;
}

CPluginPathCache& GetVST3PathCache()
{
    static CPluginPathCache cache(kPluginPathCacheSize, 0);
    return cache;
}

} // namespace Mirren::Audio::PluginHost
