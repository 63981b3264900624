// The game controller's HUD: counters, floating texts, named sounds and collect effects.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/audio/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "platform/ui/Projection.h"
#include "platform/ui/UiService.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "world/Collect.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// The step passed to RunFrame, so 60 calls of it make one second and the tests can turn frame
// counts into seconds.
constexpr double kFrame = 1.0 / 60.0;

// A game controller with its labels on a small canvas. The controller is never switched on: the
// HUD operations need no level.
struct SmallHud : ::testing::Test {
    Scene scene;
    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& holder = scene.CreateObject("MainGame", nullptr, /*active=*/false);
    MainGame& game = holder.AddComponent<MainGame>();

    // The labels start as "old" and the bar at 0.25, values that none of the counter, diamond or
    // progress cases expects, so an update that wrote nothing cannot pass for one that did.
    // Derived fixtures with a SetUp of their own have to call this one first.
    void SetUp() override {
        canvas.AddComponent<Canvas>();
        for (auto [field, name] : Labels()) {
            GameObject& o = scene.CreateObject(name, &canvas);
            o.AddComponent<RectTransform>();
            o.AddComponent<Text>().Value = "old";
            game.*field = o;
        }
        GameObject& bar = scene.CreateObject("Progress_RewardModel", &canvas);
        bar.AddComponent<RectTransform>();
        bar.AddComponent<Image>().FillAmount = 0.25f;
        game.Progress_RewardModel = bar;
    }

    // Pairs each label field, as a pointer to member, with its object's name. SetUp builds the
    // labels from this list and Others reads them through it, so a label left out here would be
    // neither created nor watched for stray changes.
    static std::vector<std::pair<Handle<GameObject> MainGame::*, const char*>> Labels() {
        return {{&MainGame::Text_Money, "Text_Money"},
                {&MainGame::Text_Bricks, "Text_Bricks"},
                {&MainGame::Text_Soldiers, "Text_Soldiers"},
                {&MainGame::Text_EnemySoldiers, "Text_EnemySoldiers"},
                {&MainGame::Text_Diamonds, "Text_Diamonds"},
                {&MainGame::Text_TowerBrick, "Text_TowerBrick"},
                {&MainGame::Text_BridgeBrick, "Text_BridgeBrick"},
                {&MainGame::Text_RewardModel, "Text_RewardModel"}};
    }
    // Follows the handle and the Text component without a check, so it may be used only on the
    // fields SetUp has filled from Labels.
    std::string Label(Handle<GameObject> MainGame::*field) {
        return (game.*field)->GetComponent<Text>()->Value;
    }
    // Every label but the one named, as they read now.
    std::vector<std::string> Others(Handle<GameObject> MainGame::*except) {
        // The values come in the order of Labels, so two snapshots taken with the same exception
        // can be compared element by element.
        std::vector<std::string> out;
        for (auto [field, name] : Labels())
            if (field != except) out.push_back(Label(field));
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, kFrame);
    }
};

TEST_F(SmallHud, CountersAbbreviateIntoTheirOwnLabelAndKeepItBeyondTheirRange) {
    struct Counter {
        const char* name;
        std::function<void(MainGame&, float)> update;
        Handle<GameObject> MainGame::*label;
    };
    const Counter counters[] = {
        {"money", [](MainGame& g, float v) { g.UpdateMoney(v); }, &MainGame::Text_Money},
        {"bricks", [](MainGame& g, float v) { g.UpdateBricks(v); }, &MainGame::Text_Bricks},
        {"soldiers", [](MainGame& g, float v) { g.UpdateSoldiers(v); }, &MainGame::Text_Soldiers},
        {"enemy soldiers", [](MainGame& g, float v) { g.UpdateEnemySoldiers(v); },
         &MainGame::Text_EnemySoldiers}};
    struct Case {
        float value;
        const char* shown;  // after "12" was shown
    };
    // The shown value is cut, not rounded: 1150 is 1.15k and shows "1.1k", 99999 shows "99.9k". A
    // zero decimal is dropped, so 1050, cut to 1.0k, reads "1k". The refused values are not only
    // those past 9999999: 9999.5 is refused too, although 9999999 and 99999 are shown.
    const Case cases[] = {
        {999, "999"},
        {1000, "1k"},
        {1050, "1k"},
        {1150, "1.1k"},
        {99999, "99.9k"},
        {100000, "100k"},
        {9999999, "9.9M"},
        {0, "0"},
        // Not shown: the label keeps "12".
        {10000000, "12"},
        {2.5e9f, "12"},
        {9999.5f, "12"},
    };
    for (const Counter& c : counters) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(k.value));
            // Puts a known text in the label before each case. A refused value is recognised by
            // "12" surviving, which means nothing unless "12" was really there, hence the
            // assertion that follows.
            c.update(game, 12);
            ASSERT_EQ(Label(c.label), "12");
            std::vector<std::string> others = Others(c.label);
            c.update(game, k.value);
            EXPECT_EQ(Label(c.label), k.shown);
            EXPECT_EQ(Others(c.label), others) << "only its own label changes";
        }
    }
}

