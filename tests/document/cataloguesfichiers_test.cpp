// Unit and sensor list files: the three lists merged at reading, one definition written, reset to
// factory, user definitions created, deleted, exported into and imported from a document; read-only
// mode; unreadable files skipped.
#include "core/base/xml/fichierblocs.h"
#include "shared/capteurs.h"
#include "tests/document/aide_document.h"
#include "tests/core/sans_blocage.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Fixed identifiers let a test put the same unit into several lists, so that the merge at reading
// has something to match.
const TGUID G1 = GuidLiteral("{11111111-0000-0000-0000-000000000001}");
const TGUID G2 = GuidLiteral("{11111111-0000-0000-0000-000000000002}");
const TGUID G3 = GuidLiteral("{11111111-0000-0000-0000-000000000003}");
const TGUID G4 = GuidLiteral("{11111111-0000-0000-0000-000000000004}");

// Every file under a folder with its bytes and mode.
std::map<std::string, std::pair<std::string, fs::perms>> Contenu(const fs::path& dossier) {
    std::map<std::string, std::pair<std::string, fs::perms>> r;
    for (const auto& e : fs::recursive_directory_iterator(dossier)) {
        // Folders are skipped, so an empty folder added between two snapshots does not show in
        // their comparison.
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::string octets((std::istreambuf_iterator<char>(f)), {});
        // Keys are relative paths in a sorted map, so two snapshots are equal when the names,
        // bytes and permissions all agree, whatever order the folder was walked in. Modification
        // times are not part of the comparison.
        r[fs::relative(e.path(), dossier).string()] = {octets, e.status().permissions()};
    }
    return r;
}

