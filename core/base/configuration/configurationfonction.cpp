/*
 * Answers configuration keys by combining the declarations of the function file with the user's
 * values from the option file, and writes those values back. Construction runs Lecture; the
 * options are then read through ReadOption, which AfterSet calls, or Lecture itself when there is
 * no function file. In profile mode the option file holds the profile list and one block per
 * profile, but only the current profile's values are in memory. Saving therefore copies the other
 * blocks as text from the old file before replacing it. The destructor saves unless FSaveOnDestroy
 * is off.
 */
#include "core/base/configuration/configurationfonction.h"

#include "core/base/texte/expressionreguliere.h"
#include "core/base/xml/fichierblocs.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// For example, "Mon Soft-2" becomes "MonSoft2".
std::string SansBlancsNiTirets(std::string s) {
    std::erase(s, ' ');
    std::erase(s, '-');
    return s;
}

// The name as a literal of a free-spacing expression: a blank in a profile name must stay a blank.
std::string EchappeExpression(const std::string& texte) {
    std::string r;
    for (char c : texte) {
        const bool simple = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            c == '_' || static_cast<unsigned char>(c) >= 0x80;
        if (!simple) r += '\\';
        r += c;
    }
    return r;
}

// The set has already sorted the values and removed duplicates: adding B, A, B gives A then B,
// each followed by CR LF.
std::string Lignes(const std::set<std::string>& valeurs) {
    std::string s;
    for (const std::string& v : valeurs) {
        s += v;
        s += "\r\n";
    }
    return s;
}
} // namespace

const TClasseInfo& TConfiguration_Fonction::StaticClassInfo() {
    using P = TProp<TConfiguration_Fonction>;
    static const TClasseInfo info(
        "TConfiguration_Fonction", &TClassSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Champ("NomSoft", tkUString, "UnicodeString", &TConfiguration_Fonction::NomSoft),
            P::Objet("Fonctions", "TCollection", &TConfiguration_Fonction::Fonctions),
        });
    return info;
}

std::string TConfiguration_Fonction::SeparateurBlocs() {
    return "\r\r<!--" + std::string(103, '*') + "-->\r\r";
}

TConfiguration_Fonction::TConfiguration_Fonction(const std::string& aNomLogiciel, bool aOption_fct_user,
                                                 const std::string& aNomFichier_Option,
                                                 const std::string& aNomFichier_Fonction)
    : NomSoft(aNomLogiciel), FNomFichier_Option(aNomFichier_Option),
      FNomFichier_Fonction(aNomFichier_Fonction), fNomLogiciel(SansBlancsNiTirets(aNomLogiciel)),
      fOption_fct_user(aOption_fct_user) {
    // Set before Lecture, so that both flags are in force for the first read.
    fAvecSignature = true;
    fVerifSignatureOuverture = true;
    try {
        Lecture();
    } catch (...) {
        FSaveOnDestroy = false;
        throw;
    }
}

TConfiguration_Fonction::~TConfiguration_Fonction() {
    if (!FSaveOnDestroy) return;
    try {
        // SetValue changes memory alone, so this is the last chance for unsaved options to reach
        // the file.
        SaveOption();
    } catch (...) {
        // Saving at the end never stops the program.
    }
}

void TConfiguration_Fonction::Lecture() {
    try {
        std::error_code e;
        // With an error code, exists returns false instead of throwing, so a path that cannot be
        // examined is handled like a missing file.
        if (FNomFichier_Fonction.empty() || !std::filesystem::exists(FNomFichier_Fonction, e)) {
            Fonctions.Clear();
            // Without declarations every key reads empty; the profiles are still those of the option file.
            ReadOption();
            return;
        }
        Lire(FNomFichier_Fonction, "CONFIGURATION");
    } catch (...) {
        Fonctions.Clear();
        throw;
    }
}

void TConfiguration_Fonction::Ecriture() {
    Ecrire(FNomFichier_Fonction, "CONFIGURATION", true);
}

void TConfiguration_Fonction::AfterSet() {
    ReadOption();
}

// Gives "OPT" outside profile mode and for the first profile, and "OPTBUREAU" when the current
// profile is BUREAU.
std::string TConfiguration_Fonction::TagOption() {
    return "OPT" + (fOption_fct_user ? FConfiguration_ListeCompte.GetCompteActu_fic() : std::string());
}

void TConfiguration_Fonction::ReadOption() {
    // The profile list comes first because the tag of the option block depends on the current
    // profile it names.
    if (fOption_fct_user && !FNomFichier_Option.empty())
        FConfiguration_ListeCompte.Lire(FNomFichier_Option, "ListeCompte");
    LitOptionsCompteActu();
}

void TConfiguration_Fonction::LitOptionsCompteActu() {
    try {
        // Emptied before reading, so values of the previously selected profile cannot remain.
        // After a failed read the list is emptied again, and keys fall back to their declared
        // defaults.
        FConfiguration_Option.Vider();
        if (!FNomFichier_Option.empty()) FConfiguration_Option.Lire(FNomFichier_Option, TagOption());
    } catch (...) {
        FConfiguration_Option.Vider();
    }
}

