#pragma once
// Draws a primitive shape with a material. The windowed renderer draws every active, enabled
// MeshRenderer; headless runs keep them as data (owner colouring reads and writes materials).

#include <memory>
#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace bh {

enum class PrimitiveShape : int { Box = 0, Cylinder = 1, Sphere = 2, Capsule = 3, Cone = 4, Plane = 5 };

class MeshRenderer : public Behaviour<MeshRenderer> {
  public:
    PrimitiveShape Shape = PrimitiveShape::Box;
    Vec3 Size{1, 1, 1};  // extent in local units before the object's scale
    // The material drawn: a library asset, or this renderer's own copy once GetMaterial made one.
    Handle<Material> SharedMaterial;
    // A mesh file under the content folder ("meshes/rock.obj") drawn instead of Shape, scaled by
    // Size from its own units. Empty: the primitive Shape. A file that cannot be read is reported
    // once and Shape is drawn.
    std::string Mesh;

    static constexpr auto Fields() {
        return std::tuple{Field{"Shape", &MeshRenderer::Shape}, Field{"Size", &MeshRenderer::Size},
                          Field{"Material", &MeshRenderer::SharedMaterial},
                          Field{"Mesh", &MeshRenderer::Mesh}};
    }

    // This renderer's own material: on first use a copy of SharedMaterial (white if none) is made
    // and drawn from then on, so changing its colour touches no other object. Copies of this
    // object made afterwards draw that copy too, until they ask for their own.
    Material* GetMaterial();
    // Draws `material` from now on; drops the renderer's own copy.
    void SetSharedMaterial(Handle<Material> material);

  private:
    std::shared_ptr<Material> own_;
};

}  // namespace bh
