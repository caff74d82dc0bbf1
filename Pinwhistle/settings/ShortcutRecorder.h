#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

// A shortcut text as a row of key-cap badges, one per modifier glyph and one for the key; it
// brightens while the pointer is over it.
class ShortcutBadgesView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutBadgesView(const QString& shortcut = QString(), QWidget* parent = nullptr);

    void setShortcut(const QString& shortcut);
    QString shortcut() const { return m_shortcut; }
    QStringList badges() const { return m_badges; }
    bool isHovered() const { return m_hovered; }
    // The badges' rectangles, left to right.
    QList<QRectF> badgeRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_shortcut;
    QStringList m_badges;
    bool m_hovered = false;
    double m_hover = 0; // 0 … 1, eased over 0.15 s
    double m_hoverFrom = 0;
    double m_hoverStart = 0;
};

// Records one key combination while it is shown: every key event of the app passes through
// it first. Escape cancels; a key with Command, Option or Control held records its Mac key
// code and modifier mask; any other key, and the modifier keys alone, pass on. Four modifier
// badges light up while their keys are held.
class ShortcutBadgeRecorder : public QWidget {
    Q_OBJECT
public:
    using RecordHandler = std::function<void(quint16 keyCode, quint64 modifiers)>;

    ShortcutBadgeRecorder(RecordHandler onRecord, std::function<void()> onCancel,
                          QWidget* parent = nullptr);
    ~ShortcutBadgeRecorder() override;

    // The rules, for a key press of `keyCode` with the Mac modifier `flags`.
    struct Decision {
        enum class Kind { cancel, record, passOn };
        Kind kind = Kind::passOn;
        quint64 mask = 0; // Command, Shift, Control and Option only
        bool operator==(const Decision&) const = default;
    };
    static Decision decide(quint16 keyCode, quint64 flags);

    quint64 activeModifiers() const { return m_activeModifiers; }
    bool isListening() const { return m_listening; }

    QSize sizeHint() const override { return {180, 32}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startListening();
    void stopListening();
    bool handleKeyPress(QKeyEvent* event);
    void trackModifiers(QKeyEvent* event);

    RecordHandler m_onRecord;
    std::function<void()> m_onCancel;
    quint64 m_activeModifiers = 0;
    bool m_listening = false;
};
