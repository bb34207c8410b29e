// The step-by-step window over the simulated Q7 box: the checks before it opens, the rows and their
// prefix choices, points recorded with a typed abscissa and keyboard ordinates, earlier points
// retaken, the titration proposals and the refusal of a volume that does not grow, the true-RMS
// warning, the DUMI range put back, and a whole run from the acquisition panel's start.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/ficheacquisitionpasapas.h"
#include "app/acquisition/frameentreepasapas.h"
#include "app/acquisition/outilscarte.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* kLitre = "{CD467925-0F2C-4E8E-8DA1-41236D6D1DCA}";
constexpr const char* kHecto = "{7EB917B7-C4B1-47D6-A9FE-5A90BCAEF919}";
constexpr const char* kKilo = "{901934CE-3A00-40B8-8046-E558478AD36B}";

// The number as the user types it (the current decimal separator).
QString Nombre(const char* t) {
    QString s(t);
    return s.replace('.', QChar(PiroxSeparateurDecimal()));
}

class PanneauPasAPas : public PanneauFenetre {
protected:
    // The step-by-step page with these inputs and keyboard ordinates, the card programmed for it.
    void PagePasAPas(std::initializer_list<int> entrees, int clavier) {
        Entrees(entrees);
        Page(f->TS_PasAPas);
        f->EditNomAbscisse->setText("Volume");
        if (clavier > 0) {
            if (!f->bsSkinCheckRadioBoxEntreeClavier->isChecked()) f->bsSkinCheckRadioBoxEntreeClavier->click();
            f->bsSkinTrackEditNbClavier->setValue(clavier);
        }
        controle->Parametre().IHMToParametreAcquisition(true, false);
        controle->PreparationAcquisition(false);
    }
    // Identifier of keyboard curve k of the step-by-step run.
    std::string IDFClavier(int k) {
        std::string xml;
        OleCheck(fiche->GestionManager()->FManagerAcquisition->Get_DataXML("BLOC-ACQUISTION", &xml));
        const size_t d = xml.find("<LISTEIDFCLAVIER>"), e = xml.find("</LISTEIDFCLAVIER>");
        if (d == std::string::npos || e == std::string::npos) return {};
        std::istringstream in(xml.substr(d + 17, e - d - 17));
        std::string l;
        for (int i = 0; std::getline(in, l);) {
            while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
            if (l.empty()) continue;
            if (i++ == k) return l;
        }
        return {};
    }
    bool Vu(const std::string& texte) const {
        return std::any_of(Vus.begin(), Vus.end(), [&](const std::string& v) { return v.find(texte) != std::string::npos; });
    }
    // Runs the pending request as the window's timer does.
    static void Demande(TFicheAcquisitionPasAPas& w) {
        w.Demande_Acq = true;
        w.Tick();
    }
    static TFrameEntreePasAPas* Abscisse(TFicheAcquisitionPasAPas& w) { return w.Lignes().back(); }
};

// Runs the action once after a while, unless the test is over by then: a timer of the test, which a
// later test never sees fire.
class TApres {
public:
    TApres(int ms, std::function<void()> action) {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, std::move(action));
        FTimer.start(ms);
    }

private:
    QTimer FTimer;
};

// Closes any step-by-step window still open after a while, so that a failure cannot hang the test.
class TGardeFenetreModale : public TApres {
public:
    explicit TGardeFenetreModale(int ms)
        : TApres(ms, [] {
              for (QWidget* w : QApplication::topLevelWidgets())
                  if (auto* p = qobject_cast<TFicheAcquisitionPasAPas*>(w); p && p->isVisible()) p->close();
          }) {}
};

