// The real program under Xvfb on its simulated Q7 box, driven by its test script hook: a value typed
// at the acquisition panel out of its field's range is refused the same way whichever way the field
// is left (Enter, Tab, a click on another control, F9): one message naming the field and its limits,
// the points, period and duration before it kept, and no run.
#include "tests/app/programme_scripte.h"

namespace {

class PanneauSaisiesPirox : public TProgrammeScripte {};

TEST_F(PanneauSaisiesPirox, RefusDuChampIdentiqueQuelleQueSoitSaSortie) {
    struct Cas {
        const char* Champ;
        const char* Texte;
        std::string Message;  // its start
    };
    const std::string points = "message Le champ \"Points\" doit être compris entre 10 et ";
    const std::string total = "message Le champ \"Total\" doit être compris entre ";
    const std::string te = "message Le champ \"Te\" doit être compris entre ";
    const Cas valeurs[] = {
        {"EditNbPoint", "100000", points},     {"EditNbPoint", "0", points},      {"EditNbPoint", "10000000", points},
        {"EditDureeTotal", "abc", total},      {"EditDureeTotal", "0 s", total},  {"EditDureeTotal", "20 h", total},
        {"bsSkinTempsEditTe", "0 s", te},      {"bsSkinTempsEditTe", "2 min", te},
    };
    const char* sorties[] = {"entree", "tab", "clic", "f9"};
    // Each case ends with the duration's value: the lines before it are its own.
    std::string script = "entrees 0\npoints 1000\nte 1 ms\nrapport\nvaleur EditDureeTotal\n";
    for (const char* sortie : sorties)
        for (const Cas& v : valeurs)
            script += std::string("saisie ") + v.Champ + " " + sortie + " " + v.Texte + "\nrapport\nvaleur EditDureeTotal\n";
    script += "quitte\n";
    const std::string r = Lance(script, std::chrono::seconds(300));
    EXPECT_EQ(r.find("délai dépassé"), std::string::npos) << r;
    EXPECT_EQ(r.find("saisie "), std::string::npos) << r;

    std::vector<std::vector<std::string>> blocs(1);
    std::istringstream in(r);
    for (std::string l; std::getline(in, l);) {
        blocs.back().push_back(l);
        if (l.rfind("valeur EditDureeTotal ", 0) == 0) blocs.emplace_back();
    }
    ASSERT_EQ(blocs.size(), 2 + std::size(sorties) * std::size(valeurs)) << r;
    auto lignes = [](const std::vector<std::string>& b, const std::string& debut) {
        std::vector<std::string> t;
        for (const std::string& l : b)
            if (l.rfind(debut, 0) == 0) t.push_back(l);
        return t;
    };
    const std::vector<std::string>& avant = blocs[0];
    ASSERT_EQ(lignes(avant, "message "), std::vector<std::string>{}) << r;
    ASSERT_EQ(lignes(avant, "points "), std::vector<std::string>{"points 1000"}) << r;
    ASSERT_EQ(lignes(avant, "te "), std::vector<std::string>{"te 1 ms"}) << r;
    size_t k = 1;
    for (const char* sortie : sorties)
        for (const Cas& v : valeurs) {
            const std::vector<std::string>& b = blocs[k++];
            SCOPED_TRACE(std::string(sortie) + " " + v.Champ + " " + v.Texte);
            const std::vector<std::string> messages = lignes(b, "message ");
            ASSERT_EQ(messages.size(), 1u) << r;
            EXPECT_EQ(messages[0].rfind(v.Message, 0), 0u) << messages[0];
            // The timing as it was, no curve recorded.
            for (const char* debut : {"points ", "te ", "cadencement ", "courbe 0 ", "valeur EditDureeTotal "})
                EXPECT_EQ(lignes(b, debut), lignes(avant, debut)) << debut;
        }
}

} // namespace
