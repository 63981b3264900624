/*
 * Keeps a brick count for one plot and shows it as a row of brick places and a label. OnPlotStart
 * has to run first, since it sets the name that the store key is built from. After that, workers
 * add through ChargeBricks and the player's commander takes through DischargeBricks; both change
 * LengthBrick and then call Changed, which stores the count and redraws the table.
 */
#include "economy/TableBrick.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/GameLayers.h"
#include "game/HudText.h"
#include "game/OwnerColors.h"
#include "game/SaveKeys.h"

namespace bh {

void TableBrick::OnPlotStart(const std::string& GroundName, Handle<GameObject>) {
    // Set before the stock is read and before Changed writes it back, because both use the key
    // made from Name.
    Name = GroundName;
    game_ = FindGameServices(scene());
    Store* store = scene().FindService<Store>();
    LengthBrick = store ? std::max(0, store->GetInt(SaveKeys::LengthTableBricks(Name))) : 0;
    shown_ = 0;
    for (auto& h : ListBricks)
        if (GameObject* place = h.Get()) place->SetActive(false);
    Changed();
    OwnerChange();
}

void TableBrick::OwnerChange() {
    Ground* ground = gameObject().GetComponentInParent<Ground>();
    Material* owner = ground ? OwnerMaterial(scene(), ground->OwnerName) : nullptr;
    if (!owner) return;
    for (auto& m : Meshes)
        if (MeshRenderer* r = m.Get()) r->SetSharedMaterial(owner);
}

GameObject* TableBrick::DischargePoint() {
    GameObject* point = Discharge_Point.Get();
    return point ? point : &gameObject();
}

int TableBrick::DischargeBricks(GameObject& Object) {
    if (Object.layer() != GameLayers::Character || LengthBrick <= 0) return 0;
    auto* player = Object.GetComponent<Character>();
    if (!player) return 0;
    const int places = Places();
    int taken = 1;
    // With 130 bricks and 50 places the first call hands over 80 and leaves 50; each later call
    // then hands over one.
    if (LengthBrick > places) {
        taken = LengthBrick - places;
        if (GameServices* game = game_.Get(scene()))
            game->ManageFX_Text("+" + std::to_string(taken), Color::White(), game->FXTextAnchor(), {0, 0, 0},
                                {0, 0});
    }
    LengthBrick -= taken;
    Changed();
    player->ChargeBrick(taken);
    return taken;
}

int TableBrick::ChargeBricks(GameObject& Object, int Value) {
    if (Object.layer() != GameLayers::Logger || Value <= 0) return 0;
    // Two workers unloading in one frame would otherwise pass the capacity together.
    const int taken = std::min(Value, std::max(0, MaxStorage - LengthBrick));
    // The room left counts as 0, not negative, when the loaded stock exceeds MaxStorage. At 1995
    // of 2000, a Value of 10 adds 5 and returns 5, so the caller learns how many were accepted.
    if (taken <= 0) return 0;
    LengthBrick += taken;
    Changed();
    return taken;
}

void TableBrick::Changed() {
    if (Store* store = scene().FindService<Store>())
        store->SetInt(SaveKeys::LengthTableBricks(Name), LengthBrick);
    const int want = std::min(LengthBrick, Places());
    for (int i = 0; i < Places(); ++i)
        if (GameObject* place = ListBricks[static_cast<size_t>(i)].Get();
            place && place->activeSelf() != (i < want))
            place->SetActive(i < want);
    shown_ = want;
    if (GameObject* label = Text_Stock.Get())
        if (auto* text = label->GetComponent<Text>()) text->Value = TableStockText(LengthBrick, MaxStorage);
}

}  // namespace bh
