// The calibration windows of the program-computed sensors on the main window, their readings
// scripted on the acquisition tests' card (RX4 kind) or on the simulated Q7 box: the conductimeter's
// cell constant, the two-point pH and pendulum calibrations with their refusals, the strain gauge's
// range and curves, the pH/redox switch, the oxygen probe's factor and temperature input, the
// colorimeter's mode, and the averaged readings that a close waits for.
#include "app/acquisition/outilscarte.h"
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/capteurs/etalonnage_jauge.h"
#include "app/capteurs/etalonnage_kivo.h"
#include "app/capteurs/etalonnage_krz.h"
#include "app/capteurs/etalonnage_lectures.h"
#include "app/capteurs/etalonnage_oxygene.h"
#include "app/capteurs/etalonnage_pendule.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/fichedetectioncapteur.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/capteurs/gestionetalonnage.h"
#include "app/main/menuprincipal.h"
#include "app/widgets/afficheurdigital.h"
#include "core/base/langue/messages.h"
#include "tests/app/panneau_environnement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <dlfcn.h>

#include <cmath>

namespace {

// GUIDs in the library's text form. The "&Edition" test compares them character by character with
// the entries' hints, so braces and capitals have to stay as they are.
constexpr const char* kKRZ = "{28747614-E49F-47FA-A822-BB31601CA792}";
constexpr const char* kPendule = "{9E89EEE1-3C6A-4CD4-9A61-FE367D3C46E7}";
constexpr const char* kKIVO2 = "{7ECE89F1-37BA-4948-BA53-EB31F803E2F1}";
constexpr const char* kKIVO3 = "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}";
constexpr const char* kNUK07 = "{65D577B3-A85E-49AB-868D-7B78DF494F24}";
constexpr const char* kPAVRIMilli = "{D5B77678-1DB7-41F1-80C8-2DF2A0BE5B58}";
constexpr const char* kPAVRIPourcent = "{F89EFB0D-988D-4445-8075-788678099A88}";
constexpr const char* kVUDEX = "{FEFE9A96-7A96-4150-8378-FB2BD8969847}";
constexpr const char* kWENSAL4 = "{7ECFDC26-ECE7-452D-81F0-9D59866B0250}";
constexpr const char* kWENSAL2 = "{802DDA3D-00BF-423F-B590-4A81A6D51E7C}";
constexpr const char* kCOLOR = "{636FA30B-B97E-4504-BF01-D34319031869}";
constexpr const char* kVOLZ = "{A780FD20-BB9C-4F93-82C9-C1DC12DB3904}";
constexpr const char* kVOLZX = "{057FADB5-1010-4136-BB38-58F19808D7AA}";

// Branche ties a library sensor to an input of the scripted card, Lectures or RegleValeur gives
// the values, and Ouvre starts the calibration and hands the open window to a callback. The tests
// press the buttons and call Timer1Timer inside that callback, then read the outcome from the
// library, since the window is closed by then.
class EtalonnageCalcule : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        ChargeRX4();
    }
    void TearDown() override {
        // The strain gauge's remembered range and choice are static and the table of menu indexes
        // is global. They are put back here so that a test does not depend on those run before it.
        TFicheEtalonnageNUK07::EtendueMemorisee = "2";
        TFicheEtalonnageNUK07::ZAVI5NMemorise = false;
        IndexMenuEtalonnagePH.fill(-1);
        PanneauFenetre::TearDown();
    }

    // The sensor of that GUID reported by the card on the input, with that hardware identifier.
    ComPtr<ICapteur> Branche(const char* guid, int32_t entree, int32_t id) {
        // An unknown GUID gives a null pointer, returned before the card is touched, for the
        // caller's ASSERT to report.
        ComPtr<ICapteur> c = Capteur(guid);
        if (!c) return c;
        // The same identifier goes to the library's sensor and to the card's input; this match is
        // what ties the two together.
        OleCheck(c->Set_IDF(id));
        OleCheck(Factice->SetIdCapteur(entree, id));
        return c;
    }
    // The fast readings give these values from now on.
    void Lectures(double v0, double v1 = 0) {
        // Only the first two channels are set here; the others keep what TTab8Double starts with.
        TTab8Double t;
        t.Valeurs[0] = v0;
        t.Valeurs[1] = v1;
        OleCheck(Factice->AjouteLecture(t));
        // The value queued before is used up at once.
        TTab8Double lu;
        int32_t n = 0;
        OleCheck(outilscarte::Acquisition()->Acquerir1PointFast(&lu, &n));
    }
    template <class F>
    bool Ouvre(ICapteur* c, int32_t entree, const std::function<void(F&)>& regle) {
        // Etalonne picks the window from the sensor, so F is only the class the test expects to
        // see. The call is modal, hence the need to run regle while it is still open.
        return PendantFenetreModale<F>([&] { TGestionEtalonnage::Etalonne(c, entree, false, false, -1); }, regle);
    }
    static std::string Coefficients(ICapteur& c) {
        int32_t n = 0;
        OleCheck(c.Get_NbCoeff(&n));
        std::string r;
        for (int32_t i = 0; i < n; ++i) {
            std::string nom;
            double v = 0;
            OleCheck(c.Get_Coeff(i, &nom, &v));
            // Four significant digits keep the expected strings short and hide rounding noise: -3
            // / 0.18 is written as -16.67. The result reads like "x*Ampli+Décalage
            // Ampli=60;Décalage=-30;".
            r += nom + "=" + QString::number(v, 'g', 4).toStdString() + ";";
        }
        std::string f;
        OleCheck(c.Get_Formule(&f));
        return f + " " + r;
    }
    double K(int32_t canal) {
        double k = 0;
        OleCheck(fiche->GestionManager()->FManagerAcquisition->Get_k_KRZ(canal, &k));
        return k;
    }
    bool ModeKRZ(int32_t canal) {
        WordBool m = WB_FALSE, c = WB_FALSE;
        OleCheck(fiche->GestionManager()->FManagerAcquisition->Get_ModeKRZ(canal, &m));
        OleCheck(outilscarte::Acquisition()->Get_ModeKRZ(canal, &c));
        // The mode is held twice, by the acquisition manager and by the card. Each call checks
        // that they agree, so a window that changed only one of them would fail here.
        EXPECT_EQ(m, c);
        return m != WB_FALSE;
    }
};

