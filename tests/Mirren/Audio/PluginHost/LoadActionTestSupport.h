// A plug-in slot as a skin gives it to its load action: a skin model holding the slot property,
// "alive", the dsp parameters and whatever a test adds, the skin's widget on the headless
// desktop, a GUI-thread invoker that the test runs by hand, and a fake hosted plug-in whose
// parameters, bypass and editor the test drives.
#pragma once

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/ThreadInvoker.h"
#include "tests/Mirren/Audio/PluginHost/SlotTestDoubles.h"
#include "tests/Support/LightWidgetHarness.h"

#include "Platform/Headless/Dialogs.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost::SlotTesting
{

// Counts its depth; records no thread.
class CSlotGUILock final : public Core::ILock
{
public:
    void Lock() override { ++depth; }
    void Unlock() override { --depth; }
    int depth = 0;
};

// The plug-in GUI's change command: counts its runs, the lock depth and the thread of each.
class CSlotChangeCommand final : public Core::ICommand
{
public:
    explicit CSlotChangeCommand(const CSlotGUILock& lock) : lock(lock) {}
    void Execute() override
    {
        ++runs;
        if (lock.depth > 0)
            ++lockedRuns;
        if (std::this_thread::get_id() != guiThread)
            ++foreignRuns;
    }
    std::atomic<int> runs{0};
    int lockedRuns = 0;
    std::atomic<int> foreignRuns{0};

private:
    const CSlotGUILock& lock;
    const std::thread::id guiThread = std::this_thread::get_id();
};

// Parameters "P0", "P1", ... from 0 to 1; those listed as volatile have "persistent" 0.
class CSlotTestProcessor final : public Plugin::IAudioProcessor,
                                 public Containers::IVector<HostedParameter>
{
public:
    CSlotTestProcessor(int count, bool hasBypassEvent) : hasBypassEvent(hasBypassEvent)
    {
        for (int i = 0; i < count; ++i)
        {
            auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
            const std::string name = "P" + std::to_string(i);
            param->GetWritableInfo() = DataModel::Objects::CParamInfo(
                DataModel::Objects::kParamTypeReal, 0.0, 1.0, 0.0, name.c_str());
            params.push_back(std::move(param));
        }
    }
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return nullptr;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
    void Process(const DSP::CProcessContext&) noexcept override {}
    void SetBypass(bool isBypassed) override { bypassed.store(isBypassed); }
    [[nodiscard]] bool IsBypassed() const override { return bypassed.load(); }
    [[nodiscard]] Core::IEventProvider* GetBypassChangedEvent() override
    {
        return hasBypassEvent ? &bypassEvent : nullptr;
    }
    [[nodiscard]] Parameters* GetParameters() override { return this; }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    [[nodiscard]] const HostedParameter& GetAt(int index) const override { return *params[index]; }
    [[nodiscard]] HostedParameter& GetAt(int index) override { return *params[index]; }
    [[nodiscard]] DataModel::Objects::CCaptureParam& Param(int index) { return *params[index]; }
    // Parameter index is not saved with the plug-in's state.
    void MakeVolatile(int index)
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        metadata.SetPersistent(false);
        params[index]->GetWritableInfo().SetMetadata(&metadata);
    }

    // The processor changes its bypass by itself and tells its listeners (any thread).
    void BypassFromPlugin(bool isBypassed)
    {
        bypassed.store(isBypassed);
        if (hasBypassEvent)
            bypassEvent.Notify();
    }

private:
    const bool hasBypassEvent;
    std::atomic<bool> bypassed{false};
    Core::CEventProvider bypassEvent;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

class CSlotTestPlugin final : public Plugin::IAudioPlugin
{
public:
    CSlotTestPlugin(int parameters, bool hasBypassEvent, bool hasEditor)
        : processor(parameters, hasBypassEvent), hasEditor(hasEditor)
    {
    }
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }
    [[nodiscard]] Plugin::IPluginEditor* GetEditor() override
    {
        return hasEditor ? &editor : nullptr;
    }
    [[nodiscard]] Containers::IVector<Plugin::IPreset>* GetFactoryPresets() override
    {
        return presets;
    }
    CSlotTestProcessor processor;
    // Borrowed; null: none.
    Containers::IVector<Plugin::IPreset>* presets = nullptr;
    CSlotTestEditor editor;

private:
    const bool hasEditor;
};

// A slot value that holds plugin (null: a value without plug-in, as a missing one) named name.
inline std::unique_ptr<CBuiltInPluginPropertyValue>
MakeSlotValue(std::shared_ptr<Plugin::IAudioPlugin> plugin, const char* name)
{
    auto value = std::make_unique<CBuiltInPluginPropertyValue>();
    if (plugin != nullptr)
        value->SetPlugin(std::move(plugin), name);
    return value;
}

