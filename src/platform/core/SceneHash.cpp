/*
 * Folds each object's own active flag, child count and local transform into one FNV-1a value, in
 * the order ForEachObject visits them, so a change in either the values or the visiting order
 * changes what is fed in.
 */
#include "platform/core/SceneHash.h"

#include <bit>

#include "platform/core/Scene.h"

namespace bh {

namespace {
// 64-bit FNV-1a: small, with no seed of its own, the same on every machine.
class Fnv1a {
  public:
    void Add(uint64_t word, int bytes) {
        // Bytes are taken by shifting, lowest first, so the machine's byte order plays no part.
        for (int i = 0; i < bytes; ++i) {
            hash_ ^= (word >> (8 * i)) & 0xff;
            hash_ *= 0x100000001b3ull;
        }
    }
    void Add(float f) { Add(std::bit_cast<uint32_t>(f), 4); }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};
}  // namespace

uint64_t SceneHash(const Scene& scene) {
    Fnv1a h;
    scene.ForEachObject([&](GameObject& o) {
        const Transform& t = o.transform();
        h.Add(o.activeSelf() ? 1 : 0, 1);
        h.Add(t.childCount(), 8);
        Vec3 p = t.localPosition();
        Quat r = t.localRotation();
        Vec3 s = t.localScale();
        for (float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) h.Add(f);
    });
    return h.value();
}

}  // namespace bh
