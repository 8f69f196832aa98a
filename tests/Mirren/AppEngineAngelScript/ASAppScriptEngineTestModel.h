// A skin script engine over a dictionary of real data-model values, for the engine's tests: ids
// added with their kind, the model declared and built as the model factory does, and helpers
// that run script text and read the log.
#pragma once

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ObjectsGroupContentValueSerializer.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <angelscript.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Mirren::AppEngineAngelScript::Testing
{

// Runs code that returns a string in engine: "<failed>" when it did not compile or run. Single
// quotes in code stand for double quotes, which keeps the tables readable.
inline std::string RunScriptText(CASAppScriptEngine& engine, std::string code,
                                 Core::IMessageLog* log)
{
    std::replace(code.begin(), code.end(), '\'', '"');
    char* text = nullptr;
    if (!engine.GetEngine().EvaluateToString(code.c_str(), text, log))
        return "<failed>";
    std::string result(text);
    delete[] text;
    return result;
}

enum class TestObjectKind
{
    Param,
    String,
    Curve,
    Surface,
    Property,
    Plain,
};

class CScriptEngineTestModel
{
public:
    using Builder = DataModel::CCaptureDynamicObjectBuilder;

    CScriptEngineTestModel() { isReady = engine.Initialize({false, true}); }

    // Adds a new object of kind under id; the model keeps it.
    Runtime::IDynamicObject* Add(const std::string& id, TestObjectKind kind)
    {
        Runtime::IDynamicObject* object = Create(kind);
        static_cast<void>(objects.AddObject(id.c_str(), object, true));
        return object;
    }

    // A new action under id that runs command (borrowed).
    DataModel::Objects::CAction& AddAction(const std::string& id, Core::ICommand* command)
    {
        DataModel::Objects::CAction& action = actions.emplace_back(command, false);
        auto* const object = new Runtime::CDynamicObject();
        static_cast<void>(object->AddInterface<DataModel::Objects::IConstAction>(
            &action, false));
        static_cast<void>(objects.AddObject(id.c_str(), object, true));
        return action;
    }

    // A new event provider under id.
    Core::CEventProvider& AddEvent(const std::string& id)
    {
        Core::CEventProvider& event = events.emplace_back();
        auto* const object = new Runtime::CDynamicObject();
        static_cast<void>(object->AddInterface<Core::IEventProvider>(&event, false));
        static_cast<void>(objects.AddObject(id.c_str(), object, true));
        return event;
    }

    // A new empty group under id; with isSerialized its content is its value.
    DataModel::CObjectsGroup& AddGroup(const std::string& id, bool isSerialized)
    {
        DataModel::CObjectsGroup& group = groups.emplace_back();
        auto* const object = new Runtime::CDynamicObject();
        static_cast<void>(
            object->AddInterface<DataModel::IConstObjectsGroup>(&group, false));
        static_cast<void>(
            object->AddInterface<DataModel::IObjectsGroup>(&group, false));
        if (isSerialized)
        {
            auto* const value =
                new DataModel::CObjectsGroupContentValueDeSerializer(&group, nullptr);
            static_cast<void>(
                object->AddInterface<Serialization::IValueSerialize>(value, true));
            static_cast<void>(
                object->AddInterface<Serialization::IValueDeSerialize>(value, false));
        }
        static_cast<void>(objects.AddObject(id.c_str(), object, true));
        return group;
    }

    // Declares and builds the script model as the model factory does, without compiling.
    void Build()
    {
        static_cast<void>(engine.PreCompileModel(objects, &log));
        static_cast<void>(engine.BuildScriptModel(objects, 0));
    }

    // Runs code that returns a string: "<failed>" when it did not compile or run. Single quotes
    // in code stand for double quotes, which keeps the tables readable.
    std::string Run(std::string code) { return RunScriptText(engine, std::move(code), &log); }

    // True when a message of type contains text.
    [[nodiscard]] bool HasMessage(int32_t type, const std::string& text) const
    {
        for (const auto& entry : log.GetEntries())
        {
            if (entry.type == type
                && std::string(entry.message.c_str()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Every message, one a line, for failure reports.
    [[nodiscard]] std::string Messages() const
    {
        std::string all;
        for (const auto& entry : log.GetEntries())
            all += std::to_string(entry.type) + " " + entry.message.c_str() + "\n";
        return all;
    }

    // The number of script types whose name starts with prefix, in any namespace.
    [[nodiscard]] int CountTypes(const std::string& prefix)
    {
        AngelScript::asIScriptEngine* const scriptEngine = engine.GetEngine().GetScriptEngine();
        int count = 0;
        for (AngelScript::asUINT index = 0; index < scriptEngine->GetObjectTypeCount(); ++index)
        {
            const std::string name = scriptEngine->GetObjectTypeByIndex(index)->GetName();
            count += name.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // In this order, so that the engine goes first and the values last.
    CoreUtilities::CMemMessageLog log;
    std::deque<DataModel::Objects::CCaptureParam> params;
    std::deque<DataModel::Objects::CCaptureString> strings;
    std::deque<DataModel::Objects::CCaptureCurve> curves;
    std::deque<DataModel::Objects::CCaptureSurface> surfaces;
    std::deque<DataModel::Objects::CCaptureCustomProperty> properties;
    std::deque<Core::CEventProvider> events;
    std::deque<DataModel::Objects::CAction> actions;
    const Builder builder{nullptr, nullptr, nullptr};
    Runtime::CDynamicObjectsDictionary objects;
    // Groups stop listening to their members when they go: before the members.
    std::deque<DataModel::CObjectsGroup> groups;
    CASAppScriptEngine engine;
    bool isReady = false;

private:
    Runtime::IDynamicObject* Create(TestObjectKind kind)
    {
        switch (kind)
        {
        case TestObjectKind::Param:
            params.emplace_back().isClamping = false;
            return builder.CreateCaptureDynamicObject(static_cast<Builder::Param*>(&params.back()),
                                                      false, 0);
        case TestObjectKind::String:
            return builder.CreateCaptureDynamicObject(
                static_cast<Builder::String*>(&strings.emplace_back()), false, 0);
        case TestObjectKind::Curve:
            curves.emplace_back().SetValue(Math::CConstantFunction(1.5));
            return builder.CreateCaptureDynamicObject(static_cast<Builder::Curve*>(&curves.back()),
                                                      false, 0);
        case TestObjectKind::Surface:
            surfaces.emplace_back().SetValue(Math::CConstantBinaryFunction(2.5));
            return builder.CreateCaptureDynamicObject(
                static_cast<Builder::Surface*>(&surfaces.back()), false, 0);
        case TestObjectKind::Property:
            return builder.CreateCaptureDynamicObject(
                static_cast<Builder::CustomProperty*>(&properties.emplace_back()), false, 0);
        case TestObjectKind::Plain:
            break;
        }
        return new Runtime::CDynamicObject();
    }
};

// A collection whose elements are the objects "<id>[n].x" of a test model, changed as a skin
// collection changes them: the new count announced, the objects added or removed, the end
// announced.
class CTestCollection : public DataModel::IConstCollection
{
public:
    CTestCollection(CScriptEngineTestModel& model, std::string id)
        : model(model), id(std::move(id))
    {
    }

    int GetCount() const override { return count; }
    void Disconnect() override {}
    Core::TIArgEventProvider<int>& GetCountChangedEvent() override { return countChanged; }
    Core::IEventProvider& GetItemsChangedEvent() override { return itemsChanged; }
    DataModel::ICollectionItem* GetItem(int) const override { return nullptr; }
    bool Precompile() override { return true; }

    // Changes the count; inner runs between the announcements (a nested change).
    void SetCount(int newCount, const std::function<void()>& inner = {})
    {
        countChanged.Notify(newCount);
        for (int index = newCount; index < count; ++index)
            model.objects.RemoveObject(ElementId(index).c_str());
        for (int index = count; index < newCount; ++index)
            model.Add(ElementId(index), TestObjectKind::Param);
        count = newCount;
        if (inner)
            inner();
        itemsChanged.Notify();
    }

    // Enters the collection into the model under its id.
    void Register()
    {
        auto* const object = new Runtime::CDynamicObject();
        static_cast<void>(
            object->AddInterface<DataModel::IConstCollection>(this, false));
        static_cast<void>(model.objects.AddObject(id.c_str(), object, true));
    }

    std::string ElementId(int index) const { return id + "[" + std::to_string(index) + "].x"; }

private:
    CScriptEngineTestModel& model;
    std::string id;
    int count = 0;
    Core::TArgEventProvider<int> countChanged;
    Core::CEventProvider itemsChanged;
};

} // namespace Mirren::AppEngineAngelScript::Testing
