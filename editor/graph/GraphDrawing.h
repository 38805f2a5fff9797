/*
 * Paints the graph from a GraphScene as free functions that Graph::paint calls in a fixed order,
 * bottom layer to top. They share one layout: the plot's inside starts at x 27, y 61 and spans
 * plot.width by plot.height, with timeToX and valueToY placing times and values. Most layers draw
 * inside a GraphClip around what they touch, so each fill stays cheap. The repeat band and its
 * decay tail share one transparency layer whose opacity follows MIX, and the step glyphs and
 * footer readouts come last, above it.
 */
#pragma once

#include "editor/canvas/Drawing.h"
#include "editor/graph/GraphScene.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// The layers of the graph's picture, bottom to top. Each reads the scene only.
namespace
{

// Shared text, secondary-text and outline colours.
constexpr juce::uint32 graphTextColour = 0xfff1f2f3;
constexpr juce::uint32 graphSecondaryColour = 0xffa2a3a5;
constexpr juce::uint32 graphOutlineColour = 0xff414448;

// nearbyint follows the current rounding mode; by default halves go to even, so 2.5 gives 2.
inline int graphRound(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

inline float graphLerp(float a, float b, float s)
{
    return a * (1.0f - s) + b * s;
}

// The card behind everything. The opaque plot well covers the card's middle, so the card
// leaves out the part the well's fill replaces entirely (its rounded corners and edges
// excluded): the picture is the same and a third of the pixels are spared.
// A small fill builds an edge table as tall as the clip, so shapes are drawn inside a clip
// around them: the picture is the same and each fill is cheap.
class GraphClip
{
public:
    // The state is saved before the clip shrinks, and the member restores it when the GraphClip
    // dies; the area is rounded out to whole pixels.
    GraphClip(juce::Graphics& g, juce::Rectangle<float> area) : state(g)
    {
        g.reduceClipRegion(area.getSmallestIntegerContainer());
    }

private:
    juce::Graphics::ScopedSaveState state;
};

inline juce::Rectangle<float> squareAround(juce::Point<float> c, float radius)
{
    return {c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius};
}

inline void drawCard(juce::Graphics& g, const GraphScene& s)
{
    const juce::Graphics::ScopedSaveState state(g);
    // With a 600 × 300 plot the hole runs x 26 to 628 and y 55 to 367, inside the well that spans
    // x 20 to 634.
    const int innerWidth = static_cast<int>(s.plot.width) + 2;
    const int innerHeight = static_cast<int>(s.plot.height) + 12;
    // An empty plot leaves the card whole.
    if (innerWidth > 0 && innerHeight > 0)
        g.excludeClipRegion({26, 55, innerWidth, innerHeight});
    card(g, {0.0f, 0.0f, s.w, s.h});
}

inline void drawPlotWell(juce::Graphics& g, const GraphScene& s)
{
    const auto& p = s.plot;
    // Lighter at the plot's bottom, darker at its top.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff141c20), 0.0f, p.height + 61.0f,
                                           juce::Colour(0xff080b0e), 0.0f, 61.0f, false));
    // The well reaches 7 px past the plot on each side, clamped to zero size.
    g.fillRoundedRectangle(20.0f, 54.0f, std::max(0.0f, p.width + 14.0f),
                           std::max(0.0f, p.height + 14.0f), 6.0f);
}

inline void drawFloor(juce::Graphics& g, const GraphScene& s)
{
    const float W = s.plot.width;
    const float H = s.plot.height;
    const float cx = 27.0f + W / 2.0f;
    const float cy = 61.0f + H / 2.0f;
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(27, 61, static_cast<int>(W), static_cast<int>(H));
        g.setColour(juce::Colour(0x33414448));
        // Seventeen converging floor lines, j = -2 to 14, each running from a point pulled 0.66
        // toward the centre 12 px below mid-height down to its own x at the plot bottom; the clip
        // cuts the ones that start outside.
        for (int j = -2; j <= 14; ++j)
        {
            const float x = 27.0f + static_cast<float>(j) * W / 12.0f;
            g.drawLine((x - cx) * 0.66f + cx, cy + 12.0f, x, H + 61.0f, 1.0f);
        }
    }
    // With no width there is nothing to cross.
    if (W <= 0.0f)
        return;
    constexpr float fractions[]{0.0f, 0.13f, 0.32f, 0.6f, 1.0f};
    constexpr juce::uint32 colours[]{0x21414448, 0x24414448, 0x29414448, 0x30414448, 0x3b414448};
    // The five lines sit at fractions of D below mid-height + 12: with H 300, cy is 211, D 138,
    // and the lines land at y 223, 241, 267, 306 and 361, growing more opaque toward the bottom.
    const float D = H / 2.0f - 12.0f;
    for (int k = 0; k < 5; ++k)
    {
        g.setColour(juce::Colour(colours[k]));
        g.fillRect(27, graphRound(cy + 12.0f + fractions[k] * D), static_cast<int>(W), 1);
    }
}

