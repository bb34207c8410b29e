// On the main window over the simulated Q7 box: the generic two-point window (readings, typed
// values, the coefficients written into the sensor, the refusals), the base of the dedicated windows
// (its instructions, its close when the sensor leaves, the dashboard held meanwhile) and the averaged
// readings that leave the user's channel order as it was.
#include "app/acquisition/tableaudebord.h"
#include "app/capteurs/fichebaseetalonnage.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "app/widgets/afficheurdigital.h"
#include "app/acquisition/outilscarte.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "tests/app/panneau_environnement.h"
#include "tests/app/classes_etalonnage_essai.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>
#include <fstream>

namespace {

// The tests pass these identifiers to Capteur() to pick a sensor; the ones that dereference it at
// once check the result first.
constexpr const char* kTemperature = "{41884402-88DA-52A9-BC61-9032316B0293}";
constexpr const char* kColorimetre = "{737C4894-422E-4D80-BD10-481530ADC12B}";
constexpr const char* kKRZQ7 = "{B85A1A65-DCFA-43BB-988C-57A2B2B1D569}";

// The reading and instruction-folder hooks are static members of the window classes, so a test
// that sets one would change the next test's windows; the fixture clears both after each test.
class FenetresEtalonnage : public PanneauFenetre {
protected:
    // The hooks are emptied before the base fixture takes the main window apart, so nothing it
    // closes can still call a lambda left by the test.
    void TearDown() override {
        TFicheEtalonnage::Lecture = {};
        TFicheBaseEtalonnage::DossierAideEtalonnage = {};
        PanneauFenetre::TearDown();
    }
    // A test removes the program's class of that name: given back after it.
    TClassesEtalonnageDeCote ClassesEtalonnage{"TFicheEtalonnageKRZ_Q7"};
    // Two points taken at the readings given, with the values typed.
    static void DeuxPoints(TFicheEtalonnage& f, double a1, const char* v1, double a2, const char* v2) {
        // The click takes its reading through this hook, so the hook must be in place first. The
        // value is captured by copy because the hook outlives this function.
        TFicheEtalonnage::Lecture = [a1](int32_t) { return a1; };
        f.SpinEditVal1->setText(v1);
        f.BoutonAcquerir1->click();
        // Replaced only after the first click; set earlier, it would give both points the reading
        // a2. It stays installed on return, so further readings in the same test also give a2.
        TFicheEtalonnage::Lecture = [a2](int32_t) { return a2; };
        f.SpinEditVal2->setText(v2);
        f.BoutonAcquerir2->click();
    }
};

TEST_F(FenetresEtalonnage, GenericWindowWritesTheLinearCalibration) {
    ComPtr<ICapteur> c = Capteur(kTemperature);
    ASSERT_TRUE(c);
    bool vu = false, fixe = false;
    std::string ampli;
    // The lambda is called on the spot: r receives what Etalonne returns once the modal window has
    // closed, while the second callback acts on that window as it is open.
    const bool ok = [&] {
        bool r = false;
        PendantFenetreModale<TFicheEtalonnage>([&] { r = TGestionEtalonnage::Etalonne(c.Get(), 2, false, false, -1); },
                                               [&](TFicheEtalonnage& f) {
                                                   vu = true;
                                                   // Input 2 was passed to Etalonne, so the list must
                                                   // stand on it and be locked. The state is stored
                                                   // here because the window is only reachable inside
                                                   // the callback.
                                                   fixe = f.ListeEntree->currentIndex() == 2 && !f.ListeEntree->isEnabled();
                                                   EXPECT_FALSE(f.LabelAmpli->isVisible());
                                                   // The second point cannot be taken before the first.
                                                   // A click on a disabled button does nothing in Qt,
                                                   // so the coefficients checked below also show that
                                                   // the first acquisition unlocked it.
                                                   EXPECT_FALSE(f.BoutonAcquerir2->isEnabled());
                                                   // Readings 1 and 2 stand for values 0 and 100: the
                                                   // gain is (100 - 0) / (2 - 1) = 100 and the offset 0
                                                   // - 100 * 1 = -100, the coefficients expected below.
                                                   DeuxPoints(f, 1.0, "0", 2.0, "100");
                                                   EXPECT_TRUE(f.LabelAmpli->isVisible());
                                                   ampli = f.LabelAmpli->text().toStdString();
                                                   f.BoutonValider->click();
                                               });
        return r;
    }();
    EXPECT_TRUE(vu);
    EXPECT_TRUE(fixe);
    EXPECT_TRUE(ok);
    // rfind with position 0 can only match at the start, so this is a prefix test; the figure that
    // follows is left free.
    EXPECT_EQ(ampli.rfind("Amplification : ", 0), 0u) << ampli;
    std::string formule, inverse;
    OleCheck(c->Get_Formule(&formule));
    OleCheck(c->Get_Formuleinverse(&inverse));
    EXPECT_EQ(formule, "x*Ampli+Décalage");
    EXPECT_EQ(inverse, "(x-Décalage)/Ampli");
    EXPECT_EQ(Coefficients(*c, false), "Ampli=100;Décalage=-100;");
    // The inverse formula uses the same two names as the direct one, so both sets must hold the
    // same values; a difference would make the conversions disagree.
    EXPECT_EQ(Coefficients(*c, true), "Ampli=100;Décalage=-100;");
}

TEST_F(FenetresEtalonnage, InvalidPointsAreRefusedAndTheWindowStays) {
    struct {
        double A1;
        const char* V1;
        double A2;
        const char* V2;
    } const cas[] = {
        {1.0, "0", 1.0, "100"},    // equal readings
        {1.234, "0", 1.236, "5"},  // readings whose texts are equal
        {1.0, "3", 2.0, "3"},      // equal values
        {1.0, "abc", 2.0, "1"},    // a value that is not a number
    };
    for (const auto& k : cas) {
        // Messages accumulate in Vus, and the check below compares the whole list, so each case
        // starts from an empty one.
        Vus.clear();
        TFicheEtalonnage f;
        f.show();
        DeuxPoints(f, k.A1, k.V1, k.A2, k.V2);
        EXPECT_FALSE(f.DeuxValeursValides()) << k.A1 << ' ' << k.A2;
        EXPECT_FALSE(f.LabelAmpli->isVisible());
        // Validating with bad points must give exactly one message and leave the window open for a
        // correction. The amplification label staying hidden shows that no gain was worked out
        // from them.
        f.BoutonValider->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Vus, (std::vector<std::string>{"0:" + MsgConditionsEtalonnage()}));
        f.reject();
    }
}

