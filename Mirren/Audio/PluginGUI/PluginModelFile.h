// Reading the model files of a plug-in's "Model" folder into skin models: the shared and global
// models, which stand alone, and the instance model, which also reaches the plug-in's objects and
// the objects of the other two.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginModelFactory.h"

#include <memory>

namespace Mirren::AppEngine
{
class CSkinModel;
} // namespace Mirren::AppEngine

namespace Mirren::System
{
class CMessageLoop;
} // namespace Mirren::System

namespace Mirren::Audio::Plugin
{

// The instance model file loader used while no other is registered (a PluginModelFileLoader):
// calls hook, pre-parses, makes the objects of sharedObjects and globalObjects that the file
// refers to reachable in model (without proxies: every plug-in model lives on the same thread),
// then builds. The plug-in's own objects are not made; changeA and changeB go unused.
bool LoadPluginModelFile(const char* path, AppEngine::ISkinModel& model,
                         const IPluginGUIConnections& connections, Core::IMessageLog* log,
                         Core::ICommand* changeA, Core::ICommand* changeB,
                         AppEngine::ISkinModel* sharedObjects, AppEngine::ISkinModel* globalObjects,
                         PluginModelHook hook);

// A model of the thread of loop read from path (hook called first) and enabled; null, with
// every message discarded, when the file does not build without an error. Runs on loop's thread.
[[nodiscard]] std::unique_ptr<AppEngine::CSkinModel>
BuildStandaloneModel(const char* path, System::CMessageLoop& loop, PluginModelHook hook);

} // namespace Mirren::Audio::Plugin
