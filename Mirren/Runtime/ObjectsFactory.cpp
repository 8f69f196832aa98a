// The registry of object factories and the functions that reach it.
#include "Mirren/Runtime/ObjectsFactory.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/StringKeyMap.h"

#include <cstring>

namespace Mirren::Runtime
{
namespace
{

constexpr char kSeparator = '-';

// A pair looked up as the key it joins to, without joining it: creation may be asked for on any
// thread, the audio thread included, so a lookup must not allocate a key.
struct SPairKey
{
    const char* classId;
    const char* interfaceId;
};

[[nodiscard]] const char* TextOrEmpty(const char* text) noexcept
{
    return text == nullptr ? "" : text;
}

// The plain FNV-1a of the joined key, fed its three parts in order: the stored keys were hashed
// as whole texts, and FNV-1a of a concatenation is FNV-1a continued over each part.
class CPairKeyHash
{
public:
    [[nodiscard]] std::size_t operator()(const SPairKey& pair) const noexcept
    {
        uint64_t hash = Core::kFnv1a64OffsetBasis;
        hash = AddText(hash, pair.classId);
        hash = Core::AddFnv1a64Byte(hash, static_cast<unsigned char>(kSeparator));
        hash = AddText(hash, pair.interfaceId);
        return static_cast<std::size_t>(hash);
    }

private:
    [[nodiscard]] static uint64_t AddText(uint64_t hash, const char* text) noexcept
    {
        for (text = TextOrEmpty(text); *text != 0; ++text)
            hash = Core::AddFnv1a64Byte(hash, static_cast<unsigned char>(*text));
        return hash;
    }
};

// Byte-for-byte equality of a stored key with the key the pair would join to.
class CPairKeyEquals
{
public:
    [[nodiscard]] bool operator()(const SPairKey& pair, const Core::CCharString& key) const noexcept
    {
        return Matches(pair, key.c_str());
    }

    [[nodiscard]] bool operator()(const Core::CCharString& key, const SPairKey& pair) const noexcept
    {
        return Matches(pair, key.c_str());
    }

private:
    [[nodiscard]] static bool Matches(const SPairKey& pair, const char* key) noexcept
    {
        // The key's terminator differs from any byte of a longer class id, so this never reads
        // past it.
        for (const char* classId = TextOrEmpty(pair.classId); *classId != 0; ++classId, ++key)
            if (*key != *classId)
                return false;
        if (*key != kSeparator)
            return false;
        return std::strcmp(key + 1, TextOrEmpty(pair.interfaceId)) == 0;
    }
};

} // namespace

struct CObjectsFactory::CFactoryMap : public Core::TStringKeyMap<IObjectFactory*>
{
};

CObjectsFactory::CObjectsFactory() : factories(std::make_unique<CFactoryMap>()) {}

CObjectsFactory::~CObjectsFactory() = default;

CObjectsFactory& CObjectsFactory::GetInstance()
{
    // Built on first use, which is the first registration while the module loads, so every exit
    // step registered by a registration runs before this destructor.
    static CObjectsFactory instance;
    return instance;
}

void* CObjectsFactory::CreateObject(const char* classId, const char* interfaceId) const
{
    IObjectFactory* const factory = Find(classId, interfaceId);
    if (factory == nullptr)
        return nullptr;
    return factory->CreateObject(classId, interfaceId);
}

Core::CCharString CObjectsFactory::MakeKey(const char* classId, const char* interfaceId)
{
    static constexpr char kSeparatorText[] = {kSeparator, 0};
    // One allocation per key; only an insertion needs the joined text.
    Core::CCharString key;
    key.Reserve(Core::StringLength(classId) + Core::StringLength(kSeparatorText) +
                    Core::StringLength(interfaceId),
                false);
    key.Append(classId, false);
    key.Append(kSeparatorText, false);
    key.Append(interfaceId, false);
    return key;
}

IObjectFactory* CObjectsFactory::Find(const char* key) const
{
    const auto found = Core::FindText(*factories, key);
    return found == factories->end() ? nullptr : found->second;
}

IObjectFactory* CObjectsFactory::Find(const char* classId, const char* interfaceId) const noexcept
{
    const auto found =
        factories->find(SPairKey{classId, interfaceId}, CPairKeyHash(), CPairKeyEquals());
    return found == factories->end() ? nullptr : found->second;
}

std::pair<IObjectFactory*, bool> CObjectsFactory::Insert(Core::CCharString key,
                                                         IObjectFactory* factory)
{
    const auto [entry, isInserted] = factories->emplace(std::move(key), factory);
    return {entry->second, isInserted};
}

void CObjectsFactory::Erase(const char* key)
{
    const auto found = Core::FindText(*factories, key);
    if (found == factories->end())
        return;
    factories->erase(found);
}

void CObjectsFactory::Erase(const char* classId, const char* interfaceId)
{
    const auto found =
        factories->find(SPairKey{classId, interfaceId}, CPairKeyHash(), CPairKeyEquals());
    if (found == factories->end())
        return;
    factories->erase(found);
}

void* CreateObject(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().CreateObject(classId, interfaceId);
}

bool IsObjectRegistered(const char* classId, const char* interfaceId)
{
    return GetObjectFactory(classId, interfaceId) != nullptr;
}

IObjectFactory* GetObjectFactory(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::GetInstance().Find(classId, interfaceId);
}

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    // A null entry would make every later creation of the pair call through null.
    if (factory == nullptr)
        return false;
    CObjectsFactory& registry = CObjectsFactory::GetInstance();
    return registry.Insert(CObjectsFactory::MakeKey(classId, interfaceId), factory).second;
}

void UnregisterObjectFactory(const char* classId, const char* interfaceId)
{
    CObjectsFactory::GetInstance().Erase(classId, interfaceId);
}

} // namespace Mirren::Runtime
