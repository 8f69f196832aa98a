// The slot clipboard: the items of a copied slot and the bounded reading of pasted ones.
#include "Mirren/Audio/PluginHost/SlotClipboard.h"

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/Serialization/ClipboardInterface.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <cstring>

namespace Mirren::Audio::PluginHost
{

// Walks the table row by row and keeps that order; a parameter assigned in two places appears
// twice.
std::vector<int32_t> CollectSlotAssignedParams(const CParamsMappingTable& table, int32_t slotIndex)
{
    std::vector<int32_t> params;
    for (int32_t row = 0; row < table.GetRowsCount(); ++row)
    {
        for (int32_t index = 0; index < table.GetEntriesCount(row); ++index)
        {
            const CParamsMappingTable::PluginParamIndex* const entry = table.GetEntry(row, index);
            // Empty places, other slots' entries and entries with a negative parameter index are
            // skipped.
            if (entry != nullptr && entry->pluginPropIndex == slotIndex && entry->paramIndex >= 0)
                params.push_back(entry->paramIndex);
        }
    }
    return params;
}

// Both members use the same clipboard: objects for the serialized items, the plain pointer for the
// name text. It may be null, so the methods using it directly test it first.
CSlotClipboard::CSlotClipboard(System::IClipboard* clipboard) noexcept
    : clipboard(clipboard), objects(clipboard)
{
}

bool CSlotClipboard::CopySlot(const IAudioPluginPropertyValue& value, const char* customName,
                              const CParamsMappingTable* table, int32_t slotIndex)
{
    // Clearing first keeps the name or parameter list of an earlier copy from being pasted with
    // this slot.
    static_cast<void>(objects.Clear());
    // The slot value alone decides the result; a failure to store the name or the list is ignored.
    if (!objects.CopyTypedObject(value, IAudioPluginPropertyValue::kInterfaceId, nullptr))
        return false;
    if (customName != nullptr && clipboard != nullptr)
    {
        Core::CCharString format;
        Serialization::MakeFormatName(kSlotClipboardNameType, kSlotClipboardNameFormat, format);
        // The size includes the NUL: "Lead" is stored as 5 bytes.
        static_cast<void>(clipboard->SetData(
            customName, static_cast<int>(std::strlen(customName) + 1), format.c_str()));
    }
    if (table != nullptr)
    {
        const std::vector<int32_t> params = CollectSlotAssignedParams(*table, slotIndex);
        // With nothing assigned no list is stored, so this copy gives HasParamsMap nothing to
        // find.
        if (!params.empty())
        {
            const Serialization::TStdContainerSerializer<int32_t> list(params,
                                                                       kSlotClipboardParamsItem);
            static_cast<void>(objects.CopyObject(list, nullptr, kSlotClipboardParamsMap));
        }
    }
    return true;
}

bool CSlotClipboard::HasSlot()
{
    return objects.HasObject(IAudioPluginPropertyValue::kInterfaceId, nullptr);
}

bool CSlotClipboard::HasParamsMap()
{
    return objects.HasObject(nullptr, kSlotClipboardParamsMap);
}

std::unique_ptr<IAudioPluginPropertyValue> CSlotClipboard::CreatePastedSlot()
{
    // The cast relies on asking for the same interface id that CopySlot stored the value under.
    // The caller owns the result, which is null when nothing could be pasted.
    return std::unique_ptr<IAudioPluginPropertyValue>(static_cast<IAudioPluginPropertyValue*>(
        objects.PasteNewObject(IAudioPluginPropertyValue::kInterfaceId, nullptr)));
}

bool CSlotClipboard::PasteSlot(IAudioPluginPropertyValue& value)
{
    return objects.PasteObject(value, IAudioPluginPropertyValue::kInterfaceId, nullptr);
}

std::string CSlotClipboard::ReadCustomName()
{
    if (clipboard == nullptr)
        return {};
    Core::CCharString format;
    Serialization::MakeFormatName(kSlotClipboardNameType, kSlotClipboardNameFormat, format);
    // The buffer is owned here and freed on return, so the text is handed out as a copy.
    const std::unique_ptr<Core::IConstBuffer> data(clipboard->GetData(format.c_str()));
    if (data == nullptr || data->GetData() == nullptr || data->GetSize() == 0)
        return {};
    // Another program may have put the data without its NUL: read no further than its size.
    const char* const text = static_cast<const char*>(data->GetData());
    // Five bytes of "Lead" with its NUL and four bytes without it both give a length of 4; bytes
    // after the first NUL are dropped.
    const void* const end = std::memchr(text, '\0', data->GetSize());
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - text)
                                         : data->GetSize();
    return std::string(text, length);
}

bool CSlotClipboard::ReadParamsMap(std::vector<int32_t>& params)
{
    params.clear();
    Serialization::TStdContainerDeSerializer<int32_t> list(params, kSlotClipboardParamsItem);
    if (objects.PasteObject(list, nullptr, kSlotClipboardParamsMap))
        return true;
    // A failed paste may have filled part of the list, so the caller gets an empty one along with
    // false.
    params.clear();
    return false;
}

} // namespace Mirren::Audio::PluginHost
