/*
 * Checks the pixel and grid routines of motion detection on images and grids small enough for each
 * expected value to be worked out by hand. Frames are 24-bit images whose rows are handed to the
 * routines through LireLignes, and results come back either in grids indexed by line then column
 * or in the image itself. The grid routines work in place, so some tests feed one routine's result
 * to the next, as with dilation then thresholding. Each test builds its own data and shares
 * nothing with the others.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "video/fctdetectionavi.h"

namespace {

// The size is set first so that the fill has pixels to write. Colours carry red in the low byte
// and blue in the third: 40 | (200 << 8) | (60 << 16) is red 40, green 200, blue 60.
TImage24 ImageUnie(int largeur, int hauteur, uint32_t couleur) {
    TImage24 image;
    image.Redimensionne(largeur, hauteur);
    image.Remplit(couleur);
    return image;
}

// Bytes run blue, green, red within a pixel, so the blue of column x sits at 3 * x, the offset the
// tests read back. x and y are not checked against the image size, and the casts keep just the low
// 8 bits of each value.
void Pixel(TImage24& image, int x, int y, int r, int g, int b) {
    uint8_t* p = image.Ligne(y) + 3 * x;
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
}

// The first string sets the number of columns, so lignes must not be empty and no later string may
// be shorter than the first. A '#' gives 1, any other character 0.
TGrille GrilleDe(const std::vector<std::string>& lignes) {
    TGrille g;
    g.Redimensionne(static_cast<int>(lignes.size()), static_cast<int>(lignes[0].size()));
    for (int l = 0; l < g.Lignes; ++l)
        for (int c = 0; c < g.Colonnes; ++c) g(l, c) = lignes[l][c] == '#' ? 1 : 0;
    return g;
}

// On a grid of 0 and 1 this is the number of set cells; on a dilated grid it adds up weights
// instead.
int Somme(const TGrille& g) {
    int s = 0;
    for (auto v : g.Cellules) s += v;
    return s;
}

TEST(DifferenceImage, ThresholdPerChannelAndBackgroundCopy) {
    TDifferenceImage d;
    // Smoothing would spread the single changed pixel over its neighbours: a step of 97 averaged
    // over nine pixels is about 10, far under the limit checked here.
    d.ReduceVideoNoise = false;
    d.SetSensibility(160);
    EXPECT_EQ(d.Sensibility(), 160);
    // 6 by 4 pixels make 24 cells, so the one moving cell found below gives a ratio of 1/24.
    TImage24 fond = ImageUnie(6, 4, 0x404040);
    auto lignes = LireLignes(fond);
    EXPECT_FALSE(d.DetectMotion(lignes, true)); // takes the background
    TImage24 meme = fond;
    auto lm = LireLignes(meme);
    EXPECT_FALSE(d.DetectMotion(lm, false));
    EXPECT_EQ(d.MotionRatio(), 0);
    TImage24 change = fond;
    Pixel(change, 2, 1, 0x40, 0x40, 0x40 + 97); // blue + 97: moves
    Pixel(change, 4, 3, 0x40, 0x40, 0x40 + 96); // blue + 96: does not
    auto lc = LireLignes(change);
    EXPECT_TRUE(d.DetectMotion(lc, false));
    EXPECT_EQ(d.GrilleDetection()(1, 2), 1);
    EXPECT_EQ(d.GrilleDetection()(3, 4), 0);
    EXPECT_EQ(Somme(d.GrilleDetection()), 1);
    EXPECT_DOUBLE_EQ(d.MotionRatio(), 1.0 / 24);
    // Blue not compared: nothing moves.
    d.CompareBlue = false;
    // Passing true stores this frame as the background even though no motion is reported; the
    // check made once CompareBlue is restored relies on it.
    EXPECT_FALSE(d.DetectMotion(lc, true));
    d.CompareBlue = true;
    // The changed frame became the background.
    EXPECT_FALSE(d.DetectMotion(lc, false));
    // Sensibility is clamped to 1..255.
    d.SetSensibility(0);
    EXPECT_EQ(d.Sensibility(), 1);
    d.SetSensibility(900);
    EXPECT_EQ(d.Sensibility(), 255);
}

TEST(DifferenceImage, NoiseReductionIsAThreeByThreeMeanWithZeroBorders) {
    TDifferenceImage d;
    TImage24 image = ImageUnie(3, 3, 0);
    Pixel(image, 1, 1, 90, 90, 90);
    // The rows refer to the image's own bytes, so the smoothing done through l is read back from
    // image.
    auto l = LireLignes(image);
    d.DetectMotion(l, false); // reset: background, then smoothing
    // Every pixel sees the centre: row pass 90/3 = 30 for the middle row, column pass 30/3 = 10.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.Ligne(y)[3 * x], 10) << x << "," << y;
    TImage24 uni = ImageUnie(3, 3, 0x636363); // 99
    auto lu = LireLignes(uni);
    d.Reset();
    d.DetectMotion(lu, false);
    // Corner: (99 + 99) / 3 = 66 by row, (66 + 66) / 3 = 44 by column; centre stays 99.
    EXPECT_EQ(uni.Ligne(0)[0], 44);
    // Left edge of the middle row: 66 by row, then (66 + 66 + 66) / 3 = 66 by column. Index 1 is
    // the green byte of that same pixel and index 3 the blue of the centre.
    EXPECT_EQ(uni.Ligne(1)[0], 66);
    EXPECT_EQ(uni.Ligne(1)[1], 66);
    EXPECT_EQ(uni.Ligne(1)[3], 99);
    EXPECT_EQ(uni.Ligne(0)[3], 66);
}

TEST(GrilleRoutines, DilationThresholdAndPainting) {
    TGrille g;
    g.Redimensionne(15, 15);
    g(7, 7) = 1;
    // The weights checked follow 5 minus the truncated distance: 4 at distance 1, 1 at distance 4,
    // 0 from distance 5 on. The centre gets 5 on top of its own 1, hence 6.
    DilaterGrille(g, 4);
    EXPECT_EQ(g(7, 7), 6);
    EXPECT_EQ(g(7, 8), 4);
    EXPECT_EQ(g(6, 7), 4);
    EXPECT_EQ(g(8, 8), 4); // distance 1.41 -> 1
    EXPECT_EQ(g(7, 11), 1);
    EXPECT_EQ(g(11, 11), 0);
    EXPECT_EQ(g(7, 12), 0);
    // Near a border a cell does not spread.
    TGrille bord;
    bord.Redimensionne(10, 10);
    bord(2, 5) = 1;
    DilaterGrille(bord, 4);
    EXPECT_EQ(Somme(bord), 1);
    // An isolated pixel vanishes at 70, a solid blob survives.
    Seuiller(g, 70, true);
    EXPECT_EQ(Somme(g), 0);
    TGrille bloc;
    bloc.Redimensionne(30, 30);
    for (int l = 10; l < 20; ++l)
        for (int c = 10; c < 20; ++c) bloc(l, c) = 1;
    // Contributions of neighbouring cells add up. In the middle of the block, the cells at a
    // truncated distance of 0 to 3 already give 5 + 8 * 4 + 16 * 3 + 20 * 2 = 125, well above 70.
    DilaterGrille(bloc, 4);
    Seuiller(bloc, 70, true);
    EXPECT_GT(bloc(15, 15), 0);
    EXPECT_EQ(bloc(0, 0), 0);
    // Without the subtract flag only cells below the threshold go.
    TGrille s;
    s.Redimensionne(1, 3);
    s.Cellules = {69, 70, 71};
    Seuiller(s, 70, false);
    EXPECT_EQ(s.Cellules, (std::vector<int32_t>{0, 70, 71}));
    s.Cellules = {69, 70, 71};
    Seuiller(s, 70, true);
    EXPECT_EQ(s.Cellules, (std::vector<int32_t>{0, 0, 1}));
    // Painting: 0 black, 1 palette 62, 32 palette 0, 33 and -1 white.
    EXPECT_EQ(CouleurPalette(0), 0x0000FFu);
    EXPECT_EQ(CouleurPalette(15), 0x00FFFFu);
    EXPECT_EQ(CouleurPalette(62), (218u) | (0u << 8) | (255u << 16));
    TGrille p;
    p.Redimensionne(1, 5);
    p.Cellules = {0, 1, 32, 33, -1};
    TImage24 image = ImageUnie(5, 1, 0x123456);
    auto l = LireLignes(image);
    PeindreGrille(p, l);
    // Rebuilds a colour with red in the low byte from the blue, green, red bytes, so that it
    // compares directly with CouleurPalette.
    auto couleur = [&](int x) {
        const uint8_t* q = image.Ligne(0) + 3 * x;
        return static_cast<uint32_t>(q[2]) | (q[1] << 8) | (q[0] << 16);
    };
    EXPECT_EQ(couleur(0), 0u);
    EXPECT_EQ(couleur(1), CouleurPalette(62));
    EXPECT_EQ(couleur(2), CouleurPalette(0));
    EXPECT_EQ(couleur(3), 0xFFFFFFu);
    EXPECT_EQ(couleur(4), 0xFFFFFFu);
}

TEST(GrilleRoutines, ColourMaskKeepsCellsWithinTolerance) {
    TImage24 image = ImageUnie(4, 1, 0);
    Pixel(image, 0, 0, 200, 10, 10);
    Pixel(image, 1, 0, 200 + 112, 10, 10); // out of a byte: clipped below
    Pixel(image, 1, 0, 88, 10, 10);        // red 200 - 112: kept
    Pixel(image, 2, 0, 87, 10, 10);        // red 200 - 113: dropped
    Pixel(image, 3, 0, 200, 10, 123);      // blue + 113: dropped
    TGrille g;
    g.Redimensionne(1, 4);
    // The cells start at 5 rather than 1 to show that a kept cell retains its value instead of
    // being set to 1.
    g.Cellules = {5, 5, 5, 5};
    MasqueCouleur(g, LireLignes(image), 200 | (10 << 8) | (10 << 16), 112);
    EXPECT_EQ(g.Cellules, (std::vector<int32_t>{5, 5, 0, 0}));
}

TEST(GrilleRoutines, LargestZoneAndBarycentre) {
    // Blobs of 30 and 50 cells: the second wins.
    TGrille g;
    g.Redimensionne(20, 30);
    for (int l = 1; l < 4; ++l)
        for (int c = 1; c < 11; ++c) g(l, c) = 3;
    for (int l = 8; l < 13; ++l)
        for (int c = 5; c < 15; ++c) g(l, c) = 1;
    // Size is counted in cells, not in values: the first blob holds 30 cells of 3, a sum of 90,
    // and still loses to 50 cells of 1.
    EXPECT_EQ(GarderPlusGrandeZone(g), 50);
    EXPECT_EQ(Somme(g), 50);
    EXPECT_EQ(g(10, 10), 1);
    EXPECT_EQ(g(2, 2), 0);
    double x, y;
    // x is the mean column, (5 + 14) / 2 = 9.5, and y the mean line, (8 + 12) / 2 = 10.
    Barycentre(g, x, y);
    EXPECT_NEAR(x, 9.5, 1e-12);
    EXPECT_NEAR(y, 10, 1e-12);
    // Two blobs of 40: the first in raster order.
    TGrille egal;
    egal.Redimensionne(20, 30);
    for (int l = 10; l < 14; ++l)
        for (int c = 2; c < 12; ++c) egal(l, c) = 1;
    for (int l = 2; l < 6; ++l)
        for (int c = 15; c < 25; ++c) egal(l, c) = 1;
    EXPECT_EQ(GarderPlusGrandeZone(egal), 40);
    EXPECT_EQ(egal(3, 20), 1);
    EXPECT_EQ(egal(11, 5), 0);
    // A shape the half-rings label in one piece.
    TGrille forme = GrilleDe({"..........", ".###......", ".#####....", "..####....", "...##.....", ".........."});
    EXPECT_EQ(GarderPlusGrandeZone(forme), 14);
    // Empty grid.
    TGrille vide;
    vide.Redimensionne(5, 5);
    EXPECT_EQ(GarderPlusGrandeZone(vide), 0);
    EXPECT_EQ(Somme(vide), 0);
    // x and y still hold 9.5 and 10 from the earlier call, so the zeros checked next are written
    // by this one.
    Barycentre(vide, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(GrilleRoutines, MoreThanAThousandBlobsAreAllCounted) {
    // 1200 single cells, then a blob of 5 cells labelled last.
    TGrille g;
    g.Redimensionne(100, 100);
    int n = 0;
    for (int l = 0; l < 80 && n < 1200; l += 2)
        for (int c = 0; c < 100 && n < 1200; c += 2, ++n) g(l, c) = 1;
    for (int c = 10; c < 15; ++c) g(95, c) = 1;
    EXPECT_EQ(GarderPlusGrandeZone(g), 5);
    EXPECT_EQ(Somme(g), 5);
    EXPECT_EQ(g(95, 12), 1);
}

TEST(GrilleRoutines, RunningBackgroundAveragesStillPixels) {
    TImage24 fond = ImageUnie(12, 12, 0);
    TImage24 frame = ImageUnie(12, 12, 0x646464); // 100
    auto lf = LireLignes(frame);
    auto lb = LireLignes(fond);
    TGrille compteur;
    compteur.Redimensionne(12, 12);
    TGrille mouvement;
    mouvement.Redimensionne(12, 12);
    mouvement(6, 6) = 1;
    MoyenneFond(lf, lb, mouvement, 3, compteur);
    // Still pixels take the frame (n = 1), pixels within 3 of the motion keep their background.
    EXPECT_EQ(fond.Ligne(0)[0], 100);
    EXPECT_EQ(compteur(0, 0), 1);
    EXPECT_EQ(fond.Ligne(6)[18], 0);
    EXPECT_EQ(fond.Ligne(6)[3 * 8], 0);
    EXPECT_EQ(compteur(6, 6), 0);
    // Second frame of 50: (1/2) 50 + (1/2) 100 = 75.
    TImage24 deux = ImageUnie(12, 12, 0x323232);
    auto ld = LireLignes(deux);
    TGrille rien;
    rien.Redimensionne(12, 12);
    // No motion this time. The cell at (6, 6) was skipped before and its count is still 0, so it
    // takes the frame's 50 whole, while (0, 0) is at its second frame and averages.
    MoyenneFond(ld, lb, rien, 3, compteur);
    EXPECT_EQ(fond.Ligne(0)[0], 75);
    EXPECT_EQ(fond.Ligne(6)[18], 50);
}

TEST(BaguetteMagique, FillsTheDiscExactlyAndOutlinesItsBorder) {
    const uint32_t c = 40 | (200 << 8) | (60 << 16);
    TImage24 image = ImageUnie(40, 30, 40 | (200 << 8) | (200 << 16)); // blue differs by 140
    int dansDisque = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 15) * (y - 15) <= 36) {
                Pixel(image, x, y, 40, 200, 60);
                ++dansDisque;
            }
    tbool2darray masque;
    masque.Redimensionne(30, 40);
    RemplissageBaguetteMagique(image, 20, 15, masque, 0.75, c);
    int marques = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool dedans = (x - 20) * (x - 20) + (y - 15) * (y - 15) <= 36;
            EXPECT_EQ(masque(y, x), dedans) << x << "," << y;
            marques += masque(y, x);
        }
    EXPECT_EQ(marques, dansDisque);
    // A surrounding colour within 112.5 in every channel is taken too.
    TImage24 proche = ImageUnie(10, 10, 40 | (200 << 8) | (172 << 16)); // blue differs by 112
    tbool2darray tout;
    tout.Redimensionne(10, 10);
    RemplissageBaguetteMagique(proche, 5, 5, tout, 0.75, c);
    for (auto v : tout.Cellules) EXPECT_TRUE(v);
    // The outline inverts only the border pixels of the region; the clicked colour comes first.
    TImage24 copie = image;
    // The click is at dx = 6, and 6 * 6 = 36 is just inside the disc. The outline is drawn into
    // copie, which leaves image as the reference for the comparison below.
    EXPECT_EQ(CouleurObjet(copie, 26, 15, 0.75), c); // on the disc's edge
    int inverses = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Blue alone is enough to see an inversion: 60 would become 195 in the disc and 200
            // would become 55 outside it.
            const bool change = copie.Ligne(y)[3 * x] != image.Ligne(y)[3 * x];
            const int d2 = (x - 20) * (x - 20) + (y - 15) * (y - 15);
            if (change) {
                ++inverses;
                EXPECT_LE(d2, 36);
                EXPECT_EQ(copie.Ligne(y)[3 * x], 255 - 60);
            }
        }
    EXPECT_GT(inverses, 0);
    EXPECT_LT(inverses, dansDisque);
    EXPECT_EQ(copie.Ligne(15)[3 * 20], 60); // the centre stays
    // The mask turned into a grid.
    TGrille g;
    MasqueVersGrille(masque, g);
    EXPECT_EQ(Somme(g), dansDisque);
    double bx, by;
    Barycentre(g, bx, by);
    EXPECT_NEAR(bx, 20, 1e-9);
    EXPECT_NEAR(by, 15, 1e-9);
}

} // namespace
