// The spreadsheet's grid driven by keys and mouse (offscreen): references inserted into a formula
// by clicking, their colour frames, series extended from the selection's corner, and the keys of
// the clipboard, editing and cancelling.
#include "tests/app/tableur_environnement.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <functional>

namespace {

class TableurGrille : public EnvironnementTableur {
protected:
    void SetUp() override {
        EnvironnementTableur::SetUp();
        u = Courbe("U", {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6});
        fiche->SetListeCourbe(Y(u));
        g = fiche->StringGridTableur;
        g->setFocus();
    }
    void Touche(QWidget* w, int touche, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& texte = {}) {
        QKeyEvent appui(QEvent::KeyPress, touche, m, texte);
        QApplication::sendEvent(w, &appui);
        QKeyEvent relache(QEvent::KeyRelease, touche, m, texte);
        QApplication::sendEvent(w, &relache);
        QApplication::processEvents();
    }
    void Souris(QEvent::Type type, const QPoint& p, Qt::MouseButtons boutons = Qt::LeftButton) {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), g->viewport()->mapToGlobal(QPointF(p)), b, boutons, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
        QApplication::processEvents();
    }
    void Clic(const QPoint& p) {
        Souris(QEvent::MouseButtonPress, p);
        Souris(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    QLineEdit* Editeur() { return g->EditeurEnPlace(); }
    ComPtr<ICourbe2D> u;
    TGrilleTableur* g = nullptr;
};

TEST_F(TableurGrille, ReferencesInsereesEnCliquant) {
    g->SetCourante(1, 1);
    // A letter key starts editing the cell with that letter.
    Touche(g, Qt::Key_Equal, Qt::NoModifier, "=");
    ASSERT_NE(Editeur(), nullptr);
    EXPECT_EQ(Editeur()->text(), "=");
    // Another column's cell two rows below, then one above, then the same row.
    Clic(Centre(0, 3));
    ASSERT_NE(Editeur(), nullptr);
    EXPECT_EQ(Editeur()->text(), "=U[n+2]");
    Editeur()->insert("+");
    Clic(Centre(0, 0));
    EXPECT_EQ(Editeur()->text(), "=U[n+2]+U[n-1]");
    Editeur()->insert("*");
    Clic(Centre(0, 1));
    EXPECT_EQ(Editeur()->text(), "=U[n+2]+U[n-1]*U");
    // The edited cell did not move; the formula field mirrors the editor.
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 1);
    // Enter stores the formula and moves one row down.
    Touche(Editeur(), Qt::Key_Return);
    EXPECT_EQ(Editeur(), nullptr);
    ComPtr<ICourbe2D> var = CourbeColonne(1);
    ASSERT_TRUE(var);
    EXPECT_EQ(Formule(Y(var), 1), "U[n+2]+U[n-1]*U");
    EXPECT_EQ(ValeursColonne(1)[1], 4 + 1 * 2);
    EXPECT_EQ(g->Row(), 2);

    // From the formula field: a click inserts at its caret.
    g->SetCourante(1, 4);
    fiche->bsSkinEditFormule->setFocus();
    fiche->bsSkinEditFormule->setText("=2*");
    emit fiche->bsSkinEditFormule->textEdited("=2*");
    Clic(Centre(0, 4));
    EXPECT_EQ(fiche->bsSkinEditFormule->text(), "=2*U");
    EXPECT_EQ(g->Row(), 4);
}

TEST_F(TableurGrille, ReferencesEncadreesDeLeurCouleur) {
    auto w = Courbe("W", {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0});
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(w));
    g->SetCourante(2, 4);
    Touche(g, Qt::Key_Equal, Qt::NoModifier, "=");
    ASSERT_NE(Editeur(), nullptr);
    Editeur()->setText("=U*2+W[n-2]+U[1]");
    emit Editeur()->textEdited(Editeur()->text());
    const auto& l = g->Illuminations();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].Colonne, 0);
    EXPECT_EQ(l[0].Ligne, 4);
    EXPECT_EQ(l[0].Couleur, QColor(255, 0, 0));
    EXPECT_EQ(l[1].Colonne, 0);
    EXPECT_EQ(l[1].Ligne, 0);
    EXPECT_EQ(l[1].Couleur, QColor(0, 0, 255));
    EXPECT_EQ(l[2].Colonne, 1);
    EXPECT_EQ(l[2].Ligne, 2);
    EXPECT_EQ(l[2].Couleur, QColor(0, 255, 0));
    // The frames on screen.
    const QImage image = g->viewport()->grab().toImage();
    auto bord = [&](int c, int r) {
        const QRect rect = g->visualRect(g->Modele().index(r, c));
        return image.pixelColor(rect.left() + 1, rect.center().y());
    };
    EXPECT_EQ(bord(0, 4), QColor(255, 0, 0));
    EXPECT_EQ(bord(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(bord(1, 2), QColor(0, 255, 0));
    EXPECT_NE(bord(0, 2), QColor(255, 0, 0));
    // No formula: nothing framed.
    Editeur()->setText("12");
    emit Editeur()->textEdited("12");
    EXPECT_TRUE(g->Illuminations().empty());
    // Escape: the cell keeps its value.
    Touche(Editeur(), Qt::Key_Escape);
    EXPECT_EQ(Editeur(), nullptr);
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {0, 0, 0, 0, 0, 0}));
}

