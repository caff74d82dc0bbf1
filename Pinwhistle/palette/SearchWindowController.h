#pragma once

#include "palette/SearchState.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <qwindowdefs.h>

#include <functional>
#include <memory>
#include <optional>

class DesktopScreens;
class GlobalClickMonitor;
class SearchPanel;
class SearchView;
class VaultManager;
class WindowServices;

// Owns the command palette's window: shows and hides its panel, gives the focus back to the
// window that had it when the palette closes by Escape or toggle(), keeps the panel's top-left
// corner ("paletteOrigin", written only when the user moves the panel) and its idle height
// ("paletteIdleHeight", the height at size step 1.0 while the query is empty and browse mode
// off) in the settings, applies the size step, hides the palette on a click anywhere else or
// when it loses the focus, and turns every choice the model reports into one of its own
// callbacks, hiding the palette first so that what follows gets the focus.
//
// Frames are in window-system coordinates (origin at the bottom-left of the primary screen,
// y up). Main thread only.
class SearchWindowController : public QObject {
    Q_OBJECT
public:
    // What the controller uses of the desktop; the real ones by default.
    struct Services {
        DesktopScreens* screens = nullptr;
        WindowServices* windowServices = nullptr;
        GlobalClickMonitor* clickMonitor = nullptr;
        Clock* clock = nullptr;
    };

    explicit SearchWindowController(VaultManager& vaultManager);
    SearchWindowController(VaultManager& vaultManager, Services services,
                           QObject* parent = nullptr);
    ~SearchWindowController() override;

    inline static const QString paletteOriginKey = QStringLiteral("paletteOrigin");
    inline static const QString paletteIdleHeightKey = QStringLiteral("paletteIdleHeight");

    // True from show() until the next hide(), for every palette.
    static bool isSearchActive();

    // Shows the palette (again: re-placed, reset); with preSizingToIdle, a hidden panel first
    // takes the remembered idle height.
    void show(bool preSizingToIdle);
    // Hides it; with restoringPreviousApp, the window that had the focus before it opened
    // gets it back if it still exists.
    void hide(bool restoringPreviousApp);
    // Hides with restoring when shown, else shows pre-sized.
    void toggle();
    // Shows it in browse mode.
    void showBrowse();
    void setPreviousArrangementAvailable(bool available);

    SearchState& searchState() { return *m_searchState; }
    SearchPanel* window() const { return m_window.get(); }
    SearchView* view() const { return m_view; }
    std::optional<double> idlePaletteHeight() const { return m_idlePaletteHeight; }
    bool isRestoringPosition() const { return m_isRestoringPosition; }
    // The window to give the focus back to.
    WId appToRestoreOnHide() const { return m_appToRestoreOnHide; }

    // The developer harness's view of the palette.
    SearchState& stressState() { return *m_searchState; }
    SearchPanel* stressWindow() const { return m_window.get(); }

    // Assigned by the owner; each is skipped when unset.
    std::function<void(const Note&)> onNoteSelected;
    std::function<void()> onCreateNewNote;
    // Before the palette deletes the note from the store.
    std::function<void(const Note&)> onNoteDeleted;
    // The note, its 1-based line and the query.
    std::function<void(const Note&, int, const std::optional<QString>&)> onNoteSelectedAtLine;
    // Any command but "browse", which the palette handles itself.
    std::function<void(const QString&)> onExecuteCommand;
    std::function<void(const QString&)> onCreateNoteWithTitle;

    // The height the view asks for.
    void setPaletteHeight(double height);

signals:
    // isSearchActive() changed through this palette (the note windows then take no focus).
    void searchActiveChanged(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The one writer of isSearchActive().
    void setSearchActive(bool active);
    void setupWindow();
    void setupCallbacks();
    void applyScale(bool keepingOnScreen);
    void applyIdleHeight();
    void windowDidResignKey();
    void windowDidMove();
    std::optional<QPointF> savedPaletteOrigin(const QSizeF& size) const;
    QPointF centeredPaletteOrigin(const QSizeF& size) const;
    std::optional<QRectF> visibleFrameOfPanel() const;
    void installClickMonitors();
    void removeClickMonitors();
    void globalClick();
    // Moves or resizes the panel as the controller's own change, never a user move.
    void setFrameQuietly(const QRectF& frame);

    VaultManager& m_vaultManager;
    DesktopScreens& m_screens;
    Clock& m_clock;
    std::unique_ptr<WindowServices> m_ownWindowServices;
    WindowServices* m_windowServices;
    std::unique_ptr<GlobalClickMonitor> m_ownClickMonitor;
    GlobalClickMonitor* m_clickMonitor;

    std::unique_ptr<SearchState> m_searchState;
    std::unique_ptr<SearchPanel> m_window;
    SearchView* m_view = nullptr; // a child of the panel
    bool m_globalClickMonitor = false;
    bool m_localClickMonitor = false;
    WId m_appToRestoreOnHide = 0;
    bool m_isRestoringPosition = false;
    // The window manager moves the panel by its grip: until the panel has the focus again, its
    // loss is no reason to close.
    bool m_windowManagerMoves = false;
    std::optional<double> m_idlePaletteHeight;
};
