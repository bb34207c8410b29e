// The display frame through its model (value, precision, prefix and texts from the document's curves
// and constants), its meter range dialog, markers, drops and deleted curves; the displays window's
// twelve layouts and its "Digit" block.
#include "app/acquisition/ficheafficheur.h"
#include "app/acquisition/framedigit.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/processing/depotcourbe.h"
#include "app/widgets/afficheuraiguille.h"
#include "app/widgets/afficheurdigital.h"
#include "shared/constantes.h"
#include "shared/marqueurs.h"
#include "tests/app/graph_environnement.h"
#include "tests/unites_essai.h"
#include "tests/attente_evenements.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QElapsedTimer>
#include <QApplication>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Each test builds curves, constants or markers in a test document, links a display frame to one
// of them by identifier and reads back three things: the computed data, the digits and the needle
// dial. Changing a curve does not by itself update a frame; the tests change the document, ask for
// a refresh or a validity check, then compare. Afficheurs holds one frame made on demand, while
// FenetreAfficheurs adds the whole window with its four frames and their panels. Global graph
// settings, the layout state and the range dialog are shared between tests, so setup and teardown
// save, restore or release what they touch.
constexpr const char* Volt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
constexpr const char* Pascal = "{5A0B2F1E-3C4D-4E5F-8A9B-0C1D2E3F4A5B}";
// Stands for "not given" when passed as a resolution, a sensor bound or an input scale, and for an
// unreadable value when passed as a value.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class Afficheurs : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        // The expected texts such as " en mV" or " en kPa" are built from these symbols, a prefix
        // letter being put before them.
        AjouteUnitesUtilisateur(*unites, {{Volt, "V"}, {Pascal, "Pa"}, {UniteConductance, "S"}, {UniteConductivite, "S/m"}},
                                true);
        OleCheck(edition->Constantes(constantes.Put()));
        OleCheck(edition->Marqueurs(marqueurs.Put()));
        // A copy, not a reference: tests write into the global settings, and TearDown puts this
        // copy back.
        reglages = ReglagesGraphe();
    }
    // Releases in an order that leaves the document standing until the end: the shared dialog and
    // the frame go first, then the constants and markers, and the base environment last.
    void TearDown() override {
        ReglagesGraphe() = reglages;
        TFicheConfigurationAfficheur::Libere();
        frame.reset();
        constantes = nullptr;
        marqueurs = nullptr;
        EnvironnementGraphe::TearDown();
    }
    // A curve of one point of value y (abscissa 0.5), its resolution and sensor range.
    ComPtr<ICourbe2D> Mesure(const std::string& nom, double y, const std::string& unite, double lsb = NaN,
                             double mini = NaN, double maxi = NaN) {
        // Two points are given, (0, 0) and (0.5, y), so y is the last point, at index 1. A refresh
        // of the last point therefore shows y, and the abscissa shows 0.5.
        ComPtr<ICourbe2D> c = Courbe(nom, {0, 0.5}, {0, y}, unite, "", 0, 0x0000FF00);
        OleCheck(Variable(c, false)->Set_LSB(lsb));
        OleCheck(Variable(c, false)->Set_MinPlageCapteur(mini));
        OleCheck(Variable(c, false)->Set_MaxPlageCapteur(maxi));
        return c;
    }
    // Overwrites point 1, the last one of a curve made by Mesure. A linked frame keeps its old
    // number until it is refreshed.
    static void Valeur(const ComPtr<ICourbe2D>& c, double y) {
        OleCheck(Variable(c, false)->Set_Valeur(y, 1));
    }
    // Creates the frame at first use, so a test that calls frame.reset() gets a new one, without
    // link or kept prefix, at the next call. A reference taken before the reset must not be used
    // after it.
    TFrameDigit& Frame() {
        if (!frame) {
            frame = std::make_unique<TFrameDigit>();
            frame->resize(300, 150);
        }
        return *frame;
    }
    // Goes through Frame(), so it also creates the frame when there is none.
    TAfficheurDigital& Digits() { return *Frame().AfficheurDigitalAutoSize1->AfficheurDigital(); }

    ComPtr<IConstantes> constantes;
    ComPtr<IMarqueurs> marqueurs;
    std::unique_ptr<TFrameDigit> frame;
    TReglagesGraphe reglages;
};

// One row: the inputs, then what the frame must derive. Value, resolution and dial bounds are all
// divided by 10 to the power puissance: for "milli", 0.00123 / 10^-3 = 1.23 and 1e-5 / 10^-3 =
// 0.01.
struct CasValeur {
    const char* nom;
    double valeur, lsb, mini, maxi;
    const char* unite;
    TTypeAfficheur forme;
    double relative, precisionDigits;
    int32_t puissance;
    const char* texteUnite;
    double aiguilleMin, aiguilleMax;
};

