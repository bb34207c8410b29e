// The spreadsheet's commands on the real document: the clipboard under both decimal separators,
// a paste checked whole before anything changes, new columns from a paste, rows and cells removed,
// cut of formulas, "Tout enlever", curves dropped from the curve list (on the grid, the formula
// field and the cell editor), ramps and sorts.
#include "app/main/framelistecourbes.h"
#include "app/main/gestionfiche.h"
#include "app/main/listedetailcourbe.h"
#include "app/processing/depotcourbe.h"
#include "app/processing/fichetricourbe.h"
#include "tests/app/presse_papiers_essai.h"
#include "tests/app/tableur_environnement.h"
#include "tests/core/nombres_separateur.h"

#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>

namespace {

class TableurCommandes : public EnvironnementTableur {
protected:
    void SetUp() override {
        EnvironnementTableur::SetUp();
        a = Courbe("A", {0, 1, 2, 3}, {1.5, 2.25, NAN, 4});
        b = Courbe("B", {0, 1, 2, 3}, {10, 20, 30, 40});
        fiche->SetListeCourbe(Y(a) + "\r\n" + Y(b));
        g = fiche->StringGridTableur;
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        GestionFiche().Init();
        // The registry as it was.
        TGestionFiche::EnregistreClasse(41, tri);
        TGestionFiche::EnregistreClasse(42, rampe);
        EnvironnementTableur::TearDown();
    }
    // The sort and ramp windows, as the program registers them.
    TGestionFiche::TFabrique tri = TGestionFiche::EnregistreClasse(41, [] { return new TFicheTriCourbe; });
    TGestionFiche::TFabrique rampe = TGestionFiche::EnregistreClasse(42, [] { return new TFicheRampe; });
    ComPtr<ICourbe2D> a, b;
    TGrilleTableur* g = nullptr;
};

TEST_F(TableurCommandes, CopierCollerSousLesDeuxSeparateurs) {
    for (char sep : {',', '.'}) {
        TSeparateurPourTest s(sep);
        g->SetSelection({0, 0, 1, 2});
        fiche->GererMenu("Copier");
        // Rows CR LF, columns TAB, all digits with the separator, NaN empty.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
                  AvecSeparateur("1,5\t10\r\n2,25\t20\r\n\t30\r\n", sep));
    }
    // Copied under ",", pasted under ".": the same values.
    {
        TSeparateurPourTest s(',');
        g->SetSelection({0, 0, 1, 2});
        fiche->GererMenu("Copier");
    }
    TSeparateurPourTest s('.');
    g->SetSelection({3, 0, 3, 0});
    fiche->GererMenu("Coller");
    // Past the last column: two new curves, each named with the next free number.
    ComPtr<ICourbe2D> n1 = CourbeColonne(3), n2 = CourbeColonne(4);
    ASSERT_TRUE(n1);
    ASSERT_TRUE(n2);
    EXPECT_EQ(Nom(n1), "Var1");
    EXPECT_EQ(Nom(n2), "Var2");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(3), {1.5, 2.25}));
    EXPECT_TRUE(MemeValeurs(ValeursColonne(4), {10, 20, 30}));
    EXPECT_EQ(fiche->Manager().FournirAffichage(2), "");
}

TEST_F(TableurCommandes, CollageRefuseSansRienChanger) {
    QGuiApplication::clipboard()->setText("7\t8\r\n9\t1,5\r\n3\tdix");
    g->SetSelection({0, 0, 0, 0});
    const int32_t courbesAvant = NbCourbes();
    fiche->GererMenu("Coller");
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Texte, "Valeur dix incorrecte");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {1.5, 2.25, NAN, 4}));
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {10, 20, 30, 40}));
    EXPECT_EQ(NbCourbes(), courbesAvant);
    // The same text mended goes in whole.
    QGuiApplication::clipboard()->setText("7\t8\r\n9\t1,5\r\n3\t10");
    fiche->GererMenu("Coller");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {7, 9, 3, 4}));
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {8, 1.5, 10, 40}));
}

