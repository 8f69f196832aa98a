// The lookup of a collection item's object under the item id.
#include "Mirren/AppEngine/SkinCollectionItemSlots.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"

#include <string>

namespace Mirren::AppEngine
{

Runtime::IDynamicObject* FindCollectionItemObject(ISkinModel& model, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* const prefix = model.GetId();
    if (prefix[0] == 0)
        return model.GetObjects().GetObject(name);
    const std::string fullName = std::string(prefix) + "." + name;
    return model.GetObjects().GetObject(fullName.c_str());
}

} // namespace Mirren::AppEngine
