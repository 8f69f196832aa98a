// Path text operations: all of them read '\' as '/', so that one rule finds separators
// everywhere, and none of them touches the file system.
#include "Mirren/System/Path.h"

#include "Mirren/Core/CharString.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Mirren::System
{

namespace
{

constexpr std::string_view kCurrentFolderComponent = ".";
constexpr std::string_view kParentFolder = "..";
constexpr char kExtensionDot = '.';

std::string_view View(const Core::CCharString& path) noexcept
{
    // The view borrows the text of path, so it must not be used after path changes.
    return std::string_view(path.c_str(), static_cast<size_t>(path.GetLength()));
}

// Index of the last separator, or npos.
size_t FindLastSeparator(std::string_view path) noexcept
{
    // i stays one above the index it tests, so the unsigned counter ends at 0 instead of wrapping,
    // and an empty path falls through to npos.
    for (size_t i = path.size(); i > 0; --i)
    {
        if (IsPathSeparator(path[i - 1]))
            return i - 1;
    }
    return std::string_view::npos;
}

bool EndsWithSeparator(std::string_view path) noexcept
{
    return !path.empty() && IsPathSeparator(path.back());
}

// The text after the last separator (the whole path when there is none).
std::string_view LastComponent(std::string_view path) noexcept
{
    const size_t separator = FindLastSeparator(path);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Index of the last dot of the file name, or npos.
size_t FindExtensionDot(std::string_view path) noexcept
{
    // A dot before the name belongs to a folder: in "/.config/app" the name starts at 9 and the
    // last dot is at 1, so there is no extension.
    const size_t nameStart = path.size() - LastComponent(path).size();
    const size_t dot = path.rfind(kExtensionDot);
    return dot == std::string_view::npos || dot < nameStart ? std::string_view::npos : dot;
}

char* NewText(std::string_view text)
{
    Core::CCharString result;
    result.AssignBytes(text.data(), static_cast<int>(text.size()));
    return result.Duplicate();
}

bool HasDoubledSeparator(std::string_view path) noexcept
{
    for (size_t i = 1; i < path.size(); ++i)
    {
        if (IsPathSeparator(path[i - 1]) && IsPathSeparator(path[i]))
            return true;
    }
    return false;
}

// Whether a component between separators is "." or "..".
bool HasDotComponent(std::string_view path) noexcept
{
    size_t start = 0;
    // The loop runs one step past the end so that the last component, which no separator follows,
    // is tested too. Only '/' splits here, so '\' must have been converted before.
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i < path.size() && path[i] != kPathSeparator)
            continue;
        const std::string_view component = path.substr(start, i - start);
        if (component == kCurrentFolderComponent || component == kParentFolder)
            return true;
        start = i + 1;
    }
    return false;
}

std::vector<std::string> SplitAtSeparators(std::string_view path)
{
    // Empty components are kept: "/a//b" gives "", "a", "", "b". JoinComponents drops them later.
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i < path.size() && path[i] != kPathSeparator)
            continue;
        components.emplace_back(path.substr(start, i - start));
        start = i + 1;
    }
    return components;
}

bool IsSkippedComponent(std::string_view component) noexcept
{
    return component.empty() || component == kCurrentFolderComponent;
}

// Each ".." cancels the nearest named component before it, passing over "." and empty ones; a
// ".." met first blocks the search, so "../.." stays as it is.
void CancelParentSteps(std::vector<std::string>& components)
{
    // Cancelled components become "." instead of being erased, which keeps the indices valid. In
    // a/b/../../c the first ".." cancels b; the second passes over the two "." left behind and
    // cancels a, so c remains.
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (components[i] != kParentFolder)
            continue;
        for (size_t j = i; j > 0; --j)
        {
            std::string& before = components[j - 1];
            if (before == kParentFolder)
                break;
            if (IsSkippedComponent(before))
                continue;
            before = kCurrentFolderComponent;
            components[i] = kCurrentFolderComponent;
            break;
        }
    }
}

