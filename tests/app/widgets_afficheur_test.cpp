// Colour functions by their tables, the seven-segment digit's segments and colours read from its
// picture, the six-digit display's formatting as a table, and the auto-sized holder; the display's own
// colours and the needle meter's caption in a skinned window, enabled or not.
#include "../chemins_construction.h"
#include "app/main/skin.h"
#include "app/widgets/afficheuraiguille.h"
#include "app/widgets/afficheurdigital.h"
#include "app/widgets/couleurs.h"
#include "tests/app/application_test.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

using RGB = std::array<int, 3>;
// Splitting the colour into an array lets a failed EXPECT_EQ print the three components instead of
// one packed number.
RGB Composantes(TCouleur c) {
    return {RougeDe(c), VertDe(c), BleuDe(c)};
}

TEST(Couleurs, LightnessAndSaturation) {
    // Both scales run from 0 to 240. Lightness follows (max + min) * 240 / 510: for 200, 100, 50
    // that is 250 * 240 / 510 = 117.6, so 118. Saturation follows (max - min) * 240 / max: 150 *
    // 240 / 200 = 180. Black, whose max is 0, must still give 0 and not divide by it.
    struct Cas {
        RGB c;
        int luminosite, saturation;
    } cas[] = {{{255, 255, 255}, 240, 0}, {{0, 0, 0}, 0, 0},          {{255, 0, 0}, 120, 240},
               {{100, 100, 100}, 94, 0},  {{200, 100, 50}, 118, 180}, {{0, 0, 128}, 60, 240}};
    for (const Cas& c : cas) {
        EXPECT_EQ(LuminositeRGB(c.c[0], c.c[1], c.c[2]), c.luminosite)
            << c.c[0] << "," << c.c[1] << "," << c.c[2];
        EXPECT_EQ(LuminositeCouleur(RGBCouleur(c.c[0], c.c[1], c.c[2])), c.luminosite);
        EXPECT_EQ(SaturationRGB(c.c[0], c.c[1], c.c[2]), c.saturation);
    }
}

// Lightening takes at least one step even when the target is already passed: 200 with target 10
// still becomes 210. Darkening does not: 50, 50, 50 has lightness 47, already below 100, and stays
// as it is. The step size decides the exact end value, so 21, 21, 21 is the first grey whose
// lightness rounds to 20.
TEST(Couleurs, LighterDarkerAndFaded) {
    // Lightened by 5 % steps to the target (black starts from 0.1), darkened likewise, faded toward
    // silver; the colour forms agree with the RGB forms.
    struct Cas {
        char genre; // 'E' lighten, 'A' darken, 'T' fade
        RGB depuis;
        int cible;
        RGB attendu;
    } cas[] = {
        {'E', {0, 0, 0}, 20, {21, 21, 21}},       {'E', {100, 50, 0}, 120, {255, 133, 0}},
        {'E', {0, 0, 255}, 240, {255, 255, 255}}, {'E', {200, 200, 200}, 10, {210, 210, 210}},
        {'A', {0, 255, 0}, 20, {0, 42, 0}},       {'A', {255, 0, 0}, 20, {42, 0, 0}},
        {'A', {50, 50, 50}, 100, {50, 50, 50}},   {'A', {255, 255, 255}, 0, {0, 0, 0}},
        {'T', {0, 0, 255}, 9, {208, 208, 215}},   {'T', {128, 0, 0}, 9, {215, 208, 208}},
    };
    for (const Cas& c : cas) {
        // The functions change their arguments in place, so each form works on its own copy and
        // the failure message can still show the starting colour.
        int r = c.depuis[0], g = c.depuis[1], b = c.depuis[2];
        TCouleur couleur = RGBCouleur(r, g, b);
        if (c.genre == 'E') {
            EclaircirRGB(r, g, b, c.cible);
            EclaircirCouleur(couleur, c.cible);
        } else if (c.genre == 'A') {
            AssombrirRGB(r, g, b, c.cible);
            AssombrirCouleur(couleur, c.cible);
        } else {
            AttenuerRGB(r, g, b, c.cible);
            AttenuerCouleur(couleur, c.cible);
        }
        // The extra parentheses keep the commas of the braced array from being taken as macro
        // argument separators.
        EXPECT_EQ((RGB{r, g, b}), c.attendu)
            << c.genre << " " << c.depuis[0] << "," << c.depuis[1] << "," << c.depuis[2];
        EXPECT_EQ(Composantes(couleur), c.attendu);
    }
    // Each component moves by the same amount and is held within 0 to 255: 250 + 10 stops at 255,
    // and below 5 - 10 stops at 0.
    EXPECT_EQ(CouleurPlusClaire(RGBCouleur(250, 10, 10), 10), RGBCouleur(255, 20, 20));
    EXPECT_EQ(CouleurPlusFoncee(RGBCouleur(250, 10, 5), 10), RGBCouleur(240, 0, 0));
}

