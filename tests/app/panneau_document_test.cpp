// The panel's settings saved with the document under "BLOC-REGLAGE ACQUISITON" and shown again when
// the document is read, whatever page was shown at the save: the instrumented abscissa on its input,
// the inputs whose saved sensor is gone left inactive.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <functional>
#include <sstream>

namespace {

class PanneauDocument : public PanneauFenetre {};

TEST_F(PanneauDocument, ReglagesDuPanneauAllerRetour) {
    Entrees({0, 2});
    PointsEtTe("500", "2 ms");
    f->ComboBoxSynchro->setCurrentIndex(2);
    emit f->ComboBoxSynchro->activated(2);
    f->ComboBoxSens->setCurrentIndex(1);
    f->bsSkinEditSeuilSynchro->SetValue(1.5);
    f->bsSkinComboBoxPreTrig->setCurrentIndex(1);
    f->CaseAjout->click();
    // Output 1 set up but not active (an emitting output would hide the trigger).
    TFrameEmissionParam* s1 = e->Panneau(0);
    s1->BoutonsortieTriangle->click();
    s1->TrackBarMinimumSortie->setValue(-2);
    s1->TrackBarMaximumSortie->setValue(3);
    s1->TrackEditNbPeriodeSortie->setValue(4);

    const std::string doc = Chemin("reglages" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(doc, texte, ansi));
    EXPECT_NE(texte.find("<BLOC-REGLAGE ACQUISITON"), std::string::npos);

    fiche->Init(true, false);
    EXPECT_FALSE(f->PanelEA[2]->isChecked());
    EXPECT_EQ(s1->TypeSelectionne(), TS_Sinus);
    ASSERT_TRUE(fiche->Open(doc));

    EXPECT_TRUE(f->PanelEA[0]->isChecked());
    EXPECT_FALSE(f->PanelEA[1]->isChecked());
    EXPECT_TRUE(f->PanelEA[2]->isChecked());
    EXPECT_EQ(f->EditNbPoint->text(), "500");
    EXPECT_NEAR(f->bsSkinTempsEditTe->Value(), 2e-3, 1e-12);
    EXPECT_NEAR(f->EditDureeTotal->Value(), 1.0, 1e-9);
    EXPECT_EQ(f->TagSynchro, 0);
    EXPECT_EQ(f->DeclanchemantSelectionne(), TD_FrontDescendant);
    EXPECT_DOUBLE_EQ(f->bsSkinEditSeuilSynchro->Value(), 1.5);
    EXPECT_EQ(f->bsSkinComboBoxPreTrig->currentIndex(), 1);
    EXPECT_TRUE(f->CaseAjout->isChecked());
    EXPECT_FALSE(s1->CaseSortieActive->isChecked());
    EXPECT_EQ(s1->TypeSelectionne(), TS_Triangle);
    EXPECT_DOUBLE_EQ(s1->TrackBarMinimumSortie->value(), -2);
    EXPECT_DOUBLE_EQ(s1->TrackBarMaximumSortie->value(), 3);
    EXPECT_EQ(s1->TrackEditNbPeriodeSortie->value(), 4);
    EXPECT_EQ(f->TypeCadencementActuel(false), 2);
}

// The instrumented abscissa of the step-by-step page comes back on the input it was saved for, also
// when an input below it is inactive (its rank then differs from its number).
TEST_F(PanneauDocument, AbscisseInstrumenteeRevientSurSonEntree) {
    Entrees({0, 2});
    Page(f->TS_PasAPas);
    ASSERT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_PasAPas);
    f->CaseAbscisseInstrumente->click();
    ASSERT_EQ(f->ComboBoxAbscisseInstrumente->count(), 2);
    f->ComboBoxAbscisseInstrumente->setCurrentIndex(1);
    emit f->ComboBoxAbscisseInstrumente->activated(1);
    ASSERT_EQ(f->TagAbscisseInstrumente, 2);

