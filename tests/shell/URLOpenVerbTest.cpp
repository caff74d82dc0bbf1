/*
 * Takes an open URL from its text to the file name of the note it picks. The URL is parsed first,
 * and the request then goes with a fixed list of notes to the lookup, which tries the note name
 * before the title. A last check finds the verb in the delegate's own table.
 */
#include "shell/AppDelegate.h"
#include "shell/URLScheme.h"
#include "store/Note.h"

#include <gtest/gtest.h>

namespace {

// File names and titles are crossed on purpose. "Groceries" is the name of the second note but
// part of the title of the first, so the result shows which of the two decided.
QList<Note> notes() {
    return {Note::make({.filename = "Shopping list.md", .title = "Groceries for the week"}),
            Note::make({.filename = "Groceries.md", .title = "Weekly shop"}),
            Note::make({.filename = "Other.md", .title = "Other"}),
            Note::make({.filename = "plain", .title = "No extension"})};
}

// A URL that does not parse gives "<unparsed>", so a test expecting nullopt cannot pass because of
// a malformed URL.
std::optional<QString> opened(const char* url) {
    const std::optional<URLRequest> request = URLRequest::parse(QString::fromUtf8(url));
    if (!request)
        return QStringLiteral("<unparsed>");
    const std::optional<Note> note = URLValues::noteToOpen(*request, notes());
    return note ? std::optional<QString>(note->filename) : std::nullopt;
}

TEST(URLOpenVerb, FindsTheNoteByItsNameWithOrWithoutTheExtension) {
    EXPECT_EQ(opened("pinwhistle://open?note=Groceries"), QStringLiteral("Groceries.md"));
    EXPECT_EQ(opened("pinwhistle://open?note=Groceries.md"), QStringLiteral("Groceries.md"));
    EXPECT_EQ(opened("pinwhistle://open?note=Shopping%20list"), QStringLiteral("Shopping list.md"));
    EXPECT_EQ(opened("pinwhistle://open?note=plain"), QStringLiteral("plain"));
}

TEST(URLOpenVerb, TheFirstNoteItemDecides) {
    EXPECT_EQ(opened("pinwhistle://open?note=Groceries&note=Other"),
              QStringLiteral("Groceries.md"));
    // An item without a value leaves the name absent: the title decides.
    EXPECT_EQ(opened("pinwhistle://open?note&note=Other&title=week"),
              QStringLiteral("Shopping list.md"));
}

TEST(URLOpenVerb, WithoutAMatchingNameTheTitleIsSearchedInAnyLetterCase) {
    // "GRO" is in the title "Groceries for the week", whose file is Shopping list.md. Groceries.md
    // is titled "Weekly shop" and does not match.
    EXPECT_EQ(opened("pinwhistle://open?note=Missing&title=GRO"),
              QStringLiteral("Shopping list.md"));
    EXPECT_EQ(opened("pinwhistle://open?title=weekly"), QStringLiteral("Groceries.md"));
    EXPECT_EQ(opened("pinwhistle://open?note=Missing"), std::nullopt);
    EXPECT_EQ(opened("pinwhistle://open"), std::nullopt);
}

TEST(URLOpenVerb, ANameIsNeverAPath) {
    // Groceries.md is in the list, so cutting the value down to its last path part would wrongly
    // find it.
    EXPECT_EQ(opened("pinwhistle://open?note=../Notes/Groceries"), std::nullopt);
    EXPECT_EQ(opened("pinwhistle://open?note=/tmp/Groceries.md"), std::nullopt);
    EXPECT_EQ(opened("pinwhistle://open?note=.Groceries"), std::nullopt) << "a hidden file";
}

TEST(URLOpenVerb, IsInTheVerbTable) {
    const auto& verbs = AppDelegate::urlVerbs();
    EXPECT_TRUE(std::any_of(verbs.begin(), verbs.end(), [](const AppDelegate::URLVerb& v) {
        return v.verb == QLatin1String("open");
    }));
}

} // namespace
