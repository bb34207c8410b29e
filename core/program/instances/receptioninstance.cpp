/*
 * Acts on what another running program sends. The component's events lead to one receiver, which
 * sorts texts by prefix and blocks by type, checks them, and then calls the program through the
 * target interface. A lent card is recorded in a single process-wide state, which must be up to
 * date before the card is changed, because the change depends on it. The list of clients is kept
 * here as well as passed on.
 */
#include "core/program/instances/receptioninstance.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/pagecode.h"
#include "core/program/instances/broadcast.h"
#include "core/program/repertoireprive.h"

#include <algorithm>
#include <sys/stat.h>

namespace {
// A search from position 0 backwards can only match at the start, so the rest of the text is not
// scanned.
bool CommencePar(const std::string& texte, const char* prefixe) {
    return texte.rfind(prefixe, 0) == 0;
}

std::string MajusculesAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The dot must come after the last slash: "/a.b/film" has no extension, while "/a/Film.AVI" gives
// ".avi", the lower-case form the lists are written in.
std::string ExtensionMinuscule(const std::string& fichier) {
    const size_t barre = fichier.find_last_of('/');
    const size_t point = fichier.find_last_of('.');
    if (point == std::string::npos || (barre != std::string::npos && point < barre)) return {};
    std::string e = fichier.substr(point);
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}
} // namespace

// Built at the first call and shared by all callers, who may change it through the reference.
TPretCarte& PretCarte() {
    static TPretCarte pret;
    return pret;
}

std::string TexteCartePretee() {
    if (!PretCarte().Pretee) return {};
    return RemplaceS(i18n::_("Carte bloquée par %s"), PretCarte().NomEmprunteur);
}

TReceptionInstance::TReceptionInstance(ICibleReception& cible, TTypesFichiersRecus types)
    : cible_(cible), types_(std::move(types)) {}

// A relative name is refused because it would be resolved against this process's folder, not the
// sender's. stat follows symbolic links, so a link to a regular file passes, while a folder does
// not. The extension is compared only once the file is known to exist.
bool TReceptionInstance::FichierAcceptable(const std::string& fichier,
                                           const std::vector<std::string>& extensions) {
    struct stat st {};
    if (fichier.empty() || fichier[0] != '/' || stat(fichier.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        cible_.AfficheMessage(RemplaceS(MsgLeFichierExistePas(), fichier));
        return false;
    }
    if (std::find(extensions.begin(), extensions.end(), ExtensionMinuscule(fichier)) == extensions.end()) {
        cible_.AfficheMessage(MsgExtensionFichierPasCorrecte());
        return false;
    }
    return true;
}

// Does nothing without a main window. None of the three prefixes begins another, so the order of
// the tests does not matter; a text without any of them is taken as the path of a document.
void TReceptionInstance::RecoitTexte(const std::string& texte) {
    if (!cible_.FenetrePrincipaleExiste()) return;
    cible_.AmeneAuPremierPlan();
    if (CommencePar(texte, PrefixeMessage)) {
        cible_.AfficheMessage(texte);
    } else if (CommencePar(texte, PrefixeFermeVideo)) {
        const std::string fichier = texte.substr(std::char_traits<char>::length(PrefixeFermeVideo));
        // Only ASCII letters are folded, so accented letters must match exactly. A request naming
        // another file leaves the current video open.
        if (MajusculesAscii(cible_.FichierVideoCourant()) == MajusculesAscii(fichier)) cible_.FermeVideo();
    } else if (CommencePar(texte, PrefixeVideo)) {
        const std::string fichier = texte.substr(std::char_traits<char>::length(PrefixeVideo));
        if (FichierAcceptable(fichier, types_.Videos)) cible_.OuvreVideo(fichier);
    } else if (FichierAcceptable(texte, types_.Documents)) {
        cible_.OuvreDocument(texte);
    }
}

// The length byte does not count itself: 3 followed by two characters makes 3 bytes where 4 are
// needed, and is refused. Bytes beyond the announced length are ignored.
bool TReceptionInstance::LitTexteCourt(const std::string& bloc, std::string& texte) {
    if (bloc.empty()) return false;
    const size_t longueur = static_cast<unsigned char>(bloc[0]);
    if (bloc.size() < 1 + longueur) return false;
    texte = AnsiVersUtf8(bloc.substr(1, longueur));
    return true;
}

// A loan is accepted only while the card is not lent, and a return only while it is; otherwise the
// block falls through to the final false. The name is read before the state is touched, so a
// malformed block changes nothing.
bool TReceptionInstance::RecoitDonnees(const std::string& donnees, int32_t type) {
    TPretCarte& pret = PretCarte();
    if (type == TypePretCarte && !pret.Pretee) {
        std::string nom;
        if (!LitTexteCourt(donnees, nom)) return false;
        pret.NomEmprunteur = nom;
        // Set before ChangeCarte, which must see the card as lent. The current kind is saved first
        // too, for the return to restore.
        pret.Pretee = true;
        pret.GenreAvantPret = cible_.GenreCarteCourant();
        // The card being lent, this leaves the program without a card.
        cible_.ChangeCarte(pret.GenreAvantPret);
        cible_.QuitteModeAcquisition();
        return true;
    }
    if (type == TypeRetourCarte && pret.Pretee) {
        std::string nom;
        if (!LitTexteCourt(donnees, nom)) return false;
        pret.NomEmprunteur = nom;
        // Cleared before ChangeCarte, or the kind saved at the loan would be asked for while the
        // card still counts as lent.
        pret.Pretee = false;
        cible_.ChangeCarte(pret.GenreAvantPret);
        cible_.QuitteModeAcquisition();
        cible_.AfficheTexteStatut();
        return true;
    }
    if (type == TypeBlocCourbes) {
        TCourbes_Pirox courbes;
        // A refused block leaves the document untouched, since no curve is created before all are
        // read.
        if (!DecompacteCourbes(donnees.data(), donnees.size(), courbes)) return false;
        cible_.CreeCourbes(courbes);
        return true;
    }
    return false;
}

void TReceptionInstance::RecoitListeClient(const std::string& liste) {
    // Stored even without a main window, so ListeClient can still give it later.
    liste_ = liste;
    if (cible_.FenetrePrincipaleExiste()) cible_.MAJClientExportPirox(liste);
}

void RelieReception(TBroadCast& composant, TReceptionInstance& reception) {
    // Each assignment replaces the handler set before. The handlers hold only a reference to the
    // reception and drop the sender's name and handle.
    composant.OnReceiveString = [&reception](TBroadCast&, const std::string&, int32_t,
                                             const std::string& texte) { reception.RecoitTexte(texte); };
    composant.OnReceiveData = [&reception](TBroadCast&, const std::string&, int32_t,
                                           const std::string& donnees,
                                           int32_t type) { reception.RecoitDonnees(donnees, type); };
    composant.OnMAJListeClient = [&reception](TBroadCast&, const std::string& liste) {
        reception.RecoitListeClient(liste);
    };
}
