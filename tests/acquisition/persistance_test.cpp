// The acquisition settings saved with the document and read back.
#include "../chemins_construction.h"
#include "tests/acquisition/banc_acquisition.h"

#include <cctype>
#include <filesystem>

#include <unistd.h>

// Settings go through a full save and reload: a test sets up one manager, takes its state as text
// or a file, then loads it into a second manager or back into the same one and compares the two
// through the public getters. Text is cut out of the saved XML by element name, so a test can also
// swap one list for a shorter or longer one before reloading. Second managers share the fixture's
// document and card, and are kept in a list so that they can be closed before the base fixture is
// torn down.
class Persistance : public BancAcquisition {
public:
    // A second manager on the same document and card, as after reopening the document.
    ComPtr<IManagerAcquisition> Relu(const std::string& texte, const std::string& tag = "BLOC-ACQUISTION") {
        void* bib = nullptr;
        ComPtr<IManagerAcquisition> m = ChargeRacine(CHEMIN_COM("libSurnevo.so"), bib).As<IManagerAcquisition>();
        OleCheck(m->Init(edition.Get(), nullptr));
        OleCheck(m->ChangementCarte(carte.Get()));
        OleCheck(m->Set_DataXML(tag, texte));
        dlclose(bib); // still held by the first manager's load
        // The extra reference keeps the manager alive after the test's own pointer goes out of
        // scope, so TearDown can still call CleanBeforeNil on it.
        autres.push_back(m);
        return m;
    }
    void TearDown() override {
        // Second managers are cleaned and released first, because they were given the document and
        // card of the base fixture.
        for (auto& m : autres) m->CleanBeforeNil();
        autres.clear();
        BancAcquisition::TearDown();
    }
    // Elements are written under upper-case names.
    static std::string Element(const std::string& xml, std::string nom) {
        // The cast to unsigned char matters: toupper is undefined for a negative char, which an
        // accented letter can be.
        for (char& c : nom) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const size_t d = xml.find("<" + nom + ">");
        const size_t f = xml.find("</" + nom + ">");
        // A missing element and an empty one both give an empty string, so a caller that needs the
        // difference must check it separately.
        if (d == std::string::npos || f == std::string::npos) return {};
        // The 2 stands for the angle brackets: for NomCarte the opening tag has 8 + 2 = 10
        // characters, so the content starts at d + 10 and runs for f - d - 10.
        return xml.substr(d + nom.size() + 2, f - d - nom.size() - 2);
    }
    static size_t Compte(const std::string& t, const std::string& motif) {
        size_t n = 0;
        // The search resumes one character further on, so overlapping matches would count too; for
        // a single brace this is a plain count.
        for (size_t p = t.find(motif); p != std::string::npos; p = t.find(motif, p + 1)) ++n;
        return n;
    }
    std::vector<ComPtr<IManagerAcquisition>> autres;
};