// The values typed for a sensor must lie in its scale, and give an amplification an input's values and
// the inverse formula can take: each refusal names the field and its range, the window stays, the
// sensor is unchanged; values within then calibrate it.
TEST_F(FenetresEtalonnage, GenericWindowRefusesValuesOutOfTheSensorsRange) {
    ComPtr<ICapteur> c = Capteur(kTemperature);  // scale -20 to 120
    ASSERT_TRUE(c);
    // Taken before any refusal, this is the reference each case compares with, so a refused value
    // that still reached the sensor is caught.
    const std::string avant = Coefficients(*c, false);
    auto echelle = [](const char* n) {
        return std::string("0:Le champ \"Valeur ") + n + "\" doit être compris entre -20 et 120.";
    };
    // Only the start is compared for this message, since the bounds that follow are not spelled
    // out here; the loop checks its ending separately.
    const std::string ampli = "0:Le champ \"Amplification\" doit être compris entre ";
    struct Cas {
        const char* V1;
        const char* V2;
        std::string Message;  // the whole message, or its start
    };
    // The readings are 1 and 2, so the gain equals V2 - V1. The first four cases leave the scale,
    // -20.5 by half a unit. The next two lie within it but give gains of 1e-320 and -1e-101, too
    // small in magnitude. Two zeros are equal values and get the general conditions message, not
    // the amplification one.
    const Cas cas[] = {
        {"0", "1e300", echelle("2")},
        {"-1e300", "0", echelle("1")},
        {"0", "121", echelle("2")},
        {"-20.5", "100", echelle("1")},
        {"0", "1e-320", ampli},
        {"1e-101", "0", ampli},
        {"0", "0", "0:" + MsgConditionsEtalonnage()},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(std::string(k.V1) + " " + k.V2);
        Vus.clear();
        bool visible = false;
        const bool ok = [&] {
            bool r = false;
            PendantFenetreModale<TFicheEtalonnage>([&] { r = TGestionEtalonnage::Etalonne(c.Get(), 2, false, false, -1); },
                                                   [&](TFicheEtalonnage& f) {
                                                       DeuxPoints(f, 1.0, k.V1, 2.0, k.V2);
                                                       f.BoutonValider->click();
                                                       // Read inside the callback, after the refusal: once
                                                       // Etalonne has returned, the window can no longer be
                                                       // asked.
                                                       visible = f.isVisible();
                                                   });
            return r;
        }();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(visible);
        // An assertion, not an expectation, because the next lines index the first message.
        ASSERT_EQ(Vus.size(), 1u);
        EXPECT_EQ(Vus[0].rfind(k.Message, 0), 0u) << Vus[0];
        if (k.Message == ampli) EXPECT_NE(Vus[0].find(" en valeur absolue."), std::string::npos) << Vus[0];
        EXPECT_EQ(Coefficients(*c, false), avant);
    }
    // The scale's own ends are taken.
    Vus.clear();
    // Over readings 1 and 2 the full scale gives a gain of (120 + 20) / 1 = 140 and an offset of
    // -20 - 140 * 1 = -160. Both bounds are therefore inclusive.
    PendantFenetreModale<TFicheEtalonnage>([&] { TGestionEtalonnage::Etalonne(c.Get(), 2, false, false, -1); },
                                           [&](TFicheEtalonnage& f) {
                                               DeuxPoints(f, 1.0, "-20", 2.0, "120");
                                               f.BoutonValider->click();
                                           });
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Vus.empty()) << Vus.front();
    EXPECT_EQ(Coefficients(*c, false), "Ampli=140;Décalage=-160;");
}

