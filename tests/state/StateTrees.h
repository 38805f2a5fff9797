/*
 * Builds ValueTree fixtures for the state tests: a tree with the plug-in's sound-state layout, a
 * round trip of any tree through JUCE's XML writer and reader, and text of deeply nested elements.
 * soundLikeTree mixes property kinds (strings with characters XML must escape, a value beyond
 * 32-bit range, base64 binary, a multi-line string, booleans), so readers and writers meet each of
 * them in one tree.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace morvik::testing
{

// A tree shaped like the plug-in's sound state, with texts that need escaping.
inline juce::ValueTree soundLikeTree()
{
    juce::ValueTree root("MORVIK");
    // Three PARAM children all at 0.25, which differs from the Baseline's 0.28 below, so a test
    // can see whether a baseline was rebuilt from these values.
    for (const char* id : {"evolve", "mix", "throw_trigger"})
    {
        juce::ValueTree param("PARAM");
        param.setProperty("id", id, nullptr);
        param.setProperty("value", 0.25, nullptr);
        root.appendChild(param, nullptr);
    }
    root.setProperty("state_version", 7, nullptr);
    root.setProperty("stage_state_version", 5, nullptr);
    root.setProperty("loadedFingerprint", "2f19e9a6eaeaaf3e", nullptr);
    root.setProperty("project_tail_audio_restored", false, nullptr);
    root.setProperty("presetName",
                     juce::String::fromUTF8("Caf\xc3\xa9 <\"&'> \xf0\x9f\x8e\xb8\ttab"), nullptr);
    root.setProperty("presetId", "USER:x", nullptr);

    juce::ValueTree plan("StagePlan");
    plan.setProperty("count", 3, nullptr);
    // The cast keeps the value a 64-bit property, because it does not fit in a signed 32-bit int.
    plan.setProperty("seed", static_cast<juce::int64>(4294967295LL), nullptr);
    // The explicit length 7 keeps the bytes after the embedded zero byte, which a plain C string
    // would drop.
    juce::MemoryBlock impulse("RIFF\0\x01\xff", 7);
    plan.setProperty("impulse", impulse.toBase64Encoding(), nullptr);
    plan.setProperty("impulseName", "line1\nline2", nullptr);
    // Eight stages: action 0 to 7, levelDb from 0 down to -24.5 in steps of -3.5, and mute true on
    // even stages (0, 2, 4, 6).
    for (int i = 0; i < 8; ++i)
    {
        juce::ValueTree stage("Stage");
        stage.setProperty("action", i, nullptr);
        stage.setProperty("levelDb", -3.5 * i, nullptr);
        stage.setProperty("mute", i % 2 == 0, nullptr);
        plan.appendChild(stage, nullptr);
    }
    root.appendChild(plan, nullptr);
    juce::ValueTree baseline("Baseline");
    baseline.setProperty("evolve", 0.28, nullptr);
    root.appendChild(baseline, nullptr);
    return root;
}

// What the tree turns into through XML: JUCE's own reader applied to JUCE's own writing.
inline juce::ValueTree throughJuceXml(const juce::ValueTree& tree)
{
    // Gives the same tree after one pass through JUCE's XML text, so a test can compare it with
    // its own reading of the same text.
    return juce::ValueTree::fromXml(*tree.createXml());
}

// A count of zero or less gives an empty string.
inline std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `depth` nested elements, closed again when `closed`.
inline juce::String nested(int depth, bool closed = true)
{
    // For example, depth 3 gives three opening tags and then three closing tags; when not closed,
    // the three tags stay open.
    return repeated("<a>", depth) + (closed ? repeated("</a>", depth) : std::string());
}

} // namespace morvik::testing