TEST_F(EtalonnageCalcule, ConductimeterCellConstantOnClose) {
    ComPtr<ICapteur> krz = Branche(kKRZ, 0, 301);
    ASSERT_TRUE(krz);
    // With the first button the constant is the buffer divided by the conductance: 1413 µS/cm over
    // 0.001413 S gives 1, and the upper limit 2000 over 0.002 also gives 1. With the other button
    // the typed coefficient is itself the constant, 1.5 for "1,5".
    struct {
        bool Krz3;
        const char* Tampon;
        const char* Coeff;
        double Conductance;
        double K; // NaN: refused, the previous constant kept
    } const cas[] = {
        {false, "1413", "1", 0.001413, 1.0},
        {false, "1413", "1", 0.0, NAN},       // zero conductance
        {false, "1413", "1", -0.002, NAN},    // negative conductance
        // The buffer within the sensor's scale, 0 to 0.2 S/m (2000 µS/cm), and above 0.
        {false, "abc", "1", 0.001413, NAN},
        {false, "0", "1", 0.001413, NAN},
        {false, "-3", "1", 0.001413, NAN},
        {false, "1e300", "1", 0.001413, NAN},
        {false, "2001", "1", 0.001413, NAN},
        {false, "2000", "1", 0.002, 1.0},
        {true, "1413", "1,5", 0.001, 1.5},
        {true, "1413", "0", 0.001, NAN},      // cell constant not positive
        {true, "1413", "xyz", 0.001, 1.0},    // unreadable coefficient: 1
    };
    for (const auto& c : cas) {
        // No row leads to 0.7, so finding it afterwards proves that nothing was written; a
        // previous constant of 1 would look like a success.
        OleCheck(fiche->GestionManager()->FManagerAcquisition->Set_k_KRZ(0, 0.7));
        // The mode starts off, so that reading it on inside the callback can only be the effect of
        // BoutonConduc.
        OleCheck(fiche->GestionManager()->FManagerAcquisition->Set_ModeKRZ(0, WB_FALSE));
        Lectures(c.Conductance, 0.5);
        Vus.clear();
        double affiche = NAN;
        bool mode = false, choixSeul = false;
        EXPECT_TRUE(Ouvre<TFicheEtalonnageKRZ>(krz.Get(), 0, [&](TFicheEtalonnageKRZ& f) {
            // The window must open on the choice of signals alone, with the display still hidden.
            choixSeul = f.bsSkinGroupBoxChoixSignaux->isVisible() && !f.AfficheurDigital1->isVisible();
            f.BoutonConduc->click();
            mode = ModeKRZ(0);
            (c.Krz3 ? f.BoutonKRZ3 : f.BoutonKRZ2)->click();
            EXPECT_EQ(f.bsSkinGroupBoxTampon->isVisible(), !c.Krz3);
            EXPECT_EQ(f.bsSkinGroupBoxCoeff->isVisible(), c.Krz3);
            f.EditTampon->setText(c.Tampon);
            f.EditCoeff->setText(c.Coeff);
            // The tick is called directly, so the test does not have to wait for the real timer,
            // and the display is read after a tick that used the text just typed.
            f.Timer1Timer();
            affiche = f.AfficheurDigital1->Valeur();
            f.bsSkinButton1->click();
        })) << c.Conductance;
        EXPECT_TRUE(choixSeul);
        EXPECT_TRUE(mode);
        // The display: cell coefficient x conductance in µS/cm.
        const double coeff = c.Krz3 && std::string(c.Coeff) == "1,5" ? 1.5 : (std::string(c.Coeff) == "0" ? 0 : 1);
        // For example "1,5" with 0.001 S gives 1.5 x 0.001 x 1e6 = 1500, and the unreadable "xyz"
        // counts as 1 and gives 1000. The display follows even in rows that are refused on
        // closing.
        EXPECT_NEAR(affiche, coeff * c.Conductance * 1e6, 1e-6) << c.Conductance;
        // isnan is needed because NaN is not equal to itself, so a plain comparison would never
        // pick out the refused rows.
        if (std::isnan(c.K)) {
            EXPECT_DOUBLE_EQ(K(0), 0.7) << c.Tampon << ' ' << c.Coeff;
            ASSERT_EQ(Vus.size(), 1u);
            EXPECT_EQ(Vus[0].rfind("0:Etalonnage impossible\r\n", 0), 0u) << Vus[0];
            // The full text is compared only where the buffer is at fault; for a conductance of
            // zero or less, and for the coefficient, the common first line is enough.
            if (!c.Krz3 && c.Conductance > 0)
                EXPECT_EQ(Vus[0], "0:Etalonnage impossible\r\nLe champ \"Valeur du tampon en µS/cm\" doit être compris "
                                  "entre 0 et 2000 µS/cm (échelle du capteur), sans être nul.");
        } else {
            EXPECT_NEAR(K(0), c.K, 1e-9) << c.Tampon << ' ' << c.Coeff;
            EXPECT_TRUE(Vus.empty());
        }
    }
}

