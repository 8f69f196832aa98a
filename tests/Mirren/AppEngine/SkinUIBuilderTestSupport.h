// What the tests of the builder's attribute appliers share: a skin (its data, model, parser and
// log) with the builder's handler over it, element attributes from a list, and the skin's
// objects read back by id.
#pragma once

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/GUI/ResourcesManager.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine::Testing
{

// Objects the skin builds on (cells, widgets, windows) are members of the derived fixture, or of
// the test, declared before the skin: the skin's values hold them and go first.
class CSkinUIBuilderTestBase
{
protected:
    using Param = ISkinModel::Param;
    using ConstParam = ISkinModel::ConstParam;
    using CAttributeList = std::initializer_list<std::pair<const char*, const char*>>;

    // The attributes of a table row.
    using CAttributeVector = std::vector<std::pair<const char*, const char*>>;

    // Element attributes from name and value pairs.
    static Containers::CNamedAttributes BuilderAttributes(CAttributeList values)
    {
        return BuilderAttributes(CAttributeVector(values));
    }
    static Containers::CNamedAttributes BuilderAttributes(const CAttributeVector& values)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value);
        return attributes;
    }

    [[nodiscard]] ISkinModel& Model() { return *skinData.GetSkinModel(); }

    // The skin refers to each of ids.
    void Refer(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            Model().GetRequiredIds().Add(id);
    }

    [[nodiscard]] Param* FindParam(const char* id)
    {
        return Model().GetObjects().GetTypedObject<Param>(id, false);
    }
    [[nodiscard]] ConstParam* FindConstParam(const char* id)
    {
        return Model().GetObjects().GetTypedObject<ConstParam>(id, false);
    }
    [[nodiscard]] DataModel::Objects::IConstAction* FindAction(const char* id)
    {
        return Model().GetObjects().GetTypedObject<DataModel::Objects::IConstAction>(id, false);
    }
    [[nodiscard]] bool HasObject(const char* id)
    {
        return FindConstParam(id) != nullptr || FindAction(id) != nullptr;
    }

    // Runs an element's start handler, takes the widget it left current (its light widget, else
    // its windowed widget) as TWidget, then runs the generic widget end. result (may be null)
    // takes the start handler's answer.
    template<typename TWidget>
    TWidget* BuildElementWidget(
        bool (CSkinUIElementsHandler::*start)(const Containers::IConstNamedAttributes&),
        const Containers::CNamedAttributes& attributes, bool* result = nullptr)
    {
        const bool isBuilt = (handler.*start)(attributes);
        if (result != nullptr)
            *result = isBuilt;
        const CSkinWidgetLevel& level = handler.GetCurrentLevel();
        TWidget* widget = dynamic_cast<TWidget*>(level.lightParent);
        if (widget == nullptr)
            widget = dynamic_cast<TWidget*>(level.widget);
        handler.OnWidgetEnd();
        return widget;
    }

    // The text the description gives value.
    static std::string DescribedText(const DataModel::Objects::IConstParamInfo& info, double value)
    {
        char* text = nullptr;
        info.GetValueToText()->ValueToText(value, &text);
        std::string result(text != nullptr ? text : "");
        delete[] text;
        return result;
    }

    // Whether the log holds a message of that severity and text.
    [[nodiscard]] bool IsLogged(int severity, const std::string& text) const
    {
        for (const CoreUtilities::CMemMessageLog::CEntry& entry : log.GetEntries())
            if (entry.type == severity && text == entry.message.c_str())
                return true;
        return false;
    }

    // How many messages of that severity and text the log holds.
    [[nodiscard]] size_t CountLogged(int severity, const std::string& text) const
    {
        size_t count = 0;
        for (const CoreUtilities::CMemMessageLog::CEntry& entry : log.GetEntries())
            if (entry.type == severity && text == entry.message.c_str())
                ++count;
        return count;
    }

    // The texts logged with that severity, in order.
    [[nodiscard]] std::vector<std::string> Messages(int severity) const
    {
        std::vector<std::string> texts;
        for (const CoreUtilities::CMemMessageLog::CEntry& entry : log.GetEntries())
            if (entry.type == severity)
                texts.emplace_back(entry.message.c_str());
        return texts;
    }

    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker modelInvoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CGUISkinData skinData{&timers, &modelInvoker, nullptr, nullptr, &log};
    // The skin's own graphic resources, so that no image stays cached from one test to another.
    GUI::CResourcesManager resources;
    CSkinUIElementsHandler handler{&log, &parser, &skinData, &resources, nullptr};
};

} // namespace Mirren::AppEngine::Testing
