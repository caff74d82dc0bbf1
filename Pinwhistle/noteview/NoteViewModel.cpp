/*
 * Keeps one open note's fields as separately observable values. The constructor copies a note in
 * without announcing anything. After that, every write goes through a setter that uses assign() to
 * decide whether its signal is emitted. snapshot() and apply() are the two ways to exchange a
 * whole note, one reading the fields and the other passing through the setters.
 */
#include "noteview/NoteViewModel.h"

namespace {

// Stores `value` and reports whether observers must hear of it. Plain equality, so an opacity
// that is not a number never compares equal and always counts as a change.
template<typename T> bool assign(T& field, const T& value) {
    if (field == value)
        return false;
    // Stored before the caller emits, so a slot that calls the getter sees the new value. A slot
    // that writes the same value back normally stops at the comparison above, which ends two-way
    // bindings.
    field = value;
    return true;
}

} // namespace

NoteViewModel::NoteViewModel(const Note& note, QObject* parent)
    : QObject(parent)
    , m_filename(note.filename)
    , m_content(note.content)
    , m_title(note.title)
    , m_color(note.color)
    , m_opacity(note.opacity)
    , m_isCollapsed(note.isCollapsed)
    , m_isPinned(note.isPinned)
    , m_showOnAllSpaces(note.showOnAllSpaces)
    , m_reminderDate(note.reminderDate)
    , m_createdAt(note.createdAt)
    , m_modifiedAt(note.modifiedAt)
    , m_tags(note.tags)
    , m_position(note.position)
    , m_size(note.size) {}

void NoteViewModel::setFilename(const QString& v) {
    if (assign(m_filename, v))
        emit filenameChanged();
}
void NoteViewModel::setContent(const QString& v) {
    if (assign(m_content, v))
        emit contentChanged();
}
void NoteViewModel::setTitle(const QString& v) {
    if (assign(m_title, v))
        emit titleChanged();
}
void NoteViewModel::setColor(NoteColor v) {
    if (assign(m_color, v))
        emit colorChanged();
}
// The comparison is exact: 0.85 over 0.85 is silent, while 0.8501 is announced. Out-of-range
// values are stored as given.
void NoteViewModel::setOpacity(double v) {
    if (assign(m_opacity, v))
        emit opacityChanged();
}
void NoteViewModel::setCollapsed(bool v) {
    if (assign(m_isCollapsed, v))
        emit isCollapsedChanged();
}
void NoteViewModel::setPinned(bool v) {
    if (assign(m_isPinned, v))
        emit isPinnedChanged();
}
void NoteViewModel::setShowOnAllSpaces(bool v) {
    if (assign(m_showOnAllSpaces, v))
        emit showOnAllSpacesChanged();
}
// Two empty values count as equal; an empty one against a date does not. QDateTime compares
// moments, so the same instant given in another time zone is no change and the stored zone stays.
void NoteViewModel::setReminderDate(const std::optional<QDateTime>& v) {
    if (assign(m_reminderDate, v))
        emit reminderDateChanged();
}
void NoteViewModel::setCreatedAt(const QDateTime& v) {
    if (assign(m_createdAt, v))
        emit createdAtChanged();
}
void NoteViewModel::setModifiedAt(const QDateTime& v) {
    if (assign(m_modifiedAt, v))
        emit modifiedAtChanged();
}
void NoteViewModel::setTags(const QSet<QString>& v) {
    if (assign(m_tags, v))
        emit tagsChanged();
}
void NoteViewModel::setPosition(const std::optional<NotePoint>& v) {
    if (assign(m_position, v))
        emit positionChanged();
}
void NoteViewModel::setSize(const std::optional<NoteSize>& v) {
    if (assign(m_size, v))
        emit sizeChanged();
}
void NoteViewModel::setAlarming(bool v) {
    if (assign(m_isAlarming, v))
        emit isAlarmingChanged();
}

// isOpen is fixed to true because the model keeps no such flag, so a caller that writes a closed
// note must change it afterwards. Designated initialisers have to follow the declaration order of
// the struct.
Note NoteViewModel::snapshot() const {
    return Note::make({.filename = m_filename,
                       .title = m_title,
                       .content = m_content,
                       .createdAt = m_createdAt,
                       .modifiedAt = m_modifiedAt,
                       .tags = m_tags,
                       .position = m_position,
                       .size = m_size,
                       .isPinned = m_isPinned,
                       .isOpen = true,
                       .isCollapsed = m_isCollapsed,
                       .color = m_color,
                       .opacity = m_opacity,
                       .showOnAllSpaces = m_showOnAllSpaces,
                       .reminderDate = m_reminderDate});
}

// The signals go out one by one during the copy, not at the end. A slot of filenameChanged
// therefore still reads the old content, title and reminder date.
void NoteViewModel::apply(const Note& note) {
    setFilename(note.filename);
    setContent(note.content);
    setTitle(note.title);
    setColor(note.color);
    setOpacity(note.opacity);
    setCollapsed(note.isCollapsed);
    setPinned(note.isPinned);
    setShowOnAllSpaces(note.showOnAllSpaces);
    setReminderDate(note.reminderDate);
    setCreatedAt(note.createdAt);
    setModifiedAt(note.modifiedAt);
    setTags(note.tags);
    setPosition(note.position);
    setSize(note.size);
}