TEST(Couleurs, SpectrumTableAndPalettes) {
    const auto& t = EchelleCouleurs();
    // The entries checked lie at the joins of the ramps. The end colour is repeated at 63 and 64,
    // 159 and 160, 223 and 224, while red falls straight from 127 to 0 between 127 and 128. The
    // last entry is a dark red, not black.
    const std::pair<int, RGB> entrees[] = {{0, {255, 0, 0}},     {32, {255, 129, 0}},  {63, {255, 255, 0}},
                                           {64, {255, 255, 0}},  {127, {127, 255, 0}}, {128, {0, 255, 0}},
                                           {159, {0, 255, 255}}, {160, {0, 255, 255}}, {223, {0, 0, 255}},
                                           {224, {0, 0, 255}},   {255, {31, 0, 0}}};
    for (const auto& [i, c] : entrees)
        EXPECT_EQ(Composantes(t[static_cast<size_t>(i)]), c) << i;

    const auto& p = Palettes();
    // Nb and the size of Tab must agree for each palette, and a palette may be empty, as the third
    // one is.
    const int nb[] = {3, 18, 0, 12, 38, 4};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(p[i].Nb, nb[i]) << i;
        EXPECT_EQ(p[i].Tab.size(), static_cast<size_t>(nb[i])) << i;
    }
    EXPECT_EQ(p[NV_BlancBleuNoir].Tab,
              (std::vector<TCouleur>{RGBCouleur(0, 0, 0), RGBCouleur(0, 0, 255), RGBCouleur(255, 255, 255)}));
    EXPECT_EQ(p[NV_BlancBleuNoirMultiple].Tab[17], RGBCouleur(0, 0, 255));
    EXPECT_EQ(p[NV_BlancNoirMultiple].Tab[11], RGBCouleur(255, 255, 255));
    // This row of 38 mixes greys with saturated lines: the greys go from 51 at index 5 to 204 at
    // 29 and 255 at 37, with blue, cyan and red at 7, 15 and 31. An entry added or removed would
    // shift the ones after it.
    const auto& l = p[NV_BlancNoirLigneCouleur].Tab;
    EXPECT_EQ(l[5], RGBCouleur(51, 51, 51));
    EXPECT_EQ(l[7], RGBCouleur(0, 0, 208));
    EXPECT_EQ(l[15], RGBCouleur(0, 208, 208));
    EXPECT_EQ(l[29], RGBCouleur(204, 204, 204));
    EXPECT_EQ(l[31], RGBCouleur(208, 0, 0));
    EXPECT_EQ(l[37], RGBCouleur(255, 255, 255));
    EXPECT_EQ(p[NV_Moche1].Tab[2], RGBCouleur(187, 187, 0));
}

