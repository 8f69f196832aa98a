// The settings kept once per user rather than per instance: the skin file, the default MIDI
// controller map of the parameters, the output refresh rate, the program change channel and the
// MIDI-out switch; read from and written to "global.pref" in the preferences folder.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Mirren::Core
{
class IMessageLog;
}

namespace Mirren::Audio::Plugin
{

class IAudioPluginDataPath;

// Shared by every instance of one plug-in configuration; any thread may call. Listeners run on
// the thread of the setter; the controller settings' events run while their settings' lock is
// held. Texts returned as char* are new char[] arrays that the caller releases with delete[].
class IAudioPluginDefaultSettings
{
public:
    // Back to the defaults (skin, controller map, refresh rate), then the settings file over
    // them; a missing or unreadable file leaves the defaults. Notifies none of the events below.
    virtual void Load() = 0;
    // Writes the settings file, making its folder first; nothing is written when that fails.
    virtual void Save() = 0;
    virtual void SetSkinFile(const char* path) = 0;
    // Copy into the stored settings, index by index for the indexes both have, then notify.
    virtual void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
    virtual void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
    // Notifies when the rate differs.
    virtual void SetOutputRefreshRate(double rate) = 0;
    // -1 none, 0 any channel, 1 to 16.
    virtual void SetProgramChangeChannel(int32_t channel) = 0;
    // Notifies when the switch differs.
    virtual void SetMidiOutForInputParamsEnabled(bool isEnabled) = 0;
    [[nodiscard]] virtual char* GetSkinFile() const = 0;
    // Copy the stored settings into settings, index by index for the indexes both have.
    virtual void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
    virtual void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
    [[nodiscard]] virtual double GetOutputRefreshRate() const = 0;
    [[nodiscard]] virtual int32_t GetProgramChangeChannel() const = 0;
    [[nodiscard]] virtual bool GetMidiOutForInputParamsEnabled() const = 0;
    // The default skin file of the plug-in's paths.
    [[nodiscard]] virtual char* GetDefaultSkinFile() const = 0;
    // Write the default controller map of the input (output) parameters into settings.
    virtual void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
    virtual void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
    [[nodiscard]] virtual double GetDefaultOutputRefreshRate() const = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
    // Notified by nothing of this class; kept for whoever shares a further setting here.
    [[nodiscard]] virtual Core::IEventProvider& GetSpareChangedEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetMidiOutForInputParamsChangedEvent() = 0;
    virtual ~IAudioPluginDefaultSettings() {}
};

// The file is outside input: a missing file, one that is not XML, or entries that cannot be used
// (a refresh rate that is not a positive number, a channel out of range, a controller setting
// out of range) leave the defaults for what they concern and say so to the message log, if one
// is attached. The stored form: "version" (4), "skinFile" (relative to the module's data folder
// when inside it), "inputCCSettings" and "outputCCSettings" (records "item0", "item1", ... after
// "itemCount"), "outputRefreshRate" (from version 3), "programChangeChannel" (from version 4) and
// "midiOutForInputParamsEnabled".
class CAudioPluginDefaultSettings : public virtual IAudioPluginDefaultSettings,
                                    public virtual Serialization::ISerializable
{
public:
    // paths is borrowed and must outlive the settings.
    explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths);
    CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
    CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;
    ~CAudioPluginDefaultSettings() override;

    void Load() override;
    void Save() override;
    void SetSkinFile(const char* path) override;
    void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
    void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
    void SetOutputRefreshRate(double rate) override;
    void SetProgramChangeChannel(int32_t channel) override;
    void SetMidiOutForInputParamsEnabled(bool isEnabled) override;
    [[nodiscard]] char* GetSkinFile() const override;
    void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
    void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
    [[nodiscard]] double GetOutputRefreshRate() const override;
    [[nodiscard]] int32_t GetProgramChangeChannel() const override;
    [[nodiscard]] bool GetMidiOutForInputParamsEnabled() const override;
    [[nodiscard]] char* GetDefaultSkinFile() const override;
    void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
    void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override;
    [[nodiscard]] double GetDefaultOutputRefreshRate() const override;
    [[nodiscard]] Core::IEventProvider& GetInputCCSettingsChangedEvent() override;
    [[nodiscard]] Core::IEventProvider& GetOutputCCSettingsChangedEvent() override;
    [[nodiscard]] Core::IEventProvider& GetSpareChangedEvent() override;
    [[nodiscard]] Core::IEventProvider& GetOutputRefreshRateChangedEvent() override;
    [[nodiscard]] Core::IEventProvider& GetMidiOutForInputParamsChangedEvent() override;

    // The rate that Load gives when the file holds none; ignored unless a positive number.
    virtual void SetDefaultOutputRefreshRate(double rate);
    // Copies the descriptions of the plug-in's parameters, sizes the controller settings to
    // them and writes the default controller map into them.
    void
    SetParamsInfo(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                  const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs);
    // Where Load and DeSerialize report what they could not use; not owned, null detaches. Set it
    // before the settings are shared.
    void SetMessageLog(Core::IMessageLog* log) noexcept { messageLog = log; }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // True when every entry the stream's version has was read and usable, or the stream is
    // incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    void Report(int32_t type, const char* message) const;
    [[nodiscard]] bool ReadSkinFile(Serialization::IReadDataStream& stream);
    [[nodiscard]] bool ReadRefreshRate(Serialization::IReadDataStream& stream);
    [[nodiscard]] bool ReadProgramChangeChannel(Serialization::IReadDataStream& stream);

    CInputMIDICCSettings inputCCSettings;
    COutputMIDICCSettings outputCCSettings;
    Core::CCharString skinFile;
    const IAudioPluginDataPath& paths;
    std::atomic<int32_t> programChangeChannel{-1};
    std::atomic<bool> isMidiOutForInputParamsEnabled{false};
    System::CMTEventProvider inputCCSettingsChangedEvent;
    System::CMTEventProvider outputCCSettingsChangedEvent;
    System::CMTEventProvider spareChangedEvent;
    System::CMTEventProvider outputRefreshRateChangedEvent;
    System::CMTEventProvider midiOutForInputParamsChangedEvent;
    std::vector<DataModel::Objects::CParamInfo> inputParamsInfo;
    std::vector<DataModel::Objects::CParamInfo> outputParamsInfo;
    // Locks of const getters too: mutable.
    mutable System::CCriticalSection inputSettingsLock;
    mutable System::CCriticalSection outputSettingsLock;
    mutable System::CCriticalSection skinFileLock;
    Core::CCharString dataFolder;
    std::atomic<double> outputRefreshRate;
    std::atomic<double> defaultOutputRefreshRate;
    Core::IMessageLog* messageLog = nullptr;
};

} // namespace Mirren::Audio::Plugin
