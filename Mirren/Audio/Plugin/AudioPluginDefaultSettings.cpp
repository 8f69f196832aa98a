// Per-user defaults of a plug-in and their file. The file belongs to the user and may be old,
// edited by hand or damaged: whatever cannot be used falls back to the default, with a message.
#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/MIDIControllerConversions.h"
#include "Mirren/Audio/Plugin/RelaxedOrder.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/VectorSerializer.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ModuleFolders.h"
#include "Mirren/System/Path.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

using COwnedText = std::unique_ptr<char[]>;
using Containers::IConstVector;
using Containers::IVector;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

// The form written; refresh rates came with 3, the program change channel with 4.
constexpr int32_t kStoredVersion = 4;
constexpr int32_t kFirstVersionWithRefreshRate = 3;
constexpr int32_t kFirstVersionWithProgramChannel = 4;
// Starts both the current and the default rate. SetDefaultOutputRefreshRate can replace the
// default, and Load then takes that one.
constexpr double kInitialRefreshRate = 50.0;
// Also the lowest value ReadProgramChangeChannel accepts: 0 already means any channel, so "none"
// has to lie below it.
constexpr int32_t kNoProgramChangeChannel = -1;
constexpr const char* kItemName = "item";
// Below this many parameters every input gets its own controller on any channel; from it on
// the controllers fill channel after channel.
constexpr int kControllersPerChannel = 128;

// The result is a new array that the caller releases with delete[]; inside this file COwnedText
// does that.
char* Duplicate(const char* text)
{
    return Core::CCharString(text).Duplicate();
}

// The reset methods pass 0.0 and 1.0, which gives the parameter values at the two ends of its
// mapper's travel, in the parameter's own units.
double MappedPositionToValue(const CParamInfo& info, double position)
{
    return info.GetPositionMapper()->PositionToValue(position);
}

// Channel c and controller k step through 1..16 and 0..127.
void Advance(int& channel, int& number)
{
    // From channel 1, controller 127 the next step is channel 2, controller 0; from channel 16,
    // controller 127 it is channel 1, controller 0. After 16 * 128 = 2048 steps the pairs
    // therefore repeat.
    if (++number < kControllersPerChannel)
        return;
    number = 0;
    if (++channel > kMIDIMaxChannel)
        channel = 1;
}

} // namespace

// Inside the initialisers "paths" is the parameter, so skinFile can use it although the member of
// that name is initialised later. The controller settings get their size and map only from
// SetParamsInfo.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath& paths)
    : skinFile(paths.GetDefaultSkinFilePath()), paths(paths),
      outputRefreshRate(kInitialRefreshRate), defaultOutputRefreshRate(kInitialRefreshRate)
{
    // Fetched once and not changed afterwards, so it is read without a lock. Serialize shortens
    // the skin path against this folder and ReadSkinFile expands it against the same one; the two
    // must keep using the same base.
    char* folder = nullptr;
    System::GetModuleDataFolderPath(&folder);
    dataFolder.Adopt(folder);
}

CAudioPluginDefaultSettings::~CAudioPluginDefaultSettings() = default;

void CAudioPluginDefaultSettings::Report(int32_t type, const char* message) const
{
    // Without a log the message is dropped; the callers carry on with their fallback either way.
    if (messageLog != nullptr)
        messageLog->Log(type, message, Core::kMessageLevelEssential);
}

