// Compares a captured image with a reference PNG under tests/fixtures within a tolerance, and
// leaves the capture and a difference image in the test's working folder when they differ.
// With CORVEX_UPDATE_REFERENCES=1 in the environment the capture is written as the new
// reference instead (a developer looks at it before committing it); a test never does that on
// its own.
#pragma once

#include "Platform/Headless/Capture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace Corvex::Testing
{

struct CImageTolerance
{
    // The largest difference of one channel (0-255) that still counts as equal.
    int channelDifference = 2;
    // The share of pixels (0-1) that may differ by more.
    double differingShare = 0.0;
};

// The 32-bit word of a pixel of an ARGB32 image (0xAARRGGBB, premultiplied).
inline std::uint32_t ReadImageWord(cairo_surface_t* image, int x, int y)
{
    cairo_surface_flush(image);
    std::uint32_t word = 0;
    std::memcpy(&word,
        cairo_image_surface_get_data(image) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(image) + 4 * x,
        4);
    return word;
}

namespace Detail
{

inline int GetLargestChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int difference = static_cast<int>((a >> shift) & 0xFFu) -
            static_cast<int>((b >> shift) & 0xFFu);
        largest = std::max(largest, std::abs(difference));
    }
    return largest;
}

} // namespace Detail

// referenceName is a path below tests/fixtures, such as "platform/paint-two-rects.png".
inline ::testing::AssertionResult MatchesReference(cairo_surface_t* capture,
    const std::string& referenceName, const CImageTolerance& tolerance = {})
{
    namespace fs = std::filesystem;
    if (capture == nullptr)
        return ::testing::AssertionFailure() << "no capture";
    const fs::path reference = fs::path(CORVEX_FIXTURES_DIR) / referenceName;
    const char* const update = std::getenv("CORVEX_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1")
    {
        fs::create_directories(reference.parent_path());
        return Platform::Headless::WritePng(capture, reference.c_str())
            ? ::testing::AssertionSuccess() << "reference written: " << reference
            : ::testing::AssertionFailure() << "cannot write " << reference;
    }
    cairo_surface_t* const expected = Platform::Headless::ReadPng(reference.c_str());
    if (expected == nullptr)
        return ::testing::AssertionFailure() << "cannot read reference " << reference;
    cairo_surface_flush(capture);
    const int width = cairo_image_surface_get_width(capture);
    const int height = cairo_image_surface_get_height(capture);
    std::int64_t differing = 0;
    int largest = 0;
    cairo_surface_t* const difference =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
    const bool isSameSize = width == cairo_image_surface_get_width(expected) &&
        height == cairo_image_surface_get_height(expected);
    if (isSameSize)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const int channel = Detail::GetLargestChannelDifference(
                    ReadImageWord(capture, x, y), ReadImageWord(expected, x, y));
                largest = std::max(largest, channel);
                const bool isOff = channel > tolerance.channelDifference;
                differing += isOff ? 1 : 0;
                // Red where it is off, grey as dark as the difference elsewhere.
                const std::uint32_t mark =
                    isOff ? 0xFFFF0000u : 0xFF000000u | (channel * 0x010101u);
                const int stride = cairo_image_surface_get_stride(difference);
                std::memcpy(cairo_image_surface_get_data(difference) +
                        static_cast<std::ptrdiff_t>(y) * stride + 4 * x,
                    &mark, 4);
            }
        cairo_surface_mark_dirty(difference);
    }
    cairo_surface_destroy(expected);
    const double share = width * height > 0 ? static_cast<double>(differing) / (width * height) : 0;
    if (isSameSize && share <= tolerance.differingShare)
    {
        cairo_surface_destroy(difference);
        return ::testing::AssertionSuccess();
    }
    const fs::path folder = fs::current_path() / "image-failures";
    fs::create_directories(folder);
    const std::string stem = fs::path(referenceName).stem().string();
    Platform::Headless::WritePng(capture, (folder / (stem + ".capture.png")).c_str());
    Platform::Headless::WritePng(difference, (folder / (stem + ".difference.png")).c_str());
    cairo_surface_destroy(difference);
    auto failure = ::testing::AssertionFailure();
    if (!isSameSize)
        failure << "size " << width << "x" << height << " differs from the reference's";
    else
        failure << differing << " pixels (share " << share << ") differ by more than "
                << tolerance.channelDifference << " (largest " << largest << ")";
    return failure << "; capture and difference in " << folder;
}

} // namespace Corvex::Testing
