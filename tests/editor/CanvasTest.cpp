/*
 * Tests the editor's page canvas and its drawing helpers by painting into images and checking
 * chosen pixels. Each Page holds a fresh processor and a 1280 x 720 canvas. A test changes the
 * behaviour value or the status fields, takes a snapshot, and then compares single pixels with
 * colourNear or counts orange and white pixels in fixed regions. The helper tests paint straight
 * into small ARGB images through juce::Graphics.
 */
#include "editor/canvas/Canvas.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// Counts pixels whose red is above 150 and more than 100 above their blue. Pure orange (red 255,
// blue 0) counts; red 200 with blue 120 does not, since the gap is only 80. The area is half-open,
// so its right and bottom edges are not read.
int orangePixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            count += c.getRed() > 150 && c.getRed() - c.getBlue() > 100 ? 1 : 0;
        }
    return count;
}

// A pixel counts as white when its brightness is above 0.85 and its saturation is below 0.1, so
// near-white greys count and pale orange does not.
int whitePixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt(x, y).getBrightness() > 0.85f &&
                             image.getPixelAt(x, y).getSaturation() < 0.1f
                         ? 1
                         : 0;
    return count;
}

// The processor is declared before the canvas, so it is built before the canvas takes a reference
// to it and destroyed after the canvas.
struct Page
{
    std::unique_ptr<MorVikAudioProcessor> processor = std::make_unique<MorVikAudioProcessor>();
    Canvas canvas{*processor};

    Page() { canvas.setBounds(0, 0, 1280, 720); }

    void setBehavior(float value)
    {
        // Stores the raw value straight into the processor's value slot, not through
        // setValueNotifyingHost as BrowserTest's setPlain does.
        processor->parameterValues[morvik::paramBehavior]->store(value);
    }
};

} // namespace

TEST(CanvasHelpers, FractureShowsWhenBehaviourRoundsToThree)
{
    // 2.5 must not show the fracture while 2.51 must. 7.0 also shows it, and NaN and both
    // infinities never do.
    const std::pair<float, bool> cases[] = {
        {3.0f, true},           {2.5f, false}, {2.51f, true},      {7.0f, true},
        {std::nanf(""), false}, {0.0f, false}, {-INFINITY, false}, {INFINITY, false}};
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(showsFracture(value), shown) << value;
}

TEST(CanvasPaint, DrawsBackgroundCardsAndDividersInTheirColours)
{
    Page page;
    ASSERT_NE(page.canvas.textLogo, nullptr);
    ASSERT_NE(page.canvas.iconLogo, nullptr);
    const auto image = snapshot(page.canvas, "canvas");

    EXPECT_TRUE(colourNear(image.getPixelAt(640, 360), juce::Colour(0xff111315), 2));
    EXPECT_TRUE(colourNear(image.getPixelAt(280, 30), juce::Colour(0xff414448), 1));
    const auto hairline = image.getPixelAt(640, 65);
    // The hairline at y 65 is orange with alpha 0xa6, blended over the background sampled at y 70
    // just below it.
    EXPECT_TRUE(colourNear(hairline, over(juce::Colour(0xa6ff7900), image.getPixelAt(640, 70)), 3));
    // The input meter's card, 39.5 % of the way down its gradient.
    const float down = (300.0f - 82.0f) / 552.0f;
    EXPECT_TRUE(
        colourNear(image.getPixelAt(36, 300),
                   juce::Colour(0xff111315).interpolatedWith(juce::Colour(0xff090a0b), down), 2));
    // The footer card and a caption divider.
    EXPECT_TRUE(colourNear(
        image.getPixelAt(640, 652),
        juce::Colour(0xff111315).interpolatedWith(juce::Colour(0xff090a0b), 2.5f / 48.0f), 3));
    // A caption divider at x 574 must be brighter than the pixel two to its right.
    EXPECT_GT(image.getPixelAt(574, 520).getBrightness(),
              image.getPixelAt(576, 520).getBrightness());
    // The logos: the emblem has white and orange, the word-mark white.
    EXPECT_GT(orangePixels(image, {25, 18, 24, 27}), 5);
    EXPECT_GT(whitePixels(image, {25, 18, 24, 27}), 5);
    EXPECT_GT(whitePixels(image, {55, 17, 205, 32}), 50);
}

TEST(CanvasPaint, ShowsFractureOnlyForTheFractureBehaviour)
{
    // The region where the fracture label is drawn at scale 1.
    const juce::Rectangle<int> label(1080, 233, 122, 22);
    Page page;
    page.setBehavior(3.0f);
    EXPECT_GT(orangePixels(snapshot(page.canvas, "canvas-fracture"), label), 20);
    page.setBehavior(2.5f);
    EXPECT_EQ(orangePixels(snapshot(page.canvas, "canvas-drift"), label), 0);
}

