// The replay fingerprint: equal for scenes that stand alike, different for the smallest change of
// placement, activity or tree shape.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/core/SceneHash.h"

namespace bh {
namespace {

// A parent with two children and an inactive second root, each placed somewhere of its own.
struct Small {
    // Must stay the first member: members are initialised in order of declaration, and the
    // references below are made from this scene, B and C also from A.
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B", &a);
    GameObject& c = scene.CreateObject("C", &a);
    GameObject& d = scene.CreateObject("D", nullptr, /*active=*/false);

    // B and C are placed differently, so that exchanging them cannot go unnoticed.
    Small() {
        a.transform().SetLocalPosition({1, 2, 3});
        b.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
        c.transform().SetLocalScale({2, 2, 2});
        d.transform().SetLocalPosition({-4, 0, 0.5f});
    }
};

TEST(SceneHash, ScenesBuiltAlikeHashAlike) {
    // Two separate scenes, so equal hashes cannot rest on addresses.
    Small one, two;
    EXPECT_EQ(SceneHash(one.scene), SceneHash(two.scene));
    // Names and components are not placement.
    two.b.SetName("Renamed");
    EXPECT_EQ(SceneHash(one.scene), SceneHash(two.scene));
}

TEST(SceneHash, AnyChangeOfPlacementActivityOrTreeShows) {
    struct Case {
        const char* name;
        std::function<void(Small&)> change;
    };
    const Case cases[] = {
        {"a position by one float step",
         [](Small& s) {
             // The smallest float above zero; B's position was left at zero, so this is the least
             // change there is.
             s.b.transform().SetLocalPosition({std::nextafter(0.0f, 1.0f), 0, 0});
         }},
        {"zero's sign",
         [](Small& s) {
             // -0.0f == 0.0f is true, so a hash that treated equal numbers alike would miss this
             // one.
             s.b.transform().SetLocalPosition({-0.0f, 0, 0});
         }},
        {"a rotation", [](Small& s) { s.c.transform().SetLocalRotation(Quat::Euler(0, 0.01f, 0)); }},
        {"a scale",
         [](Small& s) {
             s.d.transform().SetLocalScale({1, 1, 1.0001f});
         }},
        {"an inactive object's position",
         [](Small& s) {
             // Only z differs, 0.25 for 0.5: objects that are switched off count as well.
             s.d.transform().SetLocalPosition({-4, 0, 0.25f});
         }},
        {"an object switched off", [](Small& s) { s.b.SetActive(false); }},
        {"an object switched on", [](Small& s) { s.d.SetActive(true); }},
        {"the same children in another order",
         [](Small& s) {
             // Taking B out and putting it back makes it the last child: B, C becomes C, B, with
             // the local placements as they were.
             s.b.transform().SetParent(nullptr, /*keepWorld=*/false);
             s.b.transform().SetParent(&s.a, /*keepWorld=*/false);
         }},
        {"a child under another parent, its local placement kept",
         [](Small& s) { s.c.transform().SetParent(&s.b, /*keepWorld=*/false); }},
        {"one more object", [](Small& s) { s.scene.CreateObject("E"); }},
    };
    Small reference;
    const uint64_t base = SceneHash(reference.scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case, so that one change cannot hide behind an earlier one.
        Small s;
        c.change(s);
        EXPECT_NE(SceneHash(s.scene), base);
    }
}

}  // namespace
}  // namespace bh
