#pragma once

// A browser on a processor of its own, with a private home folder: HOME and the outside
// seam's user database both point into a temporary folder for the fixture's life, so the
// user preset folders lie there and the real home is never read or written.

#include "MorVikAudioProcessor.h"
#include "Outside.h"

#include "editor/browser/Browser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The user database's answer for the private home, for the outside seam.
inline std::string& privateHomePath()
{
    static std::string path;
    return path;
}

inline int privateHomeLookup(uid_t, passwd* entry, char* buffer, size_t bytes, passwd** result)
{
    *result = nullptr;
    const auto& home = privateHomePath();
    if (home.empty() || home.size() >= bytes)
        return ERANGE;
    std::memcpy(buffer, home.c_str(), home.size() + 1);
    *entry = {};
    entry->pw_dir = buffer;
    *result = entry;
    return 0;
}

inline novarilumex::release::Outside privateOutside(const juce::File& home)
{
    privateHomePath() = home.getFullPathName().toStdString();
    novarilumex::release::Outside outside;
    outside.userDatabase = privateHomeLookup;
    outside.openLink = [](const juce::String&) { return false; };
    outside.copyText = [](const juce::String&) {};
    return outside;
}

class PrivateHome
{
public:
    PrivateHome()
    {
        if (const char* home = std::getenv("HOME"))
            previousHome = home;
        root.createDirectory();
        ::setenv("HOME", root.getFullPathName().toRawUTF8(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        presets.createDirectory();
    }

    ~PrivateHome()
    {
        if (previousHome)
            ::setenv("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv("HOME");
        root.deleteRecursively(false);
    }

    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("morvik-home", "", false);
    juce::File presets = root.getChildFile(".config")
                             .getChildFile("NOVARILUMEX")
                             .getChildFile("Morvik")
                             .getChildFile("User Presets");
    // Where presets go when that folder does not exist: the product's per-user folder.
    juce::File fallbackPresets = root.getChildFile(".config")
                                     .getChildFile("NOVARILUMEX")
                                     .getChildFile("Morvik")
                                     .getChildFile("Presets");
    novarilumex::release::ScopedOutside seam{privateOutside(root)};

    juce::StringArray presetNames() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator(presets, false, "*",
                                                               juce::File::findFilesAndDirectories))
            names.add(entry.getFile().getFileName());
        names.sort(false);
        return names;
    }

private:
    std::optional<std::string> previousHome;
};

class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor->setRateAndBufferSizeDetails(48000.0, 512);
        processor->prepareToPlay(48000.0, 512);
        ASSERT_EQ(processor->userPresetDirectory(), home.presets)
            << "tests must never reach the real home";
        browser = std::make_unique<Browser>(*processor);
        browser->setBounds(0, 0, 1280, 720);
    }

    void TearDown() override { browser.reset(); }

    // The identifiers of the listed factory presets, in list order.
    juce::StringArray listedIds() const
    {
        juce::StringArray ids;
        for (const int entry : browser->rows)
            ids.add(browse::textOf(morvik::factoryPresets[static_cast<std::size_t>(entry)].id));
        return ids;
    }

    juce::StringArray listedUserNames() const
    {
        juce::StringArray names;
        for (const int entry : browser->rows)
            names.add(browser->userFiles[entry].getFileNameWithoutExtension());
        return names;
    }

    juce::String details() const { return browser->details.getText(); }

    std::size_t undoSteps() const
    {
        const std::lock_guard<std::mutex> lock(processor->historyLock);
        return processor->undoStack.size();
    }

    // The whole sound with its name, identity and baseline, as a snapshot holds it.
    juce::MemoryBlock sound() const { return processor->captureSound(); }

    std::uint64_t fingerprint() const
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        return processor->soundFingerprintUnlocked();
    }

    template <typename Read> auto underSoundLock(Read read) const
    {
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        return read(*processor);
    }

    void chooseBank(int id) { browser->bank.setSelectedId(id, juce::sendNotificationSync); }

    // The text-change message of a TextEditor arrives asynchronously; it is delivered here.
    void typeSearch(const juce::String& text)
    {
        browser->search.setText(text, false);
        browser->search.onTextChange();
    }

    void selectRow(int row) { browser->list.selectRow(row, false, true); }

    // Selects the listed user file of that name; false when it is not listed.
    bool selectUserFile(const juce::String& name)
    {
        chooseBank(2);
        browser->filter();
        const int index = listedUserNames().indexOf(name);
        if (index < 0)
            return false;
        selectRow(index);
        return true;
    }

    void setPlain(const char* id, float value)
    {
        auto* parameter = processor->valueTreeState.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    PrivateHome home;
    std::unique_ptr<MorVikAudioProcessor> processor = std::make_unique<MorVikAudioProcessor>();
    std::unique_ptr<Browser> browser;
};
