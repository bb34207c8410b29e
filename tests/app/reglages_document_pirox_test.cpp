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

// Each trigger source chosen on the time page and the instrumented abscissa ticked on the step-by-step
// page (on the first input, or the second one chosen) stay while the other pages are shown and come
// back from a document saved on the XY or the step-by-step page; the XY page, which has no "Externe",
// shows "Aucune" for it meanwhile.
TEST_F(ReglagesDocumentPirox, ReglagesDUnePageGardesSurLesAutres) {
    const char* sources[] = {"Aucune", "Externe", "EA1", "EA2"};
    const char* pages[] = {"xy", "pas a pas"};
    const char* indexPages[] = {"2", "1"};
    auto doc = [&](int s, int p) -> std::string {
        return tmp / (std::string("onglets ") + sources[s] + " " + pages[p] + ".pirox");
    };
    // Shown on the time page (0), the step-by-step page (1) and the XY page (2).
    auto vue = [](const std::string& repere) {
        return "repere " + repere +
               "\ncontrole PageControl_Cadencement 0\nvaleur ComboBoxSynchro\n"
               "controle PageControl_Cadencement 1\nvaleur CaseAbscisseInstrumente\n"
               "valeur ComboBoxAbscisseInstrumente\ncontrole PageControl_Cadencement 2\nvaleur "
               "ComboBoxSynchro\n";
    };
    std::string script = "controle BoutonParametrageAcquisition\n";
    for (int s = 0; s < 4; ++s) {
        script += std::string(s > 0 ? "menu Fichier|Nouveau\nattends menus 30\n" : "") +
                  "entrees 0 1\npoints 500\nte 2 ms\ncontrole PageControl_Cadencement 0\ncontrole "
                  "ComboBoxSynchro " +
                  std::to_string(s) +
                  "\ncontrole PageControl_Cadencement 1\ncontrole CaseAbscisseInstrumente 1\n" +
                  // Ticked, the first input is the abscissa until another is chosen.
                  (s % 2 ? "controle ComboBoxAbscisseInstrumente 1\n" : "") +
                  vue(std::string("pose ") + sources[s]);
        for (int p = 0; p < 2; ++p)
            script += std::string("controle PageControl_Cadencement ") + indexPages[p] + "\nenregistre " +
                      doc(s, p) + "\n";
    }
    // Each document opened, its pages looked at, then saved again on its page.
    for (int s = 0; s < 4; ++s)
        for (int p = 0; p < 2; ++p)
            script +=
                "ouvre " + doc(s, p) + "\n" + vue(std::string("ouvert ") + sources[s] + " " + pages[p]) +
                "controle PageControl_Cadencement " + indexPages[p] + "\nenregistre " + doc(s, p) + "\n";
    const std::string r = Lance(script + "quitte\n", 300s);
    EXPECT_EQ(r.find(" : absent"), std::string::npos) << r;
    EXPECT_EQ(r.find("fichier "), std::string::npos) << r;
    // The lines after a marker, up to the next one.
    auto partie = [&](const std::string& repere) {
        const size_t d = r.find("repere " + repere + "\n");
        if (d == std::string::npos) return std::string();
        const size_t debut = r.find('\n', d) + 1;
        const size_t fin = r.find("repere ", debut);
        std::string t = r.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
        // Only the panel's values.
        std::string v;
        for (const std::string& l : LignesDebutant(t, "valeur "))
            v += l + "\n";
        return v;
    };
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(sources[s]);
        const std::string attendu =
            std::string("valeur ComboBoxSynchro ") + sources[s] +
            "\nvaleur CaseAbscisseInstrumente 1\nvaleur ComboBoxAbscisseInstrumente " + (s % 2 ? "EA2" : "EA1") +
            "\n"
            "valeur ComboBoxSynchro " +
            (s == 1 ? "Aucune" : sources[s]) + "\n";
        EXPECT_EQ(partie(std::string("pose ") + sources[s]), attendu) << r;
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(pages[p]);
            EXPECT_EQ(partie(std::string("ouvert ") + sources[s] + " " + pages[p]), attendu) << r;
            const std::string bloc = Bloc(doc(s, p));
            EXPECT_NE(bloc.find("<INDEXABSCISSEINSTRUMENTEPASAS>" + std::to_string(s % 2) + "<"), std::string::npos)
                << bloc;
            EXPECT_NE(bloc.find(std::string("<NUMEROVOIEDECLANCHEMENT>") + std::to_string(s - 2) + "<"),
                      std::string::npos)
                << bloc;
        }
    }
}

} // namespace
