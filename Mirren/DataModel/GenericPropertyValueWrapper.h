// Curves and surfaces as custom-property values: copies share one immutable function through a
// thread-safe reference count, so a value handed to another thread or into the undo history never
// copies its function.
#pragma once

#include "Mirren/Core/RefCountItem.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel::Objects
{

// The class id of the wrapper of each function kind. Stored data names the classes by these ids,
// so they never change.
template<typename T>
struct TPropertyValueWrapperIds;

template<>
struct TPropertyValueWrapperIds<Math::IFunction>
{
    static constexpr const char* kClassId = "{60E838D9-DCCA-411A-ACB4-8467D45379C0}";
};

template<>
struct TPropertyValueWrapperIds<Math::IBinaryFunction>
{
    static constexpr const char* kClassId = "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}";
};

// A custom-property value holding a function of kind T (Math::IFunction for curves,
// Math::IBinaryFunction for surfaces), or nothing (the empty value).
//
// The function in a wrapper is never changed: setting or reading a value installs a new function,
// and wrappers that shared the previous one keep it. Copies and clones share the function and
// compare equal; wrappers of equal but separate functions do not. Different wrappers sharing one
// function may be used, copied and destroyed on different threads; one wrapper is used by one
// thread at a time.
//
// Stored as the object entry "object" holding the function's typed-value record.
template<typename T>
class GenericPropertyValueWrapper : public virtual IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = TPropertyValueWrapperIds<T>::kClassId;

    // Empty: what the object factory creates.
    GenericPropertyValueWrapper() noexcept = default;
    // Holds a clone of function.
    explicit GenericPropertyValueWrapper(const T& function);
    // Shares the other's function.
    GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other) = default;
    GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper& other) = default;
    ~GenericPropertyValueWrapper() override = default;

    // Takes function over as the new value (null: empty); wrappers that shared the previous
    // function keep it.
    void SetFunction(T* function);
    // The shared function, or null when empty. It must not be changed: other wrappers share it.
    [[nodiscard]] const T* GetFunction() const noexcept;

    // For the wrapper's class id the wrapper itself; for T's interface id the function (null when
    // empty); null for any other id and for null. Ids match byte for byte. The function is shared
    // and must not be changed through the writable form.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;

    // The class id.
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes the function's typed-value record under "object" ("isNull" only when empty); the
    // stream's result.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads "object" into a new function:
    // - a record with "type" gives a function of that class, re-created through the object
    //   factory and filled from the record; an unregistered class fails and leaves the wrapper
    //   empty (on an incremental stream a failed read keeps what could be read);
    // - a record without "type" on an incremental stream updates a private copy of the current
    //   function, which then becomes the value;
    // - a record with "isNull" true empties the wrapper.
    // An incremental stream without "object" keeps the value and succeeds; a complete one empties
    // the wrapper and fails.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // A new wrapper sharing the function; the caller owns it.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // True only when other is a wrapper of the same kind sharing the very same function, or both
    // are empty.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

private:
    Core::RefCountItemPtr<T&> function;
};

extern template class GenericPropertyValueWrapper<Math::IFunction>;
extern template class GenericPropertyValueWrapper<Math::IBinaryFunction>;

} // namespace Mirren::DataModel::Objects
