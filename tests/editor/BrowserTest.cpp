/*
 * Exercises the preset browser against a live processor. It checks the controls it builds and
 * their exact bounds, and how the factory table is filtered by menus, search words and favourites.
 * It also checks the details text for a selection, loading a factory or user preset as one undo
 * step, and saving user presets while refusing bad names and bad files. Menu changes use
 * sendNotificationSync, so the list is filtered again before the next check. Many expectations
 * rely on the factory table holding 112 presets with MVK-001 at index 0.
 */
#include "BrowserTestSupport.h"
#include "EditorTestSupport.h"

#include "BinaryXml.h"
#include "Plan.h"
#include "SoundFingerprint.h"
#include "SoundParameters.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace
{

// Linear search of the factory table by ID text. An unknown ID throws std::out_of_range carrying
// the ID, so the test fails with a readable message.
const morvik::FactoryPreset& presetById(const juce::String& id)
{
    for (const auto& preset : morvik::factoryPresets)
        if (browse::textOf(preset.id) == id)
            return preset;
    throw std::out_of_range(id.toStdString());
}

// row is a parameter index into the preset's value array.
float presetValue(const morvik::FactoryPreset& preset, int row)
{
    return preset.values[static_cast<std::size_t>(row)];
}

// The factory presets that pass `test`, in table order.
juce::StringArray idsWhere(const std::function<bool(const morvik::FactoryPreset&)>& test)
{
    juce::StringArray ids;
    for (const auto& preset : morvik::factoryPresets)
        if (test(preset))
            ids.add(browse::textOf(preset.id));
    return ids;
}

} // namespace

// Every control must carry its component ID, be visible and be a direct child of the browser. Each
// menu's item 1 is the "all" or "any" choice and is selected at start. The full list of 112 starts
// with row 0 selected and its details shown.
TEST_F(BrowserTest, BuildsItsControlsAndListsEveryFactoryPreset)
{
    auto& b = *browser;
    EXPECT_EQ(b.getComponentID(), "browser");
    const struct
    {
        juce::Component& component;
        const char* id;
    } ids[] = {{b.list, "browser.list"},         {b.bank, "browser.bank"},
               {b.category, "browser.category"}, {b.source, "browser.source"},
               {b.usage, "browser.usage"},       {b.ducking, "browser.ducking"},
               {b.clear, "browser.clear"},       {b.resetFilters, "browser.resetFilters"},
               {b.search, "browser.search"},     {b.favorites, "browser.favorites"},
               {b.details, "browser.details"},   {b.load, "browser.load"},
               {b.favorite, "browser.favorite"}, {b.save, "browser.save"},
               {b.saveName, "browser.saveName"}};
    for (const auto& c : ids)
    {
        EXPECT_EQ(c.component.getComponentID(), c.id);
        EXPECT_TRUE(c.component.isVisible()) << c.id;
        EXPECT_EQ(c.component.getParentComponent(), &b) << c.id;
    }
    EXPECT_EQ(b.clear.getButtonText(), "CLEAR");
    EXPECT_EQ(b.resetFilters.getButtonText(), "RESET FILTERS");
    EXPECT_EQ(b.favorites.getButtonText(), "FAVORITES");
    EXPECT_EQ(b.load.getButtonText(), "LOAD");
    EXPECT_EQ(b.favorite.getButtonText(), "FAVORITE");
    EXPECT_EQ(b.save.getButtonText(), "SAVE CURRENT");
    EXPECT_EQ(b.search.getTextToShowWhenEmpty(), "Search name, source or purpose");
    EXPECT_EQ(b.saveName.getTextToShowWhenEmpty(), "Name for your user preset");
    EXPECT_EQ(b.list.getRowHeight(), 50);
    EXPECT_TRUE(b.details.isReadOnly());
    EXPECT_TRUE(b.details.isMultiLine());
    EXPECT_FALSE(b.details.isCaretVisible());

    // Renders a combo box as "id=text" pairs joined by "|", so both IDs and labels are compared in
    // one string.
    const auto items = [](juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add(juce::String(box.getItemId(i)) + "=" + box.getItemText(i));
        return texts.joinIntoString("|");
    };
    EXPECT_EQ(items(b.bank), "1=Factory candidates|2=User presets");
    EXPECT_EQ(items(b.category), "1=All families|2=Start Here|3=Echo & Dub|4=Groove|5=Duck|"
                                 "6=Drift|7=Evolve|8=Fracture|9=Throws & Holds");
    EXPECT_EQ(items(b.source), "1=All sources|2=Lead|3=Vocal|4=Chord|5=Pad|6=Arp|7=Pluck|8=Perc|"
                               "9=Bass|10=Synth|11=Texture|12=FX");
    EXPECT_EQ(items(b.usage), "1=Insert + Send|2=Insert|3=Send");
    EXPECT_EQ(items(b.ducking), "1=Any ducking|2=No duck|3=Input duck|4=Sidechain");
    for (auto* box : {&b.bank, &b.category, &b.source, &b.usage, &b.ducking})
        EXPECT_EQ(box->getSelectedId(), 1) << box->getComponentID();

    EXPECT_EQ(b.getNumRows(), 112);
    EXPECT_EQ(b.list.getSelectedRow(), 0);
    EXPECT_EQ(details(), browse::factoryDetailsText(morvik::factoryPresets[0]));
    EXPECT_TRUE(b.load.isEnabled());
    EXPECT_TRUE(b.favorite.isEnabled());

    const struct
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } layout[] = {{b.closeButton, {1024, 622, 92, 30}}, {b.search, {164, 104, 460, 34}},
                  {b.clear, {634, 104, 100, 34}},       {b.bank, {164, 150, 176, 30}},
                  {b.category, {348, 150, 222, 30}},    {b.favorites, {578, 150, 156, 30}},
                  {b.source, {164, 190, 180, 28}},      {b.usage, {354, 190, 180, 28}},
                  {b.ducking, {544, 190, 190, 28}},     {b.resetFilters, {579, 222, 155, 26}},
                  {b.list, {164, 254, 570, 276}},       {b.details, {754, 104, 360, 462}},
                  {b.load, {164, 544, 110, 32}},        {b.favorite, {288, 544, 136, 32}},
                  {b.saveName, {164, 622, 420, 30}},    {b.save, {596, 622, 150, 30}}};
    for (const auto& c : layout)
        EXPECT_EQ(c.component.getBounds(), c.bounds) << c.component.getComponentID();

    const auto image = snapshot(b, "browser");
    // The pixel at (20, 20) is compared with colourNear, so a small rendering difference still
    // passes.
    EXPECT_TRUE(colourNear(image.getPixelAt(20, 20), juce::Colour(0xd108090a)));
}

