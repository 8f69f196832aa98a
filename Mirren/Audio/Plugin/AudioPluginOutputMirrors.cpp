// The copies are built and filled by the internals; here they are only reached and freed.
#include "Mirren/Audio/Plugin/AudioPluginOutputMirrors.h"

#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include <cassert>
#include <cstddef>

namespace Mirren::Audio::Plugin
{

// Reads the private output parameters in place; the vector may grow until the first read.
class CAudioPluginOutputMirrors::CPrivateOutputsView final : public OutputParamValues
{
public:
    // Keeps a reference to the mirrors object that owns this view, so the view lives no longer
    // than its target; because the owner cannot be copied or moved, the reference stays right.
    explicit CPrivateOutputsView(const CAudioPluginOutputMirrors& mirrors) : mirrors(mirrors) {}

    [[nodiscard]] int GetCount() const override
    {
        return mirrors.GetPrivateOutputParamsCount();
    }
    [[nodiscard]] const DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>&
    GetAt(int index) const override
    {
        // There is no range check here: the caller keeps index from 0 to GetCount() - 1.
        return *mirrors.privateOutputParams[static_cast<std::size_t>(index)];
    }

private:
    const CAudioPluginOutputMirrors& mirrors;
};

// Passing *this during construction is sound because the view only stores the reference; it reads
// the parameters when somebody asks.
CAudioPluginOutputMirrors::CAudioPluginOutputMirrors()
    : privateOutputsView(std::make_unique<CPrivateOutputsView>(*this))
{
}

// Defaulted here rather than in the header, because unique_ptr needs the complete
// CPrivateOutputsView to delete it.
CAudioPluginOutputMirrors::~CAudioPluginOutputMirrors() = default;

int CAudioPluginOutputMirrors::GetPrivateOutputParamsCount() const noexcept
{
    return static_cast<int>(privateOutputParams.size());
}

DataModel::Objects::CMTCaptureParam&
CAudioPluginOutputMirrors::GetPrivateOutputParam(int index) noexcept
{
    // Checked in debug builds only; with NDEBUG a wrong index reaches the vector unchecked.
    assert(index >= 0 && index < GetPrivateOutputParamsCount());
    return *privateOutputParams[static_cast<std::size_t>(index)];
}

const OutputParamValues& CAudioPluginOutputMirrors::GetPrivateOutputs() const noexcept
{
    return *privateOutputsView;
}

} // namespace Mirren::Audio::Plugin