std::string JoinComponents(const std::vector<std::string>& components, bool isRooted)
{
    // The root separator is written up front and isFirst holds back the next one, so "/a" does not
    // become "//a". When every component is skipped, "/a/.." gives "/" and "a/.." gives "".
    std::string result = isRooted ? std::string(1, kPathSeparator) : std::string();
    bool isFirst = true;
    for (const std::string& component : components)
    {
        if (IsSkippedComponent(component))
            continue;
        if (!isFirst)
            result += kPathSeparator;
        result += component;
        isFirst = false;
    }
    return result;
}

void ReplaceCharacters(char* text, std::string_view invalid, char replacement) noexcept
{
    if (text == nullptr)
        return;
    // Working byte by byte is sound for UTF-8: the characters in the callers' lists are ASCII,
    // which never occur inside a multi-byte sequence.
    for (char* c = text; *c != 0; ++c)
    {
        if (invalid.find(*c) != std::string_view::npos)
            *c = replacement;
    }
}

} // namespace

void NormalizePath(Core::CCharString& path)
{
    std::string text = ToSystemPath(path.c_str());
    // Taken before the stripping below, which leaves "//" empty and would lose the fact that it
    // was rooted.
    const bool isRooted = !text.empty() && text.front() == kPathSeparator;
    while (!text.empty() && text.back() == kPathSeparator)
        text.pop_back();
    // Stripping must not turn the root into the current folder.
    if (isRooted && text.empty())
        text = kPathSeparator;
    // Without "." or ".." and without empty components the path is already as short as it gets.
    const bool isNormal = !HasDotComponent(text) && !HasDoubledSeparator(text);
    if (!isNormal)
    {
        std::vector<std::string> components = SplitAtSeparators(text);
        CancelParentSteps(components);
        text = JoinComponents(components, isRooted);
    }
    path.AssignBytes(text.data(), static_cast<int>(text.size()));
}

void AppendPathComponent(Core::CCharString& path, const char* component)
{
    // An empty path gains no separator, so the component alone becomes the path and a relative one
    // stays relative.
    EnsureTrailingBackslash(path);
    path.Append(component);
}

void EnsureTrailingBackslash(Core::CCharString& path)
{
    if (path.IsEmpty() || EndsWithSeparator(View(path)))
        return;
    const char separator[] = {kPathSeparator, 0};
    path.Append(separator);
}

void StripTrailingBackslashes(Core::CCharString& path)
{
    const std::string_view text = View(path);
    size_t length = text.size();
    // Stopping at length 1 keeps the first character whatever it is: "a//" ends as "a", "///" as a
    // single separator.
    while (length > 1 && IsPathSeparator(text[length - 1]))
        --length;
    // A path of separators only keeps one: the root.
    if (length == 1 && IsPathSeparator(text[0]))
    {
        // Assigned rather than truncated, because the separator left over may be a '\'.
        path = "/";
        return;
    }
    path.Truncate(static_cast<int>(length));
}

void ToForwardSlashes(Core::CCharString& path)
{
    path.ReplaceAll("\\", "/");
}

std::string ToSystemPath(const char* path)
{
    std::string text = path == nullptr ? std::string() : std::string(path);
    for (char& c : text)
    {
        if (c == '\\')
            c = kPathSeparator;
    }
    return text;
}

void InsertBeforeExtension(Core::CCharString& path, const char* text)
{
    const size_t dot = FindExtensionDot(View(path));
    if (dot == std::string_view::npos)
        return;
    // A name that begins with its only dot gets the text in front: ".hidden" with " 2" gives "
    // 2.hidden".
    path.Insert(text, static_cast<int>(dot));
}

