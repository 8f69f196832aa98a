// The text-keyed hash map behind the registry of creatable classes, named attributes,
// dictionaries and data records. Its header is heavy: include this from source files only, and
// keep a map in a header behind a declared-only private struct.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringHash.h"

#include <boost/unordered_map.hpp>

namespace Mirren::Core
{

// A hash map from texts that it owns (each key is the map's own copy) to values. A
// default-constructed map has 16 buckets, allocated at the first insertion, and a maximum load
// factor of 1. Not locked: one writer at a time, or any number of readers while nobody writes.
template<typename Value>
using TStringKeyMap = boost::unordered_map<Core::CCharString, Value, CStringHash, CStringEquals>;

// Looks a plain text up in a text-keyed map without building a key; the map's end() when absent.
template<typename Map>
[[nodiscard]] auto FindText(Map& map, const char* key)
{
    return map.find(key, CStringHash(), CStringEquals());
}

} // namespace Mirren::Core
