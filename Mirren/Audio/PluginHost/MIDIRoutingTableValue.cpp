// The MIDI routing table value: editing, validation and its stored form.
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/LittleEndian.h"

#include <array>

namespace Mirren::Audio::MIDI
{

namespace
{

constexpr char kRoutesEntry[] = "routes";
constexpr int kFieldsPerRoute = 5;
constexpr uint64_t kRouteBytes = kFieldsPerRoute * sizeof(int32_t);

[[nodiscard]] bool IsEndKind(int kind) noexcept
{
    return kind == kMIDIRouteBus || kind == kMIDIRouteSlot;
}

[[nodiscard]] std::array<int32_t, kFieldsPerRoute> Fields(const CMIDIConnection& route) noexcept
{
    return {route.sourceType, route.sourceIndex, route.destinationType, route.destinationIndex,
            route.channel};
}

} // namespace

bool CMIDIRoutingTable::IsValidRoute(const CMIDIConnection& route) noexcept
{
    return IsEndKind(route.sourceType) && IsEndKind(route.destinationType) &&
           route.sourceIndex >= 0 && route.destinationIndex >= 0 && route.channel >= 0 &&
           route.channel <= kMaxChannel;
}

bool CMIDIRoutingTable::AddRoute(const CMIDIConnection& route)
{
    if (!IsValidRoute(route) || GetConnectionCount() >= kMaxRoutes)
        return false;
    routes.push_back(route);
    return true;
}

bool CMIDIRoutingTable::AddDefaultRoute(int slotIndex)
{
    CMIDIConnection route;
    route.sourceType = kMIDIRouteBus;
    route.sourceIndex = 0;
    route.destinationType = kMIDIRouteSlot;
    route.destinationIndex = slotIndex;
    route.channel = 0;
    return AddRoute(route);
}

bool CMIDIRoutingTable::RemoveRoute(int index)
{
    if (index < 0 || index >= GetConnectionCount())
        return false;
    routes.erase(routes.begin() + index);
    return true;
}

const void* CMIDIRoutingTable::GetInterface(const char* id) const
{
    return const_cast<CMIDIRoutingTable*>(this)->GetInterface(id);
}

void* CMIDIRoutingTable::GetInterface(const char* id)
{
    if (id != nullptr && Core::StringEquals(id, kClassId))
        return this;
    return Runtime::AnswerInterface<DataModel::Objects::IDynamicPropertyValue,
                                    Runtime::IDynamicObject>(*this, id);
}

bool CMIDIRoutingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
    std::vector<uint8_t> bytes(routes.size() * kRouteBytes);
    uint8_t* out = bytes.data();
    for (const CMIDIConnection& route : routes)
    {
        for (const int32_t field : Fields(route))
        {
            Serialization::StoreLittleEndian(field, out);
            out += sizeof(int32_t);
        }
    }
    return stream.WriteBytes(kRoutesEntry, bytes.data(), bytes.size());
}

bool CMIDIRoutingTable::DeSerialize(Serialization::IReadDataStream& stream)
{
    uint64_t size = 0;
    // The size is asked first: a stored table never sizes an allocation unchecked.
    if (!stream.ReadBytesInto(kRoutesEntry, nullptr, size))
        return false;
    if (size % kRouteBytes != 0 || size / kRouteBytes > static_cast<uint64_t>(kMaxRoutes))
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !stream.ReadBytesInto(kRoutesEntry, bytes.data(), size))
        return false;
    std::vector<CMIDIConnection> read(static_cast<size_t>(size / kRouteBytes));
    const uint8_t* in = bytes.data();
    for (CMIDIConnection& route : read)
    {
        int32_t fields[kFieldsPerRoute];
        for (int32_t& field : fields)
        {
            field = Serialization::LoadLittleEndian<int32_t>(in);
            in += sizeof(int32_t);
        }
        route = {fields[0], fields[1], fields[2], fields[3], fields[4]};
        if (!IsValidRoute(route))
            return false;
    }
    routes = std::move(read);
    return true;
}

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
