/*
 * Builds the hotkey preferences page and runs the recording of a new shortcut. A click on a row's
 * button goes to setRecordingField(), which opens a popover with a recorder; the recorder calls
 * back into onRecord(), which stores the binding, updates the badges, closes the popover and posts
 * the row's notification. The table from hotkeyRows() drives all of this, and m_buttons runs
 * parallel to it. The shown values are read from the settings by refresh() on each show event,
 * while the permission row is also rebuilt when a notification reports a change.
 */
#include "settings/HotkeysTab.h"

#include "palette/PaletteAccessibility.h"
#include "platform/gui/AccessibilityPermission.h"
#include "platform/gui/SymbolIcon.h"
#include "settings/HotkeyHelper.h"
#include "settings/ShortcutRecorder.h"
#include "settings/TriggerWidgetActions.h"
#include "store/AppSettings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Decodes literals that may hold glyphs such as "⌥". Inside the accessible class and the button
// classes a member text() hides this helper.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A hotkey row as a screen reader sees it: one button named "<label> shortcut" whose value is
// the spoken shortcut.
class HotkeyRowAccessible : public QAccessibleWidget {
public:
    explicit HotkeyRowAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }
    // Name and value are taken from the button at each request, so they follow setShortcut()
    // without a copy here. The casts rely on the factory below, which creates this interface for
    // HotkeyRowButton objects only.
    QString text(QAccessible::Text t) const override {
        const auto* button = static_cast<const HotkeyRowButton*>(widget());
        switch (t) {
        case QAccessible::Name:
            return button->label() + QStringLiteral(" shortcut");
        case QAccessible::Value:
            return PaletteAccessibility::spokenShortcut(button->shortcut());
        case QAccessible::Description:
            return QStringLiteral("Activate to record a new shortcut");
        default:
            return QAccessibleWidget::text(t);
        }
    }
    // Reporting no children keeps the badges view inside the button from showing up as a separate
    // element.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<HotkeyRowButton*>(widget())->click();
    }
};

// The match is on the meta-object's class name, so renaming HotkeyRowButton or moving it into a
// namespace means changing this string too. A null result leaves the object to Qt's other
// factories and its default handling.
QAccessibleInterface* hotkeyRowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("HotkeyRowButton") && object && object->isWidgetType())
        return new HotkeyRowAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Each HotkeyRowButton constructor calls this; the static's initialiser runs on the first call
