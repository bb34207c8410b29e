// The calculation sheet run through a recording engine: lines, comments, assignments, repeated
// blocks, results and notifications.
#include "document/tableur/feuillecalcul.h"
#include "shared/runtime.h"
#include "tests/document/aide_document.h"
#include "tests/document/tableur_aide.h"

#include <algorithm>
#include <chrono>

namespace {

// Runs the calculation sheet with an engine that records its calls, so that the tests can check
// which lines reach it, in which order, and what the program is told meanwhile. Lignes loads a
// sheet and empties both logs; a run then fills them again, the engine's calls in j and the
// notifications in cb. A test therefore loads its lines first, runs the sheet, and only then
// compares. Planned engine answers go in j->Resultats, which Lignes leaves alone.
class FeuilleTest : public DocumentTest {
public:
    void SetUp() override {
        // The base class goes first, because the edition given to the sheet comes from it.
        DocumentTest::SetUp();
        j = std::make_shared<TJournalMoteur>();
        f = ComPtr<TFeuilleCalcul>(
            new TFeuilleCalcul(edition.Get(), ComPtr<IMoteurCalcul>(new TMoteurEnregistreur(j))));
    }
    void TearDown() override {
        // The sheet is cleaned and released before the base class tears down the edition it was
        // built with. The test covers a SetUp that stopped before creating it.
        if (f) f->CleanBeforeDestroy();
        f = nullptr;
        DocumentTest::TearDown();
    }
    void Lignes(const std::vector<std::string>& l) {
        // Emptied first, or a shorter sheet would keep the last lines of the one before.
        OleCheck(f->Vider());
        for (size_t i = 0; i < l.size(); ++i)
            OleCheck(f->Set_Ligne(static_cast<int32_t>(i), l[i]));
        // Cleared last, so that nothing sent while the lines were being set remains in the logs.
        cb->Recues.clear();
        j->Appels.clear();
    }
    // The notifications 56, "line:text".
    std::vector<std::string> Progression() const {
        // P1 is the line's index counted from 0 and P3 its text: the result "= b" of the third
        // line reads "2:= b".
        std::vector<std::string> r;
        for (const auto& n : cb->Recues)
            if (n.Type == 56) r.push_back(std::to_string(n.P1) + ":" + n.P3);
        return r;
    }
    // An "EXECUTE" (type 4) sent after the last line's computation, that is, no earlier than just
    // before the last result.
    bool ExecuteApresDerniereLigne() const {
        const auto& r = cb->Recues;
        ptrdiff_t execute = -1, resultat = -1;
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i].Type == 4 && r[i].P3 == "EXECUTE") execute = static_cast<ptrdiff_t>(i);
            if (r[i].Type == 56) resultat = static_cast<ptrdiff_t>(i);
        }
        // With a result at position 7, the last "EXECUTE" must be at 6 or later. The first
        // condition matters when nothing was received: both positions are then -1 and the second
        // one alone would hold.
        return execute >= 0 && execute >= resultat - 1;
    }
    size_t NbExecute() const {
        return static_cast<size_t>(
            std::count_if(cb->Recues.begin(), cb->Recues.end(),
                          [](const TNotification& n) { return n.Type == 4 && n.P3 == "EXECUTE"; }));
    }
    std::string Resultat(int32_t i) {
        std::string s;
        OleCheck(f->Get_Resultat(i, &s));
        return s;
    }

    std::shared_ptr<TJournalMoteur> j;
    ComPtr<TFeuilleCalcul> f;
};

using V = std::vector<std::string>;