// Formulas typed one after the other, each name's patterns reused from one formula to the next: the
// frames follow each text, whatever the case of the names and the blanks around them.
TEST_F(TableurGrille, ReferencesSuccessivesEncadrees) {
    auto w = Courbe("W", {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0});
    auto s = Courbe("Σk", {0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0});
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(w) + "\r\n" + Y(s));
    g->SetCourante(3, 3);
    Touche(g, Qt::Key_Equal, Qt::NoModifier, "=");
    ASSERT_NE(Editeur(), nullptr);
    struct Cas {
        const char* formule;
        std::vector<std::pair<int, int>> cadres; // column, row
    };
    const Cas cas[] = {
        {"=U*2", {{0, 3}}},
        {"=w[n-1]+u", {{0, 3}, {1, 2}}},
        {"= W[ 2 ] * ( U )", {{0, 3}, {1, 1}}},
        {"=W [2]", {}},
        {"=UW+2", {}},
        {"=U[i+1]-W[n - 3]", {{0, 4}, {1, 0}}},
        {"=U*2", {{0, 3}}},
        {"=σK*2+ΣK[1]", {{2, 0}, {2, 3}}},
        {"=Σ", {}},
        {"12", {}},
    };
    for (int passe = 0; passe < 2; ++passe)
        for (const Cas& c : cas) {
            Editeur()->setText(c.formule);
            emit Editeur()->textEdited(Editeur()->text());
            std::vector<std::pair<int, int>> vus;
            for (const auto& i : g->Illuminations())
                vus.emplace_back(i.Colonne, i.Ligne);
            std::sort(vus.begin(), vus.end());
            EXPECT_EQ(vus, c.cadres) << c.formule << " (passe " << passe << ")";
        }
    Touche(Editeur(), Qt::Key_Escape);
}

TEST_F(TableurGrille, CoinEtireUneSerie) {
    fiche->ModifierUneData(0, 0, true, "1");
    fiche->ModifierUneData(0, 1, true, "2");
    fiche->ModifierUneData(0, 2, true, "4");
    g->SetSelection({0, 0, 0, 2});
    const QPoint coin = g->visualRect(g->Modele().index(2, 0)).bottomRight();
    Souris(QEvent::MouseButtonPress, coin);
    Souris(QEvent::MouseMove, Centre(0, 4));
    Souris(QEvent::MouseButtonRelease, Centre(0, 4), Qt::NoButton);
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {1, 2, 4, 5.5, 7, 6}));
    EXPECT_EQ(g->Selection(), (TSelectionTableur{0, 0, 0, 4}));

    // A block holding a formula is copied and pasted instead.
    fiche->ModifierUneData(1, 0, true, "=U*10");
    fiche->ModifierUneData(1, 1, true, "3");
    g->SetSelection({1, 0, 1, 1});
    g->EtendSerie({1, 0, 1, 1}, {1, 0, 1, 4});
    ComPtr<ICourbe2D> var = CourbeColonne(1);
    EXPECT_EQ(Formule(Y(var), 2), "U*10");
    EXPECT_EQ(Formule(Y(var), 4), "U*10");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(1), {10, 3, 40, 3, 70}));
}

