// The MIDI routing table value: editing, validation and its stored form.
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/LittleEndian.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace Mirren::Audio::MIDI
{

namespace
{

constexpr char kConnectionsEntry[] = "connections";
// Has to match the "c" prefix passed to the container serializers below, whose count entry is
// checked under this name.
constexpr char kCountEntry[] = "cCount";
// The earlier stored form: every route as five little-endian int32 in one byte block.
constexpr char kRoutesEntry[] = "routes";
// The order is that of Fields() and of the targets in CStoredConnection::DeSerialize. The three
// are matched by index, so a change to one must be made in all.
constexpr const char* kConnectionFields[] = {"sourceType", "sourceIndex", "destinationType",
                                             "destinationIndex", "channel"};
constexpr int kFieldsPerRoute = 5;
// Five fields of four bytes make 20 bytes per route.
constexpr uint64_t kRouteBytes = kFieldsPerRoute * sizeof(int32_t);

[[nodiscard]] bool IsEndKind(int kind) noexcept
{
    return kind == kMIDIRouteBus || kind == kMIDIRouteSlot;
}

// The one field order used for comparing, sorting and writing. Arrays compare element by element,
// so the source type weighs most and the channel least.
[[nodiscard]] std::array<int32_t, kFieldsPerRoute> Fields(const MIDIConnection& route) noexcept
{
    return {route.sourceType, route.sourceIndex, route.destinationType, route.destinationIndex,
            route.channel};
}

// Compares everything but the channel.
[[nodiscard]] bool SameEnds(const MIDIConnection& first, const MIDIConnection& second) noexcept
{
    return first.sourceType == second.sourceType && first.sourceIndex == second.sourceIndex &&
           first.destinationType == second.destinationType &&
           first.destinationIndex == second.destinationIndex;
}

// In a pattern, -1 stands for any value of an end field and 0 for any channel. A pattern with
// channel 5 matches only connections stored with channel 5, not one stored with 0.
[[nodiscard]] bool MatchesPattern(const MIDIConnection& connection,
                                  const MIDIConnection& pattern) noexcept
{
    const auto matches = [](int value, int wanted) { return wanted == -1 || value == wanted; };
    return matches(connection.sourceType, pattern.sourceType) &&
           matches(connection.sourceIndex, pattern.sourceIndex) &&
           matches(connection.destinationType, pattern.destinationType) &&
           matches(connection.destinationIndex, pattern.destinationIndex) &&
           (pattern.channel == 0 || connection.channel == pattern.channel);
}

// Gives a table one fixed order. IsEqual compares position by position, so sorted tables with the
// same connections are equal whatever order these were added in.
void SortConnections(std::vector<MIDIConnection>& connections)
{
    std::stable_sort(connections.begin(), connections.end(),
                     [](const MIDIConnection& first, const MIDIConnection& second)
                     { return Fields(first) < Fields(second); });
}

// One connection as a nested object of five named int32 entries.
class CStoredConnection : public virtual Serialization::ISerializable
{
public:
    // Wraps the connection by reference without owning it, so the connection has to outlive this
    // object.
    explicit CStoredConnection(MIDIConnection& connection) : connection(connection) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const auto fields = Fields(connection);
        bool isWritten = true;
        // The write stands before the && so that the remaining fields are still written after one
        // has failed. The result is true only if all succeeded.
        for (size_t index = 0; index < fields.size(); ++index)
            isWritten = stream.WriteInt32(kConnectionFields[index], fields[index]) && isWritten;
        return isWritten;
    }

    // All five entries are required; a failed read leaves the connection as it was.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // Reads into a copy that is assigned only after the fifth entry, so a missing entry cannot
        // leave a half-changed connection.
        MIDIConnection read = connection;
        int* targets[] = {&read.sourceType, &read.sourceIndex, &read.destinationType,
                          &read.destinationIndex, &read.channel};
        for (size_t index = 0; index < std::size(targets); ++index)
        {
            int32_t value = *targets[index];
            if (!stream.ReadInt32(kConnectionFields[index], value))
                return false;
            *targets[index] = value;
        }
        connection = read;
        return true;
    }

private:
    MIDIConnection& connection;
};

} // namespace
} // namespace Mirren::Audio::MIDI

