#pragma once
// The sound clips the game plays by name. This list is the only place that names them: the game
// controller's clip fields (each defaults to its own name, the name of its file), its content field
// table, the name lookup and the clip files (tools/make_content.cpp makes one for each entry and
// refuses a list it has no sound for) are all made from it. A new clip is one line here and its
// synthesis in make_content. Stored names keep their spelling (Clip_Batle).

#include <array>
#include <optional>
#include <string_view>

// X(name) for every clip, in the order of the controller's fields.
#define BH_SOUND_CLIPS(X) \
    X(Clip_Coins)         \
    X(Clip_Rocks)         \
    X(Clip_StartWar)      \
    X(Clip_Explode)       \
    X(Clip_Typing)        \
    X(Clip_FootSteps)     \
    X(Clip_BasicGun)      \
    X(Clip_Batle)         \
    X(Clip_Building)      \
    X(Clip_Diamond)       \
    X(Clip_MissileToAir)  \
    X(Clip_GunToAir)      \
    X(Clip_Win)           \
    X(Clip_Lose)          \
    X(Clip_NewLand)       \
    X(Clip_SpaceshipMove) \
    X(Clip_Theme)         \
    X(Clip_Plank)

namespace bh {

enum class SoundClip : int {
#define BH_CLIP_ENUM(name) name,
    BH_SOUND_CLIPS(BH_CLIP_ENUM)
#undef BH_CLIP_ENUM
};

inline constexpr std::array kSoundClipNames = {
#define BH_CLIP_NAME(name) std::string_view{#name},
    BH_SOUND_CLIPS(BH_CLIP_NAME)
#undef BH_CLIP_NAME
};

inline constexpr std::string_view NameOf(SoundClip clip) {
    return kSoundClipNames[static_cast<size_t>(clip)];
}

// The clip of that exact name; none for an unlisted or empty one.
inline constexpr std::optional<SoundClip> SoundClipByName(std::string_view name) {
    for (size_t i = 0; i < kSoundClipNames.size(); ++i)
        if (kSoundClipNames[i] == name) return static_cast<SoundClip>(i);
    return std::nullopt;
}

}  // namespace bh