TEST(CanvasPaint, WarningTurnsTheStatusOrangeAndLeavesTheFormatGrey)
{
    Page page;
    page.canvas.status = "Host tempo unavailable: using 120 BPM";
    page.canvas.statusWarning = true;
    const auto warned = snapshot(page.canvas, "canvas-warning");
    // The status text band runs from x 24 to 1174; the format text at x 1200..1260 must stay grey.
    EXPECT_GT(orangePixels(warned, {24, 699, 1150, 18}), 20);
    EXPECT_EQ(orangePixels(warned, {1200, 699, 60, 18}), 0);
    page.canvas.statusWarning = false;
    EXPECT_EQ(orangePixels(snapshot(page.canvas, "canvas-status"), {24, 699, 1150, 18}), 0);
}

TEST(CanvasDrawing, CardIsARoundedGradientPanel)
{
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(image);
        card(g, {10.0f, 10.0f, 80.0f, 40.0f});
    }
    EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), 0); // the rounded corner
    // Row 12 samples the pixel centre 12.5, which is 2.5 px below the card's top at 10, in a 40 px
    // card; row 47 samples 47.5, which is 37.5 px down.
    EXPECT_TRUE(colourNear(
        image.getPixelAt(50, 12),
        juce::Colour(0xff111315).interpolatedWith(juce::Colour(0xff090a0b), 2.5f / 40.0f), 3));
    EXPECT_TRUE(colourNear(
        image.getPixelAt(50, 47),
        juce::Colour(0xff111315).interpolatedWith(juce::Colour(0xff090a0b), 37.5f / 40.0f), 3));
    // The outline sits half a pixel in on the left edge.
    EXPECT_GT(image.getPixelAt(10, 30).getBrightness(), image.getPixelAt(12, 30).getBrightness());
}

TEST(CanvasPaint, KeepsItsLayoutAtScaleTwo)
{
    Page page;
    page.setBehavior(3.0f);
    const auto once =
        page.canvas.createComponentSnapshot(page.canvas.getLocalBounds(), false, 1.0f);
    const auto image =
        page.canvas.createComponentSnapshot(page.canvas.getLocalBounds(), false, 2.0f);
    ASSERT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 2560, 1440));
    // At scale 2, pixel (561, 60) covers page point (280.5, 30), the same header colour sampled at
    // (280, 30) elsewhere.
    EXPECT_TRUE(colourNear(image.getPixelAt(561, 60), juce::Colour(0xff414448), 1));
    EXPECT_TRUE(colourNear(image.getPixelAt(1280, 720), juce::Colour(0xff111315), 2));
    // This is the fracture label region {1080, 233, 122, 22} doubled. The threshold is 80 rather
    // than 20 because the area is four times larger.
    EXPECT_GT(orangePixels(image, {2160, 466, 244, 44}), 80);
    // Back at scale 1 the page is as before.
    const auto again =
        page.canvas.createComponentSnapshot(page.canvas.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(again.getPixelAt(280, 30), once.getPixelAt(280, 30));
    EXPECT_EQ(again.getPixelAt(640, 360), once.getPixelAt(640, 360));
}

TEST(CanvasDrawing, CachedArtLandsWhereDirectDrawingPutsIt)
{
    const auto source = []
    {
        juce::Image image(juce::Image::ARGB, 10, 20, true);
        image.clear(image.getBounds(), juce::Colours::red);
        return image;
    }();
    // Scale 1.5 makes the 150 px image and the target edges fall between device pixels.
    for (float scale : {1.0f, 2.0f, 1.5f})
    {
        SCOPED_TRACE(scale);
        const auto size = juce::roundToInt(100 * scale);
        juce::Image direct(juce::Image::ARGB, size, size, true);
        juce::Image cached(juce::Image::ARGB, size, size, true);
        {
            juce::Graphics g(direct);
            g.addTransform(juce::AffineTransform::scale(scale));
            drawImageFitted(g, source, {20.0f, 20.0f, 40.0f, 40.0f});
        }
        {
            juce::Graphics g(cached);
            g.addTransform(juce::AffineTransform::scale(scale));
            drawCachedImageFitted(g, "test.cached", source, {20.0f, 20.0f, 40.0f, 40.0f});
        }
        // A 20 x 40 red bar centred in the target: x 30..50, y 20..60.
        for (const auto point : {juce::Point<float>(31.0f, 21.0f), juce::Point<float>(49.0f, 59.0f),
                                 juce::Point<float>(40.0f, 40.0f)})
        {
            // Truncates scaled points to pixels: at 1.5, (49, 59) becomes (73.5, 88.5), which
            // reads pixel (73, 88).
            const auto p = (point * scale).toInt();
            EXPECT_TRUE(colourNear(cached.getPixelAt(p.x, p.y), juce::Colours::red, 8));
            EXPECT_TRUE(colourNear(direct.getPixelAt(p.x, p.y), juce::Colours::red, 8));
        }
        // Points 2 px outside each edge of the bar must stay transparent in the cached drawing.
        for (const auto point :
             {juce::Point<float>(28.0f, 40.0f), juce::Point<float>(52.0f, 40.0f),
              juce::Point<float>(40.0f, 18.0f), juce::Point<float>(40.0f, 62.0f)})
        {
            const auto p = (point * scale).toInt();
            EXPECT_EQ(cached.getPixelAt(p.x, p.y).getAlpha(), 0);
        }
    }
}
