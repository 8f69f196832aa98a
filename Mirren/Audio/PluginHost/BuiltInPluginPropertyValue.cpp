// The built-in plug-in slot value: creating the plug-in by class id, keeping its state across
// rebuilds and while it cannot be created, its input texts and its stored form.
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/BuiltInPlugin.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/TextEncoding.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

// These names make up the stored form, and Serialize and DeSerialize share them. Renaming one
// makes values already stored under the old name unreadable, so treat them as part of the format.
constexpr char kBuiltInTypeEntry[] = "type";
constexpr char kBuiltInTypeName[] = "Builtin";
constexpr char kBuiltInPluginIDEntry[] = "pluginID";
constexpr char kBuiltInSavedStateEntry[] = "savedState";
constexpr char kBuiltInPluginNameEntry[] = "pluginName";
constexpr char kBuiltInStateEntryPrefix[] = "plugin";
constexpr char kBuiltInStateRoot[] = "Root";
// The earlier form: the class id and the texts only.
constexpr char kBuiltInEarlierClassIdEntry[] = "classId";
constexpr char kBuiltInCountEntry[] = "inputStringsCount";

// Index 3 gives "inputString3". The longest possible int still fits: 11 letters, up to 11
// characters of number and the terminator take 23 of the 32 bytes. Taking the array by reference
// keeps sizeof at 32.
void FormatStringEntry(char (&name)[32], int index)
{
    (void)std::snprintf(name, sizeof(name), "inputString%d", index);
}

// Returns false and leaves text untouched when the entry is absent, so callers can tell a missing
// entry from an empty one and keep the value they had.
bool ReadBuiltInText(Serialization::IReadDataStream& stream, const char* name,
                     Core::CCharString& text)
{
    char* read = nullptr;
    if (!stream.ReadString(name, read))
        return false;
    // The stream hands over an allocated array. It is owned here before anything else happens, so
    // it is freed even if the assignment throws.
    const std::unique_ptr<char[]> owned(read);
    text = owned == nullptr ? "" : owned.get();
    return true;
}

} // namespace

CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue() = default;

// The pending state is copied deeply, so that a copy can restore or replace its own without
// changing the original's. The host lock handle is shared instead.
CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other)
    : CAudioPluginPropertyValue(other), pluginName(other.pluginName), pluginID(other.pluginID),
      pendingState(other.pendingState == nullptr
                       ? nullptr
                       : std::make_unique<Core::CCharString>(*other.pendingState)),
      hostLock(other.hostLock), pluginText(other.pluginText), isHeldPlugin(other.isHeldPlugin),
      inputStrings(other.inputStrings)
{
}

CBuiltInPluginPropertyValue::~CBuiltInPluginPropertyValue() = default;

Core::CCharString CBuiltInPluginPropertyValue::MakeStateEntryName(const char* id)
{
    // A null id is treated as the empty id. Serialize and DeSerialize both build the name here
    // from pluginID, so DeSerialize must have settled the id before it looks for the state.
    const char* text = id == nullptr ? "" : id;
    const std::unique_ptr<char[]> encoded(
        Serialization::EncodeBase64(text, static_cast<uint64_t>(std::strlen(text))));
    Core::CCharString name(kBuiltInStateEntryPrefix);
    name.Append(encoded == nullptr ? "" : encoded.get());
    return name;
}

// Empties everything that describes the plug-in. The host lock and the property context stay,
// because they come from the value's owner and serve the next plug-in too.
void CBuiltInPluginPropertyValue::Release() noexcept
{
    ReleasePlugin();
    inputStrings.clear();
    pluginID = "";
    pluginName = "";
    pendingState.reset();
    pluginText = "";
    isHeldPlugin = false;
}

// The shared pointer is taken by value, so the plug-in handed in survives Release even when it is
// the one already held. Release also clears the class id, which keeps a held plug-in from being
// mistaken for a loaded one.
void CBuiltInPluginPropertyValue::SetPlugin(std::shared_ptr<Plugin::IAudioPlugin> held,
                                            const char* text)
{
    Release();
    isHeldPlugin = held != nullptr;
    SetSharedPlugin(std::move(held));
    pluginText = text == nullptr ? "" : text;
}

