// Saved document objects: element search by tag prefix, files without trailer, lists of elements.
#include "../chemins_construction.h"
#include "core/base/xml/conversionpourxml.h"
#include "core/base/xml/fichierblocs.h"
#include "core/base/xml/interface_objectsauvegarde.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Checks that objects can be saved as named XML blocks, in strings and in files, and read back,
// alone or in lists. TElementTest is the saved element, and its AfterSet counter tells whether a
// read took place. TListeTest holds a vector of elements and publishes it as one raw XML property,
// so the list conversion runs inside the ordinary object conversion. The fixture provides a
// temporary directory in which the tests build files, through Ecrire or byte by byte, before
// giving them to Lire. The initial name "neuf" marks an element that was created but not filled.
class TElementTest : public TInterface_ObjectSauvegarde, public IUnknown {
    PIROX_CLASSE_PERSISTANTE
public:
    PIROX_COM_OBJECT(IUnknown)
    std::string Nom = "neuf";
    double Valeur = 0;
    int NbAfterSet = 0;
    void AfterSet() override { ++NbAfterSet; }
};

const TClasseInfo& TElementTest::StaticClassInfo() {
    using P = TProp<TElementTest>;
    // The factory is null: these objects are made by TExceptionCOM::Create, in the tests or in the
    // creator handed to To_InterfaceList.
    static const TClasseInfo info(
        "TElementTest", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {P::ChaineLarge("Nom", &TElementTest::Nom), P::Reel("Valeur", &TElementTest::Valeur)});
    return info;
}

// A list manager's published list is object XML itself, written and read as is.
class TListeTest : public TInterface_ObjectSauvegarde, public IUnknown {
    PIROX_CLASSE_PERSISTANTE
public:
    PIROX_COM_OBJECT(IUnknown)
    TListeTest() { PasserMoteurRapide(); }
    std::vector<ComPtr<TElementTest>> Liste;
    // "C" is both the tag of the list and the stem of its elements: two elements give C with
    // Nb="2", holding C0 and C1.
    std::string GetData() const { return TConversionpourXML::From_InterfaceList(Liste, "C"); }
    void SetData(std::string v) {
        TConversionpourXML::To_InterfaceList(
            Liste, [] { return TExceptionCOM::Create<TElementTest>(); }, "C", v, true);
    }
};

const TClasseInfo& TListeTest::StaticClassInfo() {
    using P = TProp<TListeTest>;
    // The table is built in a lambda because the property must be changed before it is copied into
    // the class information.
    static const TClasseInfo info = [] {
        TPropInfo p =
            P::Acces("LesElements", tkWString, "WideString", &TListeTest::GetData, &TListeTest::SetData);
        // Marks the value as markup. Treated as ordinary text, its "<" would be escaped, and the
        // list could not appear as real elements inside LESELEMENTS.
        p.XMLBrut = true;
        return TClasseInfo("TListeTest", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr, {p});
    }();
    return info;
}

