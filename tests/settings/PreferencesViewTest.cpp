/*
 * Checks the widgets a preferences page is made of: rows, groups, the page itself, a stepped
 * slider, number formatting and a choice between segments. The layout tests start from a small
 * shown page with one row, change something and measure real geometry. Qt lays widgets out lazily,
 * so after a change of content the page is resized to its new ideal height and its layout
 * activated before rectangles are read. The slider and segment tests need no page; they collect
 * the emitted values to tell a value set by code from one picked by the user.
 */
#include "settings/PreferencesView.h"

#include "SettingsTestSupport.h"

#include <QApplication>
#include <QLayout>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Page {
    Page() {
        group = page.addSection(QStringLiteral("Section"));
        control = new SwitchControl;
        row = new PrefRow(QStringLiteral("Title"), std::nullopt, control);
        group->add(row);
        // Comes after the row is added, because the ideal height depends on the content.
        page.resize(PreferencesPage::pageWidth, page.idealHeight());
        page.show();
        page.layout()->activate();
    }
    PreferencesPage page;
    PrefGroup* group;
    SwitchControl* control;
    PrefRow* row;
};

TEST(PreferencesViewTest, ARowWithoutSubtitleShowsOnlyItsTitle) {
    Page p;
    EXPECT_EQ(p.row->title(), "Title");
    EXPECT_FALSE(p.row->subtitle().has_value());
    EXPECT_FALSE(p.row->subtitleLabel()->isVisible());
    EXPECT_EQ(p.row->titleLabel()->font().pixelSize(), 13);
}

TEST(PreferencesViewTest, ALongSubtitleWrapsAndMakesTheRowAndThePageTaller) {
    Page p;
    const int before = p.page.idealHeight();
    p.row->setSubtitle(QStringLiteral("A subtitle long enough to need more than one line of text "
                                      "at eleven pixels in a row of a page five hundred and sixty "
                                      "pixels wide, with a switch at its end."));
    // Delivers the layout requests posted by the new subtitle, so that the height is asked for
    // afterwards.
    QCoreApplication::sendPostedEvents();
    const int after = p.page.idealHeight();
    const int oneLine = p.row->subtitleLabel()->fontMetrics().height();
    EXPECT_GT(after - before, oneLine + 2) << "wrapped onto at least two lines";
    p.page.resize(PreferencesPage::pageWidth, after);
    p.page.layout()->activate();
    const QRect subtitle = p.row->subtitleLabel()->geometry();
    EXPECT_GE(subtitle.height(), 2 * oneLine);
    EXPECT_EQ(p.row->subtitleLabel()->font().pixelSize(), 11);
    EXPECT_EQ(p.row->subtitle(), p.row->subtitleLabel()->text());
}

TEST(PreferencesViewTest, TheTitleAndTheControlStayAtLeastTwelveApart) {
    Page p;
    // Turns 400 letters into 200 one-letter words, so the text can wrap almost anywhere and fill
    // the width it gets.
    p.row->setSubtitle(QString(400, u'w').replace(QStringLiteral("ww"), QStringLiteral("w ")));
    p.page.resize(PreferencesPage::pageWidth, p.page.idealHeight());
    p.page.layout()->activate();
    const QRect text = p.row->subtitleLabel()->parentWidget()->geometry();
    const QRect control = p.control->geometry();
    // QRect::right() is the last pixel inside, hence the - 1: text ending at 99 and a control
    // starting at 112 are 12 apart.
    EXPECT_GE(control.left() - text.right() - 1, 12);
    EXPECT_LE(control.right(), p.row->width());
}

TEST(PreferencesViewTest, APageIsFiveHundredSixtyWideAndPaddedTwenty) {
    Page p;
    EXPECT_EQ(p.page.width(), 560);
    EXPECT_EQ(p.page.minimumWidth(), 560);
    EXPECT_EQ(p.page.maximumWidth(), 560);
    const QMargins m = p.page.layout()->contentsMargins();
    EXPECT_EQ(m, QMargins(20, 20, 20, 20));
    EXPECT_EQ(p.page.layout()->spacing(), 14);
    EXPECT_EQ(p.group->layout()->contentsMargins(), QMargins(12, 8, 12, 8));
    // In a taller container the content stays at the top.
    const int ideal = p.page.idealHeight();
    const QRect atIdeal = p.group->geometry();
    // bottom() + 1 is the first row of pixels below the group, and 20 is the page's lower margin.
    EXPECT_EQ(atIdeal.bottom() + 1 + 20, ideal);
    p.page.resize(560, ideal + 300);
    p.page.layout()->activate();
    EXPECT_EQ(p.group->geometry(), atIdeal);
}

