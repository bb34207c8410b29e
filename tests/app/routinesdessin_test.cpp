/*
 * Paints with the drawing helpers on small white images in memory and reads pixels back, then
 * checks the tab helpers by the index on which a tab widget ends. Painters that draw on an image
 * live in an inner block, so that painting has ended before the image is read or compared. Each
 * test first ensures that the application exists, because fonts and widgets need it.
 */
#include "app/main/routinesdessin.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

#include "tests/app/application_test.h"

#include <gtest/gtest.h>

namespace {

void App() { AssureApplication(); }

// Also gives the expected image where nothing must be drawn.
QImage Toile() {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool Noir(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); }

TEST(RoutinesDessin, ArrowHeadsPerAngle) {
    App();
    struct Cas {
        int angle;
        // Ends of the two head strokes, 5 pixels from the tip at (20, 20) on both axes. For 90
        // they are (25, 25) and (15, 25), below the tip since y grows downwards, so the arrow
        // points up.
        int ax, ay, bx, by;
    } cas[] = {{0, 15, 15, 15, 25}, {90, 25, 25, 15, 25}, {180, 25, 15, 25, 25}, {-90, 25, 15, 15, 15}};
    for (const Cas& c : cas) {
        QImage image = Toile();
        {
            QPainter p(&image);
            p.setPen(Qt::black);
            DessinePointeFleche(p, 20, 20, c.angle, 5);
        }
        EXPECT_TRUE(Noir(image, 20, 20)) << c.angle;
        EXPECT_TRUE(Noir(image, c.ax, c.ay)) << c.angle;
        EXPECT_TRUE(Noir(image, c.bx, c.by)) << c.angle;
    }
    QImage image = Toile();
    {
        QPainter p(&image);
        DessinePointeFleche(p, 20, 20, 45, 5);
    }
    EXPECT_EQ(image, Toile()) << "an angle other than the four draws nothing";
}

TEST(RoutinesDessin, VerticalAndHorizontalArrowsPointAwayFromTheirStart) {
    App();
    QImage image = Toile();
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        DessineFlecheVerticale(p, 20, 35, 5, 4); // upwards: head strokes go down from (20, 5)
        // The vertical call gives its fixed x before the two ends, the horizontal one its fixed y
        // after them.
        DessineFlecheHorizontale(p, 35, 5, 30, 3); // leftwards: head strokes go right from (5, 30)
    }
    EXPECT_TRUE(Noir(image, 20, 20));
    // Size 4 from the tip (20, 5) gives x = 20 ± 4 and y = 5 + 4; below, size 3 from (5, 30) gives
    // x = 5 + 3 and y = 30 ± 3.
    EXPECT_TRUE(Noir(image, 24, 9));
    EXPECT_TRUE(Noir(image, 16, 9));
    EXPECT_TRUE(Noir(image, 8, 27));
    EXPECT_TRUE(Noir(image, 8, 33));
}

TEST(RoutinesDessin, EmphasisedTextDropsMarksAndRestoresThePainter) {
    App();
    QImage avec(200, 40, QImage::Format_RGB32);
    avec.fill(Qt::white);
    // Copied while still blank: QImage detaches on writing, so painting on the first image leaves
    // this one white.
    QImage sans = avec;
    QFont police = QApplication::font();
    {
        QPainter p(&avec);
        p.setFont(police);
        p.setPen(Qt::red);
        DessineTexteBalise(p, 2, 2, "a#bc#d", true);
        // Read while the painter is still active, since its font and pen are what the call must
        // restore.
        EXPECT_FALSE(p.font().italic());
        EXPECT_FALSE(p.font().underline());
        EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    }
    bool marine = false, rouge = false;
    for (int y = 0; y < avec.height(); ++y)
        for (int x = 0; x < avec.width(); ++x) {
            // Ranges rather than exact colours, because smoothed glyph edges blend with the white
            // background. White itself fails both tests.
            QColor c = avec.pixelColor(x, y);
            marine |= c.blue() > 60 && c.red() < 40 && c.green() < 40;
            rouge |= c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(marine) << "emphasised part drawn navy";
    EXPECT_TRUE(rouge) << "other parts in the canvas colour";
    {
        QPainter p(&sans);
        p.setFont(police);
        p.setPen(Qt::red);
        DessineTexteBalise(p, 2, 2, "abcd", true);
    }
    EXPECT_NE(avec, sans);
}

TEST(RoutinesDessin, TabActivationSkipsHiddenTabs) {
    App();
    QTabWidget pages;
    // Adding the labels as tabs gives the tab widget ownership of them, so they need no delete.
    QLabel* p0 = new QLabel("0");
    QLabel* p1 = new QLabel("1");
    QLabel* p2 = new QLabel("2");
    pages.addTab(p0, "0");
    pages.addTab(p1, "1");
    pages.addTab(p2, "2");
    pages.setTabVisible(0, false);
    pages.setCurrentIndex(2);

    ActiveOngletVisible(&pages);
    EXPECT_EQ(pages.currentIndex(), 1);
    // The number counts visible tabs from zero: with tab 0 hidden, number 1 is index 2.
    ActiveOngletVisibleNumero(&pages, 1);
    EXPECT_EQ(pages.currentIndex(), 2);
    ActiveOngletVisibleNumero(&pages, 5);
    EXPECT_EQ(pages.currentIndex(), 2) << "nothing when there is no such visible tab";

    ActiveOnglet(&pages, p0, false);
    EXPECT_EQ(pages.currentIndex(), 2) << "a hidden tab is not shown unless forced";
    ActiveOnglet(&pages, p0, true);
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_TRUE(pages.isTabVisible(0));
}

} // namespace
