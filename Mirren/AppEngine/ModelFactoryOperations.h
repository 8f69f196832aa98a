// Readings of MODEL element attributes that several element creators share: the import flags of
// collections, the combining function of multiple links, quoted literals, and whole script files.
#pragma once

#include "Mirren/DataModel/MergeFunctions.h"

#include <cstdint>
#include <vector>

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class CCharString;
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::Math
{
class IFunction;
template<class T>
class TNFunctionsAggregate;
} // namespace Mirren::Math

namespace Mirren::AppEngine
{

// The items of a ';'-separated list in order, empty ones included (";a;" gives "", "a", "");
// nothing for a null or empty text.
[[nodiscard]] std::vector<Core::CCharString> SplitIdList(const char* text);

// What a collection's items inherit of the reading context (the kSkinContext... flags): files
// always, variables unless "import_variables" is false, templates and definitions when
// "import_templates" and "import_defines" are true. Without these attributes: 3.
[[nodiscard]] uint32_t ReadImportFlags(const Containers::IConstNamedAttributes& attributes);

// A new empty curve combination (the caller owns it) for "mux_function" "+", "-", "/" or "*";
// null for any other value or none.
[[nodiscard]] Math::TNFunctionsAggregate<Math::IFunction>*
CreateMuxFunction(const Containers::IConstNamedAttributes& attributes);

// The merge of a multiple parameter link named by "mux_function"; the mean for none or an
// unknown word.
[[nodiscard]] DataModel::Objects::MergeFunction
SelectParamMuxFunction(const Containers::IConstNamedAttributes& attributes);

// Whether text is a literal: at least two characters, the first and last a single quote.
[[nodiscard]] bool IsQuotedLiteral(const char* text);

// Reads a whole file as text. On success text receives a new char[] (the caller deletes it)
// ending with a NUL byte, or null for an empty file. A file that cannot be opened, or is no
// regular file, logs "Failed to open file '<path>'"; a read short of the file's size logs
// "Failed to load file '<path>'" (the buffer handed over stays the caller's). Both are errors
// and return false.
bool LoadTextFile(const char* path, char*& text, Core::IMessageLog* log);

} // namespace Mirren::AppEngine
