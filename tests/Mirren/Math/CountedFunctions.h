// Test curves and surfaces that count their objects and can tell a half-written function from a
// whole one, for the tests of who deletes what, and that nothing is deleted twice or left behind.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Serialization/DataStream.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace Mirren::Math::Testing
{

// Shared by every object made from one original, clones included; any thread may count.
struct SObjectCounts
{
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};

    [[nodiscard]] int Alive() const { return created.load() - destroyed.load(); }
};

// The entry of the level in the content of the counted objects.
inline constexpr char kCountedLevelEntry[] = "level";

// y = level for every x, kept in several samples that DeSerialize writes one after another, so
// that an evaluation that overlapped a write could see two levels (SamplesAgree). Stored as the
// double "level"; its class id is registered nowhere, so a record of it is read only in place.
class CCountedFunction : public virtual IFunction
{
public:
    static constexpr const char* kClassId = "{5E1F7C3A-0D2B-4C6E-9A41-7B3D2E8F6A10}";
    static constexpr std::size_t kSampleCount = 16;

    CCountedFunction(SObjectCounts& counts, double level) : counts(counts)
    {
        samples.fill(level);
        ++counts.created;
    }
    CCountedFunction(const CCountedFunction& other)
        : IFunction(other), counts(other.counts), samples(other.samples)
    {
        ++counts.created;
    }
    CCountedFunction& operator=(const CCountedFunction&) = delete;
    ~CCountedFunction() override { ++counts.destroyed; }

    // The sample that x selects: every x gives the level of a whole function.
    [[nodiscard]] double Evaluate(double x) const override
    {
        const auto index = static_cast<std::size_t>(x < 0.0 ? -x : x) % kSampleCount;
        return samples[index];
    }
    // Whether every sample holds the same level.
    [[nodiscard]] bool SamplesAgree() const
    {
        for (const double sample : samples)
        {
            if (sample != samples[0])
                return false;
        }
        return true;
    }
    [[nodiscard]] IFunction* Clone() const override { return new CCountedFunction(*this); }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble(kCountedLevelEntry, samples[0]);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        double level = samples[0];
        if (!stream.ReadDouble(kCountedLevelEntry, level))
            return stream.IsIncremental();
        for (double& sample : samples)
            sample = level;
        return true;
    }

private:
    SObjectCounts& counts;
    std::array<double, kSampleCount> samples{};
};

// z = level for every (x, y); otherwise as CCountedFunction, without the samples.
class CCountedBinaryFunction : public virtual IBinaryFunction
{
public:
    static constexpr const char* kClassId = "{5E1F7C3A-0D2B-4C6E-9A41-7B3D2E8F6A11}";

    CCountedBinaryFunction(SObjectCounts& counts, double level) : counts(counts), level(level)
    {
        ++counts.created;
    }
    CCountedBinaryFunction(const CCountedBinaryFunction& other)
        : IBinaryFunction(other), counts(other.counts), level(other.level)
    {
        ++counts.created;
    }
    CCountedBinaryFunction& operator=(const CCountedBinaryFunction&) = delete;
    ~CCountedBinaryFunction() override { ++counts.destroyed; }

    [[nodiscard]] double Evaluate(double, double) const override { return level; }
    [[nodiscard]] IBinaryFunction* Clone() const override
    {
        return new CCountedBinaryFunction(*this);
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble(kCountedLevelEntry, level);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return stream.ReadDouble(kCountedLevelEntry, level) || stream.IsIncremental();
    }

private:
    SObjectCounts& counts;
    double level;
};

} // namespace Mirren::Math::Testing