// For each case the menu item is chosen, the expected IDs come from the same rule applied to the
// table, and the menu is reset to item 1. A send needs a mix of at least 0.999. Input duck takes a
// source at most 0.5 and sidechain takes at least 0.5, so a source of exactly 0.5 falls into both.
TEST_F(BrowserTest, FiltersTheFactoryTable)
{
    auto& b = *browser;
    const auto mix = [](const morvik::FactoryPreset& p)
    { return presetValue(p, morvik::paramMix); };
    const auto duck = [](const morvik::FactoryPreset& p)
    { return presetValue(p, morvik::paramDuckAmount); };
    const auto duckSource = [](const morvik::FactoryPreset& p)
    { return presetValue(p, morvik::paramDuckSource); };

    const struct
    {
        const char* what;
        juce::ComboBox& box;
        int id;
        std::function<bool(const morvik::FactoryPreset&)> keeps;
    } cases[] = {
        {"Insert", b.usage, 2, [&](auto& p) { return mix(p) < 0.999f; }},
        {"Send", b.usage, 3, [&](auto& p) { return mix(p) >= 0.999f; }},
        {"No duck", b.ducking, 2, [&](auto& p) { return duck(p) <= 0.0f; }},
        {"Input duck", b.ducking, 3,
         [&](auto& p) { return duck(p) > 0.0f && duckSource(p) <= 0.5f; }},
        {"Sidechain", b.ducking, 4,
         [&](auto& p) { return duck(p) > 0.0f && duckSource(p) >= 0.5f; }},
        {"Echo & Dub", b.category, 3,
         [](auto& p) { return browse::textOf(p.category) == "Echo & Dub"; }},
        {"Throws & Holds", b.category, 9,
         [](auto& p) { return browse::textOf(p.category) == "Throws & Holds"; }},
        {"Vocal", b.source, 3, [](auto& p) { return browse::textOf(p.source) == "Vocal"; }},
        {"FX", b.source, 12, [](auto& p) { return browse::textOf(p.source) == "FX"; }},
    };
    for (const auto& c : cases)
    {
        c.box.setSelectedId(c.id, juce::sendNotificationSync);
        const auto expected = idsWhere(c.keeps);
        // An empty expectation would let a broken filter pass unnoticed.
        EXPECT_FALSE(expected.isEmpty()) << c.what;
        EXPECT_EQ(listedIds(), expected) << c.what;
        EXPECT_EQ(b.list.getSelectedRow(), 0) << c.what;
        c.box.setSelectedId(1, juce::sendNotificationSync);
        EXPECT_EQ(b.getNumRows(), 112) << c.what;
    }

    // The eight families cover the table; the source items cover all but "Acid".
    std::set<juce::String> seen;
    for (int id = 2; id <= 9; ++id)
    {
        b.category.setSelectedId(id, juce::sendNotificationSync);
        for (const auto& preset : listedIds())
            EXPECT_TRUE(seen.insert(preset).second) << preset;
    }
    EXPECT_EQ(seen.size(), 112u);
    b.category.setSelectedId(1, juce::sendNotificationSync);
    // The source items add up to 111 of the 112 rows. The loop also checks that the first preset
    // whose source is "Acid" appears under none of them.
    int sourced = 0;
    for (int id = 2; id <= 12; ++id)
    {
        b.source.setSelectedId(id, juce::sendNotificationSync);
        sourced += b.getNumRows();
        EXPECT_FALSE(listedIds().contains(
            idsWhere([](auto& p) { return browse::textOf(p.source) == "Acid"; })[0]));
    }
    EXPECT_EQ(sourced, 111);
}

