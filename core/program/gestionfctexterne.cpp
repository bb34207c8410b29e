/*
 * Locates, checks and reads the definitions of external functions, and turns a library name taken
 * from them into a checked path. Two process-wide texts can replace the default locations, and
 * path requests consult them first. Folder and file both pass the same rights check before a
 * definition is read or a library path is returned. No library is opened here. The property tables
 * at the end tell the saving code which fields make up a definition.
 */
#include "core/program/gestionfctexterne.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/program/configurations.h"

#include <sys/stat.h>

namespace {

struct TEmplacements {
    std::string definitions, bibliotheques;
};
// Built on first use; an empty text means that the default location applies.
TEmplacements& Emplacements() {
    static TEmplacements e;
    return e;
}

// The translated text is searched rather than used as a format: only the first "%s" is replaced,
// and a translation without one is returned unchanged.
std::string Message(const char* francais, const std::string& valeur) {
    std::string m = i18n::_(francais);
    const size_t p = m.find("%s");
    if (p != std::string::npos) m.replace(p, 2, valeur);
    return m;
}

// "/a/b.pvx" gives "/a", "/b.pvx" gives "/" and a bare "b.pvx" gives ".".
std::string Dossier(const std::string& chemin) {
    const size_t barre = chemin.rfind('/');
    return barre == std::string::npos ? std::string(".") : chemin.substr(0, barre == 0 ? 1 : barre);
}

} // namespace

std::string TDefinition_FctExterne::NomFctDLL() const {
    return FNom_Fct_DLL.empty() ? "Create_" + FNom : FNom_Fct_DLL;
}

TCollectionFctExterne::TCollectionFctExterne() : TCollection(TDefinition_FctExterne::StaticClassInfo()) {}

std::string TGestionFctExterne::FournirListe() const {
    std::string r;
    for (int i = 0; i < FListe.Count(); ++i) r += FListe.Item(i)->FNom + "\r\n";
    return r;
}

std::string TGestionFctExterne::CheminDefinitions() {
    if (!Emplacements().definitions.empty()) return Emplacements().definitions;
    return NomsConfigurations().RepertoireData + "FonctionsExternes/Fonctions_Externe.pvx";
}

std::string TGestionFctExterne::DossierBibliotheques() {
    if (!Emplacements().bibliotheques.empty()) return Emplacements().bibliotheques;
    return NomsConfigurations().RepertoireExe + "../lib/pirox/FonctionsExternes/";
}

void TGestionFctExterne::DefinitEmplacements(const std::string& definitions, const std::string& bibliotheques) {
    Emplacements() = {definitions, bibliotheques};
}

// stat follows links, so the rights looked at are those of the target. Write permission for the
// group or for others is refused: mode 0644 passes, 0664 does not.
void TGestionFctExterne::VerifieDroits(const std::string& aChemin, bool aDossier) {
    struct stat st {};
    if (stat(aChemin.c_str(), &st) != 0) LeveErreurNiveau1(Message("Le fichier %s n'existe pas", aChemin));
    if (aDossier ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        LeveErreurNiveau1(Message("%s n'est pas un fichier de fonctions externes.", aChemin));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        LeveErreurNiveau1(Message("%s peut être modifié par d'autres utilisateurs : les fonctions externes ne "
                                  "sont pas chargées.",
                                  aChemin));
}

// A missing file is a normal case and returns false; a file that is there but refused raises.
bool TGestionFctExterne::LitInstallation() {
    const std::string chemin = CheminDefinitions();
    struct stat st {};
    if (stat(chemin.c_str(), &st) != 0) return false;
    // The folder counts as much as the file: whoever can write in it can replace the file,
    // whatever the file's own mode.
    VerifieDroits(Dossier(chemin), true);
    VerifieDroits(chemin, false);
    // Cleared only after both checks, so a refused file leaves the current list as it was.
    FListe.Clear();
    Lire(chemin, Tag);
    return true;
}

// Works on a temporary object and gives an empty text for a missing, refused or unreadable file,
// so a caller cannot tell these cases from an empty list.
std::string TGestionFctExterne::ListeInstallee() {
    try {
        TGestionFctExterne g;
        if (!g.LitInstallation()) return {};
        return g.FournirListe();
    } catch (const std::exception&) {
        return {};
    }
}

std::string TGestionFctExterne::CheminBibliotheque(const std::string& aNomDLL) {
    // Only a bare file name passes, which keeps the path inside the libraries' folder. The test on
    // ".." is broad: "lib..so" is refused too.
    if (aNomDLL.empty() || aNomDLL.find('/') != std::string::npos || aNomDLL.find('\\') != std::string::npos ||
        aNomDLL == "." || aNomDLL == ".." || aNomDLL.find("..") != std::string::npos)
        LeveErreurNiveau1(Message("La bibliothèque « %s » n'est pas acceptée : une fonction externe se charge par le "
                                  "seul nom d'un fichier du dossier des fonctions externes.",
                                  aNomDLL));
    const std::string dossier = DossierBibliotheques();
    const std::string chemin = dossier + aNomDLL;
    // The final "/" is dropped for the check, except when the folder is the root itself, which
    // would become an empty path.
    VerifieDroits(dossier.size() > 1 && dossier.back() == '/' ? dossier.substr(0, dossier.size() - 1) : dossier, true);
    VerifieDroits(chemin, false);
    return chemin;
}

const TClasseInfo& TDefinition_FctExterne::StaticClassInfo() {
    using P = TProp<TDefinition_FctExterne>;
    using C = TDefinition_FctExterne;
    static const TClasseInfo info("TDefinition_FctExterne", &TCollectionItem::StaticClassInfo(),
                                  FabriqueDe<TDefinition_FctExterne>,
                                  {
                                      P::ChaineLarge("Nom", &C::FNom),
                                      P::ChaineLarge("Nom_DLL", &C::FNom_DLL),
                                      P::ChaineLarge("Nom_Fct_DLL", &C::FNom_Fct_DLL),
                                      P::ChaineLarge("NB_Courbe", &C::FNB_Courbe),
                                      P::ChaineLarge("Descriptif", &C::FDescriptif),
                                      P::Objet("ListeParametres", "TStringList", &C::FListeParametres),
                                      P::Objet("ListeHintParametres", "TStringList", &C::FListeHintParametres),
                                  });
    return info;
}

const TClasseInfo& TCollectionFctExterne::StaticClassInfo() {
    // No factory is given here, unlike the two other classes; the list exists as a member of its
    // owner.
    static const TClasseInfo info("TCollectionFctExterne", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}

const TClasseInfo& TGestionFctExterne::StaticClassInfo() {
    using P = TProp<TGestionFctExterne>;
    using C = TGestionFctExterne;
    static const TClasseInfo info("TGestionFctExterne", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TGestionFctExterne>,
                                  {
                                      P::Objet("Liste", "TCollectionFctExterne", &C::FListe),
                                  });
    return info;
}

namespace {
// Runs during static initialisation; the class information is a local static, so it is built by
// this very call if nothing asked for it earlier.
const TEnregistreClasse enregistreDefinition(TDefinition_FctExterne::StaticClassInfo());
}
