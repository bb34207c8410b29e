// The main window on the PCI card kind, over the driver library and its simulated card: the card is
// loaded and seen as present (start-up keeps it), the panel offers the card's ranges, the differential
// pairs and every input as trigger source, the status bar names the card; the logic lines window
// drives the card's ports.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/fichelogique.h"
#include "app/acquisition/outilscarte.h"
#include "app/main/gestionfiche.h"

#include <QAction>
#include <QRadioButton>

namespace {

class PanneauPCI : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        Configuration_Fonction_Local()->SetValue(FctL_TypeCarte,
                                                 TVariantConfig(static_cast<int>(IC_KaltoPCI)));
        fPCI = true;
        controle->Carte().ChangementCarte();
        ASSERT_EQ(IndexCarteCourante(), IC_KaltoPCI);
    }
    void TearDown() override {
        if (fPCI && fiche) {
            Configuration_Fonction_Local()->SetValue(FctL_TypeCarte,
                                                     TVariantConfig(static_cast<int>(IC_KaltoQ7)));
            controle->Carte().ChangementCarte();
        }
        // The registry's windows go with the test (the logic window holds the card).
        GestionFiche().Init();
        LiberePCI();
        PanneauFenetre::TearDown();
    }
    bool fPCI = false;
};

TEST_F(PanneauPCI, CarteChargeeEtPanneau) {
    ICarte* carte = GetInstanceCarte();
    ASSERT_NE(carte, nullptr);
    TInfos infos;
    OleCheck(carte->Infos(&infos));
    EXPECT_EQ(infos.Nom, "Kalto-PCI");
    EXPECT_TRUE(controle->CartePresente());
    EXPECT_TRUE(controle->Carte().Detection().Vu(IC_KaltoPCI));
    // Start-up's detection keeps the configured card.
    controle->Carte().Detection_Tavomirel_Event(false, IC_KaltoPCI, false);
    EXPECT_EQ(IndexCarteCourante(), IC_KaltoPCI);
    EXPECT_EQ(controle->TexteStatusBarre(), "Kalto-PCI - Tavomirel");
    EXPECT_TRUE(f->isEnabled());

    // Eight inputs, the differential pairs, every checked input as trigger source.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(f->PanelEA[static_cast<size_t>(i)]->isHidden()) << i;
    EXPECT_FALSE(f->CaseDiffs[0]->isHidden());
    Entrees({0, 1, 2});
    f->RemplirTypeDeclanchement();
    QStringList sources;
    for (int k = 0; k < f->ComboBoxSynchro->count(); ++k)
        sources << f->ComboBoxSynchro->itemText(k);
    EXPECT_EQ(f->ComboBoxSynchro->count(), 5) << sources.join(", ").toStdString();

    // The range menu of an input sets the card's range.
    f->TagMenuEntree = 1;
    f->bsSkinPopupMenu_EntreePopup();
    for (QAction* a : f->ItemsCalibre)
        EXPECT_TRUE(a->isVisible());
    f->ItemsCalibre[2]->setChecked(true);
    f->SelectionCalibreEntree();
    IEntrees* e = nullptr;
    OleCheck(carte->Entrees(1, &e));
    int32_t calibre = -1;
    OleCheck(e->Get_IndexCalibreActif(&calibre));
    EXPECT_EQ(calibre, 2);
    std::string nom;
    ICalibres* c = nullptr;
    OleCheck(e->CalibreActif(&c));
    OleCheck(c->Get_Nom(&nom));
    EXPECT_EQ(nom, "-2.5/+2.5");
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

TEST_F(PanneauPCI, LignesLogiquesPilotentLesPortsDeLaCarte) {
    auto* w = dynamic_cast<TFicheLogique*>(GestionFiche().FicheParIndex(23));
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_TRUE(w->GroupBoxPortB->isEnabled());
    w->CaseSensPortBBit03->click();
    w->CaseSensPortBBit47->click();
    for (int i = 0; i < 8; ++i)
        w->CasePortBBit[static_cast<size_t>(i)]->setChecked(i == 0 || i == 2 || i == 7);
    w->CasePortBBit[0]->click();
    w->CasePortBBit[0]->click();
    // The card's port B, read back through its input register.
    ICarte* carte = GetInstanceCarte();
    for (const auto& [port, valeur] : {std::pair{0, 5}, {1, 8}}) {
        ILogiques* l = nullptr;
        OleCheck(carte->Logiques(port, &l));
        int32_t v = -1;
        OleCheck(l->Get_Direction(&v));
        EXPECT_EQ(v, 1) << port;
        OleCheck(l->Get_Valeur(&v));
        EXPECT_EQ(v, valeur) << port;
    }
    w->close();
}

} // namespace