TEST_F(EtalonnageCalcule, ConductimeterUAndIPath) {
    ComPtr<ICapteur> krz = Branche(kKRZ, 0, 301);
    ASSERT_TRUE(krz);
    Entrees({0, 1});
    Lectures(0.001);
    IManagerAcquisition* m = fiche->GestionManager()->FManagerAcquisition.Get();
    OleCheck(m->Set_k_KRZ(0, 0.7));
    // The mode already off: the window closes and nothing changes.
    OleCheck(m->Set_ModeKRZ(0, WB_FALSE));
    // A QPointer becomes null once its window is destroyed, so the check after processEvents shows
    // that the closed window is really gone and not just hidden.
    QPointer<TFicheEtalonnageKRZ> vue;
    EXPECT_TRUE(Ouvre<TFicheEtalonnageKRZ>(krz.Get(), 0, [&](TFicheEtalonnageKRZ& f) {
        vue = &f;
        f.BoutonUetI->click();
        EXPECT_FALSE(f.isVisible());
    }));
    EXPECT_FALSE(ModeKRZ(0));
    EXPECT_DOUBLE_EQ(K(0), 0.7);
    EXPECT_TRUE(Vus.empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(vue.isNull());

    // The mode on: U and I again, on both curves, and the mode off in the library and the card.
    OleCheck(m->Set_ModeKRZ(0, WB_TRUE));
    // The mode is turned on in the card as well as in the library, because ModeKRZ requires them
    // to agree once the window has turned it off.
    OleCheck(outilscarte::Acquisition()->Set_ModeKRZ(0, WB_TRUE));
    EXPECT_TRUE(Ouvre<TFicheEtalonnageKRZ>(krz.Get(), 0, [&](TFicheEtalonnageKRZ& f) { f.BoutonUetI->click(); }));
    EXPECT_FALSE(ModeKRZ(0));
    EXPECT_DOUBLE_EQ(K(0), 0.7);
    // The voltage belongs to input 0 and the current to input 1. The curve holds its unit as GUID
    // text, so that is what is compared.
    for (auto [entree, nom, unite] : {std::tuple{0, "U", "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}"},
                                      std::tuple{1, "I", "{E315B20B-286F-4C89-8A06-444FA952FD2D}"}}) {
        const std::string idf = IDFCourbe(entree);
        // An input without a curve has no identifier to search for and is passed over.
        if (idf.empty()) continue;
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf),
                                                                                     c.Put()));
        ASSERT_TRUE(c);
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        std::string n, u;
        OleCheck(y->Get_Nom(&n));
        OleCheck(y->Get_Unite(&u));
        EXPECT_EQ(n, nom);
        EXPECT_EQ(u, unite);
    }
}

