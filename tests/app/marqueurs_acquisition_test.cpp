// The acquisition markers window over the main window and the simulated Q7 box: the time texts, the
// list read from the document, new, rename, describe and delete reaching the document, and markers
// placed with F12 during a run shown the next time the window opens.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/fichemarqueuracquisition.h"
#include "app/main/gestionfiche.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/marqueurs.h"
#include "shared/runtime.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// "." as the program writes the decimal separator.
std::string Sep(std::string s) {
    for (char& c : s)
        if (c == '.') c = PiroxSeparateurDecimal();
    return s;
}

TEST(TexteTempsMarqueur, HeuresMinutesSecondes) {
    struct Cas {
        double t;
        std::string texte;
    };
    const Cas cas[] = {
        {3725.26, "1 h 2 min 5.3 s "}, {120, "2 min "},   {75.04, "1 min 15 s "}, {7200, "2 h "},
        {3600.5, "1 h "},              {59.95, "60 s "},  {1, "1 s "},            {12.25, "12.2 s "},
        // Below one second the tenth stays.
        {0.4, "0.4 s "},               {0.04, "0.0 s "},  {0, "0.0 s "},
    };
    for (const Cas& k : cas) EXPECT_EQ(TexteTempsMarqueur(k.t), Sep(k.texte)) << k.t;
    EXPECT_EQ(TexteTempsMarqueur(std::numeric_limits<double>::quiet_NaN()),
              i18n::_("A définir lors de la prochaine acquisition"));
}

class MarqueursAcquisition : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        m = fiche->GestionManager()->FManagerMarqueurAcquisition();
        ASSERT_TRUE(m);
    }
    void TearDown() override {
        m = nullptr;
        GestionFiche().Init();
        PanneauFenetre::TearDown();
    }
    // A marker of the document with that name and time.
    void Ajoute(const std::string& nom, double t) {
        int32_t i = 0;
        OleCheck(m->Ajoute(&i));
        ComPtr<IMarqueur> k = Marqueur(i);
        OleCheck(k->Set_Nom(nom));
        OleCheck(k->Set_Temps(t));
    }
    ComPtr<IMarqueur> Marqueur(int32_t i) {
        ComPtr<IMarqueur> k;
        OleCheck(m->Get_Marqueur(i, k.Put()));
        return k;
    }
    int32_t Nombre() {
        int32_t n = 0;
        OleCheck(m->Get_NbElement(&n));
        return n;
    }
    std::string Nom(int32_t i) {
        std::string s;
        OleCheck(Marqueur(i)->Get_Nom(&s));
        return s;
    }
    TFicheMarqueurAcquisition* Fenetre() {
        return dynamic_cast<TFicheMarqueurAcquisition*>(GestionFiche().FicheParIndex(9));
    }
    static std::vector<std::string> Lignes(const TFicheMarqueurAcquisition& w) {
        std::vector<std::string> r;
        for (int i = 0; i < w.ListBoxMarqueurAcquisition->count(); ++i)
            r.push_back(w.ListBoxMarqueurAcquisition->item(i)->text().toStdString());
        return r;
    }
    ComPtr<IMarqueurs> m;
};

TEST_F(MarqueursAcquisition, SansMarqueurChampsVidesEtDesactives) {
    OleCheck(m->Vider());
    TFicheMarqueurAcquisition* w = Fenetre();
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->ListBoxMarqueurAcquisition->count(), 0);
    EXPECT_FALSE(w->EditNom->isEnabled());
    EXPECT_FALSE(w->bsSkinMemoDescription->isEnabled());
    EXPECT_TRUE(w->EditTemps->text().isEmpty());
    w->bsSkinButtonSupprimer->click();
    EXPECT_EQ(Nombre(), 0);
    w->close();
}

