// The copies are built and filled by the internals; here they are only reached and freed.
#include "Mirren/Audio/Plugin/AudioPluginOutputMirrors.h"

#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include <cassert>
#include <cstddef>

namespace Mirren::Audio::Plugin
{

CAudioPluginOutputMirrors::CAudioPluginOutputMirrors() = default;

CAudioPluginOutputMirrors::~CAudioPluginOutputMirrors() = default;

int CAudioPluginOutputMirrors::GetPrivateOutputParamsCount() const noexcept
{
    return static_cast<int>(privateOutputParams.size());
}

DataModel::Objects::CMTCaptureParam&
CAudioPluginOutputMirrors::GetPrivateOutputParam(int index) noexcept
{
    assert(index >= 0 && index < GetPrivateOutputParamsCount());
    return *privateOutputParams[static_cast<std::size_t>(index)];
}

} // namespace Mirren::Audio::Plugin
