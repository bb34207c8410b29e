// The reference document, a file's bytes, and a whole document saved as the program saves it.
#pragma once

#include "../chemins_construction.h"
#include "tests/document/blocs_librairie.h"

#include "core/program/document/fichierdocument.h"
#include "shared/capteurs.h"
#include "shared/unites.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

inline const std::string DocumentReference =
    std::string(CheminSource()) + "/tests/document/data/document_complet.pirox";

inline std::string Octets(const std::string& nom) {
    std::ifstream f(nom, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The document library's blocks, then the sensors' and units' user files, through the atomic save of
// the program.
inline void Enregistre(IEdition& e, const std::string& nom) {
    fichierdocument::Enregistre(nom, [&](const std::string& fichier) {
        bool nouveau = true;
        for (const TBlocLibrairie& b : BlocsEcrits) {
            ComPtr<IFichierXML> f = b.Gestionnaire(e).As<IFichierXML>();
            ASSERT_TRUE(f);
            OleCheck(f->Write(fichier, b.Tag, ToWordBool(nouveau)));
            nouveau = false;
        }
        ComPtr<ICapteurs> capteurs;
        OleCheck(e.Capteurs(capteurs.Put()));
        OleCheck(capteurs->SauveFichierUser(fichier));
        ComPtr<IUnites> unites;
        OleCheck(e.Unites(unites.Put()));
        OleCheck(unites->SauveFichierUser(fichier));
    });
}
