// A document read as a stream of pieces, its curves' values decoded straight into their columns: the
// same curves, values and refusals as the whole text gave, the reference document saved again byte for
// byte, no size limit, and a document larger than the memory refused with a French message.
#include "../chemins_construction.h"
#include "tests/document/aide_document.h"
#include "tests/document/blocs_librairie.h"
#include "tests/document/enregistrement_aide.h"
#include "tests/document/tableur_aide.h"

#include "core/base/texte/pagecode.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"
#include "core/program/document/lecturedocument.h"
#include "shared/capteurs.h"
#include "shared/colonneslues.h"
#include "shared/unites.h"

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The curve block read into a document, by pieces (colonnes) or from the whole text; the result of
// the block's read.
HRESULT OuvreCourbes(IEdition& e, const std::string& nom, bool parColonnes, std::string* texteLu = nullptr) {
    std::string texte;
    bool ansi = false;
    fichierdocument::TColonnesLues colonnes;
    EXPECT_TRUE(parColonnes ? fichierdocument::LitParColonnes(nom, texte, ansi, {}, colonnes)
                            : fichierdocument::Lit(nom, texte, ansi));
    const fichierdocument::TControleDocument controle = fichierdocument::ControleBlocs(texte, {{"BLOC-COURBES", ""}});
    EXPECT_FALSE(controle.Endommage());
    if (texteLu) *texteLu = texte;
    ComPtr<ICourbes2D> courbes;
    OleCheck(e.Courbes(courbes.Put()));
    return courbes.As<IDataXML>()->Set_DataXML("BLOC-COURBES", texte);
}

void Ouvre(IEdition& e, const std::string& nom) {
    std::string texte;
    bool ansi = false;
    fichierdocument::TColonnesLues colonnes;
    ASSERT_TRUE(fichierdocument::LitParColonnes(nom, texte, ansi, {}, colonnes));
    std::vector<fichierdocument::TBlocDocument> blocs;
    for (const TBlocLibrairie& b : BlocsEcrits) blocs.push_back({b.Tag, b.Tag});
    ASSERT_FALSE(fichierdocument::ControleBlocs(texte, blocs).Endommage());
    // In the order the program reads them.
    for (const char* tag : {"BLOC-COURBES", "BLOC-CONSTANTE", "BLOC-FORMULETABLEUR", "BLOC-MARQUEURACQUISITION",
                            "BLOC-FORMULE FEUILLE CALCUL", "BLOC-FLECHES", "BLOC-COMMENTAIRES", "BLOC-AFFICHAGES"}) {
        for (const TBlocLibrairie& b : BlocsEcrits)
            if (std::strcmp(b.Tag, tag) == 0) OleCheck(b.Gestionnaire(e).As<IDataXML>()->Set_DataXML(tag, texte));
    }
}

// Every value of every curve of two documents, bit for bit.
void ComparerCourbes(ICourbes2D& a, ICourbes2D& b) {
    int32_t na = 0, nb = 0;
    OleCheck(a.Get_NbElement(&na));
    OleCheck(b.Get_NbElement(&nb));
    ASSERT_EQ(na, nb);
    for (int32_t k = 0; k < na; ++k) {
        ComPtr<ICourbe2D> ca, cb;
        OleCheck(a.Get_Courbe(k, ca.Put()));
        OleCheck(b.Get_Courbe(k, cb.Put()));
        for (bool y : {false, true}) {
            ComPtr<ICourbe1D> va = y ? DocumentTest::Y(ca) : DocumentTest::X(ca);
            ComPtr<ICourbe1D> vb = y ? DocumentTest::Y(cb) : DocumentTest::X(cb);
            std::string noma, nomb;
            OleCheck(va->Get_Nom(&noma));
            OleCheck(vb->Get_Nom(&nomb));
            EXPECT_EQ(noma, nomb);
            PSafeArray da = nullptr, db = nullptr;
            OleCheck(va->Get_Data(&da));
            OleCheck(vb->Get_Data(&db));
            const size_t ta = da ? da->Size() : 0, tb = db ? db->Size() : 0;
            ASSERT_EQ(ta, tb) << "courbe " << k << (y ? " Y" : " X");
            if (ta > 0) {
                ASSERT_EQ(std::memcmp(da->Data(), db->Data(), ta * 8), 0) << "courbe " << k << (y ? " Y" : " X");
            }
        }
    }
}

// n values of every bit pattern.
void Remplit(const ComPtr<ICourbe1D>& v, int32_t n, uint64_t graine) {
    std::mt19937_64 alea(graine);
    PSafeArray d = nullptr;
    OleCheck(v->Set_NbData(n));
    OleCheck(v->Get_Data(&d));
    for (size_t i = 0; i < d->Size(); ++i) {
        const uint64_t b = alea();
        std::memcpy(d->Data() + i, &b, 8);
    }
}

class LectureColonnesTest : public ::testing::Test {
protected:
    void TearDown() override {
        fichierdocument::MemoireDisponibleEssai = nullptr;
        for (const std::string& f : fichiers_) std::filesystem::remove(f);
    }
    std::string Fichier(const std::string& nom) {
        fichiers_.push_back(FichierTemporaire("lecturecolonnes-" + nom));
        return fichiers_.back();
    }
    // A file holding the curve block of a text written as the writer writes it.
    std::string FichierBloc(const std::string& nom, const std::string& bloc) {
        const std::string f = Fichier(nom);
        fichierblocs::EcritFichier(f, {bloc}, true);
        return f;
    }

private:
    std::vector<std::string> fichiers_;
};

// The piece size of the reader for one test.
struct TMorceaux {
    explicit TMorceaux(size_t n) { fichierdocument::TailleMorceauEssai = n; }
    ~TMorceaux() { fichierdocument::TailleMorceauEssai = 0; }
};

