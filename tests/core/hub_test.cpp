// Service hub: loading and wiring the libraries (the real document library, the processing and
// acquisition libraries of the tests), language, number settings, the document's blocks in one
// UTF-16 file, a failing block reported by its name, and the release order.
#include "../chemins_construction.h"
#include "core/program/chargeinterface.h"
#include "core/program/gestionmanager.h"
#include "shared/capteurs.h"
#include "shared/courbes.h"
#include "shared/unites.h"
#include "tests/core/hub_environnement.h"

#include <algorithm>
#include <filesystem>

namespace {

using Lignes = std::vector<std::string>;

class Hub : public EnvironnementHub {
protected:
    static size_t Position(const Lignes& l, const std::string& s) {
        return static_cast<size_t>(std::find(l.begin(), l.end(), s) - l.begin());
    }
};

TEST_F(Hub, ChargementEtCablage) {
    Configure();
    std::vector<std::string> infos;
    SetInfoDemarrage([&](const std::string& t) { infos.push_back(t); });
    hub_ = std::make_unique<TGestionManager>();
    SetInfoDemarrage(nullptr);
    EXPECT_EQ(GetGestionManager(), hub_.get());
    EXPECT_EQ(hub_->CheminEdition(), NomsConfigurations().RepertoireObjetCOM + "libMelvane.so");
    EXPECT_EQ(hub_->CheminTraitement(), Fixture("libfixture_Dorvane.so")); // the local layer's file
    ASSERT_TRUE(hub_->FEdition);
    ASSERT_TRUE(hub_->FTraitement);
    ASSERT_TRUE(hub_->FManagerAcquisition);
    ASSERT_NE(hub_->fManagerMessage, nullptr);
    EXPECT_TRUE(hub_->FManagerCourbe2D()); // the document's managers through the root
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back(), "Création des managers COM.....");

    // Loaded document, processing, acquisition; then wired in that order.
    const Lignes j = Journal();
    EXPECT_LT(Position(j, "Dorvane charge"), Position(j, "Surnevo charge"));
    EXPECT_LT(Position(j, "Surnevo charge"), Position(j, "Dorvane Init edition"));
    EXPECT_LT(Position(j, "Dorvane Init edition"), Position(j, "Surnevo Init edition traitement"));
    EXPECT_LT(Position(j, "Surnevo Init edition traitement"), j.size());

    // The document library's notifications reach the callback (queued outside an acquisition).
    OleCheck(hub_->FEdition->Avertir(0, 0, "{X}", 2));
    EXPECT_EQ(hub_->fManagerMessage->BoucleMessageAttente.Tampon, (std::vector<int32_t>{2}));

    hub_->ChargeLangue(1033);
    EXPECT_EQ(Journal(), (Lignes{"Dorvane ChargeLangue 1033", "Surnevo ChargeLangue 1033"}));

    hub_->Init(NomsConfigurations().RepertoireData, NomsConfigurations().RepertoireData);
    // Notation 1, zeros dropped, 3 digits, 3 decimals, thresholds -3 and 4, zero 1e-12.
    EXPECT_EQ(Journal(), (Lignes{"Dorvane Applique 1 0 3 3 -3 4 1e-12"}));

    hub_->Clear();
    EXPECT_EQ(Journal(), (Lignes{"Surnevo Clear", "Surnevo Detection 1"}));

    // Release: document, acquisition and processing cleaned, in that order, then unloaded.
    hub_.reset();
    EXPECT_EQ(GetGestionManager(), nullptr);
    const Lignes f = Journal();
    EXPECT_LT(Position(f, "Surnevo CleanBeforeNil"), Position(f, "Dorvane CleanBeforeNil"));
    EXPECT_LT(Position(f, "Dorvane CleanBeforeNil"), Position(f, "Dorvane detruit"));
    EXPECT_LT(Position(f, "Surnevo detruit"), Position(f, "Surnevo decharge"));
    EXPECT_LT(Position(f, "Dorvane detruit"), Position(f, "Dorvane decharge"));
    EXPECT_LT(Position(f, "Dorvane decharge"), f.size());
}

TEST_F(Hub, EditionSansCarte) {
    Configure("PiroxChim");
    hub_ = std::make_unique<TGestionManager>();
    EXPECT_FALSE(hub_->FManagerAcquisition);
    const Lignes j = Journal();
    EXPECT_EQ(Position(j, "Surnevo charge"), j.size()); // two libraries only
    hub_->Ecrire(Chemin("chimie.pirox"));
    EXPECT_EQ(Texte(Chemin("chimie.pirox")).find("BLOC-ACQUISTION"), std::string::npos);
    EXPECT_EQ(hub_->Lire(Texte(Chemin("chimie.pirox"))), "");
}

