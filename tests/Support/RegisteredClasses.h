// The table of registered class ids and interface ids that stored data depends on, read from the
// fixture made by tools/registered-ids/extract.py, and the checks that hold each layer's classes
// and types to it: every listed pair is registered and creates its object, every type carries the
// listed ids. Each test executable that checks a layer includes this header.
#pragma once

#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/TypeIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Mirren::Testing
{

inline constexpr char kRegisteredIdsFile[] = CORVEX_FIXTURES_DIR "/registered-class-ids.tsv";

// An opening brace, 8-4-4-4-12 hexadecimal digits with dashes between, a closing brace.
inline constexpr std::size_t kIdLength = 38;

enum class RegisteredIdKind
{
    Factory, // a registration through the generic object factory
    Plugin,  // an audio plug-in factory; the class is the factory type
    Query    // an interface id through which objects are queried; no class, no factory
};

// One line of the table. Fields that do not apply to the kind are empty.
struct SRegisteredId
{
    RegisteredIdKind kind = RegisteredIdKind::Factory;
    std::string interfaceName;
    std::string interfaceId;
    std::string className;
    std::string classId;
    std::string displayName;
};

// True when id has the brace GUID shape; the case of the letters is free (and kept by the table).
[[nodiscard]] inline bool IsWellFormedId(std::string_view id)
{
    constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    static_assert(kShape.size() == kIdLength);
    if (id.size() != kIdLength)
        return false;
    for (std::size_t i = 0; i < kIdLength; ++i)
    {
        const char c = id[i];
        const bool isHexDigit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (kShape[i] == 'x' ? !isHexDigit : c != kShape[i])
            return false;
    }
    return true;
}

namespace Detail
{

// The table marks a field that does not apply with "-".
inline constexpr std::string_view kAbsentField = "-";
inline constexpr std::size_t kFieldCount = 6;

[[nodiscard]] inline std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start))
    {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

[[nodiscard]] inline bool ParseKind(std::string_view text, RegisteredIdKind& kind)
{
    const struct
    {
        std::string_view name;
        RegisteredIdKind kind;
    } kKinds[] = {
        {"factory", RegisteredIdKind::Factory},
        {"plugin", RegisteredIdKind::Plugin},
        {"query", RegisteredIdKind::Query},
    };
    for (const auto& known : kKinds)
    {
        if (text != known.name)
            continue;
        kind = known.kind;
        return true;
    }
    return false;
}

[[nodiscard]] inline std::string PresentOrEmpty(std::string field)
{
    return field == kAbsentField ? std::string() : field;
}

} // namespace Detail

// Reads the table from input: comment lines start with '#', every other line holds six fields
// separated by tabs. False, with error naming the first malformed line, when a line has another
// number of fields or an unknown kind; rows then holds the lines read before it.
[[nodiscard]] inline bool ParseRegisteredIds(std::istream& input, std::vector<SRegisteredId>& rows,
                                             std::string& error)
{
    rows.clear();
    std::string line;
    for (int lineNumber = 1; std::getline(input, line); ++lineNumber)
    {
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string> fields = Detail::SplitFields(line);
        SRegisteredId row;
        if (fields.size() != Detail::kFieldCount || !Detail::ParseKind(fields[0], row.kind))
        {
            error = "line " + std::to_string(lineNumber) + " is malformed: " + line;
            return false;
        }
        row.interfaceName = Detail::PresentOrEmpty(std::move(fields[1]));
        row.interfaceId = Detail::PresentOrEmpty(std::move(fields[2]));
        row.className = Detail::PresentOrEmpty(std::move(fields[3]));
        row.classId = Detail::PresentOrEmpty(std::move(fields[4]));
        row.displayName = Detail::PresentOrEmpty(std::move(fields[5]));
        rows.push_back(std::move(row));
    }
    return true;
}

// The fixture's rows, read once per test executable. An unreadable or malformed fixture is a
// test failure at each call, and the rows are then empty.
[[nodiscard]] inline const std::vector<SRegisteredId>& GetRegisteredIds()
{
    struct SLoaded
    {
        std::vector<SRegisteredId> rows;
        std::string error;
    };
    static const SLoaded loaded = []
    {
        SLoaded result;
        std::ifstream file(kRegisteredIdsFile);
        if (!file)
            result.error = std::string("cannot open ") + kRegisteredIdsFile;
        else if (!ParseRegisteredIds(file, result.rows, result.error))
            result.rows.clear();
        return result;
    }();
    if (!loaded.error.empty())
        ADD_FAILURE() << loaded.error;
    return loaded.rows;
}

// One (class, interface) pair of C++ types, as the creation check needs it: the ids the types
// carry, and the way to delete an object that the registry created for them.
struct SRegisteredPair
{
    const char* classId = nullptr;
    const char* interfaceId = nullptr;
    // Deletes an object created for the pair (null deletes nothing). True when the registered
    // factory is the generic factory of the pair and deleted it; false when another factory is
    // registered, in which case the object is still deleted, as the Interface the creation
    // contract says it is.
    bool (*destroy)(void* object) = nullptr;
};

