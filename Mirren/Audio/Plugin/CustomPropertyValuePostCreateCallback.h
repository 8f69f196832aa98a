// The listener a state reader gives the reader of the input custom properties: every value it
// creates, and every default an object falls back to, gets its context before it is used.
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/Plugin/InputObjectsSerializer.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::Audio::Plugin
{

// Values get the owner's context, the description of the property being read (when the
// properties are given) and the processing set-up (InitCustomPropertyValue). Finish(i) executes
// the table notifier (null: none) with i, so that whatever watches property i learns that it
// was read. Not RT; lives on the reader's stack.
class CCustomPropertyValuePostCreateCallback final
    : public TIInputObjectsReadListener<DataModel::Objects::IDynamicPropertyValue>
{
public:
    using Properties = TInputObjectFactories<DataModel::Objects::IDynamicPropertyValue,
                                             DataModel::Objects::IConstCustomPropertyInfo>;

    // owner, tableNotifier and properties (the ones being read) are borrowed and may be null.
    CCustomPropertyValuePostCreateCallback(ICustomPropertyOwner* owner,
                                           const CCustomPropertyProcessingSetup& setup,
                                           Core::TIArgCommand<int>* tableNotifier,
                                           const Properties* properties = nullptr) noexcept
        : owner(owner), setup(setup), tableNotifier(tableNotifier), properties(properties)
    {
    }

    void Connect(int index) override { current = index; }
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override
    {
        if (value != nullptr)
            InitCustomPropertyValue(*value, owner, CurrentDescription(), &setup);
    }
    void Finish(int index) override
    {
        if (tableNotifier != nullptr)
            tableNotifier->Execute(index);
    }
    // The object being read, -1 before the first.
    [[nodiscard]] int GetCurrentIndex() const noexcept { return current; }

private:
    [[nodiscard]] const DataModel::Objects::IConstCustomPropertyInfo*
    CurrentDescription() const noexcept
    {
        if (properties == nullptr || current < 0 || current >= properties->GetCount())
            return nullptr;
        return &properties->GetAt(current).GetInfo();
    }

    ICustomPropertyOwner* const owner;
    const CCustomPropertyProcessingSetup setup;
    Core::TIArgCommand<int>* const tableNotifier;
    const Properties* const properties;
    int current = -1;
};

} // namespace Mirren::Audio::Plugin
