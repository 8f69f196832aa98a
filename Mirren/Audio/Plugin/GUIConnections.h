// The record of a plug-in's objects that the plug-in model and the GUI read: the plug-in
// internals fill it when the format adapter connects them, the GUI side reads it through its
// getters. Declared with the internals that fill it, so that the GUI reads it and the plug-in
// core never depends on the GUI.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"

#include <cstddef>

namespace Mirren::Core
{
class ICommand;
template<typename T>
class TIValue;
} // namespace Mirren::Core

namespace Mirren::Serialization
{
class IHistoryManager;
class ISerializable;
} // namespace Mirren::Serialization

namespace Mirren::DataModel::Objects
{
class IPostCreateCallBackFactory;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::DSP
{
class IProcessInfo;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::Plugin
{

class CAudioPluginPublishedValues;
class IAudioEngineControl;
class IAudioPluginDataPath;
class IAudioPluginModel;
class CAudioPluginDefaultSettings;
class IConnectNotify;
class ICpuMeter;
class ICustomPropertyFactory;
class IPackageInfo;
class IPresetsManager;

// The size of the format name's buffer, its closing NUL included.
inline constexpr int kGUIConnectionsFormatNameBytes = 256;

// The objects of one plug-in instance, each borrowed from it and null when the plug-in has none.
// Read on the thread that builds the GUI.
class IPluginGUIConnections
{
public:
    [[nodiscard]] virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
    // Only when the plug-in was built with a package description.
    [[nodiscard]] virtual const IPackageInfo* GetPackageInfo() const = 0;
    [[nodiscard]] virtual const DSP::IProcessInfo* GetIOConfigurations() const = 0;
    // At most 255 bytes, never null; "App" marks the standalone application.
    [[nodiscard]] virtual const char* GetFormatName() const = 0;
    // Only when the plug-in offers a choice of I/O configuration; -1 is automatic.
    [[nodiscard]] virtual Core::TIValue<int>* GetIOConfigurationValue() const = 0;
    // The connected channel and bus counts, the latency, the sample rate and the block size. The
    // audio thread writes them, so they notify nobody: readers poll.
    [[nodiscard]] virtual const CAudioPluginPublishedValues* GetProcessingValues() const = 0;
    [[nodiscard]] virtual InputParamValues* GetInputParameters() const = 0;
    [[nodiscard]] virtual Internals::InputStrings* GetInputStrings() const = 0;
    [[nodiscard]] virtual Internals::InputCurves* GetInputCurves() const = 0;
    [[nodiscard]] virtual Internals::InputSurfaces* GetInputSurfaces() const = 0;
    [[nodiscard]] virtual Internals::InputCustomProperties* GetInputProperties() const = 0;
    [[nodiscard]] virtual const OutputParamValues* GetOutputParameters() const = 0;
    // The core's second output parameter group, which the host never sees.
    [[nodiscard]] virtual const OutputParamValues* GetPrivateOutputs() const = 0;
    [[nodiscard]] virtual Internals::OutputStrings* GetOutputStrings() const = 0;
    [[nodiscard]] virtual Internals::OutputCurves* GetOutputCurves() const = 0;
    [[nodiscard]] virtual Internals::OutputSurfaces* GetOutputSurfaces() const = 0;
    [[nodiscard]] virtual Internals::OutputCustomProperties* GetOutputProperties() const = 0;
    // The plug-in's data models; null when the process has no plug-in model.
    [[nodiscard]] virtual IAudioPluginModel* GetPluginModel() const = 0;
    // The plug-in's state as presets and the clipboard hold it.
    [[nodiscard]] virtual Serialization::ISerializable* GetPresetStateObject() const = 0;
    // The undo history of the plug-in's state.
    [[nodiscard]] virtual Serialization::IHistoryManager* GetHistoryManager() const = 0;
    [[nodiscard]] virtual CMIDIController* GetMIDIController() const = 0;
    [[nodiscard]] virtual const DataModel::IConstObjectInfo* GetMIDIControllerInfo() const = 0;
    [[nodiscard]] virtual CAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
    // "MIDIInputDefault", "MIDIOutputDefault": whether the MIDI controller's input (output)
    // settings follow the global defaults.
    [[nodiscard]] virtual Core::TIValue<bool>* GetInputUsesGlobalSettings() const = 0;
    [[nodiscard]] virtual Core::TIValue<bool>* GetOutputUsesGlobalSettings() const = 0;
    // "MIDIProgramChangeChannel": -1 none, 0 any channel, else the channel 1 to 16.
    [[nodiscard]] virtual Core::TIValue<int>* GetProgramChangeChannel() const = 0;
    // "cycleNextPrevPresetInBank": preset steps stay within the current bank.
    [[nodiscard]] virtual Core::TIValue<bool>* GetCycleInBank() const = 0;
    [[nodiscard]] virtual IPresetsManager* GetPresetsManager() const = 0;
    // The plug-in's folders and files, which the plug-in model reads.
    [[nodiscard]] virtual const IAudioPluginDataPath* GetDataPaths() const = 0;
    [[nodiscard]] virtual const CAudioPluginOptions& GetOptions() const = 0;
    // Run on the editor's timers while it is connected.
    [[nodiscard]] virtual Core::ICommand* GetPeriodicCommand() const = 0;
    // Finishes the custom property values the model creates for the plug-in.
    [[nodiscard]] virtual DataModel::Objects::IPostCreateCallBackFactory*
    GetCustomPropertyInitFactory() const = 0;
    // Makes "dsp.state"; only when the core filter keeps a running state.
    [[nodiscard]] virtual ICustomPropertyFactory* GetProcessingState() const = 0;
    // The host's audio engine; no plug-in format supplies one yet.
    [[nodiscard]] virtual IAudioEngineControl* GetAudioEngineControl() const = 0;
    // Told when the editor's native window is created (true) and destroyed (false).
    [[nodiscard]] virtual IConnectNotify* GetEditorState() const = 0;
    // Only when CPU metering was asked for.
    [[nodiscard]] virtual ICpuMeter* GetCPUMeter() const = 0;
    // Handed through unchanged from the format adapter.
    [[nodiscard]] virtual void* GetGUIExtra() const = 0;
    virtual ~IPluginGUIConnections() {}
};

// The record itself, its fields in the order of the getters. A fresh record holds nulls, an empty
// format name and the default options; copies are shallow.
class CGUIConnections : public virtual IPluginGUIConnections
{
public:
    CGUIConnections() = default;
    CGUIConnections(const CGUIConnections&) = default;
    CGUIConnections& operator=(const CGUIConnections&) = default;
    ~CGUIConnections() override = default;

