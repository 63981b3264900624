/*
 * Gives soldiers their clips, poses, colours, blood and splats, and wraps the few navigation calls
 * that start and stop their walking. The functions keep no state of their own: the caller holds
 * the current clip, the time since it started and the owner's colour, and passes them in. Play
 * records the clip, and Pose then turns that clip and its time into an offset of the figure.
 * Missing objects are mostly tolerated, so callers can pass the result of a handle directly.
 */
#include "war/SoldierLook.h"

#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/time/Time.h"

#include "game/Commanders.h"

namespace bh::soldier {

namespace {
constexpr float kTau = 6.2831853f;

AnimClip MakeClip(std::string_view name, float length, bool loop) {
    AnimClip c;
    c.Name = std::string(name);
    c.Length = length;
    c.Loop = loop;
    return c;
}
}  // namespace

std::string_view ClipName(Clip clip) {
    switch (clip) {
        case Clip::Run:
            return "Run";
        case Clip::Idle:
            return "Idle";
        case Clip::Boxing:
            return "Boxing";
        case Clip::Hit:
            return "Hit";
        case Clip::Victory:
            return "Victory";
        case Clip::None:
            break;
    }
    return "";
}

// A player already on the object is returned with the clips it has; the five below go only to a
// new one.
VertexAnimation& EnsurePlayer(GameObject& o) {
    if (auto* player = o.GetComponent<VertexAnimation>()) return *player;
    auto& player = o.AddComponent<VertexAnimation>();
    player.Clips = {MakeClip("Run", 0.5f, true), MakeClip("Idle", 1.2f, true),
                    MakeClip("Boxing", 0.4f, false), MakeClip("Hit", 0.4f, false),
                    MakeClip("Victory", 0.6f, true)};
    return player;
}

void Play(VertexAnimation* player, Clip& current, Clip clip) {
    // Recorded even when there is no player, so the figure can still be posed.
    current = clip;
    if (player) player->Play(ClipName(clip));
}

void Pose(GameObject* model, Clip clip, float time) {
    if (!model) return;
    Transform& t = model->transform();
    // The pose is written whole from rest each time and never added to the last one, so it cannot
    // drift; None puts the figure back at rest.
    Vec3 p{0, 0, 0};
    float lean = 0;  // degrees about x: forward is positive
    switch (clip) {
        case Clip::Run:
            // One bob lasts 0.5 s, the length of the Run clip: the figure is highest, at 0.12,
            // after 0.25 s and down again at 0.5 s.
            p.y = 0.12f * std::fabs(std::sin(time / 0.5f * kTau * 0.5f));
            lean = 12;
            break;
        case Clip::Idle:
            p.y = 0.03f * std::sin(time / 1.2f * kTau);
            break;
        case Clip::Boxing: {
            // The time is held at 0.4 s, so the jab happens once: full reach at 0.2 s, then back
            // to rest for as long as the clip stays current.
            const float jab = std::sin(std::fmin(time / 0.4f, 1.0f) * kTau * 0.5f);
            p.z = 0.25f * jab;
            lean = 20 * jab;
            break;
        }
        case Clip::Hit: {
            const float knock = std::sin(std::fmin(time / 0.4f, 1.0f) * kTau * 0.5f);
            p.z = -0.2f * knock;
            lean = -25 * knock;
            break;
        }
        case Clip::Victory:
            p.y = 0.35f * std::fabs(std::sin(time / 0.6f * kTau * 0.5f));
            break;
        case Clip::None:
            break;
    }
    t.SetLocalPosition(p);
    t.SetLocalRotation(Quat::Euler(lean, 0, 0));
}

void Face(GameObject& self, const GameObject* target) {
    if (!target) return;
    Vec3 d = target->transform().position() - self.transform().position();
    d.y = 0;
    // Closer than 0.0001 on the ground there is no usable direction, so the present turn is kept.
    if (d.x * d.x + d.z * d.z < 1e-8f) return;
    self.transform().SetRotation(Quat::LookRotation(d.Normalized()));
}

void TakeColours(GameObject* commander, const std::vector<Handle<MeshRenderer>>& meshes, Color& colour) {
    if (!commander) return;
    const auto view = ViewCommander(*commander);
    if (!view) return;
    if (Material* look = view->Mesh_Material ? view->Mesh_Material->Get() : nullptr)
        for (const auto& h : meshes)
            if (MeshRenderer* r = h.Get()) r->SetSharedMaterial(look);
    if (Material* owner = view->OwnerMaterial()) colour = owner->Color;
}

void StopAgent(NavAgent* agent) {
    if (!agent) return;
    // The path is dropped first, so that an agent enabled again later does not set off for its old
    // target.
    agent->ResetPath();
    agent->SetEnabled(false);
}

void WalkTo(NavAgent* agent, const GameObject& self, const GameObject* target) {
    if (!agent || !target) return;
    if (!agent->enabled()) agent->SetEnabled(true);
    const Vec3 t = target->transform().position();
    agent->SetDestination({t.x, self.transform().position().y, t.z});
}

NavAgent& EnsureAgent(GameObject& commander, float speed) {
    // An agent the commander already has keeps its own settings, and speed is then ignored.
    if (NavAgent* agent = commander.GetComponent<NavAgent>()) return *agent;
    NavAgent& agent = commander.AddComponent<NavAgent>();
    agent.Speed = speed;
    agent.Acceleration = 20;
    agent.Radius = 0.5f;
    agent.SetEnabled(false);
    return agent;
}

namespace {
void Tint(GameObject& o, Color colour) {
    for (MeshRenderer* r : o.GetComponentsInChildren<MeshRenderer>(true)) r->GetMaterial()->Color = colour;
}
}  // namespace

void ShowBlood(GameObject* fx, Color colour) {
    if (!fx) return;
    Tint(*fx, colour);
    fx->SetActive(true);
}

void SpawnSplat(Component& owner, const std::vector<Handle<GameObject>>& splats, Vec3 at, Color colour,
                float lifetime) {
    // Must come before the pick, which needs at least one template. A picked handle that is empty
    // gives no splat; no other is tried.
    if (splats.empty()) return;
    const int pick = owner.OwnRandom().Range(0, static_cast<int>(splats.size()));
    const GameObject* tpl = splats[static_cast<size_t>(pick)].Get();
    if (!tpl) return;
    GameObject& splat = owner.scene().Instantiate(*tpl, {at.x, 0.1f, at.z}, Quat::Euler(90, 0, 0));
    Tint(splat, colour);
    owner.scene().Destroy(&splat, lifetime);
}

}  // namespace bh::soldier
