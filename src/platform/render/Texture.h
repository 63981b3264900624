#pragma once
// Pictures: RGBA8 pixels kept in memory, read by the map generator (marker pictures) and by the
// owner colouring (pixel (0, 0) of a skin). Rows are stored bottom-up, so (0, 0) is the
// bottom-left pixel, which is also the order the GL renderer uploads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace bh {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

// A channel in 0..1 as a byte (rounded, clamped) and back.
uint8_t ToByte(float channel);
constexpr float FromByte(uint8_t b) { return static_cast<float>(b) / 255.0f; }
Rgba8 ToRgba8(Color c);
constexpr Color ToColor(Rgba8 p) { return {FromByte(p.r), FromByte(p.g), FromByte(p.b), FromByte(p.a)}; }

// The engine's colour tolerance: two colours are the same when every channel rounds to the same
// byte. Colours read from pictures and colours written in content files compare as equal then.
bool SameColor(Color a, Color b);

class Texture : public Object {
  public:
    // Transparent black.
    Texture(int width, int height, std::string name = {});
    // `rgba` holds width * height * 4 bytes, rows bottom-up; a wrong size is padded or cut.
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Out-of-range coordinates are clamped to the edge, as a clamped texture samples.
    Color GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }
    Rgba8 GetPixel32(int x, int y) const;
    // Out-of-range writes are ignored.
    void SetPixel(int x, int y, Color c) { SetPixel32(x, y, ToRgba8(c)); }
    void SetPixel32(int x, int y, Rgba8 p);

    // width * height * 4 bytes, rows bottom-up.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

  private:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Pictures larger than this on either side are refused rather than decoded.
constexpr int kMaxPictureSide = 8192;

// Reads a PNG file. On failure returns null and says why in `error`.
std::unique_ptr<Texture> LoadPicture(const std::string& path, std::string* error = nullptr);
// Writes a PNG file (tests and content tools make pictures with it). Returns false on failure.
bool SavePicture(const Texture& texture, const std::string& path, std::string* error = nullptr);

}  // namespace bh
