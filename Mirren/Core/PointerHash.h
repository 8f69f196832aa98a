// The hash map keyed by object addresses, hashed with FNV-1a over the bytes of the address. Its
// map header is heavy: include this from source files only.
#pragma once

#include "Mirren/Core/StringHash.h"

#include <boost/unordered_map.hpp>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace Mirren::Core
{

// FNV-1a 64 over the bytes of the pointer value, lowest byte first, whatever the byte order of
// the machine; the map mixes the value into a bucket index itself.
class CPointerHash
{
public:
    [[nodiscard]] std::size_t operator()(const void* pointer) const noexcept
    {
        auto value = reinterpret_cast<std::uintptr_t>(pointer);
        uint64_t hash = kFnv1a64OffsetBasis;
        for (std::size_t byteIndex = 0; byteIndex < sizeof(value); ++byteIndex)
        {
            hash = AddFnv1a64Byte(hash, static_cast<unsigned char>(value));
            value >>= CHAR_BIT;
        }
        return static_cast<std::size_t>(hash);
    }
};

// A hash map from object addresses (not owned: the map never touches the objects) to values.
// Not locked, as TStringKeyMap.
template<typename Key, typename Value>
using TPointerKeyMap = boost::unordered_map<Key*, Value, CPointerHash>;

} // namespace Mirren::Core
