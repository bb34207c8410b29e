// The converter study board on the simulated RX4 box, whose comparator follows the ladder's voltage
// against an input the tests set: identification of the board, the box gone, the DAC set by hand,
// the ramp and the successive approximations in each mode and width, the pauses on the simulated
// clock, a stop asked during a run, the curves and their notifications, and a permanent run that
// reaches the curves' size.
#include "app/rx4/platineadda.h"
#include "drivers/rx4/rx4.h"
#include "tests/app/graph_environnement.h"
#include "tests/drivers/rx4/banc_rx4.h"

#include <cmath>
#include <limits>

namespace {

using banc_rx4::TBancRX4;

// The comparator's input that makes it trip once the DAC value exceeds t.
double EntreeCible(int t) { return (t + 0.5) * 5.1 / 255.0; }

class PlatineADDASimulee : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        banc = std::make_unique<TBancRX4>(true);
        banc->boitier.JournalActif(false);
        TPlatineADDASimulee p;
        p.Branchee = true;
        banc->boitier.DefinirPlatine(p);
        DefinirFabriqueDriverRX4([this] { return banc->Driver(); });
        platine = std::make_unique<TPlatineADDA>();
        TEnvironnementPlatine& e = platine->Environnement;
        e.Courbes = [this] { return courbes; };
        e.Avertir = [this](int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
            Avertis.push_back({p1, p2, p3, type});
        };
        e.TraiterMessages = [this] {
            ++Pompes;
            if (Pompe) Pompe();
        };
        e.AfficheStatut = [this](const std::string& t) { Statuts.push_back(t); };
        e.Horloge = &banc->horloge;
        platine->CreationDesCourbe();
        platine->ForcemajCarte();
        platine->LectureEtatVorsa(false);
    }
    void TearDown() override {
        platine.reset();
        DefinirFabriqueDriverRX4({});
        banc.reset();
        EnvironnementGraphe::TearDown();
    }

    void Entree(double volts) {
        banc->boitier.Platine().Entree = volts;
        platine->LectureEtatVorsa(true);
    }
    void Mode4Bit(bool v) {
        banc->boitier.Platine().Mode4Bit = v;
        platine->LectureEtatVorsa(false);
    }
    int32_t NbPoints(int i) {
        ComPtr<ICourbe2D> c = platine->GetByIndex(i);
        int32_t n = -1;
        if (c) OleCheck(c->NbData(&n));
        return n;
    }
    double Y(int i, int32_t k) {
        ComPtr<ICourbe1D> y;
        OleCheck(platine->GetByIndex(i)->Get_Y(y.Put()));
        double v = NAN;
        OleCheck(y->Get_Valeur(k, &v));
        return v;
    }
    // Notifications 17 of a curve, their first parameters.
    std::vector<int32_t> Points(int i) {
        std::vector<int32_t> r;
        for (const TAvertissement& a : Avertis)
            if (a.Type == 17 && a.P3 == platine->ListeGuid()[static_cast<size_t>(i)]) r.push_back(a.P1);
        return r;
    }
    // Runs one conversion in the mode; the value it ended at (-1 when it gave no result).
    int Conversion(TMode mode) {
        platine->SetMode(mode);
        platine->SetVitesse(100);
        Avertis.clear();
        // Leaving the idle state starts a new lesson: its first result is point 0.
        platine->StartStopNextSequence();
        for (int n = 0; mode == TM_PasAPas && platine->CompteurPointOK() == 0 && n < 400; ++n)
            platine->StartStopNextSequence();
        if (platine->CompteurPointOK() == 0) return -1;
        return static_cast<int>(std::lround(Y(2, 0) * 255.0 / 5.1));
    }

    std::unique_ptr<TBancRX4> banc;
    std::unique_ptr<TPlatineADDA> platine;
    std::vector<TAvertissement> Avertis;
    std::vector<std::string> Statuts;
    std::function<void()> Pompe;
    int Pompes = 0;
};