void CAudioPluginDefaultSettings::Load()
{
    const char* path = paths.GetGlobalPreferencesFilePath();
    // No preferences folder: return before the resets below, so the settings in memory stay as
    // they are.
    if (path[0] == 0)
        return;
    Serialization::CXmlDataObject document("Root");
    {
        // The defaults go in before the file is opened, so every early return below leaves a
        // usable skin, controller map and rate. Each group has its own lock, released before the
        // next is taken; another thread may therefore see some groups reset and others not yet.
        const COwnedText defaultSkin(GetDefaultSkinFile());
        Core::CScopedLock lock(&skinFileLock);
        skinFile = defaultSkin.get();
    }
    {
        Core::CScopedLock lock(&inputSettingsLock);
        // ResetInputCCSettings takes inputSettingsLock again on this thread, so the critical
        // section has to allow re-entry. The output block and SetParamsInfo depend on the same.
        ResetInputCCSettings(inputCCSettings);
    }
    {
        Core::CScopedLock lock(&outputSettingsLock);
        ResetOutputCCSettings(outputCCSettings);
    }
    // Stored directly, because SetOutputRefreshRate would notify and loading must not.
    outputRefreshRate.store(defaultOutputRefreshRate.load(kRelaxed), kRelaxed);

    Core::CCharString message;
    if (!document.LoadFile(path))
    {
        // Tells a first run, where the file does not exist yet and information is enough, from a
        // file that is there but cannot be read, which deserves a warning.
        const bool exists = System::FileExists(path);
        message.Format(exists ? "%s: not a readable settings file; default settings used"
                              : "%s: no settings file yet; default settings used",
                       path);
        Report(exists ? Core::kMessageTypeWarning : Core::kMessageTypeInformation, message.c_str());
        return;
    }
    // A false result undoes nothing: the entries that could be used stay in force. A file with a
    // refresh rate of 0 still supplies its skin file and controller map.
    if (!DeSerialize(document))
    {
        message.Format("%s: some settings were missing or unusable; their defaults are used", path);
        Report(Core::kMessageTypeWarning, message.c_str());
    }
}

