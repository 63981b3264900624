#pragma once
// The layer table: names for the 32 layers of scene objects.
//
// The engine names its own layers (Default, TransparentFX, Ignore Raycast, UI); the game names
// the rest once at start-up, before any content is read (content files name layers by name, and
// cameras resolve masks through them). Names live for the whole process.

#include <string>
#include <string_view>

namespace bh {

class Layers {
  public:
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int UI = 5;
    static constexpr int Count = 32;

    // Names a layer. Naming a layer again with the name it has is harmless, so start-up may run
    // more than once in a process (tests, `level check`). An index out of 0..Count-1 or an empty
    // name is ignored.
    static void SetName(int layer, std::string_view name);
    // Index of the layer with that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer; empty for an unnamed or out-of-range index.
    static std::string LayerToName(int layer);
};

}  // namespace bh
