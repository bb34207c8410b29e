// The curve properties window over the real document library: live edits taken back by "Annuler",
// names refused, the layouts of a display's variable, unit lists and their completion, the style and
// colour choices, new curves and virtual XY inputs, and the places that open it (graph menu,
// spreadsheet "Nouvelle").
#include "app/graph/ficheselectionstylecourbe.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/feuillegraphique.h"
#include "app/processing/fichetableur.h"
#include "tests/app/proprietes_environnement.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Fixture around one curve, U, of three points, with its ordinate y and its abscissa x taken as
// separate variables. Tests change fields in the window and read the result from y and x, so they
// check the document and not merely what is displayed.
class ProprieteCourbe : public EnvironnementProprietes {
protected:
    void SetUp() override {
        EnvironnementProprietes::SetUp();
        courbe = Courbe("U", {0, 1, 2}, {1, 2, 3}, kVolt, kSeconde, 0, 0x0000FF);
        y = Variable(courbe, false);
        x = Variable(courbe, true);
        fiche = TFicheProprieteCourbe::Instance();
        ASSERT_NE(fiche, nullptr);
        // Drops the notifications left by the preparation, so that the tests count from here.
        Codes();
    }
    // Opens the window on the curve and runs `action` while it is shown.
    void Ouvre(const std::function<void(TFicheProprieteCourbe*)>& action, const std::string& idf = "") {
        // The wait is armed first because the opening call blocks until the window closes. An
        // action that leaves the window open gets it closed with reject, that is, as a
        // cancellation.
        bool vu = false;
        QuandModal<TFicheProprieteCourbe>(action, &vu);
        fiche->AfficheProporieteDe(idf.empty() ? Texte(courbe) : idf);
        // Without this check, a window that did not open would skip the action and all its
        // expectations unnoticed.
        EXPECT_TRUE(vu);
    }

    ComPtr<ICourbe2D> courbe;
    ComPtr<ICourbe1D> y, x;
    TFicheProprieteCourbe* fiche = nullptr;
};

TEST_F(ProprieteCourbe, ChaqueModificationEstAppliqueePuisAnnulerRestaureTout) {
    // Replaces the style window by a fixed answer: it receives the current style by reference, 0
    // here, writes 4 and returns true to accept. The base class clears this hook and the colour
    // one in TearDown.
    TFicheProprieteCourbe::ChoisirStyle = [](int32_t& s) {
        EXPECT_EQ(s, 0);
        s = 4;
        return true;
    };
    TFicheProprieteCourbe::ChoisirCouleur = [](TColor) { return TColor(0x00FF00); };
    std::vector<int32_t> codes;
    Ouvre([&](TFicheProprieteCourbe* f) {
        EXPECT_EQ(f->windowTitle().toStdString(), "Propriétés de U");
        EXPECT_EQ(f->EditNomY->text().toStdString(), "U");
        EXPECT_EQ(f->EditNomX->text().toStdString(), "tU");
        EXPECT_EQ(f->LabelNbpointY->text().toStdString(), "3 Points");
        EXPECT_EQ(f->EditUniteY->currentIndex(), Position(kVolt));
        EXPECT_EQ(f->EditUniteX->currentIndex(), Position(kSeconde));
        f->EditNomY->setText("Tension");
        f->EditNomX->setText("temps");
        // One call applies both names, which are read back from the document while the window is
        // still open.
        f->ValideNoms();
        EXPECT_EQ(Nom(y), "Tension");
        EXPECT_EQ(Nom(x), "temps");
        f->EditUniteY->setCurrentIndex(Position(kHertz));
        // The unit is in the document as soon as this returns, without waiting for OK; the same
        // goes for the abscissa below.
        f->FermetureUniteY();
        EXPECT_EQ(Unite(y), kHertz);
        f->EditUniteX->setCurrentIndex(Position(kVolt));
        f->FermetureUniteX();
        EXPECT_EQ(Unite(x), kVolt);
        f->ChoixStyle();
        f->ChoixCouleur();
        int32_t style = 0;
        TColor couleur = 0;
        OleCheck(y->Get_Style(&style));
        OleCheck(y->Get_Couleur(&couleur));
        EXPECT_EQ(style, 4);
        EXPECT_EQ(couleur, 0x00FF00u);
        // Taken before the cancellation, so the codes checked afterwards are those of the live
        // edits alone: 1 and 2 are there, 0 is not. The test of OK expects 0 as its last code.
        codes = Codes();
        f->BoutonAnnuler->click();
    });
    EXPECT_TRUE(Contient(codes, 1));
    EXPECT_TRUE(Contient(codes, 2));
    EXPECT_FALSE(Contient(codes, 0));
    EXPECT_EQ(Nom(y), "U");
    EXPECT_EQ(Nom(x), "tU");
    EXPECT_EQ(Unite(y), kVolt);
    EXPECT_EQ(Unite(x), kSeconde);
    // These start at -1 so that a getter that wrote nothing could not pass for a restored style 0.
    // The prefix is read too, because the units were changed while the window was open.
    int32_t style = -1, prefixe = -1;
    TColor couleur = 0;
    OleCheck(y->Get_Style(&style));
    OleCheck(y->Get_Couleur(&couleur));
    OleCheck(y->Get_PrefixeUnite(&prefixe));
    EXPECT_EQ(style, 0);
    EXPECT_EQ(couleur, 0x0000FFu);
    EXPECT_EQ(prefixe, 10);
}