// Calls the filter function directly on a copy of preset 0. The "never" callback makes no ID a
// favourite. Families must match case exactly, while sources ignore case.
TEST_F(BrowserTest, FilterRulesMatchCaseAndThresholdsAsWritten)
{
    auto preset = morvik::factoryPresets[0];
    const auto never = [](const juce::String&) { return false; };
    const auto passes = [&](const browse::FactoryFilter& f)
    { return browse::passesFactoryFilter(preset, f, never); };

    browse::FactoryFilter f;
    f.category = "start here";
    EXPECT_FALSE(passes(f)) << "families match case-sensitively";
    f.category = "Start Here";
    EXPECT_TRUE(passes(f));
    f = {};
    f.source = "LEAD";
    EXPECT_TRUE(passes(f)) << "sources match ignoring case";

    // 0.999 sits exactly at the send threshold, so it counts as a send and not as an insert.
    preset.values[morvik::paramMix] = 0.999f;
    f = {};
    f.usage = 3;
    EXPECT_TRUE(passes(f)) << "a mix of 0.999 counts as a send";
    f.usage = 2;
    EXPECT_FALSE(passes(f));

    preset.values[morvik::paramDuckAmount] = 0.5f;
    preset.values[morvik::paramDuckSource] = 0.5f;
    for (const int ducking : {3, 4})
    {
        f = {};
        f.ducking = ducking;
        EXPECT_TRUE(passes(f)) << "a source of exactly 0.5 passes " << ducking;
    }
}

// Search splits on whitespace and drops extra spaces. Every word must appear, ignoring case,
// somewhere in the name, ID, category, source, description or tags, the same union the haystack
// below rebuilds.
TEST_F(BrowserTest, SearchNeedsEveryWordSomewhereAndFavouritesNarrowTheList)
{
    auto& b = *browser;
    // Words from two different fields, in another letter case, with extra spaces.
    typeSearch("   psy    start ");
    const auto listed = listedIds();
    EXPECT_TRUE(listed.contains("MVK-001"));
    for (const auto& id : listed)
    {
        const auto& p = presetById(id);
        const auto haystack = browse::textOf(p.name) + " " + browse::textOf(p.id) + " " +
                              browse::textOf(p.category) + " " + browse::textOf(p.source) + " " +
                              browse::textOf(p.description) + " " + browse::textOf(p.tags);
        EXPECT_TRUE(haystack.containsIgnoreCase("psy") && haystack.containsIgnoreCase("start"))
            << id;
    }
    EXPECT_LT(listed.size(), 112);
    // IDs match ignoring case, and "mvk-112" is specific enough to leave a single row.
    typeSearch("mvk-112");
    EXPECT_EQ(listedIds(), juce::StringArray("MVK-112"));
    // With no match there are zero rows, a fixed message replaces the details, and LOAD and
    // FAVORITE are disabled.
    typeSearch("no such preset anywhere");
    EXPECT_EQ(b.getNumRows(), 0);
    EXPECT_EQ(details(), "No matching presets. Clear a filter or search term.");
    EXPECT_FALSE(b.load.isEnabled());
    EXPECT_FALSE(b.favorite.isEnabled());
    EXPECT_EQ(browse::resultCountText(0), "0 results  /  selection: LOAD to apply");

    typeSearch({});
    {
        // favorites is a "|"-separated string on the processor, written under soundLock like the
        // other accesses through underSoundLock.
        const std::lock_guard<std::mutex> lock(processor->soundLock);
        processor->favorites = "MVK-040|MVK-003";
    }
    b.favorites.setToggleState(true, juce::sendNotificationSync);
    // The favourites list follows table order, not the stored order: MVK-003 comes before MVK-040.
    EXPECT_EQ(listedIds(), juce::StringArray("MVK-003", "MVK-040"));
}

