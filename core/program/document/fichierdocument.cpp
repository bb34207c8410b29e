#include "core/program/document/fichierdocument.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/xml/fichierblocs.h"
#include "shared/safecall.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fichierdocument {

namespace {

// "%s" and "%d" of a translated text replaced in order by the values (a value's own "%" stays).
std::string Formate(const std::string& motif, std::initializer_list<std::string> valeurs) {
    std::string r;
    auto it = valeurs.begin();
    for (size_t i = 0; i < motif.size(); ++i) {
        if (motif[i] == '%' && i + 1 < motif.size() && (motif[i + 1] == 's' || motif[i + 1] == 'd') &&
            it != valeurs.end()) {
            r += *it++;
            ++i;
        } else {
            r += motif[i];
        }
    }
    return r;
}

void Synchronise(const std::string& nom, bool dossier) {
    const int fd = ::open(nom.c_str(), (dossier ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        if (dossier) return;
        throw std::system_error(errno, std::generic_category(), nom);
    }
    const int r = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    if (r != 0 && !dossier) throw std::system_error(e, std::generic_category(), nom);
}

mode_t ModeNouveauFichier() {
    const mode_t masque = ::umask(0);
    ::umask(masque);
    return 0666 & ~masque;
}

std::string Trim(const std::string& s) {
    const size_t d = s.find_first_not_of(' ');
    if (d == std::string::npos) return {};
    return s.substr(d, s.find_last_not_of(' ') - d + 1);
}

} // namespace

void Enregistre(const std::string& nomFichier, const std::function<void(const std::string&)>& ecrireBlocs) {
    const fs::path cible(nomFichier);
    const fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");
    const std::string bak = nomFichier + ".bak";
    std::string temporaire;
    bool bakFait = false;
    try {
        std::string modele = (dossier / "Fichier Temporaire.XXXXXX.$$$").string();
        const int fd = ::mkstemps(modele.data(), 4);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), modele);
        temporaire = modele;
        struct stat ancien {};
        const bool existe = ::stat(nomFichier.c_str(), &ancien) == 0;
        ::fchmod(fd, existe ? (ancien.st_mode & 07777) : ModeNouveauFichier());
        ::close(fd);

        ecrireBlocs(temporaire);
        Synchronise(temporaire, false);

        std::error_code ec;
        fs::remove(bak, ec);
        if (existe) {
            fs::copy_file(cible, bak, fs::copy_options::overwrite_existing);
            bakFait = true;
        }
        if (::rename(temporaire.c_str(), nomFichier.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), nomFichier);
        temporaire.clear();
        Synchronise(dossier.string(), true);
        fs::remove(bak, ec);
    } catch (const EArretUtilisateur&) {
        std::error_code ec;
        if (!temporaire.empty()) fs::remove(temporaire, ec);
        if (bakFait) fs::remove(bak, ec);
        throw;
    } catch (...) {
        std::error_code ec;
        if (!temporaire.empty()) fs::remove(temporaire, ec);
        if (bakFait) fs::remove(bak, ec);
        LeveErreurNiveau1(MsgErreurLorsDeEnregistrement());
    }
}

bool Lit(const std::string& nomFichier, std::string& texte, bool& ansi,
         const std::function<std::string(const std::string&)>& conversionAncienne) {
    uint64_t taille = 0;
    bool bom = false;
    if (!fichierblocs::LitTexte(nomFichier, texte, taille, bom)) return false;
    ansi = !bom;
    if (ansi && conversionAncienne) texte = conversionAncienne(texte);
    return true;
}

std::string CheminDeTravail(const std::string& nomFichier, const std::string& cheminTravail,
                            const std::string& dossierProgramme) {
    std::error_code ec;
    if (!nomFichier.empty()) {
        const fs::path d = fs::path(nomFichier).parent_path();
        if (!d.empty() && fs::is_directory(d, ec)) return d.string();
    }
    if (!cheminTravail.empty() && fs::is_directory(cheminTravail, ec)) return cheminTravail;
    return dossierProgramme;
}

