// What the user does on the acquisition panel and the output panels: inputs and their ranks,
// differential pairs, the duration/points/period trio within the card's limits, the trigger sources
// and the output panels' layout by waveform and in the generator mode; points out of range as the
// record reads them; the question before a change of timing page loses curves; the permanent box
// following what is typed.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"
#include "app/graph/uniteedit.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "core/program/gestionmanager.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

namespace {

class PanneauSaisie : public PanneauFenetre {};

TEST_F(PanneauSaisie, RangsDesEntreesActivesEtPaireDifferentielle) {
    Entrees({0, 3});
    EXPECT_EQ(f->NbVoieActive(), 2);
    EXPECT_EQ(f->ByteVoieActive(), 0x09);
    EXPECT_EQ(f->IndexToNumeroVoie(1), 3);
    EXPECT_EQ(f->IndexToNumeroVoie(2), -1);
    EXPECT_EQ(f->NumeroVoieToIndex(3), 1);
    EXPECT_EQ(f->NumeroVoieToIndex(2), -1);
    EXPECT_EQ(f->NumeroVoieToIndex(9), -1);

    // Pair 1 differential: pressing input 1 presses input 5, which never counts on its own.
    Entrees({});
    f->CaseDiffs[1]->setChecked(true);
    f->CaseDiffs[1]->show();
    f->PanelEA[1]->click();
    EXPECT_TRUE(f->PanelEA[5]->isChecked());
    EXPECT_TRUE(f->BoutonDown(1));
    EXPECT_FALSE(f->BoutonDown(5));
    EXPECT_EQ(f->NbVoieActive(), 1);
}

TEST_F(PanneauSaisie, TrioDureePointsPeriodeDansLesLimitesDeLaCarte) {
    Entrees({0, 1});
    // Period given: the duration follows.
    PointsEtTe("1000", "1 ms");
    EXPECT_NEAR(f->EditDureeTotal->Value(), 1.0, 1e-9);
    EXPECT_EQ(f->TypeCadencementActuel(false), 2);
    // Duration given: the period follows.
    f->EditDureeTotal->SetValue(2);
    f->EditDureeTotal->DoExit();
    EXPECT_TRUE(f->GestionTroisParametre_ModeTe);
    EXPECT_NEAR(f->bsSkinTempsEditTe->Value(), 2e-3, 1e-9);
    // No points: the run becomes the automatic timed one.
    f->EditNbPoint->clear();
    emit f->EditNbPoint->editingFinished();
    EXPECT_EQ(f->TypeCadencementActuel(false), 5);
    // A duration the program makes up itself (not typed) of 0 becomes 0.1 s in this mode.
    f->EditNbPoint->setText("100");
    f->EditDureeTotal->SetValue(0);
    f->GereTrioPourCalculTe(nullptr);
    EXPECT_NEAR(f->EditDureeTotal->Value(), 0.1, 1e-12);
    EXPECT_NEAR(f->bsSkinTempsEditTe->Value(), 1e-3, 1e-12);
    // The card's shortest period typed is taken.
    double mini = 0;
    ComPtr<IAcquisition> a;
    OleCheck(GetInstanceCarte()->Acquisition(a.Put()));
    OleCheck(a->Get_DureeEchantillonnageMin(&mini));
    PointsEtTe("100", QString::fromStdString(DureeEnTexteUniteAdaptee(true, mini * 1e-6)));
    EXPECT_NEAR(f->bsSkinTempsEditTe->Value() * 1e6, mini, 1e-9);
    EXPECT_EQ(f->TypeCadencementActuel(false), 2);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
}

// A value typed in the timing trio out of its range, or unreadable: the message names the field and
// its limits, the value before stays (and the two others with it), and the run that follows records
// what was set before.
TEST_F(PanneauSaisie, TrioTapeHorsPlageRefuseAvecSesLimites) {
    Entrees({0});
    PointsEtTe("1000", "1 ms");
    ASSERT_TRUE(Vus.empty()) << Vus.front();
    const int32_t max = outilscarte::NombrePointsMax(f->NbVoieActive(), f->NbSortieActive());
    double mini = 0;
    ComPtr<IAcquisition> a;
    OleCheck(GetInstanceCarte()->Acquisition(a.Put()));
    OleCheck(a->Get_DureeEchantillonnageMin(&mini));
    ASSERT_GT(mini, 0);
    auto duree = [](double s) { return DureeEnTexteUniteAdaptee(true, s); };
    const std::string points = "0:Le champ \"Points\" doit être compris entre 10 et " + std::to_string(max) + ".";
    // The Q7 box's timer stops at 65.536 s: the longest period it runs, and so the longest total.
    const std::string te = "0:Le champ \"Te\" doit être compris entre " + duree(mini * 1e-6) + " et 65.536 s.";
    const std::string total = "0:Le champ \"Total\" doit être compris entre " + duree(1000 * mini * 1e-6) + " et " +
                              duree(1000 * 65.536) + ".";
    // The hint of the period gives the same limit.
    const QString indice = f->bsSkinTempsEditTe->toolTip();
    EXPECT_TRUE(indice.endsWith(" µs à 65.536 s")) << indice.toStdString();
    struct {
        QLineEdit* Champ;
        const char* Texte;
        std::string Message;
    } const cas[] = {
        {f->EditNbPoint, "10000000", points},
        {f->EditNbPoint, "9", points},
        {f->EditNbPoint, "0", points},
        {f->EditDureeTotal, "abc", total},
        {f->EditDureeTotal, "0 s", total},
        {f->EditDureeTotal, "-1 s", total},
        {f->EditDureeTotal, "1e300 h", total},
        {f->EditDureeTotal, "20 h", total},
        {f->bsSkinTempsEditTe, "abc", te},
        {f->bsSkinTempsEditTe, "0 s", te},
        {f->bsSkinTempsEditTe, "1 ns", te},
        {f->bsSkinTempsEditTe, "1441 min", te},
        {f->bsSkinTempsEditTe, "1440 min", te},
        {f->bsSkinTempsEditTe, "2 min", te},
        {f->bsSkinTempsEditTe, "67 s", te},
    };
    const QString avantPoints = f->EditNbPoint->text(), avantTotal = f->EditDureeTotal->text(),
                  avantTe = f->bsSkinTempsEditTe->text();
    ASSERT_EQ(avantPoints, "1000");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Texte);
        Vus.clear();
        c.Champ->setText(c.Texte);
        if (c.Champ == f->EditNbPoint)
            emit f->EditNbPoint->editingFinished();
        else
            static_cast<TbsSkinTempsEdit*>(c.Champ)->DoExit();
        EXPECT_EQ(Vus, std::vector<std::string>{c.Message});
        EXPECT_EQ(f->EditNbPoint->text(), avantPoints);
        EXPECT_EQ(f->EditDureeTotal->text(), avantTotal);
        EXPECT_EQ(f->bsSkinTempsEditTe->text(), avantTe);
        EXPECT_NEAR(f->TeTemporelle, 1e-3, 1e-12);
        EXPECT_EQ(f->TypeCadencementActuel(false), 2);
    }
    // The longest period rounded as the panel shows it (66 s) is taken, on the long periods' grid of
    // whole seconds within the box's range.
    Vus.clear();
    f->bsSkinTempsEditTe->setText("66 s");
    f->bsSkinTempsEditTe->DoExit();
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    EXPECT_EQ(f->bsSkinTempsEditTe->Value(), 65.0);
    EXPECT_EQ(f->TeTemporelle, 65.0);
    f->bsSkinTempsEditTe->setText("1 ms");
    f->bsSkinTempsEditTe->DoExit();
    ASSERT_EQ(f->bsSkinTempsEditTe->text(), avantTe);
    // One past the card's maximum is refused too, the maximum itself taken.
    Vus.clear();
    f->EditNbPoint->setText(QString::number(max + 1));
    emit f->EditNbPoint->editingFinished();
    EXPECT_EQ(Vus, std::vector<std::string>{points});
    EXPECT_EQ(f->EditNbPoint->text(), avantPoints);
    Vus.clear();
    f->EditNbPoint->setText("10");
    emit f->EditNbPoint->editingFinished();
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    EXPECT_EQ(f->EditNbPoint->text(), "10");
    f->EditNbPoint->setText("1000");
    emit f->EditNbPoint->editingFinished();

    // Typed and not left (F9 pressed in the edit): refused the same way, and no run starts.
    Vus.clear();
    f->EditNbPoint->setText("10000000");
    try {
        controle->ActionAcquisition(false);
    } catch (const std::exception& ex) {
        // The silent stop, which the program's handler does not show.
        EXPECT_STREQ(ex.what(), "Arrêt");
    }
    EXPECT_EQ(Vus, std::vector<std::string>{points});
    EXPECT_EQ(f->EditNbPoint->text(), avantPoints);
    EXPECT_LE(NbPoints(IDFCourbe(0)), 0);
    // The run then records the 1000 points of the sine on input 1, not a made-up timing.
    Vus.clear();
    controle->ActionAcquisition(false);
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    const std::vector<double> y = Colonne(IDFCourbe(0), false);
    ASSERT_EQ(y.size(), 1000u);
    EXPECT_GT(*std::max_element(y.begin(), y.end()), 4);
    EXPECT_LT(*std::min_element(y.begin(), y.end()), -4);
}

