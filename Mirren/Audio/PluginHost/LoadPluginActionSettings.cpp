/*
 * Fills one settings struct from a skin element's named attributes and reports no errors: whatever
 * is absent turns into an empty text, an empty list or a default. The local helpers differ in
 * whether an empty value counts as absent, and the reader picks the fitting one for each
 * attribute. The slot index may be derived from the slot's property id, so that id is read before
 * it. Semicolon lists are split into tokens, and attributes sharing the load/save prefix are
 * gathered as name and value pairs.
 */
#include "Mirren/Audio/PluginHost/LoadPluginActionSettings.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/StringTokenizer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

// Only an absent attribute gets the fallback. One that is present but empty stays empty, so a skin
// can blank a text on purpose.
Core::CCharString ReadText(const Containers::IConstNamedAttributes& attributes, const char* name,
                           const char* absentText = "")
{
    const char* const value = attributes.GetValue(name);
    return value != nullptr ? value : absentText;
}

// Unlike ReadText, an empty value counts as absent here, so the caller gets a usable id either
// way.
Core::CCharString ReadIdWithDefault(const Containers::IConstNamedAttributes& attributes,
                                    const char* name, const char* defaultId)
{
    const char* const value = attributes.GetValue(name);
    return value != nullptr && value[0] != 0 ? value : defaultId;
}

// Names and values come from two separate iterators advanced in step, so the pairs are right only
// as long as both walk the set in the same order.
std::vector<std::pair<Core::CCharString, Core::CCharString>>
ReadLoadSaveAttributes(const Containers::IConstNamedAttributes& attributes)
{
    static const std::string kPrefix = "load_save_";
    std::vector<std::pair<Core::CCharString, Core::CCharString>> found;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        attributes.CreateNamesIterator());
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> values(
        attributes.CreateValuesIterator());
    // Without both iterators nothing can be paired, and the result is an empty list.
    if (names == nullptr || values == nullptr)
        return found;
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone();
         names->Next(), values->Next())
    {
        // A std::string must not be built from null, so a null name becomes empty and then fails
        // the prefix test.
        const std::string name = names->GetCurrent() != nullptr ? names->GetCurrent() : "";
        // The name must be longer than the prefix, so a bare "load_save_" is skipped rather than
        // stored with an empty name. "load_save_object_id" is stored as "object_id".
        if (name.size() > kPrefix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0)
            found.emplace_back(name.substr(kPrefix.size()).c_str(),
                               values->GetCurrent() != nullptr ? values->GetCurrent() : "");
    }
    return found;
}

} // namespace

std::vector<Core::CCharString> SplitIdList(const Core::CCharString& list)
{
    std::vector<Core::CCharString> ids;
    Core::CStringTokenizer tokenizer(list, ';');
    for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
        ids.push_back(tokenizer.GetToken());
    return ids;
}

// For "dsp.input_property3" the prefix is cut out and "3" gives 3. For the bare prefix nothing is
// left, and the answer is -1.
int32_t SlotIndexFromPropertyId(const Core::CCharString& propertyId)
{
    static const std::string kSlotPropertyPrefix = "dsp.input_property";
    std::string rest = propertyId.c_str();
    // Each search starts again from the beginning, so a prefix formed by joining the text around a
    // cut is removed too. Every pass shortens the text, which ends the loop.
    for (std::size_t at = rest.find(kSlotPropertyPrefix); at != std::string::npos;
         at = rest.find(kSlotPropertyPrefix))
        rest.erase(at, kSlotPropertyPrefix.size());
    // Taken only after the erasing, because changing the string can invalidate pointers into it.
    const char* const begin = rest.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be mistaken for one of this call.
    errno = 0;
    const long index = std::strtol(begin, &end, 10);
    // The explicit bounds matter where long is wider than 32 bits and ERANGE alone would let too
    // large a number through. Text after the digits is ignored, so "3.x" still gives 3.
    if (end == begin || errno == ERANGE || index < INT32_MIN || index > INT32_MAX)
        return -1;
    return static_cast<int32_t>(index);
}

