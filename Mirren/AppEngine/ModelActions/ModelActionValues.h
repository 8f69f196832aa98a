// What the model actions share when they read their attribute lists and write model values:
// every value an action writes goes in inside a capture of its object, so that listeners see one
// gesture per write.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ModelObjectLookup.h"

#include <string>
#include <vector>

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel
{
class ICollectionItem;
} // namespace Mirren::DataModel

namespace Mirren::AppEngine::ModelActions
{

// The read-only faces that the actions look objects up as, beside DataModel's writable ones.
using ConstStringObject =
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using ConstPropertyObject =
    DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                    DataModel::Objects::IConstCustomPropertyInfo>;

// Folder walks go no deeper than this many folders below where they start, so that a tree deep
// enough to exhaust the stack or the memory ends the walk instead.
inline constexpr int kMaxScanDepth = 64;

// The attribute's text; empty when it is absent.
[[nodiscard]] Core::CCharString
ReadAttributeText(const Containers::IConstNamedAttributes& attributes, const char* name);
// The text normalised as a path (System::NormalizePath); null reads as "".
[[nodiscard]] Core::CCharString NormalizedPathText(const char* text);
// folder and name joined by one separator; name alone when folder is empty.
[[nodiscard]] Core::CCharString JoinedPath(const Core::CCharString& folder, const char* name);

// The entries of a list in order; an empty entry between two separators stays an entry ("a;;b"
// gives three). A trailing separator adds an empty last entry only when keepsLastEmpty is set. A
// null or empty list gives none.
[[nodiscard]] std::vector<std::string> SplitActionList(const char* list, char separator = ';',
                                                       bool keepsLastEmpty = false);

// True when text matches one of the patterns (Core::WildcardMatch, ASCII letters without case).
[[nodiscard]] bool MatchesAnyPattern(const char* text, const std::vector<std::string>& patterns);

// Sets the value inside a capture of the object (begin, set, end).
void SetCaptured(DataModel::StringObject& string, const char* value);
void SetCaptured(DataModel::ParamObject& param, double value);

// The item's object named field as a writable string, or null when the item is null or lacks it.
[[nodiscard]] DataModel::StringObject* FindItemString(const DataModel::ICollectionItem* item,
                                                      const char* field);

} // namespace Mirren::AppEngine::ModelActions
