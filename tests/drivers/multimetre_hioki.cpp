// The reference meter driven over a pseudo-terminal against the simulated meter: each function and
// range, the readings and the range modes, and the errors a teacher meets (no such port, a meter
// that does not answer, a garbled answer).
#include "drivers/usb/interfacehioki.h"
#include "sim/multimetresimule.h"

#include "shared/runtime.h"
#include "shared/safecall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPortEssai = 7;

class MultimetreHioki : public ::testing::Test {
protected:
    void SetUp() override {
        DefinirCheminPortSerie(kPortEssai, sim.Chemin());
        hioki = std::make_unique<TInterfaceHioki>();
        hioki->SetGenereExceptionOuverture(true);
        // The simulated meter's thread may be held up on a busy machine: it gets the driver's own
        // read time-out, and only the cases where the meter stays silent wait less.
        hioki->RS232().SetTimeOutLecture(100);
        hioki->RS232().SetPauseLecture(5);
        // A line after an answer comes with it in these tests (the late answers are written with the
        // answer): a short wait for it.
        hioki->AttenteLigneSuivante = 20;
        hioki->SetNumPort(kPortEssai);
        ASSERT_TRUE(hioki->RS232().PortSerieOuvert());
    }
    void TearDown() override {
        hioki.reset();
        DefinirCheminPortSerie(kPortEssai, "");
        DefinirAfficheurMessagesSerie(nullptr);
    }
    std::string DerniereCommande() const {
        const auto c = sim.Commandes();
        return c.empty() ? "" : c.back();
    }
    // A command that waits for no answer reaches the meter's thread a little later (the limit only
    // catches a command that never comes).
    static bool Attend(const std::function<bool()>& condition) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() >= limite) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool Recue(const std::string& commande) const {
        return Attend([&] { return DerniereCommande() == commande; });
    }
    // The message of the error the call raises, with its code.
    template <class F> std::pair<std::string, HRESULT> Erreur(F&& f) {
        try {
            f();
        } catch (const EOleSysError& e) {
            return {e.what(), e.ErrorCode};
        }
        return {"", 0};
    }

    TMultimetreSimule sim;
    std::unique_ptr<TInterfaceHioki> hioki;
};

const std::string kPasDeReponse = "Le hioki n'a pas répondu. vérifier le port de communication";

TEST_F(MultimetreHioki, ReglagesDeLaLigne) {
    TRS232_2004& rs = hioki->RS232();
    EXPECT_EQ(rs.Name, "RS232");
    EXPECT_EQ(rs.Parametre().Vitesse(), 9600);
    EXPECT_EQ(rs.Parametre().NbreBit(), 8);
    EXPECT_EQ(rs.Parametre().BitDeStop(), TypeBitDeStop::Un);
    EXPECT_EQ(rs.Parametre().Parite(), TypeParite::None);
    EXPECT_EQ(rs.Parametre().GestionDuFlux.Emission.Dsr(), TypeXonXoff::NonGerer);
    EXPECT_EQ(rs.Parametre().GestionDuFlux.Reception.Dtr(), TypeDTR::Inactif);
    EXPECT_FALSE(rs.PauseEcritureActif());
    TInterfaceHioki neuf;
    EXPECT_EQ(neuf.RS232().TimeOutLecture(), 100);
    EXPECT_EQ(neuf.RS232().PauseLecture(), 50);
    EXPECT_EQ(neuf.RS232().PauseEcriture(), 50);
    EXPECT_FALSE(neuf.GenereExceptionOuverture());
}

