// The result of a principal-component analysis as the value of a custom property: the analysed
// samples with their analysis and plane, stored as the samples alone and analysed again on
// reading. The projection and synthesis actions read it from the property.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Math/PCAModel.h"
#include "Mirren/Math/PCAPlane.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Mirren::AppEngine::ModelActions
{

// Entries of the stored form, in the order written: "variables_count" (int64), "values_count"
// (int64, the samples) and "binary_data", values_count × variables_count doubles in the byte
// order of the machine, variable after variable (every sample of variable 0, then of 1...).
//
// Owned by whoever made it (a property keeps clones); one thread at a time.
class CPCADataPropertyValue final : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}";

    // No variables, no samples.
    CPCADataPropertyValue();
    // Copies the samples and their analysis; the plane is built again over the copy.
    CPCADataPropertyValue(const CPCADataPropertyValue& other);
    CPCADataPropertyValue& operator=(const CPCADataPropertyValue&) = delete;
    ~CPCADataPropertyValue() override;

    // Itself for its class id and for IDynamicPropertyValue's; null for anything else.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the stored samples and analyses them. False, leaving the value empty, when a count
    // is negative, too large to hold, or does not match the size of "binary_data".
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // True when other is a PCA value with the same counts and equal samples.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    // The PCA value behind a property's value; null when it holds another kind of value.
    [[nodiscard]] static const CPCADataPropertyValue*
    FromPropertyValue(const DataModel::Objects::IDynamicPropertyValue& propertyValue);

    // Drops the samples and the analysis and sets the number of variables (a negative count
    // reads as 0).
    void Reset(std::int32_t variablesCount);
    // Appends a sample of the first GetVariablesCount() values; false, changing nothing, when
    // there are fewer.
    [[nodiscard]] bool AddSample(std::span<const double> values);
    // Analyses the samples and builds the plane over them.
    void Analyze();

    [[nodiscard]] std::int32_t GetVariablesCount() const noexcept;
    [[nodiscard]] std::int64_t GetSamplesCount() const noexcept;
    // Sample after sample, GetVariablesCount() values each, in the order added.
    [[nodiscard]] std::span<const double> GetSamples() const noexcept { return samples; }
    [[nodiscard]] const Math::CPCAModel& GetModel() const noexcept { return model; }
    [[nodiscard]] const Math::CPCAPlane& GetPlane() const noexcept { return *plane; }

private:
    // Sample after sample, as added.
    std::vector<double> samples;
    Math::CPCAModel model;
    // Made anew with every analysis, so that no layout of earlier samples outlives them.
    std::unique_ptr<Math::CPCAPlane> plane;
};

} // namespace Mirren::AppEngine::ModelActions
