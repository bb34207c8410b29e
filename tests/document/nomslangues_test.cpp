// The names the libraries build from their own texts are valid curve names in every language the
// program offers (a name holds only the letters of the name table, never Arabic ones).
#include "../chemins_construction.h"
#include "shared/capteurs.h"
#include "tests/document/aide_document.h"

#include "core/base/langue/i18n.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {
struct TLangue {
    int32_t code;
    const char* gettext;
    const char* copie; // Dupliquer's name for a copy of U
};
const TLangue Langues[] = {
    {1036, "fr", "Copie de U"}, {1033, "en", "Copy of U"}, {1034, "es", "Copia de U"}, {1025, "ar", "Copie de U"}};

class NomsLangues : public DocumentTest {
public:
    void TearDown() override {
        OleCheck(edition->ChargeLangue(1036));
        i18n::UtiliseLangue("fr");
        DocumentTest::TearDown();
    }
};
// The French texts the program's processing windows start their result names with: the literal of
// each "SetNomDefautNouveau(...)" of the sources, or the text its message function returns.
std::set<std::string> DebutsDeNomsDuProgramme() {
    auto lit = [](const std::filesystem::path& f) {
        std::ifstream in(f);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::map<std::string, std::string> messages;
    const std::string m = lit(CheminSource("/core/base/langue/messages.cpp"));
    const std::regex fonction(R"re(std::string (Msg\w+)\(\) \{\s*return _\("([^"]*)"\);)re");
    for (std::sregex_iterator i(m.begin(), m.end(), fonction), fin; i != fin; ++i) messages[(*i)[1]] = (*i)[2];
    const std::regex appel(R"re(SetNomDefautNouveau\((?:(?:i18n::)?_\("([^"]*)"\)|(Msg\w+)\(\)))re");
    std::set<std::string> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(CheminSource("/app"))) {
        if (e.path().extension() != ".cpp") continue;
        const std::string t = lit(e.path());
        for (std::sregex_iterator i(t.begin(), t.end(), appel), fin; i != fin; ++i) {
            if ((*i)[1].matched) r.insert((*i)[1]);
            else if (messages.count((*i)[2])) r.insert(messages[(*i)[2]]);
            else ADD_FAILURE() << "message " << (*i)[2] << " not found";
        }
    }
    return r;
}
} // namespace

TEST_F(NomsLangues, TheCopyOfACurveIsNamedInEachLanguageAndAccepted) {
    auto u = Cree("U", 2);
    for (const TLangue& l : Langues) {
        OleCheck(edition->ChargeLangue(l.code));
        OleCheck(courbes->Dupliquer(u.Get()));
        ComPtr<ICourbe2D> copie;
        OleCheck(courbes->RechercherCourbe(l.copie, copie.Put()));
        ASSERT_TRUE(copie) << l.gettext;
        EXPECT_EQ(Nom(Y(copie)), l.copie) << l.gettext;
        OleCheck(courbes->SupprimerCourbe(copie.Get()));
    }
}

// The texts the document and acquisition libraries and the program's processing windows turn into
// curve names, translated by each catalogue, pass the document's own name check.
TEST_F(NomsLangues, EveryNameTextOfTheLibrariesIsAValidNameInEachLanguage) {
    // The libraries' name texts, and the program's names made outside its processing windows' default.
    const char* textes[] = {"Copie de %s",   "Var",          "Temps_",           "Fréquence_",        "Puissance_",
                            "Energie_",      "Clavier_",     "Conductance_",     "Conductivité_",     "CO2 dissous_",
                            "x",             "EA",           "SA",               "Série Sinus de ",   "Série Cosinus de ",
                            "Amplitude de ", "Argument de ", "Nouvelle amplitude", "Tangente de ",    "Consommation O2",
                            "S_Puissance",   "S_Argument",   "S_Sinus",          "S_Cosinus"};
    std::set<std::string> noms(std::begin(textes), std::end(textes));
    const std::set<std::string> programme = DebutsDeNomsDuProgramme();
    EXPECT_GT(programme.size(), 15u);
    noms.insert(programme.begin(), programme.end());
    for (const TLangue& l : Langues) {
        i18n::UtiliseLangue(l.gettext);
        ASSERT_EQ(i18n::LangueUtilisee(), l.gettext);
        for (const std::string& t : noms) {
            // A result name is its start followed by the source's name.
            std::string nom = i18n::_(t) + (t.find("%s") == std::string::npos ? "U" : "");
            if (const size_t p = nom.find("%s"); p != std::string::npos) nom.replace(p, 2, "U");
            WordBool ok = WB_FALSE;
            EXPECT_EQ(courbes->ValideNom(nom, WB_FALSE, &ok), S_OK) << l.gettext << ": " << t << " -> " << nom;
        }
    }
}

// The curve name each shipped sensor gives its recordings is a valid name in every language: where a
// catalogue translates it into letters a name cannot hold ("Sigma", "Ethanol" in Arabic), the sensor
// keeps its French name, and the recording can still be made.
TEST_F(NomsLangues, EveryShippedSensorNamesItsCurveValidlyInEachLanguage) {
    ComPtr<ICapteurs> capteurs;
    OleCheck(edition->Capteurs(capteurs.Put()));
    OleCheck(capteurs->InfoFichier(CheminConstruction("/share/pirox/Capteurs")));
    OleCheck(capteurs->Set_LectureSeulement(WB_TRUE));
    OleCheck(capteurs->Lire());
    int32_t n = 0;
    OleCheck(capteurs->Get_NbCapteurListe(1, &n));
    ASSERT_GT(n, 50);
    std::set<std::string> francais;
    for (const TLangue& l : Langues) {
        i18n::UtiliseLangue(l.gettext);
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<ICapteur> c;
            OleCheck(capteurs->Get_CapteurListe(i, 1, -1, c.Put()));
            ASSERT_TRUE(c);
            std::string nom;
            OleCheck(c->Get_NomCourbe(&nom));
            if (nom.empty()) continue;
            WordBool ok = WB_FALSE;
            EXPECT_EQ(courbes->ValideNom(nom, WB_FALSE, &ok), S_OK) << l.gettext << ": " << nom;
            if (l.code == 1036) francais.insert(nom);
        }
    }
    // The sensors whose Arabic translation gave way are among them.
    EXPECT_TRUE(francais.count("Sigma") && francais.count("Ethanol"));
}
