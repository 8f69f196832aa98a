// The process's SVG documents: a file parsed once and again when it changed on disk, refusals,
// a folder prepared ahead on a thread of its own, and one document drawn by several threads.
#include "Mirren/Graphics/SVGDocumentStore.h"

#include "Mirren/Graphics/GdiBitmap.h"
#include "Platform/Headless/Desktop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

namespace fs = std::filesystem;

// A document of width × 10 pixels; widths of as many digits give files of one size.
std::string SVGOfWidth(int width)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
           "' height='10'><rect width='100%' height='100%'/></svg>";
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

double StoredWidth(const fs::path& path)
{
    const std::unique_ptr<IConstSVGImage> image(CreateStoredSVGImage(path.c_str()));
    return image ? image->GetWidth() : -1.0;
}

class SVGDocumentStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        folder = fs::path(testing::TempDir()) /
                 ("svg-store-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder / "images");
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(SVGDocumentStoreTest, AFileChangedOnDiskIsParsedAgain)
{
    const fs::path file = folder / "changing.svg";
    WriteFile(file, SVGOfWidth(10));
    const std::unique_ptr<IConstSVGImage> before(CreateStoredSVGImage(file.c_str()));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetWidth(), 10.0);

    WriteFile(file, SVGOfWidth(200));
    EXPECT_EQ(StoredWidth(file), 200.0);
    // An image handed out keeps the document it was made over.
    EXPECT_EQ(before->GetWidth(), 10.0);
}

TEST_F(SVGDocumentStoreTest, WhatIsNoReadableDocumentGivesNull)
{
    WriteFile(folder / "broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'");
    EXPECT_EQ(CreateStoredSVGImage(nullptr), nullptr);
    EXPECT_EQ(CreateStoredSVGImage((folder / "missing.svg").c_str()), nullptr);
    EXPECT_EQ(CreateStoredSVGImage((folder / "images").c_str()), nullptr);
    EXPECT_EQ(CreateStoredSVGImage((folder / "broken.svg").c_str()), nullptr);
    // Once it parses, it is read.
    WriteFile(folder / "broken.svg", SVGOfWidth(12));
    EXPECT_EQ(StoredWidth(folder / "broken.svg"), 12.0);
}

TEST_F(SVGDocumentStoreTest, APreparedFolderIsParsedBeforeTheFirstRequest)
{
    const fs::path inner = folder / "images" / "inner.svg";
    const fs::path top = folder / "TOP.SVG";
    WriteFile(inner, SVGOfWidth(10));
    WriteFile(top, SVGOfWidth(30));
    struct stat innerStatus
    {
    };
    ASSERT_EQ(stat(inner.c_str(), &innerStatus), 0);

    // The trailing separator, as a skin file's folder is given.
    PrepareSVGFolderInBackground((folder.string() + "/").c_str());
    WaitForSVGFolderPreparation();
    // The file changes behind the store's back, its size and time of change kept: what is read
    // now is what the preparation parsed.
    WriteFile(inner, SVGOfWidth(20));
    const timespec times[2] = {innerStatus.st_atim, innerStatus.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, inner.c_str(), times, 0), 0);
    EXPECT_EQ(StoredWidth(inner), 10.0);
    EXPECT_EQ(StoredWidth(top), 30.0);

    // Only the first preparation of a process runs.
    PrepareSVGFolderInBackground(folder.c_str());
    WaitForSVGFolderPreparation();
}

TEST_F(SVGDocumentStoreTest, ThreadsDrawOneDocumentAtOnce)
{
    const fs::path file = folder / "shared.svg";
    WriteFile(file, SVGOfWidth(40));
    constexpr int kThreads = 4;
    constexpr int kDrawings = 25;
    std::vector<std::unique_ptr<IConstSVGImage>> images;
    for (int thread = 0; thread < kThreads; ++thread)
        images.emplace_back(CreateStoredSVGImage(file.c_str()));
    std::vector<int> drawn(kThreads, 0);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        ASSERT_NE(images[thread], nullptr);
        threads.emplace_back(
            [&, thread]
            {
                for (int drawing = 0; drawing < kDrawings; ++drawing)
                {
                    const CBitmap raster(RasterizeSVGImage(*images[thread], 1.0));
                    if (raster.GetSize().width == 40)
                        ++drawn[thread];
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(drawn[thread], kDrawings) << thread;
}

} // namespace
} // namespace Mirren::Graphics
