// The registration of the built-in effects package. The package offers no effect yet, so there is
// nothing to register and the registration succeeds.
#include "Mirren/Runtime/PluginFactoryRegistration.h"

namespace Mirren::Runtime
{

bool RegisterBuiltInPackage(const char*, int32_t)
{
    return true;
}

} // namespace Mirren::Runtime