TEST_F(SmallHud, DiamondsAlwaysRewriteTheirLabel) {
    struct Case {
        float value;
        const char* shown;
    };
    // Unlike the other counters, this one writes even for a value beyond its range: 10000000
    // empties the label instead of leaving the earlier text. Small amounts keep two decimals, as
    // in 12.25, while 123.05 loses its fraction.
    for (Case k : {Case{0, "0 $"}, Case{12.25f, "12.25 $"}, Case{123.05f, "123 $"}, Case{1500, "1.5k $"},
                   Case{2000000, "2M $"}, Case{10000000, ""}}) {
        SCOPED_TRACE(k.value);
        // Shows a seven first, which no case expects, so a label that was left unwritten fails its
        // case, including the one that expects an empty text.
        game.UpdateDiamonds(7);
        std::vector<std::string> others = Others(&MainGame::Text_Diamonds);
        game.UpdateDiamonds(k.value);
        EXPECT_EQ(Label(&MainGame::Text_Diamonds), k.shown);
        EXPECT_EQ(Others(&MainGame::Text_Diamonds), others);
    }
}

TEST_F(SmallHud, BuildingBricksShowWhatIsStillMissingOnTheTowerOrBridgeCounter) {
    // The label gets the total less the count so far: 10 - 3 gives "7" here, 10 - 10 gives "0"
    // below, and 41 - 1 gives "40" for the bridge.
    game.UpdateBuildingBricks(3, 10, "Tower");
    EXPECT_EQ(Label(&MainGame::Text_TowerBrick), "7");
    EXPECT_EQ(Label(&MainGame::Text_BridgeBrick), "old");

    game.UpdateBuildingBricks(10, 10, "Tower");
    EXPECT_EQ(Label(&MainGame::Text_TowerBrick), "0");

    // Anything but "Tower" is a bridge.
    for (const char* type : {"Bridge", "", "tower"}) {
        // The type is compared exactly, so "tower" in lower case goes to the bridge label, and the
        // tower label keeps the "0" from the call before the loop.
        SCOPED_TRACE(type);
        game.UpdateBuildingBricks(1, 41, type);
        EXPECT_EQ(Label(&MainGame::Text_BridgeBrick), "40");
        EXPECT_EQ(Label(&MainGame::Text_TowerBrick), "0");
    }
}

TEST_F(SmallHud, RewardModelProgressFillsTheBarAndCutsThePercentage) {
    Image& bar = *game.Progress_RewardModel->GetComponent<Image>();
    struct Case {
        float value;
        float fill;
        const char* shown;
    };
    // The fill takes the value as it is while the percentage loses its fraction: 0.4999 fills
    // 0.4999 but reads "49%", and 0.999 reads "99%". NaN counts as zero in both. It comes last,
    // after "99%", so ignoring it would leave the old text and fail.
    for (Case k : {Case{0.5f, 0.5f, "50%"}, Case{0.4999f, 0.4999f, "49%"}, Case{0, 0, "0%"},
                   Case{1, 1, "100%"}, Case{0.999f, 0.999f, "99%"}, Case{NAN, 0, "0%"}}) {
        SCOPED_TRACE(k.value);
        game.UpdateProgressRewardModel(k.value);
        EXPECT_FLOAT_EQ(bar.fillAmount(), k.fill);
        EXPECT_EQ(Label(&MainGame::Text_RewardModel), k.shown);
    }
}