TEST_F(TableurGrille, ToucheDuPressePapiersEtDEdition) {
    QGuiApplication::clipboard()->clear();
    g->SetSelection({0, 0, 0, 1});
    // Ctrl+Insert copies.
    Touche(g, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "1\r\n2\r\n");
    // Shift+Insert pastes at the current cell.
    g->SetSelection({0, 4, 0, 4});
    Touche(g, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {1, 2, 3, 4, 1, 2}));
    // Delete (not editing) cuts: the values go to the clipboard and the cells empty.
    g->SetSelection({0, 2, 0, 3});
    Touche(g, Qt::Key_Delete);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "3\r\n4\r\n");
    EXPECT_TRUE(MemeValeurs(ValeursColonne(0), {1, 2, NAN, NAN, 1, 2}));
    // A letter key starts editing; Escape leaves the cell as it was.
    g->SetCourante(0, 0);
    Touche(g, Qt::Key_A, Qt::NoModifier, "a");
    ASSERT_NE(Editeur(), nullptr);
    EXPECT_EQ(Editeur()->text(), "a");
    Touche(Editeur(), Qt::Key_Escape);
    EXPECT_EQ(Editeur(), nullptr);
    EXPECT_EQ(ValeursColonne(0)[0], 1);
    EXPECT_EQ(fiche->bsSkinEditFormule->text(), "1");
    // A bad value typed in place is refused with the message; the cell keeps its value.
    Touche(g, Qt::Key_X, Qt::NoModifier, "x");
    Touche(Editeur(), Qt::Key_Return);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Texte, "Valeur x incorrecte");
    EXPECT_EQ(ValeursColonne(0)[0], 1);
}

// The grid draws its cells as the style's own item drawing does: plain, empty, elided, selected and
// current cells, values with units and infinities, give the same pixels as a plain styled delegate.
TEST_F(TableurGrille, CellulesDessineesCommeLeStyle) {
    ComPtr<ICourbe2D> v = Courbe("V", {12345.6789, -0.000123, 3, 4e-12, 5}, {-4.5, 1.23456789e10, NAN, INFINITY, 0.001},
                                 kVolt);
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(v) + "\r\n" + X(v));
    // A column too narrow for its values: they are elided.
    g->setColumnWidth(2, 18);
    g->SetCourante(1, 1);
    g->SetSelection({0, 3, 1, 4});
    QApplication::processEvents();
    ASSERT_FALSE(g->model()->data(g->model()->index(1, 1)).toString().isEmpty());
    const QImage grille = g->viewport()->grab().toImage();
    g->setItemDelegate(new QStyledItemDelegate(g));
    const QImage style = g->viewport()->grab().toImage();
    ASSERT_EQ(grille.size(), style.size());
    // Text was drawn: the cells are not all background.
    const QRgb fond = grille.pixel(grille.width() - 1, grille.height() - 1);
    int encre = 0;
    for (int y = 0; y < grille.height(); ++y)
        for (int x = 0; x < grille.width(); ++x) encre += grille.pixel(x, y) != fond;
    EXPECT_GT(encre, 100);
    EXPECT_TRUE(grille == style);
}

