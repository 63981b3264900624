#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The one place the picture codecs are compiled.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_DEPRECATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace bh {

uint8_t ToByte(float channel) { return static_cast<uint8_t>(std::lround(Clamp01(channel) * 255.0f)); }

Rgba8 ToRgba8(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool SameColor(Color a, Color b) { return ToRgba8(a) == ToRgba8(b); }

Texture::Texture(int width, int height, std::string name)
    : Texture(width, height, std::vector<uint8_t>{}, std::move(name)) {}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : name_(std::move(name)),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(std::move(rgba)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

Rgba8 Texture::GetPixel32(int x, int y) const {
    if (width_ == 0 || height_ == 0) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel32(int x, int y, Rgba8 c) {
    if (!Contains(x, y)) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::unique_ptr<Texture> LoadPicture(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Texture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    int w = 0, h = 0, channels = 0;
    // Check the size before decoding, so a hostile header cannot make us allocate gigabytes.
    if (!stbi_info(path.c_str(), &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        return fail(std::string("not a readable PNG picture (") + (why ? why : "unknown reason") + ")");
    }
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        return fail("picture of " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels is too large (at most " + std::to_string(kMaxPictureSide) + " per side)");
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        return fail(std::string("not a readable PNG picture (") + (why ? why : "unknown reason") + ")");
    }
    // The file's rows run top-down; ours run bottom-up.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * row], data + (h - 1 - y) * row, row);
    stbi_image_free(data);
    return std::make_unique<Texture>(w, h, std::move(pixels), path);
}

bool SavePicture(const Texture& texture, const std::string& path, std::string* error) {
    const int w = texture.Width(), h = texture.Height();
    if (w == 0 || h == 0) {
        if (error) *error = "an empty picture cannot be written";
        return false;
    }
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &texture.Pixels()[(h - 1 - y) * row], row);
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        if (error) *error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace bh
