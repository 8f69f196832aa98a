// The record of a plug-in's objects that the plug-in model and the GUI read: the plug-in
// internals fill it when the format adapter connects them, the GUI side reads it through its
// getters. Declared here, with the GUI, so that the internals fill it without depending on the
// GUI's implementation.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"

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
class IAudioPluginDataPath;
class IAudioPluginModel;
class CAudioPluginDefaultSettings;
class IConnectNotify;
class ICpuMeter;
class ICustomPropertyFactory;
class IPresetsManager;

// The objects of one plug-in instance, each borrowed from it and null when the plug-in has none.
// Read on the thread that builds the GUI.
class IPluginGUIConnections
{
public:
    [[nodiscard]] virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
    [[nodiscard]] virtual const DSP::IProcessInfo* GetIOVariations() const = 0;
    // Only when the plug-in offers a choice of I/O configuration.
    [[nodiscard]] virtual Core::TIValue<int>* GetIOConfigurationChoice() const = 0;
    // The connected channel and bus counts, the latency, the sample rate and the block size.
    [[nodiscard]] virtual const CAudioPluginPublishedValues* GetProcessingValues() const = 0;
    [[nodiscard]] virtual InputParamValues* GetInputParams() const = 0;
    [[nodiscard]] virtual Internals::InputStrings* GetInputStrings() const = 0;
    [[nodiscard]] virtual Internals::InputCurves* GetInputCurves() const = 0;
    [[nodiscard]] virtual Internals::InputSurfaces* GetInputSurfaces() const = 0;
    [[nodiscard]] virtual Internals::InputCustomProperties* GetInputCustomProperties() const = 0;
    [[nodiscard]] virtual const OutputParamValues* GetOutputParams() const = 0;
    [[nodiscard]] virtual Internals::OutputStrings* GetOutputStrings() const = 0;
    [[nodiscard]] virtual Internals::OutputCurves* GetOutputCurves() const = 0;
    [[nodiscard]] virtual Internals::OutputSurfaces* GetOutputSurfaces() const = 0;
    [[nodiscard]] virtual Internals::OutputCustomProperties* GetOutputCustomProperties() const = 0;
    // The plug-in's data models; null when the process has no plug-in model.
    [[nodiscard]] virtual IAudioPluginModel* GetPluginModel() const = 0;
    [[nodiscard]] virtual Serialization::ISerializable* GetStateSerializer() const = 0;
    // The undo history of the plug-in's state.
    [[nodiscard]] virtual Serialization::IHistoryManager* GetHistory() const = 0;
    [[nodiscard]] virtual CMIDIController* GetMIDIController() const = 0;
    [[nodiscard]] virtual const DataModel::IConstObjectInfo* GetMIDIControllerInfo() const = 0;
    [[nodiscard]] virtual CAudioPluginDefaultSettings* GetGlobalSettings() const = 0;
    // "MIDIInputDefault", "MIDIOutputDefault": whether the MIDI controller's input (output)
    // settings follow the global defaults.
    [[nodiscard]] virtual Core::TIValue<bool>* GetMIDIInputDefault() const = 0;
    [[nodiscard]] virtual Core::TIValue<bool>* GetMIDIOutputDefault() const = 0;
    // "MIDIProgramChangeChannel": -1 none, 0 any channel, else the channel 1 to 16.
    [[nodiscard]] virtual Core::TIValue<int>* GetMIDIProgramChangeChannel() const = 0;
    // "cycleNextPrevPresetInBank": preset steps stay within the current bank.
    [[nodiscard]] virtual Core::TIValue<bool>* GetCycleNextPrevPresetInBank() const = 0;
    // The plug-in's folders and files, which the plug-in model reads.
    [[nodiscard]] virtual const IAudioPluginDataPath* GetFilePaths() const = 0;
    [[nodiscard]] virtual IPresetsManager* GetPresetsManager() const = 0;
    [[nodiscard]] virtual const CAudioPluginOptions& GetOptions() const = 0;
    [[nodiscard]] virtual Core::ICommand* GetIdleCommand() const = 0;
    // Finishes the custom property values the model creates for the plug-in.
    [[nodiscard]] virtual DataModel::Objects::IPostCreateCallBackFactory*
    GetCustomPropertyInitFactory() const = 0;
    // Makes "dsp.state"; only when the core filter keeps a running state.
    [[nodiscard]] virtual ICustomPropertyFactory* GetDSPStateFactory() const = 0;
    [[nodiscard]] virtual void* GetGUIExtra() const = 0;
    [[nodiscard]] virtual IConnectNotify* GetConnectNotify() const = 0;
    // Only when CPU metering was asked for.
    [[nodiscard]] virtual ICpuMeter* GetCpuMeter() const = 0;
    virtual ~IPluginGUIConnections() {}
};