TEST(Couleurs, BlendsAndScales) {
    const TCouleur a = RGBCouleur(200, 100, 0), b = RGBCouleur(0, 20, 255);
    // The factor is the weight of the first colour: red 0 + 0.25 * 200 = 50, green 20 + 0.25 * 80
    // = 40, blue 255 - 0.25 * 255 = 191.25, so 191. Outside 0 to 1 it is held, so 2 gives a and -1
    // gives b.
    EXPECT_EQ(Composantes(CouleurIntermediaire(a, b, 0.25)), (RGB{50, 40, 191}));
    EXPECT_EQ(CouleurIntermediaire(a, b, 2), a);
    EXPECT_EQ(CouleurIntermediaire(a, b, -1), b);
    // Mode 0 reads the spectrum table backwards, x = 0 giving its last entry and x = 1 its first.
    // Mode 1 blends a and b whatever the row, mode 2 interpolates in the row, and mode 3 gives
    // black here. In mode 2, x = 0.25 on a row of three colours falls at 0.25 * 2 = 0.5, halfway
    // from black to blue: 127.5, so 128.
    struct Cas {
        int mode;
        double x;
        TNomVariationCouleurRepresentation ligne;
        TCouleur attendu;
    } cas[] = {
        {2, 0, NV_BlancBleuNoir, RGBCouleur(0, 0, 0)},
        {2, 0.5, NV_BlancBleuNoir, RGBCouleur(0, 0, 255)},
        {2, 1, NV_BlancBleuNoir, RGBCouleur(255, 255, 255)},
        {2, 0.25, NV_BlancBleuNoir, RGBCouleur(0, 0, 128)},
        {0, 1, NV_BlancBleuNoir, RGBCouleur(255, 0, 0)},
        {0, 0, NV_BlancBleuNoir, RGBCouleur(31, 0, 0)},
        {2, 1, NV_Spectre, RGBCouleur(255, 0, 0)},
        {1, 0.25, NV_Spectre, RGBCouleur(50, 40, 191)},
        {3, 0.5, NV_Spectre, 0},
        {2, 7, NV_BlancBleuNoir, RGBCouleur(255, 255, 255)}, // held within the row
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Composantes(CouleurEchelle(c.mode, a, b, c.x, c.ligne)), Composantes(c.attendu))
            << c.mode << " " << c.x;
}

TEST(Couleurs, WavelengthColours) {
    // Wavelengths are in metres. 360 nm is already black, whereas 785 nm still gives a dim red.
    EXPECT_EQ(Composantes(LongueurOndeVersCouleur(550e-9)), (RGB{163, 255, 0}));
    EXPECT_EQ(Composantes(LongueurOndeVersCouleur(360e-9)), (RGB{0, 0, 0}));
    EXPECT_EQ(Composantes(LongueurOndeVersCouleur(785e-9)), (RGB{56, 0, 0}));
    // NaN compares false with every bound, so it can slip past a range test; black is the required
    // answer.
    EXPECT_EQ(Composantes(LongueurOndeVersCouleur(std::numeric_limits<double>::quiet_NaN())), (RGB{0, 0, 0}));
}

TEST(Couleurs, BitmapsSwapRedAndBlue) {
    // The image starts with three bytes per pixel on purpose: filling it has to turn it into a
    // 32-bit format, since the pixel value is a 32-bit word with red in bits 16 to 23.
    QImage image(4, 3, QImage::Format_RGB888);
    RemplitBitmap(image, CouleurVersPixel(RGBCouleur(255, 0, 0)));
    EXPECT_TRUE(image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32);
    // The mask drops the alpha byte and leaves only the colour to compare.
    EXPECT_EQ(image.pixelColor(3, 2).rgb() & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelVersCouleur(image.pixel(0, 0)), RGBCouleur(255, 0, 0));

    // The transparent colour is given as a colour and compared in pixel order.
    QImage source(4, 3, QImage::Format_ARGB32), destination(4, 3, QImage::Format_ARGB32);
    RemplitBitmap(destination, 0xFF00FF00u);
    RemplitBitmap(source, 0xFFFF0000u);
    source.setPixel(1, 1, 0xFF0000FFu);
    // The source is red except for one blue pixel. Red is the transparent colour, so the green of
    // the destination survives everywhere but at (1, 1).
    CopieBitmapTransparent(destination, source, RGBCouleur(255, 0, 0));
    EXPECT_EQ(destination.pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(destination.pixel(1, 1), 0xFF0000FFu);

    QImage ajuste(4, 3, QImage::Format_ARGB32);
    RemplitBitmap(ajuste, 0x80000000u);
    source.setPixel(2, 2, 0xFF102030u);
    // At (2, 2) the source holds 10, 20, 30 in hexadecimal: red 16 + 300 is capped at 255, green
    // 32 - 20 = 12 (0C), blue 48 + 10 = 58 (3A). The alpha 80 is the destination's own, not the FF
    // of the source.
    AjusteCouleursBitmap(source, ajuste, 3, 4, 300, -20, 10);
    EXPECT_EQ(ajuste.pixel(2, 2), 0x80FF0C3Au); // fourth byte kept, red capped, green and blue shifted
    // Both limits at once: green 0 - 20 is held at 0 and blue 255 + 10 at 255.
    EXPECT_EQ(ajuste.pixel(1, 1), 0x80FF00FFu);
}

TEST(Couleurs, GraphPaperFromTheBottomLeft) {
    AssureApplication();
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        DessinePapierMillimetre(p, 60, 60, RGBCouleur(0, 0, 255), RGBCouleur(255, 0, 0));
    }
    // Fine lines fall every 5 pixels and the other colour appears at 25. Heights count from the
    // bottom, so row 55 is 5 up and row 35 is 25 up. Row 35 is the check that tells the origins
    // apart: counted from the top it would be an ordinary fine line.
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, 3), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(25, 3), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(3, 55), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(3, 35), QColor(255, 0, 0));
}