// "Coller" refreshes the grid after the formulas and again after the values: whatever changed in
// between (the values pasted, a column's digits or unit, the values of the formula's source), the
// second refresh fits the columns to the final texts, so that a further refresh changes no width;
// the cells, formulas and messages are those of the two pastes run one after the other.
TEST_F(TableurCommandes, CollerAjusteLesColonnesAuxTextesFinaux) {
    struct Cas {
        const char* nom;
        const char* pressePapier; // replaces the copied text when given
        std::function<void()> entreDeux;
    };
    const Cas cas[] = {
        {"texte copie", nullptr, nullptr},
        {"autres valeurs", "123456,789\r\n-0,000123456", nullptr},
        {"chiffres", nullptr,
         [this] {
             ComPtr<ICourbe1D> y;
             OleCheck(CourbeColonne(2)->Get_Y(y.Put()));
             OleCheck(y->Set_PrecisionPourTableur(9));
         }},
        {"unite", nullptr,
         [this] {
             ComPtr<ICourbe1D> y;
             OleCheck(CourbeColonne(2)->Get_Y(y.Put()));
             OleCheck(y->Set_Unite(kVolt));
         }},
        {"source", nullptr,
         [this] {
             ComPtr<ICourbe1D> y;
             OleCheck(a->Get_Y(y.Put()));
             OleCheck(y->Set_Valeur(1234567.125, 1));
         }},
    };
    int n = 0;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        auto c = Courbe("C" + std::to_string(n++), {0, 1, 2, 3}, {0, 0, 0, 0});
        fiche->SetListeCourbe(Y(a) + "\r\n" + Y(b) + "\r\n" + Y(c));
        fiche->ModifierUneData(2, 0, true, "=A*2");
        // The first cell alone, as a click makes it (the column selected before is let go).
        g->SetCourante(0, 0);
        g->SetCourante(2, 0);
        fiche->GererMenu("Copier");
        if (k.pressePapier) QGuiApplication::clipboard()->setText(k.pressePapier);
        g->SelectionneColonne(2);
        bool fait = false;
        callback->Reaction = [&](const TAvertissement& m) {
            if (m.Type != 4 || fait || !k.entreDeux) return;
            fait = true;
            k.entreDeux();
        };
        // Narrow columns: the command alone sets the widths checked below.
        for (int col = 0; col < 4; ++col)
            g->setColumnWidth(col, 10);
        Vide();
        fiche->GererMenu("Coller");
        callback->Reaction = {};
        EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
        EXPECT_EQ(fait, k.entreDeux != nullptr);
        // One message 4, after the values (then whatever the change in between sent).
        ASSERT_FALSE(Types().empty());
        EXPECT_EQ(Types().front(), 4);
        if (!k.entreDeux) EXPECT_EQ(Types().size(), 1u);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(Formule(Y(c), r), "A*2") << r;
        EXPECT_TRUE(MemeValeurs(ValeursColonne(2), {3, 4.5, NAN, 8}));
        std::vector<int> largeurs;
        for (int col = 0; col < 4; ++col)
            largeurs.push_back(g->columnWidth(col));
        fiche->Rafraichir();
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(g->columnWidth(col), largeurs[static_cast<size_t>(col)]) << col;
        // The texts shown are those of a fresh formatting.
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(g->Modele().data(g->Modele().index(r, 2), Qt::DisplayRole).toString().toStdString(),
                      fiche->TexteCellule(2, r))
                << r;
    }
}

