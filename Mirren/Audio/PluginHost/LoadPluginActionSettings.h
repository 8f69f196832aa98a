// What a skin's plug-in slot action is told by its attributes: the ids of the model objects it
// binds, the slot index and its display texts. Read once when the action is created.
#pragma once

#include "Mirren/Core/CharString.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Audio::PluginHost
{

struct SLoadPluginActionSettings
{
    Core::CCharString pluginPropertyId;
    Core::CCharString sampleRateParamId;
    Core::CCharString maxBlockSizeParamId;
    // The slot's index in the parameter mapping and MIDI routing tables; -1 switches both off.
    int32_t slotIndex = -1;
    Core::CCharString nameStringId;
    Core::CCharString customNameStringId;
    Core::CCharString errorParamId;
    Core::CCharString bypassParamId;
    Core::CCharString loadedParamId;
    Core::CCharString showEditorParamId;
    Core::CCharString editorHPositionParamId;
    Core::CCharString editorVPositionParamId;
    Core::CCharString trackUndoParamId;
    // The colour's parameters are this id followed by ".r", ".g" and ".b".
    Core::CCharString colorId;
    Core::CCharString alwaysOnTopParamId;
    Core::CCharString vstPathStringId;
    Core::CCharString messageStringId;
    Core::CCharString paramMappingPropertyId;
    Core::CCharString midiRoutingPropertyId;
    Core::CCharString displayPrefix;
    Core::CCharString genericEditorSkinPath;
    bool isCopyPasteEnabled = true;
    Core::CCharString copyPasteExtraObjectId;
    Core::CCharString noPluginText;
    // One entry per control; an empty entry keeps its position.
    std::vector<Core::CCharString> mappingControlIds;
    std::vector<Core::CCharString> mappingNameStringIds;
    std::vector<Core::CCharString> mappingEnabledParamIds;
    std::vector<Core::CCharString> midiInputPorts;
    std::vector<Core::CCharString> midiOutputPorts;
    // With "load_save_object_id": the attributes whose names begin with "load_save_", that prefix
    // removed, in the set's order; they configure the load and save-dialog actions and the
    // folder menu.
    bool hasLoadSaveObjects = false;
    std::vector<std::pair<Core::CCharString, Core::CCharString>> loadSaveAttributes;
};

[[nodiscard]] SLoadPluginActionSettings
ReadLoadPluginActionSettings(const Containers::IConstNamedAttributes& attributes);

// The slot index a slot property id stands for: the id without every "dsp.input_property", read
// as a decimal integer; -1 when no number is left.
[[nodiscard]] int32_t SlotIndexFromPropertyId(const Core::CCharString& propertyId);

// The tokens of a ";"-separated list, empty ones included; none for an empty list.
[[nodiscard]] std::vector<Core::CCharString> SplitIdList(const Core::CCharString& list);

} // namespace Mirren::Audio::PluginHost
