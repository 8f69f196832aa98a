// The ids of exposed values and the test of whether the skin refers to one.
#include "Mirren/AppEngine/ExposedValueIds.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Containers/NamedAttributes.h"

namespace Mirren::AppEngine
{

// Builds the dotted id of an exposed value, such as "volume.font_size" for id "volume", and tests
// whether the skin needs it. An empty id from the first function makes the second answer false, so
// callers can chain them unchecked.
Core::CCharString GetExposedValueId(const Containers::IConstNamedAttributes& attributes,
                                    const char* suffix)
{
    const char* const elementId = attributes.GetValue("id");
    if (elementId == nullptr || *elementId == 0)
        return {};
    Core::CCharString id(elementId);
    id.Append(".");
    id.Append(suffix);
    return id;
}

bool IsExposedValueReferred(const CSkinModelFactory& factory, const Core::CCharString& id)
{
    if (id.IsEmpty())
        return false;
    // A null set means there is no filter, so each non-empty id counts as referred.
    const ISkinModelExposure* const required = factory.GetRequiredIds();
    return required == nullptr || required->IsExposed(id.c_str());
}

} // namespace Mirren::AppEngine
