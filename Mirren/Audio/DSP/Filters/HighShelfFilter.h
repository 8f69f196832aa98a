// The high shelf: raises or lowers everything above a corner frequency by a gain in decibels,
// for the equalisers' high band.
#pragma once

#include "Mirren/Audio/DSP/Filters/ShelfFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// Calls follow IFilter; one thread at a time.
class CHighShelfFilter : public CShelfFilter
{
public:
    explicit CHighShelfFilter(const Create& create) : CShelfFilter(create, true) {}
    // For Clone.
    CHighShelfFilter(const CHighShelfFilter& other) = default;
    ~CHighShelfFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CHighShelfFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
