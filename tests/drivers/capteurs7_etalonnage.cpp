// Smart sensors of the Q7 card: calibration scripts run step by step against the simulated sensors,
// the result written to the sensor's user record, and the scripts and results refused before
// anything reaches the sensor.
#include "../chemins_construction.h"
#include "cadre_banc.h"
#include "q7_banc_carte.h"

#include "drivers/usb/capteurq7.h"
#include "drivers/usb/rs232_2004.h"
#include "shared/edition.h"
#include "shared/safearray.h"
#include "shared/traitement.h"
#include "sim/multimetresimule.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int kSlot = 1;
constexpr uint32_t kSerie = 0x00C0FFEE;

// The processing library's entry.
using TFct_CreateTraitement = void (*)(IUnknown**);

TSegmentC SegmentC(const std::array<uint8_t, 64>& octets) {
    TSegmentC s;
    std::memcpy(&s, octets.data(), 64);
    return s;
}
TSegmentB SegmentB(const std::array<uint8_t, 64>& octets) {
    TSegmentB s;
    std::memcpy(&s, octets.data(), 64);
    return s;
}

class EtalonnageQ7 : public BancCarteQ7 {
protected:
    void SetUp() override {
        BancCarteQ7::SetUp();
        static void* const garde = BibliothequeGardee(CheminConstruction("/lib/pirox/ObjetCOM/libDorvane.so"));
        ASSERT_NE(garde, nullptr);
        IUnknown* brut = nullptr;
        reinterpret_cast<TFct_CreateTraitement>(dlsym(garde, "Fct_Create"))(&brut);
        traitement = ComPtr<IUnknown>::Attach(brut).As<ITraitement>();
        ASSERT_TRUE(traitement);
        OleCheck(carte->InitG(nullptr, traitement.Get(), 0));
        // A linear sensor: its 10-bit value is 100 + 12 per code of potentiometer 0 + 50 per unit of
        // the quantity it measures.
        TCapteurSimule c = TCapteurSimule::Fait(kSerie, 12, 1.0f, 0.0f, 0);
        c.Modele = [](const TCapteurSimule& s, double) {
            return 100 + 12 * s.Potentiometres[0] + 50 * s.Grandeur;
        };
        Sim() = c;
        ASSERT_TRUE(Present());
        carte->Moteur().IDFCapteur(0);
        ASSERT_EQ(carte->Moteur().FNumeroSerieCapteur[kSlot], static_cast<int>(kSerie));
        OleCheck(carte->Capteurs(kSlot, &capteur));
        objet = &carte->Capteur(kSlot);
        boite->EffacerCommandes();
    }
    void TearDown() override {
        TCapteurQ7::DefinirFabriqueMultimetre(nullptr);
        capteur = nullptr;
        objet = nullptr;
        if (carte) OleCheck(carte->CleanBeforeNil());
        if (traitement) OleCheck(traitement->CleanBeforeNil());
        traitement = nullptr;
        BancCarteQ7::TearDown();
    }

    TCapteurSimule& Sim() { return boite->Capteur(kSlot); }

    // Sensor frames the box received since the last clearing, by command number.
    std::vector<std::string> Trames(int commande) const {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", commande);
        std::vector<std::string> r;
        for (const std::string& c : boite->Commandes())
            if (c.size() >= 13 && c[0] == '5' && c.substr(9, 2) == hex) r.push_back(c);
        return r;
    }
    size_t TramesCapteur() const {
        size_t n = 0;
        for (const std::string& c : boite->Commandes())
            if (!c.empty() && c[0] == '5') ++n;
        return n;
    }
    // Payload bytes of the sensor frames of one command, in order.
    std::vector<std::vector<uint8_t>> Charges(int commande) const {
        std::vector<std::vector<uint8_t>> r;
        for (const auto& t : boite->TramesCapteur()) {
            if (t.size() < 13) continue;
            if (std::stoi(std::string(t.begin() + 9, t.begin() + 11), nullptr, 16) == commande)
                r.emplace_back(t.begin() + 13, t.end());
        }
        return r;
    }
    void EffacerTrames() {
        boite->EffacerCommandes();
        boite->EffacerTramesCapteur();
    }

    std::string Erreur(HRESULT hr) {
        if (hr == S_OK) return "(aucune erreur)";
        TErrorInfo info;
        PiroxGetErrorInfo(&info);
        return info.Description;
    }