// One curve "U" whose ordinate element holds count and digits as given (the abscissa empty).
std::string BlocUneCourbe(const std::string& nbData, const std::string& donnees) {
    return "<BLOC-COURBES TYPE=\"TCourbes2D\">\r\n <LESCOURBES><C Nb=\"1\"><C0 TYPE=\"TCourbe2D\">\r\n"
           " <IDFTEXT>{11111111-2222-3333-4444-555555555555}</IDFTEXT>\r\n"
           " <DATAX><DonneesX TYPE=\"TCourbe1D\">\r\n <NBDATA>0</NBDATA>\r\n <DONNEES></DONNEES>\r\n"
           " <NOM>t</NOM>\r\n</DonneesX>\r\n</DATAX>\r\n"
           " <DATAY><DonneesY TYPE=\"TCourbe1D\">\r\n" +
           (nbData.empty() ? std::string() : " <NBDATA>" + nbData + "</NBDATA>\r\n") + " <DONNEES>" + donnees +
           "</DONNEES>\r\n <NOM>U</NOM>\r\n</DonneesY>\r\n</DATAY>\r\n</C0>\r\n</C></LESCOURBES>\r\n"
           "</BLOC-COURBES>\r\n";
}

std::string Chiffres(size_t n, uint64_t graine) {
    static const char hex[] = "0123456789ABCDEF";
    std::mt19937_64 alea(graine);
    std::string s;
    s.reserve(16 * n);
    for (size_t i = 0; i < n; ++i) {
        uint64_t b = alea();
        for (int k = 0; k < 16; ++k, b >>= 4) s += hex[b & 0xF];
    }
    return s;
}

} // namespace

// Curves of every size around the column threshold and the reader's pieces come back bit for bit,
// and the columns leave tokens in the text in place of their digits.
TEST_F(LectureColonnesTest, CourbesDeToutesTaillesRelues) {
    DocumentEtTraitement source;
    const int32_t tailles[] = {0, 1, 4095, 4096, 4097, 32767, 32768, 32769, 300001};
    uint64_t graine = 1;
    for (int32_t n : tailles) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->CreationCourbe2D("G" + std::to_string(n), 0, c.Put()));
        Remplit(DocumentTest::X(c), n, graine++);
        Remplit(DocumentTest::Y(c), n / 2 + 1, graine++);
    }
    const std::string f = Fichier("tailles.pirox");
    Enregistre(*source.edition, f);

    DocumentEtTraitement parColonnes, parTexte;
    std::string texte;
    ASSERT_EQ(OuvreCourbes(*parColonnes.edition, f, true, &texte), S_OK);
    ASSERT_EQ(OuvreCourbes(*parTexte.edition, f, false), S_OK);
    ComparerCourbes(*source.courbes, *parColonnes.courbes);
    ComparerCourbes(*source.courbes, *parTexte.courbes);
    // The columns of 4096 values and more are tokens (6 abscissas, 4 ordinates); the text holds the
    // digits of the smaller ones only.
    size_t jetons = 0;
    for (size_t p = texte.find("\x01" "COLONNE:"); p != std::string::npos; p = texte.find("\x01" "COLONNE:", p + 1))
        ++jetons;
    EXPECT_EQ(jetons, 10u);
    EXPECT_LT(texte.size(), size_t{250000});

    // Saved again from the document read by columns: the same bytes.
    const std::string g = Fichier("tailles2.pirox");
    Enregistre(*parColonnes.edition, g);
    EXPECT_TRUE(Octets(f) == Octets(g));
}

// The reference document opened by columns and saved: byte for byte the reference.
TEST_F(LectureColonnesTest, DocumentDeReferenceOctetPourOctet) {
    DocumentEtTraitement doc;
    Ouvre(*doc.edition, DocumentReference);
    int32_t n = 0;
    OleCheck(doc.courbes->Get_NbElement(&n));
    ASSERT_EQ(n, 3);
    const std::string f = Fichier("reference.pirox");
    Enregistre(*doc.edition, f);
    EXPECT_TRUE(Octets(f) == Octets(DocumentReference));
}

// Digits the curve reader judges (a blank, a short value, lower case, counts above or below the values,
// no count, a token written in the file): read by columns, the same values and the same result as
// from the whole text.
TEST_F(LectureColonnesTest, DonneesInhabituellesCommeLeTexteEntier) {
    const size_t n = 5000;
    const std::string d = Chiffres(n, 9);
    std::string minuscules = d;
    for (char& c : minuscules) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* nom;
        std::string nbData, donnees;
        bool refuse;
    } cas[] = {
        {"entier", std::to_string(n), d, false},
        {"minuscules", std::to_string(n), minuscules, false},
        {"blanc au milieu", std::to_string(n), d.substr(0, 16 * 4500) + " " + d.substr(16 * 4500), true},
        {"chiffres en trop", std::to_string(n), d + "ABC", false},
        {"valeur courte", std::to_string(n), d.substr(0, 16 * n - 3), true},
        {"compte au-dessus", std::to_string(n + 1), d, true},
        {"compte au-dessous", std::to_string(n - 10), d, false},
        {"sans compte", "", d, false},
        {"jeton écrit", std::to_string(n), "\x01" "COLONNE:0123456789ABCDEF", true},
        {"petite", "3", d.substr(0, 48), false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string f = FichierBloc("cas.pirox", BlocUneCourbe(c.nbData, c.donnees));
        DocumentEtTraitement parTexte;
        const HRESULT b = OuvreCourbes(*parTexte.edition, f, false);
        // Pieces that cut the values anywhere, and the default.
        for (size_t taille : {size_t{7}, size_t{4093}, size_t{4096}, size_t{0}}) {
            SCOPED_TRACE(taille);
            TMorceaux morceaux(taille);
            DocumentEtTraitement parColonnes;
            const HRESULT a = OuvreCourbes(*parColonnes.edition, f, true);
            EXPECT_EQ(a == S_OK, !c.refuse);
            EXPECT_EQ(a == S_OK, b == S_OK);
            if (a == S_OK && b == S_OK) ComparerCourbes(*parTexte.courbes, *parColonnes.courbes);
        }
    }
}