// The names are sorted because directory_iterator gives no defined order. A missing folder yields
// an empty list, so an expectation of "no files" holds whether the list's folder is empty or was
// not created.
std::vector<std::string> Noms(const fs::path& dossier) {
    std::vector<std::string> r;
    if (!fs::exists(dossier)) return r;
    for (const auto& e : fs::directory_iterator(dossier)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

std::string Texte(const fs::path& f) {
    std::string t;
    uint64_t taille = 0;
    bool bom = false;
    fichierblocs::LitTexte(f.string(), t, taille, bom);
    return t;
}

// Adds a sensor catalogue and a temporary folder of its own to each test; the document, its unit
// catalogue and the callback come from the base class.
class CataloguesFichiers : public DocumentTest {
public:
    void SetUp() override {
        DocumentTest::SetUp();
        OleCheck(edition->Capteurs(capteurs.Put()));
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char modele[] = "/tmp/pirox_catalogues_XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        dossier = modele;
    }
    void TearDown() override {
        // The sensor catalogue was obtained from the document, so its reference is dropped before
        // the base class tears that document down. The folder goes last, once the catalogues are
        // finished with it.
        capteurs = nullptr;
        DocumentTest::TearDown();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the teardown.
        fs::remove_all(dossier, ec);
    }

    // A unit definition file written through a scratch document (the file format of the library).
    void FichierUnite(const std::string& liste, const TGUID& idf, const std::string& symbole, int version,
                      const std::string& nomFichier = "") {
        // The unit is built in a separate document, so the catalogue under test learns of it only
        // by reading the file.
        IUnknown* brut = nullptr;
        Fct_Create(&brut);
        auto doc = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
        OleCheck(doc->Init(nullptr, nullptr));
        ComPtr<IUnites> u;
        OleCheck(doc->Unites(u.Put()));
        ComPtr<IUnite> unite;
        OleCheck(u->NouvelleUniteUser(unite.Put()));
        OleCheck(unite->Set_IDF(idf));
        OleCheck(unite->Set_Symbole(symbole));
        OleCheck(unite->Set_Nom("Unité " + symbole));
        OleCheck(unite->Set_PrefixeAutorise(13, WB_TRUE));
        std::string xml;
        OleCheck(unite->Get_DataXML("UNITE", &xml));
        // Replaces the text between the end of the opening VERSION tag and the next '<'. With
        // version 2, <VERSION>0</VERSION> would become <VERSION>2</VERSION>. This relies on the
        // unit's XML holding such an element.
        const size_t p = xml.find("<VERSION");
        const size_t d = xml.find('>', p) + 1;
        xml.replace(d, xml.find('<', d) - d, std::to_string(version));
        // The list name serves as both folder and extension: G1 in "PUZ" goes to the folder PUZ,
        // under its identifier followed by ".PUZ". An explicit file name replaces the whole name,
        // extension included.
        const fs::path f = dossier / liste / (nomFichier.empty() ? GuidTexte(idf) + "." + liste : nomFichier);
        // The list's folder is created with its first file; later calls find it there and change
        // nothing.
        fs::create_directories(f.parent_path());
        fichierblocs::EcritFichier(f.string(), {xml}, true);
        OleCheck(doc->CleanBeforeNil());
    }

    // Gives each unit as "symbol/version" in the order of the list. The version tells which file
    // won the merge: "A/2" is the factory file when the user's copy was version 1. List 1 is the
    // merged factory and maker-user list, list 2 the user's own.
    std::vector<std::string> Symboles(int32_t liste) {
        std::vector<std::string> r;
        int32_t n = 0;
        OleCheck(unites->Get_NbUniteListe(liste, &n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IUnite> u;
            OleCheck(unites->Get_UniteListe(i, liste, u.Put()));
            std::string s;
            OleCheck(u->Get_Symbole(&s));
            int32_t v = 0;
            OleCheck(u->VersionFichier(&v));
            r.push_back(s + "/" + std::to_string(v));
        }
        return r;
    }

    ComPtr<ICapteurs> capteurs;
    fs::path dossier;
};
} // namespace

// Each factory unit meets a different situation in MUZ: G1 an older copy (1 against 2), G2 a copy
// of equal version, G3 no copy at all. G4 has version 5 there but no factory unit, and a high
// version does not save it.
TEST_F(CataloguesFichiers, LectureFusionneLesTroisListesDUnites) {
    FichierUnite("PUZ", G1, "A", 2);
    FichierUnite("PUZ", G2, "B", 2);
    FichierUnite("PUZ", G3, "C", 2);
    FichierUnite("MUZ", G1, "a-vieux", 1);   // older than the factory: deleted
    FichierUnite("MUZ", G2, "b-change", 2);  // same version: kept
    FichierUnite("MUZ", G4, "orpheline", 5); // no longer in the factory list: deleted
    // G4 is also the identifier of the orphan in MUZ. Deleting that orphan must not affect the
    // user unit, which belongs to another list.
    FichierUnite("PUU", G4, "U", 0, "nom quelconque.PUU");
    // The folder has to be given before Lire, which takes all three lists from it.
    OleCheck(unites->InfoFichier(dossier.string()));
    OleCheck(unites->Lire());

    // The order follows the symbols without regard to case; a plain byte comparison would put
    // "b-change" after "C".
    EXPECT_EQ(Symboles(1), (std::vector<std::string>{"A/2", "b-change/2", "C/2"}));
    EXPECT_EQ(Symboles(2), (std::vector<std::string>{"U/0"}));
    // Reading also cleans the disk: of the three files written to MUZ, the ones for G1 and G4 are
    // gone.
    EXPECT_EQ(Noms(dossier / "MUZ"), std::vector<std::string>{GuidTexte(G2) + ".MUZ"});
    // The user file is moved to its identifier's name.
    EXPECT_EQ(Noms(dossier / "PUU"), std::vector<std::string>{GuidTexte(G4) + ".PUU"});
    ComPtr<IUnite> a;
    OleCheck(unites->RetrouveUnite(G1, a.Put()));
    std::string nomFichier;
    OleCheck(a->NomFichier(&nomFichier));
    EXPECT_EQ(nomFichier, "") << "a copy of the factory unit has no file";
}

// The steps share one folder and build on each other: what one step writes, the next reads, resets
// or deletes. Moving a step changes the file counts expected after it.
TEST_F(CataloguesFichiers, EcrireRetablirEtRelireLesUnites) {
    FichierUnite("PUZ", G1, "A", 1);
    FichierUnite("PUZ", G2, "B", 1);
    // The folder is given here with a trailing slash and further down without one; both forms must
    // lead to the same files.
    OleCheck(unites->InfoFichier(dossier.string() + "/"));
    OleCheck(unites->Lire());

    // A maker unit changed by the user is written to the maker-user list.
    ComPtr<IUnite> a;
    OleCheck(unites->RetrouveUnite(G1, a.Put()));
    OleCheck(a->Set_Symbole("Z"));
    OleCheck(unites->EcrireUnite(G1));
    EXPECT_EQ(Noms(dossier / "MUZ"), std::vector<std::string>{GuidTexte(G1) + ".MUZ"});
    // A user unit is written under its identifier.
    ComPtr<IUnite> u;
    OleCheck(unites->NouvelleUniteUser(u.Put()));
    OleCheck(u->Set_Symbole("U"));
    TGUID gu;
    OleCheck(u->Get_IDF(&gu));
    OleCheck(unites->EcrireUnite(gu));
    EXPECT_EQ(Noms(dossier / "PUU"), std::vector<std::string>{GuidTexte(gu) + ".PUU"});
    const auto mode = fs::status(dossier / "PUU" / (GuidTexte(gu) + ".PUU")).permissions();
    EXPECT_EQ(mode & fs::perms::others_write, fs::perms::none) << "never writable by everyone";

    // Read again by a new catalogue: the user's change and unit are there.
    OleCheck(edition->Init(nullptr, cb.Get()));
    // After Init the catalogue is fetched again and told its folder again, since the pointer held
    // until now belongs to the earlier one.
    OleCheck(edition->Unites(unites.Put()));
    OleCheck(unites->InfoFichier(dossier.string()));
    OleCheck(unites->Lire());
    // G1 now carries the symbol Z and comes after B, which shows that the list is ordered by
    // symbol and not by identifier. Its file has version 1 like the factory's, so the merge keeps
    // it.
    EXPECT_EQ(Symboles(1), (std::vector<std::string>{"B/1", "Z/1"}));
    EXPECT_EQ(Symboles(2), (std::vector<std::string>{"U/0"}));

    // Reset to factory deletes the written file, also after a reading.
    OleCheck(unites->RetrouveUnite(G1, a.Put()));
    OleCheck(a->RetablirUsine());
    EXPECT_EQ(Symboles(1), (std::vector<std::string>{"A/1", "B/1"}));
    EXPECT_TRUE(Noms(dossier / "MUZ").empty());

    // Saving a maker unit equal to its factory version writes nothing.
    OleCheck(unites->RetrouveUnite(G2, a.Put()));
    OleCheck(a->Set_Symbole("Y"));
    OleCheck(unites->EcrireUnite(G2));
    EXPECT_EQ(Noms(dossier / "MUZ").size(), 1u);
    // With the symbol back to B the unit equals its PUZ definition again. This save therefore also
    // removes the file written for Y, and the count goes from 1 to 0.
    OleCheck(a->Set_Symbole("B"));
    OleCheck(unites->EcrireUnite(G2));
    EXPECT_TRUE(Noms(dossier / "MUZ").empty());

    // Deleting a user unit deletes its file.
    OleCheck(unites->SupprimeUniteUser(gu));
    EXPECT_TRUE(Noms(dossier / "PUU").empty());
    EXPECT_TRUE(Symboles(2).empty());
}

// The folder holds the cases that a normal reading would alter: an outdated copy and an orphan to
// delete, and a user file to rename.
TEST_F(CataloguesFichiers, LectureSeuleNeTouchePasAuDossier) {
    FichierUnite("PUZ", G1, "A", 2);
    FichierUnite("PUZ", G2, "B", 2);
    FichierUnite("MUZ", G1, "vieux", 1);
    FichierUnite("MUZ", G3, "orpheline", 1);
    FichierUnite("PUU", G4, "U", 0, "autre nom.PUU");
    // Taken once the files are in place and before the catalogue is used, so that it also covers
    // what Lire might change.
    const auto avant = Contenu(dossier);
    OleCheck(unites->InfoFichier(dossier.string()));
    // Has to be set before Lire, because reading itself deletes and moves files.
    OleCheck(unites->Set_LectureSeulement(WB_TRUE));
    OleCheck(unites->Lire());
    // The merge still takes place in memory: the outdated copy of G1 and the orphan G3 are left
    // out although their files stay.
    EXPECT_EQ(Symboles(1), (std::vector<std::string>{"A/2", "B/2"}));

    ComPtr<IUnite> a;
    OleCheck(unites->RetrouveUnite(G2, a.Put()));
    OleCheck(a->Set_Symbole("X"));
    EXPECT_EQ(unites->EcrireUnite(G2), S_OK) << "no error in read-only mode";
    // Resetting and deleting are the two operations that would remove files; saving the new unit
    // below would add one.
    OleCheck(a->RetablirUsine());
    OleCheck(unites->SupprimeUniteUser(G4));
    ComPtr<IUnite> nouvelle;
    OleCheck(unites->NouvelleUniteUser(nouvelle.Put()));
    TGUID gn;
    OleCheck(nouvelle->Get_IDF(&gn));
    OleCheck(unites->EcrireUnite(gn));
    EXPECT_EQ(Contenu(dossier), avant);
}

TEST_F(CataloguesFichiers, FichierIlliseIgnoreAvecAvertissementLeResteSeCharge) {
    FichierUnite("PUZ", G1, "A", 1);
    FichierUnite("PUZ", G2, "B", 1);
    // One file stops in the middle of a tag, the other is complete XML that holds no unit. Both
    // must be reported, each by its file name.
    fichierblocs::EcritFichier((dossier / "PUZ" / "casse.PUZ").string(), {"<UNITE TYPE=\"TUnite\"><IDFUNIQUESTRING"}, true);
    fichierblocs::EcritFichier((dossier / "PUZ" / "autre.PUZ").string(), {"<RIEN></RIEN>"}, true);
    OleCheck(unites->InfoFichier(dossier.string()));
    // Lire ends with a warning and not a success code, so the call goes through Echec, which hands
    // back the code and the text. Both units are loaded by then.
    auto [code, texte] = Echec([&] { return unites->Lire(); });
    EXPECT_EQ(code, CODE_AVERTISSEMENT);
    EXPECT_NE(texte.find("casse.PUZ"), std::string::npos) << texte;
    EXPECT_NE(texte.find("autre.PUZ"), std::string::npos) << texte;
    EXPECT_EQ(Symboles(1), (std::vector<std::string>{"A/1", "B/1"}));
}

TEST_F(CataloguesFichiers, ExportEtImportDesUnitesUtilisateurDansUnDocument) {
    const std::string doc = (dossier / "doc.xml").string();
    // The document already holds a block of another kind, so the export can be checked to leave it
    // in front.
    fichierblocs::EcritFichier(doc, {"<BLOC-COURBES>x</BLOC-COURBES>\r\n"}, true);
    for (const char* s : {"u1", "u2"}) {
        ComPtr<IUnite> u;
        OleCheck(unites->NouvelleUniteUser(u.Put()));
        OleCheck(u->Set_Symbole(s));
        OleCheck(u->Set_PrefixeAutorise(7, WB_TRUE));
    }
    OleCheck(unites->SauveFichierUser(doc));
    const std::string texte = Texte(doc);
    EXPECT_EQ(texte.find("<BLOC-COURBES>"), 0u) << "the block is appended after the others";
    EXPECT_NE(texte.find("<UniteUser_Fichier"), std::string::npos);

    // Another document imports them; a second import adds nothing; the first block is the one read.
    IUnknown* brut = nullptr;
    Fct_Create(&brut);
    auto autre = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    OleCheck(autre->Init(nullptr, nullptr));
    ComPtr<IUnites> u2;
    OleCheck(autre->Unites(u2.Put()));
    OleCheck(u2->ChargeFichier(doc));
    // The units carry the same identifiers as those just imported, so the count stays at 2 instead
    // of reaching 4.
    OleCheck(u2->ChargeFichier(doc));
    int32_t n = 0;
    OleCheck(u2->Get_NbUniteListe(2, &n));
    EXPECT_EQ(n, 2);
    ComPtr<IUnite> lue;
    OleCheck(u2->Get_UniteListe(0, 2, lue.Put()));
    std::string info;
    OleCheck(lue->Get_Info(WB_FALSE, &info));
    EXPECT_EQ(info, "m\r\n");
    // A missing file imports nothing and succeeds.
    EXPECT_EQ(u2->ChargeFichier((dossier / "absent.xml").string()), S_OK);
    OleCheck(autre->CleanBeforeNil());
}

namespace {
// Adds the sensor to the user list in memory; no file exists until EcrireCapteur is called. The
// number passed to Set_IDF is the hardware identifier, not the GUID that Get_IDF returns.
ComPtr<ICapteur> NouveauCapteur(ICapteurs* capteurs, const std::string& nom, const std::string& reference, int32_t idf,
                                int32_t carte = 0) {
    ComPtr<ICapteur> c;
    OleCheck(capteurs->NouveauCapteurUser(c.Put()));
    OleCheck(c->Set_Nom(nom));
    OleCheck(c->Set_Reference(reference));
    OleCheck(c->Set_IDF(idf));
    OleCheck(c->Set_Carte(carte));
    return c;
}
// This GUID is the key that EcrireCapteur and RetrouveCapteurEx take.
TGUID Identifiant(const ComPtr<ICapteur>& c) {
    TGUID g;
    OleCheck(c->Get_IDF(&g));
    return g;
}
} // namespace

TEST_F(CataloguesFichiers, NomsDesFichiersDeCapteurs) {
    OleCheck(capteurs->InfoFichier(dossier.string()));
    auto ab = NouveauCapteur(capteurs.Get(), "Capteur AB", "A/B", 286);
    auto sansRef = NouveauCapteur(capteurs.Get(), "Sans référence", "", 0);
    // The reference is turned into a harmless file name: the leading dots go, slashes and
    // backslashes become '-' and the colon becomes '_'. So "../../x\y:z" with number 5 gives
    // "-..-x-y_z (5)".
    auto piege = NouveauCapteur(capteurs.Get(), "Piège", "../../x\\y:z", 5);
    for (const auto& c : {ab, sansRef, piege}) OleCheck(capteurs->EcrireCapteur(Identifiant(c)));
    // The expected names stand in the byte order that Noms uses: '-' before 'A', then the sensor
    // without reference, which is named by its GUID.
    EXPECT_EQ(Noms(dossier / "PCU"), (std::vector<std::string>{"-..-x-y_z (5).PCU", "A-B (286).PCU",
                                                                GuidTexte(Identifiant(sansRef)) + ".PCU"}));
    EXPECT_TRUE(Noms(dossier).size() == 1u) << "nothing written outside the list's folder";

    // Two sensors with the same reference and hardware identifier never share a file.
    auto jumeau = NouveauCapteur(capteurs.Get(), "Jumeau", "A/B", 286);
    OleCheck(capteurs->EcrireCapteur(Identifiant(jumeau)));
    // Saving the first sensor again, now that it has a twin, moves it from "A-B (286).PCU" to a
    // name that also holds its GUID.
    OleCheck(capteurs->EcrireCapteur(Identifiant(ab)));
    std::vector<std::string> attendus{"-..-x-y_z (5).PCU", "A-B (286) " + GuidTexte(Identifiant(ab)) + ".PCU",
                                      "A-B (286) " + GuidTexte(Identifiant(jumeau)) + ".PCU",
                                      GuidTexte(Identifiant(sansRef)) + ".PCU"};
    // The GUIDs are new on each run, so the order of the two twins is not known in advance and the
    // expected list is sorted too.
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(Noms(dossier / "PCU"), attendus) << "the first one's old file is gone";
    EXPECT_NE(Texte(dossier / "PCU" / ("A-B (286) " + GuidTexte(Identifiant(jumeau)) + ".PCU")).find("Jumeau"),
              std::string::npos);

    // Reading them back gives the four definitions.
    OleCheck(edition->Init(nullptr, cb.Get()));
    OleCheck(edition->Capteurs(capteurs.Put()));
    OleCheck(capteurs->InfoFichier(dossier.string()));
    OleCheck(capteurs->Lire());
    std::string noms;
    // Family -1 stands for no filter, so the whole user list comes back, sorted by name and with a
    // line end after each one.
    OleCheck(capteurs->Get_ListeNoms(2, -1, &noms));
    EXPECT_EQ(noms, "Capteur AB\r\nJumeau\r\nPiège\r\nSans référence\r\n");
}

TEST_F(CataloguesFichiers, CapteursVirtuelsEtFusion) {
    OleCheck(capteurs->InfoFichier(dossier.string()));
    // Factory files made through the user list of a scratch catalogue, then moved to PCZ.
    auto reel = NouveauCapteur(capteurs.Get(), "Réel", "R1", 510);
    auto virt = NouveauCapteur(capteurs.Get(), "Virtuel", "V1", 766);
    // Set before the sensor is saved, so that the mark is in the file that is read back later.
    OleCheck(virt->Set_virtuel(WB_TRUE));
    OleCheck(capteurs->EcrireCapteur(Identifiant(reel)));
    OleCheck(capteurs->EcrireCapteur(Identifiant(virt)));
    // Renaming the folder and then the extensions turns the user list into a factory list; the
    // contents stay as they were.
    fs::rename(dossier / "PCU", dossier / "PCZ");
    for (const auto& e : fs::directory_iterator(dossier / "PCZ")) {
        auto n = e.path();
        // Should the walk meet a file again under its new name, the rename has the same source and
        // target and does nothing.
        fs::rename(n, n.parent_path() / (n.stem().string() + ".PCZ"));
    }
    OleCheck(edition->Init(nullptr, cb.Get()));
    OleCheck(edition->Capteurs(capteurs.Put()));
    OleCheck(capteurs->InfoFichier(dossier.string()));
    OleCheck(capteurs->Lire());
    std::string noms;
    OleCheck(capteurs->Get_ListeNoms(1, -1, &noms));
    EXPECT_EQ(noms, "Réel\r\n") << "the virtual sensor is kept apart";
    ComPtr<ICapteur> c;
    // A search by GUID does not return the virtual sensor, while the search by hardware identifier
    // below does.
    OleCheck(capteurs->RetrouveCapteurEx(Identifiant(virt), c.Put()));
    EXPECT_FALSE(c);
    OleCheck(capteurs->RetrouveCapteurMateriel(766, WB_FALSE, c.Put()));
    ASSERT_TRUE(c);
    EXPECT_EQ(Identifiant(c), Identifiant(virt));
}

namespace {
// Factory sensors (name, hardware identifier, family) written as the PCZ list of a folder.
void ListeUsineCapteurs(const fs::path& dossier, const std::vector<std::tuple<std::string, int32_t, int32_t>>& liste) {
    IUnknown* brut = nullptr;
    Fct_Create(&brut);
    auto doc = ComPtr<IUnknown>::Attach(brut).As<IEdition>();
    OleCheck(doc->Init(nullptr, nullptr));
    ComPtr<ICapteurs> c;
    OleCheck(doc->Capteurs(c.Put()));
    // The sensors are first saved as user files in a subfolder, so the folder under test does not
    // end up with a PCU list of its own.
    const fs::path tampon = dossier / "tampon";
    OleCheck(c->InfoFichier(tampon.string()));
    // The name also serves as reference, which gives the sensors distinct file names.
    for (const auto& [nom, idf, carte] : liste)
        OleCheck(c->EcrireCapteur(Identifiant(NouveauCapteur(c.Get(), nom, nom, idf, carte))));
    fs::create_directories(dossier / "PCZ");
    // The buffer lies inside the target folder, hence on the same file system, where a plain
    // rename can move the files.
    for (const auto& e : fs::directory_iterator(tampon / "PCU"))
        fs::rename(e.path(), dossier / "PCZ" / (e.path().stem().string() + ".PCZ"));
    fs::remove_all(tampon);
    OleCheck(doc->CleanBeforeNil());
}
} // namespace

TEST_F(CataloguesFichiers, CapteursParFamilleParIdentifiantMaterielEtFiltre) {
    ListeUsineCapteurs(dossier, {{"A", 510, 0}, {"B", 766, 1}, {"C", 286, 0}, {"D", 0, 0}});
    OleCheck(capteurs->InfoFichier(dossier.string()));
    OleCheck(capteurs->Lire());

    // List 1 sorted by name: A(0) B(1) C(0) D(0).
    struct Cas {
        int32_t position, carte, attendu;
    };
    // Family 0 sits at indexes 0, 2 and 3, so positions 0, 1 and 2 give 0, 2 and 3. A position
    // past the end gives the last index of the list: B is alone in family 1, so position 1 there
    // gives 3. Family -1 counts through the whole list.
    for (const Cas& k : {Cas{0, 0, 0}, Cas{1, 0, 2}, Cas{2, 0, 3}, Cas{3, 0, 3}, Cas{1, 2, 2}, Cas{0, 1, 1},
                         Cas{1, 1, 3}, Cas{2, -1, 2}, Cas{0, -5, 3}}) {
        // No case expects -9, so a call that leaves the variable untouched is noticed.
        int32_t i = -9;
        OleCheck(capteurs->IndexCapteurCarte(1, k.position, k.carte, &i));
        EXPECT_EQ(i, k.attendu) << k.position << "/" << k.carte;
    }
    std::string noms;
    OleCheck(capteurs->Get_ListeNoms(1, 0, &noms));
    EXPECT_EQ(noms, "A\r\nC\r\nD\r\n");
    // Unlike -1, another negative family is no wildcard: it matches no sensor and the text is
    // empty.
    OleCheck(capteurs->Get_ListeNoms(1, -3, &noms));
    EXPECT_EQ(noms, "");

    ComPtr<ICapteur> c;
    OleCheck(capteurs->RetrouveCapteurMateriel(766, WB_FALSE, c.Put()));
    ASSERT_TRUE(c);
    std::string nom;
    OleCheck(c->Get_Nom(&nom));
    EXPECT_EQ(nom, "B");
    OleCheck(capteurs->RetrouveCapteurMateriel(0, WB_TRUE, c.Put()));
    EXPECT_FALSE(c) << "identifier 0 finds nothing even when a definition carries it";
    OleCheck(capteurs->RetrouveCapteurEx(GuidLiteral("{11111111-2222-3333-4444-555555555555}"), c.Put()));
    EXPECT_FALSE(c);

    // Removing 510 and 766 takes them out of the factory and maker-user lists; no file is touched.
    const auto avant = Contenu(dossier);
    // The second argument chooses the direction: false removes the listed hardware identifiers,
    // true keeps only those. The numbers are separated by line ends.
    OleCheck(capteurs->FiltreCapteursMateriel("510\r\n766", WB_FALSE));
    OleCheck(capteurs->Get_ListeNoms(1, -1, &noms));
    EXPECT_EQ(noms, "C\r\nD\r\n");
    OleCheck(capteurs->RetrouveCapteurMateriel(510, WB_TRUE, c.Put()));
    EXPECT_FALSE(c);
    // Keeping an empty list keeps only the sensors without hardware identifier.
    OleCheck(capteurs->FiltreCapteursMateriel("", WB_TRUE));
    OleCheck(capteurs->Get_ListeNoms(1, -1, &noms));
    EXPECT_EQ(noms, "D\r\n");
    EXPECT_EQ(Contenu(dossier), avant);
}

// Entries of a catalogue folder that are no files (a named pipe, a folder, a device, a looping link)
// are each named with their reason in the one warning, at once; the rest of the catalogue loads.
TEST_F(CataloguesFichiers, CeQuiNEstPasUnFichierEstSignaleSansBloquer) {
    FichierUnite("PUZ", G1, "A", 1);
    const fs::path d = dossier / "PUZ";
    const auto chemin = [&](const char* n) { return (d / n).string(); };
    // Opening a named pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(chemin("tube.PUZ").c_str(), 0600), 0);
    fs::create_directory(chemin("dossier.PUZ"));
    // The link leads to a device that delivers bytes without end, so reading it to its end would
    // not finish.
    fs::create_symlink("/dev/zero", chemin("zero.PUZ"));
    // The two links point at each other. The first may be created before its target exists, and
    // "boucle.lien" lacks the list's extension, so the warning is expected to name "boucle.PUZ".
    fs::create_symlink(chemin("boucle.lien"), chemin("boucle.PUZ"));
    fs::create_symlink(chemin("boucle.PUZ"), chemin("boucle.lien"));
    OleCheck(unites->InfoFichier(dossier.string()));
    // SansBlocage surrounds the whole reading, since the failure to catch here is a call that does
    // not return.
    const auto [code, texte] = SansBlocage([&] { return Echec([&] { return unites->Lire(); }); });
    EXPECT_EQ(code, CODE_AVERTISSEMENT);
    for (const std::string& m : {chemin("tube.PUZ") + " est un tube nommé et non un fichier.",
                                 chemin("dossier.PUZ") + " est un dossier et non un fichier.",
                                 chemin("zero.PUZ") + " est un périphérique et non un fichier.",
                                 chemin("boucle.PUZ") + " est un lien symbolique qui boucle."})
        EXPECT_NE(texte.find(m), std::string::npos) << m << "\n" << texte;
    EXPECT_EQ(Symboles(1), (std::vector<std::string>{"A/1"}));
}
