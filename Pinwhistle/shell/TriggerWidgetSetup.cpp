// The app delegate's side of the floating trigger: what each of its callbacks does, and the
// setting that shows or hides it.
#include "shell/AppDelegate.h"

#include "palette/SearchWindowController.h"
#include "platform/gui/DesktopScreens.h"
#include "platform/gui/WindowServices.h"
#include "shell/TriggerWidget.h"
#include "store/AppSettings.h"
#include "windows/StickyPanel.h"
#include "windows/StickyWindowManager.h"

#include <chrono>

namespace {

// After showing hidden notes, the check for notes on this desktop waits for them to be shown.
constexpr Clock::Milliseconds emptyDesktopCheckDelay{250};

// The setting is read from the store at each call, so setupTriggerWidget and its later observer
// both act on the current state and no copy has to be kept in step.
bool showTriggerSetting() {
    return AppSettings::boolDefaultingTrue(SettingsKey::showTrigger);
}

} // namespace

// The widget is built completely before anyone can see it: services first, then every callback,
// then the alarm state. Only then does ownership pass to m_triggerWidget, and only after that may
// it be shown. The services struct takes m_windowServices as it is at this moment, so that member
// must be set before this runs.
void AppDelegate::setupTriggerWidget() {
    TriggerWidget::Services services;
    services.windows = m_windowServices;
    // A screens service supplied from outside wins; the system's own screens are the fallback.
    services.screens = m_services.screens ? m_services.screens : &DesktopScreens::system();
    services.clock = &m_clock;
    services.notifications = &m_notifications;
    auto widget = std::make_unique<TriggerWidget>(services);

    // Each reaches the components through the delegate when it runs, so that those made anew
    // for another notes folder are reached too.
    QPointer<AppDelegate> self(this);
    widget->onToggle = [self] {
        if (self)
            self->toggleFromTrigger();
    };
    widget->onNewNote = [self] {
        if (self)
            self->createNewNote();
    };
    widget->onPasteNote = [self] {
        if (self)
            self->createNoteFromClipboard();
    };
    widget->onSearch = [self] {
        if (self)
            self->toggleSearch();
    };
    // The search controller is null while vaultPathChanged rebuilds the components, and that
    // function can show an alert in between, so a click at that time must do nothing.
    widget->onBrowse = [self] {
        if (!self || !self->m_searchWindowController)
            return;
        self->m_searchWindowController->showBrowse();
    };
    // Notes and trigger move together: the windows collapse first, then the widget plays the
    // matching animation. The scroll-down callback mirrors this with false.
    widget->onScrollUp = [self] {
        if (!self)
            return;
        self->collapseAllWindows();
        if (self->m_triggerWidget)
            self->m_triggerWidget->animateCollapse(true);
    };
    widget->onScrollDown = [self] {
        if (!self)
            return;
        self->expandAllWindows();
        if (self->m_triggerWidget)
            self->m_triggerWidget->animateCollapse(false);
    };
    widget->onFloatToggle = [self] {
        if (self)
            self->toggleFloatOnTop();
    };
    // The two state queries answer false once the delegate is gone, because the null QPointer ends
    // the expression before the call.
    widget->isFloating = [self] { return self && self->isFloatingOnTop(); };
    widget->isHidden = [self] { return self && self->notesHidden(); };
    widget->onAlarmClick = [self] {
        if (self)
            self->handleStatusBarClick();
    };
    widget->onDropText = [self](const QString& text) {
        if (self)
            self->createNote(text);
    };
    // An alarm may already be ringing when the widget is made, so its state is taken over here.
    widget->setAlarmActive(!m_activeAlarmNoteIds.isEmpty());
    m_triggerWidget = std::move(widget);

    if (showTriggerSetting())
        m_triggerWidget->show();
    // The handler ignores what the notification carries and reads the setting again, so one
    // observer serves both showing and hiding.
    m_observers.push_back(
        m_notifications.addObserver(NotificationName::TriggerChanged, [self](const Notification&) {
            if (!self || !self->m_triggerWidget)
                return;
            if (showTriggerSetting())
                self->m_triggerWidget->show();
            else
                self->m_triggerWidget->hide();
        }));
}

// A click on the trigger either shows hidden notes or hides shown ones. In both directions the
// popover appears when this desktop has no visible note to account for.
void AppDelegate::toggleFromTrigger() {
    if (!m_stickyWindowManager || !m_triggerWidget)
        return;
    if (notesHidden()) {
        toggleVisibility();
        m_triggerWidget->animateDots(false);
        QPointer<AppDelegate> self(this);
        m_clock.singleShot(this, emptyDesktopCheckDelay, [self] {
            // The delegate or the widget may have gone during the 250 ms, so both are tested
            // before use.
            if (self && self->m_triggerWidget && !self->hasVisibleNoteOnCurrentDesktop())
                self->m_triggerWidget->showNoNotesPopover();
        });
        return;
    }
    // Nothing is hidden when nothing here would disappear: the user is told instead.
    if (!hasVisibleNoteOnCurrentDesktop()) {
        // With every open note on another desktop, the click leaves the hidden state as it was, so
        // the next click takes this branch again.
        m_triggerWidget->showNoNotesPopover();
        return;
    }
    toggleVisibility();
    m_triggerWidget->animateDots(true);
}

// Without window services no desktop can be checked and the answer is false; toggleFromTrigger
// then shows the popover instead of hiding the notes.
bool AppDelegate::hasVisibleNoteOnCurrentDesktop() const {
    if (!m_stickyWindowManager || notesHidden() || !m_windowServices)
        return false;
    for (const QString& id : m_stickyWindowManager->noteIds()) {
        StickyPanel* panel = m_stickyWindowManager->panel(id);
        // An id may have no panel, and a panel may have no native window yet. The handle is tested
        // before it is passed on, and one match is enough to end the search.
        if (panel && panel->isVisible() && panel->windowHandle() &&
            m_windowServices->isOnActiveDesktop(panel->windowHandle()))
            return true;
    }
    return false;
}