TEST_F(Persistance, LiaisonsNomsXYEtClavierRelus) {
    BrancheCarte();
    OleCheck(manager->ParametreAcquisition(0b11, TC_PasAPas, 2, -1, -1, WB_FALSE, "V", "", -1, false, 0));
    ComPtr<ICourbe2D> sortie;
    OleCheck(manager->PrepareSortie(1, 10, sortie.Put()));
    OleCheck(manager->Set_NomPourXY(1, "Pression"));
    OleCheck(manager->Set_UnitePourXY(1, "{11111111-2222-3333-4444-555555555555}"));
    OleCheck(manager->Set_CapteurUtilisateur(3, 1));
    OleCheck(manager->Set_PasApas_TRMS(WB_TRUE));
    std::string xml;
    OleCheck(manager->Get_DataXML("BLOC-ACQUISTION", &xml));
    EXPECT_EQ(Element(xml, "NomCarte"), "Carte factice");

    ComPtr<IManagerAcquisition> m = Relu(xml);
    for (int32_t i = 0; i < 8; ++i) {
        std::string a, b;
        // All 8 indexes are compared, so inputs left off by the mask 0b11 must also read back the
        // same.
        OleCheck(manager->IDFCourbe(i, &a));
        OleCheck(m->IDFCourbe(i, &b));
        EXPECT_EQ(a, b) << i;
    }
    TGUID g1, g2;
    OleCheck(manager->IDF_CourbeSortie(1, &g1));
    OleCheck(m->IDF_CourbeSortie(1, &g2));
    EXPECT_EQ(g1, g2);
    std::string s;
    OleCheck(m->Get_NomPourXY(1, &s));
    EXPECT_EQ(s, "Pression");
    OleCheck(m->Get_UnitePourXY(1, &s));
    EXPECT_EQ(s, "{11111111-2222-3333-4444-555555555555}");
    int32_t k = -1;
    OleCheck(m->Get_CapteurUtilisateur(3, &k));
    EXPECT_EQ(k, -1); // the index itself is not saved, only the user sensor's identifier
    WordBool trms = WB_FALSE;
    OleCheck(m->Get_PasApas_TRMS(&trms));
    EXPECT_EQ(trms, WB_TRUE);
    // The keyboard ordinates: their 8 lines read back, and kept at 8 by each further save and opening.
    OleCheck(m->FournirNomClavierPreparation(&s));
    EXPECT_EQ(Lignes(s), (std::vector<std::string>{"Clavier_ 1", "Clavier_ 2"}));
    std::string relu;
    OleCheck(m->Get_DataXML("BLOC-ACQUISTION", &relu));
    // Each identifier carries one opening brace, so 8 braces mean 8 lines although only two
    // ordinates were asked for; the padding lines give no name above.
    EXPECT_EQ(Compte(Element(relu, "ListeIDFClavier"), "{"), 8u);
    EXPECT_EQ(Element(relu, "ListeIDFClavier"), Element(xml, "ListeIDFClavier"));
    EXPECT_EQ(Element(relu, "ListeIDFSup"), Element(xml, "ListeIDFSup"));
    ComPtr<IManagerAcquisition> m2 = Relu(relu);
    std::string encore;
    OleCheck(m2->Get_DataXML("BLOC-ACQUISTION", &encore));
    EXPECT_EQ(Element(encore, "ListeIDFClavier"), Element(xml, "ListeIDFClavier"));
    OleCheck(m2->FournirNomClavierPreparation(&s));
    EXPECT_EQ(Lignes(s), (std::vector<std::string>{"Clavier_ 1", "Clavier_ 2"}));
}

