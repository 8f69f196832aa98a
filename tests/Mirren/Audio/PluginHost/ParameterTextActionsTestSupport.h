// The skin objects the parameter list and text actions work on, beside a slot skin's "slot":
// "index" (-100 to 100, at 0), "position" (0 to 1, at 0.5), "text" and "list"; binding an action
// to them, and typing into "text" as the user does.
#pragma once

#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost::SlotTesting
{

using TextActionAttributes = std::vector<std::pair<std::string, std::string>>;

class CParameterTextSkin
{
public:
    CParameterTextSkin()
    {
        index = skin.AddParam("index", 0.0, 100.0);
        index->GetWritableInfo().SetMin(-100.0);
        position = skin.AddParam("position", 0.5, 1.0);
        text = skin.AddString("text");
        list = skin.AddString("list");
    }

    // A new action on the objects, with the attributes added or replaced; bound tells Bind's
    // answer. Bind's messages go to the skin's log.
    template<class Action>
    std::unique_ptr<Action> BindTextAction(const TextActionAttributes& attributes,
                                           bool* bound = nullptr)
    {
        Containers::CNamedAttributes named;
        named.SetValue("plugin_property_id", "slot");
        named.SetValue("param_index_param_id", "index");
        named.SetValue("param_position_param_id", "position");
        named.SetValue("param_value_string_id", "text");
        named.SetValue("params_list_string_id", "list");
        for (const auto& [name, value] : attributes)
            named.SetValue(name.c_str(), value.c_str());
        auto action = std::make_unique<Action>(named);
        CSlotConnector connector(skin.model, skin.invoker, nullptr);
        (void)action->SwapStoredPointer(&skin.log);
        const bool result = action->Bind(&connector);
        (void)action->SwapStoredPointer(nullptr);
        if (bound != nullptr)
            *bound = result;
        return action;
    }
    // Types text as the user does: one gesture on the string.
    void Type(const char* typed)
    {
        text->BeginCapture();
        text->SetValue(typed);
        text->EndCapture();
    }

    CSlotSkin skin;
    DataModel::Objects::CCaptureParam* index = nullptr;
    DataModel::Objects::CCaptureParam* position = nullptr;
    DataModel::Objects::CCaptureString* text = nullptr;
    DataModel::Objects::CCaptureString* list = nullptr;
};

} // namespace Mirren::Audio::PluginHost::SlotTesting