TEST_F(PlatineADDASimulee, IdentificationParLePortC) {
    EXPECT_TRUE(platine->Present());
    // The set-up written: port B outputs, port C bits 4 and 5 outputs, SA1 at its setting.
    EXPECT_EQ(banc->boitier.Registre(61), 3);
    EXPECT_EQ(banc->boitier.Registre(62), 48);
    EXPECT_NEAR(banc->boitier.SortieSA1(), 4762 * 5.25 / 10000, 0.01);
    Mode4Bit(true);
    EXPECT_TRUE(platine->Mode4Bit());
    Entree(-1);
    EXPECT_TRUE(platine->Comparateur());
    Entree(10);
    EXPECT_FALSE(platine->Comparateur());
    const struct {
        bool branchee;
        uint8_t motif;
    } absents[] = {{false, 14}, {true, 15}, {true, 6}, {true, 0}};
    for (const auto& c : absents) {
        banc->boitier.Platine().Branchee = c.branchee;
        banc->boitier.Platine().Motif = c.motif;
        platine->SetVitesse(80);
        platine->SetMode(TM_PasAPas);
        platine->LectureEtatVorsa(false);
        EXPECT_FALSE(platine->Present()) << int(c.motif);
        // The values are reset.
        EXPECT_EQ(platine->Vitesse(), 50) << int(c.motif);
        EXPECT_EQ(platine->Mode(), TM_Automatique) << int(c.motif);
        EXPECT_FALSE(platine->Mode4Bit());
        // Back on a good board, the set-up is written again.
        banc->boitier.Platine() = TPlatineADDASimulee{true, false, 14, 10.0};
        platine->LectureEtatVorsa(false);
        EXPECT_TRUE(platine->Present()) << int(c.motif);
    }
}

TEST_F(PlatineADDASimulee, BoitierAbsentSansPoint) {
    platine->SetMode(TM_Manuelle);
    platine->SetValeurCNA(20);
    const int32_t n = platine->CompteurCycleComplet();
    banc->boitier.Debrancher();
    platine->SetVitesse(90);
    platine->LectureEtatVorsa(false);
    EXPECT_FALSE(platine->Present());
    EXPECT_EQ(platine->Vitesse(), 50);
    Avertis.clear();
    const int32_t points = NbPoints(0);
    platine->SetValeurCNA(77);
    EXPECT_EQ(platine->ValeurCNA(), 77);
    EXPECT_EQ(NbPoints(0), points);
    EXPECT_TRUE(Avertis.empty());
    EXPECT_LE(platine->CompteurCycleComplet(), n);
}

// A change of mode or algorithm, or a reset, while idle starts a new lesson whose curves hold only
// their measured points: a save at that moment writes no unused array values.
TEST_F(PlatineADDASimulee, LeconAuReposSansDonneesOuvertes) {
    const std::function<void()> changements[] = {
        [this] { platine->SetAlgorithme(TA_SimpleRampe); },
        [this] { platine->SetMode(TM_PasAPas); },
        [this] {
            platine->SetMachineConvertion(MC_Idle);
            platine->InitSequenceComplete();
        },
        [this] { platine->SetMode(TM_Automatique); },
    };
    int k = 0;
    for (const auto& changement : changements) {
        changement();
        EXPECT_EQ(platine->MachineConvertion(), MC_Idle) << k;
        for (int i : {0, 1, 3}) {
            EXPECT_EQ(NbPoints(i), platine->CompteurCycleComplet()) << k << ' ' << i;
            if (NbPoints(i) > 0) {
                EXPECT_FALSE(std::isnan(Y(i, NbPoints(i) - 1))) << k << ' ' << i;
            }
        }
        EXPECT_EQ(NbPoints(2), 0) << k;
        ++k;
    }
    // The next run opens its data again and ends with its points.
    platine->SetVitesse(100);
    Entree(EntreeCible(100));
    platine->StartStopNextSequence();
    EXPECT_EQ(platine->MachineConvertion(), MC_Idle);
    EXPECT_EQ(NbPoints(2), 1);
    EXPECT_EQ(NbPoints(0), 256);
    EXPECT_NEAR(Y(2, 0), 101 * 5.1 / 255, 1e-9);
}