TEST_F(BrowserTest, ResetFiltersAndClearRestoreTheFullList)
{
    auto& b = *browser;
    b.category.setSelectedId(4, juce::sendNotificationSync);
    b.source.setSelectedId(2, juce::sendNotificationSync);
    b.usage.setSelectedId(2, juce::sendNotificationSync);
    b.ducking.setSelectedId(2, juce::sendNotificationSync);
    b.favorites.setToggleState(true, juce::sendNotificationSync);
    typeSearch("zzz");
    // Switching to the user bank and back keeps every filter, so the list is still empty.
    chooseBank(2);
    chooseBank(1);
    EXPECT_EQ(b.getNumRows(), 0);

    // RESET FILTERS returns all four menus to item 1, turns favourites off, empties the search,
    // and lists all 112 rows again with row 0 selected.
    b.resetFilters.onClick();
    for (auto* box : {&b.category, &b.source, &b.usage, &b.ducking})
        EXPECT_EQ(box->getSelectedId(), 1) << box->getComponentID();
    EXPECT_FALSE(b.favorites.getToggleState());
    EXPECT_TRUE(b.search.isEmpty());
    EXPECT_EQ(b.getNumRows(), 112);
    EXPECT_EQ(b.list.getSelectedRow(), 0);

    typeSearch("psy");
    EXPECT_LT(b.getNumRows(), 112);
    b.clear.onClick();
    EXPECT_TRUE(b.search.isEmpty());
    EXPECT_EQ(b.getNumRows(), 112) << "CLEAR filters at once";

    // RESET FILTERS keeps the bank.
    chooseBank(2);
    b.resetFilters.onClick();
    EXPECT_EQ(b.bank.getSelectedId(), 2);
}

// The factory details layout is pinned word for word, and the algorithm name is computed so that
// this check does not depend on it. behaviorName rounds halves to even (0.5 gives ECHO, 1.5 and
// 2.5 give DRIFT, and 1.49 gives GROOVE) and clamps to the ends, with NaN giving ECHO. percentText
// drops trailing zeros and keeps one decimal for 0.333.
TEST_F(BrowserTest, DetailsDescribeTheSelectedPreset)
{
    const auto& p = morvik::factoryPresets[0];
    const auto expected =
        "Psy Lead Dotted Reply\nStart Here / Lead\n\nWORKS ON\nLead\n\nWHAT YOU'LL HEAR\n"
        "Dotted echo after pluck; leaves the motif intact\n\nTAGS\n"
        "Lead | GROOVE | INSERT | INPUT DUCK | CONTINUOUS\n\nMIX TIP\n"
        "Start at 24% MIX on the insert. Compare EVOLVE at 0 / 50 / 100; then rebalance MIX.\n\n"
        "Mode: GROOVE / " +
        browse::algorithmShortName(p.plan.algorithm) +
        "\nMIX 24% / FEEDBACK 32% / EVOLVE 28%\n\n"
        "Development candidate; human listening approval pending.\nSupport ID: MVK-001";
    EXPECT_EQ(browse::factoryDetailsText(p), expected);

    const struct
    {
        float value;
        const char* name;
    } behaviours[] = {{0.0f, "ECHO"},  {0.5f, "ECHO"},     {1.5f, "DRIFT"},
                      {2.5f, "DRIFT"}, {3.0f, "FRACTURE"}, {7.0f, "FRACTURE"},
                      {-2.0f, "ECHO"}, {NAN, "ECHO"},      {1.49f, "GROOVE"}};
    for (const auto& c : behaviours)
        EXPECT_EQ(browse::behaviorName(c.value), c.name) << c.value;
    EXPECT_EQ(browse::algorithmShortName(-1), "CLEAN");
    EXPECT_EQ(browse::algorithmShortName(1), "HI-FI");
    EXPECT_EQ(browse::algorithmShortName(2), "GLIDE");
    EXPECT_EQ(browse::algorithmShortName(9), "DIFFUSE");
    EXPECT_EQ(browse::percentText(0.24f), "24");
    EXPECT_EQ(browse::percentText(1.0f), "100");
    EXPECT_EQ(browse::percentText(0.333f), "33.3");
    EXPECT_EQ(browse::userDetailsText("Dub"),
              "USER PRESET\n\nDub\n\nLOAD recalls the complete sound and repeat plan.");

    // Rows outside the list leave the text alone.
    const auto before = details();
    // Rows -1 and 112 lie outside 0..111, so the details must stay as they were.
    browser->selectedRowsChanged(-1);
    browser->selectedRowsChanged(112);
    EXPECT_EQ(details(), before);
    browser->selectedRowsChanged(111);
    EXPECT_EQ(details(), browse::factoryDetailsText(morvik::factoryPresets[111]));
}

