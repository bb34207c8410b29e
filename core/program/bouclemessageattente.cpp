#include "core/program/bouclemessageattente.h"

#include "core/program/callbackedition.h"

#include <exception>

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
    for (int tour = 0; tour < ToursMax && !Tampon.empty(); ++tour) {
        std::vector<int32_t> codes;
        std::vector<std::string> textes;
        codes.swap(Tampon);
        textes.swap(ListeParam3);
        for (size_t k = 0; k < codes.size(); ++k) {
            try {
                FParent->AvertirProgramme(0, 0, "EXECUTE" + textes[k], codes[k]);
            } catch (const std::exception& e) {
                FParent->AfficheErreur(e.what());
            } catch (...) {
                FParent->AfficheErreur("?");
            }
        }
    }
}
