// The real program on the simulated box: a document saved while each page of the acquisition panel
// is shown (the time page with an input or the external trigger, periodic, XY, step by step, point by
// point) reopens with no message and writable, its panel as it was saved; Ctrl+S then saves it in
// place with the same settings. In French and in English.
#include "core/program/document/fichierdocument.h"
#include "tests/app/programme_scripte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct TPage {
    const char* Nom;
    // The panel's lines, from any earlier page.
    const char* Reglage;
    // What the saved settings must hold.
    std::vector<const char*> DansLeBloc;
};

const std::vector<TPage>& Pages() {
    static const std::vector<TPage> pages{
        {"temporelle",
         "controle PageControl_Cadencement 0\ncontrole CasePeriodique 0\nentrees 0 1\npoints 500\nte 2 ms\n"
         "controle ComboBoxSynchro 2\ncontrole ComboBoxSens 1\ncontrole bsSkinEditSeuilSynchro 1.5\n",
         {"<TYPECADENCEMENT>2<", "<NBPOINTSCADENCEMENTTEMPORELLE>500<", "<TYPEDECLANCHEMENT>TD_FrontDescendant<",
          "<NUMEROVOIEDECLANCHEMENT>0<", "<SEUILDECLANCHEMENT>1.5<"}},
        {"declenchement",
         "controle PageControl_Cadencement 0\ncontrole CasePeriodique 0\nentrees 0\npoints 400\nte 1 ms\n"
         "controle ComboBoxSynchro 1\n",
         {"<TYPECADENCEMENT>2<", "<NBPOINTSCADENCEMENTTEMPORELLE>400<", "<TYPEDECLANCHEMENT>TD_Externe_Rising<",
          "<NUMEROVOIEDECLANCHEMENT>-1<"}},
        {"periodique",
         "controle PageControl_Cadencement 0\nentrees 1\npoints 250\nte 4 ms\ncontrole ComboBoxSynchro 2\n"
         "controle CasePeriodique 1\n",
         {"<TYPECADENCEMENT>0<", "<NBPOINTSCADENCEMENTTEMPORELLE>250<", "<TYPEDECLANCHEMENT>TD_FrontMontant<",
          "<NUMEROVOIEDECLANCHEMENT>1<"}},
        {"xy",
         "controle PageControl_Cadencement 0\ncontrole CasePeriodique 0\nentrees 0 1\npoints 300\nte 5 ms\n"
         "controle ComboBoxSynchro 3\ncontrole bsSkinEditSeuilSynchro 0.5\ncontrole PageControl_Cadencement 2\n"
         "controle bsSkinComboBoxAbscisse 1\ncontrole bsSkinComboBoxReference 0\ncontrole bsSkinEditVariation 0.25\n",
         {"<TYPECADENCEMENT>4<", "<NBPOINTSCADENCEMENTTEMPORELLE>300<", "<TYPEDECLANCHEMENT>TD_FrontMontant<",
          "<NUMEROVOIEDECLANCHEMENT>1<", "<NUMEROVOIEABSCISSE>1<", "<NUMEROVOIEREFERENCE>0<",
          "<VARIATIONCADENCEMENTXY>0.25<"}},
        {"pas a pas",
         "controle PageControl_Cadencement 0\ncontrole CasePeriodique 0\nentrees 0 1\npoints 800\nte 500 µs\n"
         "controle ComboBoxSynchro 2\ncontrole ComboBoxSens 1\ncontrole bsSkinEditSeuilSynchro 2\n"
         "controle PageControl_Cadencement 1\ncontrole EditNomAbscisse Volume\ncontrole EditUniteAbscisse 3\n"
         "controle bsSkinCheckRadioBoxEntreeClavier 1\ncontrole bsSkinTrackEditNbClavier 2\n",
         {"<TYPECADENCEMENT>3<", "<NBPOINTSCADENCEMENTTEMPORELLE>800<", "<TYPEDECLANCHEMENT>TD_FrontDescendant<",
          "<NUMEROVOIEDECLANCHEMENT>0<", "<SEUILDECLANCHEMENT>2<", "<NOMABSCISSECADENCEMENTPASAPAS>Volume<",
          "<MODEPASAPASCLAVIER>True<", "<NBENTREECLAVIERCADENCEMENTPASAPAS>2<"}},
        {"point par point",
         "controle PageControl_Cadencement 0\ncontrole CasePeriodique 0\nentrees 1\npoints\n"
         "controle EditDureeTotal 30 s\ncontrole ComboBoxSynchro 2\ncontrole bsSkinEditSeuilSynchro 0.75\n",
         {"<TYPECADENCEMENT>5<", "<NBPOINTSCADENCEMENTTEMPORELLE>0<", "<TEMPSTOTALCADENCEMENTTEMPORELLE>30<",
          "<TYPEDECLANCHEMENT>TD_FrontMontant<", "<NUMEROVOIEDECLANCHEMENT>1<", "<SEUILDECLANCHEMENT>0.75<"}},
    };
    return pages;
}

// The panel as the report gives it: inputs, points, period and timing.
std::string Panneau(const std::string& rapport, size_t n) {
    std::string r;
    for (const char* debut : {"entrees", "points ", "te ", "cadencement "}) {
        const auto l = LignesDebutant(rapport, debut);
        r += (n < l.size() ? l[n] : "?") + " / ";
    }
    return r;
}