// Loading is exactly one undo step. Live parameters equal the preset values after clamping, while
// the baseline keeps the raw preset values. The plan equals the sanitised preset plan, and any
// impulse is cleared. The loaded fingerprint equals the processor's current one.
TEST_F(BrowserTest, LoadingAFactoryPresetIsOneUndoStepThatInstallsItExactly)
{
    auto& b = *browser;
    const auto before = sound();
    const auto steps = undoSteps();
    const int index = 65; // a plan with several stages
    const auto& preset = morvik::factoryPresets[index];
    selectRow(index);
    b.loadSelection();

    EXPECT_EQ(undoSteps(), steps + 1);
    const auto live = morvik::liveParameterValues(*processor);
    for (int row = 0; row < morvik::parameterCount; ++row)
        EXPECT_FLOAT_EQ(live[static_cast<std::size_t>(row)],
                        morvik::clampParameterValue(row, presetValue(preset, row)))
            << row;
    // Each lambda returns 0 only because underSoundLock passes back the lambda's result.
    underSoundLock(
        [&](MorVikAudioProcessor& p)
        {
            EXPECT_EQ(p.plan, morvik::sanitisePlan(preset.plan));
            EXPECT_TRUE(p.impulseData.isEmpty());
            EXPECT_EQ(p.impulseHash, 0u);
            EXPECT_TRUE(p.impulseName.isEmpty());
            EXPECT_EQ(p.baseline, preset.values);
            EXPECT_EQ(p.presetName, browse::textOf(preset.name));
            EXPECT_EQ(p.presetId, browse::textOf(preset.id));
            EXPECT_EQ(p.loadedFingerprint, p.soundFingerprintUnlocked());
            return 0;
        });
    EXPECT_EQ(details(), browse::factoryDetailsText(preset)) << "success writes no message";

    // navigateHistory(false) goes back one step, which must restore the whole sound from before
    // the load.
    processor->navigateHistory(false);
    EXPECT_EQ(sound(), before) << "undo brings back the sound from before";
}

// With zero rows, neither LOAD nor Return changes the sound, adds an undo step or replaces the
// no-match message.
TEST_F(BrowserTest, LoadWithoutASelectionDoesNothing)
{
    auto& b = *browser;
    typeSearch("no such preset anywhere");
    const auto before = sound();
    const auto steps = undoSteps();
    b.loadSelection();
    b.returnKeyPressed(0);
    EXPECT_EQ(sound(), before);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(details(), "No matching presets. Clear a filter or search term.");
}