TEST_F(PanneauSaisie, SourcesDeDeclenchement) {
    Entrees({0, 2});
    ASSERT_EQ(f->ComboBoxSynchro->count(), 4);
    EXPECT_EQ(f->ComboBoxSynchro->itemText(0).toStdString(), MsgAucune());
    EXPECT_EQ(f->ComboBoxSynchro->itemText(1).toStdString(), MsgExterne());
    struct Cas {
        int item;
        int tag;
    };
    for (const Cas& k : {Cas{0, -2}, Cas{1, -1}, Cas{2, 0}, Cas{3, 2}}) {
        f->ComboBoxSynchro->setCurrentIndex(k.item);
        emit f->ComboBoxSynchro->activated(k.item);
        EXPECT_EQ(f->TagSynchro, k.tag) << "élément " << k.item;
        EXPECT_EQ(f->VoieToIndexSynchro(k.tag), k.item);
    }
    // Either edge on an input: the record's input and the third direction.
    controle->Parametre().NumeroVoieDeclanchement = 2;
    f->SetDeclanchemantSelectionne(TD_FrontIndifferent);
    EXPECT_EQ(f->TagSynchro, 2);
    EXPECT_EQ(f->ComboBoxSens->currentIndex(), 2);
    EXPECT_EQ(f->DeclanchemantSelectionne(), TD_FrontIndifferent);
    // External falling: no level.
    f->SetDeclanchemantSelectionne(TD_Externe_Falling);
    f->ComboBoxSynchroChangeEx(nullptr, false);
    EXPECT_EQ(f->DeclanchemantSelectionne(), TD_Externe_Falling);
    EXPECT_TRUE(f->bsSkinEditSeuilSynchro->isHidden());
    // An output that emits during the run hides the trigger panel.
    e->Panneau(0)->CaseSortieActive->click();
    EXPECT_TRUE(f->PanelSynchro->isHidden());
    e->Panneau(0)->CaseSortieActive->click();
    EXPECT_FALSE(f->PanelSynchro->isHidden());
}

