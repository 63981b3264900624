// SessionHost: what scripts read beyond keys, labels, objects and distances: whether a key is
// stored, labels that must be gone, what is drawn and in which colour, what the camera follows,
// what `remember` keeps and which clips played.
#include <charconv>
#include <cmath>

#include "platform/app/SceneNames.h"
#include "platform/app/SessionHost.h"
#include "platform/audio/Audio.h"
#include "platform/core/CameraTarget.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Ads.h"
#include "platform/store/Store.h"
#include "platform/ui/UiService.h"

namespace bh {

namespace {

// The renderer that stands for an object: its own, or else the first below it in scene order.
MeshRenderer* RendererOf(GameObject& o) {
    // Its own renderer wins even when disabled, and the search below takes inactive children in,
    // so the colour of a hidden object can still be read.
    if (auto* r = o.GetComponent<MeshRenderer>()) return r;
    return o.GetComponentInChildren<MeshRenderer>(/*includeInactive=*/true);
}

// Drawn: active, with an enabled renderer of its own, or (with none of its own) one below it.
bool IsDrawn(GameObject& o) {
    if (!o.activeInHierarchy()) return false;
    // An object with its own renderer is judged by that alone: when it is disabled the object
    // counts as not drawn, even if a child is.
    if (auto* r = o.GetComponent<MeshRenderer>()) return r->enabled();
    // Each renderer is checked for itself, since a child can be switched off while its parent is
    // active.
    for (MeshRenderer* r : o.GetComponentsInChildren<MeshRenderer>())
        if (r->isActiveAndEnabled()) return true;
    return false;
}

// Compares channel by channel, alpha included, and the limit itself still passes. With tolerance
// 0.1, reds of 0.5 and 0.55 match, but an alpha that differs by 0.2 fails the whole colour.
bool Near(Color a, Color b, float tolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

}  // namespace

// Reached from the default case of Evaluate, and fills its results by the same rules.
ScenarioHost::Evaluation SessionHost::EvaluateMore(const ScenarioExpr& e) {
    Scene& scene = session_.scene();
    using K = ScenarioExpr::Kind;
    switch (e.kind) {
        case K::KeyStored: {
            auto* store = scene.FindService<Store>();
            if (!store) return {false, "", "no save is open"};
            bool stored = store->HasKey(e.name);
            // A key that is not stored is an answer here, not an error as in the Key check, so
            // asking for an absent key can hold.
            return {stored == e.present, stored ? "present" : "absent", std::nullopt};
        }
        case K::LabelShown: {
            auto* ui = scene.FindService<UiService>();
            if (!ui) return {false, "", "this level has no user interface"};
            auto text = ui->LabelText(e.name);
            // Holds when no label answers to the name, whatever the kind is called. When one does,
            // its text is returned so the failure shows what was still there.
            return {!text, text ? "\"" + *text + "\"" : "absent", std::nullopt};
        }
        case K::Visible:
        case K::Colour: {
            NamedObject found = FindNamed(scene, e.name, e.nth, false);
            if (!found.object) return {false, "", DescribeNotFound(found, e.nth, false), true};
            if (e.kind == K::Visible) {
                bool drawn = IsDrawn(*found.object);
                // RendererOf is asked only when nothing is drawn, to tell a renderer that is
                // switched off from an object that has none at all.
                const char* shown = drawn                       ? "visible"
                                    : RendererOf(*found.object) ? "hidden"
                                                                : "hidden (no renderer)";
                return {drawn == e.visible, shown, std::nullopt};
            }
            MeshRenderer* r = RendererOf(*found.object);
            if (!r) return {false, "", "it has no renderer"};
            // An object without a material is compared as white.
            Color c = r->SharedMaterial ? r->SharedMaterial->Color : Color::White();
            bool same = Near(c, e.colour, e.tolerance);
            // Eq wants the colours to match within the tolerance; any other operator wants them to
            // differ.
            return {same == (e.op == CompareOp::Eq), FormatColour(c), std::nullopt};
        }
        case K::Camera: {
            auto* rig = scene.FindObjectOfType<CameraTarget>();
            if (!rig) return {false, "", "no active camera rig"};
            NamedObject found = FindNamed(scene, e.name, e.nth, false);
            if (!found.object) return {false, "", DescribeNotFound(found, e.nth, false), true};
            GameObject* target = rig->CameraFollows();
            // Compares the objects themselves, not their names. If two share a name and the camera
            // follows the second, the check needs its number to hold. A rig that follows nothing
            // never matches, as found.object is not null here.
            return {target == found.object, target ? "following " + target->name() : "following nothing",
                    std::nullopt};
        }
        default:
            return {false, "", "unknown expression"};
    }
}

// Returns the value's kind, its text and, when there is nothing to read, a reason in third place.
// Position and Label have their own branches; any other expression is read as a stored key.
ScenarioHost::Reading SessionHost::Read(const ScenarioExpr& e) {
    Scene& scene = session_.scene();
    if (e.kind == ScenarioExpr::Kind::Position) {
        GameObject* player = Player();
        if (!player) return {"", "", "no player commander in the level"};
        Vec3 p = player->transform().position();
        char buf[64];
        // Writes x, a space and z into one buffer, the second number starting where the space
        // ended: x 1.5 and z -2 give "1.5 -2". The shortest form of a float stays under 20
        // characters, so 64 hold both.
        auto r = std::to_chars(buf, buf + sizeof buf, p.x);
        *r.ptr++ = ' ';
        r = std::to_chars(r.ptr, buf + sizeof buf, p.z);
        return {"position", std::string(buf, r.ptr), std::nullopt};
    }
    if (e.kind == ScenarioExpr::Kind::Label) {
        auto* ui = scene.FindService<UiService>();
        // A level without an interface and a label that is not there give the same reason.
        auto text = ui ? ui->LabelText(e.name) : std::nullopt;
        if (!text) return {"", "", "no active label of that name"};
        return {"text", *text, std::nullopt};
    }
    auto* store = scene.FindService<Store>();
    if (!store) return {"", "", "no save is open"};
    auto kind = store->KindOfKey(e.name);
    if (!kind) return {"", "", "not stored; nothing to remember"};
    switch (*kind) {
        case StoreKind::Int:
            return {"int", std::to_string(store->GetInt(e.name)), std::nullopt};
        case StoreKind::Float: {
            char buf[32];
            // The shortest text that reads back as the same float, so a remembered value loses
            // nothing.
            auto r = std::to_chars(buf, buf + sizeof buf, store->GetFloat(e.name));
            return {"float", std::string(buf, r.ptr), std::nullopt};
        }
        case StoreKind::Text:
            return {"text", store->GetString(e.name), std::nullopt};
    }
    return {"", "", "unknown kind"};
}

// An empty result means there is no audio service, which differs from a clip that has played 0
// times.
std::optional<int> SessionHost::SoundPlays(const std::string& clip) {
    auto* audio = session_.scene().FindService<AudioService>();
    if (!audio) return std::nullopt;
    return audio->PlayCount(clip);
}

// The script's word is compared with the name of each ad kind. An unknown word gives an empty
// result, just as a missing ad service does.
std::optional<ScenarioHost::AdState> SessionHost::Ads(const std::string& kind) {
    auto* ads = session_.scene().FindService<AdService>();
    if (!ads) return std::nullopt;
    for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
        if (kind == AdKindName(k)) {
            // The banner has a query of its own. The other two kinds share Showing, so one of them
            // is showing only when the ad it returns is of that kind.
            const Ad* on = ads->Showing();
            return AdState{.opened = ads->Opened(k),
                           .showing = k == AdKind::Banner ? ads->BannerShowing() : on && on->kind() == k};
        }
    return std::nullopt;
}

}  // namespace bh
