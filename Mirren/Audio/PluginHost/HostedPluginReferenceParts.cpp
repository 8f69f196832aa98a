// The shared parts of the hosted plug-in references.
#include "Mirren/Audio/PluginHost/HostedPluginReferenceParts.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/StoredPluginPath.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr char kReferenceTypeEntry[] = "type";
constexpr char kSavedStateEntry[] = "savedState";
constexpr char kPlainStateEntry[] = "plugin";
constexpr char kPluginNameEntry[] = "pluginName";
constexpr char kAutoScaleEntry[] = "autoScaleEditor";

} // namespace

void GetHostedPluginName(const std::shared_ptr<Plugin::IAudioPlugin>& plugin,
                         const Core::CCharString& recordedName, const Core::CCharString& path,
                         Core::CCharString& name)
{
    const DSP::IConstFilterProductInfo* info =
        plugin == nullptr ? nullptr : plugin->GetProductInfo();
    // A loaded plug-in may still give no product info; the recorded name then serves, and the file
    // title when that is empty too.
    if (info != nullptr)
        name = info->GetName();
    else if (!recordedName.IsEmpty())
        name = recordedName;
    else
        name = GetPluginFileTitle(path.c_str());
}

bool ReadHostedPluginScaling(Serialization::IReadDataStream& stream, bool& isAutoScaled)
{
    const bool wasAutoScaled = isAutoScaled;
    // An incremental stream holds just what changed, so a missing entry there keeps the present
    // flag; in a full stream it means false.
    if (!stream.ReadBool(kAutoScaleEntry, isAutoScaled) && !stream.IsIncremental())
        isAutoScaled = false;
    // ReadString hands over an array that the caller must delete; the text itself is not needed
    // here.
    char* ignoredType = nullptr;
    if (stream.ReadString(kReferenceTypeEntry, ignoredType))
        delete[] ignoredType;
    return wasAutoScaled != isAutoScaled;
}

bool WriteHostedPluginState(Serialization::IWriteDataStream& stream,
                            const Serialization::ISerialize* state, const char* stateKey,
                            const char* name, bool isAutoScaled)
{
    // The write stands before isWritten in the conjunctions below, so one failed entry does not
    // keep the later ones from being written.
    bool isWritten = stream.WriteBool(kSavedStateEntry, state != nullptr);
    if (state != nullptr)
        isWritten = stream.WriteObject(stateKey, *state) && isWritten;
    isWritten = stream.WriteString(kPluginNameEntry, name) && isWritten;
    return stream.WriteBool(kAutoScaleEntry, isAutoScaled) && isWritten;
}

void ReadHostedPluginState(Serialization::IReadDataStream& stream,
                           Serialization::IDeSerialize* target, const char* stateKey,
                           Core::CCharString& name, bool& isResult)
{
    const bool isIncremental = stream.IsIncremental();
    // An incremental stream without the flag may still carry a changed state, so the read is
    // tried; a full stream without it is taken to have none.
    bool hasState = isIncremental;
    if (!stream.ReadBool(kSavedStateEntry, hasState))
    {
        isResult = false;
        hasState = isIncremental;
    }
    // The fallback is tried after the read under stateKey fails, and its outcome alone counts: if
    // "plugin" can be read, the first failure leaves isResult as it was.
    if (hasState && target != nullptr && !stream.ReadObject(stateKey, *target))
        isResult = stream.ReadObject(kPlainStateEntry, *target) && isResult;
    char* readName = nullptr;
    if (stream.ReadString(kPluginNameEntry, readName))
    {
        name = readName;
        delete[] readName;
    }
    else if (!isIncremental)
        name.Clear();
}

} // namespace Mirren::Audio::PluginHost