// The rows without sensor bounds get a range of -10 to 10 in the base unit, which the prefix then
// rescales: -10000 to 10000 in mV, -0.01 to 0.01 in kPa. A missing resolution gives a precision of
// 1, and a NaN value is shown as 0 while the link stays valid.
TEST_F(Afficheurs, ShownNumberPrecisionAndPrefixAsATable) {
    const CasValeur cas[] = {
        {"milli", 0.00123, 1e-5, NaN, NaN, Volt, TA_Digital, 1.23, 0.01, -3, " en mV", -10000, 10000},
        {"aucun", 5, 0.01, NaN, NaN, Volt, TA_Digital, 5, 0.01, 0, " en V", -10, 10},
        {"kilo", 20000, 1, NaN, NaN, Pascal, TA_Digital, 20, 0.001, 3, " en kPa", -0.01, 0.01},
        {"aiguille", 20000, 1, 0, 50000, Pascal, TA_Analogique, 20, 0.001, 3, " en kPa", 0, 50},
        {"sousun", 0.5, 0.001, 0, 50000, Pascal, TA_Analogique, 0.0005, 1e-6, 3, " en kPa", 0, 50},
        {"cinqmille", 5000, 1, 0, 50000, Pascal, TA_Analogique, 5000, 1, 0, " en Pa", 0, 50000},
        {"nan", NaN, 0.01, NaN, NaN, Volt, TA_Digital, 0, 0.01, 0, " en V", -10, 10},
        {"sansunite", 2.5, NaN, 0, 4096, "", TA_Digital, 2.5, 1, 0, "", 0, 4096},
    };
    for (const CasValeur& c : cas) {
        // A new frame for each row, because the prefix in force can influence the next choice and
        // would carry over from the row before.
        frame.reset();
        const ComPtr<ICourbe2D> k = Mesure(c.nom, c.valeur, c.unite, c.lsb, c.mini, c.maxi);
        // Set before the link, so that the refresh made by linking already works in this form; the
        // form takes part in the choice of prefix.
        Frame().SetTypeAfficheur(c.forme);
        Frame().LieeData(Idf(k), TD_CourbeY);
        const TDataPourAfficheur& d = Frame().Data();
        // Stops the test at the first invalid link, since the comparisons below would then mean
        // nothing.
        ASSERT_TRUE(d.fValide) << c.nom;
        // The tolerance follows the size of the expected number, and the added 1e-12 keeps it
        // above zero for the "nan" row, which expects 0.
        EXPECT_NEAR(d.fValeur_Relative, c.relative, 1e-9 * std::fabs(c.relative) + 1e-12) << c.nom;
        EXPECT_EQ(d.fPowerFacteur, c.puissance) << c.nom;
        EXPECT_EQ(d.fUniteString, c.texteUnite) << c.nom;
        EXPECT_NEAR(Digits().Precision(), c.precisionDigits, 1e-9 * c.precisionDigits) << c.nom;
        EXPECT_DOUBLE_EQ(Digits().Valeur(), d.fValeur_Relative) << c.nom;
        EXPECT_EQ(Digits().Texte(), std::string(c.nom) + c.texteUnite) << c.nom;
        EXPECT_NEAR(Frame().VrAngularMeter1->Minimum(), c.aiguilleMin, 1e-9) << c.nom;
        EXPECT_NEAR(Frame().VrAngularMeter1->Maximum(), c.aiguilleMax, 1e-9) << c.nom;
        // The lit characters must be those the formatter gives for the expected number and
        // precision, so this checks the digits independently of the frame's own data.
        EXPECT_EQ(Digits().Motif().Caracteres, FormateAfficheur(c.relative, c.precisionDigits).Caracteres)
            << c.nom;
    }
}

// A display that a run feeds takes its prefix from its input's scale, the same for every value of
// the run (a sine crossing zero included); without a scale each value decides, as before.
TEST_F(Afficheurs, PrefixOfARunFromTheInputsScale) {
    // A scale fixes one power for the whole list: 10 and 5 give none, 0.2 gives milli and 50000
    // gives kilo, even for values such as 3 or 0.
    struct Cas {
        double echelle;
        std::vector<double> valeurs;
        int32_t puissance; // 99: each value's own
    } cas[] = {
        {10, {4.93, 0.61, 0.004, 0, -0.0049, -2.5, -4.99, 0.3}, 0},
        {5, {2.5, 0.02, -0.7}, 0},
        {0.2, {0.15, 0.0003, -0.19, 0}, -3},
        {50000, {20000, 3, 0.5, 49999}, 3},
        {NaN, {4.93, 0.61}, 99},
        {0, {4.93, 0.61}, 99},
    };
    for (const Cas& c : cas)
        for (const double v : c.valeurs) {
            // The result without a scale serves as reference for the rows marked 99: a scale of
            // NaN or 0 must change nothing. The present prefix passed in is milli, so the rows
            // expecting 0 or 3 also prove that the scale overrides it.
            const int32_t sans = PuissanceAfficheur(v, 0.0049, -3, false, 10, NaN);
            EXPECT_EQ(PuissanceAfficheur(v, 0.0049, -3, false, 10, c.echelle),
                      c.puissance == 99 ? sans : c.puissance)
                << c.echelle << " " << v;
        }
    // Each value alone: 0.61 V in milli, 4.93 V without prefix, 0 keeps the present prefix.
    EXPECT_EQ(PuissanceAfficheur(0.61, 0.0049, 0, false, 10, NaN), -3);
    // The third argument is the prefix in force: starting from milli, 4.93 must leave it.
    EXPECT_EQ(PuissanceAfficheur(4.93, 0.0049, -3, false, 10, NaN), 0);
    EXPECT_EQ(PuissanceAfficheur(0, 0.0049, -3, false, 10, NaN), -3);
    // The needle form's range above 10000 and a value that is no number, as before.
    EXPECT_EQ(PuissanceAfficheur(0.5, 0.001, 0, true, 50000, NaN), 3);
    // Unlike 0, a NaN does not keep the milli prefix in force but returns to no prefix.
    EXPECT_EQ(PuissanceAfficheur(NaN, 0.001, -3, false, 10, NaN), 0);
}

