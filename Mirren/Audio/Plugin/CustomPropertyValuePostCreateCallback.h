// The listener a state reader gives the reader of the input custom properties: every value it
// creates, and every default an object falls back to, gets its context before it is used.
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/Plugin/InputObjectsSerializer.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::Audio::Plugin
{

// Values get the owner's context and the processing set-up (InitCustomPropertyValue). The input
// custom properties are snapshot factories rather than model objects, so no property handle is
// handed on. Finish(i) executes the table notifier (null: none) with i, so that whatever
// watches property i learns that it was read. Not RT; lives on the reader's stack.
class CCustomPropertyValuePostCreateCallback final
    : public TIInputObjectsReadListener<DataModel::Objects::IDynamicPropertyValue>
{
public:
    // owner and tableNotifier are borrowed and may be null.
    CCustomPropertyValuePostCreateCallback(ICustomPropertyOwner* owner,
                                           const CCustomPropertyProcessingSetup& setup,
                                           Core::TIArgCommand<int>* tableNotifier) noexcept
        : owner(owner), setup(setup), tableNotifier(tableNotifier)
    {
    }

    void Connect(int index) override { current = index; }
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override
    {
        if (value != nullptr)
            InitCustomPropertyValue(*value, owner, nullptr, &setup);
    }
    void Finish(int index) override
    {
        if (tableNotifier != nullptr)
            tableNotifier->Execute(index);
    }
    // The object being read, -1 before the first.
    [[nodiscard]] int GetCurrentIndex() const noexcept { return current; }

private:
    ICustomPropertyOwner* const owner;
    const CCustomPropertyProcessingSetup setup;
    Core::TIArgCommand<int>* const tableNotifier;
    int current = -1;
};

} // namespace Mirren::Audio::Plugin
