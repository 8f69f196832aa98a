// The values of 3D views and 3D objects that skins read and write by id: an object's opacity and
// visibility, and a view's axis ratios, camera rotations and translations, and the texts of its
// OpenGL driver. The skin UI builder calls these while it builds each element.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::GUI::OpenGL
{
class COpenGLWidget;
class I3DObject;
} // namespace Mirren::GUI::OpenGL

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// Ids, referral, ownership, results and thread as for the parameter widget values
// (ParamWidgetExposure.h).

// Applies the element's "opacity", "visible" and "x_position", "y_position", "z_position" (an
// absent coordinate is 0; no position when all three are absent) to the object, then exposes
// "opacity" (real 0 to 1) and "visible" ("false;true"), each telling only its own writes.
bool Expose3DObjectValues(CSkinModelFactory& factory,
                          const Containers::IConstNamedAttributes& attributes,
                          GUI::OpenGL::I3DObject& object);

// Applies the element's "x_ratio" ... "z_ratio", "transform.rx" ... "transform.rz" (degrees) and
// "transform.tx" ... "transform.tz" to the view's camera, then exposes them: the ratios real 0
// to 1 telling their own writes; the rotations -180 to 180 degrees and the translations -10 to
// 10 (tz -20 to 0; both with range attributes) told by the view's event of each and captured
// with the view's gesture. Also "vendor", "renderer" and "version": read-only texts of the
// driver, empty until the view's context exists.
bool ExposeView3DValues(CSkinModelFactory& factory,
                        const Containers::IConstNamedAttributes& attributes,
                        GUI::OpenGL::COpenGLWidget& view);

} // namespace Mirren::AppEngine
