/*
 * Builds a level in code: water, a chain of islands with towers, stones, soldiers and bridges,
 * then a commander and, if asked for, a HUD. BuildShowcase adds the services the scene lacks,
 * makes the materials, loops over the islands and calls BuildHud last, since the HUD's ticker sits
 * on the commander. Renderers get plain pointers to materials that ShowcaseAssets owns, so that
 * service has to outlive their use. Once frames run, StickWalker moves the commander by the Input
 * service, while HudTicker changes the money text and the bar and spawns floating texts.
 */
#include "Showcase.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Effects.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/FloatingText.h"
#include "platform/ui/UiService.h"
#include "platform/ui/Widgets.h"

#include "game/GameLayers.h"

namespace bh {

namespace {

// Materials live as long as the scene: a service holds them.
struct ShowcaseAssets : SceneService {
    // Held through unique_ptr so that a Material keeps its address when the vector grows; the
    // pointers Make returns would otherwise dangle.
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Texture>> textures;
    Material* Make(const char* name, Color c) {
        materials.push_back(std::make_unique<Material>(name, c));
        return materials.back().get();
    }
};

// Walks the commander with the stick, in world directions (up on the stick is +z).
class StickWalker : public Behaviour<StickWalker> {
  public:
    // Units per second at a stick length of 1. The stick is not normalised, so half deflection
    // gives 3.
    float Speed = 6;
    void Update() override {
        Input* in = scene().FindService<Input>();
        if (!in) return;
        Vec2 s = in->Stick();
        // Dead zone. It also keeps a zero vector, which has no direction, away from LookRotation,
        // so the commander keeps his last facing when the stick is let go.
        if (s.Length() < 0.05f) return;
        Vec3 move{s.x, 0, s.y};
        transform().Translate(move * (Speed * Time().deltaTime()));
        transform().SetRotation(Quat::LookRotation(move));
    }
};

// Counts money up now and then with a floating text and a coin sound, so the HUD shows life.
class HudTicker : public Behaviour<HudTicker> {
  public:
    // Each handle is resolved and checked on its own at every tick, so a missing element does not
    // stop the other updates.
    Handle<Text> Money;
    Handle<Image> Progress;
    Handle<GameObject> FloatParent;
    int Value = 1450;
    double next_ = 0.4;
    void Update() override {
        if (Time().Now() < next_) return;
        // Counted from the current time and not from the due time, so a long frame gives one tick
        // and no burst to catch up.
        next_ = Time().Now() + 1.2;
        Value += 10;
        // Integer division cuts and does not round: 1460 gives 1 and 4, so "1.4k". The text first
        // changes at the fifth tick, when Value reaches 1500.
        if (Text* t = Money.Get())
            t->Value = std::to_string(Value / 1000) + "." + std::to_string(Value / 100 % 10) + "k";
        // The remainder is kept when the bar wraps: 0.96 goes to about 0.03, not to 0.
        if (Image* p = Progress.Get()) p->SetFillAmount(std::fmod(p->fillAmount() + 0.07f, 1.0f));
        if (GameObject* parent = FloatParent.Get())
            SpawnFloatingText(scene(), *parent, "+ 10", Color{1.0f, 0.86f, 0.2f, 1},
                              {.Position = {0, 0}, .FontSize = 64});
        // Looked up at each tick, so BuildHud may add the AudioSource after this component.
        if (auto* as = gameObject().GetComponent<AudioSource>()) as->PlayOneShot("Clip_Coins", 0.6f);
    }
};

// The size goes to the renderer and the transform's scale is left alone, so a child's localPos,
// like that of the roof on its tower, needs no correction for the parent's size. The material is
// not owned here.
GameObject& Solid(Scene& scene, GameObject* parent, const char* name, PrimitiveShape shape, Vec3 size,
                  Material* material, Vec3 localPos) {
    GameObject& o = scene.CreateObject(name, parent);
    o.transform().SetLocalPosition(localPos);
    auto& r = o.AddComponent<MeshRenderer>();
    r.Shape = shape;
    r.Size = size;
    r.SharedMaterial = material;
    return o;
}

// An equal anchor and pivot pin the same edge of box and parent together: {0.5, 1} for both with
// offset {0, -24} hangs the top bar 24 below the upper edge.
GameObject& HudBox(Scene& scene, GameObject& parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                   Vec2 pivot = {0.5f, 0.5f}) {
    GameObject& o = scene.CreateObject(name, &parent);
    o.AddComponent<RectTransform>(anchor, offset, size, pivot);
    return o;
}

Text& Label(GameObject& o, std::string value, int size, Color tint, TextAlign align = TextAlign::Left) {
    auto& t = o.AddComponent<Text>();
    t.Value = std::move(value);
    t.FontSize = size;
    t.Tint = tint;
    t.Alignment = align;
    return t;
}

Image& Picture(GameObject& o, std::string sprite, Color tint = Color::White()) {
    auto& i = o.AddComponent<Image>();
    i.Sprite = std::move(sprite);
    i.Tint = tint;
    return i;
}

void BuildHud(Scene& scene, GameObject& commander) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    const Color white = Color::White();

