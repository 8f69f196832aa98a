// The length in bytes of a model string's current text, as a value that a derived parameter reads.
#pragma once

#include "Mirren/AppEngine/SkinModel.h"

namespace Mirren::AppEngine
{

// Reads string on every call; string is borrowed and must outlive it.
class CStringLength
{
public:
    explicit CStringLength(const ISkinModel::ConstString* string) : string(string) {}
    virtual ~CStringLength() = default;

    // The bytes of the current text, 0 for a null text.
    [[nodiscard]] int GetLength() const;

private:
    const ISkinModel::ConstString* const string;
};

} // namespace Mirren::AppEngine