// A document whose columns need more than the memory left is refused before its values are read,
// with a French message naming it; nothing is left behind.
TEST_F(LectureColonnesTest, MemoireInsuffisanteRefusee) {
    const std::string f = FichierBloc("gros.pirox", BlocUneCourbe("200000", Chiffres(200000, 4)));
    fichierdocument::MemoireDisponibleEssai = [] { return uint64_t{1} << 20; };
    std::string texte;
    bool ansi = false;
    fichierdocument::TColonnesLues colonnes;
    try {
        fichierdocument::LitParColonnes(f, texte, ansi, {}, colonnes);
        ADD_FAILURE() << "document lu";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Mémoire insuffisante pour ouvrir le document"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
    }
    EXPECT_EQ(colonnes.Nombre(), 0u);
    // With the memory, it opens.
    fichierdocument::MemoireDisponibleEssai = nullptr;
    DocumentEtTraitement doc;
    EXPECT_EQ(OuvreCourbes(*doc.edition, f, true), S_OK);
}

// Columns left in the text when no curve takes them are freed with the reading (the leak checker of
// the test build sees any left), and a token taken once cannot be taken again.
TEST_F(LectureColonnesTest, ColonnesNonPrisesLiberees) {
    const std::string f = FichierBloc("seule.pirox", BlocUneCourbe("5000", Chiffres(5000, 5)));
    std::string texte;
    bool ansi = false;
    {
        fichierdocument::TColonnesLues colonnes;
        ASSERT_TRUE(fichierdocument::LitParColonnes(f, texte, ansi, {}, colonnes));
        EXPECT_EQ(colonnes.Nombre(), 1u);
    }
    DocumentEtTraitement doc;
    ComPtr<ICourbes2D> courbes;
    OleCheck(doc.edition->Courbes(courbes.Put()));
    // The token no longer stands for a column: the curve is refused as damaged.
    EXPECT_NE(courbes.As<IDataXML>()->Set_DataXML("BLOC-COURBES", texte), S_OK);
}

// 8 curves of n points (abscissa and ordinate of every bit pattern) saved and reopened: every value
// the same. PIROX_GRAND_DOCUMENT_POINTS gives n (4 000 000, a file of 2 GB, far above what a text of
// the whole document could hold; CI's entry of its own sets it); without it the test is skipped.
TEST_F(LectureColonnesTest, GrandDocumentRelu) {
    const char* points = std::getenv("PIROX_GRAND_DOCUMENT_POINTS");
    if (!points) GTEST_SKIP() << "long run: PIROX_GRAND_DOCUMENT_POINTS=4000000";
    const long n = std::strtol(points, nullptr, 10);
    ASSERT_TRUE(n >= 1 && n <= 50'000'000) << "PIROX_GRAND_DOCUMENT_POINTS=" << points;
    const std::string f = Fichier("grand.pirox");
    {
        DocumentEtTraitement source;
        uint64_t graine = 11;
        for (int k = 0; k < 8; ++k) {
            ComPtr<ICourbe2D> c;
            OleCheck(source.courbes->CreationCourbe2D("C" + std::to_string(k), 0, c.Put()));
            Remplit(DocumentTest::X(c), static_cast<int32_t>(n), graine++);
            Remplit(DocumentTest::Y(c), static_cast<int32_t>(n), graine++);
        }
        Enregistre(*source.edition, f);
        EXPECT_GE(std::filesystem::file_size(f), uint64_t(n) * 8 * 2 * 32);
        DocumentEtTraitement relu;
        Ouvre(*relu.edition, f);
        ComparerCourbes(*source.courbes, *relu.courbes);
    }
}

// The blocks of a document above 64 MB read by a library on its own (curves imported, user sensors
// and units) are cut out of the file as it is read: the curves imported are those saved.
TEST_F(LectureColonnesTest, ImportDUnGrosDocument) {
    DocumentEtTraitement source;
    for (int k = 0; k < 8; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->CreationCourbe2D("C" + std::to_string(k), 0, c.Put()));
        Remplit(DocumentTest::X(c), 150000, 40 + static_cast<uint64_t>(k));
        Remplit(DocumentTest::Y(c), 150000, 60 + static_cast<uint64_t>(k));
    }
    const std::string f = Fichier("import.pirox");
    Enregistre(*source.edition, f);
    ASSERT_GT(std::filesystem::file_size(f), uint64_t{64} << 20);
    DocumentEtTraitement cible;
    ASSERT_EQ(cible.courbes->Importer(f, "BLOC-COURBES"), S_OK);
    ComparerCourbes(*source.courbes, *cible.courbes);
}

