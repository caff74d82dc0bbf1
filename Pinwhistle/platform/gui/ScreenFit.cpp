#include "platform/gui/ScreenFit.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ScreenFit {

QMargins frameOf(const QWidget* window) {
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    const QMargins reported = handle ? handle->frameMargins() : QMargins();
    return QMargins(std::max(reported.left(), assumedFrame.left()),
                    std::max(reported.top(), assumedFrame.top()),
                    std::max(reported.right(), assumedFrame.right()),
                    std::max(reported.bottom(), assumedFrame.bottom()));
}

int tallestClient(const QRect& area, const QMargins& frame) {
    return std::max(0, area.height() - frame.top() - frame.bottom());
}

namespace {

// The start of a span of `length` with `before` and `after` around it inside [low, low + size):
// `start` when it fits there, else the nearest start that does; the leading edge wins.
int keptSpan(int start, int length, int before, int after, int low, int size) {
    const int least = low + before;
    const int most = low + size - after - length;
    return most < least ? least : std::clamp(start, least, most);
}

} // namespace

QRect keptWithin(const QRect& client, const QMargins& frame, const QRect& area) {
    const int x =
        keptSpan(client.x(), client.width(), frame.left(), frame.right(), area.x(), area.width());
    const int y =
        keptSpan(client.y(), client.height(), frame.top(), frame.bottom(), area.y(), area.height());
    return QRect(QPoint(x, y), client.size());
}

QScrollArea* scrollingBox(QWidget* content, QWidget* parent) {
    auto* box = new QScrollArea(parent);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setWidgetResizable(true);
    box->setBackgroundRole(content->backgroundRole());
    box->viewport()->setBackgroundRole(content->backgroundRole());
    box->setWidget(content);
    // Tab already brings the next control into view; a click, a shortcut or a screen reader
    // moving the focus does not.
    QObject::connect(qApp, &QApplication::focusChanged, box, [box](QWidget*, QWidget* now) {
        if (now && box->widget() && box->widget()->isAncestorOf(now))
            box->ensureWidgetVisible(now);
    });
    return box;
}

} // namespace ScreenFit
