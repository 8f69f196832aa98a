// Registration of the creatable classes while the module loads: one MIRREN_REGISTER_CLASS line per
// (class, interface) pair in the class's .cpp; the pair is removed again while the module unloads.
#pragma once

#include "Mirren/Runtime/Export.h"
#include "Mirren/Runtime/ModuleExit.h"
#include "Mirren/Runtime/ObjectFactory.h"


namespace Mirren::Runtime
{

// Registers the generic factory of one pair and removes it at exit. Called by the initialiser of
// TStaticFactory<Class, Interface>::registered; a test may call Register itself.
template<typename Class, typename Interface>
class TStaticRegistration
{
public:
    // RegisterObjectFactory's result for the pair and its factory. When the factory was inserted,
    // a step that removes it is registered to run at exit: after the registry came into being (the
    // registration created it if need be), so before the registry is destroyed, and after the
    // factory was built, so before the factory is destroyed. A registration whose exit step cannot
    // be registered is withdrawn, since the registry would then outlive its factory.
    [[nodiscard]] static bool Register()
    {
        const char* const classId = TTypeIds<Class>::GetClassId();
        const char* const interfaceId = TTypeIds<Interface>::GetInterfaceId();
        if (!RegisterObjectFactory(classId, interfaceId, &GetFactory()))
            return false;
        if (AtModuleExit(&Unregister))
            return true;
        UnregisterObjectFactory(classId, interfaceId);
        return false;
    }

private:
    // Built on first use; the static's destructor runs at exit.
    [[nodiscard]] static TObjectFactory<Class, Interface>& GetFactory()
    {
        static TObjectFactory<Class, Interface> factory;
        return factory;
    }

    // The exit step. It removes the pair only while this factory holds it: a pair that somebody
    // unregistered and gave to another factory in the meantime is left to that factory.
    static void Unregister()
    {
        const char* const classId = TTypeIds<Class>::GetClassId();
        const char* const interfaceId = TTypeIds<Interface>::GetInterfaceId();
        if (GetObjectFactory(classId, interfaceId) == &GetFactory())
            UnregisterObjectFactory(classId, interfaceId);
    }
};

// The load-time registration of one pair. It holds nothing but the flag, so that exporting the
// instantiation (MIRREN_REGISTER_CLASS does) exports the flag and nothing else.
template<typename Class, typename Interface>
class TStaticFactory
{
public:
    // True when the pair's registration during the load was inserted; false means that the pair
    // was registered already by somebody else. Nothing in the module reads it after the load.
    MIRREN_EXPORT static const bool registered;
};

template<typename Class, typename Interface>
const bool TStaticFactory<Class, Interface>::registered =
    TStaticRegistration<Class, Interface>::Register();

} // namespace Mirren::Runtime

// MIRREN_REGISTER_CLASS(Class, Interface): makes the pair creatable from the moment the module is
// loaded, through an exported explicit instantiation of TStaticFactory<Class, Interface>, whose
// flag is initialised with the registration's result. Write it once per pair, at global scope (an
// explicit instantiation must sit in a namespace enclosing Mirren::Runtime), in the class's .cpp:
//     MIRREN_REGISTER_CLASS(Mirren::Math::CConstant, Mirren::Math::IFunction);
// The arguments are taken as they are, so a template argument list with commas needs no
// parentheses. The order of the registrations is left to the loader; none depends on another.
#define MIRREN_REGISTER_CLASS(...) \
    template class MIRREN_EXPORT ::Mirren::Runtime::TStaticFactory<__VA_ARGS__>
