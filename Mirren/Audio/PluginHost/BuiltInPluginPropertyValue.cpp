// The built-in plug-in slot value: loading the component through the runtime factory, its
// input texts and its stored form.
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/BuiltInPlugin.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

#include <cstdio>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr char kClassIdEntry[] = "classId";
constexpr char kCountEntry[] = "inputStringsCount";

void FormatStringEntry(char (&name)[32], int index)
{
    (void)std::snprintf(name, sizeof(name), "inputString%d", index);
}

} // namespace

CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue() = default;

CBuiltInPluginPropertyValue::~CBuiltInPluginPropertyValue() = default;

void CBuiltInPluginPropertyValue::Release() noexcept
{
    ReleasePlugin();
    inputStrings.clear();
    classId = "";
    pluginText = "";
    isHeldPlugin = false;
}

void CBuiltInPluginPropertyValue::SetPlugin(std::shared_ptr<Plugin::IAudioPlugin> held,
                                            const char* text)
{
    Release();
    isHeldPlugin = held != nullptr;
    SetSharedPlugin(std::move(held));
    pluginText = text == nullptr ? "" : text;
}

bool CBuiltInPluginPropertyValue::LoadBuiltIn(const char* componentClassId)
{
    // A copy first: the id may be this value's own, which the release empties.
    const Core::CCharString requested(componentClassId);
    Release();
    if (componentClassId == nullptr)
        return false;
    componentClassId = requested.c_str();
    // Audio plug-in factories hand out IAudioPlugin under this id; the object is the caller's.
    std::unique_ptr<Plugin::IAudioPlugin> created(static_cast<Plugin::IAudioPlugin*>(
        Runtime::CreateObject(componentClassId, Runtime::kAudioPluginInterfaceId)));
    // Only a component of this module describes its input strings; a hosted module would not.
    const auto* builtIn = dynamic_cast<const IBuiltInPlugin*>(created.get());
    if (builtIn == nullptr)
        return false;
    inputStrings.resize(static_cast<size_t>(builtIn->GetInputStringsInfo().GetCount()));
    CAudioPluginPropertyValue::SetPlugin(std::move(created));
    classId = requested;
    InitializePlugin(false);
    return true;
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

const void* CBuiltInPluginPropertyValue::GetInterface(const char* id) const
{
    return const_cast<CBuiltInPluginPropertyValue*>(this)->GetInterface(id);
}

void* CBuiltInPluginPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (Core::StringEquals(id, kClassId))
        return this;
    if (Core::StringEquals(id, IPluginHolderPropertyValue::kInterfaceId))
        return static_cast<IPluginHolderPropertyValue*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

bool CBuiltInPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (!stream.WriteString(kClassIdEntry, classId.c_str()))
        return false;
    const int32_t count = GetInputStringsCount();
    if (!stream.WriteInt32(kCountEntry, count))
        return false;
    char name[32];
    for (int index = 0; index < count; ++index)
    {
        FormatStringEntry(name, index);
        if (!stream.WriteString(name, inputStrings[static_cast<size_t>(index)].c_str()))
            return false;
    }
    return true;
}

bool CBuiltInPluginPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    char* storedClassId = nullptr;
    if (!stream.ReadString(kClassIdEntry, storedClassId))
        return false;
    const std::unique_ptr<char[]> classIdText(storedClassId);
    int32_t count = 0;
    if (!stream.ReadInt32(kCountEntry, count) || !LoadBuiltIn(classIdText.get()))
    {
        Release();
        return false;
    }
    // Stored data is never trusted: more texts than the component has are refused.
    if (count < 0 || count > GetInputStringsCount())
    {
        Release();
        return false;
    }
    char name[32];
    for (int index = 0; index < count; ++index)
    {
        FormatStringEntry(name, index);
        char* text = nullptr;
        if (!stream.ReadString(name, text))
        {
            Release();
            return false;
        }
        const std::unique_ptr<char[]> owned(text);
        (void)SetInputString(index, owned.get());
    }
    return true;
}

DataModel::Objects::IDynamicPropertyValue* CBuiltInPluginPropertyValue::Clone() const
{
    auto copy = std::make_unique<CBuiltInPluginPropertyValue>();
    if (isHeldPlugin)
        copy->SetPlugin(GetPluginReference(), pluginText.c_str());
    else if (HasPlugin() && copy->LoadBuiltIn(classId.c_str()))
    {
        for (int index = 0; index < GetInputStringsCount(); ++index)
            (void)copy->SetInputString(index, GetInputString(index));
    }
    return copy.release();
}

void CBuiltInPluginPropertyValue::Reload()
{
    if (isHeldPlugin || !HasPlugin())
        return;
    const Core::CCharString componentClassId(classId);
    const std::vector<Core::CCharString> texts(inputStrings);
    if (!LoadBuiltIn(componentClassId.c_str()))
        return;
    for (size_t index = 0; index < texts.size() && index < inputStrings.size(); ++index)
        inputStrings[index] = texts[index];
}

void CBuiltInPluginPropertyValue::GetPluginName(Core::CCharString& name) const
{
    if (isHeldPlugin)
    {
        name = pluginText;
        return;
    }
    const DSP::IConstFilterProductInfo* info =
        HasPlugin() ? GetPluginReference()->GetProductInfo() : nullptr;
    name = info == nullptr ? "" : info->GetName();
}

bool CBuiltInPluginPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CBuiltInPluginPropertyValue*>(
        static_cast<const Runtime::IDynamicObject&>(other).GetInterface(kClassId));
    if (value == nullptr)
        return false;
    if (isHeldPlugin || value->isHeldPlugin)
        return GetPluginReference() == value->GetPluginReference() &&
               pluginText == value->pluginText;
    return classId == value->classId && inputStrings == value->inputStrings;
}

} // namespace Mirren::Audio::PluginHost

MIRREN_REGISTER_CLASS(Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
MIRREN_REGISTER_CLASS(Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue,
                      Mirren::Audio::PluginHost::IAudioPluginPropertyValue);
