#include "platform/core/Handle.h"

namespace bh::detail {
namespace {
std::vector<uint32_t>& FreeList() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);
    return slots;
}

uint32_t AllocateSlot(Object* obj) {
    auto& slots = Slots();
    auto& free = FreeList();
    if (!free.empty()) {
        uint32_t i = free.back();
        free.pop_back();
        slots[i].ptr = obj;
        return i;
    }
    slots.push_back({obj, 1});
    return static_cast<uint32_t>(slots.size() - 1);
}

void ReleaseSlot(uint32_t index) {
    auto& s = Slots()[index];
    s.ptr = nullptr;
    // Generation 0 is never used, so a default handle can never match a live slot.
    if (++s.generation == 0) s.generation = 1;
    FreeList().push_back(index);
}

}  // namespace bh::detail
