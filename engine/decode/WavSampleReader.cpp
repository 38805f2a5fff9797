/*
 * Reads the frames of a WAV file image into a float buffer with JUCE's reader. It first refuses a
 * reader whose channel count, rate or length falls outside the limits.
 */
#include "WavSampleReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace morvik
{
namespace
{

// Extra cleared frames kept after the read frames in the buffer.
constexpr int spareFrames = 64;

bool readerIsUsable(const juce::AudioFormatReader& reader)
{
    const auto length = reader.lengthInSamples;
    if (reader.numChannels < 1 || reader.numChannels > 2)
        return false;
    // Written in positive form, so a NaN rate is refused too.
    if (!(reader.sampleRate >= 8000.0 && reader.sampleRate <= 192000.0))
        return false;
    // A reader that found no frames, or a negative count, refuses the file.
    return length > 0 && static_cast<double>(length) <= 3.0 * reader.sampleRate;
}

} // namespace

std::optional<WavSamples> readWavSamples(const std::vector<uint8_t>& image)
{
    // The false flag makes the stream read the vector in place without copying it. The reader
    // takes the stream, and with true the stream is also deleted if opening fails.
    auto* stream = new juce::MemoryInputStream(image.data(), image.size(), false);
    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(stream, true));
    if (reader == nullptr || !readerIsUsable(*reader))
        return std::nullopt;

    WavSamples samples;
    samples.channels = static_cast<int>(reader->numChannels);
    samples.sampleRate = reader->sampleRate;
    samples.frames = reader->lengthInSamples;
    // Lengths are at most 3 seconds at 192 kHz, so frames stay at or below 576000 and the int cast
    // holds.
    const int frames = static_cast<int>(samples.frames);
    samples.buffer.setSize(samples.channels, frames + spareFrames);
    // Clearing leaves the spare frames at zero after the read.
    samples.buffer.clear();
    // A failed read discards the partly filled buffer.
    if (!reader->read(samples.buffer.getArrayOfWritePointers(), samples.channels, 0, frames))
        return std::nullopt;
    return samples;
}

} // namespace morvik