TEST_F(ProprieteCourbe, OKGardeLesModificationsEtPrevient) {
    std::vector<int32_t> codes;
    Ouvre([&](TFicheProprieteCourbe* f) {
        f->EditNomY->setText("E");
        f->EditUniteY->setCurrentIndex(Position(kHertz));
        // Neither ValideNoms nor FermetureUniteY is called before, so OK itself has to take up the
        // name and the unit still waiting in the fields.
        f->BoutonOKClick();
        codes = Codes();
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_EQ(Nom(y), "E");
    EXPECT_EQ(Unite(y), kHertz);
    ASSERT_FALSE(codes.empty());
    // Code 0 closes the sequence, after the code 1 of the edits.
    EXPECT_EQ(codes.back(), 0);
    EXPECT_TRUE(Contient(codes, 1));
}

TEST_F(ProprieteCourbe, UnNomInvalideEstRefuseEtRienNeChange) {
    for (const char* nom : {"", "a+b", "x/y"}) {
        SCOPED_TRACE(nom);
        Questions.clear();
        Ouvre([&](TFicheProprieteCourbe* f) {
            // The ordinate's name is acceptable and the abscissa's is not. The pair is refused as
            // a whole: "W" must not reach the document, and both fields go back to the names in
            // force.
            f->EditNomY->setText("W");
            f->EditNomX->setText(nom);
            f->ValideNoms();
            EXPECT_EQ(Nom(y), "U");
            EXPECT_EQ(Nom(x), "tU");
            EXPECT_EQ(f->EditNomY->text().toStdString(), "U");
            EXPECT_EQ(f->EditNomX->text().toStdString(), "tU");
            // OK with a refused name keeps the window open.
            f->EditNomY->setText(nom);
            f->BoutonOKClick();
            EXPECT_TRUE(f->isVisible());
        });
        // Two messages for two attempts, the first from ValideNoms and the second from OK. Closing
        // the window afterwards, which the wait does with reject, must not add a third.
        EXPECT_EQ(Questions, (std::vector<std::string>{"Nom invalide", "Nom invalide"}));
        EXPECT_EQ(Nom(y), "U");
    }
}

TEST_F(ProprieteCourbe, DispositionSelonLaVariableMontree) {
    TFrameGraphique2D* g = Frame();
    const ComPtr<ICourbe2D> autre = Courbe("V", {0, 1}, {5, 6});
    // Created directly in the library, for the case where the window has no abscissa fields to
    // show.
    const ComPtr<ICourbe2D> sansX = [&] {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx("W", "X", "", "", 2, WB_FALSE, WB_FALSE, c.Put()));
        return c;
    }();
    // A way of opening the window and what it must then show: nomY and nomX stand for the name and
    // unit fields of each variable, affichage for the display panel, and labelNom for the label
    // beside the name field shown, the ordinate's when both are.
    struct Cas {
        const char* nom;
        std::function<void()> ouvre;
        bool nomY, nomX, affichage;
        const char* labelNom;
    };
    const auto parAffichage = [&](const TGUID& c, const TGUID& abscisse, bool yIsX, bool xIsY) {
        // The parameters are copied because the returned function runs in the loop below, long
        // after parAffichage has returned; g is a local of the test and can stay a reference.
        return [&, c, abscisse, yIsX, xIsY] {
            ComPtr<IAffichage> a;
            OleCheck(affichages->PlaceCourbe(c, abscisse, 7, g->Get_IDF() + "¤0", WB_TRUE, WB_FALSE,
                                             ToWordBool(yIsX), ToWordBool(xIsY), a.Put()));
            TGUID idf{};
            OleCheck(a->Get_IDF(&idf));
            // Opens from the identifier of the display just placed, not of the curve, so the
            // window can tell which variable that display shows.
            fiche->AfficheProporieteDeAffichage(idf);
        };
    };
    // With both variables shown, the label has to say which one it names; with a single one it is
    // plain "Nom :". For example, yIsX set to true leaves the abscissa's fields alone, without the
    // display panel.
    const std::vector<Cas> cas = {
        {"courbe entière", [&] { fiche->AfficheProporieteDe(Texte(courbe)); }, true, true, true,
         "Nom de l'ordonnée :"},
        {"abscisse montrée seule", parAffichage(Idf(courbe), Idf(courbe), true, false), false, true, false, "Nom :"},
        {"contre une autre courbe", parAffichage(Idf(courbe), Idf(autre), false, false), true, false, true, "Nom :"},
        {"sans abscisse propre", [&] { fiche->AfficheProporieteDe(Texte(sansX)); }, true, false, true, "Nom :"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        bool vu = false;
        QuandModal<TFicheProprieteCourbe>(
            [&](TFicheProprieteCourbe* f) {
                // Qt reports a widget as visible only while its window is shown, which is why
                // these checks run inside the action.
                EXPECT_EQ(f->EditNomY->isVisible(), c.nomY);
                EXPECT_EQ(f->EditUniteY->isVisible(), c.nomY);
                EXPECT_EQ(f->EditNomX->isVisible(), c.nomX);
                EXPECT_EQ(f->EditUniteX->isVisible(), c.nomX);
                EXPECT_EQ(f->PanelAffichage->isVisible(), c.affichage);
                EXPECT_EQ((c.nomY ? f->LabelNomY : f->LabelNomX)->text().toStdString(), c.labelNom);
                if (!c.nomY) {
                    EXPECT_EQ(f->LabelUniteX->text().toStdString(), "Unité :");
                }
                // No acquisition hook is set in this test, so nothing locks the abscissa; the XY
                // mode test covers the opposite case.
                EXPECT_TRUE(f->EditNomX->isEnabled());
            },
            &vu);
        c.ouvre();
        EXPECT_TRUE(vu);
    }
}

TEST_F(ProprieteCourbe, UniteHorsDesListesMontreLaPremiere) {
    // A unit in none of the lists makes the window fall back on entry 0. That entry is for display
    // only: closing must not write it over the identifier stored in the curve.
    OleCheck(y->Set_Unite("{12345678-1234-1234-1234-123456789ABC}"));
    Ouvre([&](TFicheProprieteCourbe* f) {
        EXPECT_EQ(f->EditUniteY->currentIndex(), 0);
        // Nothing typed: the unit found at opening is not replaced.
    });
    EXPECT_EQ(Unite(y), "{12345678-1234-1234-1234-123456789ABC}");
}

TEST_F(ProprieteCourbe, LaFrappeDansLaListeDesUnitesCompleteLaPremiereQuiCommencePareil) {
    Ouvre([&](TFicheProprieteCourbe* f) {
        TComboBoxUnite* l = f->EditUniteY;
        int premier = -1;
        // Stops at the first entry found, since completion has to choose the first match in list
        // order.
        for (int i = 0; i < l->count() && premier < 0; ++i)
            if (l->itemText(i).toUpper().startsWith("V")) premier = i;
        // Leaves the action only; the wait then closes the window as usual.
        ASSERT_GE(premier, 0);
        // The lower case "v" matches whatever the case, selects the first entry and leaves the
        // list open for a choice. The full text of an entry closes the list, and so does a text
        // that begins no entry.
        l->Complete("v");
        EXPECT_EQ(l->currentIndex(), premier);
        EXPECT_TRUE(l->ListeOuverte());
        l->Complete(l->itemText(Position(kHertz)));
        EXPECT_FALSE(l->ListeOuverte());
        l->Complete("zzzz");
        EXPECT_FALSE(l->ListeOuverte());
    });
}

TEST_F(ProprieteCourbe, EnModeXYLAbscisseNeSeModifiePas) {
    // A reference to hooks shared with the window, not a copy: what is assigned here is what the
    // window calls. TearDown puts the default ones back.
    TAcquisitionPourProprietes& a = AcquisitionPourProprietes();
    a.CarteConfiguree = [] { return true; };
    a.AvecFrameAcquisition = [] { return true; };
    // Both modes are run with the same card and the same inputs, so the lock on the abscissa can
    // come only from the XY mode.
    for (const bool xy : {false, true}) {
        SCOPED_TRACE(xy);
        a.ModeXYActif = [xy] { return xy; };
        // The curve is second in the list of inputs, hence the IndexEntree of 1 expected below.
        a.IDFCourbesEntrees = [this] { return std::vector<std::string>{"", Texte(courbe)}; };
        Ouvre([&](TFicheProprieteCourbe* f) {
            EXPECT_EQ(f->IndexEntree, 1);
            EXPECT_EQ(f->EditNomX->isEnabled(), !xy);
            EXPECT_EQ(f->EditUniteX->isEnabled(), !xy);
        });
    }
}

TEST_F(ProprieteCourbe, LeStyleChoisiDansSaFenetre) {
    bool vu = false;
    QuandModal<TFicheSelectionStyleCourbe>(
        [](TFicheSelectionStyleCourbe* s) {
            EXPECT_EQ(s->Frames[7]->Bouton->text().toStdString(), "Palier");
            s->Frames[7]->Bouton->click();
        },
        &vu);
    int32_t style = 2;
    // Starts from 2, so the 7 read afterwards can come only from the click on frame 7.
    EXPECT_TRUE(TFicheSelectionStyleCourbe::ChoisirUnStyle(style));
    EXPECT_TRUE(vu);
    EXPECT_EQ(style, 7);
    // The action does nothing, so the wait rejects the window: the function returns false and must
    // leave the caller's style as it was.
    QuandModal<TFicheSelectionStyleCourbe>([](TFicheSelectionStyleCourbe*) {});
    EXPECT_FALSE(TFicheSelectionStyleCourbe::ChoisirUnStyle(style));
    EXPECT_EQ(style, 7);
    // The pictures differ from one style to the next.
    for (int s = 1; s < NombreStylesCourbe; ++s) EXPECT_NE(ImageStyleAffichage(s), ImageStyleAffichage(s - 1)) << s;
}

TEST_F(ProprieteCourbe, UneNouvelleCourbeSAppelleVarEtResteMemeAnnulee) {
    int32_t avant = 0;
    OleCheck(courbes->Get_NbElement(&avant));
    // With ok the window is validated under a new name; without it, the wait cancels the window
    // and the curve keeps the name "Var".
    for (const bool ok : {true, false}) {
        QuandModal<TFicheProprieteCourbe>([&](TFicheProprieteCourbe* f) {
            EXPECT_TRUE(f->ModeCreation);
            EXPECT_EQ(f->EditNomY->text().toStdString(), "Var");
            if (ok) {
                f->EditNomY->setText("Masse");
                f->BoutonOKClick();
            }
        });
        // The result tells whether the window was accepted, not whether a curve exists: the curve
        // is created either way and stays reachable through Courbe().
        EXPECT_EQ(fiche->NouvelleCourbe(), ok);
        const ComPtr<ICourbe2D> c = fiche->Courbe();
        ASSERT_TRUE(c);
        EXPECT_EQ(Nom(Variable(c, false)), ok ? "Masse" : "Var");
    }
    int32_t apres = 0;
    OleCheck(courbes->Get_NbElement(&apres));
    // One curve per pass, the cancelled one included.
    EXPECT_EQ(apres, avant + 2);
}

TEST_F(ProprieteCourbe, EntreeVirtuelleXYNommeeDepuisLaCarte) {
    TAcquisitionPourProprietes& a = AcquisitionPourProprietes();
    // Stand in for the card's own storage. An input without an entry reads as an empty string, and
    // the window then falls back on the name and unit of the input itself: "EA2" and volts for
    // input 2.
    std::map<int32_t, std::string> noms, unitesXY;
    a.CarteConfiguree = [] { return true; };
    a.CartePresente = [] { return true; };
    // Four inputs, none tied to a curve.
    a.IDFCourbesEntrees = [] { return std::vector<std::string>(4); };
    a.NomPourXY = [&](int32_t i) { return noms[i]; };
    a.UnitePourXY = [&](int32_t i) { return unitesXY[i]; };
    a.NomEntree = [](int32_t i) { return "EA" + std::to_string(i); };
    a.UniteEntree = [](int32_t) { return std::string(kVolt); };
    a.SetNomPourXY = [&](int32_t i, const std::string& s) { noms[i] = s; };
    a.SetUnitePourXY = [&](int32_t i, const std::string& s) { unitesXY[i] = s; };
    int32_t avant = 0;
    OleCheck(courbes->Get_NbElement(&avant));
    QuandModal<TFicheProprieteCourbe>([&](TFicheProprieteCourbe* f) {
        EXPECT_EQ(f->EditNomY->text().toStdString(), "EA2");
        EXPECT_EQ(f->EditUniteY->currentIndex(), Position(kVolt));
        EXPECT_FALSE(f->EditNomX->isVisible());
        EXPECT_FALSE(f->PanelAffichage->isVisible());
        f->EditNomY->setText("Pression");
        f->EditUniteY->setCurrentIndex(Position(kHertz));
        // Emptied so that the next reading covers OK alone, which must send a single code, 0, as
        // no curve is touched.
        Codes();
        f->BoutonOKClick();
        EXPECT_EQ(Codes(), std::vector<int32_t>{0});
    });
    EXPECT_TRUE(fiche->EntreeVirtuelPourXy(2));
    EXPECT_EQ(noms[2], "Pression");
    EXPECT_EQ(unitesXY[2], kHertz);
    // The stored name comes back next time; no curve was made.
    QuandModal<TFicheProprieteCourbe>(
        [](TFicheProprieteCourbe* f) { EXPECT_EQ(f->EditNomY->text().toStdString(), "Pression"); });
    // False because this second window is left open by its action and so cancelled by the wait.
    EXPECT_FALSE(fiche->EntreeVirtuelPourXy(2));
    int32_t apres = 0;
    OleCheck(courbes->Get_NbElement(&apres));
    EXPECT_EQ(apres, avant);
}

TEST_F(ProprieteCourbe, LeMenuDuGrapheOuvreLaFenetreSurLAffichageChoisi) {
    TFrameGraphique2D* g = Frame();
    const ComPtr<IAffichage> a = Affiche(g, courbe);
    EXPECT_TRUE(g->Proprits2->isVisible());
    // The menu works on the selected display, so the selection has to be made before the action is
    // triggered.
    g->FeuilleGraphique->GestionCourbes()->SetAffichageSelectionne(a.Get());
    bool vu = false;
    QuandModal<TFicheProprieteCourbe>(
        [](TFicheProprieteCourbe* f) {
            EXPECT_EQ(f->EditNomY->text().toStdString(), "U");
            f->EditNomY->setText("Ucapa");
            f->BoutonOKClick();
        },
        &vu);
    // Returns once the window is closed, so vu and the new name can be checked right after.
    g->Proprits2->trigger();
    EXPECT_TRUE(vu);
    EXPECT_EQ(Nom(y), "Ucapa");
}

TEST_F(ProprieteCourbe, NouvelleDuTableurAjouteLaColonneOuRetireLaCourbe) {
    // Local to the test, so the spreadsheet is destroyed before TearDown takes the document
    // library apart.
    auto tableur = std::make_unique<TFicheTableur>();
    // Cancelling comes first and must leave no trace: unlike NouvelleCourbe called directly, the
    // spreadsheet removes the curve again, so both the number of curves and the list of columns
    // stay the same.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        int32_t avant = 0;
        OleCheck(courbes->Get_NbElement(&avant));
        const std::string colonnes = tableur->GetListeCourbe();
        QuandModal<TFicheProprieteCourbe>([&](TFicheProprieteCourbe* f) {
            if (ok) f->BoutonOKClick();
        });
        auto* bouton = tableur->findChild<QToolButton*>("Nouvelle2");
        ASSERT_NE(bouton, nullptr);
        bouton->click();
        int32_t apres = 0;
        OleCheck(courbes->Get_NbElement(&apres));
        EXPECT_EQ(apres, avant + (ok ? 1 : 0));
        if (ok) {
            // The window still knows the curve it created after closing. Its ordinate is listed as
            // "Y" followed by the curve's identifier.
            const std::string entree = "Y" + GUIDToString(fiche->CourbeSelectionnee());
            EXPECT_NE(tableur->GetListeCourbe().find(entree), std::string::npos);
            // The new column goes last, at LargeurMinimum() - 1.
            EXPECT_EQ(tableur->Manager().FournirAffichage(tableur->Manager().LargeurMinimum() - 1), entree);
        } else {
            EXPECT_EQ(tableur->GetListeCourbe(), colonnes);
        }
    }
}

} // namespace