TEST_F(FeuilleTest, BlocsRepetesEtFinSansBloc) {
    struct TCas {
        const char* nom;
        V lignes;
        // Each call reads "target|formula": "x=1" gives "x|1", and a line without an assignment
        // has nothing before the bar.
        V appels;
        // Each pass is announced on its REPETER line as pass/count, whereas a matched FIN sends
        // nothing. A count of 0 still gives one pass, announced as 1/0.
        V progression;
    } cas[] = {
        {"FIN sans bloc : une erreur de sa ligne, la feuille continue",
         {"a", "FIN", "b"},
         {"|a", "|b"},
         {"0:= a", "1:FIN sans REPETER correspondant", "2:= b"}},
        {"FIN de trop après un bloc",
         {"REPETER 2", "a", "fin", "FIN", "b"},
         {"|a", "|a", "|b"},
         {"0:REPETER : 1/2", "1:= a", "0:REPETER : 2/2", "1:= a", "3:FIN sans REPETER correspondant",
          "4:= b"}},
        {"trois répétitions",
         {"REPETER 3", "x=1", "FIN", "y"},
         {"x|1", "x|1", "x|1", "|y"},
         {"0:REPETER : 1/3", "1:= 1", "0:REPETER : 2/3", "1:= 1", "0:REPETER : 3/3", "1:= 1", "3:= y"}},
        {"un compte nul tourne une fois", {"Repeter 0", "z", "fin"}, {"|z"}, {"0:REPETER : 1/0", "1:= z"}},
        {"mot-clé accentué en minuscules avec commentaire",
         {"  répéter 2 // deux fois", "q"},
         {"|q", "|q"},
         {"0:REPETER : 1/2", "1:= q", "0:REPETER : 2/2", "1:= q"}},
        {"majuscules accentuées : une formule", {"RÉPÉTER 2"}, {"|RÉPÉTER 2"}, {"0:= RÉPÉTER 2"}},
        {"FIN suivi d'un commentaire : une formule",
         {"REPETER 2", "FIN // fin", "FIN"},
         {"|FIN ", "|FIN "},
         {"0:REPETER : 1/2", "1:= FIN ", "0:REPETER : 2/2", "1:= FIN "}},
        {"blocs imbriqués",
         {"REPETER 2", "REPETER 2", "a", "FIN", "b", "FIN", "c"},
         {"|a", "|a", "|b", "|a", "|a", "|b", "|c"},
         {"0:REPETER : 1/2", "1:REPETER : 1/2", "2:= a", "1:REPETER : 2/2", "2:= a", "4:= b",
          "0:REPETER : 2/2", "1:REPETER : 1/2", "2:= a", "1:REPETER : 2/2", "2:= a", "4:= b", "6:= c"}},
        {"bloc fermé par la fin de la feuille",
         {"a", "REPETER 2", "b"},
         {"|a", "|b", "|b"},
         {"0:= a", "1:REPETER : 1/2", "2:= b", "1:REPETER : 2/2", "2:= b"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Lignes(c.lignes);
        OleCheck(f->Calculer());
        EXPECT_EQ(j->Appels, c.appels);
        EXPECT_EQ(Progression(), c.progression);
    }
}

TEST_F(FeuilleTest, ResultatsCommentairesEtNotifications) {
    // The key must match the formula exactly as the sheet passes it: all that lies between the
    // equals sign and the comment, both spaces included.
    j->Resultats[" 2*3 "] = "k = 6";
    // A result has to fit on one line: the CR LF pair, the lone LF and the ÿ each come back as a
    // single space.
    j->Resultats["deux"] = "première\r\nseconde\nfinÿ";
    Lignes({"k = 2*3 // la masse", "   // seulement un commentaire", "", "ECHEC(1)", "deux", "", "  "});
    OleCheck(f->Calculer());
    // Trailing blank lines go; blank lines inside the sheet stay.
    int32_t n = 0;
    OleCheck(f->Get_NbLigne(&n));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(Resultat(0), "k = 6");
    // A blank or comment line has a single space as its result, not an empty string.
    EXPECT_EQ(Resultat(1), " ");
    EXPECT_EQ(Resultat(2), " ");
    // An engine error is the line's result, and the following lines still run.
    EXPECT_EQ(Resultat(3), "ECHEC(1)");
    EXPECT_EQ(Resultat(4), "première seconde fin ");
    EXPECT_EQ(j->Appels, (V{"k| 2*3 ", "|ECHEC(1)", "|deux"}));
    // One result per line run, nothing for blank or comment lines; "EXECUTE" before the first result
    // and again once the last line has run.
    EXPECT_EQ(Progression(), (V{"0:k = 6", "3:ECHEC(1)", "4:première seconde fin "}));
    // Stops here if nothing was received, as front() on an empty vector is undefined.
    ASSERT_FALSE(cb->Recues.empty());
    EXPECT_EQ(cb->Recues.front(), (TNotification{0, 0, "EXECUTE", 4}));
    EXPECT_TRUE(ExecuteApresDerniereLigne());
    std::string tous;
    OleCheck(f->Get_TousLesResultat(&tous));
    EXPECT_EQ(tous, "k = 6\r\n \r\n \r\nECHEC(1)\r\npremière seconde fin \r\n");

    std::string r;
    OleCheck(f->CalculerLigne(0, &r));
    EXPECT_EQ(r, "k = 6");
    // An index beyond the last line gives an empty text and no error, unlike Get_Ligne, which
    // fails.
    OleCheck(f->CalculerLigne(99, &r));
    EXPECT_EQ(r, "");
}

// A long run tells the program its curves changed at most every 50 ms, not once per line, and
// always once more after its last line, whether it ends, stops on an error or is stopped.
TEST_F(FeuilleTest, ExecuteGroupeDansUneLongueBoucle) {
    struct TCas {
        const char* nom;
        V lignes;
        // 0 leaves the exact count unchecked. In the first case "x = 0" gives one result and each
        // of the 3000 passes gives two, its announcement and its line, hence 6001.
        size_t resultats; // results (type 56) expected, announces of passes included
        HRESULT fin;
        int arretApres; // Escape read true from this call on; 0: never
    } cas[] = {
        {"boucle de 3000 passes", {"x = 0", "REPETER 3000", "x = x+1", "FIN"}, 1 + 2 * 3000, S_OK, 0},
        {"erreur de compte après 2000 lignes",
         {"REPETER 2000", "a", "FIN", "REPETER deux"},
         2 * 2000,
         E_UNEXPECTED,
         0},
        {"arrêt demandé au milieu", {"REPETER 5000", "a", "FIN"}, 0, CODE_ARRET, 2500},
    };
    // The hook below is a lambda without captures, so its counters have to be static; they are set
    // again for each case.
    static int appels, arret;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Lignes(c.lignes);
        appels = 0;
        arret = c.arretApres;
        // With arret at 0 the call is not even counted and the answer stays false. With 2500 it
        // becomes true at the 2500th call and remains so.
        PiroxSetEscapeHook([] { return arret > 0 && ++appels >= arret; });
        const auto debut = std::chrono::steady_clock::now();
        const HRESULT fin = Echec([&] { return f->Calculer(); }).first;
        const auto duree = std::chrono::steady_clock::now() - debut;
        // Removed before the checks, so that the simulated key does not act on later runs.
        PiroxSetEscapeHook(nullptr);
        EXPECT_EQ(fin, c.fin);
        const size_t resultats = static_cast<size_t>(std::count_if(
            cb->Recues.begin(), cb->Recues.end(), [](const TNotification& n) { return n.Type == 56; }));
        if (c.resultats > 0) EXPECT_EQ(resultats, c.resultats);
        EXPECT_GT(resultats, 1000u);
        // One at the start, one at most per 50 ms of the run, one after the last line.
        EXPECT_LE(NbExecute(), 2 + static_cast<size_t>(duree / std::chrono::milliseconds(50)));
        // A bound that does not depend on the machine's speed: 6001 results allow fewer than 1500
        // notices.
        EXPECT_LT(NbExecute(), resultats / 4);
        EXPECT_TRUE(ExecuteApresDerniereLigne());
    }
    // A single line run on its own says so at once.
    Lignes({"a"});
    std::string r;
    OleCheck(f->CalculerLigne(0, &r));
    EXPECT_EQ(cb->Recues, (std::vector<TNotification>{{0, 0, "EXECUTE", 4}, {0, 0, "= a", 56}}));
}

TEST_F(FeuilleTest, AffectationSeulementAuSigneEgalSeul) {
    struct TCas {
        const char* ligne;
        const char* appel;
    } cas[] = {
        {"si(a>=b;1;2)", "|si(a>=b;1;2)"},    {"si(a<=b;1;2)", "|si(a<=b;1;2)"}, {"a==b", "|a==b"},
        {"y=si(a>=b;1;2)", "y|si(a>=b;1;2)"}, {"si(a=b;1;2)", "|si(a=b;1;2)"},   {"U[2] = 5", "U[2]| 5"},
    };
    // The sign splits a line only when it stands alone and outside the parentheses of si(...).
    // "y=si(a>=b;1;2)" is thus cut at its first sign only. The target loses the space before the
    // sign, but the formula keeps the one after it: "U[2] = 5" gives "U[2]" and " 5".
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ligne);
        Lignes({c.ligne});
        OleCheck(f->Calculer());
        EXPECT_EQ(j->Appels, V{c.appel});
    }
}

