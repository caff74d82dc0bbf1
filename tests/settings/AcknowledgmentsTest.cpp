#include "settings/AcknowledgmentsView.h"

#include "platform/FileReveal.h"
#include "store/AppResources.h"
#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QRawFont>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using NFO::Role;

TEST(CreditsTest, SixtyRowsWithTheirRoles) {
    const auto rows = NFO::lines();
    // An assertion that stops the test, because the lines below index up to row 59 without a
    // bounds check.
    ASSERT_EQ(rows.size(), 60u);
    const struct {
        size_t index;
        Role role;
        const char* text;
    } fixed[] = {
        {0, Role::logo, "●  ●  ●  ●"},
        {1, Role::logo, "●  ●  ●  ●"},
        {2, Role::blank, ""},
        {3, Role::title, "P I N W H I S T L E"},
        {4, Role::meta, ".:: ACKNOWLEDGMENTS ::."},
        {6, Role::prose, "Open fonts and free tools made"},
        {7, Role::prose, "Pinwhistle possible. Credits below."},
        {8, Role::prose, "Full license texts ship in the app:"},
        {10, Role::meta, "share/pinwhistle/Resources/Licenses/"},
        {12, Role::section, "·•·•·•·•·•·•  FONTS  ·•·•·•·•·•·•"},
        {13, Role::meta, "SIL Open Font License 1.1"},
        {15, Role::name, "Bitter"},
        {43, Role::section, "·•·•·•·•·•·•  HACK  ·•·•·•·•·•·•"},
        {44, Role::meta, "MIT + Bitstream Vera License"},
        {46, Role::name, "Hack"},
        {47, Role::meta, "Source Foundry Authors"},
        {48, Role::meta, "built on DejaVu & Bitstream Vera"},
        {50, Role::section, "·•·•·•·•·•·•  SYSTEM  ·•·•·•·•·•·•"},
        {51, Role::name, "Qt 6 & Tabler Icons"},
        {52, Role::meta, "LGPL-3.0 & MIT"},
        {54, Role::section, "·•·•·•·•·•·•  ART  ·•·•·•·•·•·•"},
        {55, Role::name, "Pinwhistle icon & graphics"},
        {58, Role::prose, "thanks for using Pinwhistle  <3"},
        {59, Role::blank, ""},
    };
    for (const auto& row : fixed) {
        EXPECT_EQ(rows[row.index].role, row.role) << row.index;
        EXPECT_EQ(rows[row.index].text, QString::fromUtf8(row.text)) << row.index;
    }
    // The art is credited to the project, with the year.
    EXPECT_EQ(rows[56].role, Role::meta);
    EXPECT_TRUE(rows[56].text.contains(QStringLiteral("Pinwhistle project")));
    EXPECT_TRUE(rows[56].text.contains(QStringLiteral("2026")));
}

TEST(CreditsTest, TheFontsBlockNamesEachFamilyThenItsDesignersWithCommasBetween) {
    const auto rows = NFO::lines();
    const QStringList families = {"Bitter", "Comic Neue", "Inter",  "JetBrains Mono",
                                  "Lato",   "Lora",       "Nunito", "Shantell Sans"};
    // Rows of designers per family, in the order of the names above: JetBrains Mono takes two and
    // Shantell Sans three. Both lists must change together when a font is added.
    const int designerLines[] = {1, 1, 1, 2, 1, 2, 1, 3};
    // Row 15 is the first family name, which the test above pins to "Bitter".
    size_t i = 15;
    for (int f = 0; f < families.size(); ++f) {
        // A blank row separates two families, so none is expected before the first one.
        if (f > 0) {
            EXPECT_EQ(rows[i].role, Role::blank);
            ++i;
        }
        EXPECT_EQ(rows[i].role, Role::name);
        EXPECT_EQ(rows[i].text, families[f]);
        ++i;
        for (int d = 0; d < designerLines[f]; ++d, ++i) {
            EXPECT_EQ(rows[i].role, Role::meta) << families[f].toStdString();
            EXPECT_FALSE(rows[i].text.isEmpty());
            // A trailing comma says that the list goes on in the next row. For the three rows of
            // Shantell Sans, d = 0 and d = 1 must end in a comma and d = 2 must not.
            EXPECT_EQ(rows[i].text.endsWith(u','), d + 1 < designerLines[f])
                << rows[i].text.toStdString();
        }
    }
    // Eight names, twelve designer rows and seven blanks make 27 rows, so the walk ends at 42,
    // just before the HACK heading in row 43.
    EXPECT_EQ(i, 15u + 27u);
}