class XmlObjetSauvegarde : public ::testing::Test {
protected:
    void SetUp() override {
        std::string modele = (fs::temp_directory_path() / "pirox-xmlo-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of the
        // string. The ASSERT leaves SetUp on failure, before dossier_ is assigned.
        ASSERT_NE(mkdtemp(modele.data()), nullptr);
        dossier_ = modele;
    }
    void TearDown() override { fs::remove_all(dossier_); }
    std::string Chemin(const std::string& nom) const { return (dossier_ / nom).string(); }
    // Reads in binary mode so that the byte order mark and the CRLF pairs reach the comparison
    // unchanged.
    static std::string Octets(const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dossier_;
};

} // namespace

TEST_F(XmlObjetSauvegarde, RechercheParPrefixeSansBlanc) {
    auto e = TExceptionCOM::Create<TElementTest>();
    // "<C1" also matches "<C10": the first element whose name begins with the tag is read.
    e->SetDataXML("C1", "<C10 TYPE=\"TElementTest\">\r\n <NOM>dix</NOM>\r\n</C10>\r\n"
                        "<C1 TYPE=\"TElementTest\">\r\n <NOM>un</NOM>\r\n</C1>\r\n");
    EXPECT_EQ(e->Nom, "dix");
    EXPECT_EQ(e->NbAfterSet, 1);
    // No name begins with C2, so the object is left alone and the counter stays at 1.
    e->SetDataXML("C2", "<C1 TYPE=\"\"></C1>");
    EXPECT_EQ(e->NbAfterSet, 1);
    // A start tag without its end tag is not read either.
    e->SetDataXML("C1", "<C1 TYPE=\"\">");
    EXPECT_EQ(e->NbAfterSet, 1);
}

TEST_F(XmlObjetSauvegarde, FichiersSansTrailer) {
    std::string f = Chemin("doc.xml");
    auto a = TExceptionCOM::Create<TElementTest>();
    a->Nom = "a<b";
    a->Ecrire(f, "BLOC-A", false);
    a->Nom = "second";
    // The second write to the same path adds its block after the first one instead of replacing
    // the file.
    a->Ecrire(f, "BLOC-B", false);
    std::string octets = Octets(f);
    EXPECT_EQ(octets.substr(0, 2), "\xFF\xFE");
    // The mark belongs to the file, not to the block: appending must not write it again.
    EXPECT_EQ(octets.find("\xFF\xFE", 2), std::string::npos);
    // The two bytes of the mark are skipped before the conversion.
    EXPECT_EQ(fichierblocs::Utf16LEVersUtf8(std::string_view(octets).substr(2)),
              "<BLOC-A TYPE=\"TElementTest\">\r\n <NOM>a&lt;b</NOM>\r\n <VALEUR>0</VALEUR>\r\n</BLOC-A>\r\n"
              "<BLOC-B TYPE=\"TElementTest\">\r\n <NOM>second</NOM>\r\n <VALEUR>0</VALEUR>\r\n</BLOC-B>\r\n");
    auto b = TExceptionCOM::Create<TElementTest>();
    b->Lire(f, "BLOC-A");
    EXPECT_EQ(b->Nom, "a<b");
    b->Lire(f, "BLOC-B");
    EXPECT_EQ(b->Nom, "second");

    // 8-bit file, missing file, too short file.
    std::ofstream(Chemin("ansi.xml"), std::ios::binary) << "<X TYPE=\"\"><NOM>\xE9</NOM></X>";
    // A lone E9 byte is not valid UTF-8, so the file is taken as Windows-1252, where it is "é".
    b->Lire(Chemin("ansi.xml"), "X");
    EXPECT_EQ(b->Nom, "é");
    EXPECT_THROW(b->Lire(Chemin("absent.xml"), "X"), std::exception);
    std::ofstream(Chemin("court.xml"), std::ios::binary) << "<";
    EXPECT_THROW(b->Lire(Chemin("court.xml"), "X"), std::exception);
    // Neither failed read has changed the object.
    EXPECT_EQ(b->Nom, "é");
}

// A block file without the UTF-16 mark is read as a document's open reads it: UTF-8 when the whole file
// is valid UTF-8, Windows-1252 otherwise.
TEST_F(XmlObjetSauvegarde, FichiersSansMarqueUtf16) {
    // "é€" tells the encodings apart: it is C3 A9 E2 82 AC in UTF-8 and E9 80 in Windows-1252, and
    // 80 is not the euro sign in Latin-1. In the two mixed cases the valid pair C3 A9 comes out as
    // two characters, "Ã©", because one bad sequence changes the reading of the whole file.
    const struct {
        const char* cas;
        std::string octets;
        const char* nom;
    } cas[] = {
        {"UTF-8", "<X TYPE=\"\"><NOM>\xC3\xA9\xE2\x82\xAC</NOM></X>", "é€"},
        {"UTF-8 et sa marque", "\xEF\xBB\xBF<X TYPE=\"\"><NOM>\xC3\xA9\xE2\x82\xAC</NOM></X>", "é€"},
        {"Windows-1252", "<X TYPE=\"\"><NOM>\xE9\x80</NOM></X>", "é€"},
        {"ASCII", "<X TYPE=\"\"><NOM>m.s-1</NOM></X>", "m.s-1"},
        // One byte that is not UTF-8, even after the block, makes the whole file Windows-1252.
        {"UTF-8 puis un octet isolé", "<X TYPE=\"\"><NOM>\xC3\xA9</NOM></X><Y>\xE9</Y>", "Ã©"},
        // A sequence cut by the end of the file.
        {"séquence coupée", "<X TYPE=\"\"><NOM>\xC3\xA9</NOM></X>\xE2\x82", "Ã©"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const std::string f = Chemin("bloc.xml");
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before Lire opens the file. Each case overwrites the previous one.
        std::ofstream(f, std::ios::binary | std::ios::trunc) << c.octets;
        auto b = TExceptionCOM::Create<TElementTest>();
        b->Lire(f, "X");
        EXPECT_EQ(b->Nom, c.nom);
    }
}

TEST_F(XmlObjetSauvegarde, ListeDElements) {
    auto liste = TExceptionCOM::Create<TListeTest>();
    std::ifstream fixture(std::string(CheminSource()) + "/tests/core/data/xml/liste_vide.xml",
                          std::ios::binary);
    std::stringstream vide;
    vide << fixture.rdbuf();
    EXPECT_EQ(liste->GetData(), vide.str());
    // Checks the fixture itself, so that a missing file cannot pass as an empty list.
    EXPECT_EQ(vide.str(), "<C Nb=\"0\"></C>");
    for (const char* nom : {"a", "b<c"}) {
        auto e = TExceptionCOM::Create<TElementTest>();
        e->Nom = nom;
        liste->Liste.push_back(e);
    }
    std::string xml = liste->GetDataXML("BLOC-LISTE");
    // Each element is a complete block followed by one more line break, and the count comes from
    // the size of the list.
    EXPECT_EQ(xml, "<BLOC-LISTE TYPE=\"TListeTest\">\r\n <LESELEMENTS><C Nb=\"2\">"
                   "<C0 TYPE=\"TElementTest\">\r\n <NOM>a</NOM>\r\n <VALEUR>0</VALEUR>\r\n</C0>\r\n\r\n"
                   "<C1 TYPE=\"TElementTest\">\r\n <NOM>b&lt;c</NOM>\r\n <VALEUR>0</VALEUR>\r\n</C1>\r\n\r\n"
                   "</C></LESELEMENTS>\r\n</BLOC-LISTE>\r\n");
    auto relue = TExceptionCOM::Create<TListeTest>();
    relue->SetDataXML("BLOC-LISTE", xml);
    ASSERT_EQ(relue->Liste.size(), 2u);
    EXPECT_EQ(relue->Liste[0]->Nom, "a");
    EXPECT_EQ(relue->Liste[1]->Nom, "b<c");
}

TEST_F(XmlObjetSauvegarde, TexteVersListe) {
    struct Cas {
        const char* quoi;
        const char* texte;
        size_t nb;       // elements after reading (the list held one)
        const char* nom; // name of the last element
    };
    // A blank count leaves the list as it was, a count that is not a number acts as zero and
    // empties it, and a count of 2 with only C0 present gives two elements, the last one still
    // "neuf".
    const Cas cas[] = {
        {"compte blanc", "<C Nb=\"  \"></C>", 1, "avant"},
        {"compte non numérique", "<C Nb=\"deux\"></C>", 0, ""},
        {"moins d'éléments qu'annoncé", "<C Nb=\"2\"><C0 TYPE=\"\">\r\n <NOM>x</NOM>\r\n</C0>\r\n</C>", 2,
         "neuf"},
    };
    for (const Cas& c : cas) {
        std::vector<ComPtr<TElementTest>> liste{TExceptionCOM::Create<TElementTest>()};
        liste[0]->Nom = "avant";
        TConversionpourXML::To_InterfaceList(
            liste, [] { return TExceptionCOM::Create<TElementTest>(); }, "C", c.texte, true);
        ASSERT_EQ(liste.size(), c.nb) << c.quoi;
        // back() on an empty vector is undefined, so the name is checked only when an element is
        // expected.
        if (c.nb) {
            EXPECT_EQ(liste.back()->Nom, c.nom) << c.quoi;
        }
    }
    std::vector<ComPtr<TElementTest>> liste;
    // An absurd count must end in an exception and not in two billion creations; the list stays
    // empty.
    EXPECT_THROW(TConversionpourXML::To_InterfaceList(
                     liste, [] { return TExceptionCOM::Create<TElementTest>(); }, "C",
                     "<C Nb=\"2000000000\"></C>", true),
                 std::exception);
    EXPECT_TRUE(liste.empty());
}

TEST_F(XmlObjetSauvegarde, ElementsDansLeDesordreEtNomsPrefixes) {
    auto element = [](int k, const std::string& nom) {
        return "<C" + std::to_string(k) + " TYPE=\"TElementTest\">\r\n <NOM>" + nom + "</NOM>\r\n</C" +
               std::to_string(k) + ">\r\n";
    };
    // C11 first (its start also begins "<C1"), C2 missing, C3 without end tag.
    std::string texte = "<C Nb=\"12\">" + element(11, "onze") + element(0, "zéro") + element(1, "un") +
                        "<C3 TYPE=\"TElementTest\">\r\n <NOM>trois</NOM>\r\n";
    // Elements 4 to 10 are regular, so a mistake around C2 or C3 would show as a shift here.
    for (int k = 4; k <= 10; ++k)
        texte += element(k, "n" + std::to_string(k));
    texte += "</C>";
    std::vector<ComPtr<TElementTest>> liste;
    TConversionpourXML::To_InterfaceList(
        liste, [] { return TExceptionCOM::Create<TElementTest>(); }, "C", texte, true);
    ASSERT_EQ(liste.size(), 12u);
    // "<C1" first matches the start of C11; the first "</C1>" after it closes C1, so C1 reads the
    // first NOM of that span, as a plain search of the whole text does.
    EXPECT_EQ(liste[0]->Nom, "zéro");
    EXPECT_EQ(liste[1]->Nom, "onze");
    EXPECT_EQ(liste[2]->Nom, "neuf");
    EXPECT_EQ(liste[3]->Nom, "neuf");
    // The counter separates "not read at all" from "read without finding a name".
    EXPECT_EQ(liste[3]->NbAfterSet, 0);
    EXPECT_EQ(liste[4]->Nom, "n4");
    EXPECT_EQ(liste[10]->Nom, "n10");
    EXPECT_EQ(liste[11]->Nom, "onze");

    // Each element reads as it would from the whole text.
    for (int k = 0; k < 12; ++k) {
        auto seul = TExceptionCOM::Create<TElementTest>();
        // For k = 1 this gives "onze" as well: a faster list reader has to keep that result too.
        seul->SetDataXML("C" + std::to_string(k), texte);
        EXPECT_EQ(seul->Nom, liste[static_cast<size_t>(k)]->Nom) << k;
    }
}

TEST_F(XmlObjetSauvegarde, AffectationEtNom) {
    auto a = TExceptionCOM::Create<TElementTest>();
    auto b = TExceptionCOM::Create<TListeTest>();
    try {
        // The message names the source class first, then the target; a null source is written as
        // nil.
        a->Assign(b.Get());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Impossible d'affecter TListeTest à TElementTest");
    }
    try {
        a->Assign(nullptr);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Impossible d'affecter nil à TElementTest");
    }
    // Without an owner, the path is just the class name.
    EXPECT_EQ(a->GetNamePath(), "TElementTest");
    EXPECT_EQ(a->GetOwner(), nullptr);
}
