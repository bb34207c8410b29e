// A calculation that cannot start says why: a click on a processing window's greyed "Calcul" button
// (no curve, a curve of one point or of points all at one abscissa, no second curve, no model, no mass,
// no spreadsheet) gives the user one message saying what is missing.
#include "app/processing/fichederivee.h"
#include "app/processing/ficheintensiterespiratoire.h"
#include "app/processing/fichemodelisation.h"
#include "app/processing/fichetricourbe.h"
#include "tests/app/modelisation_environnement.h"

#include <QMouseEvent>
#include <QPushButton>

#include <functional>

namespace {

// Checks that a greyed calculation button explains itself when clicked. A table pairs a way of
// preparing a window, with one thing missing, with the exact message expected. One loop then
// builds each window, clicks beside the button and on it, and compares the messages collected by
// the base fixture. A last part clicks an enabled button to show that the same gesture then
// computes without a message.
class CalculImpossible : public EnvironnementModelisation {
protected:
    // The left button pressed and released at that point of the button, as the mouse does.
    static void Clic(QPushButton* b, QPoint p) {
        // On release the left button is no longer among those held, hence NoButton in the state
        // although it is still the button that caused the event.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, b->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // Sent straight to the button and handled before the call returns, so the messages can
            // be read at once.
            QApplication::sendEvent(b, &e);
        }
    }
    // A null source or a model of 0 skips that step, which is how the cases without a curve or
    // without a model are made.
    TFicheModelisation* Modelisation(const ComPtr<ICourbe2D>& source, int modele) {
        auto* f = Fiche<TFicheModelisation>();
        if (source) f->PanelSourceDragDrop(Info(source));
        if (modele) Choisit(f, modele);
        return f;
    }
};

TEST_F(CalculImpossible, BoutonGriseDitPourquoi) {
    const auto u = Courbe("U", {0, 1, 2, 3}, {1, 3, 2, 5});
    const auto seul = Courbe("P", {0}, {1});
    const auto meme = Courbe("Z", {0, 0, 0, 0}, {1, 3, 2, 5});
    // The windows are built by functions so that each is created only when the loop reaches its
    // case.
    struct Cas {
        const char* quoi;
        std::function<TFicheTraitementBase*()> fenetre;
        std::string message;
    } cas[] = {
        {"dérivée sans courbe", [&] { return Fiche<TFicheDerivee>(); },
         "Le calcul ne peut pas commencer : aucune courbe n'a été déposée. Glissez une courbe de la liste des "
         "courbes sur la fenêtre."},
        {"dérivée d'un point",
         [&] {
             auto* f = Fiche<TFicheDerivee>();
             f->PanelSourceDragDrop(Info(seul));
             return f;
         },
         "Le calcul ne peut pas commencer : la courbe a moins de deux points."},
        {"modélisation d'une courbe de points à la même abscisse", [&] { return Modelisation(meme, 2); },
         "Le calcul ne peut pas commencer : les points de la courbe ont tous la même abscisse."},
        {"modélisation sans courbe", [&] { return Modelisation(nullptr, 0); },
         "Le calcul ne peut pas commencer : aucune courbe n'a été déposée. Glissez une courbe de la liste des "
         "courbes sur la fenêtre."},
        {"modélisation sans modèle", [&] { return Modelisation(u, 0); },
         "Le calcul ne peut pas commencer : aucun modèle n'a été choisi. Choisissez-en un avec le bouton « Choisir "
         "un modèle »."},
        {"intensité sans volume",
         [&] {
             auto* f = Fiche<TFicheIntensiteRespiratoire>();
             f->PanelSourceDragDrop(Info(u));
             // The mass is filled in so that the second curve is the only thing missing.
             f->bsSkinEditMasse->setText("70");
             return f;
         },
         "Le calcul ne peut pas commencer : la deuxième courbe n'a pas été déposée."},
        {"intensité sans masse",
         [&] {
             auto* f = Fiche<TFicheIntensiteRespiratoire>();
             f->PanelSourceDragDrop(Info(u));
             // The same curve serves for both sources; only the mass is then missing.
             f->PanelSource2DragDrop(Info(u));
             return f;
         },
         "Le calcul ne peut pas commencer : la masse du sujet n'a pas été indiquée."},
        {"rampe sans tableur", [&] { return Fiche<TFicheRampe>(); },
         "Le remplissage ne peut pas commencer : le tableur n'est pas ouvert."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        TFicheTraitementBase* f = c.fenetre();
        f->show();
        ASSERT_FALSE(f->BoutonCalcul->isEnabled());
        // Preparing the window may have left messages; only those of the clicks count.
        Messages.clear();
        // Beside the button: nothing.
        Clic(f->BoutonCalcul, QPoint(-3, -3));
        // The event reaches the button even for a point outside it, so whoever handles it must
        // check the position.
        EXPECT_TRUE(Messages.empty());
        Clic(f->BoutonCalcul, f->BoutonCalcul->rect().center());
        // Comparing the whole list also catches a message given twice, once for the press and once
        // for the release.
        EXPECT_EQ(Textes(), std::vector<std::string>{c.message});
        f->hide();
    }

    // The button enabled: the click computes, with no message.
    auto* f = Modelisation(u, 2);
    f->show();
    ASSERT_TRUE(f->BoutonCalcul->isEnabled());
    Messages.clear();
    Clic(f->BoutonCalcul, f->BoutonCalcul->rect().center());
    // The front message is read only when the check fails, thus when the list is not empty.
    EXPECT_TRUE(Messages.empty()) << Messages.front().Texte;
    // Exactly one calculation for a press and a release.
    EXPECT_EQ(f->NbCalculs, 1);
    EXPECT_FALSE(f->DernierCalculArrete);
    f->hide();
}

} // namespace
