/*
 * Tests the level meter's scale functions and its painting. The level-to-dB, dB-to-fraction,
 * segment-count and text functions are checked with plain numbers. Meters are then painted at 40 ×
 * 552, the main page's size, with chosen level, mode, peak and idle fields, and single pixels are
 * sampled against the expected segment colours.
 */
#include "editor/widgets/Meter.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The segments lie between y 32 and y 516 of the 552-pixel meter.
constexpr float bodyHeight = 484.0f; // a 40 x 552 meter, as on the main page

// The pixel in the middle row of segment i of a 40 x 552 meter.
juce::Colour segmentPixel(const juce::Image& image, int i)
{
    // s is one segment's height, 484 / 96 ≈ 5.04. For segment 0, top = 516 − 5.04 = 510.96, and
    // ceil gives row 511 at x 20.
    const float s = bodyHeight / 96.0f;
    const float top = 32.0f + bodyHeight - static_cast<float>(i + 1) * s;
    return image.getPixelAt(20, static_cast<int>(std::ceil(top)));
}

juce::Image paintedMeter(float level, int mode, float peak, bool idle, const juce::String& name)
{
    // The test sets the meter's public fields directly and captures one snapshot image of it.
    Meter meter;
    meter.setBounds(0, 0, 40, 552);
    meter.level = level;
    meter.mode = mode;
    meter.peak = peak;
    meter.idle = idle;
    return snapshot(meter, name);
}

} // namespace

TEST(MeterScale, SegmentCountFollowsTheBodyHeight)
{
    // The expected counts fit the body height / 5 rounded down with a minimum of 32: 484 gives
    // 96.8 and so 96, 159 gives 31.8 and is raised to 32, 751 gives 150.
    EXPECT_EQ(meterSegmentCount(bodyHeight), 96);
    EXPECT_EQ(meterSegmentCount(100.0f), 32);
    EXPECT_EQ(meterSegmentCount(159.0f), 32);
    EXPECT_EQ(meterSegmentCount(170.0f), 34);
    EXPECT_EQ(meterSegmentCount(751.0f), 150);
    EXPECT_EQ(meterSegmentCount(0.0f), 32);
}

TEST(MeterScale, LevelsMapFromMinusSixtyToPlusSixDecibels)
{
    // The scale spans 66 dB from −60 to +6, so 0 dBFS sits at 60/66. A level of 4.0 (about +12 dB)
    // clamps to 1, and levels at or below 0.00001, zero, negative or NaN all read −90 dB.
    EXPECT_FLOAT_EQ(meterFraction(meterLevelDecibels(1.0f)), 60.0f / 66.0f);
    EXPECT_FLOAT_EQ(meterFraction(meterLevelDecibels(0.001f)), 0.0f);
    EXPECT_FLOAT_EQ(meterFraction(meterLevelDecibels(4.0f)), 1.0f);
    EXPECT_FLOAT_EQ(meterLevelDecibels(0.00001f), -90.0f);
    EXPECT_FLOAT_EQ(meterLevelDecibels(0.0f), -90.0f);
    EXPECT_FLOAT_EQ(meterLevelDecibels(-1.0f), -90.0f);
    EXPECT_FLOAT_EQ(meterLevelDecibels(std::nanf("")), -90.0f);
}

TEST(MeterScale, TextsNameTheModeAndTheLevel)
{
    struct Case
    {
        float level;
        const char* text;
    };
    // 1.5 is about 3.52 dB and prints as 3.5. 0.00001 prints "-inf", while 0.0000101 (about −99.9
    // dB) is clamped and prints "-90.0".
    const Case cases[] = {{1.0f, "0.0"},         {1.5f, "3.5"},          {0.24f, "-12.4"},
                          {0.00001f, "-inf"},    {0.0f, "-inf"},         {-0.5f, "-inf"},
                          {0.0000101f, "-90.0"}, {std::nanf(""), "-inf"}};
    for (const auto& c : cases)
        EXPECT_EQ(meterValueText(c.level), juce::String(c.text)) << c.level;
    EXPECT_EQ(meterModeLabel(0), "PK");
    EXPECT_EQ(meterModeLabel(1), "RMS");
    EXPECT_EQ(meterModeLabel(2), "R+P");
    // Any mode above 2 reads as the third label.
    EXPECT_EQ(meterModeLabel(7), "R+P");
}

