/*
 * Tests step actions on the graph: the per-step popup menu, runAction with its numbered actions,
 * the copy, paste, mute and edit buttons, and the typed value entry opened by openValue and closed
 * by closeValue. Each action carries the plan revision seen when it began. It is refused if the
 * revision has since moved or if the step lies outside the plan's count. The menu ids used are 1
 * reset, 2 copy, 3 paste, 4 mute toggle, 5 edit and 6 clear legacy dip. Each committed change adds
 * one undo step, and refused ones add none.
 */
#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Step actions, the step menu and the typed value.
namespace
{

using GraphAction = GraphFixture;
using GraphValue = GraphFixture;

// Many fields are set away from a default Stage, so copies, resets and pastes show which fields
// they carried.
morvik::Stage busyStage()
{
    morvik::Stage s;
    s.action = morvik::actionReverse;
    s.levelDb = -7.0f;
    s.pan = 0.4f;
    s.offset = 0.6f;
    s.intensity = 0.9f;
    s.lengthMs = 120.0f;
    s.mute = true;
    s.toneOffset = -0.3f;
    s.actionBlend = 0.2f;
    s.duckSensitivity = 1.7f;
    s.legacyEchoStrength = true;
    return s;
}

struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
};

// The last section header seen is written to header. Separators are skipped, and all other items
// are returned in menu order.
std::vector<MenuItem> itemsOf(const juce::PopupMenu& menu, juce::String& header)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            header = item.text;
        else if (!item.isSeparator)
            items.push_back({item.itemID, item.text, item.isEnabled});
    }
    return items;
}

TEST_F(GraphAction, MenuItemsFollowTheStageAndTheClipboard)
{
    juce::String header;
    // The header numbers steps from one with two digits, so index 3 shows 04.
    auto items = itemsOf(graph->stepMenu(morvik::Stage{}, 3), header);
    EXPECT_EQ(header, "PATTERN STEP 04");
    const std::vector<std::pair<int, juce::String>> plain{{5, "Edit step"},
                                                          {4, "Mute output"},
                                                          {2, "Copy step settings"},
                                                          {3, "Paste step settings"},
                                                          {1, "Reset step settings to defaults"}};
    ASSERT_EQ(items.size(), plain.size());
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        EXPECT_EQ(items[k].id, plain[k].first);
        EXPECT_EQ(items[k].text, plain[k].second);
        // Only paste is disabled, because nothing has been copied yet.
        EXPECT_EQ(items[k].enabled, items[k].id != 3) << items[k].text;
    }
    // This copies the selected step, which enables paste.
    graph->copyButton.onClick();
    auto muted = busyStage();
    muted.outputMuted = true;
    // With a muted output and busyStage, the mute entry reads Unmute, and the menu grows to six
    // items with clear legacy dip fifth.
    items = itemsOf(graph->stepMenu(muted, 0), header);
    EXPECT_EQ(header, "PATTERN STEP 01");
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].text, "Unmute output");
    EXPECT_TRUE(items[3].enabled); // paste, now that something was copied
    EXPECT_EQ(items[4].id, 6);
    EXPECT_EQ(items[4].text, "Clear legacy dip");
}

TEST_F(GraphAction, ResetKeepsTheOutputMuteAndRestoresEverythingElse)
{
    auto stage = busyStage();
    stage.outputMuted = true;
    editStage(2, stage);
    // Action 1 (reset) on step 2, with the current revision.
    graph->runAction(1, 2, processor->planRevision.load());
    morvik::Stage expected;
    // Every field returns to its default except outputMuted, which survives the reset.
    expected.outputMuted = true;
    EXPECT_EQ(stageOf(*processor, 2), expected);
    EXPECT_EQ(undoSteps(*processor), 1u);
    EXPECT_EQ(selections.back(), std::make_pair(3, false));
}

TEST_F(GraphAction, CopyAndPasteCarryEverythingButTheTargetsOutputMute)
{
    auto source = busyStage();
    source.outputMuted = true;
    editStage(1, source);
    // Copy and paste act on graph->selected, which is set directly here.
    graph->selected = 1;
    graph->copyButton.onClick();
    EXPECT_TRUE(graph->pasteButton.isEnabled());
    // Copying is not an edit, so it adds no undo step.
    EXPECT_EQ(undoSteps(*processor), 0u);
    graph->selected = 6;
    graph->pasteButton.onClick();
    auto expected = busyStage();
    // The pasted stage takes the source's fields but keeps step 6's own output mute, which was
    // off.
    expected.outputMuted = false;
    EXPECT_EQ(stageOf(*processor, 6), expected);
    EXPECT_EQ(undoSteps(*processor), 1u);
}

TEST_F(GraphAction, PasteWithAnEmptyClipboardAndUnknownActionsDoNothing)
{
    const auto before = planOf(*processor);
    // Action 3 pastes from an empty clipboard, and 0, 7 and -1 name no action.
    for (const int action : {3, 0, 7, -1})
        graph->runAction(action, 2, processor->planRevision.load());
    EXPECT_EQ(planOf(*processor), before);
    EXPECT_EQ(undoSteps(*processor), 0u);
    // No selection callback fires either.
    EXPECT_TRUE(selections.empty());
}

