/*
 * Tests for loading game content from JSON: levels, templates, materials and pictures, plus the
 * error texts given when that content is wrong. A test writes files into a temporary folder or
 * passes JSON text straight in, loads it through a ContentLibrary, then inspects the resulting
 * objects, templates and pixels. The components defined at the top are registered by MakeRegistry
 * under the type names the JSON uses, and each describes its readable members through a static
 * Fields(). A load that refers to a template from another file needs that file loaded into the
 * same library first. The last tests work on pictures and layer names directly, without a library.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Pictures are also written with stb_image_write directly, so the loader's row order is checked
// against the file's own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Layers.h"
#include "platform/render/MeshRenderer.h"

#include "support/TempDir.h"
#include "world/GameComponents.h"

namespace bh {
namespace {

// ---- test components: one field of every kind the loader reads ----

enum class Kind : int { A = 0, B = 1, C = 2 };

// A component with a single integer, used to tell objects, copies and overrides apart by number.
// It is also the type that Everything::Comp asks for, so a reference to an object without one must
// fail.
class Marker : public Behaviour<Marker> {
  public:
    int Value = 0;
    // The string is the key looked up in the component's JSON entry, and the member pointer says
    // where the value goes and, by its type, how it is read.
    static constexpr auto Fields() { return std::tuple{Field{"Value", &Marker::Value}}; }
};

// A plain struct, not a component: it has no registered type name and appears just as the value of
// a field. Giving it the same Fields() shape lets the loader step into it, both alone and inside a
// vector.
struct Record {
    int Count = 0;
    std::vector<float> Weights;
    Handle<GameObject> Target;
    // The order matters to a test: the expected error for an unknown record field lists "Count,
    // Weights, Target", so reordering these breaks that case.
    static constexpr auto Fields() {
        return std::tuple{Field{"Count", &Record::Count}, Field{"Weights", &Record::Weights},
                          Field{"Target", &Record::Target}};
    }
};

class Everything : public Behaviour<Everything> {
  public:
    int I = 0;
    float F = 0;
    bool B = false;
    std::string S;
    // Written as a number in JSON, so 2 must arrive as Kind::C.
    Kind K = Kind::A;
    Vec2 V2;
    Vec3 V;
    // Given in JSON as three angles in degrees rather than four quaternion parts.
    Quat Q;
    // C takes the array form and Hex the "#rrggbbaa" form of the same type, so both spellings are
    // covered. An array of three numbers leaves alpha at 1.
    Color C;
    Color Hex;
    // Read from { "ref": path }. A path is taken from the object that holds the component, with
    // "." and ".." as in folders, or from the top of the file when it starts with "/".
    Handle<GameObject> Obj;
    // The path names an object, but the handle ends up on that object's Marker, so the loader has
    // one more lookup to do here than for Obj.
    Handle<Marker> Comp;
    // { "template": name } yields the template itself, not a copy of it.
    Handle<GameObject> Tpl;
    std::vector<int> Ints;
    // std::vector<bool> packs its elements and hands out proxies instead of bool&, so code that
    // fills list elements by reference does not work for it. That makes it worth a field of its
    // own beside Ints.
    std::vector<bool> Bools;
    // A null entry keeps its place in the list as an empty handle.
    std::vector<Handle<GameObject>> Objs;
    std::vector<Color> Colors;
    std::vector<Record> Records;
    Record One;
    // Set by material name, while Pic is set by picture path.
    Handle<Material> Mat;
    Handle<Texture> Pic;

    // A new member of this class needs an entry here as well, or the loader has no key for it and
    // reports an unknown field.
    static constexpr auto Fields() {
        return std::tuple{Field{"I", &Everything::I},           Field{"F", &Everything::F},
                          Field{"B", &Everything::B},           Field{"S", &Everything::S},
                          Field{"K", &Everything::K},           Field{"V2", &Everything::V2},
                          Field{"V", &Everything::V},           Field{"Q", &Everything::Q},
                          Field{"C", &Everything::C},           Field{"Hex", &Everything::Hex},
                          Field{"Obj", &Everything::Obj},       Field{"Comp", &Everything::Comp},
                          Field{"Tpl", &Everything::Tpl},       Field{"Ints", &Everything::Ints},
                          Field{"Bools", &Everything::Bools},   Field{"Objs", &Everything::Objs},
                          Field{"Colors", &Everything::Colors}, Field{"Records", &Everything::Records},
                          Field{"One", &Everything::One},       Field{"Mat", &Everything::Mat},
                          Field{"Pic", &Everything::Pic}};
    }
};

// Notes what it saw when it woke, to prove fields are in place before Awake.
class Probe : public Behaviour<Probe> {
  public:
    int Value = 0;
    Handle<GameObject> Other;
    // -1 means Awake has not run. It differs from the default Value of 0, so a probe that woke
    // with no value set (0) can be told from one that is still asleep (-1).
    int valueAtAwake = -1;
    bool otherAtAwake = false;
    // Just the two inputs are listed. The AtAwake members stay out, so JSON cannot set them and
    // they can come from Awake alone.
    static constexpr auto Fields() {
        return std::tuple{Field{"Value", &Probe::Value}, Field{"Other", &Probe::Other}};
    }
    // Copies the fields at this moment, because a later look at Value could not tell whether it
    // was set before or after waking.
    void Awake() override {
        valueAtAwake = Value;
        otherAtAwake = static_cast<bool>(Other);
    }
};

// Game components are registered beside the test ones because the JSON below also uses types such
// as Ground and MapGenerator. The names given here must match the "type" strings in the JSON
// exactly.
ComponentRegistry MakeRegistry() {
    ComponentRegistry r;
    RegisterGameComponents(r);
    r.Register<Marker>("Marker");
    r.Register<Everything>("Everything");
    r.Register<Probe>("Probe");
    return r;
}

// Compares axis by axis with a tolerance, since positions and directions that went through a
// rotation are rarely exact. A failure is reported at these lines, not at the caller's, so the
// values printed are the main clue to which check failed.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// GoogleTest builds a new fixture for each test, so library, scene and folder start empty. The
// member order matters: registry must exist before library is constructed from it, and since
// members are destroyed in reverse, the scene's objects go before the library that holds the
// materials and templates they point to.
class ContentTest : public ::testing::Test {
  protected:
    ComponentRegistry registry = MakeRegistry();
    ContentLibrary library{registry};
    Scene scene;
    testing::TempDir dir;

    // Fills the picture with one colour, so tests that use it do not depend on row order. The
    // folder is created first because rel may hold one, as in "pics/skin.png". A failed ASSERT
    // here leaves this helper but not the calling test.
    void WritePicture(const std::string& rel, int w, int h, Rgba8 fill) {
        Texture t(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t.SetPixel32(x, y, fill);
        std::filesystem::create_directories((dir / rel).parent_path());
        ASSERT_TRUE(SavePicture(t, (dir / rel).string()));
    }
    // Loads through a real file in dir rather than from text, so a picture path such as "skin.png"
    // finds what WritePicture put in the same folder.
    LoadResult Level(const std::string& text) {
        return library.LoadLevel(dir.Write("level.json", text), scene);
    }
};

// ============================== field kinds ==============================

TEST_F(ContentTest, EveryFieldKindIsRead) {
    // Two pixels wide and one high, so that a swapped width and height would show in the checks on
    // Pic.
    WritePicture("pics/skin.png", 2, 1, {10, 20, 30, 255});
    dir.Write("templates/things.json", R"({
        "templates": [ { "name": "Crate", "components": [ { "type": "Marker", "Value": 9 } ] } ]
    })");
    // Must come before the level, whose Tpl field asks for the template "Crate" by name.
    ASSERT_TRUE(library.LoadDirectory(dir.path()).ok());
    LoadResult r = Level(R"({
      "materials": [ { "name": "Red", "Color": "#ff0000", "MainTexture": "pics/skin.png" } ],
      "objects": [
        { "name": "Root", "children": [
          { "name": "Target", "components": [ { "type": "Marker", "Value": 4 } ] },
          { "name": "Holder", "components": [ {
              "type": "Everything",
              "I": -12, "F": 2.5, "B": true, "S": "Island", "K": 2,
              "V2": [1, 2], "V": [1, 2, 3], "Q": [0, 90, 0],
              "C": [0.5, 0.25, 1], "Hex": "#ff800040",
              "Obj": { "ref": "../Target" }, "Comp": { "ref": "/Root/Target" }, "Tpl": { "template": "Crate" },
              "Ints": [1, 2, 3], "Bools": [true, false, true],
              "Objs": [ { "ref": "." }, null, { "ref": ".." } ],
              "Colors": ["#000000", [1, 1, 1, 0.5]],
              "Records": [ { "Count": 1 }, { "Count": 2, "Weights": [0.5], "Target": { "ref": "../Target" } } ],
              "One": { "Count": 7 },
              "Mat": "Red", "Pic": "pics/skin.png"
          } ] }
        ] }
      ]
    })");
    ASSERT_TRUE(r.ok()) << r.error;
    // Only top-level nodes are returned. Target and Holder are children, so they are found through
    // Root's transform.
    ASSERT_EQ(r.objects.size(), 1u);
    GameObject* root = r.objects[0];
    GameObject* target = root->transform().Find("Target");
    GameObject* holder = root->transform().Find("Holder");
    // Both pointers are followed below, so a missing child has to stop the test here.
    ASSERT_TRUE(target && holder);
    Everything* e = holder->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);

    EXPECT_EQ(e->I, -12);
    EXPECT_FLOAT_EQ(e->F, 2.5f);
    EXPECT_TRUE(e->B);
    EXPECT_EQ(e->S, "Island");
    EXPECT_EQ(e->K, Kind::C);
    EXPECT_EQ(e->V2, (Vec2{1, 2}));
    EXPECT_EQ(e->V, (Vec3{1, 2, 3}));
    ExpectNear(e->Q * Vec3::Forward(), {1, 0, 0});  // a yaw of 90 turns +z into +x
    EXPECT_EQ(e->C, (Color{0.5f, 0.25f, 1, 1}));
    // Compared as bytes, because 0x80 is 128/255, which a float holds only roughly. The digits ff
    // 80 00 40 give 255, 128, 0 and an alpha of 64.
    EXPECT_EQ(ToRgba8(e->Hex), (Rgba8{255, 128, 0, 64}));
    EXPECT_EQ(e->Obj.Get(), target);
    EXPECT_EQ(e->Comp.Get(), target->GetComponent<Marker>());
    // A handle that is empty would equal a failed FindTemplate in the next check, so it is tested
    // for content first.
    ASSERT_TRUE(e->Tpl);
    EXPECT_EQ(e->Tpl.Get(), library.FindTemplate("Crate"));
    EXPECT_EQ(e->Ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->Bools, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(e->Objs.size(), 3u);
    // The list was { "ref": "." }, null, { "ref": ".." }: the holder itself, an empty handle, then
    // its parent Root.
    EXPECT_EQ(e->Objs[0].Get(), holder);
    EXPECT_FALSE(e->Objs[1]);
    EXPECT_EQ(e->Objs[2].Get(), root);
    ASSERT_EQ(e->Colors.size(), 2u);
    EXPECT_EQ(e->Colors[1], (Color{1, 1, 1, 0.5f}));
    ASSERT_EQ(e->Records.size(), 2u);
    // The first record names just Count and the second all three fields; keys left out are no
    // error.
    EXPECT_EQ(e->Records[0].Count, 1);
    EXPECT_EQ(e->Records[1].Weights, (std::vector<float>{0.5f}));
    EXPECT_EQ(e->Records[1].Target.Get(), target);  // relative to the component's object
    EXPECT_EQ(e->One.Count, 7);
    ASSERT_TRUE(e->Mat);
    EXPECT_EQ(e->Mat.Get(), library.FindMaterial("Red"));
    EXPECT_EQ(e->Mat->Color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(e->Mat->MainTexture.Get(), e->Pic.Get());  // one picture file, read once
    ASSERT_TRUE(e->Pic);
    EXPECT_EQ(e->Pic->Width(), 2);
    EXPECT_EQ(e->Pic->GetPixel32(1, 0), (Rgba8{10, 20, 30, 255}));
}

// Loads under an existing parent, and checks that positions in the file are local to the node
// above while names, tags, layers and activity land on the right objects.
TEST_F(ContentTest, NodeKeysPlaceNameAndLayerObjects) {
    // A scene of its own, so that the root count at the end covers nothing but Parent and what
    // this load adds.
    Scene s;
    GameObject& parent = s.CreateObject("Parent");
    // The offset makes local and world positions differ, so a child placed in world space would be
    // noticed.
    parent.transform().SetLocalPosition({100, 0, 0});
    LoadResult r = library.LoadText(R"({ "objects": [
        { "name": "A", "tag": "Bunker", "layer": "Island 2", "position": [1, 2, 3], "rotation": [0, 90, 0],
          "scale": [2, 2, 2], "children": [ { "name": "A1", "layer": 9, "position": [0, 0, 1] },
                                            { "name": "A2", "active": false } ] },
        { "name": "B" }
    ] })",
                                    "level.json", &s, &parent);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.objects.size(), 2u);
    GameObject& a = *r.objects[0];
    EXPECT_EQ(a.transform().parent(), &parent);
    EXPECT_EQ(a.tag(), "Bunker");
    // A layer can be given by name or by number: "Island 2" resolves to 14 here, while A1 gives 9
    // directly.
    EXPECT_EQ(a.layer(), 14);
    // Local (1, 2, 3) under a parent at (100, 0, 0) gives (101, 2, 3).
    ExpectNear(a.transform().position(), {101, 2, 3});
    EXPECT_EQ(a.transform().localScale(), (Vec3{2, 2, 2}));
    ASSERT_EQ(a.transform().childCount(), 2u);
    GameObject& a1 = a.transform().GetChild(0);
    EXPECT_EQ(a1.name(), "A1");
    EXPECT_EQ(a1.layer(), 9);
    // Local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the yaw of 90 to (2, 0, 0), then
    // moved by A's (101, 2, 3) to (103, 2, 3).
    ExpectNear(a1.transform().position(), {103, 2, 3});  // turned and scaled by A
    EXPECT_FALSE(a.transform().GetChild(1).activeSelf());
    EXPECT_EQ(r.objects[1]->name(), "B");
    // The loading holder is gone: only the parent is a root.
    EXPECT_EQ(s.Roots().size(), 1u);
}

// Live refers to an object further down the file, so filling and waking objects one by one would
// leave Other empty in its Awake. The load has to set the fields of the whole file before it wakes
// anything.
TEST_F(ContentTest, ObjectsWakeOnlyOnceEveryFieldIsSet) {
    LoadResult r = Level(R"({ "objects": [
        { "name": "Live", "components": [ { "type": "Probe", "Value": 5, "Other": { "ref": "/Later" } } ] },
        { "name": "Later" },
        { "name": "Sleeping", "active": false, "components": [ { "type": "Probe", "Value": 6 } ] }
    ] })");
    ASSERT_TRUE(r.ok()) << r.error;
    Probe* live = r.objects[0]->GetComponent<Probe>();
    EXPECT_EQ(live->valueAtAwake, 5);
    EXPECT_TRUE(live->otherAtAwake);  // a reference to an object defined further down the file
    Probe* sleeping = r.objects[2]->GetComponent<Probe>();
    // Its Value of 6 is already loaded, but an inactive object has not woken, so the snapshot
    // still holds -1.
    EXPECT_EQ(sleeping->valueAtAwake, -1);
    // Awake runs inside this call: the next line sees its result with no frame in between.
    r.objects[2]->SetActive(true);
    EXPECT_EQ(sleeping->valueAtAwake, 6);
}

// ============================== templates ==============================

TEST_F(ContentTest, TemplateCopiesTakeOverridesAndKeepInnerReferences) {
    // Files load in path order, yet a.json may use a template from b.json.
    dir.Write("templates/a.json", R"({ "templates": [
        { "name": "Tower", "template": "Block", "components": [ { "type": "Marker", "Value": 2 } ],
          "children": [ { "name": "Door" } ] }
    ] })");
    // Block is the base that Tower in a.json copies. It brings a Marker, a Probe that points at
    // its own child, and a layer, so the test can see what a copy inherits and what an entry
    // overrides.
    dir.Write("templates/b.json", R"({ "templates": [
        { "name": "Block", "layer": 3, "components": [
            { "type": "Marker", "Value": 1 },
            { "type": "Probe", "Value": 1, "Other": { "ref": "Top" } } ],
          "children": [ { "name": "Top", "position": [0, 1, 0] } ] }
    ] })");
    // The content is not JSON on purpose: if the folder were read after all, the load below would
    // fail.
    dir.Write("levels/ignored/level.json", "this folder is not read by LoadDirectory");
    LoadResult lib = library.LoadDirectory(dir.path());
    ASSERT_TRUE(lib.ok()) << lib.error;
    // The names come in the order of the files, Tower first, although Tower can be completed only
    // with the help of Block.
    EXPECT_EQ(library.TemplateNames(), (std::vector<std::string>{"Tower", "Block"}));

    GameObject* tower = library.FindTemplate("Tower");
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetComponents<Marker>().size(), 1u);  // the entry changed the copy's Marker
    EXPECT_EQ(tower->GetComponent<Marker>()->Value, 2);
    // Tower's entry gives no layer, so this 3 was inherited from Block.
    EXPECT_EQ(tower->layer(), 3);
    // Templates never wake.
    EXPECT_EQ(tower->GetComponent<Probe>()->valueAtAwake, -1);

    // The component entries are matched to the copy by type, not by position: Probe comes first
    // here though Block lists it second. The first Marker entry changes the copy's Marker; the
    // second finds none left to change and adds one.
    LoadResult r = Level(R"({ "objects": [
        { "name": "Site", "children": [
            { "template": "Tower", "name": "Tower 1", "position": [5, 0, 0],
              "components": [ { "type": "Probe", "Value": 8 }, { "type": "Marker", "Value": 3 },
                              { "type": "Marker", "Value": 4 } ],
              "children": [ { "name": "Flag" } ] },
            { "template": "Tower" }
        ] }
    ] })");
    ASSERT_TRUE(r.ok()) << r.error;
    GameObject* t1 = r.objects[0]->transform().Find("Tower 1");
    ASSERT_NE(t1, nullptr);
    ExpectNear(t1->transform().position(), {5, 0, 0});
    auto markers = t1->GetComponents<Marker>();
    ASSERT_EQ(markers.size(), 2u);  // one changed, one added
    EXPECT_EQ(markers[0]->Value, 3);
    EXPECT_EQ(markers[1]->Value, 4);
    Probe* probe = t1->GetComponent<Probe>();
    // Awake saw 8, not Block's 1, so overrides are applied before the copy wakes.
    EXPECT_EQ(probe->valueAtAwake, 8);
    // The copy's reference points at the copy's own child, not the template's.
    EXPECT_EQ(probe->Other.Get(), t1->transform().Find("Top"));
    // Children add up over the levels: Top comes from Block, Door from Tower and Flag from this
    // level's own node.
    EXPECT_NE(t1->transform().Find("Door"), nullptr);
    EXPECT_NE(t1->transform().Find("Flag"), nullptr);
    // Unnamed copies keep the template's name; the template itself is untouched.
    EXPECT_NE(r.objects[0]->transform().Find("Tower"), nullptr);
    // The level set 3 on its copy. Had it written through to the template, later copies of Tower
    // would start from that value.
    EXPECT_EQ(tower->GetComponent<Marker>()->Value, 2);
}

// References sit here inside a list of records, a single record and a plain list. Copying must
// walk into each of these shapes, or the copy would keep pointing at the template's child.
TEST_F(ContentTest, ReferencesInsideRecordsAndListsFollowTheCopy) {
    // No scene is passed, which is enough for a text that holds templates alone.
    LoadResult r = library.LoadText(R"({ "templates": [
        { "name": "Keeper", "components": [ { "type": "Everything",
            "Records": [ { "Target": { "ref": "Inner" } } ], "One": { "Target": { "ref": "Inner" } },
            "Objs": [ { "ref": "Inner" }, { "ref": "." } ] } ],
          "children": [ { "name": "Inner" } ] }
    ] })",
                                    "templates/keeper.json");
    ASSERT_TRUE(r.ok()) << r.error;
    // Copied with Instantiate instead of a level node, so this checks the scene's own copying,
    // apart from the loader.
    GameObject& copy = scene.Instantiate(*library.FindTemplate("Keeper"));
    Everything* e = copy.GetComponent<Everything>();
    GameObject* inner = copy.transform().Find("Inner");
    EXPECT_EQ(e->Records.at(0).Target.Get(), inner);
    EXPECT_EQ(e->One.Target.Get(), inner);
    EXPECT_EQ(e->Objs.at(0).Get(), inner);
    // "." was the template's root when loaded, and in the copy it must become the copy's root.
    EXPECT_EQ(e->Objs.at(1).Get(), &copy);
}

// The two templates point at each other, so whichever is built first refers to one that is not
// there yet. Names must therefore be resolved after both exist.
TEST_F(ContentTest, TemplatesReferToEachOtherByName) {
    // Template and ref together reach an object inside another template: Tank's child Turret, not
    // Tank itself.
    LoadResult r = library.LoadText(R"({ "templates": [
        { "name": "Soldier", "components": [ { "type": "Probe", "Other": { "template": "Tank", "ref": "Turret" } } ] },
        { "name": "Tank", "components": [ { "type": "Probe", "Other": { "template": "Soldier" } } ],
          "children": [ { "name": "Turret" } ] }
    ] })",
                                    "templates/units.json");
    ASSERT_TRUE(r.ok()) << r.error;
    GameObject* soldier = library.FindTemplate("Soldier");
    GameObject* tank = library.FindTemplate("Tank");
    EXPECT_EQ(soldier->GetComponent<Probe>()->Other.Get(), tank->transform().Find("Turret"));
    EXPECT_EQ(tank->GetComponent<Probe>()->Other.Get(), soldier);

    // A copy in the game scene still points at the other template, ready to be copied in turn.
    GameObject& live = scene.Instantiate(*tank, {}, Quat::Identity());
    // Only references within the copied tree are redirected. Soldier lies outside Tank's tree, so
    // the handle is kept as it was.
    EXPECT_EQ(live.GetComponent<Probe>()->Other.Get(), soldier);
    EXPECT_EQ(live.GetComponent<Probe>()->valueAtAwake, 0);  // woke in the game scene
}

// Follows one material through three renderers: a and b share the library's, a then takes its own,
// and c, copied from a, first shares a's and later takes another.
TEST_F(ContentTest, MaterialsAreSharedUntilARendererTakesItsOwnCopy) {
    WritePicture("skin.png", 1, 1, {200, 10, 10, 255});
    LoadResult r = Level(R"({
        "materials": [ { "name": "Skin", "Color": [1, 1, 1], "MainTexture": "skin.png" } ],
        "templates": [ { "name": "Body", "components": [ { "type": "MeshRenderer", "Shape": 2, "Size": [1, 2, 1],
                                                            "Material": "Skin" } ] } ]
    })");
    ASSERT_TRUE(r.ok()) << r.error;
    Material* skin = library.FindMaterial("Skin");
    GameObject& a = scene.Instantiate(*library.FindTemplate("Body"));
    GameObject& b = scene.Instantiate(*library.FindTemplate("Body"));
    MeshRenderer* ra = a.GetComponent<MeshRenderer>();
    MeshRenderer* rb = b.GetComponent<MeshRenderer>();
    // Shape is an enum given by number, like Kind: 2 is read as Sphere.
    EXPECT_EQ(ra->Shape, PrimitiveShape::Sphere);
    EXPECT_EQ(ra->Size, (Vec3{1, 2, 1}));
    EXPECT_EQ(ra->SharedMaterial.Get(), skin);
    EXPECT_EQ(rb->SharedMaterial.Get(), skin);

    // The first GetMaterial call makes the copy and puts it on this renderer, so calling it just
    // to read has a lasting effect. SharedMaterial reads without copying.
    Material* own = ra->GetMaterial();
    ASSERT_NE(own, skin);
    EXPECT_EQ(own->Name, "Skin (Instance)");
    // The copy gets its own colour but points at the same picture, so pixels are not duplicated.
    EXPECT_EQ(own->MainTexture.Get(), skin->MainTexture.Get());
    own->Color = Color{0, 0, 1, 1};
    // Painting the copy blue must leave the library's material white, since b and later copies of
    // Body still draw with it.
    EXPECT_EQ(skin->Color, Color::White());
    EXPECT_EQ(ra->GetMaterial(), own);  // made once
    // A copy of a with its own material shares that copy.
    GameObject& c = scene.Instantiate(a);
    MeshRenderer* rc = c.GetComponent<MeshRenderer>();
    EXPECT_EQ(rc->SharedMaterial.Get(), own);
    // ...until it asks for one of its own, which starts from a's colour.
    Material* ownC = rc->GetMaterial();
    // Being already an "own" material of a does not make it c's: ownership belongs to the renderer
    // that asked, so c gets a second copy.
    EXPECT_NE(ownC, own);
    EXPECT_EQ(ownC->Color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(ra->GetMaterial(), own);
    // Pixel (0, 0) of the skin is what the owner colouring reads.
    EXPECT_EQ(ToRgba8(own->MainTexture->GetPixel(0, 0)), (Rgba8{200, 10, 10, 255}));
}

// Reads its material as it goes, as owner colouring does when objects are torn down.
class MaterialReader : public Behaviour<MaterialReader> {
  public:
    Handle<Material> Mat;
    // Points at a variable outside the scene, because the component itself is gone when the test
    // looks at the result.
    bool* sawMaterialAtDestroy = nullptr;
    static constexpr auto Fields() { return std::tuple{Field{"Mat", &MaterialReader::Mat}}; }
    // Mat is tested before its Name is read, so a material that went too early gives false instead
    // of a read through an empty handle.
    void OnDestroy() override {
        if (sawMaterialAtDestroy) *sawMaterialAtDestroy = Mat && Mat->Name == "Paint";
    }
};

// A material handle is useful during teardown only if the library outlives the scene's objects.
// The service is owned by the scene itself, so this order has to be kept inside the scene's
// destruction.
TEST(ContentService, KeepsTheLibraryUntilTheScenesObjectsAreGone) {
    // Declared outside the block so that it is still there when the scene's end runs OnDestroy and
    // writes to it.
    bool saw = false;
    {
        Scene s;
        auto& content = s.AddService<ContentService>();
        // Types have to be registered before LoadText, which looks them up by name.
        RegisterGameComponents(content.registry());
        content.registry().Register<MaterialReader>("MaterialReader");
        LoadResult r = content.library().LoadText(R"({ "materials": [ { "name": "Paint" } ],
            "objects": [ { "name": "A", "components": [ { "type": "MaterialReader", "Mat": "Paint" } ] } ] })",
                                                  "level.json", &s);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(s.FindService<ContentService>(), &content);
        // Set by hand after loading, as a raw pointer is not among the Fields and has no JSON
        // form.
        r.objects[0]->GetComponent<MaterialReader>()->sawMaterialAtDestroy = &saw;
    }
    // True needs two things: OnDestroy ran at the end of the block, and the material was still
    // alive with its name at that moment.
    EXPECT_TRUE(saw);
}

// ============================== errors ==============================

TEST_F(ContentTest, BadFieldErrorNamesFileObjectComponentAndField) {
    // "Name" is valid and "Free" is not, so the error must single out the second key. The three
    // nested nodes give the path World/Island 2/Ground 3.
    LoadResult r = library.LoadText(R"({ "objects": [
        { "name": "World", "children": [ { "name": "Island 2", "children": [
            { "name": "Ground 3", "components": [ { "type": "Ground", "Name": "G3", "Free": "yes" } ] } ] } ] }
    ] })",
                                    "content/levels/default/level.json", &scene);
    // The whole text is compared, which fixes the order file, object path, component, field, and
    // then what was expected and found.
    EXPECT_EQ(r.error,
              "content/levels/default/level.json: World/Island 2/Ground 3: component Ground: "
              "field \"Free\": expected a bool, got \"yes\"");
    // Nothing of the broken level stays in the scene.
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(ContentTest, EachKindOfFaultGetsItsOwnError) {
    // One row of the table: what labels a failure, text is the JSON to load, and mentions holds
    // pieces that must each occur in the error. Pieces are used so that the rest of a message may
    // change freely.
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> mentions;
    };
    // The texts are mostly one small slip in otherwise valid content. A node without a name is
    // called by its place, as in A/children[0]. The number 3000000000 is a whole number but
    // exceeds the int limit of 2147483647, and "#12345" has five digits where colours use six or
    // eight.
    const Case cases[] = {
        {"unknown component type",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Grund" } ] } ] })",
         {"level.json: A: unknown component type \"Grund\""}},
        {"unknown field",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Ground", "Fre": true } ] } ] })",
         {"level.json: A: component Ground: unknown field \"Fre\"", "Free"}},
        {"unknown template to copy",
         R"({ "objects": [ { "name": "A", "children": [ { "template": "Tnk" } ] } ] })",
         {"level.json: A/children[0]: unknown template \"Tnk\""}},
        {"unknown template in a field",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Other": { "template": "Tnk" } } ] } ] })",
         {"level.json: A: component Probe: field \"Other\": unknown template \"Tnk\""}},
        {"missing picture",
         R"({ "objects": [ { "name": "Gen", "components": [ { "type": "MapGenerator", "Map_Texture": "nope.png" } ] } ] })",
         {"level.json: Gen: component MapGenerator: field \"Map_Texture\": picture \"nope.png\": no such "
          "file"}},
        {"unknown material",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "MeshRenderer", "Material": "Blu" } ] } ] })",
         {"level.json: A: component MeshRenderer: field \"Material\": unknown material \"Blu\""}},
        {"broken path",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Other": { "ref": "../B" } } ] } ] })",
         {"level.json: A: component Probe: field \"Other\": no object at \"../B\" from \"A\""}},
        {"object lacks the component",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Everything", "Comp": { "ref": "." } } ] } ] })",
         {"field \"Comp\": expected an object with a Marker component"}},
        {"inside a record in a list",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Everything", "Records": [ {}, { "Count": "2" } ] } ] } ] })",
         {"field \"Records[1].Count\": expected an integer, got \"2\""}},
        {"unknown field of a record",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Everything", "One": { "Cont": 1 } } ] } ] })",
         {"field \"One\": unknown field \"Cont\" (fields: Count, Weights, Target)"}},
        {"fraction for an integer",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Marker", "Value": 2.5 } ] } ] })",
         {"field \"Value\": expected an integer, got 2.5"}},
        {"integer out of range",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Marker", "Value": 3000000000 } ] } ] })",
         {"field \"Value\": expected an integer in -2147483648..2147483647, got 3000000000"}},
        {"bad colour",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Everything", "C": "#12345" } ] } ] })",
         {"field \"C\": expected a colour"}},
        {"colour out of range",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Everything", "C": [2, 0, 0] } ] } ] })",
         {"field \"C\": expected a colour"}},
        {"short vector",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Everything", "V": [1, 2] } ] } ] })",
         {"field \"V\": expected [x, y, z], got [1,2]"}},
        {"unknown node key",
         R"({ "objects": [ { "name": "A", "chidren": [] } ] })",
         {"level.json: A: unknown key \"chidren\""}},
        {"bad layer name",
         R"({ "objects": [ { "name": "A", "layer": "Island 99" } ] })",
         {"level.json: A: \"layer\": expected a layer"}},
        {"node without a name",
         R"({ "objects": [ { "name": "A", "children": [ { "tag": "X" } ] } ] })",
         {"level.json: A/children[0]: an object node needs a \"name\""}},
        {"slash in a name",
         R"({ "objects": [ { "name": "A/B" } ] })",
         {"level.json: A/B: \"name\": a name cannot hold '/'"}},
        {"not JSON", "{ \"objects\": [ { \"name\": \"A\" ] }", {"level.json: not valid JSON: ", "line 1"}},
        {"unknown top key", R"({ "object": [] })", {"level.json: unknown key \"object\""}},
        {"template containing itself",
         R"({ "templates": [ { "name": "Loop", "children": [ { "template": "Loop" } ] } ] })",
         {"level.json: Loop/children[0]: template \"Loop\" is still being built"}},
        {"template without a name",
         R"({ "templates": [ { "children": [] } ] })",
         {"level.json: templates[0]: a template needs a \"name\""}},
    };
    for (const Case& c : cases) {
        // Registry, library and scene are new for each case, so nothing left by one broken load
        // can change the error of the next.
        ComponentRegistry reg = MakeRegistry();
        ContentLibrary lib(reg);
        Scene s;
        LoadResult r = lib.LoadText(c.text, "level.json", &s);
        // ASSERT ends the loop at a text that loads by mistake, while the EXPECT checks below let
        // the remaining cases run.
        ASSERT_FALSE(r.ok()) << c.what;
        for (const std::string& m : c.mentions)
            EXPECT_NE(r.error.find(m), std::string::npos) << c.what << ": " << r.error;
        // Some cases fail deep inside an otherwise good object A; that object must be removed too.
        EXPECT_EQ(s.ObjectCount(), 0u) << c.what;
    }
}

TEST_F(ContentTest, FileLevelFaults) {
    // A template defined twice names both files.
    dir.Write("templates/a.json", R"({ "templates": [ { "name": "Tank" } ] })");
    // b.json is read second, so it is the file blamed, and a.json is named as the place of the
    // first definition.
    dir.Write("templates/b.json", R"({ "templates": [ { "name": "Tank" } ] })");
    LoadResult twice = library.LoadDirectory(dir.path());
    // The message holds the temporary folder's path, which changes from run to run, so its two
    // fixed parts are searched for separately.
    EXPECT_NE(twice.error.find("b.json: templates[0]: template \"Tank\" is already defined in"),
              std::string::npos)
        << twice.error;
    EXPECT_NE(twice.error.find("a.json"), std::string::npos) << twice.error;

    // A second library, so the failed load above plays no part in the checks that follow.
    ContentLibrary lib(registry);
    // Objects belong in level files.
    LoadResult objects = lib.LoadFile(dir.Write("t/objects.json", R"({ "objects": [] })"));
    // Even an empty "objects" list is refused: the key itself is the fault in a file loaded this
    // way.
    EXPECT_NE(objects.error.find("objects.json: \"objects\" belong in a level file"), std::string::npos)
        << objects.error;
    // A missing level.
    LoadResult missing = lib.LoadLevel(dir / "no-such-level", scene);
    // A level can be named by its folder, in which case level.json is looked up inside it. The
    // fixture's Level passes the file itself.
    EXPECT_NE(missing.error.find("no-such-level/level.json: no such file"), std::string::npos)
        << missing.error;
    // An error inside a template that a level needs names the template's file.
    ASSERT_TRUE(lib.LoadFile(dir.Write("t/ok.json", R"({ "templates": [ { "name": "Fine" } ] })")).ok());
    // A copies Fine, which came from the earlier file, while Broken is defined here with text
    // where its Marker wants an integer.
    LoadResult deep = lib.LoadText(R"({
        "templates": [ { "name": "Broken", "components": [ { "type": "Marker", "Value": "x" } ] } ],
        "objects": [ { "name": "A", "children": [ { "template": "Fine" } ] } ] })",
                                   "deep.json", &scene);
    EXPECT_EQ(deep.error,
              "deep.json: Broken: component Marker: field \"Value\": expected an integer, got \"x\"");
}

// ============================== pictures ==============================

TEST_F(ContentTest, PicturesReadWithTheBottomLeftPixelFirst) {
    // File rows run top-down: the top row red, the bottom row blue with a half-transparent pixel.
    const unsigned char rows[2 * 2 * 4] = {255, 0, 0,   255, 255, 0, 0,   255,  // top
                                           0,   0, 255, 255, 0,   0, 255, 64};  // bottom
    std::string path = (dir / "tiny.png").string();
    // The last argument is the row length in bytes: 2 pixels of 4 channels make 8. The third from
    // last says 4 channels, which keeps the alpha of 64.
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 4, rows, 2 * 4));

    std::string error;
    std::unique_ptr<Texture> t = LoadPicture(path, &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->Height(), 2);
    // y = 0 is the bottom row, so the first pixel read is the file's second row, in blue.
    EXPECT_EQ(t->GetPixel32(0, 0), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(t->GetPixel32(1, 0), (Rgba8{0, 0, 255, 64}));
    EXPECT_EQ(t->GetPixel32(0, 1), (Rgba8{255, 0, 0, 255}));
    // GetPixel gives channels as floats from 0 to 1, where GetPixel32 gives bytes.
    EXPECT_FLOAT_EQ(t->GetPixel(1, 0).a, 64 / 255.0f);
    // x = 5 is held to the last column 1, and y = -3 to row 0.
    EXPECT_EQ(t->GetPixel32(5, -3), t->GetPixel32(1, 0));  // clamped to the edge

    // Our writer keeps the same order.
    ASSERT_TRUE(SavePicture(*t, (dir / "again.png").string()));
    // The error argument can be left out.
    std::unique_ptr<Texture> again = LoadPicture((dir / "again.png").string());
    ASSERT_NE(again, nullptr);
    // Comparing all pixels after a save and a load shows that writer and reader turn the rows the
    // same way.
    EXPECT_EQ(again->Pixels(), t->Pixels());
}

TEST_F(ContentTest, BrokenAndOversizedPicturesAreRefused) {
    std::string error;
    dir.Write("text.png", "not a picture");
    // The name ends in .png but the bytes are text, so the content decides.
    EXPECT_EQ(LoadPicture((dir / "text.png").string(), &error), nullptr);
    EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;

    // A 1 x 1 picture whose header claims 100000 pixels of width is refused before decoding.
    const unsigned char px[4] = {1, 2, 3, 4};
    // A valid file is written first and then patched, so the header's width is the one value
    // changed by hand.
    std::string big = (dir / "big.png").string();
    ASSERT_TRUE(stbi_write_png(big.c_str(), 1, 1, 4, px, 4));
    {
        // Opening for both reading and writing keeps the existing bytes; std::ios::out alone would
        // empty the file. The block closes the stream, so the patch is on disk before LoadPicture
        // runs.
        std::fstream f(big, std::ios::in | std::ios::out | std::ios::binary);
        // The width follows 8 bytes of PNG signature, 4 of chunk length and 4 of chunk type: 8 + 4
        // + 4 = 16.
        f.seekp(16);  // IHDR width, big-endian
        // 0x000186A0 is 65536 + 134 * 256 + 160 = 100000. The casts are needed because 0x86 and
        // 0xA0 do not fit a signed char and braces forbid narrowing.
        const char width[4] = {0, 1, static_cast<char>(0x86), static_cast<char>(0xA0)};
        f.write(width, 4);
    }
    EXPECT_EQ(LoadPicture(big, &error), nullptr);
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// The engine names only its own layers; the game names the rest (tests/world/GameLayersTest.cpp).
TEST(Layers, EngineNamesItsOwnAndTakesTheGamesOnce) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("TransparentFX"), 1);
    EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
    // A layer without a name reads as empty text, not as an error.
    EXPECT_EQ(Layers::LayerToName(7), "");

    // Layer names are kept for the whole process, not per scene, so what is set here stays for
    // tests that run later in the same program.
    Layers::SetName(7, "Probe Layer");
    Layers::SetName(7, "Probe Layer");  // start-up run twice
    EXPECT_EQ(Layers::NameToLayer("Probe Layer"), 7);
    EXPECT_EQ(Layers::LayerToName(7), "Probe Layer");
    // The two numbers just outside the valid range 0 to Count - 1. Setting them is ignored, and
    // reading them gives empty text.
    for (int bad : {-1, Layers::Count}) {
        Layers::SetName(bad, "Nowhere");
        EXPECT_EQ(Layers::LayerToName(bad), "");
    }
    // -1 is the answer for a name no layer has, which also shows that the two calls above stored
    // nothing.
    EXPECT_EQ(Layers::NameToLayer("Nowhere"), -1);
    Layers::SetName(7, "");
    EXPECT_EQ(Layers::LayerToName(7), "Probe Layer") << "an empty name leaves the layer as it was";
    // Unnamed layers read as empty text, yet looking up empty text must not find one of them.
    EXPECT_EQ(Layers::NameToLayer(""), -1);
}

}  // namespace
}  // namespace bh
