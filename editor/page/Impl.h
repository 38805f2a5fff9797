/*
 * Builds and drives the main editor page. The constructor creates the controls, binds knobs,
 * toggles and the behaviour and division boxes to the processor's parameter tree, wires their
 * callbacks and places everything at fixed page positions. refresh is the regular pass: it follows
 * SYNC and behaviour changes, copies plan fields into the engine and routing boxes, advances the
 * meter ballistics, and updates the preset, A/B and undo buttons and the status line. It repaints
 * only what a change in samples written, idle state, sound fingerprint, duck gain or status
 * requires. Shared processor state is read under soundLock or historyLock, or from atomics.
 * Overlay panels lie hidden over the page, and showPanel shows them one at a time.
 */
#pragma once

// The main page. Included only by the editor's translation unit, after the headers
// of every component it holds.

#include "Addresses.h"
#include "MorVikAudioProcessor.h"
#include "Outside.h"
#include "ParameterSpecs.h"
#include "Plan.h"
#include "Product.h"
#include "editor/MorVikAudioProcessorEditor.h"
#include "editor/advanced/Advanced.h"
#include "editor/browser/Browser.h"
#include "editor/canvas/Canvas.h"
#include "editor/graph/Graph.h"
#include "editor/help/HelpPanel.h"
#include "editor/page/HoverHelp.h"
#include "editor/page/MeterBallistics.h"
#include "editor/page/PageTexts.h"
#include "editor/page/SettingsMenu.h"
#include "editor/page/StatusLine.h"
#include "editor/page/UserEditBracket.h"
#include "editor/skin/Fonts.h"
#include "editor/skin/Skin.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Meter.h"
#include "editor/window/FitEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Impl is defined in this header but lives in the editor's one translation unit, so
// holding members of that unit's unnamed-namespace classes is sound.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif

namespace
{

// Builds a JUCE string from a view's pointer and length, read as UTF-8.
inline juce::String textOf(std::string_view s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

// The parameter identifier that the value-tree attachments use. row must be a valid index into
// parameterSpecs.
inline juce::String parameterId(int row)
{
    return textOf(morvik::parameterSpecs[static_cast<std::size_t>(row)].id);
}

// A page rectangle (x, y, width, height).
struct PageBounds
{
    int x, y, width, height;
    juce::Rectangle<int> rect() const { return {x, y, width, height}; }
};

// Page bounds for each knob index. The same index selects knobParameterRows and knobTooltips in
// buildKnobs.
constexpr std::array<PageBounds, knobCount> knobBounds{{{950, 145, 218, 214},
                                                        {407, 492, 124, 140},
                                                        {615, 492, 124, 140},
                                                        {823, 492, 124, 140},
                                                        {1031, 492, 124, 140},
                                                        {92, 508, 106, 120},
                                                        {222, 508, 106, 120},
                                                        {1094, 256, 98, 110}}};
// Smaller bounds for knob 0 while FRACTURE is shown, so the FRACTURE knob fits beside it.
constexpr PageBounds fractureEvolveBounds{944, 146, 176, 170};
// The TIME knob's height while synced, when it has no text box below it.
constexpr int syncedTimeKnobHeight = 114;

// A combo box's items from "|"-separated names, with identifiers from 1.
inline void addItems(juce::ComboBox& box, const char* names)
{
    // Item IDs start at 1, so choice n gets ID n + 1. This matches what the ComboBoxAttachments
    // and pickPlanItem expect.
    box.addItemList(juce::StringArray::fromTokens(names, "|", ""), 1);
}

// Popup items in the behaviours' accents by their identifier.
inline void colourItems(juce::ComboBox& box)
{
    // Colours each item of the built popup menu through the skin by its ID. It must run after the
    // items have been added.
    for (juce::PopupMenu::MenuItemIterator item(*box.getRootMenu()); item.next();)
        item.getItem().colour = Skin::behaviorColour(item.getItem().itemID);
}

} // namespace

// Holds the whole page for the editor: its controls, parameter attachments, overlay panels and the
// state compared from one refresh to the next.
class MorVikAudioProcessorEditor::Impl
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // The order matters. The page gets its size and look before controls are added, TIME is
    // attached after the knobs exist, and the panels and hover help are added after the page
    // controls so they lie above them. layout and refresh run last, so the first paint shows
    // current values.
    Impl(MorVikAudioProcessorEditor& owner, MorVikAudioProcessor& audioProcessor)
        : editor(owner), processor(audioProcessor), page(audioProcessor)
    {
        centreBoxTexts();
        page.setBounds(page.getX(), page.getY(), designWidth, designHeight);
        editor.addAndMakeVisible(page);
        page.setLookAndFeel(&skin);
        addPageControls();
        buildKnobs();
        buildTimeSelector();
        attachTime();
        buildToggles();
        buildBehaviorBox();
        buildPlanBoxes();
        watchUserEdits();
        setIdentifiersAndTooltips();
        buildPanels();
        buildHoverHelp();
        wireActions();
        layout();
        refresh();
    }

