// A plug-in slot on the clipboard: the slot value with its plug-in's state, the slot's custom
// name, and the hosted parameters of the slot that are assigned to controls, so that a slot can be
// copied and pasted within one plug-in instance or from one instance to another.
#pragma once

#include "Mirren/Serialization/ObjectClipboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::System
{
class IClipboard;
}

namespace Mirren::Audio::PluginHost
{

class CParamsMappingTable;
class IAudioPluginPropertyValue;

// The custom name is raw text under the format of this name and type; the parameter list an
// object of this name whose entries are "itemCount", "item0", "item1"...
inline constexpr const char* kSlotClipboardNameFormat = "PluginName";
inline constexpr const char* kSlotClipboardNameType = "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}";
inline constexpr const char* kSlotClipboardParamsMap = "PluginParamsMap";
inline constexpr const char* kSlotClipboardParamsItem = "item";

// For each row of the table in order and each entry of the row in order, the parameter index of
// the entries of slot slotIndex that name a parameter (index >= 0): which parameters were
// assigned and in which control order, not on which controls.
[[nodiscard]] std::vector<int32_t> CollectSlotAssignedParams(const CParamsMappingTable& table,
                                                             int32_t slotIndex);

// Over a borrowed clipboard that must outlive it. The clipboard's content comes from other
// programs as well: nothing read from it is trusted beyond its size. GUI thread only.
class CSlotClipboard
{
public:
    explicit CSlotClipboard(System::IClipboard* clipboard) noexcept;

    // Empties the clipboard, then puts the value as a typed object of the slot value interface,
    // the custom name (null: none) with its terminating NUL, and, with a table holding
    // assignments of slotIndex, their parameter list. False when the value could not be put.
    bool CopySlot(const IAudioPluginPropertyValue& value, const char* customName,
                  const CParamsMappingTable* table, int32_t slotIndex);
    // Whether a slot value, or a parameter list (any type), is on the clipboard.
    [[nodiscard]] bool HasSlot();
    [[nodiscard]] bool HasParamsMap();
    // A new value of the class the clipboard names for the slot value interface, owned by the
    // caller, who prepares it and then reads the clipboard's state into it with PasteSlot. Null
    // when the clipboard holds none or the class cannot be created.
    [[nodiscard]] std::unique_ptr<IAudioPluginPropertyValue> CreatePastedSlot();
    // Reads the clipboard's slot state into value; false when it cannot be read.
    [[nodiscard]] bool PasteSlot(IAudioPluginPropertyValue& value);
    // The pasted custom name: the text up to the first NUL within the data, or all of the data
    // when it holds none; "" when the format is absent or empty.
    [[nodiscard]] std::string ReadCustomName();
    // The pasted parameter list into params; false, params empty, when there is none or it does
    // not read.
    [[nodiscard]] bool ReadParamsMap(std::vector<int32_t>& params);

    [[nodiscard]] Serialization::CObjectClipboard& GetObjectClipboard() noexcept { return objects; }

private:
    System::IClipboard* clipboard;
    Serialization::CObjectClipboard objects;
};

} // namespace Mirren::Audio::PluginHost
