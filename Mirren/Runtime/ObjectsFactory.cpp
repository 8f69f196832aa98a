// The registry of object factories and the functions that reach it.
#include "Mirren/Runtime/ObjectsFactory.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/StringKeyMap.h"

namespace Mirren::Runtime
{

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
    IObjectFactory* const factory = Find(MakeKey(classId, interfaceId).c_str());
    if (factory == nullptr)
        return nullptr;
    return factory->CreateObject(classId, interfaceId);
}

Core::CCharString CObjectsFactory::MakeKey(const char* classId, const char* interfaceId)
{
    static constexpr char kSeparator[] = "-";
    // One allocation per key: every lookup builds one.
    Core::CCharString key;
    key.Reserve(Core::StringLength(classId) + Core::StringLength(kSeparator) +
                    Core::StringLength(interfaceId),
                false);
    key.Append(classId, false);
    key.Append(kSeparator, false);
    key.Append(interfaceId, false);
    return key;
}

IObjectFactory* CObjectsFactory::Find(const char* key) const
{
    const auto found = Core::FindText(*factories, key);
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
    const CObjectsFactory& registry = CObjectsFactory::GetInstance();
    return registry.Find(CObjectsFactory::MakeKey(classId, interfaceId).c_str());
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
    CObjectsFactory& registry = CObjectsFactory::GetInstance();
    registry.Erase(CObjectsFactory::MakeKey(classId, interfaceId).c_str());
}

} // namespace Mirren::Runtime