// The document changed under the board (a document read, a curve deleted): the board takes back the
// curves of its names, makes those it lacks, and its next run records into them.
TEST_F(PlatineADDASimulee, CourbesRetrouveesApresLectureDuDocument) {
    const auto anciennes = platine->ListeGuid();
    // A document read: the old curves gone, a file's own curves of the board's names (one missing).
    OleCheck(courbes->Vider());
    std::array<std::string, 4> lues;
    const char* noms[] = {"EA0", "EA1", "Résultat du CAN"};
    for (size_t i = 0; i < 3; ++i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->CreationCourbe2DEx(noms[i], "Cycle", "", "", 3, WB_TRUE, WB_TRUE, c.Put()));
        TGUID idf{};
        OleCheck(c->Get_IDF(&idf));
        lues[i] = GUIDToString(idf);
    }
    EXPECT_TRUE(platine->RetrouveLesCourbes()) << "the comparator's curve is made again";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(platine->ListeGuid()[i], lues[i]) << i;
    EXPECT_NE(platine->ListeGuid()[3], anciennes[3]);
    EXPECT_TRUE(platine->GetByIndex(3));
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 4);
    // Nothing lost: found again, nothing made.
    EXPECT_FALSE(platine->RetrouveLesCourbes());
    EXPECT_EQ(platine->ListeGuid()[0], lues[0]);
    // A run records into them.
    platine->SetVitesse(100);
    Entree(EntreeCible(37));
    platine->StartStopNextSequence();
    EXPECT_EQ(NbPoints(2), 1);
    EXPECT_NEAR(Y(2, 0), 37 * 5.1 / 255, 1e-9);
    EXPECT_EQ(NbPoints(0), 9) << "point 0 and one per bit";

    // A curve deleted between two runs: the next run makes it again.
    ComPtr<ICourbe2D> ea1 = platine->GetByIndex(1);
    ASSERT_TRUE(ea1);
    OleCheck(courbes->SupprimerCourbe(ea1.Get()));
    EXPECT_FALSE(platine->GetByIndex(1));
    platine->StartStopNextSequence();
    EXPECT_TRUE(platine->GetByIndex(1));
    EXPECT_EQ(NbPoints(1), 9);
    EXPECT_EQ(NbPoints(2), 1);
}

TEST_F(PlatineADDASimulee, CNAReglueALaMainEtMesure) {
    platine->SetMode(TM_Manuelle);
    Avertis.clear();
    platine->SetValeurCNA(200);
    EXPECT_EQ(banc->boitier.Registre(63), 200);
    const int32_t n = NbPoints(0);
    ASSERT_GE(n, 1);
    EXPECT_NEAR(Y(0, n - 1), 200 * 5.1 / 255, 0.01);
    EXPECT_NEAR(Y(1, n - 1), 4762 * 5.25 / 10000, 0.01);
    // Refreshed at once in the manual mode.
    EXPECT_TRUE(std::any_of(Avertis.begin(), Avertis.end(), [](const TAvertissement& a) { return a.Type == 4; }));
    // Out of range: brought into 0..255; the same value again writes nothing.
    platine->SetValeurCNA(300);
    EXPECT_EQ(platine->ValeurCNA(), 255);
    const int32_t m = NbPoints(0);
    platine->SetValeurCNA(255);
    EXPECT_EQ(NbPoints(0), m);
    // 4-bit: the value in the new width, the high nibble on port B.
    Mode4Bit(true);
    platine->SetValeurCNAModeActu(5);
    EXPECT_EQ(platine->ValeurCNA(), 80);
    EXPECT_EQ(banc->boitier.Registre(63), 0x50);
    EXPECT_EQ(platine->ValeurCNAModeActu(), 5);
    EXPECT_EQ(platine->ValeurCNAMaxModeActu(), 15);
}