TEST_F(EtalonnageCalcule, PendulumAndSecondGenerationPhTwoPoints) {
    // The pendulum's row gives 60 x 0.5 - 30 = 0 for the first point and 60 x 2 - 30 = 90 for the
    // second. For KIVO2 the first point is pH 7 at 2.5 and the second the typed buffer: (4 - 7) /
    // (2.68 - 2.5) = -16.67, and 7 + 16.67 x 2.5 = 48.67.
    struct {
        const char* Guid;
        double V1, V2;
        const char* Tampon; // KIVO2's second buffer, typed
        std::string Ecrit;  // formula and coefficients after, empty: unchanged
    } const cas[] = {
        {kPendule, 0.5, 2.0, nullptr, "x*Ampli+Décalage Ampli=60;Décalage=-30;"},
        {kPendule, 1.0, 1.0, nullptr, ""},
        {kKIVO2, 2.5, 2.68, "4", "x*Ampli+Décalage Ampli=-16.67;Décalage=48.67;"},
        {kKIVO2, 2.5, 2.5, "4", ""},
        // The buffer's pH refused outside the sensor's scale, 0 to 14, or not above 0.
        {kKIVO2, 2.5, 2.68, "pH?", ""},
        {kKIVO2, 2.5, 2.68, "0", ""},
        {kKIVO2, 2.5, 2.68, "-3", ""},
        {kKIVO2, 2.5, 2.68, "1e300", ""},
        {kKIVO2, 2.5, 2.68, "14.5", ""},
    };
    const std::string plage =
        "0:Le champ \"pH de la solution Tampon\" doit être compris entre 0 et 14 (échelle du capteur), sans être nul.";
    for (const auto& c : cas) {
        ComPtr<ICapteur> s = Branche(c.Guid, 2, 302);
        ASSERT_TRUE(s);
        // The sensor starts as non-linear, so an accepted calibration shows by turning the flag
        // on, and a refused one by leaving it off along with the old coefficients.
        OleCheck(s->Set_Lineaire(WB_FALSE));
        const std::string avant = Coefficients(*s);
        Vus.clear();
        bool ouverte = false;
        // Starts at true, so that the false expected later has to come from the card and not from
        // the variable's first value.
        WordBool horsCapteur = WB_TRUE;
        // The callback takes the base class, which lets the same steps drive both kinds of window.
        auto regle = [&](TFicheBaseEtalonnage& f) {
            EXPECT_EQ(f.bsSkinButton1->text().toStdString(), MsgSuivant());
            // The value is set before each click because the click is what acquires the point. The
            // first click also moves the button from "next" to "finish".
            OleCheck(Factice->RegleValeur(2, c.V1, 0));
            f.bsSkinButton1->click();
            EXPECT_EQ(f.bsSkinButton1->text().toStdString(), MsgTerminer());
            // The cast is null for the pendulum, which has no buffer to type, so the null in its
            // rows is never passed to setText.
            if (auto* k = qobject_cast<TFicheEtalonnageKIVO2*>(&f)) {
                EXPECT_TRUE(k->EditTampon->isVisible());
                k->EditTampon->setText(c.Tampon);
            }
            OleCheck(Factice->RegleValeur(2, c.V2, 0));
            f.bsSkinButton1->click();
            // A refusal leaves the window open for another try, and this can only be seen from
            // inside the callback.
            ouverte = f.isVisible();
            OleCheck(outilscarte::Carte()->Get_ValeurReelHorsCapteur(&horsCapteur));
        };
        if (std::string(c.Guid) == kPendule)
            EXPECT_TRUE(Ouvre<TFicheEtalonnagePENDULE>(s.Get(), 2, regle));
        else
            EXPECT_TRUE(Ouvre<TFicheEtalonnageKIVO2>(s.Get(), 2, regle));
        EXPECT_EQ(horsCapteur, WB_FALSE);
        WordBool lineaire = WB_FALSE;
        OleCheck(s->Get_Lineaire(&lineaire));
        if (c.Ecrit.empty()) {
            EXPECT_TRUE(ouverte) << c.V1 << ' ' << c.V2;
            EXPECT_EQ(Coefficients(*s), avant);
            EXPECT_EQ(lineaire, WB_FALSE);
            ASSERT_EQ(Vus.size(), 1u);
            // Two equal readings have their own message, even with a valid buffer. For an
            // unreadable pH the range text follows a first line, so substr(2) drops its leading
            // "0:".
            if (c.V1 == c.V2)
                EXPECT_EQ(Vus[0], "2:" + MsgValeursAcquisesIdentiques());
            else if (c.Tampon && std::string(c.Tampon) == "pH?")
                EXPECT_EQ(Vus[0], "0:Le pH de la solution tampon est incorrect.\r\n" + plage.substr(2));
            else if (c.Tampon && std::string(c.Tampon) != "4")
                EXPECT_EQ(Vus[0], plage);
            else
                EXPECT_EQ(Vus[0].rfind("0:Etalonnage impossible\r\n", 0), 0u) << Vus[0];
        } else {
            EXPECT_FALSE(ouverte);
            EXPECT_EQ(Coefficients(*s), c.Ecrit);
            EXPECT_NE(lineaire, WB_FALSE);
            EXPECT_TRUE(Vus.empty());
        }
    }
}

TEST_F(EtalonnageCalcule, StrainGaugeRangeAndCurves) {
    ComPtr<ICapteur> s = Branche(kNUK07, 3, 303);
    ASSERT_TRUE(s);
    TGUID idf{};
    OleCheck(s->Get_IDF(&idf));
    ComPtr<ICourbe2D> courbe;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->CreationCourbe2D("F", 10, courbe.Put()));
    // The curve is tied to the sensor by its GUID only. The window has to find it that way and
    // give it the sensor's new range, which the end of each row checks.
    OleCheck(courbe->Set_IDFCapteur(GUIDToString(idf)));
    ComPtr<ICourbe1D> y;
    OleCheck(courbe->Get_Y(y.Put()));
    OleCheck(Factice->RegleValeur(3, 0, 3000));
    double volts = 0;
    // The voltage for the raw value 3000 is asked of the input itself, so the expected display
    // follows that input's own conversion.
    OleCheck(outilscarte::Entree(3)->NumeriqueToAnalogique(3000, &volts));
    // The amplification is twice the range and the upper bound five times the amplification: 2
    // gives 4 and 20, 5 gives 10 and 50. In the second row the checkbox replaces the typed 2 with
    // 1, hence 2 and 10.
    struct {
        bool Zavi;
        const char* Etendue;
        double Ampli, Max;
    } const cas[] = {{false, "2", 4, 20}, {true, "2", 2, 10}, {false, "5", 10, 50}};
    for (const auto& c : cas) {
        double affiche = 0;
        EXPECT_TRUE(Ouvre<TFicheEtalonnageNUK07>(s.Get(), 3, [&](TFicheEtalonnageNUK07& f) {
            // The checkbox's choice is remembered from one opening to the next, so the third row
            // has to leave it first. The range is typed after that, because leaving the choice
            // brings back the earlier range.
            if (!c.Zavi && f.CaseZAVI5N->isChecked()) f.CaseAutre->click();
            f.EditValeurEM->setText(c.Etendue);
            if (c.Zavi) {
                f.CaseZAVI5N->click();
                EXPECT_FALSE(f.EditValeurEM->isVisible());
                EXPECT_EQ(f.EditValeurEM->text(), "1");
            }
            f.Timer1Timer();
            affiche = f.AfficheurDigital1->Valeur();
            // The first click only moves on to the last step, as the caption checked next shows;
            // the second one finishes.
            f.bsSkinButton1->click();
            EXPECT_EQ(f.bsSkinButton1->text().toStdString(), MsgTerminer());
            f.bsSkinButton1->click();
        }));
        // Half of the amplification gives back the range really used, which is 1 in the checkbox
        // row although 2 was typed.
        const double em = c.Ampli / 2;
        EXPECT_NEAR(affiche, em * (volts / 5 * 10) * 98.1, 1e-9);
        EXPECT_EQ(Coefficients(*s), "x*Ampli+Décalage Ampli=" + QString::number(c.Ampli).toStdString() + ";Décalage=0;");
        double min = -1, max = -1;
        OleCheck(s->Get_EchelleMin(&min));
        OleCheck(s->Get_EchelleMax(&max));
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, c.Max);
        OleCheck(y->Get_MinPlageCapteur(&min));
        OleCheck(y->Get_MaxPlageCapteur(&max));
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, c.Max);
    }
    // The 5 N choice is remembered, the range typed before comes back when it is left.
    EXPECT_TRUE(Ouvre<TFicheEtalonnageNUK07>(s.Get(), 3, [&](TFicheEtalonnageNUK07& f) {
        EXPECT_FALSE(f.CaseZAVI5N->isChecked());
        EXPECT_EQ(f.EditValeurEM->text(), "5");
        f.CaseZAVI5N->click();
        f.CaseAutre->click();
        EXPECT_TRUE(f.EditValeurEM->isVisible());
        EXPECT_EQ(f.EditValeurEM->text(), "5");
    }));
}

