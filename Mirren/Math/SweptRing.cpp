// Ring arithmetic, look-back search and stored entries of the swept histories' time ring.
#include "Mirren/Math/SweptRing.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Math
{
namespace
{

// Entries of the stored ring; stored presets and states use them, so they never change.
constexpr char kTimesEntry[] = "times";
constexpr char kTimeItem[] = "time";
constexpr char kCurrentIndexEntry[] = "currentIndex";
constexpr char kMaskEntry[] = "mask";
constexpr char kPointsCountEntry[] = "pointsCount";
constexpr char kDurationEntry[] = "duration";
constexpr char kPointsPerSecondEntry[] = "pointsPerSecond";

constexpr int32_t kMinSweptCapacity = 2;

[[nodiscard]] bool IsPowerOfTwo(size_t size) noexcept
{
    return size != 0 && (size & (size - 1)) == 0;
}

class CDoublesWriter : public virtual Serialization::ISerialize
{
public:
    CDoublesWriter(const std::vector<double>& list, const char* item) noexcept
        : list(list), item(item)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        Core::CCharString name;
        Serialization::FormatContainerCountName(item, name);
        bool isComplete = stream.WriteInt32(name.c_str(), static_cast<int32_t>(list.size()));
        for (size_t index = 0; index < list.size(); ++index)
        {
            Serialization::FormatContainerItemName(item, index, name);
            isComplete = stream.WriteDouble(name.c_str(), list[index]) && isComplete;
        }
        return isComplete;
    }

private:
    const std::vector<double>& list;
    const char* item;
};

class CDoublesReader : public virtual Serialization::IDeSerialize
{
public:
    CDoublesReader(std::vector<double>& list, const char* item) noexcept : list(list), item(item)
    {
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool isIncremental = stream.IsIncremental();
        Core::CCharString name;
        Serialization::FormatContainerCountName(item, name);
        int32_t count = 0;
        if (!stream.ReadInt32(name.c_str(), count))
        {
            // Without a count an incremental stream may still change elements in place, but the
            // list as a whole was not read.
            if (isIncremental)
                static_cast<void>(ReadElements(stream));
            return false;
        }
        if (count < 0 || count > kMaxSweptCapacity)
        {
            list.clear();
            return false;
        }
        list.resize(static_cast<size_t>(count));
        return ReadElements(stream) || isIncremental;
    }

private:
    // Every element is attempted; a missing one keeps its value. True when all were read.
    [[nodiscard]] bool ReadElements(Serialization::IReadDataStream& stream)
    {
        Core::CCharString name;
        bool isComplete = true;
        for (size_t index = 0; index < list.size(); ++index)
        {
            Serialization::FormatContainerItemName(item, index, name);
            isComplete = stream.ReadDouble(name.c_str(), list[index]) && isComplete;
        }
        return isComplete;
    }

    std::vector<double>& list;
    const char* item;
};

// A missing entry keeps the value on an incremental stream and becomes 0 on a complete one.
template<class T, class Read>
[[nodiscard]] bool ReadNumber(Serialization::IReadDataStream& stream, const char* name, T& value,
                              Read read)
{
    if ((stream.*read)(name, value))
        return true;
    if (!stream.IsIncremental())
        value = T{};
    return false;
}

} // namespace

int32_t CSweptRing::RoundCapacity(int32_t n) noexcept
{
    if (n >= kMaxSweptCapacity)
        return kMaxSweptCapacity;
    int32_t size = kMinSweptCapacity;
    while (size < n)
        size <<= 1;
    return size;
}

int32_t CSweptRing::Resize(int32_t n)
{
    const int32_t size = RoundCapacity(n);
    times.assign(static_cast<size_t>(size), 0.0);
    mask = size - 1;
    pointsCount = 0;
    currentIndex = -1;
    return size;
}

void CSweptRing::Clear() noexcept
{
    times.clear();
    currentIndex = 0;
    mask = 0;
    pointsCount = 0;
}

void CSweptRing::SetDuration(double seconds) noexcept
{
    if (seconds != duration)
        duration = seconds;
}

int32_t CSweptRing::GetValidSlot(int32_t age) const noexcept
{
    return (currentIndex - age) & mask;
}

int32_t CSweptRing::Advance(double time)
{
    // NaN would compare as neither earlier nor later and stop the ring from ever taking another
    // sample.
    if (times.empty() || std::isnan(time))
        return -1;
    if (pointsCount > 0 && !(time > times[static_cast<size_t>(currentIndex)]))
        return -1;
    pointsCount = std::min(pointsCount + 1, GetSize());
    currentIndex = (currentIndex + 1) & mask;
    times[static_cast<size_t>(currentIndex)] = time;
    if (pointsCount > 1)
    {
        const double oldest = times[static_cast<size_t>(GetValidSlot(pointsCount - 1))];
        // The count goes through single precision, as the stored rates were always computed.
        pointsPerSecond = static_cast<float>(pointsCount - 1) / (time - oldest);
    }
    return currentIndex;
}

