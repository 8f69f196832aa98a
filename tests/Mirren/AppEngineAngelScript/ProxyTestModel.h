// A small model of real data-model values with a pool of proxies built by hand over it, as the
// skin script engine builds one, on a real script engine with the proxy types registered and
// every proxy a script global (named after its type: param, constParam, text, ...).
#pragma once

#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASProxyPool.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"

#include <angelscript.h>

#include <memory>
#include <string>

namespace Mirren::AppEngineAngelScript::Testing
{

// A parameter that counts its reads and keeps the last value its setter was called with.
class CCountingParam : public DataModel::Objects::CCaptureParam
{
public:
    CCountingParam() { isClamping = false; }
    [[nodiscard]] double GetValue() const override
    {
        ++reads;
        return CCaptureParam::GetValue();
    }
    void SetValue(double value) override
    {
        lastSet = value;
        CCaptureParam::SetValue(value);
    }
    mutable int reads = 0;
    double lastSet = 0.0;
};

// Counts each proxy of its class that a pool destroys; it adds no field to the record of an
// "Object".
class CCountedProxy : public CASProxyBase
{
public:
    explicit CCountedProxy(CASProxyPool& pool) : CASProxyBase(pool) {}
    ~CCountedProxy() override { ++destroyedCount; }

    static inline int destroyedCount = 0;
};

// Registers every proxy type of this issue in "Mn", plus the script class "Knob" of kind Param.
inline bool RegisterProxyTypes(AngelScript::asIScriptEngine* engine, bool isGeneric)
{
    bool isOk = RegisterObjectProxyType(engine, nullptr, "Mn", isGeneric);
    isOk = RegisterConstParamProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterParamProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterConstCurveProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterCurveProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterConstSurfaceProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterSurfaceProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterConstPropertyProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterPropertyProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterConstStringProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterStringProxyType(engine, nullptr, "Mn", isGeneric) && isOk;
    isOk = RegisterParamProxyType(engine, "Knob", "Mn", isGeneric) && isOk;
    return isOk;
}

class CProxyTestModel
{
public:
    explicit CProxyTestModel(bool isGeneric = false) : script(isGeneric)
    {
        AngelScript::asIScriptEngine* engine = script.engine.GetScriptEngine();
        const AngelScriptEngine::CASEngine::CLogScope logScope(script.engine, &script.log);
        isReady = script.isReady && engine != nullptr && RegisterProxyTypes(engine, isGeneric);
        if (!isReady)
            return;
        constParamObject.isClamping = false;
        constParamObject.SetValue(0.25);
        text.SetValue("abc");
        constText.SetValue("xyz");
        curve.SetValue(Math::CConstantFunction(1.0));
        constCurve.SetValue(Math::CConstantFunction(2.0));
        surface.SetValue(Math::CConstantBinaryFunction(3.0));
        constSurface.SetValue(Math::CConstantBinaryFunction(4.0));
        propertyObject.reset(builder.CreateCaptureDynamicObject(
            static_cast<DataModel::CCaptureDynamicObjectBuilder::CustomProperty*>(&property), false,
            0));
        constPropertyObject.reset(builder.CreateCaptureDynamicObject(
            static_cast<DataModel::CCaptureDynamicObjectBuilder::ConstCustomProperty*>(
                &constProperty),
            false, 0));
        // A property that offers no value serializer.
        static_cast<void>(bareObject.AddInterface<DataModel::CCaptureDynamicObjectBuilder::CustomProperty>(
            &bareProperty, false));

        pool = new CASProxyPool(16);
        Add(pool->CreateProxy<CASCaptureParamProxy>(0, &param), "Mn::Param param");
        Add(pool->CreateProxy<CASConstCaptureParamProxy>(0, &constParamObject),
            "Mn::ConstParam constParam");
        Add(pool->CreateProxy<CASCaptureParamProxy>(0, &knobObject), "Mn::Knob knob");
        Add(pool->CreateProxy<CASCaptureStringProxy>(0, &text), "Mn::String text");
        Add(pool->CreateProxy<CASConstCaptureStringProxy>(0, &constText),
            "Mn::ConstString constText");
        Add(pool->CreateProxy<CASCaptureCurveProxy>(0, &curve), "Mn::Curve curve");
        Add(pool->CreateProxy<CASConstCaptureCurveProxy>(0, &constCurve),
            "Mn::ConstCurve constCurve");
        Add(pool->CreateProxy<CASCaptureSurfaceProxy>(0, &surface), "Mn::Surface surface");
        Add(pool->CreateProxy<CASConstCaptureSurfaceProxy>(0, &constSurface),
            "Mn::ConstSurface constSurface");
        Add(pool->CreateProxy<CASCaptureCustomPropertyProxy>(0, propertyObject.get()),
            "Mn::Property property");
        Add(pool->CreateProxy<CASConstCaptureCustomPropertyProxy>(0, constPropertyObject.get()),
            "Mn::ConstProperty constProperty");
        Add(pool->CreateProxy<CASCaptureCustomPropertyProxy>(0, &bareObject),
            "Mn::Property bareProperty");
        Add(pool->CreateProxy<CASProxyBase>(0), "Mn::Object object");
        isReady = pool->CreateProxy<CCountedProxy>(0) != nullptr && isReady;
        pool->SetInitialized(true);
    }

    CProxyTestModel(const CProxyTestModel&) = delete;
    CProxyTestModel& operator=(const CProxyTestModel&) = delete;

    ~CProxyTestModel() { ReleasePool(); }

    // The creator's part of a model going away: every proxy detached, the creator's reference
    // dropped; scripts may still hold the pool.
    void ReleasePool()
    {
        if (pool == nullptr)
            return;
        pool->DetachAll();
        pool->Release();
        pool = nullptr;
    }

    // Runs code that returns a string: "<failed>" when it did not finish.
    std::string Run(const std::string& code) { return script.Evaluate(code); }

    // The text of the script exception the statement raises, "none" when it raises none.
    std::string ExceptionOf(const std::string& statement)
    {
        return Run("try { " + statement + " } catch { return getExceptionInfo(); } return \"none\";");
    }

    AngelScriptEngine::Testing::CScriptTestEngine script;
    bool isReady = false;

    CCountingParam param;
    DataModel::Objects::CCaptureParam constParamObject;
    CCountingParam knobObject;
    DataModel::Objects::CCaptureString text;
    DataModel::Objects::CCaptureString constText;
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureCurve constCurve;
    DataModel::Objects::CCaptureSurface surface;
    DataModel::Objects::CCaptureSurface constSurface;
    DataModel::Objects::CCaptureCustomProperty property;
    DataModel::Objects::CCaptureCustomProperty constProperty;
    DataModel::Objects::CCaptureCustomProperty bareProperty;
    DataModel::CCaptureDynamicObjectBuilder builder{nullptr, nullptr, nullptr};
    std::unique_ptr<Runtime::IDynamicObject> propertyObject;
    std::unique_ptr<Runtime::IDynamicObject> constPropertyObject;
    Runtime::CDynamicObject bareObject;

    CASProxyPool* pool = nullptr;

private:
    void Add(CASProxyBase* proxy, const char* declaration)
    {
        AngelScript::asIScriptEngine* engine = script.engine.GetScriptEngine();
        isReady = engine->RegisterGlobalProperty(declaration, proxy) >= 0 && isReady;
    }
};

} // namespace Mirren::AppEngineAngelScript::Testing
