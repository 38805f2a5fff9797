/*
 * Shows the stage plan's repeats as points on a time/value plane and turns presses, drags, keys,
 * menu items and typed values into stage writes on the processor. Each paint reads a scene from
 * the processor, copies the active points into `points` and sets the child buttons and hit targets
 * from it, so picking in mouseDown works on the positions last painted. A press only arms a drag;
 * the first move past the dead zone opens a user edit, and endDrag closes it on every way out.
 * Drag, menu and typed writes go through trySetStage with the plan revision read earlier, so a
 * plan that changed in between refuses them.
 */
#pragma once

#include "MorVikAudioProcessor.h"
#include "editor/canvas/Drawing.h"
#include "editor/graph/GraphDrag.h"
#include "editor/graph/GraphDrawing.h"
#include "editor/graph/GraphGeometry.h"
#include "editor/graph/GraphScene.h"
#include "editor/graph/GraphSource.h"
#include "editor/graph/GraphTools.h"
#include "editor/graph/RepeatHit.h"
#include "editor/graph/ValueText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace
{

// The pattern graph: the repeats of the stage plan on a time x value plane. A press picks a
// step, a drag edits it and is heard at once (the graph publishes the plan itself), and the
// whole drag is one undo step. Every write is optimistic: it is dropped when the plan moved
// on since the graph read it.
class Graph : public juce::Component, public juce::SettableTooltipClient
{
public:
    // The tool and axis tables are exposed again as members of the class.
    static constexpr auto toolNames = graphToolNames;
    static constexpr auto toolHints = graphToolHints;
    static constexpr auto axisNames = graphAxisNames;
    static constexpr auto minima = graphMinima;
    static constexpr auto maxima = graphMaxima;

    // Passed to readScene on every paint.
    bool audioIdle = true;
    // Starts at 3, but each paint overwrites it with the step readScene settled on; keys and
    // actions clamp it to the plan's step count before use.
    int selected = 3;
    // Called through notifySelection with the step and whether the full editor should open; when
    // empty, nobody is told.
    std::function<void(int step, bool openEditor)> onSelect;
    // Positions from the last paint. Only the first scene.count entries are refreshed, and
    // pickStep and armDrag read them between paints.
    std::array<juce::Point<float>, 8> points{};
    // Action buttons on the footer row, acting on `selected`.
    juce::TextButton editButton{"EDIT"};
    juce::TextButton muteButton{"MUTE"};
    juce::TextButton copyButton{"COPY"};
    juce::TextButton pasteButton{"PASTE"};
    juce::TextButton moreButton{"..."};
    // Numbered step buttons under the plot, one per possible step.
    std::array<RepeatHit, 8> ribbon;
    juce::TextEditor valueEditor;
    juce::Label valueLabel;
    // -1 while no typed value is open. editTool and editRevision are fixed when the entry opens,
    // so a commit writes the field the text was shown for and is refused when the plan has moved
    // on.
    int editStep = -1;
    int editTool = 0;
    std::uint64_t editRevision = 0;
    // Indexed by tool number; the tab of `tool` is the only one toggled on.
    std::array<juce::TextButton, 8> toolTabs;
    int tool = toolAll;
    // -1 while no drag is armed; mouseDrag ignores every event then.
    int dragIndex = -1;
    // Decided once, on the first move out of the dead zone.
    int dragAxis = axisUndecided;
    // True only between the drag's beginUserEdit and endDrag's matching endUserEdit.
    bool editing = false;
    // The plan revision of the copy the press read. It is handed to trySetStage itself, not a copy
    // of it.
    std::uint64_t dragRevision = 0;
    // The stage at the press: every drag move is rebuilt from it, and Escape writes it back.
    morvik::Stage dragStart{};
    std::optional<morvik::Stage> clipboard;
    // dragOrigin is the press point (dead zone and axis choice), dragLast the previous event, and
    // dragDelta the movement summed so far after Shift and Alt scaling.
    juce::Point<float> dragOrigin;
    juce::Point<float> dragLast;
    juce::Point<float> dragDelta;
    // Values captured by armDrag at the press and handed to draggedStage through dragCapture, so
    // live changes during a drag do not shift the mapping.
    float dragDelayMs = 1.0f;
    float timingScale = 0.0f;
    float swingOffset = 0.0f;
    float panScale = 0.0f;
    float dragStartX = 0.0f;
    // Held by reference, so the processor must outlive the graph.
    MorVikAudioProcessor& processor;
    // Invisible-to-layout targets over each painted point; their mouse events reach this component
    // through addMouseListener.
    std::array<RepeatHit, 8> hits;

    explicit Graph(MorVikAudioProcessor& processorToUse) : processor(processorToUse)
    {
        // Needed for keyPressed to receive arrows, Return, Escape and M.
        setWantsKeyboardFocus(true);
        setComponentID("graph");
        setTooltip("Drag a step: horizontal timing, vertical pan in ALL or the selected local "
                   "value in a detail tab. Shift: fine. Alt: both axes. Double-click types a "
                   "value. EDIT opens all settings. Escape cancels.");
        // Children are added in this order, so it is also their first back-to-front order among
        // siblings.
        buildHitTargets();
        buildToolTabs();
        buildRibbon();
        buildActionButtons();
        buildValueEntry();
        // Matches the starting value of `tool`.
        toolTabs[toolAll].setToggleState(true, juce::dontSendNotification);
    }

    // Closes a user edit still open from a drag.
    ~Graph() override { endDrag(); }

    // Stores a value into a tool's field, clamped to the tool's limits.
    static void setLocalValue(morvik::Stage& stage, int toolIndex, float value)
    {
        storeToolValue(stage, toolIndex, value);
    }

    void resized() override
    {
        // The footer row sits at fixed offsets from the bottom edge; ribbon buttons are 39 wide on
        // a 43 pitch, so step 8 starts at 109 + 301 = 410.
        const int w = getWidth();
        const int h = getHeight();
        for (int i = 0; i < 8; ++i)
            ribbon[static_cast<std::size_t>(i)].setBounds(109 + 43 * i, h - 87, 39, 21);
        // The action buttons hang from the right edge: the last one ends at w - 18.
        editButton.setBounds(w - 290, h - 87, 52, 21);
        muteButton.setBounds(w - 234, h - 87, 76, 21);
        copyButton.setBounds(w - 154, h - 87, 49, 21);
        pasteButton.setBounds(w - 101, h - 87, 49, 21);
        moreButton.setBounds(w - 48, h - 87, 30, 21);
        valueLabel.setBounds(26, h - 58, 232, 32);
        valueEditor.setBounds(258, h - 58, 110, 32);
        // Tabs in tool order; ALL stands first, left of TIME.
        static constexpr int tabX[]{208, 262, 348, 403, 463, 532, 581, 160};
        static constexpr int tabWidth[]{50, 82, 51, 56, 65, 45, 51, 44};
        for (int i = 0; i < 8; ++i)
            toolTabs[static_cast<std::size_t>(i)].setBounds(tabX[i], 16, tabWidth[i], 26);
    }

    void paint(juce::Graphics& g) override
    {
        // The scene is read fresh each paint; paint also writes state back (selection, points,
        // child buttons), so those follow the plan only as often as the graph repaints.
        const auto scene = readScene(processor, static_cast<float>(getWidth()),
                                     static_cast<float>(getHeight()), tool, selected, audioIdle);
        // Keeps the selection readScene settled on, so later actions use a step the scene could
        // show.
        selected = scene.selected;
        for (int i = 0; i < scene.count; ++i) // inactive steps keep their old points
            points[static_cast<std::size_t>(i)] = scene.points[static_cast<std::size_t>(i)];
        updateStepComponents(scene);
        // Layers go bottom to top; a later one paints over an earlier one.
        drawCard(g, scene);
        drawPlotWell(g, scene);
        drawFloor(g, scene);
        drawHeaders(g, scene);
        drawValueGuides(g, scene);
        drawTimeTicks(g, scene);
        drawRepeatBand(g, scene);
        drawDuckPreview(g, scene);
        drawEvolveOverlay(g, scene);
        drawRoomTail(g, scene);
        drawStepGlyphs(g, scene);
        drawFooter(g, scene);
    }

    //==============================================================================
    // Pointer

    void mouseDown(const juce::MouseEvent& event) override
    {
        // Any earlier drag is closed first, so a new press never inherits an open edit.
        endDrag();
        // Tabs forward their mouse events here too; their clicks are handled by their onClick
        // alone.
        if (isToolTab(event.eventComponent))
            return;
        // Events from hit targets and tabs arrive in their own coordinates, so they are moved into
        // the graph's.
        const auto e = event.getEventRelativeTo(this);
        if (!insideHitArea(e.position, static_cast<float>(getWidth()),
                           static_cast<float>(getHeight())))
            return;
        const auto copy = copyGraphPlan(processor);
        // A plan that is not steady or has no steps takes no press.
        if (!copy.steady || copy.plan.count < 1)
            return;
        // The hit target that got the event, or -1 when the press landed elsewhere, is a hint to
        // pickStep.
        const int step =
            pickStep(points, copy.plan.count, e.position, hitTargetStep(event.eventComponent));
        if (step < 0)
            return;
        selectStep(step, false);
        grabKeyboardFocus();
        // The menu opens at the pointer's screen point and no drag is armed.
        if (e.mods.isPopupMenu())
        {
            const auto screen = e.getScreenPosition();
            contextMenu(
                juce::PopupMenu::Options().withTargetScreenArea({screen.x, screen.y, 1, 1}));
            return;
        }
        // Only a single left click arms; a double-click reaches the hit target's onDoubleClick,
        // which opens the typed value.
        if (e.mods.isLeftButtonDown() && e.getNumberOfClicks() <= 1)
            armDrag(step, copy, e.position);
    }

    void mouseDrag(const juce::MouseEvent& event) override
    {
        if (dragIndex < 0)
            return;
        const auto e = event.getEventRelativeTo(this);
        const auto p = e.position;
        // Moves inside the 4 px dead zone do nothing, so a plain click opens no user edit and
        // records no undo step.
        if (!editing)
        {
            if (!leftDeadZone(p, dragOrigin))
                return;
            processor.beginUserEdit();
            editing = true;
            // For example a first move of (10, 5) goes horizontal because 10 > 1.4 × 5 = 7, while
            // (6, 5) goes vertical.
            dragAxis = chooseAxis(p, dragOrigin);
        }
        // Another writer changed the plan, or it lost the dragged step, so the drag stops.
        if (!dragStillCurrent())
        {
            endDrag();
            return;
        }
        // Each event adds its own movement since dragLast, scaled down by Shift and reaching both
        // axes with Alt.
        dragDelta = accumulateDrag(dragDelta, p - dragLast, dragAxis, e.mods.isShiftDown(),
                                   e.mods.isAltDown());
        dragLast = p;
        // The stage is rebuilt from the press stage and the whole movement, never from the
        // previous move's result.
        const auto stage =
            draggedStage(dragStart, dragIndex, tool, dragDelta, dragCapture(),
                         static_cast<float>(getWidth()), static_cast<float>(getHeight()));
        // A refused write ends the drag and closes what was edited so far as one undo step.
        if (!processor.trySetStage(dragIndex, stage, dragRevision))
        {
            endDrag();
            return;
        }
        // Listeners hear of each applied move so views of the step follow it.
        notifySelection(selected, false);
        repaint();
    }

    void mouseUp(const juce::MouseEvent&) override { endDrag(); }

    void focusLost(juce::Component::FocusChangeType) override { endDrag(); }

    //==============================================================================
    // Keys

    bool keyPressed(const juce::KeyPress& key) override
    {
        const auto mods = key.getModifiers();
        const bool modified = mods.isAnyModifierKeyDown();
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::returnKey)
        {
            // Modified Return is left to other handlers.
            if (modified)
                return false;
            notifySelection(selected, true);
            repaint();
            return true;
        }
        if (code == juce::KeyPress::escapeKey)
        {
            // Escape only counts during an open drag edit; otherwise it passes on.
            if (modified || !editing)
                return false;
            restoreDragStart();
            return true;
        }
        if ((code == 'M' || code == 'm') && !modified)
        {
            // Action 4 toggles the output mute, checked against the revision as it stands now.
            runAction(4, selected, processor.planRevision.load());
            return true;
        }
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        {
            // With an empty plan the count is taken as 1, so the clamp range stays valid and
            // selection lands on 0.
            const int count = std::max(graphPlanCount(processor), 1);
            selected =
                std::clamp(selected + (code == juce::KeyPress::leftKey ? -1 : 1), 0, count - 1);
            notifySelection(selected, false);
            repaint();
            return true;
        }
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        {
            nudgeSelected(code == juce::KeyPress::upKey ? 1.0f : -1.0f, mods.isShiftDown());
            return true;
        }
        return false;
    }

    //==============================================================================
    // Step actions

    // The menu of a step as it stands in a plan copy.
    juce::PopupMenu stepMenu(const morvik::Stage& stage, int step) const
    {
        juce::PopupMenu menu;
        menu.addSectionHeader("PATTERN STEP " + juce::String(step + 1).paddedLeft('0', 2));
        menu.addItem(5, "Edit step");
        menu.addItem(4, stage.outputMuted ? "Unmute output" : "Mute output");
        menu.addSeparator();
        menu.addItem(2, "Copy step settings");
        // Greyed out until something has been copied.
        menu.addItem(3, "Paste step settings", clipboard.has_value());
        // Offered only while the stage carries the legacy dip.
        if (stage.mute)
            menu.addItem(6, "Clear legacy dip");
        menu.addItem(1, "Reset step settings to defaults");
        return menu;
    }

    // Shows the selected step's menu; the chosen item acts only on the plan it was shown for.
    void contextMenu(juce::PopupMenu::Options options)
    {
        // The revision is read before the plan is copied: if the plan changes in between, the menu
        // shows the newer plan but its action is refused as stale.
        const auto revision = processor.planRevision.load();
        morvik::Plan plan;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            plan = processor.plan;
        }
        // Clamped so an empty plan still shows step 0.
        const int step = std::clamp(selected, 0, std::max(plan.count, 1) - 1);
        stepMenu(plan.stages[static_cast<std::size_t>(step)], step)
            .showMenuAsync(
                options,
                [safe = juce::Component::SafePointer<Graph>(this), step, revision](int result)
                {
                    if (result != 0 && safe != nullptr)
                        safe->runAction(result, step, revision);
                });
    }

    // One action on one step, as one undo step; refused when the plan moved past `revision`.
    void runAction(int action, int step, std::uint64_t revision)
    {
        morvik::Plan plan;
        {
            // Copy and revision check share one lock, so the stage acted on is the one the
            // revision names.
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            plan = processor.plan;
            if (step < 0 || step >= plan.count || processor.planRevision.load() != revision)
                return;
        }
        // Unknown ids do nothing.
        if (action < 1 || action > 6)
            return;
        const auto current = plan.stages[static_cast<std::size_t>(step)];
        // Copy and edit write nothing, so they open no user edit.
        if (action == 2)
        {
            keepInClipboard(current);
            return;
        }
        if (action == 5)
        {
            selected = step;
            notifySelection(step, true);
            repaint();
            return;
        }
        // Paste needs a clipboard, since actedStage reads it.
        if (action == 3 && !clipboard)
            return;
        const auto changed = actedStage(action, current);
        // The begin/end pair around the single write makes it one undo step; trySetStage gets a
        // copy of the revision.
        processor.beginUserEdit();
        auto token = revision;
        const bool applied = processor.trySetStage(step, changed, token);
        processor.endUserEdit();
        if (!applied)
            return;
        notifySelection(selected, false);
        repaint();
    }

    // Opens the typed value of a step for the active tool (ALL types the timing).
    void openValue(int step)
    {
        // A drag and any open entry end first, since both would otherwise write to the same plan.
        endDrag();
        closeValue(false);
        const auto copy = copyGraphPlan(processor);
        if (!copy.steady || step < 0 || step >= copy.plan.count)
            return;
        selectStep(step, false);
        editStep = step;
        // The tool the text stands for is fixed here.
        editTool = typedTool(tool);
        editRevision = copy.revision;
        const auto& stage = copy.plan.stages[static_cast<std::size_t>(step)];
        valueLabel.setText("STEP " + juce::String(step + 1) + "  /  " +
                               valueCaption(editTool).caption,
                           juce::dontSendNotification);
        valueEditor.setText(shownValue(toolFieldValue(stage, editTool), editTool), false);
        valueLabel.setVisible(true);
        valueEditor.setVisible(true);
        // Bringing the editor to front with focus lets typing go there; selectAll makes the first
        // key replace the shown value.
        valueEditor.toFront(true);
        valueEditor.selectAll();
    }

    // Closes the typed value; with `commit`, a readable value goes into the step it opened for.
    void closeValue(bool commit)
    {
        // A closed entry does nothing.
        if (editStep < 0)
            return;
        const int step = editStep;
        // Cleared before the editor is hidden, so a closeValue set off by the editor losing focus
        // finds it closed and returns.
        editStep = -1;
        // A comma counts as a decimal point: "2,5" reads as 2.5.
        const auto typed = valueEditor.getText().replace(",", ".");
        valueEditor.setVisible(false);
        valueLabel.setVisible(false);
        if (!commit)
            return;
        const auto value = parseTypedValue(typed);
        // Unreadable text drops the entry without a write.
        if (!value)
            return;
        morvik::Stage stage;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            if (step >= processor.plan.count || processor.planRevision.load() != editRevision)
                return;
            stage = processor.plan.stages[static_cast<std::size_t>(step)];
        }
        // Typed values are in display units; with a scale of 100, typing 25 stores 0.25.
        setLocalValue(stage, editTool, *value / valueCaption(editTool).scale);
        processor.beginUserEdit();
        auto token = editRevision;
        const bool applied = processor.trySetStage(step, stage, token);
        processor.endUserEdit();
        if (applied)
        {
            notifySelection(step, false);
            repaint();
        }
        // Focus goes back to the graph after a write attempt, so keys reach it again.
        grabKeyboardFocus();
    }

