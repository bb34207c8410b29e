#include "core/program/bouclemessageattente.h"

#include "core/program/callbackedition.h"


void TBoucleMessageAttente::AjouteMSG(int32_t TypeDuMessage, const std::string& aParam3) {
    for (size_t k = 0; k < Tampon.size(); ++k)
        if (Tampon[k] == TypeDuMessage) {
            ListeParam3[k] += "\u00A4" + aParam3;
            return;
        }
    Tampon.push_back(TypeDuMessage);
    ListeParam3.push_back(aParam3);
}

void TBoucleMessageAttente::Exexute() {
    // The entries waiting now, in order; a handler may queue more (emptied with the rest) or even
    // replay the queue itself, hence the copies and the bound read again at each turn.
    const size_t n = Tampon.size();
    for (size_t k = 0; k < n && k < Tampon.size(); ++k) {
        const int32_t code = Tampon[k];
        const std::string texte = ListeParam3[k];
        // A failure ends the replay here and reaches the caller; the queue stays as it is.
        FParent->AvertirProgramme(0, 0, "EXECUTE" + texte, code);
    }
    Tampon.clear();
    ListeParam3.clear();
}
