#pragma once
// Materials: a colour and a main texture. Materials defined in content files are assets owned by
// the content library; objects copied from templates share them. A renderer that needs to change
// its colour alone asks for its own copy (MeshRenderer::GetMaterial, or MakeInstance).

#include <memory>
#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/render/Texture.h"

namespace bh {

// How the renderer moves a surface over time. Solid surfaces stand still; Water rolls in slow
// waves and glints; Foam breathes in and out (the surf around an island).
enum class SurfaceMotion : int { Solid = 0, Water = 1, Foam = 2 };

class Material : public Object {
  public:
    Material() = default;
    explicit Material(std::string name, bh::Color color = bh::Color::White())
        : Name(std::move(name)), Color(color) {}

    std::string Name;
    bh::Color Color = bh::Color::White();
    Handle<Texture> MainTexture;
    SurfaceMotion Surface = SurfaceMotion::Solid;

    static constexpr auto Fields() {
        return std::tuple{Field{"Color", &Material::Color}, Field{"MainTexture", &Material::MainTexture},
                          Field{"Surface", &Material::Surface}};
    }

    // A separate copy with the same colour and texture, named Name + " (Instance)".
    std::unique_ptr<Material> MakeInstance() const;
};

}  // namespace bh