    // Counters along the top: icon and number each.
    GameObject& bar = HudBox(scene, canvas, "TopBar", {0.5f, 1}, {0, -24}, {1040, 130}, {0.5f, 1});
    Picture(bar, "", Color{0.08f, 0.12f, 0.2f, 0.55f});
    struct Counter {
        const char* icon;
        const char* sprite;
        const char* label;
        const char* value;
        float x;
    };
    // Each x is the middle of a counter. For -330 the icon spans -478 to -382 and the label -380
    // to -200, so they do not overlap and stay within the bar's half width of 520.
    const Counter counters[] = {{"Icon_Money", "Coin", "Text_Money", "1.4k", -330},
                                {"Icon_Bricks", "Brick", "Text_Bricks", "24", 0},
                                {"Icon_Diamond", "Diamond", "Text_Diamonds", "12 $", 330}};
    Text* money = nullptr;
    for (const Counter& c : counters) {
        GameObject& icon = HudBox(scene, bar, c.icon, {0.5f, 0.5f}, {c.x - 100, 0}, {96, 96});
        Picture(icon, c.sprite);
        GameObject& label = HudBox(scene, bar, c.label, {0.5f, 0.5f}, {c.x + 40, 0}, {180, 96});
        Text& t = Label(label, c.value, 64, white);
        // The std::string makes this a comparison of characters; two plain pointers would be
        // compared by address.
        if (std::string(c.label) == "Text_Money") money = &t;
    }

    // The reward progress under the counters.
    GameObject& track = HudBox(scene, canvas, "Progress_Back", {0.5f, 1}, {0, -190}, {600, 36}, {0.5f, 1});
    Picture(track, "", Color{0, 0, 0, 0.35f});
    // Pinned to the track's left edge and as wide as the track, so the fill grows from the left
    // and covers it at 1.
    GameObject& fill = HudBox(scene, track, "Progress_RewardModel", {0, 0.5f}, {0, 0}, {600, 36}, {0, 0.5f});
    Image& progress = Picture(fill, "", Color{0.35f, 0.85f, 0.35f, 1});
    progress.Fill = ImageFill::Horizontal;
    progress.SetFillAmount(0.4f);

    // A button at the bottom.
    GameObject& button = HudBox(scene, canvas, "Button_Soldiers", {0.5f, 0}, {0, 160}, {420, 130});
    Picture(button, "", Color{0.98f, 0.62f, 0.15f, 1});
    button.AddComponent<Button>();
    GameObject& caption = HudBox(scene, button, "Caption", {0.5f, 0.5f}, {0, 0}, {420, 130});
    Label(caption, "SOLDIERS 100", 54, white, TextAlign::Center);

    // Has no picture of its own; it only marks where the ticker's floating texts appear.
    GameObject& anchor = HudBox(scene, canvas, "RectFXText", {0.5f, 0.5f}, {0, 160}, {10, 10});

    auto& ticker = commander.AddComponent<HudTicker>();
    ticker.Money = money;
    ticker.Progress = &progress;
    ticker.FloatParent = &anchor;
    commander.AddComponent<AudioSource>();
}

}  // namespace