TEST(PreferencesViewTest, AGroupHasDividersOnlyWhereTheyArePlaced) {
    Page p;
    EXPECT_TRUE(p.group->findChildren<GroupDivider*>().isEmpty());
    p.group->add(new GroupDivider);
    EXPECT_EQ(p.group->findChildren<GroupDivider*>().size(), 1);
    EXPECT_EQ(GroupDivider().sizeHint().height(), 9);
}

TEST(PreferencesViewTest, SliderStepsAreTheDecimalNumbersTheyName) {
    // (1.0 - 0.15) / 0.05 = 17, so the slider has whole positions from 0 to 17.
    ValueSlider slider(0.15, 1.0, 0.05, [](double v) {
        return PreferencesStyle::wholeNumber(v * 100) + QStringLiteral("%");
    });
    EXPECT_EQ(slider.slider()->maximum(), 17);
    EXPECT_LE(slider.slider()->maximumWidth(), 140);
    EXPECT_EQ(slider.valueLabel()->width(), 30);
    // The comparison is exact: step 8 must be the very double 55 / 100.0, which adding up 0.05
    // might miss in the last bit.
    for (int k = 0; k <= 17; ++k)
        EXPECT_EQ(slider.valueAtStep(k), (15 + 5 * k) / 100.0) << k;
    QList<double> chosen;
    QObject::connect(&slider, &ValueSlider::valueChosen, [&](double v) { chosen << v; });
    slider.setValue(0.85);
    EXPECT_EQ(slider.slider()->value(), 14);
    EXPECT_EQ(slider.valueLabel()->text(), "85%");
    EXPECT_TRUE(chosen.isEmpty()) << "showing a value stores nothing";
    // Moving the inner slider counts as a choice: 15 + 5 * 8 = 55, reported once as 0.55.
    slider.slider()->setValue(8);
    EXPECT_EQ(chosen, QList<double>{0.55});
    EXPECT_EQ(slider.valueLabel()->text(), "55%");
    slider.setValue(1e300); // out of range: the thumb at the end, the label as read
    EXPECT_EQ(slider.slider()->value(), 17);
}

TEST(PreferencesViewTest, WholeNumbersDropTheFractionAfterRemovingDrift) {
    // In doubles 0.57 * 100 falls just short of 57, so cutting the fraction off directly would
    // give 56.
    EXPECT_EQ(PreferencesStyle::wholeNumber(0.57 * 100), "57");
    EXPECT_EQ(PreferencesStyle::wholeNumber(0.44999999999999996 * 100), "45");
    EXPECT_EQ(PreferencesStyle::wholeNumber(14.9), "14");
    // Cut towards zero, not rounded down to -3.
    EXPECT_EQ(PreferencesStyle::wholeNumber(-2.5), "-2");
    EXPECT_EQ(PreferencesStyle::wholeNumber(1e300), "2147483647");
}

TEST(PreferencesViewTest, ASegmentedChoiceSelectsOneValueAndReportsChoices) {
    SegmentedChoice choice({{QStringLiteral("Small"), 1.0}, {QStringLiteral("Large"), 1.15}});
    QList<QVariant> chosen;
    QObject::connect(&choice, &SegmentedChoice::chosen, [&](const QVariant& v) { chosen << v; });
    choice.setCurrentValue(1.15);
    EXPECT_EQ(choice.currentValue(), QVariant(1.15));
    EXPECT_TRUE(chosen.isEmpty());
    choice.segments()[0]->click();
    EXPECT_EQ(chosen, QList<QVariant>{1.0});
    // An invalid QVariant clears the selection.
    choice.setCurrentValue(QVariant());
    EXPECT_FALSE(choice.currentValue().isValid());
}

} // namespace
