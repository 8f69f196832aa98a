// The hook through which the plug-in model finishes every custom property value it creates for
// the plug-in (a value read from a model file, typed in a dialog, loaded from a file): the value
// gets the plug-in's context and processing set-up before it is applied, as the internals' own
// values do.
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/DataModel/PostCreateCallBack.h"

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternalsBase;

// The processing set-up as the internals publish it now; before the first set-up its rate is 0.
[[nodiscard]] CCustomPropertyProcessingSetup
GetCustomPropertyProcessingSetup(const CAudioPluginInternalsBase& internals) noexcept;

// One callback per loader or reader, on the thread that uses it (the model's). The owner is the
// plug-in model attached to the internals when a value comes, so a model attached after the
// callback was made is still found.
class CAudioPluginCustomPropertyInit final : public DataModel::Objects::IPostCreateCallBack
{
public:
    // internals is borrowed and must outlive the callback.
    explicit CAudioPluginCustomPropertyInit(const CAudioPluginInternalsBase& internals) noexcept
        : internals(internals)
    {
    }

    void Connect(const DataModel::Objects::IConstCustomPropertyInfo* info) override
    {
        property = info;
    }
    // Does nothing for null.
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;
    // The description of the property being filled; null before Connect.
    [[nodiscard]] const DataModel::Objects::IConstCustomPropertyInfo* GetProperty() const noexcept
    {
        return property;
    }

private:
    const CAudioPluginInternalsBase& internals;
    const DataModel::Objects::IConstCustomPropertyInfo* property = nullptr;
};

// Owned with the internals' connections and handed to the plug-in model in their record.
class CAudioCustomPropInitFactory final : public DataModel::Objects::IPostCreateCallBackFactory
{
public:
    // internals is borrowed and must outlive the factory and every callback it makes.
    explicit CAudioCustomPropInitFactory(const CAudioPluginInternalsBase& internals) noexcept
        : internals(internals)
    {
    }

    [[nodiscard]] DataModel::Objects::IPostCreateCallBack* Create() override
    {
        return new CAudioPluginCustomPropertyInit(internals);
    }

private:
    const CAudioPluginInternalsBase& internals;
};

} // namespace Mirren::Audio::Plugin
