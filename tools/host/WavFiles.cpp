/*
 * Writes float buffers to 24-bit WAV files and reads WAV files back as two-channel float buffers.
 */
#include "WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace morvik::host
{

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // FileOutputStream writes onto the end of an existing file, so the old file is removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned>(buffer.getNumChannels()), 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The release happens only after the writer exists; if creation fails, the unique_ptr still
    // deletes the stream.
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> readWav(const juce::File& file, double& sampleRate)
{
    // JUCE's WAV reader reads from the stream it is given without checking it.
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return {};
    juce::WavAudioFormat wav;
    // The reader takes the stream, and the true flag also deletes it when the file does not open
    // as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return {};
    sampleRate = reader->sampleRate;
    const int length = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> buffer(2, length);
    // With both flags true, a mono file's one channel fills both buffer channels.
    reader->read(&buffer, 0, length, 0, true, true);
    return buffer;
}

} // namespace morvik::host
