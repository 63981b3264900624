#pragma once
// A world label drawn as a tag (a price over a plot for sale): a rounded backing that a fill
// crosses from the left as the price is paid, an icon before the words (a coin), and above them a
// badge that names what the tag belongs to (a picture and a short caption: what stands on the
// plot once it is bought).
//
// The tag sits on the object of a world-space Text (one without a RectTransform); the Text keeps
// the words, so whatever reads or writes the label is unchanged. The renderer's walk hands the
// tag along with its label (WorldLabel::Tag) and BuildWorldLabels draws the two together.
//
// Size. A tag keeps its size against the world it labels: like the plots under it, it scales
// with the screen's height (the camera's view angle is vertical), so its words are FontSize
// reference units high at 20 world units from the camera on a screen 1920 pixels high, and shrink
// with distance. So that a far tag stays readable on a small or wide screen, its words are never
// less than MinPixelSize pixels high.
//
// Keeping clear. An object the player must see (his commander, a sign he reads) carries a
// TagClearance: a ball about a point of it. A tag whose shapes would cross that ball on the screen
// is drawn faded to TagOpacity, so the object shows through it; the object's own tags (a sign's
// counts) are left whole.

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

struct HudShape;
class Text;
class GameObject;

class WorldTag : public Behaviour<WorldTag> {
  public:
    std::string Icon;  // picture before the words; empty: none
    bh::Color Backing{0.08f, 0.12f, 0.2f, 0.86f};
    bh::Color FillTint{0.3f, 0.78f, 0.32f, 0.95f};
    std::string BadgeIcon;  // picture of the badge above; empty: none
    std::string BadgeText;  // the badge's caption; no badge when both are empty
    float MinPixelSize = 15;
    float FillAmount = 0;  // 0..1; use SetFillAmount, or read fillAmount()

    static constexpr auto Fields() {
        return std::tuple{Field{"Icon", &WorldTag::Icon},
                          Field{"Backing", &WorldTag::Backing},
                          Field{"FillTint", &WorldTag::FillTint},
                          Field{"BadgeIcon", &WorldTag::BadgeIcon},
                          Field{"BadgeText", &WorldTag::BadgeText},
                          Field{"MinPixelSize", &WorldTag::MinPixelSize},
                          Field{"FillAmount", &WorldTag::FillAmount}};
    }

    // How much of the backing the fill covers, 0..1 (clamped; not a number reads as 0).
    void SetFillAmount(float amount);
    float fillAmount() const;
};

class TagClearance : public Behaviour<TagClearance> {
  public:
    Vec3 Offset{0, 1, 0};  // the ball's centre, in the object's own space
    float Radius = 1;      // world units
    float TagOpacity = 0.2f;

    static constexpr auto Fields() {
        return std::tuple{Field{"Offset", &TagClearance::Offset}, Field{"Radius", &TagClearance::Radius},
                          Field{"TagOpacity", &TagClearance::TagOpacity}};
    }
};

// A clearance the renderer found in its walk: the ball's world centre and the object it keeps clear.
struct TagClearZone {
    Vec3 Centre;
    float Radius = 1;
    float TagOpacity = 0.2f;
    const GameObject* Owner = nullptr;
};

// The pixel height of a tag's words for a label FontSize high whose point lies `depth` units in
// front of the camera, on the current screen.
float WorldTagPixelSize(int fontSize, float minPixelSize, float depth);

// Appends the shapes of a tag whose words (label.Value) are `size` pixels high and centred on
// `centre` (pixels, from the bottom-left): backing, fill, icon, words, then the badge above.
void AppendWorldTag(const WorldTag& tag, const Text& label, Vec2 centre, float size,
                    std::vector<HudShape>& out);

}  // namespace bh
