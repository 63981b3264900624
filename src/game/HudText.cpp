/*
 * Turns numbers into HUD label strings, with no state kept between calls. AbbreviateCounter cuts
 * characters out of DefaultNumberText's output instead of dividing, so digits are dropped, never
 * rounded up. The diamond, price and table texts borrow it from 1,000 up, the table only as far as
 * 9,999.
 */
#include "game/HudText.h"

#include <charconv>
#include <cmath>

namespace bh {

std::string DefaultNumberText(float value) {
    char buf[64];
    // The longest fixed form of a float fits in 64 characters, so the result's error code need not
    // be read.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    if (s == "-0") s = "0";
    return s;
}

std::optional<std::string> AbbreviateCounter(float value, const char* k, const char* m) {
    std::string s = DefaultNumberText(value);
    // 1150 with lead 1 gives head "1" and marked '1', so "1.1k"; 1050 has a marked '0' and gives
    // "1k".
    auto pick = [&](size_t lead, const char* suffix) -> std::string {
        // `lead` digits before the point; the next one is the marked digit.
        std::string head = s.substr(0, lead);
        char marked = s.size() > lead ? s[lead] : '0';
        if (marked == '0' || marked == '.') return head + suffix;
        return head + "." + marked + suffix;
    };
    if (value < 1000.0f) return s;
    if (value <= 9999.0f) return pick(1, k);
    if (value >= 10000.0f && value <= 99999.0f) return pick(2, k);
    if (value >= 100000.0f && value <= 999999.0f) return pick(3, k);
    if (value >= 1000000.0f && value <= 9999999.0f) return pick(1, m);
    return std::nullopt;
}

std::string DiamondText(float value) {
    if (value >= 1000.0f) return AbbreviateCounter(value, "k $", "M $").value_or("");
    std::string s = DefaultNumberText(value);
    // Index 4 decides the cut: 12.25 has '5' there and keeps five characters, 123.05 has '0' and
    // becomes "123 $".
    if (s.size() > 4) return (s[4] == '0' ? s.substr(0, 3) : s.substr(0, 5)) + " $";
    return s + " $";
}

std::optional<std::string> PriceLabelText(int value) {
    if (value < 1000) return std::to_string(value);
    // The cast is exact: a float holds every int up to 16,777,216, beyond the 9,999,999 where
    // labels end.
    auto a = AbbreviateCounter(static_cast<float>(value));
    if (!a) return std::nullopt;
    return "+" + *a;
}

std::string PercentText(float fill) {
    return std::to_string(static_cast<long>(std::floor(fill * 100.0f))) + "%";
}

std::string TableStockText(int stock, int capacity) {
    auto number = [](int n) {
        if (n >= 1000 && n <= 9999)
            return AbbreviateCounter(static_cast<float>(n)).value_or(std::to_string(n));
        return std::to_string(n);
    };
    return number(stock) + " / " + number(capacity);
}

std::string TowerCapacityText(int soldiers) { return std::to_string(soldiers) + "/10"; }

std::string PurchaseCapacityText(int soldiers, int capacity) {
    if (soldiers >= capacity) return "FULL";
    return std::to_string(soldiers) + " / " + std::to_string(capacity);
}

std::string BridgeLabelText(int count, int target) {
    if (count >= target) return "Done";
    return std::to_string(count) + "/" + std::to_string(target);
}

std::string BridgePanelText(int count, int target) {
    if (count >= target) return "Done";
    return std::to_string(count) + " / " + std::to_string(target);
}

float BridgeFill(int count, int target) {
    // Past this test a positive count means target is above zero, so the division is defined.
    if (count >= target) return 1.0f;
    return count <= 0 ? 0.0f : static_cast<float>(count) / static_cast<float>(target);
}

}  // namespace bh
