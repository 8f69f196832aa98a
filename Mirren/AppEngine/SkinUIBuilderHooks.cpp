// The process-wide services of the skin UI builder.
#include "Mirren/AppEngine/SkinUIBuilderHooks.h"

#include <atomic>

namespace Mirren::AppEngine
{
namespace
{

std::atomic<ISkinUIBuilderServices*> skinUIBuilderServices{nullptr};

} // namespace

ISkinUIBuilderServices* SetSkinUIBuilderServices(ISkinUIBuilderServices* services)
{
    return skinUIBuilderServices.exchange(services);
}

ISkinUIBuilderServices* GetSkinUIBuilderServices()
{
    return skinUIBuilderServices.load();
}

} // namespace Mirren::AppEngine
