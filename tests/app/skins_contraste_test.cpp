// Every shipped skin, rendered offscreen and measured on the pixels: a disabled menu item is drawn
// visibly lighter than an enabled one; the tools' hint box and every label of the registry's windows
// reach the contrast ratio of 4.5:1 between their text and what lies behind it.
#include "../chemins_construction.h"
#include "app/graph/monhint.h"
#include "app/instruments/fichespectretempsreel.h"
#include "app/main/fichebaseskin.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/main/skin.h"
#include "core/program/configurations.h"
#include "tests/app/application_test.h"
#include "tests/app/contraste.h"
#include "tests/core/config_environnement.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

// The skins shipped with the program: the names of their window sheets in the installation.
std::vector<std::string> SkinsLivres() {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(CheminConstruction("/share/pirox/Skin")))
        if (e.path().extension() == ".bsf") r.push_back(e.path().string());
    std::sort(r.begin(), r.end());
    return r;
}

class SkinsContraste : public ::testing::Test {
protected:
    void SetUp() override { AssureApplication(); }
};

TEST_F(SkinsContraste, DisabledMenuItemDrawnLighter) {
    const std::vector<std::string> skins = SkinsLivres();
    ASSERT_FALSE(skins.empty());
    for (const std::string& chemin : skins) {
        const TFeuillesSkin feuilles = ChargeFeuillesSkin(chemin);
        for (const QString& feuille : {feuilles.Fiche, feuilles.Dialogue, feuilles.Outils}) {
            QWidget hote;
            AppliqueSkin(hote, feuille);
            QMenu menu(&hote);
            QAction* actif = menu.addAction("Marqueurs d'acquisition");
            QAction* inactif = menu.addAction("Marqueurs d'acquisition");
            inactif->setEnabled(false);
            menu.ensurePolished();
            menu.adjustSize();
            const QImage image = menu.grab().toImage();
            QRgb texteActif = 0, texteInactif = 0;
            const double a = ContrasteTexte(image, menu.actionGeometry(actif), &texteActif);
            const double i = ContrasteTexte(image, menu.actionGeometry(inactif), &texteInactif);
            EXPECT_GE(a, 4.5) << chemin;
            // Visibly lighter: a clear step of contrast, and the text colour itself lighter.
            EXPECT_LT(i, a * 0.6) << chemin << " enabled " << a << " disabled " << i;
            EXPECT_GT(Luminance(texteInactif), Luminance(texteActif) + 0.1) << chemin;
        }
    }
}

TEST_F(SkinsContraste, HintBoxReadableUnderEverySkin) {
    for (const std::string& chemin : SkinsLivres()) {
        const TFeuillesSkin feuilles = ChargeFeuillesSkin(chemin);
        QWidget hote;
        hote.resize(300, 100);
        AppliqueSkin(hote, feuilles.Fiche);
        auto* bulle = new TMonHint(&hote);
        bulle->SetTexte("-3.355E-002");
        bulle->move(10, 10);
        bulle->Tag = 1;
        bulle->show();
        hote.setAttribute(Qt::WA_DontShowOnScreen);
        hote.show();
        const QImage image = hote.grab().toImage();
        const QRect zone = bulle->Label1->geometry().translated(bulle->pos());
        EXPECT_GE(ContrasteTexte(image, zone), 4.5) << chemin;
        // The label's background is the box's own, not the skin's window colour.
        const QRgb fond = image.pixel(zone.topLeft()) | 0xFF000000u;
        EXPECT_EQ(QColor(fond), QColor(0xB3, 0xD9, 0xFF)) << chemin;
    }
}

// The real-time spectrum's "Saturation" warning, styled by the window itself, under each skin.
TEST_F(SkinsContraste, SaturationWarningReadableUnderEverySkin) {
    for (const std::string& chemin : SkinsLivres()) {
        const TFeuillesSkin feuilles = ChargeFeuillesSkin(chemin);
        TFicheSpectreTempsReel f;
        AppliqueSkin(f, feuilles.Outils);
        // Frozen: a refresh falling between the show and the grab would hide the warning again.
        f.BoutonGel->setChecked(true);
        f.LabelSaturation->show();
        f.setAttribute(Qt::WA_DontShowOnScreen);
        f.show();
        QCoreApplication::processEvents();
        const QImage image = f.grab().toImage();
        const QRect zone(f.LabelSaturation->mapTo(&f, QPoint(0, 0)), f.LabelSaturation->size());
        EXPECT_GE(ContrasteTexte(image, zone), 4.5) << chemin;
    }
}

// The main window and the registry's windows, under each skin: every visible, enabled label with a
// text reaches 4.5:1 against the pixels behind it.
class SkinsFenetres : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        TQuestionneur::InstalleRepondeur([](TTypeDialogue, const std::string&, uint32_t) { return reponse::OK; });
    }
    void TearDown() override {
        TQuestionneur::InstalleRepondeur({});
        EnvironnementConfig::TearDown();
    }
};

TEST_F(SkinsFenetres, EveryLabelOfEveryWindowReadable) {
    for (const std::string& chemin : SkinsLivres()) {
        const std::string nom = std::filesystem::path(chemin).stem().string();
        ChargeConfigurations([&](TConfiguration_Fonction_Local& l) {
            l.SetValue(FctL_DLL_Acquisition, Fixture("libfixture_Surnevo.so"));
            l.SetValue(FctL_Repertoire_Skin, CheminConstruction("/share/pirox/Skin/"));
        });
        auto fiche = std::make_unique<TFicheMainBase>();
        fiche->setAttribute(Qt::WA_DontShowOnScreen);
        fiche->show();
        std::vector<QWidget*> fenetres{fiche.get()};
        for (int n = 0; n < TGestionFiche::NombreFiches; ++n) {
            if (!TGestionFiche::ClasseEnregistree(n)) continue;
            TFicheBaseSkin* f = GestionFiche().FicheParIndex(n);
            if (!f) continue;
            if (f->isWindow()) f->setAttribute(Qt::WA_DontShowOnScreen);
            f->show();
            fenetres.push_back(f->isWindow() ? static_cast<QWidget*>(f) : fiche.get());
        }
        QCoreApplication::processEvents();
        int vus = 0;
        for (QWidget* w : fenetres) {
            const QImage image = w->grab().toImage();
            for (QLabel* l : w->findChildren<QLabel*>()) {
                if (!l->isVisibleTo(w) || !l->isEnabled() || l->text().trimmed().isEmpty() || l->width() < 4 ||
                    l->height() < 4)
                    continue;
                const QRect zone(l->mapTo(w, QPoint(0, 0)), l->size());
                if (!w->rect().contains(zone)) continue;
                ++vus;
                EXPECT_GE(ContrasteTexte(image, zone), 4.5)
                    << nom << " | " << w->objectName().toStdString() << " | " << l->objectName().toStdString()
                    << " | " << l->text().toStdString();
            }
        }
        EXPECT_GT(vus, 20) << nom;
        GestionFiche().Init();
        fiche.reset();
    }
}

} // namespace