TEST_F(PanneauPasAPas, VerificationsAvantOuverture) {
    Entrees({0});
    Page(f->TS_PasAPas);
    struct Cas {
        const char* nom;
        std::function<void()> prepare;
        int clavier;
        std::string message;
    };
    const Cas cas[] = {
        {"nom vide", [&] { f->EditNomAbscisse->setText("  "); }, 0,
         "Le nom de l'abscisse doit préalablement être renseigné"},
        {"abscisse clavier nommée", [&] { f->EditNomAbscisse->setText("Volume"); }, 0, ""},
        {"abscisse instrumentée sans ordonnée",
         [&] {
             if (!f->CaseAbscisseInstrumente->isChecked()) f->CaseAbscisseInstrumente->click();
             f->ComboBoxAbscisseInstrumente->setCurrentIndex(0);
         },
         0, "Une ordonnée doit être définie"},
        {"abscisse instrumentée et une ordonnée clavier", [&] {}, 1, ""},
        {"abscisse instrumentée sans choix", [&] { f->ComboBoxAbscisseInstrumente->setCurrentIndex(-1); }, 1,
         "l'abscisse instrumentée doit préalablement être renseignée"},
    };
    for (const Cas& k : cas) {
        k.prepare();
        controle->Parametre().IHMToParametreAcquisition(true, false);
        controle->PreparationAcquisition(false);
        EXPECT_EQ(TFicheAcquisitionPasAPas::Verifie(f, k.clavier), k.message) << k.nom;
    }

    // From the program's start: the message, and no window.
    f->ComboBoxAbscisseInstrumente->setCurrentIndex(0);
    f->bsSkinTrackEditNbClavier->setValue(0);
    bool fenetre = false;
    const TApres regard(200, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFicheAcquisitionPasAPas*>(w) && w->isVisible()) fenetre = true;
    });
    const TGardeFenetreModale garde(3000);
    Vus.clear();
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    Attends([] { return false; }, 300);
    EXPECT_FALSE(fenetre);
    EXPECT_TRUE(Vu("Une ordonnée doit être définie")) << ::testing::PrintToString(Vus);
    EXPECT_FALSE(fiche->AcqusitionEnCours);
}

TEST_F(PanneauPasAPas, LignesEtPrefixes) {
    PagePasAPas({0, 1}, 0);
    TFicheAcquisitionPasAPas w;
    w.Prepare(0, "", "Volume", kLitre, false, -1);
    // Two input rows (read-only), then the abscissa row.
    ASSERT_EQ(w.Lignes().size(), 3u);
    EXPECT_FALSE(w.Lignes()[0]->Editable());
    EXPECT_FALSE(w.Lignes()[0]->bsSkinEditValeur->isEnabled());
    EXPECT_TRUE(Abscisse(w)->Editable());
    EXPECT_TRUE(Abscisse(w)->FrameAbbscisse);
    EXPECT_EQ(Abscisse(w)->bsSkinLabelNom->text(), "Volume");
    EXPECT_FALSE(w.IsAbscisseInstrumentee);

    struct Cas {
        const char* unite;
        QStringList items;
        int choisi;
        int32_t exposant;
    };
    const Cas cas[] = {
        {kLitre, {"L", "mL"}, 1, -3},
        {kHecto, {"h", ""}, 0, 2},
        {kKilo, {"kg", "g"}, 0, 3},
    };
    for (const Cas& k : cas) {
        TFrameEntreePasAPas* l = w.CreationFrame("x", k.unite, false, false, false, false, -1);
        QStringList items;
        for (int i = 0; i < l->ComboBoxUnite->count(); ++i) items << l->ComboBoxUnite->itemText(i);
        EXPECT_EQ(items, k.items) << k.unite;
        EXPECT_EQ(l->ComboBoxUnite->currentIndex(), k.choisi) << k.unite;
        EXPECT_EQ(l->Exposant, k.exposant) << k.unite;
        EXPECT_FALSE(l->ComboBoxUnite->isHidden());
        EXPECT_TRUE(l->LabelUnite->isHidden());
    }
    // Another prefix keeps the typed quantity: 12.5 mL are 0.0125 L.
    TFrameEntreePasAPas* l = w.CreationFrame("x", kLitre, false, false, false, false, -1);
    l->SetTexte(Nombre("12.5"));
    l->ComboBoxUnite->setCurrentIndex(0);
    EXPECT_EQ(l->Exposant, 0);
    double v = 0;
    ASSERT_TRUE(l->ValeurSansPrefixe(v));
    EXPECT_DOUBLE_EQ(v, 0.0125);
    // A long name is shortened with "...".
    TFrameEntreePasAPas* longue = w.CreationFrame("Une ordonnée au nom vraiment très long", "", false, false, false, false, -1);
    EXPECT_TRUE(longue->bsSkinLabelNom->text().endsWith("..."));
    EXPECT_LE(longue->bsSkinLabelNom->fontMetrics().horizontalAdvance(longue->bsSkinLabelNom->text()), 79);
    w.Termine();
}

