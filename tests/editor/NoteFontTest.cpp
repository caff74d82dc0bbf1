/*
 * Checks how NoteFont turns a family name, a weight and a slant into a concrete font, for the
 * shipped families and for the system fallbacks. Shipped faces are recognised by their PostScript
 * name, which tells the loaded face and not merely the requested one, while fallbacks are compared
 * with what Qt resolves for its system fonts. NoteFontTest registers the shipped files before its
 * tests; UnregisteredFontTest empties Qt's application fonts, registers from a temporary directory
 * and puts the shipped set back. The font database and the bundle path are shared by the whole
 * process, so a test that redirects the path calls useBuildBundle() afterwards.
 */
#include "FontTestSupport.h"

#include "editor/BundledFonts.h"
#include "editor/NoteFont.h"
#include "store/AppResources.h"
#include "store/DiagnosticLog.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Keeps order and duplicates, so comparing two of these lists also compares their order.
QStringList names(const std::vector<NoteFont>& fonts) {
    QStringList list;
    for (const NoteFont& font : fonts)
        list << font.name;
    return list;
}

// QFontInfo reports the family Qt really resolves to; the system font's own family may be an alias
// that would not match the other side of a comparison.
QString systemFamily(QFontDatabase::SystemFont kind) {
    return QFontInfo(QFontDatabase::systemFont(kind)).family();
}

class NoteFontTest : public ::testing::Test {
protected:
    // NoteFontFaceTest inherits this, so registerShippedFonts() is called again for that suite
    // within the same process.
    static void SetUpTestSuite() { FontTestSupport::registerShippedFonts(); }
};

TEST_F(NoteFontTest, EveryShippedFileIsInTheBundleAndResolvesToItsFace) {
    // Nine shipped families with four faces each make 36; adding or dropping a font file means
    // changing this number.
    ASSERT_EQ(bundledFontResources().size(), 36u);
    // The redirected path is needed for the lookups in this loop only. They use EXPECT, which does
    // not leave the test, so the restoring call after the loop is reached even when a file is
    // missing.
    AppResources::setBundlePathsForTesting(QString(), FontTestSupport::bundlePath());
    for (const BundledFontResource& resource : bundledFontResources()) {
        EXPECT_TRUE(AppResources::url(resource.name, resource.extension).has_value())
            << resource.name.toStdString();
    }
    FontTestSupport::useBuildBundle();

    // Each file's face is the catalogue face of its family and slot.
    for (const BundledFontResource& resource : bundledFontResources()) {
        // "JetBrainsMono-Bold" splits at the first hyphen into the file family "JetBrainsMono" and
        // the face "Bold".
        const QString file = resource.name.section(QLatin1Char('-'), 0, 0);
        const QString face = resource.name.section(QLatin1Char('-'), 1);
        const auto entry =
            std::find_if(NoteFont::all().begin(), NoteFont::all().end(), [&](const NoteFont& f) {
                // File names carry no spaces, so "JetBrains Mono" is compared as "JetBrainsMono".
                // remove() edits in place, hence the copy of the catalogue's const name.
                return QString(f.name).remove(QLatin1Char(' ')) == file;
            });
        // This has to stop the test, since the iterator is dereferenced right after it.
        ASSERT_NE(entry, NoteFont::all().end()) << file.toStdString();
        QFont font;
        // The last branch takes every suffix that is not Regular, Bold or Italic as bold italic; a
        // file with some other suffix would then fail the name comparison below.
        if (face == u"Regular")
            font = NoteFont::nsFont(entry->name, 12, QFont::Normal);
        else if (face == u"Bold")
            font = NoteFont::nsFont(entry->name, 12, QFont::Bold);
        else if (face == u"Italic")
            font = NoteFont::nsFontItalic(entry->name, 12);
        else
            font = NoteFont::nsFontBoldItalic(entry->name, 12);
        EXPECT_EQ(FontTestSupport::postScriptName(font), resource.name)
            << resource.name.toStdString();
    }
}

TEST_F(NoteFontTest, ShippedFacesCoverLatinExtended) {
    // The npm families ship per-script subsets; the collected face holds latin and latin-ext.
    for (const char* family : {"Lora", "Bitter", "Nunito", "Shantell Sans"}) {
        // A QRawFont stands for one physical face. Asking a QFont could hide a gap, because Qt
        // borrows missing glyphs from other fonts when it draws text.
        const QRawFont raw =
            QRawFont::fromFont(NoteFont::nsFont(QString::fromLatin1(family), 12, QFont::Normal));
        EXPECT_TRUE(raw.supportsCharacter(QChar(u'a'))) << family;
        EXPECT_TRUE(raw.supportsCharacter(QChar(u'\u0151'))) << family; // ő, latin-ext
        EXPECT_TRUE(raw.supportsCharacter(QChar(u'\u0159'))) << family; // ř, latin-ext
    }
}