// The designer (name id 9) of a font file, from its naming table.
QString designerOf(const QString& path) {
    // The size is needed only to load the font; the naming table is the same at every size.
    const QRawFont font(path, 12);
    const QByteArray table = font.fontTable("name");
    // The header is three 16-bit fields, so a shorter table can't be read. A font without the
    // table gives an empty array and leaves here too.
    if (table.size() < 6)
        return QString();
    // Font tables are big-endian whatever the host, so every field is read through this
    // conversion.
    auto u16 = [&](int at) { return qFromBigEndian<quint16>(table.constData() + at); };
    const int count = u16(2);
    const int strings = u16(4);
    QString mac;
    for (int r = 0; r < count; ++r) {
        // Records of 12 bytes follow the 6-byte header, so record 2 starts at byte 30. Within a
        // record the platform is at 0, the name id at 6, the length at 8 and the offset at 10.
        const int at = 6 + r * 12;
        const int platform = u16(at), nameId = u16(at + 6), length = u16(at + 8),
                  offset = u16(at + 10);
        if (nameId != 9)
            continue;
        // The offset counts from the start of the string storage, not of the table, hence the sum.
        const QByteArray bytes = table.mid(strings + offset, length);
        // Platform 3 (Windows) stores UTF-16. Its first entry is returned at once, so it wins over
        // a Macintosh entry wherever the two stand in the table.
        if (platform == 3) {
            QString text;
            for (int k = 0; k + 1 < bytes.size(); k += 2)
                text += QChar(qFromBigEndian<quint16>(bytes.constData() + k));
            return text;
        }
        // A Macintosh entry has one byte per character. It is only kept aside, since a Windows
        // entry may still follow.
        if (platform == 1)
            mac = QString::fromLatin1(bytes);
    }
    return mac;
}

TEST(CreditsTest, DesignersAreThoseTheShippedFontFilesName) {
    const QDir bundle(QStringLiteral(PW_BUILD_DIR "/") + AppResources::moduleBundleName);
    int checked = 0;
    for (const NFO::FontCredit& font : NFO::oflFonts()) {
        // File names are the family without its spaces: "Comic Neue" is looked up as
        // ComicNeue-Regular.ttf. Nunito is the one family expected as an .otf file.
        QString stem = font.family;
        stem.remove(u' ');
        const QString ext = stem == u"Nunito" ? QStringLiteral("otf") : QStringLiteral("ttf");
        const QString path = bundle.filePath(stem + QStringLiteral("-Regular.") + ext);
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        const QString designer = designerOf(path);
        if (designer.isEmpty())
            continue; // the file names none: credited as its project does
        // The credit holds a list while the font file holds one string, so the list is joined the
        // way the file writes it.
        EXPECT_EQ(font.designers.join(QStringLiteral(", ")), designer) << stem.toStdString();
        ++checked;
    }
    // Without this floor the test would pass with nothing compared if designerOf() came back empty
    // for each file.
    EXPECT_GE(checked, 4); // Comic Neue, Inter, JetBrains Mono, Lato
    // Hack has a heading of its own, so its designer is compared with row 47 directly.
    EXPECT_EQ(designerOf(bundle.filePath(QStringLiteral("Hack-Regular.ttf"))),
              NFO::lines()[47].text);
}

