// The maker through which the plug-in slots offer a skin action type to every plug-in editor
// (Plugin::SetHostedSlotActionType), for the factories that need nothing of the editor.
#pragma once

namespace Mirren::AppEngine
{
class ICustomActionFactory;
} // namespace Mirren::AppEngine

namespace Mirren::Core
{
class ICapture;
class ICommand;
} // namespace Mirren::Core

namespace Mirren::Audio::PluginHost
{

// A new Factory, owned by the caller; the editor's capture and change command are not used.
template<class Factory>
[[nodiscard]] AppEngine::ICustomActionFactory* MakeSlotActionFactory(Core::ICapture*,
                                                                     Core::ICommand*)
{
    return new Factory();
}

} // namespace Mirren::Audio::PluginHost