TEST_F(MultimetreHioki, ChaqueFonction) {
    for (int i = TS_TensionDC; i <= TS_Diode; ++i) {
        const auto f = static_cast<TTypeSignal>(i);
        SCOPED_TRACE(NomFonctionHioki(f));
        hioki->SetTypeSignal(f);
        EXPECT_TRUE(Recue("SENSE:FUNCTION " + NomFonctionHioki(f)));
        EXPECT_EQ(hioki->TypeSignal(), f);
        EXPECT_EQ(sim.Fonction(), TMultimetreSimule::Fonctions()[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(DerniereCommande(), "SENSE:FUNCTION?");
}

TEST_F(MultimetreHioki, ReponsesDeFonction) {
    sim.DefinitGuillemetsFonction(true);
    sim.DefinitFonction("VOLTAGE:AC");
    EXPECT_EQ(hioki->TypeSignal(), TS_TensionAC);
    sim.DefinitGuillemetsFonction(false);
    sim.DefinitFonction("DIODE");
    EXPECT_EQ(hioki->TypeSignal(), TS_Diode);
    // A name that is none of the meter's words (nor the whole of one) is refused, and so is what
    // depends on it: no range is read, and none is sent.
    for (const char* mot : {"TEMPERATURE", "VOLTAGE:DC:RATIO", "DIODES", "VOLTAGE"}) {
        SCOPED_TRACE(mot);
        sim.DefinitFonction(mot);
        sim.EffaceCommandes();
        const std::string message =
            std::string("Réponse inattendue du hioki à la question SENSE:FUNCTION? : ") + mot;
        for (const std::function<void()>& appel : std::vector<std::function<void()>>{
                 [&] { hioki->TypeSignal(); }, [&] { hioki->Calibre(); }, [&] { hioki->SetCalibre(1.0); },
                 [&] { hioki->ModeCalibre(); }, [&] { hioki->SetModeCalibre(TMC_Manuel); }}) {
            const auto e = Erreur(appel);
            EXPECT_EQ(e.first, message);
            EXPECT_EQ(e.second, CODE_ERREUR);
        }
        for (const std::string& c : sim.Commandes())
            EXPECT_EQ(c, "SENSE:FUNCTION?");
    }
    sim.DefinitFonction("VOLTAGE:DC");
    EXPECT_EQ(hioki->TypeSignal(), TS_TensionDC);
}

TEST_F(MultimetreHioki, ChaqueCalibreDeChaqueFonction) {
    const TTypeSignal avecCalibre[] = {TS_TensionDC,     TS_TensionAC,    TS_CourantDC,
                                       TS_CourantAC,     TS_LPResistance, TS_FResistance,
                                       TS_LPRFesistance, TS_ClampDC,      TS_ClampAC};
    for (TTypeSignal f : avecCalibre) {
        hioki->SetTypeSignal(f);
        const std::string nom = NomFonctionHioki(f);
        for (double calibre : TMultimetreSimule::Calibres(nom)) {
            if (calibre > 20) continue; // the driver sends at most 20
            SCOPED_TRACE(nom + " " + std::to_string(calibre));
            hioki->SetCalibre(calibre);
            EXPECT_TRUE(Attend([&] { return sim.Calibre(nom) == calibre; }));
            EXPECT_DOUBLE_EQ(hioki->Calibre(), calibre);
        }
        // The largest range the driver sends: the meter takes its first range that holds it.
        hioki->SetCalibre(1000);
        const std::vector<double> calibres = TMultimetreSimule::Calibres(nom);
        double attendu = calibres.back();
        for (double c : calibres)
            if (c >= 20) {
                attendu = c;
                break;
            }
        EXPECT_TRUE(Attend([&] { return sim.Calibre(nom) == attendu; })) << nom;
        EXPECT_DOUBLE_EQ(hioki->Calibre(), attendu);
        EXPECT_FALSE(sim.CalibreAuto(nom));
    }
}

// The meter has a fixed list of ranges for each function: a range answer is one of them, written in
// any of the meter's number forms; any other number (the previous reading, answered out of step) is
// refused like a wrong function answer, never taken as the range.
TEST_F(MultimetreHioki, CalibreReponduPrisSeulementDansLaListeDuMultimetre) {
    const TTypeSignal avecCalibre[] = {TS_TensionDC,     TS_TensionAC,    TS_CourantDC,
                                       TS_CourantAC,     TS_LPResistance, TS_FResistance,
                                       TS_LPRFesistance, TS_ClampDC,      TS_ClampAC};
    const auto reponseDeCalibre = [&](const std::string& question, const std::string& texte) {
        sim.DefinitFormeReponse([question, texte](const std::string& q, const std::string& r) {
            return (q == question ? texte : r) + "\r\n";
        });
    };
    for (TTypeSignal f : avecCalibre) {
        const std::string nom = NomFonctionHioki(f);
        SCOPED_TRACE(nom);
        EXPECT_EQ(CalibresHioki(f), TMultimetreSimule::Calibres(nom));
        hioki->SetTypeSignal(f);
        ASSERT_TRUE(Recue("SENSE:FUNCTION " + nom));
        const std::string question = "SENSE:" + nom + ":RANGE?";
        for (double c : CalibresHioki(f)) {
            char scientifique[32], virgule[32], simple[32];
            std::snprintf(scientifique, sizeof scientifique, "%+.6E", c);
            std::snprintf(simple, sizeof simple, "%g", c);
            std::snprintf(virgule, sizeof virgule, "%.3E", c);
            for (char& ch : virgule)
                if (ch == '.') ch = ',';
            for (const std::string& texte : {std::string(scientifique), std::string(simple), std::string(virgule)}) {
                SCOPED_TRACE(texte);
                reponseDeCalibre(question, texte);
                EXPECT_DOUBLE_EQ(hioki->Calibre(), c);
            }
        }
        const std::vector<double> calibres = CalibresHioki(f);
        for (double faux : {7.0, 0.0, -calibres.front(), calibres.front() * 0.5, calibres.back() * 10, 2.5e-3}) {
            char texte[32];
            std::snprintf(texte, sizeof texte, "%+.6E", faux);
            SCOPED_TRACE(texte);
            reponseDeCalibre(question, texte);
            const auto e = Erreur([&] { hioki->Calibre(); });
            EXPECT_EQ(e.first, "Réponse inattendue du hioki à la question " + question + " : " + texte);
            EXPECT_EQ(e.second, CODE_ERREUR);
        }
        sim.DefinitFormeReponse(nullptr);
    }
    // Functions without ranges answer 0 without asking.
    EXPECT_TRUE(CalibresHioki(TS_Frequency).empty());
    EXPECT_TRUE(CalibresHioki(TS_Diode).empty());
}

TEST_F(MultimetreHioki, CalibreLimiteEtEcritATroisChiffres) {
    struct Cas {
        double calibre;
        const char* envoye;
    };
    const Cas cas[] = {{200, "20"},  {-50, "-20"},      {6, "6"},
                       {0.6, "0.6"}, {1.23456, "1.23"}, {0.0001, "0.0001"}};
    hioki->SetTypeSignal(TS_TensionDC);
    for (const Cas& c : cas) {
        hioki->SetCalibre(c.calibre);
        EXPECT_TRUE(Recue(std::string("SENSE:VOLTAGE:DC:RANGE ") + c.envoye)) << DerniereCommande();
    }
    EXPECT_DOUBLE_EQ(sim.Calibre("VOLTAGE:DC"), 0.1);
    // The user's decimal separator changes nothing on the line.
    PiroxSetSeparateurDecimal(',');
    hioki->SetCalibre(0.6);
    PiroxSetSeparateurDecimal('.');
    EXPECT_TRUE(Recue("SENSE:VOLTAGE:DC:RANGE 0.6")) << DerniereCommande();
}

TEST_F(MultimetreHioki, FonctionsSansCalibre) {
    for (TTypeSignal f : {TS_Resistance, TS_Frequency, TS_Continuity, TS_Diode}) {
        SCOPED_TRACE(NomFonctionHioki(f));
        hioki->SetTypeSignal(f);
        ASSERT_TRUE(Recue("SENSE:FUNCTION " + NomFonctionHioki(f)));
        sim.EffaceCommandes();
        EXPECT_EQ(hioki->Calibre(), 0);
        hioki->SetCalibre(1);
        EXPECT_EQ(hioki->ModeCalibre(), TMC_Auto);
        hioki->SetModeCalibre(TMC_Manuel);
        hioki->SetTypeSignal(f);
        ASSERT_TRUE(Recue("SENSE:FUNCTION " + NomFonctionHioki(f)));
        // Only the function queries went out.
        auto commandes = sim.Commandes();
        commandes.pop_back();
        for (const std::string& c : commandes)
            EXPECT_EQ(c, "SENSE:FUNCTION?");
    }
    // The clamp functions have ranges but no range mode.
    hioki->SetTypeSignal(TS_ClampAC);
    ASSERT_TRUE(Recue("SENSE:FUNCTION CLAMP:AC"));
    sim.EffaceCommandes();
    EXPECT_EQ(hioki->ModeCalibre(), TMC_Auto);
    EXPECT_EQ(sim.Commandes(), std::vector<std::string>{"SENSE:FUNCTION?"});
}

TEST_F(MultimetreHioki, ModeDuCalibre) {
    hioki->SetTypeSignal(TS_CourantDC);
    EXPECT_EQ(hioki->ModeCalibre(), TMC_Auto);
    hioki->SetModeCalibre(TMC_Manuel);
    EXPECT_TRUE(Recue("SENSE:CURRENT:DC:RANGE:AUTO OFF"));
    EXPECT_FALSE(sim.CalibreAuto("CURRENT:DC"));
    EXPECT_EQ(hioki->ModeCalibre(), TMC_Manuel);
    hioki->SetModeCalibre(TMC_Auto);
    EXPECT_TRUE(Recue("SENSE:CURRENT:DC:RANGE:AUTO ON"));
    EXPECT_TRUE(sim.CalibreAuto("CURRENT:DC"));
    EXPECT_EQ(hioki->ModeCalibre(), TMC_Auto);
}

TEST_F(MultimetreHioki, Echantillonnage) {
    const std::pair<TTypeEchantillonage, const char*> cas[] = {
        {TE_FAST, "FAST"}, {TE_SLOW, "SLOW"}, {TE_MEDIUM, "MEDIUM"}};
    for (const auto& [e, nom] : cas) {
        hioki->SetEchantillonage(e);
        EXPECT_TRUE(Recue(std::string("SAMPLE:RATE ") + nom));
        EXPECT_EQ(sim.Echantillonnage(), nom);
        EXPECT_EQ(hioki->Echantillonage(), e);
    }
}

TEST_F(MultimetreHioki, LecturesScriptees) {
    // What the meter reads follows its function, as a test sets it.
    sim.DefinitSourceLecture([](const std::string& fonction, double) {
        return fonction == "VOLTAGE:DC" ? 4.75 : fonction == "CURRENT:DC" ? -0.0125 : 1e5;
    });
    hioki->SetTypeSignal(TS_TensionDC);
    EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), 4.75);
    hioki->SetTypeSignal(TS_CourantDC);
    EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), -0.0125);
    hioki->SetTypeSignal(TS_Resistance);
    EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), 1e5);
    EXPECT_EQ(DerniereCommande(), "FETCh?");
    EXPECT_EQ(sim.NombreLectures(), 3);
}

