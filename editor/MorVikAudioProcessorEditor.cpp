// The editor's one translation unit: the private headers of every editor component
// (each includes what it uses), the main page, and the window.
#include "editor/MorVikAudioProcessorEditor.h"

#include "MorVikAudioProcessor.h"
#include "editor/art/FilmstripAsset.h"
#include "editor/canvas/Canvas.h"
#include "editor/canvas/Drawing.h"
#include "editor/graph/Graph.h"
#include "editor/page/Impl.h"
#include "editor/skin/Fonts.h"
#include "editor/skin/Skin.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Meter.h"
#include "editor/widgets/ValueSlider.h"
#include "editor/window/FitEditor.h"

namespace
{

constexpr juce::uint32 windowBackground = 0xff08090a;

bool hasNoModifier(const juce::ModifierKeys& mods)
{
    return (mods.getRawFlags() &
            (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
             juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier)) == 0;
}

} // namespace

MorVikAudioProcessorEditor::MorVikAudioProcessorEditor(MorVikAudioProcessor& processor)
    : juce::AudioProcessorEditor(processor)
{
    impl = std::make_unique<Impl>(*this, processor);
    setResizable(true, true);
    setResizeLimits(700, 394, 2240, 1260);
    getConstrainer()->setFixedAspectRatio(windowAspectRatio);
    fitEditor(*this, processor.uiScale.load());
    startTimerHz(30);
    // Added after the page, so the card lies above it; it decides by itself when to show.
    reminder.attachTo(*this);
}

MorVikAudioProcessorEditor::~MorVikAudioProcessorEditor()
{
    stopTimer();
    impl.reset();
}

void MorVikAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(windowBackground));
}

// The page keeps its design size; a scale transform fits it to the window's width
// (the fixed aspect ratio keeps the height in step).
void MorVikAudioProcessorEditor::resized()
{
    if (impl == nullptr)
        return;
    const float s = static_cast<float>(getWidth()) / static_cast<float>(designWidth);
    impl->page.setTransform(juce::AffineTransform::scale(s));
    impl->page.setBounds(0, 0, designWidth, designHeight);
}

bool MorVikAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && hasNoModifier(mods))
    {
        impl->closeOverlays();
        return true;
    }
    if (!mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    if (code == 'Z' || code == 'z')
        impl->processor.navigateHistory(mods.isShiftDown());
    else if (code == 'Y' || code == 'y')
        impl->processor.navigateHistory(true);
    else
        return false;
    impl->refresh();
    return true;
}

void MorVikAudioProcessorEditor::timerCallback()
{
    impl->refresh();
}

juce::PopupMenu MorVikAudioProcessorEditor::settingsMenu()
{
    return impl->buildMenu();
}

void MorVikAudioProcessorEditor::settingsChosen(
    juce::Component::SafePointer<MorVikAudioProcessorEditor> window, int result)
{
    if (window == nullptr || window->impl == nullptr)
        return;
    window->impl->chooseSetting(result);
}

MorVikAudioProcessorEditor::Readout MorVikAudioProcessorEditor::readout() const
{
    return impl->readout();
}
