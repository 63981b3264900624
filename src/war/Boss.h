#pragma once
// A boss commander: no economy, only health.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace bh {

class Boss : public Behaviour<Boss> {
public:
    std::string Name;
    Handle<GameObject> Island;
    Handle<Material> Original_Material;
    Handle<Material> Mesh_Material;
    int DefaultHealth = 0;
    int Health = 0;  // what the player's soldiers have not yet taken (the war lowers it)

    // ---- editor-set ----
    Handle<MeshRenderer> SMR;
    Handle<GameObject> Model;
    Handle<Texture> Icon;  // its picture on the versus panel

    static constexpr auto Fields() {
        return std::tuple{Field{"SMR", &Boss::SMR}, Field{"Model", &Boss::Model}, Field{"Icon", &Boss::Icon}};
    }

    void Start() override { Health = DefaultHealth; }
};

}  // namespace bh
