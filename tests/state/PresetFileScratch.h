#pragma once

// A private scratch folder under the system's temporary folder, removed after the test.

#include <juce_core/juce_core.h>

namespace morvik::testing
{

struct ScratchFolder
{
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("morvik-presets-test", "", false);

    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(false); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = folder.getChildFile(name);
        // JUCE deletes the file when asked to write no bytes.
        if (bytes.isEmpty())
            file.create();
        else
            file.replaceWithData(bytes.getData(), bytes.getSize());
        return file;
    }

    juce::StringArray names() const
    {
        juce::StringArray out;
        // Hidden files count too: a temporary file left behind would be one.
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
            out.add(entry.getFile().getFileName());
        out.sort(false);
        return out;
    }
};

} // namespace morvik::testing