TEST_F(FenetresEtalonnage, WhoGetsTheGenericWindow) {
    // A GUID of the table outside the membership list: the generic window when linear and calibratable.
    ComPtr<ICapteur> color = Capteur(kColorimetre);
    ASSERT_TRUE(color);
    // The helper's result tells whether the window appeared. With -1 no input is imposed and the
    // list stays open to choice, unlike the call with input 2 in the first test.
    EXPECT_TRUE(PendantFenetreModale<TFicheEtalonnage>([&] { TGestionEtalonnage::Etalonne(color.Get(), -1, false, false, -1); },
                                                       [](TFicheEtalonnage& f) { EXPECT_TRUE(f.ListeEntree->isEnabled()); }));
    // Not calibratable: nothing, unless forced.
    OleCheck(color->Set_Etalonnable(WB_FALSE));
    EXPECT_FALSE(PendantFenetreModale<TFicheEtalonnage>([&] { TGestionEtalonnage::Etalonne(color.Get(), 0, false, false, -1); },
                                                        [](TFicheEtalonnage&) {}));
    // The third argument is what forces the window: it overrides the calibratable flag cleared
    // above, but not the linearity tested next.
    EXPECT_TRUE(PendantFenetreModale<TFicheEtalonnage>([&] { TGestionEtalonnage::Etalonne(color.Get(), 0, true, false, -1); },
                                                       [](TFicheEtalonnage&) {}));
    // Not linear: nothing, even forced.
    OleCheck(color->Set_Lineaire(WB_FALSE));
    EXPECT_FALSE(PendantFenetreModale<TFicheEtalonnage>([&] { TGestionEtalonnage::Etalonne(color.Get(), 0, true, false, -1); },
                                                        [](TFicheEtalonnage&) {}));
    // A member with a row but no class in the program: no window at all.
    TGestionEtalonnage::RetireClasse("TFicheEtalonnageKRZ_Q7");
    ComPtr<ICapteur> krz = Capteur(kKRZQ7);
    ASSERT_TRUE(krz);
    // Starts at true so that the final check proves Etalonne itself returned false.
    bool r = true;
    EXPECT_FALSE(PendantFenetreModale<TFicheEtalonnage>([&] { r = TGestionEtalonnage::Etalonne(krz.Get(), 4, true, false, -1); },
                                                        [](TFicheEtalonnage&) {}));
    EXPECT_FALSE(r);
}

TEST_F(FenetresEtalonnage, RangeListRestoredOnClose) {
    ComPtr<IEntrees> e0 = outilscarte::Entree(0);
    ASSERT_TRUE(e0);
    int32_t nombre = 0;
    OleCheck(e0->Get_NombreCalibre(&nombre));
    if (nombre < 2) GTEST_SKIP() << "one range";
    // Range 1 is chosen because opening the window selects range 0: starting from 0, a missing
    // restoration would go unnoticed.
    OleCheck(e0->Set_IndexCalibreActif(1));
    {
        TFicheEtalonnage f;
        f.show();
        EXPECT_EQ(f.CalibreMemorise, 1);
        EXPECT_TRUE(f.ListeCalibre->isVisible());
        EXPECT_EQ(f.ListeCalibre->count(), 4);
        int32_t actif = -1;
        OleCheck(e0->Get_IndexCalibreActif(&actif));
        EXPECT_EQ(actif, 0);
        f.ListeCalibre->setCurrentIndex(2);
        // The handler is called directly so that the choice reaches the card, which the next
        // reading confirms.
        f.ListeCalibreChange();
        OleCheck(e0->Get_IndexCalibreActif(&actif));
        EXPECT_EQ(actif, 2);
        // Closing must bring the card from range 2 back to the memorised 1, not to the 0 set on
        // opening.
        f.close();
    }
    int32_t actif = -1;
    OleCheck(e0->Get_IndexCalibreActif(&actif));
    EXPECT_EQ(actif, 1);
}