// Input, UiService and AudioService are kept if the scene already has them; ShowcaseAssets is
// added without such a check. With Islands at 0 the water, the commander and the HUD are still
// made.
void BuildShowcase(Scene& scene, const ShowcaseDef& def) {
    GameLayers::Register();
    if (!scene.FindService<Input>()) scene.AddService<Input>();
    if (!scene.FindService<UiService>()) scene.AddService<UiService>(scene);
    if (!scene.FindService<AudioService>()) scene.AddService<AudioService>();
    auto& assets = scene.AddService<ShowcaseAssets>();

    Material* grass = assets.Make("Grass", {0.47f, 0.80f, 0.36f, 1});
    Material* sand = assets.Make("Sand", {0.95f, 0.87f, 0.62f, 1});
    Material* water = assets.Make("Water", {0.10f, 0.60f, 0.80f, 1});
    Material* stone = assets.Make("Stone", {0.62f, 0.64f, 0.68f, 1});
    Material* wood = assets.Make("Wood", {0.62f, 0.42f, 0.25f, 1});
    Material* roof = assets.Make("Roof", {0.95f, 0.95f, 0.92f, 1});
    // Indexed by island number modulo 4, so a fifth island repeats the first colour. Entry 0 also
    // colours the commander's skin.
    Material* owners[] = {assets.Make("Principal", {0.20f, 0.52f, 0.98f, 1}),
                          assets.Make("Competitors1", {0.93f, 0.27f, 0.26f, 1}),
                          assets.Make("Competitors2", {0.99f, 0.76f, 0.16f, 1}),
                          assets.Make("Competitors3", {0.62f, 0.38f, 0.92f, 1})};

    GameObject& waterObject =
        Solid(scene, nullptr, "Water", PrimitiveShape::Plane, {600, 1, 600}, water, {0, -0.2f, 0});
    waterObject.SetLayer(GameLayers::Water);

    const int r = def.IslandRadius;
    // An island is 2r + 1 tiles long, which leaves a gap of 6 for the bridge: with radius 7 the
    // centres are 21 apart.
    const float spacing = static_cast<float>(2 * r + 7);
    GameObject* firstIsland = nullptr;
    for (int i = 0; i < def.Islands; ++i) {
        GameObject& island = scene.CreateObject("Island " + std::to_string(i));
        island.transform().SetLocalPosition({(i % 2 ? 4.0f : -4.0f), 0, i * spacing});
        // A negative result means no layer for this island, which then falls back to layer 0.
        island.SetLayer(GameLayers::IslandLayer(i) >= 0 ? GameLayers::IslandLayer(i) : 0);
        if (!firstIsland) firstIsland = &island;
        Material* owner = owners[i % 4];
        for (int x = -r; x <= r; ++x) {
            for (int z = -r; z <= r; ++z) {
                float d = std::sqrt(static_cast<float>(x * x + z * z));
                // The extra 0.3 fills out the rim: with radius 7 the tile (7, 2) at 7.28 stays and
                // (7, 3) at 7.62 is left out, which gives 177 tiles.
                if (d > r + 0.3f) continue;
                // With radius 7, sand starts beyond 5.8. The ring is applied after this and so
                // wins over both materials.
                Material* m = d > r - 1.2f ? sand : grass;
                // Owned plots: a ring of the owner's colour around the island's heart.
                if (std::abs(x) <= 3 && std::abs(z) <= 3 && (std::abs(x) == 3 || std::abs(z) == 3)) m = owner;
                // The width of 0.96 leaves a seam between tiles one unit apart. Half the height
                // below zero puts the tops at y = 0, where everything else stands.
                Solid(scene, &island, "Ground", PrimitiveShape::Box, {0.96f, 0.5f, 0.96f}, m,
                      {static_cast<float>(x), -0.25f, static_cast<float>(z)});
            }
        }
        // A tower in the owner's colour with a roof, a market, and stones to smash.
        GameObject& tower = Solid(scene, &island, "Tower", PrimitiveShape::Cylinder, {1.8f, 3.0f, 1.8f},
                                  owner, {-1.5f, 1.5f, 1.5f});
        // Relative to the tower's centre: half the tower, 1.5, plus half the cone, 0.7.
        Solid(scene, &tower, "Roof", PrimitiveShape::Cone, {2.3f, 1.4f, 2.3f}, roof, {0, 2.2f, 0});
        Solid(scene, &island, "Market", PrimitiveShape::Box, {2.0f, 1.2f, 1.4f}, wood, {1.8f, 0.6f, -1.6f});
        for (int s = 0; s < 4; ++s) {
            // An angle in radians. The last stone lies 5.1 past the first, short of a full turn of
            // 6.28, so the four stay apart; adding i turns the pattern from island to island.
            float a = static_cast<float>(s) * 1.7f + static_cast<float>(i);
            GameObject& rock = Solid(scene, &island, "Stone", PrimitiveShape::Sphere, {1.5f, 1.5f, 1.5f},
                                     stone, {std::cos(a) * (r - 2.5f), 0.3f, std::sin(a) * (r - 2.5f)});
            rock.SetTag("Stone");
            rock.GetComponent<MeshRenderer>()->Mesh =
                "meshes/Rock.obj";  // a sphere where the file is missing
            rock.transform().SetLocalEulerAngles({0, a * 57.0f, 0});
        }
        for (int s = 0; s < def.SoldiersPerIsland; ++s) {
            // Rows of six: with radius 7, soldier 8 is in row 1, column 2, at x = -0.4 and z =
            // -3.8.
            int row = s / 6, col = s % 6;
            Solid(scene, &island, "Soldier", PrimitiveShape::Capsule, {0.35f, 0.7f, 0.35f}, owner,
                  {-1.8f + col * 0.7f, 0.35f, -r + 2.5f + row * 0.7f});
        }
        // A bridge of planks to the next island.
        if (i + 1 < def.Islands) {
            // Islands alternate between x = -4 and x = 4, so the bridge has to shift by 8 towards
            // the other side.
            float dx = (i % 2 ? -8.0f : 8.0f);
            for (int p = 0; p < 7; ++p) {
                // The middle of each plank's seventh of the way, from 1/14 to 13/14. Along z the
                // centres are 6/7, about 0.86, apart, so planks 0.9 long overlap slightly and
                // leave no holes.
                float t = (static_cast<float>(p) + 0.5f) / 7.0f;
                Solid(scene, &island, "Bridge", PrimitiveShape::Box, {1.6f, 0.2f, 0.9f}, wood,
                      {dx * t, -0.1f, r + 0.5f + t * (spacing - 2 * r - 1)});
            }
        }
        // Rock chips over the first stone: a looping billboard effect.
        GameObject& chips = scene.CreateObject("RockFX", &island);
        // The angle of stone 0 above, with the same radius; change them together or the chips
        // leave their stone.
        float a = static_cast<float>(i);
        chips.transform().SetLocalPosition({std::cos(a) * (r - 2.5f), 0.8f, std::sin(a) * (r - 2.5f)});
        auto& fx = chips.AddComponent<ParticleEffect>();
        fx.StartColor = {0.85f, 0.8f, 0.7f, 1};
        fx.Loop = true;
        fx.Duration = 1.2f;
        fx.Count = 10;
        fx.StartSpeed = 3.5f;
        fx.StartSize = 0.3f;
    }

    GameObject& commander = scene.CreateObject("Principal");
    commander.SetTag("Player");
    commander.SetLayer(GameLayers::Character);
    // Over the middle of the first island, or at x = 0 when there are no islands. The height of
    // 0.8 is half the body's.
    commander.transform().SetPosition(
        {(firstIsland ? firstIsland->transform().position().x : 0), 0.8f, 0.0f});
    // A skin whose pixel (0, 0) is the owner's colour, as the game's skins carry it, with a belt
    // and a band of lighter cloth.
    auto skin = std::make_unique<Texture>(8, 8, "Principal skin");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Color c = owners[0]->Color;
            if (y == 3) c = {0.55f, 0.38f, 0.22f, 1};
            if (y >= 5 && y <= 6) c = {0.55f, 0.75f, 1.0f, 1};
            skin->SetPixel(x, y, c);
        }
    Material* skinned = assets.Make("Principal skinned", Color::White());
    // Taken before the move below, which passes on ownership but leaves the Texture at its
    // address.
    skinned->MainTexture = skin.get();
    assets.textures.push_back(std::move(skin));
    auto& body = commander.AddComponent<MeshRenderer>();
    body.Shape = PrimitiveShape::Capsule;
    body.Size = {0.8f, 1.6f, 0.8f};
    body.SharedMaterial = skinned;
    Solid(scene, &commander, "Visor", PrimitiveShape::Box, {0.5f, 0.18f, 0.2f}, roof, {0, 0.45f, 0.36f});
    commander.AddComponent<StickWalker>();
    GameObject& glow = scene.CreateObject("Marker", &commander);
    glow.transform().SetLocalPosition({0, 1.5f, 0});
    auto& mark = glow.AddComponent<Billboard>();
    mark.Tint = {1.0f, 0.95f, 0.4f, 0.9f};
    mark.Size = 0.5f;

    if (def.Hud) BuildHud(scene, commander);
}

}  // namespace bh
