// A whole document saved as the program saves it: the file is byte for byte the reference document
// (data/document_complet.pirox, written by this project's writer), whatever the size of the curves, and
// the document read back gives the same file again.
#include "../chemins_construction.h"
#include "tests/document/aide_document.h"
#include "tests/document/blocs_librairie.h"
#include "tests/document/enregistrement_aide.h"
#include "tests/document/tableur_aide.h"

#include "core/base/texte/fctguid.h"
#include "core/base/xml/fichierblocs.h"
#include "core/program/document/fichierdocument.h"
#include "shared/affichages.h"
#include "shared/capteurs.h"
#include "shared/commentaires.h"
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "shared/marqueurs.h"
#include "shared/runtime.h"
#include "shared/tableur.h"

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// The same blocks written the way the writer used to: each block's whole text, then the file (every
// block of the document has something in it).
void EnregistreParTextes(IEdition& e, const std::string& nom) {
    // True for the first block alone: the later ones are written with false, so that the file ends
    // up holding all of them one after another.
    bool nouveau = true;
    for (const TBlocLibrairie& b : BlocsEcrits) {
        ComPtr<IDataXML> d = b.Gestionnaire(e).As<IDataXML>();
        std::string texte;
        OleCheck(d->Get_DataXML(b.Tag, &texte));
        fichierblocs::EcritFichier(nom, {texte}, nouveau);
        nouveau = false;
    }
    // The sensors, then the units, follow the blocks in the same order as in Enregistre. The two
    // files are compared byte for byte, so another order here would make the comparison fail.
    ComPtr<ICapteurs> capteurs;
    OleCheck(e.Capteurs(capteurs.Put()));
    OleCheck(capteurs->SauveFichierUser(nom));
    ComPtr<IUnites> unites;
    OleCheck(e.Unites(unites.Put()));
    OleCheck(unites->SauveFichierUser(nom));
}

// The document library's part of an open: the text read and checked, then each block.
void Ouvre(IEdition& e, const std::string& nom) {
    std::string texte;
    bool ansi = false;
    // A failed ASSERT leaves this function only. The calling test goes on, with a document that
    // has received no block.
    ASSERT_TRUE(fichierdocument::Lit(nom, texte, ansi));
    ASSERT_FALSE(ansi);
    std::vector<fichierdocument::TBlocDocument> blocs;
    // One entry per written block: its tag, and the same tag followed by a carriage return.
    for (const TBlocLibrairie& b : BlocsEcrits) blocs.push_back({b.Tag, std::string(b.Tag) + "\r"});
    const fichierdocument::TControleDocument controle = fichierdocument::ControleBlocs(texte, blocs);
    ASSERT_FALSE(controle.Endommage()) << controle.Echecs;
    // The blocks are read in this order, not in that of BlocsEcrits. The curves come first, since
    // the table's formulas designate a curve by its identifier (IDFCOURBE).
    for (const char* tag : {"BLOC-COURBES", "BLOC-CONSTANTE", "BLOC-FORMULETABLEUR", "BLOC-MARQUEURACQUISITION",
                            "BLOC-FORMULE FEUILLE CALCUL", "BLOC-FLECHES", "BLOC-COMMENTAIRES", "BLOC-AFFICHAGES"}) {
        // Looks up the manager by tag and hands it the text of the whole file, with the tag
        // telling it which block to take. A tag missing from BlocsEcrits would be passed over
        // without an error.
        for (const TBlocLibrairie& b : BlocsEcrits)
            if (std::strcmp(b.Tag, tag) == 0) OleCheck(b.Gestionnaire(e).As<IDataXML>()->Set_DataXML(tag, texte));
    }
}

// Fixed graph identifiers. U's display, the arrow, the comment and the marker share GA, while t's
// display uses GB.
const std::string GA = "{6A000000-0000-0000-0000-0000000000A1}";
const std::string GB = "{6B000000-0000-0000-0000-0000000000B2}";

