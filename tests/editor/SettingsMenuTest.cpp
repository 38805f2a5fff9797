/*
 * Checks the editor's settings popup: its layout and texts, its tick and enabled states, and what
 * each item ID does to the processor, the window size, the undo history and the outside seams for
 * links and copied text. Items are read back by ID with a recursive iterator. Choices go through
 * the static settingsChosen callback with a window pointer, the same path a menu answer takes,
 * including after the window has gone.
 */
#include "OutsideRecorder.h"
#include "PageTestSupport.h"

#include "Addresses.h"

#include <map>

namespace
{

// One entry as read from the menu, used for comparing texts, enabled state and ticks by ID.
struct MenuItem
{
    juce::String text;
    bool enabled = false;
    bool ticked = false;
};

// Every item of the settings menu by its identifier, sub-menus included.
std::map<int, MenuItem> itemsOf(const juce::PopupMenu& menu)
{
    std::map<int, MenuItem> items;
    // The true argument makes the iterator descend into sub-menus, so the metering and size item
    // IDs sit in the same map as the top-level ones.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // Separators carry ID 0 and are skipped; a repeated ID would keep the last entry seen.
        if (item.itemID != 0)
            items[item.itemID] = {item.text, item.isEnabled, item.isTicked};
    }
    return items;
}

struct MenuFixture
{
    OutsideRecorder outside;
    EditorFixture f;

    std::map<int, MenuItem> items() { return itemsOf(f.window().settingsMenu()); }
    void choose(int id) { MorVikAudioProcessorEditor::settingsChosen(&f.window(), id); }
};

} // namespace

TEST(SettingsMenu, HoldsItsItemsInOrderWithTheirTexts)
{
    MenuFixture m;
    const auto menu = m.f.window().settingsMenu();
    juce::StringArray top;
    // Without the recursion flag only the top level is walked: sub-menus appear under their own
    // text and separators as "-".
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        top.add(it.getItem().isSeparator ? "-" : it.getItem().text);
    EXPECT_EQ(top.joinIntoString("|"),
              "Help & Quick Start...|About & Legal...|-|Metering response|UI Size (fits display)|"
              "Reduced Motion|-|Undo|Redo|Reset sound to default|-|Visit novarilumex.example|"
              "Copy support info|-|Morvik 1.0.0 / Undefined");

    const auto items = m.items();
    // IDs 20 to 24 are the metering responses from fast to slow, and 30 to 34 are the UI sizes
    // from 75 % to 200 %; item 9, the version line, is disabled.
    EXPECT_EQ(items.at(20).text, "Fast  (250 ms)");
    EXPECT_EQ(items.at(24).text, "Slow  (1500 ms)");
    EXPECT_EQ(items.at(30).text, "75 %");
    EXPECT_EQ(items.at(34).text, "200 %");
    EXPECT_FALSE(items.at(9).enabled);
    EXPECT_TRUE(items.at(1).enabled);
    EXPECT_TRUE(items.at(6).enabled);
}

TEST(SettingsMenu, TicksFollowTheMeterResponseAndTheUiSize)
{
    MenuFixture m;
    m.f.processor.meterMs = 600.0f;
    m.f.processor.uiScale = 1.25f;
    auto items = m.items();
    // 600 ms matches none of the five responses, so none is ticked, while a scale of 1.25 ticks
    // item 32.
    for (int id = 20; id <= 24; ++id)
        EXPECT_FALSE(items.at(id).ticked) << id;
    EXPECT_TRUE(items.at(32).ticked);
    EXPECT_FALSE(items.at(31).ticked);

    m.choose(21);
    // Item 21 stores 450 ms, and the next menu built ticks it alone.
    EXPECT_EQ(m.f.processor.meterMs.load(), 450.0f);
    items = m.items();
    EXPECT_TRUE(items.at(21).ticked);
    EXPECT_FALSE(items.at(22).ticked);
}

TEST(SettingsMenu, AUiSizeStoresTheScaleAndResizesTheWindow)
{
    MenuFixture m;
    m.choose(32);
    EXPECT_EQ(m.f.processor.uiScale.load(), 1.25f);
    // 1400 and 840 are a single base width of 1120 scaled by 1.25 and by 0.75.
    EXPECT_EQ(m.f.editor->getWidth(), 1400);
    EXPECT_EQ(m.f.editor->getHeight(), 788);
    EXPECT_TRUE(m.items().at(32).ticked);
    m.choose(30);
    EXPECT_EQ(m.f.editor->getWidth(), 840);
    EXPECT_EQ(m.f.editor->getHeight(), 472);
}

TEST(SettingsMenu, ReducedMotionTogglesAndComesBackAfterTwoChoices)
{
    MenuFixture m;
    EXPECT_FALSE(m.items().at(3).ticked);
    m.choose(3);
    EXPECT_TRUE(m.f.processor.reducedMotion.load());
    EXPECT_TRUE(m.items().at(3).ticked);
    m.choose(3);
    EXPECT_FALSE(m.f.processor.reducedMotion.load());
}

