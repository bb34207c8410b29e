// Every fault of the simulated Q7 box in every acquisition mode, injected before the run, at point 5
// and for good: a run either recovers whole or fails with a message, keeps only points it measured in
// the document, leaves the output at 0 V, never waits past its bounds, and the next run works.
#include "tests/acquisition/banc_q7reel.h"

#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace {
const char* const kMessageFlux =
    "Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.";
const char* const kMessageIncoherent =
    "Le flux de mesures du boîtier d'acquisition est incohérent : un mot a été perdu, doublé ou ajouté.";
const char* const kMessageSourd = "Le boîtier Kalto-Q7 ne répond pas";
// Bound of the command exchanges while a box is deaf for good: short, so that the table plays it
// without running the default two minutes of simulated polls per step.
constexpr uint64_t kBorneSourdMs = 3000;

bool FauteDuFlux(TGenreFauteQ7 g) {
    return g == TGenreFauteQ7::FluxInterrompu || g == TGenreFauteQ7::MotPerdu ||
           g == TGenreFauteQ7::MotDouble || g == TGenreFauteQ7::MotEtranger;
}

// Faults that, for good, leave a box deaf to every command: the bound of the command exchanges ends
// the wait then.
bool RendSourd(TGenreFauteQ7 g) {
    return g == TGenreFauteQ7::OctetPerdu || g == TGenreFauteQ7::EchoPerdu || g == TGenreFauteQ7::EchoFaux ||
           g == TGenreFauteQ7::ReponseAbsente || g == TGenreFauteQ7::StatutEcriture ||
           g == TGenreFauteQ7::EcriturePartielle;
}
} // namespace

class PannesQ7 : public BancQ7Reel {
public:
    struct TMode {
        const char* nom;
        // Runs the mode; the failure's message, empty on success.
        std::function<std::string(PannesQ7&)> lancer;
        // Points of the run's curve in the document.
        std::function<int32_t(PannesQ7&)> points;
        // Points of a whole run, -1 when the mode has no fixed count.
        int32_t complet;
        // Natural length of a run, s.
        double duree;
    };