TEST_F(TableurCommandes, SupprimerLignesAvecLesAbscisses) {
    // Only the ordinate of A is shown; "Yes" removes its abscissa's rows too.
    fiche->SetListeCourbe(Y(a));
    g->SetSelection({0, 1, 0, 2});
    ReponseQuestion = reponse::Oui;
    fiche->GererMenu("Supprimer ligne(s)");
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Texte, "Voulez vous supprimer les abscisses associées");
    EXPECT_TRUE(MemeValeurs(Valeurs(a, false), {1.5, 4}));
    EXPECT_TRUE(MemeValeurs(Valeurs(a, true), {0, 3}));
    // "No": the shown column only; "Cancel": nothing.
    fiche->SetListeCourbe(Y(b));
    g->SetSelection({0, 0, 0, 0});
    ReponseQuestion = reponse::Non;
    fiche->GererMenu("Supprimer ligne(s)");
    EXPECT_TRUE(MemeValeurs(Valeurs(b, false), {20, 30, 40}));
    EXPECT_EQ(Valeurs(b, true).size(), 4u);
    ReponseQuestion = reponse::Annuler;
    fiche->GererMenu("Supprimer ligne(s)");
    EXPECT_EQ(Valeurs(b, false).size(), 3u);
    // Cells: confirmation, then the values below move up.
    ReponseQuestion = reponse::Oui;
    fiche->GererMenu("Supprimer cellule(s)");
    EXPECT_EQ(Messages.back().Texte, "Confirmer la suppression des cellules sélectionnées");
    EXPECT_TRUE(MemeValeurs(Valeurs(b, false), {30, 40}));
    // Inserted cells are empty.
    fiche->GererMenu("Insérer cellule(s)");
    EXPECT_TRUE(MemeValeurs(Valeurs(b, false), {NAN, 30, 40}));
}

TEST_F(TableurCommandes, CouperDesFormulesRecalculeLesDependantes) {
    auto c = Courbe("C", {0, 1, 2, 3}, {0, 0, 0, 0});
    auto d = Courbe("D", {0, 1}, {0, 0});
    fiche->SetListeCourbe(Y(a) + "\r\n" + Y(b) + "\r\n" + Y(c) + "\r\n" + Y(d));
    fiche->ModifierUneData(2, 0, true, "=B+1");
    fiche->ModifierUneData(2, 1, true, "=B+1");
    fiche->ModifierUneData(3, 0, true, "=C*2");
    fiche->ModifierUneData(3, 1, true, "=C*2");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(3), {22, 42}));
    g->SetSelection({2, 0, 2, 1});
    fiche->GererMenu("Couper");
    EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_EQ(Formule(Y(c), 0), "");
    EXPECT_EQ(Formule(Y(c), 1), "");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(2), {NAN, NAN, 0, 0}));
    EXPECT_TRUE(MemeValeurs(ValeursColonne(3), {NAN, NAN}));
    // The cut formulas paste elsewhere.
    g->SetSelection({2, 2, 2, 3});
    fiche->GererMenu("Coller");
    EXPECT_EQ(Formule(Y(c), 2), "B+1");
    EXPECT_EQ(ValeursColonne(2)[3], 41);
}

TEST_F(TableurCommandes, ToutEnleverEtRetirerCourbeGardentLesCourbes) {
    const int32_t n = NbCourbes();
    g->SetCourante(0, 0);
    fiche->GererMenu("Retirer Courbe");
    EXPECT_EQ(fiche->GetListeCourbe(), Y(b) + "\r\n");
    fiche->GererMenu("Tout enlever");
    EXPECT_EQ(fiche->GetListeCourbe(), "");
    EXPECT_EQ(NbCourbes(), n);
}