// Saving trims the typed name ("  My Dub  " becomes "My Dub") but leaves the field's text as
// typed. It adds no undo step, switches to the user bank, puts the name in the search, and records
// the "USER:" ID and the current fingerprint on the processor.
TEST_F(BrowserTest, ASavedPresetListsAndLoadsBackToTheSameSound)
{
    auto& b = *browser;
    selectRow(12);
    b.loadSelection();
    setPlain("feedback", 0.61f);
    setPlain("mix", 0.47f);
    const auto savedFingerprint = fingerprint();
    const auto steps = undoSteps();

    b.saveName.setText("  My Dub  ", false);
    b.save.onClick();

    EXPECT_EQ(home.presetNames(), juce::StringArray("My Dub.morvikpreset"));
    EXPECT_EQ(undoSteps(), steps) << "saving is not a sound edit";
    EXPECT_EQ(b.bank.getSelectedId(), 2);
    EXPECT_EQ(b.search.getText(), "My Dub");
    EXPECT_EQ(listedUserNames(), juce::StringArray("My Dub"));
    EXPECT_EQ(details(), browse::userDetailsText("My Dub"));
    EXPECT_EQ(b.saveName.getText(), "  My Dub  ");
    underSoundLock(
        [&](MorVikAudioProcessor& p)
        {
            EXPECT_EQ(p.presetName, "My Dub");
            EXPECT_EQ(p.presetId, "USER:My Dub");
            EXPECT_EQ(p.loadedFingerprint, savedFingerprint);
            EXPECT_FLOAT_EQ(p.baseline[morvik::paramFeedback], 0.61f);
            return 0;
        });

    // The file: the block layout, named and marked as the sound it holds.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(home.presets.getChildFile("My Dub.morvikpreset").loadFileAsData(bytes));
    const auto* raw = static_cast<const char*>(bytes.getData());
    EXPECT_EQ(std::memcmp(raw, "VC2!", 4), 0);
    // The file is a 4-byte magic, a 4-byte little-endian text length, the text and one zero byte,
    // so the length is the file size minus 9.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(raw + 4), bytes.getSize() - 9);
    EXPECT_EQ(raw[bytes.getSize() - 1], 0);
    const auto tree = morvik::treeFromBinary(bytes.getData(), bytes.getSize());
    EXPECT_EQ(tree["presetName"].toString(), "My Dub");
    EXPECT_EQ(tree["presetId"].toString(), "USER:My Dub");
    EXPECT_EQ(tree["loadedFingerprint"].toString(),
              juce::String(morvik::fingerprintText(savedFingerprint)));
    // The stored state_version must be 7; the bad-file test below shows that 8 is refused.
    EXPECT_EQ(static_cast<int>(tree["state_version"]), 7);

    // Change the sound, then load the file back.
    chooseBank(1);
    typeSearch({});
    selectRow(3);
    b.loadSelection();
    ASSERT_NE(fingerprint(), savedFingerprint);
    // Only after another factory preset has changed the sound does loading the user file prove
    // that it restores the saved fingerprint in one undo step.
    ASSERT_TRUE(selectUserFile("My Dub"));
    const auto stepsBeforeLoad = undoSteps();
    b.loadSelection();
    EXPECT_EQ(fingerprint(), savedFingerprint);
    EXPECT_EQ(undoSteps(), stepsBeforeLoad + 1);
    underSoundLock(
        [&](MorVikAudioProcessor& p)
        {
            EXPECT_EQ(p.presetId, "USER:My Dub");
            EXPECT_EQ(p.loadedFingerprint, p.soundFingerprintUnlocked());
            return 0;
        });
}

