/*
 * Shows a scrolling credits sheet over a nearly black background, with a button that reveals the
 * licence folder and one that closes the sheet. NFO::lines() supplies the text as rows with a
 * role, styledDocument() turns them into a centred rich-text document using colorFor() for each
 * character, and refresh() puts that document into the text browser. refresh() runs at
 * construction and again on every show, so the reveal button follows whether the licence folder
 * exists at that time. Closing and opening the folder are left to the callbacks given to the
 * constructor, either of which may be empty.
 */
#include "settings/AcknowledgmentsView.h"

#include "settings/FocusRingButton.h"
#include "settings/PreferencesView.h"
#include "store/AppResources.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

namespace NFO {
namespace {

QString ornament() {
    return QStringLiteral("·•·•·•·•·•·•");
}

} // namespace

// Puts twelve dots and two spaces on either side of the word: "FONTS" gives 12 + 2 + 5 + 2 + 12 =
// 33 characters. The dots are recognised again by colorFor(), so changing them there or here means
// changing both.
QString sectionLine(const QString& word) {
    return ornament() + QStringLiteral("  ") + word + QStringLiteral("  ") + ornament();
}

// The order here is the order on the sheet, and lines() prints each designer on a row of their
// own.
const std::vector<FontCredit>& oflFonts() {
    // The designers as the font files name them; the families whose shipped files carry no
    // designer name are credited as their projects do.
    static const std::vector<FontCredit> fonts = {
        {QStringLiteral("Bitter"), {QStringLiteral("Huerta Tipográfica")}},
        {QStringLiteral("Comic Neue"), {QStringLiteral("Craig Rozynski")}},
        {QStringLiteral("Inter"), {QStringLiteral("Rasmus Andersson")}},
        {QStringLiteral("JetBrains Mono"),
         {QStringLiteral("Philipp Nurullin"), QStringLiteral("Konstantin Bulenkov")}},
        {QStringLiteral("Lato"), {QStringLiteral("Lukasz Dziedzic")}},
        {QStringLiteral("Lora"),
         {QStringLiteral("Olga Karpushina"), QStringLiteral("Alexei Vanyashin")}},
        {QStringLiteral("Nunito"), {QStringLiteral("Vernon Adams")}},
        {QStringLiteral("Shantell Sans"),
         {QStringLiteral("Shantell Martin"), QStringLiteral("Stephen Nixon"),
          QStringLiteral("Anya Danilova")}},
    };
    return fonts;
}

// Builds the rows from a fixed head, the font list and a fixed tail. Blank rows are real entries
// and become empty lines on the sheet.
std::vector<Line> lines() {
    std::vector<Line> rows = {
        {QStringLiteral("●  ●  ●  ●"), Role::logo},
        {QStringLiteral("●  ●  ●  ●"), Role::logo},
        {QString(), Role::blank},
        {QStringLiteral("P I N W H I S T L E"), Role::title},
        {QStringLiteral(".:: ACKNOWLEDGMENTS ::."), Role::meta},
        {QString(), Role::blank},
        {QStringLiteral("Open fonts and free tools made"), Role::prose},
        {QStringLiteral("Pinwhistle possible. Credits below."), Role::prose},
        {QStringLiteral("Full license texts ship in the app:"), Role::prose},
        {QString(), Role::blank},
        {QStringLiteral("share/pinwhistle/Resources/Licenses/"), Role::meta},
        {QString(), Role::blank},
        {sectionLine(QStringLiteral("FONTS")), Role::section},
        {QStringLiteral("SIL Open Font License 1.1"), Role::meta},
        {QString(), Role::blank},
    };
    // The head already ends in a blank row and the tail begins with one, so blanks are added just
    // between families; otherwise the first font would have a double gap above it.
    bool first = true;
    for (const FontCredit& font : oflFonts()) {
        if (!first)
            rows.push_back({QString(), Role::blank});
        first = false;
        rows.push_back({font.family, Role::name});
        for (qsizetype i = 0; i < font.designers.size(); ++i) {
            // A comma follows each designer but the last: JetBrains Mono gives "Philipp Nurullin,"
            // and then "Konstantin Bulenkov". The index i + 1 is compared so that no subtraction
            // from the size is needed.
            const bool last = i + 1 == font.designers.size();
            rows.push_back(
                {font.designers[i] + (last ? QString() : QStringLiteral(",")), Role::meta});
        }
    }
    const std::vector<Line> tail = {
        {QString(), Role::blank},
        {sectionLine(QStringLiteral("HACK")), Role::section},
        {QStringLiteral("MIT + Bitstream Vera License"), Role::meta},
        {QString(), Role::blank},
        {QStringLiteral("Hack"), Role::name},
        {QStringLiteral("Source Foundry Authors"), Role::meta},
        {QStringLiteral("built on DejaVu & Bitstream Vera"), Role::meta},
        {QString(), Role::blank},
        {sectionLine(QStringLiteral("SYSTEM")), Role::section},
        {QStringLiteral("Qt 6 & Tabler Icons"), Role::name},
        {QStringLiteral("LGPL-3.0 & MIT"), Role::meta},
        {QString(), Role::blank},
        {sectionLine(QStringLiteral("ART")), Role::section},
        {QStringLiteral("Pinwhistle icon & graphics"), Role::name},
        {QStringLiteral("drawn by the Pinwhistle project, 2026"), Role::meta},
        {QString(), Role::blank},
        {QStringLiteral("thanks for using Pinwhistle  <3"), Role::prose},
        {QString(), Role::blank},
    };
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// Returns a file path, or nothing when there is no bundle path or no "Licenses" entry in it. The
// disk is asked on every call, so the answer can change between refresh() and a click.
std::optional<QString> licensesFolderURL() {
    const QString main = AppResources::mainBundlePath();
    if (main.isEmpty())
        return std::nullopt;
    const QString folder = QDir(main).filePath(QStringLiteral("Licenses"));
    if (!QFileInfo::exists(folder))
        return std::nullopt;
    return folder;
}

} // namespace NFO

namespace {

// A small bordered button with a monospaced label in its tint.
class PillButton final : public FocusRingButton {
public:
    PillButton(const QString& title, const QColor& tint, QWidget* parent)
        : FocusRingButton(parent)
        , m_tint(tint) {
        setText(title);
        QFont font = PreferencesStyle::monospacedFont(10, QFont::Bold);
        // Set on the font before setFont(), so that sizeHint() measures the label with its extra
        // spacing.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        // The button can be reached with Tab, but a mouse click doesn't move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Leaves 12 pixels to the left and right of the label and 6 above and below.
        return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so the half-pixel inset makes it cover whole pixels
        // and keeps it inside the widget: at a width of 100 the left edge runs at 0.5 and fills
        // the column from 0 to 1.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = m_tint;
        // Pressing doubles the strength of the wash; the outline and label stay as they are.
        fill.setAlphaF(isDown() ? 0.24f : 0.12f);
        QColor stroke = m_tint;
        stroke.setAlphaF(0.8f);
        p.setPen(QPen(stroke, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, 4, 4);
        p.setPen(m_tint);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
        if (showsFocusRing()) {
            // The brush still holds the fill colour here, so without NoBrush the ring would lay a
            // second wash over the label.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(m_tint, 1, Qt::DotLine));
            p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 3, 3);
        }
    }

private:
    QColor m_tint;
};

// The line between the credits and the buttons.
class Divider final : public QWidget {
public:
    Divider(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color) {
        setFixedHeight(1);
        // Replaces whatever alpha the given colour had.
        m_color.setAlphaF(0.4f);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// Chooses the colour of one character and writes its weight to `weight`. The characters are tested
// before the role, so the ornament keeps its look inside any row: in a section line the dots are
// purple and regular while the word between them is yellow and bold.
QColor colorFor(QChar character, NFO::Role role, const AcknowledgmentsView::Colors& colors,
                QFont::Weight& weight) {
    weight = QFont::Normal;
    // U+25CF is the filled circle of the logo rows; U+00B7 and U+2022 below are the two dots of
    // the ornament.
    if (character == QChar(0x25CF))
        return colors.yellow;
    if (character == QChar(0x00B7) || character == QChar(0x2022))
        return colors.purple;
    switch (role) {
    case NFO::Role::title:
    case NFO::Role::section:
        weight = QFont::Bold;
        return colors.yellow;
    case NFO::Role::name:
        weight = QFont::DemiBold;
        return colors.white;
    case NFO::Role::prose:
        return colors.white;
    // These roles share the purple, regular style after the switch. In a logo row it reaches just
    // the spaces, since the circles have returned already.
    case NFO::Role::logo:
    case NFO::Role::meta:
    case NFO::Role::blank:
        break;
    }
    return colors.purple;
}

} // namespace

AcknowledgmentsView::AcknowledgmentsView(Colors colors, std::function<void()> onClose,
                                         FolderShower showFolder, QWidget* parent)
    : QWidget(parent)
    , m_colors(colors)
    , m_onClose(std::move(onClose))
    , m_showFolder(std::move(showFolder)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_text = new QTextBrowser(this);
    m_text->setFrameShape(QFrame::NoFrame);
    // Keeps the browser from navigating away from the credits; its text can still be selected and
    // copied.
    m_text->setOpenLinks(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the viewport and the browser must leave their background unpainted for the dark fill
    // from paintEvent() to show behind the text.
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    // A slim scroll bar in the sheet's own dim purple.
    m_text->setStyleSheet(
        QStringLiteral(
            "QTextBrowser { background: transparent; }"
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(QColor(m_colors.purple.red(), m_colors.purple.green(), m_colors.purple.blue(), 110)
                     .name(QColor::HexArgb)));
    // The same font and size as in styledDocument(); keep the two in step.
    m_text->setFont(PreferencesStyle::monospacedFont(11));
    column->addWidget(m_text, 1);

    column->addWidget(new Divider(m_colors.purple, this));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    m_reveal = new PillButton(QStringLiteral("REVEAL LICENSES"), m_colors.yellow, this);
    m_close = new PillButton(QStringLiteral("CLOSE"), m_colors.purple, this);
    row->addWidget(m_reveal);
    row->addStretch(1);
    row->addWidget(m_close);
    column->addLayout(row);

    // Looks for the folder again, as it may have gone since the button was shown; in that case, or
    // without a callback, the click does nothing.
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        if (const auto folder = NFO::licensesFolderURL(); folder && m_showFolder)
            m_showFolder(*folder);
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // Must stay last, as it needs both m_text and m_reveal.
    refresh();
}

// Builds the whole sheet from the colours alone, without touching the view, and hands ownership to
// the caller.
std::unique_ptr<QTextDocument> AcknowledgmentsView::styledDocument(const Colors& colors) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(PreferencesStyle::monospacedFont(11));
    // Removes the document's own margin, so the frame margins below are the entire padding.
    document->setDocumentMargin(0);
    // Padded inside the scrolling area, so the padding scrolls with the text.
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(12);
    frame.setRightMargin(12);
    frame.setTopMargin(16);
    frame.setBottomMargin(16);
    document->rootFrame()->setFrameFormat(frame);
    QTextCursor cursor(document.get());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // A new document already holds one empty block, and this formats it for the first row; later
    // rows get theirs from insertBlock().
    cursor.setBlockFormat(centred);
    const std::vector<NFO::Line> rows = NFO::lines();
    for (size_t i = 0; i < rows.size(); ++i) {
        const NFO::Line& row = rows[i];
        // Characters of one colour and weight are inserted together; each keeps its style.
        QString run;
        QTextCharFormat runFormat;
        // Must run before runFormat is overwritten, because the collected text belongs to the old
        // format. "FONTS" with its ornaments goes in as three runs: 12 dots, then 9 characters
        // with the spaces around the word, then 12 dots.
        auto flush = [&] {
            if (!run.isEmpty())
                cursor.insertText(run, runFormat);
            run.clear();
        };
        for (const QChar character : row.text) {
            QFont::Weight weight;
            // Also sets `weight`, which has no value before this call.
            const QColor color = colorFor(character, row.role, colors, weight);
            QTextCharFormat format;
            format.setForeground(color);
            format.setFont(PreferencesStyle::monospacedFont(11, weight));
            if (!run.isEmpty() && format != runFormat)
                flush();
            runFormat = format;
            run += character;
        }
        // Inserts the row's last run, which no change of format has pushed out. For a blank row
        // there is nothing to insert.
        flush();
        // Blocks are added between rows and not after the last one, so the sheet doesn't end in an
        // extra empty line. The empty character format keeps a row's style from carrying over to
        // the next.
        if (i + 1 < rows.size())
            cursor.insertBlock(centred, QTextCharFormat());
    }
    return document;
}

void AcknowledgmentsView::refresh() {
    // Owned by the text view, which deletes the document it replaces.
    auto document = styledDocument(m_colors);
    document->setParent(m_text);
    // release() gives up the unique_ptr's claim; otherwise the document would be deleted at the
    // end of this function while the text view still shows it.
    m_text->setDocument(document.release());
    // Hides the button when there is no folder to open; the stretch in the row keeps the close
    // button at the right.
    m_reveal->setVisible(NFO::licensesFolderURL().has_value());
}

// Refreshes before the base class handles the event, so a licence folder that appeared or went
// away while the sheet was hidden is taken into account.
void AcknowledgmentsView::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

void AcknowledgmentsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // At an alpha of 0.97 a trace of what lies behind the sheet still shows through.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.97f));
}
