// The calculation sheet window on the real document and formula engine, offscreen: the editor
// mirrored into the document, runs with their per-line results (message 56 as the dispatcher passes
// it), repeated blocks, comments and errors, the angle unit of a run and its directives, Escape
// during a long run, a dropped name, re-activation, the menus, popup and undo.
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"
#include "app/processing/depotcourbe.h"
#include "app/processing/ficheassistantfeuillecalcul.h"
#include "app/processing/fichecalcul.h"
#include "shared/constantes.h"
#include "shared/feuillecalcul.h"
#include "shared/moteurcalcul.h"
#include "shared/runtime.h"
#include "tests/app/presse_papiers_essai.h"
#include "tests/app/traitement_environnement.h"
#include "tests/attente_evenements.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QWindow>

#include <chrono>
#include <set>

namespace {

class FeuilleCalcul : public EnvironnementTraitement {
protected:
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        fiche = std::make_unique<TFicheCalcul>();
        // The dispatcher's part: message 56 to the window.
        auto placement = callback->Reaction;
        callback->Reaction = [this, placement](const TAvertissement& a) {
            if (a.Type == 56) fiche->AfficheResultatLigne(a.P1, a.P3);
            if (placement) placement(a);
        };
    }
    void TearDown() override {
        callback->Reaction = {};
        fiche.reset();
        EnvironnementTraitement::TearDown();
    }
    std::vector<std::string> Resultats() const {
        std::vector<std::string> r;
        for (QTextBlock b = fiche->bsSkinRichEditResultat->document()->begin(); b.isValid(); b = b.next())
            r.push_back(b.text().toStdString());
        while (!r.empty() && r.back().empty()) r.pop_back();
        return r;
    }
    std::string LignesDocument() {
        ComPtr<IFeuilleCalcul> f;
        OleCheck(edition->FeuilleCalcul(f.Put()));
        std::string t;
        OleCheck(f->Get_TouteLesLignes(&t));
        return t;
    }
    std::unique_ptr<TFicheCalcul> fiche;
};

TEST_F(FeuilleCalcul, LignesResultatsEtRepetitions) {
    fiche->bsSkinRichEditLigneCalcul->setPlainText("a = 2 // deux\nREPETER 3\na = a*2\nFIN\nb = a+1\nc = 1/\nd = b");
    EXPECT_EQ(LignesDocument(), "a = 2 // deux\r\nREPETER 3\r\na = a*2\r\nFIN\r\nb = a+1\r\nc = 1/\r\nd = b\r\n");
    callback->Recus.clear();
    fiche->BoutonExecuter->click();
    const std::vector<std::string> r = Resultats();
    ASSERT_GE(r.size(), 7u);
    EXPECT_EQ(r[1], "REPETER : 3/3");
    EXPECT_NE(r[4].find("17"), std::string::npos) << r[4];
    EXPECT_FALSE(r[5].empty());
    EXPECT_NE(r[6].find("17"), std::string::npos) << r[6];
    EXPECT_FALSE(Recus(4).empty());
    // Every round wrote its line.
    int rondes = 0;
    for (const TAvertissement& a : Recus(56))
        if (a.P1 == 1 && a.P3.rfind("REPETER : ", 0) == 0) ++rondes;
    EXPECT_EQ(rondes, 3);
}

TEST_F(FeuilleCalcul, RadiansAuDepartEtReactivation) {
    ComPtr<IMoteurCalcul> moteur;
    OleCheck(traitement->CoMoteurCalcul(moteur.Put()));
    OleCheck(moteur->Set_ModeRadian(0));
    fiche->bsSkinRichEditLigneCalcul->setPlainText("s = sin(pi/2)");
    fiche->ExecuterCalcul();
    int16_t radian = 0;
    OleCheck(moteur->Get_ModeRadian(&radian));
    EXPECT_EQ(radian, -1);
    ASSERT_EQ(Resultats().size(), 1u);
    EXPECT_NE(Resultats()[0].find("1"), std::string::npos) << Resultats()[0];

    // Another window in between: the text and results come back from the document.
    TFicheCalcul autre;
    autre.Raffraichir();
    EXPECT_EQ(autre.bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "s = sin(pi/2)");
    EXPECT_EQ(autre.bsSkinRichEditResultat->toPlainText().toStdString(), Resultats()[0]);

    // An empty sheet: no result, the run still ends with its notification.
    fiche->bsSkinRichEditLigneCalcul->clear();
    callback->Recus.clear();
    fiche->ExecuterCalcul();
    EXPECT_TRUE(Resultats().empty());
    EXPECT_FALSE(Recus(4).empty());
    EXPECT_TRUE(Messages.empty());
}