TEST_F(FeuilleTest, CalculerDepuisSansBlocs) {
    Lignes({"a", "REPETER 2", "b", "FIN", ""});
    // Starts at index 1, so "a" is left out. REPETER and FIN are passed to the engine as plain
    // formulas, and "b" runs once instead of twice.
    OleCheck(f->CalculerDepuis(1));
    EXPECT_EQ(j->Appels, (V{"|REPETER 2", "|b", "|FIN"}));
}

TEST_F(FeuilleTest, CompteInvalideEtEchapArretentLaFeuille) {
    Lignes({"a", "REPETER deux", "b"});
    auto [code, texte] = Echec([&] { return f->Calculer(); });
    EXPECT_EQ(code, E_UNEXPECTED);
    // The message quotes the count in capitals, although the line has it in lower case.
    EXPECT_EQ(texte, "« DEUX » n'est pas une valeur entière correcte");
    // The line run before the error keeps its result, and "b" after it is never reached.
    EXPECT_EQ(Resultat(0), "= a");
    EXPECT_EQ(j->Appels, V{"|a"});

    Lignes({"REPETER", "b"});
    EXPECT_EQ(Echec([&] { return f->Calculer(); }).first, E_UNEXPECTED);

    // Escape is read once while waiting for its release, then after the first line.
    static int appels;
    appels = 0;
    // The first call answers false and the second true, so "a" runs and "b" does not.
    PiroxSetEscapeHook([] { return ++appels >= 2; });
    Lignes({"a", "b", "c"});
    auto [codeArret, texteArret] = Echec([&] { return f->Calculer(); });
    PiroxSetEscapeHook(nullptr);
    EXPECT_EQ(codeArret, CODE_ARRET);
    EXPECT_EQ(texteArret, "Arrêt");
    EXPECT_EQ(j->Appels, V{"|a"});
}

