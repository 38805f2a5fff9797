/*
 * Builds the help overlay. Four tab buttons choose the text in a read-only body, and the ABOUT tab
 * also shows the About actions and draws the logos. Every tab change goes through showTab. It
 * clears the body, rebuilds it through the write functions, which add styled runs at the caret,
 * and then lays out and repaints. chooseTab also moves the focus. The panel listens for keys on
 * each tab button, so arrows, Home and End reach keyPressed and from there chooseTab. The
 * constructor registers that listener on every tab and the destructor removes it.
 */
#pragma once

#include "AboutActions.h"
#include "Addresses.h"
#include "FactoryPresets.h"
#include "Outside.h"
#include "ParameterSpecs.h"
#include "Product.h"
#include "editor/panels/PanelBase.h"
#include "editor/skin/Fonts.h"

#include <Filmstrips.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{

// The panel that explains the product on four tabs and carries the About actions.
class HelpPanel : public PanelBase, public juce::KeyListener
{
public:
    // Indices into the factory preset table, shown in this order on the PRESETS tab. writePresets
    // indexes the table with them directly, so each one must lie inside it.
    static constexpr std::array<int, 6> featuredPresets{0, 1, 3, 5, 6, 7};
    // Button texts and body titles. The index is the tab number used by showTab and keyPressed,
    // with 3 as ABOUT.
    static constexpr std::array<const char*, 4> tabNames{"QUICK START", "CONTROLS", "PRESETS",
                                                         "ABOUT"};

    // The name of time division item `value` (truncated toward zero) in the TIME / Sync choices;
    // empty when there is no such item.
    static juce::String timeDivisionName(float value)
    {
        // The choices are kept in the parameter spec's range text as "|"-separated names. They are
        // split again on every call.
        const auto& spec = morvik::parameterSpecs[morvik::paramTimeDivision];
        juce::StringArray names;
        names.addTokens(juce::String(spec.range.data(), spec.range.size()), "|", "");
        // Truncation followed by a negated range test, so NaN fails both comparisons and gives the
        // empty result. For example, 2.7 gives item 2, and -0.5 truncates to -0, which passes >= 0
        // and gives item 0.
        const float item = std::trunc(value);
        if (!(item >= 0.0f && item < static_cast<float>(names.size())))
            return {};
        return names[static_cast<int>(item)];
    }

    // A 0..1 value as a percentage, worked out in single precision and written the way JUCE
    // writes a double.
    static juce::String percentText(float value)
    {
        // The multiplication happens in float before the widening, so the text follows the
        // single-precision product and not an exact decimal value.
        return juce::String(static_cast<double>(value * 100.0f));
    }

    // The featured preset's settings line: time division, feedback, evolve and mix.
    static juce::String presetSettingsLine(const morvik::FactoryPreset& preset)
    {
        // Reads one of the preset's stored values by parameter row.
        const auto value = [&](int index) { return preset.values[static_cast<size_t>(index)]; };
        // Feedback, evolve and mix are treated as 0..1 fractions and shown as percentages. The
        // time division shows by name and is empty when out of range.
        return "TIME " + timeDivisionName(value(morvik::paramTimeDivision)) + "   FEEDBACK " +
               percentText(value(morvik::paramFeedback)) + "%   EVOLVE " +
               percentText(value(morvik::paramEvolve)) + "%   MIX " +
               percentText(value(morvik::paramMix)) + "%";
    }

    static juce::String fromView(std::string_view text)
    {
        // Built from the view's pointer and length, so the text needs no terminating null.
        return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    }