TEST_F(PlatineADDASimulee, ConversionsParModeEtLargeur) {
    const double jamais = 10, toujours = -1;
    const struct {
        TAlgorithme algorithme;
        bool quatre;
        double entree;
        int attendu;
    } cas[] = {
        {TA_Approximation, false, jamais, 255},  {TA_Approximation, false, toujours, 0},
        {TA_Approximation, false, EntreeCible(100), 100}, {TA_Approximation, false, EntreeCible(37), 37},
        {TA_Approximation, true, jamais, 240},   {TA_Approximation, true, toujours, 0},
        {TA_Approximation, true, EntreeCible(100), 96},
        {TA_SimpleRampe, false, jamais, 255},    {TA_SimpleRampe, false, toujours, 1},
        {TA_SimpleRampe, false, EntreeCible(100), 101},
        {TA_SimpleRampe, true, jamais, 240},     {TA_SimpleRampe, true, toujours, 16},
        {TA_SimpleRampe, true, EntreeCible(100), 112},
    };
    for (TMode mode : {TM_Automatique, TM_PasAPas})
        for (const auto& c : cas) {
            const std::string nom = std::to_string(c.algorithme) + (c.quatre ? " 4 bits " : " 8 bits ") +
                                    std::to_string(c.entree) + " mode " + std::to_string(mode);
            platine->SetMode(TM_Manuelle);
            Mode4Bit(c.quatre);
            Entree(c.entree);
            platine->SetAlgorithme(c.algorithme);
            EXPECT_EQ(Conversion(mode), c.attendu) << nom;
            // One measured point per step (the first at the start), the final value on the ladder.
            const int pas = platine->NombreDePas();
            if (mode == TM_Automatique) {
                EXPECT_EQ(platine->MachineConvertion(), MC_Idle) << nom;
                EXPECT_EQ(NbPoints(2), 1) << nom;
                EXPECT_LE(NbPoints(0), pas + 2) << nom;
            } else {
                // Step by step goes on with the next conversion at once.
                EXPECT_NE(platine->MachineConvertion(), MC_Idle) << nom;
                platine->SetMachineConvertion(MC_Idle);
            }
        }
    // The 8-bit approximations never tripping: 128, 192, 224 ... 255.
    platine->SetMode(TM_Manuelle);
    Mode4Bit(false);
    Entree(jamais);
    platine->SetAlgorithme(TA_Approximation);
    ASSERT_EQ(Conversion(TM_Automatique), 255);
    const double attendus[] = {0, 128, 192, 224, 240, 248, 252, 254, 255};
    ASSERT_EQ(NbPoints(0), 9);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(Y(0, k), attendus[k] * 5.1 / 255, 0.01) << k;
    // By hand the start does nothing: no conversion, no result.
    Entree(EntreeCible(100));
    EXPECT_EQ(Conversion(TM_Manuelle), -1);
    EXPECT_EQ(platine->MachineConvertion(), MC_Idle);
    EXPECT_EQ(NbPoints(2), 0);
}

TEST_F(PlatineADDASimulee, RampeGardeLaValeurApresLeComparateur) {
    platine->SetAlgorithme(TA_SimpleRampe);
    Entree(EntreeCible(100));
    ASSERT_EQ(Conversion(TM_Automatique), 101);
    // Point 0, then one point per step of the 255: from step 101 on, 101 measured again.
    ASSERT_EQ(NbPoints(0), 256);
    for (int k = 101; k < 256; ++k) {
        EXPECT_NEAR(Y(0, k), 101 * 5.1 / 255, 0.01) << k;
        EXPECT_EQ(Y(3, k), 1.0) << k;
    }
    EXPECT_EQ(Y(3, 100), 0.0);
    EXPECT_NEAR(Y(0, 100), 100 * 5.1 / 255, 0.01);
}

TEST_F(PlatineADDASimulee, PauseSelonLaVitesseSurLHorlogeSimulee) {
    EXPECT_EQ(TPlatineADDA::DureePause(100), 0);
    EXPECT_EQ(TPlatineADDA::DureePause(50), 549);
    EXPECT_EQ(TPlatineADDA::DureePause(0), 1500);
    Entree(10);
    for (int vitesse : {100, 50, 0}) {
        platine->SetMode(TM_Automatique);
        platine->SetVitesse(vitesse);
        const uint64_t debut = banc->horloge.Millisecondes();
        platine->StartStopNextSequence();
        const uint64_t duree = banc->horloge.Millisecondes() - debut;
        // Eight pauses between the nine steps.
        const uint64_t pauses = 8u * static_cast<uint64_t>(TPlatineADDA::DureePause(vitesse));
        EXPECT_GE(duree, pauses) << vitesse;
        EXPECT_LT(duree, pauses + 200) << vitesse;
        EXPECT_EQ(platine->MachineConvertion(), MC_Idle);
    }
}

TEST_F(PlatineADDASimulee, EchapEnAutomatique) {
    Entree(10);
    platine->SetVitesse(50);
    platine->SetMode(TM_Automatique);
    Pompe = [this] {
        if (Pompes == 3 && platine->MachineConvertion() == MC_EnCours) platine->SetMachineConvertion(MC_FinSouhaite);
    };
    Avertis.clear();
    platine->StartStopNextSequence();
    EXPECT_EQ(platine->MachineConvertion(), MC_Idle);
    EXPECT_EQ(NbPoints(2), 0);
    EXPECT_TRUE(Points(2).empty());
    // Stopped within a pause: a few steps only.
    EXPECT_LT(NbPoints(0), 6);
}