// The record itself, its fields in the order in which the internals fill them. A fresh record
// holds nulls and the default options.
class CGUIConnections : public IPluginGUIConnections
{
public:
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return productInfo;
    }
    [[nodiscard]] const DSP::IProcessInfo* GetIOVariations() const override
    {
        return ioVariations;
    }
    [[nodiscard]] Core::TIValue<int>* GetIOConfigurationChoice() const override
    {
        return ioConfigurationChoice;
    }
    [[nodiscard]] const CAudioPluginPublishedValues* GetProcessingValues() const override
    {
        return processingValues;
    }
    [[nodiscard]] InputParamValues* GetInputParams() const override { return inputParams; }
    [[nodiscard]] Internals::InputStrings* GetInputStrings() const override
    {
        return inputStrings;
    }
    [[nodiscard]] Internals::InputCurves* GetInputCurves() const override { return inputCurves; }
    [[nodiscard]] Internals::InputSurfaces* GetInputSurfaces() const override
    {
        return inputSurfaces;
    }
    [[nodiscard]] Internals::InputCustomProperties* GetInputCustomProperties() const override
    {
        return inputCustomProperties;
    }
    [[nodiscard]] const OutputParamValues* GetOutputParams() const override
    {
        return outputParams;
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
    [[nodiscard]] Internals::OutputCustomProperties* GetOutputCustomProperties() const override
    {
        return outputCustomProperties;
    }
    [[nodiscard]] IAudioPluginModel* GetPluginModel() const override { return pluginModel; }
    [[nodiscard]] Serialization::ISerializable* GetStateSerializer() const override
    {
        return stateSerializer;
    }
    [[nodiscard]] Serialization::IHistoryManager* GetHistory() const override { return history; }
    [[nodiscard]] CMIDIController* GetMIDIController() const override { return midiController; }
    [[nodiscard]] const DataModel::IConstObjectInfo* GetMIDIControllerInfo() const override
    {
        return midiControllerInfo;
    }
    [[nodiscard]] CAudioPluginDefaultSettings* GetGlobalSettings() const override
    {
        return globalSettings;
    }
    [[nodiscard]] Core::TIValue<bool>* GetMIDIInputDefault() const override
    {
        return midiInputDefault;
    }
    [[nodiscard]] Core::TIValue<bool>* GetMIDIOutputDefault() const override
    {
        return midiOutputDefault;
    }
    [[nodiscard]] Core::TIValue<int>* GetMIDIProgramChangeChannel() const override
    {
        return midiProgramChangeChannel;
    }
    [[nodiscard]] Core::TIValue<bool>* GetCycleNextPrevPresetInBank() const override
    {
        return cycleNextPrevPresetInBank;
    }
    [[nodiscard]] const IAudioPluginDataPath* GetFilePaths() const override { return filePaths; }
    [[nodiscard]] IPresetsManager* GetPresetsManager() const override { return presetsManager; }
    [[nodiscard]] const CAudioPluginOptions& GetOptions() const override { return options; }
    [[nodiscard]] Core::ICommand* GetIdleCommand() const override { return idleCommand; }
    [[nodiscard]] DataModel::Objects::IPostCreateCallBackFactory*
    GetCustomPropertyInitFactory() const override
    {
        return customPropertyInitFactory;
    }
    [[nodiscard]] ICustomPropertyFactory* GetDSPStateFactory() const override
    {
        return dspStateFactory;
    }
    [[nodiscard]] void* GetGUIExtra() const override { return guiExtra; }
    [[nodiscard]] IConnectNotify* GetConnectNotify() const override { return connectNotify; }
    [[nodiscard]] ICpuMeter* GetCpuMeter() const override { return cpuMeter; }

    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    const DSP::IProcessInfo* ioVariations = nullptr;
    Core::TIValue<int>* ioConfigurationChoice = nullptr;
    const CAudioPluginPublishedValues* processingValues = nullptr;
    InputParamValues* inputParams = nullptr;
    Internals::InputStrings* inputStrings = nullptr;
    Internals::InputCurves* inputCurves = nullptr;
    Internals::InputSurfaces* inputSurfaces = nullptr;
    Internals::InputCustomProperties* inputCustomProperties = nullptr;
    const OutputParamValues* outputParams = nullptr;
    Internals::OutputStrings* outputStrings = nullptr;
    Internals::OutputCurves* outputCurves = nullptr;
    Internals::OutputSurfaces* outputSurfaces = nullptr;
    Internals::OutputCustomProperties* outputCustomProperties = nullptr;
    IAudioPluginModel* pluginModel = nullptr;
    Serialization::ISerializable* stateSerializer = nullptr;
    Serialization::IHistoryManager* history = nullptr;
    CMIDIController* midiController = nullptr;
    const DataModel::IConstObjectInfo* midiControllerInfo = nullptr;
    CAudioPluginDefaultSettings* globalSettings = nullptr;
    Core::TIValue<bool>* midiInputDefault = nullptr;
    Core::TIValue<bool>* midiOutputDefault = nullptr;
    Core::TIValue<int>* midiProgramChangeChannel = nullptr;
    Core::TIValue<bool>* cycleNextPrevPresetInBank = nullptr;
    const IAudioPluginDataPath* filePaths = nullptr;
    IPresetsManager* presetsManager = nullptr;
    CAudioPluginOptions options;
    Core::ICommand* idleCommand = nullptr;
    DataModel::Objects::IPostCreateCallBackFactory* customPropertyInitFactory = nullptr;
    ICustomPropertyFactory* dspStateFactory = nullptr;
    void* guiExtra = nullptr;
    IConnectNotify* connectNotify = nullptr;
    ICpuMeter* cpuMeter = nullptr;
};

} // namespace Mirren::Audio::Plugin
