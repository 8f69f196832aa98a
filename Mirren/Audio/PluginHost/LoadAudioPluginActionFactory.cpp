#include "Mirren/Audio/PluginHost/LoadAudioPluginActionFactory.h"

#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

namespace Mirren::Audio::PluginHost
{

AppEngine::ICustomActionFactory* CLoadAudioPluginActionFactory::Clone() const
{
    return new CLoadAudioPluginActionFactory(guiLock, changeCommand);
}

AppEngine::ICustomAction*
CLoadAudioPluginActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
    return new CLoadAudioPluginAction(guiLock, changeCommand, attributes);
}

bool RegisterLoadAudioPluginActions(AppEngine::ICustomAppModel& host, Core::ILock* guiLock,
                                    Core::ICommand* changeCommand)
{
    bool registered = true;
    for (const char* type : {kLoadPluginActionType, kShowPluginMenuActionType})
        registered = host.RegisterCustomActionFactory(
                         type, new CLoadAudioPluginActionFactory(guiLock, changeCommand), true) &&
                     registered;
    return registered;
}

} // namespace Mirren::Audio::PluginHost
