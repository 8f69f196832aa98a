// The creators of the MODEL elements whose values are computed from other model values: a curve or
// a surface read at parameters, recordings of a parameter or a curve over time, the parameter
// animator and the formula parameter, curve and surface. Their sources are bound in the factory's
// linking step. Not RT: parse time only.
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/FlagSubObject.h"
#include "Mirren/AppEngine/FormulaObjectBindings.h"
#include "Mirren/AppEngine/FormulaVariables.h"
#include "Mirren/AppEngine/ModelLinkElements.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureCurveValueParam.h"
#include "Mirren/DataModel/CaptureParamAnimation.h"
#include "Mirren/DataModel/CaptureSurfaceFromCurveOverTime.h"
#include "Mirren/DataModel/CaptureSurfaceValueParam.h"
#include "Mirren/DataModel/CurveFromParamOverTime.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/ParamTypeReader.h"
#include "Mirren/DataModel/ParametrizedCaptureObject.h"
#include "Mirren/Math/FormulaBuild.h"

#include <memory>
#include <string>
#include <utility>

namespace Mirren::AppEngine
{
namespace ModelDerivedElements
{
namespace
{

using Containers::IConstNamedAttributes;
using ConstParam = ISkinModel::ConstParam;
using ConstCurve = ISkinModel::ConstCurve;
using ConstSurface = ISkinModel::ConstSurface;

void LogError(const CSkinModelFactory& factory, const char* text)
{
    Core::IMessageLog* const log = factory.GetMessageLog();
    if (log != nullptr)
        log->Log(Core::kMessageTypeError, text, Core::kMessageLevelEssential);
}

// The element's id when its object is to be made. Absent or empty: "Cannot create <kind>, id
// field is empty." (no message when kind is null), result false; unreferenced: result true.
// Both give null.
[[nodiscard]] const char* GetDerivedId(CSkinModelFactory& factory,
                                       const IConstNamedAttributes& attributes, const char* kind,
                                       bool& result)
{
    const char* const id = attributes.GetValue("id");
    result = id != nullptr && *id != 0;
    if (!result)
    {
        if (kind != nullptr)
            LogError(factory,
                     (std::string("Cannot create ") + kind + ", id field is empty.").c_str());
        return nullptr;
    }
    const ISkinModelExposure* const referenced = factory.GetRequiredIds();
    return referenced == nullptr || referenced->IsExposed(id) ? id : nullptr;
}

// Queues the required binding of the source that attribute names, when it is there. False when
// it is absent.
template<typename Target, typename Source>
bool BindSource(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                const char* attribute, Target* target, void (Target::*setter)(Source*))
{
    const char* const id = attributes.GetValue(attribute);
    if (id == nullptr)
        return false;
    factory.AddLinkCommand(
        new TConnectCommand<Target, Source>(factory.GetObjects(), target, setter, id, true));
    return true;
}

// Queues the bindings of a value parameter's sources in order while each is present; false, with
// "Cannot create <kind>, an id field is missing.", from the first absent one on.
template<typename Target, typename... Sources>
bool BindSources(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                 const char* kind, Target* target,
                 std::pair<const char*, void (Target::*)(Sources*)>... sources)
{
    const bool isComplete =
        (BindSource(factory, attributes, sources.first, target, sources.second) && ...);
    if (!isComplete)
        LogError(factory,
                 (std::string("Cannot create ") + kind + ", an id field is missing.").c_str());
    return isComplete;
}

bool CreateCurveValueParam(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Object = DataModel::Objects::CCaptureCurveValueParam;
    bool result = true;
    const char* const id = GetDerivedId(factory, attributes, "curve", result);
    if (id == nullptr)
        return result;
    auto* const object = new Object(nullptr, nullptr);
    if (!factory.GetModel()->AddConstParamDisconnect(id, object, factory.GetRequiredIds(), true))
        return false;
    return BindSources<Object, ConstCurve, ConstParam>(factory, attributes, "curve", object,
                                                       {"curve_id", &Object::SetCurve},
                                                       {"x_param_id", &Object::SetInput});
}

bool CreateSurfaceValueParam(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Object = DataModel::Objects::CCaptureSurfaceValueParam;
    bool result = true;
    const char* const id = GetDerivedId(factory, attributes, "surface", result);
    if (id == nullptr)
        return result;
    auto* const object = new Object(nullptr, nullptr, nullptr);
    if (!factory.GetModel()->AddConstParamDisconnect(id, object, factory.GetRequiredIds(), true))
        return false;
    return BindSources<Object, ConstSurface, ConstParam, ConstParam>(
        factory, attributes, "surface", object, {"surface_id", &Object::SetSurface},
        {"x_param_id", &Object::SetXInput}, {"y_param_id", &Object::SetYInput});
}

// Registers "<id>.paused" over recording when the skin refers to it. True when nothing was to be
// made or all of it succeeded.
template<typename Wrapper>
bool ExposePaused(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                  const char* id, typename Wrapper::TargetType& recording)
{
    using Recording = typename Wrapper::TargetType;
    const ISkinModelExposure* const referenced = factory.GetRequiredIds();
    const std::string pausedId = std::string(id) + ".paused";
    if (referenced == nullptr || !referenced->IsExposed(pausedId.c_str()))
        return true;
    return RegisterFlagSubObject<Wrapper>(factory, pausedId.c_str(), attributes, "paused",
                                          DataModel::kRecordingPausedTexts, recording,
                                          &Recording::IsPaused, &Recording::SetPaused, nullptr);
}

// Logs "<element>, '<attribute>' is missing (<file>:<line>)".
void LogMissingAttribute(const CSkinModelFactory& factory, const char* attribute)
{
    const CSkinParser* const parser = factory.GetParser();
    std::string message(parser != nullptr ? parser->GetCurrentElementName() : "");
    message += ", '";
    message += attribute;
    message += "' is missing (";
    message += parser != nullptr ? parser->GetCurrentFile() : "";
    message += ":" + std::to_string(parser != nullptr ? parser->GetCurrentLine() : 0) + ")";
    LogError(factory, message.c_str());
}

// A recording of the source that sourceAttribute names, over the model's timer provider:
// CCurveFromParamOverTime or CCaptureSurfaceFromCurveOverTime with the face it is registered as,
// the wrapper of its paused state and its registration. kind is null for the element that fails
// silently on an empty id.
template<typename Recording, typename Face, typename PausedWrapper,
         bool (ISkinModel::*Register)(const char*, Face*, const ISkinModelExposure*, bool)>
bool CreateRecording(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                     const char* kind, const char* sourceAttribute)
{
    bool result = true;
    const char* const id = GetDerivedId(factory, attributes, kind, result);
    if (id == nullptr)
        return result;
    ISkinModel* const model = factory.GetModel();
    auto* const recording =
        new Recording(nullptr, model->GetTimerProvider(), GetAnimatedLinkClock());
    recording->SetTimeSpan(attributes.GetIntValue("duration_ms", 5000));
    const bool isRefreshSet = factory.SetupRefreshTime(*recording, attributes, "refresh_time_ms");
    auto& info = recording->GetWritableInfo();
    info.SetComment(attributes.GetValue("comment"));
    info.SetName(attributes.GetValue("name"));
    recording->SetPaused(attributes.IsTrue("paused"));
    if (!(model->*Register)(id, recording, factory.GetRequiredIds(), true))
        return false;
    factory.RegisterObjectFlags(id, attributes);
    // Without an id the binding would have nothing to look up: the element says so at once.
    void (Recording::*const setInput)(typename Recording::Input*) = &Recording::SetInput;
    const bool isSourceNamed =
        BindSource(factory, attributes, sourceAttribute, recording, setInput);
    if (!isSourceNamed)
        LogMissingAttribute(factory, sourceAttribute);
    if (!isRefreshSet || !isSourceNamed)
        return false;
    return ExposePaused<PausedWrapper>(factory, attributes, id, *recording);
}

bool CreateCurveFromParamOverTime(CSkinModelFactory& factory,
                                  const IConstNamedAttributes& attributes)
{
    using Recording = DataModel::Objects::CCurveFromParamOverTime;
    return CreateRecording<Recording, ConstCurve, DataModel::CCurveRecordingPausedWrapper,
                           &ISkinModel::AddConstCurveDisconnect>(factory, attributes, "curve",
                                                                 "param_id");
}

bool CreateSurfaceFromCurveOverTime(CSkinModelFactory& factory,
                                    const IConstNamedAttributes& attributes)
{
    using Recording = DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
    return CreateRecording<Recording, ConstSurface, DataModel::CSurfaceRecordingPausedWrapper,
                           &ISkinModel::AddConstSurfaceDisconnect>(factory, attributes, nullptr,
                                                                   "curve_id");
}

bool CreateParamAnimator(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Animation = DataModel::Objects::CCaptureParamAnimation;
    const char* const id = attributes.GetValue("id");
    const char* const target = attributes.GetValue("param_id");
    if (id == nullptr || *id == 0 || target == nullptr || *target == 0)
    {
        LogError(factory, "Cannot create parameter animator, id or param_id field is empty.");
        return false;
    }
    ISkinModelExposure* const referenced = factory.GetRequiredIds();
    if (referenced != nullptr && !referenced->IsExposed(id))
        return true;
    ISkinModel* const model = factory.GetModel();
    auto* const animation =
        new Animation(model->GetTimerProvider(), nullptr, GetAnimatedLinkClock());
    // The animation describes itself by its target once bound; a failed read does not stop it.
    (void)factory.ReadParamInfo(animation->GetWritableInfo(), attributes, nullptr);
    const char* const type = attributes.GetValue("type");
    if (type != nullptr && *type != 0)
        animation->SetTypeOverride(DataModel::Objects::ReadParamType(
            attributes, "type", DataModel::Objects::kParamTypeReal));
    if (!model->AddParam(id, animation, referenced, true))
        return false;
    factory.RegisterObjectFlags(id, attributes);
    model->AddDisconnectAndPause(animation, false);
    factory.AddLinkCommand(new TConnectCommand<Animation, ISkinModel::Param>(
        factory.GetObjects(), animation, &Animation::Connect, target, true));
    const bool isRefreshSet = factory.SetupRefreshTime(*animation, attributes, "refresh_time_ms");
    const bool isEnabledSet = factory.SetupEnabledState(*animation, attributes, nullptr);
    const int durationMs = attributes.GetIntValue("duration_ms", -1);
    if (durationMs != -1)
        animation->SetDuration(durationMs);
    return isRefreshSet && isEnabledSet;
}

// Compiles the formula even when nothing refers to the element, so that a wrong one is always
// reported; builds the object, lets describe() read its descriptions, registers it as Face and
// binds the formula's names: parameters, then curves, then surfaces.
template<typename Base, typename Face,
         bool (ISkinModel::*Register)(const char*, Face*, const ISkinModelExposure*, bool),
         typename Build, typename Describe>
bool CreateFormula(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                   const char* kind, Build build, Describe describe)
{
    using Object = TBoundFormulaObject<Base>;
    bool result = true;
    const char* const id = attributes.GetValue("id");
    if (id == nullptr || *id == 0)
    {
        (void)GetDerivedId(factory, attributes, kind, result);
        return false;
    }
    auto formula = build(attributes.GetValue("formula"));
    if (formula == nullptr)
    {
        LogError(factory, (std::string("Cannot create ") + kind + ", invalid formula.").c_str());
        return false;
    }
    if (GetDerivedId(factory, attributes, kind, result) == nullptr)
        return result;
    // The object owns the formula from here on, for as long as the bindings can run.
    const auto& names = *formula;
    auto* const object = new Object(std::move(formula));
    result = describe(*object);
    if (!(factory.GetModel()->*Register)(id, object, factory.GetRequiredIds(), true))
        return false;
    factory.RegisterObjectFlags(id, attributes);
    BindFormulaNames(factory, *object, names);
    return result;
}

bool CreateFormulaParam(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Object = DataModel::Objects::CFormulaParam;
    return CreateFormula<Object, ConstParam, &ISkinModel::AddConstParamDisconnect>(
        factory, attributes, "param",
        [](const char* formula) { return Math::BuildParametrizedConstant(formula); },
        [&](Object& object)
        { return factory.ReadParamInfo(object.GetWritableInfo(), attributes, nullptr); });
}

bool CreateFormulaCurve(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Object = DataModel::Objects::CFormulaCurve;
    const char* const variable = GetCurveVariable(attributes);
    return CreateFormula<Object, ConstCurve, &ISkinModel::AddConstCurveDisconnect>(
        factory, attributes, "curve",
        [&](const char* formula) { return Math::BuildParametrizedFunction(formula, variable); },
        [&](Object& object)
        {
            auto& info = object.GetWritableInfo();
            const bool isInputRead =
                factory.ReadParamInfo(info.GetWritableInputInfo(), attributes, "x_");
            return factory.ReadParamInfo(info.GetWritableValueInfo(), attributes, "y_") &&
                   isInputRead;
        });
}

bool CreateFormulaSurface(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Object = DataModel::Objects::CFormulaSurface;
    const char* const x = GetSurfaceXVariable(attributes);
    const char* const y = GetSurfaceYVariable(attributes);
    return CreateFormula<Object, ConstSurface, &ISkinModel::AddConstSurfaceDisconnect>(
        factory, attributes, "surface",
        [&](const char* formula) { return Math::BuildParametrizedBinaryFunction(formula, x, y); },
        [&](Object& object)
        {
            auto& info = object.GetWritableInfo();
            const bool isXRead = factory.ReadParamInfo(info.GetWritableXInfo(), attributes, "x_");
            const bool isYRead = factory.ReadParamInfo(info.GetWritableYInfo(), attributes, "y_");
            return factory.ReadParamInfo(info.GetWritableZInfo(), attributes, "z_") && isXRead &&
                   isYRead;
        });
}

const CModelElementCreatorRegistration kCurveValueParam("CURVE_VALUE_PARAM",
                                                        &CreateCurveValueParam);
const CModelElementCreatorRegistration kSurfaceValueParam("SURFACE_VALUE_PARAM",
                                                          &CreateSurfaceValueParam);
const CModelElementCreatorRegistration kCurveFromParamOverTime("CURVE_FROM_PARAM_OVER_TIME",
                                                               &CreateCurveFromParamOverTime);
const CModelElementCreatorRegistration kSurfaceFromCurveOverTime("SURFACE_FROM_CURVE_OVER_TIME",
                                                                 &CreateSurfaceFromCurveOverTime);
const CModelElementCreatorRegistration kParamAnimator("PARAM_ANIMATOR", &CreateParamAnimator);
const CModelElementCreatorRegistration kFormulaParam("FORMULA_PARAM", &CreateFormulaParam);
const CModelElementCreatorRegistration kFormulaCurve("FORMULA_CURVE", &CreateFormulaCurve);
const CModelElementCreatorRegistration kFormulaSurface("FORMULA_SURFACE", &CreateFormulaSurface);

} // namespace
} // namespace ModelDerivedElements
} // namespace Mirren::AppEngine
