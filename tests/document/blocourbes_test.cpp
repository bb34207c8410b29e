// The block of curves: exact round trip of every value, hexadecimal value texts, import, damaged counts.
#include "tests/document/aide_document.h"

#include "shared/runtime.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {
std::string VariableXML(const ComPtr<ICourbe1D>& v, const std::string& tag) {
    std::string s;
    OleCheck(v->Get_DataXML(tag, &s));
    return s;
}
std::string Entre(const std::string& s, const std::string& debut, const std::string& fin) {
    size_t a = s.find(debut);
    size_t b = s.find(fin, a);
    if (a == std::string::npos || b == std::string::npos) return "?";
    return s.substr(a + debut.size(), b - a - debut.size());
}
uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}
} // namespace

TEST_F(DocumentTest, ValeursEnTexteHexadecimal) {
    auto y = Y(Cree("U"));
    Remplit(y, {1.0, NaNPirox, -0.0, -HUGE_VAL});
    const std::string xml = VariableXML(y, "DonneesY");
    EXPECT_EQ(Entre(xml, "<DONNEES>", "</DONNEES>"),
              "3FF0000000000000FFF80000000000008000000000000000FFF0000000000000");
    EXPECT_EQ(Entre(xml, "<NBDATA>", "</NBDATA>"), "4");
    EXPECT_EQ(xml.rfind("<DonneesY TYPE=\"TCourbe1D\">\r\n", 0), 0u);
    Remplit(y, {});
    EXPECT_EQ(Entre(VariableXML(y, "DonneesY"), "<DONNEES>", "</DONNEES>"), "");
}

// Save a block, read it into a second document: every value comes back bit for bit.
TEST_F(DocumentTest, LeBlocDesCourbesRevientALIdentique) {
    PiroxSetSeparateurDecimal(',');
    auto a = Cree("U");
    auto b = Cree("U");
    const std::vector<double> x = {0, 1e-300, -2.5, HUGE_VAL, NaNPirox, 5e-324, 0.1};
    const std::vector<double> y = {NaNPirox, -HUGE_VAL, 3.14159265358979, -0.0, 1e308, 7, std::nextafter(1.0, 2.0)};
    Remplit(X(b), x);
    Remplit(Y(b), y);
    OleCheck(Y(b)->Set_Unite("m/s²"));
    OleCheck(Y(b)->Set_Formule("si(a<b;U&1;2)"));
    OleCheck(Y(b)->Set_MinPlageCapteur(-10));
    OleCheck(Y(b)->Set_Couleur(0x00ABCDEF));
    OleCheck(Y(b)->Set_PrefixeUnite(7));
    OleCheck(b->Set_EquationY("y = a<x>"));
    OleCheck(b->Set_ClassDeCourbe(IDF_UniteVolt));
    OleCheck(b->Set_MasquerX(WB_TRUE));
    OleCheck(b->Set_PointZeroHisto(0.5));
    std::string bloc;
    OleCheck(courbes->Get_DataXML("BLOC-COURBES", &bloc));
    EXPECT_EQ(bloc.rfind("<BLOC-COURBES TYPE=\"TCourbes2D\">\r\n <LESCOURBES><C Nb=\"2\"><C0 TYPE=\"TCourbe2D\">", 0), 0u);

    AutreDocument autre;
    OleCheck(autre.courbes->Set_DataXML("BLOC-COURBES", bloc));
    int32_t n = 0;
    OleCheck(autre.courbes->Get_NbElement(&n));
    ASSERT_EQ(n, 2);
    ComPtr<ICourbe2D> lue;
    OleCheck(autre.courbes->Get_Courbe(1, lue.Put()));
    auto bitsDe = [](const std::vector<double>& v) {
        std::vector<uint64_t> r;
        for (double d : v) r.push_back(Bits(d));
        return r;
    };
    EXPECT_EQ(bitsDe(Valeurs(X(lue))), bitsDe(x));
    EXPECT_EQ(bitsDe(Valeurs(Y(lue))), bitsDe(y));
    TGUID g1, g2;
    OleCheck(b->Get_IDF(&g1));
    OleCheck(lue->Get_IDF(&g2));
    EXPECT_EQ(g1, g2);
    std::string s;
    OleCheck(Y(lue)->Get_Unite(&s));
    EXPECT_EQ(s, "m/s²");
    OleCheck(Y(lue)->Get_Formule(&s));
    EXPECT_EQ(s, "si(a<b;U&1;2)");
    OleCheck(lue->Get_EquationY(&s));
    EXPECT_EQ(s, "y = a<x>");
    EXPECT_EQ(Nom(Y(lue)), "U{2}");
    double d = 0;
    OleCheck(Y(lue)->Get_MinPlageCapteur(&d));
    EXPECT_EQ(d, -10);
    OleCheck(lue->Get_PointZeroHisto(&d));
    EXPECT_EQ(d, 0.5);
    OleCheck(Y(lue)->Get_MaxPlageCapteur(&d));
    EXPECT_TRUE(std::isnan(d));
    TColor c = 0;
    OleCheck(Y(lue)->Get_Couleur(&c));
    EXPECT_EQ(c, 0x00ABCDEFu);
    int32_t p = 0;
    OleCheck(Y(lue)->Get_PrefixeUnite(&p));
    EXPECT_EQ(p, 7);
    TGUID classe;
    OleCheck(lue->Get_ClassDeCourbe(&classe));
    EXPECT_EQ(classe, IDF_UniteVolt);
    WordBool m = 0;
    OleCheck(lue->Get_MasquerX(&m));
    EXPECT_TRUE(m);
    // The colour position comes back too: the next curve continues the cycle.
    TColor suivante = 0;
    OleCheck(Y(autre.Cree("W"))->Get_Couleur(&suivante));
    EXPECT_EQ(suivante, 0x00FF00FFu);
    lue = nullptr;
    PiroxSetSeparateurDecimal('.');
}