TEST_F(EtalonnageCalcule, PhRedoxSwitch) {
    ComPtr<ICapteur> s = Branche(kKIVO3, 0, 304);
    ASSERT_TRUE(s);
    // Inputs 0 and 1 carry the same identifier because this sensor takes up a pair: pH on the
    // first, redox on the second.
    OleCheck(Factice->SetIdCapteur(1, 304));
    std::string nom;
    OleCheck(s->Get_Nom(&nom));
    QMenu* edition = fiche->MenuPrincipal()->Menu("&Edition");
    ASSERT_NE(edition, nullptr);
    auto* entree = edition->addAction("pH");
    // The window finds the menu entry to rename by its index, so the index is taken after the
    // entry has been added.
    IndexMenuEtalonnagePH[0] = static_cast<int32_t>(edition->actions().indexOf(entree));
    // Only input 1 gets this value, so a display of 0.25 proves that the window has moved to the
    // redox input.
    OleCheck(Factice->RegleValeur(1, 0.25, 0));
    // Inside the callbacks f is the calibration window and hides the fixture's panel, so the panel
    // needs another name.
    TFrameAcquisition* panneau = f;
    EXPECT_TRUE(Ouvre<TFicheEtalonnageKIVO3>(s.Get(), 0, [&](TFicheEtalonnageKIVO3& f) {
        EXPECT_TRUE(f.GroupBoxTypeSignal->isVisible());
        EXPECT_FALSE(f.AfficheurDigital1->isVisible());
        f.BoutonRedox->click();
        EXPECT_FALSE(f.GroupBoxTypeSignal->isVisible());
        EXPECT_EQ(f.EntreeSelectionnee(), 1);
        EXPECT_NEAR(f.AfficheurDigital1->Precision(), 4.0 / 4095.0, 1e-12);
        EXPECT_EQ(f.windowTitle().toStdString(), MsgPotentielEnVolts());
        // The redox input measured; the pH input blocked.
        EXPECT_FALSE(panneau->PanelEA[0]->isEnabled());
        EXPECT_TRUE(panneau->PanelEA[1]->isEnabled());
        EXPECT_TRUE(panneau->PanelEA[1]->isChecked());
        EXPECT_EQ(entree->text().toStdString(), nom + TexteEntreeMenu(1));
        f.Timer1Timer();
        EXPECT_DOUBLE_EQ(f.AfficheurDigital1->Valeur(), 0.25);
    }));
    // The reverse choice has to undo each effect of the first: the selected input, the blocked
    // panel and the entry's text all return to input 0.
    EXPECT_TRUE(Ouvre<TFicheEtalonnageKIVO3>(s.Get(), 0, [&](TFicheEtalonnageKIVO3& f) {
        f.BoutonpH->click();
        EXPECT_EQ(f.EntreeSelectionnee(), 0);
        EXPECT_TRUE(panneau->PanelEA[0]->isEnabled());
        EXPECT_TRUE(panneau->PanelEA[0]->isChecked());
        EXPECT_FALSE(panneau->PanelEA[1]->isEnabled());
        EXPECT_EQ(entree->text().toStdString(), nom + TexteEntreeMenu(0));
    }));
    // The sensor gone from the pair's first input: closed at the next tick.
    QPointer<TFicheEtalonnageKIVO3> vue;
    EXPECT_TRUE(Ouvre<TFicheEtalonnageKIVO3>(s.Get(), 0, [&](TFicheEtalonnageKIVO3& f) {
        vue = &f;
        OleCheck(Factice->SetIdCapteur(0, 0));
        f.Timer1Timer();
        EXPECT_FALSE(f.isVisible());
    }));
    // The "&Edition" menu belongs to the main window and not to the test, so the added entry is
    // taken out and deleted here; TearDown puts its stored index back to -1.
    edition->removeAction(entree);
    delete entree;
}

