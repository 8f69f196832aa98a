// The creators of the MODEL elements that make one value follow others: the single links of every
// kind, the parameter connection, the animated and the text links, and the three multiple links.
// Their ends are bound in the factory's linking step. Not RT: parse time only.
#include "Mirren/AppEngine/ModelLinkElements.h"

#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/FlagSubObject.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinModelFactoryMultiLink.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureCurveLink.h"
#include "Mirren/DataModel/CaptureCustomPropertyLink.h"
#include "Mirren/DataModel/CaptureParamConnection.h"
#include "Mirren/DataModel/CaptureParamLink.h"
#include "Mirren/DataModel/CaptureParamTimeLink.h"
#include "Mirren/DataModel/CaptureParamToStringLink.h"
#include "Mirren/DataModel/CaptureStringLink.h"
#include "Mirren/DataModel/CaptureSurfaceLink.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/MultipleCaptureCurveLink.h"
#include "Mirren/DataModel/MultipleCaptureParamLink.h"
#include "Mirren/DataModel/MultipleCaptureStringLink.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/Math/FunctionFormulaBuilder.h"
#include "Mirren/System/PerformanceCounter.h"

#include <functional>
#include <memory>

namespace Mirren::AppEngine
{
namespace ModelLinkElements
{
namespace
{

using Containers::IConstNamedAttributes;
using Core::CCharString;
using DataModel::Objects::CCaptureParamConnection;
using DataModel::Objects::CCaptureParamLink;

// Null stands for the system counter, a choice made in GetAnimatedLinkClock. The pointer is
// borrowed and is not deleted here.
const System::IPerformanceCounter* animatedLinkClock = nullptr;

// Constructs a link whose ends "from" and "to" are bound in the linking step, hands it to the
// model and applies "trigger_condition" and "capture_enabled". Null, with the missing end logged,
// when either end is missing or empty.
template<typename Link, typename Source, typename Target, typename... Arguments>
[[nodiscard]] Link* CreateLinkWithEnds(CSkinModelFactory& factory,
                                       const IConstNamedAttributes& attributes,
                                       Arguments... arguments)
{
    using Base = DataModel::TBaseCaptureObjectLink<Source, Target>;
    CCharString from;
    CCharString to;
    // Fills both ids, or fails before anything is created, so the early return has nothing to
    // undo.
    if (!factory.CheckLink(attributes, from, to))
        return nullptr;
    // The arguments arrive by value. One that must stay a reference, such as the clock of the
    // animated link, has to be wrapped in std::cref by the caller.
    auto* const link = new Link(arguments...);
    // From here on the link belongs to the model, so callers that fail in a later step return
    // false without deleting it.
    factory.GetModel()->AddDisconnectAndPause(link, true);
    // Only queued: the ids are looked up when the linking step runs, so the setters below and
    // those of the callers work on a link whose ends are not yet bound. The member pointer is
    // taken from Base, hence the command is typed on Base too.
    factory.AddLinkCommand(new TConnectCommand<Base, Source>(factory.GetObjects(), link,
                                                             &Base::Connect, from.c_str(), true));
    // Queued after the source, with the other setter and type. Source and target ids must not be
    // swapped: the value flows from "from" to "to".
    factory.AddLinkCommand(new TConnectCommand<Base, Target>(
        factory.GetObjects(), link, &Base::ConnectTarget, to.c_str(), true));
    // Off unless the attribute reads "modify"; a missing attribute or another word leaves the link
    // triggering in the other way.
    link->SetTriggerOnModifyOnly(attributes.IsValue("trigger_condition", "modify"));
    // The opposite default to the line above: forwarding stays on unless the attribute is
    // explicitly false, so an element without "capture_enabled" forwards.
    link->SetForwardCapture(!attributes.IsFalse("capture_enabled"));
    return link;
}

// The links that only copy their source: ends and enabled state.
template<typename Link, typename Source, typename Target>
bool CreatePlainLink(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    Link* const link = CreateLinkWithEnds<Link, Source, Target>(factory, attributes);
    // A failed enabled state fails the element, but the link is already in the model and its
    // connections stay queued.
    return link != nullptr && factory.SetupEnabledState(*link, attributes, nullptr);
}

// "formula" (of the variable "variable", "x" by default) as the response function of link, or,
// without a formula, the curve "response_curve" names. False, logged, when the formula does not
// parse; the link then keeps its identity response.
template<typename Link>
bool ReadResponse(CSkinModelFactory& factory, const IConstNamedAttributes& attributes, Link& link)
{
    // A formula takes precedence: when it is present, "response_curve" is not read at all. An
    // empty formula is still present, so it goes to the builder and not to the curve.
    const char* const formula = attributes.GetValue("formula");
    if (formula == nullptr)
    {
        // This path has no failure of its own: whatever ReadResponseCurve gives is set, and the
        // result is true.
        link.SetResponseCurve(DataModel::ReadResponseCurve(attributes, "response_curve"));
        return true;
    }
    const char* const variable = attributes.GetValue("variable");
    // The formula has to use this name: with variable="t" the text "t*2" is built over t, while
    // without the attribute the same formula would have to read "x*2".
    Math::CFunctionFormulaBuilder builder(variable != nullptr ? variable : "x");
    std::unique_ptr<Math::IFunction> function = builder.Build(formula);
    if (function == nullptr)
    {
        // The log may be null; the failure then shows only in the return value.
        Core::IMessageLog* const log = factory.GetMessageLog();
        if (log != nullptr)
            log->Log(Core::kMessageTypeError, "Cannot create curve for link, invalid formula.",
                     Core::kMessageLevelEssential);
        return false;
    }
    // release() goes with the true: the link takes over the function, and the unique_ptr must not
    // delete it as well.
    link.SetResponseFunction(function.release(), true);
    return true;
}

// Registers "<id>.mode", the diff-mode switch of object, when the element has an id and the skin
// refers to that sub-object. True when nothing was to be made or all of it succeeded.
template<typename Wrapper>
bool ExposeMode(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                typename Wrapper::TargetType& object)
{
    using Object = typename Wrapper::TargetType;
    const char* const id = attributes.GetValue("id");
    ISkinModelExposure* const referenced = factory.GetRequiredIds();
    // Each of these cases is a success: the switch is an extra, and an element without an id, or a
    // factory without a list of references, simply has none.
    if (id == nullptr || *id == 0 || referenced == nullptr)
        return true;
    CCharString modeId(id);
    modeId.Append(".mode");
    // An element with the id "gain" gets the switch only when "gain.mode" is among the referenced
    // ids; otherwise no object is created for it.
    if (!referenced->IsExposed(modeId.c_str()))
        return true;
    // The switch works on object through the two member functions, so it reads and changes the
    // same diff mode that the creators set from "mode" beforehand.
    return RegisterFlagSubObject<Wrapper>(factory, modeId.c_str(), attributes, "mode",
                                          DataModel::kLinkModeTexts, object, &Object::IsDiffMode,
                                          &Object::SetDiffMode, nullptr);
}

bool CreateParamLink(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using namespace DataModel::Objects;
    auto* const link = CreateLinkWithEnds<CCaptureParamLink, ParamLinkSource, ParamLinkTarget>(
        factory, attributes);
    if (link == nullptr)
        return false;
    // Any value but "diff", or none, leaves diff mode off.
    link->SetDiffMode(attributes.IsValue("mode", "diff"));
    // The three results are kept and tested together further down, so a bad formula does not stop
    // reverse and enabled state from being set up, and each step can report its own error in one
    // pass.
    const bool isResponseRead = ReadResponse(factory, attributes, *link);
    const bool isReverseSet = factory.SetupReverse(*link, attributes, nullptr);
    const bool isEnabledSet = factory.SetupEnabledState(*link, attributes, nullptr);
    link->SetNormalized(attributes.IsTrue("normalized"));
    // The mode switch is registered only for a link whose steps all succeeded.
    if (!isResponseRead || !isReverseSet || !isEnabledSet)
        return false;
    return ExposeMode<DataModel::CLinkModeWrapper>(factory, attributes, *link);
}

bool CreateParamToStringLink(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using namespace DataModel::Objects;
    auto* const link = CreateLinkWithEnds<CCaptureParamToStringLink, ParamToStringLinkSource,
                                          ParamToStringLinkTarget>(factory, attributes);
    if (link == nullptr)
        return false;
    const bool isEnabledSet = factory.SetupEnabledState(*link, attributes, nullptr);
    // Reading the text stands left of the &&, so it takes place even when the enabled state
    // failed. The text read into is the link's own.
    return factory.ReadDataToText(link->GetText(), attributes, nullptr) && isEnabledSet;
}

bool CreateParamAnimatedLink(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using Link = DataModel::Objects::CCaptureParamTimeLink;
    // These follow the order of the link's constructor. Source and target start as typed nulls
    // because the queued commands bind them later; std::cref hands the clock through the by-value
    // arguments without copying it.
    auto* const link = CreateLinkWithEnds<Link, Link::Source, Link::Target>(
        factory, attributes, factory.GetModel()->GetTimerProvider(),
        static_cast<Link::Source*>(nullptr), static_cast<Link::Target*>(nullptr),
        std::cref(GetAnimatedLinkClock()));
    if (link == nullptr)
        return false;
    const bool isRefreshSet = factory.SetupRefreshTime(*link, attributes, "refresh_time_ms");
    // -1 marks a missing attribute, and the link then keeps its own duration; a written -1 has the
    // same effect. Other numbers are passed on unchecked: 250 sets 250, and 0 sets 0.
    const int durationMs = attributes.GetIntValue("duration_ms", -1);
    if (durationMs != -1)
        link->SetDuration(durationMs);
    // The enabled state is set up first in the expression, so a failed refresh time does not skip
    // it.
    return factory.SetupEnabledState(*link, attributes, nullptr) && isRefreshSet;
}

bool CreateParamConnection(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::ConnectedParam;
    CCharString id1;
    CCharString id2;
    // As with the single links, both ids are checked before the connection exists, so a failure
    // leaves nothing behind.
    if (!factory.CheckConnection(attributes, id1, id2))
        return false;
    // Built here and not by CreateLinkWithEnds, because a connection joins two parameters of one
    // type and has no source and target.
    auto* const connection = new CCaptureParamConnection();
    factory.GetModel()->AddDisconnectAndPause(connection, true);
    // Both commands have the same type and differ only in setter and id, so a mix-up would
    // compile. "Param1" must go with id1, since the two sides are not interchangeable once a
    // response is set.
    factory.AddLinkCommand(new TConnectCommand<CCaptureParamConnection, ConnectedParam>(
        factory.GetObjects(), connection, &CCaptureParamConnection::SetParam1, id1.c_str(), true));
    factory.AddLinkCommand(new TConnectCommand<CCaptureParamConnection, ConnectedParam>(
        factory.GetObjects(), connection, &CCaptureParamConnection::SetParam2, id2.c_str(), true));
    // Only the named curve is read: a "formula" attribute has no effect on a connection, unlike on
    // the links that use ReadResponse.
    connection->SetResponseCurve(DataModel::ReadResponseCurve(attributes, "response_curve"));
    connection->SetDiffMode(attributes.IsValue("mode", "diff"));
    // On by default; only an explicit false switches the constraint off.
    connection->SetConstraint(!attributes.IsFalse("constraint"));
    const bool isReverseSet = factory.SetupReverse(*connection, attributes, nullptr);
    const bool isEnabledSet = factory.SetupEnabledState(*connection, attributes, nullptr);
    connection->SetNormalized(attributes.IsTrue("normalized"));
    if (!isReverseSet || !isEnabledSet)
        return false;
    return ExposeMode<DataModel::CConnectionModeWrapper>(factory, attributes, *connection);
}

// A bound of the multiple parameter link: switched on at its number when the attribute is
// present ("abc" is a bound at 0).
void ReadThreshold(const IConstNamedAttributes& attributes, const char* name,
                   DataModel::Objects::CMultipleCaptureParamLink& link, bool isLow)
{
    // Presence decides, not the value: a bound written as 0 is switched on, while a missing one
    // leaves the link's setting alone.
    if (attributes.GetValue(name) == nullptr)
        return;
    const double threshold = attributes.GetFloatValue(name, 0.0f);
    if (isLow)
    {
        // Switch and number are separate settings, so both are needed: trigger_min="0.2" turns the
        // low bound on and puts it at 0.2, without touching the high one.
        link.EnableLowThreshold(true);
        link.SetLowThreshold(threshold);
        return;
    }
    link.EnableHighThreshold(true);
    link.SetHighThreshold(threshold);
}

bool CreateParamMultiLink(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    // Created before its attributes are examined, because SetUpMultipleLink works on an existing
    // link. The model owns it from the next line on, so no failure path deletes it.
    auto* const link = new DataModel::Objects::CMultipleCaptureParamLink();
    factory.GetModel()->AddDisconnectAndPause(link, true);
    const bool isSetUp = factory.SetUpMultipleLink(attributes, *link);
    const bool isResponseRead = ReadResponse(factory, attributes, *link);
    // This choice cannot fail, since an unknown word falls back to the mean; it therefore has no
    // part in the result.
    link->SetMergeFunction(SelectParamMuxFunction(attributes));
    link->SetNormalized(attributes.IsTrue("normalized"));
    const bool isReverseSet = factory.SetupReverse(*link, attributes, nullptr);
    ReadThreshold(attributes, "trigger_min", *link, true);
    ReadThreshold(attributes, "trigger_max", *link, false);
    // Every step has run by now, so one failure does not keep the others from being applied.
    return isSetUp && isResponseRead && isReverseSet;
}

bool CreateCurveMultiLink(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    auto* const link = new DataModel::Objects::CMultipleCaptureCurveLink();
    factory.GetModel()->AddDisconnectAndPause(link, true);
    const bool isSetUp = factory.SetUpMultipleLink(attributes, *link);
    // CreateMuxFunction returns a new object that the caller owns. It is only lent to the link
    // below and is deleted when this creator returns.
    const std::unique_ptr<DataModel::Objects::CurveCombiner> combiner(
        CreateMuxFunction(attributes));
    // A missing or unknown "mux_function" is no failure: the link keeps the combiner it was
    // constructed with, and nothing is logged here.
    if (combiner != nullptr)
        link->SetCombiner(*combiner);
    return isSetUp;
}

bool CreateStringMultiLink(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    auto* const link = new DataModel::Objects::CMultipleCaptureStringLink();
    factory.GetModel()->AddDisconnectAndPause(link, true);
    const bool isSetUp = factory.SetUpMultipleLink(attributes, *link);
    // A missing attribute reaches the link as null, since no default is put in its place here.
    link->SetSeparator(attributes.GetValue("separator"));
    return isSetUp;
}

using namespace DataModel::Objects;

// The creators are local to this source and are reached only through the pointers given to these
// objects. A new element needs a function with the same signature and a registration under its
// element name.
const CModelElementCreatorRegistration kParamLink("PARAM_LINK", &CreateParamLink);
const CModelElementCreatorRegistration kParamToStringLink("PARAM_TO_STRING_LINK",
                                                          &CreateParamToStringLink);
const CModelElementCreatorRegistration kParamMultiLink("PARAM_MULTI_LINK", &CreateParamMultiLink);
const CModelElementCreatorRegistration kParamConnection("PARAM_CONNECTION", &CreateParamConnection);
// Plain links need no creator of their own: the template is instantiated with link, source and
// target, in that order.
const CModelElementCreatorRegistration
    kCurveLink("CURVE_LINK", &CreatePlainLink<CCaptureCurveLink, CurveLinkSource, CurveLinkTarget>);
const CModelElementCreatorRegistration
    kSurfaceLink("SURFACE_LINK",
                 &CreatePlainLink<CCaptureSurfaceLink, SurfaceLinkSource, SurfaceLinkTarget>);
const CModelElementCreatorRegistration kCurveMultiLink("CURVE_MULTI_LINK", &CreateCurveMultiLink);
const CModelElementCreatorRegistration
    kStringLink("STRING_LINK",
                &CreatePlainLink<CCaptureStringLink, StringLinkSource, StringLinkTarget>);
const CModelElementCreatorRegistration kStringMultiLink("STRING_MULTI_LINK",
                                                        &CreateStringMultiLink);
const CModelElementCreatorRegistration kParamAnimatedLink("PARAM_ANIMATED_LINK",
                                                          &CreateParamAnimatedLink);
const CModelElementCreatorRegistration
    kPropertyLink("PROPERTY_LINK",
                  &CreatePlainLink<CCaptureCustomPropertyLink, CustomPropertyLinkSource,
                                   CustomPropertyLinkTarget>);

} // namespace
} // namespace ModelLinkElements

// Returns the former setting so that a caller can put it back afterwards; passing null returns to
// the system counter. The clock is read when a link is created, so the change concerns links
// created after it.
const System::IPerformanceCounter* SetAnimatedLinkClock(const System::IPerformanceCounter* clock)
{
    const System::IPerformanceCounter* const previous = ModelLinkElements::animatedLinkClock;
    ModelLinkElements::animatedLinkClock = clock;
    return previous;
}

// Does the fallback in one place, so callers get a usable reference whether or not a clock was
// set.
const System::IPerformanceCounter& GetAnimatedLinkClock()
{
    const System::IPerformanceCounter* const clock = ModelLinkElements::animatedLinkClock;
    return clock != nullptr ? *clock : System::GetSystemPerformanceCounter();
}

} // namespace Mirren::AppEngine
