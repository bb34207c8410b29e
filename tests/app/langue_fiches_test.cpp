// Translating the program's windows through the language component (offscreen).
#include "app/graph/fichelettregrecque.h"
#include "app/main/langue/traducteurfiches.h"
#include "core/base/langue/i18n.h"

#include "tests/app/application_test.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// A window holding one text of each kind the translation reaches.
struct TFenetreEssai {
    // This window is the Qt parent of the label, button, action, combo box, group box, tabs,
    // input, menu and table below, so destroying it destroys them. The raw pointers are only
    // views: they must not be deleted separately or used once fenetre is gone.
    std::unique_ptr<QWidget> fenetre = std::make_unique<QWidget>();
    QLabel* etiquette;
    QPushButton* bouton;
    QAction* action;
    QComboBox* combo;
    QGroupBox* groupe;
    QTabWidget* onglets;
    QLineEdit* saisie;
    QMenu* menu;
    QTableWidget* table;

    TFenetreEssai() {
        // The object name is deliberately a word that has a translation. It is the last entry of
        // the three expected lists, "Ouvrir" in each, so a pass that treated names as texts would
        // fail the comparison.
        fenetre->setObjectName("Ouvrir");
        fenetre->setWindowTitle("Options");
        auto* disposition = new QVBoxLayout(fenetre.get());
        etiquette = new QLabel("Ouvrir", fenetre.get());
        bouton = new QPushButton("Annuler", fenetre.get());
        bouton->setToolTip("Aide");
        action = new QAction("Enregistrer", fenetre.get());
        action->setStatusTip("Enregistrer fichier");
        combo = new QComboBox(fenetre.get());
        // "12,5" is a number written as text: it stays identical in the three expected lists,
        // while its neighbours "Trait" and "Rond" change.
        combo->addItems({"Trait", "Rond", "12,5"});
        groupe = new QGroupBox("Courbes", fenetre.get());
        onglets = new QTabWidget(fenetre.get());
        onglets->addTab(new QWidget, "Tableur");
        saisie = new QLineEdit(fenetre.get());
        saisie->setPlaceholderText("Valeur");
        menu = new QMenu("Aide", fenetre.get());
        menu->addAction("Quitter");
        table = new QTableWidget(1, 1, fenetre.get());
        table->setHorizontalHeaderItem(0, new QTableWidgetItem("Temps"));
        // The cell holds the same word as the header above it, so the difference between them
        // after a pass comes from where the text sits and not from the dictionary. Textes() reads
        // the header only.
        table->setItem(0, 0, new QTableWidgetItem("Temps"));
        for (QWidget* w :
             {static_cast<QWidget*>(etiquette), static_cast<QWidget*>(bouton), static_cast<QWidget*>(combo),
              static_cast<QWidget*>(groupe), static_cast<QWidget*>(onglets), static_cast<QWidget*>(saisie),
              static_cast<QWidget*>(table)})
            disposition->addWidget(w);
    }

    // The texts, in a fixed order, to compare with an expected list.
    std::vector<QString> Textes() const {
        // Comparison is by position, over sixteen entries: a text added here needs an entry at the
        // same index in kFrancais, kAnglais and kEspagnol.
        return {fenetre->windowTitle(),
                etiquette->text(),
                bouton->text(),
                bouton->toolTip(),
                action->text(),
                action->statusTip(),
                combo->itemText(0),
                combo->itemText(1),
                combo->itemText(2),
                groupe->title(),
                onglets->tabText(0),
                saisie->placeholderText(),
                menu->title(),
                menu->actions().at(0)->text(),
                table->horizontalHeaderItem(0)->text(),
                fenetre->objectName()};
    }
};

const std::vector<QString> kFrancais = {
    "Options", "Ouvrir",  "Annuler", "Aide",    "Enregistrer", "Enregistrer fichier",
    "Trait",   "Rond",    "12,5",    "Courbes", "Tableur",     "Valeur",
    "Aide",    "Quitter", "Temps",   "Ouvrir"};
// "Options" is spelled the same in French and English, so the first entry proves nothing about an
// English pass; the Spanish list, with "Opciones", is the one that shows the window title being
// translated.
const std::vector<QString> kAnglais = {"Options", "Open",   "Cancel", "Help",   "Save",        "Save file",
                                       "Line",    "Circle", "12,5",   "Curves", "Spreadsheet", "Value",
                                       "Help",    "Quit",   "Time",   "Ouvrir"};
const std::vector<QString> kEspagnol = {
    "Opciones", "Abrir",  "Cancelar",        "Ayuda", "Guardar", "Guardar archivo", "Línea",  "Círculo",
    "12,5",     "Curvas", "Hoja de cálculo", "Valor", "Ayuda",   "Salir",           "Tiempo", "Ouvrir"};