// A column fitted to its texts follows the grid's font: wider in a larger font, back to the same
// width in the first font, whatever was measured before.
TEST_F(TableurGrille, LargeurAjusteeSelonLaPolice) {
    ComPtr<ICourbe2D> v = Courbe("V", {1, 2, 3}, {12345.6789, -0.000123, 1.23456789e10}, kVolt);
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(v));
    QApplication::processEvents();
    const QFont premiere = g->font();
    g->AjusterLargeurColonne(1, false);
    const int largeur = g->columnWidth(1);
    QFont grande = premiere;
    grande.setPointSizeF(premiere.pointSizeF() * 3);
    g->setFont(grande);
    g->AjusterLargeurColonne(1, false);
    EXPECT_GT(g->columnWidth(1), largeur * 2);
    g->setFont(premiere);
    g->AjusterLargeurColonne(1, false);
    EXPECT_EQ(g->columnWidth(1), largeur);
    // Fitted again with nothing changed, and grown only: the same width.
    g->MiseAJourTotaleTableau();
    EXPECT_EQ(g->columnWidth(1), largeur);
}

// The fitted widths are those of the texts the grid shows, measured one by one: the header's widest
// line and every visible cell's text, with units or not, formulas shown or not, scrolled anywhere,
// across columns of every kind (values in a unit of non-ASCII symbol, NaN, short and long columns,
// an abscissa, formulas), fitted whole or grown only.
TEST_F(TableurGrille, LargeursAjusteesCommeLesTextesMesuresUnAUn) {
    static constexpr const char* kOhm = "{5A0C3E71-2B4D-4E8F-9C16-7D2E8B40A153}";
    static constexpr const char* kDebit = "{5A0C3E71-2B4D-4E8F-9C16-7D2E8B40A154}";
    AjouteUnitesUtilisateur(*unites, {{kOhm, "Ω"}, {kDebit, "mmol/(L·min)"}}, true, true);
    std::vector<double> x(3000), y(3000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<double>(i) * 0.5;
        y[i] = std::sin(static_cast<double>(i) * 0.01) * std::pow(10.0, static_cast<double>(i % 13) - 6);
    }
    auto longue = Courbe("L", x, y, kVolt, kSeconde);
    auto v = Courbe("V", {1, 2, 3, 4}, {12345.6789, -0.000123, 1.23456789e10, 0}, kVolt);
    auto w = Courbe("W", {1, 2, 3}, {NAN, 4.7e3, -2.2e-6}, kOhm);
    // Headers wider than their cells, by either of their two lines.
    auto nom = Courbe("TemperatureDuBainThermostate", {1, 2}, {20.5, 21}, kOhm);
    auto debit = Courbe("D", {1, 2}, {3, 4}, kDebit);
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(v) + "\r\n" + Y(w) + "\r\n" + Y(longue) + "\r\n" + X(longue) +
                          "\r\n" + Y(nom) + "\r\n" + Y(debit));
    fiche->ModifierUneData(0, 2, true, "=U[n-1]*1000");
    fiche->ModifierUneData(3, 1, true, "=V*2+U");
    QApplication::processEvents();
    const int colonnes = 7;
    // The width the grid gives a column from its texts; 0 when it shows none.
    auto attendue = [&](int c) {
        const QFontMetrics fm(g->font());
        int l = 0;
        bool texte = false;
        auto mesure = [&](const QString& t) {
            if (t.isEmpty()) return;
            texte = true;
            for (const QString& ligne : t.split('\n')) l = std::max(l, fm.horizontalAdvance(ligne));
        };
        mesure(g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        const int haut = std::max(g->rowAt(0), 0);
        const int n = std::min(g->model()->rowCount(), haut + g->LignesVisibles() + 1);
        for (int r = haut; r < n; ++r) mesure(g->model()->index(r, c).data(Qt::DisplayRole).toString());
        return texte ? std::max(l + 5 + 2 * g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 6, 10) : 0;
    };
    struct Cas {
        const char* nom;
        bool unites, formules;
        int ligne;
    };
    const Cas cas[] = {
        {"en tête, avec unités", true, false, 0},
        {"en tête, sans unités", false, false, 0},
        {"formules montrées", true, true, 0},
        {"défilée au milieu de la longue", true, false, 1500},
        {"défilée à la fin, sans unités", false, false, 2990},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        fiche->SetAffichageUnite(k.unites);
        fiche->bsSkinSpeedButtonAfficheFormule->setChecked(k.formules);
        g->verticalScrollBar()->setValue(k.ligne);
        QApplication::processEvents();
        ASSERT_GE(std::max(g->rowAt(0), 0), k.ligne - 20);
        // The header keeps its sections no narrower than its minimum.
        const int plancher = g->horizontalHeader()->minimumSectionSize();
        for (int c = 0; c < colonnes; ++c) g->setColumnWidth(c, 12);
        g->MiseAJourTotaleTableau();
        for (int c = 0; c < colonnes; ++c) {
            SCOPED_TRACE(c);
            const int l = std::max(attendue(c), plancher);
            ASSERT_GT(attendue(c), 0);
            EXPECT_EQ(g->columnWidth(c), std::max(l, 12));
            // Grown only: a wider column stays as it is; fitted whole: the texts' width.
            g->setColumnWidth(c, l + 40);
            g->AjusterLargeurColonne(c, true);
            EXPECT_EQ(g->columnWidth(c), l + 40);
            g->AjusterLargeurColonne(c, false);
            EXPECT_EQ(g->columnWidth(c), l);
        }
    }
}