namespace {

// A file holding exactly these bytes.
std::string Ecrit(const std::string& nom, const std::string& octets) {
    std::ofstream f(nom, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    return nom;
}

std::string EnUtf16(const std::string& utf8) {
    std::string o = "\xFF\xFE";
    fichierblocs::AjouteUtf16LE(o, utf8);
    return o;
}

// Piece sizes that cut every multi-byte sequence (one byte), cut them at every place, and the default.
const size_t TaillesMorceaux[] = {1, 2, 3, 5, 7, 4093, 0};

// The document read by pieces into a new document's curves: the result of the curve block's read.
HRESULT OuvreCourbesParColonnes(IEdition& e, const std::string& nom, bool* ansi = nullptr) {
    std::string texte;
    bool a = false;
    fichierdocument::TColonnesLues colonnes;
    EXPECT_TRUE(fichierdocument::LitParColonnes(nom, texte, a, {}, colonnes));
    if (ansi) *ansi = a;
    EXPECT_FALSE(fichierdocument::ControleBlocs(texte, {{"BLOC-COURBES", ""}}).Endommage());
    ComPtr<ICourbes2D> courbes;
    OleCheck(e.Courbes(courbes.Put()));
    return courbes.As<IDataXML>()->Set_DataXML("BLOC-COURBES", texte);
}

} // namespace

// Texts in every encoding a document may come in, read in pieces cut anywhere (a sequence of two,
// three or four bytes, a surrogate pair, the marks themselves): the same text, the same encoding
// verdict and the same old-document conversion as the whole-text reader gives, whatever the pieces.
TEST_F(LectureColonnesTest, CodagesEtSequencesCoupeesCommeLeTexteEntier) {
    const std::string texte = "<BLOC-A TYPE=\"x\"><NOM>Température é€ µ ° 𝛼 ∑</NOM></BLOC-A>\r\n";
    const std::string latin = "<BLOC-A TYPE=\"x\"><NOM>Température é€ µ °</NOM></BLOC-A>\r\n";
    const std::string ansi = Utf8VersAnsi(latin);
    ASSERT_EQ(AnsiVersUtf8(ansi), latin);
    const struct {
        const char* nom;
        std::string octets;
        std::string attendu; // empty: only as the whole-text reader
        bool marque16, converti;
    } cas[] = {
        {"UTF-16", EnUtf16(texte), texte, true, false},
        {"UTF-8", texte, texte, false, false},
        {"UTF-8 avec sa marque", "\xEF\xBB\xBF" + texte, texte, false, false},
        {"Windows-1252", ansi, latin, false, true},
        {"ASCII", "<A>x</A>", "<A>x</A>", false, true},
        {"UTF-8 puis un octet Windows-1252 à la fin", texte + ansi, "", false, true},
        {"marque UTF-8 puis Windows-1252", "\xEF\xBB\xBF" + ansi, "", false, true},
        {"séquence coupée par la fin", texte + "\xE2\x82", "", false, true},
        {"suite manquante", texte + "\xC3" "A" + texte, "", false, true},
        {"forme trop longue", texte + "\xC0\xAF", "", false, true},
        {"demi-paire en UTF-8", texte + "\xED\xA0\x80", "", false, true},
        {"au-delà de U+10FFFF", texte + "\xF4\x90\x80\x80", "", false, true},
        {"UTF-16 à demi-paire seule et octet impair", EnUtf16("<A>") + std::string("\x3D\xD8" "A\x00" "B", 5), "", true, false},
        {"vide", "", "", false, true},
        {"un octet", "\xFF", "ÿ", false, true},
        {"la seule marque UTF-16", "\xFF\xFE", "", true, false},
        {"la seule marque UTF-8", "\xEF\xBB\xBF", "", false, false},
        {"marque UTF-8 coupée", "\xEF\xBB", "ï»", false, true},
    };
    int conversions = 0;
    const auto conversion = [&](std::string& t) {
        ++conversions;
        t += "|ancien";
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string f = Ecrit(Fichier("codage.pirox"), c.octets);
        std::string entier;
        bool ansiEntier = false;
        ASSERT_TRUE(fichierdocument::Lit(f, entier, ansiEntier, conversion));
        EXPECT_EQ(ansiEntier, !c.marque16);
        if (!c.attendu.empty()) EXPECT_EQ(entier, c.attendu + (c.converti ? "|ancien" : ""));
        for (size_t taille : TaillesMorceaux) {
            SCOPED_TRACE(taille);
            TMorceaux morceaux(taille);
            std::string lu;
            bool ansiLu = c.marque16;
            fichierdocument::TColonnesLues colonnes;
            conversions = 0;
            ASSERT_TRUE(fichierdocument::LitParColonnes(f, lu, ansiLu, conversion, colonnes));
            EXPECT_EQ(lu, entier);
            EXPECT_EQ(ansiLu, ansiEntier);
            EXPECT_EQ(conversions, c.converti ? 1 : 0);
        }
    }
}

// The same document as UTF-16, UTF-8 with and without its mark, and Windows-1252 (curve names with
// accents, columns and curves too small for one), read in pieces of every size: every curve comes
// back with its name and every value bit for bit.
TEST_F(LectureColonnesTest, MemeDocumentDansChaqueCodage) {
    DocumentEtTraitement source;
    const struct {
        const char* nom;
        int32_t x, y;
    } courbes[] = {{"Température", 4096, 4100}, {"Intensité_µ", 10, 4097}, {"Énergie", 0, 0}};
    uint64_t graine = 70;
    for (const auto& c : courbes) {
        ComPtr<ICourbe2D> courbe;
        OleCheck(source.courbes->CreationCourbe2D(c.nom, 0, courbe.Put()));
        Remplit(DocumentTest::X(courbe), c.x, graine++);
        Remplit(DocumentTest::Y(courbe), c.y, graine++);
    }
    const std::string f16 = Fichier("codages16.pirox");
    Enregistre(*source.edition, f16);
    std::string texte;
    bool ansi = true;
    ASSERT_TRUE(fichierdocument::Lit(f16, texte, ansi));
    ASSERT_FALSE(ansi);
    ASSERT_NE(texte.find("Température"), std::string::npos);
    const std::string fichiers[] = {f16, Ecrit(Fichier("codages8.pirox"), texte),
                                    Ecrit(Fichier("codages8bom.pirox"), "\xEF\xBB\xBF" + texte),
                                    Ecrit(Fichier("codages1252.pirox"), Utf8VersAnsi(texte))};
    for (const std::string& f : fichiers) {
        SCOPED_TRACE(f);
        for (size_t taille : {size_t{1}, size_t{7}, size_t{4093}, size_t{0}}) {
            SCOPED_TRACE(taille);
            TMorceaux morceaux(taille);
            DocumentEtTraitement lu;
            bool a = false;
            ASSERT_EQ(OuvreCourbesParColonnes(*lu.edition, f, &a), S_OK);
            EXPECT_EQ(a, f != f16);
            ComparerCourbes(*source.courbes, *lu.courbes);
        }
    }
}

// A document cut short, or too large for the memory, is refused the same way whatever its encoding:
// the curve block listed damaged, or the memory message naming it.
TEST_F(LectureColonnesTest, EndommageOuTropGrandRefusePareilDansChaqueCodage) {
    const std::string bloc = "<BLOC-A TYPE=\"x\"><NOM>Intensité</NOM></BLOC-A>\r\n" +
                             BlocUneCourbe("200000", Chiffres(200000, 8)) + "<BLOC-B TYPE=\"x\"></BLOC-B>\r\n";
    const std::string codages[][2] = {{"16", EnUtf16(bloc)},
                                      {"8", bloc},
                                      {"8bom", "\xEF\xBB\xBF" + bloc},
                                      {"1252", Utf8VersAnsi(bloc)}};
    const std::vector<fichierdocument::TBlocDocument> blocs = {
        {"BLOC-A", "A\r\n"}, {"BLOC-COURBES", "Les courbes\r\n"}, {"BLOC-B", "B\r\n"}};
    std::vector<std::string> messages;
    for (const auto& [nom, octets] : codages) {
        SCOPED_TRACE(nom);
        // Cut in the middle of the values.
        const std::string coupe = Ecrit(Fichier("coupe" + nom + ".pirox"), octets.substr(0, octets.size() / 2 & ~size_t{1}));
        std::string texte;
        bool ansi = false;
        {
            fichierdocument::TColonnesLues colonnes;
            ASSERT_TRUE(fichierdocument::LitParColonnes(coupe, texte, ansi, {}, colonnes));
        }
        const fichierdocument::TControleDocument controle = fichierdocument::ControleBlocs(texte, blocs);
        EXPECT_TRUE(controle.Reconnu);
        EXPECT_EQ(controle.Echecs, "Les courbes\r\n");
        EXPECT_NE(texte.find("<NOM>Intensité</NOM>"), std::string::npos);

        const std::string gros = Ecrit(Fichier("gros" + nom + ".pirox"), octets);
        fichierdocument::MemoireDisponibleEssai = [] { return uint64_t{1} << 20; };
        fichierdocument::TColonnesLues colonnes;
        try {
            fichierdocument::LitParColonnes(gros, texte, ansi, {}, colonnes);
            ADD_FAILURE() << "document lu";
        } catch (const std::runtime_error& e) {
            std::string m = e.what();
            const size_t p = m.find(gros);
            ASSERT_NE(p, std::string::npos) << m;
            messages.push_back(m.replace(p, gros.size(), "%s"));
        }
        EXPECT_EQ(colonnes.Nombre(), 0u);
        fichierdocument::MemoireDisponibleEssai = nullptr;
    }
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_NE(messages[0].find("Mémoire insuffisante pour ouvrir le document"), std::string::npos) << messages[0];
    for (const std::string& m : messages) EXPECT_EQ(m, messages[0]);
}

// A document without the UTF-16 mark larger than 1 GiB (a sparse hole of NUL characters between two
// blocks) is read: the run of NULs is kept as one character, and the curve after it comes back.
TEST_F(LectureColonnesTest, DocumentSansMarqueAuDelaDUnGio) {
    const std::string valeurs = Chiffres(5000, 12);
    const std::string debut = "<BLOC-A TYPE=\"x\"></BLOC-A>\r\n";
    const std::string fin = BlocUneCourbe("5000", valeurs);
    const std::string f = Fichier("creux.pirox");
    {
        const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, debut.data(), debut.size()), static_cast<ssize_t>(debut.size()));
        const off_t trou = (off_t{3} << 29);
        ASSERT_EQ(::pwrite(fd, fin.data(), fin.size(), trou), static_cast<ssize_t>(fin.size()));
        ::close(fd);
    }
    ASSERT_GT(std::filesystem::file_size(f), uint64_t{1} << 30);
    std::string texte;
    bool ansi = false;
    fichierdocument::TColonnesLues colonnes;
    ASSERT_TRUE(fichierdocument::LitParColonnes(f, texte, ansi, {}, colonnes));
    EXPECT_TRUE(ansi);
    EXPECT_LT(texte.size(), size_t{4096});
    EXPECT_EQ(texte.substr(0, debut.size() + 1), debut + std::string(1, '\0'));
    EXPECT_FALSE(fichierdocument::ControleBlocs(texte, {{"BLOC-A", ""}, {"BLOC-COURBES", ""}}).Endommage());
    DocumentEtTraitement doc;
    ComPtr<ICourbes2D> courbes;
    OleCheck(doc.edition->Courbes(courbes.Put()));
    ASSERT_EQ(courbes.As<IDataXML>()->Set_DataXML("BLOC-COURBES", texte), S_OK);
    ComPtr<ICourbe2D> c;
    OleCheck(courbes->Get_Courbe(0, c.Put()));
    PSafeArray d = nullptr;
    OleCheck(DocumentTest::Y(c)->Get_Data(&d));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->Size(), 5000u);
    uint64_t b = 0;
    std::memcpy(&b, d->Data() + 4999, 8);
    static const char hex[] = "0123456789ABCDEF";
    std::string derniere;
    for (int k = 15; k >= 0; --k) derniere += hex[(b >> (4 * k)) & 0xF];
    EXPECT_EQ(derniere, valeurs.substr(16 * 4999));
}

