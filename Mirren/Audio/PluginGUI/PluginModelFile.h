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

// Reads the instance model file at path into model (a PluginModelFileLoader, registered at load
// time): defines the "PLUGIN_" constants of connections, calls hook (may be null), pre-parses
// the file, then builds the plug-in's objects of connections that the file refers to (telling
// changeA and changeB, which may be null) and makes the objects of the models sharedObjects and
// globalObjects (each may be null) that it refers to reachable in model, under each model's
// name (without proxies: every plug-in model lives on the same thread); then parses the file for
// real. A failed pre-parse makes nothing and returns false; otherwise the result is the full
// parse's. Messages go to log. Runs on model's thread.
bool LoadPluginModelFromSkin(const char* path, AppEngine::ISkinModel& model,
                             const IPluginGUIConnections& connections, Core::IMessageLog* log,
                             Core::ICommand* changeA, Core::ICommand* changeB,
                             AppEngine::ISkinModel* sharedObjects,
                             AppEngine::ISkinModel* globalObjects, PluginModelHook hook);

// A model of the thread of loop read from path (hook called first) and enabled; null, with
// every message discarded, when the file does not build without an error. Runs on loop's thread.
[[nodiscard]] std::unique_ptr<AppEngine::CSkinModel>
BuildStandaloneModel(const char* path, System::CMessageLoop& loop, PluginModelHook hook);

} // namespace Mirren::Audio::Plugin