TEST_F(PanneauPasAPas, PointsClavierPrefixeEtReprise) {
    PagePasAPas({3}, 1);
    TFicheAcquisitionPasAPas w;
    w.Prepare(1, "", "Volume", kLitre, false, -1);
    ASSERT_EQ(w.Lignes().size(), 3u);
    TFrameEntreePasAPas* clavier = w.Lignes()[1];
    TFrameEntreePasAPas* x = Abscisse(w);
    ASSERT_TRUE(clavier->Editable());

    // A keyboard row empty: "Acquérir" disabled, and Enter in the last row posts nothing.
    x->SetTexte(Nombre("1"));
    w.ValideBoutonAcquerir();
    EXPECT_FALSE(w.bsSkinButtonAcquerir->isEnabled());
    w.Suivant();
    EXPECT_FALSE(w.Demande_Acq);
    clavier->SetTexte(Nombre("10"));
    w.ValideBoutonAcquerir();
    EXPECT_TRUE(w.bsSkinButtonAcquerir->isEnabled());
    w.Suivant();
    EXPECT_TRUE(w.Demande_Acq);
    w.Demande_Acq = false;

    // Abscissas typed in mL are recorded in L.
    const char* valeurs[][2] = {{"12.5", "10"}, {"20", "20"}, {"30", "30"}};
    for (auto& p : valeurs) {
        x->SetTexte(Nombre(p[0]));
        clavier->SetTexte(Nombre(p[1]));
        w.ValideBoutonAcquerir();
        Demande(w);
    }
    EXPECT_EQ(w.IPrecAbscisse, 3);
    EXPECT_EQ(w.bsSkinLabelPoint->text(), QString::fromStdString(i18n::_("Point Acquis : %d")).replace("%d", "3"));
    EXPECT_EQ(x->Texte(), "");
    // Units may no longer change once points are recorded.
    EXPECT_FALSE(x->ComboBoxUnite->isEnabled());
    const std::string k0 = IDFClavier(0);
    ASSERT_FALSE(k0.empty());
    EXPECT_EQ(Colonne(k0, false), (std::vector<double>{10, 20, 30}));
    const std::vector<double> abscisses = Colonne(k0, true);
    ASSERT_EQ(abscisses.size(), 3u);
    EXPECT_DOUBLE_EQ(abscisses[0], 0.0125);
    EXPECT_DOUBLE_EQ(abscisses[2], 0.03);
    EXPECT_EQ(Colonne(IDFCourbe(3), true).size(), 3u);

    // "Précédent" twice: the point two back is shown, then replaced; the view moves forward by one.
    EXPECT_FALSE(w.BoutonPrecedent->isHidden());
    EXPECT_TRUE(w.bsSkinButtonSuivant->isHidden());
    w.ActionSuivantOuPrec(-1);
    w.ActionSuivantOuPrec(-1);
    EXPECT_EQ(w.FIndexRelatif, -2);
    EXPECT_FALSE(w.bsSkinButtonSuivant->isHidden());
    double v = 0;
    ASSERT_TRUE(TexteVersFlottant(clavier->Texte().toStdString(), v));
    EXPECT_DOUBLE_EQ(v, 20);
    ASSERT_TRUE(TexteVersFlottant(x->Texte().toStdString(), v));
    EXPECT_DOUBLE_EQ(v, 20);
    clavier->SetTexte(Nombre("25"));
    Demande(w);
    EXPECT_TRUE(w.Demande_Suivant);
    w.Tick();
    EXPECT_FALSE(w.Demande_Suivant);
    EXPECT_EQ(w.FIndexRelatif, -1);
    EXPECT_EQ(Colonne(k0, false), (std::vector<double>{10, 25, 30}));
    EXPECT_EQ(w.IPrecAbscisse, 3);
    // Back to a new point: the rows are emptied.
    w.ActionSuivantOuPrec(1);
    EXPECT_EQ(w.FIndexRelatif, 0);
    EXPECT_EQ(clavier->Texte(), "");
    EXPECT_TRUE(w.bsSkinButtonSuivant->isHidden());

    // A text that is no number: the error names the row, nothing is recorded.
    clavier->SetTexte("abc");
    x->SetTexte(Nombre("40"));
    w.ValideBoutonAcquerir();
    Vus.clear();
    Demande(w);
    EXPECT_TRUE(Vu("La valeur")) << ::testing::PrintToString(Vus);
    EXPECT_EQ(Colonne(k0, false).size(), 3u);
    EXPECT_EQ(clavier->Texte(), "abc");
    w.Termine();
}

