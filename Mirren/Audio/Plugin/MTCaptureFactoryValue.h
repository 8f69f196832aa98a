// How the shared value factories of a plug-in copy, compare, count and print each kind of value:
// texts as byte arrays, curves, surfaces and custom properties as objects that clone themselves.
#pragma once

#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Core/RefCountString.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::Audio::Plugin::Detail
{

// A new array (new char[]) with a copy of text, "" for null.
[[nodiscard]] inline char* CopyText(const char* text)
{
    return Core::StringDuplicate(text != nullptr ? text : "");
}

// A new array (new char[]) with the description's name: the text of the kinds without a text form.
[[nodiscard]] inline char* CopyName(const DataModel::IConstObjectInfo& info)
{
    return DataModel::Objects::GetTextCopy(info);
}

// The operations on a value of type T: Copy is what a copy or an adopted value is (char* or X*),
// CreateItem counts a new copy, AdoptItem counts the given value itself.
template<typename T>
struct TMTCaptureFactoryValue;

// Texts: a counted text keeps its own bytes and never holds null, so a null text is taken as "".
template<>
struct TMTCaptureFactoryValue<const char*>
{
    using Copy = char*;
    using Item = Core::IRefCountItem<const char*>;

    [[nodiscard]] static Item* CreateItem(const char* text)
    {
        return Core::MTRefCountString::Create(text != nullptr ? text : "");
    }
    [[nodiscard]] static Item* AdoptItem(char* text)
    {
        return Core::MTRefCountString::Create(text, true);
    }
    [[nodiscard]] static char* CreateCopy(const char* text) { return CopyText(text); }
    [[nodiscard]] static const char* AsValue(const char* text) noexcept { return text; }
    [[nodiscard]] static const char* Address(const char* text) noexcept { return text; }
    static void Delete(char* text) noexcept { delete[] text; }

    template<typename IConstInfo>
    [[nodiscard]] static bool IsSame(const char* held, const char* candidate)
    {
        using Equals = typename DataModel::TCaptureKind<IConstInfo>::Equals;
        return Equals()(held, candidate != nullptr ? candidate : "");
    }
};

// Curves, surfaces and custom properties: a counted object is owned by its item; copies are
// clones.
template<typename X>
struct TMTCaptureFactoryValue<const X&>
{
    using Copy = X*;
    using Item = Core::IRefCountItem<const X&>;

    [[nodiscard]] static Item* CreateItem(const X& value)
    {
        return Core::MTRefCountItem<const X&>::Create(value.Clone());
    }
    [[nodiscard]] static Item* AdoptItem(X* value)
    {
        return Core::MTRefCountItem<const X&>::Create(value);
    }
    [[nodiscard]] static X* CreateCopy(const X& value) { return value.Clone(); }
    [[nodiscard]] static const X& AsValue(const X* value) noexcept { return *value; }
    [[nodiscard]] static const X* Address(const X& value) noexcept { return &value; }
    static void Delete(X* value) noexcept { delete value; }

    // By the kind's policy: identity for functions, IsEqual for custom properties.
    template<typename IConstInfo>
    [[nodiscard]] static bool IsSame(const X& held, const X& candidate)
    {
        using Equals = typename DataModel::TCaptureKind<IConstInfo>::Equals;
        return Equals()(&held, candidate);
    }
};

} // namespace Mirren::Audio::Plugin::Detail
