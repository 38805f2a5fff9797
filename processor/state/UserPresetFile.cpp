/*
 * Reads and prepares user preset files. Bytes are size-checked and read as a binary tree inside an
 * allocation guard, and they are accepted only with a known sound type and known versions. A tree
 * being saved is given its name, id, fingerprint and a baseline copied from its parameter values.
 * The folder functions build the file name and list the regular preset files in a stable order.
 */
#include "UserPresetFile.h"

#include "BinaryXml.h"
#include "SoundFingerprint.h"
#include "SoundTreeReader.h"

#include <algorithm>
#include <new>
#include <sys/stat.h>

namespace morvik
{

namespace
{

// The exact spelling of a sound tree type written in any letter case; empty otherwise.
juce::String soundTypeSpelling(const juce::String& type)
{
    // Returns the listed spelling, not the input, so "morvik" becomes "MORVIK".
    for (const char* known : {"MORVIK", "NVX_morvik"})
        if (type.equalsIgnoreCase(known))
            return known;
    return {};
}

bool versionsAccepted(const juce::ValueTree& tree)
{
    // The fallback is 0, unlike readSoundTree's 1, so a file must state both versions.
    const int sv = static_cast<int>(tree.getProperty("state_version", 0));
    const int ssv = static_cast<int>(tree.getProperty("stage_state_version", 0));
    return sv >= 1 && sv <= stateVersion && ssv >= 1 && ssv <= stageStateVersion;
}

bool isRegularFile(const juce::File& file)
{
    struct stat info
    {
    };
    // stat follows links, so a link to a regular file counts, while a link to a folder and a
    // broken link do not.
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

juce::ValueTree withType(const juce::ValueTree& tree, const juce::String& type)
{
    if (tree.getType().toString() == type)
        return tree;
    // A new tree of the exact type receives copies of the properties and children, without an undo
    // manager.
    juce::ValueTree renamed{juce::Identifier(type)};
    renamed.copyPropertiesAndChildrenFrom(tree, nullptr);
    return renamed;
}

} // namespace

juce::ValueTree userPresetTreeFromBytes(const void* data, std::size_t size)
{
    if (size > maxUserPresetBytes)
        return {};
    try
    {
        const auto tree = treeFromBinary(data, size);
        if (!tree.isValid())
            return {};
        const auto type = soundTypeSpelling(tree.getType().toString());
        if (type.isEmpty() || !versionsAccepted(tree))
            return {};
        return withType(tree, type);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

juce::ValueTree userPresetTree(juce::ValueTree soundTree, const juce::String& name,
                               std::uint64_t fingerprint)
{
    soundTree.setProperty("loadedFingerprint", juce::String(fingerprintText(fingerprint)), nullptr);
    soundTree.setProperty("presetName", name, nullptr);
    soundTree.setProperty("presetId", "USER:" + name, nullptr);
    // Every root child with an id writes its value into Baseline. An existing Baseline child is
    // reused, and its other properties stay.
    auto baseline = soundTree.getOrCreateChildWithName("Baseline", nullptr);
    for (const auto& child : soundTree)
        if (child.hasProperty("id"))
            baseline.setProperty(juce::Identifier(child.getProperty("id").toString()),
                                 child.getProperty("value"), nullptr);
    return soundTree;
}

juce::File userPresetFile(const juce::File& folder, const juce::String& name)
{
    if (folder.getFullPathName().isEmpty())
        return {};
    return folder.getChildFile(name + userPresetExtension);
}

juce::Array<juce::File> listUserPresetFiles(const juce::File& folder)
{
    juce::Array<juce::File> files;
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory())
        return files;
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (file.getFileExtension().equalsIgnoreCase(userPresetExtension) && isRegularFile(file))
            files.add(file);
    }
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  const int order = a.getFileName().compareIgnoreCase(b.getFileName());
                  // Names equal when case is ignored fall back to a case-sensitive compare, so the
                  // order never depends on directory order.
                  return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
              });
    return files;
}

} // namespace morvik
