#include "rivals/Antenne.h"

#include "platform/store/Store.h"

#include "game/OwnerColors.h"
#include "game/SaveKeys.h"

namespace bh {

void Antenne::DrawSpin(Random& stream, int& speed, bool& direction) {
    direction = stream.Range(0, 2) == 0;
    speed = stream.Range(5, 20);
}

void Antenne::OnPlotStart(const std::string& GroundName, Handle<GameObject>) { groundName_ = GroundName; }

void Antenne::Start() {
    // The plot's name and the antenna's own make the stream: two antennas of a plot differ, and
    // so do the same antennas on two plots.
    Random stream = Random::Stream(scene().seed(), groundName_ + "/" + gameObject().name());
    DrawSpin(stream, Speed, Direction);
    Paint();
}

void Antenne::Paint() {
    Store* store = scene().FindService<Store>();
    if (!store || groundName_.empty()) return;
    Material* owner = OwnerMaterial(scene(), store->GetString(SaveKeys::GroundOwner(groundName_)));
    if (!owner) return;
    for (auto& h : Meshes)
        if (MeshRenderer* r = h.Get()) r->SetSharedMaterial(owner);
}

void Antenne::Update() {
    GameObject* part = Transform_Antenne.Get();
    if (!part) return;
    const float step = static_cast<float>(Speed) * scene().time().deltaTime();
    part->transform().Rotate({0, Direction ? step : -step, 0});
}

}  // namespace bh
