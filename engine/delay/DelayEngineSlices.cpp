#include "DelayEngineHeads.h"
#include "DelayEngineMath.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

namespace
{

// Whether start + k is exact in double for every whole k from 0 to last, so that each time a
// player reads keeps the fraction of its start. Sums grow, so the last one decides; an inexact
// sum differs from the exact one by a multiple of start's spacing and cannot give start back.
bool keepsFraction(double start, int last)
{
    const auto steps = static_cast<double>(last);
    return start >= 0.0 && (start + steps) - steps == start;
}

float raisedCosine(int distance, int fade)
{
    return static_cast<float>(0.5 - 0.5 * std::cos(distance * engine::pi / fade));
}

} // namespace

void DelayEngine::resetSlices()
{
    players.fill(SlicePlayer{});
    events.fill(SliceEvent{});
    pendingEvents = 0;
    activePlayers = 0;
    eventScanFrom = 0;
}

// STUTTER repeats the slice three times, each with its own raised-cosine edges; REVERSE reads
// it backwards; GHOST plays it once. A silenced stage fades its slices out in 2 ms. Gives the
// loudness of the player's sample and where in the slice it reads, and moves the player on.
float DelayEngine::stepPlayer(SlicePlayer& player, float fracture, float blend, int& offset)
{
    const int length = player.sliceLength;
    int edge = player.position; // where the edge windows are measured
    offset = player.position;   // read position within the slice
    int span = player.total;
    if (player.action == actionStutter)
    {
        // The position within the current of the three passes (position < 3 length).
        if (edge >= length)
            edge -= length;
        if (edge >= length)
            edge -= length;
        offset = edge;
        span = length;
    }
    else if (player.action == actionReverse)
        offset = length - 1 - player.position;

    const int distance = std::min(span - edge - 1, edge);
    const float window = edgeWindow(distance, player.fade);
    if (stageSilenced(player.stage))
        player.level =
            std::max(player.level - 1.0f / static_cast<float>(block.shortFadeLength), 0.0f);

    const float amount = fracture * player.gain * window * blend * player.level;
    if (++player.position >= player.total || player.level == 0.0f)
    {
        player.active = false;
        --activePlayers;
    }
    return amount;
}

// Due slices start, then every playing slice lays its part over the wet pair, before the
// width stage. Their loudness follows the blend of the stage heard now.
void DelayEngine::playSlices(Frame& fr)
{
    if (pendingEvents > 0)
        startDuePlayers();
    if (activePlayers == 0)
        return;
    const float fracture = block.behavior == behaviorFracture ? fractureRamp.current : 1.0f;
    // Players stop only as they step, so the count at the start says when the last is done.
    int left = activePlayers;
    for (SlicePlayer& player : players)
    {
        if (!player.active)
            continue;
        int offset;
        const float amount = stepPlayer(player, fracture, fr.stageBlend, offset);
        if (amount > 0.0f)
        {
            const StereoSample s = readSlice(player, offset);
            fr.wet[0] += amount * s.left;
            fr.wet[1] += amount * s.right;
        }
        if (--left == 0)
            break;
    }
}

// Events of a stage that is gone or silenced are discarded; due ones take the first free
// player, and are lost (and counted) when all players are busy. Between a look at the queue
// and the earliest start left in it nothing can change, so the queue is left alone until then.
void DelayEngine::startDuePlayers()
{
    if (samplesWritten < eventScanFrom)
        return;
    std::uint64_t nextStart = ~std::uint64_t{0};
    int left = pendingEvents; // the queued events not yet looked at
    for (SliceEvent& event : events)
    {
        if (left == 0)
            break;
        if (!event.active)
            continue;
        --left;
        const bool silenced = stageSilenced(event.stage);
        if (!silenced && samplesWritten < event.startSample)
        {
            nextStart = std::min(nextStart, event.startSample);
            continue;
        }
        if (!silenced)
        {
            // With every player busy there is no free one to look for.
            const auto free = activePlayers == playerCount
                                  ? players.end()
                                  : std::find_if(players.begin(), players.end(),
                                                 [](const SlicePlayer& p) { return !p.active; });
            if (free == players.end())
                ++report.droppedSlices;
            else
                startPlayer(*free, event);
        }
        event.active = false;
        --pendingEvents;
    }
    eventScanFrom = nextStart;
}

// The slice is centred on the audio the repeat played, but never reaches the present and
// never leaves the readable history. It lasts at most half an interval.
void DelayEngine::startPlayer(SlicePlayer& player, const SliceEvent& event)
{
    const double now = static_cast<double>(samplesWritten);
    const double longest = std::max(0.5 * appliedDelay, 4.0);
    const double wanted = static_cast<double>(event.lengthMs) * sampleRate * 0.001;
    int length = static_cast<int>(std::max(0.0, std::min(longest, wanted)));
    if (length < 5)
        length = 4;
    const auto samples = static_cast<double>(length);
    const double centred = std::min(event.sourceTime + 0.5 * samples, now - 1.0) - samples + 1.0;
    const double oldest = std::max(now - block.maxDelay + 1.0, static_cast<double>(validFrom));

    player.active = true;
    player.action = event.action;
    player.position = 0;
    player.sliceLength = length;
    player.total = event.action == actionStutter ? 3 * length : length;
    player.sourceStart = std::max(centred, oldest);
    player.wholeSteps = keepsFraction(player.sourceStart, player.total - 1);
    if (player.wholeSteps)
    {
        player.sourceWhole = static_cast<std::int64_t>(player.sourceStart);
        player.sourceFraction =
            static_cast<float>(player.sourceStart - static_cast<double>(player.sourceWhole));
    }
    player.fade = std::max(1, std::min(fadeLength, length / 2));
    player.gain = event.gain;
    player.stage = event.stage;
    player.level = 1.0f;
    ++activePlayers;
}

void DelayEngine::prepareEdgeWindows()
{
    fullFadeWindow.resize(static_cast<std::size_t>(fadeLength));
    for (int d = 0; d < fadeLength; ++d)
        fullFadeWindow[static_cast<std::size_t>(d)] = raisedCosine(d, fadeLength);
    for (int fade = 1; fade <= shortFades; ++fade)
        for (int d = 0; d < fade; ++d)
            shortFadeWindow[fade][d] = raisedCosine(d, fade);
}

// The edge window `distance` samples in from the slice's nearer end.
float DelayEngine::edgeWindow(int distance, int fade) const
{
    if (distance >= fade)
        return 1.0f;
    if (distance >= 0)
    {
        if (fade == fadeLength && static_cast<std::size_t>(distance) < fullFadeWindow.size())
            return fullFadeWindow[static_cast<std::size_t>(distance)];
        if (fade <= shortFades)
            return shortFadeWindow[fade][distance];
    }
    return raisedCosine(distance, fade);
}

bool DelayEngine::stageSilenced(int stage) const
{
    return stage < 0 || stage >= maxStages || block.silenced[stage];
}

} // namespace morvik
