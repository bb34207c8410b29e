// "Enregistrer" over a document that another program (another copy of this one) saved since this
// window read or saved it: the question, and each answer (replace it, save elsewhere through the
// dialog, cancel); unchanged, no question. A document reached through a symbolic link, a chain of
// links or a link naming no file yet is saved into the file the link names, the link kept.
#include "tests/app/panneau_environnement.h"

#include <QAction>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string OctetsDe(const std::string& nom) {
    std::ifstream f(nom, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The names of the curves a saved document holds, among those the tests give.
std::string CourbesDe(const std::string& nom) {
    std::string texte, r;
    bool ansi = false;
    if (!fichierdocument::Lit(nom, texte, ansi)) return "absent";
    for (const char* c : {"CourbeMienne", "CourbeSienne", "CourbeLiee"})
        if (texte.find(c) != std::string::npos) r += (r.empty() ? "" : " ") + std::string(c);
    return r;
}

class DocumentEnregistrement : public PanneauFenetre {
protected:
    void SetUp() override {
        PanneauFenetre::SetUp();
        if (HasFatalFailure()) return;
        fiche->CreationPlanDeTravail();
        TDialoguesFichier::Enregistrer = [this](const std::string&, const std::string& nom) {
            Proposes.push_back(nom);
            return NomDialogue;
        };
        for (QAction* a : fiche->findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(QKeySequence::Save)) enregistrer = a;
        ASSERT_NE(enregistrer, nullptr);
    }
    void TearDown() override {
        TDialoguesFichier::Enregistrer = {};
        PanneauFenetre::TearDown();
    }
    void CreeCourbe(const std::string& nom) {
        ComPtr<ICourbe2D> c;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->CreationCourbe2D(nom, 5, c.Put()));
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        for (int32_t i = 0; i < 5; ++i) OleCheck(y->Set_Valeur(i * 1.5, i));
        fiche->RejoueMessagesDifferes();
    }
    // A document of one curve of that name, saved by this window under that name.
    std::string Document(const std::string& nom, const std::string& courbe) {
        fiche->Init(true, false);
        CreeCourbe(courbe);
        const std::string chemin = Chemin(nom + SuffixeDocument());
        EXPECT_TRUE(fiche->Save(chemin, true));
        return chemin;
    }
    // Another program's save over the file: its own document, put in place by a rename.
    void SauveAutreProgramme(const std::string& doc, const std::string& sienne) {
        const std::string temporaire = doc + ".autre";
        fs::copy_file(sienne, temporaire, fs::copy_options::overwrite_existing);
        fs::rename(temporaire, doc);
    }
    // "Enregistrer" as the user gives it (Ctrl+S); the messages seen.
    std::vector<std::string> Enregistre(std::deque<int32_t> reponses) {
        Vus.clear();
        Reponses = std::move(reponses);
        enregistrer->trigger();
        return Vus;
    }
    std::string Question(const std::string& doc) const {
        return "0:Le fichier " + doc +
               " a été modifié par un autre programme depuis qu'il a été ouvert ou enregistré ici. Voulez-vous le "
               "remplacer ? (« Non » : l'enregistrer sous un autre nom)";
    }

    QAction* enregistrer = nullptr;
    std::string NomDialogue;
    std::vector<std::string> Proposes;
    const std::string Succes = "2:Fichier enregistré avec succès.";
};

} // namespace