// The sheet's lines are saved with the document: typing, pasting a name or clearing them changes
// it; the same lines shown again, in this window or another, do not.
TEST_F(FeuilleCalcul, SeulesLesLignesChangeesModifientLeDocument) {
    int modifs = 0;
    TEnvironnementFenetres::DocumentModifie = [&] { ++modifs; };
    QPlainTextEdit* e = fiche->bsSkinRichEditLigneCalcul;
    e->setPlainText("a = 2");
    EXPECT_GT(modifs, 0);
    modifs = 0;
    e->setPlainText("a = 2");
    TFicheCalcul autre;
    autre.Raffraichir();
    fiche->Raffraichir();
    EXPECT_EQ(modifs, 0);
    struct TCas {
        const char* nom;
        std::function<void()> geste;
    };
    const TCas cas[] = {
        {"typed", [&] {
             e->setFocus();
             e->moveCursor(QTextCursor::End);
             QKeyEvent appui(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
             QCoreApplication::sendEvent(e, &appui);
         }},
        {"name", [&] { fiche->InsereNom("EA1"); }},
        {"cleared", [&] { e->clear(); }},
    };
    for (const TCas& c : cas) {
        modifs = 0;
        c.geste();
        EXPECT_GT(modifs, 0) << c.nom;
    }
    EXPECT_EQ(LignesDocument().find("a = 2"), std::string::npos);
    TEnvironnementFenetres::DocumentModifie = {};
}

TEST_F(FeuilleCalcul, NomDeposeAuCurseur) {
    TFrameListeCourbes liste;
    TFrameListeCourbes::SetPrincipale(&liste);
    liste.resize(250, 500);
    liste.show();
    liste.fListeDetailCourbe->Resize();
    Courbe("Tension", {0, 1, 2}, {1, 2, 3});
    liste.fListeDetailCourbe->Rafraichir();
    fiche->bsSkinRichEditLigneCalcul->setPlainText("m = max()");
    QTextCursor c = fiche->bsSkinRichEditLigneCalcul->textCursor();
    c.setPosition(8);
    fiche->bsSkinRichEditLigneCalcul->setTextCursor(c);
    fiche->InsereNom("Tension");
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "m = max(Tension)");
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->textCursor().position(), 15);
    EXPECT_EQ(LignesDocument(), "m = max(Tension)\r\n");
    fiche->InsereNom("");
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "m = max(Tension)");
    // The real drop from the list, onto the editor.
    fiche->resize(600, 300);
    fiche->show();
    EXPECT_TRUE(DeposeCourbeDeLaListe(fiche->bsSkinRichEditLigneCalcul->viewport(), "Tension"));
    // Dropped below the text: the name goes at its end.
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "m = max(Tension)Tension");
    fiche->hide();
    TFrameListeCourbes::SetPrincipale(nullptr);
}