// ---------------------------------------------------------------------------------------------

struct CasSegments {
    // Either a digit from 0 to 9 or a character code; allumes names the segments that must be lit,
    // and the others must show the unlit colour.
    int valeur;
    const char* allumes;
};

// The digit 7 and the character '7' must look the same. Codes without a pattern light nothing:
// '+', the space, and 71, which is the code of 'G', just after the last letter handled. 6 and 'B'
// differ only by the top segment A.
TEST(Digit7Segment, LightsTheSegmentsOfEachCharacter) {
    AssureApplication();
    const CasSegments cas[] = {
        {0, "ABCDEF"},  {1, "BC"},     {2, "ABDEG"},   {3, "ABCDG"},   {4, "BCFG"},   {5, "ACDFG"},
        {6, "ACDEFG"},  {7, "ABC"},    {8, "ABCDEFG"}, {9, "ABCDFG"},  {'-', "G"},    {'A', "ABCEFG"},
        {'B', "CDEFG"}, {'C', "ADEF"}, {'D', "BCDEG"}, {'E', "ADEFG"}, {'F', "AEFG"}, {'7', "ABC"},
        {'+', ""},      {' ', ""},     {71, ""},
    };
    // Run with and without the shadow effect, because the shadow must not reach the centre of a
    // segment, where the colour is read.
    for (bool ombre : {false, true}) {
        TDigit7Segment d;
        d.SetEffetOmbre(ombre);
        d.SetHauteur(118);
        const QColor allume = VersQColor(d.CouleurDigit()), eteint = VersQColor(d.CouleurDigitEteint());
        // With equal colours the pixel checks below would pass whatever was lit, so the test stops
        // here.
        ASSERT_NE(allume, eteint);
        for (const CasSegments& c : cas) {
            d.SetValeur(c.valeur);
            // grab() renders the widget into a picture without it being shown, so each value is
            // painted afresh.
            const QImage image = d.grab().toImage();
            for (char s = 'A'; s <= 'G'; ++s) {
                const bool voulu = std::string(c.allumes).find(s) != std::string::npos;
                // The digit itself says where its segments are, so the check holds if the
                // proportions change.
                const QPoint p = d.CentreSegment(s);
                EXPECT_EQ(image.pixelColor(p), voulu ? allume : eteint)
                    << "valeur " << c.valeur << " segment " << s << " ombre " << ombre;
            }
        }
    }
}

