// The processor count that sizes the worker pools.
#include "Mirren/System/Processor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

TEST(ProcessorTest, CountsAtLeastOneAndAgreesWithTheStandardLibrary)
{
    const int count = Mirren::System::GetProcessorCount();
    EXPECT_GE(count, 1);
    const unsigned standardCount = std::thread::hardware_concurrency();
    if (standardCount != 0)
    {
        EXPECT_EQ(static_cast<unsigned>(count), standardCount);
    }
}

} // namespace