// A click in the editor while nothing runs asks no stop: the next run goes to its end.
TEST_F(FeuilleCalcul, ClicSansCalculNArreteRien) {
    fiche->bsSkinRichEditLigneCalcul->setPlainText("REPETER 2\nx = 1\nFIN");
    QMouseEvent clic(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(fiche->bsSkinRichEditLigneCalcul->viewport(), &clic);
    fiche->ExecuterCalcul();
    EXPECT_EQ(Resultats().at(0), "REPETER : 2/2");
    EXPECT_TRUE(Messages.empty());
}

// Each run starts in radians whatever the last one left; the degree and radian lines switch within it.
TEST_F(FeuilleCalcul, DirectivesAngulaires) {
    fiche->bsSkinRichEditLigneCalcul->setPlainText("a = sin(90)\n.degré\nb = sin(90)\n.radian\nc = sin(pi/2)");
    for (int passe = 0; passe < 2; ++passe) {
        fiche->ExecuterCalcul();
        const std::vector<std::string> r = Resultats();
        ASSERT_EQ(r.size(), 5u) << passe;
        // sin(90 rad) = 0.894.
        EXPECT_NE(r[0].find("89"), std::string::npos) << r[0];
        EXPECT_EQ(r[2], "b = 1") << passe;
        EXPECT_EQ(r[4], "c = 1") << passe;
        // Ends in degrees: the next run still starts in radians.
        fiche->bsSkinRichEditLigneCalcul->setPlainText("a = sin(90)\n.degré\nb = sin(90)\nx = 0\nc = sin(90)");
    }
    EXPECT_TRUE(Messages.empty());
}

// Escape during a long run: the run stops between lines, quietly; the lines run keep their results.
bool gEchap = false;
TEST_F(FeuilleCalcul, EchapArreteUnLongCalcul) {
    gEchap = false;
    PiroxSetEscapeHook([] { return gEchap; });
    auto placement = callback->Reaction;
    callback->Reaction = [placement](const TAvertissement& a) {
        if (a.Type == 56 && a.P3 == "REPETER : 50/1000000") gEchap = true;
        if (placement) placement(a);
    };
    fiche->bsSkinRichEditLigneCalcul->setPlainText("k = 0\nREPETER 1000000\nk = k+1\nFIN");
    callback->Recus.clear();
    const auto debut = std::chrono::steady_clock::now();
    fiche->ExecuterCalcul();
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(30));
    PiroxSetEscapeHook(nullptr);
    EXPECT_FALSE(fiche->CalculEnCours());
    const std::vector<std::string> r = Resultats();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "k = 0");
    EXPECT_EQ(r[1], "REPETER : 50/1000000");
    EXPECT_EQ(r[2], "k = 50");
    EXPECT_TRUE(Messages.empty());
    // The next run is not stopped by the last one's Escape.
    fiche->bsSkinRichEditLigneCalcul->setPlainText("REPETER 2\nx = 1\nFIN");
    fiche->ExecuterCalcul();
    EXPECT_EQ(Resultats().at(0), "REPETER : 2/2");
}

// While a run goes, the results pane shown is written and drawn at most every 50 ms (a loop's lines
// change faster than they are read); at the end it holds every line's last result.
TEST_F(FeuilleCalcul, ResultatsDessinesAuPlusToutesLes50ms) {
    fiche->resize(600, 400);
    fiche->show();
    ASSERT_TRUE(ServirJusqua([&] { return fiche->windowHandle() && fiche->windowHandle()->isExposed(); }, 60000));
    struct TCompteur : QObject {
        int Dessins = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++Dessins;
            return false;
        }
    } compteur;
    fiche->bsSkinRichEditLigneCalcul->setPlainText("x = 0\nREPETER 2000\nx = x+1\nFIN");
    callback->Recus.clear();
    fiche->bsSkinRichEditResultat->viewport()->installEventFilter(&compteur);
    const auto debut = std::chrono::steady_clock::now();
    fiche->ExecuterCalcul();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
    fiche->bsSkinRichEditResultat->viewport()->removeEventFilter(&compteur);
    // Every result was sent: x = 0, then each round's announce and its line.
    EXPECT_EQ(Recus(56).size(), 4001u);
    EXPECT_GE(compteur.Dessins, 1);
    EXPECT_LE(compteur.Dessins, ms.count() / 50 + 3) << ms.count() << " ms";
    // Each line shows the last result sent for it.
    std::vector<std::string> derniers(3);
    for (const TAvertissement& a : Recus(56))
        if (a.P1 >= 0 && a.P1 < 3) derniers[static_cast<size_t>(a.P1)] = a.P3;
    EXPECT_EQ(Resultats(), derniers);
    EXPECT_EQ(derniers[1], "REPETER : 2000/2000");
    ComPtr<IConstantes> constantes;
    OleCheck(edition->Constantes(constantes.Put()));
    double x = 0;
    OleCheck(constantes->Get_ValeurParNom("x", &x));
    EXPECT_EQ(x, 2000);
    EXPECT_TRUE(fiche->bsSkinRichEditResultat->updatesEnabled());
}

