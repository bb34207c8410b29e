// The real program under Xvfb on its simulated Q7 box, in French and in English: the smart
// conductimeter's calibration window opens with the step instruction shipped in the language.
#include "tests/app/programme_scripte.h"

#include <filesystem>
#include <fstream>

namespace {

class EtapesEtalonnagePirox : public TProgrammeScripte {};

TEST_F(EtapesEtalonnagePirox, ConductimeterWindowShowsItsStepInTheLanguage) {
    const struct {
        const char* Langue;
        const char* Debut;
    } cas[] = {{"1036", "Plonger la cellule du conductimètre"}, {"1033", "Dip the conductimeter cell"}};
    for (const auto& c : cas) {
        std::filesystem::create_directories(tmp / "config/pirox");
        std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=" << c.Langue << "\r\n";
        const std::string r = Lance("active\ncapteur 1 KRZ -1 0.001413\nattends fenetre FicheChoixCptQ7 60\n"
                                    "controle RadioGroupKRZ_1 1\nclic bsSkinButton1\n"
                                    "attends fenetre FicheEtalonnageKRZ_Q7 60\nvaleur RichEditEtalonnage\n"
                                    "etalonnage-q7 fermer\nquitte\n",
                                    std::chrono::seconds(180));
        EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
        EXPECT_NE(r.find(std::string("valeur RichEditEtalonnage ") + c.Debut), std::string::npos) << c.Langue << "\n" << r;
    }
}

} // namespace
