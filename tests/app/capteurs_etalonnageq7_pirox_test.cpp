// The real program under Xvfb on its simulated Q7 box, driven by its test script hook: a smart
// conductimeter plugged, its mode asked and answered "Conductivité", the automatic calibration opening
// its window (its display in µS/cm), the buffer typed and the coefficient handed to the card, a buffer
// past the sensor's scale refused; then, the window no longer
// opened by itself, the same window from its "&Edition" entry refusing a zero conductance.
#include "tests/app/programme_scripte.h"

namespace {

class EtalonnageQ7Pirox : public TProgrammeScripte {};

// The card's conductimeter coefficient at the end of an "etalonnage-q7" line.
double Coefficient(const std::string& ligne) {
    const size_t p = ligne.rfind("| k ");
    return p == std::string::npos ? NAN : std::strtod(ligne.c_str() + p + 4, nullptr);
}

constexpr const char* kEntree = "Conductimètre Q7 B sur capteur 1";

TEST_F(EtalonnageQ7Pirox, ConductimeterCalibratedThenZeroConductanceRefused) {
    // A solution of 1413 µS across the cell (0.5 V applied), plugged in conductance mode.
    const std::string r = Lance("active\ncapteur 1 KRZ -1 0.001413\nattends fenetre FicheChoixCptQ7 60\nchoix-mode\n"
                                "controle RadioGroupKRZ_1 1\nclic bsSkinButton1\n"
                                "attends fenetre FicheEtalonnageKRZ_Q7 60\netalonnage-q7\n"
                                "controle EditTampon 1413\netalonnage-q7 etalonner\netalonnage-q7\n"
                                "controle EditTampon 1e300\netalonnage-q7 etalonner\netalonnage-q7\n"
                                "controle CaseMasquerBoite 1\netalonnage-q7 fermer\nmode-capteur 1\n"
                                "detection\netalonnage-q7\nquitte\n",
                                std::chrono::seconds(180));
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    EXPECT_EQ(r.find(": absent"), std::string::npos) << r;
    EXPECT_EQ(DerniereLigne(r, "choix-mode"), "choix-mode KRZ-Q7 | RadioGroupKRZ | 0") << r;
    // Now in conductivity mode, listed with its entry.
    EXPECT_EQ(DerniereLigne(r, "mode-capteur 1"), "mode-capteur 1 1") << r;
    EXPECT_EQ(LignesDebutant(r, "etalonnage "),
              (std::vector<std::string>{std::string("etalonnage ") + kEntree + " | 4#{D3DAA642-8700-58A9-BBE0-751402FABE8B}"}))
        << r;
    const auto lignes = LignesDebutant(r, "etalonnage-q7");
    ASSERT_EQ(lignes.size(), 4u) << r;
    EXPECT_EQ(lignes[0].rfind("etalonnage-q7 FicheEtalonnageKRZ_Q7 | ", 0), 0u) << r;
    // The display names the unit of the value it shows, after the window's activation too.
    EXPECT_NE(lignes[0].find("| Conductivité en µS/cm |"), std::string::npos) << r;
    // The cell constant the sensor came with, then the coefficient the card received from
    // Set_k_KRZ(0, ...): buffer / 10^6 / (VAE(1) / VAE(0)), 0.5 V read in mode 1 and
    // 0.001413 S × 0.5 V in mode 0.
    EXPECT_DOUBLE_EQ(Coefficient(lignes[0]), 1.0) << r;
    EXPECT_EQ(lignes[1].rfind("etalonnage-q7 FicheEtalonnageKRZ_Q7 | ", 0), 0u) << r;
    const double k = Coefficient(lignes[1]);
    EXPECT_NEAR(k, 1413e-6 / (0.5 / 0.7065), 5e-6) << r;
    // A buffer of 1e300 µS/cm is outside the sensor's scale: refused with its range, the coefficient
    // kept (it once became 1.4e294 in the sensor).
    EXPECT_EQ(LignesDebutant(r, "message "),
              std::vector<std::string>{"message Le champ \"Valeur du tampon en µS/cm\" doit être compris entre 0 et "
                                       "2000 µS/cm (échelle du capteur), sans être nul."})
        << r;
    EXPECT_EQ(lignes[2].rfind("etalonnage-q7 FicheEtalonnageKRZ_Q7 | ", 0), 0u) << r;
    EXPECT_NE(lignes[2].find("| Conductivité en µS/cm |"), std::string::npos) << r;
    EXPECT_DOUBLE_EQ(Coefficient(lignes[2]), k) << r;
    // Closed, the coefficient kept by the card.
    EXPECT_EQ(lignes[3].rfind("etalonnage-q7 absent", 0), 0u) << r;
    EXPECT_DOUBLE_EQ(Coefficient(lignes[3]), k) << r;

    // The check box ticked on close turned the key off: plugged again (conductivity mode, no
    // conductance measured), the window does not open by itself; its "&Edition" entry opens it after
    // the mode question, and it refuses the zero conductance.
    const std::string r2 =
        Lance("active\ncapteur 1 KRZ 1 0\nattends fenetre FicheChoixCptQ7 60\nchoix-mode\n"
              "controle RadioGroupKRZ_1 1\nclic bsSkinButton1\ndetection attends 30 Conductimètre Q7 B\n"
              "etalonnage-q7\n"
              "menu &Edition|" +
                  std::string(kEntree) +
                  "\nattends fenetre FicheChoixCptQ7 60\n"
                  "controle RadioGroupKRZ_1 1\nclic bsSkinButton1\nattends fenetre FicheEtalonnageKRZ_Q7 "
                  "60\netalonnage-q7\n"
                  "etalonnage-q7 etalonner\netalonnage-q7\netalonnage-q7 fermer\nquitte\n",
              std::chrono::seconds(180));
    EXPECT_EQ(r2.find("délai dépassé"), std::string::npos) << r2;
    EXPECT_EQ(r2.find(": absent"), std::string::npos) << r2;
    // The window opens on the mode the sensor holds.
    EXPECT_EQ(DerniereLigne(r2, "choix-mode"), "choix-mode KRZ-Q7 | RadioGroupKRZ | 1") << r2;
    const auto l2 = LignesDebutant(r2, "etalonnage-q7");
    ASSERT_EQ(l2.size(), 3u) << r2;
    EXPECT_EQ(l2[0].rfind("etalonnage-q7 absent", 0), 0u) << r2;
    EXPECT_EQ(l2[1].rfind("etalonnage-q7 FicheEtalonnageKRZ_Q7 | ", 0), 0u) << r2;
    EXPECT_NE(r2.find("message Etalonnage impossible\r\nLa conductance mesurée est nulle"), std::string::npos) << r2;
    // The previous coefficient kept, the window still open.
    EXPECT_EQ(l2[2].rfind("etalonnage-q7 FicheEtalonnageKRZ_Q7 | ", 0), 0u) << r2;
    EXPECT_DOUBLE_EQ(Coefficient(l2[2]), Coefficient(l2[1])) << r2;
    EXPECT_DOUBLE_EQ(Coefficient(l2[1]), 1.0) << r2;
}

} // namespace
