/*
 * Checks the table of named constants through IConstantes: lookup by name and identifier, name
 * validation, saving to XML and reading back, and renaming. Most tests take the table from the
 * fixture's document and count the notifications that reach its callback. The renaming test
 * instead builds TConstantes over a small document class whose managers write the renames they
 * receive into one shared log, so that their order can be compared. The decimal separator is
 * shared beyond a single test, so the fixture notes it at construction and puts it back at
 * teardown.
 */
#include "document/constantes/constantes.h"
#include "shared/commentaires.h"
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "shared/runtime.h"
#include "shared/tableur.h"
#include "tests/document/aide_document.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

namespace {

class Constantes : public DocumentTest {
public:
    void SetUp() override {
        DocumentTest::SetUp();
        OleCheck(edition->Constantes(c.Put()));
        ASSERT_TRUE(c);
        // Messages received while the document was being set up are dropped, so each test counts
        // from zero.
        cb->Recues.clear();
    }
    void TearDown() override {
        c = nullptr;
        // Done here and not at the end of a test, because teardown also runs after a failed
        // assertion has left the test early.
        PiroxSetSeparateurDecimal(separateur);
        DocumentTest::TearDown();
    }
    int32_t Nb() {
        int32_t n = -1;
        OleCheck(c->Get_NbConstante(&n));
        return n;
    }
    // An unknown name gives NaN, not an error; the tests rely on this to tell a missing constant
    // from one worth 0.
    double Valeur(const std::string& nom) {
        double v = 0;
        OleCheck(c->Get_ValeurParNom(nom, &v));
        return v;
    }
    // Takes the getter as a member pointer, so that names, identifiers and units are all read
    // through one helper.
    std::string Texte(HRESULT (IConstantes::*get)(int32_t, std::string*), int32_t i) {
        std::string t;
        OleCheck((c.Get()->*get)(i, &t));
        return t;
    }
    // Counts the messages that match in all four fields; one of type 39 with a position or a text
    // would not be included.
    size_t Notifications39() const {
        return static_cast<size_t>(
            std::count_if(cb->Recues.begin(), cb->Recues.end(), [](const TNotification& n) {
                return n == TNotification{0, 0, "", 39};
            }));
    }
    ComPtr<IConstantes> c;
    // Initialised when the fixture is constructed, before SetUp and the test body, so it holds the
    // value from before any change made by the test.
    char separateur = PiroxSeparateurDecimal();
};

TEST_F(Constantes, NomsSansCasseEtNotification) {
    OleCheck(c->AjouteConstante("G", 9.8));
    // The second call finds "G" and replaces its value, leaving one constant worth 9.81.
    OleCheck(c->AjouteConstante("g", 9.81));
    EXPECT_EQ(Nb(), 1);
    EXPECT_EQ(Valeur("G"), 9.81);
    for (const char* nom : {"g", "G"}) {
        WordBool existe = WB_FALSE;
        OleCheck(c->Existe(nom, &existe));
        EXPECT_TRUE(existe) << nom;
    }
    OleCheck(c->AjouteConstante("Δt", 0.5));
    int32_t i = -1;
    OleCheck(c->IndexConstante("δt", &i)); // Greek letters too
    EXPECT_EQ(i, 1);
    // One message for each of the three additions, including the one that only replaced a value;
    // the lookups send none.
    EXPECT_EQ(Notifications39(), 3u);
    EXPECT_TRUE(std::isnan(Valeur("h")));
    OleCheck(c->IndexConstante("h", &i));
    EXPECT_EQ(i, -1);
}

TEST_F(Constantes, NomsComparesSansCasseLettreParLettre) {
    // Each pair is compared in full: case is ignored, accents count ("é1" is not "è1"), and a
    // common beginning is not enough ("FC_10" is not "FC_1").
    struct Cas {
        const char* enregistre;
        const char* cherche;
        bool trouve;
    } const cas[] = {
        {"Vitesse", "vITESSE", true},     {"Électron", "éLECTRON", true}, {"ÀÉÈÙ", "àéèù", true},
        {"Δt", "δT", true},               {"ΩΣ", "ωσ", true},             {"Σ", "ς", false}, // final sigma stays apart
        {"×", "÷", false},                {"ab", "ac", false},            {"a", "ä", false},
        {"é1", "è1", false},              {"FC_10", "FC_1", false},       {"µ", "µ", true},
    };
    for (const auto& k : cas) {
        // Starting from an empty table makes the expected index simply 0 or -1.
        OleCheck(c->Vider());
        OleCheck(c->AjouteConstante(k.enregistre, 1));
        int32_t i = -2;
        OleCheck(c->IndexConstante(k.cherche, &i));
        EXPECT_EQ(i, k.trouve ? 0 : -1) << k.enregistre << " / " << k.cherche;
        // Adding under the searched name shows that insertion follows the same rule as lookup: a
        // match replaces the value and leaves 1 constant, a mismatch makes 2.
        OleCheck(c->AjouteConstante(k.cherche, 2));
        EXPECT_EQ(Nb(), k.trouve ? 1 : 2) << k.enregistre << " / " << k.cherche;
    }
    // Identifiers match whatever the case of their hexadecimal digits.
    OleCheck(c->Vider());
    OleCheck(c->AjouteConstante("x", 1));
    std::string idf = Texte(&IConstantes::Get_IDF, 0);
    // The cast to unsigned char is required, because std::tolower is undefined for negative values
    // other than EOF.
    for (char& ch : idf)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int32_t i = -1;
    OleCheck(c->IndexParIDF(idf, &i));
    EXPECT_EQ(i, 0);
}

TEST_F(Constantes, ValeursAvecUnitesEtIdentifiants) {
    OleCheck(c->AjouteConstanteUnite("L", "{69405710-DA29-48F9-BF51-15267642CEF1}", 0.25));
    OleCheck(c->AjouteConstante("m", 2));
    EXPECT_EQ(Texte(&IConstantes::Get_Unite, 0), "{69405710-DA29-48F9-BF51-15267642CEF1}");
    EXPECT_EQ(Texte(&IConstantes::Get_Unite, 1), GuidNulTexte);
    // An empty unit is stored as the text of the null GUID, the same value a constant added
    // without unit has.
    OleCheck(c->Set_Unite(1, ""));
    EXPECT_EQ(Texte(&IConstantes::Get_Unite, 1), GuidNulTexte);
    const std::string idf = Texte(&IConstantes::Get_IDF, 1);
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(idf.size(), 38u);
    EXPECT_NE(idf, Texte(&IConstantes::Get_IDF, 0));
    int32_t i = -1;
    OleCheck(c->IndexParIDF(idf, &i));
    EXPECT_EQ(i, 1);
    // Outside the table: empty texts and NaN, nothing changed.
    EXPECT_EQ(Texte(&IConstantes::Get_Nom, 5), "");
    EXPECT_EQ(Texte(&IConstantes::Get_IDF, -1), "");
    EXPECT_EQ(Texte(&IConstantes::Get_Unite, 2), "");
    // Starts at 0, so the NaN checked below must have been written by the call.
    double v = 0;
    OleCheck(c->ListeValeur(7, &v));
    EXPECT_TRUE(std::isnan(v));
    OleCheck(c->Supprime(9));
    OleCheck(c->Set_Unite(9, "{69405710-DA29-48F9-BF51-15267642CEF1}"));
    EXPECT_EQ(Nb(), 2);
    // Removing the first constant moves "m" from index 1 to 0. Its identifier has to move with it,
    // which shows that names and identifiers stay aligned.
    OleCheck(c->Supprime(0));
    EXPECT_EQ(Texte(&IConstantes::Get_Nom, 0), "m");
    EXPECT_EQ(Texte(&IConstantes::Get_IDF, 0), idf);
    OleCheck(c->Vider());
    EXPECT_EQ(Nb(), 0);
}

// Blanks around a name are accepted but a name of blanks alone is not. The signs '-', '.' and '/'
// are refused, as is the final sigma, although other Greek letters pass.
TEST_F(Constantes, ValidationDesNoms) {
    struct {
        const char* nom;
        bool valide;
    } const cas[] = {{"α_1", true}, {" masse ", true}, {"µ & #%~|", true}, {"Électron", true},
                     {"  ", false}, {"", false},       {"a-b", false},     {"a.b", false},
                     {"ς", false},  {"a/b", false}};
    for (const auto& k : cas) {
        WordBool r = WB_FALSE;
        // The code is kept instead of going through OleCheck, because a refused name comes back as
        // CODE_INFORMATION with a message.
        const HRESULT hr = c->ValideNom(k.nom, &r);
        if (k.valide) {
            EXPECT_EQ(hr, S_OK) << k.nom;
            EXPECT_EQ(r, WB_TRUE) << k.nom;
        } else {
            EXPECT_EQ(hr, CODE_INFORMATION) << k.nom;
            TErrorInfo info;
            // The description is fetched directly after the refused call, before another call can
            // replace it.
            ASSERT_TRUE(PiroxGetErrorInfo(&info));
            EXPECT_EQ(info.Description, "Nom invalide") << k.nom;
        }
    }
}

TEST_F(Constantes, BlocEnregistreEtRelu) {
    // The block is written with the comma, so 1.5 appears as "1,5"; a value that is not a number
    // is written as "NAN". Each value ends with a line end.
    PiroxSetSeparateurDecimal(',');
    OleCheck(c->AjouteConstanteUnite("L", "{69405710-DA29-48F9-BF51-15267642CEF1}", 1.5));
    OleCheck(c->AjouteConstante("n", NAN));
    std::string bloc;
    OleCheck(c->Get_DataXML("BLOC-CONSTANTE", &bloc));
    EXPECT_NE(bloc.find("<LISTEVALEURTEXT>1,5\r\nNAN\r\n</LISTEVALEURTEXT>"), std::string::npos) << bloc;
    const std::string idf = Texte(&IConstantes::Get_IDF, 0);

    // Read back on a machine that uses the full stop.
    PiroxSetSeparateurDecimal('.');
    OleCheck(c->Vider());
    // Cleared after Vider, so the count at the end covers only what Set_DataXML sends.
    cb->Recues.clear();
    OleCheck(c->Set_DataXML("BLOC-CONSTANTE", bloc));
    EXPECT_EQ(Nb(), 2);
    EXPECT_EQ(Valeur("L"), 1.5);
    EXPECT_TRUE(std::isnan(Valeur("n")));
    // The identifier comes from the block; a newly made one would differ from the one noted before
    // saving.
    EXPECT_EQ(Texte(&IConstantes::Get_IDF, 0), idf);
    EXPECT_EQ(Texte(&IConstantes::Get_Unite, 0), "{69405710-DA29-48F9-BF51-15267642CEF1}");
    EXPECT_GE(Notifications39(), 4u);
}

TEST_F(Constantes, BlocAncienSansIdentifiantsNiUnites) {
    // The block holds only values and names, matched by position: "b" is second in one list and
    // 2.5 second in the other.
    const std::string bloc = "<BLOC-CONSTANTE TYPE=\"TConstantes\">\r\n"
                             " <LISTEVALEURTEXT>1\r\n2.5\r\n3\r\n</LISTEVALEURTEXT>\r\n"
                             " <LISTENOMTEXT>a\r\nb\r\nc\r\n</LISTENOMTEXT>\r\n"
                             "</BLOC-CONSTANTE>\r\n";
    OleCheck(c->Set_DataXML("BLOC-CONSTANTE", bloc));
    ASSERT_EQ(Nb(), 3);
    EXPECT_EQ(Valeur("b"), 2.5);
    std::vector<std::string> idfs;
    for (int32_t i = 0; i < 3; ++i) {
        // Each constant without a stored identifier receives a new one in the usual 38-character
        // form, and its unit reads as the null GUID.
        idfs.push_back(Texte(&IConstantes::Get_IDF, i));
        EXPECT_EQ(idfs.back().size(), 38u);
        EXPECT_EQ(Texte(&IConstantes::Get_Unite, i), GuidNulTexte);
    }
    EXPECT_NE(idfs[0], idfs[1]);
    // A constant added afterwards gets its own entries in every list.
    OleCheck(c->AjouteConstante("d", 4));
    EXPECT_EQ(Nb(), 4);
    // Index 3 answers only if the unit list was first filled up to three entries. Had it stayed
    // empty, the new unit would sit at index 0 and this read would give an empty text.
    EXPECT_EQ(Texte(&IConstantes::Get_Unite, 3), GuidNulTexte);
}

TEST_F(Constantes, RenommerSansFeuilleDeCalcul) {
    OleCheck(c->AjouteConstante("k", 3));
    // A failed HRESULT is negative, so this accepts any error code.
    EXPECT_LT(c->Renommer(0, "k2"), 0);               // no processing root: no calculation sheet
    EXPECT_EQ(Texte(&IConstantes::Get_Nom, 0), "k2"); // renamed before the failure
}

// Managers that record the renames passed on to them.
struct TRenommages {
    // One list for all managers, so the order of calls between them is recorded as well as the
    // calls themselves.
    std::vector<std::string> appels;
};
// Only RenommerVariable does anything; the other methods are there because the interface requires
// them, and they return success without filling their outputs.
struct TFeuille : TExceptionCOM, IFeuilleCalcul {
    PIROX_COM_OBJECT(IFeuilleCalcul)
    explicit TFeuille(TRenommages& r) : R(r) {}
    // A reference to the log held by the document, which therefore has to outlive this object.
    TRenommages& R;
    HRESULT Get_DataXML(const std::string&, std::string*) noexcept override { return S_OK; }
    HRESULT Set_DataXML(const std::string&, const std::string&) noexcept override { return S_OK; }
    HRESULT CleanBeforeDestroy() noexcept override { return S_OK; }
    HRESULT Read(const std::string&, const std::string&) noexcept override { return S_OK; }
    HRESULT Write(const std::string&, const std::string&, WordBool) noexcept override { return S_OK; }
    HRESULT Vider() noexcept override { return S_OK; }
    HRESULT Calculer() noexcept override { return S_OK; }
    HRESULT CalculerDepuis(int32_t) noexcept override { return S_OK; }
    HRESULT Get_NbLigne(int32_t*) noexcept override { return S_OK; }
    HRESULT Get_TouteLesLignes(std::string*) noexcept override { return S_OK; }
    HRESULT Get_Ligne(int32_t, std::string*) noexcept override { return S_OK; }
    HRESULT Set_Ligne(int32_t, const std::string&) noexcept override { return S_OK; }
    HRESULT Get_Resultat(int32_t, std::string*) noexcept override { return S_OK; }
    HRESULT Get_TousLesResultat(std::string*) noexcept override { return S_OK; }
    HRESULT CalculerLigne(int32_t, std::string*) noexcept override { return S_OK; }
    HRESULT RenommerVariable(const std::string& a, const std::string& n) noexcept override {
        R.appels.push_back("feuille " + a + ">" + n);
        return S_OK;
    }
};
struct TTableur : TExceptionCOM, ITableur {
    PIROX_COM_OBJECT(ITableur)
    explicit TTableur(TRenommages& r) : R(r) {}
    TRenommages& R;
    HRESULT Get_DataXML(const std::string&, std::string*) noexcept override { return S_OK; }
    HRESULT Set_DataXML(const std::string&, const std::string&) noexcept override { return S_OK; }
    HRESULT CleanBeforeDestroy() noexcept override { return S_OK; }
    HRESULT Read(const std::string&, const std::string&) noexcept override { return S_OK; }
    HRESULT Write(const std::string&, const std::string&, WordBool) noexcept override { return S_OK; }
    HRESULT Get_FormuleCellule(const std::string&, int32_t, std::string*) noexcept override { return S_OK; }
    HRESULT Set_FormuleCellule(const std::string&, int32_t, const std::string&) noexcept override { return S_OK; }
    HRESULT Copier(const std::string&, int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT Coller(const std::string&, int32_t, int32_t, WordBool) noexcept override { return S_OK; }
    HRESULT CalculerPlage(const std::string&, int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT MAJ() noexcept override { return S_OK; }
    HRESULT Couper(const std::string&, int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT InsererLignes(const std::string&, int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT SupprimerLignes(const std::string&, int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT Extraction(std::string*) noexcept override { return S_OK; }
    HRESULT Effacer(const std::string&, int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT Vider() noexcept override { return S_OK; }
    HRESULT Reserve(int32_t, int32_t, int32_t, int32_t) noexcept override { return S_OK; }
    HRESULT RenommerVariable(const std::string& a, const std::string& n,
                             WordBool constante) noexcept override {
        // The flag is added to the entry, so the test can see that the spreadsheet was told that a
        // constant is being renamed.
        R.appels.push_back("tableur " + a + ">" + n + (constante ? " constante" : ""));
        return S_OK;
    }
};
struct TCommentairesRenommes : TExceptionCOM, ICommentaires {
    PIROX_COM_OBJECT(ICommentaires)
    explicit TCommentairesRenommes(TRenommages& r) : R(r) {}
    TRenommages& R;
    HRESULT Get_DataXML(const std::string&, std::string*) noexcept override { return S_OK; }
    HRESULT Set_DataXML(const std::string&, const std::string&) noexcept override { return S_OK; }
    HRESULT CleanBeforeDestroy() noexcept override { return S_OK; }
    HRESULT Read(const std::string&, const std::string&) noexcept override { return S_OK; }
    HRESULT Write(const std::string&, const std::string&, WordBool) noexcept override { return S_OK; }
    HRESULT Get_NbElement(int32_t*) noexcept override { return S_OK; }
    HRESULT Supprime(int32_t) noexcept override { return S_OK; }
    HRESULT IndexElement(IElementBase*, int32_t*) noexcept override { return S_OK; }
    HRESULT Vider() noexcept override { return S_OK; }
    HRESULT IndexIDF(TGUID, int32_t*) noexcept override { return S_OK; }
    HRESULT Ajoute(int32_t*) noexcept override { return S_OK; }
    HRESULT SupprimerCommentairesGraphique(TGUID) noexcept override { return S_OK; }
    // The output is set to null, so a caller does not take an uninitialised pointer for a comment.
    HRESULT Get_Commentaire(int32_t, ICommentaire** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT RenommerVariable(const std::string& a, const std::string& n) noexcept override {
        R.appels.push_back("commentaires " + a + ">" + n);
        return S_OK;
    }
};
// Hands out a new manager at each request. The managers may be released right after use, because
// what they record stays in this document's log.
struct TEditionRenommage : TExceptionCOM, IEdition {
    PIROX_COM_OBJECT(IEdition)
    TRenommages R;
    int avertis = 0;
    HRESULT Commentaires(ICommentaires** out) noexcept override {
        // The comma operator fills the output first and then makes S_OK the value returned.
        return ComOut(out, ComPtr<ICommentaires>(new TCommentairesRenommes(R))), S_OK;
    }
    HRESULT ChargeLangue(int32_t) noexcept override { return S_OK; }
    HRESULT Marqueurs(IMarqueurs** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Tableur(ITableur** out) noexcept override {
        return ComOut(out, ComPtr<ITableur>(new TTableur(R))), S_OK;
    }
    HRESULT FeuilleCalcul(IFeuilleCalcul** out) noexcept override {
        return ComOut(out, ComPtr<IFeuilleCalcul>(new TFeuille(R))), S_OK;
    }
    HRESULT Fleches(IFleches** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Courbes(ICourbes2D** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Affichages(IAffichages** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Unites(IUnites** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Capteurs(ICapteurs** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT Constantes(IConstantes** out) noexcept override { return *out = nullptr, S_OK; }
    HRESULT TestException() noexcept override { return E_UNEXPECTED; }
    HRESULT Init(IUnknown*, ICallBackEdition*) noexcept override { return S_OK; }
    HRESULT CleanBeforeNil() noexcept override { return S_OK; }
    HRESULT Avertir(int32_t, int32_t, const std::string&, int32_t type) noexcept override {
        // Other message types are accepted but not counted.
        if (type == 39) ++avertis;
        return S_OK;
    }
    HRESULT QuestionReponse(int32_t, int32_t, int32_t, const std::string&, int32_t*, WordBool*, std::string*,
                            int32_t*) noexcept override {
        return S_OK;
    }
};

TEST(ConstantesRenommage, PasseAuxFormulesEtAuxCommentaires) {
    ComPtr<TEditionRenommage> doc(new TEditionRenommage);
    // The table is built directly on the recording document, without the fixture, so the requests
    // for managers arrive at the class above.
    ComPtr<IConstantes> c(new TConstantes(doc.Get()));
    OleCheck(c->AjouteConstante("k", 3));
    OleCheck(c->Renommer(0, "raideur"));
    std::string nom;
    OleCheck(c->Get_Nom(0, &nom));
    EXPECT_EQ(nom, "raideur");
    // The expected order is calculation sheet, spreadsheet, then comments, each called once with
    // the old and the new name.
    EXPECT_EQ(doc->R.appels, (std::vector<std::string>{"feuille k>raideur", "tableur k>raideur constante",
                                                       "commentaires k>raideur"}));
    // One message for the addition and one for the renaming.
    EXPECT_EQ(doc->avertis, 2);
    double v = 0;
    // The value is still 3 under the new name, and the lookup ignores case here too.
    OleCheck(c->Get_ValeurParNom("RAIDEUR", &v));
    EXPECT_EQ(v, 3);
    // Called while the document still exists; the table is declared after it and is therefore
    // released first.
    OleCheck(c->CleanBeforeDestroy());
}

} // namespace
