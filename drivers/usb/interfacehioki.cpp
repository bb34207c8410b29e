#include "drivers/usb/interfacehioki.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

const char* const kNomsFonctions[] = {
    "VOLTAGE:DC",    "VOLTAGE:AC", "CURRENT:DC", "CURRENT:AC", "RESISTANCE", "LPRESISTANCE", "FRESISTANCE",
    "LPRFESISTANCE", "CLAMP:DC",   "CLAMP:AC",   "FREQUENCY",  "CONTINUITY", "DIODE"};

// A query the meter must answer is asked at most this many times (it would otherwise wait forever
// for a meter that is off or unplugged).
constexpr int kQuestionsMax = 10;

[[noreturn]] void LevePasDeReponse() {
    LeveErreurNiveau1(i18n::_("Le hioki n'a pas répondu. vérifier le port de communication"));
}

void Attente(int ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fin) {
        if (PiroxEscapeEnfonce()) LeveArret();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// "." and "," both read as the decimal mark, whatever the user's separator.
double Nombre(const std::string& texte) {
    double v = 0;
    if (!TexteVersFlottant(texte, v)) LevePasDeReponse();
    return v;
}

bool AvecCalibre(TTypeSignal s) {
    return (s >= TS_TensionDC && s <= TS_CourantAC) || (s >= TS_LPResistance && s <= TS_ClampAC);
}
bool AvecModeCalibre(TTypeSignal s) {
    return (s >= TS_TensionDC && s <= TS_CourantAC) || (s >= TS_LPResistance && s <= TS_LPRFesistance);
}

} // namespace

std::string NomFonctionHioki(TTypeSignal signal) {
    if (signal < TS_TensionDC || signal > TS_Diode) return {};
    return kNomsFonctions[signal];
}

TInterfaceHioki::TInterfaceHioki() : fRS232(new TRS232_2004) {
    fRS232->Name = "RS232";
    fRS232->SetTimeOutLecture(100);
    fRS232->Parametre().SetParite(TypeParite::None);
    fRS232->Parametre().GestionDuFlux.Emission.SetDsr(TypeXonXoff::NonGerer);
    fRS232->Parametre().GestionDuFlux.Reception.SetDtr(TypeDTR::Inactif);
    fRS232->SetPauseLecture(50);
    fRS232->SetPauseEcriture(50);
    fRS232->SetPauseEcritureActif(false);
}

TInterfaceHioki::~TInterfaceHioki() {
    delete fRS232;
}

void TInterfaceHioki::Ferme() {
    fRS232->Ferme();
}

void TInterfaceHioki::SetNumPort(int port) {
    if (fRS232->PortSerieOuvert() && fRS232->Parametre().Port() == port) return;
    fRS232->Ferme();
    fRS232->Parametre().SetPort(port);
    if (fRS232->Ouvre()) return;
    const std::string texte = i18n::_("Impossible d'initialiser la communication avec le Hioki sur ce port");
    if (fGenereExceptionOuverture) LeveErreurNiveau1(texte);
    AfficheMessageSerie(texte);
}

void TInterfaceHioki::Envoie(const std::string& commande) {
    fRS232->EcrireLigne(commande + "\r\n");
}

std::string TInterfaceHioki::LireReponse() {
    for (int i = 0; i < 5; ++i) {
        PiroxTraiterMessages();
        std::string ligne = fRS232->LireUneSeuleLigne(50);
        if (!ligne.empty()) return ligne;
    }
    return {};
}

// Sends a query until the meter answers; raises when it never does.
std::string TInterfaceHioki::Question(const std::string& commande) {
    for (int i = 0; i < kQuestionsMax; ++i) {
        Envoie(commande);
        std::string reponse = LireReponse();
        if (!reponse.empty()) return reponse;
    }
    LevePasDeReponse();
}

double TInterfaceHioki::LireValeurHioki() {
    std::string reponse;
    for (int i = 0; i < 10 && reponse.empty(); ++i) {
        Attente(250);
        fRS232->Vider();
        Envoie("FETCh?");
        reponse = LireReponse();
    }
    return Nombre(reponse);
}

TTypeSignal TInterfaceHioki::TypeSignal() {
    Envoie("SENSE:FUNCTION?");
    const std::string reponse = LireReponse();
    if (reponse.empty()) LevePasDeReponse();
    for (int i = TS_TensionDC; i < TS_Diode; ++i) {
        const std::string nom = kNomsFonctions[i];
        if (reponse == nom || reponse == "'" + nom + "'") return static_cast<TTypeSignal>(i);
    }
    return TS_Diode;
}

void TInterfaceHioki::SetTypeSignal(TTypeSignal signal) {
    const std::string nom = NomFonctionHioki(signal);
    if (nom.empty()) return;
    Envoie("SENSE:FUNCTION " + nom);
}

TTypeEchantillonage TInterfaceHioki::Echantillonage() {
    Envoie("SAMPLE:RATE?");
    const std::string reponse = LireReponse();
    if (reponse.empty()) LevePasDeReponse();
    if (reponse.find("FAST") != std::string::npos) return TE_FAST;
    if (reponse.find("MEDIUM") != std::string::npos) return TE_MEDIUM;
    return TE_SLOW;
}

void TInterfaceHioki::SetEchantillonage(TTypeEchantillonage e) {
    static const char* const noms[] = {"FAST", "MEDIUM", "SLOW"};
    if (e < TE_FAST || e > TE_SLOW) return;
    Envoie(std::string("SAMPLE:RATE ") + noms[e]);
}

double TInterfaceHioki::Calibre() {
    const TTypeSignal signal = TypeSignal();
    if (!AvecCalibre(signal)) return 0;
    return Nombre(Question("SENSE:" + NomFonctionHioki(signal) + ":RANGE?"));
}

void TInterfaceHioki::SetCalibre(double calibre) {
    const TTypeSignal signal = TypeSignal();
    if (!AvecCalibre(signal)) return;
    if (!(calibre == calibre)) return; // NaN: no range to send
    const std::string valeur = FloatToStrGeneral(std::clamp(calibre, -20.0, 20.0), 3, '.');
    const std::string commande = "SENSE:" + NomFonctionHioki(signal) + ":RANGE " + valeur;
    if (debug) AfficheMessageSerie(commande);
    Envoie(commande);
}

TModeCalibre TInterfaceHioki::ModeCalibre() {
    const TTypeSignal signal = TypeSignal();
    if (!AvecModeCalibre(signal)) return TMC_Auto;
    Envoie("SENSE:" + NomFonctionHioki(signal) + ":RANGE:AUTO?");
    std::string reponse;
    for (int i = 0; i < kQuestionsMax && reponse.empty(); ++i)
        reponse = LireReponse();
    if (reponse.empty()) LevePasDeReponse();
    return reponse.find("ON") != std::string::npos ? TMC_Auto : TMC_Manuel;
}

void TInterfaceHioki::SetModeCalibre(TModeCalibre mode) {
    const TTypeSignal signal = TypeSignal();
    if (!AvecModeCalibre(signal)) return;
    Envoie("SENSE:" + NomFonctionHioki(signal) + ":RANGE:AUTO " + (mode == TMC_Auto ? "ON" : "OFF"));
    Attente(250);
}
