// Texts, unit identifiers and sensor identifiers of the acquisition library, and the small text
// routines its operations share.
#pragma once

#include "core/base/langue/i18n.h"
#include "shared/safecall.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace textesacquisition {
using i18n::_;

inline const std::string IDF_NUL = "{00000000-0000-0000-0000-000000000000}";

// A driver's reading that found the sample stream damaged (a word lost, doubled or foreign) says so
// without a count, or with its block's: the run gives how many points it kept. Any other error is
// left as it is.
inline std::exception_ptr AvecPointsConserves(std::exception_ptr erreur, int32_t conserves) {
    if (!erreur) return erreur;
    try {
        std::rethrow_exception(erreur);
    } catch (const EOleSysError& e) {
        // A timed block's own count is replaced by the run's.
        const std::string texte =
            _("Le flux de mesures du boîtier d'acquisition est incohérent : un mot a été "
              "perdu, doublé ou ajouté.");
        if (std::string(e.what()).rfind(texte, 0) != 0) return erreur;
        std::string c = _(" Points conservés : %d.");
        c.replace(c.find("%d"), 2, std::to_string(conserves));
        return std::make_exception_ptr(EOleSysError(texte + c, e.ErrorCode, e.HelpContext));
    } catch (...) {
        return erreur;
    }
}

// A run that kept fewer than two points counts as not started: a message of the sample stream that
// said what it kept says that nothing was recorded. Any other error is left as it is.
inline std::exception_ptr RienEnregistre(std::exception_ptr erreur) {
    if (!erreur) return erreur;
    try {
        std::rethrow_exception(erreur);
    } catch (const EArretUtilisateur& e) {
        // A run stopped for its box pulled out.
        return std::make_exception_ptr(EArretUtilisateur(std::string(e.what()) + _(" Aucun point n'a été enregistré.")));
    } catch (const EOleSysError& e) {
        if (e.ErrorCode == CODE_ARRET)
            return std::make_exception_ptr(
                EOleSysError(std::string(e.what()) + _(" Aucun point n'a été enregistré."), e.ErrorCode, e.HelpContext));
        const std::string incoherent =
            _("Le flux de mesures du boîtier d'acquisition est incohérent : un mot a été "
              "perdu, doublé ou ajouté.");
        const std::string message = e.what();
        std::string texte;
        if (message.rfind(incoherent, 0) == 0)
            texte = incoherent + _(" Aucun point n'a été enregistré.");
        else if (message == _("Le boîtier d'acquisition ne transmet plus de mesures. Les points déjà mesurés "
                              "sont conservés."))
            texte =
                _("Le boîtier d'acquisition ne transmet plus de mesures. Aucun point n'a été enregistré.");
        else
            return erreur;
        return std::make_exception_ptr(EOleSysError(texte, e.ErrorCode, e.HelpContext));
    } catch (...) {
        return erreur;
    }
}

// A start or an automatic setting asked while a run is on (from a window served during it) is
// refused: the run goes on.
[[noreturn]] inline void RefusAcquisitionEnCours() {
    throw EOleSysError(_("Une acquisition est déjà en cours"), CODE_INFORMATION);
}

// Units.
inline const std::string UNITE_TEMPS = "{69405710-DA29-48F9-BF51-15267642CEF1}";
inline const std::string UNITE_FREQUENCE = "{0B40F490-1268-4841-8022-0945716C5EA8}";
inline const std::string UNITE_VOLT = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
inline const std::string UNITE_AMPERE = "{E315B20B-286F-4C89-8A06-444FA952FD2D}";
inline const std::string UNITE_DECIBEL = "{566FDDC9-57E6-49C4-B922-EC769D1BD5EE}";
inline const std::string UNITE_CONDUCTANCE = "{291BC8D9-EBAE-4B73-BBD4-F722872A7313}";
inline const std::string UNITE_CONDUCTIVITE = "{C509ABE9-9D5D-406B-956D-A994167E17D7}";
inline const std::string UNITE_CO2_DISSOUS = "{A2AE7860-7E41-11DD-AD8B-0800200C9A66}";
inline const std::string UNITE_PUISSANCE_TRMS = "{71D42EC3-9BFD-48EB-A06A-0945C2F0118D}";
inline const std::string UNITE_PUISSANCE = "{BC67FED1-F071-4C22-8996-D0D81BBCF47E}";
inline const std::string UNITE_ENERGIE = "{83068DF8-F08F-4F76-AEF9-72FC8AE1DBE1}";

// Sensors.
inline bool EstCapteurSon(int32_t id) { return id == 811 || id == 1067; }
inline bool EstCapteurCO2(int32_t id) { return id == 516 || id == 560 || id == 1076; }
inline bool EstCapteurCourantWattmetre(int32_t id) { return id == 828 || id == 829 || id == 1341; }
inline constexpr int32_t ID_VOLTMETRE = 830;
inline const std::string CAPTEUR_SON_X1 = "{2BB8D5DF-C17B-427C-973A-E6095F303E6F}";
inline const std::string CAPTEUR_SON_X2 = "{B8EC0037-B7DC-4404-9443-9EBD0037CC35}";
inline const std::string PAIRE_A_1 = "{DC776D63-FACA-48CD-8EF2-2D66F9C6C65D}";
inline const std::string PAIRE_A_2 = "{4E0B6259-AD76-4B09-953B-2479662F4027}";
inline const std::string PAIRE_B_1 = "{89D44E08-D49E-40C4-9235-0C670D8B1385}";
inline const std::string PAIRE_B_2 = "{571B7ED8-1975-46D5-B3E1-512E02D7AFFF}";

// Abscissa sensor identifiers of the timed, step-by-step and XY modes.
inline const std::string IDF_X_TEMPS = "Temps";
inline const std::string IDF_X_PASAPAS = "PasAPas";
inline const std::string IDF_X_ENTREE = "Entree";

// Translated texts.
inline std::string TxtTemps() { return _("Temps_"); }
inline std::string TxtFrequence_() { return _("Fréquence_"); }
inline std::string TxtFrequence() { return _("Fréquence"); }
inline std::string TxtPuissance() { return _("Puissance_"); }
inline std::string TxtEnergie() { return _("Energie_"); }
inline std::string TxtClavier() { return _("Clavier_"); }
inline std::string TxtConductance() { return _("Conductance_"); }
inline std::string TxtConductivite() { return _("Conductivité_"); }
inline std::string TxtCO2Dissous() { return _("CO2 dissous_"); }
inline std::string TxtX() { return _("x"); }
inline std::string TxtEA() { return _("EA"); }
inline std::string TxtSA() { return _("SA"); }

// Upper case of the ASCII letters (names compared here are ASCII).
inline std::string Majuscules(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}
inline bool EgauxSansCasse(std::string_view a, std::string_view b) { return Majuscules(a) == Majuscules(b); }
inline std::string Trim(std::string_view s) {
    size_t d = 0, f = s.size();
    while (d < f && static_cast<unsigned char>(s[d]) <= ' ') ++d;
    while (f > d && static_cast<unsigned char>(s[f - 1]) <= ' ') --f;
    return std::string(s.substr(d, f - d));
}
// The first "%s" of a text replaced by a value.
inline std::string RemplaceS(std::string texte, const std::string& valeur) {
    const size_t p = texte.find("%s");
    if (p != std::string::npos) texte.replace(p, 2, valeur);
    return texte;
}
// Lines of a text cut at CR LF, CR or LF (a last empty line is not counted).
std::vector<std::string> LignesDe(const std::string& texte);
} // namespace textesacquisition