    HelpPanel()
    {
        setComponentID("help");
        // The drawn frame inside the panel's full bounds. resized and paint measure every position
        // from it.
        panelArea = {225, 42, 830, 636};

        // Added hidden. showTab makes the About actions visible only on tab 3.
        addChildComponent(about);
        for (int i = 0; i < 4; ++i)
        {
            auto& tab = tabs[static_cast<size_t>(i)];
            tab.setButtonText(tabNames[static_cast<size_t>(i)]);
            tab.setTitle(tabNames[static_cast<size_t>(i)]);
            tab.setComponentID("help.tab." + juce::String(i));
            // Each tab forwards its key presses to this panel's keyPressed overload, so arrows
            // work while a tab has the focus.
            tab.addKeyListener(this);
            // i is captured by value, so each button keeps its own tab number.
            tab.onClick = [this, i] { chooseTab(i); };
            addAndMakeVisible(tab);
        }

        body.setComponentID("help.body");
        // Multi-line, read-only, with no caret or popup menu: the body is only read and scrolled.
        // showTab lifts read-only only while it rewrites the text.
        body.setMultiLine(true, true);
        body.setReadOnly(true);
        body.setCaretVisible(false);
        body.setScrollbarsShown(true);
        body.setPopupMenuEnabled(false);
        body.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        body.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        body.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xff414448));
        // bodyTopIndent is also used by showTab's scroll so that it can reach the very top.
        body.setIndents(4, bodyTopIndent);
        addAndMakeVisible(body);

        siteLink.setButtonText(novarilumex::release::siteName);
        // Opens the site through the outside-world helper. The button is hidden on ABOUT.
        siteLink.onClick = []
        { novarilumex::release::outside().openLink(novarilumex::release::siteAddress); };
        addAndMakeVisible(siteLink);

        // Either drawable can be null if its image data does not load, so paint checks both before
        // drawing.
        textLogo = juce::Drawable::createFromImageData(Filmstrips::Logo_WhiteOrange_TEXT_svg,
                                                       Filmstrips::Logo_WhiteOrange_TEXT_svgSize);
        iconLogo = juce::Drawable::createFromImageData(Filmstrips::Logo_ONLY_WhiteOrange_svg,
                                                       Filmstrips::Logo_ONLY_WhiteOrange_svgSize);
        // Fills the first tab's text so the body already has content before anyone calls showTab.
        showTab(0);
    }

    ~HelpPanel() override
    {
        // Removes the registration made in the constructor, so no tab keeps a pointer to the panel
        // being destroyed.
        for (auto& tab : tabs)
            tab.removeKeyListener(this);
    }

    // Selects a tab (clamped to the four) and rebuilds the text from its top.
    void showTab(int tab)
    {
        // Out-of-range numbers are clamped: 7 shows ABOUT and -1 shows QUICK START.
        currentTab = juce::jlimit(0, 3, tab);
        about.setVisible(currentTab == 3);
        siteLink.setVisible(currentTab != 3);
        for (int i = 0; i < 4; ++i)
        {
            auto& button = tabs[static_cast<size_t>(i)];
            // dontSendNotification keeps the toggle change from firing the buttons' onClick, which
            // would call back into showTab.
            button.setToggleState(i == currentTab, juce::dontSendNotification);
            // Keyboard focus reaches the tabs through the current one only.
            button.setWantsKeyboardFocus(i == currentTab);
        }
        // The body's accessible title follows the current tab.
        body.setTitle(tabNames[static_cast<size_t>(currentTab)]);

        // Read-only is lifted only while the body is cleared and rewritten, and it is restored
        // below.
        body.setReadOnly(false);
        body.clear(); // text and undo history
        // currentTab is already clamped, so default can only be tab 3, ABOUT.
        switch (currentTab)
        {
        case 0:
            writeQuickStart();
            break;
        case 1:
            writeControls();
            break;
        case 2:
            writePresets();
            break;
        default:
            writeAbout();
            break;
        }
        // Puts the caret back at the start, so the new text is not left at the position of the
        // last insertion.
        body.setCaretPosition(0);
        // The caret alone would leave the top indent scrolled away; asking for the caret
        // lower than it can be at the top scrolls to the very top.
        body.scrollEditorToPositionCaret(0, 4 * bodyTopIndent);
        body.setReadOnly(true);
        // The layout depends on currentTab, because ABOUT makes room for the About actions. A tab
        // change therefore runs it again.
        resized();
        repaint();
    }

    using PanelBase::keyPressed;

    // Arrows, Home and End move between the tabs while one of them has the focus.
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override
    {
        // Any modifier leaves the key unhandled, so modified arrows and shortcuts pass on.
        const auto modifiers = key.getModifiers();
        if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() ||
            modifiers.isCommandDown())
            return false;
        int tab = -1;
        const int code = key.getKeyCode();
        // Left and Right wrap around. Left from tab 0 gives (0 + 3) % 4 = 3, and Right from tab 3
        // gives (3 + 1) % 4 = 0.
        if (code == juce::KeyPress::leftKey)
            tab = (currentTab + 3) % 4;
        else if (code == juce::KeyPress::rightKey)
            tab = (currentTab + 1) % 4;
        else if (code == juce::KeyPress::homeKey)
            tab = 0;
        else if (code == juce::KeyPress::endKey)
            tab = 3;
        // Keys it does not use return false and continue to other handlers.
        if (tab < 0)
            return false;
        // chooseTab also moves the focus, so the next arrow press comes from the new tab, which is
        // the only one that wants focus.
        chooseTab(tab);
        return true;
    }

    void resized() override
    {
        const int x = panelArea.getX();
        const int y = panelArea.getY();
        const int w = panelArea.getWidth();
        const int h = panelArea.getHeight();
        // Runs first, because the site link is placed relative to the close button at the end.
        placeCloseButton();

        const int left = x + 26;
        const int top = y + 22;
        // 26 pixels of margin on each side and 22 at the top and bottom. jmax keeps the sizes from
        // going negative on a very small panel.
        const int width = juce::jmax(0, w - 52);
        const int height = juce::jmax(0, h - 44);

        const int tabHeight = juce::jmin(height, 30);
        // Integer division, so any spare pixels stay at the right. For example, a width of 778
        // gives tabs of 194 and leaves 2 pixels.
        const int tabWidth = width / 4;
        for (int i = 0; i < 4; ++i)
            tabs[static_cast<size_t>(i)].setBounds(left + i * tabWidth, top, tabWidth, tabHeight);

        // A gap of 14 pixels under the tabs, or less when the panel is too short.
        int next = top + tabHeight + juce::jmin(height - tabHeight, 14);
        // 50 pixels at the bottom stay free for the close button and the site link.
        const int bottom = juce::jmax(next, top + height - 50);
        if (currentTab == 3)
        {
            // On ABOUT, a 56-pixel band is kept for the logos that paint draws, followed by up to
            // 132 pixels for the About actions. Each is reduced to what remains above bottom.
            next += juce::jmin(56, bottom - next);
            const int aboutHeight = juce::jmin(132, bottom - next);
            about.setBounds(left, next, width, aboutHeight);
            next += aboutHeight;
        }
        // The body takes what is left. bottom is never above next, so the height is never
        // negative.
        body.setBounds(left, next, width, bottom - next);
        // The site link sits 12 pixels to the left of the close button, at the same height.
        siteLink.setBounds(closeButton.getX() - 144, closeButton.getY(), 132, 30);
    }

    void paint(juce::Graphics& g) override
    {
        paintPanel(g);
        const auto area = panelArea.toFloat();
        // A large, faint copy of the icon (alpha 0.03), inset by 30 pixels, is drawn behind every
        // tab.
        if (iconLogo != nullptr)
            iconLogo->drawWithin(g,
                                 {area.getX() + 30.0f, area.getY() + 30.0f,
                                  juce::jmax(0.0f, area.getWidth() - 60.0f),
                                  juce::jmax(0.0f, area.getHeight() - 60.0f)},
                                 juce::RectanglePlacement::centred, 0.03f);
        // Everything below is the ABOUT header: a small icon and the scaled text logo.
        if (currentTab != 3 || textLogo == nullptr)
            return;
        if (iconLogo != nullptr)
            iconLogo->drawWithin(g, {area.getX() + 26.0f, area.getY() + 80.0f, 28.0f, 30.0f},
                                 juce::RectanglePlacement::centred, 1.0f);
        const auto bounds = textLogo->getDrawableBounds();
        // Empty bounds would divide by zero in the scale below, so the logo is drawn without a
        // transform.
        if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        {
            textLogo->draw(g, 1.0f);
            return;
        }
        // One scale for both axes that fits a 250 by 42 box. For example, bounds of 500 by 60 give
        // min(0.5, 0.7) = 0.5.
        const float scale = juce::jmin(250.0f / bounds.getWidth(), 42.0f / bounds.getHeight());
        // Places the scaled logo's left edge 62 pixels into the panel and centres it vertically in
        // the 42-pixel band that starts 76 pixels down. The bounds' origin is subtracted so an
        // offset inside the image does not move it.
        textLogo->draw(g, 1.0f,
                       juce::AffineTransform::scale(scale).translated(
                           area.getX() + 62.0f - bounds.getX() * scale,
                           area.getY() + 76.0f + (42.0f - bounds.getHeight() * scale) / 2.0f -
                               bounds.getY() * scale));
    }

    novarilumex::release::AboutActions about;
    // showTab keeps it within 0..3.
    int currentTab = 0;
    // The tab buttons in tab order; each one's index is its tab number.
    std::array<juce::TextButton, 4> tabs;
    juce::TextEditor body;
    juce::TextButton siteLink;
    std::unique_ptr<juce::Drawable> textLogo;
    std::unique_ptr<juce::Drawable> iconLogo;

