// Every fault of the simulated Q7 box's sample stream in every acquisition mode, injected at a few
// points: a run ends whole with every value right, or fails with the stream's message, keeping only
// values the box measured on their own channel (each checked against the signal the box generated
// for that channel), and saying how many; the next run works.
#include "tests/acquisition/banc_q7reel.h"

#include <cmath>
#include <cstring>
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

const std::string kRien = " Aucun point n'a été enregistré.";
const std::string kInterrompuRien = "Le boîtier d'acquisition ne transmet plus de mesures." + kRien;

// The count the message gives (0 when it says that nothing was recorded), -1 when it gives none.
int32_t CompteDuMessage(const std::string& m) {
    if (m.size() >= kRien.size() && m.compare(m.size() - kRien.size(), kRien.size(), kRien) == 0) return 0;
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
        PiroxSetEscapeHook(&TEchapApresPoints::Presse);
    }
    void TearDown() override {
        TEchapApresPoints::Avant = -1;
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
    // An event-driven run (abscissa EA0, ordinate EA1): each point kept is one point of the stream.
    int32_t VerifieEvenementielle() { return PointsDuFluxEnOrdre(CourbeDe(1)); }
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
                 TEchapApresPoints::Vus = 0;
                 TEchapApresPoints::Avant = 30;
                 b.rappel->Reaction = [](int32_t type) {
                     if (type == 17) ++TEchapApresPoints::Vus;
                 };
                 const std::string r = Echec(b.manager->StartEvenementiel(0, 1, 0.0));
                 b.rappel->Reaction = nullptr;
                 TEchapApresPoints::Avant = -1;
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
                    EXPECT_EQ(message, gardes < 2 ? kInterrompuRien : kInterrompu);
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

// A recording, then a run whose stream is faulty for good from its first or second point, in every
// mode that reads the stream: the run keeps no point the stream vouched for, or one, so it counts as
// not started; the document holds the first recording again exactly (values, names, curves), and the
// message says that nothing was recorded. The next run works.
TEST_F(FluxQ7, PremiersPointsFautifsLaissentLEnregistrementPrecedent) {
    struct TCourbe {
        std::string nomX, nomY;
        std::vector<double> x, y;
        bool operator==(const TCourbe& b) const {
            auto memes = [](const std::vector<double>& u, const std::vector<double>& v) {
                return u.size() == v.size() &&
                       (u.empty() || std::memcmp(u.data(), v.data(), u.size() * sizeof(double)) == 0);
            };
            return nomX == b.nomX && nomY == b.nomY && memes(x, b.x) && memes(y, b.y);
        }
    };
    auto document = [&] {
        std::vector<TCourbe> r;
        int32_t n = 0;
        OleCheck(courbes->Get_NbElement(&n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<ICourbe2D> c;
            OleCheck(courbes->Get_Courbe(i, c.Put()));
            TCourbe t;
            OleCheck(Var(c, true)->Get_Nom(&t.nomX));
            OleCheck(Var(c, false)->Get_Nom(&t.nomY));
            t.x = Colonne(c, true);
            t.y = Colonne(c, false);
            r.push_back(std::move(t));
        }
        return r;
    };
    for (const TMode& mode : Modes()) {
        if (!mode.flux) continue;
        for (TGenreFauteQ7 genre : kFautesFlux)
            for (int point : {0, 1}) {
                SCOPED_TRACE(std::string(mode.nom) + " / " + NomFauteQ7(genre) +
                             " pour de bon dès le point " + std::to_string(point));
                const auto [premier, gardes] = Jouer(mode, {});
                ASSERT_EQ(premier, "");
                ASSERT_GE(gardes, 2);
                const std::vector<TCourbe> avant = document();
                TFauteQ7 f;
                f.Genre = genre;
                f.Points = point;
                f.Nombre = -1;
                boite->ProgrammerFaute(f);
                const std::string message = mode.lancer(*this);
                boite->EffacerFautes();
                EXPECT_EQ(message,
                          genre == TGenreFauteQ7::FluxInterrompu ? kInterrompuRien : kIncoherent + kRien);
                EXPECT_TRUE(document() == avant);
                EXPECT_FALSE(boite->AcquisitionEnCours());
                SuivanteEntiere(mode);
            }
    }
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
        const int32_t gardes = VerifieEvenementielle();
        // Fewer than two points: the run counts as not started.
        EXPECT_EQ(message, gardes < 2 ? kInterrompuRien : kInterrompu);
        // The stream's points and the words' deadline (one second), with room to spare.
        EXPECT_LT(static_cast<double>(duree), point * 6 * boite->PeriodeAcquisition() + 3e6) << duree << " µs";
        EXPECT_LE(gardes, point);
        EXPECT_FALSE(boite->AcquisitionEnCours());
        const auto [suivant, suivants] = Jouer(Modes()[2], {});
        EXPECT_EQ(suivant, "");
        EXPECT_GT(suivants, 0);
    }
}

// The fault table: each fault of the stream for good from five points, in bursts of 2, 3 and 5
// points, and every ordered pair of two faults 1 to 10 points apart, on three inputs, in every mode,
// the paced ones at 1, 2, 5 and 20 ms. A run that fails keeps only values the box measured on their
// own channel, the points before its first fault where a paced stream vouched for them, and says how
// many (a run keeping fewer than two counts as not started: nothing stays, the message says so). A
// run that succeeds holds every value right, except in the cases no check can see, which the README
// lists: a word lost and another doubled cancel in the count, on neighbouring points of a paced
// stream, at any distance in a run held in the box's memory.
namespace {
struct TPlanTable {
    const char* nom;
    // Paced modes at this period (µs); 0: the modes without a period of their own.
    double te;
};
// The case's name in gtest's reports (an operator, which a unity build leaves its name).
std::ostream& operator<<(std::ostream& os, const TPlanTable& p) {
    return os << p.nom;
}

struct TCasTable {
    std::string nom;
    std::vector<TFauteQ7> fautes;
    // A word lost and another doubled (in either order) that many points apart; 0 otherwise.
    int compensees = 0;
};

std::vector<TCasTable> CasTable() {
    auto faute = [](TGenreFauteQ7 genre, int point, int nombre) {
        TFauteQ7 f;
        f.Genre = genre;
        f.Points = point;
        f.Nombre = nombre;
        return f;
    };
    const TGenreFauteQ7 genres[] = {TGenreFauteQ7::MotPerdu, TGenreFauteQ7::MotDouble,
                                    TGenreFauteQ7::MotEtranger};
    // First a run without a fault: whole and right.
    std::vector<TCasTable> cas{{"sans faute", {}}};
    for (TGenreFauteQ7 genre : {TGenreFauteQ7::MotPerdu, TGenreFauteQ7::MotDouble, TGenreFauteQ7::MotEtranger,
                                TGenreFauteQ7::FluxInterrompu})
        for (int point : {0, 1, 2, 9, 27})
            cas.push_back(
                {std::string(NomFauteQ7(genre)) + " pour de bon dès le point " + std::to_string(point),
                 {faute(genre, point, -1)}});
    for (TGenreFauteQ7 genre : genres)
        for (int nombre : {2, 3, 5})
            cas.push_back({std::string(NomFauteQ7(genre)) + " aux points 6 à " + std::to_string(5 + nombre),
                           {faute(genre, 6, nombre)}});
    for (TGenreFauteQ7 premiere : genres)
        for (TGenreFauteQ7 seconde : genres)
            for (int d = 1; d <= 10; ++d) {
                const bool compensees =
                    (premiere == TGenreFauteQ7::MotPerdu && seconde == TGenreFauteQ7::MotDouble) ||
                    (premiere == TGenreFauteQ7::MotDouble && seconde == TGenreFauteQ7::MotPerdu);
                cas.push_back({std::string(NomFauteQ7(premiere)) + " au point 4, " + NomFauteQ7(seconde) +
                                   " au point " + std::to_string(4 + d),
                               {faute(premiere, 4, 1), faute(seconde, 4 + d, 1)},
                               compensees ? d : 0});
            }
    return cas;
}
} // namespace

class TableFautesQ7 : public FluxQ7, public ::testing::WithParamInterface<TPlanTable> {
public:
    static constexpr int32_t kPoints = 30;
    static constexpr int32_t kEntrees = 3;

    struct TVerdict {
        int32_t points = 0;
        int32_t faux = 0;
    };
    struct TModeTable {
        std::string nom;
        std::function<std::string(TableFautesQ7&)> lancer;
        std::function<TVerdict(TableFautesQ7&)> verifier;
        // Points of a whole run, -1 when the mode has no fixed count.
        int32_t complet;
        // Whether the stream comes paced (checked at its pauses), held in the box's memory (checked
        // at its end), or not read at all (the step-by-step mode reads each input on its own).
        enum { Rythme, Memoire, SansFlux } flux;
        // The period of a paced stream (µs).
        double periode = 0;
    };

    // Signals that differ from point to point and from channel to channel at every period.
    void Variables3() {
        boite->Sources = {TSourceSignal::FaitSinus(2.0, 37.0), TSourceSignal::FaitRampe(3.0, 13.0),
                          TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
    }
    void Constantes3() {
        boite->Sources = {TSourceSignal::FaitContinu(1.5), TSourceSignal::FaitContinu(-2.0),
                          TSourceSignal::FaitContinu(0.5), TSourceSignal::FaitContinu(0.0)};
    }
    // Curves of unequal lengths count their missing values as wrong.
    TVerdict Longueurs() {
        TVerdict v;
        v.points = PointsDe(0);
        for (int32_t e = 1; e < kEntrees; ++e)
            v.faux += std::abs(PointsDe(e) - v.points);
        return v;
    }
    TVerdict VerifieTemporelle3() {
        TVerdict v = Longueurs();
        for (int32_t e = 0; e < kEntrees; ++e) {
            ComPtr<ICourbe2D> c = CourbeDe(e);
            for (int32_t i = 0; c && i < Points(c); ++i)
                if (std::fabs(Valeur(c, false, i) - Attendu(e, i)) > 1e-9 ||
                    std::fabs(Valeur(c, true, i) -
                              (Valeur(c, true, 0) + i * boite->PeriodeAcquisition() * 1e-6)) > 1e-9)
                    ++v.faux;
        }
        return v;
    }
    // Abscissa EA0, ordinates EA1 and EA2: each point kept is one point of the box's stream, in order.
    TVerdict VerifieEvenementielle3() {
        ComPtr<ICourbe2D> c1 = CourbeDe(1), c2 = CourbeDe(2);
        TVerdict v;
        v.points = c1 ? Points(c1) : 0;
        v.faux = std::abs((c2 ? Points(c2) : 0) - v.points);
        int64_t j = 0;
        for (int32_t k = 0; k < v.points && c2 && k < Points(c2); ++k) {
            const double x = Valeur(c1, true, k), y1 = Valeur(c1, false, k), y2 = Valeur(c2, false, k);
            bool trouve = false;
            for (int64_t d = j; d < j + 5000 && !trouve; ++d)
                if (std::fabs(Attendu(0, d) - x) < 1e-9 && std::fabs(Attendu(1, d) - y1) < 1e-9 &&
                    std::fabs(Attendu(2, d) - y2) < 1e-9) {
                    trouve = true;
                    j = d + 1;
                }
            if (!trouve) ++v.faux;
        }
        return v;
    }
    TVerdict VerifieNiveaux(const double (&niveaux)[3], double tolerance) {
        TVerdict v = Longueurs();
        for (int32_t e = 0; e < kEntrees; ++e) {
            ComPtr<ICourbe2D> c = CourbeDe(e);
            for (int32_t i = 0; c && i < Points(c); ++i)
                if (!(std::fabs(Valeur(c, false, i) - niveaux[e]) <= tolerance)) ++v.faux;
        }
        return v;
    }

    std::vector<TModeTable> ModesTable() {
        const double te = GetParam().te;
        if (te > 0)
            return {
                // Three inputs: a period under 3 ms is held in the box's memory, a longer one paced.
                {"temporelle à " + std::to_string(static_cast<int>(te / 1000)) + " ms" +
                     (te < 3000 ? " en mémoire" : " en flux"),
                 [te](TableFautesQ7& b) {
                     b.Variables3();
                     b.Parametre(0b111);
                     b.Regle(kPoints, te);
                     int32_t n = 0;
                     return Echec(b.manager->Start(&n));
                 },
                 [](TableFautesQ7& b) { return b.VerifieTemporelle3(); }, kPoints,
                 te < 3000 ? TModeTable::Memoire : TModeTable::Rythme, te},
            };
        return {
            // The XY mode reads the box's stream at 1 ms whatever the period set.
            {"sur événement",
             [](TableFautesQ7& b) {
                 b.Variables3();
                 b.Parametre(0b111, TC_XY, false, 0, 0);
                 OleCheck(b.acquisition->Set_Declanchement(TDeclanchement{-1, 0, 0, 0}));
                 TEchapApresPoints::Vus = 0;
                 // Two curves, two messages a point: 40 points.
                 TEchapApresPoints::Avant = 80;
                 b.rappel->Reaction = [](int32_t type) {
                     if (type == 17) ++TEchapApresPoints::Vus;
                 };
                 const std::string r = Echec(b.manager->StartEvenementiel(0, 1, 0.0));
                 b.rappel->Reaction = nullptr;
                 TEchapApresPoints::Avant = -1;
                 return r;
             },
             [](TableFautesQ7& b) { return b.VerifieEvenementielle3(); }, -1, TModeTable::Rythme, 1000},
            {"temporelle en mémoire",
             [](TableFautesQ7& b) {
                 b.Variables3();
                 b.Parametre(0b111);
                 b.Regle(kPoints, 100);
                 int32_t n = 0;
                 return Echec(b.manager->Start(&n));
             },
             [](TableFautesQ7& b) { return b.VerifieTemporelle3(); }, kPoints, TModeTable::Memoire},
            {"point par point",
             [](TableFautesQ7& b) {
                 b.Constantes3();
                 b.Parametre(0b111);
                 return Echec(b.manager->StartMoindrePoint(1.0, 0.5, -1, 0.0, 0));
             },
             [](TableFautesQ7& b) {
                 const double niveaux[3] = {b.Attendu(0, 0), b.Attendu(1, 0), b.Attendu(2, 0)};
                 return b.VerifieNiveaux(niveaux, 0.02);
             },
             -1, TModeTable::Rythme, 1000},
            {"valeur efficace",
             [](TableFautesQ7& b) {
                 b.boite->Sources = {TSourceSignal::FaitSinus(2.0, 50.0), TSourceSignal::FaitSinus(3.0, 80.0),
                                     TSourceSignal::FaitSinus(1.0, 65.0), TSourceSignal::FaitContinu(0.0)};
                 b.Parametre(0b111, TC_TRMS);
                 return Echec(b.manager->StartTRMS(1.0, 0.5, -1, 0.0, 0));
             },
             [](TableFautesQ7& b) {
                 const double niveaux[3] = {2.0 / std::sqrt(2.0), 3.0 / std::sqrt(2.0), 1.0 / std::sqrt(2.0)};
                 return b.VerifieNiveaux(niveaux, 0.03);
             },
             -1, TModeTable::Memoire},
            {"pas à pas",
             [](TableFautesQ7& b) {
                 b.Constantes3();
                 OleCheck(b.manager->ParametreAcquisition(0b111, TC_PasAPas, 0, -1, -1, WB_FALSE, "Volume",
                                                          "", -1, false, 0));
                 std::string r = Echec(b.manager->PreparePasAPas(0, "Volume", "", -1));
                 for (int k = 0; r.empty() && k < 8; ++k) {
                     int32_t n = 0;
                     r = Echec(b.manager->SuivantPasAPas("", std::to_string(k), WB_FALSE, &n));
                 }
                 const std::string fin = Echec(b.manager->TerminePasApas());
                 return r.empty() ? fin : r;
             },
             [](TableFautesQ7& b) {
                 const double niveaux[3] = {b.Attendu(0, 0), b.Attendu(1, 0), b.Attendu(2, 0)};
                 return b.VerifieNiveaux(niveaux, 0.02);
             },
             8, TModeTable::SansFlux},
        };
    }

    // The cases no check can see (the README's list): a word lost and another doubled anywhere in a
    // run held in the box's memory, or on neighbouring points of a stream paced at 5 ms or less (the
    // misaligned pause between them is no longer than a cut of the link's packets may last).
    static bool Invisible(const TModeTable& mode, const TCasTable& c) {
        if (c.compensees == 0) return false;
        return mode.flux == TModeTable::Memoire || (c.compensees == 1 && mode.periode <= 5000);
    }
};

TEST_P(TableFautesQ7, ChaqueFauteNeGardeQueLesPointsSursOuSeVoit) {
    std::ostringstream rapport;
    int lignes = 0;
    for (const TModeTable& mode : ModesTable()) {
        for (const TCasTable& c : CasTable()) {
            const std::string nom = mode.nom + " / " + c.nom;
            SCOPED_TRACE(nom);
            DefinirEcheanceAcquisition(TickQ7() + 20ull * 60 * 1000);
            OleCheck(courbes->Vider());
            OleCheck(manager->Clear());
            boite->EffacerJournal();
            for (const TFauteQ7& f : c.fautes)
                boite->ProgrammerFaute(f);
            const std::string message = mode.lancer(*this);
            boite->EffacerFautes();
            const TVerdict v = mode.verifier(*this);
            ++lignes;
            if (c.fautes.empty()) {
                EXPECT_EQ(message, "");
                EXPECT_EQ(v.faux, 0);
                if (mode.complet > 0) {
                    EXPECT_EQ(v.points, mode.complet);
                } else {
                    EXPECT_GE(v.points, 2);
                }
                continue;
            }
            const int premier = c.fautes.front().Points;
            const bool interrompu = c.fautes.front().Genre == TGenreFauteQ7::FluxInterrompu;
            // Every value kept is the box's, on its own channel, except where no check could see.
            if (!(message.empty() && Invisible(mode, c))) {
                EXPECT_EQ(v.faux, 0) << message;
            }
            if (v.faux > 0 || (message.empty() && Invisible(mode, c)))
                rapport << nom << " : " << (message.empty() ? "réussie" : message) << " (" << v.points
                        << " points, " << v.faux << " faux)\n";
            if (mode.flux == TModeTable::SansFlux) {
                EXPECT_EQ(message, "");
                EXPECT_EQ(v.points, mode.complet);
            } else if (Invisible(mode, c)) {
                // What no check can see ends as a success: the README's list holds no case a check sees.
                EXPECT_EQ(message, "");
            } else {
                // Every fault met is seen: never a success.
                EXPECT_FALSE(message.empty()) << v.points << " points, " << v.faux << " faux";
                // The count the message gives is what stays; fewer than two: nothing stays.
                if (interrompu) {
                    EXPECT_EQ(message, v.points < 2 ? kInterrompuRien : kInterrompu);
                } else {
                    EXPECT_EQ(message.rfind(kIncoherent, 0), 0u) << message;
                    EXPECT_EQ(CompteDuMessage(message), v.points) << message;
                }
                if (v.points < 2) {
                    EXPECT_EQ(v.points, 0);
                    EXPECT_EQ(CompteDuMessage(message), 0) << message;
                }
                if (mode.complet > 0) {
                    EXPECT_LE(v.points, premier);
                }
                // A paced timed stream keeps every point before the first fault.
                if (mode.flux == TModeTable::Rythme && mode.complet > 0) {
                    EXPECT_EQ(v.points, premier < 2 ? 0 : premier) << message;
                }
            }
            EXPECT_FALSE(boite->AcquisitionEnCours());
        }
    }
    std::cout << lignes << " lignes\n" << rapport.str();
    RecordProperty("invisibles", rapport.str());
}

INSTANTIATE_TEST_SUITE_P(Flux1ms, TableFautesQ7, ::testing::Values(TPlanTable{"1 ms", 1000}));
INSTANTIATE_TEST_SUITE_P(Flux2ms, TableFautesQ7, ::testing::Values(TPlanTable{"2 ms", 2000}));
INSTANTIATE_TEST_SUITE_P(Flux5ms, TableFautesQ7, ::testing::Values(TPlanTable{"5 ms", 5000}));
INSTANTIATE_TEST_SUITE_P(Flux20ms, TableFautesQ7, ::testing::Values(TPlanTable{"20 ms", 20000}));
INSTANTIATE_TEST_SUITE_P(SansPeriode, TableFautesQ7, ::testing::Values(TPlanTable{"mémoire et lectures", 0}));