TEST(Digit7Segment, GeometryAndAutomaticColours) {
    AssureApplication();
    TDigit7Segment d;
    EXPECT_EQ(d.width(), 70);
    EXPECT_EQ(d.height(), 100);
    d.SetHauteur(118);
    EXPECT_EQ(d.width(), 69);
    EXPECT_EQ(d.EpaisseurDigit(), 10); // u = 35
    EXPECT_EQ(d.BordDigit(), 5);
    EXPECT_EQ(d.EspaceDigit(), 2);
    // The length is what remains of the width 69 after two borders (10), two gaps (4) and two
    // thicknesses (20), which gives 35, the unit u.
    EXPECT_EQ(d.LongueurDigit(), 69 - 10 - 4 - 20);

    // Background black from lightness 110, silver below; unlit colour faded on silver, darkened on black.
    struct Cas {
        // The two greens sit on either side of the threshold: 233 * 240 / 510 = 109.6 rounds to
        // 110 and gets black, 232 gives 109.2, so 109, and gets silver.
        TCouleur digit;
        TCouleur fond;
    } cas[] = {{RGBCouleur(0, 255, 0), RGBCouleur(0, 0, 0)},
               {RGBCouleur(0, 233, 0), RGBCouleur(0, 0, 0)},
               {RGBCouleur(0, 232, 0), RGBCouleur(192, 192, 192)},
               {RGBCouleur(0, 0, 128), RGBCouleur(192, 192, 192)}};
    for (const Cas& c : cas) {
        d.SetCouleurDigit(c.digit);
        EXPECT_EQ(d.CouleurFond(), c.fond) << LuminositeCouleur(c.digit);
        // The expected colour is computed with the same functions the colour tests check by value,
        // so this loop tests only which one is chosen and with which target.
        TCouleur eteint = c.digit;
        if (c.fond == RGBCouleur(0, 0, 0))
            AssombrirCouleur(eteint, 20);
        else
            AttenuerCouleur(eteint, 9);
        EXPECT_EQ(d.CouleurDigitEteint(), eteint);
        // Pixel (1, 1) lies inside the border of 5, where no segment is drawn.
        EXPECT_EQ(d.grab().toImage().pixelColor(1, 1), VersQColor(c.fond));
    }
    // Background and unlit colours are ignored while automatic; the digit accepts them otherwise.
    d.SetCouleurFond(RGBCouleur(1, 2, 3));
    EXPECT_NE(d.CouleurFond(), RGBCouleur(1, 2, 3));
    d.SetCouleurAutomatique(false);
    d.SetCouleurFond(RGBCouleur(1, 2, 3));
    // Unlit equal to lit is accepted by a single digit; the six-digit display refuses the same
    // request.
    d.SetCouleurDigitEteint(d.CouleurDigit());
    EXPECT_EQ(d.CouleurFond(), RGBCouleur(1, 2, 3));
    EXPECT_EQ(d.CouleurDigitEteint(), d.CouleurDigit());
}

// One row of the formatting table. The six characters hold no decimal point: decimales counts the
// positions to its right, including those of the exponent. exposant is the position of the 'E', or
// 0 without one, and the exponent's minus sign is a separate flag because no position is left for
// it.
struct CasFormat {
    double valeur, precision;
    const char* caracteres;
    int decimales, exposant;
    bool exposantNegatif;
};

