// The brake set-point of the motor edition: the profile's samples (no point, one point, eight points,
// two points at one time), the points added and removed, the torque-law text both ways, its
// notifications, and in the main window on the simulated Q7 box the samples of output 0 and the
// document block read back.
#include "app/acquisition/frameconsignemoteur.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/parametreconsignemoteur.h"
#include "core/base/langue/i18n.h"
#include "core/base/xml/fichierblocs.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/monhint.h"
#include "app/main/fichegraphique.h"
#include "app/main/managerplandetravail.h"
#include "shared/runtime.h"
#include "tests/app/panneau_environnement.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<double> Y(const TParametreConsigneMoteur& p, int32_t n) {
    std::vector<double> x, y;
    p.Echantillons(n, 0.01, x, y);
    return y;
}

TEST(ParametreConsigneMoteur, ProfilsEnEchantillons) {
    TParametreConsigneMoteur p;
    // No point: one straight line from the initial to the final value.
    std::vector<double> y = Y(p, 101);
    ASSERT_EQ(y.size(), 101u);
    for (size_t k = 0; k < y.size(); ++k) EXPECT_NEAR(y[k], static_cast<double>(k), 1e-9) << k;

    // The first point halfway, then one at 50 % and 80 %: 1.6 a sample, then 0.4.
    ASSERT_TRUE(p.AjouteUneEtape());
    EXPECT_EQ(p.Etape(0).Abscisse, 50);
    EXPECT_EQ(p.Etape(0).Valeur, 50);
    p.Etape(0).Valeur = 80;
    y = Y(p, 101);
    EXPECT_NEAR(y[1], 1.6, 1e-9);
    EXPECT_NEAR(y[50], 80, 1e-9);
    EXPECT_NEAR(y[51], 80.4, 1e-9);
    EXPECT_NEAR(y[100], 100, 1e-9);

    // Eight points, each halfway to the end; a ninth is refused.
    for (int i = 1; i < 8; ++i) ASSERT_TRUE(p.AjouteUneEtape()) << i;
    EXPECT_EQ(p.NombreEtapes(), 8);
    EXPECT_FALSE(p.AjouteUneEtape());
    EXPECT_EQ(p.NombreEtapes(), 8);
    EXPECT_EQ(p.Etape(1).Abscisse, 75);
    EXPECT_EQ(p.Etape(1).Valeur, 90);
    const std::vector<TParametreDetailEtapeConsigneMoteur> s = p.Segments(1001);
    ASSERT_EQ(s.size(), 9u);
    int32_t total = 0;
    for (const auto& d : s) {
        EXPECT_GE(d.DureeEnPoint, 1);
        total += d.DureeEnPoint;
    }
    EXPECT_EQ(total, 1000);
    y = Y(p, 1001);
    // Each point's value reached at its own sample, the final value at the last one.
    for (int i = 0; i < 8; ++i) {
        const size_t k = static_cast<size_t>(s[static_cast<size_t>(i)].Fin);
        EXPECT_NEAR(y[k], p.Etape(i).Valeur, 1e-9) << i;
    }
    EXPECT_NEAR(y[1000], 100, 1e-9);
    ASSERT_TRUE(p.SupprimeUneEtape());
    EXPECT_EQ(p.NombreEtapes(), 7);
}

TEST(ParametreConsigneMoteur, DeuxPointsAuMemeInstant) {
    TParametreConsigneMoteur p;
    p.AjouteUneEtape();
    p.AjouteUneEtape();
    p.Etape(1).Abscisse = 50;
    const std::vector<TParametreDetailEtapeConsigneMoteur> s = p.Segments(101);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].DureeEnPoint, 50);
    EXPECT_EQ(s[1].DureeEnPoint, 1);
    EXPECT_EQ(s[2].DureeEnPoint, 49);
}

