#pragma once
// The HUD's number texts: abbreviated counters (1.5k, 12k, 2M), the diamond counter, plot price
// labels and percentages. An empty result means "leave the label as it was".

#include <optional>
#include <string>

namespace bh {

// The number as the game prints it: shortest digits that read back to the same float, no
// exponent, no grouping; whole values without a point.
std::string DefaultNumberText(float value);

// Money, bricks and soldiers: 999 -> "999", 1,150 -> "1.1k", 12,000 -> "12k", 2,050,000 -> "2M".
// The digit after the point is cut, not rounded. Nothing for 10,000,000 and above, or for values
// that fall between the ranges (9,999.5, say).
std::optional<std::string> AbbreviateCounter(float value, const char* thousands = "k",
                                             const char* millions = "M");

// Diamonds: always a text (the label is emptied first): "0 $", "12.25 $", "123 $", "1.5k $".
std::string DiamondText(float value);

// A plot's price label: below 1,000 the plain number, then "+1.5k" and so on; nothing from 10M up.
std::optional<std::string> PriceLabelText(int value);

// A tower's fill label: the soldiers it holds over the fixed 10 every tower label shows, "3/10".
std::string TowerCapacityText(int soldiers);
// The purchase panel's fill: "FULL" once the tower holds `capacity` or more, else "4 / 10".
std::string PurchaseCapacityText(int soldiers, int capacity);

// A bridge's count against its target: on the bridge "1/3", in its info panel "1 / 3"; "Done" once
// the count has reached the target (a target of 0 is met at once).
std::string BridgeLabelText(int count, int target);
std::string BridgePanelText(int count, int target);
// The panel's fill bar: count / target, full once the target is met (also for a target of 0,
// which the division alone would leave undefined).
float BridgeFill(int count, int target);

// A brick table's label: stock and capacity joined by " / ", each plain except from 1,000 to
// 9,999, which reads as the counters do: "1.5k / 2k", "12000 / 20000".
std::string TableStockText(int stock, int capacity);

// A fill of 0..1 as a cut percentage: 0.5 -> "50%", 0.4999 -> "49%".
std::string PercentText(float fill);

}  // namespace bh