namespace Mirren::Serialization
{

// Teaches the list serializers to store a connection as a nested object. It must be declared
// before CStoredConnections below uses them with this type, which is why the namespace is closed
// and reopened here.
template<>
struct TStdContainerItem<Audio::MIDI::MIDIConnection>
{
    [[nodiscard]] static bool Write(IWriteDataStream& stream, const char* name,
                                    const Audio::MIDI::MIDIConnection& item)
    {
        // CStoredConnection serves both directions and so takes a non-const reference. Writing
        // only reads through it, which leaves the item unchanged.
        auto& connection = const_cast<Audio::MIDI::MIDIConnection&>(item);
        return stream.WriteObject(name, Audio::MIDI::CStoredConnection(connection));
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, const char* name,
                                   Audio::MIDI::MIDIConnection& item)
    {
        Audio::MIDI::CStoredConnection stored(item);
        return stream.ReadObject(name, stored);
    }
};

} // namespace Mirren::Serialization

namespace Mirren::Audio::MIDI
{
namespace
{

// The list under the framework's list convention ("cCount", "c0", ...), its stored count held
// to the table's limit before anything is sized.
class CStoredConnections : public virtual Serialization::ISerializable
{
public:
    explicit CStoredConnections(std::vector<MIDIConnection>& list) : list(list) {}

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return Serialization::TStdContainerSerializer<MIDIConnection>(list, "c").Serialize(stream);
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        int32_t count = 0;
        // A count outside 0 to kMaxRoutes stops here, before the reader could size the list by it.
        // A missing count is not refused but left to the reader.
        if (stream.ReadInt32(kCountEntry, count) &&
            (count < 0 || count > CMIDIRoutingTable::kMaxRoutes))
        {
            // Lets the table tell a bad count from an absent list, since both make the read fail.
            isRefused = true;
            return false;
        }
        Serialization::TStdContainerDeSerializer<MIDIConnection> reader(list, "c",
                                                                        &connectionDefaults);
        return reader.DeSerialize(stream);
    }

    // A stored count beyond any table's was met.
    [[nodiscard]] bool IsRefused() const noexcept { return isRefused; }

private:
    // New connections start with every field unset and all channels.
    class CConnectionDefaults : public Core::TIArgCommand<MIDIConnection&>
    {
    public:
        void Execute(MIDIConnection& connection) override { connection = MIDIConnection(); }
    };

    std::vector<MIDIConnection>& list;
    CConnectionDefaults connectionDefaults;
    bool isRefused = false;
};

} // namespace

// Channel 0 stands for all channels and is valid. The indices have no upper limit here, because
// the table does not know how many buses or slots exist.
bool CMIDIRoutingTable::IsValidRoute(const MIDIConnection& route) noexcept
{
    return IsEndKind(route.sourceType) && IsEndKind(route.destinationType) &&
           route.sourceIndex >= 0 && route.destinationIndex >= 0 && route.channel >= 0 &&
           route.channel <= kMaxChannel;
}

// Appends in call order, without the duplicate test, merging and sorting that AddConnection does.
// An invalid route or a full table changes nothing.
bool CMIDIRoutingTable::AddRoute(const MIDIConnection& route)
{
    if (!IsValidRoute(route) || GetConnectionCount() >= kMaxRoutes)
        return false;
    routes.push_back(route);
    return true;
}

// Routes bus 0 to the slot on all channels. AddRoute does the checking, so a negative slot index
// gives false.
bool CMIDIRoutingTable::AddDefaultRoute(int slotIndex)
{
    MIDIConnection route;
    route.sourceType = kMIDIRouteBus;
    route.sourceIndex = 0;
    route.destinationType = kMIDIRouteSlot;
    route.destinationIndex = slotIndex;
    route.channel = 0;
    return AddRoute(route);
}

// Keeps all-channel and single-channel connections between the same ends from standing side by
// side. With channels 1 and 2 present, adding channel 0 leaves only 0, and adding channel 3 after
// that leaves only 3.
bool CMIDIRoutingTable::AddConnection(const MIDIConnection& connection)
{
    const auto fields = Fields(connection);
    // Negative values are refused because -1 is the wildcard in patterns. It also means that the
    // pattern match below compares the ends exactly when an all-channel connection comes in.
    if (std::any_of(fields.begin(), fields.end(), [](int32_t field) { return field < 0; }))
        return false;
    if (std::any_of(routes.begin(), routes.end(),
                    [&](const MIDIConnection& present) { return Fields(present) == fields; }))
        return false;
    // Works on a copy, so a refusal at the limit below leaves the table as it was, including the
    // connections that would have been replaced.
    std::vector<MIDIConnection> added = routes;
    if (connection.channel != 0)
    {
        const auto allChannels =
            std::find_if(added.begin(), added.end(),
                         [&](const MIDIConnection& present)
                         { return present.channel == 0 && SameEnds(present, connection); });
        if (allChannels != added.end())
            added.erase(allChannels);
    }
    else
        std::erase_if(added, [&](const MIDIConnection& present)
                      { return MatchesPattern(present, connection); });
    // Tested after the removals, so a full table still accepts a connection that replaces another.
    if (added.size() >= static_cast<size_t>(kMaxRoutes))
        return false;
    added.push_back(connection);
    SortConnections(added);
    routes = std::move(added);
    return true;
}