TEST_F(PanneauPasAPas, ToucheDesLignes) {
    PagePasAPas({3}, 1);
    TFicheAcquisitionPasAPas w;
    w.Prepare(1, "", "Volume", "", false, -1);
    ASSERT_EQ(w.Lignes().size(), 3u);
    TFrameEntreePasAPas* clavier = w.Lignes()[1];
    TFrameEntreePasAPas* x = Abscisse(w);
    auto touche = [](TFrameEntreePasAPas* l, Qt::Key k, const QString& texte,
                     Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent appui(QEvent::KeyPress, k, m, texte);
        QCoreApplication::sendEvent(l->bsSkinEditValeur, &appui);
        QKeyEvent relache(QEvent::KeyRelease, k, m, texte);
        QCoreApplication::sendEvent(l->bsSkinEditValeur, &relache);
    };
    // "." and "," (the numeric pad's key too) give the current decimal separator.
    const QString sep = QString(QChar(PiroxSeparateurDecimal()));
    touche(clavier, Qt::Key_1, "1");
    touche(clavier, Qt::Key_Period, ".");
    touche(clavier, Qt::Key_5, "5");
    EXPECT_EQ(clavier->Texte(), "1" + sep + "5");
    clavier->SetTexte(QString());
    touche(clavier, Qt::Key_2, "2");
    touche(clavier, Qt::Key_Comma, ",", Qt::KeypadModifier);
    touche(clavier, Qt::Key_5, "5");
    EXPECT_EQ(clavier->Texte(), "2" + sep + "5");
    // Keys re-validate "Acquérir"; Enter from the last row posts the request only when enabled.
    EXPECT_FALSE(w.bsSkinButtonAcquerir->isEnabled());
    touche(x, Qt::Key_Return, "\r");
    EXPECT_FALSE(w.Demande_Acq);
    touche(x, Qt::Key_7, "7");
    EXPECT_TRUE(w.bsSkinButtonAcquerir->isEnabled());
    touche(x, Qt::Key_Return, "\r");
    EXPECT_TRUE(w.Demande_Acq);
    w.Tick();
    EXPECT_EQ(w.IPrecAbscisse, 1);
    EXPECT_EQ(Colonne(IDFClavier(0), true), (std::vector<double>{7}));
    EXPECT_EQ(Colonne(IDFClavier(0), false), (std::vector<double>{2.5}));
    w.Termine();
}

