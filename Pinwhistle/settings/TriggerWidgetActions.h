#pragma once

#include <QString>
#include <QStringList>

// The floating trigger widget's actions: the ids stored in "triggerAction" and
// "triggerDoubleAction", and at the same positions the labels the Hotkeys tab offers. The
// widget itself (app shell) reads the ids when it acts; an unknown id does nothing.
namespace TriggerWidgetActions {

inline const QStringList actions = {
    QStringLiteral("toggle"), QStringLiteral("newNote"), QStringLiteral("pasteNote"),
    QStringLiteral("browse"), QStringLiteral("palette"), QStringLiteral("float"),
    QStringLiteral("none"),
};

inline const QStringList actionNames = {
    QStringLiteral("Hide/Show Notes"),
    QStringLiteral("New Note"),
    QStringLiteral("Paste as Note"),
    QStringLiteral("Browse All Notes"),
    QStringLiteral("Command Palette"),
    QStringLiteral("Float on Top"),
    QStringLiteral("None"),
};

} // namespace TriggerWidgetActions