    // A script of the given steps.
    static std::string Script(std::initializer_list<std::function<void(TEtape_EtalonnageCapteurQ7&)>> etapes) {
        TEtalonnageCapteurQ7 s;
        s.TypeEtalonnage = TE_User;
        for (const auto& f : etapes) f(s.AjouteEtape());
        return s.GetDataXML(TEtalonnageCapteurQ7::Racine);
    }
    static std::function<void(TEtape_EtalonnageCapteurQ7&)> Calcul(const std::string& formule, TCibleResultat cible,
                                                                   TModeAcq mode = MA_Defaut) {
        return [=](TEtape_EtalonnageCapteurQ7& e) {
            e.TypeEtape = TE_Calcul;
            e.FormuleMath = formule;
            e.CibleResultat = cible;
            e.ModeAcq = mode;
        };
    }
    static std::function<void(TEtape_EtalonnageCapteurQ7&)> Acquisition(TCibleResultat cible) {
        return [=](TEtape_EtalonnageCapteurQ7& e) {
            e.TypeEtape = TE_Acquisition;
            e.CibleResultat = cible;
            e.TempsEtablissement = 500;
        };
    }
    static std::function<void(TEtape_EtalonnageCapteurQ7&)> SAR(TPotentiometreARegler p, const std::string& cible,
                                                               TTypeSAR choix, TTypeReglage reglage = TR_Numerique) {
        return [=](TEtape_EtalonnageCapteurQ7& e) {
            e.TypeEtape = TE_ControleSAR;
            e.PotentiometreARegler = p;
            e.FormuleMath = cible;
            e.ReglageSensMontant = true;
            e.TypeSAR = choix;
            e.TypeReglage = reglage;
            e.TempsEtablissement = 300;
        };
    }
    void Charger(const std::string& xml) { OleCheck(capteur->ChargeDataEtalonnage(xml)); }

    ComPtr<ITraitement> traitement;
    ICapteur_Q7* capteur = nullptr;
    TCapteurQ7* objet = nullptr;
};
} // namespace

// A two-point user calibration read from a file: potentiometer adjusted, two readings, gain and
// offset computed, the record sent to the sensor and read back from it.
TEST_F(EtalonnageQ7, ScriptDeFichierJusquAuSegmentC) {
    fs::path f = fs::temp_directory_path() / ("pirox-capteur-" + std::to_string(::getpid()) + ".ec7");
    {
        TEtalonnageCapteurQ7 s;
        s.TypeEtalonnage = TE_User;
        SAR(PR_Pot0, "TEMP2", TS_PlusPres)(s.AjouteEtape());
        Acquisition(CR_Ech0)(s.AjouteEtape());
        Acquisition(CR_Ech1)(s.AjouteEtape());
        Calcul("(TEMP1-TEMP0)/(ECH1-ECH0)", CR_A0)(s.AjouteEtape());
        Calcul("TEMP0-A0*ECH0", CR_B0)(s.AjouteEtape());
        s.EnregistrerFichier(f.string());
    }
    OleCheck(capteur->ChargeFichierEtalonnage(f.string()));
    fs::remove(f);
    ASSERT_EQ(objet->FEtalonnageCPT_Q7.NombreEtapes(), 5);

    OleCheck(capteur->PasseValeur(2, 500)); // the level the amplifier is set to
    OleCheck(capteur->ValideEtape(0));
    EXPECT_EQ(Sim().Potentiometres[0], 33); // 496, nearest to 500
    EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[0]), 33);
    Sim().Grandeur = 1;
    OleCheck(capteur->PasseValeur(0, 1.0));
    OleCheck(capteur->ValideEtape(1));
    Sim().Grandeur = 5;
    OleCheck(capteur->PasseValeur(1, 5.0));
    OleCheck(capteur->ValideEtape(2));
    EXPECT_DOUBLE_EQ(objet->fTabValeurAcquise[0], 100 + 12 * 33 + 50);
    EXPECT_DOUBLE_EQ(objet->fTabValeurAcquise[1], 100 + 12 * 33 + 250);
    EffacerTrames();
    OleCheck(capteur->ValideEtape(3));
    OleCheck(capteur->ValideEtape(4));
    // Computed steps send nothing to the sensor.
    EXPECT_EQ(TramesCapteur(), 0u);
    EXPECT_FLOAT_EQ(objet->fSegmentC_Temporaire.Ampli_Voie_User[0], 0.02f);
    EXPECT_FLOAT_EQ(objet->fSegmentC_Temporaire.Offset_Voie_User[0], 1.0f - 0.02f * 546);

    OleCheck(capteur->Etalonne());
    ASSERT_EQ(Trames(3).size(), 1u);
    TSegmentC ecrit = SegmentC(Sim().SegmentC);
    EXPECT_FLOAT_EQ(ecrit.Ampli_Voie_User[0], 0.02f);
    EXPECT_FLOAT_EQ(ecrit.Offset_Voie_User[0], 1.0f - 0.02f * 546);
    EXPECT_EQ(static_cast<int>(ecrit.Potar_User[0]), 33);
    // Read back from the sensor, the record is the one written, and readings convert with it.
    carte->Moteur().fSegmentC_Capteur[kSlot].fill(0);
    carte->Moteur().LireSegmentC(kSlot);
    EXPECT_EQ(carte->Moteur().fSegmentC_Capteur[kSlot], Sim().SegmentC);
    EXPECT_EQ(std::memcmp(carte->Moteur().fSegmentC_Capteur[kSlot].data(), &objet->fSegmentC_Temporaire, 64), 0);
    Sim().Grandeur = 3;
    double v = 0;
    OleCheck(capteur->Get_ValeurReel(&v));
    EXPECT_NEAR(v, 3.0, 1e-4);
}

