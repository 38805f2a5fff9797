#include "DelayEngine.h"

namespace morvik
{

// The repeat story: the event clock that walks the stages and the stage values it sets.
// Until the story is filled in, every repeat is heard with the neutral stage values that the
// first block after a reset installs, and no events fire.

void DelayEngine::applyBehaviourChange(int behavior)
{
    if (behavior == lastBehavior)
        return;
    pendingEvents = 0;
    lastBehavior = behavior;
}

void DelayEngine::prepareStageValues(const Plan&) {}

void DelayEngine::startStory(const Frame&) {}

void DelayEngine::fireRepeatEvent() {}

void DelayEngine::updateStageValues()
{
    blendRamp.advance();
    duckSensitivityRamp.advance();
    stageTimingRamp.advance();
}

} // namespace morvik
