/*
 * Runs a stone's cycle of being smashed, hidden and grown back, and the flight of its pieces to
 * the player. SmashingStones pays rivals and workers at once, but for the player it only notes the
 * amount, which ShowRock hands to a Rock group. That group pays out after all its pieces have
 * reached the player. Meanwhile ResetStone, called by a timer, sets Born, and Update grows the
 * stone until it is solid and can be smashed again.
 */
#include "economy/Stone.h"

#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "game/Commanders.h"
#include "game/GameServices.h"
#include "game/SaveKeys.h"
#include "game/Workers.h"

namespace bh {

// ============================== stone ==============================

void Stone::Awake() { OriginalScale = transform().localScale(); }

void Stone::Start() {
    OriginalScale = transform().localScale();
    game_ = FindGameServices(scene());
}

void Stone::SetLook(Material* m) {
    if (!m) return;
    if (auto* r = gameObject().GetComponent<MeshRenderer>()) r->SetSharedMaterial(m);
}

void Stone::SetSolid(bool solid) {
    if (auto* c = gameObject().GetComponent<BoxCollider>()) c->SetEnabled(solid);
}

void Stone::SmashingStones(GameObject& Object) {
    // IsDestroy stays set from the hit until the stone is whole again, so one stone cannot pay
    // twice.
    if (IsDestroy) return;
    Target = &Object;
    auto commander = ViewCommander(Object);
    if (commander && commander->Kind == CommanderKind::Competitor) {
        // A rival gets nothing for a golden stone, though the stone is still used up.
        if (!GoldenStone) commander->ChargeBrick(10);
    } else if (commander && commander->Kind == CommanderKind::Principal) {
        Color c = GoldenStone && GoldenStoneMaterial ? GoldenStoneMaterial->Color : Color::Black();
        if (GameServices* game = game_.Get(scene()))
            game->ManageFX_Text(GoldenStone ? "+ 50" : "+ 10", c, game->FXTextAnchor(), {0, 0, 0}, {0, 20});
        // Only noted here: Rock::Update charges these bricks once the pieces have arrived.
        LengthRock = GoldenStone ? 50 : 10;
    } else if (Worker* worker = WorkerOf(&Object)) {
        // A worker gets 10 for any stone, golden or not.
        worker->ChargeBrick(10);
    }
    IsDestroy = true;
    Born = false;
    ShowRock();
}

void Stone::ShowRock() {
    GameObject* target = Target.Get();
    bool player = IsCommander(target, CommanderKind::Principal);
    if (!player) {
        // The golden state and look are left as they are, so a golden stone smashed by a rival or
        // a worker comes back golden.
        Invoke("ResetStone", 5.0f);
    } else {
        if (GameObject* tpl = Rocks.Get()) {
            Vec3 at = transform().position();
            GameObject& group = scene().Instantiate(
                *tpl, {at.x, target->transform().position().y + 0.25f, at.z}, Quat::Identity());
            if (auto* rock = group.GetComponent<Rock>())
                rock->SetData(*target, GoldenStone, LengthRock, GoldenStoneMaterial.Get());
        }
        // Cleared only after the rock group has taken the golden state for its pieces and amount.
        GoldenStone = false;
        Store* store = scene().FindService<Store>();
        // A stored golden stone is claimed by the first stone the player smashes: the flag is
        // turned off at once so that no other stone takes it, and this one returns after 0.1 s
        // instead of 10.
        if (store && store->GetString(SaveKeys::GoldenStone) == SaveFlags::True) {
            GoldenStone = true;
            SetLook(GoldenStoneMaterial.Get());
            store->SetString(SaveKeys::GoldenStone, SaveFlags::False);
            Invoke("ResetStone", 0.1f);
        } else {
            Invoke("ResetStone", 10.0f);
        }
    }
    if (auto* r = gameObject().GetComponent<MeshRenderer>()) r->SetEnabled(false);
    SetSolid(false);
    // Growth in Update starts from this zero scale.
    transform().SetLocalScale({0, 0, 0});
}

void Stone::ResetStone() {
    // It grows back at its time, whoever stands on its spot: once whole it turns solid and meets
    // him there as any stone he walks into.
    GameObject* target = Target.Get();
    // Only a smash by the player can change GoldenStone, so only then does the material need
    // setting again.
    if (IsCommander(target, CommanderKind::Principal)) {
        auto* r = gameObject().GetComponent<MeshRenderer>();
        if (GoldenStone)
            SetLook(GoldenStoneMaterial.Get());
        else if (r && DefaultMaterial && r->SharedMaterial.Get() != DefaultMaterial.Get())
            SetLook(DefaultMaterial.Get());
    }
    if (auto* r = gameObject().GetComponent<MeshRenderer>()) r->SetEnabled(true);
    Born = true;
}

void Stone::Update() {
    if (!Born) return;
    Vec3 s = transform().localScale();
    // The exact comparison relies on MoveTowards ending on the target itself. The collider comes
    // back only now, so a half-grown stone blocks nobody.
    if (s == OriginalScale) {
        SetSolid(true);
        Born = false;
        IsDestroy = false;
        return;
    }
    // The rate is the length of the scale vector covered per second: a stone of scale (1, 1, 1)
    // has about 1.73 to go, so it takes about 0.87 s, or 0.43 s when golden.
    float rate = GoldenStone ? 4.0f : 2.0f;
    transform().SetLocalScale(MoveTowards(s, OriginalScale, rate * Time().deltaTime()));
}

// ============================== rock group ==============================

void Rock::SetData(GameObject& Object, bool ValueGoldenStone, int ValueLength, Material* DefaultGoldenStone) {
    // ShowRock calls this right after creating the group. Length is the number of bricks to pay,
    // not the number of pieces.
    Target = &Object;
    Length = ValueLength;
    GoldenStone = ValueGoldenStone;
    if (GoldenStone && DefaultGoldenStone)
        for (auto& piece : AllRocks)
            if (GameObject* p = piece.Get())
                if (auto* r = p->GetComponent<MeshRenderer>()) r->SetSharedMaterial(DefaultGoldenStone);
}

// The pieces keep their physics for 0.2 s before they start to follow the player.
void Rock::Start() { Invoke("StartFollow", 0.2f); }

void Rock::StartFollow() {
    for (auto& piece : AllRocks) {
        GameObject* p = piece.Get();
        if (!p) continue;
        // Without collider and body, physics no longer moves the pieces against the positions that
        // Update sets.
        if (auto* c = p->GetComponent<BoxCollider>()) scene().Destroy(c);
        if (auto* b = p->GetComponent<Rigidbody>()) scene().Destroy(b);
    }
    FollowTarget = true;
}

void Rock::Update() {
    if (!FollowTarget) return;
    GameObject* t = Target.Get();
    auto* player = t ? t->GetComponent<Character>() : nullptr;
    for (size_t i = 0; i < AllRocks.size(); ++i) {
        GameObject* piece = AllRocks[i].Get();
        if (piece && !piece->destroyPending()) {
            if (!player) continue;
            // The load already exceeds the visible stack, so there is no slot to fly to and the
            // piece counts as arrived at once.
            if (player->LengthBricks > player->LengthBricksAppear) {
                scene().Destroy(piece);
                ++LengthRock;
                continue;
            }
            // The next free slot of the visible stack. Nothing is charged until the end, so the
            // pieces of a group all aim for the same slot unless the load changes meanwhile.
            size_t slot = static_cast<size_t>(std::max(0, player->LengthBricks));
            if (slot >= player->ListBrick.size() || !player->ListBrick[slot]) continue;
            Vec3 aim = player->ListBrick[slot]->transform().position();
            Vec3 p = MoveTowards(piece->transform().position(), aim, 30.0f * Time().smoothDeltaTime());
            piece->transform().SetPosition(p);
            if (Distance(p, aim) <= 0.1f) {
                scene().Destroy(piece);
                ++LengthRock;
            }
        } else if (i + 1 == AllRocks.size() && LengthRock >= static_cast<int>(AllRocks.size())) {
            // Reached only at the last index, with that piece gone and LengthRock, here the count
            // of arrived pieces, covering the whole group. The full amount is therefore paid once,
            // and the group then removes itself.
            if (player) player->ChargeBrick(Length);
            FollowTarget = false;
            scene().Destroy(&gameObject());
        }
    }
}

}  // namespace bh