// Successive approximation of a potentiometer (6 bits) and of the PWM value (16 bits): one
// measurement of 50 readings per bit and one for the neighbour, and the final choice.
TEST_F(EtalonnageQ7, ApproximationsSuccessives) {
    struct Cas {
        const char* nom;
        TPotentiometreARegler p;
        TTypeSAR choix;
        const char* cible;
        int mesures;
        int attendu; // -1: checked by the reading
    } cas[] = {
        {"potentiomètre, le plus près", PR_Pot0, TS_PlusPres, "500", 7, 33},
        {"potentiomètre, au-dessous", PR_Pot0, TS_Inferieure, "500", 7, 33},
        {"potentiomètre, au-dessus", PR_Pot0, TS_Superieur, "500", 7, 34},
        {"PWM, le plus près", PR_PWM, TS_PlusPres, "700,3", 17, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.p == PR_PWM) Sim().Modele = TCapteurSimule::ModelePWM(10);
        Charger(Script({SAR(c.p, c.cible, c.choix)}));
        EffacerTrames();
        OleCheck(capteur->ValideEtape(0));
        EXPECT_EQ(Trames(9).size(), static_cast<size_t>(50 * c.mesures));
        if (c.p == PR_PWM) {
            // 16 codes tried, the neighbour, perhaps the way back.
            EXPECT_GE(Trames(10).size(), 17u);
            EXPECT_LE(Trames(10).size(), 18u);
            EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Timmer_User), Sim().PWM);
            EXPECT_NEAR(10 + Sim().PWM / 64.0, 700.3, 1.0);
        } else {
            EXPECT_GE(Trames(5).size(), 7u);
            EXPECT_LE(Trames(5).size(), 8u);
            EXPECT_EQ(Sim().Potentiometres[0], c.attendu);
            EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[0]), c.attendu);
        }
    }
}

TEST_F(EtalonnageQ7, FormulesDesEtapes) {
    // acq_pwm measures each value in turn at its PWM value, then puts the working PWM back.
    Sim().Modele = [](const TCapteurSimule& s, double) { return static_cast<double>(s.PWM); };
    objet->fSegmentC_Temporaire.Timmer_User = 500;
    Charger(Script({Calcul("acq_pwm(100) - ACQ_PWM($10) + 2,5", CR_Temp0)}));
    EffacerTrames();
    const uint64_t debut = horloge.MicroSecondes();
    OleCheck(capteur->ValideEtape(0));
    // Each measurement waits twice 4 s for the PWM output to settle.
    EXPECT_GE(horloge.MicroSecondes() - debut, 2 * 8000000u);
    double r = 0;
    OleCheck(capteur->RecupereValeur(0, &r));
    EXPECT_DOUBLE_EQ(r, 100 - 16 + 2.5);
    std::vector<std::vector<uint8_t>> pwm = Charges(10);
    ASSERT_EQ(pwm.size(), 4u);
    const std::vector<std::vector<uint8_t>> attendu = {{0, 100}, {0x01, 0xF4}, {0, 16}, {0x01, 0xF4}};
    EXPECT_EQ(pwm, attendu);
    EXPECT_EQ(Trames(9).size(), 100u);

    // Constants (one per name, in upper case), reference values, the working record's settings.
    OleCheck(capteur->PasseConstante("k", 2));
    OleCheck(capteur->PasseConstante("K", 3));
    ASSERT_EQ(objet->fTabConstanteCalcul.size(), 1u);
    EXPECT_EQ(objet->fTabConstanteCalcul[0].Nom, "K");
    OleCheck(capteur->PasseValeur(8, 99));
    r = -1;
    OleCheck(capteur->RecupereValeur(8, &r));
    EXPECT_EQ(r, -1);
    OleCheck(capteur->PasseValeur(7, 4));
    objet->fSegmentC_Temporaire.Potar_User[2] = 9;
    Charger(Script({Calcul("K*TEMP7 + POT2 + PWM", CR_Temp1)}));
    OleCheck(capteur->ValideEtape(0));
    OleCheck(capteur->RecupereValeur(1, &r));
    EXPECT_DOUBLE_EQ(r, 3 * 4 + 9 + 500);
    OleCheck(capteur->InitConstante());
    EXPECT_TRUE(objet->fTabConstanteCalcul.empty());

    // Potentiometer and PWM targets: rounded to even, limited, stored and sent.
    struct Cas {
        const char* formule;
        TCibleResultat cible;
        int attendu;
    } cas[] = {
        {"70.4", CR_Pot3, 63}, {"-2", CR_Pot3, 0}, {"2.5", CR_Pot3, 2}, {"3.5", CR_Pot3, 4},
        {"70000", CR_PWM, 65535}, {"1234.5", CR_PWM, 1234},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.formule);
        Charger(Script({Calcul(c.formule, c.cible)}));
        OleCheck(capteur->ValideEtape(0));
        if (c.cible == CR_PWM) {
            EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Timmer_User), c.attendu);
            EXPECT_EQ(Sim().PWM, c.attendu);
        } else {
            EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[3]), c.attendu);
            EXPECT_EQ(Sim().Potentiometres[3], c.attendu);
        }
    }
}