    const std::string doc = Chemin("pasapas" + SuffixeDocument());
    ASSERT_TRUE(fiche->Save(doc, true));
    fiche->Init(true, false);
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_PasAPas);
    EXPECT_TRUE(f->CaseAbscisseInstrumente->isChecked());
    EXPECT_FALSE(f->CaseAbscisseClavier->isChecked());
    EXPECT_EQ(f->TagAbscisseInstrumente, 2);
    EXPECT_EQ(f->ComboBoxAbscisseInstrumente->currentIndex(), 1);
    EXPECT_EQ(f->GetIndexAbscisseInstrumente(), 2);
    controle->Parametre().IHMToParametreAcquisition(false, false);
    EXPECT_EQ(controle->Parametre().IndexAbscisseInstrumentePasas, 2);
}

// Sensors saved by the library's block against those the box reports: an input whose saved sensor
// is not the one connected (and is a real identifier, 1 to 65535) is not restored active.
TEST_F(PanneauDocument, EntreesDontLeCapteurSauveNEstPlusLa) {
    // The box's inputs 1 to 4 carry no sensor (identifier 0).
    for (int32_t i = 0; i < 4; ++i) ASSERT_EQ(outilscarte::IDFCapteur(i), 0);
    TClass_ManagerAcquisition bloc;
    bloc.SetListeIDFCapteur("811\r\n-3\r\n65536\r\n0\r\n");
    TParametreAcquisition sauve;
    sauve.VoiesActivesByte = 0x0F;
    const std::string texte = bloc.GetDataXML(TParametreAcquisition::TagManager) +
                              sauve.GetDataXML(TParametreAcquisition::Tag);
    controle->Parametre().SetDataXML(TParametreAcquisition::Tag, texte);
    EXPECT_EQ(controle->Parametre().VoiesActivesByte, 0x0E);
    EXPECT_FALSE(f->PanelEA[0]->isChecked());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(f->PanelEA[static_cast<size_t>(i)]->isChecked()) << "entrée " << i;

    // On the Q7 box the two identifiers of one sensor in two modes correspond.
    TParametreAcquisition& p = controle->Parametre();
    struct Cas {
        int32_t detecte, sauve;
        bool correspond;
    };
    for (const Cas& k : {Cas{1067, 811, true}, Cas{811, 1067, true}, Cas{1592, 811, false}, Cas{1833, 1321, true},
                         Cas{0, 0, true}, Cas{824, 1592, true}})
        EXPECT_EQ(p.CapteurCorrespondant(0, k.detecte, k.sauve), k.correspond) << k.detecte << " / " << k.sauve;
}

} // namespace

namespace {

// After a document is read on the XY page, the abscissa keeps the name its curves were drawn
// against, even when the library's own block did not give it back.
TEST_F(PanneauDocument, NomDeLAbscisseXYRepris) {
    Entrees({0, 1});
    Page(f->TS_XY);
    ASSERT_EQ(f->bsSkinComboBoxAbscisse->count(), 2);
    f->bsSkinComboBoxAbscisse->setCurrentIndex(1);
    emit f->bsSkinComboBoxAbscisse->activated(1);
    ASSERT_EQ(f->TagAbscisse, 1);
    IManagerAcquisition* m = outilscarte::Manager();
    OleCheck(m->Set_NomPourXY(1, "Pression"));
    // The name is lost by the library, not by the curve drawn against it.
    OleCheck(m->Set_NomPourXY(1, ""));
    TParametreAcquisition& p = controle->Parametre();
    const std::string texte = p.GetDataXML(TParametreAcquisition::Tag);
    // Read as the main window reads a document.
    fiche->fLectureEnCours = true;
    p.SetDataXML(TParametreAcquisition::Tag, texte);
    fiche->fLectureEnCours = false;
    EXPECT_EQ(f->bsSkinComboBoxAbscisse->currentIndex(), 1);
    std::string nom;
    OleCheck(m->Get_NomPourXY(1, &nom));
    EXPECT_EQ(nom, "Pression");
}

} // namespace

