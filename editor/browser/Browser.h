/*
 * Lays out the preset browser panel and keeps its list in step with its controls. Every filter
 * change runs filter(), which rebuilds rows as indices into either the factory preset table or
 * userFiles, depending on the bank box, and then selects the first row. Loads wrap their processor
 * changes between beginUserEdit and endUserEdit. Processor fields shared with other threads are
 * read and written under soundLock. Saving runs through saveCurrent, which may first ask before
 * replacing a file, then saveNamed, markSavedAs and showSaved.
 */
#pragma once

#include "editor/browser/PresetFilter.h"
#include "editor/browser/PresetTexts.h"
#include "editor/canvas/Drawing.h"
#include "editor/panels/PanelBase.h"
#include "editor/skin/Fonts.h"

#include "BinaryXml.h"
#include "FactoryPresets.h"
#include "FavoriteTokens.h"
#include "MorVikAudioProcessor.h"
#include "PresetName.h"
#include "SafeFileWrite.h"
#include "SoundParameters.h"
#include "UserPresetFile.h"
#include "UserPresetRead.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace
{

// The preset browser: finds a factory preset through filters and a search, or one of the
// user's own files; loads it as one undoable edit, saves the current sound under a name
// and marks favourites.
class Browser : public PanelBase, public juce::ListBoxModel
{
public:
    explicit Browser(MorVikAudioProcessor& owner) : processor(owner)
    {
        setComponentID("browser");
        buildFilters();
        buildFields();
        buildListAndButtons();
        for (juce::Component* child : std::initializer_list<juce::Component*>{
                 &bank, &category, &source, &usage, &ducking, &search, &details, &saveName,
                 &favorites, &list, &load, &favorite, &save, &clear, &resetFilters})
            addAndMakeVisible(child);
        wireCallbacks();
        // Selecting each box's first item with async notification queues one later filter() per
        // box through onChange. The direct call below fills the list immediately.
        for (auto* box : {&bank, &category, &source, &usage, &ducking})
            box->setSelectedId(1, juce::sendNotificationAsync);
        filter();
    }

    ~Browser() override
    {
        // The list holds this browser as its model. Clearing the model first keeps the list from
        // calling back into a browser that is being destroyed.
        list.setModel(nullptr);
        // An unanswered replace question goes with the browser; its answer would do nothing.
        delete question.getComponent();
    }

    void paint(juce::Graphics& g) override
    {
        paintPanel(g);
        const auto x = panelArea.getX();
        const auto y = panelArea.getY();
        // The count reads rows, so it is only current once filter() has run and repainted.
        text(g, browse::resultCountText(rows.size()), {x + 24, y + 174, 405, 25}, 13.0f,
             juce::Colour(0xffa2a3a5), false, juce::Justification::centredLeft);
        text(g, "PRESETS", {x + 24, y + 14, 300, 28}, 17.0f, juce::Colour(0xfff1f2f3), true,
             juce::Justification::centredLeft);
    }

    void resized() override
    {
        placeCloseButton();
        const auto x = panelArea.getX();
        const auto y = panelArea.getY();
        const auto h = panelArea.getHeight();
        search.setBounds(x + 24, y + 54, 460, 34);
        clear.setBounds(x + 494, y + 54, 100, 34);
        bank.setBounds(x + 24, y + 100, 176, 30);
        category.setBounds(x + 208, y + 100, 222, 30);
        favorites.setBounds(x + 438, y + 100, 156, 30);
        source.setBounds(x + 24, y + 140, 180, 28);
        usage.setBounds(x + 214, y + 140, 180, 28);
        ducking.setBounds(x + 404, y + 140, 190, 28);
        resetFilters.setBounds(x + 439, y + 172, 155, 26);
        list.setBounds(x + 24, y + 204, 570, 276);
        details.setBounds(x + 614, y + 54, 360, 462);
        load.setBounds(x + 24, y + 494, 110, 32);
        favorite.setBounds(x + 148, y + 494, 136, 32);
        saveName.setBounds(x + 24, y + h - 48, 420, 30);
        save.setBounds(x + 456, y + h - 48, 150, 30);
    }

    int getNumRows() override { return rows.size(); }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height,
                          bool rowIsSelected) override
    {
        if (row < 0 || row >= rows.size())
            return;
        g.fillAll(juce::Colour(rowIsSelected ? 0x29ff7900 : 0xff0d0e0f));
        // The loaded preset id is copied under soundLock once for each painted row.
        const auto loadedId = currentPresetId();
        const int entry = rows[row];
        if (isUserBank())
        {
            const auto name = userFileName(entry);
            // A user preset is marked loaded when the id is "USER:" plus its file name, which is
            // the form markSavedAs writes.
            text(g, name + (loadedId == "USER:" + name ? "  [LOADED]" : ""),
                 {12, 4, width - 24, height - 8}, 15.0f, juce::Colour(0xfff1f2f3), true,
                 juce::Justification::centredLeft);
            return;
        }
        const auto& preset = morvik::factoryPresets[static_cast<std::size_t>(entry)];
        const auto id = browse::textOf(preset.id);
        // A favourite factory preset is drawn with "*" before its name.
        text(g,
             juce::String(processor.isFavorite(id) ? "*  " : "") + browse::textOf(preset.name) +
                 (loadedId == id ? "  [LOADED]" : ""),
             {12, 3, width - 24, 23}, 16.0f, juce::Colour(0xfff1f2f3), true,
             juce::Justification::centredLeft);
        text(g, browse::textOf(preset.category) + "  /  " + browse::textOf(preset.source),
             {12, 26, width - 24, 20}, 13.0f, juce::Colour(0xffa2a3a5), false,
             juce::Justification::centredLeft);
    }

    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override
    {
        // Selecting the clicked row first matters because loadSelection loads whatever row is
        // selected.
        list.selectRow(row, false, true);
        loadSelection();
    }

    void selectedRowsChanged(int row) override
    {
        if (row < 0 || row >= rows.size())
            return;
        const int entry = rows[row];
        details.setText(isUserBank() ? browse::userDetailsText(userFileName(entry))
                                     : browse::factoryDetailsText(
                                           morvik::factoryPresets[static_cast<std::size_t>(entry)]),
                        false);
    }

    void returnKeyPressed(int) override { loadSelection(); }

    // Rebuilds the list from the controls, selects its first row and shows its details.
    void filter()
    {
        const auto needle = search.getText().trim();
        const bool userBank = isUserBank();
        // Category, favourites, source, usage and ducking apply only to factory presets. They are
        // disabled in the user bank, but their selections are kept.
        for (juce::Component* factoryOnly : std::initializer_list<juce::Component*>{
                 &category, &favorites, &source, &usage, &ducking})
            factoryOnly->setEnabled(!userBank);

        // Each entry in rows is an index into factoryPresets or userFiles, not a list row.
        rows.clearQuick();
        if (userBank)
            listUserFiles(needle);
        else
            listFactoryPresets(needle);

        list.updateContent();
        list.repaint();
        load.setEnabled(!rows.isEmpty());
        // Favourites exist only for factory presets, so the button stays off in the user bank.
        favorite.setEnabled(!rows.isEmpty() && !userBank);
        if (rows.isEmpty())
        {
            details.setText(browse::noMatchingPresetsText, false);
        }
        else
        {
            list.selectRow(0, false, true);
            // The details are set directly, so they show the new first row even if the selection
            // was already on row 0.
            selectedRowsChanged(0);
        }
        repaint();
    }

    // Makes the selected row the current sound, as one undoable edit.
    void loadSelection()
    {
        const int row = list.getSelectedRow(0);
        if (row < 0 || row >= rows.size())
            return;
        const int entry = rows[row];
        const bool loaded = isUserBank() ? loadUserFile(entry) : loadFactoryPreset(entry);
        // A failed load changes only the details text; the current sound stays as it was.
        if (!loaded)
            details.setText(browse::loadFailedText, false);
    }

    // Writes the current sound as the user preset `typed` names (cleaned); `replace` allows
    // an existing file of that name to be overwritten.
    void saveNamed(const juce::String& typed, bool replace)
    {
        // The name is cleaned again here, so a caller may pass raw typed text.
        const auto name = morvik::cleanPresetName(typed);
        const auto folder = processor.userPresetDirectory();
        const auto target = morvik::userPresetFile(folder, name);
        // An empty name, no usable file or a folder that cannot be created all end in the same
        // failure text before the sound is read.
        if (name.isEmpty() || target == juce::File() || folder.createDirectory().failed())
        {
            details.setText(browse::saveFailedText, false);
            return;
        }

        juce::ValueTree tree;
        std::uint64_t fingerprint = 0;
        {
            // The tree and the fingerprint are taken under one lock so that the file and the
            // fingerprint describe the same sound.
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            tree = processor.soundTreeUnlocked();
            fingerprint = processor.soundFingerprintUnlocked();
        }
        const auto bytes = morvik::binaryFromTree(morvik::userPresetTree(tree, name, fingerprint));
        if (!morvik::writeFileThroughTemporary(target, bytes, replace))
        {
            details.setText(browse::saveFailedText, false);
            return;
        }
        // Only a successful write changes the processor's preset name, id and baseline.
        markSavedAs(name, fingerprint);
        showSaved();
    }

    MorVikAudioProcessor& processor;
    juce::ComboBox bank;
    juce::ComboBox category;
    juce::ComboBox source;
    juce::ComboBox usage;
    juce::ComboBox ducking;
    juce::TextEditor search;
    juce::TextEditor details;
    juce::TextEditor saveName;
    juce::ToggleButton favorites;
    juce::ListBox list;
    juce::TextButton load;
    juce::TextButton favorite;
    juce::TextButton save;
    juce::TextButton clear;
    juce::TextButton resetFilters;
    // Indices of the shown entries, in list order. What they index depends on the bank that was
    // selected when filter() last ran.
    juce::Array<int> rows;
    // Refilled from the user folder on each filter() run in the user bank.
    juce::Array<juce::File> userFiles;

private:
    // Points to the open replace question and becomes null once that window is gone.
    juce::Component::SafePointer<juce::Component> question;

    static void addItems(juce::ComboBox& box, const juce::StringArray& items)
    {
        // Item IDs start at 1 in list order, so ID 1 is each box's first entry. Other code tests
        // IDs against these positions.
        box.addItemList(items, 1);
    }

    void buildFilters()
    {
        bank.setComponentID("browser.bank");
        // Bank ID 1 is factory and ID 2 is user; isUserBank, toggleFavorite and showSaved test
        // these values.
        addItems(bank, {"Factory candidates", "User presets"});
        category.setComponentID("browser.category");
        addItems(category, {"All families", "Start Here", "Echo & Dub", "Groove", "Duck", "Drift",
                            "Evolve", "Fracture", "Throws & Holds"});
        source.setComponentID("browser.source");
        addItems(source, {"All sources", "Lead", "Vocal", "Chord", "Pad", "Arp", "Pluck", "Perc",
                          "Bass", "Synth", "Texture", "FX"});
        usage.setComponentID("browser.usage");
        // Usage and ducking reach the filter as raw IDs, so reordering these items changes what
        // each ID selects.
        addItems(usage, {"Insert + Send", "Insert", "Send"});
        ducking.setComponentID("browser.ducking");
        addItems(ducking, {"Any ducking", "No duck", "Input duck", "Sidechain"});
        favorites.setComponentID("browser.favorites");
        favorites.setButtonText("FAVORITES");
    }

    void buildFields()
    {
        search.setComponentID("browser.search");
        search.setTextToShowWhenEmpty("Search name, source or purpose", juce::Colour(0xffa2a3a5));
        details.setComponentID("browser.details");
        details.setMultiLine(true, true);
        details.setReadOnly(true);
        details.setCaretVisible(false);
        details.setFont(uiFont(15.0f, juce::Font::plain));
        saveName.setComponentID("browser.saveName");
        saveName.setTextToShowWhenEmpty("Name for your user preset", juce::Colour(0xffa2a3a5));
        // Escape typed in a field travels on to the panel and closes it, as it does elsewhere.
        search.setEscapeAndReturnKeysConsumed(false);
        saveName.setEscapeAndReturnKeysConsumed(false);
    }

    void buildListAndButtons()
    {
        list.setComponentID("browser.list");
        list.setModel(this);
        list.setRowHeight(50);
        const struct
        {
            juce::TextButton& button;
            const char* id;
            const char* label;
        } buttons[] = {
            {load, "browser.load", "LOAD"},
            {favorite, "browser.favorite", "FAVORITE"},
            {save, "browser.save", "SAVE CURRENT"},
            {clear, "browser.clear", "CLEAR"},
            {resetFilters, "browser.resetFilters", "RESET FILTERS"},
        };
        for (const auto& b : buttons)
        {
            b.button.setComponentID(b.id);
            b.button.setButtonText(b.label);
        }
    }

    void wireCallbacks()
    {
        // Every filter control refilters immediately, so the search narrows the list on each
        // keystroke.
        for (auto* box : {&bank, &category, &source, &usage, &ducking})
            box->onChange = [this] { filter(); };
        search.onTextChange = [this] { filter(); };
        favorites.onClick = [this] { filter(); };
        // TextEditor::clear sends no change message, so the list is filtered here.
        clear.onClick = [this]
        {
            search.clear();
            filter();
            search.grabKeyboardFocus();
        };
        resetFilters.onClick = [this] { resetAllFilters(); };
        load.onClick = [this] { loadSelection(); };
        favorite.onClick = [this] { toggleFavorite(); };
        save.onClick = [this] { saveCurrent(); };
    }

    bool isUserBank() const { return bank.getSelectedId() == 2; }

    juce::String currentPresetId() const
    {
        // presetId is shared with the processor, so it is copied out under soundLock.
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        return processor.presetId;
    }

    juce::String userFileName(int entry) const
    {
        // An out-of-range entry gives an empty name instead of failing.
        return entry >= 0 && entry < userFiles.size()
                   ? userFiles.getReference(entry).getFileNameWithoutExtension()
                   : juce::String();
    }

    browse::FactoryFilter factoryFilter(const juce::String& needle) const
    {
        browse::FactoryFilter f;
        // ID 1 means all, so only a narrower choice sets the field, and it is compared by its
        // label text.
        if (category.getSelectedId() > 1)
            f.category = category.getText();
        if (source.getSelectedId() > 1)
            f.source = source.getText();
        f.usage = usage.getSelectedId();
        f.ducking = ducking.getSelectedId();
        f.favoritesOnly = favorites.getToggleState();
        f.search = needle;
        return f;
    }

    void listUserFiles(const juce::String& needle)
    {
        // The folder is listed again on every filter, so files added elsewhere appear on the next
        // search or bank change.
        userFiles = morvik::listUserPresetFiles(processor.userPresetDirectory());
        for (int i = 0; i < userFiles.size(); ++i)
            if (browse::userNameMatches(userFiles.getReference(i).getFileNameWithoutExtension(),
                                        needle))
                rows.add(i);
    }

    void listFactoryPresets(const juce::String& needle)
    {
        const auto f = factoryFilter(needle);
        const auto isFavorite = [this](const juce::String& id) { return processor.isFavorite(id); };
        for (int i = 0; i < morvik::factoryPresetCount; ++i)
            if (browse::passesFactoryFilter(morvik::factoryPresets[static_cast<std::size_t>(i)], f,
                                            isFavorite))
                rows.add(i);
    }

    void resetAllFilters()
    {
        // Controls are set without notification so that filter() runs once at the end rather than
        // once per control. The bank is left as it was chosen.
        for (auto* box : {&category, &source, &usage, &ducking})
            box->setSelectedId(1, juce::dontSendNotification);
        favorites.setToggleState(false, juce::dontSendNotification);
        search.setText({}, false);
        filter();
    }

    bool loadFactoryPreset(int index)
    {
        if (index < 0 || index >= morvik::factoryPresetCount)
            return false;
        const auto& preset = morvik::factoryPresets[static_cast<std::size_t>(index)];
        // Every change between beginUserEdit and endUserEdit reaches the host as one undoable
        // edit.
        processor.beginUserEdit();
        morvik::setAllParameters(processor, preset.values);
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            processor.planRevision.fetch_add(1);
            // A factory preset carries no impulse, so any loaded impulse is dropped and published
            // as empty.
            processor.impulseData.reset();
            processor.impulseHash = 0;
            processor.impulseName.clear();
            processor.publishImpulseUnlocked(nullptr, 0.0);
            processor.publishPlanUnlocked(preset.plan);
            // The baseline becomes the preset's values, and the fingerprint is taken after every
            // other change, so the fresh load is what later edits are compared with.
            processor.baseline = preset.values;
            processor.presetName = browse::textOf(preset.name);
            processor.presetId = browse::textOf(preset.id);
            processor.loadedFingerprint = processor.soundFingerprintUnlocked();
            processor.planRevision.fetch_add(1);
            processor.updateTailEstimateUnlocked();
        }
        processor.endUserEdit();
        return true;
    }

    bool loadUserFile(int entry)
    {
        const auto file = entry >= 0 && entry < userFiles.size() ? userFiles[entry] : juce::File();
        const auto tree = morvik::readUserPresetFile(file);
        // An unreadable file returns before any edit begins, leaving the sound untouched.
        if (!tree.isValid())
            return false;
        processor.beginUserEdit();
        const bool restored = processor.restoreTree(tree, false);
        processor.endUserEdit();
        return restored;
    }

    void toggleFavorite()
    {
        const int row = list.getSelectedRow(0);
        // Favourites are toggled only in the factory bank.
        if (row < 0 || row >= rows.size() || bank.getSelectedId() != 1)
            return;
        const int entry = rows[row];
        if (entry < 0 || entry >= morvik::factoryPresetCount)
            return;
        const auto id = browse::textOf(morvik::factoryPresets[static_cast<std::size_t>(entry)].id);
        // An empty id leaves favourites unchanged, but the list is still refiltered.
        if (id.isNotEmpty())
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            processor.favorites = morvik::toggledFavorite(processor.favorites, id);
        }
        // Refiltering redraws the "*" marks, and it drops the row if FAVORITES is on and the row
        // was just unmarked.
        filter();
    }

    // SAVE CURRENT: the name is cleaned once, and the question, if one is needed, names
    // exactly the file that will be written.
    void saveCurrent()
    {
        const auto typed = saveName.getText().trim();
        // legalPresetName decides whether anything usable was typed. The cleaned name then picks
        // the file to check for.
        if (morvik::legalPresetName(typed).isEmpty())
        {
            details.setText(browse::enterPresetNameText, false);
            return;
        }
        const auto name = morvik::cleanPresetName(typed);
        const auto target = morvik::userPresetFile(processor.userPresetDirectory(), name);
        // An existing file of that name brings up the question; otherwise the save goes ahead
        // without replacing anything.
        if (name.isNotEmpty() && target.existsAsFile())
            askToReplace(name);
        else
            saveNamed(name, false);
    }

    // The question is built as AlertWindow::showAsync builds it, but the browser keeps hold
    // of it: the window lays itself out around the browser through a plain pointer, so it
    // must not outlive the browser. The answer callback checks the browser is still there.
    void askToReplace(const juce::String& name)
    {
        // The last arguments ask for two buttons and attach the window to this browser.
        auto* alert = getLookAndFeel().createAlertWindow(
            "Replace user preset?",
            "Replace the saved preset '" + name + "'? This cannot be undone.", "Replace", "Cancel",
            {}, juce::MessageBoxIconType::QuestionIcon, 2, this);
        // Holding the window here lets the destructor delete it if the browser goes first.
        question = alert;
        juce::Component::SafePointer<Browser> self(this);
        // The window takes keyboard focus and deletes itself once it is dismissed.
        alert->enterModalState(true,
                               juce::ModalCallbackFunction::create(
                                   [self, name](int result)
                                   {
                                       // Result 1 is the first button, Replace, and a destroyed
                                       // browser is skipped.
                                       if (result == 1 && self != nullptr)
                                           self->saveNamed(name, true);
                                   }),
                               true);
    }

    void markSavedAs(const juce::String& name, std::uint64_t fingerprint)
    {
        // Live values are read before taking the lock and stored clamped as the baseline, so the
        // saved sound becomes the state that later edits are compared with.
        const auto live = morvik::liveParameterValues(processor);
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            processor.presetName = name;
            processor.presetId = "USER:" + name;
            processor.loadedFingerprint = fingerprint;
            for (int row = 0; row < morvik::parameterCount; ++row)
                processor.baseline[static_cast<std::size_t>(row)] =
                    morvik::clampParameterValue(row, live[static_cast<std::size_t>(row)]);
        }
        // The host is told of a non-parameter state change only after the lock is released.
        processor.updateHostDisplay(
            juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
    }

    void showSaved()
    {
        // The bank switches to user presets without notification, so only the filter() call below
        // rebuilds the list.
        bank.setSelectedId(2, juce::dontSendNotification);
        juce::String name;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            name = processor.presetName;
        }
        // Searching for the saved name narrows the list to matching files; filter() then selects
        // the first one and shows its details.
        search.setText(name, false);
        filter();
    }
};

} // namespace