// A step in another mode sends that mode before and the sensor's own after, also when it fails;
// a step in the sensor's mode sends none.
TEST_F(EtalonnageQ7, ModeDeLEtape) {
    Charger(Script({Calcul("1", CR_Temp0, MA_3), Calcul("1", CR_Temp0, MA_Defaut), Calcul("0/0", CR_Temp0, MA_2)}));
    EffacerTrames();
    OleCheck(capteur->ValideEtape(0));
    EXPECT_EQ(Charges(17), (std::vector<std::vector<uint8_t>>{{3}, {0}}));
    EffacerTrames();
    OleCheck(capteur->ValideEtape(1));
    EXPECT_TRUE(Charges(17).empty());
    EXPECT_EQ(Erreur(capteur->ValideEtape(2)), "VALEUR NAN !!!");
    EXPECT_EQ(Charges(17), (std::vector<std::vector<uint8_t>>{{2}, {0}}));
    EXPECT_EQ(Sim().Mode, 0);
    // A step index outside the script.
    EffacerTrames();
    EXPECT_EQ(capteur->ValideEtape(3), CODE_ERREUR);
    EXPECT_EQ(capteur->ValideEtape(-1), CODE_ERREUR);
    EXPECT_EQ(TramesCapteur(), 0u);
}

// A bad script is refused before anything is sent to the sensor; the script loaded before stays.
TEST_F(EtalonnageQ7, ScriptRefuseAvantToutEnvoi) {
    Charger(Script({Calcul("12", CR_Pot1)}));
    const std::string bon = Script({SAR(PR_Pot0, "500", TS_PlusPres)});
    auto remplace = [&](const std::string& de, const std::string& par) {
        std::string t = bon;
        t.replace(t.find(de), de.size(), par);
        return t;
    };
    const std::pair<std::string, std::string> cas[] = {
        {bon.substr(0, bon.size() - 30), "non fermé"},
        {remplace("TE_ControleSAR", "TE_Chauffe"), "type d'étape inconnu « TE_Chauffe »"},
        {remplace("<TEMPSETABLISSEMENT>300<", "<TEMPSETABLISSEMENT>9999999<"), "temps d'établissement hors limites"},
        {remplace("<FORMULEMATH>500<", "<FORMULEMATH>acq_pwm(65536)<"), "acq_pwm hors limites"},
    };
    EffacerTrames();
    for (const auto& [texte, message] : cas) {
        SCOPED_TRACE(message);
        HRESULT hr = capteur->ChargeDataEtalonnage(texte);
        EXPECT_EQ(hr, CODE_ERREUR);
        EXPECT_NE(Erreur(hr).find(message), std::string::npos);
    }
    EXPECT_EQ(TramesCapteur(), 0u);
    ASSERT_EQ(objet->FEtalonnageCPT_Q7.NombreEtapes(), 1);
    OleCheck(capteur->ValideEtape(0));
    EXPECT_EQ(Sim().Potentiometres[1], 12);
}

// Equal readings (a division by zero) or a non-finite coefficient: refused, nothing written.
TEST_F(EtalonnageQ7, CoefficientNonFiniRefuse) {
    const std::array<uint8_t, 64> avant = Sim().SegmentC;
    Charger(Script({Acquisition(CR_Ech0), Acquisition(CR_Ech1), Calcul("(TEMP1-TEMP0)/(ECH1-ECH0)", CR_A0),
                    Calcul("1/(ECH1-ECH0)", CR_A0)}));
    OleCheck(capteur->PasseValeur(0, 1));
    OleCheck(capteur->PasseValeur(1, 5));
    OleCheck(capteur->ValideEtape(0));
    OleCheck(capteur->ValideEtape(1)); // the quantity did not change
    const TSegmentC travail = objet->fSegmentC_Temporaire;
    const std::array<uint8_t, 64> moteur = carte->Moteur().fSegmentC_Capteur[kSlot];
    EffacerTrames();
    for (int etape : {2, 3}) {
        std::string m = Erreur(capteur->ValideEtape(etape));
        EXPECT_TRUE(m == "VALEUR NAN !!!" || m.rfind("Étalonnage refusé : le gain", 0) == 0) << m;
    }
    EXPECT_EQ(std::memcmp(&travail, &objet->fSegmentC_Temporaire, 64), 0);
    EXPECT_EQ(carte->Moteur().fSegmentC_Capteur[kSlot], moteur);
    // Direct coefficients and a working record holding a non-finite value are refused too.
    EXPECT_EQ(capteur->Etalonnage(0, std::numeric_limits<double>::infinity(), 0), CODE_ERREUR);
    EXPECT_EQ(capteur->Etalonnage(0, 1, NaNPirox), CODE_ERREUR);
    objet->fSegmentC_Temporaire.Offset_Voie_User[2] = std::numeric_limits<float>::infinity();
    EXPECT_NE(Erreur(capteur->Etalonne()).find("rien n'est écrit dans le capteur"), std::string::npos);
    EXPECT_EQ(TramesCapteur(), 0u);
    EXPECT_EQ(Sim().SegmentC, avant);
}

