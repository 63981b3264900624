// MainGame: the HUD counters, floating texts, named sounds and collect effects.
//
// Sections: counters | floating texts | sounds | collect effects

#include <array>
#include <cmath>
#include <utility>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "game/HudText.h"
#include "game/SaveKeys.h"
#include "world/Collect.h"
#include "world/MainGame.h"

namespace bh {

namespace {

// A label field may name the text object itself or a box around it: the object's own Text wins,
// then the first one found among its children. Null means there is nothing to write to.
Text* LabelOf(const Handle<GameObject>& label) {
    GameObject* o = label.Get();
    if (!o) return nullptr;
    if (auto* t = o->GetComponent<Text>()) return t;
    return o->GetComponentInChildren<Text>(true);
}

// Nothing to show leaves the label as it was.
void SetLabel(const Handle<GameObject>& label, const std::optional<std::string>& text) {
    if (!text) return;
    if (Text* t = LabelOf(label)) t->Value = *text;
}

// The key holds the field's name, so each missing field gets its own warning, and one that keeps
// being needed does not fill the log.
void MissingContent(const char* what, const char* consequence) {
    log::Once(std::string("hud-missing:") + what, log::Level::Warning,
              std::string("MainGame: field \"") + what + "\" is not set; " + consequence);
}

}  // namespace

// ============================== counters ==============================

void MainGame::UpdateMoney(float Value) { SetLabel(Text_Money, AbbreviateCounter(Value)); }
void MainGame::UpdateBricks(float Value) { SetLabel(Text_Bricks, AbbreviateCounter(Value)); }
void MainGame::UpdateSoldiers(float Value) { SetLabel(Text_Soldiers, AbbreviateCounter(Value)); }
void MainGame::UpdateEnemySoldiers(float Value) { SetLabel(Text_EnemySoldiers, AbbreviateCounter(Value)); }
void MainGame::UpdateDiamonds(float Value) { SetLabel(Text_Diamonds, DiamondText(Value)); }

void MainGame::UpdateBuildingBricks(float Value, float Length, BuildingCounter Type) {
    // Both counters count down: with Value 30 of Length 50 the label gets 20, and 0 once the site
    // has all its bricks.
    SetLabel(Type == BuildingCounter::Tower ? Text_TowerBrick : Text_BridgeBrick,
             DefaultNumberText(Length - Value));
}

void MainGame::UpdateBuildingBricks(float Value, float Length, const std::string& Type) {
    UpdateBuildingBricks(Value, Length, Type == "Tower" ? BuildingCounter::Tower : BuildingCounter::Bridge);
}

void MainGame::UpdateProgressRewardModel(float Value) {
    // A share worked out as 0 / 0 is not a number. It counts as 0 here, before the bar and the
    // label both use it.
    float fill = std::isfinite(Value) ? Value : 0.0f;
    if (GameObject* bar = Progress_RewardModel.Get())
        if (auto* image = bar->GetComponent<Image>()) image->SetFillAmount(fill);
    SetLabel(Text_RewardModel, PercentText(fill));
}

void MainGame::ShowBarProgressRewardModel(bool Value) {
    if (GameObject* bar = BarProgressRewardModel.Get()) bar->SetActive(Value);
}

// ============================== floating texts ==============================

GameObject* MainGame::ManageFX_Text(const std::string& Text, Color Color, Handle<GameObject> Rect,
                                    Vec3 Position, Vec2 Scale) {
    // The two empty cases differ: a missing template is a set-up gap and is logged, while a
    // missing anchor just means no text. Callers must expect null from both.
    GameObject* original = FX_Text.Get();
    GameObject* anchor = Rect.Get();
    if (!original) {
        MissingContent("FX_Text", "floating texts are not shown");
        return nullptr;
    }
    if (!anchor) return nullptr;
    // Created as a child of the anchor first, so that Position on the next line is measured from
    // the anchor.
    GameObject& fx = scene().Instantiate(*original, anchor);
    fx.transform().SetLocalPosition(Position);
    auto* box = fx.GetComponent<RectTransform>();
    // Scale is added to the size, not multiplied: a box of 200 by 60 with Scale {40, 0} becomes
    // 240 by 60, and {0, 0} leaves it alone.
    if (box) box->Size = box->Size + Scale;
    // The parameter Text hides the widget class of the same name in this method, hence bh::Text.
    if (bh::Text* label = fx.GetComponentInChildren<bh::Text>(true)) {
        auto* labelBox = label->gameObject().GetComponent<RectTransform>();
        // When the label sits on the root object both pointers are the same box; without this test
        // it would grow twice.
        if (labelBox && labelBox != box) labelBox->Size = labelBox->Size + Scale;
        label->Value = Text;
        label->Tint = Color;
    }
    // Placed against the anchor, then lifted out of it, so the text stays put when the anchor moves
    // or hides.
    fx.transform().SetParent(anchor->transform().parent(), true);
    // Changing the parent while keeping the place in the world can alter the local scale, so it is
    // set back to 1 afterwards.
    fx.transform().SetLocalScale({1, 1, 1});
    scene().Destroy(&fx, 1.0f);
    // Holds the newest text only. An earlier one still on screen runs out its own second and is no
    // longer reachable from here.
    DefaultFX_Text = fx;
    return &fx;
}

GameObject* MainGame::ManageFX_Refusal(const std::string& Text, Handle<GameObject> Rect) {
    // Red, 100 units above the anchor. No growth is asked for, because the backing is sized to the
    // words below.
    GameObject* fx = ManageFX_Text(Text, Color{1, 0, 0, 1}, Rect, {0, 100, 0}, {0, 0});
    if (!fx) return nullptr;
    // The template's backing (an Image beside the words), shown and sized to them: about 0.72 of
    // the font's size a letter, and a margin either side.
    const bh::Text* words = fx->GetComponentInChildren<bh::Text>(true);
    // "CAPACITY FULL" has 13 letters: at font size 60 that is 13 * 0.72 * 60 + 70 = 631.6 wide. 60
    // also stands in when the text has no label.
    const float width =
        static_cast<float>(Text.size()) * 0.72f * static_cast<float>(words ? words->FontSize : 60) + 70;
    for (Image* backing : fx->GetComponentsInChildren<Image>(true)) {
        backing->gameObject().SetActive(true);
        // Only the width follows the words; the height stays the template's.
        if (auto* box = backing->gameObject().GetComponent<RectTransform>()) box->Size.x = width;
    }
    return fx;
}

// ============================== sounds ==============================

namespace {
// The controller's clip fields, by SoundClip.
constexpr std::array kClipFields = {
#define BH_CLIP_MEMBER(name) &MainGame::name,
    BH_SOUND_CLIPS(BH_CLIP_MEMBER)
#undef BH_CLIP_MEMBER
};
}  // namespace

void MainGame::ManageSound(AudioSource* source, SoundClip Clip) {
    if (!source) return;
    // The enum value is the index into kClipFields, so SoundClip must keep the order of
    // BH_SOUND_CLIPS. The table holds members, not strings, so a clip name changed in the editor
    // is the one played.
    const std::string& clip = this->*kClipFields[static_cast<size_t>(Clip)];
    // An emptied clip field silences that sound without touching its callers.
    if (!clip.empty()) source->PlayOneShot(clip);
}

void MainGame::ManageSound(AudioSource* source, const std::string& ClipName) {
    if (auto clip = SoundClipByName(ClipName)) ManageSound(source, *clip);
}

// ============================== collect effects ==============================

void MainGame::CollectEffect(const std::string& Environment, const std::string& Type, Vec3 Point,
                             float ValueSpeed, Color DefaultColor) {
    auto where = EnvironmentByName(Environment);
    auto kind = CollectKindByName(Type);
    // Both names must be known; if either is not, no effect is made.
    if (where && kind) CollectEffect(*where, *kind, Point, ValueSpeed, DefaultColor);
}

void MainGame::CollectEffect(Environment Where, CollectKind Type, Vec3 Point, float ValueSpeed,
                             Color DefaultColor) {
    if (Where != Environment::World || Type == CollectKind::None) return;
    GameObject* original = CollectFX.Get();
    if (!original) {
        MissingContent("CollectFX", "world collect effects are not shown");
        return;
    }
    GameObject& fx = scene().Instantiate(*original, Point, original->transform().rotation());
    // The kind picks the target icon. The value handed over is 0, where ManageFX_IMG passes
    // CollectValue, so this effect carries no money.
    bool coins = Type == CollectKind::Coins;
    if (auto* c = fx.GetComponent<Collect>())
        c->SetData(Where, Type, CollectKind::None, coins ? Rect_Coins : Rect_Diamond, coins ? 0.0f : 0.5f, 0,
                   ValueSpeed, DefaultColor);
}

void MainGame::ManageFX_IMG(const std::string& Type, int Count, Handle<GameObject> Rect, Vec3 OffSet,
                            int CollectValue, float ValueSpeed) {
    if (auto kind = CollectKindByName(Type))
        ManageFX_IMG(*kind, Count, Rect, OffSet, CollectValue, ValueSpeed);
}

void MainGame::ManageFX_IMG(CollectKind Type, int Count, Handle<GameObject> Rect, Vec3 OffSet,
                            int CollectValue, float ValueSpeed) {
    if (Type != CollectKind::Coins || Count <= 0) return;
    Store* store = scene().FindService<Store>();
    GameObject* original = FX_IMGMoney.Get();
    GameObject* anchor = Rect.Get();
    // Each pass settles one coin: its share is stored, then it is either launched or paid on the
    // spot. With Count 5 and CollectValue 20 the store gains 100 during this call, while the money
    // in play gets 20 five times.
    for (int i = 0; i < Count; ++i) {
        // Stored at once: a restart while the coins fly loses nothing.
        if (store) store->SetInt(SaveKeys::Money, store->GetInt(SaveKeys::Money) + CollectValue);
        // Stays null unless a coin really takes off; the test after the launch relies on that to
        // decide whether to pay now.
        Collect* coin = nullptr;
        if (original && anchor) {
            GameObject& fx =
                scene().Instantiate(*original, anchor->transform().position(), Quat::Identity(), anchor);
            // OffSet moves only the start. The burst below heads for its own local point around
            // the anchor.
            fx.transform().SetLocalPosition(fx.transform().localPosition() + OffSet);
            float x = static_cast<float>(OwnRandom().Range(-200, 200));
            float y = static_cast<float>(OwnRandom().Range(-200, 200));
            scene().tweens().LocalMove(fx, {x, y, 0}, 0.5f);
            scene().tweens().Scale(fx, {1, 1, 1}, 0.5f);
            coin = fx.GetComponent<Collect>();
            // Counts money the store already has and the money in play does not. Raised only for a
            // coin that will fly, since one paid at once is never in flight.
            if (coin && PrincipalCharacter) PrincipalCharacter->CoinsInFlight += CollectValue;
            // The coin's index staggers the flights: coin 0 passes 1.0 and coin 3 passes 1.3. A
            // copy without a Collect could never land, so it is removed again.
            if (coin)
                coin->SetData(Environment::Screen, Type, Type, Rect_Coins,
                              1.0f + static_cast<float>(i) / 10.0f, CollectValue, ValueSpeed, Color::White());
            else
                scene().Destroy(&fx);
        }
        if (!coin) {
            // Without a coin to land, the money in play would stay behind the store: pay now.
            if (!original || !anchor || original->GetComponent<Collect>() == nullptr)
                log::Once(
                    "hud-reward-coins", log::Level::Warning,
                    "MainGame: reward coins need the FX_IMGMoney template with a Collect and an anchor to "
                    "start from; they are paid at once, without a flight");
            // The same entry a landed coin uses. It must not store, because this pass has already
            // added the value to the store.
            CollectMoney(CollectValue);
        }
    }
}

void MainGame::CollectMoney(int Length) {
    // Without a player in the level there is no money in play to raise, and the call does nothing.
    if (Character* player = PrincipalCharacter.Get()) player->CollectMoney(Length);
}

}  // namespace bh