TEST(ParametreConsigneMoteur, PointsDeplacesDansUnGraphe) {
    TParametreConsigneMoteur p;
    p.AjouteUneEtape();
    p.AjouteUneEtape();
    // Over 2 s: the ten points as value then time.
    const std::string t = p.TexteLoiCouple(2, 100);
    std::vector<std::string> lignes;
    for (size_t d = 0, f; (f = t.find("\r\n", d)) != std::string::npos; d = f + 2) lignes.push_back(t.substr(d, f - d));
    ASSERT_EQ(lignes.size(), 20u) << t;
    const char sep = PiroxSeparateurDecimal();
    EXPECT_EQ(lignes[2], "50");
    EXPECT_EQ(lignes[3], "1");
    EXPECT_EQ(lignes[5], std::string("1") + sep + "5");
    EXPECT_EQ(lignes[6], "100");
    EXPECT_EQ(lignes[7], std::string("1") + sep + "98");

    // Dragged: 20 lines, values and times clamped to 0..100 %.
    const std::string deplace = "-5\r\n0\r\n40\r\n0,5\r\n70\r\n9\r\n130\r\n2\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    p.DeplaceLesPointLoiCouple(deplace, 2);
    EXPECT_EQ(p.ValeurInitiale, 0);
    EXPECT_EQ(p.Etape(0).Valeur, 40);
    EXPECT_EQ(p.Etape(0).Abscisse, 25);
    EXPECT_EQ(p.Etape(1).Valeur, 70);
    EXPECT_EQ(p.Etape(1).Abscisse, 100);
    EXPECT_EQ(p.ValeurFinale, 100);

    // Nineteen lines, or a line that is not a number: nothing changes.
    for (const std::string& mauvais : {deplace.substr(0, deplace.rfind("0\r\n")),
                                       std::string("x\r\n") + deplace.substr(deplace.find("\r\n") + 2)}) {
        EXPECT_THROW(p.DeplaceLesPointLoiCouple(mauvais, 2), std::exception) << mauvais;
        EXPECT_EQ(p.Etape(0).Valeur, 40);
        EXPECT_EQ(p.Etape(0).Abscisse, 25);
        EXPECT_EQ(p.ValeurInitiale, 0);
    }
}

TEST(ParametreConsigneMoteur, BlocDuDocument) {
    TParametreConsigneMoteur p;
    p.AjouteUneEtape();
    p.AjouteUneEtape();
    p.Etape(1).Valeur = 12.5;
    p.ValeurInitiale = 5;
    const std::string xml = p.GetDataXML(TParametreConsigneMoteur::Tag);
    TParametreConsigneMoteur lu;
    lu.SetDataXML(TParametreConsigneMoteur::Tag, xml);
    ASSERT_EQ(lu.NombreEtapes(), 2) << xml;
    EXPECT_EQ(lu.Etape(1).Valeur, 12.5);
    EXPECT_EQ(lu.Etape(1).Abscisse, p.Etape(1).Abscisse);
    EXPECT_EQ(lu.ValeurInitiale, 5);
    EXPECT_EQ(lu.ValeurFinale, 100);
}

TEST(ParametreConsigneMoteur, TexteDesPourcentages) {
    const char sep = PiroxSeparateurDecimal();
    EXPECT_EQ(TFrameConsigneMoteur::ValeurPourcentToString(33.333), std::string("33") + sep + "3 %");
    EXPECT_EQ(TFrameConsigneMoteur::ValeurPourcentToString(50), "50 %");
}

// What the frame tells the document, without a card.
class HoteEspion : public THoteAcquisition {
public:
    struct TAvis {
        int32_t Type, P1;
        std::string Texte;
    };
    std::vector<TAvis> Avis;
    void Avertir(int32_t type, int32_t p1, int32_t, const std::string& texte) override {
        Avis.push_back({type, p1, texte});
    }
};

class ConsigneFreinSeule : public ::testing::Test {
protected:
    void SetUp() override {
        AssureApplication();
        SetHoteAcquisition(&hote);
    }
    void TearDown() override { SetHoteAcquisition(nullptr); }
    HoteEspion hote;
};