// only.
void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(hotkeyRowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

// A borderless button in the accent colour: a symbol and a title.
class AccentLinkButton : public FocusRingButton {
public:
    AccentLinkButton(const QString& symbol, const QString& title, QWidget* parent = nullptr)
        : FocusRingButton(parent)
        , m_symbol(symbol) {
        setText(title);
        setFont(PreferencesStyle::font(this, 12));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override {
        // The sum matches paintEvent(): the text starts at 2 + 11 + 4 = 17, so a title 100 wide
        // ends at 117 in a width of 119, which leaves 2 on either side.
        return {11 + 4 + fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor tint = PreferencesStyle::accent(this, isDown() ? 0.6 : 1.0);
        // The symbol is fetched at each paint, so it follows the pressed tint and the pixel ratio
        // of the current screen.
        const QPixmap icon = SymbolIcon::pixmap(m_symbol, 11, tint, devicePixelRatioF());
        const double y = (height() - 11) / 2.0;
        // Without a pixmap the gap stays and the title keeps its place.
        if (!icon.isNull())
            p.drawPixmap(QPointF(2, y), icon);
        p.setPen(tint);
        p.setFont(font());
        p.drawText(QRect(2 + 11 + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
        if (showsFocusRing()) {
            p.setPen(QPen(PreferencesStyle::accent(this, 0.5), 1));
            // Half a pixel of inset puts the one-pixel line wholly inside the widget, where it is
            // not clipped.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
    }

private:
    QString m_symbol;
};

// The permission's state: a tinted box with a symbol, the texts and, when hotkeys cannot work,
// the way to the permission.
class StatusRow : public QWidget {
public:
    StatusRow(QWidget* parent = nullptr)
        : QWidget(parent) {}
    // Both colours are set by buildStatusRow(), which must call update() afterwards because plain
    // fields trigger no repaint.
    QColor fill;
    QColor border;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, fill);
        p.setPen(QPen(border, 1));
        p.drawPath(shape);
    }
};

// The label is returned without a parent; the layout that takes it in gives it one.
QLabel* symbolLabel(const QString& symbol, int size, const QColor& tint) {
    auto* label = new QLabel;
    label->setPixmap(SymbolIcon::pixmap(symbol, size, tint, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// Fills the list from two parallel arrays and keeps the action's id as item data, which is what
// the setting stores and what refresh() searches for. Skipping "none" does not shift the pairs, as
// both arrays are read with the same index.
QComboBox* actionPicker(bool offerNone, SettingsKey key) {
    auto* picker = new QComboBox;
    picker->setFixedWidth(160);
    for (qsizetype i = 0; i < TriggerWidgetActions::actions.size(); ++i) {
        const QString& id = TriggerWidgetActions::actions[i];
        if (!offerNone && id == QLatin1String("none"))
            continue;
        picker->addItem(TriggerWidgetActions::actionNames[i], id);
    }
    // activated is emitted for a user's choice only, so setCurrentIndex() in refresh() does not
    // write the setting back.
    QObject::connect(picker, &QComboBox::activated, picker, [picker, key](int index) {
        AppSettings::setValue(key, picker->itemData(index).toString());
    });
    return picker;
}

} // namespace

// ---- HotkeyRowButton ----

HotkeyRowButton::HotkeyRowButton(const QString& label, QWidget* parent)
    : FocusRingButton(parent)
    , m_label(label)
    , m_badges(new ShortcutBadgesView(QString(), this)) {
    installAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The offset of 2 and the 4 added in sizeHint() leave a margin of 2 around the badges, where
    // the focus ring is drawn.
    m_badges->move(2, 2);
}

// The badges view sits in no layout, so it is resized by hand, and updateGeometry() tells the
// row's layout that the fixed size has changed. The value event lets a screen reader notice the
// new shortcut.
void HotkeyRowButton::setShortcut(const QString& shortcut) {
    m_badges->setShortcut(shortcut);
    m_badges->resize(m_badges->sizeHint());
    updateGeometry();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, PaletteAccessibility::spokenShortcut(shortcut));
        QAccessible::updateAccessibility(&event);
    }
}

// The badges view holds the only copy of the text.
QString HotkeyRowButton::shortcut() const {
    return m_badges->shortcut();
}

QSize HotkeyRowButton::sizeHint() const {
    return m_badges->sizeHint() + QSize(4, 4);
}

void HotkeyRowButton::paintEvent(QPaintEvent*) {
    if (!showsFocusRing())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(PreferencesStyle::accent(this, 0.6), 1.5));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
}

// ---- RecordingPopover ----

RecordingPopover::RecordingPopover(QWidget* anchor, ShortcutBadgeRecorder* recorder)
    : QWidget(anchor ? anchor->window() : nullptr, Qt::Popup)
    , m_anchor(anchor)
    , m_recorder(recorder) {
    // As a window of its own the popover would not take the parent window's font and palette
    // without this attribute.
    setAttribute(Qt::WA_WindowPropagation);
    setFixedWidth(240);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 14, 24, 14);
    stack->setSpacing(8);
    auto* title = new PrefText(text("Recording..."), 12, QFont::Medium, PrefText::Tone::primary);
    auto* hint = new PrefText(text("Press shortcut or Esc to cancel"), 10, QFont::Normal,
                              PrefText::Tone::secondary);
    title->setAlignment(Qt::AlignCenter);
    hint->setAlignment(Qt::AlignCenter);
    stack->addWidget(title, 0, Qt::AlignHCenter);
    // Adding the recorder to the layout makes it a child of the popover, so it is destroyed
    // together with it.
    stack->addWidget(recorder, 0, Qt::AlignHCenter);
    stack->addWidget(hint, 0, Qt::AlignHCenter);
}

// Sizes the popover first, because its width is needed to centre it 4 pixels below the anchor. If
// the anchor has been destroyed in the meantime, the popover is shown without being placed.
void RecordingPopover::present() {
    adjustSize();
    if (m_anchor) {
        const QPoint bottom =
            m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height()));
        QPoint origin(bottom.x() - width() / 2, bottom.y() + 4);
        if (const QScreen* screen = m_anchor->screen()) {
            const QRect area = screen->availableGeometry();
            // Keeps the box on the screen sideways: with an anchor centred at x = 100 and the area
            // starting at 0, 100 - 120 = -20 becomes 0. The inner max() keeps the upper bound from
            // falling below the lower one on a very narrow screen, for which std::clamp is
            // undefined.
            origin.setX(
                std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - width())));
        }
        move(origin);
    }
    show();
}

void RecordingPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(QPen(PreferencesStyle::primary(this, 0.18), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void RecordingPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    NotificationCenter::defaultCenter().post(NotificationName::HotkeyRecordingStarted);
}

// Runs for a click outside as well as for close(). The end of recording is announced before
// dismissed(), whose receiver may schedule the popover's deletion.
void RecordingPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    NotificationCenter::defaultCenter().post(NotificationName::HotkeyRecordingEnded);
    emit dismissed();
}

// ---- HotkeysTab ----

const std::vector<HotkeysTab::HotkeyRowSpec>& HotkeysTab::hotkeyRows() {
    // The order matters: the constructor makes one button per entry, and hotkeyButton() and
    // refresh() pair the two lists by index. The id names the row to setRecordingField(), and the
    // fallback is the text shown while no usable binding is stored.
    static const std::vector<HotkeyRowSpec> rows = {
        {text("search"), text("Toggle Search"), SettingsKey::hotkeyKeyCode,
         SettingsKey::hotkeyModifiers, text("⌥Space"), NotificationName::HotkeyChanged},
        {text("newNote"), text("New Note"), SettingsKey::newNoteHotkeyKeyCode,
         SettingsKey::newNoteHotkeyModifiers, text("⌃⌥N"), NotificationName::NewNoteHotkeyChanged},
        {text("paste"), text("Paste as Note"), SettingsKey::pasteHotkeyKeyCode,
         SettingsKey::pasteHotkeyModifiers, text("⌃⌥V"), NotificationName::PasteHotkeyChanged},
        {text("hide"), text("Show/Hide All"), SettingsKey::hideHotkeyKeyCode,
         SettingsKey::hideHotkeyModifiers, text("⌃⌥H"), NotificationName::HideHotkeyChanged},
    };
    return rows;
}

// m_accessibilityTrusted is read through m_permission, so m_permission must stay declared before
// it in the class. A permission object made here belongs to the tab, while one passed in keeps its
// owner. The badges stay empty until refresh() first runs.
HotkeysTab::HotkeysTab(AccessibilityPermission* permission, QWidget* parent)
    : PreferencesPage(parent)
    , m_permission(permission ? permission : new AccessibilityPermission(this))
    , m_accessibilityTrusted(m_permission->isTrusted())
    , m_showTrigger(new SwitchControl)
    , m_clickAction(actionPicker(false, SettingsKey::triggerAction))
    , m_doubleAction(actionPicker(true, SettingsKey::triggerDoubleAction))
    , m_statusRow(new StatusRow)
    , m_cheatSheet(new AccentLinkButton(text("keyboard"), text("All Keyboard Shortcuts"))) {
    PrefGroup* hotkeys = addSection(text("Global Hotkeys"));
    for (const HotkeyRowSpec& row : hotkeyRows()) {
        // Tested before the new button is added, so dividers fall between rows and none precedes
        // the first.
        if (!m_buttons.empty())
            hotkeys->add(new GroupDivider);
        auto* button = new HotkeyRowButton(row.label);
        m_buttons.push_back(button);
        const QString id = row.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { setRecordingField(id); });
        hotkeys->add(new PrefRow(row.label, std::nullopt, button));
    }

    PrefGroup* trigger = addSection(text("Floating Trigger"));
    trigger->add(new PrefRow(text("Show floating trigger"),
                             text("Small draggable widget above all windows"), m_showTrigger));
    // The dividers are in the list too, so that they vanish together with the rows they separate.
    m_triggerOptions = {
        new GroupDivider,
        new PrefRow(text("Click action"), std::nullopt, m_clickAction),
        new GroupDivider,
        new PrefRow(text("Cmd+click / middle-click action"), std::nullopt, m_doubleAction),
    };
    for (QWidget* option : m_triggerOptions)
        trigger->add(option);
    connect(m_showTrigger, &SwitchControl::clicked, this, [this](bool on) {
        // The value is stored before the notification goes out, so an observer that reads the
        // setting finds the new one.
        AppSettings::setValue(SettingsKey::showTrigger, on);
        showTriggerOptions(on);
        NotificationCenter::defaultCenter().post(NotificationName::TriggerChanged);
    });

    addItem(m_statusRow);
    buildStatusRow();

    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_cheatSheet);
    row->addStretch(1);
    addItem(centred, 12);
    connect(m_cheatSheet, &QAbstractButton::clicked, this,
            [] { NotificationCenter::defaultCenter().post(NotificationName::ShowCheatSheet); });

    // The handler asks the permission object again and takes nothing from the notification itself.
    m_permissionObserver = NotificationCenter::defaultCenter().addObserver(
        NotificationName::AccessibilityPermissionChanged,
        [this](const Notification&) { setAccessibilityTrusted(currentTrust()); });

    const bool showTrigger = AppSettings::boolDefaultingTrue(SettingsKey::showTrigger);
    m_showTrigger->setChecked(showTrigger);
    showTriggerOptions(showTrigger);
}

