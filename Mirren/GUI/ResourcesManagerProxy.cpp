// A skin's GUI resources over the process-wide manager.
#include "Mirren/GUI/ResourcesManagerProxy.h"

namespace Mirren::GUI
{

CResourcesManagerProxy::CResourcesManagerProxy(IResourcesManager& target)
    : target(target), graphics(target.GetGraphicResourcesManager())
{
}

CResourcesManagerProxy::~CResourcesManagerProxy()
{
    graphics.Purge(true);
    // Comes after the proxy has given its references back, so target's purge sees them released.
    target.Purge(false);
}

ICursor* CResourcesManagerProxy::GetCursor(const char* path)
{
    return target.GetCursor(path);
}

void CResourcesManagerProxy::Purge(bool all)
{
    graphics.Purge(all);
    // The flag reaches only this skin's proxy: even Purge(true) asks target, which other skins
    // share, for no more than Purge(false).
    target.Purge(false);
}

void CResourcesManagerProxy::Trim()
{
    graphics.Trim();
    target.Purge(false);
}

} // namespace Mirren::GUI
