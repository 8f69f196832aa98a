// The PCA value: its stored form, checked before it sizes anything, its copies and comparison,
// and the analysis kept in step with the samples. Registered so that stored states re-create it.
#include "Mirren/AppEngine/ModelActions/PCADataPropertyValue.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"

#include <limits>

namespace Mirren::AppEngine::ModelActions
{

namespace PCADataPropertyValueFile
{

// Keeps the raw samples beside a PCA model and a plane made from that model. Reset fixes the
// number of variables, AddSample feeds the model and the sample list together, and Analyze must
// follow before the model's results and the plane describe those samples. Serialize writes the
// samples alone, turned from sample order into variable order; DeSerialize checks the counts
// against the stored block, turns the samples back and runs the same Reset, AddSample and Analyze
// path.
constexpr const char* kVariablesCountEntry = "variables_count";
constexpr const char* kValuesCountEntry = "values_count";
constexpr const char* kBinaryDataEntry = "binary_data";

// True when counts fit the model (variables in int32) and their bytes fit one block.
bool AreCountsValid(std::int64_t variables, std::int64_t values)
{
    // The int32 limit matters because DeSerialize narrows the variable count for Reset after this
    // check.
    if (variables < 0 || values < 0 || variables > std::numeric_limits<std::int32_t>::max())
        return false;
    const std::int64_t maxValues =
        std::numeric_limits<std::int64_t>::max() / static_cast<std::int64_t>(sizeof(double));
    // Dividing the limit avoids the overflow that multiplying the counts could cause. The test for
    // zero variables comes first because it guards the division; any non-negative sample count
    // passes with it.
    return variables == 0 || values <= maxValues / variables;
}

} // namespace PCADataPropertyValueFile

namespace ValueFile = PCADataPropertyValueFile;

CPCADataPropertyValue::CPCADataPropertyValue() : plane(std::make_unique<Math::CPCAPlane>(model)) {}

// The plane is made from this object's own model, not from other's. That relies on model being
// declared before plane, so that it is already copied when the plane is constructed.
CPCADataPropertyValue::CPCADataPropertyValue(const CPCADataPropertyValue& other)
    : samples(other.samples), model(other.model), plane(std::make_unique<Math::CPCAPlane>(model))
{
    plane->Build();
}

CPCADataPropertyValue::~CPCADataPropertyValue() = default;

const void* CPCADataPropertyValue::GetInterface(const char* id) const
{
    // Shares the lookup of the other overload. Casting const away is harmless to the object
    // because the lookup changes nothing, and the result goes back to the caller as const.
    return const_cast<CPCADataPropertyValue*>(this)->GetInterface(id);
}

void* CPCADataPropertyValue::GetInterface(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (Core::StringEquals(id, kClassId))
        return this;
    // The interface is a virtual base, so its address may differ from this. The cast has to happen
    // before the pointer turns into void*, since the caller converts it back to the type that the
    // id names.
    if (Core::StringEquals(id, IDynamicPropertyValue::kInterfaceId))
        return static_cast<IDynamicPropertyValue*>(this);
    return nullptr;
}

const CPCADataPropertyValue* CPCADataPropertyValue::FromPropertyValue(
    const DataModel::Objects::IDynamicPropertyValue& propertyValue)
{
    // C++ does not allow a static_cast from a virtual base down to the derived class, so the way
    // goes through the class id. GetInterface returns exactly this type for it, and a null result
    // stays null.
    return static_cast<const CPCADataPropertyValue*>(propertyValue.GetInterface(kClassId));
}

std::int32_t CPCADataPropertyValue::GetVariablesCount() const noexcept
{
    return model.GetDimensions();
}

std::int64_t CPCADataPropertyValue::GetSamplesCount() const noexcept
{
    return model.GetSampleCount();
}

void CPCADataPropertyValue::Reset(std::int32_t variablesCount)
{
    samples.clear();
    model.Clear();
    (void)model.SetDimensions(variablesCount < 0 ? 0 : variablesCount);
    // This plane is not built yet; Analyze makes and builds the one that belongs to the samples
    // added next.
    plane = std::make_unique<Math::CPCAPlane>(model);
}

bool CPCADataPropertyValue::AddSample(std::span<const double> values)
{
    const auto count = static_cast<std::size_t>(GetVariablesCount());
    // The sample list grows only once the model has accepted the sample, so both hold the same
    // samples in the same order. Serialize depends on this when it indexes samples by the model's
    // counts. Values beyond the variable count are not stored in the list.
    if (values.size() < count || !model.AddSample(values))
        return false;
    samples.insert(samples.end(), values.begin(), values.begin() + static_cast<long>(count));
    return true;
}

void CPCADataPropertyValue::Analyze()
{
    // The model has to be analysed first, because the plane is built from its results.
    model.Analyze();
    plane = std::make_unique<Math::CPCAPlane>(model);
    plane->Build();
}

bool CPCADataPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
    const std::int64_t variables = GetVariablesCount();
    const std::int64_t values = GetSamplesCount();
    // Variable after variable: the transpose of the samples as they were added.
    std::vector<double> columns(samples.size());
    // With 2 variables and 3 samples, a0 b0 a1 b1 a2 b2 becomes a0 a1 a2 b0 b1 b2: for v = 1 and s
    // = 0, the value at index 1 moves to index 3.
    for (std::int64_t v = 0; v < variables; ++v)
        for (std::int64_t s = 0; s < values; ++s)
            columns[static_cast<std::size_t>(v * values + s)] =
                samples[static_cast<std::size_t>(s * variables + v)];
    return stream.WriteInt64(ValueFile::kVariablesCountEntry, variables) &&
           stream.WriteInt64(ValueFile::kValuesCountEntry, values) &&
           stream.WriteBytes(ValueFile::kBinaryDataEntry, columns.data(),
                             columns.size() * sizeof(double));
}

