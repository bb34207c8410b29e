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
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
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
    // A name the meter gives that is none of the list reads as the diode test.
    sim.DefinitGuillemetsFonction(false);
    sim.DefinitFonction("TEMPERATURE");
    EXPECT_EQ(hioki->TypeSignal(), TS_Diode);
    // Not the name itself: no partial match.
    sim.DefinitFonction("VOLTAGE:DC:RATIO");
    EXPECT_EQ(hioki->TypeSignal(), TS_Diode);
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
    EXPECT_EQ(e.first, kPasDeReponse);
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