// Works on the raw text of the option file, without parsing the values. Callers must run it before
// the file is replaced, because the old file is the source of these blocks. A profile that is no
// longer listed is not looked for, so its block disappears at the next save.
std::string TConfiguration_Fonction::BlocsDesAutresComptes(const std::string& aNomIgnore,
                                                           bool sansCompteActu) {
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    // A missing file (first save of a fresh installation) holds no block.
    if (!fichierblocs::LitTexte(FNomFichier_Option, texte, taille, bom)) return {};

    // Called before the list is copied: on an empty list it adds the default profile, which the
    // copy must contain.
    const std::string actu = FConfiguration_ListeCompte.CompteActu();
    std::string blocs;
    const std::vector<std::string> comptes = FConfiguration_ListeCompte.FData;
    for (size_t i = 0; i < comptes.size(); ++i) {
        const std::string& nom = comptes[i];
        // The current profile is written again after the others: never copied, so never twice.
        if (nom == aNomIgnore || (sansCompteActu && nom == actu)) continue;
        // The first profile has no suffix, in agreement with TagOption.
        const std::string suffixe = i == 0 ? std::string() : nom;
        // The flags ignore case, ignore blanks in the pattern and let a dot match line ends. The
        // blank required after the name keeps the empty suffix from matching "<OPTBUREAU ...>".
        // The lazy body ends at the first closing tag whose name repeats group 1, so BUREAU stops
        // at "</OPTBUREAU>".
        TExpressionReguliere re("(?i)(?x)(?s)<OPT(" + EchappeExpression(suffixe) + R"()\s.+?>.+?</OPT\1>)");
        if (re.Cherche(texte) && !re.Groupe(0).empty()) {
            blocs += SeparateurBlocs();
            blocs += re.Groupe(0);
        }
    }
    // A closing separator sets off the block SaveOption adds next. With no block found the result
    // stays empty, and callers append nothing.
    if (!blocs.empty()) blocs += SeparateurBlocs();
    return blocs;
}

namespace {

// The option file is written whole into a private file beside it (mode 0600), flushed, then renamed
// over it: a failure leaves the previous file as it was, and no other user reads the options.
void EcritAtomique(const std::string& nom, const std::function<void(const std::string&)>& ecrit) {
    const std::string temporaire = nom + ".tmp";
    // The mode given to open applies only when the file is created; fchmod also covers a temporary
    // file left by an earlier run.
    const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("Impossible d'écrire le fichier " + temporaire);
    ::fchmod(fd, 0600);
    ::close(fd);
    try {
        ecrit(temporaire);
        const int f = ::open(temporaire.c_str(), O_RDONLY | O_CLOEXEC);
        if (f >= 0) {
            ::fsync(f);
            ::close(f);
        }
        // Both names are in the same directory, so the rename stays within one file system and
        // replaces the target in one step.
        std::filesystem::rename(temporaire, nom);
    } catch (...) {
        // The error code keeps a failed removal from replacing the error that is thrown again
        // below.
        std::error_code e;
        std::filesystem::remove(temporaire, e);
        throw;
    }
}

} // namespace

void TConfiguration_Fonction::SaveListeCompte() {
    if (!fOption_fct_user || FNomFichier_Option.empty()) return;
    // The current profile is included here, with its block as it stands on disk: option values
    // changed in memory are not written by this method.
    const std::string blocs = BlocsDesAutresComptes(std::string(), false);
    EcritAtomique(FNomFichier_Option, [&](const std::string& f) {
        FConfiguration_ListeCompte.Ecrire(f, "ListeCompte", true);
        if (!blocs.empty()) fichierblocs::EcritFichier(f, {blocs}, false);
    });
}

void TConfiguration_Fonction::SaveOption(const std::string& aNomIgnoreConfiguration) {
    if (FNomFichier_Option.empty()) return;
    if (!fOption_fct_user) {
        EcritAtomique(FNomFichier_Option,
                      [&](const std::string& f) { FConfiguration_Option.Ecrire(f, "OPT", true); });
        return;
    }
    // With DEFAUT, BUREAU and ATELIER listed and BUREAU current, the new file receives the list,
    // the old blocks OPT and OPTATELIER, then OPTBUREAU from memory. Naming ATELIER as ignored
    // leaves its block out.
    const std::string blocs = BlocsDesAutresComptes(aNomIgnoreConfiguration, true);
    EcritAtomique(FNomFichier_Option, [&](const std::string& f) {
        FConfiguration_ListeCompte.Ecrire(f, "ListeCompte", true);
        if (!blocs.empty()) fichierblocs::EcritFichier(f, {blocs}, false);
        FConfiguration_Option.Ecrire(f, TagOption(), false);
    });
}

