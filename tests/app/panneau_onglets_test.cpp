// The panel's settings belong to the user, not to the page shown: each trigger source (none, the
// external input, an input), the instrumented abscissa and the keyboard ordinates set once stay as
// they are while every other page is visited, on every pair of pages, and come back whole from a
// document saved on any page. A page that cannot show a setting (no "Externe" on the XY page, no
// trigger on the step-by-step page) leaves it as it is.
#include "tests/app/panneau_environnement.h"

#include <map>
#include <sstream>

namespace {

// The settings the three pages hold, whatever page is shown.
std::string Reglages(TFrameAcquisition& f) {
    std::ostringstream s;
    // The direction belongs to a trigger: none has no direction.
    s << "source " << f.TagSynchro << " | declenchement " << f.DeclanchementRegle() << " | sens "
      << (f.TagSynchro == -2 ? -1 : f.ComboBoxSens->currentIndex()) << " | seuil " << f.bsSkinEditSeuilSynchro->Value() << " | pretrig "
      << f.bsSkinComboBoxPreTrig->currentIndex() << " | instrumentee "
      << f.CaseAbscisseInstrumente->isChecked() << ' ' << f.TagAbscisseInstrumente << " | clavier "
      << f.CaseAbscisseClavier->isChecked() << " | nom " << f.EditNomAbscisse->text().toStdString()
      << " | ordonnees " << f.bsSkinCheckRadioBoxEntreeClavier->isChecked() << ' '
      << f.bsSkinTrackEditNbClavier->value() << " | xy " << f.TagAbscisse << ' ' << f.TagReference
      << " | points " << f.EditNbPoint->text().toStdString() << " | te "
      << f.bsSkinTempsEditTe->text().toStdString();
    return s.str();
}

// What the shown page's lists show.
std::string Vue(TFrameAcquisition& f) {
    std::ostringstream s;
    s << "page " << f.PageControl_Cadencement->currentIndex();
    if (!f.PanelSynchro->isHidden()) s << " | source " << f.ComboBoxSynchro->currentText().toStdString();
    if (f.PageControl_Cadencement->currentWidget() == f.TS_PasAPas)
        s << " | entree " << f.ComboBoxAbscisseInstrumente->count() << ' '
          << f.ComboBoxAbscisseInstrumente->currentText().toStdString();
    return s.str();
}

class PanneauOnglets : public PanneauFenetre {
protected:
    static void Choisit(QComboBox* c, int i) {
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    std::vector<QWidget*> Pages() const { return {f->TS_Temporelle, f->TS_PasAPas, f->TS_XY}; }
};

TEST_F(PanneauOnglets, ChaqueReglageResteSurChaquePaireDePagesEtDansLeDocument) {
    struct Cas {
        std::vector<int> entrees;
        // Item of the trigger source list on the time page: none, external, then the inputs.
        int source;
        // Position of the instrumented abscissa among the active inputs, -1 for the keyboard abscissa.
        int instrumentee;
        const char* texteSource;
    };
    std::vector<Cas> cas;
    const char* sources[] = {"Aucune", "Externe", "EA1", "EA2"};
    for (int instrumentee : {-1, 1})
        for (int source = 0; source < 4; ++source)
            cas.push_back({{0, 1}, source, instrumentee, sources[source]});
    for (int source = 0; source < 3; ++source)
        cas.push_back({{0}, source, 0, sources[source]});

    for (const Cas& c : cas) {
        const std::string nom = std::string(c.texteSource) + (c.entrees.size() == 1 ? ", EA1 seule" : "") +
                                (c.instrumentee >= 0 ? ", abscisse instrumentée" : ", abscisse clavier");
        SCOPED_TRACE(nom);
        fiche->Init(true, false);
        Entrees({c.entrees[0], c.entrees.back()});
        PointsEtTe("500", "2 ms");
        Page(f->TS_Temporelle);
        Choisit(f->ComboBoxSynchro, c.source);
        ASSERT_EQ(f->ComboBoxSynchro->currentText().toStdString().rfind(c.texteSource, 0), 0u)
            << f->ComboBoxSynchro->currentText().toStdString();
        f->ComboBoxSens->setCurrentIndex(1);
        f->bsSkinEditSeuilSynchro->setText("0.5");
        f->bsSkinEditSeuilSynchro->ValiderTexte();
        if (!f->bsSkinComboBoxPreTrig->isHidden()) Choisit(f->bsSkinComboBoxPreTrig, 2);
        Page(f->TS_PasAPas);
        ASSERT_EQ(f->PageControl_Cadencement->currentWidget(), f->TS_PasAPas);
        f->EditNomAbscisse->setText("Volume");
        emit f->EditNomAbscisse->editingFinished();
        if (c.instrumentee >= 0) {
            f->CaseAbscisseInstrumente->click();
            // Ticked, the list offers every active input and shows one.
            ASSERT_EQ(f->ComboBoxAbscisseInstrumente->count(), static_cast<int>(c.entrees.size()));
            EXPECT_GE(f->ComboBoxAbscisseInstrumente->currentIndex(), 0);
            Choisit(f->ComboBoxAbscisseInstrumente, c.instrumentee);
            ASSERT_EQ(f->TagAbscisseInstrumente, c.entrees[static_cast<size_t>(c.instrumentee)]);
        }
        // A new document's keyboard ordinates are none.
        ASSERT_FALSE(f->bsSkinCheckRadioBoxEntreeClavier->isChecked());
        f->bsSkinCheckRadioBoxEntreeClavier->click();
        f->bsSkinTrackEditNbClavier->setValue(2);

        // The settings and each page's first look.
        const std::string reglages = Reglages(*f);
        std::map<QWidget*, std::string> vues;
        for (QWidget* p : Pages()) {
            Page(p);
            ASSERT_EQ(f->PageControl_Cadencement->currentWidget(), p);
            vues[p] = Vue(*f);
            EXPECT_EQ(Reglages(*f), reglages) << vues[p];
        }
        EXPECT_NE(vues[f->TS_Temporelle].find(std::string("source ") + c.texteSource), std::string::npos)
            << vues[f->TS_Temporelle];
        if (c.instrumentee >= 0)
            EXPECT_NE(
                vues[f->TS_PasAPas].find("entree " + std::to_string(c.entrees.size()) + " EA" +
                                         std::to_string(c.entrees[static_cast<size_t>(c.instrumentee)] + 1)),
                std::string::npos)
                << vues[f->TS_PasAPas];

        // Every page, then every other one and back.
        for (QWidget* a : Pages())
            for (QWidget* b : Pages()) {
                if (a == b) continue;
                for (QWidget* p : {a, b, a}) {
                    Page(p);
                    EXPECT_EQ(Reglages(*f), reglages) << Vue(*f);
                    EXPECT_EQ(Vue(*f), vues[p]);
                }
            }

        // Saved on each page: reopened on it, and every page as it was.
        for (QWidget* enregistree : Pages()) {
            Page(enregistree);
            const std::string doc = Chemin("onglets" + SuffixeDocument());
            ASSERT_TRUE(fiche->Save(doc, true));
            fiche->Init(true, false);
            Vus.clear();
            ASSERT_TRUE(fiche->Open(doc));
            EXPECT_TRUE(Vus.empty()) << ::testing::PrintToString(Vus);
            EXPECT_EQ(f->PageControl_Cadencement->currentWidget(), enregistree) << Vue(*f);
            EXPECT_EQ(Reglages(*f), reglages) << "enregistré : " << vues[enregistree];
            EXPECT_EQ(Vue(*f), vues[enregistree]);
            for (QWidget* p : Pages()) {
                Page(p);
                EXPECT_EQ(Reglages(*f), reglages) << "enregistré : " << vues[enregistree];
                EXPECT_EQ(Vue(*f), vues[p]) << "enregistré : " << vues[enregistree];
            }
            // Kept, so that the next case's new document asks nothing.
            ASSERT_TRUE(fiche->Save(doc, true));
        }
    }
}

} // namespace
