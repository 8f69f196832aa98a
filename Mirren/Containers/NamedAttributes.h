// Sets of text values under text names: the attributes of skin elements, the settings a plug-in
// keeps with its state, the attributes of a data stream and small saved property sets.
#pragma once

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/Color.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::Containers
{

class INamedAttributes;

// Read access to a set. Names are case-sensitive byte texts, never empty; a null name is never
// present. A present attribute has a text value or none (null).
//
// The typed getters read texts that come from outside (skin files, saved settings): they never
// fail, read numbers in the "C" locale whatever locale the process uses, and fall back to the
// caller's default when the text is not what they expect. An absent attribute always gives the
// default.
class IConstNamedAttributes
{
public:
    // The value, or null when the name is absent or null. The text belongs to the set and stays
    // valid until that attribute is set again, removed or cleared.
    [[nodiscard]] virtual const char* GetValue(const char* name) const = 0;
    // New walks over the names and over the values, deleted by the caller; they must not
    // outlive the set, and adding or removing attributes invalidates them. The two walks of one
    // set visit the attributes in the same order, so the i-th name and the i-th value belong
    // together; the order itself carries no meaning.
    [[nodiscard]] virtual IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
    [[nodiscard]] virtual IConstValueIterator<const char*>* CreateValuesIterator() const = 0;
    // Calls visit(context, name, value) for every attribute, in the walks' order; by default
    // through the two walks. visit may set values of present names but must not add or remove
    // attributes. ForEachAttribute is the way to call it.
    using CVisit = void (*)(void* context, const char* name, const char* value);
    virtual void VisitAttributes(CVisit visit, void* context) const;

    // True when the value and text are equal byte for byte, or both null.
    [[nodiscard]] bool IsValue(const char* name, const char* text) const;
    // "true" or "1" exactly; "TRUE" and "yes" are not true.
    [[nodiscard]] bool IsTrue(const char* name) const;
    // "false" or "0" exactly.
    [[nodiscard]] bool IsFalse(const char* name) const;

    // The decimal integer the value begins with (blanks before it skipped, the rest ignored:
    // "12px" gives 12); failing that "true" gives 1 and "false" 0, anything else the default.
    // A number beyond the int32 range is held at its limit.
    [[nodiscard]] int32_t GetIntValue(const char* name, int32_t defaultValue) const;
    // The same, but the number must be the whole non-empty value ("1.5" gives the default).
    [[nodiscard]] int32_t GetStrictIntValue(const char* name, int32_t defaultValue) const;
    // The real number the value begins with ("1e3", "inf" and "nan" included, as C reads
    // them); failing that "true" gives 1.0 and "false" 0.0, anything else the default.
    [[nodiscard]] double GetDoubleValue(const char* name, double defaultValue) const;
    // The same, but the number must be the whole value; a present empty value reads as 0.0.
    [[nodiscard]] double GetStrictDoubleValue(const char* name, double defaultValue) const;
    // GetDoubleValue narrowed to float (beyond the float range: infinity).
    [[nodiscard]] float GetFloatValue(const char* name, float defaultValue) const;
    // A value holding '#' is read as the hexadecimal number that follows the first '#' (as
    // strtoul reads one in base 16): red is bits 16 to 23, green 8 to 15, blue 0 to 7
    // ("#FF8000" is red 255, green 128, blue 0), so fewer digits are high zeros ("#FF" is blue)
    // and higher bits are ignored. Alpha is the default's. Without '#' or without a digit
    // after it: the default.
    [[nodiscard]] Core::CColor GetColorValue(const char* name,
                                             const Core::CColor& defaultColor) const;

    // Sets on target every attribute whose name begins with prefix, under the name with the
    // prefix removed; with a null or empty prefix, every attribute unchanged. A name equal to
    // the prefix becomes empty and is therefore refused. Target may be this set.
    void CopyWithPrefix(INamedAttributes& target, const char* prefix) const;

    // Replaces in text every name written between two delimiters ("$gain$" with '$') that has
    // a value in this set by that value, delimiters included. A delimiter that closes one name
    // also opens the next candidate, so "$a$b$" gives the values of a and b side by side.
    // Names without a value, empty names and an unpaired last delimiter stay as written; the
    // values put in are not expanded again. Returns whether something was replaced; text is
    // unchanged otherwise. A zero delimiter replaces nothing.
    bool ExpandDelimitedVariables(Core::CCharString& text, char delimiter) const;
    // The same replacement of a text (null reads as "") into expanded, built only as long as it
    // stays within maxBytes (beyond them expanded holds a beginning of it): the answer is the
    // length of the whole result, replaced or not, and isReplaced whether a name had a value.
    int64_t ExpandDelimitedVariablesInto(const char* text, char delimiter, int64_t maxBytes,
                                         Core::CCharString& expanded, bool& isReplaced) const;
    // Expands every value of target with this set's values and sets the values that changed;
    // true when at least one did. Target may be this set: its attributes are then expanded in
    // its walk order, a later one seeing the earlier ones already expanded.
    bool ExpandAttributeVariables(INamedAttributes& target, char delimiter) const;

    virtual ~IConstNamedAttributes() {}
};

// Write access. Every change invalidates the texts the set handed out for the names concerned.
class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    // Stores a copy of value (null stores the attribute without value) under name, replacing
    // the value of a present name. A null name does nothing and an empty one is refused.
    // Value may be a text of this set, even the one it replaces.
    virtual void SetValue(const char* name, const char* value) = 0;
    // A null or absent name does nothing.
    virtual void RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
    virtual ~INamedAttributes() {}
};

// Calls visit(name, value) for every attribute of a set, through its VisitAttributes. Visit may
// set values of present names but must not add or remove attributes.
template<class Visitor>
void ForEachAttribute(const IConstNamedAttributes& attributes, Visitor&& visit)
{
    using CVisitor = std::remove_reference_t<Visitor>;
    attributes.VisitAttributes([](void* context, const char* name, const char* value)
                               { (*static_cast<CVisitor*>(context))(name, value); },
                               const_cast<void*>(static_cast<const void*>(&visit)));
}

// The set itself, owning a copy of every name and value; its walks go in the order the names
// were first set. A name handed out stays valid until its attribute is removed or the set
// cleared. Not locked: a set belongs to the thread that uses it.
class CNamedAttributes : public virtual INamedAttributes
{
public:
    CNamedAttributes();
    // A copy of every attribute of source.
    explicit CNamedAttributes(const IConstNamedAttributes& source);
    CNamedAttributes(const CNamedAttributes& other);
    // CopyFrom.
    CNamedAttributes& operator=(const CNamedAttributes& other);
    ~CNamedAttributes() override;

    [[nodiscard]] const char* GetValue(const char* name) const override;
    [[nodiscard]] IConstValueIterator<const char*>* CreateNamesIterator() const override;
    [[nodiscard]] IConstValueIterator<const char*>* CreateValuesIterator() const override;
    // Straight over the attributes, with no walk made.
    void VisitAttributes(CVisit visit, void* context) const override;

    void SetValue(const char* name, const char* value) override;
    void RemoveValue(const char* name) override;
    void Clear() override;

    [[nodiscard]] virtual int32_t GetCount() const;
    // Clear, then a copy of every attribute of source. Copying a set onto itself changes
    // nothing.
    void CopyFrom(const IConstNamedAttributes& source);

private:
    // The attributes in their order and their index, defined in the source file.
    struct CValueMap;

    void CopyAttributes(const IConstNamedAttributes& source);

    // Never null.
    std::unique_ptr<CValueMap> values;
};

} // namespace Mirren::Containers
