/*
 * Turns the steps of a scenario script into input and questions for the scene the session
 * currently holds. Services are looked up again on each call, because a restart replaces the scene
 * and a kept pointer would dangle. Moving works a frame at a time: SteerTo works out a direction
 * and sets the stick, StepFrame lets the game act on it, and the caller repeats this until the
 * state is no longer Moving. Evaluate answers checks with a verdict, the value found and, where no
 * verdict is possible, a reason; the kinds it does not handle go to EvaluateMore.
 */
#include "platform/app/SessionHost.h"

#include <charconv>
#include <cmath>

#include "platform/app/SceneNames.h"
#include "platform/core/PlayerFinder.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/Navigation.h"
#include "platform/store/Store.h"
#include "platform/ui/Projection.h"
#include "platform/ui/UiService.h"

namespace bh {

namespace {

std::string FormatFloat(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

}  // namespace

void SessionHost::StepFrame() { session_.Frame(); }

void SessionHost::SetStick(float x, float y) {
    if (auto* input = session_.scene().FindService<Input>()) input->FeedStick(x, y);
}

// An empty result means the press worked; otherwise the text says why it did not.
std::optional<std::string> SessionHost::Press(const std::string& name) {
    auto* ui = session_.scene().FindService<UiService>();
    if (!ui) return "this level has no user interface";
    PressResult r = ui->Press(name);
    if (r == PressResult::Pressed) return std::nullopt;
    return ToString(r);
}

// The interface is asked first, and any answer but Missed uses the tap up, so a tap on the HUD
// does not also act on the world behind it. The point is in viewport coordinates, which the input
// service needs converted to screen ones.
void SessionHost::Tap(float x, float y) {
    auto* ui = session_.scene().FindService<UiService>();
    if (ui && ui->Tap({x, y}) != PressResult::Missed) return;
    // Nothing of the HUD there: the tap reaches the world, as a press and release in one frame.
    if (auto* input = session_.scene().FindService<Input>()) {
        const Vec2 at = ViewportToScreen({x, y});
        input->FeedPointer(true, at);
        input->FeedPointer(false, at);
    }
}

GameObject* SessionHost::FindAny(const std::string& name, int nth) const {
    return FindNamed(session_.scene(), name, nth, false).object;
}

GameObject* SessionHost::Player() {
    // A restart makes a new scene: the old commander's handle reads as gone and is asked again.
    if (!player_)
        if (auto* finder = session_.scene().FindService<PlayerFinder>())
            player_ = finder->Find(session_.scene());
    return player_.Get();
}

// The name is looked up on each call, so a moving target is followed, and one that goes inactive
// turns into NotFound.
ScenarioHost::GotoState SessionHost::SteerToward(const std::string& name, int nth, float distance) {
    GameObject* target = FindNamed(session_.scene(), name, nth, true).object;
    if (!target) return GotoState::NotFound;
    return SteerTo(target->transform().position(), distance);
}

// Returns a number that can be passed on as `nth`: it counts from 1 over the inactive matches too,
// though only active ones can win. With an inactive first match, a second 5 away and a third 3
// away, the result is 3. Of two equally near the earlier wins; 0 means no player or no active
// match.
int SessionHost::NearestMatch(const std::string& name) {
    GameObject* player = Player();
    if (!player) return 0;
    const Vec3 from = player->transform().position();
    std::vector<GameObject*> matches = FindMatches(session_.scene(), name);
    int best = 0;
    float bestDistance = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        if (!matches[i]->activeInHierarchy()) continue;
        float d = PlanarDistance(from, matches[i]->transform().position());
        if (best == 0 || d < bestDistance) {
            best = static_cast<int>(i + 1);
            bestDistance = d;
        }
    }
    return best;
}

// Sets the stick only when it returns Moving. On Arrived, NoPath and NotFound the stick keeps its
// last position, so letting go of it is up to the caller.
ScenarioHost::GotoState SessionHost::SteerTo(Vec3 to, float distance,
                                             const std::function<bool(Vec3, Vec3)>& keep) {
    GameObject* player = Player();
    if (!player) return GotoState::NotFound;
    Vec3 from = player->transform().position();
    if (PlanarDistance(from, to) <= distance) return GotoState::Arrived;
    Vec3 aim = to;
    if (auto* nav = session_.scene().FindService<Navigation>(); nav && nav->IsBaked()) {
        NavPath path = nav->CalculatePath(from, to);
        if (path.Status == NavPathStatus::None) return GotoState::NoPath;
        // The first corner the commander has not reached yet.
        for (size_t i = 1; i < path.Corners.size(); ++i) {
            aim = path.Corners[i];
            if (PlanarDistance(from, aim) > 0.3f) break;
        }
        // The path ends at the mesh; the target itself may stand a little off it.
        if (PlanarDistance(from, aim) <= 0.3f) aim = to;
        // A leg the caller turns down: straight for the target instead.
        if (keep && !keep(from, aim)) aim = to;
    }
    // Height is dropped and the rest scaled to length 1, so the stick is fully pushed however near
    // the aim is: an offset of (3, 4) gives (0.6, 0.8). The length check comes first because a
    // target at his feet would divide by zero.
    Vec3 d{aim.x - from.x, 0, aim.z - from.z};
    float len = std::hypot(d.x, d.z);
    if (len < 1e-5f) return GotoState::Arrived;
    SetStick(d.x / len, d.z / len);
    return GotoState::Moving;
}

// The trailing `true` in some results marks a key, label or object that was not found, which may
// still turn up while a script waits. A missing service, save or player is reported without it.
ScenarioHost::Evaluation SessionHost::Evaluate(const ScenarioExpr& e) {
    Scene& scene = session_.scene();
    switch (e.kind) {
        case ScenarioExpr::Kind::Key: {
            auto* store = scene.FindService<Store>();
            if (!store) return {false, "", "no save is open"};
            auto kind = store->KindOfKey(e.name);
            // A key not stored has no value to compare: reading it as 0 would let a misspelt key
            // pass. `key NAME absent` asks for that; `until` waits for the key to be written.
            if (!kind) return {false, "", "no key of that name in the save", true};
            std::string kindName = StoreKindName(*kind);
            std::string found;
            if (kindName == std::string("int"))
                found = std::to_string(store->GetInt(e.name));
            else if (kindName == std::string("float"))
                found = FormatFloat(store->GetFloat(e.name));
            else
                found = store->GetString(e.name);
            auto holds = CompareValues(kindName, found, e.op, e.value);
            // No verdict means that the script's value could not be read as the key's kind, which
            // is told as a reason rather than as a comparison that failed.
            if (!holds)
                return {false, found,
                        "'" + e.value + "' is not a value of the key's kind (" + kindName + ")"};
            return {*holds, kindName == std::string("text") ? "\"" + found + "\"" : found, std::nullopt};
        }
        case ScenarioExpr::Kind::Label: {
            auto* ui = scene.FindService<UiService>();
            if (!ui) return {false, "", "this level has no user interface"};
            auto text = ui->LabelText(e.name);
            if (!text) return {false, "", "no active label of that name", true};
            return {*text == e.value, "\"" + *text + "\"", std::nullopt};
        }
        case ScenarioExpr::Kind::Object: {
            NamedObject found = FindNamed(scene, e.name, e.nth, false);
            GameObject* o = found.object;
            // An inactive object still counts as there, so this holds only when the lookup gives
            // nothing. Asking for the third of two matches gives nothing too, and so counts as
            // absent.
            if (!e.present)
                return {!o, !o ? "absent" : o->activeInHierarchy() ? "active" : "inactive", std::nullopt};
            if (!o) return {false, "", DescribeNotFound(found, e.nth, false), true};
            // Without a number the lookup prefers an active match, so expecting "inactive" holds
            // only when none of the matches is active.
            bool active = o->activeInHierarchy();
            return {active == e.active, active ? "active" : "inactive", std::nullopt};
        }
        case ScenarioExpr::Kind::Near: {
            // Only an active object has a distance worth measuring here. A point has no name to
            // look up, and its height is set to 0 because the distance is measured on the ground
            // plane.
            NamedObject found = e.atPoint ? NamedObject{} : FindNamed(scene, e.name, e.nth, true);
            GameObject* player = Player();
            if (!e.atPoint && !found.object) return {false, "", DescribeNotFound(found, e.nth, true), true};
            if (!player) return {false, "", "no player commander in the level"};
            Vec3 to = e.atPoint ? Vec3{e.x, 0, e.z} : found.object->transform().position();
            float d = PlanarDistance(player->transform().position(), to);
            return {d <= e.distance, "distance " + FormatFloat(d), std::nullopt};
        }
        default:
            return EvaluateMore(e);
    }
}

// An empty result means the level runs again. A failed start returns before the frame, since the
// level may be only partly built by then.
std::optional<std::string> SessionHost::Restart(bool crash, const std::string& level) {
    if (int status = session_.Restart(crash, level); status != 0)
        return std::string(crash ? "crash" : "restart") + (level.empty() ? "" : " level " + level) +
               ": the level did not start again";
    session_.Frame();  // as at the first start: the level sets itself up in its first frame
    return std::nullopt;
}

}  // namespace bh
