/*
 * Tests the embedded art and the helpers that decode and cache it. The embedded resource table is
 * checked for order, names, hashes and sizes, and the loader must accept only complete PNG or JPEG
 * bytes. The keyed caches (strip, light, wholeImage, scaledImage) decode once per key and hand
 * back the same object on later calls, even when those calls pass other or no bytes. Each test
 * therefore uses its own "test." keys so results cannot leak between tests. Frame selection and
 * the knob pointer's angle per frame are checked numerically.
 */
#include "editor/art/FilmstripAsset.h"

#include <Filmstrips.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

// Computes h = 31·h + byte over the name in unsigned arithmetic, so overflow wraps instead of
// being undefined, and then reads the result as signed. For "ab" this gives 31·97 + 98 = 3105. The
// table rows pin the expected value for each variable name.
std::int32_t nameHash(const char* name)
{
    std::uint32_t h = 0;
    for (auto* c = name; *c != 0; ++c)
        h = 31u * h + static_cast<std::uint8_t>(*c);
    return static_cast<std::int32_t>(h);
}

// Encodes the image into memory with the given format. Because it uses EXPECT rather than ASSERT,
// a failed write is reported but the bytes written so far are still returned.
juce::MemoryBlock encoded(const juce::Image& image, juce::ImageFileFormat&& format)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE(format.writeImageToStream(image, out));
    return out.getMemoryBlock();
}

// Starts from a transparent ARGB image and fills every pixel with the colour, so any pixel read
// back should equal it exactly.
juce::Image filled(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

juce::MemoryBlock png(const juce::Image& image)
{
    return encoded(image, juce::PNGImageFormat());
}

} // namespace

// The resource table must list exactly eight entries in this order. Each variable name must map to
// non-null data of positive size and back to its original file name.
TEST(ArtResources, AreListedInTableOrderWithTheirHashes)
{
    struct Row
    {
        const char* variable;
        const char* file;
        std::int32_t hash;
    };
    const Row rows[] = {
        {"big_knob_png", "big_knob.png", 1002920255},
        {"fader_horizontal_png", "fader_horizontal.png", 1185174903},
        {"fader_vertical_png", "fader_vertical.png", -2008506871},
        {"Switchon_png", "Switch-on.png", -2092254179},
        {"Switchoff_png", "Switch-off.png", -658442875},
        {"big_knob_scale_white_png", "big_knob_scale_white.png", 211064436},
        {"Logo_WhiteOrange_TEXT_svg", "Logo_WhiteOrange_TEXT.svg", 218665454},
        {"Logo_ONLY_WhiteOrange_svg", "Logo_ONLY_WhiteOrange.svg", 773153053},
    };
    ASSERT_EQ(Filmstrips::namedResourceListSize, 8);
    for (int i = 0; i < 8; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE(row.variable);
        EXPECT_STREQ(Filmstrips::namedResourceList[i], row.variable);
        EXPECT_STREQ(Filmstrips::originalFilenames[i], row.file);
        EXPECT_EQ(nameHash(row.variable), row.hash);
        // Starts at -1 so the check below proves that the lookup wrote a size.
        int size = -1;
        EXPECT_NE(Filmstrips::getNamedResource(row.variable, size), nullptr);
        EXPECT_GT(size, 0);
        EXPECT_STREQ(Filmstrips::getNamedResourceOriginalFilename(row.variable), row.file);
    }
}

