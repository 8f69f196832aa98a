// Test helpers for links: parameters built with a range and a value in one call.
#pragma once

#include "Mirren/DataModel/CaptureParam.h"

#include <memory>

namespace Mirren::DataModel::Testing
{

// A real parameter over [min, max] holding value.
[[nodiscard]] inline std::unique_ptr<Objects::CCaptureParam> MakeParam(double min, double max,
                                                                       double value)
{
    auto param = std::make_unique<Objects::CCaptureParam>();
    param->GetWritableInfo().SetMin(min);
    param->GetWritableInfo().SetMax(max);
    param->SetValue(value);
    return param;
}

} // namespace Mirren::DataModel::Testing
