#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QTextBrowser;
class QTextDocument;

// The credits of the fonts and tools the app ships, as lines with a style role each, and the
// folder of their licence texts.
namespace NFO {

enum class Role { logo, title, section, name, meta, prose, blank };

struct Line {
    QString text;
    Role role;
    bool operator==(const Line&) const = default;
};

// The 60 rows of the credits, made anew on every call.
std::vector<Line> lines();
// "·•·•·•·•·•·•  WORD  ·•·•·•·•·•·•".
QString sectionLine(const QString& word);

struct FontCredit {
    QString family;
    QStringList designers; // one credit line each
};
// The shipped families under the SIL Open Font License, in the order of the credits.
const std::vector<FontCredit>& oflFonts();

// The installed resources' "Licenses" folder when something is there; never the build tree's.
std::optional<QString> licensesFolderURL();

} // namespace NFO

// The credits sheet laid over the About box: the styled credits, selectable and scrolling, a
// button that shows the licence folder (only while it exists) and one that closes the sheet.
class AcknowledgmentsView : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        QColor yellow = QColor::fromHsvF(0.13f, 0.95f, 1.0f);
        QColor white = QColor::fromRgbF(0.95f, 0.95f, 0.95f);
        QColor purple = QColor::fromHsvF(0.74f, 0.55f, 1.0f);
    };
    using FolderShower = std::function<void(const QString& folderPath)>;

    AcknowledgmentsView(Colors colors, std::function<void()> onClose, FolderShower showFolder,
                        QWidget* parent = nullptr);

    // One run per character of every row: colour and weight by the character and the row's
    // role; a new paragraph after every row but the last.
    static std::unique_ptr<QTextDocument> styledDocument(const Colors& colors);

    // Looks the credits and the licence folder up again, as each showing does.
    void refresh();

    QTextBrowser* textView() const { return m_text; }
    QAbstractButton* revealButton() const { return m_reveal; }
    QAbstractButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Colors m_colors;
    std::function<void()> m_onClose;
    FolderShower m_showFolder;
    QTextBrowser* m_text = nullptr;
    QAbstractButton* m_reveal = nullptr;
    QAbstractButton* m_close = nullptr;
};
