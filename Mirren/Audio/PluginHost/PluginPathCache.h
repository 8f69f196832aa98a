// Where missing plug-in modules were found in this process: one cache of paths per plug-in
// format, so that every further reference to a missing module finds it without a new search.
#pragma once

#include "Mirren/Audio/PluginHost/LRUCache.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringHash.h"

#include <mutex>
#include <unordered_map>

namespace Mirren::Audio::PluginHost
{

using PathPosition = std::list<std::pair<Core::CCharString, Core::CCharString>>::iterator;
using PathIndex = std::unordered_map<Core::CCharString, PathPosition, Core::CStringHash,
                                     Core::CStringEquals>;
using PathLRUCache = TLRUCache<Core::CCharString, Core::CCharString, std::mutex, PathIndex>;
// Compiled once, in PluginPathCache.cpp.
extern template class TLRUCache<Core::CCharString, Core::CCharString, std::mutex, PathIndex>;

// Keys and values are module paths compared byte for byte: two spellings of one path that
// differ in letter case are two keys.
class CPluginPathCache : public PathLRUCache
{
public:
    CPluginPathCache(uint64_t maximumSize, uint64_t elasticity);
    ~CPluginPathCache() override;
};

// The number of path pairs each format's cache keeps.
inline constexpr uint64_t kPluginPathCacheSize = 64;

// The process-wide caches, built on first use and destroyed at exit; any thread may use them.
[[nodiscard]] CPluginPathCache& GetVSTPathCache();
[[nodiscard]] CPluginPathCache& GetVST3PathCache();

} // namespace Mirren::Audio::PluginHost
