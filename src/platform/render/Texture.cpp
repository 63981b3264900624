/*
 * Turns float colours into bytes, keeps RGBA8 pixels in one flat buffer, and moves such buffers to
 * and from PNG files. Loading runs its checks from cheap to costly: file type, file size, header
 * dimensions, chunk checksums, and only then the decode. PNG rows run top-down and the buffer's
 * rows bottom-up, so loading and saving each flip the rows, and a picture saved and loaded again
 * keeps its orientation. Failures come back as null or false, with a reason in the optional error
 * string.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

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

// Alpha counts as well. 0.5 and 0.501 both round to 128 and match; 0.498 rounds to 127 and does
// not.
bool SameColor(Color a, Color b) { return ToRgba8(a) == ToRgba8(b); }

Texture::Texture(int width, int height, std::string name)
    : Texture(width, height, std::vector<uint8_t>{}, std::move(name)) {}

// Negative sides become 0, which leaves an empty buffer. The resize must use the clamped members,
// not the parameters, or a negative side would turn into a huge size_t.
Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : name_(std::move(name)),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(std::move(rgba)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

Rgba8 Texture::GetPixel32(int x, int y) const {
    // An empty picture has no edge to clamp to: the upper bound would be -1, below the lower
    // bound, which std::clamp does not allow.
    if (width_ == 0 || height_ == 0) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Widening y first carries the whole index in size_t. In a picture 10 wide, pixel (3, 2)
    // starts at byte (2 * 10 + 3) * 4 = 92.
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

namespace {

// CRC-32 as PNG chunks carry it (ISO 3309, polynomial 0xedb88320).
uint32_t Crc32(const uint8_t* data, size_t size) {
    // Built once, on the first call. Entry n is what the eight single-bit steps make of byte n, so
    // the loop below can take a whole byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

uint32_t BigEndian32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The chunk structure of a PNG file: the signature, IHDR first, every chunk whole and matching
// its checksum, up to IEND. The decoder skips checksums, so a damaged file would otherwise
// decode into wrong pixels without a word. Empty when the file is sound.
std::string CheckPngChunks(const std::vector<uint8_t>& bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return "not a readable PNG picture (no PNG signature)";
    size_t at = 8;
    bool first = true;
    while (true) {
        // `at` never passes the end of the file, so this subtraction cannot wrap. Twelve bytes is
        // the smallest chunk: length, type and checksum, four each, with no data.
        if (bytes.size() - at < 12) return "cut short: the PNG file ends before its IEND chunk";
        const uint32_t length = BigEndian32(&bytes[at]);
        // The length is compared with what is left rather than added to `at`, so a huge value
        // cannot overflow its way past the test.
        if (length > 0x7fffffffu || length > bytes.size() - at - 12)
            return "cut short: a chunk at byte " + std::to_string(at) + " runs past the end of the file";
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        for (char c : type)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return "damaged: the chunk at byte " + std::to_string(at) + " has no valid type";
        if (first && type != "IHDR") return "damaged: the first chunk is " + type + ", not IHDR";
        first = false;
        const uint32_t stored = BigEndian32(&bytes[at + 8 + length]);
        // The checksum covers the type and the data but not the length field. For a first chunk at
        // byte 8 with 13 data bytes, it runs over bytes 12 to 28, the stored sum sits at 29 and
        // the next chunk starts at 33.
        if (Crc32(&bytes[at + 4], length + 4) != stored)
            return "damaged: the " + type + " chunk at byte " + std::to_string(at) +
                   " fails its checksum (CRC)";
        at += 12 + length;
        // Bytes after IEND are not looked at.
        if (type == "IEND") return {};
    }
}

// Larger files are not pictures the game draws (8192 x 8192 RGBA compresses well below this).
constexpr uintmax_t kMaxPictureFileBytes = 64u << 20;

}  // namespace

std::unique_ptr<Texture> LoadPicture(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Texture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Only a regular file is opened: a FIFO or a device would block or never end.
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (st.type() == std::filesystem::file_type::directory) return fail("is a directory, not a file");
    if (st.type() != std::filesystem::file_type::regular)
        return fail(std::filesystem::exists(st) ? "is not a regular file" : "no such file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read (" + ec.message() + ")");
    // This limit also keeps the later cast of the size to int in range.
    if (size > kMaxPictureFileBytes) return fail("larger than 64 MB; not a picture");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    {
        std::ifstream in(path, std::ios::binary);
        // A file that shrank after its size was taken gives a short read, which sets the stream's
        // fail state and ends here.
        if (!in ||
            !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            return fail("cannot be read");
    }
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Check the size before decoding, so a hostile header cannot make us allocate gigabytes.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        return fail(std::string("not a readable PNG picture (") + (why ? why : "unknown reason") + ")");
    }
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        return fail("picture of " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels is too large (at most " + std::to_string(kMaxPictureSide) + " per side)");
    if (std::string why = CheckPngChunks(bytes); !why.empty()) return fail(why);
    // Asking for 4 channels yields RGBA whatever the file holds; `channels` still receives the
    // file's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        return fail(std::string("not a readable PNG picture (") + (why ? why : "unknown reason") + ")");
    }
    // The file's rows run top-down; ours run bottom-up.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(h));
    // With h = 3, row 0 takes file row 2, row 1 stays in place and row 2 takes file row 0.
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
    // Made in memory, then written with every write and the close checked: a full disk or a
    // device that takes nothing (/dev/full) is an error, not a picture.
    std::vector<unsigned char> png;
    // The encoder may call this several times, so each piece goes on the end. It captures nothing,
    // as it must to convert to the plain function pointer the encoder takes; the target vector
    // travels through `to`.
    auto append = [](void* to, void* data, int size) {
        auto* bytes = static_cast<unsigned char*>(data);
        static_cast<std::vector<unsigned char>*>(to)->insert(
            static_cast<std::vector<unsigned char>*>(to)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), static_cast<int>(row))) {
        if (error) *error = "could not encode the picture for " + path;
        return false;
    }
    // Opening with "wb" empties an existing file, so this comes only after the encoding has
    // succeeded.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "could not write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    // fwrite may only fill the stream's buffer; the flush brings out errors such as a full disk
    // while they can still be reported.
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
    // Saved before fclose, which may overwrite errno. The message uses this value when the write
    // failed and the later one when only the close did.
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        if (error)
            *error = "could not write " + path + " (" + std::strerror(written ? errno : writeErrno) + ")";
        return false;
    }
    return true;
}

}  // namespace bh