// Lookup works by variable name only. An original file name, or the empty string, returns nullptr
// and sets the size to 0, and the file-name query also gives nullptr for an original file name.
TEST(ArtResources, FindsOnlyVariableNames)
{
    int size = -1;
    EXPECT_EQ(Filmstrips::getNamedResource("fader_vertical_png", size),
              Filmstrips::fader_vertical_png);
    EXPECT_EQ(size, Filmstrips::fader_vertical_pngSize);
    EXPECT_EQ(Filmstrips::getNamedResource("fader_vertical.png", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(Filmstrips::getNamedResource("", size), nullptr);
    EXPECT_EQ(Filmstrips::getNamedResourceOriginalFilename("fader_vertical.png"), nullptr);
}

// Decodes every bitmap in full to check its pixel size. The knob strip's 32000 height is 128
// frames of 250, matching the frame count the cache tests ask for. Both SVG logos must parse into
// a Drawable.
TEST(ArtResources, BitmapsHaveTheirSizesAndLogosParse)
{
    struct Row
    {
        const char* data;
        int size;
        int width;
        int height;
    };
    const Row rows[] = {
        {Filmstrips::big_knob_png, Filmstrips::big_knob_pngSize, 250, 32000},
        {Filmstrips::fader_horizontal_png, Filmstrips::fader_horizontal_pngSize, 522, 15300},
        {Filmstrips::fader_vertical_png, Filmstrips::fader_vertical_pngSize, 72, 58050},
        {Filmstrips::Switchon_png, Filmstrips::Switchon_pngSize, 155, 52},
        {Filmstrips::Switchoff_png, Filmstrips::Switchoff_pngSize, 155, 52},
        {Filmstrips::big_knob_scale_white_png, Filmstrips::big_knob_scale_white_pngSize, 271, 270},
    };
    for (const auto& row : rows)
    {
        juce::MemoryInputStream stream(row.data, static_cast<std::size_t>(row.size), false);
        juce::PNGImageFormat format;
        ASSERT_TRUE(format.canUnderstand(stream));
        // canUnderstand reads the header and moves the stream, so it is rewound before decoding.
        stream.setPosition(0);
        // Decoding only the header would be enough; the sizes are what matters here.
        const auto image = format.decodeImage(stream);
        EXPECT_EQ(image.getWidth(), row.width);
        EXPECT_EQ(image.getHeight(), row.height);
    }
    EXPECT_NE(juce::Drawable::createFromImageData(Filmstrips::Logo_WhiteOrange_TEXT_svg,
                                                  Filmstrips::Logo_WhiteOrange_TEXT_svgSize),
              nullptr);
    EXPECT_NE(juce::Drawable::createFromImageData(Filmstrips::Logo_ONLY_WhiteOrange_svg,
                                                  Filmstrips::Logo_ONLY_WhiteOrange_svgSize),
              nullptr);
}

// The loader must decode complete PNG and JPEG bytes. It must refuse text, a null pointer with a
// non-zero size, a PNG cut to 40 bytes or short by one byte, a PNG with one byte flipped near its
// end, and a JPEG cut in half.
TEST(FilmstripLoad, DecodesPngAndJpegAndRefusesTheRest)
{
    const auto source = filled(6, 4, juce::Colours::red);
    const auto pngBytes = png(source);
    const auto fromPng = FilmstripAsset::load(pngBytes.getData(), pngBytes.getSize());
    ASSERT_TRUE(fromPng.isValid());
    EXPECT_EQ(fromPng.getBounds(), source.getBounds());
    EXPECT_EQ(fromPng.getPixelAt(2, 2), juce::Colours::red);

    const auto jpegBytes = encoded(source, juce::JPEGImageFormat());
    EXPECT_EQ(FilmstripAsset::load(jpegBytes.getData(), jpegBytes.getSize()).getWidth(), 6);

    const char garbage[] = "not an image at all";
    EXPECT_FALSE(FilmstripAsset::load(garbage, sizeof(garbage)).isValid());
    EXPECT_FALSE(FilmstripAsset::load(nullptr, 100).isValid());
    // A PNG cut short, or with a damaged byte: refused without decoding.
    EXPECT_FALSE(FilmstripAsset::load(pngBytes.getData(), 40).isValid());
    EXPECT_FALSE(FilmstripAsset::load(pngBytes.getData(), pngBytes.getSize() - 1).isValid());
    auto damaged = pngBytes;
    // XOR with 0x55 changes the byte 20 positions before the end while keeping the length, so only
    // the content check can catch it.
    static_cast<char*>(damaged.getData())[damaged.getSize() - 20] ^= 0x55;
    EXPECT_FALSE(FilmstripAsset::load(damaged.getData(), damaged.getSize()).isValid());
    EXPECT_FALSE(FilmstripAsset::load(jpegBytes.getData(), jpegBytes.getSize() / 2).isValid());
}

// strip returns a reference to the cache slot for a key. The second call passes no data and still
// reaches the first decode, because "big" is already stored. Frame indices past the end give the
// last frame: 500 returns the same object as 127.
TEST(FilmstripCache, DecodesTheKnobOnceAndCutsItsFrames)
{
    const auto& first =
        strip("big", Filmstrips::big_knob_png, Filmstrips::big_knob_pngSize, 250, 250, 128);
    const auto& second = strip("big", nullptr, 0, 250, 250, 128);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first->frameCount, 128);
    EXPECT_EQ(first->frameWidth, 250);
    EXPECT_EQ(first->frameHeight, 250);
    EXPECT_EQ(first->image.getHeight(), 32000);
    EXPECT_EQ(first->frame(127).getBounds(), juce::Rectangle<int>(0, 0, 250, 250));
    // Frames share the strip's pixels rather than copying them.
    EXPECT_EQ(first->frame(3).getPixelAt(125, 125), first->image.getPixelAt(125, 3 * 250 + 125));
    EXPECT_EQ(&first->frame(500), &first->frame(127));
}

// Frame k is expected to point at 225° + 270°·k/127, so the arc runs from 225° at frame 0 to 495°
// (135°) at frame 127. The point is taken at radius 55 from the centre (125, 125), with x from
// sine and y from minus cosine, which is clockwise from the top with y pointing down. For k = 64
// the angle is about 361°, giving roughly (126, 70).
TEST(FilmstripCache, KnobPointerFollowsTheArc)
{
    const auto& knob =
        strip("big", Filmstrips::big_knob_png, Filmstrips::big_knob_pngSize, 250, 250, 128);
    ASSERT_NE(knob, nullptr);
    for (int k : {0, 31, 64, 100, 127})
    {
        const float degrees = 225.0f + 270.0f * static_cast<float>(k) / 127.0f;
        const float a = juce::degreesToRadians(degrees);
        const auto pointer =
            knob->frame(k).getPixelAt(juce::roundToInt(125.0f + 55.0f * std::sin(a)),
                                      juce::roundToInt(125.0f - 55.0f * std::cos(a)));
        // The point opposite the pointer on the same radius must stay dark, so a bright ring
        // everywhere would fail this test.
        const auto opposite =
            knob->frame(k).getPixelAt(juce::roundToInt(125.0f - 55.0f * std::sin(a)),
                                      juce::roundToInt(125.0f + 55.0f * std::cos(a)));
        SCOPED_TRACE(k);
        EXPECT_GT(pointer.getBrightness(), 0.85f);
        EXPECT_LT(opposite.getBrightness(), 0.3f);
    }
}

// A 447-pixel-high strip holds only 149 frames of 3, so asking for 150 fails. The failure is
// cached: the same key later returns that null slot, even with bytes that would be enough. A frame
// wider than the image, a zero frame height, width or count, and undecodable bytes also give null.
TEST(FilmstripCache, CachesAStripTooShortForItsFramesAsEmpty)
{
    // 447 / 3 = 149 frames where 150 are asked for.
    const auto shortStrip = png(filled(5, 447, juce::Colours::green));
    // Returned by reference, so the address can be compared with the later call below.
    const auto& failed = strip("test.short", shortStrip.getData(), shortStrip.getSize(), 5, 3, 150);
    EXPECT_EQ(failed, nullptr);
    const auto enough = png(filled(5, 450, juce::Colours::green));
    const auto& again = strip("test.short", enough.getData(), enough.getSize(), 5, 3, 150);
    EXPECT_EQ(&again, &failed);
    EXPECT_EQ(again, nullptr);
    EXPECT_NE(strip("test.enough", enough.getData(), enough.getSize(), 5, 3, 150), nullptr);
    // Narrower than a frame, or with nothing to divide by.
    EXPECT_EQ(strip("test.narrow", enough.getData(), enough.getSize(), 6, 3, 150), nullptr);
    EXPECT_EQ(strip("test.zeroHeight", enough.getData(), enough.getSize(), 5, 0, 150), nullptr);
    EXPECT_EQ(strip("test.zeroWidth", enough.getData(), enough.getSize(), 0, 3, 150), nullptr);
    EXPECT_EQ(strip("test.zeroCount", enough.getData(), enough.getSize(), 5, 3, 0), nullptr);
    EXPECT_EQ(strip("test.garbage", "xx", 2, 5, 3, 1), nullptr);
}

// A wide image is cut to the square at its top left, with a side equal to its height: 155×52
// becomes 52×52. Pixel x = 51 is still blue because the yellow begins at x = 52. An image that is
// already square stays whole, no data gives an invalid image, and the key caches as in strip.
TEST(FilmstripCache, LightsKeepTheTopLeftSquare)
{
    auto wide = filled(155, 52, juce::Colours::blue);
    wide.clear({52, 0, 103, 52}, juce::Colours::yellow);
    const auto wideBytes = png(wide);
    const auto& square = light("test.wide", wideBytes.getData(), wideBytes.getSize());
    ASSERT_TRUE(square.isValid());
    EXPECT_EQ(square.getBounds(), juce::Rectangle<int>(0, 0, 52, 52));
    // Checking x = 51 rather than the centre proves the crop edge sits exactly at 52.
    EXPECT_EQ(square.getPixelAt(51, 10), juce::Colours::blue);

    const auto smallBytes = png(filled(30, 30, juce::Colours::blue));
    EXPECT_EQ(light("test.small", smallBytes.getData(), smallBytes.getSize()).getBounds(),
              juce::Rectangle<int>(0, 0, 30, 30));
    EXPECT_FALSE(light("test.none", nullptr, 0).isValid());
    EXPECT_EQ(&light("test.wide", nullptr, 0), &square);

    const auto& on = light("on", Filmstrips::Switchon_png, Filmstrips::Switchon_pngSize);
    EXPECT_EQ(on.getBounds(), juce::Rectangle<int>(0, 0, 52, 52));
    // wholeImage keeps the full decoded size, 271×270, rather than cutting a square.
    const auto& scale = wholeImage("scale", Filmstrips::big_knob_scale_white_png,
                                   Filmstrips::big_knob_scale_white_pngSize);
    EXPECT_EQ(scale.getBounds(), juce::Rectangle<int>(0, 0, 271, 270));
}

// The proportion is clamped to 0..1, multiplied by count − 1, and then 0.5 is added before
// truncating, so 0.3 of 150 gives 44.7 + 0.5, which is frame 45. A proportion of 1.7 clamps to the
// last frame (149). NaN and HUGE_VAL give frame 0, and counts of 1 or 0 give 0.
TEST(FrameChoice, RoundsTheProportionToTheNearestFrame)
{
    struct Case
    {
        double proportion;
        int frameCount;
        int frame;
    };
    // 0.5/127 of 128 frames is exactly 0.5 before the added half and so becomes frame 1, while
    // 0.49/127 stays at frame 0.
    const Case cases[] = {
        {0.0, 128, 0},
        {1.0, 128, 127},
        {0.5, 128, 64}, // 63.5 + 0.5 truncates to
                        // 64
        {0.5 / 127.0, 128, 1},
        {0.49 / 127.0, 128, 0},
        {-0.2, 128, 0},
        {1.7, 150, 149},
        {std::nan(""), 128, 0},
        {HUGE_VAL, 128, 0},
        {0.5, 1, 0},
        {0.5, 0, 0},
        {0.3, 150, 45}, // 44.7 + 0.5
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameIndexFor(c.proportion, c.frameCount), c.frame)
            << c.proportion << " of " << c.frameCount;
}

// The resample is cached by key and target size. The same key and size give the very same pixel
// data, while a different width makes a new image. An invalid source or a zero width gives an
// invalid result.
TEST(ScaledArt, ResamplesOncePerKeyAndSize)
{
    const auto source = filled(40, 20, juce::Colours::red);
    const auto first = scaledImage("test.scaled", source, 20, 10);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(0, 0, 20, 10));
    EXPECT_EQ(first.getPixelAt(10, 5), juce::Colours::red);
    EXPECT_EQ(scaledImage("test.scaled", source, 20, 10).getPixelData(), first.getPixelData());
    EXPECT_NE(scaledImage("test.scaled", source, 21, 10).getPixelData(), first.getPixelData());
    EXPECT_FALSE(scaledImage("test.null", juce::Image(), 20, 10).isValid());
    EXPECT_FALSE(scaledImage("test.empty", source, 0, 10).isValid());
}