bool CBuiltInPluginPropertyValue::LoadPlugin(const char* id)
{
    // A copy first: id may be this value's own, which installing overwrites.
    const Core::CCharString requested(id == nullptr ? "" : id);
    // A held plug-in leaves pluginID empty, so without the second test a request for "" would
    // match it and the plug-in would stay.
    const bool isSameId = requested == pluginID && !isHeldPlugin;
    if (isSameId && HasPlugin())
        return true;
    if (isHeldPlugin)
    {
        // A plug-in handed in is not this value's to keep the state of.
        ReleasePlugin();
        isHeldPlugin = false;
        pluginText = "";
    }
    // An empty id creates nothing and goes on as a failed creation, which is how LoadPlugin("")
    // empties the slot.
    std::unique_ptr<Plugin::IAudioPlugin> created(
        requested.IsEmpty() ? nullptr
                            : static_cast<Plugin::IAudioPlugin*>(Runtime::CreateObject(
                                  requested.c_str(), Runtime::kAudioPluginFactoryInterfaceId)));
    // When the same id is tried again for an empty slot, this block is skipped: the pending state
    // and the texts wait for the plug-in that InstallPlugin is about to receive. For another id
    // they must go before that call, which would otherwise restore them into the wrong plug-in.
    if (!isSameId)
    {
        // The pending state and the texts belonged to another plug-in.
        if (created != nullptr)
            pendingState.reset();
        pluginName = "";
        inputStrings.clear();
    }
    InstallPlugin(std::move(created), requested.c_str());
    return HasPlugin();
}

bool CBuiltInPluginPropertyValue::LoadBuiltIn(const char* id)
{
    // Copied before Release, since id may point into pluginID, which Release clears.
    const Core::CCharString requested(id == nullptr ? "" : id);
    Release();
    if (id == nullptr)
        return false;
    std::unique_ptr<Plugin::IAudioPlugin> created(static_cast<Plugin::IAudioPlugin*>(
        Runtime::CreateObject(requested.c_str(), Runtime::kAudioPluginFactoryInterfaceId)));
    // Only a component of this module describes its input strings; a hosted module would not.
    if (dynamic_cast<const Plugin::IBuiltInPlugin*>(created.get()) == nullptr)
        return false;
    // Release has already dropped the pending state, so the new component starts with its own
    // defaults and empty texts.
    InstallPlugin(std::move(created), requested.c_str());
    return true;
}

void CBuiltInPluginPropertyValue::InstallPlugin(std::unique_ptr<Plugin::IAudioPlugin> newPlugin,
                                                const char* id)
{
    // Removing a plug-in without a successor must capture its state before ReleasePlugin below. If
    // the plug-in writes none, or the slot was already empty, an earlier pending state is kept.
    if (newPlugin == nullptr)
    {
        // An object is made even when there is nothing to put in it, because DeSerialize stores a
        // state it cannot apply yet only where a pending state exists.
        if (pendingState == nullptr)
            pendingState = std::make_unique<Core::CCharString>();
        Core::CCharString text;
        if (HasPlugin() && WritePluginState(text))
            *pendingState = std::move(text);
    }
    // Set before the early return, so that an empty slot still remembers which class was asked for
    // and stores that id again.
    pluginID = id == nullptr ? "" : id;
    ReleasePlugin();
    if (newPlugin == nullptr)
        return;
    const DSP::IConstFilterProductInfo* info = newPlugin->GetProductInfo();
    pluginName = info == nullptr ? "" : info->GetName();
    // The texts follow the component's input strings; those already typed stay.
    const auto* builtIn = dynamic_cast<const Plugin::IBuiltInPlugin*>(newPlugin.get());
    // Resizing keeps the leading texts: going from 2 to 3 strings adds one empty text, going from
    // 3 to 2 drops the last. A plug-in that is not a built-in component gets none.
    inputStrings.resize(
        builtIn == nullptr ? 0 : static_cast<size_t>(builtIn->GetInputStringsInfo().GetCount()));
    // The base's SetPlugin is named explicitly, as this class's own would clear the value and mark
    // the plug-in as held. It has to come before the state is read, because ReadPluginState works
    // on the plug-in already in the slot.
    CAudioPluginPropertyValue::SetPlugin(std::move(newPlugin));
    // The pending state is used once. It is dropped whether or not it could be read, since from
    // here on the live plug-in supplies the state.
    if (pendingState != nullptr)
    {
        (void)ReadPluginState(pendingState->c_str(), false);
        pendingState.reset();
    }
    // Without a sample rate there is nothing to initialize with yet. When there is one, the
    // plug-in is initialized after its state has been restored.
    if (GetSampleRate() > 0.0)
        InitializePlugin(false);
}

