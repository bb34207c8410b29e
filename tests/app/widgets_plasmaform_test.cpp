// Shaped windows: the region stream read and written back identical, the mask's pixels by the
// region rule (right and bottom edges outside), damaged streams and files, the parent check, and the
// drag by the left button alone.
#include "app/widgets/plasmaform.h"
#include "tests/app/application_test.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The three rectangles of a 349 × 212 window with its left corners cut.
const std::vector<QRect> kCoins = {QRect(QPoint(1, 0), QPoint(348, 0)), QRect(QPoint(0, 1), QPoint(348, 210)),
                                   QRect(QPoint(1, 211), QPoint(348, 211))};

TEST(PlasmaRegion, StreamReadAndWrittenBackIdentical) {
    TPlasmaRegion r;
    r.SetRegionByData(TPlasmaRegion::Description(kCoins));
    ASSERT_FALSE(r.Vide());
    const QByteArray flux = r.Ecrire();
    EXPECT_EQ(flux.size(), 4 + 32 + 16 * 3);
    TPlasmaRegion lu;
    lu.Lire(flux);
    EXPECT_EQ(lu.Ecrire(), flux);
    EXPECT_EQ(lu.Region(), r.Region());
    // An empty mask writes its count 0 only; a count of 0 or less reads as no mask.
    TPlasmaRegion vide;
    EXPECT_EQ(vide.Ecrire(), QByteArray(4, '\0'));
    lu.Lire(QByteArray::fromHex("ffffffff"));
    EXPECT_TRUE(lu.Vide());
}

TEST(PlasmaRegion, MaskPixelsFollowTheRegionRule) {
    TPlasmaRegion r;
    r.SetRegionByData(TPlasmaRegion::Description(kCoins));
    const QRegion g = r.Region();
    EXPECT_EQ(g.boundingRect(), QRect(0, 0, 349, 212));
    // Only the two left corners are cut: right and bottom edges are outside the rectangles.
    EXPECT_FALSE(g.contains(QPoint(0, 0)));
    EXPECT_FALSE(g.contains(QPoint(0, 211)));
    EXPECT_TRUE(g.contains(QPoint(348, 0)));
    EXPECT_TRUE(g.contains(QPoint(348, 211)));
    EXPECT_TRUE(g.contains(QPoint(1, 0)));
    EXPECT_TRUE(g.contains(QPoint(0, 1)));
    EXPECT_FALSE(g.contains(QPoint(349, 100)));
    EXPECT_FALSE(g.contains(QPoint(100, 212)));
}

TEST(PlasmaRegion, DamagedDescriptionsAndStreams) {
    const QByteArray bonne = TPlasmaRegion::Description(kCoins);
    struct Cas {
        const char* nom;
        QByteArray donnees;
    };
    QByteArray entete = bonne;
    entete[0] = 40;
    QByteArray type = bonne;
    type[4] = 2;
    QByteArray compte = bonne;
    compte[8] = 9;
    QByteArray negatif = bonne;
    negatif[11] = static_cast<char>(0x80);
    const std::vector<Cas> cas = {{"vide", {}},
                                  {"entête courte", bonne.left(20)},
                                  {"taille d'entête", entete},
                                  {"sorte", type},
                                  {"rectangles manquants", compte},
                                  {"compte négatif", negatif}};
    for (const Cas& c : cas) {
        // Not a region: no error, no mask.
        TPlasmaRegion r;
        r.SetRegionByData(bonne);
        r.SetRegionByData(c.donnees);
        EXPECT_TRUE(r.Vide()) << c.nom;
    }
    // A stream shorter than its count, or without its count.
    TPlasmaRegion r;
    QByteArray coupe = TPlasmaRegion().Ecrire();
    coupe[0] = 100;
    for (const QByteArray& flux : {coupe, QByteArray("\x01\x00", 2)}) {
        try {
            r.Lire(flux);
            ADD_FAILURE() << "flux abîmé accepté";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Error Loading Mask");
        }
    }
}

TEST(PlasmaForm, WindowShapedSizedAndDraggedByTheLeftButtonAlone) {
    AssureApplication();
    QWidget panneau;
    QWidget* enfant = new QWidget(&panneau);
    EXPECT_THROW(
        {
            try {
                TPlasmaForm p(enfant);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Please Drop on a Form");
                throw;
            }
        },
        std::runtime_error);

    QWidget fenetre;
    auto* plasma = new TPlasmaForm(&fenetre);
    QPixmap image(349, 212);
    image.fill(Qt::blue);
    plasma->SetPicture(image);
    EXPECT_EQ(fenetre.size(), QSize(349, 212));
    EXPECT_TRUE(fenetre.windowFlags() & Qt::FramelessWindowHint);

    const std::string fichier = (std::filesystem::temp_directory_path() / "pirox-masque.rgn").string();
    {
        const QByteArray d = TPlasmaRegion::Description(kCoins);
        std::ofstream(fichier, std::ios::binary).write(d.constData(), d.size());
    }
    plasma->LoadMaskFromFile(QString::fromStdString(fichier));
    EXPECT_EQ(fenetre.mask(), plasma->Mask().Region());
    // A missing file: the error, the mask kept; an empty file: the rectangle again.
    EXPECT_THROW(plasma->LoadMaskFromFile("/inexistant/masque.rgn"), std::runtime_error);
    EXPECT_FALSE(fenetre.mask().isEmpty());
    std::ofstream(fichier, std::ios::trunc).close();
    plasma->LoadMaskFromFile(QString::fromStdString(fichier));
    EXPECT_TRUE(fenetre.mask().isEmpty());
    std::filesystem::remove(fichier);
    EXPECT_THROW(plasma->LoadMaskFromResource("MASK_inexistant"), std::runtime_error);
    plasma->LoadBitmapFromResource("SPLACH_inexistant");
    EXPECT_TRUE(plasma->pixmap().isNull());

    fenetre.move(100, 100);
    auto glisse = [&](Qt::MouseButton bouton, Qt::KeyboardModifiers touches) {
        const QPoint depart = fenetre.pos();
        QMouseEvent appui(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), bouton, bouton, touches);
        QApplication::sendEvent(plasma, &appui);
        QMouseEvent deplace(QEvent::MouseMove, QPointF(30, 25), QPointF(30, 25), Qt::NoButton, bouton, touches);
        QApplication::sendEvent(plasma, &deplace);
        QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(30, 25), QPointF(30, 25), bouton, Qt::NoButton,
                            touches);
        QApplication::sendEvent(plasma, &relache);
        return fenetre.pos() - depart;
    };
    EXPECT_EQ(glisse(Qt::RightButton, Qt::NoModifier), QPoint(0, 0));
    EXPECT_EQ(glisse(Qt::LeftButton, Qt::ShiftModifier), QPoint(0, 0));
    EXPECT_EQ(glisse(Qt::LeftButton, Qt::NoModifier), QPoint(20, 15));
    plasma->Moveable = false;
    EXPECT_EQ(glisse(Qt::LeftButton, Qt::NoModifier), QPoint(0, 0));
}

} // namespace