inline void drawHeaders(juce::Graphics& g, const GraphScene& s)
{
    static constexpr const char* algorithmNames[]{"LINEAR / CROSSFADE", "4-POINT / CROSSFADE",
                                                  "PITCH GLIDE", "DIFFUSED FEEDBACK"};
    const juce::String axis =
        s.tool == toolAll ? "PATTERN PREVIEW" : graphAxisNames[static_cast<std::size_t>(s.tool)];
    text(g, axis, {28, 46, 300, 15}, 11.0f, juce::Colour(graphSecondaryColour), false,
         juce::Justification::left);
    // The algorithm index is clamped to 0..3, so any other value still picks a name.
    text(g, algorithmNames[std::clamp(s.plan.algorithm, 0, 3)],
         {static_cast<int>(s.w) - 230, 46, 202, 15}, 11.0f, s.engine, false,
         juce::Justification::right);
}

// The text of a value guide for a tool at a value of its field (ALL: the pan).
inline juce::String guideLabel(int tool, float v)
{
    // For example TIME 0.25 reads "+25%", pan -0.3 reads "L 30%", and pans within ±0.005 read
    // "Center".
    switch (tool)
    {
    case toolTime:
        return "+" + juce::String(v * 100.0, 0) + "%";
    case toolFeedback:
        return juce::String(static_cast<double>(v), 1) + " dB";
    case toolSpace:
    case toolAll:
        if (std::abs(v) < 0.005f)
            return "Center";
        return juce::String(v < 0.0f ? "L " : "R ") + juce::String(std::abs(v) * 100.0, 0) + "%";
    default:
        return juce::String(v * 100.0, 0) + "%";
    }
}

inline void drawValueGuides(juce::Graphics& g, const GraphScene& s)
{
    // Guides at the top, middle and bottom of the value span.
    for (const float n : {1.0f, 0.0f, -1.0f})
    {
        const int y = graphRound(valueToY(n, s.h));
        if (s.plot.width > 0.0f)
        {
            g.setColour(juce::Colour(0x80414448));
            g.fillRect(27, y, static_cast<int>(s.plot.width), 1);
        }
        // In ALL the label is the pan itself; otherwise -1, 0 and 1 map to the tool's minimum,
        // middle and maximum, so a field from -60 to 0 labels -60, -30 and 0.
        const float v =
            s.tool == toolAll ? n : toolMinimum(s.tool) + toolRange(s.tool) * (n + 1.0f) / 2.0f;
        text(g, guideLabel(s.tool, v), {29, y - 15, 72, 15}, 11.0f,
             juce::Colour(graphSecondaryColour), false, juce::Justification::left);
    }
}

inline void drawTimeTicks(juce::Graphics& g, const GraphScene& s)
{
    for (const int t : {10, 100, 1000, 10000, 100000})
    {
        // Ticks at 10 ms to 100 s, one per decade.
        const int x = graphRound(timeToX(t, s.w));
        // Lines run from y 80 to the plot bottom (80 + height - 19 = 61 + height), drawn only when
        // the plot reaches below 80.
        if (s.plot.height + 61.0f > 80.0f)
        {
            g.setColour(juce::Colour(0x7a414448));
            g.fillRect(x, 80, 1, static_cast<int>(s.plot.height) - 19);
        }
        const juce::String label =
            t > 999 ? juce::String(t / 1000) + " s" : juce::String(t) + " ms";
        text(g, label, {x - 25, 61, 50, 16}, 12.0f, juce::Colour(graphSecondaryColour), false,
             juce::Justification::centred);
    }
}