TEST_F(PanneauPasAPas, TitrageProposeLesVolumes) {
    // Input 3 carries the output, held at 0 V: a flat curve.
    PagePasAPas({3}, 0);
    TFicheAcquisitionPasAPas w;
    w.Prepare(0, "", "Volume", kLitre, true, -1);
    ASSERT_TRUE(w.fTitrage);
    TFrameEntreePasAPas* x = Abscisse(w);
    EXPECT_EQ(x->Exposant, -3);
    EXPECT_EQ(x->Texte(), "0");
    // No retaking in titration.
    EXPECT_TRUE(w.BoutonPrecedent->isHidden());
    const double proposes[] = {0.1, 0.2, 0.3, 1.3};
    for (double attendu : proposes) {
        w.ValideBoutonAcquerir();
        Demande(w);
        EXPECT_EQ(x->Texte().toStdString(), FloatToStrFixed(attendu, 4, 2)) << attendu;
    }
    EXPECT_TRUE(w.BoutonPrecedent->isHidden());
    const std::vector<double> volumes = Colonne(IDFCourbe(3), true);
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_NEAR(volumes[3], 0.0003, 1e-12);

    // The same volume again is refused, and nothing is recorded.
    x->SetTexte(Nombre("0.3"));
    w.ValideBoutonAcquerir();
    Vus.clear();
    Demande(w);
    EXPECT_TRUE(Vu("Il n'est pas possible d'avoir une abscisse égale ou inferieure à la précédente"))
        << ::testing::PrintToString(Vus);
    EXPECT_EQ(Colonne(IDFCourbe(3), true).size(), 4u);
    w.Termine();
}

TEST_F(PanneauPasAPas, EntreeSansValeurEtTRMS) {
    PagePasAPas({0}, 1);
    TFicheAcquisitionPasAPas w;
    w.Prepare(1, "", "Volume", "", false, -1);
    ASSERT_EQ(w.Lignes().size(), 3u);
    w.AfficheApercu("0.5\r");
    EXPECT_FALSE(w.Lignes()[0]->Texte().isEmpty());
    w.AfficheApercu("---\r");
    EXPECT_EQ(w.Lignes()[0]->Texte(), "");
    w.Lignes()[1]->SetTexte("1");
    Abscisse(w)->SetTexte("1");
    w.bsSkinCheckRadioBoxTRMS->setChecked(true);
    w.ValideBoutonAcquerir();
    Vus.clear();
    Demande(w);
    EXPECT_TRUE(Vu("Acquisition TRMS impossible - Signal non périodique")) << ::testing::PrintToString(Vus);
    EXPECT_EQ(w.IPrecAbscisse, 0);
    // The live values come from the library, one per input.
    w.bsSkinCheckRadioBoxTRMS->setChecked(false);
    w.RaffraichirApercu();
    double v = NAN;
    EXPECT_TRUE(TexteVersFlottant(w.Lignes()[0]->Texte().toStdString(), v)) << w.Lignes()[0]->Texte().toStdString();
    w.Termine();
}

// A box that stops answering while the window is open: the live values go blank and the failure is
// said once, not at every refresh; once the box answers again they come back, and a new failure is
// said again.
TEST_F(PanneauPasAPas, ApercuEnPanneDitUneFois) {
    PagePasAPas({0}, 1);
    TFicheAcquisitionPasAPas w;
    w.Prepare(1, "", "Volume", "", false, -1);
    ASSERT_EQ(w.Lignes().size(), 3u);
    auto messages = [&] {
        return std::count_if(Vus.begin(), Vus.end(),
                             [](const std::string& v) { return v.find("ne répond pas") != std::string::npos; });
    };
    Vus.clear();
    for (int panne = 1; panne <= 2; ++panne) {
        SCOPED_TRACE(panne);
        TDemandeFauteSimule d{"ReponseAbsente", 0, -1, 0, 0};
        ASSERT_NE(controle->Carte().Detection().BoitierSimule(BS_Faute, &d), -2);
        for (int i = 0; i < 4; ++i) {
            w.Apercu();
            EXPECT_EQ(w.Lignes()[0]->Texte(), "");
        }
        EXPECT_EQ(messages(), panne) << ::testing::PrintToString(Vus);
        TDemandeFauteSimule fin{"ReponseAbsente", 0, 0, 0, 0};
        controle->Carte().Detection().BoitierSimule(BS_Faute, &fin);
        w.Apercu();
        EXPECT_FALSE(w.Lignes()[0]->Texte().isEmpty());
        EXPECT_EQ(messages(), panne) << ::testing::PrintToString(Vus);
    }
    w.Termine();
}