TEST_F(ConsigneFreinSeule, NotificationsDesPointsEtSansCarte) {
    TFrameConsigneMoteur f;
    f.idfSortie2D = "{00000000-0000-0000-0000-000000000001}";
    f.AjouteUneEtape();
    // No card: no output, no notification.
    EXPECT_TRUE(hote.Avis.empty());
    EXPECT_EQ(f.FListeFrameParametres.size(), 1u);
    EXPECT_EQ(f.FListeFrameParametres[0]->bsSkinEditValeur->text(), "50 %");
    f.AfficherLesPointLoiCouple();
    ASSERT_EQ(hote.Avis.size(), 2u);
    EXPECT_EQ(hote.Avis[0].Type, 42);
    EXPECT_EQ(hote.Avis[0].P1, 3);
    EXPECT_EQ(hote.Avis[0].Texte, f.idfSortie2D);
    EXPECT_EQ(hote.Avis[1].Type, 45);
    EXPECT_EQ(hote.Avis[1].Texte.rfind("0\r\n0\r\n50\r\n", 0), 0u) << hote.Avis[1].Texte;
    f.MasqueLesPointLoiCouple();
    ASSERT_EQ(hote.Avis.size(), 3u);
    EXPECT_EQ(hote.Avis[2].Type, 42);
    EXPECT_EQ(hote.Avis[2].P1, 0);
    f.SupprimeUneEtape();
    EXPECT_TRUE(f.FListeFrameParametres.empty());
}

class ConsigneFrein : public PanneauFenetre {
protected:
    std::string Edition() const override { return "PiroxMoteur"; }
    bool AvecEmission() const override { return false; }
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        frein = controle->FrameConsigneMoteur();
        ASSERT_NE(frein, nullptr);
    }
    TFrameConsigneMoteur* frein = nullptr;
};

TEST_F(ConsigneFrein, SortieConstruiteDepuisLeProfil) {
    Entrees({0});
    PointsEtTe("101", "10 ms");
    frein->AjouteUneEtape();
    frein->Parametre().Etape(0).Valeur = 80;
    frein->GestionSortie(false);
    ComPtr<ISorties> s;
    OleCheck(GetInstanceCarte()->Sorties(0, s.Put()));
    double ampli = 0;
    OleCheck(s->Get_AmpliSup(&ampli));
    EXPECT_EQ(ampli, 20);
    PSafeArray y = nullptr;
    OleCheck(s->Get_DataY(&y));
    ASSERT_NE(y, nullptr);
    ASSERT_GE(y->Size(), 101u);
    const std::vector<double> attendu = Y(frein->Parametre(), 101);
    for (size_t k = 0; k < 101; ++k) EXPECT_NEAR((*y)[k], attendu[k], 1e-9) << k;
    EXPECT_FALSE(frein->idfSortie2D.empty());
}

TEST_F(ConsigneFrein, BlocRelu) {
    frein->AjouteUneEtape();
    frein->AjouteUneEtape();
    const std::string bloc = frein->Parametre().GetDataXML(TParametreConsigneMoteur::Tag);
    controle->InitSpecifique();
    EXPECT_EQ(frein->Parametre().NombreEtapes(), 0);
    EXPECT_EQ(controle->OpenSpecifique(bloc), "");
    EXPECT_EQ(frein->Parametre().NombreEtapes(), 2);
    EXPECT_EQ(frein->FListeFrameParametres.size(), 2u);
}

// Opening a document in the motor edition rebuilds the output from its points without marking the
// document modified, however long the events are pumped after it.
TEST_F(ConsigneFrein, DocumentOuvertNonModifie) {
    Entrees({0});
    PointsEtTe("101", "10 ms");
    frein->AjouteUneEtape();
    const std::string doc = (dossier_ / "frein.pirox").string();
    ASSERT_TRUE(fiche->Save(doc, true));
    frein->SupprimeUneEtape();
    ASSERT_TRUE(fiche->Save(doc, true));
    frein->AjouteUneEtape();
    frein->AjouteUneEtape();
    ASSERT_TRUE(fiche->Save(doc, true));
    Vus.clear();
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(frein->Parametre().NombreEtapes(), 2);
    Attends([] { return false; }, 300);
    EXPECT_TRUE(fiche->fSauvegardeOk);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    // The output follows the points read.
    ComPtr<ISorties> s;
    OleCheck(GetInstanceCarte()->Sorties(0, s.Put()));
    PSafeArray y = nullptr;
    OleCheck(s->Get_DataY(&y));
    ASSERT_NE(y, nullptr);
    ASSERT_GE(y->Size(), 101u);
    const std::vector<double> attendu = Y(frein->Parametre(), 101);
    for (size_t k = 0; k < 101; ++k) EXPECT_NEAR((*y)[k], attendu[k], 1e-9) << k;
}

