// The program's icons are drawn when asked for, at the size asked for: every
// image at every size the window manager and the toolbars ask for is a
// drawing (not an empty square), a page icon turned a quarter is the same
// drawing turned, and a disabled icon is drawn greyed.

#include "qt/ImageList.h"

#include "toolkit/ImageIndex.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int paintedPixels(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            painted += qAlpha(image.pixel(x, y)) != 0;
        }
    }
    return painted;
}

// Pixels whose alpha differs by more than a quarter: antialiased edges drawn
// turned may differ a little from the same drawing turned as an image.
int differingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 64;
        }
    }
    return differing;
}

TEST(ImageList, EveryImageIsDrawnAtEverySizeOffered) {
    const gui::ImageList images;
    const QList<QSize> offered = images.appIcon().availableSizes();
    ASSERT_TRUE(offered.contains(QSize(16, 16)));
    ASSERT_TRUE(offered.contains(QSize(64, 64)));
    for (int index = 1; index < tk::images::kCount; ++index) {
        SCOPED_TRACE(index);
        const QIcon icon = images.icon(index);
        ASSERT_FALSE(icon.isNull());
        if (!icon.themeName().isEmpty() && icon.availableSizes().isEmpty()) {
            continue; // the desktop theme's own icon
        }
        for (const int size : {16, 20, 24, 32, 48, 64}) {
            const QPixmap pixmap = icon.pixmap(size, size);
            EXPECT_EQ(pixmap.size(), QSize(size, size));
            EXPECT_GT(paintedPixels(pixmap), 0) << size;
        }
    }
    EXPECT_GT(paintedPixels(images.appIcon().pixmap(48, 48)), 0);
}

TEST(ImageList, APageIconTurnedIsTheDrawingTurnedAndADisabledOneIsGreyed) {
    const gui::ImageList images;
    const QImage upright = images.pageIcon(gui::PageIcon::Favourites)
                               .pixmap(32, 32)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    const QImage turned = images.pageIcon(gui::PageIcon::Favourites, 1)
                              .pixmap(32, 32)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage expected = upright.transformed(QTransform().rotate(90));
    ASSERT_EQ(turned.size(), expected.size());
    EXPECT_GT(differingPixels(turned, upright), 20); // not symmetric: turning shows
    EXPECT_LE(differingPixels(turned, expected), 8);

    const QIcon icon = images.icon(tk::images::kPreferences);
    const QImage normal = icon.pixmap(24, 24).toImage();
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
    EXPECT_GT(paintedPixels(QPixmap::fromImage(disabled)), 0);
}

} // namespace
