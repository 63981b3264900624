// Competitors: the rival's side of a war. The war flow (the controller's war aspect) decides;
// the rival brings out its defenders, pairs them, fights in person and takes the result.
//
// Sections: the start | pairing and fighting | the result

#include <cmath>
#include <limits>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "rivals/Competitors.h"
#include "world/common/CameraRequests.h"
#include "world/common/GameServices.h"
#include "world/common/Island.h"
#include "world/common/SaveKeys.h"

namespace bh {

namespace {
Store* StoreOf(const Component& c) { return c.scene().FindService<Store>(); }

void SetActive(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}

// The one place a defender is made: its template at the bunker, unrotated, its captain the rival.
// The defenders' own class takes its links here (its SetData) once it exists.
GameObject* SpawnDefender(Scene& scene, const GameObject& Template, Vec3 At) {
    return &scene.Instantiate(Template, At, Quat::Identity());
}
}  // namespace

// ============================== the start ==============================

void Competitors::FreezeAllAction() {
    StopEconomy();
    StartWar = true;
    GoToSoldier = false;
    IsFight = false;
    SetActive(Model, true);
}

void Competitors::ManageWarArrengement() {
    FreezeAllAction();
    DestroySoldiers(0);
    ListSoldiers.clear();
    Store* store = StoreOf(*this);
    LengthSoldiers = store ? store->GetInt(SaveKeys::LengthSoldiers(Name)) : 0;
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    GameObject* bunker = island ? island->Bunker.Get() : nullptr;
    Vec3 at = bunker ? bunker->transform().position() : transform().position();
    for (int k = 0; k < LengthSoldiers; ++k)
        if (GameObject* t = Soldiers.Get()) ListSoldiers.push_back(SpawnDefender(scene(), *t, at));
    transform().SetPosition(at);
}

// ============================== pairing and fighting ==============================

void Competitors::ManageSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers) {
    // Defender k duels soldier k; the first three beyond the pairs guard the rival. Both are
    // orders of the defenders' own class; here the rival only chooses its own opponent.
    std::vector<bool> dueling(PlayerSoldiers.size(), false);
    for (size_t k = 0; k < PlayerSoldiers.size() && k < ListSoldiers.size(); ++k) dueling[k] = true;
    SearchSoldiers(PlayerSoldiers, dueling);
}

void Competitors::SearchSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers,
                                 const std::vector<bool>& IsDueling) {
    SoldiersEnemy = {};
    IsFight = false;
    float best = std::numeric_limits<float>::infinity();
    const Vec3 here = transform().position();
    for (size_t k = 0; k < PlayerSoldiers.size(); ++k) {
        GameObject* s = PlayerSoldiers[k].Get();
        if (!s || k >= IsDueling.size() || !IsDueling[k]) continue;
        float d = PlanarDistance(here, s->transform().position());
        if (d < best) best = d, SoldiersEnemy = s;
    }
    GoToSoldier = static_cast<bool>(SoldiersEnemy);
}

void Competitors::ManageFightWithSoldier() {
    GoToSoldier = false;
    IsFight = true;
}

// ============================== the result ==============================

void Competitors::CompetitorWinWar(const bh::Island& Launch, std::string_view BridgeSite) {
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(camera->ManageCompetitor(0, &gameObject()));
    Store* store = StoreOf(*this);
    if (!store) return;
    store->Group([&] {
        store->SetInt(SaveKeys::LengthSoldiers(Name), LengthSoldiers);
        for (size_t i = 0; i < Launch.PlotCount(); ++i) {
            std::optional<PlotFacts> plot = Launch.PlotAt(i);
            if (!plot || !plot->Tower) continue;
            const std::string& name = *plot->Name;
            if (store->GetString(SaveKeys::GroundState(name)) != SaveFlags::Unlocked ||
                store->GetString(SaveKeys::StatusBuilding(name)) != SaveFlags::Complete)
                continue;
            store->SetInt(SaveKeys::LengthBricksBuilding(name), 0);
            store->SetString(SaveKeys::StatusBuilding(name), "");
        }
        if (!BridgeSite.empty()) {
            store->SetInt(SaveKeys::LengthBricksBuilding(BridgeSite), 0);
            store->SetString(SaveKeys::StatusBuilding(BridgeSite), "");
        }
    });
    // The walk back to the bunker and the revenge vehicle come with the vehicles; the defenders
    // go home at once.
    DestroySoldiers(0.9f);
}

void Competitors::CompetitorLoseWar(std::string_view Value) {
    (void)Value;  // the escape craft are not in the game yet: every scene ends as "Destroy"
    if (Store* store = StoreOf(*this)) {
        store->Group([&] {
            store->SetString(SaveKeys::CommanderState(Name), SaveFlags::Death);
            store->SetInt(SaveKeys::LengthSoldiers(Name), LengthSoldiers);
        });
    }
    DestroySoldiers(0);
    StartWar = false;
    GoToSoldier = false;
    IsFight = false;
    GameServices* game = FindGameServices(scene()).Get();
    if (CameraRequests* camera = FindCameraRequests(scene()).Get()) StartRoutine(camera->ManageCharacter(2, false));
    if (game) game->FinishedWar("Win");
    scene().Destroy(&gameObject(), 3.0f);
    if (game) game->ManageCompetitors();
}

void Competitors::FinishedWar() {
    StartWar = false;
    GoToSoldier = false;
    IsFight = false;
    SetActive(Model, true);
    if (Store* store = StoreOf(*this)) store->SetInt(SaveKeys::LengthMissions(Name), 0);
    ResumeEconomy();
    DestroySoldiers(0);
}

void Competitors::DestroySoldiers(float Delay) {
    for (auto& s : ListSoldiers)
        if (GameObject* o = s.Get()) scene().Destroy(o, Delay);
    if (Delay <= 0) ListSoldiers.clear();
}

}  // namespace bh
