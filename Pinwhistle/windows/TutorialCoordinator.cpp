/*
 * Turns snap and drag events into the next tutorial step and the new texts for both notes. advance
 * copies the state it is given, and an event that does not fit the current step returns that copy
 * with no messages, so callers need not filter events. Nothing is remembered here: the caller has
 * to pass the returned state in with the next event.
 */
#include "windows/TutorialCoordinator.h"

#include <QStringList>

namespace TutorialCoordinator {

namespace {

// Joins with line feeds and adds none at the end; an empty entry becomes a blank line between
// paragraphs.
QString lines(std::initializer_list<const char*> list) {
    QStringList joined;
    for (const char* line : list)
        joined.append(QString::fromUtf8(line));
    return joined.join(u'\n');
}

} // namespace

QString firstNoteAfterSnap() {
    return lines({"# Snap! \U0001F9F2", "", "Feel that? Now hold **\u2318**",
                  "and drag my titlebar:", "we travel together."});
}

QString secondNoteAfterSnap() {
    return lines({"# Linked! \U0001F517", "", "Go on, **\u2318 + drag**", "either of us."});
}

QString firstNoteAfterGroupDrag() {
    return lines({"# That's the trick \u2728", "", "Snap notes together,", "move them as one.", "",
                  "Everything else lives in", "**\u2325Space**, your", "Command Palette."});
}

QString secondNoteAfterGroupDrag() {
    return lines({"# See you around! \U0001F389", "", "We'll tidy ourselves", "away now\u2026"});
}

Output advance(const State& state, const Event& event) {
    Output out{state, {}, std::nullopt};
    if (const auto* snapped = std::get_if<Snapped>(&event)) {
        // Both tutorial notes must be in the new group, but further notes may be in it too.
        if (state.step == 0 && snapped->noteIds.contains(state.note1Id) &&
            snapped->noteIds.contains(state.note2Id)) {
            out.newState.step = 1;
            out.messages = {{state.note1Id, firstNoteAfterSnap(), 0},
                            {state.note2Id, secondNoteAfterSnap(), 0}};
        }
    } else if (const auto* dragged = std::get_if<GroupDragged>(&event)) {
        if (state.step == 1 &&
            (dragged->noteId == state.note1Id || dragged->noteId == state.note2Id)) {
            out.newState.step = 2;
            out.messages = {{state.note1Id, firstNoteAfterGroupDrag(), 0},
                            {state.note2Id, secondNoteAfterGroupDrag(), 0}};
            // The delay is set on this one transition. Later drags find step 2 and cannot start
            // the ending again.
            out.finishedDelay = finishDelay;
        }
    }
    return out;
}

} // namespace TutorialCoordinator