// A floating-text template as the level has it: a box with a label inside.
struct FloatingTexts : SmallHud {
    // Templates sit on an inactive shelf of their own scene, as the content library keeps them.
    Scene templates;
    GameObject& shelf = templates.CreateObject("Templates", nullptr, false);
    GameObject& fxText = templates.CreateObject("FX_Text", &shelf);
    GameObject& fxLabel = templates.CreateObject("Text", &fxText);
    // The anchor sits inside a scaled, moved panel, so a text that kept the anchor's scale or
    // its local placement in the wrong parent would show.
    GameObject& panel = scene.CreateObject("Panel", &canvas);
    GameObject& anchor = scene.CreateObject("RectFXText", &panel);

    // The base SetUp runs first because it makes the canvas a Canvas, under which the panel and
    // anchor sit. The template's words and black tint differ from what the tests ask for, so a
    // copy that kept them would show.
    void SetUp() override {
        SmallHud::SetUp();
        fxText.AddComponent<RectTransform>().Size = {400, 80};
        fxLabel.AddComponent<RectTransform>().Size = {380, 70};
        auto& t = fxLabel.AddComponent<Text>();
        t.Value = "template";
        t.Tint = Color::Black();
        game.FX_Text = fxText;
        panel.AddComponent<RectTransform>().Size = {800, 800};
        panel.transform().SetLocalPosition({100, -50, 0});
        anchor.AddComponent<RectTransform>().Size = {10, 10};
        anchor.transform().SetLocalPosition({30, 200, 0});
        anchor.transform().SetLocalScale({2, 2, 1});
        game.RectFXText = anchor;
    }
};

TEST_F(FloatingTexts, AppearAtTheAnchorInTheirColourAndGoAfterOneSecond) {
    const Color red{1, 0, 0, 1};
    // Moves the clock off zero, so the one-second life checked below has to be counted from the
    // call and not from the start of the scene.
    Frames(3);
    GameObject* fx = game.ManageFX_Text("+ 10", red, game.RectFXText, {0, 100, 0}, {0, 20});
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(game.DefaultFX_Text.Get(), fx);

    // Placed against the anchor, then moved up to the anchor's parent where it was.
    EXPECT_EQ(fx->transform().parent(), &panel);
    // The anchor's own scale applies to the offset: 100 up becomes 200, so in the panel's space
    // the text belongs at (30, 200 + 200) = (30, 400). Treating the offset as unscaled would put
    // it at (30, 300).
    Vec3 expected = anchor.transform().TransformPoint({0, 100, 0});
    EXPECT_LT(Distance(fx->transform().position(), expected), 1e-3f);
    EXPECT_EQ(fx->transform().localScale(), (Vec3{1, 1, 1}));

    // Both boxes grown by the size increase; the words and colour set on the copy only.
    EXPECT_EQ(fx->GetComponent<RectTransform>()->Size, (Vec2{400, 100}));
    Text* label = fx->GetComponentInChildren<Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject().GetComponent<RectTransform>()->Size, (Vec2{380, 90}));
    EXPECT_EQ(label->Value, "+ 10");
    EXPECT_EQ(label->Tint, red);
    EXPECT_EQ(fxText.GetComponent<RectTransform>()->Size, (Vec2{400, 80}));
    EXPECT_EQ(fxLabel.GetComponent<Text>()->Value, "template");

    // A handle turns false once its object is destroyed, so it can still be asked after the text
    // has gone, when the plain pointer must no longer be used.
    Handle<GameObject> copy = fx;
    // 59 frames are about 0.983 s, and the single frame after them completes the second.
    Frames(59);
    EXPECT_TRUE(copy) << "still shown just before a second";
    Frames(1);
    EXPECT_FALSE(copy) << "gone after a second";
    EXPECT_FALSE(game.DefaultFX_Text) << "no floating text on screen any more";
}

TEST_F(FloatingTexts, NeedATemplateAndAnAnchor) {
    // The object count shows that a refused call leaves nothing half made in the scene, which the
    // null result alone would not tell.
    size_t before = scene.ObjectCount();
    EXPECT_EQ(game.ManageFX_Text("NOT ENOUGH MONEY !", Color::White(), nullptr, {}, {}), nullptr);
    game.FX_Text = nullptr;
    EXPECT_EQ(game.ManageFX_Text("NOT ENOUGH MONEY !", Color::White(), game.RectFXText, {}, {}), nullptr);
    EXPECT_EQ(scene.ObjectCount(), before);
}