namespace Detail
{

// The registry hands objects out as void*, and IObjectFactory has no way to delete one: only
// the generic factory of the pair, which knows the interface type, can. So the deletion is
// typed, and goes through that factory when it is the one registered.
template<typename Class, typename Interface>
[[nodiscard]] bool DestroyCreated(void* object)
{
    const char* const interfaceId = Runtime::TTypeIds<Interface>::GetInterfaceId();
    Interface* const typed = static_cast<Interface*>(object);
    const auto* const factory = dynamic_cast<const Runtime::TObjectFactory<Class, Interface>*>(
        Runtime::GetObjectFactory(Runtime::TTypeIds<Class>::GetClassId(), interfaceId));
    if (factory != nullptr && factory->DestroyObject(interfaceId, typed))
        return true;
    delete typed;
    return false;
}

[[nodiscard]] inline bool IsSelected(const SRegisteredId& row, std::string_view classNamePrefix,
                                     std::initializer_list<std::string_view> extraClassNames)
{
    if (row.kind != RegisteredIdKind::Factory)
        return false;
    if (row.className.starts_with(classNamePrefix))
        return true;
    return std::find(extraClassNames.begin(), extraClassNames.end(), row.className) !=
           extraClassNames.end();
}

[[nodiscard]] inline bool Matches(const SRegisteredPair& pair, const SRegisteredId& row)
{
    return row.classId == pair.classId && row.interfaceId == pair.interfaceId;
}

// Two objects created for the row's pair: both exist, they differ, and the generic factory of
// the pair deletes them.
inline void ExpectCreatesObjects(const SRegisteredId& row, const SRegisteredPair& pair)
{
    void* const first = Runtime::CreateObject(row.classId.c_str(), row.interfaceId.c_str());
    void* const second = Runtime::CreateObject(row.classId.c_str(), row.interfaceId.c_str());
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(first, second) << "each creation must yield a new object";
    EXPECT_TRUE(pair.destroy(first)) << "not made by the generic factory of the pair";
    EXPECT_TRUE(pair.destroy(second)) << "not made by the generic factory of the pair";
}

} // namespace Detail

template<typename Class, typename Interface>
[[nodiscard]] SRegisteredPair RegisteredPair()
{
    return {Runtime::TTypeIds<Class>::GetClassId(), Runtime::TTypeIds<Interface>::GetInterfaceId(),
            &Detail::DestroyCreated<Class, Interface>};
}

// Checks one layer's registrations against the table. The rows are the factory registrations
// whose class name starts with classNamePrefix (a namespace, "Mirren::Serialization::") or is
// one of extraClassNames (classes outside the namespace, plain types such as "float"). Each row
// must be registered, and must create a new object per call through the generic factory; pairs
// gives the C++ types of exactly those rows, since an object can only be deleted by its type. A
// row without its pair, a pair without its row, and a selection of no row at all are failures.
inline void ExpectRegisteredAndCreatable(std::string_view classNamePrefix,
                                         std::initializer_list<std::string_view> extraClassNames,
                                         std::initializer_list<SRegisteredPair> pairs)
{
    std::vector<bool> isPairUsed(pairs.size(), false);
    bool isAnyRowSelected = false;
    for (const SRegisteredId& row : GetRegisteredIds())
    {
        if (!Detail::IsSelected(row, classNamePrefix, extraClassNames))
            continue;
        isAnyRowSelected = true;
        SCOPED_TRACE(row.className + " as " + row.interfaceName);
        EXPECT_TRUE(Runtime::IsObjectRegistered(row.classId.c_str(), row.interfaceId.c_str()));
        const auto pair =
            std::find_if(pairs.begin(), pairs.end(),
                         [&row](const auto& candidate) { return Detail::Matches(candidate, row); });
        if (pair == pairs.end())
        {
            ADD_FAILURE() << "no C++ types were given for this registration";
            continue;
        }
        isPairUsed[static_cast<std::size_t>(pair - pairs.begin())] = true;
        Detail::ExpectCreatesObjects(row, *pair);
    }
    EXPECT_TRUE(isAnyRowSelected) << "no registration of the table is named by '" << classNamePrefix
                                  << "' or the extra class names";
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        const SRegisteredPair& pair = pairs.begin()[i];
        EXPECT_TRUE(isPairUsed[i]) << "the pair (" << pair.classId << ", " << pair.interfaceId
                                   << ") is not among the selected registrations of the table";
    }
}

// Checks that the ids Class and Interface carry (through TTypeIds) are the table's ids of the
// factory registration of className: the row with those two ids exists and names that class.
template<typename Class, typename Interface>
void ExpectIdsInTable(std::string_view className)
{
    const std::string_view classId = Runtime::TTypeIds<Class>::GetClassId();
    const std::string_view interfaceId = Runtime::TTypeIds<Interface>::GetInterfaceId();
    SCOPED_TRACE(std::string(className));
    const std::vector<SRegisteredId>& rows = GetRegisteredIds();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const SRegisteredId& candidate)
                                  {
                                      return candidate.kind == RegisteredIdKind::Factory &&
                                             candidate.classId == classId &&
                                             candidate.interfaceId == interfaceId;
                                  });
    if (row == rows.end())
    {
        ADD_FAILURE() << "no registration of the table has the class id " << classId
                      << " and the interface id " << interfaceId;
        return;
    }
    EXPECT_EQ(row->className, className);
}

// Checks that the interface id Interface carries (through TTypeIds) is the table's id of the
// query-only interface interfaceName.
template<typename Interface>
void ExpectQueryIdInTable(std::string_view interfaceName)
{
    SCOPED_TRACE(std::string(interfaceName));
    const std::vector<SRegisteredId>& rows = GetRegisteredIds();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const SRegisteredId& candidate) {
                                      return candidate.kind == RegisteredIdKind::Query &&
                                             candidate.interfaceName == interfaceName;
                                  });
    if (row == rows.end())
    {
        ADD_FAILURE() << "the table has no query interface named " << interfaceName;
        return;
    }
    EXPECT_EQ(row->interfaceId, Runtime::TTypeIds<Interface>::GetInterfaceId());
}

} // namespace Mirren::Testing
