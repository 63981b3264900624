#pragma once
// One round of the player's loop on the default level, as a scenario script: three stones, a
// sale, a walk over the plots near the spawn point. The economy and rival benches play it.

namespace bh::bench {

inline const char* kEconomyRound =
    "goto \"Island 0/Plot Stone Free\" 0.5\n"
    "wait 1.5\n"
    "stick 1 0 0.4\n"
    "goto \"Island 0/Plot Stone Free\" 0.5\n"
    "wait 1.5\n"
    "goto \"Island 0/Plot Market/Unlocked/Market\" 2\n"
    "wait 3\n"
    "stick 0 1 1.5\n"
    "stick -1 0 1.5\n";

}  // namespace bh::bench
