// A list of definitions (units or sensors) kept one XML file per definition in a folder: reading the
// folder, writing, deleting and renaming files, and the text form of the whole list.
#pragma once

#include "core/base/erreurs/erreurs.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/xml/fichierblocs.h"
#include "document/base/managerbase.h"
#include "document/base/outils.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace listefichiers {
// A definition file is a few kilobytes; anything much larger is not one.
inline constexpr uintmax_t TailleMaxDefinition = 1u << 20;

// Reduces a text to characters safe in a file name: "/" and "\" become "-", control characters and
// characters that shells or other systems refuse become "_"; a leading dot is dropped; the result is cut
// (on a UTF-8 boundary) so that the file name stays within the system's limit.
std::string NomSur(std::string_view texte);
// Whether a path lies inside a folder (both made absolute and normal first).
bool DansDossier(const std::string& chemin, const std::string& dossier);
// Reads one definition from its file under the tag; a file that cannot be read or lacks the element
// throws with a French message.
void LitDefinition(TInterface_ObjectSauvegarde& objet, const std::string& chemin, const std::string& tag);
// Texts with "%s" replaced once.
std::string Remplace(std::string texte, const std::string& valeur);
} // namespace listefichiers

// E: the definition class (TUnite, TCapteur): LireFichier(path, tag), NomFichierLu(), SetNomFichierLu().
template <class E> class TListeFichiers : public TManagerBase<IManagerBase, E> {
public:
    using TManagerBase<IManagerBase, E>::Write;
    // tagFichier: "UNITE" / "CAPTEUR"; tagElement: "UNT" / "CPT"; lectureSeule: the catalogue's mode
    // (null for a temporary list, which never touches files).
    TListeFichiers(IEdition* edition, std::string tagFichier, std::string tagElement, const WordBool* lectureSeule)
        : TManagerBase<IManagerBase, E>(edition), fTagFichier(std::move(tagFichier)),
          fTagElement(std::move(tagElement)), fLectureSeule(lectureSeule) {}

    void InfoFichier(const std::string& dossier, const std::string& suffixe) {
        FRepertoire = dossier + suffixe + "/";
        FEXT = suffixe;
    }
    const std::string& Repertoire() const { return FRepertoire; }
    const std::string& Extension() const { return FEXT; }
    const std::string& TagFichier() const { return fTagFichier; }
    bool LectureSeule() const { return !fLectureSeule || *fLectureSeule != 0; }

    // Base name of a definition's file (without folder and suffix).
    virtual std::string NomBase(const E& e) const = 0;
    std::string Chemin(const E& e) const { return FRepertoire + NomBase(e) + "." + FEXT; }

    // Appends a definition per file of the folder whose suffix is FEXT (any case), in name order. A file
    // that cannot be read is skipped (its definition is not kept); the returned texts name them.
    std::vector<std::string> read() {
        std::vector<std::string> echecs;
        std::error_code ec;
        if (FRepertoire.empty() || !std::filesystem::is_directory(FRepertoire, ec)) return echecs;
        std::vector<std::filesystem::path> fichiers;
        const std::string suffixe = "." + melvane::MajusculesAscii(FEXT);
        for (std::filesystem::directory_iterator it(FRepertoire, ec), fin; !ec && it != fin; it.increment(ec)) {
            const std::string nom = it->path().filename().string();
            if (nom.size() > suffixe.size() && melvane::MajusculesAscii(nom.substr(nom.size() - suffixe.size())) == suffixe)
                fichiers.push_back(it->path());
        }
        std::sort(fichiers.begin(), fichiers.end());
        for (const auto& f : fichiers) {
            const int32_t index = this->AjouteElement();
            try {
                // A pipe, a device, a folder or a looping link is refused at once with its reason.
                if (const fichierentree::TFichierEntree entree(f.string());
                    entree.Refus() != fichierentree::TRefus::Aucun) {
                    echecs.push_back(entree.Message());
                    this->SupprimeElement(index);
                    continue;
                }
                std::error_code ect;
                const auto taille = std::filesystem::file_size(f, ect);
                if (ect || taille > listefichiers::TailleMaxDefinition)
                    throw std::runtime_error(i18n::_("taille de fichier incorrecte"));
                this->Element(index)->LireFichier(f.string(), fTagFichier);
            } catch (const std::exception& e) {
                echecs.push_back(f.string() + " (" + e.what() + ")");
                this->SupprimeElement(index);
            }
        }
        return echecs;
    }

    // Writes the definition at an index, or all of them for -1. Nothing in read-only mode. A failure
    // stops with the warning "Impossible d'enregistrer le fichier %s".
    void Write(int32_t index) {
        if (LectureSeule()) return;
        for (int32_t i = 0; i < this->NbElement(); ++i) {
            if (index != -1 && i != index) continue;
            E* e = this->Element(i);
            const std::string chemin = Chemin(*e);
            try {
                std::filesystem::create_directories(FRepertoire);
                e->Ecrire(chemin, fTagFichier, true);
            } catch (const std::exception&) {
                LeveErreurNiveau2(listefichiers::Remplace(i18n::_("Impossible d'enregistrer le fichier %s"), chemin));
            }
            // A definition whose name changed leaves no second file of itself behind.
            const std::string ancien = e->NomFichierLu();
            if (!ancien.empty() && ancien != chemin && listefichiers::DansDossier(ancien, FRepertoire) &&
                std::none_of(this->FListe.begin(), this->FListe.end(),
                             [&](const auto& autre) { return autre.Get() != e && autre->NomFichierLu() == ancien; })) {
                std::error_code ec;
                std::filesystem::remove(ancien, ec);
            }
            // Remembered so that a later reset to factory deletes this very file.
            e->SetNomFichierLu(chemin);
        }
    }

    E* Retrouve(const TGUID& idf) const { return this->Element(this->IndexIDFElement(idf)); }

    // Deletes the file the definition was read from (only inside the list's folder; failures are silent).
    void SupprimeFichier(const TGUID& idf) { SupprimeFichier(Retrouve(idf)); }
    void SupprimeFichier(E* e) {
        if (!e || LectureSeule()) return;
        const std::string chemin = e->NomFichierLu();
        if (chemin.empty() || !listefichiers::DansDossier(chemin, FRepertoire)) return;
        std::error_code ec;
        std::filesystem::remove(chemin, ec);
        e->SetNomFichierLu("");
    }
    // Moves the definition's file to the name its rule gives; never over another file.
    void RenomeFichier(const TGUID& idf) {
        E* e = Retrouve(idf);
        if (!e || LectureSeule()) return;
        const std::string ancien = e->NomFichierLu();
        const std::string nouveau = Chemin(*e);
        if (ancien.empty() || ancien == nouveau || !listefichiers::DansDossier(ancien, FRepertoire)) return;
        std::error_code ec;
        if (std::filesystem::exists(nouveau, ec)) return;
        std::filesystem::rename(ancien, nouveau, ec);
        if (!ec) e->SetNomFichierLu(nouveau);
    }

    // CR LF, then each definition under "UNT"/"CPT" + its index, followed by CR LF.
    std::string Get_DataTexte() {
        std::string r = "\r\n";
        for (int32_t i = 0; i < this->NbElement(); ++i)
            r += this->Element(i)->GetDataXML(fTagElement + std::to_string(i)) + "\r\n";
        return r;
    }
    // Appends the definitions found under consecutive tags (the list is not emptied).
    void Set_DataTexte(const std::string& texte) {
        for (int32_t i = 0; texte.find("<" + fTagElement + std::to_string(i)) != std::string::npos; ++i) {
            const std::string tag = fTagElement + std::to_string(i);
            // "<UNT1" is also the start of "<UNT10": the tag must end there.
            const size_t p = texte.find("<" + tag);
            const char suivant = p + tag.size() + 1 < texte.size() ? texte[p + tag.size() + 1] : '\0';
            if (suivant != '>' && suivant != ' ') break;
            this->Element(this->AjouteElement())->SetDataXML(tag, texte);
        }
    }

protected:
    std::string FRepertoire;
    std::string FEXT;
    std::string fTagFichier;
    std::string fTagElement;
    const WordBool* fLectureSeule;
};