TEST_F(MultimetreHioki, VirguleOuPointCommeMarqueDecimale) {
    // Whatever the user's separator, both marks read.
    sim.DefinitReponseLecture("1,234E+0");
    for (char separateur : {'.', ','}) {
        PiroxSetSeparateurDecimal(separateur);
        EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), 1.234);
    }
    PiroxSetSeparateurDecimal('.');
    sim.DefinitReponseLecture("");
    sim.DefinitVirguleDecimale(true);
    sim.DefinitLecture(-2.5);
    EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), -2.5);
}

TEST_F(MultimetreHioki, ReponseIlliblePasDeReponseEtPortAbsent) {
    sim.DefinitReponseLecture("+1.2#4E+00");
    auto e = Erreur([&] { hioki->LireValeurHioki(); });
    EXPECT_EQ(e.first, "Réponse inattendue du hioki à la question FETCh? : +1.2#4E+00");
    EXPECT_EQ(e.second, CODE_ERREUR);

    hioki->SetTypeSignal(TS_TensionDC);
    sim.DefinitMuet(true);
    hioki->RS232().SetTimeOutLecture(20);
    EXPECT_EQ(Erreur([&] { hioki->TypeSignal(); }).first, kPasDeReponse);
    EXPECT_EQ(Erreur([&] { hioki->Calibre(); }).first, kPasDeReponse);
    EXPECT_EQ(Erreur([&] { hioki->Echantillonage(); }).first, kPasDeReponse);

    // No such port: an error when asked for, else the message shown; the port stays closed.
    const std::string kImpossible = "Impossible d'initialiser la communication avec le Hioki sur ce port";
    DefinirCheminPortSerie(kPortEssai + 1, "/dev/pirox-pas-de-port");
    e = Erreur([&] { hioki->SetNumPort(kPortEssai + 1); });
    EXPECT_EQ(e.first, kImpossible);
    EXPECT_EQ(e.second, CODE_ERREUR);
    EXPECT_FALSE(hioki->RS232().PortSerieOuvert());
    std::vector<std::string> montres;
    DefinirAfficheurMessagesSerie([&](const std::string& t) { montres.push_back(t); });
    hioki->SetGenereExceptionOuverture(false);
    hioki->SetNumPort(kPortEssai + 1);
    EXPECT_EQ(montres, std::vector<std::string>{kImpossible});
    EXPECT_FALSE(hioki->RS232().PortSerieOuvert());
    DefinirCheminPortSerie(kPortEssai + 1, "");
    // Back on the meter's port, once the meter has read the questions it kept silent on (else it
    // would answer them late).
    EXPECT_TRUE(Recue("SAMPLE:RATE?"));
    sim.DefinitMuet(false);
    hioki->RS232().SetTimeOutLecture(100);
    hioki->SetNumPort(kPortEssai);
    EXPECT_TRUE(hioki->RS232().PortSerieOuvert());
    EXPECT_EQ(hioki->TypeSignal(), TS_TensionDC);
}