    void SetUp() override {
        BancQ7Reel::SetUp();
        boite->Sources = {TSourceSignal::FaitSinus(2.0, 3.0), TSourceSignal::FaitRampe(3.0, 2.0),
                          TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
        PiroxSetEscapeHook(&TEchapApresPoints::Presse);
    }
    void TearDown() override {
        TEchapApresPoints::Avant = -1;
        DefinirBorneCommandes(0);
        BancQ7Reel::TearDown();
    }

    std::string Temporelle(double te) {
        Parametre(0b1);
        Regle(20, te);
        int32_t n = 0;
        return Echec(manager->Start(&n));
    }
    int32_t PointsDe(int32_t entree) {
        const std::string idf = IDF(entree);
        ComPtr<ICourbe2D> c = idf == NUL ? nullptr : Courbe(idf);
        return c ? Points(c) : 0;
    }

    static std::vector<TMode> Modes() {
        return {
            {"temporelle en mémoire", [](PannesQ7& b) { return b.Temporelle(100); },
             [](PannesQ7& b) { return b.PointsDe(0); }, 20, 0.01},
            {"temporelle en flux", [](PannesQ7& b) { return b.Temporelle(2000); },
             [](PannesQ7& b) { return b.PointsDe(0); }, 20, 0.05},
            {"sur événement",
             [](PannesQ7& b) {
                 b.Parametre(0b11, TC_XY, false, 0, 0);
                 OleCheck(b.acquisition->Set_Declanchement(TDeclanchement{-1, 0, 0, 0}));
                 OleCheck(b.acquisition->Set_DureeEchantillonnage(1000.0));
                 TEchapApresPoints::Vus = 0;
                 TEchapApresPoints::Avant = 40;
                 b.rappel->Reaction = [](int32_t type) {
                     if (type == 17) ++TEchapApresPoints::Vus;
                 };
                 const std::string r = Echec(b.manager->StartEvenementiel(0, 1, 0.0));
                 b.rappel->Reaction = nullptr;
                 const bool arrete = TEchapApresPoints::Avant < 0;
                 TEchapApresPoints::Avant = -1;
                 // A run that goes on records at most a few points past the key.
                 if (r.empty() && arrete) {
                     EXPECT_LE(b.PointsDe(1), 45);
                 }
                 return r;
             },
             [](PannesQ7& b) { return b.PointsDe(1); }, -1, 0.1},
            {"point par point",
             [](PannesQ7& b) {
                 b.Parametre(0b1);
                 return Echec(b.manager->StartMoindrePoint(1.0, 0.5, -1, 0.0, 0));
             },
             [](PannesQ7& b) { return b.PointsDe(0); }, -1, 0.5},
            {"valeur efficace",
             [](PannesQ7& b) {
                 b.Parametre(0b1, TC_TRMS);
                 return Echec(b.manager->StartTRMS(1.0, 0.5, -1, 0.0, 0));
             },
             [](PannesQ7& b) { return b.PointsDe(0); }, -1, 0.5},
            {"pas à pas",
             [](PannesQ7& b) {
                 OleCheck(b.manager->ParametreAcquisition(0b1, TC_PasAPas, 0, -1, -1, WB_FALSE, "Volume", "", -1,
                                                          false, 0));
                 std::string r = Echec(b.manager->PreparePasAPas(0, "Volume", "", -1));
                 for (int k = 0; r.empty() && k < 8; ++k) {
                     int32_t n = 0;
                     r = Echec(b.manager->SuivantPasAPas("", std::to_string(k), WB_FALSE, &n));
                 }
                 const std::string fin = Echec(b.manager->TerminePasApas());
                 return r.empty() ? fin : r;
             },
             [](PannesQ7& b) { return b.PointsDe(0); }, 8, 0.1},
        };
    }

    // A run of that mode on an emptied document records all its points.
    void ProchaineCourseComplete(const TMode& mode) {
        DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        EXPECT_EQ(mode.lancer(*this), "");
        if (mode.complet > 0) {
            EXPECT_EQ(mode.points(*this), mode.complet);
        }
    }

    // Puts the output at 2 V, so that a failure is seen to bring it back to 0 V.
    void SortieADeuxVolts() {
        ComPtr<ISorties> s;
        OleCheck(carte->Sorties(0, s.Put()));
        OleCheck(s->Set_ValeurReel(2.0));
    }
    int ZeroVolt() { return q7->Moteur().DAC_AnalogiqueToNumerique(0); }
};

TEST_F(PannesQ7, ChaqueFauteDansChaqueModeFinitProprement) {
    enum TInjection { Avant, AuPoint5, Permanente };
    const char* const nomsInjection[] = {"avant", "au point 5", "permanente"};
    std::map<std::string, std::string> issues;
    for (const TMode& mode : Modes()) {
        for (TGenreFauteQ7 genre : kToutesFautesQ7) {
            for (TInjection injection : {Avant, AuPoint5, Permanente}) {
                const bool sourd = injection == Permanente && RendSourd(genre);
                const std::string cas =
                    std::string(mode.nom) + " / " + NomFauteQ7(genre) + " / " + nomsInjection[injection];
                SCOPED_TRACE(cas);
                // The bench's own deadline, far beyond every bound, for each case.
                DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
                OleCheck(courbes->Vider());
                OleCheck(manager->Clear());
                // The box's log of calls is not read here: emptied for each case, it never grows to
                // the whole table's hundreds of thousands of lines.
                boite->EffacerJournal();
                SortieADeuxVolts();
                TFauteQ7 f;
                f.Genre = genre;
                if (injection == AuPoint5) {
                    if (FauteDuFlux(genre))
                        f.Points = 5;
                    else
                        f.ApresPoints = 5;
                }
                if (injection == Permanente) f.Nombre = -1;
                if (genre == TGenreFauteQ7::FluxInterrompu && injection != AuPoint5) f.Points = 0;
                boite->ProgrammerFaute(f);
                DefinirBorneCommandes(sourd ? kBorneSourdMs : 0);
                const uint64_t debut = horloge.MicroSecondes();
                const std::string message = mode.lancer(*this);
                const double duree = static_cast<double>(horloge.MicroSecondes() - debut) * 1e-6;
                const int32_t points = mode.points(*this);
                boite->EffacerFautes();
                DefinirBorneCommandes(0);
                issues[cas] = (message.empty() ? std::string("rétabli") : "échec : " + message) + " (" +
                              std::to_string(points) + " points, " + std::to_string(static_cast<int>(duree)) +
                              " s)";

                // Never held past the bounds: a few echo time-outs of the protocol (100 s each, a lost
                // byte being sent again after one), the command exchanges' bound (120 s) and the stop's.
                // A deaf box ends each step at the bound and the run with its message.
                if (sourd) {
                    EXPECT_EQ(message, kMessageSourd);
                    EXPECT_LE(duree, mode.duree + 4 * kBorneSourdMs / 1000.0 + 30.0);
                } else {
                    EXPECT_LE(duree, mode.duree + 350.0);
                }
                const bool flux = message == kMessageFlux || message.rfind(kMessageIncoherent, 0) == 0;
                if (message.empty()) {
                    // A success is whole.
                    if (mode.complet > 0) {
                        EXPECT_EQ(points, mode.complet);
                    }
                } else if (flux) {
                    // The points measured before the stall stay in the document (what a damaged
                    // stream keeps is checked value by value in flux_test.cpp).
                    if (genre == TGenreFauteQ7::FluxInterrompu && injection == AuPoint5 &&
                        mode.complet == 20) {
                        EXPECT_GE(points, 4);
                    }
                    EXPECT_EQ(boite->ValeurDAC(), ZeroVolt());
                    EXPECT_FALSE(boite->AcquisitionEnCours());
                }
                if (FauteDuFlux(genre) && injection == AuPoint5 && mode.complet == 20 &&
                    genre == TGenreFauteQ7::FluxInterrompu) {
                    EXPECT_EQ(message, kMessageFlux);
                    EXPECT_EQ(points, 5);
                }

                // The next run works, without restarting anything, even after a box left deaf in the
                // middle of an order (what it sent late is dropped first).
                ProchaineCourseComplete(mode);
            }
        }
    }
    std::ostringstream t;
    for (const auto& [cas, issue] : issues)
        t << cas << " : " << issue << "\n";
    RecordProperty("issues", t.str());
    std::cout << t.str();
}

// Unplugged in the middle of a timed run: the run ends with the message, the points measured stay in
// the document; plugged in again, the next run works.
TEST_F(PannesQ7, DebrancheEnCoursDeCoursePuisRebranche) {
    Parametre(0b1);
    Regle(20, 2000);
    int32_t vus = 0;
    rappel->Reaction = [&](int32_t type) {
        if (type == 17 && ++vus == 6) boite->Debrancher();
    };
    int32_t n = 0;
    EXPECT_EQ(Echec(manager->Start(&n)), kMessageFlux);
    rappel->Reaction = nullptr;
    const ComPtr<ICourbe2D> c = Courbe(IDF(0));
    ASSERT_TRUE(c);
    EXPECT_EQ(Points(c), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(Valeur(c, true, i), i * 2000e-6, 1e-12);
    EXPECT_EQ(Types().back(), 4);
    boite->Rebrancher();
    WordBool present = WB_FALSE;
    OleCheck(carte->Present(&present));
    ASSERT_EQ(present, WB_TRUE);
    OleCheck(manager->Start(&n));
    EXPECT_EQ(n, 20);
    EXPECT_EQ(Points(Courbe(IDF(0))), 20);
}

// A run that does not start, after a good one, leaves the document as it was in every mode: the
// driver refusing the request, or the box failing the run's orders (deaf for good, each way it can
// be). Every curve keeps its values bit for bit; none is added, none is filled with NaN; the next run
// works.
TEST_F(PannesQ7, CourseQuiNeDemarrePasLaisseLeDocumentIntact) {
    struct TEtat {
        std::vector<std::string> courbes; // name, then the X and Y values' bytes, per curve
    };
    auto etat = [&] {
        TEtat e;
        for (int32_t i = 0; i < NbCourbes(); ++i) {
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->Get_Courbe(i, c.Put()));
            std::string t = Nom(c) + " " + Unite(c) + " " + Nom(c, true) + " " + std::to_string(Points(c)) + ":";
            for (bool x : {true, false})
                for (double v : Colonne(c, x))
                    t.append(reinterpret_cast<const char*>(&v), sizeof v);
            e.courbes.push_back(t);
        }
        return e;
    };
    const TGenreFauteQ7 sourds[] = {TGenreFauteQ7::OctetPerdu,     TGenreFauteQ7::EchoPerdu,
                                    TGenreFauteQ7::EchoFaux,       TGenreFauteQ7::ReponseAbsente,
                                    TGenreFauteQ7::StatutEcriture, TGenreFauteQ7::EcriturePartielle};
    for (const TMode& mode : Modes()) {
        // The driver's own refusal (a period beyond the box's range) for the timed runs, then each
        // box fault that fails the orders.
        std::vector<std::string> refus;
        if (std::string(mode.nom).rfind("temporelle", 0) == 0) refus.push_back("Te");
        for (TGenreFauteQ7 g : sourds)
            refus.push_back(NomFauteQ7(g));
        for (const std::string& r : refus) {
            SCOPED_TRACE(std::string(mode.nom) + " / " + r);
            DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
            OleCheck(courbes->Vider());
            OleCheck(manager->Clear());
            boite->EffacerJournal();
            ASSERT_EQ(mode.lancer(*this), "");
            const int32_t bons = mode.points(*this);
            ASSERT_GT(bons, 0);
            const TEtat avant = etat();
            std::string message;
            if (r == "Te") {
                Parametre(0b1);
                Regle(20, 70e6);
                int32_t n = 0;
                message = Echec(manager->Start(&n));
                EXPECT_EQ(message, "Période d'échantillonnage trop grande. Te maximum de 65536000 µs");
            } else {
                TGenreFauteQ7 g{};
                ASSERT_TRUE(FauteQ7ParNom(r, g));
                TFauteQ7 f;
                f.Genre = g;
                f.Nombre = -1;
                boite->ProgrammerFaute(f);
                DefinirBorneCommandes(kBorneSourdMs);
                message = mode.lancer(*this);
                boite->EffacerFautes();
                DefinirBorneCommandes(0);
                EXPECT_EQ(message, kMessageSourd);
            }
            const TEtat apres = etat();
            EXPECT_EQ(apres.courbes.size(), avant.courbes.size());
            EXPECT_TRUE(apres.courbes == avant.courbes);
            EXPECT_EQ(mode.points(*this), bons);

            ProchaineCourseComplete(mode);
        }
    }
}

// A run that fails midway, after a good one, in every mode: the run's curves hold the points it stored,
// none is filled with NaN in place of values, and no other curve changes.
TEST_F(PannesQ7, CourseInterrompueGardeSesPointsSansNaN) {
    for (const TMode& mode : Modes()) {
        SCOPED_TRACE(mode.nom);
        DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        boite->EffacerJournal();
        ASSERT_EQ(mode.lancer(*this), "");
        ASSERT_GT(mode.points(*this), 0);
        TFauteQ7 f;
        f.Genre = TGenreFauteQ7::FluxInterrompu;
        f.Points = 5;
        boite->ProgrammerFaute(f);
        const std::string message = mode.lancer(*this);
        boite->EffacerFautes();
        const int32_t points = mode.points(*this);
        // A true-RMS point is NaN where its block holds no whole period (the slow sine here): its
        // abscissas are looked at.
        const bool trms = std::string(mode.nom) == "valeur efficace";
        for (int32_t i = 0; i < NbCourbes(); ++i) {
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->Get_Courbe(i, c.Put()));
            for (bool x : {true, false}) {
                if (trms && !x) continue;
                int32_t n = 0, sansNan = 0;
                OleCheck(Var(c, x)->Get_NbData(&n));
                OleCheck(Var(c, x)->NbDataSansNan(&sansNan));
                EXPECT_EQ(sansNan, n) << Nom(c) << (x ? " X" : " Y");
            }
        }
        EXPECT_GT(points, 0);
        if (message == kMessageFlux && mode.complet > 0) {
            EXPECT_LT(points, mode.complet);
        }
    }
}

