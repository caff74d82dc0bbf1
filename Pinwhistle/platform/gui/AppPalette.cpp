/*
 * Builds the light or dark palette and keeps a window on the right one. forAppearance() is a pure
 * choice by its argument, while follow() applies it once for the current setting and again on each
 * darkChanged. Replacing the palette whole means that nothing of the previous appearance lingers
 * in the window's own palette.
 */
#include "platform/gui/AppPalette.h"

#include "platform/gui/DesktopSettings.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace AppPalette {

QPalette forAppearance(bool dark) {
    // Starting from the style's palette leaves every role not set below with a usable colour.
    QPalette palette = QApplication::style()->standardPalette();
    if (!dark)
        return palette;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor button(0x3a, 0x3a, 0x3c);
    const QColor text(0xf2, 0xf2, 0xf7);
    const QColor disabledText(0x7c, 0x7c, 0x80);
    const QColor accent(0x0a, 0x84, 0xff);
    // Active and inactive get the same colours, so a window looks the same when it loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::ToolTipBase, button);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, disabledText);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, accent);
        // The bevel shades derive from the button and base colours and follow them if those
        // change. lighter(130) scales the HSV value by 1.3, so the button's 60 becomes 78.
        palette.setColor(group, QPalette::Light, button.lighter(130));
        palette.setColor(group, QPalette::Midlight, button.lighter(115));
        palette.setColor(group, QPalette::Mid, button.darker(120));
        palette.setColor(group, QPalette::Dark, base.darker(120));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, button.lighter(130));
    return palette;
}

void follow(QWidget* window) {
    if (!window)
        return;
    DesktopSettings& desktop = DesktopSettings::current();
    window->setPalette(forAppearance(desktop.isDark()));
    // The window is the connection's context object: destroying it ends the connection, so the
    // captured pointer is not used afterwards.
    QObject::connect(&desktop, &DesktopSettings::darkChanged, window,
                     [window](bool dark) { window->setPalette(forAppearance(dark)); });
}

} // namespace AppPalette