void GoToParentFolder(Core::CCharString& path)
{
    NormalizePath(path);
    // The view is taken after NormalizePath, which rewrites the text. Neither branch below reads
    // it again once it has changed path.
    const std::string_view text = View(path);
    const size_t separator = FindLastSeparator(text);
    // Cutting a last ".." would lead down instead of up: "../.." would become "..", so another
    // step is added.
    if (separator == std::string_view::npos || LastComponent(text) == kParentFolder)
    {
        EnsureTrailingBackslash(path);
        path.Append(kParentFolder.data());
        return;
    }
    // The root separator stays: the parent of "/a" is "/".
    path.Truncate(separator == 0 ? 1 : static_cast<int>(separator));
}

bool IsAbsolutePath(const Core::CCharString& path) noexcept
{
    // An empty path yields its terminating zero here, which is no separator, so it counts as
    // relative.
    return IsPathSeparator(*path.c_str());
}

bool MakeAbsolutePath(Core::CCharString& path, const char* baseFolder)
{
    NormalizePath(path);
    if (IsAbsolutePath(path))
        return false;
    Core::CCharString absolute(baseFolder);
    NormalizePath(absolute);
    // A base such as "." also normalises to "". The path then stays relative, though the answer is
    // still true.
    if (absolute.IsEmpty())
        return true;
    EnsureTrailingBackslash(absolute);
    absolute.Append(path);
    path = std::move(absolute);
    return true;
}

bool MakePathRelative(Core::CCharString& path, const char* baseFolder)
{
    NormalizePath(path);
    if (baseFolder == nullptr || *baseFolder == 0)
        return false;
    Core::CCharString base(baseFolder);
    NormalizePath(base);
    // The separator makes the match end at a folder boundary: "/Data2/a" does not lie under
    // "/Data". The base folder itself does not match either, since its normalised path lacks that
    // separator.
    EnsureTrailingBackslash(base);
    if (!View(path).starts_with(View(base)))
        return false;
    // The remainder is cut from a copy because path is overwritten. The base length includes its
    // separator: "/Data/" is 6, so "/Data/Skins/a.xml" leaves "Skins/a.xml".
    const Core::CCharString full(path);
    path.AssignSubString(full, base.GetLength(), -1);
    return true;
}

char* GetFileExtension(const Core::CCharString& path)
{
    const std::string_view text = View(path);
    const size_t dot = FindExtensionDot(text);
    return NewText(dot == std::string_view::npos ? std::string_view() : text.substr(dot));
}

char* GetFileName(const Core::CCharString& path)
{
    std::string_view text = View(path);
    // Only the view shrinks; path keeps its separators. For "//" the view runs empty, which ends
    // the loop.
    while (EndsWithSeparator(text))
        text.remove_suffix(1);
    return NewText(LastComponent(text));
}

char* GetFileNameWithoutExtension(const Core::CCharString& path)
{
    std::string_view text = View(path);
    while (EndsWithSeparator(text))
        text.remove_suffix(1);
    const std::string_view name = LastComponent(text);
    // The search covers the name alone, after trailing separators are gone: "/a/b.txt/" gives "b",
    // while GetFileExtension finds an empty name there and returns "".
    const size_t dot = name.rfind(kExtensionDot);
    return NewText(dot == std::string_view::npos ? name : name.substr(0, dot));
}

char* GetParentFolder(const Core::CCharString& path)
{
    const std::string_view text = View(path);
    const size_t separator = FindLastSeparator(text);
    // A trailing separator counts as the last one, so "/a/b/" comes back whole, whereas
    // GoToParentFolder turns it into "/a".
    return NewText(separator == std::string_view::npos ? std::string_view()
                                                       : text.substr(0, separator + 1));
}

void ReplaceInvalidFileNameCharacters(char* name, char replacement) noexcept
{
    // Both separators are in the list because a name must stay one component: "a/b:c" with '_'
    // gives "a_b_c".
    ReplaceCharacters(name, "\\/\"*?<>:|", replacement);
}

void ReplaceInvalidPathCharacters(char* path, char replacement) noexcept
{
    ReplaceCharacters(path, "\"*?<>|", replacement);
}

} // namespace Mirren::System