// A kept run curve whose graph was closed is placed again while the run is prepared (notification
// 48, the program then shows it on a graph); when the run is then refused, that display goes too: the
// displays are as before the run, and the next good run places the curve again.
TEST_F(PannesQ7, CourseRefuseeRetireLAffichageDUneCourbeReplacee) {
    ComPtr<IAffichages> affichages;
    OleCheck(edition->Affichages(affichages.Put()));
    ASSERT_TRUE(affichages);
    const TGUID graphe = TFctGuid::StringToGuidSecurise("{5A0E2C61-7B1D-4C3E-9F20-8D4A6B1C2E37}");
    // Shows the curve on the graph as the program does when it is told to place it.
    auto montre = [&](const std::string& idf) {
        const TGUID g = TFctGuid::StringToGuidSecurise(idf);
        int32_t i = -1;
        OleCheck(affichages->Ajoute(&i));
        ComPtr<IAffichage> a;
        OleCheck(affichages->Get_Affichage(i, a.Put()));
        OleCheck(a->Set_IDFCourbe2D(g));
        OleCheck(a->Set_IDFAbscisee(g));
        OleCheck(a->Set_IDFGraphique(graphe));
    };
    auto placees = [&] {
        int32_t n = 0;
        for (const TNotification& x : rappel->Notifications)
            if (x.Type == 48) ++n;
        return n;
    };
    auto nbAffichages = [&] {
        int32_t n = 0;
        OleCheck(affichages->Get_NbElement(&n));
        return n;
    };
    rappel->Reaction = [&](int32_t type) {
        if (type != 48) return;
        const std::string& p3 = rappel->Notifications.back().P3;
        montre(p3.substr(0, p3.find('\r')));
    };
    ASSERT_EQ(Temporelle(100), "");
    const std::string ea1 = IDF(0);
    ASSERT_EQ(nbAffichages(), 1);
    // A second run with the curve shown, then its graph closed.
    ASSERT_EQ(Temporelle(100), "");
    ASSERT_EQ(IDF(0), ea1);
    OleCheck(affichages->RetirerGraphique(graphe));
    ASSERT_EQ(nbAffichages(), 0);
    const int32_t avant = placees();

    Parametre(0b1);
    Regle(20, 70e6);
    int32_t n = 0;
    EXPECT_EQ(Echec(manager->Start(&n)), "Période d'échantillonnage trop grande. Te maximum de 65536000 µs");
    EXPECT_EQ(placees(), avant + 1);
    EXPECT_EQ(nbAffichages(), 0);
    EXPECT_EQ(IDF(0), ea1);
    EXPECT_EQ(Points(Courbe(ea1)), 20);

    // Still placed again by the next run that starts.
    EXPECT_EQ(Temporelle(100), "");
    EXPECT_EQ(placees(), avant + 2);
    EXPECT_EQ(nbAffichages(), 1);
    rappel->Reaction = nullptr;
}