TEST_F(MultimetreHioki, ModeDebugMontreLaCommandeDeCalibre) {
    std::vector<std::string> montres;
    DefinirAfficheurMessagesSerie([&](const std::string& t) { montres.push_back(t); });
    hioki->debug = true;
    hioki->SetTypeSignal(TS_TensionAC);
    hioki->SetCalibre(10);
    EXPECT_EQ(montres, std::vector<std::string>{"SENSE:VOLTAGE:AC:RANGE 10"});
}

TEST_F(MultimetreHioki, EchapArreteLaLecture) {
    PiroxSetEscapeHook([] { return true; });
    const auto e = Erreur([&] { hioki->LireValeurHioki(); });
    PiroxSetEscapeHook(nullptr);
    EXPECT_EQ(e.second, CODE_ARRET);
    EXPECT_EQ(sim.NombreLectures(), 0);
}

TEST_F(MultimetreHioki, LeMultimetreArreteSansAttendre) {
    // The meter is closed while the driver still holds its port: both end without waiting.
    sim.Ferme();
    hioki->RS232().SetTimeOutLecture(20);
    EXPECT_EQ(Erreur([&] { hioki->TypeSignal(); }).first, kPasDeReponse);
    hioki->Ferme();
    EXPECT_FALSE(hioki->RS232().PortSerieOuvert());
}

} // namespace

