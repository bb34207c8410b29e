// The input pop-up menu of the acquisition panel (ranges, user sensors) and the unit combo's typing.
#include "tests/app/panneau_environnement.h"

#include "app/acquisition/outilscarte.h"
#include "app/graph/ficheproprietecourbe.h"
#include "core/base/texte/fctguid.h"
#include "core/base/langue/i18n.h"

#include <QAbstractItemView>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QMenu>

namespace {

class PanneauMenu : public PanneauFenetre {};

TEST_F(PanneauMenu, CalibreChoisiArriveALaCarteEtResteCoche) {
    ComPtr<IEntrees> entree = outilscarte::Entree(2);
    ASSERT_TRUE(entree);
    f->GestionPopupEntree(2);
    f->bsSkinPopupMenu_EntreePopup();
    EXPECT_EQ(f->ENTREE1->text(), QString::fromStdString(i18n::_("ENTREE n°")) + "3");
    EXPECT_TRUE(f->ItemsCalibre[0]->isChecked());
    // The Q7 box has no range to offer.
    EXPECT_FALSE(f->ItemsCalibre[0]->isVisible());
    EXPECT_FALSE(f->SeparateurCalibre->isVisible());

    f->ItemsCalibre[2]->trigger();
    int32_t calibre = -1;
    OleCheck(entree->Get_IndexCalibreActif(&calibre));
    EXPECT_EQ(calibre, 2);
    // Reopened on another input, then on this one: each shows its own range.
    f->GestionPopupEntree(1);
    EXPECT_TRUE(f->ItemsCalibre[0]->isChecked());
    f->GestionPopupEntree(2);
    EXPECT_TRUE(f->ItemsCalibre[2]->isChecked());
    EXPECT_FALSE(f->ItemsCalibre[0]->isChecked());
    OleCheck(entree->Set_IndexCalibreActif(0));

    // Beyond the card's inputs the menu keeps its input.
    f->GestionPopupEntree(99);
    EXPECT_EQ(f->TagMenuEntree, 2);
}

// "Propriétés de la courbe" opens the curve window on the input's curve, or, for the XY abscissa, on the
// input as a virtual XY input (no abscissa to edit).
TEST_F(PanneauMenu, ProprietesDeLaCourbeDeLEntree) {
    IManagerAcquisition* m = outilscarte::Manager();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(TFicheProprieteCourbe::Instance(), nullptr);
    Entrees({0, 1});
    std::string idf;
    OleCheck(m->IDFCourbe(0, &idf));
    ASSERT_FALSE(TFctGuid::StringGuidisNull(idf));
    ComPtr<ICourbe2D> c;
    OleCheck(fiche->GestionManager()->FManagerCourbe2D()->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf),
                                                                                 c.Put()));
    ASSERT_TRUE(c);
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    std::string nom;
    OleCheck(y->Get_Nom(&nom));
    // The window's name and whether its abscissa shows, then "Annuler".
    auto Ouvre = [](const std::function<void()>& action) {
        std::pair<std::string, bool> r{"-", false};
        QTimer::singleShot(0, [&r] {
            auto* w = qobject_cast<TFicheProprieteCourbe*>(QApplication::activeModalWidget());
            if (!w) return;
            r = {w->EditNomY->text().toStdString(), w->EditNomX->isVisible()};
            w->BoutonAnnuler->click();
        });
        action();
        // When nothing opened, the check runs now, while r lives.
        QCoreApplication::processEvents();
        return r;
    };
    f->GestionPopupEntree(0);
    ASSERT_TRUE(f->Propritdelacourbe1->isEnabled());
    EXPECT_EQ(Ouvre([&] { f->Propritdelacourbe1->trigger(); }).first, nom);
    // Notification 22 shows the curve it names; an identifier that is no curve's shows nothing.
    EXPECT_EQ(Ouvre([&] { fiche->Dispatcheur().Distribue(0, 0, idf, 22); }).first, nom);
    EXPECT_EQ(Ouvre([&] { fiche->Dispatcheur().Distribue(0, 0, "pas un identifiant", 22); }).first, "-");

    Page(f->TS_XY);
    f->TagAbscisse = 1;
    f->GestionPopupEntree(1);
    ASSERT_TRUE(f->Propritdelacourbe1->isEnabled());
    const auto xy = Ouvre([&] { f->Propritdelacourbe1->trigger(); });
    EXPECT_NE(xy.first, "-");
    EXPECT_FALSE(xy.second);
}

TEST_F(PanneauMenu, AucunCapteurUtilisateurSurUnePaireDifferentielle) {
    IManagerAcquisition* m = outilscarte::Manager();
    ASSERT_NE(m, nullptr);
    Entrees({});
    f->CaseDiffs[1]->setChecked(true);
    f->CaseDiffs[1]->show();
    f->PanelEA[1]->click();
    ASSERT_TRUE(f->PanelEA[5]->isChecked());

    f->GestionPopupEntree(1);
    // The list is rebuilt at each opening, never piling up.
    const qsizetype items = f->CapteurUtilisateur1->actions().size();
    f->GestionPopupEntree(1);
    EXPECT_EQ(f->CapteurUtilisateur1->actions().size(), items);

    f->Aucun1->trigger();
    int32_t capteur = 0;
    OleCheck(m->Get_CapteurUtilisateur(1, &capteur));
    EXPECT_EQ(capteur, -1);
    OleCheck(m->Get_CapteurUtilisateur(5, &capteur));
    EXPECT_EQ(capteur, -1);
    EXPECT_FALSE(f->PanelEA[5]->isChecked());
    EXPECT_TRUE(f->Aucun1->isChecked());
}

TEST_F(PanneauMenu, FrappeDansLaListeDesUnites) {
    fiche->show();
    f->show();
    ASSERT_TRUE(f->isVisible());
    f->ChargeUnite();
    QComboBox* c = f->EditUniteAbscisse;
    ASSERT_GT(c->count(), 1);
    const QString nom = c->itemText(c->count() - 1);
    ASSERT_FALSE(nom.isEmpty());
    // The first unit, from the top, whose name begins with the typed text, whatever the case.
    const auto premier = [c](const QString& tape) {
        for (int k = 0; k < c->count(); ++k)
            if (c->itemText(k).toUpper().startsWith(tape.toUpper())) return k;
        return -1;
    };
    struct Cas {
        QString tape;
        int index;      // expected item, -1 unchanged
        bool deroulee;  // list dropped down
    };
    const int avant = c->currentIndex();
    const QString initiale = nom.left(1).toLower();
    const QString exact = nom.toLower();
    const Cas cas[] = {
        {initiale, premier(initiale), c->itemText(premier(initiale)).toUpper() != initiale.toUpper()},
        {"§§ aucune unité", -1, false},
        {exact, premier(exact), c->itemText(premier(exact)).toUpper() != exact.toUpper()},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.tape.toStdString());
        const QSignalBlocker b(c);
        c->setCurrentIndex(avant);
        f->EditUniteAbscisseChange(k.tape);
        EXPECT_EQ(c->currentIndex(), k.index < 0 ? avant : k.index);
        EXPECT_EQ(c->view()->isVisible(), k.deroulee);
        c->hidePopup();
    }
    EXPECT_TRUE(f->ModifOk);
}

} // namespace