// Every block of the library with something in it: curves with and without abscissa, special values,
// texts to escape and beyond ASCII, displays, arrows, comments, constants, formulas, markers, the
// calculation sheet.
ComPtr<ICourbe2D> Cree(DocumentEtTraitement& d, const std::string& nom) {
    // The curve starts with no values; callers fill it afterwards through Remplit, or through
    // Set_NbData and Get_Data.
    ComPtr<ICourbe2D> c;
    OleCheck(d.courbes->CreationCourbe2D(nom, 0, c.Put()));
    return c;
}

// Fills a document through its interfaces, one manager after another. The curves must exist first,
// because the displays and the table's formula below refer to them by identifier. A change here
// makes the saved bytes differ from the reference file, which then has to be written again.
void Construit(DocumentEtTraitement& d) {
    IEdition& e = *d.edition;
    auto t = Cree(d, "t");
    DocumentTest::Remplit(DocumentTest::Y(t), {0, 0.001, 0.002, 0.003, 0.004});
    auto u = Cree(d, "U");
    // Values at the edges of a double: 5e-324 is the smallest positive one, HUGE_VAL is infinity,
    // and -0.0 differs from 0 only by its sign bit. X and Y both get six values.
    DocumentTest::Remplit(DocumentTest::X(u), {0, 1e-300, -2.5, HUGE_VAL, NaNPirox, 5e-324});
    DocumentTest::Remplit(DocumentTest::Y(u), {NaNPirox, -HUGE_VAL, 3.14159265358979, -0.0, 1e308, 7});
    OleCheck(DocumentTest::Y(u)->Set_Unite("m/s²"));
    // The less-than sign, ampersand and quotes of these texts have a meaning in XML and must be
    // escaped, while the ² and é test the encoding.
    OleCheck(DocumentTest::Y(u)->Set_Formule("si(a<b;U&1;2)"));
    OleCheck(DocumentTest::Y(u)->Set_MinPlageCapteur(-10));
    OleCheck(u->Set_EquationY("y = a<x> \"é\""));
    OleCheck(u->Set_ClassDeCourbe(IDF_UniteVolt));
    OleCheck(u->Set_PointZeroHisto(0.5));
    // Never filled: this is the empty curve, with a name outside ASCII as well.
    auto vide = Cree(d, "Θ");
    (void)vide;

    ComPtr<IAffichages> affichages;
    OleCheck(e.Affichages(affichages.Put()));
    ComPtr<IAffichage> a;
    TGUID gu, gt;
    OleCheck(u->Get_IDF(&gu));
    OleCheck(t->Get_IDF(&gt));
    OleCheck(affichages->PlaceCourbe(gu, gu, 7, GA, WB_FALSE, WB_FALSE, WB_FALSE, WB_FALSE, a.Put()));
    // Applies to U's display, since the next PlaceCourbe puts t's display in the same variable.
    OleCheck(a->Set_PrefixeUnite(-3));
    OleCheck(affichages->PlaceCourbe(gt, gt, 7, GB, WB_FALSE, WB_TRUE, WB_FALSE, WB_FALSE, a.Put()));

    ComPtr<IFleches> fleches;
    OleCheck(e.Fleches(fleches.Put()));
    int32_t i = 0;
    // Ajoute returns the index of the new item, which is then used to fetch it. The same variable
    // serves again for the comment.
    OleCheck(fleches->Ajoute(&i));
    ComPtr<IFleche> f;
    OleCheck(fleches->Get_Fleche(i, f.Put()));
    OleCheck(f->Set_X1(0.5));
    OleCheck(f->Set_Y2(-1.25));
    OleCheck(f->Set_Couleur(0x00123456));
    // The arrow takes the identifier as a TGUID, so the text is converted, whereas the comment and
    // the marker take the text itself.
    OleCheck(f->Set_IDFGraphique(TFctGuid::StringToGuidSecurise(GA)));

    ComPtr<ICommentaires> commentaires;
    OleCheck(e.Commentaires(commentaires.Put()));
    OleCheck(commentaires->Ajoute(&i));
    ComPtr<ICommentaire> c;
    OleCheck(commentaires->Get_Commentaire(i, c.Put()));
    OleCheck(c->Set_Texte("Pic à #t# <max> & \"fin\""));
    OleCheck(c->Set_IDFGraphique(GA));
    OleCheck(c->Set_X(1.5));
    OleCheck(c->Set_AvecFond(WB_TRUE));

    ComPtr<IConstantes> constantes;
    OleCheck(e.Constantes(constantes.Put()));
    OleCheck(constantes->AjouteConstante("Δt", 0.5));
    OleCheck(constantes->AjouteConstanteUnite("L", "{69405710-DA29-48F9-BF51-15267642CEF1}", 0.25));
    // A constant without a numeric value, next to two ordinary ones.
    OleCheck(constantes->AjouteConstante("n", NAN));

    ComPtr<ITableur> tableur;
    OleCheck(e.Tableur(tableur.Put()));
    const std::string colonne = GuidTexte(gu);
    // The table's formula is loaded as a block of XML, so its less-than sign is already escaped
    // here. The only formula, index 0, is attached to U's column from index 0 to index 2.
    OleCheck(tableur->Set_DataXML(
        "BLOC-FORMULETABLEUR",
        "<BLOC-FORMULETABLEUR TYPE=\"TTableur\">\r\n<LISTEFORMULETEXT>si(t&lt;3;1;2)\r\n</LISTEFORMULETEXT>\r\n"
        "<LISTEPOSITIONFORMULE TYPE=\"TCollectionPositionFormule\">\r\n<PositionFormuleItem "
        "TYPE=\"TPositionFormuleItem\">\r\n<IDFCOURBE>" +
            colonne +
            "</IDFCOURBE>\r\n<INDEXFORMULE>0</INDEXFORMULE>\r\n<LISTEDEBUTFIN TYPE=\"TCollectionDebutFin\">\r\n"
            "<DebutFinItem TYPE=\"TDebutFinItem\">\r\n<INDEXDEBUT>0</INDEXDEBUT>\r\n<INDEXFIN>2</INDEXFIN>\r\n"
            "</DebutFinItem>\r\n</LISTEDEBUTFIN>\r\n</PositionFormuleItem>\r\n</LISTEPOSITIONFORMULE>\r\n"
            "</BLOC-FORMULETABLEUR>\r\n"));

    ComPtr<IMarqueurs> marqueurs;
    OleCheck(e.Marqueurs(marqueurs.Put()));
    ComPtr<IMarqueur> m;
    OleCheck(marqueurs->MarqueurLibre(m.Put()));
    OleCheck(m->Set_Temps(1.25));
    OleCheck(m->Set_Nom("Chauffage"));
    OleCheck(m->Set_Description("début <1>"));
    OleCheck(m->Set_AfficheSurGraphique(GA, WB_FALSE));

    ComPtr<IFeuilleCalcul> feuille;
    OleCheck(e.FeuilleCalcul(feuille.Put()));
    OleCheck(feuille->Set_Ligne(0, "k = 2 // <constante> & co"));
    OleCheck(feuille->Set_Ligne(1, "m = k*3"));
}