struct Sounds : SmallHud {
    // Members are built in the order they are written, so the audio service is in the scene before
    // the source is created.
    AudioService& audio = scene.AddService<AudioService>();
    GameObject& speaker = scene.CreateObject("Speaker");
    AudioSource& source = speaker.AddComponent<AudioSource>();

    size_t Played() const { return audio.History().size(); }
};

TEST_F(Sounds, EachNamePlaysTheClipOfItsFieldOnceOverWhatPlays) {
    struct Clip {
        const char* name;
        std::string MainGame::*field;
    };
    // BH_SOUND_CLIPS applies the macro to each listed name, giving the name as text and a pointer
    // to the field of the same name. A clip added to that list is therefore tested here without
    // another line.
    const Clip clips[] = {
#define BH_CLIP_CASE(name) {#name, &MainGame::name},
        BH_SOUND_CLIPS(BH_CLIP_CASE)
#undef BH_CLIP_CASE
    };
    // Each field holds a clip of its own, so a name that played the wrong field would show.
    for (const Clip& c : clips) {
        game.*c.field = std::string("sounds/") + c.name;
        audio.RegisterClip(game.*c.field, 0.5f);
    }
    // The main clip loops, so it cannot run out by itself, and any stop seen at the end must come
    // from one of the named sounds.
    audio.RegisterClip("Music", 30);
    source.Clip = "Music";
    source.SetLoop(true);
    source.Play();

    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        // The count is read anew for each clip, so only the difference made by this one call
        // matters, whatever the history held before, the music included.
        size_t before = Played();
        game.ManageSound(&source, c.name);
        ASSERT_EQ(Played(), before + 1);
        const SoundPlayed& last = audio.History().back();
        EXPECT_EQ(last.clip, std::string("sounds/") + c.name);
        EXPECT_TRUE(last.oneShot);
        EXPECT_EQ(last.object, "Speaker");
    }
    EXPECT_EQ(source.playingClip(), "Music") << "the main clip plays on";
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(Sounds, UnlistedEmptyOrUnsetNamesPlayNothing) {
    audio.RegisterClip("Clip_Coins", 0.5f);
    audio.RegisterClip("Clip_Win", 0.5f);
    // Near misses of a clip that could play: other case, a missing prefix and a trailing space.
    // The name has to match exactly, and a registered clip would be heard if matching were looser.
    for (const char* name : {"", "Clip_coins", "Clip_Unknown", "Coins", "Clip_Coins ", "Music"}) {
        SCOPED_TRACE(name);
        game.ManageSound(&source, name);
        EXPECT_EQ(Played(), 0u);
        EXPECT_FALSE(source.isPlaying());
    }
    // A listed name whose field is empty plays nothing, and neither does a good name without a
    // source to play it.
    game.Clip_Win = "";
    game.ManageSound(&source, "Clip_Win");
    game.ManageSound(nullptr, "Clip_Coins");
    EXPECT_EQ(Played(), 0u);

    // The same source does play a proper name, so the silence above comes from the names and not
    // from the setup. The field was not set in this test: its default value is the clip's own
    // name.
    game.ManageSound(&source, "Clip_Coins");
    EXPECT_EQ(audio.PlayCount("Clip_Coins"), 1);
    EXPECT_TRUE(source.isPlaying());
}

// The clip files are made from the same list the controller's fields are: each listed clip has its
// file under content/sounds, and each file there is a listed clip.
TEST(SoundFiles, EveryListedClipHasItsFileAndEveryFileIsListed) {
    namespace fs = std::filesystem;
    const fs::path sounds = fs::path(BRIDGEHEAD_CONTENT_DIR) / "sounds";
    for (std::string_view name : kSoundClipNames)
        EXPECT_TRUE(fs::is_regular_file(sounds / (std::string(name) + ".wav"))) << name << " has no file";
    // The iterator looks only at the folder itself and throws if it cannot be opened. The name
    // without its last extension is looked up, so a stray file of any type fails the test too.
    for (const fs::directory_entry& file : fs::directory_iterator(sounds))
        EXPECT_TRUE(SoundClipByName(file.path().stem().string()).has_value())
            << file.path().filename() << " is in no list";
}

