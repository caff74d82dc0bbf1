#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// Names of the in-process notifications, as components post and observe them.
namespace NotificationName {
inline const QString VaultNotesChangedExternally = QStringLiteral("VaultNotesChangedExternally");
inline const QString VaultSaveFailed = QStringLiteral("VaultSaveFailed");
inline const QString ReminderSet = QStringLiteral("ReminderSet");
inline const QString ReminderFired = QStringLiteral("ReminderFired");
inline const QString ReminderPulse = QStringLiteral("ReminderPulse");
inline const QString ReminderDismissed = QStringLiteral("ReminderDismissed");
inline const QString StickyShowRename = QStringLiteral("StickyShowRename");
inline const QString StickyShowReminderPicker = QStringLiteral("StickyShowReminderPicker");
inline const QString StickyShareNote = QStringLiteral("StickyShareNote");
inline const QString StickyCloseNote = QStringLiteral("StickyCloseNote");
inline const QString StickyGripAnimation = QStringLiteral("StickyGripAnimation");
inline const QString TutorialContentUpdate = QStringLiteral("TutorialContentUpdate");
inline const QString TutorialFinished = QStringLiteral("TutorialFinished");
inline const QString GlobalSpacesBehaviorChanged = QStringLiteral("GlobalSpacesBehaviorChanged");
inline const QString VaultPathChanged = QStringLiteral("VaultPathChanged");
inline const QString AppAccentColorChanged = QStringLiteral("AppAccentColorChanged");
inline const QString EditorFontChanged = QStringLiteral("EditorFontChanged");
inline const QString HotkeyChanged = QStringLiteral("HotkeyChanged");
inline const QString NewNoteHotkeyChanged = QStringLiteral("NewNoteHotkeyChanged");
inline const QString PasteHotkeyChanged = QStringLiteral("PasteHotkeyChanged");
inline const QString HideHotkeyChanged = QStringLiteral("HideHotkeyChanged");
inline const QString HotkeyRecordingStarted = QStringLiteral("HotkeyRecordingStarted");
inline const QString HotkeyRecordingEnded = QStringLiteral("HotkeyRecordingEnded");
inline const QString ShowCheatSheet = QStringLiteral("ShowCheatSheet");
inline const QString TriggerChanged = QStringLiteral("TriggerChanged");
inline const QString AccessibilityPermissionChanged =
    QStringLiteral("AccessibilityPermissionChanged");
} // namespace NotificationName

struct Notification {
    QString name;
    QString object; // the note id, or empty
    QVariantMap userInfo;
};

// The process's notification center: plain string names, the note id as the object and a
// small user-info map. Observers run on the main thread; a post from another thread is
// queued to it. Observing with an empty object receives every object's posts.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // Removes its observer when destroyed or reset; owners keep it as a member so that
    // teardown removes the observer.
    class Token {
    public:
        Token() = default;
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token();
        void reset();
        bool isActive() const { return m_id != 0; }

    private:
        friend class NotificationCenter;
        Token(NotificationCenter* center, quint64 id)
            : m_center(center)
            , m_id(id) {}
        NotificationCenter* m_center = nullptr;
        quint64 m_id = 0;
    };

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] Token addObserver(const QString& name, const QString& object, Handler handler);
    [[nodiscard]] Token addObserver(const QString& name, Handler handler) {
        return addObserver(name, QString(), std::move(handler));
    }

    void post(const QString& name, const QString& object = QString(),
              const QVariantMap& userInfo = QVariantMap());

    int observerCount() const { return int(m_observers.size()); }

private:
    struct Observer {
        QString name;
        QString object;
        std::shared_ptr<Handler> handler;
    };
    void remove(quint64 id);
    void deliver(const Notification& notification);

    QHash<quint64, Observer> m_observers;
    quint64 m_nextId = 1;
};