// Every bad file must show loadFailedText, leave the sound unchanged and add no undo step. The
// watchdog ends the test after 60 seconds if something hangs.
TEST_F(BrowserTest, BadPresetFilesFailWithTheSoundUnchanged)
{
    const morviktest::Watchdog watchdog("loading bad preset files", std::chrono::seconds(60));
    auto& b = *browser;
    // A good file to take the bad ones from.
    b.saveName.setText("Good", false);
    b.save.onClick();
    juce::MemoryBlock good;
    ASSERT_TRUE(home.presets.getChildFile("Good.morvikpreset").loadFileAsData(good));
    // Skips the 8-byte header and the trailing zero byte to get the XML text of a valid file.
    const auto goodText = juce::String::fromUTF8(static_cast<const char*>(good.getData()) + 8,
                                                 static_cast<int>(good.getSize()) - 9);
    // Wraps XML text in the same layout as a saved file. JUCE's writeInt writes little-endian,
    // matching what the save test reads.
    const auto withText = [](const juce::String& xml)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out(block, false);
        out.writeInt(static_cast<int>(morvik::binaryXmlMagic));
        out.writeInt(static_cast<int>(xml.getNumBytesAsUTF8()));
        out.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte(0);
        out.flush();
        return block;
    };
    // The same text with the stage plan's room replaced.
    const auto withRoom = [](const juce::String& xml, int room)
    {
        // at + 7 is just past the 7 characters of ` room="`, so only the first room attribute's
        // value is replaced.
        const int at = xml.indexOf(" room=\"");
        const int end = xml.indexOf(at + 7, "\"");
        return xml.substring(0, at + 7) + juce::String(room) + xml.substring(end);
    };
    auto truncated = good;
    truncated.setSize(good.getSize() / 2);

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } files[] = {
        {"empty", {}},
        {"short", juce::MemoryBlock("VC2!\0\0\0\0", 8)},
        {"truncated", truncated},
        {"version 8", withText(goodText.replace("state_version=\"7\"", "state_version=\"8\""))},
        {"stage version 0",
         withText(goodText.replace("stage_state_version=\"5\"", "stage_state_version=\"0\""))},
        {"wrong root",
         withText(goodText.replace("<MORVIK ", "<OTHER ").replace("</MORVIK>", "</OTHER>"))},
        {"entity", withText("<!DOCTYPE MORVIK [<!ENTITY a \"a\">]>" + goodText)},
        // Passes the checks but restoreTree refuses it: the impulse room without an impulse.
        {"refused by restore", withText(withRoom(goodText, morvik::roomImpulse))},
    };
    for (const auto& f : files)
    {
        const auto file = home.presets.getChildFile(juce::String(f.name) + ".morvikpreset");
        if (f.bytes.isEmpty())
            ASSERT_TRUE(file.create());
        else
            ASSERT_TRUE(file.replaceWithData(f.bytes.getData(), f.bytes.getSize()));
    }
    // Special files in the folder: no listing, no loading, no hang.
    ASSERT_EQ(::mkfifo(home.presets.getChildFile("fifo.morvikpreset").getFullPathName().toRawUTF8(),
                       0600),
              0);
    ASSERT_EQ(
        ::symlink("/dev/zero",
                  home.presets.getChildFile("zero.morvikpreset").getFullPathName().toRawUTF8()),
        0);
    ASSERT_TRUE(home.presets.getChildFile("x.morvikpreset").createDirectory());

    chooseBank(2);
    typeSearch({});
    const auto listed = listedUserNames();
    EXPECT_FALSE(listed.contains("fifo"));
    EXPECT_FALSE(listed.contains("zero"));
    EXPECT_FALSE(listed.contains("x"));

    const auto before = sound();
    const auto steps = undoSteps();
    for (const auto& f : files)
    {
        ASSERT_TRUE(selectUserFile(f.name)) << f.name;
        b.loadSelection();
        EXPECT_EQ(details(), browse::loadFailedText) << f.name;
        EXPECT_EQ(sound(), before) << f.name;
        EXPECT_EQ(undoSteps(), steps) << f.name;
    }

    // A file removed after the list was built.
    ASSERT_TRUE(selectUserFile("Good"));
    ASSERT_TRUE(home.presets.getChildFile("Good.morvikpreset").deleteFile());
    b.loadSelection();
    EXPECT_EQ(details(), browse::loadFailedText);
    EXPECT_EQ(sound(), before);
}

// Names that clean down to nothing ("" and "::") ask for a name. "." and "..", device names such
// as CON and com1.txt, and an over-long name fail to save. In that case no file is added and the
// sound is unchanged.
TEST_F(BrowserTest, SaveNamesAreCleanedOrRefused)
{
    auto& b = *browser;
    juce::String hanzi;
    for (int i = 0; i < 100; ++i)
        hanzi += juce::String::fromUTF8("\xe6\xbc\xa2");

    const struct
    {
        juce::String typed;
        juce::String message; // empty: saved
        juce::String file;
    } cases[] = {
        {"", browse::enterPresetNameText, {}}, {"::", browse::enterPresetNameText, {}},
        {".", browse::saveFailedText, {}},     {"..", browse::saveFailedText, {}},
        {"CON", browse::saveFailedText, {}},   {"com1.txt", browse::saveFailedText, {}},
        {hanzi, browse::saveFailedText, {}}, // 313 bytes: longer than a file name may be
        {"../../x", {}, "x.morvikpreset"},     {" .Foo. ", {}, "Foo.morvikpreset"},
    };
    for (const auto& c : cases)
    {
        const auto before = sound();
        const auto existing = home.presetNames();
        b.saveName.setText(c.typed, false);
        b.save.onClick();
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ(details(), c.message) << c.typed;
            EXPECT_EQ(home.presetNames(), existing) << c.typed;
            EXPECT_EQ(sound(), before) << c.typed;
        }
        else
        {
            EXPECT_TRUE(home.presets.getChildFile(c.file).existsAsFile()) << c.typed;
            EXPECT_EQ(home.presetNames().size(), existing.size() + 1) << c.typed;
        }
    }
    EXPECT_FALSE(home.root.getChildFile("x.morvikpreset").exists());
    EXPECT_FALSE(home.presets.getParentDirectory().getChildFile("x.morvikpreset").exists());
}

