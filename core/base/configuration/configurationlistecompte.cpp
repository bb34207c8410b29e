/*
 * Keeps an ordered list of profile names and the name of the current one. Position 0 has a role of
 * its own: it is created on demand, refuses renaming and deletion, and gives an empty tag suffix.
 * The current profile is kept by name, not by position, so removing another entry does not shift
 * it. CompteActu checks that name against the list when it is asked for, and falls back to
 * position 0.
 */
#include "core/base/configuration/configurationlistecompte.h"

#include "core/base/langue/i18n.h"
#include "core/base/erreurs/erreurs.h"

#include <stdexcept>

using i18n::_;

namespace {
std::string Majuscules(std::string s) {
    // Converts ASCII letters only; bytes of accented characters stay as they are.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Trim(const std::string& t) {
    size_t d = t.find_first_not_of(" \t\r\n");
    if (d == std::string::npos) return {};
    size_t f = t.find_last_not_of(" \t\r\n");
    return t.substr(d, f - d + 1);
}
} // namespace

const TClasseInfo& TConfiguration_ListeCompte::StaticClassInfo() {
    using P = TProp<TConfiguration_ListeCompte>;
    static const TClasseInfo info(
        "TConfiguration_ListeCompte", &TClassSauvegarde::StaticClassInfo(),
        FabriqueDe<TConfiguration_ListeCompte>,
        {
            P::Acces("ListeCompteText", tkWString, "WideString",
                     &TConfiguration_ListeCompte::GetListeCompteTextPublie,
                     &TConfiguration_ListeCompte::SetListeCompteText),
            P::Acces("CompteActu", tkWString, "WideString", &TConfiguration_ListeCompte::GetCompteActuPublie,
                     &TConfiguration_ListeCompte::SetCompteActu),
        });
    return info;
}

void TConfiguration_ListeCompte::AssureDefaut() {
    if (FData.empty()) FData.emplace_back(CompteDefaut);
}

// Returns the list as it stands, without adding the default profile, so publishing the property
// does not alter the object.
std::string TConfiguration_ListeCompte::GetListeCompteTextPublie() const {
    std::string s;
    for (const std::string& n : FData) {
        s += n;
        s += "\r\n";
    }
    return s;
}

std::string TConfiguration_ListeCompte::ListeCompteText() {
    AssureDefaut();
    return GetListeCompteTextPublie();
}

void TConfiguration_ListeCompte::SetListeCompteText(std::string texte) {
    FData.clear();
    size_t d = 0;
    while (d < texte.size()) {
        // CR, LF and CR LF each end one line, and blank lines are dropped: " bureau ", an empty
        // line and "atelier" give BUREAU and ATELIER.
        size_t f = texte.find_first_of("\r\n", d);
        if (f == std::string::npos) f = texte.size();
        std::string ligne = texte.substr(d, f - d);
        if (!Trim(ligne).empty()) FData.push_back(Majuscules(Trim(ligne)));
        d = f;
        if (d < texte.size() && texte[d] == '\r') ++d;
        if (d < texte.size() && texte[d] == '\n') ++d;
    }
}

int TConfiguration_ListeCompte::IndexCompte(const std::string& aNom) const {
    const std::string n = Majuscules(aNom);
    for (size_t k = 0; k < FData.size(); ++k)
        if (Majuscules(FData[k]) == n) return static_cast<int>(k);
    return -1;
}

std::string TConfiguration_ListeCompte::CompteActu() {
    // Covers a current profile that was deleted or not yet chosen. It works on an empty list too,
    // because selecting position 0 first creates the default.
    if (IndexCompte(FCompteActu) < 0 || FCompteActu.empty()) SelectionneUnCompte(0);
    return FCompteActu;
}

std::string TConfiguration_ListeCompte::ValideNomCompte(const std::string& aNom) const {
    // Normalised before the checks, so "bureau 2" is accepted as "BUREAU 2", while accented
    // letters stay outside the permitted set and are refused.
    std::string nom = Majuscules(Trim(aNom));
    if (nom.empty()) LeveErreurNiveau1(_("Ce nom est invalide car il ne comporte que des espaces."));
    for (char c : nom)
        if (!(c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_'))
            LeveErreurNiveau1(
                _("Le nom comporte au moins un caractère invalide") + "\r\n" +
                _("Les caractères valides sont : \"a\"..\"z\" , \"0\"..\"9\" ,\" \" et  \"_\""));
    // A profile's own present name counts as used, so renaming it to the same name is refused.
    if (IndexCompte(nom) >= 0) LeveErreurNiveau1(_("Une configuration porte déja ce nom."));
    return nom;
}

void TConfiguration_ListeCompte::ValideIndex(int aIndex, bool aSelection) {
    AssureDefaut();
    if (aIndex < 0 || aIndex >= static_cast<int>(FData.size()))
        LeveErreurNiveau1(_("Cette configuration n'existe pas."));
    // Position 0 may be selected but not changed: callers that rename or delete pass false.
    if (aIndex == 0 && !aSelection)
        LeveErreurNiveau1(_("Impossible de faire cette opération sur cette configuration."));
}

void TConfiguration_ListeCompte::AjouteUnCompte(const std::string& aNom) {
    if (FData.empty()) {
        FData.emplace_back(CompteDefaut);
        return;
    }
    FData.push_back(ValideNomCompte(aNom));
}

void TConfiguration_ListeCompte::RenomeUnCompte(int aIndex, const std::string& aNom) {
    // Both checks come before the list is touched, so a refused name or position leaves it
    // unchanged. On success the renamed profile also becomes the current one.
    std::string nom = ValideNomCompte(aNom);
    ValideIndex(aIndex, false);
    FData[static_cast<size_t>(aIndex)] = nom;
    SelectionneUnCompte(aIndex);
}

void TConfiguration_ListeCompte::SupprimeUnCompte(int aIndex) {
    ValideIndex(aIndex, false);
    // The current name is left alone; if it was the one removed, the next CompteActu selects
    // position 0.
    FData.erase(FData.begin() + aIndex);
}

void TConfiguration_ListeCompte::SelectionneUnCompte(int aIndex) {
    // A negative position means the first profile, whereas one past the end is refused by
    // ValideIndex.
    if (aIndex < 0) aIndex = 0;
    ValideIndex(aIndex, true);
    FCompteActu = FData[static_cast<size_t>(aIndex)];
}

void TConfiguration_ListeCompte::SelectionneUnCompte(const std::string& aNom) {
    // An unknown name must not pass as -1, which would select the first profile. The list size is
    // used instead: with three profiles it gives 3, which ValideIndex refuses.
    SelectionneUnCompte(IndexCompte(aNom) < 0 ? static_cast<int>(FData.size()) : IndexCompte(aNom));
}

std::string TConfiguration_ListeCompte::GetCompteActu_fic() {
    AssureDefaut();
    const std::string actu = CompteActu();
    // Position decides, not the text "DEFAUT": whichever name stands first gives the empty suffix.
    return IndexCompte(actu) == 0 ? std::string() : actu;
}
