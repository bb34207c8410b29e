// Every fault of the simulated Q7 box's sample stream in every acquisition mode, injected at a few
// points: a run ends whole with every value right, or fails with the stream's message, keeping only
// values the box measured on their own channel (each checked against the signal the box generated
// for that channel), and saying how many; the next run works.
#include "tests/acquisition/banc_q7reel.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace {
const std::string kIncoherent =
    "Le flux de mesures du boîtier d'acquisition est incohérent : un mot a été perdu, doublé ou ajouté.";
const std::string kInterrompu =
    "Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés sont conservés.";
constexpr TGenreFauteQ7 kFautesFlux[] = {TGenreFauteQ7::FluxInterrompu, TGenreFauteQ7::MotPerdu,
                                         TGenreFauteQ7::MotDouble, TGenreFauteQ7::MotEtranger};

// Escape is pressed once, after that many points were recorded.
int gPointsAvantEchap = -1;
int gPointsVus = 0;
bool EchapApresPoints() {
    if (gPointsAvantEchap < 0 || gPointsVus < gPointsAvantEchap) return false;
    gPointsAvantEchap = -1;
    return true;
}

// The count the message gives, -1 when it gives none.
int32_t CompteDuMessage(const std::string& m) {
    const std::string marque = " Points conservés : ";
    const size_t p = m.find(marque);
    if (p == std::string::npos) return -1;
    return std::atoi(m.c_str() + p + marque.size());
}
} // namespace

class FluxQ7 : public BancQ7Reel {
public:
    struct TMode {
        const char* nom;
        // Sets the signals, runs the mode; the failure's message, empty on success.
        std::function<std::string(FluxQ7&)> lancer;
        // Checks every value kept in the document against the box's signals; the points kept.
        std::function<int32_t(FluxQ7&)> verifier;
        // Points of a whole run, -1 when the mode has no fixed count.
        int32_t complet;
        // Whether the fault's place shows as it arrives (the points before it are kept).
        bool situe;
        // Whether the mode reads the sample stream (the step-by-step mode reads each input on its own).
        bool flux = true;
        // Whether the stream comes paced, with pauses between its points (a run held in the box's
        // memory, as each true-RMS reading is, comes in one burst).
        bool rythme = true;
    };

    void SetUp() override {
        BancQ7Reel::SetUp();
        PiroxSetEscapeHook(&EchapApresPoints);
    }
    void TearDown() override {
        gPointsAvantEchap = -1;
        BancQ7Reel::TearDown();
    }

