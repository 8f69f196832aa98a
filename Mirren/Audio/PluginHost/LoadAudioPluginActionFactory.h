// The factory of the skin actions that own a plug-in slot, and its registration under the two
// action types that skins name it by.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"

namespace Mirren::AppEngine
{
class ICustomAppModel;
} // namespace Mirren::AppEngine

namespace Mirren::Core
{
class ICommand;
class ILock;
} // namespace Mirren::Core

namespace Mirren::Audio::PluginHost
{

// The action types the factory is registered under.
inline constexpr const char* kLoadPluginActionType = "load_plugin_action";
inline constexpr const char* kShowPluginMenuActionType = "PluginHost::ShowPluginMenu";

// Hands the plug-in GUI's lock and change command (borrowed; either may be null) to every action
// it creates.
class CLoadAudioPluginActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    CLoadAudioPluginActionFactory(Core::ILock* guiLock, Core::ICommand* changeCommand)
        : guiLock(guiLock), changeCommand(changeCommand)
    {
    }

    [[nodiscard]] AppEngine::ICustomActionFactory* Clone() const override;
    [[nodiscard]] AppEngine::ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;

    [[nodiscard]] Core::ILock* GetGUILock() const noexcept { return guiLock; }
    [[nodiscard]] Core::ICommand* GetChangeCommand() const noexcept { return changeCommand; }

private:
    Core::ILock* const guiLock;
    Core::ICommand* const changeCommand;
};

// Registers one factory, owned by host, under each of the two action types. True when both
// were taken.
bool RegisterLoadAudioPluginActions(AppEngine::ICustomAppModel& host, Core::ILock* guiLock,
                                    Core::ICommand* changeCommand);

} // namespace Mirren::Audio::PluginHost
