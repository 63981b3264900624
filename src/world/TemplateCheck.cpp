/*
 * Collects one text line for each broken rule in the structure of templates and building sites,
 * changing nothing. CheckTemplates gathers the templates a game refers to and passes them to
 * CheckCarrierTemplate, which looks up the component a template carries and runs the shared
 * CheckCarrier on it. Compile-time tests for fields let that one body serve component types with
 * different gear. The bricks of tower plots are checked apart, and an unset template or site adds
 * no line.
 */
#include "world/TemplateCheck.h"

#include "platform/core/GameObject.h"
#include "platform/render/Outline.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "rivals/Competitors.h"
#include "rivals/Logger.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "war/Prison.h"
#include "world/MainGame.h"

namespace bh {

namespace {

// Climbs the parent chain starting with the object itself, so the root counts as inside and null
// does not.
bool Inside(const GameObject* o, const GameObject& root) {
    for (; o; o = o->transform().parent())
        if (o == &root) return true;
    return false;
}

// The brick stack and gear of a commander or worker C.
template <class C>
void CheckCarrier(const C& c, const GameObject& root, bool stack, std::vector<std::string>& out) {
    const std::string who = "template " + root.name() + ": ";
    if (!c.SMR) out.push_back(who + "SMR (the skin) is not set");
    // An unset part passes; a line is added just for one that is set and hangs elsewhere.
    auto inside = [&](const Handle<GameObject>& part, const char* field) {
        if (part && !Inside(part.Get(), root)) out.push_back(who + field + " lies outside the figure");
    };
    if constexpr (requires { c.Hammer; }) inside(c.Hammer, "Hammer");
    if constexpr (requires { c.CarryBag; }) inside(c.CarryBag, "CarryBag");
    if constexpr (requires { c.BrickFollowBody; }) {
        inside(c.BrickFollowBody, "BrickFollowBody");
        inside(c.BrickUnfollowBody, "BrickUnfollowBody");
    }
    if constexpr (requires { c.ListBrick; }) {
        // A caller that passes false, as for Boss, has its skin, gear and anchors checked but not
        // its brick slots.
        if (!stack) return;
        const GameObject* holder = c.BrickHolder.Get();
        if (!holder) {
            out.push_back(who + "BrickHolder is not set");
            return;
        }
        if (holder->transform().parent() != c.BrickFollowBody.Get())
            out.push_back(who + "BrickHolder does not hang under BrickFollowBody");
        // The child count is tested before GetChild so the index stays in range. The first
        // mismatch ends the loop, since one slot out of place usually shifts the ones after it: if
        // slot 2 holds child 3, the line names ListBrick[2] alone.
        for (size_t i = 0; i < c.ListBrick.size(); ++i)
            if (i >= holder->transform().childCount() ||
                c.ListBrick[i].Get() != &holder->transform().GetChild(i)) {
                out.push_back(who + "ListBrick[" + std::to_string(i) + "] is not child " + std::to_string(i) +
                              " of BrickHolder");
                break;
            }
        // Spare slots are accepted: with LengthBricksAppear at 10, a list of 12 passes and a list
        // of 8 is reported.
        if (static_cast<int>(c.ListBrick.size()) < c.LengthBricksAppear)
            out.push_back(who + "ListBrick holds " + std::to_string(c.ListBrick.size()) + " slots for " +
                          std::to_string(c.LengthBricksAppear) + " shown (LengthBricksAppear)");
    }
}

}  // namespace

std::vector<std::string> CheckCarrierTemplate(GameObject& tpl) {
    std::vector<std::string> out;
    if (auto* c = tpl.GetComponent<Character>()) {
        CheckCarrier(*c, tpl, true, out);
        if (auto* outline = tpl.GetComponentInChildren<Outline>(true); outline && outline->enabled())
            out.push_back("template " + tpl.name() + ": the outline is on (it shows only inside shelters)");
    }
    if (auto* c = tpl.GetComponent<Competitors>()) CheckCarrier(*c, tpl, true, out);
    if (auto* c = tpl.GetComponent<Logger>()) CheckCarrier(*c, tpl, true, out);
    if (auto* c = tpl.GetComponent<Boss>()) CheckCarrier(*c, tpl, false, out);
    return out;
}

std::vector<std::string> CheckTemplates(const MainGame& game) {
    std::vector<std::string> out;
    auto add = [&](GameObject* tpl) {
        if (!tpl) return;
        for (std::string& p : CheckCarrierTemplate(*tpl)) out.push_back(std::move(p));
    };
    for (const auto& t : game.CommanderTemplates) add(t.Get());
    add(game.Boss.Get());
    // The islands are read from the first generator alone. Without one, the commander and boss
    // templates have still been checked.
    if (game.LevelGenerators.empty()) return out;
    const LevelGenerator& l = game.LevelGenerators.front();
    auto site = [&](GameObject* o, const std::string& where) {
        const Building* b = o ? o->GetComponentInChildren<Building>(true) : nullptr;
        if (!b) return;
        // Unset bricks are skipped, and the first brick without a child ends the search, so a site
        // adds at most one line.
        for (size_t i = 0; i < b->AllBricks.size(); ++i)
            if (const GameObject* brick = b->AllBricks[i].Get();
                brick && brick->transform().childCount() == 0) {
                out.push_back(where + ": brick " + std::to_string(i) +
                              " has no piece (its first child) to lay");
                break;
            }
    };
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        const auto* island = l.Islands[i] ? l.Islands[i]->GetComponent<Island>() : nullptr;
        if (!island) continue;
        if (const auto* prison =
                island->Prison ? island->Prison->GetComponentInChildren<Prison>(true) : nullptr)
            add(prison->Prisoners.Get());
        // Grounds of other types are passed over, even if they have a building.
        for (const auto& g : island->ListGrounds)
            if (g && g->Types == Ground::Type::Tower) site(g->Building.Get(), "plot " + g->Name);
    }
    return out;
}

}  // namespace bh
