// Test doubles for metadata and the object-dictionary serialization: metadata sets, an objects
// group over a plain dictionary, a walk over a list of names, and helpers to make model values as
// dynamic objects.
#pragma once

#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Testing
{

using ParamFace = TICaptureObject<double, Objects::IConstParamInfo>;
using ConstParamFace = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using StringFace = TICaptureObject<const char*, Objects::IConstStringInfo>;
using ConstStringFace = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;

// Walks a copy of the names it is given, in their order.
class CNamesWalk final : public Containers::IConstValueIterator<const char*>
{
public:
    explicit CNamesWalk(std::vector<std::string> names) : names(std::move(names)) {}

    [[nodiscard]] bool IsDone() const override { return index >= names.size(); }
    void MoveToEnd() override { index = names.size(); }
    void First() override { index = 0; }
    void Next() override
    {
        if (index < names.size())
            ++index;
    }
    [[nodiscard]] const char* GetCurrent() const override { return names[index].c_str(); }

private:
    std::vector<std::string> names;
    std::size_t index = 0;
};

// Metadata whose entries are reached through their thread proxies, in pull mode unless the
// caller passes an invoker.
[[nodiscard]] inline std::unique_ptr<Objects::CMTSharedMetadata> MakeMetadata()
{
    return std::make_unique<Objects::CMTSharedMetadata>();
}

// A real parameter description from 0 to 1 with the given default.
[[nodiscard]] inline Objects::CParamInfo MakeParamInfo(double defaultValue,
                                                       const char* name = nullptr)
{
    return Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, defaultValue, name);
}

// An objects group over a dictionary that owns its members; the bare interfaces, nothing more.
class CGroupDouble final : public IObjectsGroup
{
public:
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return changed; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return begin; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return end; }
    [[nodiscard]] bool IsCaptured() const override { return false; }
    void BeginCapture() override {}
    void EndCapture() override {}
    [[nodiscard]] const IConstObjectInfo& GetInfo() const override { return info; }
    [[nodiscard]] const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override
    {
        return members;
    }
    [[nodiscard]] Runtime::IDynamicObjectsDictionary& GetObjectsDictionary() override
    {
        return members;
    }

    // The group owns object.
    void Add(const char* name, Runtime::IDynamicObject* object)
    {
        static_cast<void>(members.AddObject(name, object, true));
    }

    CObjectInfo info;

private:
    Runtime::CDynamicObjectsDictionary members;
    Core::CEventProvider changed;
    Core::CEventProvider begin;
    Core::CEventProvider end;
};

} // namespace Mirren::DataModel::Testing