inline juce::Path graphQuad(juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
                            juce::Point<float> d)
{
    juce::Path path;
    path.startNewSubPath(a);
    path.lineTo(b);
    path.lineTo(c);
    path.lineTo(d);
    path.closeSubPath();
    return path;
}

// One cross-section of the band: upper, lower and depth corners.
struct BandSection
{
    juce::Point<float> upper, lower, depth;
};

inline BandSection bandSection(const GraphScene& s, juce::Point<float> c, float pan, float level)
{
    // SPACE sets the size: half-width from 1.5 at SPACE 0 to 7.5 at 1; pan scales the half-height
    // from 0.5× at -1 to 1× at 1; thickness is sqrt(level) × 14 + 2, so level 0.25 gives 9.
    const float hx = (12.0f * s.live.space + 3.0f) / 2.0f;
    const float hy = (pan * 0.25f + 0.75f) * (26.0f * s.live.space + 5.0f) / 2.0f;
    const float th = std::sqrt(std::clamp(level, 0.0f, 1.0f)) * 14.0f + 2.0f;
    const juce::Point<float> half{hx, hy};
    return {c - half, c + half, c + half + juce::Point<float>(0.0f, th)};
}

// The sections of the band from one repeat to the next: eased in height, sized by SPACE,
// pan and level.
inline std::array<BandSection, 25> bandSections(const GraphScene& s, int i)
{
    const auto e = s.points[static_cast<std::size_t>(i)];
    // Step 0 starts at x 33 at its own height and blends its preview with itself.
    const auto start = i == 0 ? juce::Point<float>(33.0f, s.points[0].y)
                              : s.points[static_cast<std::size_t>(i - 1)];
    const auto& a = s.previews[static_cast<std::size_t>(std::max(i - 1, 0))];
    const auto& b = s.previews[static_cast<std::size_t>(i)];
    std::array<BandSection, 25> sections;
    for (int k = 0; k <= 24; ++k)
    {
        const float t = static_cast<float>(k) / 24.0f;
        // Smoothstep: x moves linearly while height, pan and level ease in and out.
        const float ease = t * t * (3.0f - 2.0f * t);
        const juce::Point<float> c{start.x + t * (e.x - start.x), start.y + ease * (e.y - start.y)};
        sections[static_cast<std::size_t>(k)] =
            bandSection(s, c, graphLerp(a.pan, b.pan, ease), graphLerp(a.level, b.level, ease));
    }
    return sections;
}

// The edges of one band step share a colour each, so each is filled as one path: a few
// fills per step instead of one per segment keeps the paint cheap.
struct BandEdges
{
    juce::Path depthFaces, lower, upper, depth, ribs;
};