void CAudioPluginDefaultSettings::Save()
{
    const char* path = paths.GetGlobalPreferencesFilePath();
    if (path[0] == 0)
        return;
    // The preferences folder may not exist before the first save, so the whole path to the file is
    // created first.
    const COwnedText folder(System::GetParentFolder(Core::CCharString(path)));
    Core::CCharString message;
    if (!System::CreateDirectoryPath(folder.get()))
    {
        message.Format("%s: folder could not be created; settings not saved", folder.get());
        Report(Core::kMessageTypeWarning, message.c_str());
        return;
    }
    Serialization::CXmlDataObject document("GlobalSettings");
    // SaveFile runs only when every entry was written into the document, so an incomplete document
    // does not replace the file of an earlier save.
    const bool isWritten = Serialize(document) && document.SaveFile(path);
    if (!isWritten)
    {
        message.Format("%s: settings could not be written completely", path);
        Report(Core::kMessageTypeWarning, message.c_str());
    }
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
    Core::CScopedLock lock(&skinFileLock);
    skinFile = path;
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const IConstVector<IMIDICCSetting>& settings)
{
    Core::CScopedLock lock(&inputSettingsLock);
    // Source first, target second. Three settings given for five parameters replace the first
    // three and leave the other two. The event follows without a comparison, so it also comes when
    // nothing differs.
    CopyMIDICCSettings(settings, inputCCSettings);
    // Still under the lock: a listener may read the settings back on this thread, but one that
    // waits for another thread needing this lock would deadlock.
    inputCCSettingsChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const IConstVector<IMIDICCSetting>& settings)
{
    Core::CScopedLock lock(&outputSettingsLock);
    CopyMIDICCSettings(settings, outputCCSettings);
    outputCCSettingsChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate)
{
    // The exchange stores and fetches the old rate in one step. If two threads change 50 to 25
    // together, one gets 50 back and notifies, the other gets 25 and stays quiet.
    if (outputRefreshRate.exchange(rate, kRelaxed) != rate)
        outputRefreshRateChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetProgramChangeChannel(int32_t channel)
{
    // This setting has no event, so users of the channel see a change only when they next call the
    // getter.
    programChangeChannel.store(channel, kRelaxed);
}

void CAudioPluginDefaultSettings::SetMidiOutForInputParamsEnabled(bool isEnabled)
{
    if (isMidiOutForInputParamsEnabled.exchange(isEnabled, kRelaxed) != isEnabled)
        midiOutForInputParamsChangedEvent.Notify();
}

char* CAudioPluginDefaultSettings::GetSkinFile() const
{
    // The copy is made under the lock, so a skin change on another thread cannot replace the text
    // while it is being duplicated.
    Core::CScopedLock lock(&skinFileLock);
    return skinFile.Duplicate();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(IVector<IMIDICCSetting>& settings) const
{
    Core::CScopedLock lock(&inputSettingsLock);
    CopyMIDICCSettings(inputCCSettings, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(IVector<IMIDICCSetting>& settings) const
{
    Core::CScopedLock lock(&outputSettingsLock);
    CopyMIDICCSettings(outputCCSettings, settings);
}

double CAudioPluginDefaultSettings::GetOutputRefreshRate() const
{
    return outputRefreshRate.load(kRelaxed);
}

int32_t CAudioPluginDefaultSettings::GetProgramChangeChannel() const
{
    return programChangeChannel.load(kRelaxed);
}

bool CAudioPluginDefaultSettings::GetMidiOutForInputParamsEnabled() const
{
    return isMidiOutForInputParamsEnabled.load(kRelaxed);
}

char* CAudioPluginDefaultSettings::GetDefaultSkinFile() const
{
    return Duplicate(paths.GetDefaultSkinFilePath());
}

void CAudioPluginDefaultSettings::ResetInputCCSettings(IVector<IMIDICCSetting>& settings) const
{
    Core::CScopedLock lock(&inputSettingsLock);
    // The lock guards inputParamsInfo as well as the stored settings. Settings beyond the number
    // of known parameters are left untouched, and before SetParamsInfo there are none to write.
    const int count = std::min(settings.GetCount(), static_cast<int>(inputParamsInfo.size()));
    // A small plug-in gets one controller each on any channel; a large one fills the channels.
    const bool isSpread = count >= kControllersPerChannel;
    // With 20 inputs they get controllers 0 to 19 on any channel. With 200, input 127 gets channel
    // 1, controller 127 and input 130 gets channel 2, controller 2. The count is the smaller of
    // both sizes, so a shorter vector passed in can select the other layout.
    int channel = isSpread ? 1 : kMIDIAnyChannel;
    int number = 0;
    for (int index = 0; index < count; ++index)
    {
        IMIDICCSetting& setting = settings.GetAt(index);
        setting.SetChannel(channel);
        setting.SetNumber(number);
        // The controllers are assigned but MIDI stays off until someone enables it; inputs start
        // with automation on, outputs with it off.
        setting.SetMIDIEnabled(false);
        setting.SetAutomationEnabled(true);
        const CParamInfo& info = inputParamsInfo[static_cast<size_t>(index)];
        setting.SetMin(MappedPositionToValue(info, 0.0));
        setting.SetMax(MappedPositionToValue(info, 1.0));
        if (isSpread)
            Advance(channel, number);
        else
            ++number;
    }
}

void CAudioPluginDefaultSettings::ResetOutputCCSettings(IVector<IMIDICCSetting>& settings) const
{
    Core::CScopedLock lock(&outputSettingsLock);
    const int count = std::min(settings.GetCount(), static_cast<int>(outputParamsInfo.size()));
    // Outputs start at controller 1: controller 0 is bank select.
    int channel = 1;
    // Unlike the inputs, outputs get a fixed channel however few there are. Outputs 0 to 126 take
    // controllers 1 to 127 of channel 1.
    int number = 1;
    for (int index = 0; index < count; ++index)
    {
        IMIDICCSetting& setting = settings.GetAt(index);
        setting.SetChannel(channel);
        setting.SetNumber(number);
        setting.SetMIDIEnabled(false);
        setting.SetAutomationEnabled(false);
        const CParamInfo& info = outputParamsInfo[static_cast<size_t>(index)];
        setting.SetMin(MappedPositionToValue(info, 0.0));
        setting.SetMax(MappedPositionToValue(info, 1.0));
        Advance(channel, number);
    }
}

double CAudioPluginDefaultSettings::GetDefaultOutputRefreshRate() const
{
    return defaultOutputRefreshRate.load(kRelaxed);
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetInputCCSettingsChangedEvent()
{
    return inputCCSettingsChangedEvent;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetOutputCCSettingsChangedEvent()
{
    return outputCCSettingsChangedEvent;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetSpareChangedEvent()
{
    return spareChangedEvent;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetOutputRefreshRateChangedEvent()
{
    return outputRefreshRateChangedEvent;
}

Core::IEventProvider& CAudioPluginDefaultSettings::GetMidiOutForInputParamsChangedEvent()
{
    return midiOutForInputParamsChangedEvent;
}

void CAudioPluginDefaultSettings::SetDefaultOutputRefreshRate(double rate)
{
    // Together with the initial 50 this keeps the default finite and positive, so ReadRefreshRate
    // can fall back on it unchecked. The current rate does not move until the next load.
    if (std::isfinite(rate) && rate > 0.0)
        defaultOutputRefreshRate.store(rate, kRelaxed);
}

void CAudioPluginDefaultSettings::SetParamsInfo(const IConstVector<IConstParamInfo>& inputs,
                                                const IConstVector<IConstParamInfo>& outputs)
{
    {
        // The order matters: descriptions first, then the size, then the map, since the reset
        // takes its count from both and its ranges from the descriptions. The map overwrites
        // whatever was loaded, so call this before Load. No event is sent.
        Core::CScopedLock lock(&inputSettingsLock);
        inputParamsInfo.clear();
        for (int index = 0; index < inputs.GetCount(); ++index)
            inputParamsInfo.emplace_back(inputs.GetAt(index));
        inputCCSettings.SetCount(inputs.GetCount(), true);
        ResetInputCCSettings(inputCCSettings);
    }
    Core::CScopedLock lock(&outputSettingsLock);
    outputParamsInfo.clear();
    for (int index = 0; index < outputs.GetCount(); ++index)
        outputParamsInfo.emplace_back(outputs.GetAt(index));
    outputCCSettings.SetCount(outputs.GetCount(), true);
    ResetOutputCCSettings(outputCCSettings);
}

bool CAudioPluginDefaultSettings::Serialize(Serialization::IWriteDataStream& stream) const
{
    // From here on each write stands to the left of "&& isComplete", so it is carried out even
    // after an earlier one failed. Swapping the operands would skip all entries after the first
    // failure.
    bool isComplete = stream.WriteInt32("version", kStoredVersion);
    {
        Core::CScopedLock lock(&skinFileLock);
        // Inside the data folder the path is kept relative, so that the file survives a moved
        // installation; elsewhere it stays as the user chose it.
        Core::CCharString relative(skinFile);
        const bool isInside =
            !dataFolder.IsEmpty() && System::MakePathRelative(relative, dataFolder.c_str());
        // The shortening works on a copy, so skinFile keeps its full path in memory, and the full
        // path is stored whenever the shortening did not succeed.
        const char* stored = isInside ? relative.c_str() : skinFile.c_str();
        isComplete = stream.WriteString("skinFile", stored) && isComplete;
    }
    {
        Core::CScopedLock lock(&inputSettingsLock);
        const Serialization::TVectorSerializer writer(inputCCSettings.GetVector(), kItemName);
        isComplete = stream.WriteObject("inputCCSettings", writer) && isComplete;
    }
    {
        Core::CScopedLock lock(&outputSettingsLock);
        const Serialization::TVectorSerializer writer(outputCCSettings.GetVector(), kItemName);
        isComplete = stream.WriteObject("outputCCSettings", writer) && isComplete;
    }
    isComplete = stream.WriteDouble("outputRefreshRate", GetOutputRefreshRate()) && isComplete;
    isComplete = stream.WriteInt32("programChangeChannel", GetProgramChangeChannel()) && isComplete;
    isComplete =
        stream.WriteBool("midiOutForInputParamsEnabled", GetMidiOutForInputParamsEnabled()) &&
        isComplete;
    return isComplete;
}

bool CAudioPluginDefaultSettings::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    // Stays 0 when the entry is missing, so such a file is treated as older than version 3: the
    // rate and the channel get their defaults, and the result is false unless the stream is
    // incremental.
    int32_t version = 0;
    bool isComplete = stream.ReadInt32("version", version);
    isComplete = ReadSkinFile(stream) && isComplete;
    {
        Core::CScopedLock lock(&inputSettingsLock);
        // Reads straight into the stored settings under their lock and sends no event.
        Serialization::TVectorDeSerializer reader(inputCCSettings.GetVector(), kItemName);
        isComplete = stream.ReadObject("inputCCSettings", reader) && isComplete;
    }
    {
        Core::CScopedLock lock(&outputSettingsLock);
        Serialization::TVectorDeSerializer reader(outputCCSettings.GetVector(), kItemName);
        isComplete = stream.ReadObject("outputCCSettings", reader) && isComplete;
    }
    // A version 3 file supplies its rate but has the channel set to -1. An incremental stream is
    // asked for both whatever its version, and an entry it lacks keeps its current value.
    if (version >= kFirstVersionWithRefreshRate || isIncremental)
        isComplete = ReadRefreshRate(stream) && isComplete;
    else
        outputRefreshRate.store(defaultOutputRefreshRate.load(kRelaxed), kRelaxed);
    if (version >= kFirstVersionWithProgramChannel || isIncremental)
        isComplete = ReadProgramChangeChannel(stream) && isComplete;
    else
        programChangeChannel.store(kNoProgramChangeChannel, kRelaxed);
    // Read whatever the version. If it is missing, a full stream switches MIDI-out off and an
    // incremental one leaves it alone; neither counts as incomplete.
    bool isMidiOut = false;
    if (stream.ReadBool("midiOutForInputParamsEnabled", isMidiOut))
        isMidiOutForInputParamsEnabled.store(isMidiOut, kRelaxed);
    else if (!isIncremental)
        isMidiOutForInputParamsEnabled.store(false, kRelaxed);
    return isComplete || isIncremental;
}

bool CAudioPluginDefaultSettings::ReadSkinFile(Serialization::IReadDataStream& stream)
{
    char* text = nullptr;
    // A missing entry leaves the current skin file, which during Load is the default set
    // beforehand.
    if (!stream.ReadString("skinFile", text))
        return false;
    Core::CCharString path(text, true);
    // Turns the relative form written by Serialize back into a full path. This is done before
    // locking, so the lock covers only the move into skinFile.
    System::MakeAbsolutePath(path, dataFolder.c_str());
    Core::CScopedLock lock(&skinFileLock);
    skinFile = std::move(path);
    return true;
}

bool CAudioPluginDefaultSettings::ReadRefreshRate(Serialization::IReadDataStream& stream)
{
    double rate = 0.0;
    // A missing rate leaves the current one, while an unusable one is replaced by the default
    // below.
    if (!stream.ReadDouble("outputRefreshRate", rate))
        return false;
    // The rate divides the sample rate into refresh periods.
    if (!std::isfinite(rate) || rate <= 0.0)
    {
        // NaN passes the "<= 0" comparison as false, so the finite test is what catches it, along
        // with infinity.
        Core::CCharString message;
        message.Format("outputRefreshRate %g is not a positive number; %g used", rate,
                       GetDefaultOutputRefreshRate());
        Report(Core::kMessageTypeWarning, message.c_str());
        outputRefreshRate.store(defaultOutputRefreshRate.load(kRelaxed), kRelaxed);
        return false;
    }
    outputRefreshRate.store(rate, kRelaxed);
    return true;
}

bool CAudioPluginDefaultSettings::ReadProgramChangeChannel(Serialization::IReadDataStream& stream)
{
    int32_t channel = kNoProgramChangeChannel;
    if (!stream.ReadInt32("programChangeChannel", channel))
        return false;
    // Accepts -1, 0 and 1 to 16. A stored 17 is reported, becomes -1 and makes the result false; a
    // missing entry changes nothing and is not reported here.
    if (channel < kNoProgramChangeChannel || channel > kMIDIMaxChannel)
    {
        Core::CCharString message;
        message.Format("programChangeChannel %d is not -1 to 16; no program changes are taken",
                       channel);
        Report(Core::kMessageTypeWarning, message.c_str());
        programChangeChannel.store(kNoProgramChangeChannel, kRelaxed);
        return false;
    }
    programChangeChannel.store(channel, kRelaxed);
    return true;
}

} // namespace Mirren::Audio::Plugin