TEST_F(PlatineADDASimulee, QuatreCourbesEtNotifications) {
    Entree(EntreeCible(100));
    ASSERT_EQ(Conversion(TM_Automatique), 100);
    const int32_t n = NbPoints(0);
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(NbPoints(i), n) << i;
        std::vector<int32_t> attendus{0};
        for (int32_t k = 1; k < n; ++k) attendus.push_back(k);
        EXPECT_EQ(Points(i), attendus) << i;
    }
    EXPECT_EQ(Points(2), std::vector<int32_t>{0});
    // The first point of EA0 announced as the first of the run.
    const auto premier = std::find_if(Avertis.begin(), Avertis.end(), [this](const TAvertissement& a) {
        return a.Type == 17 && a.P3 == platine->ListeGuid()[0];
    });
    ASSERT_NE(premier, Avertis.end());
    EXPECT_EQ(premier->P2, 1);
    // Their names, units and styles.
    const char* noms[] = {"EA0", "EA1", "Résultat du CAN", "Comparateur"};
    const int32_t styles[] = {9, 9, 1, 9};
    for (int i = 0; i < 4; ++i) {
        ComPtr<ICourbe1D> y, x;
        OleCheck(platine->GetByIndex(i)->Get_Y(y.Put()));
        OleCheck(platine->GetByIndex(i)->Get_X(x.Put()));
        std::string nom, nomX;
        int32_t style = 0;
        OleCheck(y->Get_Nom(&nom));
        OleCheck(x->Get_Nom(&nomX));
        OleCheck(y->Get_Style(&style));
        EXPECT_EQ(nom, noms[i]);
        EXPECT_EQ(nomX, "Cycle");
        EXPECT_EQ(style, styles[i]);
    }
    // The result against the step counter at its end.
    ComPtr<ICourbe1D> x;
    OleCheck(platine->GetByIndex(2)->Get_X(x.Put()));
    double xr = 0;
    OleCheck(x->Get_Valeur(0, &xr));
    EXPECT_EQ(xr, n);
}

TEST_F(PlatineADDASimulee, RunPermanentAuDelaDeLaTailleDesCourbes) {
    platine->TailleCourbes = 40;
    Entree(EntreeCible(60));
    platine->SetMode(TM_Automatique);
    platine->SetVitesse(100);
    platine->SetModePermanent(true);
    int resultats = 0;
    Pompe = [&] {
        resultats = static_cast<int>(Points(2).size());
        if (resultats >= 12 && platine->MachineConvertion() != MC_Idle)
            platine->SetMachineConvertion(MC_FinSouhaite);
        // Never more points than the curves hold.
        for (int i = 0; i < 4; ++i) ASSERT_LE(NbPoints(i), 40);
    };
    platine->StartStopNextSequence();
    EXPECT_EQ(platine->MachineConvertion(), MC_Idle);
    EXPECT_GE(resultats, 12);
    // Four conversions of nine steps fill 40 points: new lessons, each told once.
    EXPECT_GE(Statuts.size(), 2u);
    for (int i = 0; i < 4; ++i) EXPECT_LE(NbPoints(i), 40) << i;
    EXPECT_GE(NbPoints(2), 1);
    EXPECT_NEAR(Y(2, 0), 60 * 5.1 / 255, 1e-9);
}

// A stop asked while a conversion's result is being notified ends the run with that result.
TEST_F(PlatineADDASimulee, ArretDemandePendantLaNotificationDuResultat) {
    Entree(EntreeCible(60));
    platine->SetMode(TM_Automatique);
    platine->SetVitesse(100);
    platine->SetModePermanent(true);
    int resultats = 0;
    platine->Environnement.Avertir = [&](int32_t p1, int32_t p2, const std::string& p3, int32_t type) {
        Avertis.push_back({p1, p2, p3, type});
        if (type != 17 || p3 != platine->ListeGuid()[2]) return;
        ++resultats;
        if (resultats == 1) platine->StartStopNextSequence();
        // A stop lost would run for good: the test ends it.
        if (resultats > 5) platine->SetMachineConvertion(MC_FinSouhaite);
    };
    platine->StartStopNextSequence();
    EXPECT_EQ(platine->MachineConvertion(), MC_Idle);
    EXPECT_EQ(resultats, 1);
    EXPECT_EQ(Points(2), std::vector<int32_t>{0});
}

} // namespace