// A formula over a whole column, typed in the formula field or pasted with "Coller", measures again
// only the columns whose texts, rows shown or width changed since they were last measured, and
// leaves every column as wide as a full refresh would: whatever changed in between without a
// refresh (the rounding settings, the zero threshold, the notation, a column's digits or values, a
// width set by hand, the rows shown, the font) shows.
TEST_F(TableurGrille, ColonneEntiereMesureCeQuiAChange) {
    std::vector<double> x(3000), y(3000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<double>(i);
        // Short texts at the top, long ones further down.
        y[i] = i < 40 ? 1 : std::cos(static_cast<double>(i) * 0.01) * std::pow(10.0, static_cast<double>(i % 11) - 4);
    }
    const QFont police = g->font();
    // Each case starts from narrow columns: the commands alone set the widths compared.
    auto reglages = [](int32_t type, int32_t chiffres, int32_t decimales, double zero) {
        OleCheck(ArrondieGraphe()->Applique(type, 0, chiffres, decimales, -3, 4, zero));
        ReglagesGraphe().TypeNotation = type;
    };
    auto precision = [this](int colonne, int32_t p) {
        ComPtr<ICourbe1D> y;
        OleCheck(CourbeColonne(colonne)->Get_Y(y.Put()));
        OleCheck(y->Set_PrecisionPourTableur(p));
    };
    struct Cas {
        const char* nom;
        std::function<void()> avant, entreDeux;
    };
    const Cas cas[] = {
        {"rien", nullptr, nullptr},
        {"décimales", nullptr, [&] { reglages(1, 4, 9, 1e-300); }},
        {"seuil du zéro", [&] { reglages(1, 4, 3, 1e4); }, [&] { reglages(1, 4, 3, 1e-300); }},
        {"seuil du zéro entre deux valeurs", [&] { reglages(1, 4, 3, 1e-4); }, [&] { reglages(1, 4, 3, 1e-8); }},
        {"notation", nullptr, [&] { reglages(0, 9, 3, 1e-300); }},
        {"notation des unités seule", nullptr, [&] { ReglagesGraphe().TypeNotation = 0; }},
        {"chiffres de la colonne", nullptr, [&] { precision(1, 9); }},
        {"valeurs de la colonne", nullptr,
         [&] {
             ComPtr<ICourbe1D> y;
             OleCheck(CourbeColonne(1)->Get_Y(y.Put()));
             OleCheck(y->Set_Valeur(-123456789.123456, 0));
         }},
        {"largeur à la main", nullptr, [&] { g->setColumnWidth(1, 12); }},
        {"plus de lignes montrées", nullptr,
         [&] {
             fiche->resize(900, 2000);
             QApplication::processEvents();
         }},
        {"police", nullptr,
         [&] {
             QFont grande = police;
             grande.setPointSizeF(police.pointSizeF() * 2);
             g->setFont(grande);
         }},
    };
    const int colonnes = 6;
    int n = 0;
    for (const bool collage : {false, true})
        for (const Cas& k : cas) {
            SCOPED_TRACE(std::string(k.nom) + (collage ? ", collée" : ", champ de formule"));
            const std::string i = std::to_string(n++);
            auto v = Courbe("V" + i, {1, 2, 3, 4}, {1.23456789123, 0.0123456, 12.5, -2.5678e-7}, kVolt);
            auto l = Courbe("L" + i, x, y);
            auto w = Courbe("W" + i, {1}, {0.0123456}, kVolt);
            auto f = Courbe("F" + i, {0}, {0});
            auto h = Courbe("G" + i, {0}, {0});
            if (k.avant) k.avant();
            fiche->SetListeCourbe(Y(u) + "\r\n" + Y(v) + "\r\n" + Y(l) + "\r\n" + Y(w) + "\r\n" + Y(f) + "\r\n" + Y(h));
            g->verticalScrollBar()->setValue(0);
            QApplication::processEvents();
            g->SelectionneColonne(4);
            fiche->bsSkinEditFormule->setText("=U*2");
            fiche->ValiderSaisie();
            if (k.entreDeux) k.entreDeux();
            std::vector<int> milieu;
            for (int c = 0; c < colonnes; ++c) milieu.push_back(g->columnWidth(c));
            std::vector<int> demandes(colonnes);
            const auto texte = g->OnGetTexteCellule;
            g->OnGetTexteCellule = [&](int c, int r) {
                if (c >= 0 && c < colonnes) ++demandes[static_cast<size_t>(c)];
                return texte(c, r);
            };
            if (collage) {
                fiche->ModifierUneData(5, 0, true, "=U*3");
                g->SetCourante(5, 0);
                fiche->Copier(fiche->SelectionCommande());
                g->SelectionneColonne(5);
                fiche->Coller(fiche->SelectionCommande(), false);
            } else {
                g->SelectionneColonne(5);
                fiche->bsSkinEditFormule->setText("=U*3");
                fiche->ValiderSaisie();
            }
            g->OnGetTexteCellule = texte;
            EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
            std::vector<double> valeurs = ValeursColonne(5);
            valeurs.resize(std::min<size_t>(valeurs.size(), 6));
            EXPECT_TRUE(MemeValeurs(valeurs, {3, 6, 9, 12, 15, 18}));
            std::vector<int> apres;
            for (int c = 0; c < colonnes; ++c) apres.push_back(g->columnWidth(c));
            g->MiseAJourTotaleTableau();
            for (int c = 0; c < colonnes; ++c) EXPECT_EQ(g->columnWidth(c), apres[static_cast<size_t>(c)]) << c;
            EXPECT_GT(demandes[5], 0);
            if (!k.entreDeux) {
                // Nothing else changed: the other columns' texts are not asked for.
                for (int c = 0; c < 4; ++c) EXPECT_EQ(demandes[static_cast<size_t>(c)], 0) << c;
            } else {
                // The change widened a column.
                EXPECT_NE(apres, milieu);
            }
            reglages(1, 4, 3, 1e-300);
            g->setFont(police);
            fiche->resize(900, 500);
            for (int c = 0; c < colonnes; ++c) g->setColumnWidth(c, 12);
        }
}

