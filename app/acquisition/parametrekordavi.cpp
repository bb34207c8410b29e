/*
 * Holds the stepper-motor recording settings, publishes them by name for saving and reading, and
 * derives from them the channel word and the coil states for the board. The coil states come from
 * a fixed pattern in automatic mode, or from the typed text through FournirSequence, which also
 * supplies the step count and the test for an empty sequence. After a read, AfterSet runs
 * CorrigeLecture, so values from a document are brought into range and the changes kept as text in
 * CorrectionsLecture.
 */
#include "app/acquisition/parametrekordavi.h"

#include "core/base/langue/i18n.h"

#include <algorithm>
#include <charconv>

const TClasseInfo& TParametreKORDAVI::StaticClassInfo() {
    using C = TParametreKORDAVI;
    using P = TProp<C>;
    // The table ties each saved name to its member. The names of the enumeration values stand in
    // the order of the enum declarations, so a value added to an enum needs its name at the same
    // place here.
    static const TClasseInfo info(
        "TParametreKORDAVI", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<C>,
        {P::Entier("IndexTempsAcquisition", &C::IndexTempsAcquisition),
         P::Champ("CommandeMoteur", tkEnumeration, "TCommandeMoteur", &C::CommandeMoteur,
                  {"CM_Automatique", "CM_Sequence"}),
         P::Champ("ModeAutomatique", tkEnumeration, "TModeAutomatique", &C::ModeAutomatique,
                  {"MA_BiPhase", "MA_DemiPas", "MA_MonoPhase"}),
         P::Champ("SensRotation", tkEnumeration, "TSensRotation", &C::SensRotation, {"SR_Horaire", "SR_AntiHoraire"}),
         P::Entier("NombrePas", &C::NombrePas),
         P::Entier("NombrePasMinute", &C::NombrePasMinute),
         P::Booleen("SignauxUBobine1", &C::SignauxUBobine1),
         P::Booleen("SignauxUBobine2", &C::SignauxUBobine2),
         P::Booleen("SignauxUBobine3", &C::SignauxUBobine3),
         P::Booleen("SignauxUBobine4", &C::SignauxUBobine4),
         P::Booleen("SignauxUCommande1", &C::SignauxUCommande1),
         P::Booleen("SignauxUCommande2", &C::SignauxUCommande2),
         P::Booleen("SignauxUCommande3", &C::SignauxUCommande3),
         P::Booleen("SignauxUCommande4", &C::SignauxUCommande4),
         P::Booleen("SignauxUD1", &C::SignauxUD1),
         P::Booleen("SignauxUD2", &C::SignauxUD2),
         P::Booleen("SignauxUCLR", &C::SignauxUCLR),
         P::Booleen("SignauxUInverseur", &C::SignauxUInverseur),
         P::Booleen("SignauxUHorloge", &C::SignauxUHorloge),
         P::Booleen("SignauxUVitesse", &C::SignauxUVitesse),
         P::Booleen("SignauxVCE", &C::SignauxVCE),
         P::ChaineLarge("Sequence", &C::Sequence),
         P::Booleen("AjouterLesCourbes", &C::AjouterLesCourbes)});
    return info;
}

namespace {
// Built during static initialisation. The table it receives is a local static of StaticClassInfo,
// so it is constructed on first call, whatever the order in which source files are initialised.
const TEnregistreClasse enregistreKORDAVI(TParametreKORDAVI::StaticClassInfo());
}

TParametreKORDAVI::TParametreKORDAVI() : TClassSauvegarde(CreateSpeed) { InitValeur(); }

void TParametreKORDAVI::InitValeur() {
    CommandeMoteur = CM_Automatique;
    ModeAutomatique = MA_BiPhase;
    SensRotation = SR_Horaire;
    NombrePas = 48;
    NombrePasMinute = 120;
    // -1 matches none of the three sets, so every signal flag is cleared.
    ActiveSignaux(-1);
    Sequence.clear();
    AjouterLesCourbes = false;
}

uint16_t TParametreKORDAVI::VoieActive() const {
    // The position in this array is the bit number, so the order must not change. Set 2 of
    // ActiveSignaux turns on UCommande4 (bit 12), VCE (bit 14) and UBobine4 (bit 15), which gives
    // 0xD000.
    const bool bits[16] = {SignauxUCommande1, SignauxUD1,        SignauxUInverseur, SignauxUBobine1,
                           SignauxUCommande2, SignauxUD2,        SignauxUVitesse,   SignauxUBobine2,
                           SignauxUCommande3, SignauxUCLR,       false,             SignauxUBobine3,
                           SignauxUCommande4, SignauxUHorloge,   SignauxVCE,        SignauxUBobine4};
    uint16_t v = 0;
    for (int i = 0; i < 16; ++i)
        if (bits[i]) v = static_cast<uint16_t>(v | (1u << i));
    return v;
}