TEST_F(TableurCommandes, CourbeDeposeeDepuisLaListe) {
    auto liste = std::make_unique<TFrameListeCourbes>();
    TFrameListeCourbes::SetPrincipale(liste.get());
    liste->resize(250, 500);
    liste->show();
    liste->fListeDetailCourbe->Resize();
    auto c = Courbe("Deposee", {0, 1}, {5, 6});
    // The curve list's drag, dropped on the grid's third column.
    EXPECT_TRUE(DeposeCourbeDeLaListe(g->viewport(), "Deposee", Centre(2, 1)));
    EXPECT_EQ(fiche->Manager().FournirAffichage(2), Y(c));
    EXPECT_EQ(g->Col(), 2);
    // Already there: nothing more.
    EXPECT_TRUE(DeposeCourbeDeLaListe(g->viewport(), "Deposee", Centre(0, 1)));
    EXPECT_EQ(fiche->Manager().LargeurMinimum(), 3);
    // Anything else is refused.
    QMimeData autre;
    autre.setText("texte");
    QDragEnterEvent refus(Centre(1, 1), Qt::CopyAction, &autre, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &refus);
    EXPECT_FALSE(refus.isAccepted());
    // On the formula field, the curve's name goes in at the caret.
    fiche->bsSkinEditFormule->setText("=2*");
    EXPECT_TRUE(DeposeCourbeDeLaListe(fiche->bsSkinEditFormule, "Deposee"));
    EXPECT_EQ(fiche->bsSkinEditFormule->text(), "=2*Deposee");
    // On the grid's cell editor: the name at its caret, the formula field following, still editing.
    g->SetCourante(1, 1);
    g->setFocus();
    QKeyEvent egal(QEvent::KeyPress, Qt::Key_Equal, Qt::NoModifier, "=");
    QApplication::sendEvent(g, &egal);
    QLineEdit* editeur = g->EditeurEnPlace();
    ASSERT_NE(editeur, nullptr);
    editeur->insert("3*");
    EXPECT_TRUE(DeposeCourbeDeLaListe(editeur, "Deposee"));
    ASSERT_EQ(g->EditeurEnPlace(), editeur);
    EXPECT_TRUE(g->EnEdition());
    EXPECT_EQ(editeur->text(), "=3*Deposee");
    EXPECT_EQ(fiche->bsSkinEditFormule->text(), "=3*Deposee");
    EXPECT_EQ(fiche->Manager().LargeurMinimum(), 3);
    // A drag that did not start in the curve list is refused by the editor as by the grid.
    QDragEnterEvent refusEditeur(QPoint(2, 2), Qt::CopyAction, &autre, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editeur, &refusEditeur);
    EXPECT_FALSE(refusEditeur.isAccepted());
    // Enter stores the formula with the dropped name.
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editeur, &entree);
    EXPECT_EQ(Formule(Y(b), 1), "3*Deposee");
    EXPECT_EQ(ValeursColonne(1).at(1), 18);
    TFrameListeCourbes::SetPrincipale(nullptr);
}

TEST_F(TableurCommandes, RampesEtTris) {
    auto* rampe = dynamic_cast<TFicheRampe*>(GestionFiche().FicheParIndex(42));
    ASSERT_NE(rampe, nullptr);
    // Over selected cells, the final value typed as a formula.
    g->SetSelection({1, 0, 1, 3});
    rampe->show();
    EXPECT_TRUE(rampe->NumericEditNbPoints->isHidden());
    rampe->EditRampeDepart->setText("0");
    rampe->EditRampeFin->setText("10/4*3");
    rampe->BoutonCalculClick();
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {0, 2.5, 5, 7.5}));
    rampe->hide();
    // Into an empty column, with the point count: a curve of that many points.
    g->SetSelection({2, 0, 2, 0});
    rampe->show();
    EXPECT_FALSE(rampe->NumericEditNbPoints->isHidden());
    rampe->NumericEditNbPoints->setValue(5);
    rampe->EditRampeFin->setText("8");
    rampe->BoutonCalculClick();
    EXPECT_TRUE(MemeValeurs(ValeursColonne(2), {0, 2, 4, 6, 8}));
    // One row: the initial value.
    rampe->NumericEditNbPoints->setValue(1);
    rampe->EditRampeDepart->setText("3");
    rampe->BoutonCalculClick();
    EXPECT_TRUE(MemeValeurs(ValeursColonne(2), {3}));
    // Bad bounds: their messages, nothing written.
    rampe->EditRampeDepart->setText("x+");
    rampe->BoutonCalculClick();
    EXPECT_EQ(Messages.back().Texte, "Le champ \"Valeur initiale\" est invalide");
    rampe->EditRampeDepart->setText("1");
    rampe->EditRampeFin->setText("x+");
    rampe->BoutonCalculClick();
    EXPECT_EQ(Messages.back().Texte, "Le champ \"Valeur finale\" est invalide");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(2), {3}));
    rampe->hide();

    // Sorting: Y alone, then X with its ordinates; one point cannot be sorted.
    auto t = Courbe("T", {0, 1, 2, 3}, {3, 1, 4, 2});
    OleCheck(Variable(t, true)->Set_Valeur(5, 0));
    auto* tri = dynamic_cast<TFicheTriCourbe*>(GestionFiche().FicheParIndex(41));
    ASSERT_NE(tri, nullptr);
    tri->AffecterSource(Idf(t));
    EXPECT_TRUE(tri->BoutonCalcul->isEnabled());
    EXPECT_FALSE(tri->TrierX->isHidden());
    tri->BoutonCalculClick();
    EXPECT_TRUE(MemeValeurs(Valeurs(t, false), {1, 2, 3, 4}));
    EXPECT_TRUE(MemeValeurs(Valeurs(t, true), {5, 1, 2, 3}));
    tri->TrierX->setChecked(true);
    tri->Decroissant->setChecked(true);
    tri->BoutonCalculClick();
    EXPECT_TRUE(MemeValeurs(Valeurs(t, true), {5, 3, 2, 1}));
    EXPECT_TRUE(MemeValeurs(Valeurs(t, false), {1, 4, 3, 2}));
    auto un = Courbe("Un", {0}, {1});
    tri->AffecterSource(Idf(un));
    EXPECT_FALSE(tri->BoutonCalcul->isEnabled());
    EXPECT_FALSE(tri->TrierY->parentWidget()->isEnabled());
    // "Trier" of the spreadsheet gives the whole column's curve.
    g->SelectionneColonne(1);
    fiche->GererMenu("Trier");
    EXPECT_EQ(tri->Memoire().Source(), Idf(b));
    EXPECT_TRUE(tri->isVisible());
}