// A block cut anywhere is named in the reading report and leaves the
// set-point as it was: nothing is half-read.
TEST_F(ConsigneFrein, BlocIlliblesNommeEtRienDeLu) {
    TParametreConsigneMoteur source;
    for (int i = 0; i < 3; ++i) source.AjouteUneEtape();
    source.Etape(2).Valeur = 12.5;
    source.ValeurInitiale = 7;
    const std::string bloc = source.GetDataXML(TParametreConsigneMoteur::Tag);
    const std::string ligne = i18n::_("La consigne du frein") + "\r\n";
    // Cut after the opening tag at every tenth of the block.
    std::vector<std::string> mauvais;
    const size_t debut = bloc.find('>') + 1;
    for (int k = 1; k < 10; ++k) mauvais.push_back(bloc.substr(0, debut + (bloc.size() - debut) * static_cast<size_t>(k) / 10));
    for (const std::string& m : mauvais) {
        SCOPED_TRACE(m);
        controle->InitSpecifique();
        frein->AjouteUneEtape();
        EXPECT_EQ(controle->OpenSpecifique(m), ligne);
        ASSERT_EQ(frein->Parametre().NombreEtapes(), 1);
        EXPECT_EQ(frein->Parametre().Etape(0).Abscisse, 50);
        EXPECT_EQ(frein->Parametre().ValeurInitiale, 0);
        EXPECT_EQ(frein->FListeFrameParametres.size(), 1u);
    }

    // In a document: the other blocks are read, the report names the set-point.
    const std::string doc = (dossier_ / "coupe.pirox").string();
    frein->AjouteUneEtape();
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string contenu;
    uint64_t taille = 0;
    bool bom = false;
    ASSERT_TRUE(fichierblocs::LitTexte(doc, contenu, taille, bom));
    const std::string fermante = std::string("</") + TParametreConsigneMoteur::Tag + ">";
    const size_t f = contenu.find(fermante);
    ASSERT_NE(f, std::string::npos);
    contenu.erase(f - 20, 20 + fermante.size());
    fichierblocs::EcritFichier(doc, {contenu}, true);
    Vus.clear();
    controle->InitSpecifique();
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(frein->Parametre().NombreEtapes(), 0);
    EXPECT_TRUE(std::any_of(Vus.begin(), Vus.end(), [](const std::string& v) {
        return v.find(i18n::_("La consigne du frein")) != std::string::npos;
    })) << ::testing::PrintToString(Vus);
}

// An invalid timing on the panel hides the torque-law points of the graphs and builds no output; a
// valid one shows them again.
TEST_F(ConsigneFrein, PointsMasquesSurUnCadencementInvalide) {
    fiche->resize(1200, 900);
    fiche->CreationPlanDeTravail();
    fiche->show();
    TManagerPlanDeTravail* plan = fiche->ManagerPlanDeTravail();
    ASSERT_NE(plan, nullptr);
    ASSERT_GE(plan->NombreFicheGraphiqueVisible(), 1);
    TFrameGraphique2D* g = plan->FicheGraphiqueVisible(0)->FrameGraphique2D1;
    ASSERT_NE(g, nullptr);
    auto utilises = [&] {
        int n = 0;
        for (int i = 0; i < 10; ++i) n += g->QuelMonHint(i)->Tag == 1;
        return n;
    };
    Entrees({0});
    PointsEtTe("101", "10 ms");
    frein->AjouteUneEtape();
    EXPECT_EQ(utilises(), 3);
    ComPtr<ISorties> s;
    OleCheck(GetInstanceCarte()->Sorties(0, s.Put()));
    auto taille = [&] {
        PSafeArray y = nullptr;
        OleCheck(s->Get_DataY(&y));
        return y ? y->Size() : 0u;
    };
    ASSERT_EQ(taille(), 101u);

    // Too few points typed: refused, the timing and the points shown stay.
    f->EditNbPoint->setText("5");
    emit f->EditNbPoint->editingFinished();
    EXPECT_EQ(f->EditNbPoint->text(), "101");
    EXPECT_FALSE(std::isnan(f->TeTemporelle));
    EXPECT_EQ(utilises(), 3);
    // No points: no period, no points shown, the output left as it was.
    f->EditNbPoint->clear();
    emit f->EditNbPoint->editingFinished();
    EXPECT_TRUE(std::isnan(f->TeTemporelle));
    EXPECT_EQ(utilises(), 0);
    frein->AjouteUneEtape();
    EXPECT_EQ(utilises(), 0);
    EXPECT_EQ(taille(), 101u);

    f->EditNbPoint->setText("201");
    emit f->EditNbPoint->editingFinished();
    EXPECT_FALSE(std::isnan(f->TeTemporelle));
    EXPECT_EQ(utilises(), 4);
    EXPECT_EQ(taille(), 201u);

    // No points at all: hidden again, the output kept.
    f->EditNbPoint->clear();
    emit f->EditNbPoint->editingFinished();
    EXPECT_TRUE(std::isnan(f->TeTemporelle));
    EXPECT_EQ(utilises(), 0);
    EXPECT_EQ(taille(), 201u);
}

