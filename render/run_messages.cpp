/*
 * Keeps the short list of run messages and computes how visible they and the opening hint are. A
 * playing frame empties the list if the clock went back, then ages and expires old entries, then
 * turns events into new ones. Slots hold only the text's pointer, so the text must outlive its
 * message.
 */
#include "render/run_messages.h"

#include <algorithm>
#include <cstring>

// Full until 5.5 s; at 6.25 s, 0.75 / 1.5 gives 0.5.
float hintOpacity(const SessionState& session) {
    return std::clamp((hintSeconds - session.elapsedTime) / hintFade, 0.0f, 1.0f);
}

void RunMessages::clear() {
    used = 0;
}

float RunMessages::opacity(std::size_t i) const {
    return std::clamp((lifetime - slots[i].age) / fade, 0.0f, 1.0f);
}

void RunMessages::add(const char* text) {
    // The same message again (a second knock) starts over rather than stacking up.
    for (std::size_t i = 0; i < used; ++i) {
        if (std::strcmp(slots[i].text, text) == 0) {
            // Closes the gap so the slots stay oldest first; the text is appended again below with
            // age 0.
            std::move(slots.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      slots.begin() + static_cast<std::ptrdiff_t>(used),
                      slots.begin() + static_cast<std::ptrdiff_t>(i));
            --used;
            break;
        }
    }
    if (used == capacity) {
        std::move(slots.begin() + 1, slots.end(), slots.begin());
        --used;
    }
    slots[used++] = {text, 0.0f};
}

std::size_t RunMessages::notePlayingFrame(const SessionState& session, const WorldEvents& events, float dt,
                                          bool captions) {
    if (session.elapsedTime < lastElapsed) {
        clear();
    }
    lastElapsed = session.elapsedTime;

    // Compacts in place, keeping the order; runs before the adds so new messages start at age 0.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < used; ++i) {
        slots[i].age += dt;
        if (slots[i].age < lifetime) {
            slots[kept++] = slots[i];
        }
    }
    used = kept;

    std::size_t added = 0;
    const auto say = [&](const char* text) {
        add(text);
        ++added;
    };
    // Before the shake: the tremor's clock crossed its warning point in this frame.
    const float warnAt = tuning::tremorInterval - tremorWarning;
    // True only in the frame whose dt carried the timer across warnAt.
    if (!session.tremorActive && session.tremorTimer >= warnAt && session.tremorTimer - dt < warnAt) {
        say(tremorMessage);
    }
    if (events.tremorStarted && captions) {
        say(rumbleCaption);
    }
    if (events.keyTaken) {
        say(session.keyCount >= 2 ? keyTwoMessage : keyOneMessage);
        if (captions) {
            say(chimeCaption);
        }
    }
    if (events.chimeHeard && captions) {
        say(faintChimeCaption);
    }
    if (events.doorKnock) {
        if (captions) {
            say(knockCaption);
        }
        say(lockedDoorMessage(session.keyCount));
    }
    // Four adds in one frame still leave three slots, so 3 is returned.
    return std::min(added, used);
}
