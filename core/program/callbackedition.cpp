/*
 * Routes a notification by its type and text: it runs the waiting queue, adds to it, or passes the
 * message to the host at once. Questions become host dialogs whose results go into the caller's
 * output pointers. Avertir and OnQuestionReponse first offer the call to the thread executor,
 * which may re-enter the same method on the window thread; the HRESULT and its error information
 * are then carried back to the caller's thread.
 */
#include "core/program/callbackedition.h"

#include "core/program/configurations.h"

namespace {
bool FeuilleCalculDansEdition() {
    TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau();
    return r && r->FDEFINE_FeuilleCalcul;
}
} // namespace

void TCallBackEdition::AvertirProgramme(int32_t Parametre1, int32_t Parametre2, const std::string& Parametre3,
                                        int32_t TypeDuMessage) {
    OleCheck(
        static_cast<ICallBackEdition*>(this)->Avertir(Parametre1, Parametre2, Parametre3, TypeDuMessage));
}

void TCallBackEdition::AfficheErreur(const std::string& message) {
    if (FHote) FHote->AfficheErreur(message);
}

TCallBackEdition::TExecuteurFilPrincipal& TCallBackEdition::ExecuteurFilPrincipal() {
    // One pointer shared by every instance, handed out by reference so that the program installs
    // its executor by assigning to the result.
    static TExecuteurFilPrincipal e = nullptr;
    return e;
}

HRESULT TCallBackEdition::Avertir(int32_t parametre1, int32_t parametre2, const std::string& parametre3,
                                  int32_t typeDuMessage) noexcept {
    if (TExecuteurFilPrincipal e = ExecuteurFilPrincipal()) {
        HRESULT r = S_OK;
        TErrorInfo info;
        bool avecInfo = false;
        // The lambda holds references to these locals, so the executor must have finished the call
        // before it answers true. The nested Avertir asks the executor again, gets false on the
        // window thread and goes on to the SafeCall below.
        const bool ailleurs = e([&] {
            r = Avertir(parametre1, parametre2, parametre3, typeDuMessage);
            avecInfo = Failed(r) && PiroxGetErrorInfo(&info);
        });
        if (ailleurs) {
            // The error information belongs to the calling thread.
            if (avecInfo) PiroxSetErrorInfo(&info);
            return r;
        }
    }
    return SafeCall([&] {
        if (typeDuMessage == 0 && parametre3 == "EXECUTE") {
            BoucleMessageAttente.Exexute();
            return;
        }
        if (typeDuMessage == 56 && FeuilleCalculDansEdition()) {
            if (FHote) FHote->Distribue(parametre1, parametre2, parametre3, typeDuMessage);
            return;
        }
        const bool differable = typeDuMessage == 1 || typeDuMessage == 2 || typeDuMessage == 4 ||
                                typeDuMessage == 5 || typeDuMessage == 6;
        // Text that starts with EXECUTE is never queued, nor is anything during an acquisition.
        // With no host the message is queued too. The queue receives the type and the text only,
        // not the two integers.
        if (differable && parametre3.compare(0, 7, "EXECUTE") != 0 &&
            !(FHote && FHote->AcquisitionEnCours())) {
            BoucleMessageAttente.AjouteMSG(typeDuMessage, parametre3);
            return;
        }
        if (FHote) FHote->Distribue(parametre1, parametre2, parametre3, typeDuMessage);
    });
}

HRESULT TCallBackEdition::OnQuestionReponse(int32_t genre, int32_t typeDialogue, int32_t boutons,
                                            const std::string& texte, int32_t* reponse, WordBool* accepte,
                                            std::string* valeur, int32_t* reserve) noexcept {
    if (TExecuteurFilPrincipal e = ExecuteurFilPrincipal()) {
        HRESULT r = S_OK;
        TErrorInfo info;
        bool avecInfo = false;
        const bool ailleurs = e([&] {
            r = OnQuestionReponse(genre, typeDialogue, boutons, texte, reponse, accepte, valeur, reserve);
            avecInfo = Failed(r) && PiroxGetErrorInfo(&info);
        });
        if (ailleurs) {
            if (avecInfo) PiroxSetErrorInfo(&info);
            return r;
        }
    }
    return SafeCall([&] {
        // With no host the output pointers keep what the caller put there, as they do for a genre
        // other than 0 or 1.
        if (!FHote) return;
        if (genre == 0) {
            const int32_t r =
                FHote->MessageDlg(texte, typeDialogue, static_cast<uint32_t>(boutons) & MasqueBoutonsMessage);
            if (reponse) *reponse = r;
        } else if (genre == 1) {
            // Only the first slash separates title from prompt: "Nom/Valeur/2" gives the title
            // "Nom" and the prompt "Valeur/2". Without a slash the whole text is the prompt and
            // the title is empty.
            const size_t barre = texte.find('/');
            const std::string titre = barre == std::string::npos ? std::string() : texte.substr(0, barre);
            const std::string invite = barre == std::string::npos ? texte : texte.substr(barre + 1);
            std::string saisie;
            const bool ok = FHote->InputQuery(titre, invite, saisie);
            if (accepte) *accepte = ToWordBool(ok);
            if (valeur) *valeur = saisie;
        }
    });
}

HRESULT TCallBackEdition::Test() noexcept {
    return SafeCall([&] {
        if (FHote) FHote->AfficheMessage("Test");
    });
}