TEST_F(Afficheurs, PrefixKeptForSmallChangesAndConductimeterPairs) {
    // 0 after a milli value is within the resolution: the prefix stays.
    const ComPtr<ICourbe2D> k = Mesure("U", 0.00123, Volt, 1e-5);
    // Linking already refreshes the frame, so the milli prefix is in place before the value
    // changes.
    Frame().LieeData(Idf(k), TD_CourbeY);
    EXPECT_EQ(Frame().Data().fPowerFacteur, -3);
    Valeur(k, 0);
    // An index of -1 takes the last point; a positive index, as in the next test, takes that
    // point.
    Frame().Rafraichir(-1);
    EXPECT_EQ(Frame().Data().fPowerFacteur, -3);
    EXPECT_EQ(Frame().Data().fUniteString, " en mV");
    // The conductance and conductivity sensor pairs: micro units, no decimals from the second refresh.
    for (const auto& [capteur, unite, symbole] :
         {std::tuple{CapteurConductance, UniteConductance, " en µS"},
          std::tuple{CapteurConductivite, UniteConductivite, " en µS/m"}}) {
        frame.reset();
        // In micro units 0.0012 becomes 0.0012 / 10^-6 = 1200, and the resolution 1e-6 becomes 1,
        // hence no decimals.
        const ComPtr<ICourbe2D> g = Mesure("G", 0.0012, unite, 1e-6);
        // The sensor is set before the link, and it counts only together with the matching unit;
        // the case after the loop has the same sensor in volts and must not switch the mode on.
        OleCheck(g->Set_IDFCapteur(capteur));
        Frame().LieeData(Idf(g), TD_CourbeY);
        EXPECT_TRUE(Frame().ModeKRZ);
        // The second refresh, the first being the one made by the link.
        Frame().Rafraichir(-1);
        EXPECT_NEAR(Frame().Data().fValeur_Relative, 1200, 1e-6);
        EXPECT_EQ(Frame().Data().fPowerFacteur, -6);
        EXPECT_EQ(Frame().Data().fUniteString, symbole);
        EXPECT_EQ(Digits().Precision(), 1);
        // Six places filled from the right: two blanks, then the four digits.
        EXPECT_EQ(Digits().Caracteres(), "  1200");
    }
    // A conductance sensor with another unit is not the pair.
    frame.reset();
    const ComPtr<ICourbe2D> autre = Mesure("H", 0.0012, Volt, 1e-6);
    OleCheck(autre->Set_IDFCapteur(CapteurConductance));
    Frame().LieeData(Idf(autre), TD_CourbeY);
    EXPECT_FALSE(Frame().ModeKRZ);
}

