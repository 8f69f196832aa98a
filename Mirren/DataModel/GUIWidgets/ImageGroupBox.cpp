// The nine pieces of the group box: their layout from the image sizes, drawing, hit testing,
// opacity, translucency and the opaque area cut out of the clip; and the widget holding them.
#include "Mirren/DataModel/GUIWidgets/ImageGroupBox.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SurfaceHelpers.h"

#include <algorithm>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Graphics::kSnapBottom;
using Graphics::kSnapLeft;
using Graphics::kSnapRight;
using Graphics::kSnapTop;

// The edges that meet a neighbouring piece, never the box's outer edges.
constexpr int kGroupBoxSnapFlags[CImageGroupBoxGraphics::kPieceCount] = {
    kSnapBottom | kSnapRight,
    kSnapLeft | kSnapBottom | kSnapRight,
    kSnapLeft | kSnapBottom,
    kSnapTop | kSnapBottom | kSnapRight,
    kSnapTop | kSnapLeft | kSnapBottom | kSnapRight,
    kSnapTop | kSnapLeft | kSnapBottom,
    kSnapTop | kSnapRight,
    kSnapTop | kSnapLeft | kSnapRight,
    kSnapTop | kSnapLeft,
};

// The pieces that fill between the corners.
constexpr int kGroupBoxFillPieces[] = {1, 3, 4, 5, 7};

bool IsGroupBoxPieceIndex(int piece)
{
    return piece >= 0 && piece < CImageGroupBoxGraphics::kPieceCount;
}

} // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
    // Only the edges and the centre get the fill mode; the corners keep the mode they were built
    // with.
    for (const int piece : kGroupBoxFillPieces)
        pieces[piece].SetMode(fillMode);
    for (int piece = 0; piece < kPieceCount; ++piece)
        pieces[piece].SetSnapFlags(kGroupBoxSnapFlags[piece]);
}

void CImageGroupBoxGraphics::SetPieceImage(int piece, Graphics::ISharedImageResource* image,
                                           Graphics::I2DDrawer* mask)
{
    // The index is checked before the array is touched. On this early return neither pointer has
    // been handed on, so both still belong to the caller.
    if (!IsGroupBoxPieceIndex(piece))
        return;
    pieces[piece].SetImage(image, mask);
    InvalidateAll();
}

void CImageGroupBoxGraphics::SetFillMode(int mode)
{
    // Compared before the member is overwritten; afterwards the two would always be equal and no
    // redraw would be asked.
    const bool isChanged = mode != fillMode;
    fillMode = mode;
    for (const int piece : kGroupBoxFillPieces)
        pieces[piece].SetMode(mode);
    if (isChanged)
        InvalidateAll();
}

void CImageGroupBoxGraphics::SetSize(const Core::C2DSize& newSize)
{
    // The base must store the size first, because LayOut reads it back through GetSize.
    C2DGraphicsBase::SetSize(newSize);
    LayOut();
}

// Places the pieces from the box size and the nine image sizes. In a box of 100 by 50 with every
// image 10 by 10, the right column starts at x = 90, the bottom row at y = 40, the top edge is 80
// wide, the left edge 30 high and the centre 80 by 30 at (10, 10).
void CImageGroupBoxGraphics::LayOut()
{
    const Core::C2DSize box = GetSize();
    std::array<Core::C2DSize, kPieceCount> images{};
    for (int piece = 0; piece < kPieceCount; ++piece)
        images[piece] = pieces[piece].GetImageSize();
    const auto width = [&images](int piece) { return images[piece].width; };
    const auto height = [&images](int piece) { return images[piece].height; };

    // The right column and the bottom row are measured back from the far sides, so in a box
    // smaller than its images these positions fall inside the opposite pieces or below 0.
    positions = {{
        {0, 0},
        {width(0), 0},
        {box.width - width(2), 0},
        {0, height(0)},
        {width(3), height(1)},
        {box.width - width(5), height(2)},
        {0, box.height - height(6)},
        {width(6), box.height - height(7)},
        {box.width - width(8), box.height - height(8)},
    }};
    // Corners keep their image size. An edge keeps its image's thickness and takes the length its
    // two corners leave; the limit at 0 matters when they leave none: 15 wide with two corners of
    // 10 would give -5.
    sizes = images;
    sizes[1] = {std::max(box.width - width(2) - width(0), 0), height(1)};
    sizes[7] = {std::max(box.width - width(8) - width(6), 0), height(7)};
    sizes[3] = {width(3), std::max(box.height - height(6) - height(0), 0)};
    sizes[5] = {width(5), std::max(box.height - height(8) - height(2), 0)};
    // The centre is bounded by the thickness of the four edges, not by the corners, so corners
    // larger than the edges overlap it.
    sizes[4] = {std::max(box.width - width(5) - width(3), 0),
                std::max(box.height - height(7) - height(1), 0)};

    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        Graphics::CImageGraphics& graphics = pieces[piece];
        graphics.SetSize(sizes[piece]);
        const bool isMiddleColumn = piece % 3 == 1;
        const bool isMiddleRow = piece / 3 == 1;
        // The flag is set across the outer columns, whose width is that of their image, and
        // cleared for pieces 1, 4 and 7, whose width comes from the box. The next line does the
        // same by rows, so the left edge has it in x but not in y.
        graphics.SetStretchX(!isMiddleColumn && sizes[piece].width == width(piece));
        graphics.SetStretchY(!isMiddleRow && sizes[piece].height == height(piece));
    }
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface)
{
    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        // Each translation starts from the box's own origin; without the save and restore the
        // offsets would add up from piece to piece. Where pieces overlap, the higher number is
        // drawn on top.
        surface.SaveState();
        surface.GetTransform().Translate(positions[piece].x, positions[piece].y);
        pieces[piece].Draw(surface);
        surface.RestoreState();
    }
}