private:
    void buildHitTargets()
    {
        for (int i = 0; i < 8; ++i)
        {
            auto& hit = hits[static_cast<std::size_t>(i)];
            hit.setComponentID("graph.repeat." + juce::String(i));
            hit.setButtonText("Repeat " + juce::String(i + 1));
            // The graph hears these targets' presses and drags; hitTargetStep finds the step from
            // the event's component.
            hit.addMouseListener(this, false);
            wireStepButton(hit, i);
            hit.setVisible(true);
            addChildComponent(hit);
        }
    }

    void buildToolTabs()
    {
        for (int i = 0; i < 8; ++i)
        {
            auto& tab = toolTabs[static_cast<std::size_t>(i)];
            tab.setComponentID("ribbon.tool." + juce::String(i));
            tab.setButtonText(toolNames[static_cast<std::size_t>(i)]);
            tab.setTooltip(toolHints[static_cast<std::size_t>(i)]);
            // mouseDown ignores presses from tabs, and since it has already ended any drag, their
            // drags are ignored as well.
            tab.addMouseListener(this, false);
            tab.onClick = [this, i] { selectTool(i); };
            tab.setVisible(true);
            addChildComponent(tab);
        }
    }

    void buildRibbon()
    {
        for (int i = 0; i < 8; ++i)
        {
            auto& button = ribbon[static_cast<std::size_t>(i)];
            button.setComponentID("ribbon.step." + juce::String(i));
            button.drawn = true;
            button.setButtonText(juce::String(i + 1).paddedLeft('0', 2));
            button.setTooltip("Select editable pattern step " + juce::String(i + 1));
            wireStepButton(button, i);
            button.setVisible(true);
            addChildComponent(button);
        }
    }

    void buildActionButtons()
    {
        static constexpr const char* ids[]{"edit", "mute", "copy", "paste", "more"};
        static constexpr const char* tips[]{
            "Open the selected pattern step in the Repeat Editor.",
            "Mute the selected step and its slices. Feedback and existing room tails continue. "
            "Shortcut: M.",
            "Copy the selected step settings.",
            "Paste settings into the selected step. Its output mute stays as set.",
            "More actions for the selected pattern step."};
        juce::TextButton* buttons[]{&editButton, &muteButton, &copyButton, &pasteButton,
                                    &moreButton};
        for (int i = 0; i < 5; ++i)
        {
            buttons[i]->setComponentID("repeat.action." + juce::String(ids[i]));
            buttons[i]->setTooltip(tips[i]);
            buttons[i]->setVisible(true);
            addChildComponent(*buttons[i]);
        }
        // Enabled by keepInClipboard once a step is copied.
        pasteButton.setEnabled(false);
        editButton.onClick = [this]
        {
            notifySelection(selected, true);
            repaint();
        };
        // Mute and paste use the revision current at the click.
        muteButton.onClick = [this] { runAction(4, selected, processor.planRevision.load()); };
        copyButton.onClick = [this] { copySelected(); };
        pasteButton.onClick = [this] { runAction(3, selected, processor.planRevision.load()); };
        moreButton.onClick = [this]
        { contextMenu(juce::PopupMenu::Options().withTargetComponent(&moreButton)); };
    }

    void buildValueEntry()
    {
        valueEditor.setComponentID("repeat.value");
        valueEditor.setInputRestrictions(valueTextLimit, valueCharacters);
        valueEditor.onReturnKey = [this] { closeValue(true); };
        valueEditor.onEscapeKey = [this]
        {
            closeValue(false);
            grabKeyboardFocus();
        };
        // Losing focus discards the typed text.
        valueEditor.onFocusLost = [this] { closeValue(false); };
        valueLabel.setColour(juce::Label::backgroundColourId, juce::Colour(0xff171b1e));
        valueLabel.setColour(juce::Label::textColourId, juce::Colour(0xfff1f2f3));
        addChildComponent(valueLabel);
        addChildComponent(valueEditor);
    }

    // Shared by ribbon buttons and hit targets: a click selects, activation selects and opens the
    // editor, a double-click opens the typed value.
    void wireStepButton(RepeatHit& button, int step)
    {
        button.onClick = [this, step] { selectStep(step, false); };
        button.onActivate = [this, step] { selectStep(step, true); };
        button.onDoubleClick = [this, step] { openValue(step); };
    }

    void notifySelection(int step, bool openEditor)
    {
        if (onSelect)
            onSelect(step, openEditor);
    }

    void selectStep(int step, bool openEditor)
    {
        selected = step;
        notifySelection(step, openEditor);
        repaint();
    }

    void selectTool(int index)
    {
        // A drag and a typed value both depend on the tool, so both end before it changes.
        endDrag();
        closeValue(false);
        tool = index;
        for (int i = 0; i < 8; ++i)
            toolTabs[static_cast<std::size_t>(i)].setToggleState(i == index,
                                                                 juce::dontSendNotification);
        repaint();
    }

    bool isToolTab(const juce::Component* component) const
    {
        return std::any_of(toolTabs.begin(), toolTabs.end(),
                           [component](const auto& tab) { return &tab == component; });
    }

    // Returns -1 for any component that is not a hit target.
    int hitTargetStep(const juce::Component* component) const
    {
        for (int i = 0; i < 8; ++i)
            if (&hits[static_cast<std::size_t>(i)] == component)
                return i;
        return -1;
    }

    // Ends a drag on every path out of it: an opened edit closes as one undo step.
    void endDrag()
    {
        if (editing)
            processor.endUserEdit();
        editing = false;
        dragIndex = -1;
    }

    // Captures everything the drag needs, but opens no user edit yet.
    void armDrag(int step, const GraphPlanCopy& copy, juce::Point<float> p)
    {
        dragIndex = step;
        dragRevision = copy.revision;
        dragStart = copy.plan.stages[static_cast<std::size_t>(step)];
        dragOrigin = p;
        dragLast = p;
        dragDelta = {};
        dragAxis = axisUndecided;
        // Kept at least 1 ms, so the division by delayMs in draggedOffset stays finite.
        dragDelayMs = static_cast<float>(std::max(1.0, processor.previewDelayMs()));
        const auto live = readGraphLiveValues(processor);
        // For example EVOLVE 0.5 and intensity 0.8 give 0.8; at EVOLVE 0 it is 0 and draggedOffset
        // takes its linear path.
        timingScale = 2.0f * live.evolve * dragStart.intensity;
        swingOffset = swingShift(live, step);
        panScale = live.evolve * live.space;
        // The pressed point's x from the last paint.
        dragStartX = points[static_cast<std::size_t>(step)].x;
    }

    DragCapture dragCapture() const
    {
        return {dragDelayMs, timingScale, swingOffset, panScale, dragStartX};
    }

    bool dragStillCurrent() const
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        return dragIndex < processor.plan.count && processor.planRevision.load() == dragRevision;
    }

    // Escape: the stage of the press goes back, so the closed edit normally records nothing.
    void restoreDragStart()
    {
        // The press stage goes back under the drag's own revision; a refused write is ignored and
        // endDrag still closes the edit.
        if (dragIndex >= 0)
            processor.trySetStage(dragIndex, dragStart, dragRevision);
        endDrag();
        repaint();
    }

    // Writes the whole plan copy with setPlan, with no revision token and no user edit pair.
    void nudgeSelected(float direction, bool fine)
    {
        morvik::Plan plan;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            plan = processor.plan;
        }
        selected = std::clamp(selected, 0, std::max(plan.count, 1) - 1);
        // The field a vertical move edits in this tool.
        const int field = pointerTool(tool);
        auto& stage = plan.stages[static_cast<std::size_t>(selected)];
        // storeToolValue clamps the moved value to the field's limits.
        storeToolValue(stage, field,
                       toolFieldValue(stage, field) + direction * keyboardStep(field, fine));
        processor.setPlan(plan, true);
        notifySelection(selected, false);
        repaint();
    }

    morvik::Stage actedStage(int action, const morvik::Stage& current) const
    {
        auto changed = current;
        if (action == 1)
            changed = morvik::Stage{};
        else if (action == 3)
            changed = *clipboard;
        else if (action == 4)
            changed.outputMuted = !current.outputMuted;
        else if (action == 6)
            changed.mute = false;
        // Reset and paste keep the target's output mute: pasting a muted step into an unmuted one
        // leaves it unmuted.
        if (action == 1 || action == 3)
            changed.outputMuted = current.outputMuted;
        return changed;
    }

    void keepInClipboard(const morvik::Stage& stage)
    {
        clipboard = stage;
        pasteButton.setEnabled(true);
    }

    void copySelected()
    {
        const auto copy = copyGraphPlan(processor);
        if (copy.steady && selected >= 0 && selected < copy.plan.count)
            keepInClipboard(copy.plan.stages[static_cast<std::size_t>(selected)]);
    }

    // Texts, tooltips, visibility and places of the step buttons, from this paint's scene.
    void updateStepComponents(const GraphScene& scene)
    {
        // The mute button shows the selected step's state.
        const auto& selectedStage = scene.plan.stages[static_cast<std::size_t>(scene.selected)];
        muteButton.setButtonText(selectedStage.outputMuted ? "MUTED" : "MUTE");
        muteButton.setToggleState(selectedStage.outputMuted, juce::dontSendNotification);
        for (int i = 0; i < 8; ++i)
        {
            auto& button = ribbon[static_cast<std::size_t>(i)];
            auto& hit = hits[static_cast<std::size_t>(i)];
            // Steps beyond the scene's count hide both their ribbon button and their hit target.
            const bool active = i < scene.count;
            button.setVisible(active);
            hit.setVisible(active);
            button.setToggleState(i == scene.selected, juce::dontSendNotification);
            if (active)
                updateStepButtons(scene, i);
        }
        stackHitTargets(scene.selected);
    }

    // Where targets overlap the selected one wins, then the higher step. Reordering repaints,
    // so the targets are moved only when their order is not yet right.
    void stackHitTargets(int top)
    {
        // Every step but the top one goes in ascending order, then the top: with top 3 the order
        // is 0, 1, 2, 4, 5, 6, 7, 3.
        std::array<int, 8> order{};
        int n = 0;
        for (int i = 0; i < 8; ++i)
            if (i != top)
                order[static_cast<std::size_t>(n++)] = i;
        order[7] = top;
        int below = -1;
        bool stacked = true;
        // The order is already right when the child indices rise strictly along it.
        for (const int i : order)
        {
            const int z = getIndexOfChildComponent(&hits[static_cast<std::size_t>(i)]);
            stacked = stacked && z > below;
            below = z;
        }
        if (stacked)
            return;
        // Each toFront puts one target above the rest, so the last, the selected one, ends in
        // front.
        for (const int i : order)
            hits[static_cast<std::size_t>(i)].toFront(false);
    }

    void updateStepButtons(const GraphScene& scene, int i)
    {
        const auto& stage = scene.plan.stages[static_cast<std::size_t>(i)];
        const auto& preview = scene.previews[static_cast<std::size_t>(i)];
        const auto number = juce::String(i + 1).paddedLeft('0', 2);
        // An output mute outranks the legacy dip in flag, note and state text.
        const char* flag = stage.outputMuted ? " M" : stage.mute ? " D" : "";
        const char* note = stage.outputMuted ? " (muted)" : stage.mute ? " (legacy dip)" : "";
        auto& button = ribbon[static_cast<std::size_t>(i)];
        button.setButtonText(number + flag);
        button.setTooltip("Select step " + number + note);
        const auto point = scene.points[static_cast<std::size_t>(i)];
        auto& hit = hits[static_cast<std::size_t>(i)];
        // A 32 × 32 target centred on the rounded point.
        hit.setBounds(graphRound(point.x) - 16, graphRound(point.y) - 16, 32, 32);
        const char* state = stage.outputMuted ? " / MUTED" : stage.mute ? " / DIP" : "";
        hit.setTooltip("Repeat " + juce::String(i + 1) + " / " +
                       juce::String(preview.position * scene.delayMs, 1) + " ms / " +
                       previewActionName(preview) + state +
                       ". Double-click to type the local value.");
    }
};

} // namespace
