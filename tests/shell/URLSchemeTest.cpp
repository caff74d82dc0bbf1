#include "shell/URLScheme.h"
#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

namespace {

TEST(URLRequest, TheVerbIsTheHostAsWritten) {
    EXPECT_EQ(URLRequest::parse("pinwhistle://palette")->verb, QStringLiteral("palette"));
    EXPECT_EQ(URLRequest::parse("pinwhistle://NEW")->verb, QStringLiteral("NEW"))
        << "kept as written: the table compares it exactly";
    EXPECT_EQ(URLRequest::parse("pinwhistle:new")->verb, QString()) << "no host, no verb";
    EXPECT_EQ(URLRequest::parse("pinwhistle://open/x?note=a")->verb, QStringLiteral("open"));
    EXPECT_FALSE(URLRequest::parse("other://new"));
    EXPECT_FALSE(URLRequest::parse("Pinwhistle://new")) << "the scheme exactly";
    EXPECT_FALSE(URLRequest::parse("pinwhistle://new?x=%zz")) << "not a URL";
    EXPECT_FALSE(URLRequest::parse(""));
}

TEST(URLRequest, TheFirstItemOfANameDecides) {
    const URLRequest twice = *URLRequest::parse("pinwhistle://open?note=Groceries&note=Other");
    EXPECT_EQ(twice.value("note"), QStringLiteral("Groceries"));
    const URLRequest bare = *URLRequest::parse("pinwhistle://open?note&note=Groceries&title=gro");
    EXPECT_EQ(bare.value("note"), std::nullopt) << "written without =: absent";
    EXPECT_EQ(bare.value("title"), QStringLiteral("gro"));
    EXPECT_EQ(URLRequest::parse("pinwhistle://open?note=")->value("note"), QString(""));
    EXPECT_EQ(URLRequest::parse("pinwhistle://open")->value("note"), std::nullopt);
}

TEST(URLRequest, ValuesArePercentDecodedAndAPlusStays) {
    const URLRequest r = *URLRequest::parse("pinwhistle://new?title=a+b%20c%26d%C3%A9#frag");
    EXPECT_EQ(r.value("title"), QStringLiteral("a+b c&dé"));
}

TEST(URLRequest, ColoursByTheirLowerCaseNames) {
    EXPECT_EQ(URLRequest::parse("pinwhistle://new?color=blue")->color(), NoteColor::blue);
    EXPECT_EQ(URLRequest::parse("pinwhistle://new?color=Blue")->color(), std::nullopt);
    EXPECT_EQ(URLRequest::parse("pinwhistle://new")->color(), std::nullopt);
}

TEST(URLVerbs, ThePalettesVerbsAreInTheTable) {
    QStringList verbs;
    for (const AppDelegate::URLVerb& verb : AppDelegate::urlVerbs())
        verbs << verb.verb;
    EXPECT_TRUE(verbs.contains("search"));
    EXPECT_TRUE(verbs.contains("palette"));
    EXPECT_TRUE(verbs.contains("browse"));
    EXPECT_EQ(verbs.removeDuplicates(), 0);
}

} // namespace