TEST_F(EtalonnageCalcule, OxygenProbeFactorAndTemperatureInput) {
    // The partner value on input 1 is 2.0 in both rows. It is shown as 8.0, a factor of 4, or as
    // 16.8, a factor of 8.4.
    struct {
        const char* Guid;
        double Partenaire, Affiche;
        bool Milli;
    } const cas[] = {{kPAVRIMilli, 2.0, 8.0, true}, {kPAVRIPourcent, 2.0, 16.8, false}};
    for (const auto& c : cas) {
        ComPtr<ICapteur> s = Branche(c.Guid, 0, 305);
        ASSERT_TRUE(s);
        OleCheck(Factice->RegleValeur(1, c.Partenaire, 0));
        // The previous row leaves a temperature sensor on input 3. It is removed so that the
        // search inside the window starts again from "none found", -1.
        OleCheck(Factice->SetIdCapteur(3, 0));
        EXPECT_TRUE(Ouvre<TFicheEtalonnagePAVRI>(s.Get(), 0, [&](TFicheEtalonnagePAVRI& f) {
            EXPECT_EQ(f.windowTitle().toStdString(), "O2");
            EXPECT_EQ(f.AfficheurDigital1->Texte().find(" en m") != std::string::npos, c.Milli) << f.AfficheurDigital1->Texte();
            f.Timer1Timer();
            EXPECT_NEAR(f.AfficheurDigital1->Valeur(), c.Affiche, 1e-9);
            EXPECT_EQ(f.NumVoieST2(), -1);
            EXPECT_FALSE(f.EditTemperature->isVisible());
            // A temperature sensor plugged on input 3: found, and its input set up as the sensor.
            OleCheck(Factice->SetIdCapteur(3, 257));
            OleCheck(Factice->RegleValeur(3, 21.5, 0));
            f.Timer1Timer();
            EXPECT_EQ(f.NumVoieST2(), 3);
            // One tick finds the temperature input, and another is run before its value is
            // expected on screen.
            f.Timer1Timer();
            EXPECT_TRUE(f.EditTemperature->isVisible());
            // Only the two leading digits are compared, which leaves out the decimal separator and
            // the number of decimals.
            EXPECT_EQ(f.EditTemperature->text().toStdString().substr(0, 2), "21");
        }));
        std::string formule;
        ComPtr<ICapteur> t;
        OleCheck(fiche->GestionManager()->FManagerCapteur()->RetrouveCapteurMateriel(257, WB_TRUE, t.Put()));
        ASSERT_TRUE(t);
        std::string attendue;
        OleCheck(t->Get_Formule(&attendue));
        OleCheck(outilscarte::Entree(3)->Get_Formule(&formule));
        // Input 3 must now carry the temperature sensor's own formula, which shows that the window
        // set the input up and did not merely read it.
        EXPECT_EQ(formule, attendue);
    }
}

TEST_F(EtalonnageCalcule, AveragedReadingsAndACloseDuringOne) {
    // The same reading of 0.002 is shown as 2.0 by one WENSAL sensor and as 0.002 by the other,
    // whose display stays hidden although its value is still kept up to date.
    struct {
        const char* Guid;
        double Lecture, Affiche;
        bool AfficheurVisible;
    } const cas[] = {{kVUDEX, 0.2, 0.2, true}, {kWENSAL4, 0.002, 2.0, true}, {kWENSAL2, 0.002, 0.002, false}};
    for (const auto& c : cas) {
        ComPtr<ICapteur> s = Branche(c.Guid, 0, 306);
        ASSERT_TRUE(s);
        Lectures(c.Lecture);
        auto regle = [&](TFicheEtalonnageMoyenne& f) {
            EXPECT_EQ(f.AfficheurDigital1->isVisible(), c.AfficheurVisible);
            f.Timer1Timer();
            EXPECT_NEAR(f.AfficheurDigital1->Valeur(), c.Affiche, 1e-9) << c.Guid;
            EXPECT_FALSE(f.First);
            // A close asked while a reading runs waits for its end.
            QPointer<TFicheEtalonnageMoyenne> vue(&f);
            bool pendant = false;
            // The averaged reading lets events through, so a zero-delay shot posted just before
            // the tick runs in the middle of it. There, close() must leave the window visible with
            // MesureEnCours still set.
            QTimer::singleShot(0, &f, [&] {
                f.close();
                pendant = f.MesureEnCours && f.isVisible();
            });
            f.Timer1Timer();
            EXPECT_TRUE(pendant);
            // The delayed close may already have destroyed the window, so it is looked at through
            // the QPointer and no longer through f.
            EXPECT_TRUE(vue.isNull() || !vue->isVisible());
        };
        if (std::string(c.Guid) == kVUDEX)
            EXPECT_TRUE(Ouvre<TFicheEtalonnageVUDEX>(s.Get(), 0, regle));
        else
            EXPECT_TRUE(Ouvre<TFicheEtalonnageWENSAL>(s.Get(), 0, regle));
    }
}