TEST_F(Afficheurs, SourcesAbscissaConstantAndMarker) {
    const ComPtr<ICourbe2D> k = Courbe("Tension", {0, 0.25, 0.75}, {1, 2, 3}, Volt, Volt);
    // The flag true selects the abscissa variable; Mesure passes false to reach the ordinate.
    OleCheck(Variable(k, true)->Set_LSB(0.01));
    Frame().LieeData(Idf(k), TD_CourbeX);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 0.75);
    EXPECT_EQ(Frame().Data().FNom, "tTension");
    EXPECT_TRUE(Frame().GetAfficheX());
    // Changes the source from abscissa to ordinate on the same curve. The value, name and colour
    // follow at once, with no explicit refresh.
    Frame().SetAfficheX(false);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 3);
    EXPECT_EQ(Frame().Data().FNom, "Tension");
    // Red sits in the low byte, so this is the same colour as RGBCouleur(255, 0, 0) below.
    EXPECT_EQ(Frame().Data().fCouleur, TColor(0x000000FF));
    // A given point, the curve's colour on the digits.
    Frame().Rafraichir(1);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 2);
    EXPECT_EQ(Digits().CouleurDigit(), RGBCouleur(255, 0, 0));

    // A marker at t = 0.25: the ordinate there, and the marker's name in the texts.
    ReglagesGraphe().FctMarqueurAcquisition = true;
    ComPtr<IMarqueur> m;
    OleCheck(marqueurs->MarqueurLibre(m.Put()));
    OleCheck(m->Set_Temps(0.25));
    OleCheck(m->Set_Nom("M1"));
    int32_t nombre = 0;
    OleCheck(marqueurs->Get_NbElement(&nombre));
    // Taking the free marker is enough to make it count as an element, and the menu built next
    // must have a line for it.
    ASSERT_EQ(nombre, 1);
    // The marker menu is filled here, so it must be called after the marker is set up and before
    // the actions are read. Action 0 is "Non" and action i + 1 is marker i.
    Frame().PreparePopup();
    EXPECT_TRUE(Frame().MarqueurActivable);
    // Guards the at(1) below, which needs the second action to exist.
    ASSERT_EQ(Frame().MenuMarqueur->actions().size(), 2);
    Frame().MenuMarqueur->actions().at(1)->trigger();
    EXPECT_EQ(Frame().GetNumeroMarqueur(), 0);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_Marqueur, 2);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 2);
    EXPECT_EQ(Frame().Data().fTexteAfficheur_Marqueur, "(M1)");
    EXPECT_EQ(Frame().Data().fTexteAfficheurDigit, "Tension en V (M1)");
    // The check mark is also set when the popup is prepared, hence the second call after the
    // choice.
    Frame().PreparePopup();
    EXPECT_TRUE(Frame().MenuMarqueur->actions().at(1)->isChecked());
    Frame().MenuMarqueur->actions().at(0)->trigger(); // "Non"
    EXPECT_EQ(Frame().GetNumeroMarqueur(), -1);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 3);
    // A marker whose time is NaN: the refreshed point's value, no marker text.
    OleCheck(m->Set_Temps(NaN));
    // The marker is selected directly here, without the menu; -1 would mean none.
    Frame().SetNumeroMarqueur(0);
    Frame().Rafraichir(-1);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 3);
    EXPECT_EQ(Frame().Data().fTexteAfficheur_Marqueur, "");

    // A constant: its value with full resolution, the default colour, no abscissa switch.
    OleCheck(constantes->AjouteConstanteUnite("g", Volt, 9.80665));
    std::string idf;
    OleCheck(constantes->Get_IDF(0, &idf));
    frame.reset();
    // With this flag raised, the colour given next is the one the digits still have after the
    // constant is linked.
    Frame().FPremierSetCouleur = true;
    Frame().SetCouleur(RGBCouleur(0, 128, 255));
    Frame().LieeData(TFctGuid::StringToGuidSecurise(idf), TD_Constante);
    EXPECT_TRUE(Frame().Data().fValide);
    // The resolution is practically nil, so it takes away no digit and the display's places alone
    // limit the number.
    EXPECT_DOUBLE_EQ(Frame().Data().fPrecision, 1e-25);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 9.80665);
    EXPECT_EQ(Digits().Caracteres(), " 98066"); // 9.80665 is just below the half in binary
    EXPECT_EQ(Digits().CouleurDigit(), RGBCouleur(0, 128, 255));
    // Has no effect on a constant: the source type must stay what it was.
    Frame().SetAfficheX(true);
    EXPECT_EQ(Frame().GetTypeData(), TD_Constante);
    Frame().PreparePopup();
    EXPECT_FALSE(Frame().MarqueurActivable);
}