// Reading replaces the curves (index numbers recomputed); importing appends them, with fresh
// identifiers where they collide, and the references carried in the file follow.
TEST_F(DocumentTest, LectureRemplaceEtImportAjoute) {
    auto u = Cree("U");
    auto d = Cree("D");
    TGUID gu;
    OleCheck(u->Get_IDF(&gu));
    const std::string ref = "Y" + GuidTexte(gu) + "X" + GuidTexte(gu);
    OleCheck(Y(d)->Set_Nom("d" + ref));
    OleCheck(Y(d)->Set_Formule("2*" + ref));
    std::string bloc;
    OleCheck(courbes->Get_DataXML("BLOC-COURBES", &bloc));

    const auto dossier = std::filesystem::temp_directory_path() / ("pirox-courbes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    const std::string fichier = (dossier / "doc.pirox").string();
    OleCheck(courbes->Write(fichier, "BLOC-COURBES", WB_TRUE));

    // Reading the same block: replaced, still 2 curves, notifications 3 and 5 for the removed ones.
    cb->Recues.clear();
    OleCheck(courbes->Read(fichier, "BLOC-COURBES"));
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 2);
    EXPECT_NE(std::find(cb->Recues.begin(), cb->Recues.end(), TNotification{0, 0, GuidTexte(gu), 3}), cb->Recues.end());

    // Import: appended, the colliding identifiers renewed, the complex name follows the new U.
    cb->Recues.clear();
    OleCheck(courbes->Importer(fichier, "BLOC-COURBES"));
    OleCheck(courbes->Get_NbElement(&n));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(cb->Recues.back(), (TNotification{0, 0, "", 5}));
    ComPtr<ICourbe2D> u2, d2;
    OleCheck(courbes->Get_Courbe(2, u2.Put()));
    OleCheck(courbes->Get_Courbe(3, d2.Put()));
    TGUID gu2;
    OleCheck(u2->Get_IDF(&gu2));
    EXPECT_NE(gu2, gu);
    std::string s;
    OleCheck(Y(d2)->Get_NomComplexe(&s));
    EXPECT_NE(s.find(GuidTexte(gu2)), std::string::npos);
    OleCheck(Y(d2)->Get_Formule(&s));
    EXPECT_EQ(s, "2*Y" + GuidTexte(gu2) + "X" + GuidTexte(gu2));
    EXPECT_EQ(Nom(Y(u2)), "U{2}");
    // Renaming the imported U renames only the imported D.
    OleCheck(Y(u2)->Set_Nom("V"));
    ComPtr<ICourbe2D> d1;
    OleCheck(courbes->Get_Courbe(1, d1.Put()));
    EXPECT_EQ(Nom(Y(d2)), "dV");
    EXPECT_EQ(Nom(Y(d1)), "dU");

    // A missing file: the failure comes back, the curves stay.
    EXPECT_LT(courbes->Importer((dossier / "absent.pirox").string(), "BLOC-COURBES"), 0);
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 4);
    std::filesystem::remove_all(dossier);
}