bool CBuiltInPluginPropertyValue::WritePluginState(Core::CCharString& text) const
{
    // The cast gives null both for an empty slot and for a plug-in that cannot be serialized, so
    // either case returns false with text unchanged.
    const auto* serializable =
        dynamic_cast<const Serialization::ISerialize*>(GetPluginReference().get());
    if (serializable == nullptr)
        return false;
    Serialization::CXmlDataObject document(kBuiltInStateRoot);
    if (!serializable->Serialize(document))
        return false;
    char* written = nullptr;
    (void)document.ToText(written);
    const std::unique_ptr<char[]> owned(written);
    text = owned == nullptr ? "" : owned.get();
    return true;
}

bool CBuiltInPluginPropertyValue::ReadPluginState(const char* text, bool isHostLocked)
{
    Serialization::CXmlDataObject document(kBuiltInStateRoot);
    if (text == nullptr || !document.Parse(text))
        return false;
    // Declared outside the if so that the attributes are still alive when DeSerialize runs, as the
    // document is given only their address.
    Containers::CNamedAttributes locked;
    if (isHostLocked)
    {
        locked.SetValue(Plugin::kHostControllerLockedAttribute, "true");
        document.SetAttributes(&locked);
    }
    // The return value tells only whether the text parsed. A plug-in that cannot be deserialized,
    // or that reports a failure, still counts as read.
    auto* deserializable = dynamic_cast<Serialization::IDeSerialize*>(GetPluginReference().get());
    if (deserializable != nullptr)
        (void)deserializable->DeSerialize(document);
    return true;
}

void CBuiltInPluginPropertyValue::Reload()
{
    if (isHeldPlugin || pluginID.IsEmpty())
        return;
    // InstallPlugin assigns to pluginID, so the id is passed on from a copy.
    const Core::CCharString id(pluginID);
    // Moves the state into the pending state and empties the slot, leaving id and texts alone.
    // LoadPlugin then sees the same id with no plug-in and builds it again; with the plug-in still
    // in place it would return at once. If the class can no longer be created, the state stays
    // pending.
    InstallPlugin(nullptr, id.c_str());
    (void)LoadPlugin(id.c_str());
}

const char* CBuiltInPluginPropertyValue::GetInputString(int index) const noexcept
{
    if (index < 0 || index >= GetInputStringsCount())
        return nullptr;
    return inputStrings[static_cast<size_t>(index)].c_str();
}

bool CBuiltInPluginPropertyValue::SetInputString(int index, const char* text)
{
    if (index < 0 || index >= GetInputStringsCount())
        return false;
    inputStrings[static_cast<size_t>(index)] = text == nullptr ? "" : text;
    return true;
}

void CBuiltInPluginPropertyValue::GetPluginName(Core::CCharString& name) const
{
    // A held plug-in goes by the text it was handed in with, not by its product name.
    if (isHeldPlugin)
    {
        name = pluginText;
        return;
    }
    if (!HasPlugin())
    {
        name = pluginName;
        return;
    }
    const DSP::IConstFilterProductInfo* info = GetPluginReference()->GetProductInfo();
    name = info == nullptr ? "" : info->GetName();
}

void CBuiltInPluginPropertyValue::SetCustomPropertyContext(Runtime::IDynamicObject* context)
{
    // The old handle goes first, so a null context, or one that offers no such parameter, leaves
    // no lock from the previous owner.
    hostLock.reset();
    propertyContext = context;
    auto* source = context == nullptr
                       ? nullptr
                       : static_cast<Plugin::IHostParamSource*>(
                             context->GetInterface(Plugin::IHostParamSource::kInterfaceId));
    if (source == nullptr)
        return;
    const DataModel::TIConstCaptureValue<double>* handle =
        source->CreateConstParam(kHostLockParamName);
    if (handle != nullptr)
        hostLock.reset(handle);
}

const void* CBuiltInPluginPropertyValue::GetInterface(const char* id) const
{
    return const_cast<CBuiltInPluginPropertyValue*>(this)->GetInterface(id);
}

void* CBuiltInPluginPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    // The class id yields the address of the whole object, while the two interfaces below need
    // their own casts: as virtual bases they may lie at other addresses, and a void pointer cannot
    // be adjusted afterwards.
    if (Core::StringEquals(id, kClassId))
        return this;
    if (Core::StringEquals(id, Plugin::IPluginHolderPropertyValue::kInterfaceId))
        return static_cast<Plugin::IPluginHolderPropertyValue*>(this);
    if (Core::StringEquals(id, Plugin::ICustomPropertyContextTarget::kInterfaceId))
        return static_cast<Plugin::ICustomPropertyContextTarget*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

bool CBuiltInPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    (void)SerializeSlotSettings(stream);
    (void)stream.WriteString(kBuiltInTypeEntry, kBuiltInTypeName);
    (void)stream.WriteString(kBuiltInPluginIDEntry, pluginID.c_str());
    // A plug-in handed in (the running plug-in itself) is not this value's to store.
    Core::CCharString state;
    // Three cases: a loaded plug-in writes its current state, a held one none, and an empty slot
    // passes on the pending text as it stands, so loading and saving where the class is missing
    // loses nothing.
    bool hasState = false;
    if (HasPlugin())
        hasState = !isHeldPlugin && WritePluginState(state);
    else if (pendingState != nullptr)
    {
        state = *pendingState;
        hasState = true;
    }
    // Announced only when it is written, so that the state always reads back.
    (void)stream.WriteBool(kBuiltInSavedStateEntry, hasState);
    if (hasState)
        (void)stream.WriteString(MakeStateEntryName(pluginID.c_str()).c_str(), state.c_str());
    Core::CCharString name;
    GetPluginName(name);
    (void)stream.WriteString(kBuiltInPluginNameEntry, name.c_str());
    if (inputStrings.empty())
        return true;
    (void)stream.WriteInt32(kBuiltInCountEntry, GetInputStringsCount());
    char entry[32];
    for (int index = 0; index < GetInputStringsCount(); ++index)
    {
        FormatStringEntry(entry, index);
        (void)stream.WriteString(entry, inputStrings[static_cast<size_t>(index)].c_str());
    }
    return true;
}

bool CBuiltInPluginPropertyValue::ReadInputStrings(Serialization::IReadDataStream& stream)
{
    // Reads into the strings the installed plug-in already has, so the plug-in must be in place
    // first. False means that a text within the count was missing.
    int32_t count = 0;
    if (!stream.ReadInt32(kBuiltInCountEntry, count))
    {
        // In an incremental stream a missing count means unchanged; in a full one it means there
        // are no texts, so old ones are blanked.
        if (!stream.IsIncremental())
            for (Core::CCharString& text : inputStrings)
                text = "";
        return true;
    }
    // Stored data is never trusted, yet a count that does not fit costs only the texts beyond
    // the component's own: the plug-in and the texts that fit stay.
    const int32_t fitting = std::clamp(count, 0, GetInputStringsCount());
    if (fitting != count)
        ReportSkippedInputStrings(count);
    char name[32];
    for (int index = 0; index < fitting; ++index)
    {
        FormatStringEntry(name, index);
        Core::CCharString text;
        if (!ReadBuiltInText(stream, name, text))
            return false;
        inputStrings[static_cast<size_t>(index)] = std::move(text);
    }
    return true;
}

