/*
 * Picks stones for a walker, sends it to them and handles its swing and the brick stack it
 * carries. The functions keep no state: a caller takes the sorted candidates, tests them with the
 * path check, walks to one and swings on meeting it. Ownership is read from the store, while
 * standing stones are judged from the live scene.
 */
#include "rivals/Gathering.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "game/Commanders.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/StoneTarget.h"

namespace bh::Gathering {

std::vector<GameObject*> StoneCandidates(const Island& island, const Store& store, Vec3 here) {
    // A handful at most, and chosen once per stone, not per frame.
    struct Candidate {
        float distance;
        GameObject* stone;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < island.PlotCount(); ++i) {
        std::optional<PlotFacts> plot = island.PlotAt(i);
        if (!plot || !plot->Stone ||
            store.GetString(SaveKeys::GroundState(*plot->Name)) != SaveFlags::Unlocked)
            continue;
        for (const Handle<GameObject>& h : plot->Stones) {
            GameObject* stone = h.Get();
            StoneTarget* target = StoneTargetOf(stone);
            if (!target || !stone->activeInHierarchy() || target->IsSmashed()) continue;
            float d = PlanarDistance(here, stone->transform().position());
            // The comparison is strict, so a stone at exactly 4 is left out too.
            if (d > NearStone) candidates.push_back({d, stone});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    std::vector<GameObject*> out;
    out.reserve(candidates.size());
    for (const Candidate& c : candidates) out.push_back(c.stone);
    return out;
}

bool PathReaches(NavAgent& agent, Vec3 here, const GameObject& stone) {
    Vec3 at = stone.transform().position();
    // The stone's own height is replaced by the walker's, so a stone's raised or sunken pivot does
    // not enter the path query.
    return agent.CalculatePath({at.x, here.y, at.z}).IsComplete();
}

void SwingAt(GameObject& walker, Animator* am, const GameObject& stone, const Handle<GameObject>& holder,
             const Handle<GameObject>& still) {
    Vec3 at = stone.transform().position();
    // Aiming at the walker's own height turns it without tilting it up or down.
    walker.transform().LookAt({at.x, walker.transform().position().y, at.z});
    if (am) am->SetTrigger("Rock");
    ParkBricks(holder, still);
}

void ParkBricks(const Handle<GameObject>& holder, const Handle<GameObject>& parent) {
    bh::ParkBricks(holder.Get(), parent.Get());
}

void Run(Animator* am, NavAgent* agent, bool Value) {
    if (am) am->SetBool("Run", Value);
    if (Value) {
        if (agent) agent->Resume();
    } else if (agent && agent->isActiveAndEnabled()) {
        // With the path dropped as well as the agent stopped, a later Resume has no old route to
        // continue.
        agent->ResetPath();
        agent->Stop();
    }
}

void WalkTo(GameObject& walker, Animator* am, NavAgent* agent, const GameObject& target) {
    // The agent is resumed before it gets its destination, since Run(false) may have left it
    // stopped.
    Run(am, agent, true);
    Vec3 at = target.transform().position();
    if (agent && agent->isActiveAndEnabled())
        agent->SetDestination({at.x, walker.transform().position().y, at.z});
}

void ShowSlots(std::span<const Handle<GameObject>> slots, int From, int To, bool Value) {
    // Both ends are clamped: with 5 slots, From -2 and To 3 touch 0 to 2, and From 3 and To 10
    // touch 3 and 4.
    for (int i = std::max(0, From); i < To && i < static_cast<int>(slots.size()); ++i)
        if (GameObject* o = slots[static_cast<size_t>(i)].Get(); o && o->activeSelf() != Value)
            o->SetActive(Value);
}

}  // namespace bh::Gathering
