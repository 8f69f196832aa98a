// What the tests of the builder's appliers share: one skin (its data, model, parser and log) on
// the test thread with an elements handler over it, and element attributes written as a list.
#pragma once

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine::Testing
{

inline Containers::CNamedAttributes
HandlerAttributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

class CSkinUIHandlerTestBase : public ::testing::Test
{
protected:
    CSkinUIHandlerTestBase()
        : handler(std::make_unique<CSkinUIElementsHandler>(&log, &parser, &skinData, nullptr,
                                                           nullptr))
    {
    }
    ~CSkinUIHandlerTestBase() override { ReleaseSkin(); }

    // The handler, then what the skin holds (its model's values first): a fixture whose own
    // members are watched by model values calls it from its destructor.
    void ReleaseSkin()
    {
        handler.reset();
        skinData.Unload();
    }

    ISkinModel& Model() { return *skinData.GetSkinModel(); }
    void Refer(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            Model().GetRequiredIds().Add(id);
    }
    ISkinModel::Param* FindParam(const char* id)
    {
        return Model().GetObjects().GetTypedObject<ISkinModel::Param>(id, false);
    }
    // The texts logged with type, in order.
    std::vector<std::string> Messages(int32_t type) const
    {
        std::vector<std::string> texts;
        for (const auto& entry : log.GetEntries())
            if (entry.type == type)
                texts.emplace_back(entry.message.c_str());
        return texts;
    }

    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker modelInvoker;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CGUISkinData skinData{&timers, &modelInvoker, nullptr, nullptr, &log};
    std::unique_ptr<CSkinUIElementsHandler> handler;
};

} // namespace Mirren::AppEngine::Testing
