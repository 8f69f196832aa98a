// The data models of one plug-in instance that live without an editor: its instance model, and
// the shared and global models it uses with the other instances of the process.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginModel.h"
#include "Mirren/Audio/Plugin/AudioPluginModelFactory.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

#include <memory>

namespace Mirren::AppEngine
{
class CSkinModel;
} // namespace Mirren::AppEngine

namespace Mirren::Audio::Plugin
{

// Built and destroyed on any thread; every load, unload, state operation and enable runs on
// the shared message-loop thread (the caller waits), where the models live. The shared and
// global models are found in the process-wide registry by their file's path, so that every
// instance naming the same file uses the same model. The global model's state is kept in the
// preferences folder (CGlobalModelAutoLoadSaveUtility). A missing or broken model file leaves
// that model absent, its messages discarded.
class CAudioPluginModel final : public virtual IAudioPluginModel, public ICustomPropertyOwner
{
public:
    // hook (may be null) is called before each model file is read.
    explicit CAudioPluginModel(PluginModelHook hook);
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;
    // Unloads the instance, shared and global models, in this order.
    ~CAudioPluginModel() override;

    // The model file paths of the connections' data path; empty without connections.
    virtual void GetModelPath(Core::CCharString& path) const;
    virtual void GetSharedModelPath(Core::CCharString& path) const;
    virtual void GetGlobalModelPath(Core::CCharString& path) const;

    [[nodiscard]] const AppEngine::ISkinModel* GetModel() const override;
    [[nodiscard]] AppEngine::ISkinModel* GetModel() override;
    [[nodiscard]] const AppEngine::ISkinModel* GetSharedModel() const override;
    [[nodiscard]] AppEngine::ISkinModel* GetSharedModel() override;
    [[nodiscard]] const AppEngine::ISkinModel* GetGlobalModel() const override;
    [[nodiscard]] AppEngine::ISkinModel* GetGlobalModel() override;
    [[nodiscard]] Core::IEventProvider& GetStateChangedEvents() override { return stateEvents; }
    [[nodiscard]] Core::IEventProvider& GetOtherModelEvents() override { return otherEvents; }
    void SetConnections(const IPluginGUIConnections* connections) override;
    void UnloadInstanceAndSharedModels() override;

    // The instance model's enabled state; true without one. The event repeats the instance
    // model's.
    [[nodiscard]] bool IsEnabled() const override;
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledEvents; }
    // Sets the instance model's enabled state; nothing without one.
    void SetEnabled(bool isEnabled) override;

    // The instance model as an object entry named after its id, or "model" without one. Nothing
    // without an instance model. Always true.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads that entry; a complete stream without it returns the model to its defaults, an
    // incremental one keeps its values. Always true.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // While the instance or the global model is loaded, a dynamic object answering
    // AppEngine::ISkinModel with the instance model (when loaded) and IPluginPreferences with
    // the global model's strings (when loaded); null otherwise.
    [[nodiscard]] Runtime::IDynamicObject* GetCustomPropertyContext() override;

private:
    template<typename Work>
    void RunOnModelThread(Work&& work) const;
    void LoadGlobalModel();
    void LoadSharedModel();
    void LoadInstanceModel();
    void UnloadGlobalModel();
    void UnloadSharedModel();
    void UnloadInstanceModel();
    // On the model thread: the registry's model of path, or a new one entered into it.
    AppEngine::CSkinModel* AcquireStandaloneModel(const char* path, bool isGlobal);
    void AttachGlobalStateFile(AppEngine::CSkinModel& model, const char* modelPath) const;
    void ForwardStandaloneEvents(AppEngine::ISkinModel& model, bool isForwarding);
    void ForwardInstanceEvents(AppEngine::ISkinModel& model, bool isForwarding);
    void OnStateChanged() { stateEvents.Notify(); }
    void OnOtherChange() { otherEvents.Notify(); }
    void OnEnabledChanged() { enabledEvents.Notify(); }

    class CContext;
    class CPreferences;

    std::unique_ptr<AppEngine::CSkinModel> instanceModel;
    std::unique_ptr<CContext> customPropertyContext;
    AppEngine::CSkinModel* sharedModel = nullptr;
    AppEngine::CSkinModel* globalModel = nullptr;
    // The paths the shared and global models are registered under.
    Core::CCharString sharedPath;
    Core::CCharString globalPath;
    bool hasConnections = false;
    CGUIConnections connections;
    CSharedMessageLoopThread messageLoopThread;
    Core::CCharString instancePath;
    Core::CEventProvider stateEvents;
    Core::CEventProvider otherEvents;
    Core::CEventProvider enabledEvents;
    Core::TCommand<CAudioPluginModel> stateForward{this, &CAudioPluginModel::OnStateChanged};
    Core::TCommand<CAudioPluginModel> otherForward{this, &CAudioPluginModel::OnOtherChange};
    Core::TCommand<CAudioPluginModel> enabledForward{this, &CAudioPluginModel::OnEnabledChanged};
    PluginModelHook hook;
};

} // namespace Mirren::Audio::Plugin