TEST_F(NoteFontTest, AvailableStartsWithSystemInCatalogueOrder) {
    const QStringList available = names(NoteFont::available());
    ASSERT_FALSE(available.isEmpty());
    EXPECT_EQ(available.first(), u"System");
    for (const char* shipped : {"Inter", "Lato", "Nunito", "Lora", "Bitter", "Comic Neue",
                                "Shantell Sans", "Hack", "JetBrains Mono"})
        EXPECT_TRUE(available.contains(QString::fromLatin1(shipped))) << shipped;
    QStringList catalogueOrder = names(NoteFont::all());
    // Filtering the catalogue down to the available names must give back exactly the available
    // list. That proves the order, and it also fails if a name is repeated or is not in the
    // catalogue at all.
    catalogueOrder.erase(std::remove_if(catalogueOrder.begin(), catalogueOrder.end(),
                                        [&](const QString& n) { return !available.contains(n); }),
                         catalogueOrder.end());
    EXPECT_EQ(available, catalogueOrder);
}

TEST_F(NoteFontTest, CodeAvailableKeepsTheCodeListOrderAndNoTextFamily) {
    const QStringList code = names(NoteFont::codeAvailable());
    // System, Hack and JetBrains Mono are the least there can be; stopping here also keeps first()
    // off an empty list.
    ASSERT_GE(code.size(), 3);
    EXPECT_EQ(code.first(), u"System");
    EXPECT_TRUE(code.contains(u"Hack"));
    EXPECT_TRUE(code.contains(u"JetBrains Mono"));
    EXPECT_FALSE(code.contains(u"Lato"));
    // Positions in codeFontNames() must rise strictly. A repeated name gives an equal position and
    // an unlisted one gives -1, which is not greater than the starting -1 either, so both fail.
    qsizetype last = -1;
    for (const QString& name : code) {
        const qsizetype at = NoteFont::codeFontNames().indexOf(name);
        EXPECT_GT(at, last) << name.toStdString();
        last = at;
    }
}

// One request to NoteFont and the face or fallback it must give.
struct FaceRow {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    const char* family;
    // Passed on for plain and code rows only. An italic row uses it just as the weight expected
    // from the fallback, and a bold italic fallback is expected to be bold whatever stands here.
    QFont::Weight weight;
    enum Kind { plain, code, italic, boldItalic } kind;
    const char* postScript; // empty: a system font
    // Read only when postScript is empty: the fallback must then be the system's fixed-pitch font
    // instead of its general one.
    bool fixedPitchFallback = false;
};

// GoogleTest finds this through the row's namespace and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const FaceRow& row, std::ostream* os) {
    *os << row.name;
}

class NoteFontFaceTest : public NoteFontTest, public ::testing::WithParamInterface<FaceRow> {};

TEST_P(NoteFontFaceTest, ResolvesTheFaceOrTheSystemFallback) {
    const FaceRow& row = GetParam();
    const QString family = QString::fromLatin1(row.family);
    QFont font;
    switch (row.kind) {
    case FaceRow::plain:
        font = NoteFont::nsFont(family, 14, row.weight);
        break;
    case FaceRow::code:
        font = NoteFont::codeNSFont(family, 14, row.weight);
        break;
    case FaceRow::italic:
        font = NoteFont::nsFontItalic(family, 14);
        break;
    case FaceRow::boldItalic:
        font = NoteFont::nsFontBoldItalic(family, 14);
        break;
    }
    // pixelSize() is -1 for a font sized in points, so this also proves that the size is set in
    // pixels.
    EXPECT_EQ(font.pixelSize(), 14);
    // For a shipped face the PostScript name already settles family, weight and slant, so the
    // fallback checks are skipped.
    if (*row.postScript) {
        EXPECT_EQ(FontTestSupport::postScriptName(font), QString::fromLatin1(row.postScript));
        return;
    }
    const QFontInfo info(font);
    const auto kind =
        row.fixedPitchFallback ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont;
    EXPECT_EQ(info.family(), systemFamily(kind));
    // The fallback keeps the requested weight: "System" at Bold stays Bold, although no shipped
    // face is involved.
    EXPECT_EQ(font.weight(), row.kind == FaceRow::boldItalic ? QFont::Bold : row.weight);
    EXPECT_EQ(font.italic(), row.kind == FaceRow::italic || row.kind == FaceRow::boldItalic);
}