SLoadPluginActionSettings
ReadLoadPluginActionSettings(const Containers::IConstNamedAttributes& attributes)
{
    SLoadPluginActionSettings settings;
    settings.pluginPropertyId = ReadText(attributes, "plugin_property_id");
    settings.sampleRateParamId =
        ReadIdWithDefault(attributes, "sample_rate_param_id", "dsp.sample_rate");
    settings.maxBlockSizeParamId =
        ReadIdWithDefault(attributes, "max_block_size_param_id", "dsp.max_block_size");
    settings.slotIndex = attributes.GetIntValue("plugin_param_mapping_index", -1);
    // -1 is both the fallback and a value the skin can write, so an explicit -1 also leads to the
    // property id. With "dsp.input_property2" and no index attribute the slot becomes 2.
    if (settings.slotIndex == -1)
        settings.slotIndex = SlotIndexFromPropertyId(settings.pluginPropertyId);
    settings.nameStringId = ReadText(attributes, "plugin_name_string_id");
    settings.customNameStringId = ReadText(attributes, "plugin_custom_name_string_id");
    settings.errorParamId = ReadText(attributes, "plugin_error_param_id");
    settings.bypassParamId = ReadText(attributes, "plugin_bypass_param_id");
    settings.loadedParamId = ReadText(attributes, "plugin_loaded_param_id");
    settings.showEditorParamId = ReadText(attributes, "plugin_show_editor_param_id");
    settings.editorHPositionParamId = ReadText(attributes, "plugin_editor_h_position_param_id");
    settings.editorVPositionParamId = ReadText(attributes, "plugin_editor_v_position_param_id");
    settings.trackUndoParamId = ReadText(attributes, "track_plugin_undo_param_id");
    settings.colorId = ReadText(attributes, "plugin_color_id");
    settings.alwaysOnTopParamId = ReadText(attributes, "always_on_top_param_id");
    settings.vstPathStringId = ReadText(attributes, "vst_path_string_id");
    settings.messageStringId = ReadText(attributes, "message_string_id");
    settings.paramMappingPropertyId = ReadText(attributes, "param_mapping_property_id");
    settings.midiRoutingPropertyId = ReadText(attributes, "midi_routing_property_id");
    settings.displayPrefix = ReadText(attributes, "display_prefix");
    settings.genericEditorSkinPath = ReadText(attributes, "generic_editor_skin_path");
    settings.isCopyPasteEnabled = !attributes.IsFalse("enable_copy_paste");
    settings.copyPasteExtraObjectId = ReadText(attributes, "copy_paste_extra_object_id");
    // Read with ReadText, so an empty attribute shows no text at all and only an absent one shows
    // the default.
    settings.noPluginText = ReadText(attributes, "no_plugin_string", "No Plug-in");
    settings.mappingControlIds = SplitIdList(ReadText(attributes, "mapping_parameters_ids"));
    settings.mappingNameStringIds =
        SplitIdList(ReadText(attributes, "mapping_parameters_names_strings_ids"));
    settings.mappingEnabledParamIds =
        SplitIdList(ReadText(attributes, "mapping_enabled_param_ids"));
    settings.midiInputPorts = SplitIdList(ReadText(attributes, "midi_input_ports"));
    settings.midiOutputPorts = SplitIdList(ReadText(attributes, "midi_output_ports"));
    // Presence alone decides: an empty object id still switches the load/save objects on. Without
    // the attribute, other "load_save_" attributes are not collected.
    settings.hasLoadSaveObjects = attributes.GetValue("load_save_object_id") != nullptr;
    if (settings.hasLoadSaveObjects)
        settings.loadSaveAttributes = ReadLoadSaveAttributes(attributes);
    return settings;
}

} // namespace Mirren::Audio::PluginHost