TEST_F(PanneauPasAPas, CalibreDUMIRemisALaFermeture) {
    ComPtr<ICapteur_Q7> capteur = outilscarte::CapteurQ7Entree(4);
    ASSERT_TRUE(capteur);
    EXPECT_FALSE(outilscarte::CapteurQ7Entree(0));
    OleCheck(capteur->Set_ModeAcq(1));
    {
        TFicheAcquisitionPasAPas w;
        TFrameEntreePasAPas* l = w.CreationFrame("Son", "", true, false, true, false, 4);
        EXPECT_FALSE(l->PanelDUMIQ7->isHidden());
        EXPECT_EQ(l->LabelDUMIQ7->text(), QString::fromStdString(i18n::_("Diminuer")));
        l->BasculeCalibreDUMI();
        EXPECT_EQ(l->LabelDUMIQ7->text(), QString::fromStdString(i18n::_("Augmenter")));
        int32_t mode = -1;
        OleCheck(capteur->Get_ModeAcq(&mode));
        EXPECT_EQ(mode, 0);
        TFrameEntreePasAPas* autre = w.CreationFrame("EA0", "", true, false, false, false, -1);
        EXPECT_TRUE(autre->PanelDUMIQ7->isHidden());
    }
    int32_t mode = -1;
    OleCheck(capteur->Get_ModeAcq(&mode));
    EXPECT_EQ(mode, 1);
}

TEST_F(PanneauPasAPas, AcquisitionDepuisLePanneau) {
    Entrees({3});
    Page(f->TS_PasAPas);
    f->EditNomAbscisse->setText("Volume");
    f->bsSkinCheckRadioBoxEntreeClavier->click();
    f->bsSkinTrackEditNbClavier->setValue(1);
    bool ouverte = false;
    std::string echec;
    auto pilote = [&] {
        TFicheAcquisitionPasAPas* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TFicheAcquisitionPasAPas*>(t); p && p->isVisible()) w = p;
        if (!w) {
            echec = "pas de fenêtre";
            return;
        }
        ouverte = true;
        if (w->Lignes().size() != 3) {
            echec = "lignes";
            w->close();
            return;
        }
        TFrameEntreePasAPas* clavier = w->Lignes()[1];
        TFrameEntreePasAPas* x = w->Lignes()[2];
        const char* points[][2] = {{"1", "10"}, {"2", "20"}, {"3", "30"}};
        int n = 0;
        for (auto& p : points) {
            x->SetTexte(Nombre(p[0]));
            clavier->SetTexte(Nombre(p[1]));
            w->ValideBoutonAcquerir();
            w->bsSkinButtonAcquerir->click();
            ++n;
            if (!Attends([&] { return w->IPrecAbscisse == n; })) echec = "point " + std::to_string(n);
        }
        // The last point retaken.
        w->BoutonPrecedent->click();
        if (!Attends([&] { return w->FIndexRelatif == -1 && !clavier->Texte().isEmpty(); })) echec = "précédent";
        clavier->SetTexte(Nombre("33"));
        w->ValideBoutonAcquerir();
        w->bsSkinButtonAcquerir->click();
        if (!Attends([&] { return w->FIndexRelatif == 0 && !w->Demande_Suivant; })) echec = "reprise";
        w->close();
    };
    const TApres pilotage(300, pilote);
    const TGardeFenetreModale garde(20000);
    fiche->Execute([&] { controle->ActionAcquisition(false); });
    EXPECT_TRUE(ouverte);
    EXPECT_EQ(echec, "");
    EXPECT_FALSE(fiche->AcqusitionEnCours);
    EXPECT_TRUE(fiche->menuBar()->isEnabled());
    const std::string k0 = IDFClavier(0);
    EXPECT_EQ(Colonne(k0, false), (std::vector<double>{10, 20, 33}));
    EXPECT_EQ(Colonne(k0, true), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Colonne(IDFCourbe(3), true), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(Vu("n'est pas disponible")) << ::testing::PrintToString(Vus);
}

} // namespace