// A Windows-1252 document above 64 MB: its curve block is cut out of the file as it is read, as for
// a UTF-16 one; the curves imported are those saved, accented names included.
TEST_F(LectureColonnesTest, ImportDUnGrosDocumentWindows1252) {
    DocumentEtTraitement source;
    for (int k = 0; k < 8; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->CreationCourbe2D("Intensité" + std::to_string(k), 0, c.Put()));
        Remplit(DocumentTest::X(c), 270000, 80 + static_cast<uint64_t>(k));
        Remplit(DocumentTest::Y(c), 270000, 90 + static_cast<uint64_t>(k));
    }
    const std::string f16 = Fichier("import16.pirox");
    Enregistre(*source.edition, f16);
    std::string texte;
    bool ansi = true;
    ASSERT_TRUE(fichierdocument::Lit(f16, texte, ansi));
    std::filesystem::remove(f16);
    const std::string f = Ecrit(Fichier("import1252.pirox"), Utf8VersAnsi(texte));
    texte.clear();
    texte.shrink_to_fit();
    ASSERT_GT(std::filesystem::file_size(f), uint64_t{64} << 20);
    DocumentEtTraitement cible;
    ASSERT_EQ(cible.courbes->Importer(f, "BLOC-COURBES"), S_OK);
    ComparerCourbes(*source.courbes, *cible.courbes);
}