// The default level from an empty save in a temporary folder.
struct DefaultLevel : ::testing::Test {
    // Has to stay the first member: the scene, game and store below are taken from it while the
    // fixture is built. The store is thus at hand before Start.
    testing::DefaultLevel level;
    Scene& scene = level.scene();
    MainGame* game = &level.game();
    Store* store = &level.store();

    // The saved record is read when the level starts, so a test that needs certain values writes
    // them to the store before this call.
    void Start() { level.Start(2); }
    void Frames(int n) { level.Frames(n); }
    std::string Shown(const char* name) {
        return scene.FindService<UiService>()->LabelText(name).value_or("<none>");
    }
    Character& Player() { return *game->PrincipalCharacter; }
    std::vector<Collect*> Effects() { return scene.FindObjectsOfType<Collect>(); }
};

TEST_F(DefaultLevel, CountersAreNamedAsTheirFieldsAndShowTheRestoredRecord) {
    store->SetInt(SaveKeys::Money, 1500);
    store->SetInt(SaveKeys::LengthBrick(SaveKeys::Principal), 12);
    store->SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 3);
    store->SetString(SaveKeys::FreeSoldiers(SaveKeys::Principal), "Done");  // the free soldiers were granted
    store->SetFloat(SaveKeys::DiamondsValue, 12.25f);
    Start();
    EXPECT_EQ(Shown("Text_Money"), "1.5k");
    EXPECT_EQ(Shown("Text_Bricks"), "12");
    EXPECT_EQ(Shown("Text_Soldiers"), "3");
    EXPECT_EQ(Shown("Text_Diamonds"), "12.25 $");

    // Each name is compared with the name of the object its field points to, so two fields wired
    // to each other's objects would be caught even if both are set.
    const std::pair<const char*, Handle<GameObject>> fields[] = {
        {"Text_Money", game->Text_Money},
        {"Text_Bricks", game->Text_Bricks},
        {"Text_Diamonds", game->Text_Diamonds},
        {"Text_Soldiers", game->Text_Soldiers},
        {"Text_EnemySoldiers", game->Text_EnemySoldiers},
        {"Text_TowerBrick", game->Text_TowerBrick},
        {"Text_BridgeBrick", game->Text_BridgeBrick},
        {"Text_RewardModel", game->Text_RewardModel},
        {"Progress_RewardModel", game->Progress_RewardModel},
        {"Rect_Coins", game->Rect_Coins},
        {"Rect_Diamond", game->Rect_Diamond},
        {"RectFXText", game->RectFXText},
    };
    for (auto& [name, handle] : fields) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->name(), name);
        EXPECT_NE(handle->GetComponent<RectTransform>(), nullptr) << "on the HUD";
    }
    EXPECT_NE(game->Progress_RewardModel->GetComponent<Image>(), nullptr);
    // Asserted and not just expected, because the lines after it follow these handles.
    ASSERT_TRUE(game->FX_Text && game->FX_IMGMoney && game->CollectFX && game->AS);
    EXPECT_NE(game->FX_IMGMoney->GetComponent<Collect>(), nullptr);
    EXPECT_NE(game->CollectFX->GetComponent<Collect>(), nullptr);
    // The counters sit at the top of the screen.
    for (Handle<GameObject> h :
         {game->Text_Money, game->Text_Bricks, game->Text_Diamonds, game->Text_Soldiers})
        EXPECT_GT(h->GetComponent<RectTransform>()->screenPosition().y, ScreenSize().y * 0.85f) << h->name();
}

TEST_F(DefaultLevel, TheGameSoundSourcePlaysTheLevelsClipsByName) {
    Start();
    auto* audio = scene.FindService<AudioService>();
    ASSERT_NE(audio, nullptr);
    game->ManageSound(game->AS.Get(), "Clip_NewLand");
    EXPECT_EQ(audio->PlayCount("Clip_NewLand"), 1);
    EXPECT_TRUE(game->AS->isPlaying());
}