class LangueFiches : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AssureApplication(); }
    void SetUp() override {
        // The Greek letters window lives as long as the program once an input asked for it: an earlier
        // test that changed the language translated it with the others.
        FicheLettreGrecque(true);
        // No other window left translated by an earlier test (named when there is one).
        for (QWidget* w : QApplication::topLevelWidgets())
            ASSERT_FALSE(TTraducteurFiches::EstTraduit(w))
                << w->metaObject()->className() << " \"" << w->objectName().toStdString() << "\"";
        // A language chosen here is saved in the test's own file, not in the one beside the test
        // program that every other test program started meanwhile reads.
        ASSERT_TRUE(dossierLangue_.isValid());
        // The previous file name is kept so that TearDown can put it back.
        fichierLangue_ = TI18N::NomIni("");
        // The name has to change before CodeLangue is called on the next line, or that choice of
        // language would concern the previous file.
        TI18N::NomIni(dossierLangue_.filePath("Pirox.lng").toStdString());
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        InitialiseTraductionFiches();
    }
    void TearDown() override {
        TI18N::NomIni(fichierLangue_);
        TI18N::CodeLangue(TI18N::CodeFrancais, true);
        // Leaves no translator registered after a test. This matters when the test installed one
        // living on its own stack, which is gone once the body returns.
        TI18N::InstallePasseFiches(nullptr);
    }

private:
    // GoogleTest builds a new fixture for each test, so no two tests share this directory; it is
    // removed with the fixture, after TearDown has run.
    QTemporaryDir dossierLangue_;
    std::string fichierLangue_;
};

// Raises an error on one window, to show that the others are still handled.
class TTraducteurFragile : public TTraducteurFiches {
public:
    QObject* fragile = nullptr;
    // The error is raised before the base class is called, so the fragile window keeps its French
    // texts. Objects are compared by address; with fragile left null, existing components go
    // through the normal translation.
    void TraduitComposant(QObject* composant) override {
        if (composant == fragile) throw std::runtime_error("fenêtre fragile");
        TTraducteurFiches::TraduitComposant(composant);
    }
};
} // namespace

TEST_F(LangueFiches, PremierePasseTraduitEtMarque) {
    TFenetreEssai f;
    EXPECT_EQ(f.Textes(), kFrancais);
    // Changing the code does not by itself rewrite windows already open; the pass runs with
    // Loaded() below.
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    TI18N langue;
    langue.Loaded();
    EXPECT_TRUE(TTraducteurFiches::EstTraduit(f.fenetre.get()));
    // The mark is a child object of the window, found by its name, so it disappears with the
    // window.
    ASSERT_NE(f.fenetre->findChild<QObject*>("GNUgettextMarker"), nullptr);
    EXPECT_EQ(f.Textes(), kAnglais);
    // Values are no texts of the window.
    EXPECT_EQ(f.table->item(0, 0)->text(), "Temps");
}

TEST_F(LangueFiches, RetraductionDepuisLesTextesFrancais) {
    TFenetreEssai f;
    TI18N langue;
    // With hot swapping on, Anglais(), Espagnol() and Francais() below rewrite the open windows
    // themselves, with no explicit call to RetraduitFiches().
    langue.SetHotSwapLanguage(true);
    langue.Loaded();
    EXPECT_EQ(f.Textes(), kFrancais);

    langue.Anglais();
    EXPECT_EQ(f.Textes(), kAnglais);
    // The window reads English at this point, yet the Spanish must come out as from French: the
    // label goes "Ouvrir", "Open", "Abrir", then back to "Ouvrir". The French source therefore has
    // to survive each switch.
    langue.Espagnol();
    EXPECT_EQ(f.Textes(), kEspagnol);
    langue.Francais();
    EXPECT_EQ(f.Textes(), kFrancais);
}

TEST_F(LangueFiches, TexteChangeParLeProgrammeEtObjetAjoute) {
    TFenetreEssai f;
    TI18N langue;
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    langue.Loaded();
    // The program puts a new French text, and adds a control, after the first translation.
    f.etiquette->setText("Nouveau");
    auto* ajout = new QPushButton("Imprimer", f.fenetre.get());
    TI18N::CodeLangue(TI18N::CodeEspagnol, true);
    // The label was first translated from "Ouvrir". Getting "Nuevo" and not "Abrir" shows that the
    // text set since then replaced the remembered source.
    langue.RetraduitFiches();
    EXPECT_EQ(f.etiquette->text(), "Nuevo");
    EXPECT_EQ(ajout->text(), "Imprimir");
    EXPECT_EQ(f.bouton->text(), "Cancelar");
}

TEST_F(LangueFiches, FenetreMarqueeLaisseeParUnePasseSansRetraduction) {
    TFenetreEssai ancienne;
    TI18N langue;
    langue.Loaded();
    TI18N::CodeLangue(TI18N::CodeAnglais, true);

    TFenetreEssai nouvelle;
    langue.SetRecensementFicheAuto(false);
    // With the automatic census off, a window not yet marked is neither translated nor marked, so
    // it remains available to the later pass.
    langue.TraduitFiches(false);
    EXPECT_EQ(nouvelle.Textes(), kFrancais);
    EXPECT_FALSE(TTraducteurFiches::EstTraduit(nouvelle.fenetre.get()));

    langue.SetRecensementFicheAuto(true);
    langue.TraduitFiches(false);
    EXPECT_EQ(nouvelle.Textes(), kAnglais);
    // Marked before the switch, and left alone by a pass without retranslation.
    EXPECT_EQ(ancienne.Textes(), kFrancais);

    langue.RetraduitFiches();
    EXPECT_EQ(ancienne.Textes(), kAnglais);
}