// Five digits are the limit, so 99999.4 fits while 123000 becomes " 12E05" with four positions
// after the point, read as 1.2E05. An exponent over two digits, as in 1e100, shows dashes. NaN is
// displayed as a zero with the decimals of its precision, and a minus sign stands just before the
// number or in the first position when there is an exponent.
TEST(AfficheurDigital, FormatsValuesAsTheTableSays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CasFormat cas[] = {
        {12.345, 0.001, " 12345", 3, 0, false}, {1.5, 0.1, "    15", 1, 0, false},
        {-0.25, 0.01, "  -025", 2, 0, false},   {123000, 1, " 12E05", 4, 4, false},
        {1e100, 1, " 10E--", 4, 4, false},      {0, 0, " 00000", 4, 0, false},
        {-123456, 1, "-12E05", 4, 4, false},    {0.00001234, 1e-8, " 12E05", 4, 4, true},
        {-5, 1, "    -5", 0, 0, false},         {99999.4, 1, " 99999", 0, 0, false},
        {1.26, 0.5, "     1", 0, 0, false},     {nan, 0.01, "   000", 2, 0, false},
    };
    for (const CasFormat& c : cas) {
        const TMotifAfficheur m = FormateAfficheur(c.valeur, c.precision);
        EXPECT_EQ(m.Texte(), c.caracteres) << c.valeur << " / " << c.precision << " motif " << m.Motif;
        EXPECT_EQ(m.NbreDecimal, c.decimales) << c.valeur;
        EXPECT_EQ(m.DigitExposant, c.exposant) << c.valeur;
        EXPECT_EQ(m.SignePuissanceNegatif, c.exposantNegatif) << c.valeur;
    }
    // The result is the base-ten logarithm rounded to the nearest integer: 0.5 gives -0.30, so 0,
    // and 5 gives 0.70, so 1. That is why 1.26 at precision 0.5 shows no decimal above. Zero has
    // no logarithm and gets -7.
    const std::pair<double, int> bits[] = {{0.1, -1}, {0.5, 0}, {0.04, -1}, {5, 1},
                                           {10, 1},   {0, -7},  {1, 0},     {0.001, -3}};
    for (const auto& [p, b] : bits)
        EXPECT_EQ(BitTruncPrecision(p), b) << p;
}

TEST(AfficheurDigital, NewDisplayShowsDashesThenValuesAndText) {
    AssureApplication();
    TAfficheurDigital a;
    EXPECT_EQ(a.height(), 65);
    EXPECT_EQ(a.Caracteres(), "------");
    {
        const QImage image = a.grab().toImage();
        for (int i = 1; i <= 6; ++i) {
            TDigit7Segment* d = a.Digit(i);
            // Segment centres are in the digit's own coordinates and have to be mapped to the
            // display before reading its picture. A dash lights G and leaves A unlit.
            const QPoint g = d->mapTo(&a, d->CentreSegment('G')), h = d->mapTo(&a, d->CentreSegment('A'));
            EXPECT_EQ(image.pixelColor(g), VersQColor(a.CouleurDigit())) << i;
            EXPECT_EQ(image.pixelColor(h), VersQColor(a.CouleurDigitEteint())) << i;
        }
    }
    a.SetPrecision(0.001);
    a.SetValeur(12.345);
    EXPECT_EQ(a.Caracteres(), " 12345");
    // The point sits between positions 3 and 4.
    EXPECT_GT(a.PanelPoint->x(), a.Digit(3)->x() + a.Digit(3)->width() - 1);
    // Three decimals out of six positions put the point after position 3. With whole pixels, these
    // two comparisons let it touch its neighbours but not overlap them.
    EXPECT_LT(a.PanelPoint->x() + a.PanelPoint->width(), a.Digit(4)->x() + 1);
    a.SetValeur(123000);
    // Here the precision comes after the value, the reverse of the first case: either setter must
    // format the display again.
    a.SetPrecision(1);
    EXPECT_EQ(a.Caracteres(), " 12E05");
    EXPECT_LT(a.Digit(4)->height(), a.Digit(5)->height()); // the exponent letter is smaller
    // The smaller letter is aligned on the bottom of the digits, not on their top.
    EXPECT_EQ(a.Digit(4)->y() + a.Digit(4)->height(), a.Digit(5)->y() + a.Digit(5)->height());
    a.SetTexte("Tension en V");
    EXPECT_EQ(a.Texte(), "Tension en V");
    // The two leading spaces belong to the panel only; Texte() gives back the text as it was set.
    EXPECT_EQ(a.PanelInfo->text(), QString("  Tension en V"));
}

