// A skin model of one thread and a set of exposed ids, standing in for the application engine's,
// for the code that imports objects into models and attaches helpers to them.
#pragma once

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Destroy.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureObjectProxy.h"
#include "Mirren/DataModel/ConstActionProxy.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirren::DataModel::Testing
{

// Exposes exactly the ids it was given and remembers every id it was asked about.
class CExposureDouble final : public AppEngine::ISkinModelExposure
{
public:
    CExposureDouble(std::initializer_list<const char*> ids) : ids(ids.begin(), ids.end()) {}
    explicit CExposureDouble(const std::vector<const char*>& ids) : ids(ids.begin(), ids.end()) {}

    [[nodiscard]] bool IsExposed(const char* id) const override
    {
        asked.insert(id);
        return ids.count(id) != 0;
    }

    mutable std::set<std::string> asked;

private:
    std::set<std::string> ids;
};

// Registers a proxy by entering a dynamic object of its value faces (or its action face) under the
// name, and remembers which registration took each name. Destroys its entries first, then what it
// owns, the last taken first.
class CSkinModelDouble final : public AppEngine::ISkinModel
{
public:
    CSkinModelDouble(const char* name, System::IThreadInvoker* invoker)
        : name(name), invoker(invoker), builder(nullptr, nullptr, invoker)
    {
    }

    ~CSkinModelDouble() override
    {
        objects.Clear();
        while (!owned.empty())
            owned.pop_back();
    }

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    [[nodiscard]] System::IThreadInvoker* GetThreadInvoker() const override { return invoker; }
    [[nodiscard]] System::ITimerProvider* GetTimerProvider() const override { return nullptr; }
    [[nodiscard]] Runtime::IDynamicObjectsDictionary& GetObjects() override { return objects; }

    bool AddParamThreadProxy(const char* id, ParamProxy* proxy,
                             const AppEngine::ISkinModelExposure* exposure,
                             bool takeOwnership) override
    {
        return Register<Param>(id, proxy, "param", exposure, takeOwnership);
    }
    bool AddConstParamThreadProxy(const char* id, ConstParamProxy* proxy,
                                  const AppEngine::ISkinModelExposure* exposure,
                                  bool takeOwnership) override
    {
        return Register<ConstParam>(id, proxy, "const param", exposure, takeOwnership);
    }
    bool AddCurveThreadProxy(const char* id, CurveProxy* proxy,
                             const AppEngine::ISkinModelExposure* exposure,
                             bool takeOwnership) override
    {
        return Register<Curve>(id, proxy, "curve", exposure, takeOwnership);
    }
    bool AddConstCurveThreadProxy(const char* id, ConstCurveProxy* proxy,
                                  const AppEngine::ISkinModelExposure* exposure,
                                  bool takeOwnership) override
    {
        return Register<ConstCurve>(id, proxy, "const curve", exposure, takeOwnership);
    }
    bool AddStringThreadProxy(const char* id, StringProxy* proxy,
                              const AppEngine::ISkinModelExposure* exposure,
                              bool takeOwnership) override
    {
        return Register<String>(id, proxy, "string", exposure, takeOwnership);
    }
    bool AddConstStringThreadProxy(const char* id, ConstStringProxy* proxy,
                                   const AppEngine::ISkinModelExposure* exposure,
                                   bool takeOwnership) override
    {
        return Register<ConstString>(id, proxy, "const string", exposure, takeOwnership);
    }
    bool AddSurfaceThreadProxy(const char* id, SurfaceProxy* proxy,
                               const AppEngine::ISkinModelExposure* exposure,
                               bool takeOwnership) override
    {
        return Register<Surface>(id, proxy, "surface", exposure, takeOwnership);
    }
    bool AddConstSurfaceThreadProxy(const char* id, ConstSurfaceProxy* proxy,
                                    const AppEngine::ISkinModelExposure* exposure,
                                    bool takeOwnership) override
    {
        return Register<ConstSurface>(id, proxy, "const surface", exposure, takeOwnership);
    }
    bool AddPropertyThreadProxy(const char* id, PropertyProxy* proxy,
                                const AppEngine::ISkinModelExposure* exposure,
                                bool takeOwnership) override
    {
        return Register<Property>(id, proxy, "property", exposure, takeOwnership);
    }
    bool AddConstPropertyThreadProxy(const char* id, ConstPropertyProxy* proxy,
                                     const AppEngine::ISkinModelExposure* exposure,
                                     bool takeOwnership) override
    {
        return Register<ConstProperty>(id, proxy, "const property", exposure, takeOwnership);
    }
    bool AddConstActionThreadProxy(const char* id, Objects::IConstActionProxy* proxy,
                                   const AppEngine::ISkinModelExposure* exposure,
                                   bool takeOwnership) override
    {
        return Register<Objects::IConstAction>(id, proxy, "action", exposure, takeOwnership);
    }

    void RemoveObject(const char* id) override { objects.RemoveObject(id); }

    bool AddOwnedObject(Core::IDestroy* object) override
    {
        if (object == nullptr)
            return false;
        owned.emplace_back(object);
        return true;
    }

    [[nodiscard]] std::size_t GetOwnedCount() const { return owned.size(); }

    // Name -> the registration that entered it ("param", "const param", ..., "action").
    std::map<std::string, std::string> registrations;

private:
    template<class Face, class Proxy>
    bool Register(const char* id, Proxy* proxy, const char* kind,
                  const AppEngine::ISkinModelExposure* exposure, bool takeOwnership)
    {
        if (takeOwnership)
            owned.emplace_back(new CoreUtilities::TDestroyAdapter<Proxy>(proxy));
        if (exposure != nullptr && !exposure->IsExposed(id))
            return true;
        Face* const face = proxy;
        if (!objects.AddObject(id, builder.CreateCaptureDynamicObject(face, false, 0), true))
            return false;
        registrations[id] = kind;
        return true;
    }

    std::string name;
    System::IThreadInvoker* const invoker;
    const CCaptureDynamicObjectBuilder builder;
    Runtime::CDynamicObjectsDictionary objects;
    std::vector<std::unique_ptr<Core::IDestroy>> owned;
};

} // namespace Mirren::DataModel::Testing