SSweptPosition CSweptRing::Locate(double x) const noexcept
{
    SSweptPosition position;
    if (pointsCount == 0)
        return position;
    if (x >= 0.0)
    {
        position.kind = SSweptPosition::Kind::Latest;
        position.newer = currentIndex;
        return position;
    }
    if (pointsCount == 1)
        return position;
    const double target = times[static_cast<size_t>(currentIndex)] + x;
    // Positions run below 0 and name the slot position & mask; lo is just before the oldest.
    const int32_t lo = currentIndex - pointsCount;
    const int32_t hi = currentIndex - 1;
    // For evenly spaced samples the rate puts the guess next to the target, so the walks below
    // take a few steps. The guess is kept inside the valid samples in floating point, since a
    // far look-back (or a NaN) does not fit an integer.
    const double guess = std::trunc(x * pointsPerSecond + 0.5);
    const int32_t oldestOffset = 1 - pointsCount;
    int32_t offset = 0;
    if (!(guess > oldestOffset))
        offset = oldestOffset;
    else if (guess < 0.0)
        offset = static_cast<int32_t>(guess);
    int32_t i = currentIndex + offset;
    while (i < hi && target > times[static_cast<size_t>(i & mask)])
        ++i;
    while (i > lo && !(target >= times[static_cast<size_t>(i & mask)]))
        --i;
    if (i <= lo)
        return position;
    // A look-back too small to move off the latest time: the slot after the latest is the
    // oldest sample or an unused one, never a neighbour to interpolate with.
    if (i >= currentIndex)
    {
        position.kind = SSweptPosition::Kind::Latest;
        position.newer = currentIndex;
        return position;
    }
    position.kind = SSweptPosition::Kind::Between;
    position.older = i & mask;
    position.newer = (i + 1) & mask;
    const double olderTime = times[static_cast<size_t>(position.older)];
    const double newerTime = times[static_cast<size_t>(position.newer)];
    position.weight = (target - olderTime) / (newerTime - olderTime);
    return position;
}

bool CSweptRing::IsConsistent(size_t sampleCount) const noexcept
{
    const size_t size = times.size();
    if (sampleCount != size)
        return false;
    if (size == 0)
        return mask == 0 && pointsCount == 0 && (currentIndex == -1 || currentIndex == 0);
    if (!IsPowerOfTwo(size) || size < static_cast<size_t>(kMinSweptCapacity) ||
        size > static_cast<size_t>(kMaxSweptCapacity))
        return false;
    if (static_cast<size_t>(mask) != size - 1)
        return false;
    if (pointsCount < 0 || pointsCount > GetSize())
        return false;
    if (currentIndex < -1 || currentIndex > mask || (pointsCount > 0 && currentIndex < 0))
        return false;
    if (pointsCount > 0 && std::isnan(times[static_cast<size_t>(currentIndex)]))
        return false;
    for (int32_t age = 1; age < pointsCount; ++age)
    {
        const double older = times[static_cast<size_t>(GetValidSlot(age))];
        const double newer = times[static_cast<size_t>(GetValidSlot(age - 1))];
        if (!(older < newer))
            return false;
    }
    return true;
}

bool CSweptRing::WriteTimes(Serialization::IWriteDataStream& stream) const
{
    return WriteSweptDoubles(stream, kTimesEntry, kTimeItem, times);
}

bool CSweptRing::ReadTimes(Serialization::IReadDataStream& stream)
{
    return ReadSweptDoubles(stream, kTimesEntry, kTimeItem, times);
}

bool CSweptRing::WriteNumbers(Serialization::IWriteDataStream& stream) const
{
    const bool wroteCurrentIndex = stream.WriteInt32(kCurrentIndexEntry, currentIndex);
    const bool wroteMask = stream.WriteInt32(kMaskEntry, mask);
    const bool wrotePointsCount = stream.WriteInt32(kPointsCountEntry, pointsCount);
    const bool wroteDuration = stream.WriteDouble(kDurationEntry, duration);
    const bool wroteRate = stream.WriteDouble(kPointsPerSecondEntry, pointsPerSecond);
    return wroteCurrentIndex && wroteMask && wrotePointsCount && wroteDuration && wroteRate;
}

bool CSweptRing::ReadNumbers(Serialization::IReadDataStream& stream)
{
    using Stream = Serialization::IReadDataStream;
    const bool readCurrentIndex =
        ReadNumber(stream, kCurrentIndexEntry, currentIndex, &Stream::ReadInt32);
    const bool readMask = ReadNumber(stream, kMaskEntry, mask, &Stream::ReadInt32);
    const bool readPointsCount =
        ReadNumber(stream, kPointsCountEntry, pointsCount, &Stream::ReadInt32);
    const bool readDuration = ReadNumber(stream, kDurationEntry, duration, &Stream::ReadDouble);
    const bool readRate =
        ReadNumber(stream, kPointsPerSecondEntry, pointsPerSecond, &Stream::ReadDouble);
    return readCurrentIndex && readMask && readPointsCount && readDuration && readRate;
}

bool WriteSweptDoubles(Serialization::IWriteDataStream& stream, const char* name, const char* item,
                       const std::vector<double>& list)
{
    return stream.WriteObject(name, CDoublesWriter(list, item));
}

bool ReadSweptDoubles(Serialization::IReadDataStream& stream, const char* name, const char* item,
                      std::vector<double>& list)
{
    CDoublesReader reader(list, item);
    return stream.ReadObject(name, reader);
}

} // namespace Mirren::Math
