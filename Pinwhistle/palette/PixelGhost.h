#pragma once

#include <QImage>

// The palette's pixel-art ghost figure. Its helpers.
class PixelGhost {
public:
    // The colour-inverted copy of an image, each pixel's alpha kept (the dark-appearance
    // sprite is made once from the light one); a null image comes back as given.
    static QImage inverted(const QImage& image);
};
