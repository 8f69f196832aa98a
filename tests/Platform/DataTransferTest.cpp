// Releasing storage media: what is owned is freed, what someone else owns is handed back
// through its release object, and the medium is left empty.
#include "Platform/Brush.h"
#include "Platform/DataTransfer.h"
#include "Platform/Gdi.h"

#include "DragDropTestSupport.h"

#include <gtest/gtest.h>

namespace Platform
{
namespace
{

using Testing::CCountedObject;

// Fills a storage medium of each kind by hand, releases it, and checks what became of the contents
// and the fields. Blocks and drawing objects are tried with and without a release object, which
// decides whether the contents are freed or left to their owner. CCountedObject stands in for
// owners and interfaces and starts with one reference, so a count of 0 shows that exactly one was
// released.
TEST(DataTransferTest, ReleasingAGlobalMediumFreesItsBlockUnlessSomeoneElseOwnsIt)
{
    for (const bool hasReleaseObject : {false, true})
    {
        SCOPED_TRACE(hasReleaseObject);
        CCountedObject owner;
        CStorageMedium medium;
        medium.kind = Tymed::HGlobal;
        medium.global = GlobalAlloc(Gmem::Moveable, 32);
        medium.releaseObject = hasReleaseObject ? &owner : nullptr;
        // Kept aside because releasing clears medium.global, and the block's fate is checked
        // afterwards.
        const GlobalHandle block = medium.global;

        ReleaseStgMedium(&medium);

        EXPECT_EQ(GlobalSize(block) != 0, hasReleaseObject);
        EXPECT_EQ(owner.GetCount(), hasReleaseObject ? 0u : 1u);
        EXPECT_EQ(medium.kind, Tymed::Null);
        EXPECT_EQ(medium.global, kNoGlobal);
        EXPECT_EQ(medium.releaseObject, nullptr);
        // With a release object the block outlived the medium, so the test has to free it.
        GlobalFree(block);
    }
}

TEST(DataTransferTest, ReleasingADrawingObjectMediumDeletesItUnlessSomeoneElseOwnsIt)
{
    for (const bool hasReleaseObject : {false, true})
    {
        SCOPED_TRACE(hasReleaseObject);
        CCountedObject owner;
        const GdiHandle brush = CreateSolidBrush(MakeRgb(9, 8, 7));
        CStorageMedium medium;
        medium.kind = Tymed::Gdi;
        medium.handle = MediumHandleOf(brush);
        medium.releaseObject = hasReleaseObject ? &owner : nullptr;

        ReleaseStgMedium(&medium);

        // A deleted object has type 0, so a nonzero type means that the brush survived.
        EXPECT_EQ(GetObjectType(brush) != 0, hasReleaseObject);
        EXPECT_EQ(owner.GetCount(), hasReleaseObject ? 0u : 1u);
        EXPECT_EQ(medium.handle, nullptr);
        DeleteObject(brush);
    }
}

TEST(DataTransferTest, ReleasingAnInterfaceMediumReleasesTheInterfaceAndTheReleaseObject)
{
    for (const std::uint32_t kind : {Tymed::IStream, Tymed::IStorage})
    {
        SCOPED_TRACE(kind);
        CCountedObject stream;
        CCountedObject owner;
        CStorageMedium medium;
        medium.kind = kind;
        // Unlike a block or a brush, an interface loses its reference even when a release object
        // is present.
        medium.object = &stream;
        medium.releaseObject = &owner;

        ReleaseStgMedium(&medium);

        EXPECT_EQ(stream.GetCount(), 0u);
        EXPECT_EQ(owner.GetCount(), 0u);
        EXPECT_EQ(medium.object, nullptr);
    }
}

TEST(DataTransferTest, ReleasingAFileMediumFreesItsPath)
{
    // Leak checkers see a path that is not freed.
    CStorageMedium medium;
    medium.kind = Tymed::File;
    medium.handle = CoTaskMemAlloc(64);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.handle, nullptr);
    // A null medium is accepted and nothing happens.
    ReleaseStgMedium(nullptr);
}

} // namespace
} // namespace Platform
