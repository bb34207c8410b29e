// One running instance per mutex name: the first start takes the lock and listens for the others;
// a later start hands its document to the first and ends.
#pragma once

#include "core/program/canalinstance.h"

#include <string>

enum class TResultatInstance {
    Premiere,         // this process is the running instance
    DocumentTransmis, // another instance runs and took this start's document: end now
    DejaEnCours,      // another instance runs and nothing was handed over: show Message, end now
    Echec             // the lock could not be checked: show Message, end now
};

struct TIssueInstance {
    TResultatInstance Resultat = TResultatInstance::Premiere;
    // The text to show for DejaEnCours and Echec; for Premiere, a warning when the channel could not
    // be opened (the instance runs, but cannot receive documents).
    std::string Message;
};

// With a name: takes the single-instance lock of that name in the private folder and opens this
// application's channel; when another process holds the lock, sends it the command-line document
// (FichierLigneDeCommande) as a text. With an empty name: closes the channel and releases the lock.
// The caller ends the process at once on anything but Premiere.
TIssueInstance InstanceUnique(const std::string& nomMutex);

// The first instance's channel (nullptr when not open).
TCanalInstance* CanalInstance();