// Every UTF-16 unit at every place of a group of four digits: accepted exactly when it is an ASCII
// hexadecimal digit (either case), with its value at its place.
TEST(QuatreChiffres, ChaqueUniteAChaquePlace) {
    auto valeur = [](unsigned u) -> int {
        if (u >= '0' && u <= '9') return static_cast<int>(u - '0');
        if (u >= 'A' && u <= 'F') return static_cast<int>(u - 'A' + 10);
        if (u >= 'a' && u <= 'f') return static_cast<int>(u - 'a' + 10);
        return -1;
    };
    const unsigned autour[4] = {'7', 'c', 'F', '0'};
    int erreurs = 0;
    for (unsigned u = 0; u < 0x10000 && erreurs < 10; ++u) {
        for (int place = 0; place < 4; ++place) {
            uint64_t w = 0, attendu = 0;
            for (int k = 0; k < 4; ++k) {
                const unsigned c = k == place ? u : autour[k];
                w |= uint64_t{c} << (16 * k);
                attendu = (attendu << 4) | static_cast<uint64_t>(valeur(c) & 0xF);
            }
            uint64_t q = 0;
            const bool bon = fichierdocument::QuatreChiffres(w, q);
            if (bon != (valeur(u) >= 0) || (bon && q != attendu)) {
                ADD_FAILURE() << "unité " << std::hex << u << " à la place " << place;
                ++erreurs;
            }
        }
    }
}

