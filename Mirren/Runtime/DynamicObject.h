// Objects queried by type at run time: a dynamic object hands out itself, or one of its parts, as
// the type named by an id, so that callers reach model objects, widgets and plug-in objects
// without knowing their classes.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/TypeIds.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Mirren::Core
{
class IVoid;
}

namespace Mirren::Runtime
{

// Ids are the brace GUID texts of TTypeIds, compared byte for byte: an interface id, or the class
// id of the object's own class (which is how code asks whether an object is of one class).
class IDynamicObject
{
public:
    static constexpr const char* kInterfaceId = "{D8677D56-C42F-4831-BB39-F0F1036244A9}";
    // The printable name of the interface's run-time type record.
    static constexpr const char* kTypeName = "Runtime::IDynamicObject";

    // The object, or a part of it, as the type named by id, converted to void*: cast the answer
    // back to exactly that type, never to another. Null when the object does not provide that
    // type or id is null. Both forms answer the same.
    [[nodiscard]] virtual const void* GetInterface(const char* id) const = 0;
    [[nodiscard]] virtual void* GetInterface(const char* id) = 0;
    virtual ~IDynamicObject() {}
};

// The object as T, asked for with T's interface id; null for a null object or one without T.
template<class T>
[[nodiscard]] T* QueryInterface(IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    return static_cast<T*>(object->GetInterface(TTypeIds<T>::GetInterfaceId()));
}

template<class T>
[[nodiscard]] const T* QueryInterface(const IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    return static_cast<const T*>(object->GetInterface(TTypeIds<T>::GetInterfaceId()));
}

// For an implementation of GetInterface: self as the first of Interfaces whose interface id
// equals id, converted to void* from that interface's pointer; null when none does or id is null.
//     void* GetInterface(const char* id) override
//     {
//         return AnswerInterface<IDynamicObject, IWidget>(*this, id);
//     }
template<class... Interfaces, class Self>
[[nodiscard]] void* AnswerInterface(Self& self, const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;
    void* answer = nullptr;
    // The fold stops at the first match, so an id that two interfaces share names the first.
    static_cast<void>(((Core::StringEquals(id, TTypeIds<Interfaces>::GetInterfaceId()) &&
                        (answer = static_cast<void*>(static_cast<Interfaces*>(&self)), true)) ||
                       ...));
    return answer;
}

// A dynamic object assembled from parts: each part answers for one id, through a holder (usually
// a Core::TOwnership of the part) that owns its part or borrows it according to its own flag.
// The object owns its holders. Not locked: one thread at a time.
class CDynamicObject : public virtual IDynamicObject
{
public:
    // The fewest buckets that the id map starts with.
    static constexpr std::size_t kMinBucketCount = 4;

    CDynamicObject();
    // The id map starts with initialBucketCount buckets, rounded up to a power of two and to at
    // least kMinBucketCount.
    explicit CDynamicObject(std::size_t initialBucketCount);
    CDynamicObject(const CDynamicObject&) = delete;
    CDynamicObject& operator=(const CDynamicObject&) = delete;
    // Destroys every holder, and with them the parts they own.
    ~CDynamicObject() override;

    // The held pointer of the part added under id; null for a null id or an id never added.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;

    // Takes holder in every case. True when the part now answers for id (the object keeps a
    // copy of id). False when holder is null, id is null or empty, or id is already answered
    // for: the holder is then destroyed at once, which deletes its part when the holder owns it.
    bool AddSubObject(Core::IVoid* holder, const char* id);

    // Registers object under the interface id of I (its TTypeIds, which must be visible here),
    // in a new holder that deletes object with itself only when takeOwnership is set. A null
    // object is registered like any other. False when the id is already answered for: the new
    // holder is then destroyed at once, and object with it when it was handed over.
    template<typename I>
    bool AddInterface(I* object, bool takeOwnership)
    {
        return AddSubObject(new Core::TOwnership<I>(object, takeOwnership),
                            TTypeIds<std::remove_cv_t<I>>::GetInterfaceId());
    }

private:
    class CParts;

    std::unique_ptr<CParts> parts;
};

} // namespace Mirren::Runtime
