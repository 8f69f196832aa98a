// The attribute readings shared by the MODEL element creators.
#include "Mirren/AppEngine/ModelFactoryOperations.h"

#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Math/FunctionsOperation.h"
#include "Mirren/System/Win32Utf8.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Mirren::AppEngine
{
namespace
{

// Turns skin attributes and files into values the element creators can use: id lists, import
// flags, merge functions, quoted-literal checks and whole text files. The attribute readers keep
// no state and report nothing, so an unknown word shows only in the result. File loading is the
// one path that logs: it opens the file, takes its size from GetRegularFileSize, reads that many
// bytes and compares the count. The text passed to LogFileError ends with an opening quote, which
// the function closes after the path.
void LogFileError(Core::IMessageLog* log, const char* text, const char* path)
{
    if (log == nullptr)
        return;
    Core::CCharString message(text);
    message.Append(path != nullptr ? path : "");
    message.Append("'");
    log->Log(Core::kMessageTypeError, message.c_str(), Core::kMessageLevelEssential);
}

// The size of an open regular file; -1 for anything else (a folder reads as a huge size).
[[nodiscard]] long GetRegularFileSize(std::FILE* file)
{
    struct stat status = {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    // Rewinds after measuring, since the caller reads from the current position and would
    // otherwise start at the end of the file.
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

} // namespace

std::vector<Core::CCharString> SplitIdList(const char* text)
{
    std::vector<Core::CCharString> items;
    if (text == nullptr || text[0] == 0)
        return items;
    // Empty items are kept so that positions stay aligned between parallel lists: "a;;b" gives
    // "a", "" and "b", and "a;" gives "a" and "". Only null or empty text gives no items at all.
    for (const char* start = text;;)
    {
        const char* const end = std::strchr(start, ';');
        if (end == nullptr)
        {
            items.emplace_back(start);
            return items;
        }
        items.emplace_back();
        items.back().AssignBytes(start, static_cast<int>(end - start));
        start = end + 1;
    }
}

uint32_t ReadImportFlags(const Containers::IConstNamedAttributes& attributes)
{
    uint32_t flags = kSkinContextFiles;
    // Variables are imported unless the attribute reads as false, whereas templates and defines
    // below must be asked for. With none of the three set, the result is files plus variables.
    if (!attributes.IsFalse("import_variables"))
        flags |= kSkinContextVariables;
    if (attributes.IsTrue("import_templates"))
        flags |= kSkinContextTemplates;
    if (attributes.IsTrue("import_defines"))
        flags |= kSkinContextDefinitions;
    return flags;
}

Math::TNFunctionsAggregate<Math::IFunction>*
CreateMuxFunction(const Containers::IConstNamedAttributes& attributes)
{
    using namespace Math::FunctionsLibrary;
    const char* const word = attributes.GetValue("mux_function");
    // Null stands for both an absent attribute and an unrecognised word, so callers cannot tell
    // the two apart. Otherwise the result is a newly allocated object.
    if (word == nullptr)
        return nullptr;
    if (std::strcmp(word, "+") == 0)
        return new Math::TFunctionsOperation<&Sum>(0, true);
    if (std::strcmp(word, "-") == 0)
        return new Math::TFunctionsOperation<&Difference>(0, true);
    if (std::strcmp(word, "/") == 0)
        return new Math::TFunctionsOperation<&Division>(0, true);
    if (std::strcmp(word, "*") == 0)
        return new Math::TFunctionsOperation<&Product>(0, true);
    return nullptr;
}

DataModel::Objects::MergeFunction
SelectParamMuxFunction(const Containers::IConstNamedAttributes& attributes)
{
    return DataModel::Objects::GetMergeFunction(attributes.GetValue("mux_function"));
}

bool IsQuotedLiteral(const char* text)
{
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // "''" passes as an empty literal, and quotes inside the text are not examined.
    return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

bool LoadTextFile(const char* path, char*& text, Core::IMessageLog* log)
{
    // Cleared first so that a file that cannot be opened or measured leaves null. An empty file
    // also leaves null but returns true, so callers must check the pointer as well as the result.
    text = nullptr;
    std::FILE* file = nullptr;
    // Binary mode keeps the bytes read equal to the measured size; newline translation on Windows
    // would shorten the count and trip the check below.
    if (Win32Utf8::FileOpen(&file, path, "rb") != 0 || file == nullptr)
    {
        LogFileError(log, "Failed to open file '", path);
        return false;
    }
    const long size = GetRegularFileSize(file);
    if (size < 0)
    {
        std::fclose(file);
        LogFileError(log, "Failed to open file '", path);
        return false;
    }
    std::size_t read = 0;
    if (size >= 1)
    {
        // One byte more than the file for the terminator. The array comes from new[] and is handed
        // out through text, so it must be released with delete[].
        text = new char[static_cast<std::size_t>(size) + 1];
        read = std::fread(text, 1, static_cast<std::size_t>(size), file);
        text[read] = 0;
    }
    std::fclose(file);
    // A short read would hand a truncated script over as if it were whole.
    if (read < static_cast<std::size_t>(size))
    {
        LogFileError(log, "Failed to load file '", path);
        return false;
    }
    return true;
}

} // namespace Mirren::AppEngine