private:
    void chooseTab(int tab)
    {
        // A tab change made by the user. The focus follows only while the panel is on screen.
        showTab(tab);
        if (isShowing())
            tabs[static_cast<size_t>(currentTab)].grabKeyboardFocus();
    }

    // One styled run: the text keeps the colour and font it was inserted with.
    void appendParagraph(const juce::String& text, juce::Colour colour, float size, bool bold)
    {
        body.setColour(juce::TextEditor::textColourId, colour);
        // Sizes are given on a base scale and enlarged by a quarter here, so a 13-point paragraph
        // renders at 16.25.
        body.setFont(uiFont(size * 1.25f, bold ? juce::Font::bold : juce::Font::plain));
        body.insertTextAtCaret(text);
    }

    // title and heading end with one line break. paragraph and note end with a blank line by
    // default, and small adds none, so callers supply their own breaks.
    void title(const juce::String& text) { appendParagraph(text + "\n", orange, 17.0f, true); }
    void heading(const juce::String& text) { appendParagraph(text + "\n", orange, 13.5f, true); }
    void paragraph(const juce::String& text, const char* end = "\n\n")
    {
        appendParagraph(text + end, juce::Colour(0xfff1f2f3), 13.0f, false);
    }
    void note(const juce::String& text, const char* end = "\n\n")
    {
        appendParagraph(text + end, grey, 13.0f, false);
    }
    void small(const juce::String& text) { appendParagraph(text, grey, 12.0f, false); }

    void writeQuickStart()
    {
        title("Make every repeat matter.");
        note("Start with the source. Shape its replies.");
        heading("1   SET TIME");
        paragraph("Choose a musical division with SYNC, or switch SYNC off for milliseconds. Host "
                  "tempo is used when available; otherwise the footer shows the 120 BPM "
                  "fallback.");
        heading("2   CHOOSE A BEHAVIOR");
        paragraph("ECHO keeps it familiar. GROOVE adds rhythmic replies. DRIFT moves the wet "
                  "sound. FRACTURE adds bounded stutter and reverse windows from captured audio.");
        heading("3   SHAPE THE REPLIES");
        paragraph("Turn EVOLVE to develop the pattern. At zero, story transformations are off; "
                  "the selected delay engine, TONE and SPACE still apply. Set FEEDBACK for more "
                  "repeats.");
        heading("4   BLEND AND MAKE ROOM");
        paragraph("Use MIX to balance dry and wet. On a send / return, set MIX to 100%. Raise "
                  "DUCK to move echoes behind the source. SPACE adds width and the room selected "
                  "in ADVANCED > SPACE / REVERB.");
        heading("NAVIGATE");
        note("Select a numbered repeat or a graph point. Double-click it to type its local value; "
             "Enter or EDIT opens all step settings. Drag horizontally for timing, vertically for "
             "pan in ALL and for the local value in a detail tab. Shift is fine, Alt enables XY, "
             "Escape restores. Local values are scaled by EVOLVE, pan also by SPACE.");
        note("Hold the pointer still over a control for three seconds for help. Shift-drag "
             "adjusts finely. Double-click a knob to enter a value; Alt-click resets it to its "
             "loaded preset value. Escape closes this panel.",
             "\n");
    }

    void writeControls()
    {
        heading("TIME / FEEDBACK / TONE");
        paragraph("TIME sets the interval. FEEDBACK recirculates replies; zero keeps the first "
                  "echo. TONE darkens or brightens wet audio. Changing behavior keeps TIME, "
                  "FEEDBACK and MIX.");
        heading("SPACE / REVERB");
        paragraph("SPACE controls the wet width and feeds the selected room. ADVANCED > SPACE / "
                  "REVERB offers Off / width only, Studio Room, Concert Hall and Impulse Response. "
                  "Load a mono or stereo WAV of 8-192 kHz, up to 3 seconds and 2 MiB. The "
                  "imported WAV is stored with the song, the user preset and the A/B slots.");
        heading("MIX / DUCK / METERS");
        paragraph("MIX blends dry and wet; use 100% on an effect return. DUCK lowers the complete "
                  "wet signal; choose INPUT or SIDECHAIN in ADVANCED > LEVEL & ROUTING. SIDECHAIN "
                  "MISSING means the host bus is not connected. Click IN or OUT to cycle Sample "
                  "Peak, RMS (300 ms) and RMS + Peak, each meter on its own. The meters show "
                  "measured levels; the ribbon shows the planned pattern.");
        heading("ALL / DETAIL VIEWS");
        paragraph("ALL shows time and wet panorama. Every detail tab keeps the same time axis and "
                  "shows its own local repeat value vertically; selecting a tab preserves the "
                  "sound. Drag a repeat to edit its local value. The engine label describes the "
                  "read or feedback method; PATH defines the repeat actions.");
        heading("DELAY ENGINE");
        paragraph("CLEAN uses efficient linear interpolation. HI-FI reduces high-frequency loss at "
                  "fractional delay times. GLIDE bends pitch as TIME moves. DIFFUSE spreads later "
                  "repeats inside the feedback loop. The independent routing menu offers STEREO "
                  "(separate loops), PING PONG L/R (mono input, alternating cross-feedback) and "
                  "CROSS (stereo input, crossed feedback); SPACE sets the routing width and zero "
                  "folds the wet signal to mono. Routing works at EVOLVE zero. Feedback changes "
                  "only future recirculation, so a repeat already stored stays audible after "
                  "FEEDBACK reaches zero. TIME changes use 20 ms read-head crossfades, except "
                  "GLIDE, which slews pitch. TONE recolours the audible wet tail. Engines keep "
                  "the current controls and are saved with presets, A/B and Undo; the engine is "
                  "sound state, not a host automation parameter.");
        heading("PERFORMANCE");
        paragraph("HOLD stops new wet input and sustains the captured tail. PANIC fades wet audio "
                  "and cancels pending events; dry audio continues. Internal BYPASS can SPILL the "
                  "tail or CUT it. A host that stops processing cannot guarantee spill.");
        heading("THROW");
        paragraph("In ADVANCED > TIMING & CAPTURE, enable THROW ONLY. THROW then admits audio for "
                  "the chosen musical window. Disable THROW ONLY for continuous wet input.");
        heading("EVOLVE / FRACTURE");
        paragraph("EVOLVE scales the active repeat story; at zero, transformations are off. In "
                  "FRACTURE mode the separate FRACTURE knob scales the captured stutter, ghost and "
                  "reverse overlays on its own: 100% is the legacy intensity, 0% removes the added "
                  "slices.");
        heading("REPEATS AND RECALL");
        paragraph("Action, level, pan, timing offset, action strength, slice length, local tone, "
                  "action blend and duck sensitivity are edited in ADVANCED > REPEAT EDITOR or on "
                  "the Spatial Ribbon. Each stage is a reference position in one delay story. "
                  "Stage edits are saved with the sound and are not host automation parameters. "
                  "A/B and COPY include the sound and the stage plan. The header buttons, SET and "
                  "Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y give Undo and Redo. Songs restore the settings "
                  "and imported WAVs, not the running audio tail.",
                  "\n");
    }

    void writePresets()
    {
        title("Find a starting point");
        heading("BROWSE / LOAD / SAVE");
        paragraph("Click the preset name. Search by name, source or purpose, and filter by "
                  "family, source, insert / send and ducking. Select a result, then LOAD. To "
                  "save, enter a name in the browser and use SAVE. User presets include the stage "
                  "plan, engine, room and imported WAV.");
        heading("COMPARE");
        paragraph("Use A and B to compare two complete sounds. COPY replaces the other slot with "
                  "the current sound. Alt-click resets a knob to the loaded preset value.");
        note("The built-in library contains development candidates for audition. Adjust MIX and "
             "level for your source.");
        // Each featured preset gets its name, its description and a line with its settings.
        for (const int index : featuredPresets)
        {
            const auto& preset = morvik::factoryPresets[static_cast<size_t>(index)];
            // Names are upper-cased to match the other headings.
            heading(fromView(preset.name).toUpperCase());
            paragraph(fromView(preset.description), "\n");
            small(presetSettingsLine(preset) + "\n\n");
        }
    }

    void writeAbout()
    {
        heading("DEVELOPER / ADDRESS");
        // The ABOUT text comes entirely from the release constants: contact lines, notices and
        // credits.
        paragraph(juce::String(novarilumex::release::makerPostalAddress));
        heading("CREDITS");
        small(juce::String::fromUTF8(novarilumex::release::makerNotice) + "\n");
        small(juce::String(novarilumex::release::artworkCredit) + "\n");
        small("Built with JUCE.\n");
    }

    // Top inset of the body text. showTab's scroll asks for four times this value.
    static constexpr int bodyTopIndent = 8;
    static inline const juce::Colour orange{0xffff7900};
    static inline const juce::Colour grey{0xffa2a3a5};
};

} // namespace
