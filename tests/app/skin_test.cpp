// Skins: the shipped style sheet is found (name without regard to case), parses and dresses a
// window; a skin whose file is gone falls back to the first of the list; combo items translated.
#include "app/main/skin.h"
#include "core/base/langue/i18n.h"
#include "tests/app/application_test.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QStringList Avertissements;

void Capture(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg) Avertissements << message;
}

TContexteSkin Contexte(const std::string& nom) {
    TContexteSkin c;
    c.RepertoireSkin = PIROX_BUILD_DIR "/share/pirox/Skin/";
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
