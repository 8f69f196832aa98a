// Test support for the parameter text converters: the text of a value as a std::string.
#pragma once

#include "Mirren/DataModel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::Objects
{

// The converter's text for value; the array it hands out is released here.
inline std::string ConvertedText(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, &text);
    EXPECT_NE(text, nullptr);
    if (text == nullptr)
        return {};
    const std::unique_ptr<char[]> owned(text);
    return std::string(owned.get());
}

} // namespace Mirren::DataModel::Objects
