// Sampling, evaluation and storage of the value history, and its registration for creation by
// class id.
#include "Mirren/Math/SweptValues.h"

#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Math
{

void CSweptValues::SetCapacity(int32_t n)
{
    const int32_t size = ring.Resize(n);
    values.assign(static_cast<size_t>(size), 0.0);
}

bool CSweptValues::AddPoint(double time, double value)
{
    const int32_t slot = ring.Advance(time);
    if (slot < 0)
        return false;
    values[static_cast<size_t>(slot)] = value;
    return true;
}

double CSweptValues::Evaluate(double x) const
{
    const SSweptPosition position = ring.Locate(x);
    switch (position.kind)
    {
    case SSweptPosition::Kind::Latest:
        return values[static_cast<size_t>(position.newer)];
    case SSweptPosition::Kind::Between:
    {
        const double older = values[static_cast<size_t>(position.older)];
        const double newer = values[static_cast<size_t>(position.newer)];
        return position.weight * (newer - older) + older;
    }
    case SSweptPosition::Kind::Default:
        break;
    }
    return defaultValue;
}

IFunction* CSweptValues::Clone() const
{
    return new CSweptValues(*this);
}

bool CSweptValues::Serialize(Serialization::IWriteDataStream& stream) const
{
    const bool wroteVersion = stream.WriteInt32(kSweptVersionEntry, kSweptVersion);
    const bool wroteValues = WriteSweptDoubles(stream, kSweptValuesEntry, kSweptValueItem, values);
    const bool wroteTimes = ring.WriteTimes(stream);
    const bool wroteNumbers = ring.WriteNumbers(stream);
    const bool wroteDefault = stream.WriteDouble(kSweptDefaultEntry, defaultValue);
    return wroteVersion && wroteValues && wroteTimes && wroteNumbers && wroteDefault;
}

bool CSweptValues::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Only one version was ever written; the entry tells whether the record is complete.
    int32_t version = 0;
    const bool readVersion = stream.ReadInt32(kSweptVersionEntry, version);
    const bool readValues = ReadSweptDoubles(stream, kSweptValuesEntry, kSweptValueItem, values);
    const bool readTimes = ring.ReadTimes(stream);
    const bool readNumbers = ring.ReadNumbers(stream);
    const bool readDefault = stream.ReadDouble(kSweptDefaultEntry, defaultValue);
    if (!readDefault && !stream.IsIncremental())
        defaultValue = 0.0;
    // Stored data is never trusted to index the rings, and lists that a complete stream could
    // not supply leave a ring whose samples are partly stale.
    const bool readLists = readValues && readTimes;
    if (!ring.IsConsistent(values.size()) || (!readLists && !stream.IsIncremental()))
    {
        Empty();
        return false;
    }
    const bool readAll = readVersion && readLists && readNumbers && readDefault;
    return readAll || stream.IsIncremental();
}

void CSweptValues::Empty() noexcept
{
    values.clear();
    ring.Clear();
    defaultValue = 0.0;
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CSweptValues, Mirren::Math::IFunction);
