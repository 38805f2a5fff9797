/*
 * Checks that the committed art embedded in Filmstrips matches what the drawing code produces now.
 * Knob and fader frames are redrawn at sampled positions, sent through a PNG round trip, and
 * compared pixel by pixel with frames cut from the embedded strips. The lights and the scale ring
 * are re-encoded and compared byte for byte. The two logos are compared as SVG text. A failure
 * means the drawing code and the committed files have drifted apart.
 */
#include "editor/art/FilmstripAsset.h"
#include "tools/art/ArtDrawing.h"

#include <Filmstrips.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{

// Counts the pixels whose premultiplied channels differ by more than `tolerance`.
int differingPixels(const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    EXPECT_EQ(a.getBounds(), b.getBounds());
    // A channel matches when it is within tolerance. With tolerance 8, 200 against 208 matches,
    // while 200 against 209 counts the pixel.
    const auto near = [tolerance](int p, int q) { return std::abs(p - q) <= tolerance; };
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y).getPixelARGB();
            const auto q = b.getPixelAt(x, y).getPixelARGB();
            // A pixel counts as differing if any one of its four channels is out of tolerance.
            const bool same = near(p.getAlpha(), q.getAlpha()) && near(p.getRed(), q.getRed()) &&
                              near(p.getGreen(), q.getGreen()) && near(p.getBlue(), q.getBlue());
            count += same ? 0 : 1;
        }
    return count;
}

juce::MemoryBlock pngBytes(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    // The lights test compares these bytes with the embedded PNGs, and throughPng decodes them
    // again.
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    return out.getMemoryBlock();
}

// A PNG file and its decoding do not give back every premultiplied pixel exactly, so a
// drawn frame is compared after the same trip through a file.
juce::Image throughPng(const juce::Image& image)
{
    const auto bytes = pngBytes(image);
    // Decoding goes through FilmstripAsset::load, the same loader used for the embedded assets, so
    // both sides of each comparison pass through one decoder.
    return FilmstripAsset::load(bytes.getData(), bytes.getSize());
}

bool sameBytes(const juce::MemoryBlock& bytes, const char* data, int size)
{
    // Equality needs the same length and the same bytes. The int sizes of the embedded data are
    // converted to size_t for the block.
    return bytes == juce::MemoryBlock(data, static_cast<std::size_t>(size));
}

juce::Image drawnFrame(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    // The frame is drawn at the strip's frame size, so its pixel coordinates line up with a
    // committed frame.
    auto image = blank(width, height);
    juce::Graphics g(image);
    draw(g);
    return image;
}

juce::Image embedded(const char* data, int size)
{
    return FilmstripAsset::load(data, static_cast<std::size_t>(size));
}

} // namespace

// The files in editor/art are what tools/art draws (scripts/make-art.sh rewrites them).
TEST(CommittedArt, KnobFramesAreTheDrawnOnes)
{
    // The arguments are the strip name, the embedded bytes and their size, the frame width and
    // height, and the frame count: here 128 frames of 250 by 250.
    const auto& knob =
        strip("big", Filmstrips::big_knob_png, Filmstrips::big_knob_pngSize, 250, 250, 128);
    ASSERT_NE(knob, nullptr);
    // These are the first, a middle and the last frame.
    for (int k : {0, 45, 127})
    {
        // Frames map linearly onto 270 degrees starting at 225. For example, k = 0 gives 225, k =
        // 45 gives about 320.7 and k = 127 gives 495.
        const float degrees = 225.0f + 270.0f * static_cast<float>(k) / 127.0f;
        const auto frame = drawnFrame(250, 250,
                                      [degrees](juce::Graphics& g) {
                                          drawKnob(g, {0.0f, 0.0f, 250.0f, 250.0f}, degrees);
                                      });
        // A tolerance of 8 per channel absorbs small rounding between the stored frame and the
        // freshly drawn one. Any pixel beyond that fails.
        EXPECT_EQ(differingPixels(knob->frame(k), throughPng(frame), 8), 0) << "frame " << k;
    }
}

TEST(CommittedArt, FaderFramesAreTheDrawnOnes)
{
    const auto& fader = strip("horizontal", Filmstrips::fader_horizontal_png,
                              Filmstrips::fader_horizontal_pngSize, 522, 102, 150);
    ASSERT_NE(fader, nullptr);
    for (int k : {0, 75, 149})
    {
        const auto frame = drawnFrame(
            522, 102,
            [k](juce::Graphics& g) {
                // The position is k divided by the last index, so frame 75 sits at about 0.503 and
                // frame 149 at 1.
                drawFader(g, {0.0f, 0.0f, 522.0f, 102.0f}, static_cast<float>(k) / 149.0f, true);
            });
        EXPECT_EQ(differingPixels(fader->frame(k), throughPng(frame), 8), 0) << "frame " << k;
    }
    // The vertical fader is loaded as one whole image rather than through strip, and only its top
    // 72 by 387 region is checked.
    const auto vertical =
        embedded(Filmstrips::fader_vertical_png, Filmstrips::fader_vertical_pngSize);
    const auto top = drawnFrame(72, 387,
                                [](juce::Graphics& g) {
                                    drawFader(g, {0.0f, 0.0f, 72.0f, 387.0f}, 0.0f, false);
                                });
    // This comparison uses tolerance 0, so the top vertical frame must match exactly after the PNG
    // trip.
    EXPECT_EQ(differingPixels(vertical.getClippedImage({0, 0, 72, 387}), throughPng(top)), 0);
}

TEST(CommittedArt, LightsScaleAndLogosAreTheDrawnOnes)
{
    // Byte equality of the encodings is stricter than pixel equality, because it also needs the
    // encoder to produce identical output.
    EXPECT_TRUE(sameBytes(pngBytes(switchLight(true)), Filmstrips::Switchon_png,
                          Filmstrips::Switchon_pngSize));
    EXPECT_TRUE(sameBytes(pngBytes(switchLight(false)), Filmstrips::Switchoff_png,
                          Filmstrips::Switchoff_pngSize));
    EXPECT_TRUE(sameBytes(pngBytes(scaleRing()), Filmstrips::big_knob_scale_white_png,
                          Filmstrips::big_knob_scale_white_pngSize));
    // The logos are decoded from UTF-8 and compared as text with the strings the drawing code
    // holds.
    EXPECT_EQ(juce::String::fromUTF8(Filmstrips::Logo_ONLY_WhiteOrange_svg,
                                     Filmstrips::Logo_ONLY_WhiteOrange_svgSize),
              juce::String(emblemSvg));
    EXPECT_EQ(juce::String::fromUTF8(Filmstrips::Logo_WhiteOrange_TEXT_svg,
                                     Filmstrips::Logo_WhiteOrange_TEXT_svgSize),
              juce::String(wordMarkSvg));
}