TEST_F(DefaultLevel, TenRewardCoinsStoreAtOnceAndPayAsEachLands) {
    store->SetInt(SaveKeys::Money, 50);
    Start();
    ASSERT_EQ(Shown("Text_Money"), "50");
    // The coins start from a logo in the lower middle of the screen.
    GameObject& logo = scene.CreateObject("Logo_Money", game->RectFXText->transform().parent());
    logo.AddComponent<RectTransform>().Size = {90, 90};
    logo.transform().SetPosition({540, 500, 0});

    // Taken before the call, so the coins' delays are measured from the moment they were asked
    // for, whatever time the start of the level took.
    const double start = scene.time().Now();
    // Ten coins worth 10 each: the store goes from 50 to 150 in the call itself, while the money
    // in play stays at 50 and rises by 10 with each landing. Leaving the level during the flight
    // would therefore not lose the reward.
    game->ManageFX_IMG("Coins", 10, logo, {0, 0, 0}, 10, 250);
    EXPECT_EQ(store->GetInt(SaveKeys::Money), 150) << "stored at once";
    EXPECT_EQ(Player().Money, 50);
    EXPECT_EQ(Shown("Text_Money"), "50");
    ASSERT_EQ(Effects().size(), 10u);

    // Where the coins wait once they burst out, to bound each flight.
    Vec3 target = game->Rect_Coins->transform().position();
    float longest = 0;
    std::vector<double> landings;  // one entry per coin's worth of money
    int before = Player().Money;
    // The limit of four seconds makes a coin that never lands fail the count below instead of
    // looping for good. The last coin starts at 1.9 s, which leaves ample time for its flight.
    for (int frame = 0; frame < 4 * 60 && landings.size() < 10; ++frame) {
        Frames(1);
        double t = scene.time().Now() - start;
        // Half a frame either way picks the one frame nearest to 0.75 s, where comparing summed
        // times for equality might miss it. If it were missed, longest would stay zero and the
        // assertion after the loop would say so.
        if (std::abs(t - 0.75) < kFrame / 2) {
            for (Collect* c : Effects())
                longest = std::max(longest, Distance(c->transform().position(), target));
            EXPECT_EQ(Effects().size(), 10u) << "none has landed yet";
        }
        // Several coins can land in one frame, so the gain is split: 20 gained gives two landings
        // at the same time. The remainder check catches a gain that is not made of whole coins.
        int paid = Player().Money - before;
        EXPECT_EQ(paid % 10, 0) << "whole coins only, at " << t;
        for (int k = 0; k < paid / 10; ++k) landings.push_back(t);
        before = Player().Money;
        // The plain number matches the label because the money stays at or below 150, under the
        // 1000 where the counter starts to abbreviate.
        EXPECT_EQ(Shown("Text_Money"), std::to_string(Player().Money))
            << "the counter shows the money in play";
        EXPECT_EQ(store->GetInt(SaveKeys::Money), 150) << "landings do not store again";
    }
    ASSERT_EQ(landings.size(), 10u);
    ASSERT_GT(longest, 0);
    // The flight of the longest distance at 2500 px/s, the frame its start waits for and the frame
    // in which it lands.
    double flight = longest / 2500.0 + 3 * kFrame;
    for (size_t k = 0; k < landings.size(); ++k) {
        SCOPED_TRACE("landing " + std::to_string(k + 1));
        // Flights begin 0.1 s apart, from 1.0 s for the first to 1.9 s for the tenth. The bounds
        // hold even if one coin overtakes another: k + 1 landings need k + 1 started flights, and
        // by due + flight that many coins must have arrived.
        double due = 1.0 + 0.1 * static_cast<double>(k);
        EXPECT_GE(landings[k], due - 1e-6) << "no coin lands before its flight begins";
        EXPECT_LE(landings[k], due + flight);
    }
    EXPECT_EQ(Player().Money, 150);
    EXPECT_TRUE(Effects().empty()) << "every coin is gone once it paid";
}

TEST_F(DefaultLevel, RewardCoinsPayEvenWhenTheirIconIsGone) {
    Start();
    game->ManageFX_IMG("Coins", 3, game->RectFXText, {0, 0, 0}, 10, 250);
    // The icon goes while the coins are still waiting, so their target is lost before any flight
    // begins. The pay of 3 x 10 must still reach both the money in play and the store, and no coin
    // may be left over.
    scene.Destroy(game->Rect_Coins.Get());
    Frames(3 * 60);
    EXPECT_EQ(Player().Money, 30);
    EXPECT_EQ(store->GetInt(SaveKeys::Money), 30);
    EXPECT_TRUE(Effects().empty());
}

