// The plug-in model as the plug-in core sees it: the data models of the plug-in's "Model" folder
// (one for this instance, one shared by the instances of the process, one global whose state is
// kept in the preferences folder), reached without depending on the skin engine that builds them.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginStateObjects.h"

namespace Mirren::Core
{
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{
class ISkinModel;
} // namespace Mirren::AppEngine

namespace Mirren::Audio::Plugin
{

class IPluginGUIConnections;

// Every model operation runs on the process's shared message-loop thread; callers on other
// threads wait for it. A call made on that thread runs at once. Each getter answers null while
// that model is not loaded. IsEnabled answers true without an instance model; the enabled event
// repeats the instance model's.
class IAudioPluginModel : public virtual IAudioPluginStateModel
{
public:
    [[nodiscard]] virtual const AppEngine::ISkinModel* GetModel() const = 0;
    [[nodiscard]] virtual AppEngine::ISkinModel* GetModel() = 0;
    [[nodiscard]] virtual const AppEngine::ISkinModel* GetSharedModel() const = 0;
    [[nodiscard]] virtual AppEngine::ISkinModel* GetSharedModel() = 0;
    [[nodiscard]] virtual const AppEngine::ISkinModel* GetGlobalModel() const = 0;
    [[nodiscard]] virtual AppEngine::ISkinModel* GetGlobalModel() = 0;
    // Repeats the state-changed event of the instance and shared models (on the message-loop
    // thread).
    [[nodiscard]] virtual Core::IEventProvider& GetStateChangedEvents() = 0;
    // Repeats their other change event.
    [[nodiscard]] virtual Core::IEventProvider& GetOtherModelEvents() = 0;

    // Copies the connections (borrowed: they outlive the next call with null); with
    // connections, loads the global, the shared and the instance model in this order, each one
    // whose file exists and builds; with null, unloads them in the opposite order.
    virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
    // The instance model, then the shared model; the global model stays.
    virtual void UnloadInstanceAndSharedModels() = 0;

    ~IAudioPluginModel() override {}
};

} // namespace Mirren::Audio::Plugin
