/*
 * Hover texts and layout tables for the main page, all compile-time constants in an anonymous
 * namespace, so each file that includes this header gets its own copy. The tip strings are used
 * directly by their controls, or for knobs through knobTooltips. knobParameterRows and
 * knobTooltips are parallel arrays indexed by a knob's position on the page.
 */
#pragma once

#include <array>

namespace
{

// The hover help texts of the main page's controls.
namespace tip
{
constexpr const char* compare =
    "A/B compare: switch between two complete sound and repeat-plan snapshots.";
constexpr const char* compareCopy = "Copy the current sound and repeat plan to the other A/B slot.";
constexpr const char* evolve =
    "EVOLVE transforms the selected repeat behavior. ECHO adds softness; GROOVE adds replies; "
    "DRIFT steers stereo placement; FRACTURE adds captured slices. Zero disables these "
    "transformations.";
constexpr const char* fracture =
    "FRACTURE scales captured slice overlays independently of EVOLVE. Requires FRACTURE mode and "
    "EVOLVE above zero. 100% preserves legacy intensity; zero removes added slices.";
constexpr const char* engine =
    "Delay engine. CLEAN: efficient linear interpolation. HI-FI: four-point interpolation with "
    "less high-frequency loss at fractional times. GLIDE: intentional pitch bends when TIME "
    "changes. DIFFUSE: softened feedback repeats. Keeps all current controls; saved with your "
    "sound, A/B and Undo.";
constexpr const char* routing =
    "Delay routing, independent of ENGINE and EVOLVE. STEREO keeps separate loops. PING PONG sums "
    "the input to the chosen first side and swaps sides on each feedback pass. CROSS keeps stereo "
    "input and swaps feedback. SPACE sets width; zero folds wet to mono. Saved with presets, A/B "
    "and Undo; not host automatable.";
constexpr const char* tone = "TONE colors wet audio: left darkens, center is neutral, right adds a "
                             "broad bright shelf. Dry audio is unchanged.";
constexpr const char* space =
    "SPACE opens wet width and feeds the selected room. Choose width only, Studio Room, Concert "
    "Hall or a WAV in ADVANCED > SPACE / REVERB. DRIFT adds an EVOLVE-scaled pan journey.";
constexpr const char* throwButton =
    "Enable THROW ONLY in ADVANCED > TIMING & CAPTURE to admit a short wet phrase.";
constexpr const char* hold = "Stop new wet input and sustain the captured tail.";
constexpr const char* safe =
    "Keep a tighter wet energy bound. Basic finite/buffer safeguards stay active when off.";
constexpr const char* bypass =
    "Internal bypass: dry continues. Choose SPILL or CUT in ADVANCED > TIMING & CAPTURE.";
constexpr const char* panic = "Fade wet audio, clear history and cancel events. Dry continues.";
} // namespace tip

// The eight knobs in page order: their parameter rows and the tooltips that are not
// the parameter's display name (null: the display name).
constexpr int knobCount = 8;
// These are positions in the two knob arrays. The TIME knob reads row knobParameterRows[1] = 2 and
// has no custom tip. The FRACTURE knob reads row 22 and shows tip::fracture.
constexpr int timeKnob = 1;
constexpr int fractureKnob = 7;
// The rows are not contiguous. Knob 3 reads row 5 and shows tip::tone, and knob 4 reads row 6 and
// shows tip::space. Rows 1 and 3 belong to none of these eight knobs.
constexpr std::array<int, knobCount> knobParameterRows{0, 2, 4, 5, 6, 7, 8, 22};
constexpr std::array<const char*, knobCount> knobTooltips{
    tip::evolve, nullptr, nullptr, tip::tone, tip::space, nullptr, nullptr, tip::fracture};

// Each string holds its box's item texts joined by '|'. The behaviour order matches the accent
// order of Skin::behaviorColours.
constexpr const char* behaviorItems = "ECHO|GROOVE|DRIFT|FRACTURE";
constexpr const char* engineItems = "ENGINE / CLEAN|ENGINE / HI-FI|ENGINE / GLIDE|ENGINE / DIFFUSE";
// PING L and PING R are the two first-side choices of the PING PONG routing described in
// tip::routing.
constexpr const char* routingItems = "STEREO|PING L|PING R|CROSS";
// There are twenty entries, indices 0 to 19, which is the range wantedDelayMs clamps the division
// to.
constexpr const char* divisionItems =
    "1/64|1/64T|1/32|1/32T|1/32D|1/16|1/16T|1/16D|1/8|1/8T|1/8D|3/16|1/4|1/4T|1/4D|1/2|1/2T|1/2D|"
    "1BAR|2BAR";

} // namespace