    ~Impl()
    {
        // A knob in the middle of a drag has its drag cancelled, so no drag gesture is left open
        // when the page goes.
        for (auto& knob : knobs)
            if (knob != nullptr && knob->dragging)
                knob->cancelDrag();
        // Unfinished edits in the advanced panel are cancelled as well.
        advanced.cancelEdits();
        // Hidden first, the controls rebuilt for the default look ask nothing of a
        // native window the host may already have destroyed.
        page.setVisible(false);
        // skin is a member of this object, so the page and its children must stop using it before
        // it is destroyed.
        page.setLookAndFeel(nullptr);
    }

    // Binds the TIME knob to the division or to the free time, as SYNC says.
    void attachTime()
    {
        // Recorded first, so that followTimeAndLayout can notice the next change of SYNC.
        syncShown = syncIsOn();
        auto& knob = *knobs[timeKnob];
        // A drag in progress belongs to the old parameter, so it is cancelled before that binding
        // goes.
        if (knob.dragging)
            knob.cancelDrag();
        // The old attachment is released before the new one is made, so only one parameter drives
        // the knob at any time.
        timeAttachment.reset();
        // Synced divisions show no text box. Free milliseconds show a 110 by 24 box below the
        // knob.
        knob.setTextBoxStyle(syncShown ? juce::Slider::NoTextBox : juce::Slider::TextBoxBelow,
                             false, 110, 24);
        const int row = syncShown ? morvik::paramTimeDivision : morvik::paramTimeFreeMs;
        timeAttachment =
            std::make_unique<SliderAttachment>(processor.valueTreeState, parameterId(row), knob);
        // The index and component ID follow the bound row, so the knob reports the parameter it
        // now edits.
        knob.parameterIndex = row;
        knob.setComponentID(parameterId(row));
        timeSelector.setVisible(syncShown);
        // Lays out again, because the TIME knob's height depends on syncShown.
        layout();
    }

    // Places every control; EVOLVE shrinks to make room for FRACTURE in that behaviour.
    void layout()
    {
        // Positions are absolute on the fixed page design. fractureShown is recorded here so
        // followTimeAndLayout can notice a behaviour change.
        fractureShown = showsFracture(rawValue(morvik::paramBehavior));
        presetButton.setBounds(496, 16, 238, 34);
        compareAButton.setBounds(758, 16, 46, 34);
        compareBButton.setBounds(814, 16, 46, 34);
        compareCopyButton.setBounds(870, 16, 66, 34);
        undoButton.setBounds(956, 16, 46, 34);
        graph.setBounds(70, 82, 828, 330);
        redoButton.setBounds(1012, 16, 46, 34);
        helpButton.setBounds(1162, 16, 38, 34);
        settingsButton.setBounds(1210, 16, 50, 34);
        behaviorBox.setBounds(90, 98, 132, 26);
        inMeter.setBounds(16, 82, 40, 552);
        outMeter.setBounds(1224, 82, 40, 552);
        engineBox.setBounds(932, 375, 158, 26);
        routingBox.setBounds(1096, 375, 90, 26);
        timeSelector.setBounds(420, 608, 98, 24);
        syncToggle.setBounds(36, 660, 142, 28);
        throwButton.setBounds(194, 660, 142, 28);
        holdToggle.setBounds(352, 660, 142, 28);
        safeToggle.setBounds(510, 660, 142, 28);
        bypassToggle.setBounds(668, 660, 142, 28);
        panicButton.setBounds(826, 660, 142, 28);
        advancedButton.setBounds(984, 660, 256, 28);
        for (int i = 0; i < knobCount; ++i)
            knobs[static_cast<std::size_t>(i)]->setBounds(
                knobBounds[static_cast<std::size_t>(i)].rect());
        if (fractureShown)
            knobs[0]->setBounds(fractureEvolveBounds.rect());
        // setSize keeps the knob's position and only shortens it to 114 pixels while synced, when
        // there is no text box.
        if (syncShown)
            knobs[timeKnob]->setSize(knobBounds[timeKnob].width, syncedTimeKnobHeight);
        knobs[fractureKnob]->setVisible(fractureShown);
    }