namespace {

// Each bad answer of the meter, as its pseudo-terminal gives it: the outcome of a reading.
TEST_F(MultimetreHioki, MauvaisesReponsesRefuseesChacuneAvecSonMessage) {
    using TForme = std::function<std::string(const std::string&, const std::string&)>;
    auto aLaLecture = [](std::string octets) {
        return TForme([octets](const std::string& q, const std::string& r) {
            return q == "FETCh?" ? octets : r + "\r\n";
        });
    };
    struct Cas {
        const char* quoi;
        TForme forme;
        std::string message;
    };
    const Cas cas[] = {
        {"a line with no end", aLaLecture("+1.234000E+00"),
         "Réponse du hioki incomplète (sans fin de ligne) : +1.234000E+00"},
        {"an endless line", aLaLecture(std::string(20000, '7')),
         "Réponse du hioki trop longue : plus de 50 caractères sans fin de ligne"},
        {"the overload answer", aLaLecture("+9.9E+37\r\n"),
         "Mesure hors calibre : le hioki indique un dépassement (+9.9E+37)"},
        {"a negative overload", aLaLecture("-9.90000E+37\r\n"),
         "Mesure hors calibre : le hioki indique un dépassement (-9.90000E+37)"},
        {"NAN", aLaLecture("NAN\r\n"), "Le hioki signale une erreur de mesure : NAN"},
        {"ERROR", aLaLecture("ERROR\r\n"), "Le hioki signale une erreur de mesure : ERROR"},
        {"the answer of another question", aLaLecture("VOLTAGE:DC\r\n"),
         "Réponse inattendue du hioki à la question FETCh? : VOLTAGE:DC"},
        {"a state for a reading", aLaLecture("ON\r\n"),
         "Réponse inattendue du hioki à la question FETCh? : ON"},
    };
    // The cases where the meter never ends its line wait out every try: a short read time-out.
    hioki->RS232().SetTimeOutLecture(20);
    sim.DefinitLecture(1.25);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        sim.DefinitFormeReponse(c.forme);
        const auto e = Erreur([&] { hioki->LireValeurHioki(); });
        EXPECT_EQ(e.first, c.message);
        EXPECT_EQ(e.second, CODE_ERREUR);
        // Nothing of it is left for the next question.
        sim.DefinitFormeReponse(nullptr);
        EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), 1.25);
    }
}

