// A small least-recently-used cache under its own lock: what remembers, for the running process,
// where missing plug-in modules were found.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <utility>

namespace Mirren::Audio::PluginHost
{

// Keeps at most maximumSize entries once more than maximumSize + elasticity have been inserted
// (maximumSize 0 keeps everything). A lookup or an insert makes its entry the most recently
// used; pruning drops the least recently used. Map is a map from Key to a position in the
// entries' list (Map::mapped_type must be TLRUCache::EntryPosition). Every operation runs
// entirely under the cache's Lock, so any thread may use it.
template<typename Key, typename Value, typename Lock, typename Map>
class TLRUCache
{
public:
    using Entry = std::pair<Key, Value>;
    using EntryPosition = typename std::list<Entry>::iterator;

    TLRUCache(uint64_t maximumSize, uint64_t elasticity)
        : maximumSize(maximumSize), elasticity(elasticity)
    {
    }
    TLRUCache(const TLRUCache&) = delete;
    TLRUCache& operator=(const TLRUCache&) = delete;
    virtual ~TLRUCache() = default;

    // True and out set when the key is present; out is untouched otherwise.
    bool Lookup(const Key& key, Value& out)
    {
        const std::lock_guard<Lock> guard(lock);
        const auto found = index.find(key);
        if (found == index.end())
            return false;
        entries.splice(entries.begin(), entries, found->second);
        out = found->second->second;
        return true;
    }

    // Adds the entry, or replaces the value of a present key.
    void Insert(const Key& key, Value value)
    {
        const std::lock_guard<Lock> guard(lock);
        const auto found = index.find(key);
        if (found != index.end())
        {
            found->second->second = std::move(value);
            entries.splice(entries.begin(), entries, found->second);
            return;
        }
        entries.emplace_front(key, std::move(value));
        index.emplace(key, entries.begin());
        PruneLocked();
    }

    // Removes least recently used entries down to the maximum size, once the entries reach the
    // maximum size plus the elasticity; the number removed.
    uint64_t Prune()
    {
        const std::lock_guard<Lock> guard(lock);
        return PruneLocked();
    }

    [[nodiscard]] uint64_t GetSize()
    {
        const std::lock_guard<Lock> guard(lock);
        return index.size();
    }

private:
    uint64_t PruneLocked()
    {
        const uint64_t count = index.size();
        if (maximumSize == 0 || count < maximumSize + elasticity)
            return 0;
        uint64_t removed = 0;
        while (index.size() > maximumSize)
        {
            index.erase(entries.back().first);
            entries.pop_back();
            ++removed;
        }
        return removed;
    }

    Lock lock;
    Map index;
    // Most recently used first.
    std::list<Entry> entries;
    uint64_t maximumSize;
    uint64_t elasticity;
};

} // namespace Mirren::Audio::PluginHost
