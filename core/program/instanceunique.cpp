/*
 * Decides at start-up whether this process becomes the running instance. It tries a lock file in a
 * loop; while another process holds it, each turn either waits for that process to end or asks it
 * for a sign of life, until a deadline passes. Once the lock is taken, the holder's name is
 * written and the channel opened, in that order. Lock and channel are kept in this file's globals
 * until a call with an empty name gives them up.
 */
#include "core/program/instanceunique.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"
#include "core/program/repertoireprive.h"
#include "core/program/verrouinstance.h"

#include <climits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {
TVerrouInstance gVerrou;
std::unique_ptr<TCanalInstance> gCanal;

std::string MessageDejaEnCours() {
    return RemplaceS(MsgDejaCoursExecution(), NomApplication());
}

// The receiver runs in another folder: a relative name is completed with ours.
std::string CheminComplet(const std::string& document) {
    // The receiving side refuses a document name that does not begin with a slash. From /home/u,
    // "a.kce" becomes "/home/u/a.kce"; if the folder cannot be read, the name goes out as it is.
    if (!document.empty() && document[0] == '/') return document;
    char dossier[PATH_MAX];
    if (!getcwd(dossier, sizeof(dossier))) return document;
    std::string r = dossier;
    // Only the root folder already ends with a slash.
    if (r.back() != '/') r += '/';
    return r + document;
}
} // namespace

TIssueInstance InstanceUnique(const std::string& nomMutex, const TDelaisInstance& delais) {
    using namespace std::chrono_literals;
    using Horloge = std::chrono::steady_clock;
    TIssueInstance issue;
    if (nomMutex.empty()) {
        // The channel closes before the lock is released, so the next process to take the lock
        // does not find this one still listening.
        gCanal.reset();
        gVerrou.Libere();
        return issue;
    }
    // A repeated call keeps the lock already held, whatever name it is given; only an empty name
    // releases it.
    if (gVerrou.Tenu()) return issue;

    const TNomsProcessus& noms = Noms();
    const std::string canal = TCanalInstance::CheminCanal(noms.RepertoirePrive, noms.NomApplication);
    try {
        PrepareRepertoirePrive(noms.RepertoirePrive);
        const std::string verrou = noms.RepertoirePrive + NomFichierSur(nomMutex) + ".lock";
        const auto debut = Horloge::now();
        while (!gVerrou.Prendre(verrou)) {
            const auto ecoule = std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - debut);
            // An instance that is ending gives its lock up soon: wait for it.
            const bool fin = TVerrouInstance::EnFermeture(verrou);
            if (ecoule >= (fin ? delais.Fermeture : delais.Reponse)) {
                issue.Resultat = TResultatInstance::SansReponse;
                issue.Message = RemplaceS(
                    i18n::_("%s est déjà en cours d'exécution mais ne répond pas : une nouvelle copie démarre"),
                    NomApplication());
                return issue;
            }
            if (fin) {
                std::this_thread::sleep_for(20ms);
                continue;
            }
            // Asked first, on its own channel, so that a document is never handed to an instance that
            // cannot take it.
            const std::string titulaire = TVerrouInstance::NomTitulaire(verrou);
            const std::string canalTitulaire =
                titulaire.empty() ? canal : TCanalInstance::CheminCanal(noms.RepertoirePrive, titulaire);
            // Still positive here, since the deadline test above has passed. At 4950 ms of 5000,
            // both delays given to the call are 50 ms.
            const auto reste = delais.Reponse - ecoule;
            const auto presence = TCanalInstance::Envoyer(canalTitulaire, TCanalInstance::TypePresence, {}, nullptr,
                                                          std::min<std::chrono::milliseconds>(reste, 100ms), reste);
            // Only Recu counts as an answer; after any other result the loop tries the lock again.
            if (presence == TCanalInstance::TEnvoi::Recu) {
                const std::string document = FichierLigneDeCommande();
                if (!document.empty()) {
                    const auto envoi = TCanalInstance::Envoyer(canal, TCanalInstance::TypeTexte, CheminComplet(document));
                    if (envoi == TCanalInstance::TEnvoi::Recu || envoi == TCanalInstance::TEnvoi::Transmis) {
                        issue.Resultat = TResultatInstance::DocumentTransmis;
                        return issue;
                    }
                }
                // No document, or the instance did not take it.
                issue.Resultat = TResultatInstance::DejaEnCours;
                issue.Message = MessageDejaEnCours();
                return issue;
            }
            // Not listening yet, or gone meanwhile: the lock is looked at again.
            if (presence != TCanalInstance::TEnvoi::Transmis) std::this_thread::sleep_for(20ms);
        }
    } catch (const std::exception& e) {
        issue.Resultat = TResultatInstance::Echec;
        issue.Message = e.what();
        return issue;
    }
    // Written only once the lock is held; later starts read it to find the channel to question.
    gVerrou.Inscrit(noms.NomApplication);
    // Kept apart from the first try block: a channel that fails to open leaves the result at
    // Premiere with a warning, and the lock stays held.
    try {
        gCanal = std::make_unique<TCanalInstance>(canal);
    } catch (const std::exception& e) {
        issue.Message = e.what();
    }
    return issue;
}

// Only marks the lock, without releasing it; waiting starts see the mark at their next turn.
void AnnonceFinInstance() {
    gVerrou.MarqueFermeture();
}

// The pointer stays owned here and becomes invalid once InstanceUnique is called with an empty
// name.
TCanalInstance* CanalInstance() {
    return gCanal.get();
}
