#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <deque>

// The process-wide diagnostic log: "[HH:mm:ss.SSS] [category] message" lines, each echoed to
// standard output at once, the last 500 kept for the diagnostics report. Safe from any thread.
class DiagnosticLog {
public:
    static DiagnosticLog& shared();

    static constexpr int maxLines = 500;

    void append(const QString& message, const QString& category);
    // Kept lines joined with "\n", oldest first; empty when nothing was logged.
    QString snapshot() const;

    // The command line prints exactly one JSON document on each stream, so it turns the echo
    // off and the log keeps its lines in memory only.
    void setEchoEnabled(bool enabled);
    bool echoEnabled() const;

    // Line format with the local time of `msecsSinceMidnight`; ASCII digits whatever the locale.
    static QString formatLine(int msecsSinceMidnight, const QString& category,
                              const QString& message);

    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

private:
    DiagnosticLog();

    mutable QMutex m_mutex;
    std::deque<QString> m_lines;
    bool m_echo = true;
};