TEST_F(FeuilleTest, LignesIndexEtRenommage) {
    OleCheck(f->Set_Ligne(2, "U*2"));
    int32_t n = 0;
    OleCheck(f->Get_NbLigne(&n));
    EXPECT_EQ(n, 3);
    std::string s;
    OleCheck(f->Get_TouteLesLignes(&s));
    EXPECT_EQ(s, "\r\n\r\nU*2\r\n");
    for (auto [index, attendu] : std::vector<std::pair<int32_t, bool>>{{-1, false}, {3, false}, {2, true}}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(f->Get_Ligne(index, &s) == S_OK, attendu);
    }
    EXPECT_NE(f->Set_Ligne(-1, "x"), S_OK);
    EXPECT_NE(f->Get_Resultat(0, &s), S_OK);

    OleCheck(f->Set_Ligne(0, "V = U + u2 // U"));
    OleCheck(f->RenommerVariable("U", "Tension"));
    OleCheck(f->Get_Ligne(0, &s));
    // Only the whole name U is replaced, and u2 stays as it is. The 17 characters compared stop
    // just before the comment.
    EXPECT_EQ(s.substr(0, 17), "V = Tension + u2 ");
    OleCheck(f->Get_Ligne(2, &s));
    EXPECT_EQ(s, "Tension*2");
}

TEST_F(FeuilleTest, BlocEnregistreEtRelu) {
    Lignes({"k = 2 // <constante> & co", "REPETER 2", "k = k+1", "FIN"});
    OleCheck(f->Calculer());
    std::string xml;
    OleCheck(f->Get_DataXML("BLOC-FORMULE FEUILLE CALCUL", &xml));
    EXPECT_EQ(xml.find("<BLOC-FORMULE FEUILLE CALCUL"), 0u);
    EXPECT_LT(xml.find("<TOUTELESLIGNES"), xml.find("<TOUSLESRESULTAT"));

    // Neither an edition nor an engine is needed to load a block. The results compared below can
    // only come from the XML, since this sheet computes nothing.
    ComPtr<TFeuilleCalcul> g(new TFeuilleCalcul(nullptr, ComPtr<IMoteurCalcul>()));
    OleCheck(g->Set_DataXML("BLOC-FORMULE FEUILLE CALCUL", xml));
    std::string a, b;
    OleCheck(f->Get_TouteLesLignes(&a));
    OleCheck(g->Get_TouteLesLignes(&b));
    EXPECT_EQ(a, b);
    OleCheck(f->Get_TousLesResultat(&a));
    OleCheck(g->Get_TousLesResultat(&b));
    EXPECT_EQ(a, b);
    // Without an engine every line says why.
    std::string r;
    // The call itself succeeds, and the reason is given as the line's result.
    OleCheck(g->CalculerLigne(0, &r));
    EXPECT_NE(r.find("bibliothèque de traitement"), std::string::npos);
}

} // namespace