// ----- The two panels, offscreen, on the same board -----

#include "app/rx4/framecan.h"
#include "app/rx4/framecna.h"
#include "app/widgets/vrled.h"
#include "shared/runtime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

class PanneauxPlatine : public PlatineADDASimulee {
protected:
    void SetUp() override {
        PlatineADDASimulee::SetUp();
        cna = std::make_unique<TFrameCNA>(nullptr, platine.get());
        can = std::make_unique<TFrameCAN>(nullptr, platine.get());
        platine->SetFrameCNA(cna.get());
        platine->SetFrameCAN(can.get());
    }
    void TearDown() override {
        platine->SetFrameCNA(nullptr);
        platine->SetFrameCAN(nullptr);
        cna.reset();
        can.reset();
        PlatineADDASimulee::TearDown();
    }
    void Tape(const QString& texte) {
        for (QChar c : texte) {
            const int touche = c.isLetterOrNumber() ? c.toUpper().unicode() : 0;
            QKeyEvent k(QEvent::KeyPress, touche, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(cna->bsSkinNumericValeurHex, &k);
        }
    }
    std::string Leds() const {
        std::string r;
        for (int i = 7; i >= 0; --i) r += cna->LedDuBit(i)->Active() ? '1' : '0';
        return r;
    }
    std::unique_ptr<TFrameCNA> cna;
    std::unique_ptr<TFrameCAN> can;
};

TEST_F(PanneauxPlatine, LedsDecimalEtHexadecimalEnPhase) {
    platine->SetMode(TM_Manuelle);
    platine->SetValeurCNA(0);
    ASSERT_TRUE(cna->PanelCNA->isEnabled());
    // LED 7 at value 0 gives 128.
    cna->LedDuBit(7)->click();
    EXPECT_EQ(platine->ValeurCNA(), 128);
    EXPECT_EQ(Leds(), "10000000");
    EXPECT_EQ(cna->bsSkinNumericValeurCNA->value(), 128);
    EXPECT_EQ(cna->bsSkinNumericValeurHex->text(), "80");
    EXPECT_EQ(cna->bsSkinTrackBarValeurCNA->value(), 128);
    EXPECT_EQ(banc->boitier.Registre(63), 128);
    cna->bsSkinNumericValeurCNA->setValue(200);
    EXPECT_EQ(platine->ValeurCNA(), 200);
    EXPECT_EQ(Leds(), "11001000");
    EXPECT_EQ(cna->bsSkinNumericValeurHex->text(), "C8");
    cna->bsSkinTrackBarValeurCNA->setValue(10);
    EXPECT_EQ(cna->bsSkinNumericValeurHex->text(), "0A");
    // Typed: upper-case hex only; lower case and other keys are dropped.
    cna->bsSkinNumericValeurHex->clear();
    EXPECT_EQ(platine->ValeurCNA(), 0) << "an empty hex edit counts as 0";
    Tape("fG");
    EXPECT_EQ(cna->bsSkinNumericValeurHex->text(), "");
    Tape("FF");
    EXPECT_EQ(cna->bsSkinNumericValeurHex->text(), "FF");
    EXPECT_EQ(platine->ValeurCNA(), 255);
    EXPECT_EQ(cna->bsSkinNumericValeurCNA->value(), 255);
    const struct {
        const char* touche;
        bool admise;
    } touches[] = {{"0", true}, {"9", true}, {"A", true}, {"F", true}, {"\b", true}, {"\r", true},
                   {"a", false}, {"f", false}, {"G", false}, {"x", false}, {" ", false}, {"-", false}};
    for (const auto& t : touches) EXPECT_EQ(TFrameCNA::ToucheHexAdmise(t.touche), t.admise) << t.touche;
    EXPECT_EQ(cna->BitDeLed(cna->bsSkinTrackBarValeurCNA), -1);
    // Out of the manual mode the panel is disabled.
    platine->SetMode(TM_Automatique);
    EXPECT_FALSE(cna->PanelCNA->isEnabled());
}

TEST_F(PanneauxPlatine, QuatreBits) {
    platine->SetMode(TM_Manuelle);
    Mode4Bit(true);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(cna->LedDuBit(i)->isHidden()) << i;
    for (int i = 4; i < 8; ++i) {
        EXPECT_FALSE(cna->LedDuBit(i)->isHidden()) << i;
        EXPECT_EQ(cna->LedDuBit(i)->text(), QString::number(i - 4));
    }
    platine->SetValeurCNAModeActu(5);
    EXPECT_EQ(cna->bsSkinNumericValeurCNA->value(), 5);
    EXPECT_EQ(cna->bsSkinNumericValeurHex->text(), "05");
    EXPECT_EQ(cna->bsSkinTrackBarValeurCNA->value(), 80);
    EXPECT_EQ(Leds(), "01010000");
    Mode4Bit(false);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cna->LedDuBit(i)->text(), QString::number(i));
    EXPECT_FALSE(cna->LedDuBit(0)->isHidden());
}

