/*
 * Decodes embedded image bytes once per key and keeps the results in process-wide caches that
 * every editor shares. load tries PNG, JPEG and GIF in turn, checks PNG bytes chunk by chunk
 * before the decoder sees them, and converts the result to a software image. strip cuts a
 * filmstrip into frames, light and wholeImage keep single images, and scaledImage keeps resampled
 * copies. All four take artCacheMutex before touching ArtCaches, which is created on first use and
 * deleted at JUCE shutdown. frameIndexFor maps a control's travel to a frame.
 */
#include "FilmstripAsset.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

namespace
{

// Guards both caches; editors of several plug-in instances may paint at once.
juce::CriticalSection artCacheMutex;

// The decoded art of the process. Entries are never removed while JUCE runs; the
// holder goes with JUCE's shutdown so nothing decoded outlives the leak checks.
class ArtCaches : public juce::DeletedAtShutdown
{
public:
    // Filmstrips by key, including failed decodes stored as empty pointers. Entries are never
    // erased and map nodes do not move, so the references strip hands out stay valid.
    std::map<juce::String, SharedFilmstrip> strips;
    // light and wholeImage share this map, so a key must not be used by both. Whichever call comes
    // first fixes the image stored under that key.
    std::map<juce::String, juce::Image> lights;
    // Resampled images keyed by source key and target size. Unlike the other maps this one is
    // cleared when full, which is why scaledImage returns an image rather than a reference.
    std::map<std::tuple<juce::String, int, int>, juce::Image> scaled;

    ~ArtCaches() override
    {
        const juce::ScopedLock lock(artCacheMutex);
        // Dropping the pointer under the lock means a later get() builds a new cache instead of
        // returning the deleted one.
        if (current == this)
            current = nullptr;
    }

    // The caller holds artCacheMutex.
    static ArtCaches& get()
    {
        if (current == nullptr)
            current = new ArtCaches();
        return *current;
    }

private:
    static inline ArtCaches* current = nullptr;
};

bool holdsFrames(const juce::Image& image, int frameWidth, int frameHeight, int frameCount)
{
    if (!image.isValid() || frameWidth <= 0 || frameHeight <= 0 || frameCount <= 0)
        return false;
    // Extra rows below frameCount * frameHeight and extra columns are allowed and ignored. For
    // example, a 64 x 3200 image with 64-pixel frames holds 50 frames, which satisfies any count
    // up to 50.
    return image.getWidth() >= frameWidth && image.getHeight() / frameHeight >= frameCount;
}

constexpr int switchSide = 52;

// Enough for every knob, fader and scale of a page at two sizes; a knob swept through
// its frames or a window dragged through many scales only refills it.
constexpr std::size_t scaledImageLimit = 64;

// Reads four bytes as an unsigned big-endian number, the byte order that PNG chunk fields use.
std::uint32_t readBigEndian(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::uint32_t pngCrc(const std::uint8_t* bytes, std::size_t size)
{
    // The lookup table is built once, on the first call, and reused for every chunk after that.
    static const auto table = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xffu] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// JUCE's PNG reader, built against the system libpng, crashes on the first libpng
// error (its error handler returns into a dead stack frame). Only whole, intact files
// reach it: every chunk inside the data with a matching checksum, a sane header
// first and the end chunk last.
bool isIntactPng(const void* data, std::size_t size)
{
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size < sizeof(signature) || std::memcmp(bytes, signature, sizeof(signature)) != 0)
        return false;

    std::size_t at = sizeof(signature);
    bool first = true;
    // Each chunk needs at least 12 bytes: a 4-byte length, a 4-byte type and a 4-byte checksum
    // around its data.
    while (size - at >= 12)
    {
        const std::size_t length = readBigEndian(bytes + at);
        // Because at least 12 bytes remain, size - at - 12 cannot underflow. A length that would
        // run past the end rejects the file.
        if (length > size - at - 12)
            return false;
        const auto* type = bytes + at + 4;
        // The checksum covers the type and the data, length + 4 bytes, and is stored directly
        // after the data.
        if (pngCrc(type, length + 4) != readBigEndian(type + 4 + length))
            return false;
        // The first chunk must be a 13-byte IHDR whose first two fields, width and height, are
        // both non-zero.
        if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13 ||
                      readBigEndian(type + 4) == 0 || readBigEndian(type + 8) == 0))
            return false;
        // Bytes after the end chunk are not examined.
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
        first = false;
        at += length + 12;
    }
    // Running out of data before an IEND chunk rejects the file.
    return false;
}

} // namespace

FilmstripAsset::FilmstripAsset(juce::Image strip, int width, int height, int count)
    : image(std::move(strip)), frameWidth(width), frameHeight(height), frameCount(count)
{
    // strip builds an asset only after holdsFrames has passed, so every clipped frame lies inside
    // the strip.
    frames.reserve(static_cast<std::size_t>(frameCount));
    for (int k = 0; k < frameCount; ++k)
        frames.push_back(image.getClippedImage({0, k * frameHeight, frameWidth, frameHeight}));
}

