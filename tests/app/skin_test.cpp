// Skins: the shipped style sheet is found (name without regard to case), parses and dresses a
// window; a skin whose file is gone falls back to the first of the list; combo items translated.
#include "../chemins_construction.h"
#include "app/main/skin.h"
#include "core/base/langue/i18n.h"
#include "tests/app/application_test.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

QStringList Avertissements;

void Capture(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg) Avertissements << message;
}

TContexteSkin Contexte(const std::string& nom) {
    TContexteSkin c;
    c.RepertoireSkin = CheminConstruction("/share/pirox/Skin/");
    c.NomSkin = nom;
    c.ListeSkinsValides = "XP Bleu";
    c.PremierSkinDeListe = "XP Bleu";
    return c;
}

} // namespace

TEST(Skin, ShippedSkinDressesAWindow) {
    AssureApplication();
    const QString feuille = FeuilleSkin(Contexte("xp bleu"));
    ASSERT_FALSE(feuille.isEmpty());
    Avertissements.clear();
    const auto ancien = qInstallMessageHandler(Capture);
    QWidget fenetre;
    QComboBox liste(&fenetre);
    AppliqueSkin(fenetre, feuille);
    fenetre.ensurePolished();
    liste.ensurePolished();
    qInstallMessageHandler(ancien);
    EXPECT_TRUE(Avertissements.isEmpty()) << Avertissements.join("\n").toStdString();
    EXPECT_EQ(liste.palette().color(QPalette::Base), QColor("#FFFFFF"));
    EXPECT_EQ(fenetre.palette().color(QPalette::Window), QColor("#ECE9D8"));
}

TEST(Skin, MissingSkinFallsBackToTheFirstOfTheList) {
    AssureApplication();
    std::string enregistre;
    TContexteSkin c = Contexte("Disparu");
    c.EnregistreNomSkin = [&](const std::string& n) { enregistre = n; };
    EXPECT_FALSE(FeuilleSkin(c).isEmpty());
    EXPECT_EQ(enregistre, "XP Bleu");
}

TEST(Skin, ComboItemsAreTranslated) {
    AssureApplication();
    QComboBox liste;
    liste.addItems({QString::fromUtf8("Fichier enregistré avec succès."), "pas une phrase connue"});
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    TraduireItemsComboBox(liste);
    TI18N::CodeLangue(TI18N::CodeFrancais, true);
    EXPECT_EQ(liste.itemText(0), "File saved successfully.");
    EXPECT_EQ(liste.itemText(1), "pas une phrase connue");
}

// A checked input button differs visibly from an unchecked one, in the default look and in each
// shipped skin: probes in the middle of the buttons, off the text.
TEST(Skin, CheckedButtonsShowIt) {
    AssureApplication();
    const struct {
        const char* nom;
        QString feuille;
    } cas[] = {{"défaut", FeuilleComplete({})}, {"XP Bleu", FeuilleSkin(Contexte("XP Bleu"))}};
    for (const auto& c : cas) {
        QWidget fenetre;
        fenetre.resize(220, 60);
        AppliqueSkin(fenetre, c.feuille);
        QPushButton coche(" ", &fenetre), libre(" ", &fenetre);
        for (QPushButton* b : {&coche, &libre}) b->setCheckable(true);
        coche.setChecked(true);
        coche.setGeometry(10, 10, 90, 40);
        libre.setGeometry(120, 10, 90, 40);
        fenetre.show();
        const QImage image = fenetre.grab().toImage();
        int differents = 0;
        for (const QPoint p : {QPoint(20, 20), QPoint(45, 38), QPoint(80, 25)}) {
            const QColor a = image.pixelColor(p), b = image.pixelColor(p + QPoint(110, 0));
            if (std::abs(a.lightness() - b.lightness()) > 40 || std::abs(a.hue() - b.hue()) > 20) ++differents;
        }
        EXPECT_EQ(differents, 3) << c.nom;
    }
}
