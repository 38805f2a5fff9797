/*
 * Builds a four-tab overlay whose every control is registered per tab through add, so showTab only
 * flips visibility and then calls refresh. Parameter controls are bound to the processor's value
 * tree through attachments, while plan controls copy the plan under soundLock, change it, and hand
 * it back with setPlan or, during a stage-field drag, trySetStage. refresh writes the processor's
 * plan back into the controls with the refreshing flag raised, and every plan callback returns
 * early while it is set. Stage-field drags record planRevision at their start so a drag never
 * overwrites a plan someone else changed meanwhile. Impulse import runs through an asynchronous
 * file dialog whose answer is delivered only if the panel still exists.
 */
#pragma once

#include "MorVikAudioProcessor.h"
#include "ParameterSpecs.h"
#include "Plan.h"
#include "editor/advanced/EffectiveAction.h"
#include "editor/advanced/LiveTexts.h"
#include "editor/advanced/SeedText.h"
#include "editor/advanced/StageFieldText.h"
#include "editor/canvas/Drawing.h"
#include "editor/panels/PanelBase.h"
#include "editor/skin/Fonts.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/ValueSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace
{

// The ADVANCED CONTROLS overlay: four tabs that reach every setting the main page does
// not show. Parameters are bound through attachments; plan settings are copied from the
// processor afresh for every edit and handed back through setPlan or trySetStage, so the
// panel never keeps a plan of its own between calls.
class Advanced : public PanelBase
{
public:
    // Tab indices follow the order of the names in buildTabButtons: 0 timing and capture, 1 level
    // and routing, 2 repeat editor, 3 space.
    static constexpr int tabCount = 4;
    static constexpr int tabRepeatEditor = 2;
    static constexpr int tabSpace = 3;

    // Either callback may be empty; every use checks it first, and the reader's value is always
    // clamped to the plan's count before use.
    Advanced(MorVikAudioProcessor& owner, std::function<int()> selectedStepReader,
             std::function<void(int)> selectStepWriter)
        : processor(owner), selectedStep(std::move(selectedStepReader)),
          selectStep(std::move(selectStepWriter))
    {
        setComponentID("advanced");
        buildTabButtons();
        buildSpaceTab();
        // Must run before buildLevelTab: refreshTimingKnobs takes knobs[0] and knobs[1] to be Free
        // time and Swing, which holds only while this tab creates the first knobs.
        buildTimingTab();
        buildLevelTab();
        buildRepeatEditorTab();
        // Called last, so only tab 0's controls stay visible and every plan-bound control starts
        // out filled from the processor.
        showTab(0);
    }

    // Runs before any member is destroyed, so the knobs and fields still exist when their drags
    // are cancelled.
    ~Advanced() override { cancelEdits(); }

    void showTab(int tab)
    {
        // An out-of-range tab is clamped: showTab(7) shows tab 3 and showTab(-1) shows tab 0.
        currentTab = std::clamp(tab, 0, tabCount - 1);
        for (int t = 0; t < tabCount; ++t)
        {
            // Marks only the active tab button; dontSendNotification keeps the button's click
            // handler from firing.
            tabs[static_cast<std::size_t>(t)].setToggleState(t == currentTab,
                                                             juce::dontSendNotification);
            for (auto* component : tabComponents[static_cast<std::size_t>(t)])
                component->setVisible(t == currentTab);
        }
        // Refreshed before repainting so the controls just made visible show the current plan.
        refresh();
        repaint();
    }

    // Writes the processor's plan into every plan-bound control without notifications;
    // a field the user is typing in or dragging is left where the user holds it.
    void refresh()
    {
        // One copy of the plan feeds every control, so they all show the same plan even if it
        // changes meanwhile.
        const auto plan = copyPlan();
        // Plan callbacks such as commitSeed, roomSelected, the stage handlers and fieldEdited
        // return early while this is true, so the writes below never turn into plan edits.
        refreshing = true;
        // ComboBox ids start at 1 because 0 means nothing is selected, so room r is item r + 1.
        roomType.setSelectedId(plan.room + 1, juce::dontSendNotification);
        throwOnlyButton.setToggleState(plan.throwOnly, juce::dontSendNotification);
        // A focused seed editor keeps the user's unfinished text; it is committed later on focus
        // loss or Return.
        if (!seedEditor.hasKeyboardFocus(true))
            seedEditor.setText(seedText(plan.seed), false);
        refreshTimingKnobs();
        refreshRepeatEditor(plan);
        refreshing = false;
        repaint();
    }

    // Ends every running slider drag by putting back the value it began with.
    void cancelEdits()
    {
        // Checks each slider's own dragging flag, not the panel's dragging array.
        for (auto& field : stageFields)
            if (field.dragging)
                field.cancelDrag();
        for (auto* knob : knobs)
            if (knob->dragging)
                knob->cancelDrag();
    }

    void paint(juce::Graphics& g) override
    {
        paintPanel(g);
        // All positions here and below are in the 1280 by 720 design page's coordinates.
        text(g, "ADVANCED CONTROLS", {164, 65, 450, 29}, 20.0f, liveColours::white, true,
             juce::Justification::left);
        // Tabs 0 and 1 share paintParameterTab, which picks their titles and texts by currentTab.
        if (currentTab == tabSpace)
            paintSpaceTab(g);
        else if (currentTab == tabRepeatEditor)
            paintRepeatEditorTab(g);
        else
            paintParameterTab(g);
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        // Arrow, Home and End move between tabs only while a tab button holds keyboard focus;
        // otherwise the key goes to PanelBase.
        const int focusedTab = tabWithFocus();
        if (focusedTab >= 0)
        {
            const int code = key.getKeyCode();
            int target = -1;
            // Wraps around: Left from tab 0 gives (0 + 4 - 1) % 4 = 3, and Right from tab 3 gives
            // 0.
            if (code == juce::KeyPress::leftKey)
                target = (focusedTab + tabCount - 1) % tabCount;
            else if (code == juce::KeyPress::rightKey)
                target = (focusedTab + 1) % tabCount;
            else if (code == juce::KeyPress::homeKey)
                target = 0;
            else if (code == juce::KeyPress::endKey)
                target = tabCount - 1;
            if (target >= 0)
            {
                showTab(target);
                // Focus follows the shown tab so that the next arrow key moves on from it.
                tabs[static_cast<std::size_t>(target)].grabKeyboardFocus();
                return true;
            }
        }
        return PanelBase::keyPressed(key);
    }

    void resized() override
    {
        placeCloseButton();
        // Four 237-pixel tabs side by side from x = 164, so tab 3 spans 875 to 1112.
        for (int t = 0; t < tabCount; ++t)
            tabs[static_cast<std::size_t>(t)].setBounds(164 + 237 * t, 108, 237, 32);
    }

    // Opens the file dialog; its result arrives later on the message thread, and a panel
    // destroyed meanwhile is never touched.
    void chooseImpulse()
    {
        // The chooser is kept in a member because launchAsync needs it alive until the callback
        // runs; a second call replaces the first.
        fileChooser = std::make_unique<juce::FileChooser>("Choose a room impulse", juce::File(),
                                                          "*.wav", true);
        const int flags =
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        fileChooser->launchAsync(
            flags,
            [safe = juce::Component::SafePointer<Advanced>(this)](const juce::FileChooser& chooser)
            {
                // The SafePointer yields null once the panel is destroyed, and then the result is
                // dropped.
                if (auto* panel = safe.getComponent())
                    panel->impulseFileChosen(firstLocalFile(chooser));
            });
    }

    // The dialog's answer: an existing file is imported and sets the status; a cancelled
    // dialog (no file) or a path that is not a file changes nothing, not even the status.
    void impulseFileChosen(const juce::File& file)
    {
        // A successful import clears the status; a failed one shows unsupportedWavText.
        if (file.existsAsFile())
            impulseStatus = processor.importImpulseFile(file) ? juce::String() : unsupportedWavText;
        // Refreshes even when nothing was imported, so the room combo returns to the plan's room
        // after roomSelected opened the dialog.
        refresh();
    }

    static juce::File firstLocalFile(const juce::FileChooser& chooser)
    {
        // Only the first local file counts; with no result, the default File returned below does
        // not exist, so impulseFileChosen changes nothing.
        for (const auto& url : chooser.getURLResults())
            if (url.isLocalFile())
                return url.getLocalFile();
        return {};
    }

    // Declaration order matters: destruction runs in reverse, so every attachment goes
    // before the control it binds.
    juce::ComboBox roomType;
    juce::TextButton roomLoad{"LOAD WAV IMPULSE"};
    std::unique_ptr<juce::FileChooser> fileChooser;
    // Empty until an import is tried; paintSpaceTab turns it into the status line through
    // impulseLine.
    juce::String impulseStatus;
    MorVikAudioProcessor& processor;
    std::function<int()> selectedStep;
    std::function<void(int)> selectStep;
    int currentTab = 0;
    bool refreshing = false;
    // Per stage field, true only between that field's onDragStart and onDragEnd or until a stale
    // trySetStage ends the drag.
    std::array<bool, stageFieldCount> dragging{};
    // The plan revision read when each field's drag began, handed to trySetStage with every move
    // of that drag.
    std::array<std::uint64_t, stageFieldCount> dragRevision{};
    std::array<juce::TextButton, tabCount> tabs;
    // The controls each tab owns, filled by add; showTab makes only the current tab's list
    // visible.
    std::array<juce::Array<juce::Component*>, tabCount> tabComponents;
    juce::OwnedArray<juce::Label> labels;
    // In creation order: Free time, Swing, then low mono, input trim and output trim;
    // refreshTimingKnobs relies on the first two.
    juce::OwnedArray<Knob> knobs;
    juce::OwnedArray<juce::ComboBox> combos;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboAttachments;
    juce::ToggleButton throwOnlyButton{"CAPTURE ONLY WHEN I PRESS THROW"};
    juce::ToggleButton stageMute{"MUTE THIS REPEAT"};
    juce::TextEditor seedEditor;
    juce::TextButton newPathButton{"NEW PATH"};
    juce::ComboBox stageSelect;
    juce::ComboBox stageCount;
    juce::ComboBox stageAction;
    std::array<ValueSlider, stageFieldCount> stageFields;
    juce::TextButton copyButton{"COPY"};
    juce::TextButton pasteButton{"PASTE"};
    juce::TextButton resetButton{"RESET REPEAT"};
    // Empty until the first COPY, which is also what enables PASTE.
    std::optional<morvik::Stage> clipboard;

private:
    // ---- construction ----

    void buildTabButtons()
    {
        // This order is what gives the tab indices their meaning, including tabRepeatEditor and
        // tabSpace.
        static const std::array<const char*, tabCount> names{"TIMING & CAPTURE", "LEVEL & ROUTING",
                                                             "REPEAT EDITOR", "SPACE / REVERB"};
        for (int t = 0; t < tabCount; ++t)
        {
            auto& button = tabs[static_cast<std::size_t>(t)];
            button.setButtonText(names[static_cast<std::size_t>(t)]);
            button.setComponentID("advanced.tab." + juce::String(t));
            // t is captured by value, so each button opens its own tab.
            button.onClick = [this, t] { showTab(t); };
            addAndMakeVisible(button);
        }
    }

    void buildSpaceTab()
    {
        // Four rooms with ids 1 to 4, matching the range roomSelected accepts.
        for (int room = 0; room < 4; ++room)
            roomType.addItem(morvik::roomName(room), room + 1);
        roomType.setComponentID("room.type");
        roomType.onChange = [this] { roomSelected(); };
        add(roomType, tabSpace, {195, 228, 390, 40});
        roomLoad.setComponentID("room.load");
        roomLoad.onClick = [this] { chooseImpulse(); };
        add(roomLoad, tabSpace, {670, 228, 380, 40});
    }

    void buildTimingTab()
    {
        parameterSlider(morvik::paramTimeFreeMs, "Free time", 0, {188, 212, 390, 74});
        parameterSlider(morvik::paramSwing, "Swing", 0, {664, 212, 390, 74});
        parameterCombo(morvik::paramThrowWindow, "Capture window", 0, {188, 424, 390, 34});
        parameterCombo(morvik::paramBypassTail, "Tail on internal bypass", 0, {664, 424, 390, 34});
        throwOnlyButton.setComponentID("throwOnly");
        // Reads the toggle after the click has flipped it, so the plan receives the new state as
        // one undoable edit.
        throwOnlyButton.onClick = [this] {
            editPlan([this](morvik::Plan& plan)
                     { plan.throwOnly = throwOnlyButton.getToggleState(); });
        };
        add(throwOnlyButton, 0, {188, 478, 390, 34});
        seedEditor.setComponentID("variation.seed");
        // Accepts digits only, at most ten of them, so seedFromText receives digit-only text.
        seedEditor.setInputRestrictions(10, "0123456789");
        seedEditor.setFont(uiFont(14.0f));
        seedEditor.onFocusLost = [this] { commitSeed(); };
        seedEditor.onReturnKey = [this] { commitSeed(); };
        add(seedEditor, 0, {664, 307, 150, 30});
        newPathButton.setComponentID("variation.new");
        newPathButton.onClick = [this]
        {
            // Each NEW PATH raises the seed by one; refresh then shows the new number unless the
            // seed editor has focus.
            editPlan([](morvik::Plan& plan) { ++plan.seed; });
            refresh();
        };
        add(newPathButton, 0, {830, 307, 224, 30});
    }

    void buildLevelTab()
    {
        parameterSlider(morvik::paramStereoLowMonoHz, "Low frequencies stay centered", 1,
                        {188, 212, 390, 74});
        parameterSlider(morvik::paramInputTrimDb, "Input trim  /  wet feed only", 1,
                        {664, 212, 390, 74});
        parameterCombo(morvik::paramDuckSource, "Ducking source", 1, {188, 424, 390, 34});
        parameterSlider(morvik::paramOutputTrimDb, "Output trim  /  after dry + wet", 1,
                        {664, 424, 390, 74});
    }

    void buildRepeatEditorTab()
    {
        const int tab = tabRepeatEditor;
        label("Edit repeat", tab, {188, 167, 230, 24});
        label("Repeats in pattern", tab, {664, 167, 230, 24});

        stageSelect.setComponentID("stage.select");
        stageSelect.onChange = [this] { stageSelected(); };
        add(stageSelect, tab, {188, 198, 230, 34});

        // Item id n stands for n repeats, so stageCountChosen can use the id directly as the
        // count.
        for (int n = 1; n <= morvik::maxStages; ++n)
            stageCount.addItem(juce::String(n) + " repeats", n);
        stageCount.setComponentID("stage.count");
        stageCount.onChange = [this] { stageCountChosen(); };
        add(stageCount, tab, {664, 198, 230, 34});

        // The item order matches the action values: item id a + 1 is action a, and
        // stageActionChosen caps it at actionReturn.
        static const std::array<const char*, 8> actions{
            "REPLY  /  unchanged",         "GHOST  /  extra quiet reply",
            "DARKEN  /  soften the color", "MOVE  /  stereo placement",
            "STUTTER  /  captured slices", "REVERSE  /  captured window",
            "DIFFUSE  /  smear the reply", "RETURN  /  back to center"};
        for (int a = 0; a < 8; ++a)
            stageAction.addItem(actions[static_cast<std::size_t>(a)], a + 1);
        stageAction.setComponentID("stage.action");
        stageAction.onChange = [this] { stageActionChosen(); };
        add(stageAction, tab, {188, 252, 390, 34});

        stageMute.setComponentID("stage.mute");
        stageMute.onClick = [this] {
            editSelectedStage([this](morvik::Stage& stage)
                              { stage.mute = stageMute.getToggleState(); });
        };
        add(stageMute, tab, {664, 252, 390, 34});

        for (int i = 0; i < stageFieldCount; ++i)
            buildStageField(i);

        copyButton.setComponentID("stage.copy");
        copyButton.onClick = [this] { copyStage(); };
        add(copyButton, tab, {788, 530, 90, 32});
        pasteButton.setComponentID("stage.paste");
        // Stays disabled until copyStage has filled the clipboard.
        pasteButton.setEnabled(false);
        pasteButton.onClick = [this] { pasteStage(); };
        add(pasteButton, tab, {886, 530, 90, 32});
        resetButton.setComponentID("stage.reset");
        resetButton.onClick = [this] { resetStage(); };
        add(resetButton, tab, {788, 570, 188, 30});
    }

    void buildStageField(int i)
    {
        // Eight fields in a three-column grid at x 188, 488 and 788 and y 307, 400 and 493; the
        // last row has only two, so field 7 sits at (488, 493).
        static constexpr std::array<int, stageFieldCount> xs{188, 488, 788, 188,
                                                             488, 788, 188, 488};
        static constexpr std::array<int, stageFieldCount> ys{307, 307, 307, 400,
                                                             400, 400, 493, 493};
        const auto index = static_cast<std::size_t>(i);
        const int x = xs[index];
        const int y = ys[index];
        label(stageFieldLabels[index], tabRepeatEditor, {x, y, 275, 24});

        auto& slider = stageFields[index];
        const auto& range = stageFieldRanges[index];
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::TextBoxRight, false, 78, 30);
        // The field index is captured by value, so each slider formats and parses text with its
        // own field's rules.
        slider.textFromValueFunction = [i](double value) { return stageFieldText(i, value); };
        slider.valueFromTextFunction = [i](const juce::String& typed)
        { return stageFieldValue(i, typed); };
        slider.setRange(range.minimum, range.maximum, range.step);
        slider.setComponentID("stage.field." + juce::String(i));
        slider.onDragStart = [this, i] { fieldDragStarted(i); };
        slider.onDragEnd = [this, i] { fieldDragEnded(i); };
        slider.onValueChange = [this, i] { fieldEdited(i); };
        // The slider sits 25 pixels under its label, which is drawn at y.
        add(slider, tabRepeatEditor, {x, y + 25, 275, 62});
    }

    void add(juce::Component& component, int tab, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible(component);
        component.setBounds(bounds);
        tabComponents[static_cast<std::size_t>(tab)].add(&component);
    }

    static juce::String parameterId(int parameterIndex)
    {
        // The id is read by its data and size, so it need not end in a terminating zero.
        const auto id = morvik::parameterSpecs[static_cast<std::size_t>(parameterIndex)].id;
        return juce::String::fromUTF8(id.data(), static_cast<int>(id.size()));
    }

    void parameterSlider(int parameterIndex, const juce::String& caption, int tab,
                         juce::Rectangle<int> at)
    {
        auto* knob = knobs.add(new Knob(processor, parameterIndex));
        knob->setSliderStyle(juce::Slider::LinearHorizontal);
        knob->setTextBoxStyle(juce::Slider::TextBoxRight, false, 110, 32);
        knob->setComponentID(parameterId(parameterIndex));
        knob->setTooltip(caption);
        // The drag is wrapped in one begin/end pair, so the whole drag forms a single user edit.
        knob->onDragStart = [this] { processor.beginUserEdit(); };
        knob->onDragEnd = [this] { processor.endUserEdit(); };
        add(*knob, tab, at);
        // The attachment is created after the knob is added and binds it by parameter id;
        // attachments are destroyed before the knobs, as the field order requires.
        sliderAttachments.add(new juce::AudioProcessorValueTreeState::SliderAttachment(
            processor.valueTreeState, parameterId(parameterIndex), *knob));
    }

    void parameterCombo(int parameterIndex, const juce::String& caption, int tab,
                        juce::Rectangle<int> at)
    {
        auto* combo = combos.add(new juce::ComboBox());
        const auto range = morvik::parameterSpecs[static_cast<std::size_t>(parameterIndex)].range;
        // The spec's range text is split on '|', and items are numbered from 1: "A|B|C" gives ids
        // 1, 2 and 3.
        combo->addItemList(
            juce::StringArray::fromTokens(
                juce::String::fromUTF8(range.data(), static_cast<int>(range.size())), "|", ""),
            1);
        combo->setComponentID(parameterId(parameterIndex));
        combo->setTooltip(caption);
        add(*combo, tab, at);
        comboAttachments.add(new juce::AudioProcessorValueTreeState::ComboBoxAttachment(
            processor.valueTreeState, parameterId(parameterIndex), *combo));
    }

    void label(const juce::String& caption, int tab, juce::Rectangle<int> bounds)
    {
        auto* made = labels.add(new juce::Label());
        made->setText(caption, juce::dontSendNotification);
        made->setFont(uiFont(14.0f));
        made->setColour(juce::Label::textColourId, liveColours::grey);
        add(*made, tab, bounds);
    }

    // ---- the processor's state ----

    morvik::Plan copyPlan() const
    {
        // The lock is held only while the plan is copied; the copy is used after it is released.
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        return processor.plan;
    }

    float liveValue(int parameterIndex) const
    {
        // A relaxed read of the live parameter value, clamped to that parameter's valid range.
        const auto raw = processor.parameterValues[static_cast<std::size_t>(parameterIndex)]->load(
            std::memory_order_relaxed);
        return morvik::clampParameterValue(parameterIndex, raw);
    }

    // The graph's selection kept inside the plan's count.
    int selectedStage(const morvik::Plan& plan) const
    {
        // A count of 0 is treated as 1; a selection of 5 with a count of 3 becomes 2, and an empty
        // reader gives 0.
        const int count = std::clamp(plan.count, 1, morvik::maxStages);
        return std::clamp(selectedStep ? selectedStep() : 0, 0, count - 1);
    }

    // One undoable plan edit on a fresh copy of the processor's plan.
    template <typename Change> void editPlan(Change&& change)
    {
        auto plan = copyPlan();
        change(plan);
        processor.setPlan(plan, true);
    }

    template <typename Change> void editSelectedStage(Change&& change)
    {
        // change is captured by reference, which holds because editPlan calls it at once, before
        // this function returns.
        editPlan([this, &change](morvik::Plan& plan)
                 { change(plan.stages[static_cast<std::size_t>(selectedStage(plan))]); });
    }

    // ---- callbacks ----

    void commitSeed()
    {
        if (refreshing)
            return;
        // An unchanged seed makes no plan edit, so Return followed by a focus loss leaves only one
        // undo step.
        const auto seed = seedFromText(seedEditor.getText());
        auto plan = copyPlan();
        if (plan.seed == seed)
            return;
        plan.seed = seed;
        processor.setPlan(plan, true);
    }

    void roomSelected()
    {
        if (refreshing)
            return;
        // Id 0 (nothing selected) and anything outside the four rooms are ignored.
        const int id = roomType.getSelectedId();
        if (id < 1 || id > 4)
            return;
        auto plan = copyPlan();
        // Choosing Impulse Response with no imported impulse puts the combo back on the plan's
        // room and opens the file dialog instead.
        if (id - 1 == morvik::roomImpulse && !hasImpulse())
        {
            // The room becomes Impulse Response only through a successful import.
            refresh();
            chooseImpulse();
            return;
        }
        // Re-choosing the current room makes no undo step.
        if (id - 1 == plan.room)
            return;
        plan.room = id - 1;
        processor.setPlan(plan, true);
        refresh();
    }

    bool hasImpulse() const
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        // An impulse counts as present exactly when it has a name; the name is read under the same
        // lock that guards the rest of the sound.
        return processor.impulseName.isNotEmpty();
    }

    void stageSelected()
    {
        const int id = stageSelect.getSelectedId();
        if (refreshing || id < 1)
            return;
        const int count = std::clamp(copyPlan().count, 1, morvik::maxStages);
        // The chosen repeat is capped by the count: id 5 with a count of 3 selects step 2.
        if (selectStep)
            selectStep(std::min(count - 1, id - 1));
        refresh();
    }

    void stageCountChosen()
    {
        const int id = stageCount.getSelectedId();
        if (refreshing || id < 1)
            return;
        auto plan = copyPlan();
        const int n = std::clamp(id, 1, morvik::maxStages);
        if (n == plan.count)
            return;
        plan.count = n;
        processor.setPlan(plan, true);
        // Pulls the selection into the new count: with step 6 selected and the count set to 4,
        // step 3 is selected.
        if (selectStep)
            selectStep(std::min(n - 1, selectedStep ? selectedStep() : 0));
        refresh();
    }

    void stageActionChosen()
    {
        const int id = stageAction.getSelectedId();
        if (refreshing || id < 1)
            return;
        auto plan = copyPlan();
        // The item id is turned into an action and capped at actionReturn, the last of the eight.
        const int action = std::min(id - 1, static_cast<int>(morvik::actionReturn));
        auto& stage = plan.stages[static_cast<std::size_t>(selectedStage(plan))];
        if (stage.action == action)
            return;
        stage.action = action;
        processor.setPlan(plan, true);
        refresh();
    }

    void copyStage()
    {
        const auto plan = copyPlan();
        // Copies the whole stage, mute flags included, for a later paste.
        clipboard = plan.stages[static_cast<std::size_t>(selectedStage(plan))];
        pasteButton.setEnabled(true);
    }

    // Unlike the graph's paste, this writes the whole stage, both mute flags included.
    void pasteStage()
    {
        if (!clipboard)
            return;
        editSelectedStage([this](morvik::Stage& stage) { stage = *clipboard; });
        refresh();
    }

    void resetStage()
    {
        // A default-constructed Stage replaces every value of the selected repeat.
        editSelectedStage([](morvik::Stage& stage) { stage = morvik::Stage{}; });
        refresh();
    }

    void fieldDragStarted(int i)
    {
        const auto index = static_cast<std::size_t>(i);
        dragging[index] = true;
        // The revision is read before the edit bracket opens; trySetStage compares against it on
        // each move of the drag.
        dragRevision[index] = processor.planRevision.load();
        processor.beginUserEdit();
    }

    void fieldDragEnded(int i)
    {
        dragging[static_cast<std::size_t>(i)] = false;
        processor.endUserEdit();
    }

    // A drag publishes every move at once inside the one undo bracket it opened; a move
    // that finds the plan changed by someone else ends that bracket and publishes nothing.
    // Any other change (typed, stepped) is an undo step of its own.
    void fieldEdited(int i)
    {
        if (refreshing)
            return;
        const auto index = static_cast<std::size_t>(i);
        const bool inDrag = dragging[index];
        if (!inDrag)
            processor.beginUserEdit();
        auto plan = copyPlan();
        const int s = selectedStage(plan);
        auto stage = plan.stages[static_cast<std::size_t>(s)];
        stageField(stage, i) = static_cast<float>(stageFields[index].getValue());
        // Editing intensity by hand clears legacyEchoStrength on this stage.
        if (i == fieldIntensity)
            stage.legacyEchoStrength = false;
        if (inDrag)
        {
            // If the plan has moved past the revision read at drag start (say 12 at the start and
            // 13 now), the move is dropped, the drag's bracket is closed and the controls are
            // reloaded.
            if (!processor.trySetStage(s, stage, dragRevision[index]))
            {
                dragging[index] = false;
                processor.endUserEdit();
                refresh();
            }
            return;
        }
        plan.stages[static_cast<std::size_t>(s)] = stage;
        // false is passed because this edit's undo bracket is already opened and closed around it
        // here.
        processor.setPlan(plan, false);
        processor.endUserEdit();
    }

    // ---- refresh ----

    void refreshTimingKnobs()
    {
        // Guards against the timing knobs not existing yet.
        if (knobs.size() < 2)
            return;
        const int behaviour = behaviourOf(rawValue(morvik::paramBehavior));
        // Free time is usable only while sync is below 0.5; Swing only under the groove behaviour
        // with evolve above 0.001.
        knobs[0]->setEnabled(liveValue(morvik::paramSync) < 0.5f);
        knobs[1]->setEnabled(behaviour == behaviourGroove &&
                             liveValue(morvik::paramEvolve) > 0.001f);
    }

    void refreshRepeatEditor(const morvik::Plan& plan)
    {
        const int count = std::clamp(plan.count, 1, morvik::maxStages);
        const int wanted = selectedStep ? selectedStep() : 0;
        const int s = std::clamp(wanted, 0, count - 1);
        // Writes the clamped selection back so the graph agrees with this editor.
        if (wanted != s && selectStep)
            selectStep(s);
        // The list is rebuilt only when the count changes; a count of 3 gives Repeat 1 to Repeat 3
        // with ids 1 to 3.
        if (stageSelect.getNumItems() != count)
        {
            stageSelect.clear(juce::dontSendNotification);
            for (int n = 1; n <= count; ++n)
                stageSelect.addItem("Repeat " + juce::String(n), n);
        }
        const auto& stage = plan.stages[static_cast<std::size_t>(s)];
        stageSelect.setSelectedId(s + 1, juce::dontSendNotification);
        stageCount.setSelectedId(count, juce::dontSendNotification);
        // The action is clamped to 0 to 7 so that it always names one of the eight items.
        stageAction.setSelectedId(std::clamp(stage.action, 0, 7) + 1, juce::dontSendNotification);
        stageMute.setToggleState(stage.mute, juce::dontSendNotification);
        const int behaviour = behaviourOf(rawValue(morvik::paramBehavior));
        // The slice field is enabled only when the action that takes effect, given the behaviour,
        // uses slices.
        stageFields[fieldSlice].setEnabled(sliceMatters(effectiveAction(plan, s, behaviour)));
        for (int i = 0; i < stageFieldCount; ++i)
        {
            auto& slider = stageFields[static_cast<std::size_t>(i)];
            // A field being dragged or typed in keeps the user's value rather than the plan's.
            if (dragging[static_cast<std::size_t>(i)] || slider.hasKeyboardFocus(true))
                continue;
            slider.setValue(stageField(stage, i), juce::dontSendNotification);
        }
    }

    int tabWithFocus() const
    {
        // Only an exact match with a tab button counts; focus on any other control gives -1.
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        for (int t = 0; t < tabCount; ++t)
            if (focused == &tabs[static_cast<std::size_t>(t)])
                return t;
        return -1;
    }

    // ---- drawing ----

    static void caption(juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area,
                        float height, juce::Colour colour, bool bold = false)
    {
        text(g, s, area, height, colour, bold, juce::Justification::left);
    }

    void paintSpaceTab(juce::Graphics& g)
    {
        card(g, {164.0f, 158.0f, 450.0f, 262.0f});
        card(g, {640.0f, 158.0f, 476.0f, 262.0f});
        caption(g, "REVERB TYPE", {195, 180, 390, 30}, 19.0f, liveColours::orange, true);
        caption(g, "IMPULSE RESPONSE", {670, 180, 390, 30}, 19.0f, liveColours::cyan, true);
        // Room and name are read under two short locks, each released before any drawing happens.
        int room = 0;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            room = processor.plan.room;
        }
        caption(g, roomHint(room), {195, 282, 390, 56}, 16.0f, liveColours::white);
        caption(g, "SPACE feeds the room. MIX blends dry and wet.", {195, 345, 390, 52}, 14.0f,
                liveColours::grey);
        juce::String name;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            name = processor.impulseName;
        }
        const auto line = impulseLine(impulseStatus, name);
        caption(g, line.text, {670, 278, 380, 64}, 16.0f, line.colour);
        // Length and channel count come from relaxed atomic reads, without the lock.
        caption(g,
                impulseDetails(processor.impulseLengthMs.load(std::memory_order_relaxed),
                               processor.impulseChannels.load(std::memory_order_relaxed)),
                {670, 342, 390, 62}, 14.0f, liveColours::grey);
    }

    void paintRepeatEditorTab(juce::Graphics& g)
    {
        card(g, {167.0f, 162.0f, 452.0f, 130.0f});
        card(g, {640.0f, 162.0f, 448.0f, 130.0f});
        card(g, {167.0f, 301.0f, 921.0f, 295.0f});
        caption(g,
                "Local repeat values. EVOLVE scales edits; SPACE also scales pan. MIX blends "
                "actions, not dry input.",
                {188, 600, 880, 25}, 13.0f, liveColours::grey);
    }

    void paintParameterTab(juce::Graphics& g)
    {
        card(g, {164.0f, 157.0f, 450.0f, 194.0f});
        card(g, {640.0f, 157.0f, 476.0f, 194.0f});
        card(g, {164.0f, 372.0f, 450.0f, 219.0f});
        card(g, {640.0f, 372.0f, 476.0f, 219.0f});
        static constexpr std::array<juce::Point<int>, 4> titleAt{
            {{188, 170}, {664, 170}, {188, 385}, {664, 385}}};
        // Titles are kept four per tab, so tab 1's third title is sectionTitles[1 * 4 + 2] =
        // sectionTitles[6]; only tabs 0 and 1 get here.
        for (std::size_t k = 0; k < titleAt.size(); ++k)
            caption(g, sectionTitles[static_cast<std::size_t>(currentTab) * 4 + k],
                    {titleAt[k].x, titleAt[k].y, 390, 25}, 16.0f, liveColours::orange, true);
        if (currentTab == 0)
            paintTimingTexts(g);
        else
            paintLevelTexts(g);
    }

    float rawValue(int parameterIndex) const
    {
        return processor.parameterValues[static_cast<std::size_t>(parameterIndex)]->load(
            std::memory_order_relaxed);
    }

    void paintTimingTexts(juce::Graphics& g)
    {
        caption(g, syncHint(rawValue(morvik::paramSync)), {188, 287, 390, 47}, 14.0f,
                liveColours::grey);
        caption(g, "Swing applies to GROOVE; EVOLVE sets its strength.", {664, 279, 390, 25}, 13.0f,
                liveColours::grey);
        caption(g,
                "Keep the source dry; capture a deliberate phrase.\nDisable THROW ONLY for "
                "continuous input.",
                {188, 531, 390, 47}, 14.0f, liveColours::grey);
        caption(g,
                "SPILL lets the tail decay. CUT fades wet audio.\nDry audio continues; host "
                "bypass may stop the tail.",
                {664, 478, 390, 87}, 14.0f, liveColours::grey);
    }

    void paintLevelTexts(juce::Graphics& g)
    {
        caption(g,
                "SPACE controls wet width. Low Mono keeps the\nbottom end together after stereo "
                "movement.",
                {188, 287, 390, 51}, 14.0f, liveColours::grey);
        caption(g,
                "Raises or lowers what feeds the delay.\nThe original dry signal is not changed.",
                {664, 287, 390, 51}, 14.0f, liveColours::grey);
        // The hint and its colour depend on both whether the sidechain is missing and the chosen
        // ducking source.
        const auto sidechain =
            sidechainHint(processor.sidechainMissing.load(std::memory_order_relaxed),
                          rawValue(morvik::paramDuckSource));
        caption(g, sidechain.text, {188, 480, 390, 87}, 14.0f, sidechain.colour);
        // The text and colour follow the engine's last output peak, read without locking.
        const auto output = outputHint(processor.engineOutputPeak.load(std::memory_order_relaxed));
        caption(g, output.text, {664, 510, 390, 65}, 14.0f, output.colour);
    }
};

} // namespace
