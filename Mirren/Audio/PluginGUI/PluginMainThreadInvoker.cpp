// The invoker of the editor's thread that the plug-in internals use: GUI core's main-thread
// invoker, registered with the plug-in core while the module loads.
#include "Mirren/Audio/Plugin/PluginMainThreadInvoker.h"

#include "Mirren/GUI/MainThreadInvoker.h"

namespace Mirren::Audio::Plugin
{

namespace
{
class CGUIPluginMainThreadInvoker final : public virtual IPluginMainThreadInvoker,
                                          public GUI::CMainThreadInvoker
{
public:
    [[nodiscard]] bool AttachToCurrentThread() override
    {
        return GUI::CMainThreadInvoker::AttachToCurrentThread();
    }
};

IPluginMainThreadInvoker* CreateGUIPluginMainThreadInvoker()
{
    return new CGUIPluginMainThreadInvoker();
}

struct CPluginMainThreadInvokerRegistration
{
    CPluginMainThreadInvokerRegistration()
    {
        SetPluginMainThreadInvokerCreator(&CreateGUIPluginMainThreadInvoker);
    }
};
const CPluginMainThreadInvokerRegistration mainThreadInvokerRegistration;
} // namespace

} // namespace Mirren::Audio::Plugin