// Menus, popup and hidden undo button: each item does its command on the editor, mirrored.
TEST_F(FeuilleCalcul, MenusPopupEtAnnulation) {
    std::vector<std::string> menus, elements;
    for (QAction* m : fiche->MenuFiche->actions()) {
        menus.push_back(m->text().toStdString());
        for (QAction* a : m->menu()->actions())
            elements.push_back(a->text().toStdString() + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString().toStdString()));
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"Edition", "Calcul", "Aide"}));
    EXPECT_EQ(elements, (std::vector<std::string>{"Copier Ctrl+C", "Coller Ctrl+V", "Couper Ctrl+X", "Imprimer",
                                                  "Tout sélectionner", "Annuler Ctrl+Z", "Exécuter F2",
                                                  "Aide sur la feuille de calculs", "Liste des fonctions"}));
    std::vector<std::string> popup;
    for (QAction* a : fiche->PopupEditeur->actions()) popup.push_back(a->text().toStdString());
    EXPECT_EQ(popup, (std::vector<std::string>{"Copier", "Coller", "Couper", "Tout sélectionner", "Annuler"}));
    EXPECT_TRUE(fiche->BoutonAnnuler->isHidden());

    auto declenche = [](QMenu* m, const char* texte) {
        for (QAction* a : m->actions())
            if (a->text() == QString::fromUtf8(texte)) return a->trigger();
        ADD_FAILURE() << texte;
    };
    QMenu* edition = fiche->MenuFiche->actions()[0]->menu();
    fiche->bsSkinRichEditLigneCalcul->setPlainText("a = 1");
    declenche(edition, "Tout sélectionner");
    declenche(fiche->PopupEditeur, "Couper");
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "");
    EXPECT_EQ(LignesDocument(), "\r\n");
    declenche(edition, "Coller");
    declenche(edition, "Coller");
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "a = 1a = 1");
    declenche(edition, "Annuler");
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "a = 1");
    fiche->BoutonAnnuler->click();
    EXPECT_EQ(fiche->bsSkinRichEditLigneCalcul->toPlainText().toStdString(), "");
    EXPECT_EQ(LignesDocument(), "\r\n");
    fiche->bsSkinRichEditLigneCalcul->setPlainText("b = 2");
    declenche(fiche->MenuFiche->actions()[1]->menu(), "Exécuter");
    EXPECT_EQ(Resultats(), (std::vector<std::string>{"b = 2"}));
    // "Liste des fonctions" shows the list window.
    declenche(fiche->MenuFiche->actions()[2]->menu(), "Liste des fonctions");
    EXPECT_TRUE(fiche->FicheAssistantFeuilleCalcul->isVisible());
    fiche->FicheAssistantFeuilleCalcul->hide();
}

// The toolbar in a window of any width: each button as wide as its text needs (its contents
// against the font), none over another nor out of the window; one row when wide, more rows when
// narrow, the two long buttons taking their short text, the whole one as tooltip, when narrower
// still; mirrored from right to left.
TEST_F(FeuilleCalcul, BoutonsEnRangeesSansTexteCoupe) {
    fiche->show();
    const char* const noms[] = {"BoutonColler", "BoutonCopier", "BoutonCouper", "BoutonExecuter",
                                "BoutonImprimer", "BoutonListeFonctions", "BoutonAide"};
    for (Qt::LayoutDirection sens : {Qt::LeftToRight, Qt::RightToLeft}) {
        fiche->setLayoutDirection(sens);
        for (int largeur : {1000, 420, 200, 110}) {
            fiche->resize(largeur, 300);
            QApplication::processEvents();
            const std::string ici = std::to_string(largeur) + (sens == Qt::RightToLeft ? " rtl" : "");
            std::vector<QPushButton*> boutons;
            for (const char* n : noms) {
                auto* b = fiche->findChild<QPushButton*>(n);
                ASSERT_NE(b, nullptr) << n;
                boutons.push_back(b);
            }
            std::set<int> rangees;
            for (size_t i = 0; i < boutons.size(); ++i) {
                QPushButton* b = boutons[i];
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.text = b->text();
                const QRect contenu = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
                EXPECT_GE(contenu.width(), b->fontMetrics().horizontalAdvance(b->text())) << ici << " " << noms[i];
                const QRect g(b->mapTo(fiche.get(), QPoint(0, 0)), b->size());
                EXPECT_TRUE(fiche->rect().contains(g)) << ici << " " << noms[i];
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(g.intersects(QRect(boutons[j]->mapTo(fiche.get(), QPoint(0, 0)), boutons[j]->size())))
                        << ici << " " << noms[i] << " " << noms[j];
                rangees.insert(g.y());
            }
            EXPECT_EQ(rangees.size() == 1, largeur == 1000) << ici;
            if (largeur == 1000) {
                // In a row, the first button on the side the direction starts from.
                const int x0 = boutons[0]->mapTo(fiche.get(), QPoint(0, 0)).x();
                const int x1 = boutons[1]->mapTo(fiche.get(), QPoint(0, 0)).x();
                EXPECT_EQ(x0 > x1, sens == Qt::RightToLeft) << ici;
            }
            // A short text only where the whole one does not fit, the whole one then as tooltip.
            const std::pair<const char*, const char*> textes[] = {{"Liste des fonctions", "Fonctions"},
                                                                  {"Aide sur la feuille de calculs", "Aide"}};
            for (size_t k = 0; k < 2; ++k) {
                QPushButton* b = boutons[5 + k];
                const bool court = b->text() == QString::fromUtf8(textes[k].second);
                EXPECT_TRUE(court || b->text() == QString::fromUtf8(textes[k].first)) << ici;
                EXPECT_EQ(b->toolTip(), court ? QString::fromUtf8(textes[k].first) : QString()) << ici;
                EXPECT_EQ(court, b->width() < b->sizeHint().width()) << ici;
                if (largeur >= 420) EXPECT_FALSE(court) << ici;
            }
            EXPECT_EQ(boutons[6]->text().toStdString(), largeur == 110 ? "Aide" : "Aide sur la feuille de calculs") << ici;
        }
    }
    fiche->hide();
}