namespace {

// What the panel shows on all its pages and its trigger, as one text.
std::string EtatDuPanneau(TFrameAcquisition& f) {
    std::ostringstream s;
    s << "page " << f.PageControl_Cadencement->currentIndex() << " | points " << f.EditNbPoint->text().toStdString()
      << " | te " << f.bsSkinTempsEditTe->text().toStdString() << " | total " << f.EditDureeTotal->text().toStdString()
      << " | periodique " << f.CasePeriodique->isChecked() << ' ' << f.SpinEditNbPeriode->value() << " | source "
      << f.TagSynchro << " | declenchement " << f.DeclanchementRegle() << " | seuil "
      << f.bsSkinEditSeuilSynchro->Value() << " | pretrig " << f.bsSkinComboBoxPreTrig->currentIndex()
      << " | abscisse " << f.TagAbscisse << " | reference " << f.TagReference << " | variation "
      << f.bsSkinEditVariation->Value() << " | clavier " << f.CaseAbscisseClavier->isChecked()
      << " | nom " << f.EditNomAbscisse->text().toStdString() << " | unite "
      << f.EditUniteAbscisse->currentText().toStdString() << " | ordonnees "
      << f.bsSkinCheckRadioBoxEntreeClavier->isChecked() << ' ' << f.bsSkinTrackEditNbClavier->value()
      << " | instrumentee " << f.TagAbscisseInstrumente;
    return s.str();
}

std::string BlocReglages(const std::string& doc) {
    std::string texte;
    bool ansi = false;
    if (!fichierdocument::Lit(doc, texte, ansi)) return {};
    const size_t debut = texte.find(std::string("<") + TParametreAcquisition::Tag);
    const size_t fin = texte.find(std::string("</") + TParametreAcquisition::Tag + ">");
    return debut == std::string::npos || fin == std::string::npos ? std::string() : texte.substr(debut, fin - debut);
}

// A document saved while each page of the panel is shown reopens with no message, writable, with the
// same settings on every page, the trigger included; saved again, its settings block is the same.
TEST_F(PanneauDocument, ChaquePageRevientEntiere) {
    auto choisit = [](QComboBox* c, int i) {
        c->setCurrentIndex(i);
        emit c->activated(i);
    };
    auto declenchement = [&](int source, int sens, const char* seuil, int pretrig) {
        choisit(f->ComboBoxSynchro, source);
        f->ComboBoxSens->setCurrentIndex(sens);
        f->bsSkinEditSeuilSynchro->setText(seuil);
        f->bsSkinEditSeuilSynchro->ValiderTexte();
        choisit(f->bsSkinComboBoxPreTrig, pretrig);
    };
    struct Cas {
        const char* nom;
        std::function<void()> regle;
        int32_t type;
        const char* dansLeBloc;
    };
    const Cas cas[] = {
        {"temporelle",
         [&] {
             Entrees({0, 1});
             PointsEtTe("500", "2 ms");
             declenchement(2, 1, "1.5", 1);
         },
         2, "<TYPEDECLANCHEMENT>TD_FrontDescendant</TYPEDECLANCHEMENT>"},
        {"declenchement externe",
         [&] {
             Entrees({0});
             PointsEtTe("400", "1 ms");
             declenchement(1, 1, "0", 2);
         },
         2, "<TYPEDECLANCHEMENT>TD_Externe_Falling</TYPEDECLANCHEMENT>"},
        {"periodique",
         [&] {
             Entrees({1});
             PointsEtTe("250", "4 ms");
             declenchement(2, 0, "0.25", 0);
             f->CasePeriodique->click();
             f->SpinEditNbPeriode->setValue(5);
         },
         0, "<NBPERIODESCADENCEMENTPERIODIQUESIMPLE>5</NBPERIODESCADENCEMENTPERIODIQUESIMPLE>"},
        {"XY",
         [&] {
             Entrees({0, 1});
             PointsEtTe("300", "5 ms");
             declenchement(3, 0, "0.5", 0);
             Page(f->TS_XY);
             choisit(f->bsSkinComboBoxAbscisse, 1);
             choisit(f->bsSkinComboBoxReference, 0);
             f->bsSkinEditVariation->setText("0.25");
             f->bsSkinEditVariation->ValiderTexte();
         },
         4, "<NBPOINTSCADENCEMENTTEMPORELLE>300</NBPOINTSCADENCEMENTTEMPORELLE>"},
        {"pas a pas",
         [&] {
             Entrees({0, 1});
             PointsEtTe("800", "500 µs");
             declenchement(2, 0, "2", 3);
             Page(f->TS_PasAPas);
             f->EditNomAbscisse->setText("Volume");
             emit f->EditNomAbscisse->editingFinished();
             choisit(f->EditUniteAbscisse, 3);
             f->bsSkinCheckRadioBoxEntreeClavier->click();
             f->bsSkinTrackEditNbClavier->setValue(2);
         },
         3, "<NBPOINTSCADENCEMENTTEMPORELLE>800</NBPOINTSCADENCEMENTTEMPORELLE>"},
        {"point par point",
         [&] {
             Entrees({1});
             f->EditNbPoint->setText("");
             emit f->EditNbPoint->editingFinished();
             f->EditDureeTotal->setText("30 s");
             f->EditDureeTotal->SeparationValeurUnite("30 s");
             f->EditDureeTotal->DoExit();
             declenchement(2, 1, "0.75", 0);
         },
         5, "<NBPOINTSCADENCEMENTTEMPORELLE>0</NBPOINTSCADENCEMENTTEMPORELLE>"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fiche->Init(true, false);
        c.regle();
        ASSERT_EQ(f->TypeCadencementActuel(false), c.type);
        const std::string avant = EtatDuPanneau(*f);
        const std::string doc = Chemin(std::string("page ") + c.nom + SuffixeDocument());
        ASSERT_TRUE(fiche->Save(doc, true));
        const std::string bloc = BlocReglages(doc);
        EXPECT_NE(bloc.find(c.dansLeBloc), std::string::npos) << bloc;

        fiche->Init(true, false);
        Vus.clear();
        ASSERT_TRUE(fiche->Open(doc));
        EXPECT_TRUE(Vus.empty()) << ::testing::PrintToString(Vus);
        EXPECT_TRUE(fiche->fEcrasementOk);
        EXPECT_EQ(f->TypeCadencementActuel(false), c.type);
        EXPECT_EQ(EtatDuPanneau(*f), avant);
        ASSERT_TRUE(fiche->Save(doc, fiche->fEcrasementOk));
        EXPECT_EQ(BlocReglages(doc), bloc);
    }
}

} // namespace

namespace {

// Reading checks the points where the timing needs them: none given (0) is the other timings' own
// value, a wrong number is still corrected and listed.
TEST_F(PanneauDocument, PointsVerifiesSelonLeCadencement) {
    struct Cas {
        int32_t type;
        int32_t points;
        const char* correction;
    };
    for (const Cas& c : {Cas{3, 0, ""}, Cas{4, 0, ""}, Cas{5, 0, ""}, Cas{0, 0, ""},
                         Cas{3, -5, "Nombre de points : -5 remplacé par 10"},
                         Cas{2, 0, "Nombre de points : 0 remplacé par 10"}}) {
        SCOPED_TRACE(std::to_string(c.type) + " / " + std::to_string(c.points));
        TParametreAcquisition sauve;
        sauve.SetTypeCadencement(c.type);
        sauve.NbPointsCadencementTemporelle = c.points;
        sauve.TeCadencementPeriodiqueAvancee = c.type == 2 ? 1e-3 : NAN;
        TParametreAcquisition& p = controle->Parametre();
        p.SetDataXML(TParametreAcquisition::Tag, sauve.GetDataXML(TParametreAcquisition::Tag));
        EXPECT_EQ(p.CorrectionsLecture, c.correction);
    }
}

} // namespace