// The Lora rows pin the threshold between the two upright faces: Medium and DemiBold give the
// regular face, while Bold, ExtraBold and Black give the bold one.
INSTANTIATE_TEST_SUITE_P(
    Faces, NoteFontFaceTest,
    ::testing::Values(
        FaceRow{"LoraBoldGivesTheBoldFace", "Lora", QFont::Bold, FaceRow::plain, "Lora-Bold"},
        FaceRow{"LoraSemiboldGivesTheRegularFace", "Lora", QFont::DemiBold, FaceRow::plain,
                "Lora-Regular"},
        FaceRow{"LoraHeavyGivesTheBoldFace", "Lora", QFont::ExtraBold, FaceRow::plain, "Lora-Bold"},
        FaceRow{"LoraBlackGivesTheBoldFace", "Lora", QFont::Black, FaceRow::plain, "Lora-Bold"},
        FaceRow{"LoraMediumGivesTheRegularFace", "Lora", QFont::Medium, FaceRow::plain,
                "Lora-Regular"},
        FaceRow{"LowerCaseNameIsNoCatalogueEntry", "lora", QFont::Normal, FaceRow::plain, ""},
        FaceRow{"SystemIsTheSystemFont", "System", QFont::Bold, FaceRow::plain, ""},
        FaceRow{"UnknownNameIsTheSystemFont", "Papyrus", QFont::Normal, FaceRow::plain, ""},
        FaceRow{"MissingFaceFallsBackToTheSystemFont", "SF Mono", QFont::Normal, FaceRow::plain, "",
                false},
        FaceRow{"CodeSystemIsMonospaced", "System", QFont::Medium, FaceRow::code, "", true},
        FaceRow{"CodeUnknownIsMonospaced", "Courier Prime", QFont::Normal, FaceRow::code, "", true},
        FaceRow{"CodeMissingFaceIsMonospaced", "Menlo", QFont::Normal, FaceRow::code, "", true},
        FaceRow{"CodeHackMedium", "Hack", QFont::Medium, FaceRow::code, "Hack-Regular"},
        FaceRow{"CodeJetBrainsBold", "JetBrains Mono", QFont::Bold, FaceRow::code,
                "JetBrainsMono-Bold"},
        FaceRow{"ItalicFace", "Nunito", QFont::Normal, FaceRow::italic, "Nunito-Italic"},
        FaceRow{"BoldItalicFace", "Shantell Sans", QFont::Bold, FaceRow::boldItalic,
                "ShantellSans-BoldItalic"},
        FaceRow{"SystemItalic", "System", QFont::Normal, FaceRow::italic, ""},
        FaceRow{"SystemBoldItalic", "System", QFont::Bold, FaceRow::boldItalic, ""}),
    [](const auto& i) { return std::string(i.param.name); });

// Without the shipped files the shipped-only families fall back to the system fonts, and the
// registration skips what is missing.
class UnregisteredFontTest : public ::testing::Test {
protected:
    // Removing the application fonts last leaves none registered, whichever suites ran before.
    void SetUp() override {
        FontTestSupport::registerShippedFonts();
        QFontDatabase::removeAllApplicationFonts();
    }
    // Runs after a failed ASSERT too. registerBundledFonts() has to stand between the two path
    // calls, because it reads from whichever bundle is set at that moment.
    void TearDown() override {
        QFontDatabase::removeAllApplicationFonts();
        AppResources::setBundlePathsForTesting(QString(), FontTestSupport::bundlePath());
        registerBundledFonts();
        FontTestSupport::useBuildBundle();
    }
};

TEST_F(UnregisteredFontTest, MissingFilesAreSkippedAndTheirFamiliesFallBack) {
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    // Only two upright Lora faces are real fonts here; with the junk Bitter file below, 33 of the
    // 36 listed files stay missing.
    for (const char* file : {"Lora-Regular.ttf", "Lora-Bold.ttf"}) {
        ASSERT_TRUE(QFile::copy(FontTestSupport::bundlePath() + u'/' + QString::fromLatin1(file),
                                bundle.filePath(QString::fromLatin1(file))));
    }
    // One file that is no font at all: ignored like a registration failure.
    QFile junk(bundle.filePath(QStringLiteral("Bitter-Regular.ttf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a font");
    // Closing flushes the text to disk before the registration reads the file.
    junk.close();

    DiagnosticLog::shared().setEchoEnabled(false);
    AppResources::setBundlePathsForTesting(QString(), bundle.path());
    registerBundledFonts();
    FontTestSupport::useBuildBundle();
    DiagnosticLog::shared().setEchoEnabled(true);

    const QStringList available = names(NoteFont::available());
    EXPECT_TRUE(available.contains(u"Lora"));
    // Bitter stands for a file that is present but unusable, the other two for files that are
    // absent.
    for (const char* missing : {"Bitter", "Nunito", "Shantell Sans"})
        EXPECT_FALSE(available.contains(QString::fromLatin1(missing))) << missing;

    EXPECT_EQ(
        FontTestSupport::postScriptName(NoteFont::nsFont(QStringLiteral("Lora"), 12, QFont::Bold)),
        u"Lora-Bold");
    // The italic face is missing: the regular face with the italic trait.
    const QFont italic = NoteFont::nsFontItalic(QStringLiteral("Lora"), 12);
    // The resolved family shows that Lora itself is used and not the system font; the slant is
    // asked for on the font, as no italic file exists.
    EXPECT_EQ(QFontInfo(italic).family(), u"Lora");
    EXPECT_TRUE(italic.italic());
    EXPECT_EQ(QFontInfo(NoteFont::nsFont(QStringLiteral("Bitter"), 12, QFont::Normal)).family(),
              systemFamily(QFontDatabase::GeneralFont));
}

} // namespace