// The popover's parent is the anchor's window rather than the tab, and its recorder's callbacks
// point back to this tab, so it must not outlive the tab. Disconnecting first keeps dismissed()
// from reaching a half-destroyed object.
HotkeysTab::~HotkeysTab() {
    if (m_popover) {
        m_popover->disconnect(this);
        delete m_popover.data();
    }
}

// m_permission is a guarded pointer; if the object passed in has been destroyed, the answer is
// false.
bool HotkeysTab::currentTrust() const {
    return m_permission && m_permission->isTrusted();
}

// An unknown id gives null, which display() turns into an empty string and setRecordingField()
// into no recording.
HotkeyRowButton* HotkeysTab::hotkeyButton(const QString& id) const {
    const std::vector<HotkeyRowSpec>& rows = hotkeyRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            return m_buttons[i];
    }
    return nullptr;
}

QString HotkeysTab::display(const QString& id) const {
    const HotkeyRowButton* button = hotkeyButton(id);
    return button ? button->shortcut() : QString();
}

// Overwrites what the controls show with the stored settings, so changes made elsewhere appear
// when the tab is next shown.
void HotkeysTab::refresh() {
    const std::vector<HotkeyRowSpec>& rows = hotkeyRows();
    for (size_t i = 0; i < rows.size(); ++i)
        m_buttons[i]->setShortcut(
            HotkeyHelper::currentDisplay(rows[i].keyKey, rows[i].modKey, rows[i].fallback));
    setAccessibilityTrusted(currentTrust());
    const bool showTrigger = AppSettings::boolDefaultingTrue(SettingsKey::showTrigger);
    m_showTrigger->setChecked(showTrigger);
    showTriggerOptions(showTrigger);
    // An id the picker does not offer ("none" for a click) selects nothing.
    m_clickAction->setCurrentIndex(m_clickAction->findData(AppSettings::triggerAction()));
    m_doubleAction->setCurrentIndex(m_doubleAction->findData(AppSettings::triggerDoubleAction()));
}

void HotkeysTab::showEvent(QShowEvent* event) {
    refresh();
    PreferencesPage::showEvent(event);
}

void HotkeysTab::showTriggerOptions(bool shown) {
    for (QWidget* option : std::as_const(m_triggerOptions))
        option->setVisible(shown);
}

// Switches recording to the given row, or stops it for nullopt; the same value again does nothing.
// At most one popover is current, and m_recordingField and m_popover change together.
void HotkeysTab::setRecordingField(const std::optional<QString>& id) {
    if (id == m_recordingField)
        return;
    m_recordingField = id;
    if (RecordingPopover* old = m_popover.data()) {
        // Must be cleared before close(), which hides the popover and so emits dismissed() at
        // once. The handler below then sees a popover that is no longer current and returns;
        // otherwise, on a switch from "search" to "paste", it would reset the id just set.
        m_popover = nullptr;
        old->close();
        // This call may come from a callback of the recorder, a child of the popover, so deletion
        // has to wait until that callback has returned.
        old->deleteLater();
    }
    if (!id)
        return;
    HotkeyRowButton* button = hotkeyButton(*id);
    const auto found = std::find_if(hotkeyRows().begin(), hotkeyRows().end(),
                                    [&](const HotkeyRowSpec& r) { return r.id == *id; });
    if (!button || found == hotkeyRows().end()) {
        // Undoes the assignment above, so an unknown id does not read as a recording in progress.
        m_recordingField.reset();
        return;
    }
    const HotkeyRowSpec row = *found;
    auto* recorder = new ShortcutBadgeRecorder(
        [this, row](quint16 keyCode, quint64 modifiers) { onRecord(row, keyCode, modifiers); },
        [this] { setRecordingField(std::nullopt); });
    auto* popover = new RecordingPopover(button->badges(), recorder);
    m_popover = popover;
    // Handles a popover that closes by itself, for instance on a click outside, when nobody has
    // called setRecordingField().
    connect(popover, &RecordingPopover::dismissed, this, [this, popover] {
        if (m_popover != popover)
            return;
        m_popover = nullptr;
        m_recordingField.reset();
        popover->deleteLater();
    });
    // Comes last, since showing posts the start of recording, and by then m_popover and the
    // connection must be in place.
    popover->present();
}