TEST(AfficheurDigital, ColoursOfTheSixDigits) {
    AssureApplication();
    TAfficheurDigital a;
    // Navy has lightness 60, below the threshold of 110, so the six digits and the panel behind
    // them must all turn to silver together.
    a.SetCouleurDigit(RGBCouleur(0, 0, 128));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(a.Digit(i)->CouleurDigit(), RGBCouleur(0, 0, 128));
        EXPECT_EQ(a.Digit(i)->CouleurFond(), RGBCouleur(192, 192, 192));
    }
    EXPECT_EQ(a.PanelFond->palette().color(QPalette::Window), QColor(192, 192, 192));
    // Automatic off: the display's own stored background (black at first) goes to the digits.
    a.SetCouleurAutomatique(false);
    EXPECT_EQ(a.Digit(6)->CouleurFond(), RGBCouleur(0, 0, 0));
    const TCouleur eteint = a.CouleurDigitEteint();
    // If both colours were equal, every digit would look like an 8; the former unlit colour has to
    // stay.
    a.SetCouleurDigitEteint(a.CouleurDigit()); // refused by the display
    EXPECT_EQ(a.CouleurDigitEteint(), eteint);
    a.SetCouleurDigitEteint(RGBCouleur(10, 10, 10));
    EXPECT_EQ(a.Digit(6)->CouleurDigitEteint(), RGBCouleur(10, 10, 10));
    a.SetCouleurDigit(RGBCouleur(255, 255, 0));
    EXPECT_EQ(a.Digit(6)->CouleurFond(), RGBCouleur(0, 0, 0)); // not derived any more
}

TEST(AfficheurDigital, AutoSizeKeepsTheDisplayCentredAndAsLargeAsFits) {
    AssureApplication();
    TAfficheurDigitalAutoSize holder;
    // Qt holds back resize events for a hidden widget, so the holder must be visible for each
    // resize below to lay out the display at once.
    holder.show();
    TAfficheurDigital* a = holder.AfficheurDigital();
    a->SetPrecision(0.01);
    a->SetValeur(3.14);
    for (const QSize s : {QSize(400, 101), QSize(151, 300), QSize(239, 53), QSize(600, 90)}) {
        holder.resize(s);
        EXPECT_LE(a->width(), s.width()) << s.width() << "x" << s.height();
        EXPECT_LE(a->height(), s.height());
        // As large as fits: either the full height, or one pixel more would be too wide.
        EXPECT_TRUE(a->height() == s.height() || a->LargeurPourHauteur(a->height() + 1) > s.width())
            << s.width() << "x" << s.height() << " -> " << a->width() << "x" << a->height();
        // Integer division puts the odd pixel of an uneven margin on the right or at the bottom.
        EXPECT_EQ(a->x(), (s.width() - a->width()) / 2);
        EXPECT_EQ(a->y(), (s.height() - a->height()) / 2);
    }
    EXPECT_EQ(holder.grab().toImage().pixelColor(0, 0), QColor(Qt::black));
}

TEST(AfficheurAiguille, RangeZonesAndCaption) {
    AssureApplication();
    TAfficheurAiguille m;
    m.SetMinimum(0);
    m.SetMaximum(50);
    // A NaN stored as it is would not even equal itself; reading back 0 shows that it was
    // replaced.
    m.SetPosition(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(m.Position(), 0);
    m.SetPercent1(120);
    EXPECT_EQ(m.Percent1(), 100);
    m.SetCaption("|Tension|en V");
    // The bars stay in the caption when it is read back.
    EXPECT_EQ(m.Caption(), "|Tension|en V");
    EXPECT_EQ(m.Couleur(2), RGBCouleur(242, 149, 64));
    EXPECT_FALSE(m.grab().toImage().isNull());
}

} // namespace

namespace {

// The colour seen most often in the rectangle, and how often.
std::pair<QColor, int> CouleurDominante(const QImage& image, const QRect& r, const QColor& sauf) {
    // The background colour is left out, otherwise it would win over thin text. Smoothed edges
    // spread over many intermediate shades with few pixels each, so the plain text colour comes
    // first. The rectangle must lie within the image, and its right and bottom are inclusive in
    // Qt, hence the <= in the loops.
    std::map<QRgb, int> n;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) != sauf) ++n[image.pixel(x, y)];
    // An invalid colour and 0 are returned when the rectangle holds nothing but the excluded
    // colour. On a tie the smallest pixel value wins, since the map is ordered and the comparison
    // is strict.
    std::pair<QColor, int> m{QColor(), 0};
    for (const auto& [c, k] : n)
        if (k > m.second) m = {QColor::fromRgb(c), k};
    return m;
}

} // namespace

