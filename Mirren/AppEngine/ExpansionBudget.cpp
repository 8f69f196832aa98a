// Expansion of attribute values within the per-parse limits.
#include "Mirren/AppEngine/ExpansionBudget.h"

#include "Mirren/Containers/NamedAttributes.h"

#include <cstring>
#include <string>

namespace Mirren::AppEngine
{

namespace
{

constexpr char kDelimiter = '$';

} // namespace

int64_t MeasureExpansion(const Containers::IConstNamedAttributes& lookup, const char* text,
                         char delimiter)
{
    if (text == nullptr)
        return 0;
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    int64_t result = length;
    const char* open = std::strchr(text, delimiter);
    std::string name;
    while (open != nullptr)
    {
        const char* close = std::strchr(open + 1, delimiter);
        if (close == nullptr)
            break;
        name.assign(open + 1, close);
        const char* value = name.empty() ? nullptr : lookup.GetValue(name.c_str());
        if (value != nullptr)
            result += static_cast<int64_t>(std::strlen(value)) - (close - open + 1);
        // The closing delimiter opens the next candidate, replaced or not.
        open = close;
    }
    return result;
}

bool CExpansionBudget::Expand(const Containers::IConstNamedAttributes& lookup,
                              Core::CCharString& text)
{
    if (text.FindChar(kDelimiter) < 0)
        return true;
    const int64_t expandedBytes = MeasureExpansion(lookup, text.c_str(), kDelimiter);
    if (expandedBytes > kMaxValueBytes)
    {
        refusal.Format("an attribute value would expand to %lld bytes, more than the %lld "
                       "allowed",
                       static_cast<long long>(expandedBytes),
                       static_cast<long long>(kMaxValueBytes));
        return false;
    }
    if (expandedBytes > text.GetLength() && totalBytes + expandedBytes > kMaxTotalBytes)
    {
        isExhausted = true;
        refusal.Format("attribute values expanded in this skin pass the %lld bytes allowed",
                       static_cast<long long>(kMaxTotalBytes));
        return false;
    }
    if (lookup.ExpandDelimitedVariables(text, kDelimiter))
        totalBytes += text.GetLength();
    return true;
}

bool CExpansionBudget::ExpandAll(const Containers::IConstNamedAttributes& lookup,
                                 Containers::INamedAttributes& attributes)
{
    bool isWithin = true;
    Core::CCharString value;
    Containers::ForEachAttribute(attributes,
                                 [&](const char* name, const char* text)
                                 {
                                     if (!isWithin || text == nullptr ||
                                         std::strchr(text, kDelimiter) == nullptr)
                                         return;
                                     value.Assign(text);
                                     if (!Expand(lookup, value))
                                     {
                                         isWithin = false;
                                         return;
                                     }
                                     if (!value.Equals(text))
                                         attributes.SetValue(name, value.c_str());
                                 });
    return isWithin;
}

bool CExpansionBudget::TakeRefusal(Core::CCharString& reason)
{
    if (refusal.IsEmpty())
        return false;
    reason.Assign(refusal);
    refusal.Clear();
    return true;
}

void CExpansionBudget::Reset() noexcept
{
    totalBytes = 0;
    isExhausted = false;
    refusal.Clear();
}

} // namespace Mirren::AppEngine