    // The page's poll of the processor, 30 times a second and after every action.
    void refresh()
    {
        // Rebinding and relayout come first, so the rest of the pass works on the current layout.
        followTimeAndLayout();
        followPlanBoxes();
        const auto now = nowMs();
        const auto samples = processor.engineSamplesWritten.load();
        // The sample count works as a heartbeat: it moves only while the host processes audio.
        const bool samplesChanged = samples != lastSamplesWritten;
        if (samplesChanged)
            lastSampleChange = now;
        // Idle means no new samples for more than 300 ms, for example a stopped host. The meters
        // and the graph then show the idle state.
        const bool hostIdle = now - lastSampleChange > 300.0;
        updateMeters(samples, samplesChanged, hostIdle, now);
        updatePresetAndCompare();
        updateHistoryButtons();
        const auto status = updateStatus(hostIdle);

        // The fingerprint is taken under soundLock. Any change to it counts as an edit to the
        // sound.
        std::uint64_t fingerprint = 0;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            fingerprint = processor.soundFingerprintUnlocked();
        }
        const bool idleChanged = hostIdle != lastIdle;
        const bool soundChanged = fingerprint != lastFingerprint;
        // The advanced panel refreshes only while it is visible and something it shows may have
        // changed.
        if (advanced.isVisible() && (samplesChanged || idleChanged || soundChanged))
            advanced.refresh();
        repaintMeters(idleChanged);
        // A NaN duck gain counts as a change.
        const float duckGain = processor.engineDuckGain.load();
        // Set before any repaint, so the graph draws with the new idle state.
        graph.audioIdle = hostIdle;
        if (samplesChanged || idleChanged || soundChanged || !(duckGain == lastDuckGain))
            graph.repaint();
        // The whole page repaints only for a sound or status change. pageRepaints counts these for
        // the readout.
        if (soundChanged || status != lastStatus)
        {
            page.repaint();
            ++pageRepaints;
        }
        // The last-seen values are stored after every comparison, so the next pass compares
        // against this one.
        lastFingerprint = fingerprint;
        lastIdle = hostIdle;
        lastDuckGain = duckGain;
        lastStatus = status;
        // The hover help comes last, after this pass's panel and repaint changes.
        updateHoverHelp(now);
    }

    // The SET button's menu, built afresh with the current ticks and enabled states.
    juce::PopupMenu buildMenu()
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel(&skin);
        menu.addItem(settings::help, "Help & Quick Start...");
        menu.addItem(settings::about, "About & Legal...");
        menu.addSeparator();

        juce::PopupMenu metering;
        const float meterMs = processor.meterMs.load();
        // An item is ticked when isMeterResponse matches the stored response. IDs continue from
        // firstMeterResponse, so chooseSetting can get the index back by subtraction.
        for (int i = 0; i < static_cast<int>(settings::meterResponses.size()); ++i)
        {
            const auto& choice = settings::meterResponses[static_cast<std::size_t>(i)];
            metering.addItem(settings::firstMeterResponse + i, choice.text, true,
                             settings::isMeterResponse(meterMs, choice.value));
        }
        menu.addSubMenu("Metering response", metering);

        juce::PopupMenu sizes;
        const float uiScale = processor.uiScale.load();
        for (int i = 0; i < static_cast<int>(settings::uiSizes.size()); ++i)
        {
            const auto& choice = settings::uiSizes[static_cast<std::size_t>(i)];
            sizes.addItem(settings::firstUiSize + i, choice.text, true,
                          settings::isUiSize(uiScale, choice.value));
        }
        menu.addSubMenu("UI Size (fits display)", sizes);
        // Ticked from the current flag; choosing the item flips it.
        menu.addItem(settings::reducedMotion, "Reduced Motion", true,
                     processor.reducedMotion.load());
        menu.addSeparator();

        // Undo and Redo are enabled according to the stacks as they stand when the menu is built.
        bool canUndo = false;
        bool canRedo = false;
        {
            const std::lock_guard<std::mutex> lock(processor.historyLock);
            canUndo = !processor.undoStack.empty();
        }
        {
            const std::lock_guard<std::mutex> lock(processor.historyLock);
            canRedo = !processor.redoStack.empty();
        }
        menu.addItem(settings::undo, "Undo", canUndo);
        menu.addItem(settings::redo, "Redo", canRedo);
        menu.addItem(settings::resetSound, "Reset sound to default");
        menu.addSeparator();
        menu.addItem(settings::visitSite,
                     "Visit " + juce::URL(novarilumex::release::siteAddress).getDomain());
        menu.addItem(settings::copySupportInfo, "Copy support info");
        menu.addSeparator();
        // A disabled item that shows only the product name, version and host format.
        menu.addItem(settings::version,
                     juce::String(novarilumex::release::productName) + " " +
                         novarilumex::release::productVersion + " / " +
                         hostFormatName(processor.wrapperType),
                     false);
        return menu;
    }

    // Opens the settings menu under the SET button. The answer comes later, when the
    // window may be gone: the callback holds only a weak reference to the window.
    void menu()
    {
        // settingsChosen receives a pointer that becomes null if the editor is deleted before the
        // menu returns.
        juce::Component::SafePointer<MorVikAudioProcessorEditor> window(&editor);
        buildMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&settingsButton),
                                  [window](int result)
                                  { MorVikAudioProcessorEditor::settingsChosen(window, result); });
    }

    // Does what a settings menu item says, then refreshes the page.
    void chooseSetting(int result)
    {
        // Both offsets are computed first, and each is used only when it falls inside its list.
        // For example, a result two above firstUiSize selects uiSizes[2].
        const int meterItem = result - settings::firstMeterResponse;
        const int sizeItem = result - settings::firstUiSize;
        if (result == settings::help || result == settings::about)
        {
            helpPanel.showTab(result == settings::help ? 0 : 3); // tab 3 is ABOUT
            showPanel(helpPanel);
        }
        else if (result == settings::reducedMotion)
            processor.reducedMotion.store(!processor.reducedMotion.load());
        else if (result == settings::undo || result == settings::redo)
            processor.navigateHistory(result == settings::redo);
        else if (result == settings::resetSound)
            processor.resetSound();
        else if (result == settings::visitSite)
            novarilumex::release::outside().openLink(novarilumex::release::siteAddress);
        else if (result == settings::copySupportInfo)
            novarilumex::release::outside().copyText(supportInformation(processor.wrapperType));
        else if (meterItem >= 0 && meterItem < static_cast<int>(settings::meterResponses.size()))
            processor.meterMs.store(
                settings::meterResponses[static_cast<std::size_t>(meterItem)].value);
        else if (sizeItem >= 0 && sizeItem < static_cast<int>(settings::uiSizes.size()))
        {
            // The scale is stored on the processor and the window is refitted to it at once.
            const float scale = settings::uiSizes[static_cast<std::size_t>(sizeItem)].value;
            processor.setUiScale(scale);
            fitEditor(editor, scale);
        }
        // A result that matches no item, such as that of a dismissed menu, only refreshes the
        // page.
        refresh();
    }

    // What the page shows, for the editor's readout.
    MorVikAudioProcessorEditor::Readout readout() const
    {
        MorVikAudioProcessorEditor::Readout r;
        r.status = page.status;
        r.statusWarning = page.statusWarning;
        r.meterLevel = {inMeter.level, outMeter.level};
        r.meterPeak = {inMeter.peak, outMeter.peak};
        r.meterMode = {inMeter.mode, outMeter.mode};
        // Both meters get the same idle flag in updateMeters, so the input meter's value stands
        // for both.
        r.meterIdle = inMeter.idle;
        r.meterRepaints = meterRepaints;
        r.pageRepaints = pageRepaints;
        return r;
    }

    // Escape: every overlay closes and the focus goes back to the pattern graph.
    void closeOverlays()
    {
        // Unfinished advanced edits are cancelled before the panel hides.
        advanced.cancelEdits();
        for (auto* panel : overlayPanels())
            panel->setVisible(false);
        graph.grabKeyboardFocus();
    }

    MorVikAudioProcessorEditor& editor;
    MorVikAudioProcessor& processor;
    Skin skin;
    Canvas page;
    // Graph, Browser, UserEditBracket and Advanced are built from processor, which is declared
    // before them, so it is already bound.
    Graph graph{processor};
    Meter inMeter;
    Meter outMeter;
    // Filled by buildKnobs. layout and attachTime index these pointers without checking for null,
    // so they must run after it.
    std::array<std::unique_ptr<Knob>, knobCount> knobs;
    // Attachments for every knob except TIME. TIME's attachment is held separately because
    // attachTime swaps its parameter.
    juce::OwnedArray<SliderAttachment> knobAttachments;
    std::unique_ptr<SliderAttachment> timeAttachment;
    juce::TextButton presetButton;
    juce::TextButton compareAButton{"A"};
    juce::TextButton compareBButton{"B"};
    juce::TextButton compareCopyButton{"COPY"};
    juce::TextButton undoButton{juce::String::charToString(static_cast<juce::juce_wchar>(0x21b6))};
    juce::TextButton redoButton{juce::String::charToString(static_cast<juce::juce_wchar>(0x21b7))};
    juce::TextButton helpButton{"?"};
    juce::TextButton settingsButton{"SET"};
    juce::TextButton throwButton{"THROW"};
    juce::TextButton panicButton{"PANIC"};
    juce::TextButton advancedButton{"ADVANCED"};
    juce::ToggleButton syncToggle{"SYNC"};
    juce::ToggleButton holdToggle{"HOLD"};
    juce::ToggleButton safeToggle{"SAFE"};
    juce::ToggleButton bypassToggle{"BYPASS"};
    juce::ComboBox behaviorBox;
    juce::ComboBox timeSelector;
    juce::ComboBox engineBox;
    juce::ComboBox routingBox;
    juce::OwnedArray<ButtonAttachment> toggleAttachments;
    std::unique_ptr<ComboBoxAttachment> behaviorAttachment;
    std::unique_ptr<ComboBoxAttachment> timeSelectorAttachment;
    // Turns toggle and box changes into single user edits.
    UserEditBracket editBracket{processor};
    HelpPanel helpPanel;
    Browser browser{processor};
    // The advanced panel reads and sets the graph's selected step.
    Advanced advanced{processor, [this] { return graph.selected; },
                      [this](int step)
                      {
                          // A step chosen in the advanced panel becomes the graph's selection and
                          // is drawn at once.
                          graph.selected = step;
                          graph.repaint();
                      }};
    // Shows the tooltip of the control under the pointer. It lets clicks pass through.
    juce::Label hoverHelp;

    // Refresh state.
    HoverTimer hover;
    // The sample count seen in the previous pass, compared on each refresh to detect new audio.
    std::uint64_t lastSamplesWritten = 0;
    // attachTime in the constructor sets it from the parameter straight away.
    bool syncShown = true;
    bool fractureShown = false;
    double lastSampleChange = 0.0;
    // Time of the previous meter update. The idle ballistics step by the time elapsed since then.
    double lastTick = 0.0;
    MeterBallistics ballistics;
    std::uint64_t lastFingerprint = 0;
    float lastDuckGain = -1.0f;
    bool lastIdle = true;
    juce::String lastStatus;
    // -1 makes the first followPlanBoxes pass write both boxes. pickPlanItem sets them back to -1
    // to force another write.
    int lastAlgorithm = -1;
    int lastRouting = -1;
    std::array<float, 2> lastMeterLevel{};
    std::array<float, 2> lastMeterPeak{};
    // -1 differs from every mode, so the first pass repaints both meters.
    std::array<int, 2> lastMeterMode{-1, -1};
    int meterRepaints = 0;
    int pageRepaints = 0;