// A pH probe: zero set by the PWM in the pH 7 buffer, the 64 gains scanned in both buffers, the code
// whose range covers pH 0 to 14 most tightly chosen, its gain and offset kept.
TEST_F(EtalonnageQ7, SondePH) {
    Sim().Modele = TCapteurSimule::ModelePH();
    auto zero = [](TEtape_EtalonnageCapteurQ7& e) {
        SAR(PR_PWM, "512", TS_PlusPres)(e);
        e.TypeEtape = TE_ZeroKIVO;
    };
    auto gain = [](TEtape_EtalonnageCapteurQ7& e) { e.TypeEtape = TE_GainKIVO; };
    Charger(Script({zero, gain}));
    Sim().Grandeur = 7;
    EffacerTrames();
    OleCheck(capteur->ValideEtape(0));
    EXPECT_NEAR(Sim().PWM, 32768, 256);
    EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Timmer_User), Sim().PWM);
    // 17 measurements of the zero, then 10 readings for each of the 64 codes.
    EXPECT_EQ(Trames(9).size(), 17u * 50 + 64u * 10);
    EXPECT_NEAR(objet->Mesure_pH7_KIVO[0], 512, 1);

    // A second buffer at pH 7 gives no slope: refused before any reading.
    OleCheck(capteur->PasseValeur(7, 7));
    EffacerTrames();
    EXPECT_NE(Erreur(capteur->ValideEtape(1)).find("pH différent de 7"), std::string::npos);
    EXPECT_TRUE(Trames(9).empty());

    Sim().Grandeur = 4;
    OleCheck(capteur->PasseValeur(7, 4));
    OleCheck(capteur->ValideEtape(1));
    // Gain 0.5 + 0.02 code steps per mV: code 36 is the highest whose range still covers 0 to 14.
    EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[7]), 36);
    EXPECT_EQ(Sim().Potentiometres[7], 36);
    const double a = objet->fSegmentC_Temporaire.Ampli_Voie_User[0];
    const double b = objet->fSegmentC_Temporaire.Offset_Voie_User[0];
    EXPECT_NEAR(a, 1 / (TCapteurSimule::GainPH(36) * 59.16), 0.0005);
    EXPECT_LT(b, 0);
    EXPECT_GT(b + 1024 * a, 14);
    OleCheck(capteur->Etalonne());
    // Converted with the new record, the probe reads the buffer's pH.
    carte->Moteur().LireSegmentC(kSlot);
    double v = 0;
    OleCheck(capteur->Get_ValeurReel(&v));
    EXPECT_NEAR(v, 4.0, 0.05);
}

// The KIVO gain set on potentiometer 7 (codes 35 to 38) from the span that the PWM test voltage
// makes, by the final choice of the step.
TEST_F(EtalonnageQ7, GainKIVOParLaTensionDeTest) {
    Sim().Modele = TCapteurSimule::ModelePH();
    Sim().Grandeur = 7;
    // Spans -G(code) x 128: -153.6, -156.2, -158.7, -161.3 for codes 35 to 38.
    const std::pair<TTypeSAR, int> cas[] = {{TS_PlusPres, 36}, {TS_Inferieure, 37}, {TS_Superieur, 36}};
    for (const auto& [choix, code] : cas) {
        SCOPED_TRACE(static_cast<int>(choix));
        Charger(Script({SAR(PR_AUCUN, "-157", choix, TR_KIVO)}));
        Sim().PWM = 32768;
        EffacerTrames();
        OleCheck(capteur->ValideEtape(0));
        EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[7]), code);
        EXPECT_EQ(Sim().Potentiometres[7], code);
        // Two readings of 50 for each code; the PWM stays at 65534.
        EXPECT_EQ(Trames(9).size(), 8u * 50);
        EXPECT_EQ(Sim().PWM, 0xFFFE);
    }
}