TEST(SettingsMenu, UndoAndRedoFollowTheHistory)
{
    MenuFixture m;
    auto items = m.items();
    EXPECT_FALSE(items.at(4).enabled);
    EXPECT_FALSE(items.at(5).enabled);
    // The edit is wrapped in begin and end so that it forms one undo step, which enables Undo but
    // not Redo.
    m.f.processor.beginUserEdit();
    m.f.setParameter("feedback", 0.8f);
    m.f.processor.endUserEdit();
    items = m.items();
    EXPECT_TRUE(items.at(4).enabled);
    EXPECT_FALSE(items.at(5).enabled);

    m.choose(4);
    // Undo restores the feedback value from before the edit, 0.35.
    EXPECT_NEAR(m.f.processor.parameterValues[morvik::paramFeedback]->load(), 0.35f, 1.0e-6f);
    // The page's redo button becomes enabled, so choosing from the menu also refreshes the page.
    EXPECT_TRUE(m.f.find<juce::Button>("redo").isEnabled()); // the page refreshed
    m.choose(5);
    EXPECT_NEAR(m.f.processor.parameterValues[morvik::paramFeedback]->load(), 0.8f, 1.0e-6f);
    m.choose(5); // an empty redo history does nothing
    // After undo and redo, the history still holds the single edit.
    EXPECT_EQ(m.f.undoSteps(), 1u);
}

TEST(SettingsMenu, ResetSoundReturnsToTheDefaultSoundAsOneStep)
{
    MenuFixture m;
    m.f.setParameter("mix", 0.9f);
    m.choose(6);
    EXPECT_NEAR(m.f.processor.parameterValues[morvik::paramMix]->load(), 0.25f, 1.0e-6f);
    // Reset brings mix back to 0.25 and is recorded as one undo step.
    EXPECT_EQ(m.f.undoSteps(), 1u);
}

TEST(SettingsMenu, TheSiteAndTheSupportInfoGoThroughTheOutsideSeams)
{
    MenuFixture m;
    m.choose(7);
    // Item 7 hands the release site address to the recorder instead of a real browser.
    EXPECT_EQ(m.outside.openedLinks, juce::StringArray(novarilumex::release::siteAddress));
    m.choose(8);
    ASSERT_EQ(m.outside.copiedTexts.size(), 1);
    const auto lines = juce::StringArray::fromLines(m.outside.copiedTexts[0]);
    // The support text has four lines: name and version, operating system, framework version and a
    // final field, joined by "\n" with no trailing newline or carriage return.
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Morvik 1.0.0");
    EXPECT_EQ(lines[1], juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ(lines[2], juce::SystemStats::getJUCEVersion());
    EXPECT_EQ(lines[3], "Undefined");
    EXPECT_FALSE(m.outside.copiedTexts[0].endsWith("\n"));
    EXPECT_FALSE(m.outside.copiedTexts[0].containsChar('\r'));
}

TEST(SettingsMenu, DismissingOrAnUnknownItemChangesNothing)
{
    MenuFixture m;
    const auto before = m.f.processor.captureSound();
    // 0 is a dismissed menu and 9 is the disabled version line; the rest are IDs just outside the
    // item ranges, or negative.
    for (int id : {0, 9, 10, 19, 25, 29, 35, -1})
        m.choose(id);
    EXPECT_EQ(m.f.processor.captureSound(), before);
    // 700 ms and a scale of 1.0 are the processor's starting values.
    EXPECT_EQ(m.f.processor.meterMs.load(), 700.0f);
    EXPECT_EQ(m.f.processor.uiScale.load(), 1.0f);
    EXPECT_TRUE(m.outside.openedLinks.isEmpty());
}

TEST(SettingsMenu, AnAnswerAfterTheWindowClosedDoesNothing)
{
    OutsideRecorder outside;
    MorVikAudioProcessor processor;
    juce::Component::SafePointer<MorVikAudioProcessorEditor> window;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        // The editor's unique_ptr ends at the closing brace and destroys the editor, so the
        // SafePointer then reads null.
        window = dynamic_cast<MorVikAudioProcessorEditor*>(editor.get());
    }
    ASSERT_EQ(window.getComponent(), nullptr);
    for (int id : {3, 7, 8, 21, 34})
        MorVikAudioProcessorEditor::settingsChosen(window, id);
    EXPECT_FALSE(processor.reducedMotion.load());
    EXPECT_EQ(processor.meterMs.load(), 700.0f);
    EXPECT_EQ(processor.uiScale.load(), 1.0f);
    EXPECT_TRUE(outside.openedLinks.isEmpty());
    EXPECT_TRUE(outside.copiedTexts.isEmpty());
}