    // Signals that differ from point to point and from channel to channel.
    void Variables() {
        boite->Sources = {TSourceSignal::FaitSinus(2.0, 500.0), TSourceSignal::FaitRampe(3.0, 300.0),
                          TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
    }
    // Steady signals, for the modes that filter or average what they read.
    void Constantes() {
        boite->Sources = {TSourceSignal::FaitContinu(1.5), TSourceSignal::FaitContinu(-2.0),
                          TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
    }
    // What the driver makes of input e's sample at point i of the box's last run.
    double Attendu(int32_t e, int64_t i) {
        const double tp = static_cast<double>(boite->DebutAcquisition()) +
                          static_cast<double>(i) * boite->PeriodeAcquisition();
        return q7->Moteur().CAN_NumeriqueToAnalogique(boite->ValeurCode(2 * e, tp * 1e-6), e);
    }
    ComPtr<ICourbe2D> CourbeDe(int32_t e) {
        const std::string idf = IDF(e);
        return idf == NUL ? nullptr : Courbe(idf);
    }
    int32_t PointsDe(int32_t e) {
        ComPtr<ICourbe2D> c = CourbeDe(e);
        return c ? Points(c) : 0;
    }

    // A timed run of both inputs: point i of each curve is the box's sample i of its own input.
    int32_t VerifieTemporelle() {
        const int32_t n = PointsDe(0);
        EXPECT_EQ(PointsDe(1), n);
        for (int32_t e = 0; e < 2; ++e) {
            ComPtr<ICourbe2D> c = CourbeDe(e);
            for (int32_t i = 0; c && i < Points(c); ++i) {
                EXPECT_NEAR(Valeur(c, false, i), Attendu(e, i), 1e-9) << "entrée " << e << ", point " << i;
                EXPECT_NEAR(Valeur(c, true, i), Valeur(c, true, 0) + i * boite->PeriodeAcquisition() * 1e-6,
                            1e-9);
            }
        }
        return n;
    }
    // An event-driven run (abscissa EA0, ordinate EA1): each point kept is one point of the box's
    // stream, in order, both values of that same point.
    int32_t VerifieEvenementielle() {
        ComPtr<ICourbe2D> c = CourbeDe(1);
        const int32_t n = c ? Points(c) : 0;
        int64_t j = 0;
        for (int32_t k = 0; k < n; ++k) {
            const double x = Valeur(c, true, k), y = Valeur(c, false, k);
            bool trouve = false;
            for (; j < 100000 && !trouve; ++j)
                trouve = std::fabs(Attendu(0, j) - x) < 1e-9 && std::fabs(Attendu(1, j) - y) < 1e-9;
            EXPECT_TRUE(trouve) << "point " << k << " (" << x << ", " << y << ") absent du flux du boîtier";
            if (!trouve) break;
        }
        return n;
    }
    // Modes that filter their readings, on steady signals: every value is its own input's level.
    int32_t VerifieConstantes() {
        const int32_t n = PointsDe(0);
        EXPECT_EQ(PointsDe(1), n);
        const double niveaux[2] = {Attendu(0, 0), Attendu(1, 0)};
        for (int32_t e = 0; e < 2; ++e) {
            ComPtr<ICourbe2D> c = CourbeDe(e);
            for (int32_t i = 0; c && i < Points(c); ++i)
                EXPECT_NEAR(Valeur(c, false, i), niveaux[e], 0.02) << "entrée " << e << ", point " << i;
        }
        return n;
    }

    // True-RMS points of the sines on EA0 (2 V) and EA1 (3 V): each input's own amplitude / sqrt 2.
    int32_t VerifieEfficaces() {
        const int32_t n = PointsDe(0);
        EXPECT_EQ(PointsDe(1), n);
        const double efficaces[2] = {2.0 / std::sqrt(2.0), 3.0 / std::sqrt(2.0)};
        for (int32_t e = 0; e < 2; ++e) {
            ComPtr<ICourbe2D> c = CourbeDe(e);
            for (int32_t i = 0; c && i < Points(c); ++i)
                EXPECT_NEAR(Valeur(c, false, i), efficaces[e], 0.03) << "entrée " << e << ", point " << i;
        }
        return n;
    }

    std::string Temporelle(double te) {
        Variables();
        Parametre(0b11);
        Regle(20, te);
        int32_t n = 0;
        return Echec(manager->Start(&n));
    }

    static std::vector<TMode> Modes() {
        return {
            {"temporelle en mémoire", [](FluxQ7& b) { return b.Temporelle(100); },
             [](FluxQ7& b) { return b.VerifieTemporelle(); }, 20, false, true, false},
            {"temporelle en flux", [](FluxQ7& b) { return b.Temporelle(2000); },
             [](FluxQ7& b) { return b.VerifieTemporelle(); }, 20, true},
            {"sur événement",
             [](FluxQ7& b) {
                 b.Variables();
                 b.Parametre(0b11, TC_XY, false, 0, 0);
                 OleCheck(b.acquisition->Set_Declanchement(TDeclanchement{-1, 0, 0, 0}));
                 OleCheck(b.acquisition->Set_DureeEchantillonnage(1000.0));
                 gPointsVus = 0;
                 gPointsAvantEchap = 30;
                 b.rappel->Reaction = [](int32_t type) {
                     if (type == 17) ++gPointsVus;
                 };
                 const std::string r = Echec(b.manager->StartEvenementiel(0, 1, 0.0));
                 b.rappel->Reaction = nullptr;
                 gPointsAvantEchap = -1;
                 return r;
             },
             [](FluxQ7& b) { return b.VerifieEvenementielle(); }, -1, true},
            {"point par point",
             [](FluxQ7& b) {
                 b.Constantes();
                 b.Parametre(0b11);
                 return Echec(b.manager->StartMoindrePoint(1.0, 0.5, -1, 0.0, 0));
             },
             [](FluxQ7& b) { return b.VerifieConstantes(); }, -1, true},
            {"valeur efficace",
             [](FluxQ7& b) {
                 b.boite->Sources = {TSourceSignal::FaitSinus(2.0, 50.0), TSourceSignal::FaitSinus(3.0, 80.0),
                                     TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
                 b.Parametre(0b11, TC_TRMS);
                 return Echec(b.manager->StartTRMS(1.0, 0.5, -1, 0.0, 0));
             },
             [](FluxQ7& b) { return b.VerifieEfficaces(); }, -1, true, true, false},
            {"pas à pas",
             [](FluxQ7& b) {
                 b.Constantes();
                 OleCheck(b.manager->ParametreAcquisition(0b11, TC_PasAPas, 0, -1, -1, WB_FALSE, "Volume", "",
                                                          -1, false, 0));
                 std::string r = Echec(b.manager->PreparePasAPas(0, "Volume", "", -1));
                 for (int k = 0; r.empty() && k < 8; ++k) {
                     int32_t n = 0;
                     r = Echec(b.manager->SuivantPasAPas("", std::to_string(k), WB_FALSE, &n));
                 }
                 const std::string fin = Echec(b.manager->TerminePasApas());
                 return r.empty() ? fin : r;
             },
             [](FluxQ7& b) { return b.VerifieConstantes(); }, 8, true, false, false},
        };
    }

    // Runs the mode with those faults programmed in the box's stream: the failure's message (empty on
    // success) and the points kept, each value checked against the box's signal on its channel.
    std::pair<std::string, int32_t> Jouer(const TMode& mode, const std::vector<TFauteQ7>& fautes) {
        DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        boite->EffacerJournal();
        for (const TFauteQ7& f : fautes)
            boite->ProgrammerFaute(f);
        const std::string message = mode.lancer(*this);
        boite->EffacerFautes();
        return {message, mode.verifier(*this)};
    }

    // The next run works, whole and right.
    void SuivanteEntiere(const TMode& mode) {
        const auto [message, suivants] = Jouer(mode, {});
        EXPECT_EQ(message, "");
        if (mode.complet > 0) {
            EXPECT_EQ(suivants, mode.complet);
        } else {
            EXPECT_GT(suivants, 0);
        }
    }
};

TEST_F(FluxQ7, ChaqueFauteDuFluxDansChaqueModeNeGardeQueDesValeursMesurees) {
    std::map<std::string, std::string> issues;
    for (const TMode& mode : Modes()) {
        for (TGenreFauteQ7 genre : kFautesFlux) {
            for (int point : {0, 5, 12}) {
                const std::string cas =
                    std::string(mode.nom) + " / " + NomFauteQ7(genre) + " / point " + std::to_string(point);
                SCOPED_TRACE(cas);
                TFauteQ7 f;
                f.Genre = genre;
                f.Points = point;
                const auto [message, gardes] = Jouer(mode, {f});
                issues[cas] = (message.empty() ? std::string("réussie") : "échec : " + message) + " (" +
                              std::to_string(gardes) + " points)";

                if (message.empty()) {
                    // A success is whole, or a fault it never met (a run that ended before it).
                    if (mode.complet > 0) {
                        EXPECT_EQ(gardes, mode.complet);
                    }
                } else if (genre == TGenreFauteQ7::FluxInterrompu) {
                    EXPECT_EQ(message, kInterrompu);
                } else {
                    // The stream's fault, and how many points stayed: only those before it.
                    EXPECT_EQ(message.rfind(kIncoherent, 0), 0u) << message;
                    EXPECT_EQ(CompteDuMessage(message), gardes) << message;
                    if (mode.complet > 0) {
                        EXPECT_LE(gardes, point);
                    }
                    // Where the framing shows the fault as it comes, the points before it stay.
                    if (mode.situe && mode.complet > 0) {
                        EXPECT_EQ(gardes, point);
                    }
                    if (genre == TGenreFauteQ7::MotEtranger && mode.complet > 0) {
                        EXPECT_EQ(gardes, point);
                    }
                }
                // A fault within a whole run is never a success.
                if (mode.flux && mode.complet > 0 && point < mode.complet &&
                    genre != TGenreFauteQ7::FluxInterrompu) {
                    EXPECT_FALSE(message.empty());
                }
                if (!mode.flux) {
                    EXPECT_EQ(message, "");
                }
                EXPECT_FALSE(boite->AcquisitionEnCours());

                SuivanteEntiere(mode);
            }
        }
    }
    std::ostringstream t;
    for (const auto& [cas, issue] : issues)
        t << cas << " : " << issue << "\n";
    RecordProperty("issues", t.str());
    std::cout << t.str();
}

// Faults repeated on every point from one on, and two faults a few points apart, in every mode: no run
// ends in success after a misaligned stream, every value kept is the box's on its own channel, and a
// run whose stream comes paced keeps the points before the first fault. A word lost and another
// doubled later cancel in the count: a run held in the box's memory, which comes in one burst, cannot
// see them (the README says so); a paced stream's pauses between them do.
TEST_F(FluxQ7, FautesRepeteesEtPairesDeFautesDansChaqueMode) {
    auto faute = [](TGenreFauteQ7 genre, int point, int nombre) {
        TFauteQ7 f;
        f.Genre = genre;
        f.Points = point;
        f.Nombre = nombre;
        return f;
    };
    struct TCas {
        std::string nom;
        std::vector<TFauteQ7> fautes;
        bool compensees;
    };
    std::vector<TCas> cas;
    for (TGenreFauteQ7 genre :
         {TGenreFauteQ7::MotPerdu, TGenreFauteQ7::MotDouble, TGenreFauteQ7::MotEtranger})
        for (int point : {0, 3})
            cas.push_back(
                {std::string(NomFauteQ7(genre)) + " à chaque point dès le point " + std::to_string(point),
                 {faute(genre, point, -1)},
                 false});
    const std::pair<TGenreFauteQ7, TGenreFauteQ7> paires[] = {
        {TGenreFauteQ7::MotPerdu, TGenreFauteQ7::MotDouble},
        {TGenreFauteQ7::MotDouble, TGenreFauteQ7::MotPerdu},
        {TGenreFauteQ7::MotPerdu, TGenreFauteQ7::MotPerdu},
        {TGenreFauteQ7::MotDouble, TGenreFauteQ7::MotDouble},
        {TGenreFauteQ7::MotPerdu, TGenreFauteQ7::MotEtranger}};
    for (const auto& [premiere, seconde] : paires)
        cas.push_back(
            {std::string(NomFauteQ7(premiere)) + " au point 4, " + NomFauteQ7(seconde) + " au point 7",
             {faute(premiere, 4, 1), faute(seconde, 7, 1)},
             premiere != seconde && seconde != TGenreFauteQ7::MotEtranger});
    std::map<std::string, std::string> issues;
    for (const TMode& mode : Modes()) {
        for (const TCas& c : cas) {
            if (c.compensees && !mode.rythme && mode.flux) continue;
            const std::string nom = std::string(mode.nom) + " / " + c.nom;
            SCOPED_TRACE(nom);
            const auto [message, gardes] = Jouer(mode, c.fautes);
            issues[nom] = (message.empty() ? std::string("réussie") : "échec : " + message) + " (" +
                          std::to_string(gardes) + " points)";
            const int premier = c.fautes.front().Points;
            if (!mode.flux) {
                EXPECT_EQ(message, "");
            } else {
                // Never a success: every mode meets its stream's faults.
                EXPECT_EQ(message.rfind(kIncoherent, 0), 0u) << message;
                EXPECT_EQ(CompteDuMessage(message), gardes) << message;
                if (mode.complet > 0) {
                    EXPECT_LE(gardes, premier);
                }
                if (mode.complet > 0 &&
                    (mode.rythme || c.fautes.front().Genre == TGenreFauteQ7::MotEtranger)) {
                    EXPECT_EQ(gardes, premier);
                }
            }
            EXPECT_FALSE(boite->AcquisitionEnCours());
            SuivanteEntiere(mode);
        }
    }
    std::ostringstream t;
    for (const auto& [nom, issue] : issues)
        t << nom << " : " << issue << "\n";
    RecordProperty("issues", t.str());
    std::cout << t.str();
}

// A run of 0 points is refused before any order of the run reaches the box (its preparation, which
// the step-by-step mode makes, sends none).
TEST_F(FluxQ7, ZeroPointRefuseAvantToutOrdre) {
    Variables();
    Parametre(0b1);
    Regle(0, 100);
    boite->EffacerCommandes();
    EXPECT_EQ(Echec(acquisition->Preparer()), "");
    int32_t n = -1;
    EXPECT_EQ(Echec(acquisition->Start(&n)), "Nombre de points impossible : 0 (de 1 à 32000)");
    EXPECT_EQ(n, 0);
    for (const std::string& c : boite->Commandes())
        for (char lettre : std::string("NVPREOCFQGMD"))
            EXPECT_NE(c[0], lettre) << c;
    EXPECT_FALSE(boite->AcquisitionEnCours());
    // Through the manager too.
    EXPECT_EQ(Echec(manager->Start(&n)), "Nombre de points impossible : 0 (de 1 à 32000)");
    for (const std::string& c : boite->Commandes())
        for (char lettre : std::string("NVPREOCFQGMD"))
            EXPECT_NE(c[0], lettre) << c;
}

// An event-driven run whose window falls behind the stream (each point costs it five of the box's
// periods), then the stream stops with points still waiting: no later pause can vouch for them, so
// the run ends with the stream's message about a second after the stop, not a verdict's wait for
// each point left; the points kept are the box's own, in order. Stops early and late in the run.
TEST_F(FluxQ7, FluxArreteDerriereDesPointsEnAttente) {
    for (int point : {3, 20, 60}) {
        SCOPED_TRACE("flux arrêté au point " + std::to_string(point));
        Variables();
        Parametre(0b11, TC_XY, false, 0, 0);
        OleCheck(acquisition->Set_Declanchement(TDeclanchement{-1, 0, 0, 0}));
        OleCheck(acquisition->Set_DureeEchantillonnage(1000.0));
        TFauteQ7 f;
        f.Genre = TGenreFauteQ7::FluxInterrompu;
        f.Points = point;
        rappel->Reaction = [this](int32_t type) {
            if (type == 17) horloge.Avancer(static_cast<uint64_t>(5 * boite->PeriodeAcquisition()));
        };
        DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
        OleCheck(courbes->Vider());
        OleCheck(manager->Clear());
        boite->ProgrammerFaute(f);
        const uint64_t debut = horloge.MicroSecondes();
        const std::string message = Echec(manager->StartEvenementiel(0, 1, 0.0));
        const uint64_t duree = horloge.MicroSecondes() - debut;
        rappel->Reaction = nullptr;
        boite->EffacerFautes();
        EXPECT_EQ(message, kInterrompu);
        // The stream's points and the words' deadline (one second), with room to spare.
        EXPECT_LT(static_cast<double>(duree), point * 6 * boite->PeriodeAcquisition() + 3e6) << duree << " µs";
        const int32_t gardes = VerifieEvenementielle();
        EXPECT_LE(gardes, point);
        EXPECT_FALSE(boite->AcquisitionEnCours());
        const auto [suivant, suivants] = Jouer(Modes()[2], {});
        EXPECT_EQ(suivant, "");
        EXPECT_GT(suivants, 0);
    }
}
