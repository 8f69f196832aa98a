// The plug-in's input parameter values as the host sets them through the process call, read by
// the internals without a lock: the values the core's parameters come from.
#pragma once

#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Containers/Vector.h"

#include <atomic>
#include <memory>

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
} // namespace Mirren::DataModel::Objects

namespace MirrenExt::VST3Plugin
{

// One plain value per input parameter (the plug-in's numbering, 0 is "Bypass"), each with the
// host's normalised value. The host's 0..1 covers the description's range through its position
// mapper. Written by the audio thread (and the main thread while no block runs); read by any.
class CVST3InputParamValues final
    : public Mirren::Containers::IConstValueVector<double>
{
public:
    using IConstParamInfos = Mirren::Containers::IConstVector<Mirren::DataModel::Objects::IConstParamInfo>;

    // Not RT. Each value starts at its description's default; infos must outlive this object.
    explicit CVST3InputParamValues(const IConstParamInfos& infos);
    ~CVST3InputParamValues() override;

    [[nodiscard]] int GetCount() const override { return count; }
    // The plain value; 0 outside the range.
    [[nodiscard]] double GetAt(int index) const override;

    // RT: stores the host's value (limited to 0..1) and its plain value. False for an index out
    // of range or a value that is not a number.
    bool SetNormalized(int index, double normalized) noexcept;
    [[nodiscard]] double GetNormalized(int index) const noexcept;
    // The conversions between the host's and the plug-in's scale of one parameter.
    [[nodiscard]] double ToPlain(int index, double normalized) const noexcept;
    [[nodiscard]] double ToNormalized(int index, double plain) const noexcept;

private:
    const IConstParamInfos& infos;
    int count = 0;
    std::unique_ptr<std::atomic<double>[]> plainValues;
    std::unique_ptr<std::atomic<double>[]> normalizedValues;
};

} // namespace MirrenExt::VST3Plugin
