#include "drivers/usb/interfacehioki.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "shared/runtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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

// The longest answer line taken from the meter.
constexpr unsigned kLongueurReponse = 50;

std::string Majuscules(std::string t) {
    for (char& c : t)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

std::string SansBlancs(const std::string& t) {
    const size_t d = t.find_first_not_of(" \t");
    if (d == std::string::npos) return {};
    return t.substr(d, t.find_last_not_of(" \t") - d + 1);
}

// The meter's own error answers.
bool ReponseErreur(const std::string& texte) {
    const std::string m = Majuscules(SansBlancs(texte));
    return m == "NAN" || m == "+NAN" || m == "-NAN" || m.rfind("ERROR", 0) == 0 || m == "ERR";
}

[[noreturn]] void LeveSansRapport(const std::string& question, const std::string& reponse) {
    LeveErreurNiveau1(i18n::_("Réponse inattendue du hioki à la question") + " " + question + " : " +
                      reponse);
}

void Attente(int ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fin) {
        if (PiroxEscapeEnfonce()) LeveArret();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A number answer of the meter; "." and "," both read as the decimal mark, whatever the user's
// separator. Its overload value (9.9E+37, either sign) is out of range, NAN and ERROR are its error
// answers, and any other text is no answer to the question asked.
double Nombre(const std::string& question, const std::string& texte) {
    if (ReponseErreur(texte))
        LeveErreurNiveau1(i18n::_("Le hioki signale une erreur de mesure :") + " " + texte);
    double v = 0;
    if (!TexteVersFlottant(texte, v)) LeveSansRapport(question, texte);
    if (std::fabs(v) >= 9.9e37)
        LeveErreurNiveau1(i18n::_("Mesure hors calibre : le hioki indique un dépassement") + " (" +
                          SansBlancs(texte) + ")");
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

std::vector<double> CalibresHioki(TTypeSignal signal) {
    switch (signal) {
    case TS_TensionDC:
    case TS_TensionAC:
        return {0.1, 1, 10, 100, 1000};
    case TS_CourantDC:
    case TS_CourantAC:
        return {0.01, 0.1, 1, 10};
    case TS_Resistance:
    case TS_LPResistance:
    case TS_FResistance:
    case TS_LPRFesistance:
        return {100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    case TS_ClampDC:
    case TS_ClampAC:
        return {10, 100, 1000};
    default:
        return {};
    }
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

// Up to 5 reads of one whole line; a line cut short is kept in the ring and completed by the next
// read, a line too long is dropped with the rest of what came, and refused.
TInterfaceHioki::TReponse TInterfaceHioki::LireReponse() {
    std::string partiel;
    for (int i = 0; i < 5; ++i) {
        PiroxTraiterMessages();
        std::string ligne;
        switch (fRS232->LireLigneBornee(kLongueurReponse, ligne)) {
        case TRS232_2004::TLigne::Complete:
            if (!ligne.empty()) return {TReponse::Ligne, ligne};
            break;
        case TRS232_2004::TLigne::TropLongue:
            fRS232->ViderReception();
            LeveErreurNiveau1(
                i18n::_("Réponse du hioki trop longue : plus de 50 caractères sans fin de ligne"));
        case TRS232_2004::TLigne::Incomplete:
            partiel = ligne;
            break;
        }
    }
    return {partiel.empty() ? TReponse::Rien : TReponse::Incomplete, partiel};
}

// The answer line of a question stands alone: a line after it means that it answered an earlier
// question, come late.
void TInterfaceHioki::VerifieSeule(const std::string& question, const std::string& reponse) {
    struct TDelai {
        TRS232_2004& port;
        int avant;
        ~TDelai() { port.SetTimeOutLecture(avant); }
    } delai{*fRS232, fRS232->TimeOutLecture()};
    if (AttenteLigneSuivante >= 0) fRS232->SetTimeOutLecture(AttenteLigneSuivante);
    for (int i = 0; i < 2; ++i) {
        std::string suite;
        const TRS232_2004::TLigne l = fRS232->LireLigneBornee(kLongueurReponse, suite);
        if (!suite.empty() || l == TRS232_2004::TLigne::TropLongue) {
            fRS232->ViderReception();
            LeveSansRapport(question, reponse);
        }
        if (l != TRS232_2004::TLigne::Complete) return;
    }
}

// The outcome of a question that got no whole line.
void TInterfaceHioki::LeveSansReponse(const TReponse& derniere) {
    if (derniere.Etat == TReponse::Incomplete) {
        fRS232->ViderReception();
        LeveErreurNiveau1(i18n::_("Réponse du hioki incomplète (sans fin de ligne) :") + " " +
                          derniere.Texte);
    }
    LevePasDeReponse();
}

// Sends a query until the meter answers a whole line (an answer left over from an earlier
// question is purged first); raises when it never does.
std::string TInterfaceHioki::Question(const std::string& commande) {
    TReponse r;
    for (int i = 0; i < kQuestionsMax; ++i) {
        fRS232->ViderReception();
        Envoie(commande);
        r = LireReponse();
        if (r.Etat == TReponse::Ligne) {
            VerifieSeule(commande, r.Texte);
            return r.Texte;
        }
    }
    LeveSansReponse(r);
}

double TInterfaceHioki::LireValeurHioki() {
    TReponse r;
    for (int i = 0; i < 10 && r.Etat != TReponse::Ligne; ++i) {
        Attente(250);
        fRS232->Vider();
        Envoie("FETCh?");
        r = LireReponse();
    }
    if (r.Etat != TReponse::Ligne) LeveSansReponse(r);
    VerifieSeule("FETCh?", r.Texte);
    return Nombre("FETCh?", r.Texte);
}

TTypeSignal TInterfaceHioki::TypeSignal() {
    const std::string question = "SENSE:FUNCTION?";
    fRS232->ViderReception();
    Envoie(question);
    const TReponse r = LireReponse();
    if (r.Etat != TReponse::Ligne) LeveSansReponse(r);
    const std::string& reponse = r.Texte;
    VerifieSeule(question, reponse);
    for (int i = TS_TensionDC; i <= TS_Diode; ++i) {
        const std::string nom = kNomsFonctions[i];
        if (reponse == nom || reponse == "'" + nom + "'") return static_cast<TTypeSignal>(i);
    }
    // Only the meter's own function names are functions: its error, the answer to another question
    // or an unknown word is refused.
    if (ReponseErreur(reponse))
        LeveErreurNiveau1(i18n::_("Le hioki signale une erreur de mesure :") + " " + reponse);
    LeveSansRapport(question, reponse);
}

void TInterfaceHioki::SetTypeSignal(TTypeSignal signal) {
    const std::string nom = NomFonctionHioki(signal);
    if (nom.empty()) return;
    Envoie("SENSE:FUNCTION " + nom);
}

TTypeEchantillonage TInterfaceHioki::Echantillonage() {
    const std::string question = "SAMPLE:RATE?";
    fRS232->ViderReception();
    Envoie(question);
    const TReponse r = LireReponse();
    if (r.Etat != TReponse::Ligne) LeveSansReponse(r);
    VerifieSeule(question, r.Texte);
    const std::string m = Majuscules(r.Texte);
    if (m.find("FAST") != std::string::npos) return TE_FAST;
    if (m.find("MEDIUM") != std::string::npos) return TE_MEDIUM;
    if (m.find("SLOW") != std::string::npos) return TE_SLOW;
    LeveSansRapport(question, r.Texte);
}

void TInterfaceHioki::SetEchantillonage(TTypeEchantillonage e) {
    static const char* const noms[] = {"FAST", "MEDIUM", "SLOW"};
    if (e < TE_FAST || e > TE_SLOW) return;
    Envoie(std::string("SAMPLE:RATE ") + noms[e]);
}

double TInterfaceHioki::Calibre() {
    const TTypeSignal signal = TypeSignal();
    if (!AvecCalibre(signal)) return 0;
    const std::string question = "SENSE:" + NomFonctionHioki(signal) + ":RANGE?";
    const std::string reponse = Question(question);
    const double v = Nombre(question, reponse);
    // Any other number is the answer to another question (a reading, come out of step).
    for (double c : CalibresHioki(signal))
        if (std::fabs(v - c) <= c * 1e-6) return c;
    LeveSansRapport(question, reponse);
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
    const std::string question = "SENSE:" + NomFonctionHioki(signal) + ":RANGE:AUTO?";
    fRS232->ViderReception();
    Envoie(question);
    TReponse r;
    for (int i = 0; i < kQuestionsMax && r.Etat != TReponse::Ligne; ++i)
        r = LireReponse();
    if (r.Etat != TReponse::Ligne) LeveSansReponse(r);
    VerifieSeule(question, r.Texte);
    const std::string m = Majuscules(r.Texte);
    if (m.find("OFF") != std::string::npos) return TMC_Manuel;
    if (m.find("ON") != std::string::npos) return TMC_Auto;
    LeveSansRapport(question, r.Texte);
}

void TInterfaceHioki::SetModeCalibre(TModeCalibre mode) {
    const TTypeSignal signal = TypeSignal();
    if (!AvecModeCalibre(signal)) return;
    Envoie("SENSE:" + NomFonctionHioki(signal) + ":RANGE:AUTO " + (mode == TMC_Auto ? "ON" : "OFF"));
    Attente(250);
}