// A cut name keeps its total length at 17 with the dots: 27 characters become 14 letters and
// "...", while a name of exactly 17 stays whole. With a long marker the digits' text cuts harder,
// "Tension1" becoming "Ten...", and a cut marker keeps its closing parenthesis.
TEST_F(Afficheurs, NamesCutAsTheTableSays) {
    // In the needle text the bars separate an empty first part, the name, the unit and, when there
    // is one, the marker. The name therefore stays whole in rows where the digits' text has to
    // shorten it.
    struct Cas {
        const char *nom, *unite, *marqueur, *digit, *aiguille;
    } cas[] = {
        {"Tension", " en V", "", "Tension en V", "|Tension| en V"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", " en V", "", "ABCDEFGHIJKLMN... en V", "|ABCDEFGHIJKLMN...| en V"},
        {"ABCDEFGHIJKLMNOPQ", "", "", "ABCDEFGHIJKLMNOPQ", "|ABCDEFGHIJKLMNOPQ|"},
        {"U", " en V", "(M1)", "U en V (M1)", "|U| en V|(M1)"},
        {"Tension1", " en V", "(Marqueur)", "Ten... en V (Marqueur)", "|Tension1| en V|(Marqueur)"},
        {"Tension", " en V", "(Marqueur numéro 12)", "Ten... en V (Marque...)",
         "|Tension| en V|(Marqueur numé...)"},
    };
    for (const Cas& c : cas) {
        const TTextesAfficheur t = TextesAfficheur(c.nom, c.unite, c.marqueur);
        EXPECT_EQ(t.Digit, c.digit) << c.nom << " " << c.marqueur;
        EXPECT_EQ(t.Aiguille, c.aiguille) << c.nom << " " << c.marqueur;
    }
}

TEST_F(Afficheurs, MeterRangeDialogDividesByThePrefix) {
    // 20000 Pa on a sensor range of 0 to 50000 gives kPa and a dial from 0 to 50.
    const ComPtr<ICourbe2D> k = Mesure("P", 20000, Pascal, 1, 0, 50000);
    Frame().SetTypeAfficheur(TA_Analogique);
    Frame().LieeData(Idf(k), TD_CourbeY);
    ASSERT_EQ(Frame().Data().fPowerFacteur, 3);
    // One dialog shared by all frames, released in TearDown so that no test finds the entries of
    // another.
    TFicheConfigurationAfficheur& d = TFicheConfigurationAfficheur::Instance();
    // The bounds go in as base unit values; the dialog shows them in the dial's unit, 50000 / 10^3
    // = 50.
    d.Prepare(*Frame().VrAngularMeter1, Frame().Data().Mini_PourAfficheur, Frame().Data().Maxi_PourAfficheur);
    EXPECT_EQ(d.EditMax->text(), "50");
    EXPECT_EQ(d.EditMin->toolTip(), "Valeur min = 0");
    d.EditMax->setText("40");
    // The argument tells which field is read: true for the maximum, false for the minimum.
    d.LitEdit(true);
    d.EditMin->setText("x");
    d.LitEdit(false); // unreadable: the preview's value comes back
    EXPECT_EQ(d.EditMin->text(), "0");
    d.TrackBar1->setValue(50);
    d.TrackBar3->setValue(20);
    // With the first slider at 50 and the third at 20, the second zone of the preview is left with
    // 30.
    EXPECT_EQ(d.A3nalogGaugeTest->Percent2(), 30);
    double mn = 0, mx = 0;
    bool manuelle = false;
    d.Valide(*Frame().VrAngularMeter1, mn, mx, manuelle);
    EXPECT_TRUE(manuelle);
    // Takes bounds in the dial's unit and stores them in the base unit, so 40 kPa is kept as
    // 40000.
    Frame().AppliquePlageManuelle(mn, mx);
    EXPECT_TRUE(Frame().GetPlageManuelle());
    EXPECT_DOUBLE_EQ(Frame().Data().Maxi_PourAfficheur, 40000);
    EXPECT_DOUBLE_EQ(Frame().VrAngularMeter1->Maximum(), 40);
    EXPECT_EQ(Frame().VrAngularMeter1->Percent1(), 50);
    // The manual range survives refreshes, and a new link clears it.
    Valeur(k, 30000);
    // An automatic range would bring the dial back to the sensor's 50.
    Frame().Rafraichir(-1);
    EXPECT_DOUBLE_EQ(Frame().VrAngularMeter1->Maximum(), 40);
    const ComPtr<ICourbe2D> autre = Mesure("Q", 2, Pascal, 1, 0, 10);
    // The new curve shows 2 Pa without a prefix, so its sensor maximum of 10 reaches the dial
    // unscaled.
    Frame().LieeData(Idf(autre), TD_CourbeY);
    EXPECT_FALSE(Frame().GetPlageManuelle());
    EXPECT_DOUBLE_EQ(Frame().VrAngularMeter1->Maximum(), 10);
    // The popup: "Propriétés" only in needle form.
    Frame().PreparePopup();
    EXPECT_TRUE(Frame().ItemProprietes->isEnabled());
    Frame().ItemNumerique->trigger();
    Frame().PreparePopup();
    EXPECT_FALSE(Frame().ItemProprietes->isEnabled());
    // The frame was not shown in this test, so isVisible() would be false for both controls;
    // isVisibleTo() tells whether each would appear with its parent.
    EXPECT_TRUE(Frame().AfficheurDigitalAutoSize1->isVisibleTo(frame.get()));
    EXPECT_FALSE(Frame().VrAngularMeter1->isVisibleTo(frame.get()));
}

TEST_F(Afficheurs, DropLinksAndDeletionUnlinks) {
    auto liste = std::make_unique<TFrameListeCourbes>();
    // The list is registered as a plain pointer while the test owns it, so it is unregistered at
    // the end, before the unique_ptr destroys it.
    TFrameListeCourbes::SetPrincipale(liste.get());
    liste->resize(250, 500);
    liste->show();
    const ComPtr<ICourbe2D> k = Mesure("U", 1.5, Volt, 0.01);
    OleCheck(constantes->AjouteConstanteUnite("k", Volt, 2));
    // The list is filled after the curve and the constant exist, since the drop looks for its row
    // by name.
    liste->fListeDetailCourbe->Resize();
    liste->fListeDetailCourbe->Rafraichir();
    Frame().show();
    EXPECT_TRUE(DeposeCourbeDeLaListe(&Frame(), "U"));
    EXPECT_EQ(Frame().Data().FIDFGrandeurAffiche, Texte(k));
    EXPECT_EQ(Frame().GetTypeData(), TD_CourbeY);
    EXPECT_DOUBLE_EQ(Frame().Data().fValeur_reel, 1.5);
    // Deleted: unlinked, 0 in the default colour; the identifier stays.
    OleCheck(courbes->SupprimerCourbe(k.Get()));
    // The frame learns of the deletion through this call, which drops the link but not the stored
    // identifier.
    Frame().VerifierCourbeValide();
    EXPECT_FALSE(Frame().Data().fValide);
    EXPECT_EQ(Frame().Data().FIDFGrandeurAffiche, Texte(k));
    EXPECT_EQ(Frame().Data().fValeur_Relative, 0);
    EXPECT_EQ(Digits().Texte(), "");
    EXPECT_EQ(Digits().Caracteres(), "   000");
    TFrameListeCourbes::SetPrincipale(nullptr);
}

// ---------------------------------------------------------------------------------------------

// The layout rules written again from their description, for comparison.
std::vector<QRect> Attendu(int n, int variante, int W, int H) {
    using R = QRect;
    // The key is the number of displays times ten plus the variant, as in the tags of the button
    // test: three displays in variant 2 give 32.
    switch (n * 10 + variante) {
    case 10:
        return {R(0, 0, W, H)};
    case 20:
        // The last panel takes the rest of an integer division, so nothing is lost: a height of
        // 401 gives 200 and 201.
        return {R(0, 0, W, H / 2), R(0, H / 2, W, H - H / 2)};
    case 21:
        return {R(0, 0, W / 2, H), R(W / 2, 0, W - W / 2, H)};
    case 30:
        // The third is rounded before it is doubled: for 401, H / 3 is 133, the last panel starts
        // at 266 and takes 135. Writing 2 * H / 3 would give 267 and leave a gap.
        return {R(0, 0, W, H / 3), R(0, H / 3, W, H / 3), R(0, 2 * (H / 3), W, H - 2 * (H / 3))};
    case 31:
        return {R(0, 0, W / 3, H), R(W / 3, 0, W / 3, H), R(2 * (W / 3), 0, W - 2 * (W / 3), H)};
    case 32:
        // Here both lower panels are W / 2 wide and the right one does not take the rest: at width
        // 601 they cover 600.
        return {R(0, 0, W, H / 2), R(0, H / 2, W / 2, H - H / 2), R(W / 2, H / 2, W / 2, H - H / 2)};
    case 33:
        // Panels are numbered in an order of their own: the second is the tall right one and the
        // third is below the first.
        return {R(0, 0, W / 2, H / 2), R(W / 2, 0, W - W / 2, H), R(0, H / 2, W / 2, H - H / 2)};
    case 40:
        return {R(0, 0, W, H / 4), R(0, H / 4, W, H / 4), R(0, 2 * (H / 4), W, H / 4),
                R(0, 3 * (H / 4), W, H - 3 * (H / 4))};
    case 41:
        return {R(0, 0, W / 4, H), R(W / 4, 0, W / 4, H), R(2 * (W / 4), 0, W / 4, H),
                R(3 * (W / 4), 0, W - 3 * (W / 4), H)};
    case 42:
        // The three upper panels all have W / 3, so at width 100 they cover 99, while the lower
        // one spans the full width.
        return {R(0, 0, W / 3, H / 2), R(W / 3, 0, W / 3, H / 2), R(2 * (W / 3), 0, W / 3, H / 2),
                R(0, H / 2, W, H - H / 2)};
    case 43:
        return {R(0, 0, W / 2, H / 3), R(0, H / 3, W / 2, H / 3), R(0, 2 * (H / 3), W / 2, H / 3),
                R(W / 2, 0, W - W / 2, H)};
    default:
        // Four in a square, numbered down the left column and then down the right one.
        return {R(0, 0, W / 2, H / 2), R(0, H / 2, W / 2, H - H / 2), R(W / 2, 0, W - W / 2, H / 2),
                R(W / 2, H / 2, W - W / 2, H - H / 2)};
    }
}

// Adds the real window, shown, on top of the document fixture. The window is destroyed before the
// base teardown, while the document its frames are linked to still exists.
class FenetreAfficheurs : public Afficheurs {
protected:
    void SetUp() override {
        Afficheurs::SetUp();
        fiche = std::make_unique<TFicheAfficheur>();
        fiche->resize(700, 500);
        fiche->show();
        fiche->EnrouleDisposition(false);
    }
    void TearDown() override {
        fiche.reset();
        Afficheurs::TearDown();
    }
    std::unique_ptr<TFicheAfficheur> fiche;
};

TEST_F(FenetreAfficheurs, TwelveLayoutButtonsAtOddSizes) {
    // Follows the order of the window's buttons: the tens give the number of displays and the
    // units the variant.
    const int tags[12] = {10, 20, 21, 30, 31, 32, 33, 40, 41, 42, 43, 44};
    // Sizes that leave remainders when halved or divided by three or four, which is where rounding
    // differences would show.
    for (const QSize s : {QSize(601, 401), QSize(333, 257), QSize(100, 91)}) {
        fiche->bsSkinPanelFond->setFixedSize(s);
        for (int b = 0; b < 12; ++b) {
            // Goes through the button as a user would, so the shared layout state and the panels
            // are both updated by the window's own handler.
            fiche->Boutons[static_cast<size_t>(b)]->click();
            const int n = tags[b] / 10;
            EXPECT_EQ(GetGestionAfficheur().NbreAfficheur, n);
            EXPECT_EQ(GetGestionAfficheur().TypeDeMosaique, tags[b] % 10);
            const std::vector<QRect> attendu = Attendu(n, tags[b] % 10, s.width(), s.height());
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(fiche->Panels[static_cast<size_t>(i)]->isVisibleTo(fiche.get()), i < n)
                    << tags[b] << " " << i;
                // The geometry of hidden panels is not compared, only their visibility.
                if (i < n) {
                    EXPECT_EQ(fiche->Panels[static_cast<size_t>(i)]->geometry(),
                              attendu[static_cast<size_t>(i)])
                        << "bouton " << b + 1 << " panneau " << i + 1 << " " << s.width() << "x"
                        << s.height();
                }
            }
        }
    }
    // Width 601 with layout 21: 300 and 301.
    fiche->bsSkinPanelFond->setFixedSize(601, 300);
    fiche->Boutons[2]->click();
    EXPECT_EQ(fiche->Panels[0]->width(), 300);
    EXPECT_EQ(fiche->Panels[1]->width(), 301);
    // A resize keeps the layout; TM_Carre with three displays keeps the places.
    fiche->bsSkinPanelFond->setFixedSize(401, 300);
    // No button is pressed after the resize: the window lays itself out again, 401 being split
    // into 200 and 201.
    EXPECT_EQ(fiche->Panels[1]->geometry(), QRect(200, 0, 201, 300));
    const QRect avant = fiche->Panels[2]->geometry();
    // The third panel is hidden in the current layout, so its stored geometry is compared; showing
    // it must not move it.
    fiche->Affectation(3, TM_Carre);
    EXPECT_EQ(fiche->Panels[2]->geometry(), avant);
}