TEST_F(DocumentEnregistrement, AnotherCopysSaveIsNeverReplacedWithoutAsking) {
    const std::string sienne = Document("sienne", "CourbeSienne");
    const std::string doc = Document("commun", "CourbeMienne");
    const std::string ailleurs = Chemin("ailleurs" + SuffixeDocument());
    const std::string sesOctets = OctetsDe(sienne);

    // Unchanged since it was opened, then since this window saved it: no question.
    ASSERT_TRUE(fiche->Open(doc));
    EXPECT_EQ(Enregistre({}), std::vector<std::string>{Succes});
    EXPECT_EQ(Enregistre({}), std::vector<std::string>{Succes});

    // "Oui": replaced by this window's document.
    SauveAutreProgramme(doc, sienne);
    EXPECT_EQ(Enregistre({reponse::Oui}), (std::vector<std::string>{Question(doc), Succes}));
    EXPECT_EQ(CourbesDe(doc), "CourbeMienne");
    EXPECT_EQ(fiche->NomFichier, doc);
    // Its own save is now the state to compare with.
    EXPECT_EQ(Enregistre({}), std::vector<std::string>{Succes});

    // "Annuler": nothing written, nothing said.
    SauveAutreProgramme(doc, sienne);
    EXPECT_EQ(Enregistre({reponse::Annuler}), std::vector<std::string>{Question(doc)});
    EXPECT_EQ(OctetsDe(doc), sesOctets);
    EXPECT_TRUE(Proposes.empty());

    // "Non": the other program's version stays; the dialog proposes the name, the document goes
    // where the user chooses and keeps that name.
    NomDialogue = ailleurs;
    EXPECT_EQ(Enregistre({reponse::Non}), (std::vector<std::string>{Question(doc), Succes}));
    EXPECT_EQ(Proposes, std::vector<std::string>{doc});
    EXPECT_EQ(OctetsDe(doc), sesOctets);
    EXPECT_EQ(CourbesDe(ailleurs), "CourbeMienne");
    EXPECT_EQ(fiche->NomFichier, ailleurs);
    EXPECT_TRUE(fiche->fSauvegardeOk);

    // The same name chosen again in the dialog: the changed file is asked about again.
    ASSERT_TRUE(fiche->Open(doc));
    SauveAutreProgramme(doc, ailleurs);
    Proposes.clear();
    NomDialogue = doc;
    EXPECT_EQ(Enregistre({reponse::Non, reponse::Oui}),
              (std::vector<std::string>{Question(doc), Question(doc), Succes}));
    EXPECT_EQ(Proposes, std::vector<std::string>{doc});
    EXPECT_EQ(CourbesDe(doc), "CourbeSienne");

    // A change written in place (the same file, another size) is seen too.
    std::ofstream(doc, std::ios::binary | std::ios::app) << "x";
    EXPECT_EQ(Enregistre({reponse::Oui}), (std::vector<std::string>{Question(doc), Succes}));
    EXPECT_EQ(CourbesDe(doc), "CourbeSienne");
    EXPECT_NE(OctetsDe(doc).back(), 'x');
}

TEST_F(DocumentEnregistrement, ThroughALinkTheFileItNamesIsSavedAndTheLinkKept) {
    const std::string sienne = Document("sienne", "CourbeSienne");
    const fs::path dossier = fs::path(Chemin("vrais"));
    fs::create_directories(dossier);
    const std::string vrai = (dossier / ("vrai" + SuffixeDocument())).string();
    struct Cas {
        const char* quoi;
        std::vector<std::pair<std::string, std::string>> liens; // link (the first one opened), what it holds
        bool vraiExiste;
    };
    const std::string lien = Chemin("lien" + SuffixeDocument()), lien2 = Chemin("lien2" + SuffixeDocument());
    const std::vector<Cas> cas = {
        {"a link", {{lien, vrai}}, true},
        {"a relative link to a link", {{lien, "lien2" + SuffixeDocument()}, {lien2, vrai}}, true},
        {"a link naming no file yet", {{lien, vrai}}, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        fs::remove(lien);
        fs::remove(lien2);
        fs::remove(vrai);
        for (const auto& [l, vers] : c.liens) fs::create_symlink(vers, l);
        if (c.vraiExiste) {
            fs::copy_file(sienne, vrai);
            ASSERT_TRUE(fiche->Open(lien));
            CreeCourbe("CourbeLiee");
            EXPECT_EQ(Enregistre({}), std::vector<std::string>{Succes});
        } else {
            fiche->Init(true, false);
            CreeCourbe("CourbeLiee");
            Vus.clear();
            EXPECT_TRUE(fiche->Save(lien, true));
            EXPECT_EQ(Vus, std::vector<std::string>{Succes});
        }
        for (const auto& [l, vers] : c.liens) {
            EXPECT_TRUE(fs::is_symlink(l)) << l;
            EXPECT_EQ(fs::read_symlink(l).string(), vers);
        }
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(vrai)));
        EXPECT_EQ(CourbesDe(vrai), c.vraiExiste ? "CourbeSienne CourbeLiee" : "CourbeLiee");
        EXPECT_EQ(std::distance(fs::directory_iterator(dossier), fs::directory_iterator()), 1);
        // The new version is the one read back through the link, and saved again without a question.
        ASSERT_TRUE(fiche->Open(lien));
        ComPtr<ICourbe2D> courbe;
        OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbe("CourbeLiee", courbe.Put()));
        EXPECT_TRUE(courbe);
        EXPECT_EQ(Enregistre({}), std::vector<std::string>{Succes});
        EXPECT_TRUE(fs::is_symlink(lien));
    }
}
