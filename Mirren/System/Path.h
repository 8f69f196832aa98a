// Path text operations: normalising, joining, making relative or absolute and taking paths
// apart, on the text alone, without asking the file system.
#pragma once

#include <string>

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::System
{

// Conventions of every operation here:
// - Paths are UTF-8 text. '/' is the separator; a '\' is read as '/' wherever a path is read,
//   so paths written on other systems ("Skins\Dark\main.xml") work unchanged. Operations that
//   write a separator write '/'. A path is absolute when it begins with a separator.
// - "Backslash" in a few names is the framework's historical word for the path separator.
// - Nothing here keeps state: any thread may call these on paths it alone touches.
// - Functions returning char* return a new array (new char[]) that the caller releases with
//   delete[]; never null, an empty result being a single terminating zero.

constexpr char kPathSeparator = '/';

[[nodiscard]] constexpr bool IsPathSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

// Every '\' becomes '/', trailing separators go, "." and ".." components are resolved and
// doubled separators are collapsed: a\.\b\ gives a/b, a/../../b gives ../b, "." gives "".
// A ".." that has nothing left to cancel stays. A path that begins with a separator keeps one
// (the root stays the root: "/", "//" and "/." all give "/").
void NormalizePath(Core::CCharString& path);

// Appends a separator when the path is not empty and does not end with one, then the component.
// A null or empty component appends nothing more, leaving the path ending with a separator.
void AppendPathComponent(Core::CCharString& path, const char* component);

// Appends a separator when the path is not empty and does not end with one; "" stays "".
void EnsureTrailingBackslash(Core::CCharString& path);

// Removes the separators at the end, except a lone root separator: "a//" gives "a", "/" stays.
void StripTrailingBackslashes(Core::CCharString& path);

// Every '\' becomes '/': the form in which relative paths are stored in settings and state.
void ToForwardSlashes(Core::CCharString& path);

// The text handed to the system for a path: a copy with every '\' as '/'; "" for null.
[[nodiscard]] std::string ToSystemPath(const char* path);

// Inserts text right before the last dot of the file name (the text after the last separator):
// "/a/Preset.xml" with " 2" gives "/a/Preset 2.xml". Nothing happens when the name holds no dot
// (a dot in a folder name such as ".config" is never taken for an extension).
void InsertBeforeExtension(Core::CCharString& path, const char* text);

// Replaces the path by its parent folder's: the path is normalised, then its last component is
// cut ("/a/b" gives "/a", "/a" gives "/", "/" stays "/"). A path without separator, or whose last
// component is "..", gains a parent step instead: "x" gives "x/..", "" gives "..", ".." gives
// "../..".
void GoToParentFolder(Core::CCharString& path);

[[nodiscard]] bool IsAbsolutePath(const Core::CCharString& path) noexcept;

// Normalises the path. An absolute result is left so and the answer is false. Otherwise the
// path is prefixed with the normalised base folder and a separator (none when the base is empty
// or ends with one) and the answer is true: "" against "/x" gives "/x/". A null base reads as "".
bool MakeAbsolutePath(Core::CCharString& path, const char* baseFolder);

// Normalises the path; when it lies under the base folder (normalised, with a trailing
// separator), it is replaced by its remainder and the answer is true: "/Data/Skins/a.xml"
// against "/Data" gives "Skins/a.xml". False, the path left normalised, when the base is null
// or empty or the path does not begin with it. The comparison is case-sensitive, as the file
// system is: "/data" is another folder than "/Data".
bool MakePathRelative(Core::CCharString& path, const char* baseFolder);

// From the last dot of the file name to the end, the dot included: "/a/b.tar.gz" gives ".gz";
// empty when the name holds no dot.
[[nodiscard]] char* GetFileExtension(const Core::CCharString& path);

// The last non-empty component: "a/b" and "a/b//" give "b"; the whole path when it holds no
// separator; empty when it holds nothing but separators.
[[nodiscard]] char* GetFileName(const Core::CCharString& path);

// GetFileName cut before its last dot: "a.b.c" gives "a.b"; ".hidden" gives "".
[[nodiscard]] char* GetFileNameWithoutExtension(const Core::CCharString& path);

// The text up to and including the last separator: "/a/b.txt" gives "/a/"; empty when the path
// holds no separator.
[[nodiscard]] char* GetParentFolder(const Core::CCharString& path);

// Replace, in place, the characters that other file systems refuse so that a name or path can be
// copied anywhere. In a file name: \ / " * ? < > : and |. In a whole path, which keeps its
// separators: " * ? < > and |. Nothing happens for a null text.
void ReplaceInvalidFileNameCharacters(char* name, char replacement) noexcept;
void ReplaceInvalidPathCharacters(char* path, char replacement) noexcept;

} // namespace Mirren::System