TFonction_Soft* TConfiguration_Fonction::Declaration(int32_t aTypeFonction) const {
    for (int k = 0; k < Fonctions.Count(); ++k) {
        auto* f = Fonctions.Item<TFonction_Soft>(k);
        if (f && f->TypeFonction == aTypeFonction) return f;
    }
    return nullptr;
}

// The declaration decides first: an undeclared key gives an empty value even if the option list
// holds one, and a stored value counts only for an option. With default 5 and stored value 8, an
// option reads 8 and another key reads 5.
TVariantConfig TConfiguration_Fonction::GetValueVar(int32_t aTypeFonction) {
    const TFonction_Soft* f = Declaration(aTypeFonction);
    if (!f) return {};
    if (f->EstOption() && FConfiguration_Option.GetIndex(aTypeFonction) >= 0)
        return FConfiguration_Option.GetValueVar(aTypeFonction);
    return f->ValeurDefaut;
}

// Like the other typed readers, it goes through the virtual GetValueVar, so overriding that method
// changes them too.
double TConfiguration_Fonction::GetValueDouble(int32_t aTypeFonction) {
    return GetValueVar(aTypeFonction).EnReel();
}

int32_t TConfiguration_Fonction::GetValueInteger(int32_t aTypeFonction) {
    return GetValueVar(aTypeFonction).EnEntier();
}

bool TConfiguration_Fonction::GetValueBoolean(int32_t aTypeFonction) {
    return GetValueVar(aTypeFonction).EnBooleen();
}

std::string TConfiguration_Fonction::GetValueString(int32_t aTypeFonction) {
    return GetValueVar(aTypeFonction).Texte();
}

// Stores the value without consulting the declarations; whether it is used is decided on reading,
// by GetValueVar.
void TConfiguration_Fonction::SetValue(int32_t aTypeFonction, const TVariantConfig& aValue) {
    FConfiguration_Option.SetValue(aTypeFonction, aValue);
}

// Changes the declaration in memory, and does nothing for an undeclared key. SaveOption does not
// write declarations; that is the work of Ecriture.
void TConfiguration_Fonction::SetValueDefaut(int32_t aTypeFonction, const TVariantConfig& aValue) {
    if (TFonction_Soft* f = Declaration(aTypeFonction)) f->ValeurDefaut = aValue;
}

void TConfiguration_Fonction::Ajoute(int32_t aTypeFonction, const std::string& aNom,
                                     const std::string& aSousCategorie, const TVariantConfig& aValeurDefaut,
                                     TEtatsFonction aEtat, const std::string& aDescriptif,
                                     const std::string& aCategorie) {
    // The cast relies on the collection having been built with the class information of
    // TFonction_Soft. Keys are not compared with existing ones: if a number is added twice,
    // Declaration returns the first.
    auto* f = static_cast<TFonction_Soft*>(Fonctions.Add());
    f->TypeFonction = aTypeFonction;
    f->Nom = aNom;
    f->SousCategorie = aSousCategorie;
    f->ValeurDefaut = aValeurDefaut;
    f->Etat = aEtat;
    f->Descriptif = aDescriptif.empty() ? aNom : aDescriptif;
    f->Categorie = aCategorie;
}

// Covers every declaration, whereas the two methods below keep only the keys the user may change.
std::string TConfiguration_Fonction::ExtraireCategorie() const {
    std::set<std::string> s;
    for (int k = 0; k < Fonctions.Count(); ++k)
        s.insert(Fonctions.Item<TFonction_Soft>(k)->Categorie);
    return Lignes(s);
}

std::string TConfiguration_Fonction::ExtraireElement(const std::string& aCategorie) const {
    std::set<std::string> s;
    for (int k = 0; k < Fonctions.Count(); ++k) {
        const auto* f = Fonctions.Item<TFonction_Soft>(k);
        if (f->EstOption() && f->Categorie == aCategorie) s.insert(f->Nom);
    }
    return Lignes(s);
}

std::string TConfiguration_Fonction::ExtraireSousElement(const std::string& aSousCategorie) const {
    std::set<std::string> s;
    for (int k = 0; k < Fonctions.Count(); ++k) {
        const auto* f = Fonctions.Item<TFonction_Soft>(k);
        if (f->EstOption() && f->SousCategorie == aSousCategorie) s.insert(f->Nom);
    }
    return Lignes(s);
}

void TConfiguration_Fonction::SelectionneUnCompte(int aIndex) {
    FConfiguration_ListeCompte.SelectionneUnCompte(aIndex);
    // ReadOption would read the profile list again and could undo the selection just made. Values
    // of the previous profile still in memory are dropped here, so they must be saved before
    // switching.
    LitOptionsCompteActu();
}

void TConfiguration_Fonction::SelectionneUnCompte(const std::string& aNom) {
    FConfiguration_ListeCompte.SelectionneUnCompte(aNom);
    LitOptionsCompteActu();
}