// Returns whether anything was removed. A pattern with -1 for both source fields, a slot's type
// and index as destination and channel 0 clears everything leading to that slot, and one of only
// wildcards empties the table.
bool CMIDIRoutingTable::RemoveConnections(const MIDIConnection& pattern)
{
    return std::erase_if(routes, [&](const MIDIConnection& present)
                         { return MatchesPattern(present, pattern); }) > 0;
}

bool CMIDIRoutingTable::RemoveRoute(int index)
{
    if (index < 0 || index >= GetConnectionCount())
        return false;
    // Later routes move down by one, so a caller removing several by index should go from the
    // highest to the lowest.
    routes.erase(routes.begin() + index);
    return true;
}

const void* CMIDIRoutingTable::GetInterface(const char* id) const
{
    // Shares the lookup with the non-const version, which changes nothing in the table.
    return const_cast<CMIDIRoutingTable*>(this)->GetInterface(id);
}

void* CMIDIRoutingTable::GetInterface(const char* id)
{
    // The table's own class id is answered here, which is how IsEqual recognises another table.
    // Other ids, and null, go on to the helper for the two base interfaces.
    if (id != nullptr && Core::StringEquals(id, kClassId))
        return this;
    return Runtime::AnswerInterface<DataModel::Objects::IDynamicPropertyValue,
                                    Runtime::IDynamicObject>(*this, id);
}

bool CMIDIRoutingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The wrapper needs a non-const list because it also reads. Writing does not change it.
    auto& list = const_cast<std::vector<MIDIConnection>&>(routes);
    return stream.WriteObject(kConnectionsEntry, CStoredConnections(list));
}

// Tries the list of connections first and the byte block second. The table is replaced only after
// a complete read, so a failure keeps its present routes.
bool CMIDIRoutingTable::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::vector<MIDIConnection> read = routes;
    CStoredConnections stored(read);
    if (!stream.ReadObject(kConnectionsEntry, stored))
    {
        // A list with a refused count does exist, so the earlier form is not tried in its place.
        if (stored.IsRefused())
            return false;
        // A table stored in the earlier form, or none at all.
        if (DeSerializeRoutesBytes(stream))
            return true;
        // With neither form readable, an incremental stream counts as success and leaves the table
        // unchanged. For other streams it is a failure.
        return stream.IsIncremental();
    }
    SortConnections(read);
    routes = std::move(read);
    return true;
}

bool CMIDIRoutingTable::DeSerializeRoutesBytes(Serialization::IReadDataStream& stream)
{
    uint64_t size = 0;
    // The size is asked first: a stored table never sizes an allocation unchecked.
    if (!stream.ReadBytesInto(kRoutesEntry, nullptr, size))
        return false;
    // Only whole routes within the table's limit are taken: 40 bytes are two routes, while 50
    // bytes are refused.
    if (size % kRouteBytes != 0 || size / kRouteBytes > static_cast<uint64_t>(kMaxRoutes))
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A block of size 0 needs no second read and loads as an empty table.
    if (size > 0 && !stream.ReadBytesInto(kRoutesEntry, bytes.data(), size))
        return false;
    std::vector<MIDIConnection> read(static_cast<size_t>(size / kRouteBytes));
    const uint8_t* in = bytes.data();
    for (MIDIConnection& route : read)
    {
        int32_t fields[kFieldsPerRoute];
        for (int32_t& field : fields)
        {
            // Decodes a fixed byte order, so the stored block reads the same on any machine.
            field = Serialization::LoadLittleEndian<int32_t>(in);
            in += sizeof(int32_t);
        }
        route = {fields[0], fields[1], fields[2], fields[3], fields[4]};
        // One invalid route rejects the whole block, and the table keeps its present routes.
        if (!IsValidRoute(route))
            return false;
    }
    SortConnections(read);
    routes = std::move(read);
    return true;
}

// A value of another class does not answer the table's class id and is therefore unequal. Equal
// counts are required first, so each index below is valid in both tables.
bool CMIDIRoutingTable::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* table = static_cast<const CMIDIRoutingTable*>(other.GetInterface(kClassId));
    if (table == nullptr || table->GetConnectionCount() != GetConnectionCount())
        return false;
    for (int index = 0; index < GetConnectionCount(); ++index)
    {
        if (Fields(routes[static_cast<size_t>(index)]) != Fields(table->GetConnection(index)))
            return false;
    }
    return true;
}

} // namespace Mirren::Audio::MIDI

MIRREN_REGISTER_CLASS(Mirren::Audio::MIDI::CMIDIRoutingTable,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