TEST_F(GraphAction, MenuCopyEditAndClearLegacyDip)
{
    editStage(4, busyStage());
    // Action 2 copies step 4 into the graph's clipboard without adding an undo step.
    graph->runAction(2, 4, processor->planRevision.load());
    ASSERT_TRUE(graph->clipboard.has_value());
    EXPECT_EQ(*graph->clipboard, busyStage());
    EXPECT_TRUE(graph->pasteButton.isEnabled());
    // Action 5 selects the step and reports it with the edit flag set, as the edit button does.
    graph->runAction(5, 4, processor->planRevision.load());
    EXPECT_EQ(graph->selected, 4);
    EXPECT_EQ(selections.back(), std::make_pair(4, true));
    // Action 6 clears only the legacy mute field and leaves the rest of busyStage in place.
    graph->runAction(6, 4, processor->planRevision.load());
    auto expected = busyStage();
    expected.mute = false;
    EXPECT_EQ(stageOf(*processor, 4), expected);
    // Only the clear is an edit; the copy and the edit add no step.
    EXPECT_EQ(undoSteps(*processor), 1u);
}

TEST_F(GraphAction, AStaleRevisionOrAStepBeyondTheCountIsRefused)
{
    // seen is the revision that a menu opened before the change below would carry.
    const auto seen = processor->planRevision.load();
    auto plan = planOf(*processor);
    plan.count = 4;
    // This undoable plan change moves the revision past seen.
    processor->setPlan(plan, true); // an undoable change after the menu opened
    const auto steps = undoSteps(*processor);
    // Refused because seen is stale.
    graph->runAction(4, 2, seen);
    EXPECT_FALSE(stageOf(*processor, 2).outputMuted);
    // Refused because, with a count of 4, the valid steps are 0 to 3.
    graph->runAction(4, 5, processor->planRevision.load());
    EXPECT_FALSE(stageOf(*processor, 5).outputMuted);
    graph->runAction(4, -1, processor->planRevision.load());
    EXPECT_EQ(undoSteps(*processor), steps);
    // Refused actions leave no edit pending.
    EXPECT_FALSE(processor->editPending);
}

TEST_F(GraphAction, MuteButtonAndEditButton)
{
    // The buttons act on the selected step, which is step 3 in this setup.
    graph->muteButton.onClick();
    EXPECT_TRUE(stageOf(*processor, 3).outputMuted);
    render();
    // The button caption follows the stage after a render.
    EXPECT_EQ(graph->muteButton.getButtonText(), "MUTED");
    graph->editButton.onClick();
    EXPECT_EQ(selections.back(), std::make_pair(3, true));
}

TEST_F(GraphValue, OpeningShowsTheCaptionAndTheScaledField)
{
    morvik::Stage stage;
    stage.offset = 0.25f;
    stage.levelDb = -6.0f;
    editStage(1, stage);
    // Opening the entry selects the step and reports it without the edit flag.
    graph->openValue(1); // ALL types the timing
    EXPECT_EQ(graph->editStep, 1);
    EXPECT_EQ(graph->editTool, toolTime);
    EXPECT_EQ(graph->selected, 1);
    EXPECT_EQ(selections.back(), std::make_pair(1, false));
    EXPECT_TRUE(graph->valueEditor.isVisible());
    EXPECT_TRUE(graph->valueLabel.isVisible());
    // Steps are shown from one, and an offset of 0.25 is typed as a percentage, 25.00.
    EXPECT_EQ(graph->valueLabel.getText(), "STEP 2  /  TIME OFFSET (%)");
    EXPECT_EQ(graph->valueEditor.getText(), "25.00");
    // The tool is now feedback, so the reopened entry edits the level.
    graph->toolTabs[toolFeedback].onClick(); // a tab cancels the entry
    EXPECT_EQ(graph->editStep, -1);
    EXPECT_FALSE(graph->valueEditor.isVisible());
    graph->openValue(1);
    EXPECT_EQ(graph->valueLabel.getText(), "STEP 2  /  LEVEL (dB)");
    EXPECT_EQ(graph->valueEditor.getText(), "-6.00");
    // Step 9 lies past the plan, so nothing opens.
    graph->openValue(9); // beyond the plan: nothing opens
    EXPECT_EQ(graph->editStep, -1);
}