// A document damaged at several points (cut in a value, at a value's end, right after the opening;
// a digit replaced; the values ended early or begun again; a run of NULs), in UTF-16 and UTF-8, read
// in pieces: each column the reader makes holds, element for element, a run of a curve saved (room
// is taken without being written, so an unwritten element would show), and the curves read are the
// same, with the same result, as the whole text gives.
TEST_F(LectureColonnesTest, EndommageChaqueValeurEcriteOuCommeLeTexteEntier) {
    DocumentEtTraitement source;
    const int32_t tailles[][2] = {{4096, 5000}, {70000, 300000}};
    uint64_t graine = 500;
    for (const auto& t : tailles) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->CreationCourbe2D("Tension" + std::to_string(t[1]), 0, c.Put()));
        Remplit(DocumentTest::X(c), t[0], graine++);
        Remplit(DocumentTest::Y(c), t[1], graine++);
    }
    std::vector<std::vector<double>> valeurs;
    for (int32_t k = 0; k < 2; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->Get_Courbe(k, c.Put()));
        for (bool y : {false, true}) {
            PSafeArray d = nullptr;
            OleCheck((y ? DocumentTest::Y(c) : DocumentTest::X(c))->Get_Data(&d));
            valeurs.emplace_back(d->Data(), d->Data() + d->Size());
        }
    }
    const std::string f16 = Fichier("endommage16.pirox");
    Enregistre(*source.edition, f16);
    std::string texte;
    bool ansi = true;
    ASSERT_TRUE(fichierdocument::Lit(f16, texte, ansi));
    // The values of curve 2's ordinate (300000) and of curve 1's (5000).
    std::vector<size_t> debuts;
    for (size_t p = texte.find("<DONNEES>"); p != std::string::npos; p = texte.find("<DONNEES>", p + 1))
        debuts.push_back(p + 9);
    ASSERT_EQ(debuts.size(), 4u);
    const size_t grande = debuts[3], petite = debuts[1];
    auto coupe = [&](size_t p) { return texte.substr(0, p); };
    auto remplace = [&](size_t p, const std::string& par) {
        std::string t = texte;
        t.replace(p, par.size(), par);
        return t;
    };
    auto insere = [&](size_t p, const std::string& quoi) {
        std::string t = texte;
        t.insert(p, quoi);
        return t;
    };
    const struct {
        const char* nom;
        std::string texte;
    } cas[] = {
        {"coupé après l'ouverture", coupe(grande)},
        {"coupé après une valeur", coupe(grande + 16)},
        {"coupé dans une valeur", coupe(grande + 16 * 5000 + 7)},
        {"coupé à la fin d'une valeur", coupe(grande + 16 * 200000)},
        {"coupé au seuil", coupe(grande + 16 * 4096)},
        {"chiffre remplacé au début", remplace(grande + 16 * 10 + 3, "G")},
        {"chiffre remplacé plus loin", remplace(grande + 16 * 250000 + 15, "z")},
        {"chiffre remplacé dans la petite", remplace(petite + 16 * 4200, "-")},
        {"valeurs finies tôt", insere(grande + 16 * 150000, "</DONNEES>")},
        {"valeurs finies au seuil", insere(petite + 16 * 4096, "</DONNEES>")},
        {"valeurs finies sous le seuil", insere(petite + 16 * 100, "</DONNEES>")},
        {"ouverture au milieu", insere(grande + 16 * 7000, "<DONNEES>")},
        {"zéros", remplace(grande + 16 * 9000 + 5, std::string(4096, '\0'))},
        {"intact", texte},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (bool utf16 : {false, true}) {
            SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
            const std::string f = Ecrit(Fichier("endommage.pirox"), utf16 ? EnUtf16(c.texte) : c.texte);
            std::string entier;
            bool a = false;
            ASSERT_TRUE(fichierdocument::Lit(f, entier, a));
            const bool endommage = fichierdocument::ControleBlocs(entier, {{"BLOC-COURBES", ""}}).Endommage();
            DocumentEtTraitement parTexte;
            HRESULT b = S_FALSE;
            if (!endommage) {
                ComPtr<ICourbes2D> courbes;
                OleCheck(parTexte.edition->Courbes(courbes.Put()));
                b = courbes.As<IDataXML>()->Set_DataXML("BLOC-COURBES", entier);
            }
            for (size_t taille : {size_t{4093}, size_t{0}}) {
                SCOPED_TRACE(taille);
                TMorceaux morceaux(taille);
                // Every column made: the first values of one curve, each one as saved.
                {
                    std::string lu;
                    fichierdocument::TColonnesLues colonnes;
                    ASSERT_TRUE(fichierdocument::LitParColonnes(f, lu, a, {}, colonnes));
                    for (size_t p = lu.find(colonneslues::Prefixe); p != std::string::npos;
                         p = lu.find(colonneslues::Prefixe, p + 1)) {
                        const std::unique_ptr<TSafeArrayDouble> col =
                            colonneslues::Prend(std::string_view(lu).substr(p, colonneslues::Prefixe.size() + 16));
                        ASSERT_TRUE(col);
                        ASSERT_GE(col->Size(), fichierdocument::MinValeursColonne);
                        bool trouvee = false;
                        for (const auto& v : valeurs)
                            for (size_t o = 0; !trouvee && o + col->Size() <= v.size(); ++o)
                                trouvee = std::memcmp(v.data() + o, col->Data(), 8 * col->Size()) == 0;
                        EXPECT_TRUE(trouvee) << "colonne de " << col->Size() << " valeurs";
                    }
                }
                std::string lu;
                fichierdocument::TColonnesLues colonnes;
                ASSERT_TRUE(fichierdocument::LitParColonnes(f, lu, a, {}, colonnes));
                ASSERT_EQ(fichierdocument::ControleBlocs(lu, {{"BLOC-COURBES", ""}}).Endommage(), endommage);
                if (endommage) continue;
                DocumentEtTraitement parColonnes;
                ComPtr<ICourbes2D> courbes;
                OleCheck(parColonnes.edition->Courbes(courbes.Put()));
                const HRESULT r = courbes.As<IDataXML>()->Set_DataXML("BLOC-COURBES", lu);
                EXPECT_EQ(r == S_OK, b == S_OK);
                if (r == S_OK && b == S_OK) ComparerCourbes(*parTexte.courbes, *parColonnes.courbes);
            }
        }
    }
}