TEST_F(DefaultLevel, OtherRewardsAndOtherEffectsDoNothing) {
    Start();
    size_t objects = scene.ObjectCount();
    // ManageFX_IMG acts on "Coins" with a positive count, so another reward, zero and a negative
    // count are all ignored. CollectEffect needs both a known place and a known item: "Screen"
    // fails with a good item, "Gold" with a good place. Neither the scene nor the saved money may
    // change.
    game->ManageFX_IMG("Diamond", 10, game->RectFXText, {}, 10, 250);
    game->ManageFX_IMG("Coins", 0, game->RectFXText, {}, 10, 250);
    game->ManageFX_IMG("Coins", -3, game->RectFXText, {}, 10, 250);
    game->CollectEffect("Screen", "Coins", {16, 2, 10}, 4, Color::White());
    game->CollectEffect("World", "Gold", {16, 2, 10}, 4, Color::White());
    game->CollectEffect("", "", {16, 2, 10}, 4, Color::White());
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(store->GetInt(SaveKeys::Money), 0);
}

TEST_F(DefaultLevel, WorldCoinFliesToTheMoneyIconInFrontOfTheCameraAndGoes) {
    Start();
    const Vec3 from{16, 2, 10};
    game->CollectEffect("World", "Coins", from, 4, Color::White());
    ASSERT_EQ(Effects().size(), 1u);
    Collect& fx = *Effects().front();
    EXPECT_EQ(fx.transform().position(), from);
    // The 4 passed in comes out as a speed of 40, the same factor of ten that turns the reward
    // coins' 250 into 2500 px/s.
    EXPECT_FLOAT_EQ(fx.Speed, 40);
    EXPECT_TRUE(fx.World->activeSelf());
    EXPECT_TRUE(fx.Coins->activeSelf());
    EXPECT_FALSE(fx.Diamond->activeSelf());

    Vec3 icon = game->Rect_Coins->transform().position();
    // The icon's position serves as a screen point, and the 10 is the depth in front of the camera
    // at which the coin should end.
    std::optional<Vec3> aim = ScreenToWorldPoint(scene, {icon.x, icon.y, 10});
    ASSERT_TRUE(aim.has_value());
    Handle<GameObject> handle = &fx.gameObject();
    Vec3 last = from;
    int frames = 0;
    // The coin is destroyed by its own flight, so its position is kept after each frame in which
    // it still exists. The frame limit ends the loop if it never lands.
    while (handle && frames < 5 * 60) {
        Frames(1);
        ++frames;
        if (!handle) break;
        Vec3 now = handle->transform().position();
        // At a speed of 40 a frame covers at most 40 / 60, about 0.667 units. The small allowance
        // is for float rounding.
        EXPECT_LE(Distance(now, last), 40 * kFrame + 1e-3) << "at most Speed x frame time a frame";
        EXPECT_LE(Distance(now, *aim), Distance(last, *aim) + 1e-4) << "always closer";
        last = now;
    }
    EXPECT_FALSE(handle) << "destroyed once it landed";
    // The last position seen is already the target, so the coin has to be there at the end of a
    // frame before it is destroyed. One removed on its way would fail here.
    EXPECT_LT(Distance(last, *aim), 1e-3f) << "it landed in front of the camera under the money icon";
    // A distance of 19 would need 28.5 steps, so 29 whole frames, and 31 would be allowed.
    EXPECT_LE(frames, static_cast<int>(std::ceil(Distance(from, *aim) / (40 * kFrame))) + 2);
    EXPECT_EQ(Player().Money, 0) << "only shown: the market paid at the sale";
    EXPECT_EQ(Shown("Text_Money"), "0");
}

