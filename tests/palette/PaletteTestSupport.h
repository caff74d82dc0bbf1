#pragma once

#include "palette/HighlightedText.h"
#include "palette/SearchState.h"
#include "platform/ManualClock.h"
#include "store/VaultManager.h"
#include "store/VaultTestSupport.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const HighlightedText& text, std::ostream* os) {
    *os << "[" << text.before.toStdString() << "|" << text.match.toStdString() << "|"
        << text.after.toStdString() << "]";
}

inline void PrintTo(const TextRange& range, std::ostream* os) {
    *os << "{" << range.location << ", " << range.length << "}";
}

// A note value for the pure functions: created and modified at the given seconds.
inline Note paletteNote(const QString& filename, const QString& title, const QString& body = {},
                        qint64 createdSeconds = 0, qint64 modifiedSeconds = 0) {
    Note note = Note::make({.filename = filename, .title = title, .content = body});
    note.createdAt = QDateTime::fromSecsSinceEpoch(1'770'000'000 + createdSeconds, Qt::UTC);
    note.modifiedAt = QDateTime::fromSecsSinceEpoch(1'770'000'000 + modifiedSeconds, Qt::UTC);
    note.tags = VaultManager::extractTags(body);
    return note;
}

inline QStringList filenamesOf(const QList<Note>& notes) {
    QStringList names;
    for (const Note& note : notes)
        names << note.filename;
    return names;
}

inline QStringList idsOf(const QList<PaletteCommand>& commands) {
    QStringList ids;
    for (const PaletteCommand& command : commands)
        ids << command.id;
    return ids;
}

// Body searches held until a test runs them, so that their order against typing is the
// test's to choose. A task runs on the test's thread; its result is delivered by deliver().
class HeldSearches {
public:
    SearchState::BodySearchRunner runner() {
        return [this](std::function<void()> task) { m_tasks.push_back(std::move(task)); };
    }
    size_t count() const { return m_tasks.size(); }
    // Runs the i-th held search (counting those still held) and delivers its result.
    void finish(size_t i) {
        std::function<void()> task = std::move(m_tasks.at(i));
        m_tasks.erase(m_tasks.begin() + qsizetype(i));
        task();
        deliver();
    }
    void finishAll() {
        while (!m_tasks.empty())
            finish(0);
    }
    static void deliver() { QCoreApplication::sendPostedEvents(); }

private:
    std::vector<std::function<void()>> m_tasks;
};

// A vault of its own, its store, and the palette model over both on a manual clock.
class PaletteModelFixture : public VaultFixture {
protected:
    // A note file with a creation date (seconds after a fixed start) and a modification time.
    void addNote(const QString& filename, const QString& title, const QString& body,
                 qint64 createdSeconds = 0, qint64 modifiedSeconds = 0) {
        const QDateTime created =
            QDateTime::fromSecsSinceEpoch(1'770'000'000 + createdSeconds, Qt::UTC);
        const QByteArray bytes = "---\ntitle: \"" + title.toUtf8() +
                                 "\"\ncreated: " + created.toString(Qt::ISODate).toUtf8() +
                                 "\npinned: false\nopen: false\ncollapsed: false\ncolor: "
                                 "yellow\nopacity: 0.85\n---\n\n" +
                                 body.toUtf8();
        TestFiles::put(pathOf(filename), bytes);
        setModified(pathOf(filename), 1'770'000'000 + modifiedSeconds);
    }

    // Opens the store when it is not open yet and builds the model.
    SearchState& model() {
        if (!m_model) {
            if (!manager)
                open();
            m_model = std::make_unique<SearchState>(*manager, clock);
            m_model->setBodySearchRunner(searches.runner());
        }
        return *m_model;
    }
    void dropModel() { m_model.reset(); }

    // Lets the debounce fire, then runs and delivers every body search it started.
    void settle() {
        clock.advance(SearchState::refreshDelay);
        searches.finishAll();
    }
    void type(const QString& text) {
        model().setSearchText(text);
        settle();
    }

    ManualClock clock;
    HeldSearches searches;

private:
    std::unique_ptr<SearchState> m_model;
};