TEST(CreditsTest, TheDocumentIsTheRowsJoinedByNewlines) {
    const auto document = AcknowledgmentsView::styledDocument(AcknowledgmentsView::Colors());
    QStringList texts;
    for (const NFO::Line& row : NFO::lines())
        texts << row.text;
    EXPECT_EQ(document->toPlainText(), texts.join(u'\n'));
    // The last row is empty, so the joined text ends in a line feed: 60 rows give 59 line feeds
    // and 60 blocks.
    EXPECT_TRUE(document->toPlainText().endsWith(u'\n'));
    EXPECT_EQ(document->blockCount(), 60);
    // The alignment can carry vertical flags as well; the mask leaves only the horizontal part to
    // compare.
    EXPECT_EQ(document->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

// The look of a single character, as read back from the document.
struct Styled {
    QColor color;
    int weight;
};

// A fragment is a run of characters with one format. Each run is spread out to one entry per
// character, so that entry i of the result belongs to character i of the row's text. An empty
// block gives an empty vector.
std::vector<Styled> stylesOfBlock(const QTextDocument& document, int blockNumber) {
    std::vector<Styled> out;
    const QTextBlock block = document.findBlockByNumber(blockNumber);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        for (int i = 0; i < fragment.length(); ++i)
            out.push_back({format.foreground().color(), format.fontWeight()});
    }
    return out;
}

TEST(CreditsTest, EachCharacterIsStyledByWhatItIsAndItsRowsRole) {
    const AcknowledgmentsView::Colors colors;
    const auto document = AcknowledgmentsView::styledDocument(colors);
    const auto rows = NFO::lines();

    // The logo: yellow dots, purple spaces, all regular.
    const auto logo = stylesOfBlock(*document, 0);
    // The sizes must agree before the loop uses one index for both.
    ASSERT_EQ(logo.size(), size_t(rows[0].text.size()));
    for (qsizetype i = 0; i < rows[0].text.size(); ++i) {
        const bool dot = rows[0].text[i] == QChar(0x25CF);
        EXPECT_EQ(logo[size_t(i)].color, dot ? colors.yellow : colors.purple);
        EXPECT_EQ(logo[size_t(i)].weight, QFont::Normal);
    }
    // A section line: purple regular ornaments, the word and its spaces yellow and bold.
    const QString section = rows[12].text;
    const auto sectionStyles = stylesOfBlock(*document, 12);
    ASSERT_EQ(sectionStyles.size(), size_t(section.size()));
    for (qsizetype i = 0; i < section.size(); ++i) {
        // The two ornaments are U+00B7 and U+2022. Everything else in the line counts as the word,
        // including the spaces around it.
        const bool ornament = section[i] == QChar(0x00B7) || section[i] == QChar(0x2022);
        EXPECT_EQ(sectionStyles[size_t(i)].color, ornament ? colors.purple : colors.yellow) << i;
        EXPECT_EQ(sectionStyles[size_t(i)].weight, ornament ? QFont::Normal : QFont::Bold) << i;
    }
    const struct {
        int row;
        QColor color;
        int weight;
    } roles[] = {
        {3, colors.yellow, QFont::Bold},     // title
        {15, colors.white, QFont::DemiBold}, // name
        {16, colors.purple, QFont::Normal},  // meta
        {6, colors.white, QFont::Normal},    // prose
    };
    for (const auto& role : roles) {
        // Goes through the whole row, so a style that covers only part of the text fails.
        for (const Styled& s : stylesOfBlock(*document, role.row)) {
            EXPECT_EQ(s.color, role.color) << role.row;
            EXPECT_EQ(s.weight, role.weight) << role.row;
        }
    }
}

// The bundle paths are static state that outlasts a test. TearDown therefore sets an empty
// installed path, or a later test would still point at a temporary folder that is deleted along
// with this fixture.
class CreditsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_installed.isValid()); }
    void TearDown() override {
        AppResources::setBundlePathsForTesting(QString(), QStringLiteral(PW_BUILD_DIR "/") +
                                                              AppResources::moduleBundleName);
    }
    // An installed resource folder with a "Licenses" folder in it.
    QString install() {
        QDir(m_installed.path()).mkpath(QStringLiteral("Licenses"));
        AppResources::setBundlePathsForTesting(
            m_installed.path(), QStringLiteral(PW_BUILD_DIR "/") + AppResources::moduleBundleName);
        return QDir(m_installed.path()).filePath(QStringLiteral("Licenses"));
    }
    QTemporaryDir m_installed;
    // A member rather than a local, so that it is in place for as long as the test body shows
    // widgets.
    TestEnvironment::ExpectedWarning m_offscreen{QStringLiteral("This plugin does not support")};
};

