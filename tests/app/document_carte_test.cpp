// Opening a document recorded with the simulated box: with the same card it reads as saved; recorded
// with another card, the user is told, no input is made active and the curves are no longer tied to
// the inputs; a document without a recorded card is read without a word.
#include "tests/app/panneau_environnement.h"

#include "app/main/demarrage.h"
#include "core/base/xml/fichierblocs.h"

namespace {

class DocumentCarte : public PanneauFenetre {};

TEST_F(DocumentCarte, RecordedCardComparedWithTheLoadedOne) {
    Entrees({0, 2});
    PointsEtTe("20", "1 ms");
    controle->ActionAcquisition(false);
    ASSERT_FALSE(IDFCourbe(0).empty());
    const std::string doc = Chemin("carte" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string original;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, original, ansi));
    const std::string ouvrante = "<NOMCARTE>", fermante = "</NOMCARTE>";
    const size_t d = original.find(ouvrante);
    ASSERT_NE(d, std::string::npos);
    const size_t fin = original.find(fermante, d);
    ASSERT_NE(fin, std::string::npos);
    const std::string nomCarte = original.substr(d + ouvrante.size(), fin - d - ouvrante.size());
    ASSERT_FALSE(nomCarte.empty());

    struct Cas {
        const char* quoi;
        std::string carte; // recorded in the document
        std::string message;
        bool entrees; // inputs 0 and 2 active again
        bool liaison; // input 0 still tied to its curve
    };
    const Cas cas[] = {
        {"same card", nomCarte, "", true, true},
        {"no card recorded", "", "", true, true},
        {"another card", "Kalto-PCI",
         "2:Le fichier à été enregistré avec une carte Kalto-PCI.\r\nPour une relecture a l'identique "
         "utiliser le "
         "même type de carte",
         false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        std::string texte = original;
        texte.replace(d + ouvrante.size(), nomCarte.size(), c.carte);
        fichierblocs::EcritFichier(doc, {texte}, true);
        fiche->Init(true, false);
        Entrees({});
        Vus.clear();
        ASSERT_TRUE(fiche->Open(doc));
        const std::string vu = Vus.empty() ? std::string() : Vus.front();
        EXPECT_EQ(vu, c.message);
        EXPECT_EQ(Vus.size(), c.message.empty() ? 0u : 1u);
        EXPECT_EQ(f->PanelEA[0]->isChecked(), c.entrees);
        EXPECT_EQ(f->PanelEA[2]->isChecked(), c.entrees);
        const std::string lien = IDFCourbe(0);
        EXPECT_EQ(!lien.empty() && lien != "{00000000-0000-0000-0000-000000000000}", c.liaison) << lien;
        EXPECT_FALSE(controle->Parametre().inhibeEntree);
    }

    // Saved in an edition without card: no acquisition block, read without a failure line.
    std::string sansCarte = original;
    const size_t debut = sansCarte.find("<BLOC-ACQUISTION ");
    const std::string finBloc = "</BLOC-ACQUISTION>";
    ASSERT_NE(debut, std::string::npos);
    sansCarte.erase(debut, sansCarte.find(finBloc, debut) + finBloc.size() - debut);
    fichierblocs::EcritFichier(doc, {sansCarte}, true);
    fiche->Init(true, false);
    Vus.clear();
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(DocumentCarte, ADocumentGivenAtStartKeepsItsAcquisitionSettings) {
    Entrees({0, 2});
    PointsEtTe("40", "2 ms");
    const std::string doc = Chemin("depart" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));

    // A new start with that document on its command line.
    fiche.reset();
    fiche = std::make_unique<TFicheMainBase>();
    fiche->CreationPlanDeTravail();
    Vus.clear();
    FinDemarrage(*fiche, doc);
    controle = fiche->ControleAcquisition();
    ASSERT_NE(controle, nullptr);
    f = controle->FrameAcquisition();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fiche->NomFichier, doc);
    EXPECT_TRUE(f->PanelEA[0]->isChecked());
    EXPECT_FALSE(f->PanelEA[1]->isChecked());
    EXPECT_TRUE(f->PanelEA[2]->isChecked());
    EXPECT_EQ(f->EditNbPoint->text(), "40");
    EXPECT_TRUE(fiche->fSauvegardeOk);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    // The start's splash screen goes with the program.
    FicheSplachScreen(true);
}

} // namespace