// The smallest rectangle around a band step's corners.
inline juce::Rectangle<float> spanOf(const std::array<BandSection, 25>& sections)
{
    // Starts at a real corner, so the result never includes a point the band lacks.
    float left = sections[0].upper.x, right = left, top = sections[0].upper.y, bottom = top;
    for (const auto& section : sections)
        for (const auto p : {section.upper, section.lower, section.depth})
        {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    return {left, top, right - left, bottom - top};
}

inline void drawBandStep(juce::Graphics& g, const GraphScene& s, int i)
{
    // Twenty-five sections make 24 faces per step.
    const auto sections = bandSections(s, i);
    // Expanded 3 px so the widest edge stroke, 1.7, is not cut.
    const GraphClip clip(g, spanOf(sections).expanded(3.0f));
    BandEdges edges;
    for (std::size_t k = 1; k < sections.size(); ++k)
    {
        const auto& a = sections[k - 1];
        const auto& b = sections[k];
        // Each face takes its own gradient from upper to lower edge, so faces are filled one by
        // one; only the edges collect into shared paths.
        g.setGradientFill(juce::ColourGradient(graphAlpha(s.behaviour, 0x3b), b.upper,
                                               graphAlpha(s.engine, 0x85), b.lower, false));
        g.fillPath(graphQuad(a.upper, b.upper, b.lower, a.lower));
        edges.depthFaces.addPath(graphQuad(a.lower, b.lower, b.depth, a.depth));
        edges.lower.addLineSegment({a.lower, b.lower}, 1.7f);
        edges.upper.addLineSegment({a.upper, b.upper}, 1.25f);
        edges.depth.addLineSegment({a.depth, b.depth}, 1.0f);
        // A rib every fourth section: k = 4, 8 … 24, six per step.
        if (k % 4 == 0)
        {
            edges.ribs.addLineSegment({b.upper, b.lower}, 0.8f);
            edges.ribs.addLineSegment({b.lower, b.depth}, 0.8f);
        }
    }
    g.setColour(graphAlpha(s.behaviour, 0x30));
    g.fillPath(edges.depthFaces);
    g.setColour(graphAlpha(s.engine, 0xeb));
    g.fillPath(edges.lower);
    g.setColour(graphAlpha(s.behaviour, 0xd4));
    g.fillPath(edges.upper);
    g.setColour(graphAlpha(s.behaviour, 0x7a));
    g.fillPath(edges.depth);
    g.setColour(juce::Colour(0x21f1f2f3));
    g.fillPath(edges.ribs);
}

// The pan a later cycle of stage j gets, as the engine's rules place it.
inline float decayPan(const GraphScene& s, int j, int repeat)
{
    const auto& stage = s.plan.stages[static_cast<std::size_t>(j)];
    float target = stage.pan;
    // Unless the stage returns, BEHAVIOUR 2 or a move action shifts the target pan by a sine of
    // the step number and the seed.
    if (stage.action != morvik::actionReturn &&
        (s.live.behavior == 2 || stage.action == morvik::actionMove))
        target = static_cast<float>(
                     std::sin((j + 1) * 1.618 + static_cast<double>(s.plan.seed % 101u) * 0.01)) +
                 stage.pan;
    // The pan blends toward the target by actionBlend, scales by SPACE × EVOLVE and is clamped to
    // -1..1.
    float p = std::clamp(s.live.space * s.live.evolve *
                             (stage.pan + (target - stage.pan) * stage.actionBlend),
                         -1.0f, 1.0f);
    const int routing = s.plan.routing;
    if (routing == morvik::routingPingL || routing == morvik::routingPingR)
    {
        // Ping routing swaps side on each repeat. With pan 0 and side 0.5 the gains are l 0.5 and
        // r 1.5, giving (1.5 - 0.5) / 2 = 0.5.
        const bool even = repeat % 2 == 0;
        const float side =
            (even != (routing == morvik::routingPingL)) ? s.live.space : -s.live.space;
        const float l = (p > 0.0f ? 1.0f - p : 1.0f) * (1.0f - side);
        const float r = (p < 0.0f ? 1.0f + p : 1.0f) * (1.0f + side);
        p = l + r > 1e-8f ? (r - l) / (l + r) : 0.0f;
    }
    return p;
}

// Repeats beyond the plan until the feedback has fallen by 60 dB.
inline int graphTailCount(float feedback)
{
    // Zero, negative or NaN feedback gives 1.
    if (!(feedback > 0.0f))
        return 1;
    // With feedback 0.5, log(0.001) / log(0.5) ≈ 9.97 floors to 9, plus 1 gives 10.
    return static_cast<int>(std::floor(std::log(0.001) / std::log(static_cast<double>(feedback)))) +
           1;
}

// One dot of the decay beyond the plan.
struct DecayDot
{
    juce::Point<float> at;
    float level = 0.0f;
};

inline std::vector<DecayDot> decayDots(const GraphScene& s)
{
    std::vector<DecayDot> dots;
    const int tail = graphTailCount(s.live.feedback);
    for (int r = s.count; r < tail; ++r)
    {
        // With 4 steps and r = 6, j is 2 and cycle 4: that stage's preview shifted four intervals
        // later, its level times feedback^4.
        const int j = r % s.count;
        const int cycle = r - j;
        const auto& p = s.previews[static_cast<std::size_t>(j)];
        const double t = (p.position + cycle) * s.delayMs;
        // Dots stop at the first one past the longest time the axis shows.
        if (t > graphLongestMs)
            break;
        const float level = static_cast<float>(std::pow(s.live.feedback, cycle)) * p.level;
        const float n =
            s.tool == toolAll
                ? decayPan(s, j, r)
                : normalisedToolValue(s.plan.stages[static_cast<std::size_t>(j)], s.tool);
        dots.push_back({{timeToX(t, s.w), valueToY(n, s.h)}, level});
    }
    return dots;
}

// A diamond outline of stroke 1 with mitred corners, as the ring between two diamonds.
inline juce::Path diamondRing(juce::Point<float> c, float radius)
{
    constexpr float mitre = 0.70710678f; // half the stroke along the diagonal
    const float out = radius + mitre;
    const float in = std::max(0.0f, radius - mitre);
    // The inner diamond winds the other way, so under non-zero winding it cuts a hole: radius 3
    // gives a ring from 2.29 to 3.71.
    juce::Path ring =
        graphQuad({c.x - out, c.y}, {c.x, c.y - out}, {c.x + out, c.y}, {c.x, c.y + out});
    ring.addPath(graphQuad({c.x - in, c.y}, {c.x, c.y + in}, {c.x + in, c.y}, {c.x, c.y - in}));
    return ring;
}

inline void drawDecay(juce::Graphics& g, const GraphScene& s, const std::vector<DecayDot>& dots)
{
    if (dots.empty())
        return;
    juce::Path trail;
    // The trail starts at the plan's last point.
    auto previous = s.points[static_cast<std::size_t>(s.count - 1)];
    for (const auto& dot : dots)
    {
        trail.addLineSegment({previous, dot.at}, 1.0f);
        previous = dot.at;
    }
    // The clip reaches 8 px past the trail, beyond the largest ring, about 6 px at level 1.
    const GraphClip clip(g, trail.getBounds().expanded(8.0f));
    g.setColour(graphAlpha(s.behaviour, 0x52));
    g.fillPath(trail);
    g.setColour(graphAlpha(s.behaviour, 0xb2));
    // Ring radius grows with sqrt(level): 1.8 at level 0, 5.3 at level 1 or more.
    for (const auto& dot : dots)
        g.fillPath(diamondRing(dot.at, std::sqrt(std::min(dot.level, 1.0f)) * 3.5f + 1.8f));
}

// What the band layer covers: nothing outside it needs the layer.
inline juce::Rectangle<int> bandBounds(const GraphScene& s, const std::vector<DecayDot>& dots)
{
    float left = s.points[0].x, right = left, top = s.points[0].y, bottom = top;
    const auto include = [&](juce::Point<float> p)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    // Upper and depth corners are enough: upper holds a section's smallest x and y, depth its
    // largest.
    for (int i = 0; i < s.count; ++i)
        for (const auto& section : bandSections(s, i))
        {
            include(section.upper);
            include(section.depth);
        }
    for (const auto& dot : dots)
        include(dot.at);
    return juce::Rectangle<float>(left, top, right - left, bottom - top)
        .getSmallestIntegerContainer()
        .expanded(8);
}

inline void drawRepeatBand(juce::Graphics& g, const GraphScene& s)
{
    const auto dots = decayDots(s);
    const juce::Graphics::ScopedSaveState state(g);
    // The clip comes before the layer so the layer spans only the band.
    g.reduceClipRegion(bandBounds(s, dots));
    // Layer opacity runs from 0.24 at MIX 0 to 1 at MIX 1.
    g.beginTransparencyLayer(0.24f + 0.76f * s.live.mix);
    for (int i = 0; i < s.count; ++i)
        drawBandStep(g, s, i);
    drawDecay(g, s, dots);
    g.endTransparencyLayer();
}

inline void drawDuckPreview(juce::Graphics& g, const GraphScene& s)
{
    // No ducking, or NaN, draws nothing.
    if (!(s.live.duck > 0.0f))
        return;
    const float base = s.plot.height + 30.0f;
    const GraphClip clip(g, {0.0f, base - 44.0f, s.w, 48.0f});
    for (int i = 0; i < s.count; ++i)
    {
        const auto& stage = s.plan.stages[static_cast<std::size_t>(i)];
        const float x = s.points[static_cast<std::size_t>(i)].x;
        // Depth grows with DUCK and moves with the stage's sensitivity by EVOLVE: DUCK 0.5 at
        // sensitivity 1 gives 4.
        const float depth =
            ((stage.duckSensitivity - 1.0f) * s.live.evolve + 1.0f) * s.live.duck * 8.0f;
        const float length =
            std::sqrt(std::min(s.previews[static_cast<std::size_t>(i)].level, 1.0f)) * 40.0f;
        g.setColour(juce::Colour(0x2e21d5e9));
        g.drawLine(x, base, x, base - length, 3.0f);
        g.setColour(juce::Colour(0xe621d5e9));
        // The bright part is length × (1 - 1/(1 + depth)): depth 4 lights 80 % of the faint bar.
        g.drawLine(x, base, x, base - length * (1.0f - 1.0f / (1.0f + depth)), 3.0f);
    }
}

// Where each repeat would sit without EVOLVE, tied to where it sits with it.
inline void drawEvolveOverlay(juce::Graphics& g, const GraphScene& s)
{
    if (s.tool != toolAll && s.tool != toolEvolve)
        return;
    for (int i = 0; i < s.count; ++i)
    {
        const auto point = s.points[static_cast<std::size_t>(i)];
        // previewRepeat is asked again with zeros for two of its values, giving the plain place.
        const auto q = morvik::previewRepeat(s.plan, s.live.behavior, i, 0.0f, s.live.feedback,
                                             s.live.space, 0.0f);
        const juce::Point<float> plain{timeToX(q.position * s.delayMs, s.w),
                                       s.tool == toolAll ? valueToY(q.pan, s.h) : point.y};
        // 30 px around the point covers the largest smear circle, radius 28.
        const GraphClip clip(g, squareAround(point, 30.0f).getUnion(squareAround(plain, 6.0f)));
        g.setColour(juce::Colour(0xa6a2a3a5));
        g.drawEllipse(plain.x - 4.0f, plain.y - 4.0f, 8.0f, 8.0f, 1.0f);
        g.drawLine({plain, point}, 1.0f);
        const float smear = s.previews[static_cast<std::size_t>(i)].smear;
        if (smear > 0.0f)
        {
            const float radius = 23.0f * smear + 5.0f;
            g.setColour(graphAlpha(s.behaviour, 0x29));
            g.fillEllipse(point.x - radius, point.y - radius, 2.0f * radius, 2.0f * radius);
        }
    }
}

inline void drawRoomTail(juce::Graphics& g, const GraphScene& s)
{
    if ((s.tool != toolSpace && s.tool != toolAll) || s.plan.room <= 0 || !(s.live.space > 0.0f))
        return;
    // ROOM 1 lasts 850 ms, 2 lasts 2600 ms, and any other positive value uses the scene's impulse
    // length.
    const double roomMs = s.plan.room == 1 ? 850.0 : s.plan.room == 2 ? 2600.0 : s.impulseMs;
    const float x0 = s.points[0].x;
    const float base = s.plot.height + 32.0f;
    // The tail ends one interval plus the room length in, capped at the plot's right edge.
    const float xe = std::min(timeToX(roomMs + s.delayMs, s.w), 27.0f + s.plot.width);
    juce::Path tail;
    tail.startNewSubPath(x0, base);
    tail.lineTo(x0, base - 28.0f * s.live.space);
    tail.quadraticTo(x0 + 0.22f * (xe - x0), base, xe, base);
    tail.closeSubPath();
    g.setColour(graphAlpha(s.engine, 0x38));
    g.fillPath(tail);
}

inline void drawMutedStep(juce::Graphics& g, juce::Point<float> c, bool selected)
{
    // A muted step is a ring with a slash, brighter when selected.
    g.setColour(juce::Colour(selected ? graphTextColour : graphSecondaryColour));
    g.drawEllipse(c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f, 1.0f);
    g.drawLine(c.x - 4.0f, c.y + 4.0f, c.x + 4.0f, c.y - 4.0f, 1.4f);
}

inline void drawGraphCircle(juce::Graphics& g, juce::Point<float> c, float r, float thickness)
{
    g.drawEllipse(c.x - r, c.y - r, 2.0f * r, 2.0f * r, thickness);
}

inline void fillGraphCircle(juce::Graphics& g, juce::Point<float> c, float r)
{
    g.fillEllipse(c.x - r, c.y - r, 2.0f * r, 2.0f * r);
}

inline void drawActionGlyph(juce::Graphics& g, const GraphScene& s, int i, float r)
{
    const float evolve = s.live.evolve;
    // At EVOLVE 0 no action marks appear; their opacity grows with EVOLVE.
    if (!(evolve > 0.0f))
        return;
    const auto& p = s.previews[static_cast<std::size_t>(i)];
    const auto c = s.points[static_cast<std::size_t>(i)];
    const auto& stage = s.plan.stages[static_cast<std::size_t>(i)];
    if (p.kind == morvik::actionGhost)
    {
        // The ghost mark sits half an interval plus the stage offset later, on the same height.
        const float gx = timeToX((p.position + 0.5 + stage.offset) * s.delayMs, s.w);
        g.setColour(graphAtOpacity(s.behaviour, 0.35f * evolve));
        g.drawLine(c.x, c.y, gx, c.y, 1.0f);
        g.fillPath(
            graphQuad({gx, c.y - 5.0f}, {gx + 5.0f, c.y}, {gx, c.y + 5.0f}, {gx - 5.0f, c.y}));
    }
    else if (p.kind == morvik::actionStutter)
    {
        g.setColour(graphAtOpacity(s.behaviour, 0.7f * evolve));
        for (const float dx : {4.0f, 8.0f, 12.0f})
            g.fillRect(static_cast<int>(c.x + r + dx), static_cast<int>(c.y - 7.0f), 1, 14);
    }
    else if (p.kind == morvik::actionReverse)
    {
        g.setColour(graphAtOpacity(s.behaviour, 0.8f * evolve));
        g.drawLine(c.x + r + 3.0f, c.y - 9.0f, c.x + r + 14.0f, c.y - 9.0f, 1.3f);
        juce::Path head;
        head.addTriangle(c.x + r + 3.0f, c.y - 9.0f, c.x + r + 8.0f, c.y - 13.0f, c.x + r + 8.0f,
                         c.y - 5.0f);
        g.fillPath(head);
    }
}

inline void drawStepGlyph(juce::Graphics& g, const GraphScene& s, int i)
{
    const auto& p = s.previews[static_cast<std::size_t>(i)];
    const auto& stage = s.plan.stages[static_cast<std::size_t>(i)];
    const auto c = s.points[static_cast<std::size_t>(i)];
    const bool selected = i == s.selected;
    if (stage.outputMuted)
    {
        // A muted step draws only its muted mark.
        const GraphClip clip(g, squareAround(c, 10.0f));
        drawMutedStep(g, c, selected);
        return;
    }
    // Radius from sqrt(level): 3 when silent, 10 at level 1 or more.
    const float r = std::sqrt(std::min(p.level, 1.0f)) * 7.0f + 3.0f;
    // r + 22 covers the selection ring, smear, stutter ticks and reverse arrow; a ghost adds its
    // mark's square.
    auto area = squareAround(c, r + 22.0f);
    if (p.kind == morvik::actionGhost)
        area = area.getUnion(
            squareAround({timeToX((p.position + 0.5 + stage.offset) * s.delayMs, s.w), c.y}, 7.0f));
    // Optional so the clip can be dropped before the full-height selection line.
    std::optional<GraphClip> clip(std::in_place, g, area);
    auto base = juce::Colour(graphOutlineColour);
    // Silent steps keep the outline colour; audible ones tint toward light or dark by |TONE| ×
    // 0.38.
    if (p.level > 0.003f)
        base =
            s.behaviour.interpolatedWith(juce::Colour(s.live.tone > 0.0f ? 0xfff1f2f3 : 0xff613c29),
                                         std::abs(s.live.tone) * 0.38f);
    if (p.smear > 0.001f)
    {
        const float m = p.smear;
        g.setColour(graphAtOpacity(s.behaviour, 0.07f + 0.13f * m));
        g.fillEllipse(c.x - r - 9.0f * m, c.y - r - 7.0f * m, 2.0f * r + 18.0f * m,
                      2.0f * r + 14.0f * m);
    }
    drawActionGlyph(g, s, i, r);
    const float tv = stageTone(s, stage);
    // The ring shifts toward dark for negative tone and light for positive, saturating at |tone|
    // 1.
    const auto ring = juce::Colour(0xffc4af91)
                          .interpolatedWith(juce::Colour(tv < 0.0f ? 0xff8d6a48 : 0xfff0e7d6),
                                            std::min(std::abs(tv), 1.0f));
    g.setColour(ring.withAlpha(static_cast<juce::uint8>(0x21)));
    fillGraphCircle(g, c, r + 4.0f);
    // The body is filled only when the step is audible and MIX is above zero.
    if (p.level > 0.003f && s.live.mix > 0.001f)
    {
        g.setGradientFill(juce::ColourGradient(base.brighter(0.65f), c.x - 0.45f * r,
                                               c.y - 0.6f * r, base.darker(0.85f), c.x + 0.7f * r,
                                               c.y + r, false));
        g.setOpacity(0.28f + 0.72f * s.live.mix);
        fillGraphCircle(g, c, r);
        g.setOpacity(1.0f);
    }
    g.setColour(ring);
    drawGraphCircle(g, c, r, 1.6f);
    if (selected)
    {
        g.setColour(juce::Colour(graphTextColour));
        drawGraphCircle(g, c, r + 5.0f, 1.4f);
        clip.reset(); // the selection line runs the plot's whole height
        if (s.plot.height > 0.0f)
        {
            g.setColour(graphAlpha(s.behaviour, 0x33));
            g.fillRect(static_cast<int>(c.x), 61, 1, static_cast<int>(s.plot.height));
        }
    }
    // A cyan ring marks the scene's flashing stage.
    if (i == s.flashStage)
    {
        const GraphClip flashClip(g, squareAround(c, r + 11.0f));
        g.setColour(juce::Colour(0xff21d5e9));
        drawGraphCircle(g, c, r + 9.0f, 1.2f);
    }
}

inline void drawStepGlyphs(juce::Graphics& g, const GraphScene& s)
{
    for (int i = 0; i < s.count; ++i)
        drawStepGlyph(g, s, i);
}

inline juce::String readoutLevel(const morvik::RepeatPreview& p, const morvik::Stage& stage)
{
    // Level 0.5 reads -6.0 dB; the floor is -96 dB.
    if (p.level > 0.0f)
        return juce::String(std::max(-96.0, 20.0 * std::log10(static_cast<double>(p.level))), 1) +
               " dB";
    // A silent step reads "Muted" when its output is muted.
    return stage.outputMuted ? "Muted" : "Silent";
}

inline juce::String readoutTone(float tv)
{
    // Tone reads as a percentage capped at ±100.
    return juce::String(tv < -1.0f ? -100 : graphRound(std::min(tv, 1.0f) * 100.0)) + "%";
}

inline juce::String readoutPan(float pan)
{
    if (std::abs(pan) < 0.005f)
        return "Center";
    return juce::String(pan < 0.0f ? "L " : "R ") +
           juce::String(graphRound(std::abs(pan) * 100.0)) + "%";
}

// The five columns under the plot: the selected repeat's action, time, level, tone and pan.
inline std::array<juce::String, 5> readoutValues(const GraphScene& s)
{
    const auto& stage = s.plan.stages[static_cast<std::size_t>(s.selected)];
    const auto& p = s.previews[static_cast<std::size_t>(s.selected)];
    return {juce::String(s.selected + 1) + "  /  " +
                (stage.outputMuted ? juce::String("MUTED") : juce::String(previewActionName(p))),
            juce::String(s.delayMs * p.position, 1) + " ms", readoutLevel(p, stage),
            readoutTone(stageTone(s, stage)), readoutPan(p.pan)};
}

inline void drawFooter(juce::Graphics& g, const GraphScene& s)
{
    const int h = static_cast<int>(s.h);
    text(g, "PATTERN", {26, h - 87, 78, 21}, 13.0f, juce::Colour(graphSecondaryColour), true,
         juce::Justification::left);
    static constexpr const char* captions[]{"SELECTED REPEAT", "TIME", "LEVEL (MODEL)", "TONE",
                                            "PAN"};
    // Five equal columns from x 18: a 700 px wide graph gives 132 each.
    const int c = (static_cast<int>(s.w) - 36) / 5;
    const auto values = readoutValues(s);
    for (int k = 0; k < 5; ++k)
    {
        const int x = 18 + k * c;
        text(g, captions[k], {x, h - 60, c, 16}, 12.0f, juce::Colour(graphSecondaryColour), false,
             juce::Justification::centred);
        // The first column takes the behaviour colour; the others are plain text.
        text(g, values[static_cast<std::size_t>(k)], {x, h - 45, c, 20}, 15.0f,
             k == 0 ? s.behaviour : juce::Colour(graphTextColour), true,
             juce::Justification::centred);
    }
}

} // namespace
