// The factory lists shipped with the program (share/pirox/Unites and share/pirox/Capteurs, written
// from data/Catalogues): every file reads, the fixed units and the sensors named by hardware
// identifier are there.
#include "../chemins_construction.h"
#include "shared/capteurs.h"
#include "tests/document/aide_document.h"

#include <filesystem>
#include <tuple>

namespace {
const std::string Share = CheminConstruction("/share/pirox/");

size_t NbFichiers(const std::string& dossier) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dossier)) n += e.is_regular_file();
    return n;
}
} // namespace

TEST_F(DocumentTest, ListesUsineDesUnites) {
    OleCheck(unites->InfoFichier(Share + "Unites"));
    OleCheck(unites->Set_LectureSeulement(WB_TRUE));
    OleCheck(unites->Lire()); // no unreadable file
    int32_t n = 0;
    OleCheck(unites->Get_NbUniteListe(1, &n));
    EXPECT_EQ(static_cast<size_t>(n), NbFichiers(Share + "Unites/PUZ"));
    struct Cas {
        TGUID idf;
        const char* symbole;
    };
    for (const Cas& k : {Cas{IDF_UniteSeconde, "s"}, Cas{IDF_UniteHertz, "Hz"}, Cas{IDF_UniteVolt, "V"},
                         Cas{IDF_UniteOhm, "Ω"}, Cas{IDF_UniteKilogramme, "kg"}, Cas{IDF_UniteKilogrammeParMetreCube, "kg/m³"},
                         Cas{IDF_UniteTemperature, "°C"}, Cas{IDF_UniteSansUnite, ""}, Cas{IDF_UniteConductance, "S"},
                         Cas{IDF_UniteConductivite, "S/m"}, Cas{IDF_UniteConcentration, "mol/L"},
                         Cas{IDF_UniteCO2Dissous, "mg/L"}}) {
        int32_t index = -1;
        OleCheck(unites->RetrouveIndexUnite(k.idf, &index));
        ASSERT_GE(index, 0) << GuidTexte(k.idf);
        ComPtr<IUnite> u;
        OleCheck(unites->RetrouveUnite(k.idf, u.Put()));
        std::string s;
        OleCheck(u->Get_SymboleComplet(&s));
        EXPECT_EQ(s, k.symbole);
    }
}

TEST_F(DocumentTest, ListesUsineDesCapteurs) {
    ComPtr<ICapteurs> capteurs;
    OleCheck(edition->Capteurs(capteurs.Put()));
    OleCheck(capteurs->InfoFichier(Share + "Capteurs"));
    OleCheck(capteurs->Set_LectureSeulement(WB_TRUE));
    OleCheck(capteurs->Lire());
    int32_t n = 0;
    OleCheck(capteurs->Get_NbCapteurListe(1, &n));
    EXPECT_GT(n, 50);
    // Every sensor named by its hardware identifier, each with a unit the unit list holds.
    OleCheck(unites->InfoFichier(Share + "Unites"));
    OleCheck(unites->Set_LectureSeulement(WB_TRUE));
    OleCheck(unites->Lire());
    for (int32_t h : {286, 542, 287, 543, 268, 524, 293, 549, 295, 551, 294, 550, 289, 545, 510, 766, 811, 1067, 516, 560,
                      1076, 828, 829, 1341, 830, 265, 257, 42, 801, 1057, 298, 1592, 304, 820, 1338}) {
        ComPtr<ICapteur> c;
        OleCheck(capteurs->RetrouveCapteurMateriel(h, WB_TRUE, c.Put()));
        ASSERT_TRUE(c) << h;
        std::string unite;
        OleCheck(c->Get_UniteCourbe(&unite));
        int32_t index = -1;
        OleCheck(unites->RetrouveIndexUniteText(unite, &index));
        EXPECT_GE(index, 0) << h << " " << unite;
    }
    // The maker's list filtered by interface family: the Q7 box and the PCI card each have theirs.
    for (const auto& [famille, present, absent] :
         {std::tuple{5, "Conductimètre Q7\r\n", "Conductimètre\r\n"}, std::tuple{1, "Conductimètre\r\n", "Conductimètre Q7\r\n"}}) {
        std::string noms;
        OleCheck(capteurs->Get_ListeNoms(1, famille, &noms));
        EXPECT_NE(noms.find(present), std::string::npos) << famille;
        EXPECT_NE(noms.rfind(absent, 0), 0u) << famille;
        EXPECT_EQ(noms.find(std::string("\n") + absent), std::string::npos) << famille;
    }
    // The second channels of two-channel sensors are virtual.
    ComPtr<ICapteur> c;
    OleCheck(capteurs->RetrouveCapteurEx(GuidLiteral("{4E0B6259-AD76-4B09-953B-2479662F4027}"), c.Put()));
    EXPECT_FALSE(c);
    OleCheck(capteurs->RetrouveCapteurEx(GuidLiteral("{DC776D63-FACA-48CD-8EF2-2D66F9C6C65D}"), c.Put()));
    EXPECT_TRUE(c);
}
