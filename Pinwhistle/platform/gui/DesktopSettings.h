#pragma once

#include <QObject>

#include <memory>

// The desktop's appearance and motion settings as the app's views read them: dark or light,
// Reduce Motion and Reduce Transparency. The app reads them from the desktop's settings portal
// (org.freedesktop.appearance "color-scheme" and "contrast", GNOME's "enable-animations"),
// following its changes; without a portal the palette's lightness decides dark, and motion
// and transparency stay on. PINWHISTLE_APPEARANCE=dark|light, PINWHISTLE_REDUCE_MOTION=1|0
// and PINWHISTLE_REDUCE_TRANSPARENCY=1|0 override the desktop (demos and screenshots).
// Tests install a plain DesktopSettings and set its values. Main thread only.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    struct Values {
        bool dark = false;
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool operator==(const Values&) const = default;
    };

    // Fixed values until setValues(): light, motion and transparency on.
    explicit DesktopSettings(QObject* parent = nullptr);

    // The settings the app reads: the installed ones, else the desktop's (made on first use,
    // which needs the GUI application object). Appearance::isDark() follows it.
    static DesktopSettings& current();
    // Makes `settings` current (not owned); null goes back to the desktop's. Returns the one
    // it replaces, for a test to put back.
    static DesktopSettings* install(DesktopSettings* settings);
    // A new reader of the desktop's settings, as current() makes once.
    static std::unique_ptr<DesktopSettings> readDesktop();

    bool isDark() const { return m_values.dark; }
    bool reduceMotion() const { return m_values.reduceMotion; }
    bool reduceTransparency() const { return m_values.reduceTransparency; }
    Values values() const { return m_values; }

    // Emits the signal of each value that really changed.
    void setValues(const Values& values);
    void setDark(bool dark);
    void setReduceMotion(bool reduce);
    void setReduceTransparency(bool reduce);

signals:
    void darkChanged(bool dark);
    void reduceMotionChanged(bool reduce);
    void reduceTransparencyChanged(bool reduce);

private:
    Values m_values;
};
