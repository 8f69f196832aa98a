// Id sets of skin models: exact ids in a hash set, wildcard patterns in a sorted set, and the
// index-free matching of ids of collection items.
#include "Mirren/AppEngine/SkinModelExposure.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/StringHash.h"
#include "Mirren/Core/Wildcard.h"

#include <boost/unordered_set.hpp>

#include <set>
#include <string>
#include <string_view>

namespace Mirren::AppEngine
{
namespace
{

// Only this exact spelling is replaced. An id with a fixed index, such as "coll[2].gain", keeps it
// and so stands for that one item.
constexpr std::string_view kIndexWildcard = "[*]";
constexpr std::string_view kNoIndex = "[]";

// text with every "[*]" turned into "[]", the form ids are compared in.
[[nodiscard]] std::string WithoutIndexWildcards(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t position = 0; position < text.size();)
    {
        // Near the end substr returns fewer than three characters, which simply compare unequal,
        // so no separate length check is needed.
        if (text.substr(position, kIndexWildcard.size()) == kIndexWildcard)
        {
            result += kNoIndex;
            position += kIndexWildcard.size();
            continue;
        }
        result += text[position];
        ++position;
    }
    return result;
}

// id with the characters between each '[' and the next ']' dropped: "a[3].b[12]" gives
// "a[].b[]". From a '[' that no ']' follows on, the rest is copied as it is.
[[nodiscard]] std::string IndexFreeForm(std::string_view id)
{
    std::string result;
    result.reserve(id.size());
    std::size_t position = 0;
    while (position < id.size())
    {
        const std::size_t open = id.find('[', position);
        // Without a '[' there is nothing to search on from, so npos is passed along and the one
        // test below covers both a missing '[' and a missing ']'.
        const std::size_t close = open == std::string_view::npos ? open : id.find(']', open);
        if (close == std::string_view::npos)
            break;
        result.append(id.substr(position, open + 1 - position));
        // Stops on the ']' and not after it, so the bracket is copied with the next piece. In
        // "a[3].b[12]" the pieces are "a[", "].b[" and "]".
        position = close;
    }
    result.append(id.substr(position));
    return result;
}

} // namespace

// Exact ids are found by hash, while patterns have to be tried one after another, hence two
// containers.
struct CSkinModelExposure::CEntries
{
    boost::unordered_set<Core::CCharString, Core::CStringHash, Core::CStringEquals> ids;
    // std::string compares through char_traits<char>, which orders bytes as unsigned values.
    std::set<std::string> patterns;
};

CSkinModelExposure::CSkinModelExposure(bool isAddingPrefixes)
    : entries(std::make_unique<CEntries>()), isAddingPrefixes(isAddingPrefixes)
{
}

// Defaulted here because the unique_ptr can only delete CEntries where that type is complete.
CSkinModelExposure::~CSkinModelExposure() = default;

// Stores id in its "[]" form; null is ignored. When prefixes are added, "coll[*].gain.min" enters
// "coll[]", "coll[].gain", "coll[].gain.min" and finally "coll", so the objects that lead to an
// exposed one are exposed too.
void CSkinModelExposure::Add(const char* id)
{
    if (id == nullptr)
        return;
    const std::string text = WithoutIndexWildcards(id);
    if (!isAddingPrefixes)
    {
        AddOne(text.c_str());
        return;
    }
    for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1))
        AddOne(text.substr(0, dot).c_str());
    AddOne(text.c_str());
    for (std::size_t open = text.find('['); open != std::string::npos;
         open = text.find('[', open + 1))
    {
        if (open > 0)
            AddOne(text.substr(0, open).c_str());
    }
}

// Tries the index-free form first: "coll[2].gain" becomes "coll[].gain" and so meets an entry
// added as "coll[*].gain". If that fails, the id is looked up as given, which finds entries for
// one fixed index.
bool CSkinModelExposure::IsExposed(const char* id) const
{
    if (id == nullptr)
        return false;
    const std::string_view text(id);
    if (text.find('[') != std::string_view::npos)
    {
        const std::string indexFree = IndexFreeForm(text);
        if (indexFree != text && Contains(indexFree.c_str()))
            return true;
    }
    return Contains(id);
}

// Hands over the ids in no particular order, then the patterns sorted. With prefix "a" and
// replacement "b", "a.x" becomes "b.x", while "a" and "ab.x" pass unchanged; an empty replacement
// gives "x". The callback must not change this set, as the loops run directly over its containers.
void CSkinModelExposure::Enumerate(Core::TIArgCommand<const char*>& callback, const char* prefix,
                                   const char* replacement) const
{
    const std::string under =
        prefix == nullptr || *prefix == 0 ? std::string() : std::string(prefix) + ".";
    const std::string newPrefix =
        replacement == nullptr || *replacement == 0 ? std::string() : std::string(replacement) + ".";
    const auto handOver = [&](const char* entry)
    {
        const std::string_view text(entry);
        if (under.empty() || !text.starts_with(under))
        {
            callback.Execute(entry);
            return;
        }
        const std::string renamed = newPrefix + std::string(text.substr(under.size()));
        // renamed lives only until this call returns, so a callback that needs the text later has
        // to copy it.
        callback.Execute(renamed.c_str());
    };
    for (const Core::CCharString& id : entries->ids)
        handOver(id.c_str());
    for (const std::string& pattern : entries->patterns)
        handOver(pattern.c_str());
}

void CSkinModelExposure::Clear()
{
    entries->ids.clear();
    entries->patterns.clear();
}

void CSkinModelExposure::AddOne(const char* text)
{
    if (Core::HasWildcards(text))
    {
        entries->patterns.insert(text);
        return;
    }
    // Looking up by the plain pointer first avoids building a string for an id that is already
    // there.
    if (entries->ids.find(text, Core::CStringHash(), Core::CStringEquals()) == entries->ids.end())
        entries->ids.emplace(text);
}

bool CSkinModelExposure::Contains(const char* text) const
{
    if (entries->ids.find(text, Core::CStringHash(), Core::CStringEquals()) != entries->ids.end())
        return true;
    // Reached only when the hash lookup found nothing; the time taken grows with the number of
    // patterns.
    for (const std::string& pattern : entries->patterns)
    {
        if (Core::WildcardMatch(text, pattern.c_str(), true))
            return true;
    }
    return false;
}

} // namespace Mirren::AppEngine