namespace listefichiers {
// Copies a definition into a list through its XML (same identifier, version and properties); no file.
template <class L, class E> E* Copie(L& liste, E& source) {
    E* c = liste.Element(liste.AjouteElement());
    c->SetDataXML("Bidon", source.GetDataXML("Bidon"));
    c->SetNomFichierLu("");
    return c;
}

// After reading: a maker-user definition stays only when the factory holds it in an older or equal
// version (else its file goes); then every factory definition missing from the maker-user list is
// copied there.
template <class L> void Fusionne(L& usine, L& makerUser) {
    for (int32_t i = makerUser.NbElement() - 1; i >= 0; --i) {
        auto* m = makerUser.Element(i);
        auto* f = usine.Retrouve(m->IDF());
        if (f && m->Version() >= f->Version()) continue;
        makerUser.SupprimeFichier(m);
        makerUser.SupprimeElement(i);
    }
    for (const auto& f : usine.Liste())
        if (!makerUser.Retrouve(f->IDF())) Copie(makerUser, *f);
}

// Moves every user file to the name its rule gives.
template <class L> void RenommeTout(L& user) {
    for (const auto& e : user.Liste()) user.RenomeFichier(e->IDF());
}

// Reset of a maker definition to its factory version: its file goes, it reads the factory XML.
template <class L> void RetablitUsine(L& usine, L& makerUser, const TGUID& idf) {
    auto* f = usine.Retrouve(idf);
    auto* m = makerUser.Retrouve(idf);
    if (!f || !m) LeveErreurNiveau1(i18n::_("Cette définition n'existe pas dans la liste d'usine"));
    makerUser.SupprimeFichier(m);
    m->SetDataXML("Bidon", f->GetDataXML("Bidon"));
}

// Writes one definition: the user's, or the maker's unless it equals its factory version (then reset).
template <class L> void EcritUne(L& usine, L& makerUser, L& user, const TGUID& idf) {
    const int32_t iu = user.IndexIDFElement(idf);
    if (iu >= 0) user.Write(iu);
    const int32_t im = makerUser.IndexIDFElement(idf);
    if (im < 0) return;
    auto* f = usine.Retrouve(idf);
    if (f && f->GetDataXML("Bidon") == makerUser.Element(im)->GetDataXML("Bidon"))
        RetablitUsine(usine, makerUser, idf);
    else
        makerUser.Write(im);
}

// Imports the user definitions a document file carries (block tag), those not yet known.
template <class L> void Importe(L& temporaire, L& user, const std::string& nomFichier, const std::string& tag) {
    std::error_code ec;
    if (!std::filesystem::exists(nomFichier, ec)) return;
    try {
        temporaire.Lire(nomFichier, tag);
        for (const auto& e : temporaire.Liste())
            if (!user.Retrouve(e->IDF())) Copie(user, *e);
    } catch (...) {
        temporaire.CleanBeforeDestroy();
        throw;
    }
    temporaire.CleanBeforeDestroy();
}

// Reads a catalogue's lists with sorting held off meanwhile, sorts once, then raises one warning
// naming every file that could not be read (the rest is loaded).
template <class Lire, class Trier>
void LitCatalogue(bool& trieActif, Lire lireListes, Trier trierListes, const std::string& entete) {
    const bool trie = trieActif;
    trieActif = false;
    std::vector<std::string> echecs;
    try {
        echecs = lireListes();
    } catch (...) {
        trieActif = trie;
        throw;
    }
    trieActif = trie;
    trierListes();
    if (!echecs.empty()) {
        std::string m = entete;
        for (const auto& e : echecs) m += "\n" + e;
        LeveErreurNiveau2(m);
    }
}

} // namespace listefichiers