TEST_F(LangueFiches, EvenementUneFoisParPasseApresToutesLesFenetres) {
    TFenetreEssai a, b, c;
    TI18N langue;
    langue.SetHotSwapLanguage(true);
    int evenements = 0;
    // The handler checks the three windows from inside the event: were it sent after each window,
    // the count would reach 3 and the first call would still find French labels.
    langue.SetOnChangeLangueEvent([&](TI18N* sender, int code, const std::string& ext) {
        ++evenements;
        EXPECT_EQ(sender, &langue);
        EXPECT_EQ(code, TI18N::CodeAnglais);
        EXPECT_EQ(ext, "ENU");
        for (auto* f : {&a, &b, &c})
            EXPECT_EQ(f->etiquette->text(), "Open");
    });
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    TI18N::NomIni(dossier.filePath("Pirox.lng").toStdString());
    langue.Anglais();
    EXPECT_EQ(evenements, 1);
}

TEST_F(LangueFiches, UneFenetreEnErreurNArretePasLesAutres) {
    TFenetreEssai a, b;
    TTraducteurFragile traducteur;
    traducteur.fragile = a.fenetre.get();
    // Must precede Loaded(), which runs the pass through the translator installed at that moment.
    TI18N::InstallePasseFiches(&traducteur);
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    TI18N langue;
    int evenements = 0;
    langue.SetOnChangeLangueEvent([&](TI18N*, int, const std::string&) { ++evenements; });
    langue.Loaded();
    EXPECT_EQ(a.etiquette->text(), "Ouvrir");
    EXPECT_EQ(b.etiquette->text(), "Open");
    // The error on one window neither suppresses the event nor repeats it.
    EXPECT_EQ(evenements, 1);
}

TEST_F(LangueFiches, TextesLaissesNonTraduits) {
    TTraducteurFiches& t = TTraducteurFiches::Instance();
    EXPECT_TRUE(t.ProprieteIgnoree("TFicheOption", "bsSkinComboBoxInterface"));
    EXPECT_TRUE(t.ProprieteIgnoree("TFicheTraitementBase", "DataTraitementSpecifique"));
    EXPECT_TRUE(t.ProprieteIgnoree("TFrameGraphique2D", "IDF"));
    EXPECT_TRUE(t.ProprieteIgnoree("TFrameGraphique2D", "DATAXML"));
    EXPECT_TRUE(t.ProprieteIgnoree("QComboBox", "currentText"));
    for (const char* classe : {"QScrollBar", "QTimeEdit", "QSpinBox", "QDoubleSpinBox"})
        EXPECT_TRUE(t.ClasseIgnoree(classe)) << classe;

    QDialog fenetre;
    auto* spin = new QSpinBox(&fenetre);
    // "Valeur" and "Aide" both have English translations, so finding them unchanged shows that the
    // control was skipped, not that a word was unknown.
    spin->setSuffix("Valeur");
    spin->setToolTip("Aide");
    auto* temps = new QTimeEdit(&fenetre);
    temps->setToolTip("Aide");
    auto* barre = new QScrollBar(&fenetre);
    barre->setToolTip("Aide");
    auto* editable = new QComboBox(&fenetre);
    editable->setEditable(true);
    editable->addItem("Rond");
    // In an editable combo box this changes the typed text without touching the list, which still
    // holds "Rond". The two then part ways: the item becomes "Circle" while the typed "Trait"
    // stays, although it could be translated to "Line".
    editable->setCurrentText("Trait");
    TI18N::CodeLangue(TI18N::CodeAnglais, true);
    t.TraduitComposant(&fenetre);
    EXPECT_EQ(spin->suffix(), "Valeur");
    EXPECT_EQ(spin->toolTip(), "Aide");
    EXPECT_EQ(temps->toolTip(), "Aide");
    EXPECT_EQ(barre->toolTip(), "Aide");
    EXPECT_EQ(editable->currentText(), "Trait");
    EXPECT_EQ(editable->itemText(0), "Circle");

    // A child named like an ignored property of the window that holds it.
    TTraducteurFiches propre;
    // The rule is added to a separate translator, so it does not stay in the shared instance used
    // by other tests.
    propre.IgnoreProprieteClasse("QDialog", "listeInterfaces");
    QDialog seconde;
    auto* interfaces = new QComboBox(&seconde);
    interfaces->setObjectName("listeInterfaces");
    interfaces->addItem("Aucune");
    // The control case: same class, same parent and same item, but no matching object name, so
    // "Aucune" becomes "None" here only.
    auto* autre = new QComboBox(&seconde);
    autre->addItem("Aucune");
    propre.TraduitComposant(&seconde);
    EXPECT_EQ(interfaces->itemText(0), "Aucune");
    EXPECT_EQ(autre->itemText(0), "None");
}
