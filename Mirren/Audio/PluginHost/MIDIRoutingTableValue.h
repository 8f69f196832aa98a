// The MIDI routes of a plug-in's slots as an editable, storable property value: which MIDI bus
// feeds which hosted plug-in slot and where each slot's MIDI output goes.
#pragma once

#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

#include <vector>

namespace Mirren::Audio::MIDI
{

// The routes in the order the router applies them. Edited and stored on one thread; the router
// reads it on the audio thread only while nobody edits it (its owner swaps values between
// blocks).
class CMIDIRoutingTable : public virtual IConstMIDIRoutingTable,
                          public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    // One connection of the list (the router's own record).
    using MIDIConnection = ::Mirren::Audio::MIDI::MIDIConnection;

    static constexpr const char* kClassId = "{8AEA2701-2745-4DF5-A676-A38410DC2723}";
    // Stored tables beyond this many routes are refused.
    static constexpr int kMaxRoutes = 4096;
    static constexpr int kMaxChannel = 16;

    CMIDIRoutingTable() = default;
    CMIDIRoutingTable(const CMIDIRoutingTable& other) = default;
    CMIDIRoutingTable& operator=(const CMIDIRoutingTable&) = delete;
    ~CMIDIRoutingTable() override = default;

    [[nodiscard]] int GetConnectionCount() const noexcept override
    {
        return static_cast<int>(routes.size());
    }
    [[nodiscard]] const MIDIConnection& GetConnection(int index) const noexcept override
    {
        return routes[static_cast<size_t>(index)];
    }

    // Appends a route. False, changing nothing, for an unknown end kind, a negative index, a
    // channel outside 0 to 16, or a full table.
    bool AddRoute(const MIDIConnection& route);
    // Adds a connection and sorts the list. False, changing nothing, for a negative field, a
    // connection already present or a full table. A connection on one channel replaces the
    // all-channel one between the same ends; one on all channels (0) replaces every
    // connection between the same ends.
    bool AddConnection(const MIDIConnection& connection);
    // Removes every connection whose ends equal the pattern's (-1 in the pattern matches any)
    // and whose channel equals the pattern's (0 matches any). True when one was removed.
    bool RemoveConnections(const MIDIConnection& pattern);
    // The default route of a slot: every event of bus 0 (the chain's own MIDI input) to it.
    bool AddDefaultRoute(int slotIndex);
    // False for an index out of range.
    bool RemoveRoute(int index);
    void Clear() noexcept { routes.clear(); }

    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // "connections": "cCount", then "c0", "c1", ... each with "sourceType", "sourceIndex",
    // "destinationType", "destinationIndex" and "channel".
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads what Serialize writes, in place: stored connections beyond the list are appended,
    // those beyond the stored count removed; then the list is sorted. The earlier "routes"
    // form (five little-endian int32 per route) is read too. False, the table left as it was,
    // for a missing entry in a full stream, more than kMaxRoutes or a negative count, or an
    // invalid route of the earlier form.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CMIDIRoutingTable(*this);
    }
    // The same routes in the same order.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    [[nodiscard]] static bool IsValidRoute(const MIDIConnection& route) noexcept;

private:
    [[nodiscard]] bool DeSerializeRoutesBytes(Serialization::IReadDataStream& stream);

    std::vector<MIDIConnection> routes;
};

} // namespace Mirren::Audio::MIDI
