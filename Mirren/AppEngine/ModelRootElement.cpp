// The MODEL element itself: the settings of the model that the skin's root element carries.
// Not RT: parse time only.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/EngineObjects.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

constexpr int32_t kUnset = -1;

bool CreateModelElement(CSkinModelFactory& factory,
                        const Containers::IConstNamedAttributes& attributes)
{
    return factory.CreateModel(attributes);
}

const CModelElementCreatorRegistration kModel("MODEL", &CreateModelElement);

} // namespace

bool CSkinModelFactory::CreateModel(const Containers::IConstNamedAttributes& attributes)
{
    return ApplyModelAttributes(attributes, false);
}

bool CSkinModelFactory::ApplyModelAttributes(const Containers::IConstNamedAttributes& attributes,
                                             bool isCollectionItem)
{
    isScriptsOff = isCollectionItem;
    if (model == nullptr)
        return true;
    model->SetEnabled(false);
    // A collection item's settings are its own model's, never its owner's.
    model->SetScriptEngineSettings(!attributes.IsFalse("script_jit_enabled"),
                                   !attributes.IsFalse("script_gc_enabled"));
    const int32_t period = attributes.GetIntValue("refresh_time_ms", kUnset);
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        objects != nullptr ? objects->CreateNamesIterator() : nullptr);
    if (names != nullptr)
    {
        for (names->First(); !names->IsDone(); names->Next())
        {
            const char* const id = names->GetCurrent();
            auto* const refreshable =
                Runtime::FindTypedObject<Core::IRefreshTime>(*objects, id, nullptr, nullptr);
            if (refreshable == nullptr)
                continue;
            const int32_t own =
                attributes.GetIntValue((std::string(id) + "_refresh_time").c_str(), kUnset);
            if (own != kUnset)
                refreshable->SetRefreshTime(own);
            else if (period != kUnset)
                refreshable->SetRefreshTime(period);
        }
    }
    if (const char* id = attributes.GetValue("id"))
        model->SetId(id);
    // A taken id is reported by the registration itself; the element still succeeds.
    (void)RegisterEngineObjects(*model, guiCapture, parentModel != nullptr);
    return true;
}

} // namespace Mirren::AppEngine
