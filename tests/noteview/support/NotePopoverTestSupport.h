#pragma once

#include "noteview/NotePopover.h"
#include "support/NoteViewTestSupport.h"
#include "support/QtPrinting.h"

#include <QAbstractButton>
#include <QLabel>

// Note views with the app's own popovers and share menu, over the fake and a real store.
class NotePopoverFixture : public NoteViewFixture {
protected:
    StickyNoteView& openWithPopovers(const QString& name) {
        if (!store)
            openStore();
        services->hooks = StickyNoteView::defaultHooks();
        return open(name);
    }

    // The content of a popover while it is open.
    static QWidget* content(const StickyNoteView& view, NotePopoverKind kind) {
        NotePopover* popover = view.popover(kind).popover();
        return popover ? popover->content() : nullptr;
    }

    template<typename Button = QAbstractButton>
    static Button* buttonNamed(QWidget* root, const QString& text) {
        if (!root)
            return nullptr;
        for (Button* b : root->findChildren<Button*>()) {
            if (b->text() == text || b->accessibleName() == text)
                return b;
        }
        return nullptr;
    }

    static QStringList labelTexts(QWidget* root) {
        QStringList texts;
        if (root) {
            for (const QLabel* l : root->findChildren<QLabel*>())
                texts << l->text();
        }
        return texts;
    }
};