// In a window dressed in the shipped skin, enabled then disabled (as a run disables the work area):
// the holder and the display black, the information text and the decimal point in the lit colour,
// the same pixels in both states.
TEST(AfficheurDigital, OwnColoursUnderTheSkinEnabledOrNot) {
    AssureApplication();
    const TFeuillesSkin feuilles = ChargeFeuillesSkin(CheminConstruction("/share/pirox/Skin/XP Bleu.bsf"));
    // Without a rule for disabled widgets in the style sheet, the two states would look alike
    // anyway and the test would prove nothing.
    ASSERT_TRUE(feuilles.Outils.contains("disabled")) << feuilles.Outils.toStdString();
    QWidget fenetre;
    fenetre.setStyleSheet(feuilles.Outils);
    fenetre.resize(400, 200);
    // The window owns the holder and deletes it with its other children.
    auto* holder = new TAfficheurDigitalAutoSize(&fenetre);
    holder->setGeometry(0, 0, 400, 200);
    TAfficheurDigital& a = *holder->AfficheurDigital();
    const QColor lit(0, 128, 255);
    a.SetCouleurDigit(RGBCouleur(0, 128, 255));
    // The holder does not follow the display's background here, so the colour derived from the
    // digits is passed on to it.
    holder->SetCouleurFond(VersQColor(a.CouleurFond()));
    a.SetTexte("EA1 en V");
    a.SetPrecision(0.01);
    a.SetValeur(-2.67);
    fenetre.show();
    // Two decimals guarantee that there is a decimal point to look at below.
    ASSERT_EQ(a.Motif().NbreDecimal, 2);
    std::vector<QImage> vues;
    for (bool actif : {true, false}) {
        SCOPED_TRACE(actif ? "enabled" : "disabled");
        // Disabling the window disables its children too, which is what brings the skin's disabled
        // rules into play.
        fenetre.setEnabled(actif);
        const QImage image = fenetre.grab().toImage();
        vues.push_back(image);
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
        // One pixel in from the bottom left corner of the panel, clear of its very edge.
        const QPoint fond = a.mapTo(&fenetre, a.PanelFond->geometry().bottomLeft() + QPoint(1, -1));
        EXPECT_EQ(image.pixelColor(fond), QColor(Qt::black));
        const QRect point(a.PanelPoint->mapTo(&fenetre, QPoint(0, 0)), a.PanelPoint->size());
        ASSERT_FALSE(point.isEmpty());
        EXPECT_EQ(image.pixelColor(point.center()), lit);
        const QRect info(a.PanelInfo->mapTo(&fenetre, QPoint(0, 0)), a.PanelInfo->size());
        const auto [texte, n] = CouleurDominante(image, info, Qt::black);
        EXPECT_EQ(texte, lit);
        // A minimum count makes sure that real text was drawn, not just a few stray pixels.
        EXPECT_GT(n, 30);
    }
    // Comparing whole pictures also catches a change in places the single checks do not read, such
    // as the digits.
    EXPECT_EQ(vues[0], vues[1]);
}

// The needle meter's scale and caption in a skinned window: the same pixels enabled or disabled.
TEST(AfficheurAiguille, CaptionNotGreyedInADisabledWindow) {
    AssureApplication();
    const TFeuillesSkin feuilles = ChargeFeuillesSkin(CheminConstruction("/share/pirox/Skin/XP Bleu.bsf"));
    QWidget fenetre;
    fenetre.setStyleSheet(feuilles.Outils);
    fenetre.resize(300, 220);
    auto* m = new TAfficheurAiguille(&fenetre);
    m->setGeometry(0, 0, 300, 220);
    // The caption includes bars, so its marked part is compared in both states as well.
    m->SetCaption("|EA1| en V");
    m->SetPosition(2.5);
    fenetre.show();
    std::vector<QImage> vues;
    for (bool actif : {true, false}) {
        fenetre.setEnabled(actif);
        vues.push_back(fenetre.grab().toImage());
    }
    // No fixed colour is expected here: the enabled picture, taken first, is the reference for the
    // disabled one.
    EXPECT_EQ(vues[0], vues[1]);
}