// The values reset while the board is present (the program's first display after a first reading):
// the next reading finds it again and the panels follow, whatever changed in between.
TEST_F(PanneauxPlatine, RemiseAZeroPuisRelecture) {
    const struct {
        bool mode4Bit;
        double entree;
    } cas[] = {{false, 10.0}, {true, 10.0}, {false, -1.0}, {true, -1.0}};
    for (const auto& c : cas) {
        banc->boitier.Platine().Mode4Bit = c.mode4Bit;
        banc->boitier.Platine().Entree = c.entree;
        platine->LectureEtatVorsa(false);
        ASSERT_TRUE(platine->Present());
        platine->InitValeur();
        EXPECT_FALSE(can->bsSkinGroupBoxMiseEnOeuvre->isEnabled());
        platine->LectureEtatVorsa(false);
        EXPECT_TRUE(can->bsSkinGroupBoxMiseEnOeuvre->isEnabled()) << c.mode4Bit << ' ' << c.entree;
        EXPECT_EQ(can->VrLedComparateur->Active(), c.entree < 0) << c.mode4Bit << ' ' << c.entree;
        EXPECT_EQ(cna->LedDuBit(0)->isHidden(), c.mode4Bit) << c.mode4Bit << ' ' << c.entree;
        // A radio item of the panel now takes the user's click.
        can->GroupeAlgorithme->button(TA_SimpleRampe)->click();
        EXPECT_EQ(platine->Algorithme(), TA_SimpleRampe);
        can->GroupeAlgorithme->button(TA_Approximation)->click();
        EXPECT_EQ(platine->Algorithme(), TA_Approximation);
        can->GroupeMode->button(TM_Manuelle)->click();
        EXPECT_TRUE(cna->PanelCNA->isEnabled()) << c.mode4Bit << ' ' << c.entree;
    }
}

TEST_F(PanneauxPlatine, ControlesSelonLeMode) {
    const struct {
        TMode mode;
        bool algorithme, vitesse, raz, demarrer;
    } cas[] = {{TM_Manuelle, false, false, true, false},
               {TM_PasAPas, true, false, true, true},
               {TM_Automatique, true, true, false, true}};
    for (const auto& c : cas) {
        can->GroupeMode->button(c.mode)->click();
        EXPECT_EQ(platine->Mode(), c.mode);
        EXPECT_EQ(!can->bsSkinRadioGroupAlgorithme->isHidden(), c.algorithme) << c.mode;
        for (QWidget* w : std::initializer_list<QWidget*>{can->bsSkinTrackBarVitesse, can->bsSkinLabelMoins,
                                                          can->bsSkinLabelPlus, can->bsSkinLabelVitesseProcessus,
                                                          can->bsSkinCheckRadioBoxModePermanent})
            EXPECT_EQ(!w->isHidden(), c.vitesse) << c.mode << ' ' << w->objectName().toStdString();
        EXPECT_EQ(!can->bsSkinButtonRAZ->isHidden(), c.raz) << c.mode;
        EXPECT_EQ(!can->bsSkinButtonStart->isHidden(), c.demarrer) << c.mode;
        EXPECT_EQ(can->bsSkinButtonStart->text(), "Démarrer");
        EXPECT_TRUE(can->bsSkinRadioGroupMode->isEnabled());
    }
    EXPECT_TRUE(can->bsSkinCheckRadioBox1->isHidden());
    // Step by step: "Pas Suivant" while a conversion runs, the mode locked meanwhile.
    can->GroupeMode->button(TM_PasAPas)->click();
    can->bsSkinButtonStart->click();
    EXPECT_EQ(can->bsSkinButtonStart->text(), "Pas Suivant");
    EXPECT_FALSE(can->bsSkinRadioGroupMode->isEnabled());
    const int k = platine->NumeroDeCycle();
    can->bsSkinButtonStart->click();
    EXPECT_EQ(platine->NumeroDeCycle(), k + 1);
    can->bsSkinButtonRAZ->click();
    EXPECT_EQ(platine->MachineConvertion(), MC_Idle);
    EXPECT_EQ(can->bsSkinButtonStart->text(), "Démarrer");
    // The speed and the algorithm from their controls; the board's own values shown back.
    can->GroupeMode->button(TM_Automatique)->click();
    can->bsSkinTrackBarVitesse->setValue(80);
    EXPECT_EQ(platine->Vitesse(), 80);
    platine->SetVitesse(30);
    EXPECT_EQ(can->bsSkinTrackBarVitesse->value(), 30);
    can->GroupeAlgorithme->button(TA_SimpleRampe)->click();
    EXPECT_EQ(platine->Algorithme(), TA_SimpleRampe);
    // The comparator's LED and the presence of the board.
    Entree(-1);
    EXPECT_TRUE(can->VrLedComparateur->Active());
    Entree(10);
    EXPECT_FALSE(can->VrLedComparateur->Active());
    banc->boitier.Platine().Branchee = false;
    platine->LectureEtatVorsa(false);
    EXPECT_FALSE(can->bsSkinGroupBoxMiseEnOeuvre->isEnabled());
    EXPECT_FALSE(cna->PanelCNA->isEnabled());
}

