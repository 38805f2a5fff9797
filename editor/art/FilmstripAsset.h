#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <memory>
#include <vector>

// One decoded filmstrip: frames of equal size stacked top to bottom, frame 0 at the
// top. Immutable once built and shared by every editor in the process.
struct FilmstripAsset
{
    juce::Image image; // the whole strip, a software image
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
    std::vector<juce::Image> frames; // frame k cut once, sharing the strip's pixels

    FilmstripAsset(juce::Image strip, int width, int height, int count);

    // Frame k, clamped into the strip's range; a null image for an empty strip.
    const juce::Image& frame(int k) const;

    // Decodes PNG, JPEG or GIF bytes into a software image; null on any failure.
    static juce::Image load(const void* data, std::size_t size);
};

using SharedFilmstrip = std::shared_ptr<const FilmstripAsset>;

// The filmstrip cached under `key`, decoded from the data on the first request only.
// The pointer is empty when the data does not decode or holds fewer frames than
// asked for; that failure is cached too. The reference stays valid while JUCE runs.
const SharedFilmstrip& strip(const juce::String& key, const void* data, std::size_t size,
                             int frameWidth, int frameHeight, int frameCount);

// The switch image cached under `key`: the 52 x 52 square at the image's top left.
const juce::Image& light(const juce::String& key, const void* data, std::size_t size);

// An image cached whole under `key` beside the switch images (the knob's scale).
const juce::Image& wholeImage(const juce::String& key, const void* data, std::size_t size);

// `source` resampled (high quality) to exactly width x height pixels, cached under `key`
// and the size, so a control painted again at the same size copies pixels instead of
// resampling them. The cache holds a bounded number of images; a null source gives a
// null image.
juce::Image scaledImage(const juce::String& key, const juce::Image& source, int width, int height);

// The frame to show for a proportion 0..1 of a control's travel: the first at 0, the
// last at 1, the nearest in between; a non-finite proportion counts as 0.
int frameIndexFor(double proportion, int frameCount);