TEST_F(DocumentTest, LesComptesLusSontBornesParLeTexte) {
    // A list announcing a billion curves, with one element: one curve.
    const std::string bloc = "<BLOC-COURBES TYPE=\"TCourbes2D\">\r\n <LESCOURBES><C Nb=\"1000000000\">"
                             "<C0 TYPE=\"TCourbe2D\">\r\n <IDFTEXT>{11111111-2222-3333-4444-555555555555}</IDFTEXT>\r\n"
                             " <DATAY><DonneesY TYPE=\"TCourbe1D\">\r\n <NOM>U</NOM>\r\n <NBDATA>2000000000</NBDATA>\r\n"
                             " <DONNEES>3FF00000000000004000000000000000</DONNEES>\r\n</DonneesY>\r\n</DATAY>\r\n"
                             "</C0>\r\n</C>\r\n</LESCOURBES>\r\n <INDEXCOULEUR>3</INDEXCOULEUR>\r\n</BLOC-COURBES>\r\n";
    // More curves announced than the text holds: damaged, nothing read.
    EXPECT_EQ(Echec([&] { return courbes->Set_DataXML("BLOC-COURBES", bloc); }).first, E_UNEXPECTED);
    // The variable's count beyond its values: reported.
    std::string uneCourbe = std::string(bloc).replace(bloc.find("1000000000"), 10, "1");
    auto [code, texte] = Echec([&] { return courbes->Set_DataXML("BLOC-COURBES", uneCourbe); });
    EXPECT_EQ(code, E_UNEXPECTED);
    EXPECT_NE(texte.find("hexadécimale"), std::string::npos);
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 0);

    // A count its text cannot hold: damaged, nothing is salvaged.
    std::string valeursSaines = std::string(bloc).replace(bloc.find("2000000000"), 10, "2");
    EXPECT_EQ(Echec([&] { return courbes->Set_DataXML("BLOC-COURBES", valeursSaines); }).first, E_UNEXPECTED);
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 0);

    const std::string sain = valeursSaines.replace(valeursSaines.find("1000000000"), 10, "1");
    OleCheck(courbes->Set_DataXML("BLOC-COURBES", sain));
    OleCheck(courbes->Get_NbElement(&n));
    ASSERT_EQ(n, 1);
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->Get_Courbe(0, c.Put()));
    EXPECT_TRUE(MemeValeurs(Valeurs(Y(c)), {1, 2}));

    // A blank count leaves the curves; a count that is not a number, or a negative one, is damage.
    OleCheck(courbes->Set_DataXML("BLOC-COURBES", "<BLOC-COURBES><LESCOURBES><C Nb=\" \"></C></LESCOURBES></BLOC-COURBES>"));
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 1);
    for (const char* compte : {"x", "-3"}) {
        const std::string b = std::string("<BLOC-COURBES><LESCOURBES><C Nb=\"") + compte + "\"></C></LESCOURBES></BLOC-COURBES>";
        EXPECT_EQ(Echec([&] { return courbes->Set_DataXML("BLOC-COURBES", b); }).first, E_UNEXPECTED) << compte;
        OleCheck(courbes->Get_NbElement(&n));
        EXPECT_EQ(n, 1) << compte;
    }
}

