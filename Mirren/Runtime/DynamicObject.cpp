// The dynamic object assembled from parts held under their ids.
#include "Mirren/Runtime/DynamicObject.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Destroy.h"
#include "Mirren/Core/StringKeyMap.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace Mirren::Runtime
{

// The map from id (the map's own copy) to the holder of the part answering for it.
class CDynamicObject::CParts
{
public:
    explicit CParts(std::size_t bucketCount) : holders(bucketCount) {}

    Core::TStringKeyMap<std::unique_ptr<Core::IVoid>> holders;
};

CDynamicObject::CDynamicObject() : CDynamicObject(kMinBucketCount) {}

CDynamicObject::CDynamicObject(std::size_t initialBucketCount)
    : parts(std::make_unique<CParts>(std::bit_ceil(std::max(initialBucketCount, kMinBucketCount))))
{
}

CDynamicObject::~CDynamicObject() = default;

const void* CDynamicObject::GetInterface(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    const auto found = Core::FindText(parts->holders, id);
    if (found == parts->holders.end())
        return nullptr;
    return found->second->GetConst();
}

void* CDynamicObject::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    const auto found = Core::FindText(parts->holders, id);
    if (found == parts->holders.end())
        return nullptr;
    return found->second->Get();
}

bool CDynamicObject::AddSubObject(Core::IVoid* holder, const char* id)
{
    // Ours from here on: a refused holder goes when this function returns.
    std::unique_ptr<Core::IVoid> ownedHolder(holder);
    if (ownedHolder == nullptr || Core::IsNullOrEmpty(id))
        return false;
    if (Core::FindText(parts->holders, id) != parts->holders.end())
        return false;
    parts->holders.emplace(Core::CCharString(id), std::move(ownedHolder));
    return true;
}

} // namespace Mirren::Runtime