// "Coller" by the button, the menu, the popup and Ctrl+V in the editor: the clipboard's text at the
// caret and in the document's lines, or nothing at all (editor, lines, undo) when it holds no text.
TEST_F(FeuilleCalcul, CollerPartoutLeTexteOuRien) {
    auto action = [](QMenu* m) {
        for (QAction* a : m->actions())
            if (a->data().toString() == "Coller") return a;
        return static_cast<QAction*>(nullptr);
    };
    QMenu* edition = fiche->MenuFiche->actions()[0]->menu();
    ASSERT_TRUE(action(edition));
    ASSERT_TRUE(action(fiche->PopupEditeur));
    auto* bouton = fiche->findChild<QPushButton*>("BoutonColler");
    ASSERT_TRUE(bouton);
    QPlainTextEdit* e = fiche->bsSkinRichEditLigneCalcul;
    const std::pair<const char*, std::function<void()>> chemins[] = {
        {"bouton", [bouton] { bouton->click(); }},
        {"menu", [&] { action(edition)->trigger(); }},
        {"popup", [&] { action(fiche->PopupEditeur)->trigger(); }},
        {"Ctrl+V", [e] {
             QKeyEvent appui(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
             QCoreApplication::sendEvent(e, &appui);
         }},
    };
    for (const TContenuPressePapiers& contenu : ContenusPressePapiers(200'000)) {
        contenu.Remplit();
        for (const auto& [nom, colle] : chemins) {
            SCOPED_TRACE(contenu.Nom + " / " + nom);
            e->setPlainText("a = 1\nb = 2");
            e->moveCursor(QTextCursor::End);
            const std::string avant = LignesDocument();
            EXPECT_EQ(avant, "a = 1\r\nb = 2\r\n");
            colle();
            if (contenu.Colle.isNull()) {
                EXPECT_EQ(e->toPlainText().toStdString(), "a = 1\nb = 2");
                EXPECT_EQ(LignesDocument(), avant);
                EXPECT_FALSE(e->document()->isUndoAvailable());
                continue;
            }
            const QString attendu = "a = 1\nb = 2" + contenu.Colle;
            EXPECT_TRUE(e->toPlainText() == attendu) << e->toPlainText().left(40).toStdString();
            std::string lignes = attendu.toStdString();
            for (size_t p = lignes.find('\n'); p != std::string::npos; p = lignes.find('\n', p + 2))
                lignes.replace(p, 1, "\r\n");
            EXPECT_EQ(LignesDocument(), lignes + "\r\n");
            EXPECT_EQ(LignesDocument().find('\0'), std::string::npos);
        }
    }
}

} // namespace
