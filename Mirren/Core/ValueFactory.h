// A text, curve or surface value that also hands out copies of its current content, for readers
// that keep a value beyond the next change.
#pragma once

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueInterfaces.h"

#include <type_traits>

namespace Mirren::Core
{

// A TValue over a text or an object held by constant reference that also answers CreateValue.
template<typename T, typename Provider, typename Equals>
class TValueFactory : public TValue<T, Provider, Equals>,
                      public virtual TIValueFactory<T>,
                      public virtual TIConstValueFactory<T>
{
public:
    TValueFactory() = default;

    // Both interfaces declare the one setter; this answers for both.
    void SetValue(T value) override { TValue<T, Provider, Equals>::SetValue(value); }

    // A text: a new array holding a copy, null for a null text. An object: its Clone, null while
    // nothing is held.
    [[nodiscard]] typename TValueCopy<T>::Type CreateValue() const override
    {
        if constexpr (std::is_same_v<T, const char*>)
        {
            return StringDuplicate(this->GetValue());
        }
        else
        {
            const auto* held = this->GetHeldObject();
            return held == nullptr ? nullptr : held->Clone();
        }
    }

    ~TValueFactory() override = default;
};

} // namespace Mirren::Core