TEST_F(Hub, BlocsDuDocument) {
    Configure();
    hub_ = std::make_unique<TGestionManager>();
    ComPtr<ICourbes2D> courbes = hub_->FManagerCourbe2D();
    ASSERT_TRUE(courbes);
    int32_t index = -1;
    OleCheck(courbes->Ajoute(&index));
    int32_t nb = 0;
    OleCheck(courbes->Get_NbElement(&nb));
    ASSERT_EQ(nb, 1);

    const std::string fichier = Chemin("essai.pirox");
    Ecrit(fichier, "ancien contenu");
    hub_->Ecrire(fichier);
    const std::string octets = Octets(fichier);
    ASSERT_GE(octets.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(octets[0]), 0xFF); // one UTF-16 file, created anew
    EXPECT_EQ(static_cast<unsigned char>(octets[1]), 0xFE);
    const std::string texte = Texte(fichier);
    EXPECT_EQ(texte.find("ancien"), std::string::npos);
    EXPECT_EQ(texte.find("<BLOC-COURBES "), 0u);
    EXPECT_LT(texte.find("<BLOC-COURBES "), texte.find("<BLOC-ACQUISTION "));
    EXPECT_NE(texte.find("<BLOC-ACQUISTION "), std::string::npos);
    EXPECT_EQ(texte.find("\xEF\xBB\xBF"), std::string::npos);

    // Read back into an emptied document.
    hub_->Clear();
    OleCheck(courbes->Get_NbElement(&nb));
    EXPECT_EQ(nb, 0);
    Journal();
    EXPECT_EQ(hub_->Lire(texte), "");
    OleCheck(courbes->Get_NbElement(&nb));
    EXPECT_EQ(nb, 1);
    EXPECT_EQ(Journal(), (Lignes{"Surnevo lu reglages"}));

    // The acquisition block fails: reported by its name; the curves still read.
    std::string abime = texte;
    abime.replace(abime.find("reglages"), 8, "PANNE");
    hub_->Clear();
    EXPECT_EQ(hub_->Lire(abime), "Les liaisons courbes/entrées\r\n");
    OleCheck(courbes->Get_NbElement(&nb));
    EXPECT_EQ(nb, 1);

    // The block missing altogether is no failure.
    hub_->Clear();
    EXPECT_EQ(hub_->Lire(texte.substr(0, texte.find("<BLOC-ACQUISTION "))), "");
    OleCheck(courbes->Get_NbElement(&nb));
    EXPECT_EQ(nb, 1);
}

TEST_F(Hub, EchecDeCreation) {
    Configure();
    // A processing library that is not one: the creation fails and leaves no hub.
    const TNomsProcessus n = NomsConfigurations();
    LibereConfigurations();
    {
        TConfiguration_Fonction_Local l(n.NomBase, n.FichierChr, FichierDeclarations(n, ".cfl"));
        l.SetValue(FctL_DLL_Traitement, Fixture("libfixture_KaltoPCI.so"));
    }
    InitialiseConfigurations(n);
    try {
        TGestionManager g;
        FAIL() << "créé";
    } catch (const EOleSysError& e) {
        EXPECT_NE(std::string(e.what()).find("libfixture_KaltoPCI.so"), std::string::npos);
    }
    EXPECT_EQ(GetGestionManager(), nullptr);
    CoChargeInterface::DechargeAll();
}

} // namespace

namespace {

// The real document and processing libraries wired together (the acquisition library of the tests).
TEST_F(Hub, BibliothequesReelles) {
    Configure(std::string(), false);
    hub_ = std::make_unique<TGestionManager>();
    EXPECT_EQ(hub_->CheminTraitement(), NomsConfigurations().RepertoireObjetCOM + "libDorvane.so");
    hub_->ChargeLangue(1036);
    hub_->Init(NomsConfigurations().RepertoireData, NomsConfigurations().RepertoireData);
    int32_t index = -1;
    OleCheck(hub_->FManagerCourbe2D()->Ajoute(&index));
    hub_->Ecrire(Chemin("reel.pirox"));
    hub_->Clear();
    EXPECT_EQ(hub_->Lire(Texte(Chemin("reel.pirox"))), "");
    int32_t nb = 0;
    OleCheck(hub_->FManagerCourbe2D()->Get_NbElement(&nb));
    EXPECT_EQ(nb, 1);
    hub_.reset();
    EXPECT_EQ(GetGestionManager(), nullptr);
}

} // namespace

namespace {

// Sensors and units read from the factory lists, filtered by the edition; an edition without a card
// never touches the sensor lists; the shared-files key leaves every file untouched.
TEST_F(Hub, ListesDeCapteursEtDUnitesParEdition) {
    const std::filesystem::path share = CheminConstruction("/share/pirox");
    struct Cas {
        std::string edition;
        std::vector<int32_t> presents, absents;
    };
    const Cas cas[] = {
        {"PiroxMoteur", {286, 545}, {811, 510, 766}},
        {"PiroxVorsa", {}, {286, 811, 510}},
        {"PiroxPro", {811, 286}, {510, 766}},
        {"PiroxChim", {}, {811, 286, 510}},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.edition);
        const std::filesystem::path dossier = Chemin("catalogues-" + k.edition);
        std::filesystem::create_directories(dossier);
        std::filesystem::copy(share / "Capteurs", dossier / "Capteurs", std::filesystem::copy_options::recursive);
        std::filesystem::copy(share / "Unites", dossier / "Unites", std::filesystem::copy_options::recursive);
        Configure(k.edition, false);
        hub_ = std::make_unique<TGestionManager>();
        hub_->Init((dossier / "Capteurs").string() + "/", (dossier / "Unites").string() + "/");
        for (int32_t h : k.presents) {
            ComPtr<ICapteur> c;
            OleCheck(hub_->FManagerCapteur()->RetrouveCapteurMateriel(h, WB_FALSE, c.Put()));
            EXPECT_TRUE(c) << h;
        }
        for (int32_t h : k.absents) {
            ComPtr<ICapteur> c;
            OleCheck(hub_->FManagerCapteur()->RetrouveCapteurMateriel(h, WB_FALSE, c.Put()));
            EXPECT_FALSE(c) << h;
        }
        ComPtr<IUnite> volt = hub_->IDFToUnite(std::string("{BE8C061A-92EB-4234-8DAD-CA2018A2143C}"));
        ASSERT_TRUE(volt);
        std::string symbole;
        OleCheck(volt->Get_Symbole(&symbole));
        EXPECT_EQ(symbole, "V");
        // The unit lives in the document library the hub unloads.
        volt.Reset();
        hub_.reset();
    }
}

} // namespace
