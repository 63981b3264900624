/*
 * Searches the objects tagged "Player" for a commander's name and returns its Original_Material.
 * The layer decides which component is asked for its name, so an object on another layer is passed
 * over whatever it carries. The first match ends the search, even if its material is unset.
 */
#include "world/common/OwnerColors.h"

#include "economy/Character.h"
#include "world/common/GameLayers.h"
#include "rivals/Competitors.h"
#include "war/Boss.h"

namespace bh {

Material* OwnerMaterial(const Scene& scene, std::string_view ownerName) {
    for (GameObject* o : scene.FindGameObjectsWithTag("Player")) {
        switch (o->layer()) {
            case GameLayers::Boss:
                if (auto* b = o->GetComponent<Boss>(); b && b->Name == ownerName) return b->Original_Material.Get();
                break;
            case GameLayers::Competitors:
                if (auto* c = o->GetComponent<Competitors>(); c && c->Name == ownerName)
                    return c->Original_Material.Get();
                break;
            case GameLayers::Character:
                if (auto* p = o->GetComponent<Character>(); p && p->Name == ownerName)
                    return p->Original_Material.Get();
                break;
            default: break;
        }
    }
    return nullptr;
}

}  // namespace bh