TEST_F(FenetreAfficheurs, DigitBlockRoundTripsWithDefaults) {
    // Defaults of an item.
    const TParametreItem defaut;
    EXPECT_EQ(defaut.Couleur1, static_cast<int32_t>(RGBCouleur(0, 128, 0)));
    EXPECT_EQ(defaut.Couleur2, static_cast<int32_t>(RGBCouleur(242, 149, 64)));
    EXPECT_EQ(defaut.Couleur3, static_cast<int32_t>(RGBCouleur(255, 0, 0)));
    EXPECT_EQ(defaut.Step1, 60);
    EXPECT_EQ(defaut.Step2, 25);
    // The default range comes from the settings in force, not from fixed numbers.
    EXPECT_EQ(defaut.MinValue, ReglagesGraphe().PlageCapteurMinDefaut);
    EXPECT_EQ(defaut.MaxValue, ReglagesGraphe().PlageCapteurMaxDefaut);
    EXPECT_FALSE(defaut.PlageManuelle);
    EXPECT_EQ(defaut.IDF, "");
    EXPECT_EQ(defaut.TypeAfficheur, TA_Digital);
    EXPECT_EQ(defaut.TypeData, TD_CourbeY);
    EXPECT_EQ(defaut.UnNumeroMarqueur, -1);
    // The window's default colours.
    EXPECT_EQ(fiche->FrameDigit[0]->AfficheurDigitalAutoSize1->AfficheurDigital()->CouleurDigit(),
              RGBCouleur(0, 128, 255));
    EXPECT_EQ(fiche->FrameDigit[3]->AfficheurDigitalAutoSize1->AfficheurDigital()->CouleurDigit(),
              RGBCouleur(255, 255, 85));

    const ComPtr<ICourbe2D> u = Mesure("U", 3, Volt, 0.01);
    const ComPtr<ICourbe2D> p = Mesure("P", 20000, Pascal, 1, 0, 50000);
    OleCheck(constantes->AjouteConstanteUnite("g", Volt, 9.8));
    std::string cst;
    OleCheck(constantes->Get_IDF(0, &cst));
    fiche->FrameDigit[0]->LieeData(Idf(u), TD_CourbeX);
    fiche->FrameDigit[1]->SetTypeAfficheur(TA_Analogique);
    fiche->FrameDigit[1]->LieeData(Idf(p), TD_CourbeY);
    fiche->FrameDigit[1]->VrAngularMeter1->SetCouleur(2, RGBCouleur(1, 2, 3));
    fiche->FrameDigit[1]->VrAngularMeter1->SetPercent1(40);
    // Must follow the link, which would clear a manual range. The bounds are in kPa, so the
    // maximum is kept as 45000 Pa.
    fiche->FrameDigit[1]->AppliquePlageManuelle(-5, 45);
    fiche->FrameDigit[2]->LieeData(TFctGuid::StringToGuidSecurise(cst), TD_Constante);
    // This frame has a marker number but no link, to check that the number is saved on its own.
    fiche->FrameDigit[3]->SetNumeroMarqueur(2);
    fiche->Boutons[2]->click(); // two displays side by side: frames 3 and 4 hidden keep their links
    const std::string xml = fiche->GetDataXML();
    EXPECT_NE(xml.find("<Digit"), std::string::npos);

    // A new window is made on the same document, so what it shows after reading can come only from
    // the XML, while the saved identifiers still find their curves.
    fiche.reset();
    fiche = std::make_unique<TFicheAfficheur>();
    fiche->resize(700, 500);
    fiche->show();
    // The layout state is shared and stood at two displays; a new window sets it back to one, so
    // the 2 found after reading comes from the document.
    EXPECT_EQ(GetGestionAfficheur().NbreAfficheur, 1);
    fiche->SetDataXML(xml);
    EXPECT_EQ(GetGestionAfficheur().NbreAfficheur, 2);
    EXPECT_EQ(GetGestionAfficheur().TypeDeMosaique, TM_Vertical);
    EXPECT_TRUE(fiche->Panels[1]->isVisibleTo(fiche.get()));
    EXPECT_FALSE(fiche->Panels[2]->isVisibleTo(fiche.get()));
    TFrameDigit* f = fiche->FrameDigit[0];
    EXPECT_EQ(f->GetIDFGrandeurAffiche(), Texte(u));
    EXPECT_EQ(f->GetTypeData(), TD_CourbeX);
    // The last abscissa of the curve, not its ordinate 3: the source type was restored with the
    // link.
    EXPECT_DOUBLE_EQ(f->Data().fValeur_reel, 0.5);
    f = fiche->FrameDigit[1];
    EXPECT_EQ(f->GetTypeAfficheur(), TA_Analogique);
    EXPECT_TRUE(f->GetPlageManuelle());
    EXPECT_DOUBLE_EQ(f->VrAngularMeter1->Minimum(), -5);
    EXPECT_DOUBLE_EQ(f->VrAngularMeter1->Maximum(), 45);
    EXPECT_DOUBLE_EQ(f->Data().Maxi_PourAfficheur, 45000);
    EXPECT_EQ(f->VrAngularMeter1->Couleur(2), RGBCouleur(1, 2, 3));
    EXPECT_EQ(f->VrAngularMeter1->Percent1(), 40);
    // Never set above, so it still has the default 25, unlike the first percentage.
    EXPECT_EQ(f->VrAngularMeter1->Percent2(), 25);
    f = fiche->FrameDigit[2];
    EXPECT_EQ(f->GetTypeData(), TD_Constante);
    EXPECT_TRUE(f->Data().fValide);
    EXPECT_DOUBLE_EQ(f->Data().fValeur_reel, 9.8);
    EXPECT_EQ(fiche->FrameDigit[3]->GetNumeroMarqueur(), 2);
    EXPECT_EQ(fiche->FrameDigit[3]->GetIDFGrandeurAffiche(), GuidNulTexte);

    // A needle-less bar graph read from a document shows neither control.
    std::string barre = xml;
    // Only the second frame was put in needle form, so the first match is the one to replace.
    const size_t pos = barre.find("TA_Analogique");
    ASSERT_NE(pos, std::string::npos);
    barre.replace(pos, std::string("TA_Analogique").size(), "TA_BareGraph");
    // Read into the window already filled, so the new block replaces the forms in place.
    fiche->SetDataXML(barre);
    EXPECT_EQ(fiche->FrameDigit[1]->GetTypeAfficheur(), TA_BareGraph);
    EXPECT_FALSE(fiche->FrameDigit[1]->AfficheurDigitalAutoSize1->isVisibleTo(fiche.get()));
    EXPECT_FALSE(fiche->FrameDigit[1]->VrAngularMeter1->isVisibleTo(fiche.get()));

    // Clear: one display, frames unlinked.
    fiche->Clear();
    EXPECT_EQ(GetGestionAfficheur().NbreAfficheur, 1);
    EXPECT_EQ(fiche->FrameDigit[0]->GetIDFGrandeurAffiche(), GuidNulTexte);
}