TEST_F(DefaultLevel, WorldDiamondWaitsHalfASecondTintedThenSpinsToTheDiamondIcon) {
    Start();
    const Color tint{0.2f, 0.8f, 1, 1};
    const Vec3 from{16, 2, 10};
    game->CollectEffect("World", "Diamond", from, 4, tint);
    ASSERT_EQ(Effects().size(), 1u);
    Collect& fx = *Effects().front();
    EXPECT_TRUE(fx.Diamond->activeSelf());
    EXPECT_FALSE(fx.Coins->activeSelf());
    auto* look = fx.Diamond->GetComponent<MeshRenderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetMaterial()->Color, tint);
    // The tint must reach the copy alone. If the copy coloured a material it shares with the
    // template, later diamonds would start out with this colour.
    auto* templateLook = game->CollectFX->transform().Find("World/Diamond")->GetComponent<MeshRenderer>();
    EXPECT_NE(templateLook->SharedMaterial->Color, tint) << "the template's material is left alone";

    Handle<GameObject> handle = &fx.gameObject();
    Quat turned = fx.transform().localRotation();
    // 29 frames are about 0.483 s, still inside the wait. The two more below reach about 0.517 s,
    // just past it, so the exact frame of departure is left open.
    Frames(29);
    EXPECT_EQ(fx.transform().position(), from) << "waits half a second";
    EXPECT_EQ(fx.transform().localRotation(), turned);
    Frames(2);
    ASSERT_TRUE(handle);
    EXPECT_NE(fx.transform().position(), from);
    EXPECT_GT(Angle(fx.transform().localRotation(), turned), 1.0f) << "spins while it flies";

    Vec3 icon = game->Rect_Diamond->transform().position();
    Vec3 aim = *ScreenToWorldPoint(scene, {icon.x, icon.y, 10});
    Vec3 last = from;
    for (int i = 0; i < 5 * 60 && handle; ++i) {
        // Read before the frame runs, because the diamond may be gone after it. When the loop
        // ends, this is where it was just before it vanished.
        last = handle->transform().position();
        Frames(1);
    }
    EXPECT_FALSE(handle);
    EXPECT_LT(Distance(last, aim), 1e-3f);
}

// On a screen smaller than the reference one the HUD is scaled, and a position composed back
// through its parents is off by a float's rounding: a coin that arrived must still land.
TEST(CollectFlight, LandsOnAScaledHudAndIsGone) {
    // The screen size is set through a static call and outlives this test. The destructor puts
    // 1080 x 1920 back on every way out of the test, so later tests do not run on the small
    // screen.
    struct ScreenGuard {
        ~ScreenGuard() { Camera::SetScreenSize(1080, 1920); }
    } guard;
    Camera::SetScreenSize(719, 1283);
    Scene scene;
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = scene.CreateObject("Panel", &canvas);
    panel.AddComponent<RectTransform>();
    // The coins sit under this moved and scaled panel while the icon sits directly on the canvas.
    // A coin's way to the icon thus passes through a different chain of parents, which is where
    // the rounding comes from.
    panel.transform().SetLocalPosition({-123.37f, 411.9f, 0});
    panel.transform().SetLocalScale({0.73f, 0.73f, 1});
    GameObject& icon = scene.CreateObject("Rect_Coins", &canvas);
    icon.AddComponent<RectTransform>();
    icon.transform().SetLocalPosition({-401.3f, 877.7f, 0});

    std::vector<Handle<GameObject>> coins;
    // Twenty starting points and speeds give twenty different roundings, from (-97.3, 0) at 250 to
    // about (151.6, 146.3) at 312.7. A landing test that asked for exact equality might pass for
    // some of them and leave others hanging.
    for (int i = 0; i < 20; ++i) {
        GameObject& coin = scene.CreateObject("Coin", &panel);
        coin.AddComponent<RectTransform>();
        coin.transform().SetLocalPosition(
            {13.1f * static_cast<float>(i) - 97.3f, 7.7f * static_cast<float>(i), 0});
        coin.AddComponent<Collect>().SetData("Screen", "Coins", "", icon, 0, 10,
                                             250 + 3.3f * static_cast<float>(i), Color::White());
        coins.push_back(coin);
    }
    // Two seconds of frames are run without looking at the coins in between, and a coin that stops
    // just short of its target would still exist afterwards.
    for (int frame = 0; frame < 120; ++frame) RunFrame(scene, kFrame);
    for (auto& c : coins) EXPECT_FALSE(c) << "landed and gone";
}

}  // namespace
}  // namespace bh