void CBuiltInPluginPropertyValue::ReportSkippedInputStrings(int32_t storedCount) const
{
    Core::CCharString name;
    GetPluginName(name);
    const int32_t held = GetInputStringsCount();
    // Called only when the count did not fit, so a stored count that is not above the plug-in's
    // own must be negative.
    const std::string message = "built-in plug-in \"" + std::string(name.c_str()) + "\" (" +
                                pluginID.c_str() + "): the stored state names " +
                                std::to_string(storedCount) + " input strings, the plug-in has " +
                                std::to_string(held) + "; " +
                                (storedCount > held ? "the texts beyond its own were skipped"
                                                    : "no stored text was read");
    // Asked at each report: what the context passes on to may change meanwhile.
    auto* const source =
        propertyContext == nullptr
            ? nullptr
            : static_cast<Plugin::IPropertyMessageLogSource*>(
                  propertyContext->GetInterface(Plugin::IPropertyMessageLogSource::kInterfaceId));
    Core::IMessageLog* const log = source == nullptr ? nullptr : source->GetMessageLog();
    if (log == nullptr)
    {
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    log->Log(Core::kMessageTypeWarning, message.c_str(), Core::kMessageLevelEssential);
}

bool CBuiltInPluginPropertyValue::DeSerializeEarlierForm(Serialization::IReadDataStream& stream,
                                                         const char* classId)
{
    int32_t count = 0;
    // The count is read here only to check that it exists, before any plug-in is created;
    // ReadInputStrings reads it again by name. Any failure leaves the value empty.
    if (!stream.ReadInt32(kBuiltInCountEntry, count) || !LoadBuiltIn(classId) ||
        !ReadInputStrings(stream))
    {
        Release();
        return false;
    }
    return true;
}

bool CBuiltInPluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    Core::CCharString type;
    // Only the presence of "type" counts; its text is not compared. Without it the earlier form is
    // tried, and if "classId" is missing too, reading goes on, as an incremental stream may leave
    // out both.
    const bool hasType = ReadBuiltInText(stream, kBuiltInTypeEntry, type);
    if (!hasType)
    {
        Core::CCharString earlierClassId;
        if (ReadBuiltInText(stream, kBuiltInEarlierClassIdEntry, earlierClassId))
            return DeSerializeEarlierForm(stream, earlierClassId.c_str());
    }
    // Read before the plug-in is loaded, because building it uses these settings.
    bool isChanged = DeserializeSlotSettings(stream);
    Core::CCharString id;
    const bool hasID = ReadBuiltInText(stream, kBuiltInPluginIDEntry, id);
    if (hasID && id.Differs(pluginID))
    {
        // The new plug-in is built with the settings just read.
        (void)LoadPlugin(id.c_str());
        // The plug-in was just built with the new settings, so a Reload would only build it a
        // second time.
        isChanged = false;
    }
    // Rebuilt even before the host gave a rate: the wrapper must follow the ratio read.
    if (isChanged && HasPlugin())
        Reload();
    bool isSaved = false;
    const bool hasSaved = stream.ReadBool(kBuiltInSavedStateEntry, isSaved);
    // An incremental stream may carry a state without announcing it, so the entry is looked for; a
    // full stream without "savedState" has none to look for.
    const bool isStateDue = hasSaved ? isSaved : isIncremental;
    bool isStateRead = true;
    if (isStateDue)
    {
        Core::CCharString text;
        if (!ReadBuiltInText(stream, MakeStateEntryName(pluginID.c_str()).c_str(), text))
            isStateRead = false;
        else if (HasPlugin() && !isHeldPlugin)
        {
            // The lock applies only while a preset is read and the host's parameter is not 0.
            // Other contexts restore the controller settings along with the rest.
            const bool isHostLocked =
                Plugin::IsStateContext(stream.GetAttributes(), Plugin::kContextPreset) &&
                hostLock != nullptr && hostLock->GetValue() != 0.0;
            isStateRead = ReadPluginState(text.c_str(), isHostLocked);
        }
        else if (pendingState != nullptr)
            *pendingState = std::move(text);
    }
    // The stored name matters while the slot is empty; with a plug-in installed, GetPluginName
    // asks the plug-in itself.
    if (!ReadBuiltInText(stream, kBuiltInPluginNameEntry, pluginName) && !isIncremental)
        pluginName = "";
    // A missing text empties the whole value, even for an incremental stream, so no half-read set
    // of texts remains.
    if (HasPlugin() && !isHeldPlugin && !ReadInputStrings(stream))
    {
        Release();
        return false;
    }
    // A class that could not be created does not count as a failure: its id and state are kept for
    // a later attempt.
    return isIncremental || (hasType && hasID && hasSaved && isStateRead);
}

DataModel::Objects::IDynamicPropertyValue* CBuiltInPluginPropertyValue::Clone() const
{
    // The copy constructor is protected, so outside code copies a value through here. The caller
    // owns the result.
    return new CBuiltInPluginPropertyValue(*this);
}

} // namespace Mirren::Audio::PluginHost

MIRREN_REGISTER_CLASS(Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
MIRREN_REGISTER_CLASS(Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue,
                      Mirren::Audio::PluginHost::IAudioPluginPropertyValue);
