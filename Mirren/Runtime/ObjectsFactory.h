// The process-wide registry that maps (class id, interface id) pairs to the factories that make
// them. Callers go through the functions of ObjectFactory.h; this header is for the registry's own
// code and its tests.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include <memory>
#include <utility>

namespace Mirren::Runtime
{

// One instance per process, created on first use and destroyed at exit after every exit step that
// was registered once it existed. It borrows the factories: its destruction frees the keys and
// never deletes a factory. No lock (see ObjectFactory.h for who writes when).
class CObjectsFactory : public virtual IObjectFactory
{
public:
    [[nodiscard]] static CObjectsFactory& GetInstance();

    CObjectsFactory(const CObjectsFactory&) = delete;
    CObjectsFactory& operator=(const CObjectsFactory&) = delete;
    ~CObjectsFactory() override;

    // Delegates to the factory registered for the pair, with the two ids as given (not the key).
    [[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId) const override;

    // The key of a pair: classId, "-", interfaceId, with nothing normalised; a null id reads as "",
    // so two null ids give "-".
    [[nodiscard]] static Core::CCharString MakeKey(const char* classId, const char* interfaceId);

    // The factory stored under key, or null.
    [[nodiscard]] IObjectFactory* Find(const char* key) const;
    // The factory stored under the pair's key, or null. Allocates nothing: the pair is hashed and
    // compared in place, as the key it would join to.
    [[nodiscard]] IObjectFactory* Find(const char* classId, const char* interfaceId) const noexcept;
    // Stores factory under key, which the map owns from now on. When key is present already
    // nothing changes and the factory stored before is returned with false; otherwise factory,
    // with true.
    std::pair<IObjectFactory*, bool> Insert(Core::CCharString key, IObjectFactory* factory);
    // Removes the entry under key and frees its key; the factory is not deleted. Nothing happens
    // when key is absent.
    void Erase(const char* key);
    // The same for the pair's key, without building it.
    void Erase(const char* classId, const char* interfaceId);

private:
    // The text-keyed map of the factories, defined with the map's heavy header in the source file.
    struct CFactoryMap;

    CObjectsFactory();

    // Never null.
    std::unique_ptr<CFactoryMap> factories;
};

} // namespace Mirren::Runtime