// Every window of the family on the main window: opened by the automatic calibration that follows
// the sensor's plug, then by the entry the detection adds to "&Edition", on the sensor's input.
TEST_F(EtalonnageCalcule, EachWindowFromThePlugAndFromItsEditionEntry) {
    // The calibration is expected to open by itself when a sensor is plugged in, so automatic
    // detection has to be allowed first.
    fiche->FDetectionAutoriser = true;
    struct {
        const char* Guid;
        int32_t Entree;
        const char* Classe;
    } const cas[] = {
        {kKRZ, 0, "TFicheEtalonnageKRZ"},       {kKIVO3, 1, "TFicheEtalonnageKIVO3"},
        {kKIVO2, 2, "TFicheEtalonnageKIVO2"},   {kPAVRIMilli, 3, "TFicheEtalonnagePAVRI"},
        {kPAVRIPourcent, 0, "TFicheEtalonnagePAVRI"}, {kVOLZ, 1, "TFicheEtalonnageVOLZ"},
        {kVOLZX, 2, "TFicheEtalonnageVOLZX"},   {kCOLOR, 3, "TFicheEtalonnageCOLOR"},
        {kVUDEX, 0, "TFicheEtalonnageVUDEX"},   {kWENSAL4, 1, "TFicheEtalonnageWENSAL"},
        {kWENSAL2, 2, "TFicheEtalonnageWENSAL"}, {kPendule, 3, "TFicheEtalonnagePENDULE"},
        {kNUK07, 0, "TFicheEtalonnageNUK07"},
        // In the window table but not in the list of dedicated windows: the generic window on the
        // plugged input, and no entry in "&Edition".
        {"{737C4894-422E-4D80-BD10-481530ADC12B}", 1, "TFicheEtalonnage"},
        {"{A7598A44-A66C-41D3-86E2-07C5FE2D8182}", 2, "TFicheEtalonnage"},
        {"{EB9026DD-4314-4513-9695-90B39DC1C0DB}", 3, "TFicheEtalonnage"},
    };
    std::vector<std::string> ouvertes;
    // The windows shown are recorded with their input, then closed.
    QTimer fermeture;
    // Distribue and trigger do not return while a calibration window is open. This timer runs
    // inside the window's loop, notes the class and the input, then rejects it so that the test
    // can go on.
    fermeture.setInterval(10);
    QObject::connect(&fermeture, &QTimer::timeout, [&] {
        if (auto* b = qobject_cast<TFicheBaseEtalonnage*>(QApplication::activeModalWidget()); b && b->isVisible()) {
            ouvertes.push_back(std::string(b->metaObject()->className()) + " " + std::to_string(b->EntreeSelectionnee()));
            b->reject();
        } else if (auto* g = qobject_cast<TFicheEtalonnage*>(QApplication::activeModalWidget()); g && g->isVisible()) {
            // The input is fixed to the plugged one.
            ouvertes.push_back(std::string("TFicheEtalonnage ") + std::to_string(g->ListeEntree->currentIndex()) +
                               (g->ListeEntree->isEnabled() ? " libre" : ""));
            g->reject();
        }
    });
    fermeture.start();
    // Builds the text the detection receives: eight flags, a slash, then eight identifiers, each
    // ended by a carriage return. For input 2 with identifier 403, the third flag is "5" and the
    // third identifier 403, with "0" elsewhere; an identifier of 0 gives the flag "1", used for
    // the unplugging.
    auto detection = [&](int32_t entree, int32_t id) {
        std::string flags, ids;
        for (int32_t i = 0; i < 8; ++i) {
            flags += std::string(i == entree ? (id ? "5" : "1") : "0") + "\r";
            ids += std::to_string(i == entree ? id : 0) + "\r";
        }
        fiche->Distribue(0, 0, flags + "/" + ids, 8);
    };
    // Each sensor gets an identifier of its own, from 401 upwards, so a row cannot be taken for
    // the sensor of the one before.
    int32_t id = 400;
    for (const auto& c : cas) {
        const std::string attendue = std::string(c.Classe) + " " + std::to_string(c.Entree);
        ComPtr<ICapteur> s = Branche(c.Guid, c.Entree, ++id);
        ASSERT_TRUE(s) << c.Guid;
        ouvertes.clear();
        detection(c.Entree, id);
        // The whole list is compared, so a second window or a wrong input fails as well as a wrong
        // class.
        EXPECT_EQ(ouvertes, std::vector<std::string>{attendue}) << c.Guid;
        TFicheDetectionCapteur* d = FicheDetectionCapteurExistante();
        ASSERT_NE(d, nullptr);
        const std::vector<QAction*> entrees = d->EntreesEtalonnage();
        if (std::string(c.Classe) == "TFicheEtalonnage") {
            EXPECT_TRUE(entrees.empty()) << c.Guid;
        } else {
            // The entry of "&Edition": its input and sensor in the hint, the same window again.
            ASSERT_EQ(entrees.size(), 1u) << c.Guid;
            EXPECT_TRUE(fiche->MenuPrincipal()->Menu("&Edition")->actions().contains(entrees[0]));
            EXPECT_EQ(entrees[0]->toolTip().toStdString(), std::to_string(c.Entree) + "#" + c.Guid);
            ouvertes.clear();
            // ouvertes was emptied just before, so what it holds now comes from the menu entry and
            // not from the plug.
            entrees[0]->trigger();
            EXPECT_EQ(ouvertes, std::vector<std::string>{attendue}) << c.Guid;
        }
        // Unplugged: the entry goes.
        OleCheck(Factice->SetIdCapteur(c.Entree, 0));
        detection(c.Entree, 0);
        EXPECT_TRUE(FicheDetectionCapteurExistante()->EntreesEtalonnage().empty()) << c.Guid;
        // The library's sensor outlives the row; clearing its identifier undoes what Branche did
        // and leaves it tied to no input.
        OleCheck(s->Set_IDF(0));
    }
    fermeture.stop();
}