private:
    float rawValue(int row) const
    {
        // Each value is read on its own, so relaxed ordering is enough; nothing else is ordered
        // against it.
        return processor.parameterValues[static_cast<std::size_t>(row)]->load(
            std::memory_order_relaxed);
    }

    bool syncIsOn() const
    {
        const float sync = rawValue(morvik::paramSync);
        // A non-finite value counts as on. Otherwise SYNC is on above 0.5 after clamping, so 0.6
        // is on and 0.4 is off.
        return (std::isfinite(sync) ? std::clamp(sync, 0.0f, 1.0f) : 1.0f) > 0.5f;
    }

    static double nowMs() { return static_cast<double>(novarilumex::release::outside().nowMs()); }

    // The overlay panels the page holds, bottom to top.
    std::vector<juce::Component*> overlayPanels() { return {&helpPanel, &browser, &advanced}; }

    // Shows one overlay panel in front, with the keyboard focus; the others and the
    // hover help hide.
    void showPanel(juce::Component& wanted)
    {
        // Hiding every panel first means only one overlay shows. The hover help hides too, so it
        // does not cover the panel.
        for (auto* panel : overlayPanels())
            panel->setVisible(false);
        hoverHelp.setVisible(false);
        wanted.setVisible(true);
        // Brings the panel in front and then gives it the keyboard focus.
        wanted.toFront(true);
        wanted.grabKeyboardFocus();
    }

    void centreBoxTexts()
    {
        for (auto* box : {&engineBox, &routingBox, &timeSelector})
            box->setJustificationType(juce::Justification::centred);
    }

    // The page's children, bottom to top.
    void addPageControls()
    {
        // The order of adding is the stacking order: the graph is at the bottom and later controls
        // draw over it.
        for (juce::Component* control : std::initializer_list<juce::Component*>{
                 &graph,          &inMeter,     &outMeter,     &presetButton,      &compareAButton,
                 &compareBButton, &undoButton,  &redoButton,   &compareCopyButton, &helpButton,
                 &settingsButton, &throwButton, &panicButton,  &advancedButton,    &syncToggle,
                 &holdToggle,     &safeToggle,  &bypassToggle, &behaviorBox,       &timeSelector,
                 &engineBox,      &routingBox})
            page.addAndMakeVisible(control);
    }

    void buildKnobs()
    {
        for (int i = 0; i < knobCount; ++i)
        {
            // Maps the knob index to its parameter row. The TIME knob starts on its listed row,
            // but attachTime rebinds it.
            const int row = knobParameterRows[static_cast<std::size_t>(i)];
            auto knob = std::make_unique<Knob>(processor, row);
            knob->setComponentID(parameterId(row));
            const char* tooltip = knobTooltips[static_cast<std::size_t>(i)];
            // Without a custom tooltip, the knob falls back to the parameter's name.
            knob->setTooltip(
                tooltip != nullptr
                    ? juce::String(tooltip)
                    : textOf(morvik::parameterSpecs[static_cast<std::size_t>(row)].name));
            // Drag start and end enclose the whole gesture as one user edit on the processor.
            knob->onDragStart = [this] { processor.beginUserEdit(); };
            knob->onDragEnd = [this] { processor.endUserEdit(); };
            page.addAndMakeVisible(*knob);
            // TIME gets no attachment here; attachTime creates one for the row that SYNC selects.
            if (i != timeKnob)
                knobAttachments.add(std::make_unique<SliderAttachment>(processor.valueTreeState,
                                                                       parameterId(row), *knob));
            knobs[static_cast<std::size_t>(i)] = std::move(knob);
        }
    }

    void buildTimeSelector()
    {
        addItems(timeSelector, divisionItems);
        timeSelector.setComponentID("time.selector");
        // Stays bound at all times; only its visibility follows SYNC.
        timeSelectorAttachment = std::make_unique<ComboBoxAttachment>(
            processor.valueTreeState, parameterId(morvik::paramTimeDivision), timeSelector);
    }

    void buildToggles()
    {
        const std::array<std::pair<juce::ToggleButton*, int>, 4> toggles{
            {{&syncToggle, morvik::paramSync},
             {&holdToggle, morvik::paramHold},
             {&safeToggle, morvik::paramSafe},
             {&bypassToggle, morvik::paramInternalBypass}}};
        for (auto [toggle, row] : toggles)
        {
            toggle->setComponentID(parameterId(row));
            toggleAttachments.add(std::make_unique<ButtonAttachment>(processor.valueTreeState,
                                                                     parameterId(row), *toggle));
        }
    }

    void buildBehaviorBox()
    {
        addItems(behaviorBox, behaviorItems);
        behaviorBox.setComponentID("behavior");
        behaviorAttachment = std::make_unique<ComboBoxAttachment>(
            processor.valueTreeState, parameterId(morvik::paramBehavior), behaviorBox);
        // Coloured after the items exist, because colourItems walks the built menu.
        colourItems(behaviorBox);
    }

    // Toggles and the parameter boxes change the sound in one step each, like a knob gesture.
    void watchUserEdits()
    {
        editBracket.watch(syncToggle, morvik::paramSync);
        editBracket.watch(holdToggle, morvik::paramHold);
        editBracket.watch(safeToggle, morvik::paramSafe);
        editBracket.watch(bypassToggle, morvik::paramInternalBypass);
        editBracket.watch(behaviorBox, morvik::paramBehavior);
        editBracket.watch(timeSelector, morvik::paramTimeDivision);
    }

    void buildPlanBoxes()
    {
        addItems(engineBox, engineItems);
        engineBox.setComponentID("engine.algorithm");
        colourItems(engineBox);
        engineBox.setTooltip(tip::engine);
        // The box edits the plan's algorithm field rather than a parameter, so it has no
        // attachment.
        engineBox.onChange = [this] { pickPlanItem(engineBox, &morvik::Plan::algorithm); };

        addItems(routingBox, routingItems);
        routingBox.setComponentID("delay.routing");
        routingBox.setTooltip(tip::routing);
        routingBox.onChange = [this] { pickPlanItem(routingBox, &morvik::Plan::routing); };
    }

    void setIdentifiersAndTooltips()
    {
        presetButton.setComponentID("preset");
        compareAButton.setComponentID("compare.a");
        compareBButton.setComponentID("compare.b");
        compareCopyButton.setComponentID("compare.copy");
        undoButton.setComponentID("undo");
        redoButton.setComponentID("redo");
        helpButton.setComponentID("help.open");
        settingsButton.setComponentID("settings");
        throwButton.setComponentID("throw_trigger");
        panicButton.setComponentID("panic_trigger");
        advancedButton.setComponentID("advanced.open");

        // The hover help appears only for controls with a tooltip. The knobs and plan boxes got
        // theirs earlier.
        compareAButton.setTooltip(tip::compare);
        compareCopyButton.setTooltip(tip::compareCopy);
        throwButton.setTooltip(tip::throwButton);
        holdToggle.setTooltip(tip::hold);
        safeToggle.setTooltip(tip::safe);
        bypassToggle.setTooltip(tip::bypass);
        panicButton.setTooltip(tip::panic);
    }

    // The overlay panels lie hidden over the whole page until opened.
    void buildPanels()
    {
        for (auto* panel : std::initializer_list<PanelBase*>{&helpPanel, &browser, &advanced})
        {
            page.addChildComponent(panel);
            // Each panel covers the whole 1280 by 720 page and draws its own frame inside that
            // area.
            panel->setBounds(0, 0, 1280, 720);
            // Closing any panel gives the focus back to the graph.
            panel->onClosed = [this] { graph.grabKeyboardFocus(); };
        }
    }

    void buildHoverHelp()
    {
        page.addChildComponent(hoverHelp);
        hoverHelp.setComponentID("hover.help");
        hoverHelp.setColour(juce::Label::backgroundColourId, juce::Colour(0xff0d0e0f));
        hoverHelp.setColour(juce::Label::outlineColourId, juce::Colour(0xffff7900));
        hoverHelp.setFont(uiFont(12.0f, juce::Font::plain));
        // Clicks pass through the label to the control under it.
        hoverHelp.setInterceptsMouseClicks(false, false);
    }

    void wireActions()
    {
        compareAButton.onClick = [this]
        {
            // The refresh shows the chosen slot at once instead of at the next poll.
            processor.selectCompare(0);
            refresh();
        };
        compareBButton.onClick = [this]
        {
            processor.selectCompare(1);
            refresh();
        };
        compareCopyButton.onClick = [this] { copyToOtherSlot(); };
        presetButton.onClick = [this]
        {
            showPanel(browser);
            // The browser opens with its search field focused.
            browser.search.grabKeyboardFocus();
        };
        settingsButton.onClick = [this] { menu(); };
        helpButton.onClick = [this]
        {
            helpPanel.showTab(0);
            showPanel(helpPanel);
        };
        advancedButton.onClick = [this]
        {
            advanced.showTab(0);
            showPanel(advanced);
        };
        // The graph has stored its selection already; an edit request opens the stage's editor.
        graph.onSelect = [this](int, bool openEditor)
        {
            if (openEditor)
            {
                advanced.showTab(Advanced::tabRepeatEditor);
                showPanel(advanced);
            }
            else
                advanced.refresh();
        };
        undoButton.onClick = [this]
        {
            processor.navigateHistory(false);
            refresh();
        };
        redoButton.onClick = [this]
        {
            processor.navigateHistory(true);
            refresh();
        };
        // Triggers are fired on the processor directly rather than through a button attachment.
        throwButton.onClick = [this] { processor.fireTrigger(morvik::paramThrowTrigger); };
        panicButton.onClick = [this] { processor.fireTrigger(morvik::paramPanicTrigger); };
        inMeter.onClick = [this] { cycleMeterMode(processor.inputMeterMode); };
        outMeter.onClick = [this] { cycleMeterMode(processor.outputMeterMode); };
        inMeter.setComponentID("meter.input");
        outMeter.setComponentID("meter.output");
        // Both meters are built the same way; only the output meter is marked here.
        outMeter.isInput = false;
    }

    void cycleMeterMode(std::atomic<int>& mode)
    {
        // The double modulo keeps the mode within 0..2 even for a negative stored value. For
        // example, -2 gives ((-1 % 3) + 3) % 3 = 2, and 2 gives 0.
        mode.store(((mode.load() + 1) % 3 + 3) % 3);
        refresh();
    }

    // A/B COPY: the current sound overwrites the slot that is not active. Not an
    // undoable edit; the host only learns that its song changed.
    void copyToOtherSlot()
    {
        // The snapshot is taken first and stored into the slot afterwards under soundLock.
        const auto snapshot = processor.captureSound();
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            // The other of the two slots: 0 gives 1, and anything else gives 0.
            const int other = processor.compareActive == 0 ? 1 : 0;
            processor.compareSlots[static_cast<std::size_t>(other)] = snapshot;
        }
        // The host is told only that state outside the parameters changed.
        processor.updateHostDisplay(
            juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
    }

    // The ENGINE and routing boxes edit the plan: a pick that changes the field
    // publishes it as one undoable edit; picking the current item does nothing. The
    // next refresh writes both boxes from the plan again, so a box never keeps
    // showing a pick the plan does not hold.
    void pickPlanItem(juce::ComboBox& box, std::int32_t morvik::Plan::*field)
    {
        // Forgetting the last values makes the next refresh rewrite both boxes from the plan, even
        // when this pick is rejected.
        lastAlgorithm = -1;
        lastRouting = -1;
        const int id = box.getSelectedId();
        // Only IDs 1..4 are accepted. An ID of 0 means nothing is selected.
        if (id < 1 || id > 4)
            return;
        morvik::Plan copy;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            // The plan is copied under the lock and edited outside it.
            copy = processor.plan;
        }
        // IDs are one above the stored field, so ID 3 stores 2.
        if (copy.*field == id - 1)
            return;
        copy.*field = id - 1;
        processor.setPlan(copy, true);
    }

    void followTimeAndLayout()
    {
        // A change of SYNC rebinds the knob, and attachTime also lays out, so that branch needs no
        // separate layout.
        if (syncIsOn() != syncShown)
            attachTime();
        else if (fractureShown != showsFracture(rawValue(morvik::paramBehavior)))
            layout();
    }

    void followPlanBoxes()
    {
        int algorithm = 0;
        int routing = 0;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            // Kept here so that updateStatus, later in the same pass, can use it.
            throwOnly = processor.plan.throwOnly;
            algorithm = processor.plan.algorithm;
            routing = processor.plan.routing;
        }
        if (routing != lastRouting)
        {
            lastRouting = routing;
            // dontSendNotification keeps onChange, and therefore pickPlanItem, from running for
            // this programmatic change.
            routingBox.setSelectedId(routing + 1, juce::dontSendNotification);
        }
        if (algorithm != lastAlgorithm)
        {
            lastAlgorithm = algorithm;
            engineBox.setSelectedId(algorithm + 1, juce::dontSendNotification);
        }
    }

    void updateMeters(std::uint64_t samples, bool samplesChanged, bool hostIdle, double now)
    {
        // exchange reads and clears each peak hold, so each peak the audio side reports is used in
        // one pass only.
        const std::array<float, 2> peaks{processor.inputPeakHold.exchange(0.0f),
                                         processor.outputPeakHold.exchange(0.0f)};
        const int hold = MeterBallistics::holdPasses(processor.meterMs.load());
        // When the sample count drops back to zero after being non-zero, the held peaks are
        // dropped.
        if (samples == 0 && lastSamplesWritten != 0)
            ballistics.forgetPeaks();
        // With new audio, the ballistics advance one step per pass. When idle, they decay by the
        // elapsed time. In between, within 300 ms of the last samples, they hold still.
        if (samplesChanged)
            ballistics.advance(
                peaks, {processor.engineInputRms.load(), processor.engineOutputRms.load()}, hold);
        else if (hostIdle)
            ballistics.advanceIdle(peaks, now - lastTick, hold);
        lastTick = now;

        const std::array<Meter*, 2> meters{&inMeter, &outMeter};
        const std::array<int, 2> modes{processor.inputMeterMode.load(),
                                       processor.outputMeterMode.load()};
        for (std::size_t c = 0; c < 2; ++c)
        {
            meters[c]->mode = modes[c];
            meters[c]->peak = ballistics.peakShown[c];
            // Mode 0 shows the peak as the level; the other modes show RMS.
            meters[c]->level = modes[c] != 0 ? ballistics.rmsShown[c] : ballistics.peakShown[c];
            meters[c]->idle = hostIdle;
        }
        lastSamplesWritten = samples;
    }

    void updatePresetAndCompare()
    {
        juce::String name;
        int active = 0;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            name = processor.presetName;
            active = processor.compareActive;
        }
        bool modified = false;
        {
            const std::lock_guard<std::mutex> lock(processor.soundLock);
            // Compares the fingerprint from when the sound was loaded with the current one. Any
            // difference adds " *" after the name.
            modified = processor.loadedFingerprint != processor.soundFingerprintUnlocked();
        }
        const auto text = modified ? name + " *" : name;
        // The text is set only when it differs, to avoid needless repaints.
        if (presetButton.getButtonText() != text)
            presetButton.setButtonText(text);
        compareAButton.setToggleState(active == 0, juce::dontSendNotification);
        compareBButton.setToggleState(active == 1, juce::dontSendNotification);
    }

    void updateHistoryButtons()
    {
        bool canUndo = false;
        bool canRedo = false;
        {
            const std::lock_guard<std::mutex> lock(processor.historyLock);
            canUndo = !processor.undoStack.empty();
        }
        {
            const std::lock_guard<std::mutex> lock(processor.historyLock);
            canRedo = !processor.redoStack.empty();
        }
        undoButton.setEnabled(canUndo);
        redoButton.setEnabled(canRedo);
    }

    juce::String updateStatus(bool hostIdle)
    {
        StatusInputs in;
        in.sidechainMissing = processor.sidechainMissing.load();
        in.timeLimited = processor.engineTimeLimited.load();
        const float bypass = rawValue(morvik::paramInternalBypass);
        // Bypass counts as on above 0.5, and NaN counts as off, unlike SYNC.
        in.bypassOn = std::isfinite(bypass) && std::min(bypass, 1.0f) > 0.5f;
        const float tail = rawValue(morvik::paramBypassTail);
        // The tail is clamped to 0..1, with NaN read as 0.
        in.bypassTail = std::isfinite(tail) ? std::clamp(tail, 0.0f, 1.0f) : 0.0f;
        in.holding = processor.engineHolding.load();
        in.throwOpen = processor.engineThrowOpen.load();
        in.throwOnly = throwOnly;
        in.bpm = processor.hostBpm.load();
        in.tempoFallback = processor.tempoFallback.load();
        in.wantedMs =
            wantedDelayMs(rawValue(morvik::paramSync), rawValue(morvik::paramTimeDivision),
                          rawValue(morvik::paramTimeFreeMs), in.bpm, processor.beatsPerBar.load());
        in.hostIdle = hostIdle;
        in.delayMs = processor.engineDelayMs.load();
        page.statusWarning = false;
        // composeStatus builds the text and the warning flag from these inputs; the page then
        // shows both.
        const auto line = composeStatus(in);
        page.status = line.text;
        page.statusWarning = line.warning;
        return line.text;
    }

    void repaintMeters(bool idleChanged)
    {
        const std::array<Meter*, 2> meters{&inMeter, &outMeter};
        // A tolerance of 1e-6 ignores tiny float differences. Any change in either meter repaints
        // both.
        bool changed = idleChanged;
        for (std::size_t c = 0; c < 2; ++c)
            changed = changed || meters[c]->mode != lastMeterMode[c] ||
                      std::abs(meters[c]->level - lastMeterLevel[c]) > 1.0e-6f ||
                      std::abs(meters[c]->peak - lastMeterPeak[c]) > 1.0e-6f;
        if (!changed)
            return;
        for (std::size_t c = 0; c < 2; ++c)
        {
            lastMeterMode[c] = meters[c]->mode;
            lastMeterLevel[c] = meters[c]->level;
            lastMeterPeak[c] = meters[c]->peak;
            meters[c]->repaint();
        }
        ++meterRepaints;
    }

    // The tooltip of the control under the pointer, when the help may show.
    const juce::Component* hoverTarget(juce::Point<int> p, juce::String& tooltip)
    {
        // No help while the window is hidden, the pointer is off the page or a mouse button is
        // held down.
        if (!editor.isShowing() || !page.isMouseOver(true) || !page.getLocalBounds().contains(p) ||
            juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            return nullptr;
        // Any open overlay suppresses the hover help.
        for (auto* panel : overlayPanels())
            if (panel->isVisible())
                return nullptr;
        // Walks from the deepest component up towards the page and stops at the first non-empty
        // tooltip, so a child without a tooltip falls back to its parent's.
        for (auto* c = page.getComponentAt(p); c != nullptr; c = c->getParentComponent())
        {
            if (auto* client = dynamic_cast<juce::TooltipClient*>(c))
            {
                tooltip = client->getTooltip();
                if (tooltip.isNotEmpty())
                    return c;
            }
            if (c == &page)
                break;
        }
        return nullptr;
    }

    void updateHoverHelp(double now)
    {
        juce::Point<int> p{-1, -1};
        juce::String tooltip;
        const juce::Component* target = nullptr;
        if (editor.isShowing())
        {
            // The screen position is converted to page coordinates and rounded, so HoverTimer
            // compares whole-unit points.
            const auto mouse = page.getLocalPoint(
                nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
            p = {static_cast<int>(std::nearbyint(mouse.x)),
                 static_cast<int>(std::nearbyint(mouse.y))};
            target = hoverTarget(p, tooltip);
        }
        // A null target restarts the wait, and so does any move.
        const auto bounds = hover.update(target, p, now);
        if (!bounds)
        {
            hoverHelp.setVisible(false);
            return;
        }
        hoverHelp.setText(tooltip, juce::dontSendNotification);
        hoverHelp.setBounds(*bounds);
        hoverHelp.setVisible(true);
        // Raises the label without taking the focus.
        hoverHelp.toFront(false);
    }

    // Copied from the plan in followPlanBoxes and read by updateStatus.
    bool throwOnly = false;
};
