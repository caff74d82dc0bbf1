#pragma once

#include "platform/Clock.h"

#include <QStringList>
#include <QWidget>

class QLabel;

// What the list shows when the vault holds no note: the ghost, "NO NOTES YET" and how to make
// a first note; or, while note files are still downloading, how many are on their way.
class EmptyVaultView : public QWidget {
    Q_OBJECT
public:
    EmptyVaultView(int pendingICloud, Clock& clock, QWidget* parent = nullptr);

    int pendingICloud() const { return m_pendingICloud; }
    // The texts it shows, top to bottom.
    QStringList texts() const;

private:
    int m_pendingICloud;
};

// What the browse list shows when notes exist but the filter leaves none: the ghost and one
// of six captions, picked anew each time the view comes into view; and, while note files are
// still downloading, how many.
class NoResultsView : public QWidget {
    Q_OBJECT
public:
    static const QStringList& quips();

    NoResultsView(int pendingICloud, Clock& clock, QWidget* parent = nullptr);

    int pendingICloud() const { return m_pendingICloud; }
    QString caption() const;
    QStringList texts() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_pendingICloud;
    QLabel* m_caption = nullptr;
};