TEST_F(CreditsSheetTest, RevealLicensesShowsOnlyWhileTheInstalledFolderExists) {
    // The build tree's bundle has a Licenses folder too, but only the installed one counts.
    EXPECT_FALSE(NFO::licensesFolderURL().has_value());
    // The second argument is called on close and the third receives the folder to reveal. Neither
    // button is clicked here, so both can stay empty.
    AcknowledgmentsView sheet({}, {}, {});
    sheet.show();
    EXPECT_FALSE(sheet.revealButton()->isVisible());
    EXPECT_TRUE(sheet.closeButton()->isVisible());

    const QString folder = install();
    EXPECT_EQ(NFO::licensesFolderURL(), folder);
    // The sheet is already visible, so it has to be told to look for the folder again.
    sheet.refresh();
    EXPECT_TRUE(sheet.revealButton()->isVisible());
    // The bundle path still points here, so what hides the button is the missing folder and not a
    // changed setting.
    QDir(folder).removeRecursively();
    sheet.hide();
    sheet.show(); // each showing looks again
    EXPECT_FALSE(sheet.revealButton()->isVisible());
}

TEST_F(CreditsSheetTest, CloseCallsTheOwnerAndTheTextCanBeSelected) {
    int closed = 0;
    AcknowledgmentsView sheet({}, [&] { ++closed; }, {});
    // Kept low on purpose: the last check needs the 60 rows to overflow the view.
    sheet.resize(420, 300);
    sheet.show();
    sheet.closeButton()->click();
    EXPECT_EQ(closed, 1);
    QTextBrowser* text = sheet.textView();
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(text->isReadOnly());
    text->selectAll();
    EXPECT_TRUE(text->textCursor().selectedText().contains(QStringLiteral("P I N W H I S T L E")));
    // Taller than the sheet: it scrolls.
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
}

// Stands for the desktop's file manager on a private bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shownFolders;
    int calls = 0;

public slots:
    // The slot is exported under its own name and argument types, so both must match the
    // ShowFolders call of the interface named above. The second argument is the startup id, which
    // the test doesn't need.
    void ShowFolders(const QStringList& uris, const QString&) {
        shownFolders = uris;
        ++calls;
    }
};

TEST_F(CreditsSheetTest, RevealLicensesAsksTheFileManagerForTheFolder) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    // The service and its client use two named connections, so the request really crosses the bus
    // although both ends live in this process.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm"));
    FakeFileManager manager;
    // The slot isn't marked scriptable, so ExportAllSlots is what makes it reachable. The object
    // is registered before the service name, so whoever finds the name finds the object too.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    {
        // The inner scope ends the sheet and the revealer before the connections they use are
        // closed below.
        FileManagerRevealer revealer(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm-client")));
        int fallbacks = 0;
        // Replaces the other way of opening a folder with a counter. It must stay at zero, which
        // shows that the request went over D-Bus.
        revealer.openFolder = [&](const QString&) { ++fallbacks; };
        const QString folder = install();
        AcknowledgmentsView sheet({}, {}, [&](const QString& path) { revealer.showFolder(path); });
        sheet.show();
        ASSERT_TRUE(sheet.revealButton()->isVisible());
        sheet.revealButton()->click();
        // The call arrives through the event loop, so it can't be checked straight after the
        // click.
        ASSERT_TRUE(TestEnvironment::waitUntil([&] { return manager.calls == 1; }));
        // The interface takes URIs, so the plain path must have become a file URL.
        EXPECT_EQ(manager.shownFolders, QStringList{QUrl::fromLocalFile(folder).toString()});
        EXPECT_EQ(fallbacks, 0);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fm-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
}

} // namespace

#include "AcknowledgmentsTest.moc"