// Splits the text into lines, trims them and keeps those that are one whole integer. "3; 12 ;x;17"
// gives "3C1": x is not a number, and 17 & 15 is 1.
std::string TParametreKORDAVI::FournirSequence() const {
    std::string texte = Sequence;
    std::replace(texte.begin(), texte.end(), ';', '\n');
    std::string r;
    size_t debut = 0;
    // With <=, the text after the last separator is handled too, even when it is empty; debut then
    // passes the size and the loop ends.
    while (debut <= texte.size()) {
        size_t fin = texte.find('\n', debut);
        if (fin == std::string::npos) fin = texte.size();
        std::string ligne = texte.substr(debut, fin - debut);
        const size_t a = ligne.find_first_not_of(" \t\r");
        const size_t b = ligne.find_last_not_of(" \t\r");
        if (a != std::string::npos) {
            ligne = ligne.substr(a, b - a + 1);
            long long n = 0;
            const char* f = ligne.data() + ligne.size();
            // from_chars does not accept a leading '+', so it is stepped over. The p == f test
            // below refuses trailing text such as "3a", and ec refuses a number too large for long
            // long.
            auto [p, ec] = std::from_chars(ligne.data() + (ligne[0] == '+' ? 1 : 0), f, n);
            // The unsigned conversion keeps the low bits of a negative number, so -1 gives F.
            if (ec == std::errc() && p == f) r += "0123456789ABCDEF"[static_cast<unsigned long long>(n) & 15u];
        }
        debut = fin + 1;
    }
    return r;
}

int32_t TParametreKORDAVI::NombreDePasAcquis() const {
    // In sequence mode the count is that of the accepted lines, not of the typed ones.
    return CommandeMoteur == CM_Automatique ? NombrePas : static_cast<int32_t>(FournirSequence().size());
}

std::string TParametreKORDAVI::SequenceMoteur() const {
    if (CommandeMoteur != CM_Automatique) return FournirSequence();
    // One digit per step, bit n for coil n + 1. Half-stepping alternates one coil and two (1, 3,
    // 2, 6...), the single-phase mode uses one coil and the two-phase mode two neighbours. The
    // string is one cycle, whatever NombrePas is.
    std::string s = ModeAutomatique == MA_DemiPas ? "13264C89" : ModeAutomatique == MA_MonoPhase ? "1248" : "36C9";
    // Reading the cycle backwards turns the motor the other way: "36C9" becomes "9C63".
    if (SensRotation == SR_AntiHoraire) std::reverse(s.begin(), s.end());
    return s;
}

void TParametreKORDAVI::ActiveSignaux(int jeu) {
    // Every signal flag is assigned below from these three tests, so choosing a set also clears
    // what an earlier one had turned on.
    const bool rotation = jeu == 0, bascule = jeu == 1, transistor = jeu == 2;
    SignauxUBobine1 = SignauxUBobine2 = SignauxUBobine3 = rotation;
    SignauxUBobine4 = rotation || transistor;
    SignauxUCommande1 = SignauxUCommande2 = SignauxUCommande3 = rotation || bascule;
    SignauxUCommande4 = rotation || bascule || transistor;
    SignauxUHorloge = rotation || bascule;
    SignauxUInverseur = SignauxUD1 = SignauxUD2 = SignauxUCLR = bascule;
    SignauxVCE = transistor;
    SignauxUVitesse = false;
}

std::string TParametreKORDAVI::CorrigeLecture() {
    std::string lignes;
    auto ligne = [&](const char* nom, const std::string& avant, const std::string& apres) {
        std::string l = i18n::_("%s : %s remplacé par %s");
        // Each pass fills the first "%s" still present, so a translation must keep three of them,
        // in the order name, old value, new value. With fewer, find returns npos and replace
        // throws.
        for (const std::string& v : {i18n::_(nom), avant, apres}) l.replace(l.find("%s"), 2, v);
        lignes += (lignes.empty() ? "" : "\r\n") + l;
    };
    auto entier = [&](const char* nom, int32_t& v, int32_t mini, int32_t maxi) {
        // A number goes to the nearest limit: 1000 steps become 600, and 2 become 4.
        const int32_t c = std::clamp(v, mini, maxi);
        if (c != v) ligne(nom, std::to_string(v), std::to_string(c));
        v = c;
    };
    auto enumeration = [&](const char* nom, auto& v, int32_t maxi, auto defaut) {
        const int32_t i = static_cast<int32_t>(v);
        // An enumeration has no nearest value, so one outside 0..maxi takes its default instead of
        // a limit.
        if (i >= 0 && i <= maxi) return;
        ligne(nom, std::to_string(i), std::to_string(static_cast<int32_t>(defaut)));
        v = defaut;
    };
    enumeration("Acquérir pendant", IndexTempsAcquisition, 4, 0);
    enumeration("Commande du moteur", CommandeMoteur, CM_Sequence, CM_Automatique);
    enumeration("Mode de fonctionnement", ModeAutomatique, MA_MonoPhase, MA_BiPhase);
    enumeration("Sens", SensRotation, SR_AntiHoraire, SR_Horaire);
    entier("Nombre de pas", NombrePas, 4, 600);
    entier("Nombre de pas par minute", NombrePasMinute, 30, 600);
    // A sequence without a single state would record nothing.
    if (CommandeMoteur == CM_Sequence && FournirSequence().empty()) {
        // Tested after the command itself has been corrected, so an unknown command already made
        // automatic does not get a second line here.
        ligne("Commande du moteur", i18n::_("Séquence") + " (" + i18n::_("vide") + ")", i18n::_("Automatique"));
        CommandeMoteur = CM_Automatique;
    }
    return lignes;
}

void TParametreKORDAVI::AfterSet() {
    TClassSauvegarde::AfterSet();
    // Assigned, not appended: a read without corrections empties the report of the one before.
    CorrectionsLecture = CorrigeLecture();
}