bool CPCADataPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::int64_t variables = GetVariablesCount();
    std::int64_t values = GetSamplesCount();
    (void)stream.ReadInt64(ValueFile::kVariablesCountEntry, variables);
    (void)stream.ReadInt64(ValueFile::kValuesCountEntry, values);
    if (!ValueFile::AreCountsValid(variables, values))
    {
        Reset(0);
        return false;
    }
    Reset(static_cast<std::int32_t>(variables));
    // No block is read when either count is zero. With 3 variables and no samples, the value keeps
    // its 3 variables and counts as read successfully.
    if (variables == 0 || values == 0)
    {
        Analyze();
        return true;
    }
    // The block's size is checked before anything is sized by the counts.
    const auto bytes = static_cast<std::uint64_t>(variables * values) * sizeof(double);
    std::uint64_t size = 0;
    // The call without a buffer asks for the size alone. For 3 variables and 4 samples it must be
    // exactly 96 bytes, so counts that claim more than the block holds are refused before columns
    // is allocated.
    if (!stream.ReadBytesInto(ValueFile::kBinaryDataEntry, nullptr, size) || size != bytes)
    {
        Reset(0);
        return false;
    }
    std::vector<double> columns(static_cast<std::size_t>(variables * values));
    if (!stream.ReadBytesInto(ValueFile::kBinaryDataEntry, columns.data(), size))
    {
        Reset(0);
        return false;
    }
    // One row buffer serves all samples, since AddSample copies the values out of it. The loop
    // reverses the transpose made in Serialize.
    std::vector<double> sample(static_cast<std::size_t>(variables));
    for (std::int64_t s = 0; s < values; ++s)
    {
        for (std::int64_t v = 0; v < variables; ++v)
            sample[static_cast<std::size_t>(v)] = columns[static_cast<std::size_t>(v * values + s)];
        (void)AddSample(sample);
    }
    Analyze();
    return true;
}

DataModel::Objects::IDynamicPropertyValue* CPCADataPropertyValue::Clone() const
{
    return new CPCADataPropertyValue(*this);
}

bool CPCADataPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    const auto* const value =
        static_cast<const CPCADataPropertyValue*>(other.GetInterface(kClassId));
    // The counts are compared as well because 2 variables with 3 samples and 3 variables with 2
    // samples both give 6 doubles. The analysis is left out, as it derives from the samples. A NaN
    // among the samples makes the values unequal, even for a copy.
    return value != nullptr && value->GetVariablesCount() == GetVariablesCount() &&
           value->GetSamplesCount() == GetSamplesCount() && value->samples == samples;
}

} // namespace Mirren::AppEngine::ModelActions

MIRREN_REGISTER_CLASS(Mirren::AppEngine::ModelActions::CPCADataPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
