#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// The snap tutorial's steps: two notes teach the snap and the group drag. Pure: a state and
// an event in, the new state and the texts to post out. Step 0 waits for the two notes to
// snap together, step 1 for a group drag by either, step 2 is the end.
namespace TutorialCoordinator {

struct State {
    int step = 0;
    QString note1Id;
    QString note2Id;
    friend bool operator==(const State&, const State&) = default;
};

// A single drag made a new contact: the ids of the notes of the new group.
struct Snapped {
    QSet<QString> noteIds;
};
// A group drag ended: the id of the grabbed note.
struct GroupDragged {
    QString noteId;
};
using Event = std::variant<Snapped, GroupDragged>;

struct Message {
    QString noteId;
    QString content;  // the whole new Markdown text of the note
    double delay = 0; // seconds before posting
    friend bool operator==(const Message&, const Message&) = default;
};

struct Output {
    State newState;
    std::vector<Message> messages;
    std::optional<double> finishedDelay; // seconds until the tutorial ends
    friend bool operator==(const Output&, const Output&) = default;
};

inline constexpr double finishDelay = 6.5;

Output advance(const State& state, const Event& event);

// The texts the two notes take after the snap and after the group drag.
QString firstNoteAfterSnap();
QString secondNoteAfterSnap();
QString firstNoteAfterGroupDrag();
QString secondNoteAfterGroupDrag();

} // namespace TutorialCoordinator