// Without a text on the clipboard (nothing copied, a picture, an empty text) no way of pasting changes
// anything, not even with formulas remembered from a copy; a text with NUL characters gives its
// values, a rich text its words (refused as values, nothing changed).
TEST_F(TableurCommandes, CollerSansTexteNeChangeRien) {
    auto c = Courbe("C", {0, 1, 2, 3}, {0, 0, 0, 0});
    fiche->SetListeCourbe(Y(a) + "\r\n" + Y(b) + "\r\n" + Y(c));
    fiche->ModifierUneData(2, 0, true, "=A*2");
    g->SetCourante(2, 0);
    fiche->GererMenu("Copier");
    auto etat = [&] {
        // NaN as a text, so that states compare.
        std::vector<std::string> v;
        for (int k = 0; k < 3; ++k)
            for (double x : ValeursColonne(k)) v.push_back(std::to_string(x));
        std::vector<std::string> f;
        for (int r = 0; r < 4; ++r) f.push_back(Formule(Y(a), r) + "|" + Formule(Y(b), r) + "|" + Formule(Y(c), r));
        return std::make_tuple(NbCourbes(), fiche->Manager().LargeurMinimum(), v, f);
    };
    const std::pair<const char*, std::function<void()>> chemins[] = {
        {"Coller", [this] { fiche->GererMenu("Coller"); }},
        {"Coller les valeurs", [this] { fiche->GererMenu("Coller les valeurs"); }},
        {"Ctrl+V", [this] {
             QKeyEvent appui(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
             QCoreApplication::sendEvent(g, &appui);
         }},
    };
    for (const TContenuPressePapiers& contenu : ContenusPressePapiers(200'000)) {
        if (!contenu.Colle.isNull() && contenu.Nom != "riche") continue;
        for (const auto& [nom, colle] : chemins) {
            SCOPED_TRACE(contenu.Nom + " / " + nom);
            contenu.Remplit();
            g->SetSelection({0, 1, 0, 1});
            const auto avant = etat();
            Messages.clear();
            colle();
            EXPECT_TRUE(etat() == avant);
            if (contenu.Colle.isNull()) EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
            else EXPECT_EQ(Messages.size(), 1u);
        }
    }
    // NUL characters left out: the numbers around them pasted.
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"1\0\t2\n3\t\0004\n", 10));
    g->SetSelection({0, 0, 0, 0});
    Messages.clear();
    fiche->GererMenu("Coller les valeurs");
    EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {1, 3, NAN, 4}));
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {2, 4, 30, 40}));
}

} // namespace
