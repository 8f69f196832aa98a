// The persistent values of a skin model as one unit: what a model writes as its "state" entry,
// what presets carry, and what hosts keep across a skin reload. Filled from a dictionary of model
// objects and applied back to one.
#pragma once

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Serialization/SerializableNamedTypedPointer.h"
#include "Mirren/Serialization/SerializableNamedValue.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstdint>
#include <vector>

namespace Mirren::DataModel::Objects
{
class IPostCreateCallBackFactory;
}

namespace Mirren::Runtime
{
class IConstDynamicObjectsDictionary;
}

namespace Mirren::AppEngine
{

// Eight lists of named entries, each sorted by name (byte order, stable) after every read and
// capture: parameter values, curves, surfaces, texts, custom property values, collection counts
// (named "<collection>.count"), nested states of object groups (named like the group) and
// nested states of the persistent metadata of objects (named "<object>.meta"). Copies share the
// typed values (curves, surfaces, property values) and copy nested states deeply.
//
// The state also remembers the attributes of the stream it was read from or captured for (the
// persistence policy reads their "ApplicativeContext" when the state is applied), whether it
// holds only changes (an incremental state resets nothing it does not hold), and whether the
// post-create callbacks of its property values were run.
//
// A state and its copies belong to one thread at a time: the reference counts they share are
// not atomic. Nothing here logs; failures are results.
class CModelState : public virtual Serialization::ISerializable
{
public:
    using CParamEntry = Serialization::TSerializableNamedValue<double>;
    using CCurveEntry = Serialization::TSerializableNamedTypedPointer<Math::IFunction>;
    using CSurfaceEntry = Serialization::TSerializableNamedTypedPointer<Math::IBinaryFunction>;
    using CStringEntry = Serialization::TSerializableNamedValue<char*>;
    using CPropertyEntry =
        Serialization::TSerializableNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue>;
    using CCountEntry = Serialization::TSerializableNamedValue<int32_t>;
    using CStateEntry = Serialization::TSerializableNamedValue<CModelState>;

    // The record version this state writes.
    static constexpr int32_t kVersion = 5;

    // factory (borrowed, may be null) makes the post-create callbacks of property values.
    explicit CModelState(DataModel::Objects::IPostCreateCallBackFactory* factory = nullptr);
    CModelState(const CModelState& other);
    CModelState& operator=(const CModelState& other);
    ~CModelState() override;

    // Empties the lists and the context attributes and clears both flags; the factory stays.
    void Clear();

    // "version" = 5, then every list that is not empty as a list record, in the order params,
    // curves, surfaces, strings, collectionCounts, properties, groups, meta. True when every
    // write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Takes the stream's attributes and incremental flag, then reads the sections the record's
    // version carries (all of them from an incremental stream) and sorts the lists. A complete
    // stream without a section empties that list; an incremental one keeps it. False when a
    // section failed in a complete stream; the state then holds what could be read.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Stores factory; when it differs from the current one, every property entry, here and in
    // nested states, gets a fresh callback from it as its post-create command. Returns the
    // previous factory.
    DataModel::Objects::IPostCreateCallBackFactory*
    SetPropertyInitFactory(DataModel::Objects::IPostCreateCallBackFactory* factory);
    [[nodiscard]] DataModel::Objects::IPostCreateCallBackFactory* GetPropertyInitFactory() const
    {
        return factory;
    }
    // Gives every property entry, here and in nested states, a fresh unconnected callback and
    // clears the callbacks-done flag, so that the next Apply runs the callbacks again (for a
    // newly built model).
    void ResetPropertyCallbacks();

    // Fills the state from the persistent objects of objects (cleared first). attributes (may
    // be null) are copied as the context attributes. True when the state has a factory.
    bool Capture(const Runtime::IConstDynamicObjectsDictionary& objects,
                 const Containers::IConstNamedAttributes* attributes, bool isIncremental);
    // Sets the objects of objects from the state: collection counts first, then metadata,
    // groups, the reset of objects without an entry (complete states only) and the values.
    // True when the state has a factory.
    bool Apply(const Runtime::IConstDynamicObjectsDictionary& objects);

    // Whether no list holds an entry: a state that keeps no value.
    [[nodiscard]] bool IsEmpty() const;
    [[nodiscard]] bool IsIncremental() const { return isIncremental; }
    [[nodiscard]] bool AreCallbacksDone() const { return areCallbacksDone; }
    [[nodiscard]] const Containers::CNamedAttributes& GetContextAttributes() const
    {
        return contextAttributes;
    }

    // The lists, for hosts and tests that build or inspect a state directly. Whoever changes
    // them keeps them sorted by name or calls SortEntries.
    [[nodiscard]] std::vector<CParamEntry>& GetParams() { return params; }
    [[nodiscard]] std::vector<CCurveEntry>& GetCurves() { return curves; }
    [[nodiscard]] std::vector<CSurfaceEntry>& GetSurfaces() { return surfaces; }
    [[nodiscard]] std::vector<CStringEntry>& GetStrings() { return strings; }
    [[nodiscard]] std::vector<CPropertyEntry>& GetProperties() { return properties; }
    [[nodiscard]] std::vector<CCountEntry>& GetCollectionCounts() { return collectionCounts; }
    [[nodiscard]] std::vector<CStateEntry>& GetGroups() { return groups; }
    [[nodiscard]] std::vector<CStateEntry>& GetMeta() { return meta; }
    [[nodiscard]] const std::vector<CParamEntry>& GetParams() const { return params; }
    [[nodiscard]] const std::vector<CCurveEntry>& GetCurves() const { return curves; }
    [[nodiscard]] const std::vector<CSurfaceEntry>& GetSurfaces() const { return surfaces; }
    [[nodiscard]] const std::vector<CStringEntry>& GetStrings() const { return strings; }
    [[nodiscard]] const std::vector<CPropertyEntry>& GetProperties() const { return properties; }
    [[nodiscard]] const std::vector<CCountEntry>& GetCollectionCounts() const
    {
        return collectionCounts;
    }
    [[nodiscard]] const std::vector<CStateEntry>& GetGroups() const { return groups; }
    [[nodiscard]] const std::vector<CStateEntry>& GetMeta() const { return meta; }

    // Sorts the eight lists by name, byte by byte as unsigned values; equal names keep their
    // order.
    void SortEntries();

private:
    // The post-create command of every property entry, here and in nested states, becomes a
    // fresh callback of this state's factory (null without one).
    void RenewPropertyCallbacks();

    std::vector<CParamEntry> params;
    std::vector<CCurveEntry> curves;
    std::vector<CSurfaceEntry> surfaces;
    std::vector<CStringEntry> strings;
    std::vector<CPropertyEntry> properties;
    std::vector<CCountEntry> collectionCounts;
    std::vector<CStateEntry> groups;
    std::vector<CStateEntry> meta;
    // Borrowed.
    DataModel::Objects::IPostCreateCallBackFactory* factory;
    bool areCallbacksDone = false;
    Containers::CNamedAttributes contextAttributes;
    bool isIncremental = false;
};

} // namespace Mirren::AppEngine
