// The model state record: writing and reading the eight lists, their order, and the post-create
// callbacks of the property values.
#include "Mirren/AppEngine/ModelState.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/PostCreateCallBack.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <algorithm>
#include <cstring>

namespace Mirren::AppEngine
{
namespace
{

using Factory = DataModel::Objects::IPostCreateCallBackFactory;

// Entry names of the record; stored states depend on them.
constexpr char kVersionEntry[] = "version";

// A section of the record: its entry name, the prefix of its list record, and the first record
// version that carries it.
struct CSection
{
    const char* name;
    const char* prefix;
    int32_t sinceVersion;
};

// The order is the write order ("collectionCounts" before "properties"); prefixes are shared.
constexpr CSection kParams{"params", "p", 1};
constexpr CSection kCurves{"curves", "c", 1};
constexpr CSection kSurfaces{"surfaces", "s", 1};
constexpr CSection kStrings{"strings", "s", 1};
constexpr CSection kCollectionCounts{"collectionCounts", "c", 2};
constexpr CSection kProperties{"properties", "p", 3};
constexpr CSection kGroups{"groups", "g", 4};
constexpr CSection kMeta{"meta", "m", 5};

template<typename Entry>
[[nodiscard]] bool WriteSection(Serialization::IWriteDataStream& stream, const CSection& section,
                                const std::vector<Entry>& entries)
{
    if (entries.empty())
        return true;
    const Serialization::TStdContainerSerializer<Entry> list(entries, section.prefix);
    return stream.WriteObject(section.name, list);
}

// Tells whether the stream had the entry at all: ReadObject does not call the reader of a
// missing entry.
class CFoundReader final : public virtual Serialization::IDeSerialize
{
public:
    explicit CFoundReader(Serialization::IDeSerialize& reader) : reader(reader) {}

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        isFound = true;
        return reader.DeSerialize(stream);
    }

    bool isFound = false;

private:
    Serialization::IDeSerialize& reader;
};

// A missing section empties its list in a complete stream (and counts as read) and keeps it in
// an incremental one (and counts as failed; an incremental read succeeds anyway).
template<typename Entry>
[[nodiscard]] bool ReadSection(Serialization::IReadDataStream& stream, const CSection& section,
                               std::vector<Entry>& entries,
                               Core::TIArgCommand<Entry&>* initializer = nullptr)
{
    Serialization::TStdContainerDeSerializer<Entry> list(entries, section.prefix, initializer);
    CFoundReader reader(list);
    const bool isRead = stream.ReadObject(section.name, reader);
    if (reader.isFound)
        return isRead;
    if (stream.IsIncremental())
        return false;
    entries.clear();
    return true;
}

// Gives each new property entry a fresh, unconnected callback of the factory it was made with.
class CPropNameValueInit final : public virtual Core::TIArgCommand<CModelState::CPropertyEntry&>
{
public:
    explicit CPropNameValueInit(Factory* factory) : factory(factory) {}

    void Execute(CModelState::CPropertyEntry& entry) override
    {
        entry.SetPostCreateCommand(factory != nullptr ? factory->Create() : nullptr);
    }

private:
    Factory* const factory;
};

// Hands the factory on to the nested state of each new group or meta entry.
class CModelStateNameValueInit final
    : public virtual Core::TIArgCommand<CModelState::CStateEntry&>
{
public:
    explicit CModelStateNameValueInit(Factory* factory) : factory(factory) {}

    void Execute(CModelState::CStateEntry& entry) override
    {
        if (factory != nullptr)
            entry.GetValue().SetPropertyInitFactory(factory);
    }

private:
    Factory* const factory;
};

template<typename Entry>
void SortByName(std::vector<Entry>& entries)
{
    // strcmp compares as unsigned bytes, the order stored states are sorted in.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& left, const Entry& right) {
        return std::strcmp(left.GetName(), right.GetName()) < 0;
    });
}

} // namespace

CModelState::CModelState(Factory* factory) : factory(factory) {}

CModelState::CModelState(const CModelState& other) = default;

CModelState& CModelState::operator=(const CModelState& other) = default;

CModelState::~CModelState() = default;