// Factory programming: potentiometers centred, the factory record built from the working values,
// written and checked by reading it back; then the sensor's mode is sent again.
TEST_F(EtalonnageQ7, ProgrammationUsine) {
    EffacerTrames();
    OleCheck(capteur->InitReglageUsine(0x81));
    EXPECT_EQ(Charges(5), (std::vector<std::vector<uint8_t>>{{0, 32}, {7, 32}}));
    Charger(Script({Calcul("0.5", CR_A1), Calcul("-3", CR_B1)}));
    OleCheck(capteur->ValideEtape(0));
    OleCheck(capteur->ValideEtape(1));
    EffacerTrames();
    OleCheck(capteur->ProgrammeSegmentB(static_cast<int32_t>(kSerie), WB_TRUE, WB_FALSE, WB_TRUE, WB_TRUE, WB_FALSE,
                                        WB_TRUE));
    TSegmentB b = SegmentB(Sim().SegmentB);
    EXPECT_EQ(static_cast<uint32_t>(b.NumeroSerie), kSerie);
    EXPECT_EQ(static_cast<int>(b.Config_I2C), 5);
    EXPECT_EQ(static_cast<int>(b.Mode_Acq_Init), 3);
    EXPECT_EQ(static_cast<int>(b.Timmer_Usine), 0x8000);
    EXPECT_EQ(static_cast<int>(b.Potar_Usine[0]), 32);
    EXPECT_EQ(static_cast<int>(b.Potar_Usine[7]), 32);
    EXPECT_EQ(static_cast<int>(b.Potar_Usine[1]), 255);
    EXPECT_FLOAT_EQ(b.Ampli_Voie_Usine[0], 1.0f);
    EXPECT_FLOAT_EQ(b.Ampli_Voie_Usine[1], 0.5f);
    EXPECT_FLOAT_EQ(b.Offset_Voie_Usine[1], -3.0f);
    EXPECT_EQ(static_cast<int>(SegmentC(Sim().SegmentC).Flag_Programmation), 0);
    EXPECT_EQ(Trames(3).size(), 2u);
    EXPECT_EQ(Charges(17).back(), std::vector<uint8_t>{0});
    // A record that does not read back the same fails.
    boite->ProgrammerFaute({TGenreFauteQ7::SegmentCorrompu});
    boite->ProgrammerFaute({TGenreFauteQ7::SegmentCorrompu});
    EXPECT_EQ(Erreur(capteur->ProgrammeSegmentB(static_cast<int32_t>(kSerie), WB_TRUE, WB_FALSE, WB_TRUE, WB_TRUE,
                                                WB_FALSE, WB_TRUE)),
              "Erreur d'écriture du segment B");
}

// Direct settings computed by a formula, and an acquisition converted with the factory coefficients
// of the step's mode.
TEST_F(EtalonnageQ7, ReglageDirectEtAcquisitionAnalogique) {
    auto direct = [](TPotentiometreARegler p, const std::string& formule) {
        return [=](TEtape_EtalonnageCapteurQ7& e) {
            e.TypeEtape = TE_ControleDirect;
            e.PotentiometreARegler = p;
            e.FormuleMath = formule;
        };
    };
    auto analogique = [](TEtape_EtalonnageCapteurQ7& e) {
        e.TypeEtape = TE_Acquisition;
        e.TypeReglage = TR_Analogique;
        e.CibleResultat = CR_Ech2;
        e.ModeAcq = MA_1;
    };
    TCapteurSimule::EcrireSingle(Sim().SegmentB, 19 + 4, 0.25f);
    TCapteurSimule::EcrireSingle(Sim().SegmentB, 36 + 4, 2.0f);
    carte->Moteur().ChargeSegment(kSlot);
    objet->fSegmentC_Temporaire.Potar_User[2] = 10;
    Charger(Script({direct(PR_Pot2, "POT2*2+0,6"), direct(PR_PWM, "-5"), direct(PR_AUCUN, "1/0"), analogique}));
    EffacerTrames();
    OleCheck(capteur->ValideEtape(0));
    EXPECT_EQ(Sim().Potentiometres[2], 21);
    EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[2]), 21);
    OleCheck(capteur->ValideEtape(1));
    EXPECT_EQ(Sim().PWM, 0);
    EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Timmer_User), 0);
    EffacerTrames();
    OleCheck(capteur->ValideEtape(2)); // nothing to set: the formula is not even computed
    EXPECT_EQ(TramesCapteur(), 0u);
    OleCheck(capteur->ValideEtape(3));
    // Five readings of 100, mode 1 (coefficient set 1): 100 * 0.25 + 2.
    EXPECT_DOUBLE_EQ(objet->fTabValeurAcquise[2], 27.0);
    EXPECT_EQ(Trames(9).size(), 5u);
    EXPECT_EQ(Charges(17), (std::vector<std::vector<uint8_t>>{{1}, {0}}));
}

TEST_F(EtalonnageQ7, ValeurAnalogiqueDansUnMode) {
    // Factory coefficients of set 2 (mode 2): gain 0.5, offset -10.
    TCapteurSimule::EcrireSingle(Sim().SegmentB, 19 + 8, 0.5f);
    TCapteurSimule::EcrireSingle(Sim().SegmentB, 36 + 8, -10.0f);
    carte->Moteur().ChargeSegment(kSlot);
    EffacerTrames();
    double v = 0;
    OleCheck(capteur->ValeurAnalogiqueEtalonnage(2, &v));
    EXPECT_DOUBLE_EQ(v, 100 * 0.5 - 10);
    EXPECT_EQ(Charges(17), (std::vector<std::vector<uint8_t>>{{2}, {0}}));
    EXPECT_EQ(Trames(9).size(), 5u);
}