TEST_F(PanneauxPlatine, SortieSA1) {
    const char separateur = PiroxSeparateurDecimal();
    PiroxSetSeparateurDecimal(',');
    platine->SetValeurSA1Numerique(4762);
    EXPECT_EQ(can->bsSkinLabelValeurSortie->text(), "Valeur : 2,50 Volt");
    PiroxSetSeparateurDecimal('.');
    can->bsSkinTrackBarValeurSA1->setValue(10000);
    EXPECT_EQ(platine->ValeurSA1Numerique(), 10000);
    EXPECT_EQ(can->bsSkinLabelValeurSortie->text(), "Valeur : 5.25 Volt");
    EXPECT_NEAR(banc->boitier.SortieSA1(), 5.25, 0.01);
    PiroxSetSeparateurDecimal(separateur);
    // Outside the permanent automatic mode the type is "Constante" and its group disabled.
    platine->SetMode(TM_Automatique);
    EXPECT_FALSE(can->bsSkinRadioGroupTypeSortie->isEnabled());
    EXPECT_TRUE(can->bsSkinCheckRadioBoxSortieRapide->isHidden());
    can->bsSkinCheckRadioBoxModePermanent->click();
    ASSERT_TRUE(platine->ModePermanent());
    EXPECT_TRUE(can->bsSkinRadioGroupTypeSortie->isEnabled());
    const struct {
        TTypeSortie_VORSA type;
        bool rapideVisible, barreActive;
    } cas[] = {{TSP_Sinus, true, false}, {TSP_Triangle, true, false}, {TSP_Constante, false, true}};
    for (const auto& c : cas) {
        can->GroupeTypeSortie->button(c.type)->click();
        EXPECT_EQ(platine->TypeSortie(), c.type);
        EXPECT_EQ(!can->bsSkinCheckRadioBoxSortieRapide->isHidden(), c.rapideVisible) << c.type;
        EXPECT_EQ(can->bsSkinTrackBarValeurSA1->isEnabled(), c.barreActive) << c.type;
    }
    can->GroupeTypeSortie->button(TSP_Sinus)->click();
    can->bsSkinCheckRadioBoxSortieRapide->click();
    EXPECT_TRUE(platine->SortieRapide());
    // Leaving the permanent mode brings the type back to "Constante".
    can->bsSkinCheckRadioBoxModePermanent->click();
    EXPECT_EQ(platine->TypeSortie(), TSP_Constante);
    EXPECT_TRUE(can->bsSkinCheckRadioBoxSortieRapide->isHidden());
}

TEST_F(PanneauxPlatine, TitreSelonLaLecon) {
    platine->SetModeDacSeul(true);
    EXPECT_EQ(cna->PanelCNA->title(), "Convertisseur Numérique Analogique");
    platine->SetModeDacSeul(false);
    EXPECT_EQ(cna->PanelCNA->title(), "Réseau R-2R (C.N.A.)");
}

} // namespace
