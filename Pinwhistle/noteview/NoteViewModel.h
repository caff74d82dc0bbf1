#pragma once

#include "store/Note.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// The live state of one open note window: the note's fields (without its open flag) plus
// whether its reminder is ringing. The window manager makes one per open note and keeps it in
// its table; the note view reads and edits it directly.
//
// Each field has its own change signal, emitted only when a written value differs from the
// stored one (an equal value is stored silently; an opacity that is not a number always counts
// as a change). The model never saves itself: the window manager writes snapshots. Main
// thread only.
class NoteViewModel : public QObject {
    Q_OBJECT
public:
    // Copies every field but the open flag; not alarming.
    explicit NoteViewModel(const Note& note, QObject* parent = nullptr);

    const QString& filename() const { return m_filename; }
    const QString& content() const { return m_content; }
    const QString& title() const { return m_title; } // may be empty while editing
    NoteColor color() const { return m_color; }
    double opacity() const { return m_opacity; } // not clamped here
    bool isCollapsed() const { return m_isCollapsed; }
    bool isPinned() const { return m_isPinned; }
    bool showOnAllSpaces() const { return m_showOnAllSpaces; }
    const std::optional<QDateTime>& reminderDate() const { return m_reminderDate; }
    const QDateTime& createdAt() const { return m_createdAt; }
    const QDateTime& modifiedAt() const { return m_modifiedAt; }
    const QSet<QString>& tags() const { return m_tags; }
    const std::optional<NotePoint>& position() const { return m_position; }
    const std::optional<NoteSize>& size() const { return m_size; }
    // Set by the window manager while the reminder rings; never saved.
    bool isAlarming() const { return m_isAlarming; }

    // Follows reminderDateChanged.
    bool hasReminder() const { return m_reminderDate.has_value(); }

    void setFilename(const QString& filename);
    void setContent(const QString& content);
    void setTitle(const QString& title);
    void setColor(NoteColor color);
    void setOpacity(double opacity);
    void setCollapsed(bool collapsed);
    void setPinned(bool pinned);
    void setShowOnAllSpaces(bool allSpaces);
    void setReminderDate(const std::optional<QDateTime>& date);
    void setCreatedAt(const QDateTime& date);
    void setModifiedAt(const QDateTime& date);
    void setTags(const QSet<QString>& tags);
    void setPosition(const std::optional<NotePoint>& position);
    void setSize(const std::optional<NoteSize>& size);
    void setAlarming(bool alarming);

    // The note of the current values, open, through the note construction rules: an empty
    // title comes from the file name (every ".md" removed), the opacity is clamped.
    Note snapshot() const;

    // Writes every field of the note but its open flag, in field order; each write follows the
    // change rule, so only the fields that really changed are announced. The alarm state stays.
    void apply(const Note& note);

signals:
    void filenameChanged();
    void contentChanged();
    void titleChanged();
    void colorChanged();
    void opacityChanged();
    void isCollapsedChanged();
    void isPinnedChanged();
    void showOnAllSpacesChanged();
    void reminderDateChanged();
    void createdAtChanged();
    void modifiedAtChanged();
    void tagsChanged();
    void positionChanged();
    void sizeChanged();
    void isAlarmingChanged();

private:
    QString m_filename;
    QString m_content;
    QString m_title;
    NoteColor m_color = NoteColor::yellow;
    double m_opacity = 0.85;
    bool m_isCollapsed = false;
    bool m_isPinned = false;
    bool m_showOnAllSpaces = true;
    std::optional<QDateTime> m_reminderDate;
    QDateTime m_createdAt;
    QDateTime m_modifiedAt;
    QSet<QString> m_tags;
    std::optional<NotePoint> m_position;
    std::optional<NoteSize> m_size;
    bool m_isAlarming = false;
};