TEST_F(DocumentTest, UnGestionnaireVideNEcritRien) {
    const auto fichier =
        (std::filesystem::temp_directory_path() / ("pirox-vide-" + std::to_string(::getpid()) + ".pirox")).string();
    std::filesystem::remove(fichier);
    OleCheck(courbes->Write(fichier, "BLOC-COURBES", WB_TRUE));
    EXPECT_FALSE(std::filesystem::exists(fichier));
}

// Reading a manager always starts from an empty list, even when the file holds no block for it.
TEST_F(DocumentTest, LireSansBlocVideLaListe) {
    Cree("U");
    const auto fichier =
        (std::filesystem::temp_directory_path() / ("pirox-sansbloc-" + std::to_string(::getpid()) + ".pirox")).string();
    {
        std::ofstream f(fichier, std::ios::binary);
        f << "\xFF\xFE" << std::string("<\0A\0>\0<\0/\0A\0>\0", 14);
    }
    OleCheck(courbes->Read(fichier, "BLOC-COURBES"));
    int32_t n = -1;
    OleCheck(courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 0);
    std::filesystem::remove(fichier);
}

// A block cut anywhere, or with bytes changed, reads without a crash, a hang or a sanitizer report.
TEST_F(DocumentTest, UnBlocAbimeSeLitSansDommage) {
    auto c = Cree("U");
    Remplit(X(c), {1, 2, 3});
    Remplit(Y(c), {NaNPirox, 5, -HUGE_VAL});
    Cree("V", 2);
    std::string bloc;
    OleCheck(courbes->Get_DataXML("BLOC-COURBES", &bloc));
    AutreDocument autre;
    for (size_t n = 0; n < bloc.size(); n += 7) {
        autre.courbes->Set_DataXML("BLOC-COURBES", bloc.substr(0, n));
        std::string abime = bloc;
        abime[n] = static_cast<char>(abime[n] ^ 0x15);
        autre.courbes->Set_DataXML("BLOC-COURBES", abime);
    }
    int32_t n = -1;
    OleCheck(autre.courbes->Set_DataXML("BLOC-COURBES", bloc));
    OleCheck(autre.courbes->Get_NbElement(&n));
    EXPECT_EQ(n, 2);
}

TEST_F(DocumentTest, UnSecondInitRemplaceLesGestionnaires) {
    Cree("U");
    OleCheck(edition->Init(nullptr, cb.Get()));
    ComPtr<ICourbes2D> nouvelles;
    OleCheck(edition->Courbes(nouvelles.Put()));
    int32_t n = -1;
    OleCheck(nouvelles->Get_NbElement(&n));
    EXPECT_EQ(n, 0);
    courbes = nouvelles;
}

// A surface text read with a curve is written back as it came (nothing of the document is lost).
TEST_F(DocumentTest, LeTexteDeSurfaceEstGarde) {
    const std::string bloc = "<BLOC-COURBES><LESCOURBES><C Nb=\"1\"><C0 TYPE=\"TCourbe2D\">\r\n"
                             " <C3D_TEXT>[C3D_Data TYPE=\"TCourbe3D\"][NBX]2[/NBX][/C3D_Data]</C3D_TEXT>\r\n"
                             "</C0>\r\n</C></LESCOURBES></BLOC-COURBES>";
    OleCheck(courbes->Set_DataXML("BLOC-COURBES", bloc));
    std::string relu;
    OleCheck(courbes->Get_DataXML("BLOC-COURBES", &relu));
    EXPECT_NE(relu.find("<C3D_TEXT>[C3D_Data TYPE=\"TCourbe3D\"][NBX]2[/NBX][/C3D_Data]</C3D_TEXT>"),
              std::string::npos)
        << relu.substr(0, 300);
}
