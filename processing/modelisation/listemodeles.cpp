/*
 * Keeps the catalogue of model kinds in one array indexed by kind number, and hands out the name
 * and the formula template of a kind. InitListeModeles fills the array; it is registered while the
 * static objects are built, and ListeModeles also calls it when entry 1 still has no formula.
 * FormuleModele reads fixed templates from the array but writes out the polynomial and the
 * harmonic series itself, because their length depends on options. Parameter names stay between
 * "#" marks until its last step.
 */
#include "processing/modelisation/listemodeles.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "processing/racine/etattraitement.h"

#include <algorithm>

namespace {
struct TNomsGrecs {
    std::string Delta, Tau;
};

// Fixed once, when the library starts.
const TNomsGrecs& NomsGrecs() {
    // The static is built on the first call and then kept, so the references returned by NomDelta
    // and NomTau stay valid and both names stay the same for the whole run.
    static const TNomsGrecs noms = EstWindows9x() ? TNomsGrecs{"delta", "tau"} : TNomsGrecs{"z916z", "z964z"};
    return noms;
}

std::string SansMarques(std::string s) {
    // Every "#" goes, wherever it stands: "#a#*X+#b#" becomes "a*X+b".
    s.erase(std::remove(s.begin(), s.end(), '#'), s.end());
    return s;
}

// The initialiser matters for its side effect, the registration; InitListeModeles only reads the
// value so that it counts as used.
const bool enregistre = EnregistreReconstruction(&InitListeModeles);
} // namespace

const std::string& NomDelta() {
    return NomsGrecs().Delta;
}

const std::string& NomTau() {
    return NomsGrecs().Tau;
}

namespace {
std::array<TNomEtFormuleModelisation, NbModeles>& Liste() {
    // Held inside a function so that the array exists before its first use, even when that use
    // comes from another static initialiser.
    static std::array<TNomEtFormuleModelisation, NbModeles> liste;
    return liste;
}
} // namespace

std::array<TNomEtFormuleModelisation, NbModeles>& ListeModeles() {
    // Built on first use when the library was not initialised with a document yet.
    if (Liste()[1].Formule.empty()) InitListeModeles();
    return Liste();
}

void InitListeModeles() {
    (void)enregistre;
    const std::string& D = NomDelta();
    const std::string& T = NomTau();
    auto& l = Liste();
    // The position is the kind number that FormuleModele and the switches on GenreFit test, so
    // entries must not be moved. The formulas of kinds 3, 16, 17 and 18 are empty here because
    // FormuleModele produces them.
    l[0] = {i18n::_("Choisir un modèle"), ""};
    l[1] = {i18n::_("Linéaire"), "#a#*X"};
    l[2] = {i18n::_("Affine"), "#a#*X+#b#"};
    l[3] = {i18n::_("Polynôme"), ""};
    l[4] = {i18n::_("Parabole"), "#a2#*X^2+#a1#*X+#a0#"};
    l[5] = {i18n::_("Puissance"), "#a#*X^#b#"};
    l[6] = {i18n::_("Exponentiel en X"), "#a#*Exp(#b#*X)"};
    l[7] = {i18n::_("Exponentiel en 1/X"), "#a#*Exp(#b#/X)"};
    l[8] = {"A*(1-exp(-(X-" + D + ")/" + T + "))+V0", "#A#*(1-Exp(-(X-#" + D + "#)/#" + T + "#))+#V0#"};
    l[9] = {"A*exp(-(X-" + D + ")/" + T + ")+V0", "#A#*Exp(-(X-#" + D + "#)/#" + T + "#)+#V0#"};
    l[10] = {i18n::_("Log Népérien"), "#a#+#b#*Ln(X)"};
    l[11] = {i18n::_("Log décimal"), "#a#+#b#*Log(X)"};
    l[12] = {i18n::_("Sinus"), "#V0#+#Vm#*sin(2*pi*#F#*X+#Phi#)"};
    l[13] = {i18n::_("Cosinus"), "#V0#+#Vm#*cos(2*pi*#F#*X+#Phi#)"};
    l[14] = {i18n::_("Sinus amorti"), "#Yo#+#Ym#*Exp(-#m#*2*pi*#Fo#*X)*sin(2*pi*#Fo#*X+#Phi#)"};
    l[15] = {i18n::_("Cosinus amorti"), "#Yo#+#Ym#*exp(-#m#*2*pi*#Fo#*X)*cos(2*pi*#Fo#*X+#Phi#)"};
    l[16] = {i18n::_("Série Sinus"), ""};
    l[17] = {i18n::_("Série Cosinus"), ""};
    l[18] = {i18n::_("Modèle Utilisateur"), ""};
    l[19] = {i18n::_("Constante"), "#a#"};
}

std::string NomModele(int typeModele) {
    if (typeModele < 0 || typeModele >= NbModeles) return {};
    return ListeModeles()[static_cast<size_t>(typeModele)].Nom;
}

std::string FormuleModele(int typeModele, int options, const std::string& formuleUtilisateur,
                          bool garderMarques) {
    std::string f;
    if (typeModele == 3) {
        // Degree 2 gives "#a0#+#a1#*X^1+#a2#*X^2". Degree 8 already has nine coefficients, which
        // is MaxCoeff.
        const int n = std::clamp(options, 0, 8);
        f = "#a0#";
        for (int k = 1; k <= n; ++k)
            f += "+#a" + std::to_string(k) + "#*X^" + std::to_string(k);
    } else if (typeModele == 16 || typeModele == 17) {
        // At least one harmonic is written. Each one has its own amplitude, frequency and phase,
        // numbered from 1: V1, F1, Phi1, then V2, F2, Phi2.
        const int n = std::clamp(options, 1, 4);
        const std::string fn = typeModele == 16 ? "sin" : "cos";
        f = "#V0#";
        for (int k = 1; k <= n; ++k) {
            const std::string ks = std::to_string(k);
            f += "+#V" + ks + "#*" + fn + "(2*pi*#F" + ks + "#*X+#Phi" + ks + "#)";
        }
    } else if (typeModele == 18) {
        f = formuleUtilisateur;
    } else if (typeModele >= 0 && typeModele < NbModeles) {
        // A kind outside the catalogue reaches neither branch and leaves the formula empty.
        f = ListeModeles()[static_cast<size_t>(typeModele)].Formule;
    }
    return garderMarques ? f : SansMarques(f);
}
