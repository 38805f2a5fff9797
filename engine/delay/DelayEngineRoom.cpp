#include "DelayEngine.h"

#include <algorithm>
#include <cmath>

namespace morvik
{

namespace
{
// The plan's code for the impulse room; the engine's member of the same name is the impulse.
constexpr int impulseRoom = Room::roomImpulse;
} // namespace

// The room the plan asks for; the impulse room without an impulse counts as no room.
int DelayEngine::targetRoomOf(const Plan& plan, const WetImpulse* impulse)
{
    const int kind = std::clamp(plan.room, 0, 3);
    return kind == impulseRoom && impulse == nullptr ? roomOff : kind;
}

// After a reset the room is taken over at once, its send already at the target.
void DelayEngine::takeOverRoom(int kind, WetImpulse* impulse, float space)
{
    switchRoom(kind, impulse);
    roomSend = kind != roomOff ? space * 0.4f : 0.0f;
}

// A new impulse while the impulse room plays: the old one's last output fades out over 5 ms
// and the send rises again from 0.
void DelayEngine::exchangeImpulse(WetImpulse* impulse)
{
    if (roomKind != impulseRoom || block.targetRoom != impulseRoom || impulse == roomImpulse)
        return;
    if (roomImpulse != nullptr && roomSend > 0.0f)
        roomFadeRemaining = fadeLength;
    roomImpulse = impulse;
    if (impulse != nullptr)
    {
        impulse->clear();
        impulseClearPending = false;
    }
    if (roomFadeRemaining > 0)
        roomSend = 0.0f;
}

// A send of exactly 0 is never steady: the per-sample path keeps the room empty then, so what
// the room holds when SPACE rises again does not depend on where the host's blocks fall.
bool DelayEngine::roomIsSteady() const
{
    const int kind = roomKind;
    return block.targetRoom == kind && kind != roomOff && roomSend > 0.0f &&
           roomFadeRemaining == 0 && !impulseClearPending && !spaceRamp.moving() &&
           std::fabs(roomSend - spaceRamp.current * 0.4f) < 1e-7f &&
           (kind != impulseRoom || (block.impulse != nullptr && block.impulse == roomImpulse));
}

void DelayEngine::runRoom(SubBlock& sb, bool steady)
{
    if (steady)
    {
        runSteadyRoom(sb);
        return;
    }
    for (int i = 0; i < sb.size; ++i)
        runRoomSample(sb, i);
}

// Nothing about the room changes: both the impulse and the algorithmic room run block-wise.
void DelayEngine::runSteadyRoom(SubBlock& sb)
{
    float roomL[maxSubBlock];
    float roomR[maxSubBlock];
    const int n = sb.size;
    if (roomKind == impulseRoom)
        block.impulse->tickBlock(sb.wetL, sb.wetR, roomL, roomR, n);
    else
        room.tickBlock(sb.wetL, sb.wetR, roomL, roomR, n);
    for (int i = 0; i < n; ++i)
    {
        sb.wetL[i] += roomSend * roomL[i];
        sb.wetR[i] += roomSend * roomR[i];
    }
    roomLast[0] = roomSend * roomL[n - 1];
    roomLast[1] = roomSend * roomR[n - 1];
}

// Sends that move, room switches and impulse fades, one sample at a time. A change of room
// fades the send out, switches, and fades it in again.
void DelayEngine::runRoomSample(SubBlock& sb, int i)
{
    const int target = block.targetRoom;
    const float wanted = roomKind == target && roomKind != roomOff ? sb.space[i] * 0.4f : 0.0f;
    const float maxStep = 1.0f / static_cast<float>(rampLength);
    if (std::fabs(wanted - roomSend) <= maxStep)
        roomSend = wanted;
    else
        roomSend += wanted > roomSend ? maxStep : -maxStep;

    if (roomKind != target && roomSend <= 0.0f)
        switchRoom(target, block.impulse);

    float q[2] = {0.0f, 0.0f};
    if (roomKind != roomOff && roomSend > 0.0f)
    {
        std::pair<float, float> out{0.0f, 0.0f};
        WetImpulse* impulse = block.impulse;
        if (roomKind != impulseRoom)
            out = room.tick(sb.wetL[i], sb.wetR[i]);
        else if (impulse != nullptr)
        {
            if (impulseClearPending)
            {
                impulse->clear();
                impulseClearPending = false;
            }
            out = impulse->tick(sb.wetL[i], sb.wetR[i]);
        }
        q[0] = roomSend * out.first;
        q[1] = roomSend * out.second;
        sb.wetL[i] += q[0];
        sb.wetR[i] += q[1];
    }
    else if (roomSend == 0.0f && roomKind != roomOff)
        emptyRoom();

    if (roomFadeRemaining > 0)
    {
        const float w = static_cast<float>(roomFadeRemaining) / static_cast<float>(fadeLength);
        sb.wetL[i] += w * roomLast[0];
        sb.wetR[i] += w * roomLast[1];
        --roomFadeRemaining;
    }
    else
    {
        roomLast[0] = q[0];
        roomLast[1] = q[1];
    }
}

// The stored impulse only recognises an exchange later; every call goes to the impulse lent
// to the current block.
void DelayEngine::switchRoom(int kind, WetImpulse* impulse)
{
    roomKind = kind;
    room.setMode(kind);
    roomImpulse = impulse;
    if (kind == impulseRoom && impulse != nullptr)
        impulse->clear();
    impulseClearPending = false;
}

void DelayEngine::emptyRoom()
{
    room.reset();
    if (roomKind == impulseRoom)
        impulseClearPending = true;
}

} // namespace morvik