TEST_F(MarqueursAcquisition, ListeNouveauRenommeDecritSupprime) {
    OleCheck(m->Vider());
    Ajoute("Départ", 0.4);
    Ajoute("Pic", 3725.26);
    TFicheMarqueurAcquisition* w = Fenetre();
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(Lignes(*w), (std::vector<std::string>{"Départ", "Pic"}));
    // The last line is shown.
    EXPECT_EQ(w->ListBoxMarqueurAcquisition->currentRow(), 1);
    EXPECT_EQ(w->EditNom->text().toStdString(), "Pic");
    EXPECT_EQ(w->EditTemps->text().toStdString(), Sep("1 h 2 min 5.3 s "));
    w->ListBoxMarqueurAcquisition->setCurrentRow(0);
    EXPECT_EQ(w->EditTemps->text().toStdString(), Sep("0.4 s "));

    // "Nouveau": a third marker, selected, not yet placed.
    w->bsSkinButtonNouveau->click();
    ASSERT_EQ(Nombre(), 3);
    EXPECT_EQ(w->ListBoxMarqueurAcquisition->currentRow(), 2);
    EXPECT_EQ(w->EditTemps->text().toStdString(), i18n::_("A définir lors de la prochaine acquisition"));
    EXPECT_TRUE(w->EditNom->isEnabled());

    // Name and description typed reach the document at once.
    w->EditNom->setText("Fin");
    EXPECT_EQ(Nom(2), "Fin");
    EXPECT_EQ(w->ListBoxMarqueurAcquisition->item(2)->text().toStdString(), "Fin");
    w->bsSkinMemoDescription->setPlainText("Arrêt du moteur");
    std::string d;
    OleCheck(Marqueur(2)->Get_Description(&d));
    EXPECT_EQ(d, "Arrêt du moteur");

    // "Supprimer" on the first line.
    w->ListBoxMarqueurAcquisition->setCurrentRow(0);
    w->bsSkinButtonSupprimer->click();
    ASSERT_EQ(Nombre(), 2);
    EXPECT_EQ(Nom(0), "Pic");
    EXPECT_EQ(Lignes(*w), (std::vector<std::string>{"Pic", "Fin"}));
    w->close();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MarqueursAcquisition, MarqueursF12VusALOuvertureSuivante) {
    OleCheck(m->Vider());
    TFicheMarqueurAcquisition* w = Fenetre();
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->ListBoxMarqueurAcquisition->count(), 0);
    Entrees({0});
    // A minute of points, stopped once the markers are placed: a loaded machine that serves the
    // events late still places both during the run.
    PointsEtTe("6000", "10 ms");
    ASSERT_EQ(f->TypeCadencementActuel(false), 2);
    auto f12 = [this] {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QKeyEvent relache(QEvent::KeyRelease, Qt::Key_F12, Qt::NoModifier);
        QCoreApplication::sendEvent(fiche.get(), &appui);
        QCoreApplication::sendEvent(fiche.get(), &relache);
    };
    // F12 once the run has taken its first points, again thirty points later, however long the
    // run takes to start; the run stopped once it has placed the second marker.
    int appuis = 0;
    bool arrete = false;
    QTimer sonde;
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        const int32_t n = NbPoints(IDFCourbe(0));
        if ((appuis == 0 && n >= 10) || (appuis == 1 && n >= 40)) {
            ++appuis;
            f12();
        } else if (appuis == 2 && !arrete && Nombre() == 2) {
            arrete = true;
            DemandeArretAcquisition();
        }
    });
    sonde.start(5);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    sonde.stop();
    ASSERT_EQ(appuis, 2);
    EXPECT_TRUE(arrete);
    ASSERT_EQ(Nombre(), 2);
    // Still the old list while it stays open; read again at the next show.
    EXPECT_EQ(w->ListBoxMarqueurAcquisition->count(), 0);
    w->close();
    w->show();
    EXPECT_EQ(w->ListBoxMarqueurAcquisition->count(), 2);
    double t0 = 0, t1 = 0;
    OleCheck(Marqueur(0)->Get_Temps(&t0));
    OleCheck(Marqueur(1)->Get_Temps(&t1));
    EXPECT_LT(t0, t1);
    EXPECT_EQ(w->EditTemps->text().toStdString(), TexteTempsMarqueur(t1));
    w->close();
}

} // namespace