// Values out of range in the block of a document: brought into 0 to 100 % (at most 8 points), the
// set-point listed among the damaged parts of the reading report with each change; no sample of
// the output leaves 0 to 100 %.
TEST_F(ConsigneFrein, BlocHorsPlageRameneEtSignale) {
    const std::string ligne = i18n::_("La consigne du frein") + "\r\n";
    struct {
        const char* Cas;
        std::function<void(TParametreConsigneMoteur&)> Regle;
        std::string Corrections;
    } const cas[] = {
        {"valide", [](TParametreConsigneMoteur&) {}, ""},
        {"point à (250 %, -40 %)",
         [](TParametreConsigneMoteur& p) {
             p.Etape(0).Abscisse = 250;
             p.Etape(0).Valeur = -40;
         },
         "   - Abscisse 1 : 250 remplacé par 100\r\n   - Valeur 1 : -40 remplacé par 0\r\n"},
        {"valeurs initiale et finale", [](TParametreConsigneMoteur& p) {
             p.ValeurInitiale = -1;
             p.ValeurFinale = 1000;
         }, "   - Valeur Initiale : -1 remplacé par 0\r\n   - Valeur finale : 1000 remplacé par 100\r\n"},
        {"neuf points", [](TParametreConsigneMoteur& p) {
             while (p.AjouteUneEtape()) {
             }
             p.ListeEtape.Add();
         }, "   - Points de définition : 9 remplacé par 8\r\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        TParametreConsigneMoteur source;
        source.AjouteUneEtape();
        c.Regle(source);
        const std::string bloc = source.GetDataXML(TParametreConsigneMoteur::Tag);
        controle->InitSpecifique();
        EXPECT_EQ(controle->OpenSpecifique(bloc), c.Corrections.empty() ? std::string() : ligne + c.Corrections);
        const TParametreConsigneMoteur& p = frein->Parametre();
        EXPECT_LE(p.NombreEtapes(), TParametreConsigneMoteur::NombreMaxEtapes);
        for (double v : Y(p, 1001)) {
            EXPECT_GE(v, -1e-9);
            EXPECT_LE(v, 100 + 1e-9);
        }
    }

    // In a document: the report lists the set-point, and the file is not replaced without a question.
    frein->Parametre().InitValeur();
    frein->Parametre().AjouteUneEtape();
    frein->Parametre().Etape(0).Abscisse = 250;
    frein->Parametre().Etape(0).Valeur = -40;
    const std::string doc = (dossier_ / "hors-plage.pirox").string();
    ASSERT_TRUE(fiche->Save(doc, true));
    Vus.clear();
    controle->InitSpecifique();
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(Vus, std::vector<std::string>{"1:Impossible de lire:\r\n" + ligne +
                                            "   - Abscisse 1 : 250 remplacé par 100\r\n   - Valeur 1 : -40 remplacé par 0\r\n"});
    EXPECT_EQ(frein->Parametre().Etape(0).Abscisse, 100);
    EXPECT_EQ(frein->Parametre().Etape(0).Valeur, 0);
    EXPECT_FALSE(fiche->fEcrasementOk);
}

} // namespace
