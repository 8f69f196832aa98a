// The plain link: the target takes the source's value as it is, for any kind of model value.
#pragma once

#include "Mirren/DataModel/BaseCaptureObjectLink.h"

namespace Mirren::DataModel
{

// Parameters receive the number, strings the text, and curves, surfaces and custom properties
// the source's object, which the target copies (clones) into its own holder.
template<typename TSource, typename TTarget>
class TCaptureObjectLink : public TBaseCaptureObjectLink<TSource, TTarget>
{
public:
    using TBaseCaptureObjectLink<TSource, TTarget>::TBaseCaptureObjectLink;

protected:
    // Nothing without both ends.
    void Update() override
    {
        TSource* const source = this->GetSource();
        TTarget* const target = this->GetTarget();
        if (source == nullptr || target == nullptr)
            return;
        target->SetValue(source->GetValue());
    }
};

} // namespace Mirren::DataModel