TEST_F(PanneauSaisie, PanneauDeSortieSelonLaForme) {
    TFrameEmissionParam* p = e->Panneau(0);
    p->CaseSortieActive->click();
    struct Cas {
        QPushButton* bouton;
        bool permanent;
        bool maximum, periodes, frequence, rapport;
        const char* libelle;
    };
    const Cas cas[] = {
        {p->BoutonsortieSinus, false, true, true, false, false, "Minimum"},
        {p->BoutonsortieCarre, false, true, true, false, true, "Minimum"},
        {p->BoutonsortieConstante, false, false, false, false, false, "Valeur"},
        {p->BoutonsortieConstante, true, false, false, false, false, "Valeur"},
        {p->BoutonsortieTriangle, true, true, false, true, false, "Minimum"},
    };
    for (const Cas& k : cas) {
        p->CaseSortiePermanent->setChecked(k.permanent);
        k.bouton->click();
        EXPECT_EQ(p->TrackBarMaximumSortie->isHidden(), !k.maximum) << k.bouton->text().toStdString();
        EXPECT_EQ(p->TrackEditNbPeriodeSortie->isHidden(), !k.periodes) << k.bouton->text().toStdString();
        EXPECT_EQ(p->bsSkinSpinEditFrequence->isHidden(), !k.frequence) << k.bouton->text().toStdString();
        EXPECT_EQ(p->bsSkinSpinEditRapportCyclique->isHidden(), !k.rapport) << k.bouton->text().toStdString();
        EXPECT_EQ(p->LabelMinimumSortie->text().toStdString(), k.libelle);
    }
    p->CaseSortiePermanent->setChecked(true);
    p->BoutonsortieSinus->click();
    EXPECT_EQ(p->LabelNbPeriodeSortie->text().toStdString(), "Fréquence");
    // One output on the card: no second tab; its range replaces the design range.
    double maxi = 0;
    ComPtr<ISorties> s;
    OleCheck(GetInstanceCarte()->Sorties(0, s.Put()));
    OleCheck(s->Get_MaxAnalogique(&maxi));
    EXPECT_DOUBLE_EQ(p->TrackBarMaximumSortie->maximum(), maxi);
}