// With the preset folder deleted, the processor falls back to the fallback folder. That folder
// does not exist yet, so the list is empty, and the first save creates it.
TEST_F(BrowserTest, SavingCreatesTheProductPresetFolderWhenThereIsNoOther)
{
    ASSERT_TRUE(home.presets.deleteRecursively());
    ASSERT_EQ(processor->userPresetDirectory(), home.fallbackPresets);
    ASSERT_FALSE(home.fallbackPresets.exists());
    chooseBank(2);
    EXPECT_EQ(browser->getNumRows(), 0) << "a missing folder lists nothing";
    browser->saveName.setText("Fresh", false);
    browser->save.onClick();
    EXPECT_TRUE(home.fallbackPresets.getChildFile("Fresh.morvikpreset").existsAsFile());
    EXPECT_EQ(listedUserNames(), juce::StringArray("Fresh"));
}

// Saving under an existing name without confirmation must fail and leave the file's content, the
// sound and the folder as they were.
TEST_F(BrowserTest, SavingNeverOverwritesUnasked)
{
    auto& b = *browser;
    b.saveName.setText("First", false);
    b.save.onClick();
    EXPECT_TRUE(home.presets.getChildFile("First.morvikpreset").existsAsFile());

    // Writing an existing name without the confirmation fails and keeps the file.
    const auto file = home.presets.getChildFile("First.morvikpreset");
    ASSERT_TRUE(file.replaceWithText("kept"));
    setPlain("mix", 0.9f);
    const auto before = sound();
    // The false argument leaves the overwrite unconfirmed.
    b.saveNamed("First", false);
    EXPECT_EQ(details(), browse::saveFailedText);
    EXPECT_EQ(file.loadFileAsString(), "kept");
    EXPECT_EQ(sound(), before);
    EXPECT_EQ(home.presetNames(), juce::StringArray("First.morvikpreset"));
}

TEST_F(BrowserTest, FavoriteTogglesTheSelectedFactoryPreset)
{
    auto& b = *browser;
    const auto favorites = [this]
    { return underSoundLock([](MorVikAudioProcessor& p) { return p.favorites; }); };
    // Stores a duplicate on purpose so the toggle can be seen removing every occurrence.
    underSoundLock([](MorVikAudioProcessor& p) { return p.favorites = "MVK-005|MVK-002|MVK-005"; });

    // Row 4 is MVK-005 because the table starts at MVK-001. Removing it filters the list again and
    // moves the selection back to row 0.
    selectRow(4);
    b.favorite.onClick();
    EXPECT_EQ(favorites(), "MVK-002") << "every occurrence goes at once";
    EXPECT_EQ(b.list.getSelectedRow(), 0) << "the list is filtered again";

    selectRow(4);
    b.favorite.onClick();
    // A favourite added again goes to the end of the stored list.
    EXPECT_EQ(favorites(), "MVK-002|MVK-005");
    EXPECT_TRUE(processor->isFavorite("MVK-005"));

    // In the user bank FAVORITE, the favourites toggle and the family menu are disabled, and
    // clicking FAVORITE changes nothing.
    chooseBank(2);
    EXPECT_FALSE(b.favorite.isEnabled());
    EXPECT_FALSE(b.favorites.isEnabled());
    EXPECT_FALSE(b.category.isEnabled());
    b.favorite.onClick();
    EXPECT_EQ(favorites(), "MVK-002|MVK-005");
}

// The user bank matches the whole trimmed query as one substring, ignoring case. So " DUB ECHO "
// finds "Dub Echo" and "dub echo long" but not "Dub  Echo" with two spaces, nor "Echo Dub".
TEST_F(BrowserTest, UserBankSearchIsOneNeedle)
{
    for (const char* name : {"Dub Echo", "dub echo long", "Dub  Echo", "Echo Dub", "Other"})
        ASSERT_TRUE(
            home.presets.getChildFile(juce::String(name) + ".morvikpreset").replaceWithText("x"));
    chooseBank(2);
    typeSearch(" DUB ECHO ");
    // Sorted by file name ignoring case, the extension included, as paths sort.
    EXPECT_EQ(listedUserNames().joinIntoString(","), "dub echo long,Dub Echo");
    typeSearch({});
    EXPECT_EQ(listedUserNames().joinIntoString(","),
              "Dub  Echo,dub echo long,Dub Echo,Echo Dub,Other");
}

// Escape in either text field is not consumed (keyPressed returns false), so it reaches the panel.
// The panel then hides itself and calls onClosed exactly once.
TEST_F(BrowserTest, EscapeInItsFieldsReachesThePanel)
{
    auto& b = *browser;
    int closed = 0;
    b.onClosed = [&closed] { ++closed; };
    b.setVisible(true);
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    EXPECT_FALSE(b.search.keyPressed(escape));
    EXPECT_FALSE(b.saveName.keyPressed(escape));
    EXPECT_TRUE(b.keyPressed(escape));
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(closed, 1);
}