class EnregistrementTest : public ::testing::Test {
public:
    DocumentEtTraitement doc;
    // Another name for doc.courbes. It must stay declared after doc, because members are
    // initialised in the order of their declaration.
    ComPtr<ICourbes2D>& courbes = doc.courbes;
};
ComPtr<ICourbe1D> Y(const ComPtr<ICourbe2D>& c) {
    return DocumentTest::Y(c);
}

} // namespace

// The reference document read and saved again: the same bytes, and each block's text in memory is
// the file's.
TEST_F(EnregistrementTest, LeDocumentDeReferenceRevientOctetPourOctet) {
    const std::string reference = Octets(DocumentReference);
    // Octets returns an empty string when the file cannot be opened, so a missing reference stops
    // the test here.
    ASSERT_GT(reference.size(), 1000u);
    Ouvre(*doc.edition, DocumentReference);
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    // The curves t, U and Θ that Construit creates.
    ASSERT_EQ(n, 3);

    const std::string fichier = FichierTemporaire("enregistrement_reference.pirox");
    Enregistre(*doc.edition, fichier);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(Octets(fichier) == reference) << "le document enregistré diffère de la référence";

    std::string texte;
    bool ansi = false;
    ASSERT_TRUE(fichierdocument::Lit(DocumentReference, texte, ansi));
    for (const TBlocLibrairie& b : BlocsEcrits) {
        std::string bloc;
        OleCheck(b.Gestionnaire(*doc.edition).As<IDataXML>()->Get_DataXML(b.Tag, &bloc));
        EXPECT_NE(texte.find(bloc), std::string::npos) << b.Tag;
    }
    std::filesystem::remove(fichier);
}