// The output frame on a card with one output: no tab "Sortie 2", " Mode GBF" offered when output 0
// can run permanently. The generator mode keeps each output's own waveform, whichever of the two
// has the curve, and a curve with its own abscissa shows neither periods nor frequency.
TEST_F(PanneauSaisie, ModeGBFGardeLaFormeDeChaqueSortie) {
    ASSERT_EQ(outilscarte::Infos()->NombreSortie, 1);
    EXPECT_TRUE(e->bsSkinPageControl1->isTabVisible(0));
    EXPECT_FALSE(e->bsSkinPageControl1->isTabVisible(1));
    WordBool permanent = WB_FALSE;
    OleCheck(outilscarte::Sortie(0)->Get_ModePermanentDispo(&permanent));
    EXPECT_EQ(e->CaseModeGBF->isHidden(), !permanent);

    ComPtr<ICourbe2D> c;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->CreationCourbe2DEx("U", "tU", "", "", 3, WB_FALSE, WB_TRUE,
                                                                              c.Put()));
    TGUID idf{};
    OleCheck(c->Get_IDF(&idf));
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "courbe sur la sortie 1" : "courbe sur la sortie 2");
        TFrameEmissionParam* courbe = e->Panneau(k);
        TFrameEmissionParam* sinus = e->Panneau(1 - k);
        sinus->BoutonsortieSinus->click();
        courbe->ChoisirCourbe(GUIDToString(idf), "U", 0);
        e->CaseModeGBF->setChecked(true);
        e->CaseModeGBFClick();
        EXPECT_EQ(courbe->TypeSelectionne(), TS_Utilisateur);
        EXPECT_EQ(sinus->TypeSelectionne(), TS_Sinus);
        EXPECT_TRUE(courbe->CaseSortiePermanent->isChecked());
        EXPECT_TRUE(sinus->CaseSortiePermanent->isChecked());
        EXPECT_TRUE(courbe->LabelNbPeriodeSortie->isHidden());
        EXPECT_TRUE(courbe->TrackEditNbPeriodeSortie->isHidden());
        EXPECT_TRUE(courbe->bsSkinSpinEditFrequence->isHidden());
        EXPECT_FALSE(sinus->bsSkinSpinEditFrequence->isHidden());
        EXPECT_TRUE(e->bsSkinButtonEmettreSortie->isHidden());
        e->CaseModeGBF->setChecked(false);
        e->CaseModeGBFClick();
        EXPECT_EQ(courbe->TypeSelectionne(), TS_Utilisateur);
        EXPECT_FALSE(e->bsSkinButtonEmettreSortie->isHidden());
    }
}

// "Paramétrage de l'émission" is offered only while the timing lets the outputs run (the Time page
// with points and period); leaving such a timing while the output page is shown gives it up.
TEST_F(PanneauSaisie, BoutonEmissionSelonLeCadencement) {
    ASSERT_NE(controle->BoutonEmission, nullptr);
    Entrees({0});
    PointsEtTe("100", "1 ms");
    EXPECT_FALSE(controle->BoutonEmission->isHidden());
    controle->BoutonEmission->click();
    EXPECT_TRUE(e->isVisibleTo(fiche.get()));
    Page(f->TS_XY);
    ASSERT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_XY);
    EXPECT_TRUE(controle->BoutonEmission->isHidden());
    EXPECT_FALSE(e->isVisibleTo(fiche.get()));
    Page(f->TS_Temporelle);
    EXPECT_FALSE(controle->BoutonEmission->isHidden());
}

