// The value types that drawing measures with: a pair of user-space coordinates, and a rectangle
// as an origin and a size of such pairs.
#pragma once

namespace Mirren::Geometry
{

// A point, a size or a scale in user space, in doubles.
struct XYCoordinates
{
    double x = 0.0;
    double y = 0.0;
};

// A rectangle as its top-left corner and its size (size.x the width, size.y the height), unless
// the operation that hands it out says otherwise. Drawing uses the double form only.
template<class T>
struct Rectangle;

template<>
struct Rectangle<double>
{
    XYCoordinates origin;
    XYCoordinates size;
};

} // namespace Mirren::Geometry