TEST_F(Persistance, OrdonneesClavierLuesSurHuitLignes) {
    BrancheCarte();
    OleCheck(manager->ParametreAcquisition(0b1, TC_PasAPas, 2, -1, -1, WB_FALSE, "V", "", -1, false, 0));
    std::string xml;
    OleCheck(manager->Get_DataXML("BLOC-ACQUISTION", &xml));
    const std::vector<std::string> idf = Lignes(Element(xml, "ListeIDFClavier"));
    ASSERT_GE(idf.size(), 2u);
    const std::string avant = "<LISTEIDFCLAVIER>" + Element(xml, "ListeIDFClavier") + "</LISTEIDFCLAVIER>";
    // The replacement below needs this exact text: replace would throw if find returned npos.
    ASSERT_NE(xml.find(avant), std::string::npos);
    // Lines saved, lines read back: a short list is padded with null identifiers, a long one (as an
    // earlier version wrote after several savings) keeps its first 8 lines.
    const struct {
        int lus;
        size_t attendus;
    } cas[] = {{0, 8}, {1, 8}, {2, 8}, {8, 8}, {16, 8}, {40, 8}};
    for (const auto& c : cas) {
        std::string texte;
        // The first two lines are the real identifiers and the rest null ones, so a count of 1
        // saves only the first ordinate and 40 saves two real lines and 38 null ones.
        for (int i = 0; i < c.lus; ++i) texte += (i < 2 ? idf[static_cast<size_t>(i)] : NUL) + "\r\n";
        std::string modifie = xml;
        modifie.replace(modifie.find(avant), avant.size(), "<LISTEIDFCLAVIER>" + texte + "</LISTEIDFCLAVIER>");
        ComPtr<IManagerAcquisition> m = Relu(modifie);
        std::string relu;
        OleCheck(m->Get_DataXML("BLOC-ACQUISTION", &relu));
        const std::vector<std::string> l = Lignes(Element(relu, "ListeIDFClavier"));
        // The size is asserted before the loop, which indexes both lists by it.
        ASSERT_EQ(l.size(), c.attendus) << c.lus;
        for (size_t i = 0; i < l.size(); ++i)
            EXPECT_EQ(l[i], i < 2 && static_cast<int>(i) < c.lus ? idf[i] : NUL) << c.lus << " " << i;
        std::string noms;
        OleCheck(m->FournirNomClavierPreparation(&noms));
        // Only real identifiers yield a name: 0 saved lines give none, 1 gives one, and 2 or more
        // give two.
        EXPECT_EQ(Lignes(noms).size(), static_cast<size_t>(std::min(c.lus, 2))) << c.lus;
    }
}

TEST_F(Persistance, FichierEtBaliseAbsente) {
    BrancheCarte();
    Parametre(0b1);
    const std::string idf = IDF(0);
    // The process id in the folder name keeps test processes running at once out of each other's
    // files.
    const std::filesystem::path dossier =
        std::filesystem::temp_directory_path() / ("pirox-acq-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    const std::string fichier = (dossier / "reglages.blc").string();
    OleCheck(manager->Write(fichier, "BLOC-ACQUISTION", WB_TRUE));
    OleCheck(manager->Clear());
    // With the binding gone from memory, the identifier found after the read can only come from
    // the file.
    EXPECT_EQ(IDF(0), NUL);
    OleCheck(manager->Read(fichier, "BLOC-ACQUISTION"));
    EXPECT_EQ(IDF(0), idf);
    // A tag absent from the text clears the bindings and loads nothing.
    OleCheck(manager->Read(fichier, "BLOC-AUTRE"));
    EXPECT_EQ(IDF(0), NUL);
    HRESULT code = 0;
    // A file that cannot be found is an error with a message, unlike the absent tag, which
    // succeeds.
    EXPECT_NE(Echec(manager->Read((dossier / "absent.blc").string(), "BLOC-ACQUISTION"), &code), "");
    std::filesystem::remove_all(dossier);
}

TEST_F(Persistance, ListesTropLonguesCoupeesAuTableau) {
    BrancheCarte();
    std::string xml;
    OleCheck(manager->Get_DataXML("BLOC-ACQUISTION", &xml));
    std::string noms = "---\r\n";
    // The list has 21 lines, and its first, the dashes, comes before index 0: n0 on the second
    // line is read at index 0 and n15 on the seventeenth at index 15.
    for (int i = 0; i < 20; ++i) noms += "n" + std::to_string(i) + "\r\n";
    const std::string avant = "<LISTE_NOMPOURXY>" + Element(xml, "Liste_NomPourXY") + "</LISTE_NOMPOURXY>";
    const size_t p = xml.find(avant);
    ASSERT_NE(p, std::string::npos);
    xml.replace(p, avant.size(), "<LISTE_NOMPOURXY>" + noms + "</LISTE_NOMPOURXY>");
    ComPtr<IManagerAcquisition> m = Relu(xml);
    std::string s;
    OleCheck(m->Get_NomPourXY(15, &s));
    EXPECT_EQ(s, "n15");
    OleCheck(m->Get_NomPourXY(0, &s));
    EXPECT_EQ(s, "n0");
}