void CModelState::Clear()
{
    params.clear();
    curves.clear();
    surfaces.clear();
    strings.clear();
    properties.clear();
    collectionCounts.clear();
    groups.clear();
    meta.clear();
    contextAttributes.Clear();
    areCallbacksDone = false;
    isIncremental = false;
}

bool CModelState::IsEmpty() const
{
    return params.empty() && curves.empty() && surfaces.empty() && strings.empty() &&
           properties.empty() && collectionCounts.empty() && groups.empty() && meta.empty();
}

bool CModelState::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteInt32(kVersionEntry, kVersion);
    isComplete = WriteSection(stream, kParams, params) && isComplete;
    isComplete = WriteSection(stream, kCurves, curves) && isComplete;
    isComplete = WriteSection(stream, kSurfaces, surfaces) && isComplete;
    isComplete = WriteSection(stream, kStrings, strings) && isComplete;
    isComplete = WriteSection(stream, kCollectionCounts, collectionCounts) && isComplete;
    isComplete = WriteSection(stream, kProperties, properties) && isComplete;
    isComplete = WriteSection(stream, kGroups, groups) && isComplete;
    isComplete = WriteSection(stream, kMeta, meta) && isComplete;
    return isComplete;
}

bool CModelState::DeSerialize(Serialization::IReadDataStream& stream)
{
    if (const Containers::IConstNamedAttributes* attributes = stream.GetAttributes())
        contextAttributes.CopyFrom(*attributes);
    else
        contextAttributes.Clear();
    isIncremental = stream.IsIncremental();
    // A record without version is read as the first version.
    int32_t version = 0;
    static_cast<void>(stream.ReadInt32(kVersionEntry, version));
    const auto carries = [&](const CSection& section) {
        return isIncremental || version >= section.sinceVersion;
    };

    // The initialisers keep the factory as it is now, whatever the read does to it.
    CPropNameValueInit propertyInit(factory);
    CModelStateNameValueInit stateInit(factory);
    bool isComplete = ReadSection(stream, kParams, params);
    isComplete = ReadSection(stream, kCurves, curves) && isComplete;
    isComplete = ReadSection(stream, kSurfaces, surfaces) && isComplete;
    isComplete = ReadSection(stream, kStrings, strings) && isComplete;
    if (carries(kCollectionCounts))
        isComplete = ReadSection(stream, kCollectionCounts, collectionCounts) && isComplete;
    if (carries(kProperties))
        isComplete = ReadSection<CPropertyEntry>(stream, kProperties, properties, &propertyInit) &&
                     isComplete;
    if (carries(kGroups))
        isComplete = ReadSection<CStateEntry>(stream, kGroups, groups, &stateInit) && isComplete;
    if (carries(kMeta))
        isComplete = ReadSection<CStateEntry>(stream, kMeta, meta, &stateInit) && isComplete;
    SortEntries();
    return isComplete || isIncremental;
}

void CModelState::SortEntries()
{
    SortByName(params);
    SortByName(curves);
    SortByName(surfaces);
    SortByName(strings);
    SortByName(properties);
    SortByName(collectionCounts);
    SortByName(groups);
    SortByName(meta);
}

Factory* CModelState::SetPropertyInitFactory(Factory* newFactory)
{
    Factory* const previous = factory;
    if (newFactory == previous)
        return previous;
    factory = newFactory;
    RenewPropertyCallbacks();
    return previous;
}

void CModelState::RenewPropertyCallbacks()
{
    for (CPropertyEntry& entry : properties)
        entry.SetPostCreateCommand(factory != nullptr ? factory->Create() : nullptr);
    for (std::vector<CStateEntry>* nested : {&groups, &meta})
    {
        for (CStateEntry& entry : *nested)
        {
            entry.GetValue().factory = factory;
            entry.GetValue().RenewPropertyCallbacks();
        }
    }
}

void CModelState::ResetPropertyCallbacks()
{
    for (CPropertyEntry& entry : properties)
        entry.SetPostCreateCommand(factory != nullptr ? factory->Create() : nullptr);
    for (std::vector<CStateEntry>* nested : {&groups, &meta})
    {
        for (CStateEntry& entry : *nested)
            entry.GetValue().ResetPropertyCallbacks();
    }
    areCallbacksDone = false;
}

} // namespace Mirren::AppEngine