// Answers out of step with the questions of the function, range, range mode and rate: refused, never
// taken as an answer of another kind.
TEST_F(MultimetreHioki, ReponsesDecaleesRefusees) {
    hioki->SetTypeSignal(TS_TensionDC);
    ASSERT_TRUE(Recue("SENSE:FUNCTION VOLTAGE:DC"));
    struct Cas {
        const char* question;
        std::string reponse;
        std::function<void()> appel;
    };
    const Cas cas[] = {
        {"SENSE:FUNCTION?", "+1.000000E+00", [&] { hioki->TypeSignal(); }},
        {"SENSE:FUNCTION?", "MEDIUM", [&] { hioki->TypeSignal(); }},
        {"SENSE:FUNCTION?", "OFF", [&] { hioki->TypeSignal(); }},
        {"SENSE:VOLTAGE:DC:RANGE?", "VOLTAGE:DC", [&] { hioki->Calibre(); }},
        {"SENSE:VOLTAGE:DC:RANGE:AUTO?", "+6.000000E+00", [&] { hioki->ModeCalibre(); }},
        {"SAMPLE:RATE?", "+1.000000E+00", [&] { hioki->Echantillonage(); }},
        {"SAMPLE:RATE?", "ON", [&] { hioki->Echantillonage(); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.question) + " " + c.reponse);
        const std::string question = c.question, reponse = c.reponse;
        sim.DefinitFormeReponse([question, reponse](const std::string& q, const std::string& r) {
            return (q == question ? reponse : r) + "\r\n";
        });
        const auto e = Erreur(c.appel);
        EXPECT_EQ(e.first, "Réponse inattendue du hioki à la question " + question + " : " + reponse);
        EXPECT_EQ(e.second, CODE_ERREUR);
    }
    sim.DefinitFormeReponse(nullptr);
    // The meter's error answer to the function query is its error.
    sim.DefinitFormeReponse([](const std::string& q, const std::string& r) {
        return (q == "SENSE:FUNCTION?" ? std::string("ERROR") : r) + "\r\n";
    });
    EXPECT_EQ(Erreur([&] { hioki->TypeSignal(); }).first, "Le hioki signale une erreur de mesure : ERROR");
    sim.DefinitFormeReponse(nullptr);
    EXPECT_EQ(hioki->TypeSignal(), TS_TensionDC);
    EXPECT_EQ(hioki->ModeCalibre(), TMC_Auto);
}