TEST_F(GraphValue, TypedTextIsStoredClampedOrRefused)
{
    struct Case
    {
        int tool;
        const char* typed;
        std::optional<float> stored; // none: the text is refused
    };
    // Time is typed in percent and capped, so 150 stores 1.0, and a comma acts as the decimal
    // point, so ",5" stores 0.005. Duck caps 250 at 2.0, feedback caps -99 at -24 dB, and space
    // stores -35 as -0.35. Empty text, a doubled sign, a bare sign, an exponent and an inner minus
    // are all refused.
    for (const auto& c :
         {Case{toolTime, "150", 1.0f}, Case{toolTime, "+5", 0.05f}, Case{toolTime, "5,", 0.05f},
          Case{toolTime, ",5", 0.005f}, Case{toolAll, "40", 0.4f}, Case{toolDuck, "250", 2.0f},
          Case{toolFeedback, "-6", -6.0f}, Case{toolFeedback, "-99", -24.0f},
          Case{toolSpace, "-35", -0.35f}, Case{toolEvolve, "12.5", 0.125f},
          Case{toolTime, "", std::nullopt}, Case{toolTime, "++5", std::nullopt},
          Case{toolTime, "+", std::nullopt}, Case{toolTime, "-", std::nullopt},
          Case{toolTime, "1e3", std::nullopt}, Case{toolTime, "1-2", std::nullopt}})
    {
        // The plan is reset for every case, so a refused text must leave the default stage.
        setPlan(morvik::processorDefaultPlan());
        graph->toolTabs[static_cast<std::size_t>(c.tool)].onClick();
        const auto steps = undoSteps(*processor);
        graph->openValue(2);
        graph->valueEditor.setText(c.typed, false);
        // Passing true commits. The entry closes whether the text is stored or refused.
        graph->closeValue(true);
        EXPECT_EQ(graph->editStep, -1);
        EXPECT_FALSE(graph->valueEditor.isVisible());
        const auto stage = stageOf(*processor, 2);
        // typedTool maps a tool to the field its entry types into. For ALL that is the timing
        // field, so "40" stores 0.4.
        const int field = typedTool(c.tool);
        if (c.stored)
        {
            EXPECT_NEAR(toolFieldValue(stage, field), *c.stored, 1e-6) << c.typed;
            EXPECT_EQ(undoSteps(*processor), steps + 1) << c.typed;
        }
        else
        {
            EXPECT_EQ(stage, morvik::Stage{}) << c.typed;
            EXPECT_EQ(undoSteps(*processor), steps) << c.typed;
        }
    }
}

TEST_F(GraphValue, TheEntryAdmitsTwelveCharactersOfDigitsSignsAndPoints)
{
    graph->openValue(2);
    graph->valueEditor.setText("", false);
    // The entry drops any character that is not a digit, sign, comma or point, so the e
    // disappears.
    graph->valueEditor.insertTextAtCaret("1e3");
    EXPECT_EQ(graph->valueEditor.getText(), "13");
    graph->valueEditor.setText("", false);
    graph->valueEditor.insertTextAtCaret("12345678901234567");
    // Input stops at twelve characters.
    EXPECT_EQ(graph->valueEditor.getText(), "123456789012");
    graph->valueEditor.setText("", false);
    graph->valueEditor.insertTextAtCaret(" -1,5+x");
    // The filter limits only which characters are allowed, not the form of the number; validation
    // happens at commit.
    EXPECT_EQ(graph->valueEditor.getText(), "-1,5+");
}

TEST_F(GraphValue, CancelAndStaleRevisionsChangeNothing)
{
    graph->openValue(2);
    graph->valueEditor.setText("50", false);
    // Passing false cancels the entry without storing anything.
    graph->closeValue(false);
    EXPECT_EQ(stageOf(*processor, 2), morvik::Stage{});
    graph->openValue(2);
    graph->valueEditor.setText("50", false);
    auto other = planOf(*processor);
    other.stages[6].pan = 0.5f;
    // A change that adds no undo step still moves the revision, so the commit below is refused.
    processor->setPlan(other, false); // the plan moved while the entry was open
    graph->closeValue(true);
    EXPECT_EQ(stageOf(*processor, 2), morvik::Stage{});
    EXPECT_EQ(undoSteps(*processor), 0u);
    // A second close finds no open entry and changes nothing.
    graph->closeValue(true); // already closed
    EXPECT_EQ(stageOf(*processor, 2), morvik::Stage{});
}

TEST_F(GraphValue, EditorKeysCommitAndCancel)
{
    graph->openValue(2);
    graph->valueEditor.setText("20", false);
    // Return commits, as closeValue(true) does.
    graph->valueEditor.onReturnKey();
    EXPECT_FLOAT_EQ(stageOf(*processor, 2).offset, 0.2f);
    graph->openValue(3);
    graph->valueEditor.setText("70", false);
    // Escape cancels.
    graph->valueEditor.onEscapeKey();
    EXPECT_FLOAT_EQ(stageOf(*processor, 3).offset, 0.0f);
    EXPECT_EQ(graph->editStep, -1);
    // Double-clicking a step's hit area opens its entry.
    graph->hits[4].onDoubleClick(); // the double-click path opens the entry
    EXPECT_EQ(graph->editStep, 4);
    // Losing focus closes the entry.
    graph->valueEditor.onFocusLost();
    EXPECT_EQ(graph->editStep, -1);
}

} // namespace