TEST_F(FenetresEtalonnage, BaseWindowInstructionsTitleAndDashboard) {
    EXPECT_EQ(TFicheBaseEtalonnage::NombreOuvertes(), 0);
    const std::filesystem::path dossier = Chemin("aide");
    std::filesystem::create_directories(dossier);
    TFicheBaseEtalonnage::DossierAideEtalonnage = [dossier] { return dossier.string() + "/"; };
    // Allocated with new because closing the window frees it; the QPointer then turns null, which
    // the end of the test checks. The window counts as open from its construction, without being
    // shown.
    QPointer<TFicheBaseEtalonnage> f = new TFicheBaseEtalonnage(nullptr, 4);
    EXPECT_EQ(TFicheBaseEtalonnage::NombreOuvertes(), 1);
    f->NomFichierBase = "KRZ";
    EXPECT_EQ(f->NomFichierE1(), "KRZ - Etape 1_" + TI18N::GetExtLangue() + ".rtf");
    EXPECT_EQ(f->NomFichierE(3), "KRZ - Etape 3_" + TI18N::GetExtLangue() + ".rtf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(dossier / f->NomFichierE1()) << "{\\rtf1\\ansi Plongez la sonde dans la solution.\\par}";
    f->ChargerFichierRTF(f->NomFichierE1());
    EXPECT_EQ(f->RichEditEtalonnage->toPlainText().trimmed().toStdString(), "Plongez la sonde dans la solution.");
    // A missing step file leaves the text as it was.
    f->ChargerFichierRTF(f->NomFichierE2());
    EXPECT_EQ(f->RichEditEtalonnage->toPlainText().trimmed().toStdString(), "Plongez la sonde dans la solution.");
    f->Capteur = Capteur(kKRZQ7);
    f->AfficheTitreAfficheur(0);
    EXPECT_EQ(f->windowTitle().toStdString(), "Sigma");
    EXPECT_EQ(f->AfficheurDigital1->Texte().rfind("Sigma " + MsgEn() + " ", 0), 0u) << f->AfficheurDigital1->Texte();
    f->SetDeuxiemeVoie(true);
    // The window is never shown, so isVisible would be false for both labels; isVisibleTo tells
    // whether each would appear with its parent.
    EXPECT_TRUE(f->Label2->isVisibleTo(f));
    EXPECT_FALSE(f->Label1->isVisibleTo(f));
    f->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(TFicheBaseEtalonnage::NombreOuvertes(), 0);
    EXPECT_TRUE(f.isNull());
}

// The dashboard skips its readings exactly while a calibration window is open, two of them included.
TEST_F(FenetresEtalonnage, DashboardHeldWhileACalibrationWindowIsOpen) {
    // A constant reading keeps the dashboard independent of the box's measurements.
    TFicheTableauDeBord::Environnement().Lecture = [](int32_t, bool, double, int32_t) { return 1.0; };
    Entrees({0});
    TFicheTableauDeBord* t = TFicheTableauDeBord::Ouvre();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->EtalonnageEnCours);
    QPointer<TFicheBaseEtalonnage> a = new TFicheBaseEtalonnage(nullptr, 4);
    EXPECT_TRUE(t->EtalonnageEnCours);
    QPointer<TFicheBaseEtalonnage> b = new TFicheBaseEtalonnage(nullptr, 5);
    a->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.isNull());
    // One window has gone but b remains, so the hold must follow the number of open windows; a
    // simple flag cleared on each close would fail here.
    EXPECT_TRUE(t->EtalonnageEnCours);
    b->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(t->EtalonnageEnCours);
    // The environment is shared by all dashboards, so the default is put back before this one is
    // closed and deleted.
    TFicheTableauDeBord::Environnement() = TFicheTableauDeBord::EnvironnementParDefaut();
    TFicheTableauDeBord::FermetureAutorisee = true;
    t->close();
    delete t;
    QCoreApplication::processEvents();
}