// The loop does not return to the event loop, so requests made too soon after a refresh stay
// waiting until events are served.
TEST_F(FenetreAfficheurs, LiveRefreshesAreCoalesced) {
    const ComPtr<ICourbe2D> u = Mesure("U", 3, Volt, 0.01);
    fiche->FrameDigit[0]->LieeData(Idf(u), TD_CourbeY);
    fiche->Vidange();
    // Read after the link and the call to Vidange, so that the differences below count only the
    // refreshes that come later.
    const int avant = fiche->NombreRafraichissements();
    QElapsedTimer boucle;
    boucle.start();
    for (int i = 0; i < 1000; ++i)
        fiche->ActualiserValeurs(1, true, Texte(u));
    // The first request runs, the others wait for a later refresh: at most one per interval, however
    // slowly a loaded machine runs the loop.
    const int pendant = fiche->NombreRafraichissements() - avant;
    EXPECT_GE(pendant, 1);
    // The clock starts before the loop and is read after it, so the bound covers the loop
    // entirely. The division is between integers: a loop shorter than one interval allows exactly
    // one refresh.
    EXPECT_LE(pendant, 1 + boucle.elapsed() / TFicheAfficheur::IntervalleRafraichissement);
    // Changed after the last request, so only the waiting refresh can bring 4 to the display.
    Valeur(u, 4);
    // Serves events until one more refresh has run; waiting on the count avoids a fixed delay that
    // a loaded machine could exceed.
    ServirJusqua([&] { return fiche->NombreRafraichissements() - avant > pendant; });
    // The requests left waiting make one refresh.
    EXPECT_EQ(fiche->NombreRafraichissements() - avant, pendant + 1);
    EXPECT_DOUBLE_EQ(fiche->FrameDigit[0]->Data().fValeur_reel, 4);
    // A deleted curve unlinks the frame.
    OleCheck(courbes->SupprimerCourbe(u.Get()));
    // The window passes the check on to its frames, as the single frame's own call does in the
    // drop test.
    fiche->VerifierCourbeValide();
    EXPECT_FALSE(fiche->FrameDigit[0]->Data().fValide);
}

} // namespace
