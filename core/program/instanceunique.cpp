#include "core/program/instanceunique.h"

#include "core/base/langue/messages.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"
#include "core/program/repertoireprive.h"
#include "core/program/verrouinstance.h"

#include <climits>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {
TVerrouInstance gVerrou;
std::unique_ptr<TCanalInstance> gCanal;

std::string MessageDejaEnCours() {
    return RemplaceS(MsgDejaCoursExecution(), NomApplication());
}

// The receiver runs in another folder: a relative name is completed with ours.
std::string CheminComplet(const std::string& document) {
    if (!document.empty() && document[0] == '/') return document;
    char dossier[PATH_MAX];
    if (!getcwd(dossier, sizeof(dossier))) return document;
    std::string r = dossier;
    if (r.back() != '/') r += '/';
    return r + document;
}
} // namespace

TIssueInstance InstanceUnique(const std::string& nomMutex) {
    TIssueInstance issue;
    if (nomMutex.empty()) {
        gCanal.reset();
        gVerrou.Libere();
        return issue;
    }
    if (gVerrou.Tenu()) return issue;

    const TNomsProcessus& noms = Noms();
    try {
        PrepareRepertoirePrive(noms.RepertoirePrive);
        if (!gVerrou.Prendre(noms.RepertoirePrive + NomFichierSur(nomMutex) + ".lock")) {
            const std::string document = FichierLigneDeCommande();
            if (!document.empty()) {
                const auto envoi = TCanalInstance::Envoyer(
                    TCanalInstance::CheminCanal(noms.RepertoirePrive, noms.NomApplication),
                    TCanalInstance::TypeTexte, CheminComplet(document));
                if (envoi == TCanalInstance::TEnvoi::Recu || envoi == TCanalInstance::TEnvoi::Transmis) {
                    issue.Resultat = TResultatInstance::DocumentTransmis;
                    return issue;
                }
            }
            // No document, or no instance of this name to take it.
            issue.Resultat = TResultatInstance::DejaEnCours;
            issue.Message = MessageDejaEnCours();
            return issue;
        }
    } catch (const std::exception& e) {
        issue.Resultat = TResultatInstance::Echec;
        issue.Message = e.what();
        return issue;
    }
    try {
        gCanal = std::make_unique<TCanalInstance>(
            TCanalInstance::CheminCanal(noms.RepertoirePrive, noms.NomApplication));
    } catch (const std::exception& e) {
        issue.Message = e.what();
    }
    return issue;
}

TCanalInstance* CanalInstance() {
    return gCanal.get();
}