// A formula over a whole column also widens the columns computed from it, as a full refresh would:
// the last column of a chain across columns, which the command never wrote, gets the width of its
// new texts.
TEST_F(TableurGrille, ColonneEntiereElargitLesColonnesCalculeesDApres) {
    auto f = Courbe("F", {0}, {0});
    auto h = Courbe("H", {0}, {0});
    auto k = Courbe("K", {0}, {0});
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(f) + "\r\n" + Y(h) + "\r\n" + Y(k));
    for (const auto& [colonne, formule] : {std::pair{1, "=U"}, std::pair{2, "=F*2"}, std::pair{3, "=H*100+1"}}) {
        g->SelectionneColonne(colonne);
        fiche->bsSkinEditFormule->setText(formule);
        fiche->ValiderSaisie();
    }
    std::vector<int> avant;
    for (int c = 0; c < 4; ++c) avant.push_back(g->columnWidth(c));
    g->SelectionneColonne(1);
    fiche->bsSkinEditFormule->setText("=U*1.23456789");
    fiche->ValiderSaisie();
    EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
    std::vector<double> k6 = ValeursColonne(3);
    k6.resize(std::min<size_t>(k6.size(), 6));
    std::vector<double> attendues;
    for (double x : {1, 2, 3, 4, 5, 6}) attendues.push_back(x * 1.23456789 * 2 * 100 + 1);
    EXPECT_TRUE(MemeValeurs(k6, attendues));
    std::vector<int> apres;
    for (int c = 0; c < 4; ++c) apres.push_back(g->columnWidth(c));
    EXPECT_GT(apres[3], avant[3]);
    g->MiseAJourTotaleTableau();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g->columnWidth(c), apres[static_cast<size_t>(c)]) << c;
}

