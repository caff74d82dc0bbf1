/*
 * Draws a whole note editor into an image, in a light and a dark note colour, and checks that
 * enough ink stands out from the background. Each render opens a fixture text, fills the image
 * with the computed note body, draws the editor's children over it and saves the result in the
 * build folder. The same body colour then serves as the reference for counting ink pixels.
 */
#include "EditorTestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The note body: the note colour over the window material at the body alpha.
QColor noteBody(NoteColor color, double opacity) {
    // White gets a further factor of 0.7. At an opacity of 0.85 yellow comes to 0.85 × 0.715 =
    // 0.60775 and white to about 0.425.
    const double alpha = opacity * (color == NoteColor::white ? 0.7 : 1.0) * 0.715;
    const bool darkMaterial = color == NoteColor::black;
    const SRGBColor material =
        darkMaterial ? SRGBColor{0.15, 0.15, 0.15, 1} : SRGBColor{0.95, 0.95, 0.95, 1};
    const SRGBColor body = InkContrast::blend(color.paletteColor(), alpha, material);
    return QColor::fromRgbF(float(body.red), float(body.green), float(body.blue));
}

class EditorRenderingTest : public EditorFixture {
protected:
    QString fixture(const char* name = "styled-note.md") {
        QFile file(QStringLiteral(PW_TEST_DATA_DIR "/") + QString::fromLatin1(name));
        // EXPECT is used because the ASSERT macros return without a value and don't compile in a
        // function that returns a string.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // Renders the editor over its note body into the build folder.
    QImage render(NoteColor color, const QString& name, const char* text = "styled-note.md") {
        open(fixture(text), color, 0.85);
        placeCaret(0); // the caret on the first line: every other line shows its styled form
        QImage image(host->size(), QImage::Format_ARGB32);
        image.fill(noteBody(color, 0.85));
        QPainter painter(&image);
        // DrawChildren alone leaves out the host's own window background, so the body filled in
        // above stays visible behind the text.
        host->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        const QString path = QStringLiteral(PW_BUILD_DIR "/") + name;
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return image;
    }

    static int inkPixels(const QImage& image, const QColor& background) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Lightness runs from 0 to 255; a distance in either direction counts, so dark ink
                // on yellow and light ink on black are measured alike.
                if (std::abs(c.lightness() - background.lightness()) > 60)
                    ++count;
            }
        }
        return count;
    }
};

TEST_F(EditorRenderingTest, AStyledNoteRendersInALightAndADarkNoteColour) {
    const QImage light = render(NoteColor::yellow, QStringLiteral("editor-yellow.png"));
    const QImage dark = render(NoteColor::black, QStringLiteral("editor-black.png"));
    // Text is drawn in the ink that contrasts with each body.
    EXPECT_GT(inkPixels(light, noteBody(NoteColor::yellow, 0.85)), 1500);
    EXPECT_GT(inkPixels(dark, noteBody(NoteColor::black, 0.85)), 1500);
}

TEST_F(EditorRenderingTest, ANoteWithEveryDecorationRendersInALightAndADarkNoteColour) {
    const QImage light = render(NoteColor::yellow, QStringLiteral("editor-decorations-yellow.png"),
                                "decorated-note.md");
    // Checked before the second render, which opens a new editor and so replaces the view.
    EXPECT_FALSE(view()->badgeOverlay().badgeRects.empty());
    EXPECT_FALSE(view()->badgeOverlay().checkboxes.empty());
    const QImage dark = render(NoteColor::black, QStringLiteral("editor-decorations-black.png"),
                               "decorated-note.md");
    EXPECT_GT(inkPixels(light, noteBody(NoteColor::yellow, 0.85)), 1500);
    EXPECT_GT(inkPixels(dark, noteBody(NoteColor::black, 0.85)), 1500);
}

} // namespace