// Closing a calibration window stops the card's engine, once.
TEST_F(FenetresEtalonnage, BaseWindowStopsTheEngineOnClose) {
    ChargeRX4();
    int32_t avant = -1, apres = -1;
    // The simulated card counts its stops; comparing with the count taken before the window exists
    // makes the test independent of earlier stops.
    OleCheck(Factice->NombreArrets(&avant));
    QPointer<TFicheBaseEtalonnage> f = new TFicheBaseEtalonnage(nullptr, 4);
    f->show();
    f->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isNull());
    OleCheck(Factice->NombreArrets(&apres));
    EXPECT_EQ(apres, avant + 1);
}

TEST_F(FenetresEtalonnage, BaseWindowClosesAtTheTickAfterItsSensorLeft) {
    ComPtr<ICapteur> krz = Capteur(kKRZQ7);
    ASSERT_TRUE(krz);
    ComPtr<IEntrees> e4 = outilscarte::Entree(4);
    ASSERT_TRUE(e4);
    int32_t id = 0;
    // The identifier the card reports for input 4 is the reference: the sensor is first given this
    // value, then the next one, to simulate a match and a departure.
    OleCheck(e4->Get_idFCapteur(&id));
    QPointer<TFicheBaseEtalonnage> f = new TFicheBaseEtalonnage(nullptr, 4);
    RemplirListeEntreesCarte(*f->bsSkinComboBoxListeEntree, 4);
    EXPECT_FALSE(f->bsSkinComboBoxListeEntree->isEnabled());
    // The sensor the card reports on the input: the window stays.
    OleCheck(krz->Set_IDF(id));
    f->Capteur = krz;
    f->show();
    // The tick is called by hand, so the test does not wait for the timer.
    f->Timer1Timer();
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(f->isVisible());
    // Another sensor (or none) on the input: closed and freed at the next tick.
    OleCheck(krz->Set_IDF(id + 1));
    f->Timer1Timer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isNull());
}

TEST_F(FenetresEtalonnage, AveragedReadingsKeepTheChannelOrder) {
    ComPtr<IAcquisition> a = outilscarte::Acquisition();
    ASSERT_TRUE(a);
    // Reads the whole order back from the card, so a channel added, dropped or moved by a
    // measurement shows up in the comparison.
    auto ordre = [&] {
        std::vector<int32_t> v;
        int32_t n = 0;
        OleCheck(a->Get_OrdreVoie_NombreTotal(&n));
        for (int32_t i = 0; i < n; ++i) {
            int32_t c = -1;
            OleCheck(a->Get_OrdreVoie_Liste(i, &c));
            v.push_back(c);
        }
        return v;
    };
    OleCheck(a->OrdreVoie_Vide());
    // Deliberately not in ascending order and ending with an output channel, so that a rebuilt or
    // sorted list would differ.
    for (int32_t c : {2, 0, VOIE_SORTIE_0}) OleCheck(a->OrdreVoie_Ajoute(c));
    const std::vector<int32_t> avant = ordre();
    ASSERT_EQ(avant, (std::vector<int32_t>{2, 0, VOIE_SORTIE_0}));
    EXPECT_TRUE(std::isfinite(MesureMoyenneEntree(outilscarte::Carte(), 0, true, 100.0, 4)));
    EXPECT_EQ(ordre(), avant);
    EXPECT_TRUE(std::isfinite(MesureMoyenneEntree(outilscarte::Carte(), 0, false, 100.0, 4)));
    EXPECT_EQ(ordre(), avant);
    // An input the order, left as it is, does not hold: no value.
    EXPECT_TRUE(std::isnan(MesureMoyenneEntree(outilscarte::Carte(), 5, false, 100.0, 4)));
    EXPECT_EQ(ordre(), avant);
    double m1 = 0, m2 = 0;
    // The variant with two results is held to the same rule: whatever it does to measure, the
    // order must come back as 2, 0, then the output.
    MesureMoyenneEntreeEx(outilscarte::Carte(), 0, 4, 5.0, 16, true, m1, m2);
    EXPECT_EQ(ordre(), avant);
    // No card: 0 and nothing touched.
    EXPECT_EQ(MesureMoyenneEntree(nullptr, 0, true, 100.0, 16), 0);
}

} // namespace
