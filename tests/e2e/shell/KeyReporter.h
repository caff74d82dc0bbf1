#pragma once

// Another program with the keyboard, for tests of what the app takes from it and what it leaves.
#include "support/PrivateDisplay.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

// xev, whose window prints every key it receives.
class KeyReporter {
public:
    explicit KeyReporter(const PrivateDisplay& display)
        : m_display(display) {
        m_process.setProcessEnvironment(display.environment());
        m_process.start(QStringLiteral("xev"),
                        {QStringLiteral("-name"), QStringLiteral("key reporter"),
                         QStringLiteral("-geometry"), QStringLiteral("300x200+700+300"),
                         QStringLiteral("-event"), QStringLiteral("keyboard")});
        m_process.waitForStarted(5000);
        m_window = display.waitForWindow(QStringLiteral("^key reporter$"));
    }
    ~KeyReporter() {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    // Activated until it has the keyboard: a note just made may still be taking it.
    bool focus() const {
        if (m_window.isEmpty())
            return false;
        return TestEnvironment::waitUntil(
            [&] {
                m_display.run(
                    QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window},
                    std::chrono::seconds(2));
                return m_display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})
                           .out.trimmed() == m_window.toUtf8();
            },
            std::chrono::seconds(10));
    }
    // The keysym names it got pressed since the last call, up to the Escape that ends each
    // round of keys (Escape is never grabbed, so it always arrives).
    QStringList pressedUntilEscape() {
        QStringList names;
        const bool ended = TestEnvironment::waitUntil(
            [&] {
                m_output += m_process.readAllStandardOutput();
                return m_output.contains("Escape)");
            },
            std::chrono::seconds(5));
        if (!ended)
            ADD_FAILURE() << "the reporter never got the Escape that ends the round";
        static const QRegularExpression press(
            QStringLiteral(R"(KeyPress event[^\n]*\n[^\n]*\n[^\n]*keysym 0x[0-9a-f]+, (\w+)\))"));
        QRegularExpressionMatchIterator it = press.globalMatch(QString::fromUtf8(m_output));
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            if (name == QLatin1String("Escape"))
                break;
            if (!name.startsWith(QLatin1String("Super")) &&
                !name.startsWith(QLatin1String("Alt")) &&
                !name.startsWith(QLatin1String("Shift")) &&
                !name.startsWith(QLatin1String("Control")) && name != QLatin1String("Caps_Lock") &&
                name != QLatin1String("Num_Lock"))
                names << name;
        }
        m_output.clear();
        return names;
    }

private:
    const PrivateDisplay& m_display;
    QProcess m_process;
    QString m_window;
    QByteArray m_output;
};