// A full refresh announces the column headers only when one of their texts changed (a rename, a
// column added), and then the new texts; with nothing changed the view is not laid out again.
TEST_F(TableurGrille, EntetesAnnonceesQuandLeursTextesChangent) {
    int annonces = 0;
    QObject::connect(g->model(), &QAbstractItemModel::headerDataChanged, g,
                     [&](Qt::Orientation o, int, int) { annonces += o == Qt::Horizontal ? 1 : 0; });
    auto entete = [&](int c) { return g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); };
    g->MiseAJourTotaleTableau();
    const int depart = annonces;
    g->MiseAJourTotaleTableau();
    g->MiseAJourTotaleTableau();
    EXPECT_EQ(annonces, depart);
    OleCheck(Variable(u, false)->Set_Nom("Ua"));
    g->MiseAJourTotaleTableau();
    EXPECT_EQ(annonces, depart + 1);
    EXPECT_TRUE(entete(0).startsWith("Ua\n")) << entete(0).toStdString();
    g->MiseAJourTotaleTableau();
    EXPECT_EQ(annonces, depart + 1);
    OleCheck(Variable(u, false)->Set_Nom("U"));
    g->MiseAJourTotaleTableau();
    EXPECT_EQ(annonces, depart + 2);
    EXPECT_TRUE(entete(0).startsWith("U\n")) << entete(0).toStdString();
    auto v = Courbe("V", {1, 2}, {3, 4}, kVolt);
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(v));
    EXPECT_GT(annonces, depart + 2);
    EXPECT_EQ(entete(1), "V\nV");
}

