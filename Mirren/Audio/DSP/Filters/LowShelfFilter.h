// The low shelf: raises or lowers everything below a corner frequency by a gain in decibels,
// for the equalisers' low band.
#pragma once

#include "Mirren/Audio/DSP/Filters/ShelfFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// Calls follow IFilter; one thread at a time.
class CLowShelfFilter : public CShelfFilter
{
public:
    explicit CLowShelfFilter(const Create& create) : CShelfFilter(create, false) {}
    // For Clone.
    CLowShelfFilter(const CLowShelfFilter& other) = default;
    ~CLowShelfFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CLowShelfFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