namespace {
// The document library loaded beside the processing library: the sound-level measurement makes its
// working curves through it.
class TRappelDocument : public TExceptionCOM, public ICallBackEdition {
public:
    PIROX_COM_OBJECT(ICallBackEdition)
    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t) noexcept override { return S_OK; }
    HRESULT OnQuestionReponse(int32_t, int32_t, int32_t, const std::string& texte, int32_t* reponse, WordBool*,
                              std::string*, int32_t*) noexcept override {
        Questions.push_back(texte);
        if (reponse) *reponse = 0;
        return S_OK;
    }
    HRESULT Test() noexcept override { return S_OK; }
    std::vector<std::string> Questions;
};

class NiveauSonoreQ7 : public EtalonnageQ7 {
protected:
    void SetUp() override {
        EtalonnageQ7::SetUp();
        if (HasFatalFailure()) return;
        static void* const garde = BibliothequeGardee(CheminConstruction("/lib/pirox/ObjetCOM/libMelvane.so"));
        ASSERT_NE(garde, nullptr);
        IUnknown* brut = nullptr;
        reinterpret_cast<TFct_CreateTraitement>(dlsym(garde, "Fct_Create"))(&brut);
        edition = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
        ASSERT_TRUE(edition);
        rappel = TExceptionCOM::Create<TRappelDocument>();
        OleCheck(edition->Init(nullptr, rappel.Get()));
        OleCheck(carte->InitG(edition.Get(), traitement.Get(), 0));
        Sim().Modele = TCapteurSimule::ModeleSon();
        Sim().Grandeur = 80;
    }
    void TearDown() override {
        if (carte) OleCheck(carte->CleanBeforeNil());
        if (edition) OleCheck(edition->CleanBeforeNil());
        edition = nullptr;
        rappel = nullptr;
        EtalonnageQ7::TearDown();
    }
    ComPtr<IEdition> edition;
    ComPtr<TRappelDocument> rappel;
};
} // namespace

// The gain of a sound-level sensor set by successive approximation on the RMS value of its 1 kHz
// tone; the final level is kept as the constant DUMI, and the card's settings come back.
TEST_F(NiveauSonoreQ7, ReglageSurLeNiveauEfficace) {
    const double efficace = objet->MesureNiveauSonore(0);
    EXPECT_NEAR(efficace, TCapteurSimule::AmplitudeSon(80, 0) / std::sqrt(2.0), 1.0);
    EXPECT_EQ(Sim().Mode, 0);

    Charger(Script({SAR(PR_Pot0, "100", TS_PlusPres, TR_Dumi)}));
    EffacerTrames();
    OleCheck(capteur->ValideEtape(0));
    const int code = Sim().Potentiometres[0];
    EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[0]), code);
    ASSERT_EQ(objet->fTabConstanteCalcul.size(), 1u);
    EXPECT_EQ(objet->fTabConstanteCalcul[0].Nom, "DUMI");
    const double mesure = objet->fTabConstanteCalcul[0].Valeur;
    // One code moves the level by about 3.5: the nearest code measures within half of that.
    EXPECT_NEAR(mesure, 100, 1.75);
    // The measure is the tone's RMS value, less what the band-pass filter takes at 1 kHz.
    const double niveau = TCapteurSimule::AmplitudeSon(80, code) / std::sqrt(2.0);
    EXPECT_NEAR(mesure / niveau, 1.0, 0.03);
    EXPECT_GE(Trames(5).size(), 7u);
    EXPECT_LE(Trames(5).size(), 8u);
    // Raw values off again, the sensor's mode unchanged.
    WordBool numerique = WB_TRUE;
    OleCheck(acq->Get_AcquisitionNumerique(&numerique));
    EXPECT_EQ(numerique, WB_FALSE);
    EXPECT_EQ(objet->FModeAcq, 0);
}

// The serial meter's messages reach the user through the card's document, and no longer once the
// card has let it go.
TEST_F(NiveauSonoreQ7, MessagesDuMultimetreMontresParLeDocument) {
    AfficheMessageSerie("Le port de communication 3 n'existe pas");
    ASSERT_EQ(rappel->Questions.size(), 1u);
    EXPECT_NE(rappel->Questions[0].find("Le port de communication 3 n'existe pas"), std::string::npos);
    OleCheck(carte->CleanBeforeNil());
    AfficheMessageSerie("Après la libération");
    EXPECT_EQ(rappel->Questions.size(), 1u);
}

// Without the document library the measurement is refused with a message.
TEST_F(EtalonnageQ7, NiveauSonoreSansDocument) {
    Charger(Script({SAR(PR_Pot0, "100", TS_PlusPres, TR_Dumi)}));
    EffacerTrames();
    EXPECT_NE(Erreur(capteur->ValideEtape(0)).find("Mesure du niveau sonore impossible"), std::string::npos);
    EXPECT_EQ(TramesCapteur(), 0u);
}