class ReglagesDocumentPirox : public TProgrammeScripte {
protected:
    std::string Document(const TPage& p) const { return tmp / (std::string(p.Nom) + ".pirox"); }
    static std::string Bloc(const std::string& doc) {
        std::string texte;
        bool ansi = false;
        if (!fichierdocument::Lit(doc, texte, ansi)) return {};
        const std::string tag = "BLOC-REGLAGE ACQUISITON";
        const size_t debut = texte.find("<" + tag);
        const size_t fin = texte.find("</" + tag + ">");
        return debut == std::string::npos || fin == std::string::npos ? std::string() : texte.substr(debut, fin - debut);
    }
    // Each page set up, reported and saved; a new document between two.
    std::string ScriptEnregistrement(const char* nouveau) const {
        std::string s = "controle BoutonParametrageAcquisition\n";
        for (size_t i = 0; i < Pages().size(); ++i) {
            if (i > 0) s += std::string("menu ") + nouveau + "\nattends menus 60\n";
            s += std::string(Pages()[i].Reglage) + "rapport\nenregistre " + Document(Pages()[i]) + "\n";
        }
        return s;
    }
    // Each document opened, reported and saved by the menu's Save (Ctrl+S).
    std::string ScriptRelecture(const char* enregistrer) const {
        std::string s;
        for (const TPage& p : Pages())
            s += "ouvre " + Document(p) + "\nrapport\nmenu " + enregistrer + "\nattends menus 60\n";
        return s;
    }
    // The saved settings hold what was set; the copy kept before the documents are saved again.
    std::vector<std::string> BlocsEnregistres() {
        std::vector<std::string> blocs;
        for (const TPage& p : Pages()) {
            SCOPED_TRACE(p.Nom);
            blocs.push_back(Bloc(Document(p)));
            for (const char* v : p.DansLeBloc) EXPECT_NE(blocs.back().find(v), std::string::npos) << v << "\n" << blocs.back();
        }
        return blocs;
    }
    // Reopened: no message but the saves' own, no save dialog, the same panel, the same settings saved
    // in place.
    void VerifieRelecture(const std::string& enregistrement, const std::string& relecture,
                          const std::vector<std::string>& blocs, const std::string& succes) {
        EXPECT_EQ(relecture.find("fichier "), std::string::npos) << relecture;
        EXPECT_EQ(relecture.find(" : absent"), std::string::npos) << relecture;
        const auto messages = LignesDebutant(relecture, "message ");
        EXPECT_EQ(messages, std::vector<std::string>(Pages().size(), "message " + succes)) << relecture;
        for (size_t i = 0; i < Pages().size(); ++i) {
            SCOPED_TRACE(Pages()[i].Nom);
            EXPECT_EQ(Panneau(relecture, i), Panneau(enregistrement, i));
            EXPECT_EQ(Bloc(Document(Pages()[i])), blocs[i]);
        }
    }
};

TEST_F(ReglagesDocumentPirox, ChaquePageRevientEntiereEtSEnregistreSurPlace) {
    const std::string enregistrement = Lance(ScriptEnregistrement("Fichier|Nouveau") + "quitte\n", 300s);
    EXPECT_EQ(enregistrement.find(" : absent"), std::string::npos) << enregistrement;
    EXPECT_EQ(LignesDebutant(enregistrement, "message "),
              std::vector<std::string>(Pages().size(), "message Fichier enregistré avec succès."))
        << enregistrement;
    const std::vector<std::string> blocs = BlocsEnregistres();
    const std::string relecture = Lance(ScriptRelecture("Fichier|Enregistrer...") + "quitte\n", 300s);
    VerifieRelecture(enregistrement, relecture, blocs, "Fichier enregistré avec succès.");
}

TEST_F(ReglagesDocumentPirox, EnAnglais) {
    fs::create_directories(tmp / "config/pirox");
    std::ofstream(tmp / "config/pirox/pirox.lng") << "[Enregistrement]\r\nValeur=1033\r\n";
    // Saved, then reopened in the same run.
    const std::string r = Lance(ScriptEnregistrement("File|New") + "menu File|New\nattends menus 60\n" +
                                    ScriptRelecture("File|Save...") + "quitte\n",
                                300s);
    const auto rapports = LignesDebutant(r, "cadencement ");
    ASSERT_EQ(rapports.size(), 2 * Pages().size()) << r;
    // The saving run's messages, then the reading's.
    const auto messages = LignesDebutant(r, "message ");
    EXPECT_EQ(messages, std::vector<std::string>(2 * Pages().size(), "message File saved successfully.")) << r;
    EXPECT_EQ(r.find("fichier "), std::string::npos) << r;
    EXPECT_EQ(r.find(" : absent"), std::string::npos) << r;
    for (size_t i = 0; i < Pages().size(); ++i) {
        SCOPED_TRACE(Pages()[i].Nom);
        EXPECT_EQ(Panneau(r, Pages().size() + i), Panneau(r, i));
    }
    // Saved again in place after the reading: the settings set are all there.
    BlocsEnregistres();
}

} // namespace
