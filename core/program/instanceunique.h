// One running instance per mutex name: the first start takes the lock and listens for the others;
// a later start hands its document to the first and ends.
#pragma once

#include "core/program/canalinstance.h"

#include <chrono>
#include <string>

enum class TResultatInstance {
    Premiere,         // this process is the running instance
    DocumentTransmis, // another instance runs and took this start's document: end now
    DejaEnCours,      // another instance runs and nothing was handed over: show Message, end now
    Echec,            // the lock could not be checked: show Message, end now
    SansReponse       // another instance holds the lock but does not answer: this process runs on
                      // its own (without the lock and the channel) and shows Message
};

struct TIssueInstance {
    TResultatInstance Resultat = TResultatInstance::Premiere;
    // The text to show for DejaEnCours and Echec; for Premiere, a warning when the channel could not
    // be opened (the instance runs, but cannot receive documents).
    std::string Message;
};

// How long a later start waits for the running instance's answer, and for the lock of an instance
// that announced its end.
struct TDelaisInstance {
    std::chrono::milliseconds Reponse{5000};
    std::chrono::milliseconds Fermeture{60000};
};

// With a name: takes the single-instance lock of that name in the private folder and opens this
// application's channel. When another process holds the lock: an instance that announced its end is
// waited for, and its lock taken; else the holder is asked whether it answers, and when it does, it is
// sent the command-line document (FichierLigneDeCommande) as a text. With an empty name: closes the
// channel and releases the lock. The caller ends the process at once on DocumentTransmis,
// DejaEnCours and Echec.
TIssueInstance InstanceUnique(const std::string& nomMutex, const TDelaisInstance& delais = {});

// Announces that this instance is ending: from now on a later start waits for its lock instead of
// handing over to it.
void AnnonceFinInstance();

// The first instance's channel (nullptr when not open).
TCanalInstance* CanalInstance();