void HotkeysTab::onRecord(const HotkeyRowSpec& row, quint16 keyCode, quint64 modifiers) {
    // Key code 0 (the A key) reads as "not set" everywhere, so such a binding would never
    // work: nothing is stored and the recorder keeps waiting.
    if (keyCode == 0)
        return;
    // Both numbers are stored before the row's notification is posted, so its observers read a
    // complete binding. For control, option and N these are 45 and 0xC0000.
    AppSettings::setValue(row.keyKey, int(keyCode));
    AppSettings::setValue(row.modKey, qint64(modifiers));
    if (HotkeyRowButton* button = hotkeyButton(row.id))
        button->setShortcut(HotkeyHelper::displayString(keyCode, modifiers));
    // Recording ends before the change is announced. The row parameter refers to the copy held by
    // the recorder's callback, and it is still valid on the next line only because the popover is
    // deleted later.
    setRecordingField(std::nullopt);
    NotificationCenter::defaultCenter().post(row.notification);
}

void HotkeysTab::setAccessibilityTrusted(bool trusted) {
    // Skips the rebuild when nothing changed, unless the row has no layout yet and so has never
    // been filled.
    if (trusted == m_accessibilityTrusted && m_statusRow->layout())
        return;
    m_accessibilityTrusted = trusted;
    buildStatusRow();
}

// Empties the row and fills it for the current state. The layout goes first because a widget
// accepts no second one, and the child widgets are deleted separately because a layout does not
// own them.
void HotkeysTab::buildStatusRow() {
    auto* row = static_cast<StatusRow*>(m_statusRow);
    delete row->layout();
    // Only direct children are listed: deleting a container also deletes the labels inside it, so
    // a recursive list would hold dangling pointers.
    for (QWidget* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    if (m_accessibilityTrusted) {
        layout->setSpacing(8);
        row->fill = PreferencesStyle::withAlpha(PreferencesStyle::systemGreen, 0.10);
        row->border = PreferencesStyle::withAlpha(PreferencesStyle::systemGreen, 0.22);
        layout->addWidget(
            symbolLabel(text("checkmark.circle.fill"), 13, PreferencesStyle::systemGreen));
        layout->addWidget(new PrefText(text("Global shortcuts enabled"), 12, QFont::Normal,
                                       PrefText::Tone::secondary));
        layout->addStretch(1);
    } else {
        layout->setSpacing(10);
        row->fill = PreferencesStyle::withAlpha(PreferencesStyle::systemYellow, 0.14);
        row->border = PreferencesStyle::withAlpha(PreferencesStyle::systemYellow, 0.38);
        layout->addWidget(
            symbolLabel(text("exclamationmark.triangle.fill"), 15, PreferencesStyle::systemOrange));
        auto* texts = new QWidget;
        auto* column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new PrefText(text("Global shortcuts are off"), 12, QFont::Medium,
                                       PrefText::Tone::primary));
        auto* detail =
            new PrefText(text("They need Accessibility permission to work from any app."), 11,
                         QFont::Normal, PrefText::Tone::secondary);
        detail->setWordWrap(true);
        column->addWidget(detail);
        // The stretch gives the text column the spare width, so the wrapped detail line can spread
        // and the button stays at the right.
        layout->addWidget(texts, 1);
        layout->addSpacing(8);
        auto* open = new SmallButton(text("Open System Settings"));
        // The handler does not touch the row; a granted permission reaches it through the observer
        // or the next refresh().
        connect(open, &QPushButton::clicked, this,
                [] { AccessibilityPermission::requestAndOpenSettings(*AppSettings::store()); });
        layout->addWidget(open);
    }
    row->update();
}
