// How the plug-in internals get a plug-in model without depending on the layer that builds one:
// that layer registers a process-wide factory at load time, and the model file loader it uses
// can be replaced by the layer that makes the plug-in's own objects bindable in the model.
#pragma once

namespace Mirren::Core
{
class ICommand;
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{
class ICustomAppModel;
class ISkinModel;
} // namespace Mirren::AppEngine

namespace Mirren::Audio::Plugin
{

class IAudioPluginModel;
class IPluginGUIConnections;

// Called on the message-loop thread before each model file is read, with the model factory (to
// register custom actions) and the file's path.
using PluginModelHook = void (*)(AppEngine::ICustomAppModel* appModel, const char* path);

// Makes a plug-in model that calls hook (may be null); the caller owns the result. Null: none.
using AudioPluginModelFactory = IAudioPluginModel* (*)(PluginModelHook hook);

// Reads the instance model file at path into model: calls hook, pre-parses, makes the plug-in's
// objects of connections and the objects of the models sharedObjects and globalObjects (each
// may be null) reachable, then builds. changeA and changeB (may be null) are the commands the
// plug-in's objects notify. Messages go to log. True when the model was read without a fatal
// error.
using PluginModelFileLoader = bool (*)(const char* path, AppEngine::ISkinModel& model,
                                       const IPluginGUIConnections& connections,
                                       Core::IMessageLog* log, Core::ICommand* changeA,
                                       Core::ICommand* changeB, AppEngine::ISkinModel* sharedObjects,
                                       AppEngine::ISkinModel* globalObjects, PluginModelHook hook);

// The process-wide factory; null (the default) means no plug-in model. Set by a registration
// object at load time; read by every plug-in's construction.
void SetAudioPluginModelFactory(AudioPluginModelFactory factory) noexcept;
[[nodiscard]] AudioPluginModelFactory GetAudioPluginModelFactory() noexcept;
// A model made by the registered factory, or null when none is registered.
[[nodiscard]] IAudioPluginModel* CreateAudioPluginModel(PluginModelHook hook);

// The process-wide instance model file loader, which the plug-in GUI layer registers at load
// time; null (the default) lets the plug-in model use its own.
void SetPluginModelFileLoader(PluginModelFileLoader loader) noexcept;
[[nodiscard]] PluginModelFileLoader GetPluginModelFileLoader() noexcept;

} // namespace Mirren::Audio::Plugin
