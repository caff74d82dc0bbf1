/*
 * Turns messages into timestamped lines, keeps the newest in memory and, while the echo is on,
 * prints them to standard output. The single instance is created at the first shared() call, and
 * its mutex guards both the kept lines and the echo flag.
 */
#include "store/DiagnosticLog.h"

#include <QTime>

#include <cstdio>

DiagnosticLog& DiagnosticLog::shared() {
    static DiagnosticLog log;
    return log;
}

DiagnosticLog::DiagnosticLog() {
    // Every line must reach a pipe or a terminal as soon as it is logged.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

QString DiagnosticLog::formatLine(int ms, const QString& category, const QString& message) {
    // Negative times count as midnight and hours wrap at 24; 3723004 gives "01:02:03.004".
    const unsigned t = unsigned(ms < 0 ? 0 : ms);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u.%03u", (t / 3600000u) % 24u,
                  (t / 60000u) % 60u, (t / 1000u) % 60u, t % 1000u);
    QString line;
    line.reserve(message.size() + category.size() + 20);
    line += QLatin1Char('[');
    line += QLatin1String(stamp);
    line += QLatin1String("] [");
    line += category;
    line += QLatin1String("] ");
    line += message;
    return line;
}

void DiagnosticLog::append(const QString& message, const QString& category) {
    // Formatted before the lock to keep the locked part short, so lines from different threads may
    // be stored slightly out of time order.
    const QString line = formatLine(QTime::currentTime().msecsSinceStartOfDay(), category, message);
    // One lock around storing and printing keeps the kept order and the printed order equal.
    QMutexLocker lock(&m_mutex);
    m_lines.push_back(line);
    // Drops the oldest lines first, so snapshot() holds at most maxLines.
    while (m_lines.size() > std::size_t(maxLines))
        m_lines.pop_front();
    if (m_echo) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }
}

QString DiagnosticLog::snapshot() const {
    QMutexLocker lock(&m_mutex);
    QString joined;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i)
            joined += QLatin1Char('\n');
        joined += m_lines[i];
    }
    return joined;
}

void DiagnosticLog::setEchoEnabled(bool enabled) {
    QMutexLocker lock(&m_mutex);
    m_echo = enabled;
}

bool DiagnosticLog::echoEnabled() const {
    QMutexLocker lock(&m_mutex);
    return m_echo;
}
