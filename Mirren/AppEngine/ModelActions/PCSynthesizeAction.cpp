// The synthesis: the parameters interpolated at a point of the plane, snapped to their ends and
// defaults, inside one gesture bracket over the coordinates' drags.
#include "Mirren/AppEngine/ModelActions/PCSynthesizeAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/ModelActions/PCADataPropertyValue.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamPosition.h"

#include <cmath>

namespace Mirren::AppEngine::ModelActions
{

namespace PCSynthesizeActionFile
{

constexpr std::size_t kParamListRoom = 10;
// Positions this near an end or a default's position are taken as it, so that a point on an
// analysed file gives back its values exactly.
constexpr double kPositionSnap = 1e-10;
// The counterpart of kPositionSnap at the upper end, 1 - 1e-10; the two have to be changed
// together.
constexpr double kUpperSnap = 0.9999999999;

const CModelActionRegistration kRegistration("PCSynthesize",
                                             &MakeModelActionFactory<CPCSynthesizeAction>);

// The interpolated position limited to 0..1 (not a number counts as above 1), snapped to the
// ends and to the position of the default.
double SnappedPosition(double position, double defaultPosition)
{
    // The comparison is false for not a number, which therefore becomes 1 here. The next line can
    // then only meet a real number.
    double v = position <= 1.0 ? position : 1.0;
    v = v >= 0.0 ? v : 0.0;
    if (v < kPositionSnap)
        return 0.0;
    if (v > kUpperSnap)
        return 1.0;
    // With a default at 0.25, an interpolated 0.25000000005 is 5e-11 away and gives exactly 0.25.
    // The ends are tested first, so they win over a default lying right beside them.
    if (std::fabs(v - defaultPosition) < kPositionSnap)
        return defaultPosition;
    return v;
}

} // namespace PCSynthesizeActionFile

namespace SynthesizeFile = PCSynthesizeActionFile;

CPCSynthesizeAction::CPCSynthesizeAction(const Containers::IConstNamedAttributes& attributes)
    : propertyId(ReadAttributeText(attributes, "property_id")),
      xParamId(ReadAttributeText(attributes, "x_param_id")),
      yParamId(ReadAttributeText(attributes, "y_param_id")),
      paramIds(ReadAttributeText(attributes, "param_ids")),
      closestItemParamId(ReadAttributeText(attributes, "closest_item_param_id")),
      ignoresLocked(attributes.IsValue("ignore_locked_params", "true"))
{
}

// The coordinates hold listeners that are members of this action, so they must be removed before
// the members go. After an Unbind both pointers are null and this does nothing.
CPCSynthesizeAction::~CPCSynthesizeAction()
{
    ForgetCoordinate(xParam);
    ForgetCoordinate(yParam);
}

bool CPCSynthesizeAction::Bind(IAppModelConnect* connector)
{
    Core::IMessageLog* const log = GetLog();
    property =
        FindConnectedObject<ConstPropertyObject>(*connector, propertyId.c_str(), log, "property");
    // The pairs hold the addresses of the members, so the assignment in the loop sets xParam and
    // yParam themselves.
    for (auto [id, coordinate] : {std::pair{&xParamId, &xParam}, std::pair{&yParamId, &yParam}})
    {
        // On a second bind the old parameter loses the listeners before its pointer is
        // overwritten. Otherwise they would stay on it, or be added twice when the same parameter
        // is found again.
        ForgetCoordinate(*coordinate);
        *coordinate = FindConstParamObject(*connector, id->c_str(), log, "param");
        if (*coordinate == nullptr)
            continue;
        (*coordinate)->GetBeginCaptureEvent().AddListener(startListener);
        (*coordinate)->GetEndCaptureEvent().AddListener(endListener);
    }
    if (!closestItemParamId.IsEmpty())
        closestItemParam = FindParamObject(*connector, closestItemParamId.c_str(), log, "param");
    params.clear();
    params.reserve(SynthesizeFile::kParamListRoom);
    for (const std::string& id : SplitActionList(paramIds.c_str()))
        params.push_back(FindParamObject(*connector, id.c_str(), log, "parameter"));
    // The closest-item parameter and the listed parameters do not count here: a missing one is
    // logged by the lookup at most, and Execute works without it.
    return property != nullptr && xParam != nullptr && yParam != nullptr;
}

// Takes the pointer by reference in order to null the member itself, which makes a repeated call
// harmless. A coordinate that is not null must still exist when this is called.
void CPCSynthesizeAction::ForgetCoordinate(DataModel::ConstParamObject*& coordinate)
{
    if (coordinate == nullptr)
        return;
    coordinate->GetBeginCaptureEvent().RemoveListener(startListener);
    coordinate->GetEndCaptureEvent().RemoveListener(endListener);
    coordinate = nullptr;
}

void CPCSynthesizeAction::Unbind()
{
    property = nullptr;
    closestItemParam = nullptr;
    ForgetCoordinate(xParam);
    ForgetCoordinate(yParam);
}

// Counts the open starts of x, y and Execute together and captures the parameters on the first
// alone. A drag of both coordinates that starts x, starts y, ends x and ends y counts 1, 2, 1, 0:
// captured at the first step, released at the last. Locked parameters are captured too, though
// Execute does not write them.
void CPCSynthesizeAction::OnGestureStart()
{
    if (gestureCount++ != 0)
        return;
    for (DataModel::ParamObject* const param : params)
        if (param != nullptr)
            param->BeginCapture();
}

void CPCSynthesizeAction::OnGestureEnd()
{
    // An end without its start (a drag that began before the bind) must not unbalance the
    // bracket.
    if (gestureCount == 0)
        return;
    if (--gestureCount != 0)
        return;
    for (DataModel::ParamObject* const param : params)
        if (param != nullptr)
            param->EndCapture();
}

// Metadata without a readable "locked" number counts as not locked, so the parameter is written.
bool CPCSynthesizeAction::IsLeftAlone(const DataModel::ParamObject& param) const
{
    if (!ignoresLocked)
        return false;
    const std::optional<double> locked =
        DataModel::ReadMetadataNumber(param.GetInfo().GetMetadata(), DataModel::kMetadataLocked);
    return locked.has_value() && *locked != 0.0;
}

void CPCSynthesizeAction::Execute()
{
    if (property == nullptr || xParam == nullptr || yParam == nullptr)
        return;
    const CPCADataPropertyValue* const value =
        CPCADataPropertyValue::FromPropertyValue(property->GetValue());
    if (value == nullptr)
        return;
    const auto variables = static_cast<std::size_t>(value->GetVariablesCount());
    // The list and the analysis may differ in length. With 5 parameters and 3 variables the first
    // 3 are interpolated and the last 2 go to their defaults; with 3 parameters and 5 variables
    // the last 2 results are unused.
    const std::size_t count = std::min(params.size(), variables);
    if (count == 0)
        return;
    const double x = DataModel::Objects::ToPosition(xParam->GetInfo(), xParam->GetValue());
    const double y = DataModel::Objects::ToPosition(yParam->GetInfo(), yParam->GetValue());
    std::vector<double> values(variables, 0.0);
    const std::int32_t index = value->GetPlane().Synthesize(x, y, values);
    // Returning before the bracket opens leaves the parameters and the closest item as they were,
    // and keeps each start below paired with its end.
    if (index == -1)
        return;

    // During a drag the count goes from 1 to 2 and back, so the drag's captures stay open. Without
    // a drag it goes from 0 to 1 and back, and this run makes a gesture of its own.
    OnGestureStart();
    for (std::size_t i = 0; i < params.size(); ++i)
    {
        DataModel::ParamObject* const param = params[i];
        if (param == nullptr || IsLeftAlone(*param))
            continue;
        const DataModel::Objects::IConstParamInfo& info = param->GetInfo();
        if (i >= count)
        {
            param->SetValue(info.GetDefault());
            continue;
        }
        const double defaultPosition = DataModel::Objects::ToPosition(info, info.GetDefault());
        const double position = SynthesizeFile::SnappedPosition(values[i], defaultPosition);
        param->SetValue(DataModel::Objects::ToValue(info, position));
    }
    OnGestureEnd();
    if (closestItemParam != nullptr)
        SetCaptured(*closestItemParam, index);
}

} // namespace Mirren::AppEngine::ModelActions