// Finds the skin model's objects, and the widget under "mirrenUI.widget".
class CSlotConnector final : public AppEngine::IAppModelConnect
{
public:
    CSlotConnector(AppEngine::CSkinModel& model, System::IThreadInvoker& invoker,
                   Runtime::IDynamicObject* widgetObject)
        : model(model), invoker(invoker), widgetObject(widgetObject)
    {
    }
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        if (widgetObject != nullptr && std::string(id) == "mirrenUI.widget")
            return widgetObject;
        return model.GetObjects().GetObject(id);
    }
    System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
    AppEngine::CSkinModel& model;
    System::IThreadInvoker& invoker;
    Runtime::IDynamicObject* const widgetObject;
};

// The skin of a slot: "slot" (the custom property, dsp.input_property-free id), "alive" (1),
// "dsp.sample_rate" and the other dsp parameters, and what AddParam/AddString add. The widget
// is a light widget adapter shown on the headless desktop; message boxes are recorded and
// answered with OK.
class CSlotSkin
{
public:
    CSlotSkin() : harness({200, 100})
    {
        slot = new DataModel::Objects::CCaptureCustomProperty();
        (void)model.AddProperty("slot", slot, nullptr, true);
        alive = AddParam("alive", 1.0);
        AddParam("dsp.sample_rate", 48000.0, 1e6);
        AddParam("dsp.max_block_size", 512.0, 1e6);
        for (const char* id : {"dsp.connected_inputs_count", "dsp.connected_outputs_count",
                               "dsp.input_busses_count", "dsp.output_busses_count"})
            AddParam(id, 2.0, 64.0);
        AddParam("gui.zoom", 100.0, 1000.0);
        widgetObject = std::make_unique<Runtime::CDynamicObject>();
        (void)widgetObject->AddSubObject(
            new Core::TOwnership<GUI::IWidget>(&harness.GetAdapter(), false),
            Runtime::kWidgetInterfaceId);
        AnswerFileDialogs({});
    }

    // Message boxes recorded and answered with OK; file dialogs answered by answer (empty:
    // unscripted).
    void
    AnswerFileDialogs(std::function<Platform::CFileAnswer(const Platform::CFileRequest&)> answer)
    {
        Platform::Headless::SetDialogResponder({[this](const Platform::CMessageBoxRequest& request)
                                                {
                                                    boxes.push_back(request);
                                                    return 1;
                                                },
                                                std::move(answer),
                                                {},
                                                {}});
    }

    // File dialogs recorded into requests and answered with the path answer gives (empty: the
    // dialog is cancelled); message boxes as AnswerFileDialogs.
    void RecordFileDialogs(std::vector<Platform::CFileRequest>& requests,
                           std::function<std::string()> answer)
    {
        AnswerFileDialogs(
            [&requests, answer = std::move(answer)](const Platform::CFileRequest& request)
            {
                requests.push_back(request);
                Platform::CFileAnswer given;
                std::string path = answer();
                if (!path.empty())
                    given.path = std::move(path);
                return given;
            });
    }

    DataModel::Objects::CCaptureParam* AddParam(const char* id, double value, double max = 1.0)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo() =
            DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, max, 0.0, id);
        param->isClamping = false;
        param->SetValue(value);
        (void)model.AddCaptureParam(id, param, nullptr, true);
        return param;
    }
    DataModel::Objects::CCaptureString* AddString(const char* id, const char* text = "")
    {
        auto* const string = new DataModel::Objects::CCaptureString(text);
        (void)model.AddString(id, string, nullptr, true);
        return string;
    }

    // A new action of the attributes (name, value pairs), bound; bound tells Bind's answer.
    std::unique_ptr<CLoadAudioPluginAction>
    MakeAction(const std::vector<std::pair<std::string, std::string>>& attributes,
               bool* bound = nullptr, bool withWidget = true)
    {
        Containers::CNamedAttributes named;
        for (const auto& [name, value] : attributes)
            named.SetValue(name.c_str(), value.c_str());
        auto action = std::make_unique<CLoadAudioPluginAction>(&lock, &change, named);
        CSlotConnector connector(model, invoker, withWidget ? widgetObject.get() : nullptr);
        (void)action->SwapStoredPointer(&log);
        const bool result = action->Bind(&connector);
        (void)action->SwapStoredPointer(nullptr);
        if (bound != nullptr)
            *bound = result;
        return action;
    }

    void SetSlot(const DataModel::Objects::IDynamicPropertyValue& value) { slot->SetValue(value); }
    [[nodiscard]] std::vector<std::string> Logged() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : log.GetEntries())
            lines.emplace_back(entry.message.c_str());
        return lines;
    }

    Corvex::Testing::CLightWidgetHarness harness;
    CSlotGUIInvoker invoker;
    AppEngine::CSkinModel model{nullptr, &invoker, nullptr, nullptr};
    DataModel::Objects::CCaptureCustomProperty* slot = nullptr;
    DataModel::Objects::CCaptureParam* alive = nullptr;
    std::unique_ptr<Runtime::CDynamicObject> widgetObject;
    CoreUtilities::CMemMessageLog log;
    CSlotGUILock lock;
    CSlotChangeCommand change{lock};
    std::vector<Platform::CMessageBoxRequest> boxes;
};

} // namespace Mirren::Audio::PluginHost::SlotTesting
