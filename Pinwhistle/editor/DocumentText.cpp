#include "editor/DocumentText.h"

namespace DocumentText {
namespace {

constexpr char16_t paragraphBreak = 0x2029;

// Characters the document would turn into breaks, and their stand-ins, pair by pair.
constexpr char16_t held[] = {u'\r', 0x2029, 0xFDD0, 0xFDD1};
constexpr char16_t standIns[] = {0xFDD2, 0xFDD3, 0xFDD4, 0xFDD5};

} // namespace

bool isStandIn(QChar c) {
    return c.unicode() >= 0xFDD2 && c.unicode() <= 0xFDD5;
}

bool isHeld(QChar c) {
    return c == u'\r' || c.unicode() == 0x2029 || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

bool holdsStandIn(const QString& note) {
    for (QChar c : note) {
        if (isStandIn(c))
            return true;
    }
    return false;
}

QString fromNote(const QString& note) {
    QString document = note;
    for (QChar& c : document) {
        for (int i = 0; i < 4; ++i) {
            if (c.unicode() == held[i]) {
                c = QChar(standIns[i]);
                break;
            }
        }
    }
    return document;
}

QString toNote(const QString& document) {
    QString note = document;
    for (QChar& c : note) {
        if (c.unicode() == paragraphBreak) {
            c = QChar(u'\n');
        } else if (isStandIn(c)) {
            c = QChar(held[c.unicode() - 0xFDD2]);
        }
    }
    return note;
}

} // namespace DocumentText
