#pragma once
// What a plot of the player's first island keeps hidden until the tutorial has taught it: the
// stones until the stone step, a bought tower plot's site until the first plot is bought, the
// market's selling point until the first stone is smashed. Nothing while the tutorial is off.

namespace bh {

class Ground;
class Store;

// Called by the plot at its start, after its look is set from the store.
void HideUntilTaught(Ground& ground, const Store& store);

}  // namespace bh