TEST(MeterPaint, LightsSegmentsUpToTheLevel)
{
    const auto image = paintedMeter(1.0f, 0, 0.0f, false, "meter-0dB");
    // 0 dBFS lights segments with t < 60/66: 0..87 of 96.
    EXPECT_TRUE(colourNear(segmentPixel(image, 0), meterSegmentColour(0, 96, 1.0f, false), 2));
    EXPECT_TRUE(
        colourNear(segmentPixel(image, 40),
                   juce::Colour(0xffff7900)
                       .interpolatedWith(juce::Colours::white, (1.0f - 40.0f / 96.0f) * 0.45f),
                   2));
    EXPECT_TRUE(colourNear(segmentPixel(image, 87), juce::Colour(0xffff4500), 2));
    // 0xff17191b is the colour of an unlit segment.
    EXPECT_TRUE(colourNear(segmentPixel(image, 88), juce::Colour(0xff17191b), 2));
    EXPECT_TRUE(colourNear(segmentPixel(image, 95), juce::Colour(0xff17191b), 2));
    // The body is black around the segments.
    EXPECT_TRUE(colourNear(image.getPixelAt(7, 300), juce::Colours::black, 2));
}

TEST(MeterPaint, IdleSegmentsAreFaint)
{
    const auto image = paintedMeter(1.0f, 0, 0.0f, true, "meter-idle");
    const auto lit = meterSegmentColour(10, 96, 1.0f, false);
    EXPECT_TRUE(
        colourNear(segmentPixel(image, 10),
                   over(lit.withAlpha(static_cast<juce::uint8>(0x59)), juce::Colours::black), 2));
    EXPECT_TRUE(colourNear(segmentPixel(image, 90), juce::Colour(0xff17191b), 2));
}

TEST(MeterPaint, QuietLevelsLightNothing)
{
    // All three levels are below −60 dB (0.0005 is about −66 dB), so not even segment 0 lights.
    for (float level : {0.0f, 0.00001f, 0.0005f})
    {
        const auto image = paintedMeter(level, 0, 0.0f, false, "meter-quiet");
        EXPECT_TRUE(colourNear(segmentPixel(image, 0), juce::Colour(0xff17191b), 2)) << level;
    }
}

TEST(MeterPaint, DrawsThePeakMarkerOnlyInThirdMode)
{
    // -6 dB: y = 516 - (54/66) * 484, about 120.
    const float y = 32.0f + bodyHeight - meterFraction(20.0f * std::log10(0.5f)) * bodyHeight;
    const int row = static_cast<int>(std::floor(y));
    // A level of 0.1 stays well below the marker row, so any bright pixel there comes from the
    // peak marker.
    const auto marked = paintedMeter(0.1f, 2, 0.5f, false, "meter-peak");
    EXPECT_TRUE(colourNear(marked.getPixelAt(20, row), juce::Colour(0xfff1f2f3), 40));
    for (int mode : {0, 1})
    {
        const auto plain = paintedMeter(0.1f, mode, 0.5f, false, "meter-no-peak");
        EXPECT_LT(plain.getPixelAt(20, row).getBrightness(), 0.2f) << mode;
    }
    // A peak of zero draws no marker, even in the third mode.
    const auto silent = paintedMeter(0.1f, 2, 0.0f, false, "meter-peak-zero");
    EXPECT_LT(silent.getPixelAt(20, row).getBrightness(), 0.2f);
}

TEST(MeterSetup, IsAButtonWithItsNameAndTooltip)
{
    Meter meter;
    EXPECT_EQ(meter.getName(), "Meter mode");
    EXPECT_EQ(meter.getTooltip(),
              "Click to cycle sample peak, RMS (300 ms), and RMS with peak marker.");
    // A new meter starts idle, as an input meter, in peak mode.
    EXPECT_TRUE(meter.idle);
    EXPECT_TRUE(meter.isInput);
    EXPECT_EQ(meter.mode, 0);
}
