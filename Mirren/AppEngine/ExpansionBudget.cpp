// Expansion of attribute values within the per-parse limits.
#include "Mirren/AppEngine/ExpansionBudget.h"

#include "Mirren/Containers/NamedAttributes.h"

#include <cstring>
#include <utility>

namespace Mirren::AppEngine
{

namespace
{

constexpr char kDelimiter = '$';

} // namespace

bool CExpansionBudget::Expand(const Containers::IConstNamedAttributes& lookup,
                              Core::CCharString& text)
{
    // Text without a delimiter is left alone and does not count towards the total.
    if (text.FindChar(kDelimiter) < 0)
        return true;
    bool isReplaced = false;
    // The expansion goes into scratch, not into text, so a refusal below can return with text
    // unchanged.
    const int64_t expandedBytes = lookup.ExpandDelimitedVariablesInto(
        text.c_str(), kDelimiter, kMaxValueBytes, scratch, isReplaced);
    if (expandedBytes > kMaxValueBytes)
    {
        refusal.Format("an attribute value would expand to %lld bytes, more than the %lld "
                       "allowed",
                       static_cast<long long>(expandedBytes),
                       static_cast<long long>(kMaxValueBytes));
        return false;
    }
    // The total is tested only for a value that grows. With 67,108,000 bytes used, a value growing
    // to 2,000 bytes would pass the limit of 67,108,864 and is refused, while one that shrinks
    // still goes through.
    if (expandedBytes > text.GetLength() && totalBytes + expandedBytes > kMaxTotalBytes)
    {
        // Only the total sets this flag. A single value that is too long is refused without ending
        // the rest of the parse.
        isExhausted = true;
        refusal.Format("attribute values expanded in this skin pass the %lld bytes allowed",
                       static_cast<long long>(kMaxTotalBytes));
        return false;
    }
    if (isReplaced)
    {
        // The text's old room becomes the next expansion's.
        std::swap(text, scratch);
        // After the swap text holds the result, so its whole length is counted, not just its
        // growth: 10 bytes expanded to 50 add 50.
        totalBytes += text.GetLength();
    }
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
                                     // The visit goes on after a refusal, so isWithin turns the
                                     // remaining calls into no-ops. The null test must come before
                                     // strchr.
                                     if (!isWithin || text == nullptr ||
                                         std::strchr(text, kDelimiter) == nullptr)
                                         return;
                                     // Expand changes its argument, so it works on a copy and the
                                     // attribute's own text stays available for the comparison
                                     // below.
                                     value.Assign(text);
                                     if (!Expand(lookup, value))
                                     {
                                         isWithin = false;
                                         return;
                                     }
                                     // Only a value that really changed is written back.
                                     if (!value.Equals(text))
                                         attributes.SetValue(name, value.c_str());
                                 });
    return isWithin;
}

bool CExpansionBudget::TakeRefusal(Core::CCharString& reason)
{
    // An empty refusal stands for none, so no separate flag is kept. Clearing it after the copy
    // makes each reason reported once.
    if (refusal.IsEmpty())
        return false;
    reason.Assign(refusal);
    refusal.Clear();
    return true;
}

// The pending refusal goes too, so that a reason from the previous parse is not reported in the
// next. The scratch buffer carries no accounting and is left as it is.
void CExpansionBudget::Reset() noexcept
{
    totalBytes = 0;
    isExhausted = false;
    refusal.Clear();
}

} // namespace Mirren::AppEngine