const juce::Image& FilmstripAsset::frame(int k) const
{
    static const juce::Image none;
    if (frames.empty())
        return none;
    // k is clamped, so with 50 frames frame(-3) returns frame 0 and frame(80) returns frame 49.
    return frames[static_cast<std::size_t>(std::clamp(k, 0, static_cast<int>(frames.size()) - 1))];
}

juce::Image FilmstripAsset::load(const void* data, std::size_t size)
{
    if (data == nullptr)
        return {};

    juce::MemoryInputStream stream(data, size, true);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::GIFImageFormat gif;
    for (juce::ImageFileFormat* format :
         {static_cast<juce::ImageFileFormat*>(&png), static_cast<juce::ImageFileFormat*>(&jpeg),
          static_cast<juce::ImageFileFormat*>(&gif)})
    {
        const bool accepts = format->canUnderstand(stream);
        // canUnderstand reads from the stream, so the stream is rewound before decoding or before
        // trying the next format.
        stream.setPosition(0);
        if (!accepts)
            continue;
        // A PNG that fails the chunk check is rejected outright rather than offered to the other
        // formats.
        if (format == &png && !isIntactPng(stream.getData(), stream.getDataSize()))
            return {};
        const auto decoded = format->decodeImage(stream);
        if (!decoded.isValid())
            return {};
        return juce::SoftwareImageType().convert(decoded);
    }
    return {};
}

const SharedFilmstrip& strip(const juce::String& key, const void* data, std::size_t size,
                             int frameWidth, int frameHeight, int frameCount)
{
    const juce::ScopedLock lock(artCacheMutex);
    auto& strips = ArtCaches::get().strips;
    if (const auto found = strips.find(key); found != strips.end())
        return found->second;

    SharedFilmstrip asset;
    // Invalid frame sizes skip decoding, but the empty pointer is still stored, so later calls
    // with this key fail without decoding.
    if (frameWidth > 0 && frameHeight > 0 && frameCount > 0)
    {
        auto image = FilmstripAsset::load(data, size);
        if (holdsFrames(image, frameWidth, frameHeight, frameCount))
            asset = std::make_shared<const FilmstripAsset>(std::move(image), frameWidth,
                                                           frameHeight, frameCount);
    }
    return strips.emplace(key, std::move(asset)).first->second;
}

const juce::Image& light(const juce::String& key, const void* data, std::size_t size)
{
    const juce::ScopedLock lock(artCacheMutex);
    auto& lights = ArtCaches::get().lights;
    if (const auto found = lights.find(key); found != lights.end())
        return found->second;

    auto image = FilmstripAsset::load(data, size);
    if (image.isValid())
        image = image.getClippedImage(
            image.getBounds().getIntersection({0, 0, switchSide, switchSide}));
    return lights.emplace(key, std::move(image)).first->second;
}

const juce::Image& wholeImage(const juce::String& key, const void* data, std::size_t size)
{
    const juce::ScopedLock lock(artCacheMutex);
    auto& lights = ArtCaches::get().lights;
    if (const auto found = lights.find(key); found != lights.end())
        return found->second;
    // A failed load stores a null image, and later calls for this key return that same null image.
    return lights.emplace(key, FilmstripAsset::load(data, size)).first->second;
}

juce::Image scaledImage(const juce::String& key, const juce::Image& source, int width, int height)
{
    if (!source.isValid() || width <= 0 || height <= 0)
        return {};
    const juce::ScopedLock lock(artCacheMutex);
    auto& scaled = ArtCaches::get().scaled;
    const auto entry = std::make_tuple(key, width, height);
    if (const auto found = scaled.find(entry); found != scaled.end())
        return found->second;

    // At the limit the whole cache is emptied rather than one entry evicted. Callers only hold
    // returned images, so nothing they keep depends on the map.
    if (scaled.size() >= scaledImageLimit)
        scaled.clear();
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        // The Graphics object is scoped so that drawing ends before the image is stored.
        juce::Graphics g(image);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImageTransformed(
            source, juce::AffineTransform::scale(static_cast<float>(width) / source.getWidth(),
                                                 static_cast<float>(height) / source.getHeight()));
    }
    return scaled.emplace(entry, image).first->second;
}

int frameIndexFor(double proportion, int frameCount)
{
    if (frameCount <= 0)
        return 0;
    const double p = std::isfinite(proportion) ? std::clamp(proportion, 0.0, 1.0) : 0.0;
    // Adding 0.5 before truncation rounds to the nearest frame. With 64 frames, 0.5 gives 63 * 0.5
    // + 0.5 = 32, and 1.0 gives 63.5, which becomes 63.
    const int index = static_cast<int>((frameCount - 1) * p + 0.5);
    return std::clamp(index, 0, frameCount - 1);
}
