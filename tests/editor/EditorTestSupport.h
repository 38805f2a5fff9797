/*
 * Shared helpers for editor tests that run without a display. MouseScript builds synthetic mouse
 * events aimed at one component. GestureCounter records one parameter's host gestures and value
 * changes. The free functions look up parameters, read the undo stack under its lock, save
 * component snapshots as PNG files and compare colours within a tolerance.
 */
#pragma once

#include "MorVikAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

// Mouse events for driving widgets without a display: a press and later events keep
// the press's position and time, as JUCE's own dispatch does.
class MouseScript
{
public:
    // The script holds a reference, so the component must outlive it.
    explicit MouseScript(juce::Component& target) : component(target) {}

    // Each event uses the target as both the event component and the originating component,
    // carries zero times, and reports the last press position as the mouse-down position. Call
    // press first, or a drag reports its down position as (0, 0).
    juce::MouseEvent at(juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1) const
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                &component, &component, juce::Time(), pressPosition, juce::Time(),
                                clicks, false);
    }

    // The position is recorded so that later at() calls report it as the point where the drag
    // began.
    juce::MouseEvent press(juce::Point<float> position, juce::ModifierKeys mods = left())
    {
        pressPosition = position;
        return at(position, mods);
    }

    static juce::ModifierKeys left()
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    }
    static juce::ModifierKeys leftWith(int flags)
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | flags);
    }

private:
    juce::Component& component;
    juce::Point<float> pressPosition;
};

// Counts host gestures and value changes of one parameter.
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    // The counter registers in its constructor and unregisters in its destructor, so it must be
    // destroyed before the parameter it watches.
    explicit GestureCounter(juce::AudioProcessorParameter& watched) : parameter(watched)
    {
        parameter.addListener(this);
    }
    ~GestureCounter() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { ++changes; }
    // A gesture start increments begun and an end increments ended, so one complete drag leaves
    // both at one.
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begun : ended); }

    int begun = 0;
    int ended = 0;
    int changes = 0;

private:
    juce::AudioProcessorParameter& parameter;
};

inline juce::RangedAudioParameter& parameterOf(MorVikAudioProcessor& processor, std::string_view id)
{
    // The id is converted with its explicit length because a string_view need not end with a null
    // character.
    auto* parameter = processor.valueTreeState.getParameter(
        juce::String::fromUTF8(id.data(), static_cast<int>(id.size())));
    EXPECT_NE(parameter, nullptr);
    return *parameter;
}

inline std::size_t undoSteps(MorVikAudioProcessor& processor)
{
    // historyLock is held while the size is read, so the read does not race other threads that
    // take the same lock.
    const std::lock_guard<std::mutex> lock(processor.historyLock);
    return processor.undoStack.size();
}

// Renders a component at scale 1 and keeps the picture for people to look at.
inline juce::Image snapshot(juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot(component.getLocalBounds(), false, 1.0f);
    const auto folder = juce::File(MORVIK_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".png");
    // JUCE's FileOutputStream appends to an existing file, so the old snapshot is deleted first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // A file that cannot be opened is skipped silently, and the image is returned either way.
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
    return image;
}

// Colours compared per channel within a tolerance, for antialiased and blended pixels.
inline ::testing::AssertionResult colourNear(juce::Colour actual, juce::Colour expected,
                                             int tolerance = 6)
{
    // For example, with tolerance 6, a red of 100 against 106 passes and against 107 fails.
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.getAlpha(), expected.getAlpha()) && near(actual.getRed(), expected.getRed()) &&
        near(actual.getGreen(), expected.getGreen()) && near(actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString(true)
                                         << " is not near " << expected.toDisplayString(true);
}

// A colour drawn over another, as the renderer blends it.
inline juce::Colour over(juce::Colour top, juce::Colour bottom)
{
    // overlaidWith blends its argument onto the colour it is called on, which is why top is passed
    // as the argument.
    return bottom.overlaidWith(top);
}