// A UTF-8 document above 64 MB (saved by another tool, no mark): the blocks a library cuts out of the
// file (curves imported, user units and sensors) keep their accents as the open reads them; the same
// document in Windows-1252 too.
TEST_F(LectureColonnesTest, BlocsDUnGrosDocumentUtf8CommeALOuverture) {
    const std::string symbole = "µ·°é", capteur = "Thermomètre à résistance";
    DocumentEtTraitement source;
    for (int k = 0; k < 8; ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(source.courbes->CreationCourbe2D("Intensité" + std::to_string(k), 0, c.Put()));
        Remplit(DocumentTest::X(c), 270000, 120 + static_cast<uint64_t>(k));
        Remplit(DocumentTest::Y(c), 270000, 130 + static_cast<uint64_t>(k));
    }
    ComPtr<IUnites> unites;
    OleCheck(source.edition->Unites(unites.Put()));
    ComPtr<IUnite> u;
    OleCheck(unites->NouvelleUniteUser(u.Put()));
    OleCheck(u->Set_Symbole(symbole));
    ComPtr<ICapteurs> capteurs;
    OleCheck(source.edition->Capteurs(capteurs.Put()));
    ComPtr<ICapteur> c;
    OleCheck(capteurs->NouveauCapteurUser(c.Put()));
    OleCheck(c->Set_Nom(capteur));
    const std::string f16 = Fichier("blocs16.pirox");
    Enregistre(*source.edition, f16);
    OleCheck(unites->SauveFichierUser(f16));
    OleCheck(capteurs->SauveFichierUser(f16));
    std::string texte;
    bool ansi = true;
    ASSERT_TRUE(fichierdocument::Lit(f16, texte, ansi));
    std::filesystem::remove(f16);
    ASSERT_NE(texte.find(symbole), std::string::npos);
    ASSERT_NE(texte.find(capteur), std::string::npos);
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
        const std::string f = Ecrit(Fichier("blocs8.pirox"), utf8 ? texte : Utf8VersAnsi(texte));
        ASSERT_GT(std::filesystem::file_size(f), uint64_t{64} << 20);
        // The open's text holds the names as saved.
        {
            std::string lu;
            bool a = false;
            fichierdocument::TColonnesLues colonnes;
            ASSERT_TRUE(fichierdocument::LitParColonnes(f, lu, a, {}, colonnes));
            EXPECT_NE(lu.find(symbole), std::string::npos);
            EXPECT_NE(lu.find(capteur), std::string::npos);
        }
        DocumentEtTraitement cible;
        ASSERT_EQ(cible.courbes->Importer(f, "BLOC-COURBES"), S_OK);
        ComparerCourbes(*source.courbes, *cible.courbes);
        ComPtr<IUnites> u2;
        OleCheck(cible.edition->Unites(u2.Put()));
        OleCheck(u2->ChargeFichier(f));
        int32_t n = 0;
        OleCheck(u2->Get_NbUniteListe(2, &n));
        ASSERT_EQ(n, 1);
        ComPtr<IUnite> lue;
        OleCheck(u2->Get_UniteListe(0, 2, lue.Put()));
        std::string s;
        OleCheck(lue->Get_Symbole(&s));
        EXPECT_EQ(s, symbole);
        ComPtr<ICapteurs> c2;
        OleCheck(cible.edition->Capteurs(c2.Put()));
        OleCheck(c2->ChargeFichier(f));
        OleCheck(c2->Get_NbCapteurListe(2, &n));
        ASSERT_EQ(n, 1);
        ComPtr<ICapteur> lu;
        OleCheck(c2->Get_CapteurListe(0, 2, -1, lu.Put()));
        OleCheck(lu->Get_Nom(&s));
        EXPECT_EQ(s, capteur);
        std::filesystem::remove(f);
    }
}

// A file that does not begin as a document is refused as soon as its first DebutReconnu characters
// show none of the document's openings, whatever its size and encoding, long before its end; a
// short one at its end; a document is read whole and its file's identity kept; a read asked to stop
// stops at its next piece.
TEST_F(LectureColonnesTest, LectureSuivieRefuseTotCeQuiNEstPasUnDocument) {
    struct TRemet {
        ~TRemet() {
            fichierdocument::MorceauLuEssai = nullptr;
            fichierdocument::TailleMorceauEssai = 0;
        }
    } remet;
    const std::vector<std::string> ouvertures = {"<BLOC-A ", "<BLOC-COURBES "};
    std::string lignes;
    while (lignes.size() < (size_t{8} << 20)) lignes += "une ligne de texte <b>sans</b> bloc\r\n";
    std::string accents;
    while (accents.size() < (size_t{8} << 20)) accents += "caf\xe9 \xe0 la ligne\r\n";
    const std::string document = "<BLOC-A TYPE=\"x\">" + lignes + "</BLOC-A>";
    struct Cas {
        const char* quoi;
        std::string octets;
        bool refuse;
        bool avantLaFin; // refused long before its end
    };
    const std::vector<Cas> cas = {
        {"8 MiB of ASCII text", lignes, true, true},
        {"8 MiB of UTF-16 text", EnUtf16(lignes), true, true},
        {"8 MiB of Windows-1252 text", accents, true, true},
        {"a short web page", "<html><body>Mesures</body></html>", true, false},
        {"NUL characters", std::string(100, '\0'), true, false},
        {"a document", document, false, false},
        {"a document in UTF-16", EnUtf16(document), false, false},
        {"blank text", " \r\n", false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const std::string f = Ecrit(Fichier("suivi.pirox"), c.octets);
        fichierdocument::TSuiviLecture suivi;
        suivi.Ouvertures = ouvertures;
        std::string texte;
        bool ansi = false;
        fichierdocument::TColonnesLues colonnes;
        if (c.refuse) {
            try {
                fichierdocument::LitParColonnes(f, texte, ansi, {}, colonnes, {}, &suivi);
                ADD_FAILURE() << "not refused";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "Le fichier " + f + " n'est pas un document lisible.");
            }
            if (c.avantLaFin) EXPECT_LT(suivi.Lus.load(), c.octets.size() / 2);
        } else {
            ASSERT_TRUE(fichierdocument::LitParColonnes(f, texte, ansi, {}, colonnes, {}, &suivi));
            EXPECT_EQ(suivi.Lus.load(), c.octets.size());
        }
        EXPECT_EQ(suivi.Taille.load(), c.octets.size());
        EXPECT_TRUE(suivi.Identite == fichierdocument::TIdentiteFichier::DuNom(f));
        // Without openings to look for, every file is read to its end as before.
        ASSERT_TRUE(fichierdocument::LitParColonnes(f, texte, ansi, {}, colonnes));
    }
    // Asked to stop from another thread: the read stops at its next piece.
    const std::string f = Ecrit(Fichier("arret.pirox"), document);
    fichierdocument::TailleMorceauEssai = 4096;
    fichierdocument::TSuiviLecture suivi;
    fichierdocument::MorceauLuEssai = [&suivi] { suivi.Arret = true; };
    std::string texte;
    bool ansi = false;
    fichierdocument::TColonnesLues colonnes;
    EXPECT_THROW(fichierdocument::LitParColonnes(f, texte, ansi, {}, colonnes, {}, &suivi), EArretUtilisateur);
    EXPECT_EQ(suivi.Lus.load(), 4096u);
}