// Curves of every size around the writer's pieces give the bytes of the whole-text writer, and read
// back to the same values.
TEST_F(EnregistrementTest, GrandesCourbesMemesOctetsQueLeTexteEntier) {
    Construit(doc);
    // A fixed seed gives the same values at each run, so a failure can be reproduced.
    std::mt19937_64 alea(3);
    // 4096 is taken with its two neighbours, 65536 is 16 times 4096, and 300001 is 73 times 4096
    // plus 993, so both full and partial pieces occur.
    for (int32_t nb : {1, 4095, 4096, 4097, 65536, 300001}) {
        auto c = Cree(doc, "G");
        std::vector<double> valeurs(static_cast<size_t>(nb));
        for (double& v : valeurs) {
            // Any 64 bits can come up, including those of NaN, infinities and subnormal numbers.
            uint64_t b = alea();
            std::memcpy(&v, &b, 8);
        }
        PSafeArray y = nullptr;
        // The size is set before the array is fetched, because the copy below writes nb times 8
        // bytes straight into it.
        OleCheck(Y(c)->Set_NbData(nb));
        OleCheck(Y(c)->Get_Data(&y));
        std::memcpy(y->Data(), valeurs.data(), valeurs.size() * 8);
    }
    const std::string flux = FichierTemporaire("enregistrement_flux.pirox");
    const std::string textes = FichierTemporaire("enregistrement_textes.pirox");
    // A failed run leaves its files behind, so an old one is removed before this path is written
    // block by block.
    std::filesystem::remove(textes);
    Enregistre(*doc.edition, flux);
    EnregistreParTextes(*doc.edition, textes);
    const std::string octets = Octets(flux);
    // At least 32 bytes for each value of the largest curve, 9600032 in all, so that two files cut
    // short cannot pass as equal.
    EXPECT_GT(octets.size(), 300001u * 32);
    EXPECT_TRUE(octets == Octets(textes)) << "le document enregistré diffère du texte entier";

    DocumentEtTraitement autre;
    Ouvre(*autre.edition, flux);
    int32_t n = 0, m = 0;
    OleCheck(courbes->Get_NbElement(&n));
    OleCheck(autre.courbes->Get_NbElement(&m));
    ASSERT_EQ(n, m);
    for (int32_t k = 0; k < n; ++k) {
        ComPtr<ICourbe2D> a, b;
        OleCheck(courbes->Get_Courbe(k, a.Put()));
        OleCheck(autre.courbes->Get_Courbe(k, b.Put()));
        PSafeArray va = nullptr, vb = nullptr;
        OleCheck(Y(a)->Get_Data(&va));
        OleCheck(Y(b)->Get_Data(&vb));
        ASSERT_EQ(va->Size(), vb->Size());
        // The empty curve has no data to compare, and its pointer might be null. Comparing bits
        // rather than numbers lets a NaN match itself and tells -0.0 from 0.
        if (va->Size() > 0) {
            EXPECT_EQ(std::memcmp(va->Data(), vb->Data(), va->Size() * 8), 0) << k;
        }
    }
    // After a failure both files stay on disk, where they can be compared.
    if (!HasFailure()) {
        std::filesystem::remove(flux);
        std::filesystem::remove(textes);
    }
}

// Writes the reference document again (run by hand with --gtest_also_run_disabled_tests when the
// document gains a block): built, saved, read into another document and saved from there.
TEST_F(EnregistrementTest, DISABLED_RefaitLeDocumentDeReference) {
    Construit(doc);
    const std::string premier = FichierTemporaire("enregistrement_premier.pirox");
    Enregistre(*doc.edition, premier);
    DocumentEtTraitement autre;
    Ouvre(*autre.edition, premier);
    std::filesystem::create_directories(std::filesystem::path(DocumentReference).parent_path());
    // Saved from the second document, so the reference is what a save gives after one reading, the
    // same path that the reference test follows.
    Enregistre(*autre.edition, DocumentReference);
    std::filesystem::remove(premier);
}
