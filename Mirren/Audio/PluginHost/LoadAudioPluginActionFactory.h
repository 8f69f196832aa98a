// The factory of the skin actions that own a plug-in slot, and its registration under the two
// action types that skins name it by.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"

#include <memory>

namespace Mirren::AppEngine
{
class ICustomAppModel;
} // namespace Mirren::AppEngine

namespace Mirren::Core
{
class ICapture;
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
    CLoadAudioPluginActionFactory(Core::ILock* guiLock, Core::ICommand* changeCommand);
    // With the plug-in GUI's capture of its skin data as the GUI lock: Lock begins a capture,
    // Unlock ends it, so that what runs under the lock forms one gesture of the GUI.
    CLoadAudioPluginActionFactory(Core::ICapture* capture, Core::ICommand* changeCommand);
    ~CLoadAudioPluginActionFactory() override;

    [[nodiscard]] AppEngine::ICustomActionFactory* Clone() const override;
    [[nodiscard]] AppEngine::ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;

    [[nodiscard]] Core::ILock* GetGUILock() const noexcept { return guiLock; }
    [[nodiscard]] Core::ICommand* GetChangeCommand() const noexcept { return changeCommand; }

private:
    class CCaptureLock;

    std::unique_ptr<CCaptureLock> captureLock;
    Core::ILock* const guiLock;
    Core::ICommand* const changeCommand;
};

// The factory the plug-in GUI's registration of hosted-slot action types asks for: made over its
// skin data's capture and its change command, owned by the caller.
[[nodiscard]] AppEngine::ICustomActionFactory*
MakeLoadAudioPluginActionFactory(Core::ICapture* capture, Core::ICommand* changeCommand);

// Registers one factory, owned by host, under each of the two action types. True when both
// were taken.
bool RegisterLoadAudioPluginActions(AppEngine::ICustomAppModel& host, Core::ILock* guiLock,
                                    Core::ICommand* changeCommand);

} // namespace Mirren::Audio::PluginHost
