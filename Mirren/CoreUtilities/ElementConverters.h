// How a vector adapter turns an array element into the object that it shows: the element
// itself, or the object that an element pointer designates.
#pragma once

#include <memory>
#include <cassert>
#include <type_traits>

namespace Mirren::CoreUtilities
{

// Converters answer pointers so that an empty pointer slot can say that it holds no object;
// a vector that hands out references dereferences them through RequireObject.

// The element itself, seen as I.
template<class Element, class I>
class TIdentityConverter
{
public:
    [[nodiscard]] static I* Convert(Element& element) noexcept { return std::addressof(element); }
    [[nodiscard]] static const I* Convert(const Element& element) noexcept
    {
        return std::addressof(element);
    }
};

// The object that the element (a pointer) designates, seen as I; null for a null element.
template<class Element, class I>
class TPointerToRefConverter
{
    static_assert(std::is_pointer_v<Element>, "TPointerToRefConverter converts pointer elements");

public:
    [[nodiscard]] static I* Convert(Element element) noexcept { return element; }
};

// A vector interface hands out references, and there is no reference to no object: callers
// read only slots that hold one.
template<class Object>
[[nodiscard]] Object& RequireObject(Object* object) noexcept
{
    assert(object != nullptr);
    return *object;
}

} // namespace Mirren::CoreUtilities