TCapteursFichier TCapteursFichier::Depuis(const std::string& liste) {
    TCapteursFichier r;
    size_t debut = 0, ligne = 0;
    while (debut <= liste.size() && ligne < r.Identifiants.size()) {
        size_t fin = liste.find_first_of("\r\n", debut);
        if (fin == std::string::npos) fin = liste.size();
        const std::string t = Trim(liste.substr(debut, fin - debut));
        int32_t v = 0;
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        r.Identifiants[ligne] = (ec == std::errc() && p == t.data() + t.size()) ? v : 0;
        ++ligne;
        if (fin == liste.size()) break;
        debut = fin + ((liste[fin] == '\r' && fin + 1 < liste.size() && liste[fin + 1] == '\n') ? 2 : 1);
        if (debut == liste.size()) break;
    }
    for (int32_t v : r.Identifiants)
        if (v > 0) r.CptDansFichier = true;
    return r;
}

TVerificationCarte VerifieCarte(const TCarteChargee& carte, const std::string& nomCarteFichier,
                                const TCapteursFichier& capteurs) {
    TVerificationCarte v;
    if (carte.Chargee) v.TableauCptUser.assign(static_cast<size_t>(std::max(0, carte.NombreEntrees)), -1);
    if (carte.Chargee && carte.Nom != nomCarteFichier && !nomCarteFichier.empty() && carte.Presente) {
        v.Message = Formate(i18n::_("Le fichier à été enregistré avec une carte %s."), {nomCarteFichier}) + "\r\n" +
                    i18n::_("Pour une relecture a l'identique utiliser le même type de carte");
        v.InhibeEntrees = true;
        return v;
    }
    if (!capteurs.CptDansFichier || !carte.Chargee || carte.Nom != nomCarteFichier) return v;

    const int base = carte.NumeroteDepuisUn ? 1 : 0;
    std::string lignesCapteurs;
    bool capteurTrouve = false;
    for (int slot = 0; slot < 4; ++slot) {
        const int position = carte.PositionsCapteurs[static_cast<size_t>(slot)];
        const int32_t materiel =
            position >= 0 && position < 16 ? capteurs.Identifiants[static_cast<size_t>(position)] : 0;
        std::string nom, reference, etiquette, texte = " --- ";
        if (carte.CapteurMateriel && carte.CapteurMateriel(materiel, nom, reference)) {
            const size_t p = nom.find('(');
            etiquette = Trim(p == std::string::npos ? nom : nom.substr(0, p)) + " ";
            texte = reference;
            capteurTrouve = true;
        }
        lignesCapteurs += Formate(i18n::_("    Capteur %d :%s%s"), {std::to_string(slot + base), etiquette, texte}) +
                          "\r\n";
    }
    std::string lignesEntrees;
    bool utilisateurTrouve = false;
    for (int32_t e = 0; e < carte.NombreEntrees; ++e) {
        const int32_t id = e < 16 ? capteurs.Identifiants[static_cast<size_t>(e)] : 0;
        std::string nom = "---";
        if (id >= 0x10000) {
            std::string trouve;
            if (carte.CapteurUtilisateur && carte.CapteurUtilisateur(id - 0x10000, trouve)) {
                nom = trouve;
                v.TableauCptUser[static_cast<size_t>(e)] = id - 0x10000;
                utilisateurTrouve = true;
            }
        }
        lignesEntrees += Formate(i18n::_("     Entrée %d : %s"), {std::to_string(e + base), nom}) + "\r\n";
    }
    if (!capteurTrouve && !utilisateurTrouve) return v;
    v.Message = i18n::_("Le fichier a été enregistré avec les capteurs suivants:") + "\r\n" +
                (utilisateurTrouve ? lignesEntrees : std::string()) +
                (capteurTrouve ? lignesCapteurs : std::string()) +
                i18n::_("Pour une relecture à l'identique connecter les mêmes capteurs au même endroit et cliquer sur ") +
                "\"OK\"";
    return v;
}

} // namespace fichierdocument