// Both headers ask for the size of the same texts as the view's own headers would, after every kind
// of change: names and units, rows added, widths, a selected column, the font changed and back, a
// text shown again after it changed.
TEST_F(TableurGrille, EntetesDimensionneesCommeCellesDeLaVue) {
    auto v = Courbe("V", {1, 2}, {3, 4}, kVolt);
    fiche->SetListeCourbe(Y(u) + "\r\n" + Y(v));
    QApplication::processEvents();
    const QFont premiere = g->font();
    struct Etape {
        const char* nom;
        std::function<void()> faire;
    };
    const std::vector<Etape> etapes = {
        {"depart", [] {}},
        {"nom long", [&] { OleCheck(Variable(u, false)->Set_Nom("TemperatureDuBainThermostate")); }},
        {"unite", [&] { OleCheck(Variable(u, false)->Set_Unite(kSeconde)); }},
        {"lignes", [&] { fiche->ModifierUneData(1, 20000, true, "7"); }},
        {"largeur", [&] { g->setColumnWidth(1, 300); }},
        {"colonne choisie", [&] { g->SelectionneColonne(0); }},
        {"grande police", [&] {
             QFont f = premiere;
             f.setPointSizeF(premiere.pointSizeF() * 2.5);
             f.setBold(true);
             g->setFont(f);
         }},
        {"premiere police", [&] { g->setFont(premiere); }},
        {"feuille de style", [&] { fiche->setStyleSheet("QHeaderView::section { padding: 9px 3px; }"); }},
        {"autre feuille", [&] { fiche->setStyleSheet("QHeaderView::section { padding: 1px 12px; }"); }},
        {"sans feuille", [&] { fiche->setStyleSheet(QString()); }},
        {"nom court", [&] { OleCheck(Variable(u, false)->Set_Nom("U")); }},
        {"nom long encore", [&] { OleCheck(Variable(u, false)->Set_Nom("TemperatureDuBainThermostate")); }},
    };
    for (const Etape& e : etapes) {
        e.faire();
        fiche->Rafraichir();
        QApplication::processEvents();
        for (QHeaderView* h : {g->horizontalHeader(), g->verticalHeader()}) {
            // Beside the header, under the same style sheets and font.
            QHeaderView vue(h->orientation(), g);
            vue.setModel(g->model());
            vue.setSelectionModel(g->selectionModel());
            vue.setSectionsClickable(true);
            vue.setHighlightSections(true);
            ASSERT_EQ(vue.font(), h->font()) << e.nom;
            EXPECT_EQ(h->sizeHint(), vue.sizeHint()) << e.nom << (h == g->verticalHeader() ? " lignes" : " colonnes");
        }
    }
    EXPECT_GT(g->horizontalHeader()->sizeHint().height(), 0);
}

// The grid lines and the scroll bars, which the grid draws in pieces, give the pixels of the view's
// own grid and of the plain scroll bars, wherever the sheet is scrolled.
TEST_F(TableurGrille, QuadrillageEtBarresDessinesCommeLaVue) {
    std::vector<double> x(3000), y(3000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<double>(i);
        y[i] = std::sin(static_cast<double>(i) * 0.01) * 1000;
    }
    auto longue = Courbe("L", x, y);
    std::string liste = Y(u) + "\r\n" + Y(longue);
    for (int k = 0; k < 6; ++k) liste += "\r\n" + X(longue);
    fiche->SetListeCourbe(liste);
    g->SetSelection({1, 2, 2, 4});
    QApplication::processEvents();
    QScrollBar* verticale = g->verticalScrollBar();
    QScrollBar* horizontale = g->horizontalScrollBar();
    ASSERT_GT(verticale->maximum(), 2000);
    ASSERT_TRUE(horizontale->isVisible());
    ASSERT_GT(horizontale->maximum(), 0);
    QStyleOptionViewItem option;
    option.initFrom(g);
    const QColor trait =
        QColor::fromRgba(static_cast<QRgb>(g->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, g)));
    for (int ligne : {0, 1234, verticale->maximum()}) {
        verticale->setValue(ligne);
        QApplication::processEvents();
        EXPECT_EQ(g->rowAt(0), ligne);
        const QImage grille = g->viewport()->grab().toImage();
        int traits = 0;
        for (int py = 0; py < grille.height(); ++py) traits += grille.pixelColor(grille.width() / 2, py) == trait;
        EXPECT_GT(traits, 10) << ligne;
        g->setGridStyle(Qt::SolidLine);
        const QImage vue = g->viewport()->grab().toImage();
        g->setGridStyle(Qt::NoPen);
        EXPECT_TRUE(grille == vue) << ligne;
    }
    // Hovered, a scroll bar is drawn the plain way.
    for (QScrollBar* barre : {verticale, horizontale})
        for (int k = 0; k <= 24; ++k) {
            barre->setValue(barre->minimum() + (barre->maximum() - barre->minimum()) * k / 24);
            const QImage bandes = barre->grab().toImage();
            barre->setAttribute(Qt::WA_UnderMouse, true);
            const QImage entiere = barre->grab().toImage();
            barre->setAttribute(Qt::WA_UnderMouse, false);
            EXPECT_TRUE(bandes == entiere) << barre->orientation() << " " << barre->value();
        }
}

} // namespace