namespace {
// The real meter path on the simulated meter of a pseudo-terminal; before each reading the meter is
// given what the adjusted sensor now produces (0.1 V + 0.05 V per code of potentiometer 0).
class TMultimetreSuivi final : public IMultimetreEtalonnageQ7 {
public:
    TMultimetreSuivi(TMultimetreSimule& sim, TCapteurSimule& capteur, std::vector<std::string>& journal)
        : fReel(MultimetreHiokiQ7()), fSim(sim), fCapteur(capteur), fJournal(journal) {}
    void Ouvrir(int port) override {
        fJournal.push_back("Ouvrir " + std::to_string(port));
        fReel->Ouvrir(port);
    }
    double LireValeur() override {
        fSim.DefinitLecture(0.1 + 0.05 * fCapteur.Potentiometres[0]);
        fJournal.push_back("Lire");
        return fReel->LireValeur();
    }
    void Fermer() override {
        fJournal.push_back("Fermer");
        fReel->Fermer();
    }

private:
    std::unique_ptr<IMultimetreEtalonnageQ7> fReel;
    TMultimetreSimule& fSim;
    TCapteurSimule& fCapteur;
    std::vector<std::string>& fJournal;
};

class MultimetreEtalonnageQ7 : public EtalonnageQ7 {
protected:
    void SetUp() override {
        EtalonnageQ7::SetUp();
        DefinirCheminPortSerie(1, sim.Chemin());
    }
    void TearDown() override {
        DefinirCheminPortSerie(1, "");
        EtalonnageQ7::TearDown();
    }
    TMultimetreSimule sim;
};
} // namespace

// A potentiometer adjusted on the reference meter's reading: the meter opened on port 1, read once
// per measurement of the approximation, and closed.
TEST_F(MultimetreEtalonnageQ7, ApproximationSurLeMultimetre) {
    std::vector<std::string> journal;
    TCapteurQ7::DefinirFabriqueMultimetre(
        [&] { return std::make_unique<TMultimetreSuivi>(sim, Sim(), journal); });
    Charger(Script({SAR(PR_Pot0, "1,52", TS_PlusPres, TR_HIOKI)}));
    OleCheck(capteur->ValideEtape(0));
    EXPECT_EQ(Sim().Potentiometres[0], 28); // 1.50 V, nearer than 1.55 V
    EXPECT_EQ(static_cast<int>(objet->fSegmentC_Temporaire.Potar_User[0]), 28);
    std::vector<std::string> attendu{"Ouvrir 1"};
    attendu.insert(attendu.end(), 7, "Lire");
    attendu.push_back("Fermer");
    EXPECT_EQ(journal, attendu);
    size_t lectures = 0;
    for (const std::string& c : sim.Commandes())
        if (c == "FETCh?") ++lectures;
    EXPECT_EQ(lectures, 7u);
}

// A bad answer of the meter in the middle of the approximation (its overload value, an error, a line
// too long, an answer out of step): the step fails with the meter's message, the sensor's record
// keeps its code, and the meter is closed.
TEST_F(MultimetreEtalonnageQ7, LesMauvaisesLecturesDuMultimetreSontRefusees) {
    struct Cas {
        const char* octets;
        std::string message;
    };
    const Cas cas[] = {
        {"+9.9E+37\r\n", "Mesure hors calibre : le hioki indique un dépassement (+9.9E+37)"},
        {"NAN\r\n", "Le hioki signale une erreur de mesure : NAN"},
        {"ERROR\r\n", "Le hioki signale une erreur de mesure : ERROR"},
        {"7777777777777777777777777777777777777777777777777777777777777777777777",
         "Réponse du hioki trop longue : plus de 50 caractères sans fin de ligne"},
        {"VOLTAGE:DC\r\n", "Réponse inattendue du hioki à la question FETCh? : VOLTAGE:DC"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.octets);
        std::vector<std::string> journal;
        TCapteurQ7::DefinirFabriqueMultimetre(
            [&] { return std::make_unique<TMultimetreSuivi>(sim, Sim(), journal); });
        // The third reading goes wrong.
        auto lectures = std::make_shared<int>(0);
        const std::string octets = c.octets;
        sim.DefinitFormeReponse([lectures, octets](const std::string& q, const std::string& r) {
            return q == "FETCh?" && ++*lectures >= 3 ? octets : r + "\r\n";
        });
        Charger(Script({SAR(PR_Pot0, "1,52", TS_PlusPres, TR_HIOKI)}));
        const uint8_t avant = objet->fSegmentC_Temporaire.Potar_User[0];
        EXPECT_EQ(Erreur(capteur->ValideEtape(0)), c.message);
        EXPECT_EQ(objet->fSegmentC_Temporaire.Potar_User[0], avant);
        ASSERT_GE(journal.size(), 4u);
        EXPECT_EQ(journal.back(), "Fermer");
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "Lire"), 3);
        sim.DefinitFormeReponse(nullptr);
    }
}

// No meter on port 1: the step fails with the meter's message before any setting reaches the sensor.
TEST_F(MultimetreEtalonnageQ7, PortAbsent) {
    DefinirCheminPortSerie(1, "/nonexistent/pirox-port");
    Charger(Script({SAR(PR_Pot0, "1.5", TS_PlusPres, TR_HIOKI)}));
    EffacerTrames();
    EXPECT_EQ(Erreur(capteur->ValideEtape(0)), "Impossible d'initialiser la communication avec le Hioki sur ce port");
    EXPECT_EQ(TramesCapteur(), 0u);
}