    // Takes every getter's result of source; null resets the record as the constructor leaves it.
    void CopyFrom(const IPluginGUIConnections* source);
    // Copies at most 255 bytes of name; null gives an empty name.
    void SetFormatName(const char* name);

    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return productInfo;
    }
    [[nodiscard]] const IPackageInfo* GetPackageInfo() const override { return packageInfo; }
    [[nodiscard]] const DSP::IProcessInfo* GetIOConfigurations() const override
    {
        return ioConfigurations;
    }
    [[nodiscard]] const char* GetFormatName() const override { return formatName; }
    [[nodiscard]] Core::TIValue<int>* GetIOConfigurationValue() const override
    {
        return ioConfigurationValue;
    }
    [[nodiscard]] const CAudioPluginPublishedValues* GetProcessingValues() const override
    {
        return processingValues;
    }
    [[nodiscard]] InputParamValues* GetInputParameters() const override { return inputParameters; }
    [[nodiscard]] Internals::InputStrings* GetInputStrings() const override
    {
        return inputStrings;
    }
    [[nodiscard]] Internals::InputCurves* GetInputCurves() const override { return inputCurves; }
    [[nodiscard]] Internals::InputSurfaces* GetInputSurfaces() const override
    {
        return inputSurfaces;
    }
    [[nodiscard]] Internals::InputCustomProperties* GetInputProperties() const override
    {
        return inputProperties;
    }
    [[nodiscard]] const OutputParamValues* GetOutputParameters() const override
    {
        return outputParameters;
    }
    [[nodiscard]] const OutputParamValues* GetPrivateOutputs() const override
    {
        return privateOutputs;
    }
    [[nodiscard]] Internals::OutputStrings* GetOutputStrings() const override
    {
        return outputStrings;
    }
    [[nodiscard]] Internals::OutputCurves* GetOutputCurves() const override
    {
        return outputCurves;
    }
    [[nodiscard]] Internals::OutputSurfaces* GetOutputSurfaces() const override
    {
        return outputSurfaces;
    }
    [[nodiscard]] Internals::OutputCustomProperties* GetOutputProperties() const override
    {
        return outputProperties;
    }
    [[nodiscard]] IAudioPluginModel* GetPluginModel() const override { return pluginModel; }
    [[nodiscard]] Serialization::ISerializable* GetPresetStateObject() const override
    {
        return presetStateObject;
    }
    [[nodiscard]] Serialization::IHistoryManager* GetHistoryManager() const override
    {
        return historyManager;
    }
    [[nodiscard]] CMIDIController* GetMIDIController() const override { return midiController; }
    [[nodiscard]] const DataModel::IConstObjectInfo* GetMIDIControllerInfo() const override
    {
        return midiControllerInfo;
    }
    [[nodiscard]] CAudioPluginDefaultSettings* GetDefaultSettings() const override
    {
        return defaultSettings;
    }
    [[nodiscard]] Core::TIValue<bool>* GetInputUsesGlobalSettings() const override
    {
        return inputUsesGlobalSettings;
    }
    [[nodiscard]] Core::TIValue<bool>* GetOutputUsesGlobalSettings() const override
    {
        return outputUsesGlobalSettings;
    }
    [[nodiscard]] Core::TIValue<int>* GetProgramChangeChannel() const override
    {
        return programChangeChannel;
    }
    [[nodiscard]] Core::TIValue<bool>* GetCycleInBank() const override { return cycleInBank; }
    [[nodiscard]] IPresetsManager* GetPresetsManager() const override { return presetsManager; }
    [[nodiscard]] const IAudioPluginDataPath* GetDataPaths() const override { return dataPaths; }
    [[nodiscard]] const CAudioPluginOptions& GetOptions() const override { return options; }
    [[nodiscard]] Core::ICommand* GetPeriodicCommand() const override { return periodicCommand; }
    [[nodiscard]] DataModel::Objects::IPostCreateCallBackFactory*
    GetCustomPropertyInitFactory() const override
    {
        return customPropertyInitFactory;
    }
    [[nodiscard]] ICustomPropertyFactory* GetProcessingState() const override
    {
        return processingState;
    }
    [[nodiscard]] IAudioEngineControl* GetAudioEngineControl() const override
    {
        return audioEngineControl;
    }
    [[nodiscard]] IConnectNotify* GetEditorState() const override { return editorState; }
    [[nodiscard]] ICpuMeter* GetCPUMeter() const override { return cpuMeter; }
    [[nodiscard]] void* GetGUIExtra() const override { return guiExtra; }

    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    const IPackageInfo* packageInfo = nullptr;
    const DSP::IProcessInfo* ioConfigurations = nullptr;
    // Always NUL-terminated; written through SetFormatName.
    char formatName[kGUIConnectionsFormatNameBytes] = {};
    Core::TIValue<int>* ioConfigurationValue = nullptr;
    const CAudioPluginPublishedValues* processingValues = nullptr;
    InputParamValues* inputParameters = nullptr;
    Internals::InputStrings* inputStrings = nullptr;
    Internals::InputCurves* inputCurves = nullptr;
    Internals::InputSurfaces* inputSurfaces = nullptr;
    Internals::InputCustomProperties* inputProperties = nullptr;
    const OutputParamValues* outputParameters = nullptr;
    const OutputParamValues* privateOutputs = nullptr;
    Internals::OutputStrings* outputStrings = nullptr;
    Internals::OutputCurves* outputCurves = nullptr;
    Internals::OutputSurfaces* outputSurfaces = nullptr;
    Internals::OutputCustomProperties* outputProperties = nullptr;
    IAudioPluginModel* pluginModel = nullptr;
    Serialization::ISerializable* presetStateObject = nullptr;
    Serialization::IHistoryManager* historyManager = nullptr;
    CMIDIController* midiController = nullptr;
    const DataModel::IConstObjectInfo* midiControllerInfo = nullptr;
    CAudioPluginDefaultSettings* defaultSettings = nullptr;
    Core::TIValue<bool>* inputUsesGlobalSettings = nullptr;
    Core::TIValue<bool>* outputUsesGlobalSettings = nullptr;
    Core::TIValue<int>* programChangeChannel = nullptr;
    Core::TIValue<bool>* cycleInBank = nullptr;
    IPresetsManager* presetsManager = nullptr;
    const IAudioPluginDataPath* dataPaths = nullptr;
    CAudioPluginOptions options;
    Core::ICommand* periodicCommand = nullptr;
    DataModel::Objects::IPostCreateCallBackFactory* customPropertyInitFactory = nullptr;
    ICustomPropertyFactory* processingState = nullptr;
    IAudioEngineControl* audioEngineControl = nullptr;
    IConnectNotify* editorState = nullptr;
    ICpuMeter* cpuMeter = nullptr;
    void* guiExtra = nullptr;
};

// Copies at most 255 bytes of source into the format name buffer, and a closing NUL.
inline void CGUIConnections::SetFormatName(const char* name)
{
    std::size_t length = 0;
    if (name != nullptr)
        while (length + 1 < sizeof(formatName) && name[length] != '\0')
            ++length;
    for (std::size_t index = 0; index < length; ++index)
        formatName[index] = name[index];
    formatName[length] = '\0';
}

inline void CGUIConnections::CopyFrom(const IPluginGUIConnections* source)
{
    if (source == nullptr)
    {
        *this = CGUIConnections();
        return;
    }
    productInfo = source->GetProductInfo();
    packageInfo = source->GetPackageInfo();
    ioConfigurations = source->GetIOConfigurations();
    SetFormatName(source->GetFormatName());
    ioConfigurationValue = source->GetIOConfigurationValue();
    processingValues = source->GetProcessingValues();
    inputParameters = source->GetInputParameters();
    inputStrings = source->GetInputStrings();
    inputCurves = source->GetInputCurves();
    inputSurfaces = source->GetInputSurfaces();
    inputProperties = source->GetInputProperties();
    outputParameters = source->GetOutputParameters();
    privateOutputs = source->GetPrivateOutputs();
    outputStrings = source->GetOutputStrings();
    outputCurves = source->GetOutputCurves();
    outputSurfaces = source->GetOutputSurfaces();
    outputProperties = source->GetOutputProperties();
    pluginModel = source->GetPluginModel();
    presetStateObject = source->GetPresetStateObject();
    historyManager = source->GetHistoryManager();
    midiController = source->GetMIDIController();
    midiControllerInfo = source->GetMIDIControllerInfo();
    defaultSettings = source->GetDefaultSettings();
    inputUsesGlobalSettings = source->GetInputUsesGlobalSettings();
    outputUsesGlobalSettings = source->GetOutputUsesGlobalSettings();
    programChangeChannel = source->GetProgramChangeChannel();
    cycleInBank = source->GetCycleInBank();
    presetsManager = source->GetPresetsManager();
    dataPaths = source->GetDataPaths();
    options = source->GetOptions();
    periodicCommand = source->GetPeriodicCommand();
    customPropertyInitFactory = source->GetCustomPropertyInitFactory();
    processingState = source->GetProcessingState();
    audioEngineControl = source->GetAudioEngineControl();
    editorState = source->GetEditorState();
    cpuMeter = source->GetCPUMeter();
    guiExtra = source->GetGUIExtra();
}

} // namespace Mirren::Audio::Plugin