// Points outside 10 to the card's maximum: the record stores 0 points when read without error
// reporting; read for a run, they are refused with the field's limits and the points before come back.
TEST_F(PanneauSaisie, PointsHorsLimitesLusParLeReglage) {
    Entrees({0});
    PointsEtTe("100", "1 ms");
    const int32_t max = outilscarte::NombrePointsMax(f->NbVoieActive(), f->NbSortieActive());
    TParametreAcquisition& p = controle->Parametre();
    for (const QString& points : {QString("5"), QString::number(max + 1)}) {
        SCOPED_TRACE(points.toStdString());
        f->EditNbPoint->setText(points);
        ASSERT_EQ(f->TypeCadencementActuel(false), 2);
        p.IHMToParametreAcquisition(false, false);
        EXPECT_EQ(p.NbPointsCadencementTemporelle, 0);
        // Read for a run: refused with its message, the points before back, no run (silent stop).
        Vus.clear();
        EXPECT_THROW(p.IHMToParametreAcquisition(true, false), std::exception);
        EXPECT_EQ(Vus, std::vector<std::string>{"0:Le champ \"Points\" doit être compris entre 10 et " +
                                                std::to_string(max) + "."});
        EXPECT_EQ(f->EditNbPoint->text(), "100");
    }
}

// Changing the timing page while the active inputs' curves hold points asks before they are lost;
// No keeps the page. With "Ajouter les courbes" ticked nothing is asked.
TEST_F(PanneauSaisie, ChangementDeProtocoleDemandeAvantDePerdreLesCourbes) {
    Entrees({0});
    PointsEtTe("100", "1 ms");
    controle->ActionAcquisition(false);
    ASSERT_EQ(NbPoints(IDFCourbe(0)), 100);
    const std::string question =
        "Attention : le changement de protocole d'acquisition entraîne la destruction\r\n"
        "des courbes liées aux entrées analogiques actives. Pour éviter cela, il est\r\n"
        "nécessaire de valider l'option \"Ajouter les courbes\" avant de changer de protocole.\r\n"
        "Continuer et perdre les précédentes données acquises ?";
    Vus.clear();
    Reponses.push_back(reponse::Non);
    Page(f->TS_XY);
    ASSERT_EQ(Vus.size(), 1u);
    EXPECT_NE(Vus[0].find(question), std::string::npos) << Vus[0];
    EXPECT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_Temporelle);
    EXPECT_EQ(NbPoints(IDFCourbe(0)), 100);

    Vus.clear();
    f->CaseAjout->click();
    Page(f->TS_XY);
    EXPECT_TRUE(Vus.empty());
    EXPECT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_XY);
}

// " Mode permanent" needs both the points and the period (or " Périodique"): emptying the period
// as the user types disables it and remembers its state, typing one again gives it back.
TEST_F(PanneauSaisie, ModePermanentSuitLaSaisieDeLaPeriode) {
    Entrees({0});
    PointsEtTe("100", "1 ms");
    ASSERT_TRUE(f->CasePermanant->isEnabled());
    f->CasePermanant->click();
    ASSERT_TRUE(f->CasePermanant->isChecked());
    f->bsSkinTempsEditTe->setText("");
    emit f->bsSkinTempsEditTe->textEdited("");
    EXPECT_FALSE(f->CasePermanant->isEnabled());
    EXPECT_FALSE(f->CasePermanant->isChecked());
    EXPECT_FALSE(f->LabelTe->isEnabled());
    f->bsSkinTempsEditTe->setText("2 ms");
    emit f->bsSkinTempsEditTe->textEdited("2 ms");
    EXPECT_TRUE(f->CasePermanant->isEnabled());
    EXPECT_TRUE(f->CasePermanant->isChecked());
    EXPECT_TRUE(f->LabelTe->isEnabled());
}

} // namespace