// The answer of an earlier question come late, just before the answer of the question asked: refused,
// never taken as the range (even a number that is one), the function, the range mode, the rate or the
// reading; nothing of it is left for the next question.
TEST_F(MultimetreHioki, ReponsesEnRetardRefusees) {
    hioki->SetTypeSignal(TS_TensionDC);
    ASSERT_TRUE(Recue("SENSE:FUNCTION VOLTAGE:DC"));
    sim.DefinitLecture(2.5);
    struct Cas {
        const char* question;
        std::string tardive;
        std::function<void()> appel;
    };
    const Cas cas[] = {
        {"SENSE:VOLTAGE:DC:RANGE?", "+1.234000E+00", [&] { hioki->Calibre(); }},
        {"SENSE:VOLTAGE:DC:RANGE?", "+1.000000E+01", [&] { hioki->Calibre(); }},
        {"SENSE:FUNCTION?", "VOLTAGE:AC", [&] { hioki->TypeSignal(); }},
        {"SENSE:FUNCTION?", "VOLTAGE:AC", [&] { hioki->SetCalibre(1.0); }},
        {"SENSE:VOLTAGE:DC:RANGE:AUTO?", "OFF", [&] { hioki->ModeCalibre(); }},
        {"SAMPLE:RATE?", "FAST", [&] { hioki->Echantillonage(); }},
        {"FETCh?", "+1.000000E+01", [&] { hioki->LireValeurHioki(); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.question) + " " + c.tardive);
        const std::string question = c.question, tardive = c.tardive;
        sim.DefinitFormeReponse([question, tardive](const std::string& q, const std::string& r) {
            return (q == question ? tardive + "\r\n" : std::string()) + r + "\r\n";
        });
        sim.EffaceCommandes();
        const auto e = Erreur(c.appel);
        EXPECT_EQ(e.first, "Réponse inattendue du hioki à la question " + question + " : " + tardive);
        EXPECT_EQ(e.second, CODE_ERREUR);
        for (const std::string& commande : sim.Commandes())
            EXPECT_EQ(commande.find(":RANGE "), std::string::npos) << commande;
        sim.DefinitFormeReponse(nullptr);
        EXPECT_EQ(hioki->TypeSignal(), TS_TensionDC);
        EXPECT_DOUBLE_EQ(hioki->Calibre(), 1000);
        EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), 2.5);
    }
}

// A meter that answers slowly, within the reads of one try: the reading is taken whole.
TEST_F(MultimetreHioki, ReponseLenteMaisValide) {
    sim.DefinitLecture(-3.5e-3);
    sim.DefinitDelaiReponse(300);
    EXPECT_DOUBLE_EQ(hioki->LireValeurHioki(), -3.5e-3);
    EXPECT_EQ(sim.NombreLectures(), 1);
    hioki->SetTypeSignal(TS_CourantAC);
    EXPECT_EQ(hioki->TypeSignal(), TS_CourantAC);
}

} // namespace