bool CImageGroupBoxGraphics::HitTest(const Core::C2DPoint& point)
{
    for (int piece = 0; piece < kPieceCount; ++piece)
        if (pieces[piece].HitTest({point.x - positions[piece].x, point.y - positions[piece].y}))
            return true;
    return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double alpha)
{
    bool isTakenByAll = true;
    // The call stands before the && so that it still runs after a piece has refused; the other way
    // round, the remaining pieces would be skipped.
    for (Graphics::CImageGraphics& piece : pieces)
        isTakenByAll = piece.SetOpacity(alpha) && isTakenByAll;
    return isTakenByAll;
}

bool CImageGroupBoxGraphics::IsPieceEmpty(int piece) const
{
    // One side of 0 is enough to make a piece empty, since it then has no area to cover.
    const Core::C2DSize image = pieces[piece].GetImageSize();
    return image.width == 0 || image.height == 0;
}

bool CImageGroupBoxGraphics::IsTransparent()
{
    std::array<bool, kPieceCount> empty{};
    int emptyCount = 0;
    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        empty[piece] = IsPieceEmpty(piece);
        if (empty[piece])
            ++emptyCount;
        // A piece without an image covers nothing and hides nothing: only the others count.
        else if (pieces[piece].IsTransparent())
            return true;
    }
    if (emptyCount == kPieceCount)
        return true;
    // When the other eight images are 0 by 0, the layout starts the centre at (0, 0) and gives it
    // the whole box, so the row and column test below must not see this case.
    if (emptyCount == kPieceCount - 1 && !empty[4])
        return false;
    // The index serves as a row and as a column. Images in the top row only pass the row test but
    // fail in column 0, where piece 0 has an image and piece 3 has none. If no line is mixed, all
    // nine pieces have opaque images.
    for (int line = 0; line < 3; ++line)
    {
        const int row = line * 3;
        if (empty[row] != empty[row + 1] || empty[row] != empty[row + 2])
            return true;
        if (empty[line] != empty[line + 3] || empty[line] != empty[line + 6])
            return true;
    }
    return false;
}

void CImageGroupBoxGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface,
                                               const Core::C2DPoint& origin,
                                               const Core::C2DRectangle& area)
{
    if (!IsTransparent())
    {
        C2DGraphicsBase::ExcludeOpaqueArea(surface, origin, area);
        return;
    }
    // Pieces can reach outside a box that is smaller than its images; cutting with this
    // intersection keeps them from excluding anything beyond the box.
    const Core::C2DRectangle limited =
        Core::Intersection(Core::C2DRectangle(origin, GetSize()), area);
    if (limited.width < 1 || limited.height < 1)
        return;
    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        pieces[piece].ExcludeOpaqueArea(
            surface, {origin.x + positions[piece].x, origin.y + positions[piece].y}, limited);
        // Once nothing is left of the clip, further pieces have nothing to cut out.
        if (Graphics::IsClipEmpty(surface))
            return;
    }
}

Core::C2DPoint CImageGroupBoxGraphics::GetPiecePosition(int piece) const
{
    return IsGroupBoxPieceIndex(piece) ? positions[piece] : Core::C2DPoint{};
}

Core::C2DSize CImageGroupBoxGraphics::GetPieceSize(int piece) const
{
    return IsGroupBoxPieceIndex(piece) ? sizes[piece] : Core::C2DSize{};
}

Graphics::CImageGraphics& CImageGroupBoxGraphics::GetPiece(int piece)
{
    // A reference cannot stand for "no piece", so a bad index is moved to the nearest one: -1
    // gives piece 0 and 9 gives piece 8. Image changes made through the reference do not run
    // LayOut.
    return pieces[std::clamp(piece, 0, kPieceCount - 1)];
}

CGUIImageGroupBox::CGUIImageGroupBox()
{
    // Connected in the body, when the graphics member is already built.
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox()
{
    // Disconnected here because members are destroyed after this body has run, so the graphics
    // still exists.
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