// The colorimeter on the simulated Q7 box.
class EtalonnageCouleur : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        // Without a simulated box there is nothing to plug a sensor into, so the test is skipped
        // instead of failing.
        if (controle->Carte().Detection().BoitierSimule(BS_Etat) != 1) GTEST_SKIP() << "pas de boîtier simulé";
        // Takes the place of the mode window and writes down each request as "mode input", with "
        // marque" added when the third argument is true. It captures the fixture, so TearDown has
        // to clear it before the fixture is destroyed.
        TChoixModeCapteur::Choix = [this](TChoixMode f, int32_t e, bool marque) {
            Journal.push_back(std::to_string(static_cast<int>(f)) + " " + std::to_string(e) + (marque ? " marque" : ""));
            return false;
        };
    }
    void TearDown() override {
        TChoixModeCapteur::Choix = {};
        ModeEtalonnageVIRELMO.fill(false);
        // TearDown also runs after a failed or skipped SetUp, when the main window may be missing.
        // The simulated sensor is unplugged so that the next test finds an empty box.
        if (fiche) Boitier(BS_Capteur, CS_Aucun);
        PanneauFenetre::TearDown();
    }
    int32_t Boitier(int32_t action, int32_t genre = CS_Aucun, int32_t mode = -1) {
        // RTLD_NOLOAD gives a handle only if the driver is already loaded, so the request reaches
        // the instance the program is using and never a second one. dlclose then gives back the
        // reference taken here.
        void* h = dlopen(CheminDriverCarteCourante().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!h) return -9;
        auto boitier = reinterpret_cast<TFct_BoitierSimule>(dlsym(h, "Fct_BoitierSimule"));
        TDemandeCapteurSimule d{0, genre, 0, mode};
        // A missing entry point gives -9, like a driver that is not loaded, so callers have a
        // single failure value to tell from the box's answers.
        const int32_t r = boitier ? boitier(action, nullptr, &d) : -9;
        dlclose(h);
        return r;
    }
    std::vector<std::string> Journal;
};

TEST_F(EtalonnageCouleur, ModeOneOnCloseAndTheChoiceAskedWhenUnplugged) {
    ASSERT_EQ(Boitier(BS_Capteur, CS_VIRELMO, 0), 1);
    // The card reads its slots again only when asked for input 0.
    outilscarte::IDFCapteur(0);
    const int32_t id = outilscarte::IDFCapteur(4);
    // The simulated sensor must appear on input 4 with identifier 808. The same value is then
    // given to the library's sensor, which ties the two together as Branche does on the scripted
    // card.
    ASSERT_EQ(id, 768 + 40);
    ComPtr<ICapteur> s;
    OleCheck(fiche->GestionManager()->FManagerCapteur()->RetrouveCapteurEx(TFctGuid::StringToGuidSecurise(kCOLOR), s.Put()));
    ASSERT_TRUE(s);
    OleCheck(s->Set_IDF(id));
    // Opened in its calibration mode (the mode window's mark): mode 1 again on close.
    ModeEtalonnageVIRELMO[4] = true;
    EXPECT_TRUE(PendantFenetreModale<TFicheEtalonnageCOLOR>(
        [&] { TGestionEtalonnage::Etalonne(s.Get(), 4, false, false, -1); },
        [&](TFicheEtalonnageCOLOR& f) {
            EXPECT_FALSE(f.bsSkinButton2->isVisible());
            // A tick with the sensor still plugged in must change nothing; the second half of the
            // test runs the same tick after unplugging it.
            f.Timer1Timer();
            EXPECT_TRUE(f.isVisible());
            f.bsSkinButton1->click();
        }));
    EXPECT_FALSE(ModeEtalonnageVIRELMO[4]);
    // The sensor was plugged in with mode 0, so reading 1 shows that the close sent a command. The
    // box may take some time to follow, hence the wait.
    EXPECT_TRUE(Attends([&] { return Boitier(BS_ModeCapteur) == 1; })) << ::testing::PrintToString(Vus);
    // A normal close must not bring up the choice of mode.
    EXPECT_TRUE(Journal.empty());
    // Unplugged while open: the mode choice asked for the input, then the window closes.
    ModeEtalonnageVIRELMO[4] = true;
    EXPECT_TRUE(PendantFenetreModale<TFicheEtalonnageCOLOR>(
        [&] { TGestionEtalonnage::Etalonne(s.Get(), 4, false, false, -1); },
        [&, id](TFicheEtalonnageCOLOR& f) {
            Boitier(BS_Capteur, CS_Aucun);
            // Unplugging is not seen at once, so the wait polls until input 4 reports another
            // identifier. Input 0 is asked each time because that is what makes the card read its
            // slots again.
            EXPECT_TRUE(Attends([id] {
                outilscarte::IDFCapteur(0);
                return outilscarte::IDFCapteur(4) != id;
            }));
            f.Timer1Timer();
            EXPECT_FALSE(f.isVisible());
        }));
    // One request, for input 4 and without " marque": the choice is asked a single time, with the
    // third argument false.
    EXPECT_EQ(Journal, (std::vector<std::string>{std::to_string(static_cast<int>(TChoixMode::VIRELMO)) + " 4"}));
}

} // namespace
