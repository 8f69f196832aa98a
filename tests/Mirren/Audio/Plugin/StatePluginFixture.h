// A plug-in instance for the state and preset tests: internals over a core with every kind of
// input (parameters, a text, a curve, a custom property, a private "self_plugin" property, a
// DSP state and a choice of I/O configurations), their parameter values as a format adapter
// holds them, and data and user folders of its own inside a temporary home.
#pragma once

#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginFilePathsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginStateObjects.h"
#include "Mirren/Audio/Plugin/DSPStatePropertyValue.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Serialization/DataStream.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

// A running phase as the core's DSP state.
class CPhaseState final : public Serialization::ISerializable
{
public:
    double phase = 0.0;

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble("phase", phase);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return stream.ReadDouble("phase", phase);
    }
};

class CStateCoreFilter final : public CTestCoreFilter
{
public:
    CStateCoreFilter()
    {
        using namespace DataModel::Objects;
        CCurveInfo shape("Shape");
        shape.SetDefault(Math::CConstantFunction(0.5));
        inputCurves.Add(shape);
        CCustomPropertyInfo clip("Clip");
        clip.SetDefault(CDSPStatePropertyValue());
        inputCustomProperties.Add(clip);
        CCustomPropertyInfo self("Self");
        self.SetDefault(CDSPStatePropertyValue());
        CMTSharedMetadata metadata;
        metadata.SetSelfPlugin();
        self.SetMetadata(&metadata);
        inputCustomProperties.Add(self);
        DSP::CIOConfiguration list[] = {DSP::CIOConfiguration(1, 1, "Mono"),
                                        DSP::CIOConfiguration(2, 2, "Stereo")};
        processInfo = DSP::CProcessInfo(2, list, -1);
    }

    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] Serialization::ISerializable* GetInternalState() override { return &state; }
    void UpdateInternalState() noexcept override {}
    void ApplyInternalState() noexcept override {}

    CPhaseState state;

private:
    DSP::CProcessInfo processInfo{2, 2};
};

// The folders of one plug-in: the data folder (factory presets in "Presets") and the user
// folder (user presets in "Presets"), both created.
class CTestFilePaths final : public CAudioPluginFilePathsBase
{
public:
    CTestFilePaths(const std::string& data, const std::string& user)
    {
        SetDataFolder(Core::CCharString(data.c_str()));
        SetPreferencesFolder(Core::CCharString(user.c_str()));
        SetUserFolder(Core::CCharString(user.c_str()), true);
        SetUniqueName("Halvern Audio", "State Tests", "Core");
    }
};

// Parameter values as an adapter holds them: copies of the descriptions, metadata included.
template<class Interface, class Element>
class TParamValues final : public Interface
{
public:
    explicit TParamValues(
        const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos)
    {
        for (int index = 0; index < infos.GetCount(); ++index)
        {
            auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>(nullptr);
            param->GetWritableInfo().CopyFrom(&infos.GetAt(index));
            param->SetValue(infos.GetAt(index).GetDefault());
            params.push_back(std::move(param));
        }
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    [[nodiscard]] const Element& GetAt(int index) const override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] Element& GetAt(int index) { return *params[static_cast<std::size_t>(index)]; }
    [[nodiscard]] DataModel::Objects::CMTCaptureParam& Param(int index)
    {
        return *params[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> params;
};

using CInputValues =
    TParamValues<InputParamValues,
                 DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>;
using COutputValues =
    TParamValues<OutputParamValues,
                 DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>;

// A model and a GUI object that keep one number each and log what the reader tells them.
class CStateModel final : public IAudioPluginStateModel
{
public:
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return !failsWrite && stream.WriteDouble("zoom", zoom);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        calls += "R";
        if (onRead)
            onRead();
        zoom = 1.0;
        return stream.ReadDouble("zoom", zoom);
    }
    [[nodiscard]] bool IsEnabled() const override { return enabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return changed; }
    void SetEnabled(bool isEnabled) override
    {
        calls += isEnabled ? "E" : "D";
        enabled = isEnabled;
    }

    double zoom = 1.0;
    bool enabled = true;
    // Its entry cannot be written, as a value that refuses to save itself.
    bool failsWrite = false;
    std::string calls;
    std::function<void()> onRead;

private:
    Core::CEventProvider changed;
};

class CStateGUI final : public IAudioPluginStateGUI
{
public:
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt32("tab", tab);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        calls += "R";
        tab = 0;
        return stream.ReadInt32("tab", tab);
    }
    void DeactivateModel() override { calls += "B"; }
    void ReactivateModel() override { calls += "E"; }

    int32_t tab = 0;
    std::string calls;
};

// One instance with everything connected. ioChoice turns the I/O configuration choice on.
class CStatePlugin
{
public:
    // hostRequestsOnMainThread: received program changes wait for the test to carry them out.
    explicit CStatePlugin(const CPluginTestHome& home, bool ioChoice = true,
                          const char* format = "VST3", bool hostRequestsOnMainThread = false)
        : config(home / "data", home / "user")
    {
        CAudioPluginInternalsParams params;
        core = new CStateCoreFilter();
        params.core = core;
        params.options.audioIOConfigurationEnabled = ioChoice;
        params.options.hostRequestsOnMainThread = hostRequestsOnMainThread;
        internals = std::make_unique<CAudioPluginInternalsBase>(params, config, format);
        inputs = std::make_unique<CInputValues>(internals->GetInputParamsInfo());
        outputs = std::make_unique<COutputValues>(internals->GetOutputParamsInfo());
        internals->ConnectParamValues(inputs.get(), outputs.get());
        internals->AttachStateObjects(&model, &gui);
    }
    ~CStatePlugin() { internals->TearDown(); }

    [[nodiscard]] std::string FactoryFolder() const
    {
        return config.GetFilePaths().GetPresetsFolderPath();
    }
    [[nodiscard]] std::string UserFolder() const
    {
        return config.GetFilePaths().GetUserPresetsFolderPath();
    }

    TAudioPluginConfig<CTestFilePaths> config;
    CStateCoreFilter* core = nullptr;
    std::unique_ptr<CAudioPluginInternalsBase> internals;
    std::unique_ptr<CInputValues> inputs;
    std::unique_ptr<COutputValues> outputs;
    CStateModel model;
    CStateGUI gui;
};

} // namespace Mirren::Audio::Plugin::Testing
