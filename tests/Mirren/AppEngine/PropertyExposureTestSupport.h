// What the tests of the exposed layout and drawer properties share: a skin model with its
// factory and parser on the test thread, element attributes from a list, the model's objects
// read back by id, and a light widget that draws a colour.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine::Testing
{

// A skin model, its factory and parser, and the ids the skin refers to.
class PropertyExposureTestBase : public ::testing::Test
{
protected:
    using Param = ISkinModel::Param;
    using ConstParam = ISkinModel::ConstParam;

    // Element attributes from name and value pairs.
    static Containers::CNamedAttributes
    Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value);
        return attributes;
    }

    // The skin refers to each of ids.
    void Refer(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            model->GetRequiredIds().Add(id);
    }

    [[nodiscard]] Param* FindParam(const char* id) const
    {
        return model->GetObjects().GetTypedObject<Param>(id, false);
    }
    [[nodiscard]] ConstParam* FindConstParam(const char* id) const
    {
        return model->GetObjects().GetTypedObject<ConstParam>(id, false);
    }

    // The ids of every object of the model, sorted.
    [[nodiscard]] std::vector<std::string> ObjectIds() const
    {
        std::vector<std::string> ids;
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
            model->GetObjects().CreateNamesIterator());
        for (; !names->IsDone(); names->Next())
            ids.emplace_back(names->GetCurrent());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The text the description gives value.
    static std::string TextOf(const DataModel::Objects::IConstParamInfo& info, double value)
    {
        char* text = nullptr;
        info.GetValueToText()->ValueToText(value, &text);
        std::string result(text != nullptr ? text : "");
        delete[] text;
        return result;
    }

    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    std::unique_ptr<CSkinModel> model =
        std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
    std::unique_ptr<CSkinModelFactory> factory =
        std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
};

class CExposureCountingCommand final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

// Records the values of an exposed parameter at each of its changes.
class CExposureValueRecorder final : public Core::ICommand
{
public:
    explicit CExposureValueRecorder(ISkinModel::ConstParam& param) : param(param)
    {
        param.GetValueChangedEvent().AddListener(*this);
    }
    ~CExposureValueRecorder() override { param.GetValueChangedEvent().RemoveListener(*this); }
    CExposureValueRecorder(const CExposureValueRecorder&) = delete;
    CExposureValueRecorder& operator=(const CExposureValueRecorder&) = delete;

    void Execute() override { values.push_back(param.GetValue()); }

    ISkinModel::ConstParam& param;
    std::vector<double> values;
};

// Counts the redraws a graphics object asks for.
class CExposureRedrawCounter final : public Core::TIArgCommand<const Core::C2DRectangle&>
{
public:
    void Execute(const Core::C2DRectangle&) override { ++redraws; }
    int redraws = 0;
};

// The drawer of CExposureColorBoxWidget, a base of its own so that it is made before the widget
// and goes after it.
class CExposureColorBoxDrawer
{
protected:
    explicit CExposureColorBoxDrawer(const Core::C2DSize& size) : drawer(Core::CColor(), false)
    {
        drawer.SetSize(size);
    }

public:
    Graphics::CColorDrawer drawer;
};

// A light widget that fills its area with a colour.
class CExposureColorBoxWidget final : public CExposureColorBoxDrawer, public GUI::CLightWidget
{
public:
    explicit CExposureColorBoxWidget(const Core::C2DSize& size) : CExposureColorBoxDrawer(size)
    {
        ConnectGraphics();
    }

    using CLightWidget::GetGraphics;
    Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
};

} // namespace Mirren::AppEngine::Testing
