#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace novarilumex::release
{

// "VST3", "AUv2", or "Format unavailable" for every other wrapper.
juce::String formatName(juce::AudioProcessor::WrapperType wrapper);

// The About page's three lines: name, version, format and architecture; the tagline; the
// maker's motto. Lines are separated by line feeds, with none after the last.
juce::String productSummary(juce::AudioProcessor::WrapperType wrapper);

// The text a user pastes into a bug report: what the plug-in knows about itself, then a
// template to fill in. Every line, the last included, ends in CR LF as mail expects.
juce::String supportReport(juce::AudioProcessor::WrapperType wrapper);

// The text's UTF-8 bytes with everything but letters, digits and "-._~" written as "%XX"
// in upper-case hexadecimal, for a mail link.
juce::String percentEncode(const juce::String& text);

} // namespace novarilumex::release
