// The editor's 30 Hz refresh pass: an open editor whose host is idle (nothing to
// repaint), and one whose meters move every pass, with the two meter repaints that
// causes drawn by the software renderer at UI scale 1.

#include "MorVikAudioProcessor.h"
#include "Outside.h"
#include "editor/MorVikAudioProcessorEditor.h"
#include "editor/window/FindById.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace
{

// Members are built in declaration order, so now and clock exist before processor and editor and
// are destroyed after them. The lambda in withClock captures this, so an OpenEditor must stay
// where it was built and not be copied or moved.
struct OpenEditor
{
    juce::int64 now = 1'000'000;
    novarilumex::release::ScopedOutside clock{withClock()};
    MorVikAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};
    // A reference dynamic_cast throws std::bad_cast if the created editor is some other type.
    MorVikAudioProcessorEditor& window = dynamic_cast<MorVikAudioProcessorEditor&>(*editor);

    novarilumex::release::Outside withClock()
    {
        novarilumex::release::Outside outside;
        // The clock reads now at each call, so every advance in pass is seen at once.
        outside.nowMs = [this] { return now; };
        return outside;
    }

    void pass()
    {
        // 33 ms per pass gives about 30 passes a second.
        now += 33;
        window.timerCallback();
    }
};

void BM_RefreshIdleEditor(benchmark::State& state)
{
    OpenEditor open;
    // Twenty untimed passes run first, and before is read only after them, so the counter covers
    // just the timed passes.
    for (int i = 0; i < 20; ++i)
        open.pass();
    const auto before = open.window.readout();
    for (auto _ : state)
        open.pass();
    const auto after = open.window.readout();
    state.counters["repaints"] =
        after.meterRepaints + after.pageRepaints - before.meterRepaints - before.pageRepaints;
}

void BM_RefreshMetersMoving(benchmark::State& state)
{
    OpenEditor open;
    open.processor.hostBpm = 120.0;
    open.processor.tempoFallback = false;
    const std::array<juce::Component*, 2> meters{findById(*open.editor, "meter.input"),
                                                 findById(*open.editor, "meter.output")};
    // A meter at scale 1 is 35 x 483 pixels of the window.
    juce::Image image(juce::Image::ARGB, 40, 552, true, juce::SoftwareImageType());
    float level = 0.1f;
    for (auto _ : state)
    {
        // Level grows by a tenth each pass, from 0.1 through 0.11 and 0.121, passing 0.9 after 24
        // steps and then restarting at 0.1, so the meters never settle.
        level = level > 0.9f ? 0.1f : level * 1.1f;
        open.processor.engineSamplesWritten += 1600;
        open.processor.inputPeakHold = level;
        open.processor.outputPeakHold = level * 0.5f;
        open.processor.engineInputRms = level * 0.3f;
        open.processor.engineOutputRms = level * 0.2f;
        open.processor.engineDelayMs = 375.0;
        open.pass();
        for (int m = 0; m < 2; ++m)
        {
            juce::Graphics g(image);
            // 1120 / 1280 is 0.875, which maps the 40 x 552 image onto the 35 x 483 meter area.
            g.addTransform(juce::AffineTransform::scale(1120.0f / 1280.0f));
            meters[static_cast<std::size_t>(m)]->paintEntireComponent(g, true);
        }
    }
}

} // namespace

BENCHMARK(BM_RefreshIdleEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshMetersMoving)->Unit(benchmark::kMicrosecond);
