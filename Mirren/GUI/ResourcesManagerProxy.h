// A skin's view of the process-wide GUI resources: its own graphic proxy, and the shared cursor
// cache, which it gives back to when the skin goes.
#pragma once

#include "Mirren/GUI/ResourcesManager.h"
#include "Mirren/Graphics/GraphicResourcesManagerProxy.h"

namespace Mirren::GUI
{

// One per skin. Caches no cursors of its own.
class CResourcesManagerProxy final : public IResourcesManager
{
public:
    // target (not owned) must outlive the proxy.
    explicit CResourcesManagerProxy(IResourcesManager& target);
    CResourcesManagerProxy(const CResourcesManagerProxy&) = delete;
    CResourcesManagerProxy& operator=(const CResourcesManagerProxy&) = delete;
    // Gives back every graphic reference the skin took and empties target's cursor cache.
    ~CResourcesManagerProxy() override;

    // The skin's graphic proxy over target's graphic manager.
    [[nodiscard]] Graphics::IGraphicResourcesManager& GetGraphicResourcesManager() override
    {
        return graphics;
    }
    // target's cursor.
    [[nodiscard]] ICursor* GetCursor(const char* path) override;
    // The graphic proxy's purge, then target's idle purge.
    void Purge(bool all) override;
    // The graphic proxy's trim, then target's idle purge.
    void Trim() override;

private:
    IResourcesManager& target;
    Graphics::CGraphicResourcesManagerProxy graphics;
};

} // namespace Mirren::GUI
