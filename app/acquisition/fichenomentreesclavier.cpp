/*
 * Modal dialog that walks through a list of curve identifiers and lets the user set the name and
 * unit of each curve's ordinate. Execute prepares the list, runs the dialog, then cleans up.
 * Changes go straight to the curves, a unit as soon as it is chosen and a name on moving to
 * another ordinate or finishing, so Prepare saves the old values first and cancelling writes them
 * back. The saved lists run parallel to ListeIDF, and FIndexEnCours is the position shown, -1 when
 * there is none. Curves are looked up by identifier at each use, and one that is not found is
 * passed over.
 */
#include "app/acquisition/fichenomentreesclavier.h"

#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/base/texte/lignes.h"
#include "core/program/gestionmanager.h"
#include "shared/courbes.h"
#include "shared/unites.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The ordinate variable of the curve of that identifier (null when there is none).
ComPtr<ICourbe1D> Ordonnee(const std::string& idf) {
    TGestionManager* hub = GetGestionManager();
    if (!hub) return {};
    ComPtr<ICourbes2D> m = hub->FManagerCourbe2D();
    if (!m) return {};
    ComPtr<ICourbe2D> c;
    OleCheck(m->RechercherCourbeParIDF(TFctGuid::StringToGuidSecurise(idf), c.Put()));
    // The search can succeed and still leave c null, so the pointer is tested as well as the
    // result.
    if (!c) return {};
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    return y;
}

ComPtr<IUnites> Unites() {
    TGestionManager* hub = GetGestionManager();
    return hub ? hub->FManagerUnite() : ComPtr<IUnites>();
}

} // namespace

TFicheNomEntreesClavier::TFicheNomEntreesClavier(QWidget* parent) : QDialog(parent) {
    setObjectName("FicheNomEntreesClavier");
    setProperty("ContexteAide", 8110);
    setWindowTitle(Tr("Nom des Ordonnées Clavier"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    bsSkinLabelNumEntree = new QLabel(this);
    bsSkinLabelNumEntree->setObjectName("bsSkinLabelNumEntree");
    v->addWidget(bsSkinLabelNumEntree);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(Tr("Nom :"), this), 0, 0);
    bsSkinEditNom = new QLineEdit(this);
    bsSkinEditNom->setObjectName("bsSkinEditNom");
    g->addWidget(bsSkinEditNom, 0, 1);
    g->addWidget(new QLabel(Tr("Unité :"), this), 1, 0);
    bsSkinComboBoxUnite = new QComboBox(this);
    bsSkinComboBoxUnite->setObjectName("bsSkinComboBoxUnite");
    g->addWidget(bsSkinComboBoxUnite, 1, 1);
    v->addLayout(g);
    auto* b = new QHBoxLayout;
    bsSkinButtonPrecedent = new QPushButton(Tr("Précédent"), this);
    bsSkinButtonPrecedent->setObjectName("bsSkinButtonPrecedent");
    bsSkinButtonSuivant = new QPushButton(Tr("Suivant"), this);
    bsSkinButtonSuivant->setObjectName("bsSkinButtonSuivant");
    bsSkinButtonAnnuler = new QPushButton(Tr("Annuler"), this);
    bsSkinButtonAnnuler->setObjectName("bsSkinButtonAnnuler");
    for (QPushButton* p : {bsSkinButtonPrecedent, bsSkinButtonSuivant, bsSkinButtonAnnuler}) {
        // Otherwise a button that has the focus would become the default one and take Enter from
        // Suivant.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    // Enter in the name field therefore validates the name and moves on.
    bsSkinButtonSuivant->setDefault(true);
    v->addLayout(b);
    resize(319, 124);
    connect(bsSkinButtonPrecedent, &QPushButton::clicked, this, [this] { bsSkinButtonPrecedentClick(); });
    connect(bsSkinButtonSuivant, &QPushButton::clicked, this, [this] { bsSkinButtonSuivantClick(); });
    connect(bsSkinButtonAnnuler, &QPushButton::clicked, this, [this] { bsSkinButtonAnnulerClick(); });
    // activated is emitted on a user's choice, not by setCurrentIndex, so showing an ordinate does
    // not write its unit back.
    connect(bsSkinComboBoxUnite, &QComboBox::activated, this, [this] { bsSkinComboBoxUniteChange(); });
}

// Resets the whole state, captions included, so the same dialog can be run again with another
// list. It has to run before any edit, as the values read here are those that cancelling restores.
void TFicheNomEntreesClavier::Prepare(const std::vector<std::string>& aListeIDF) {
    ListeIDF = aListeIDF;
    ListeAnciensNoms.clear();
    ListeAnciensUnites.clear();
    FAnnule = false;
    for (const std::string& idf : ListeIDF) {
        std::string nom, unite;
        if (ComPtr<ICourbe1D> y = Ordonnee(idf)) {
            OleCheck(y->Get_Nom(&nom));
            OleCheck(y->Get_Unite(&unite));
        }
        // Pushed even when the ordinate was not found, with empty texts, so that index i means the
        // same ordinate in the three lists.
        ListeAnciensNoms.push_back(nom);
        ListeAnciensUnites.push_back(unite);
    }
    {
        const QSignalBlocker s(bsSkinComboBoxUnite);
        bsSkinComboBoxUnite->clear();
        if (ComPtr<IUnites> u = Unites()) {
            std::string l1, l2;
            // The row in the combo box is used as the unit's index by Affiche and
            // bsSkinComboBoxUniteChange, so the order matters: list 1 whole, then list 2. If list
            // 1 has 10 lines, the first line of list 2 is row 10.
            OleCheck(u->Get_ListeNoms(1, &l1));
            OleCheck(u->Get_ListeNoms(2, &l2));
            for (const std::string& texte : {l1, l2})
                for (const std::string& l : LignesTexte(texte))
                    bsSkinComboBoxUnite->addItem(QString::fromStdString(AjouteFamilleUnites(l)));
        }
    }
    bsSkinButtonPrecedent->setVisible(false);
    bsSkinButtonSuivant->setText(Tr("Suivant"));
    FIndexEnCours = ListeIDF.empty() ? -1 : 0;
    Affiche(FIndexEnCours);
    // A single ordinate is both first and last, so the button finishes at once.
    if (ListeIDF.size() == 1) bsSkinButtonSuivant->setText(Tr("Terminer"));
}

// Closing by Escape or by the window's cross does not go through the cancel button: FAnnule is
// still false and the old values are restored here. This must come before the lists are cleared,
// since the restoration reads them.
void TFicheNomEntreesClavier::Termine(int resultat) {
    if (resultat != QDialog::Accepted && !FAnnule) bsSkinButtonAnnulerClick();
    ListeIDF.clear();
    ListeAnciensNoms.clear();
    ListeAnciensUnites.clear();
    FIndexEnCours = -1;
}

int TFicheNomEntreesClavier::Execute(const std::vector<std::string>& aListeIDF) {
    Prepare(aListeIDF);
    const int r = exec();
    Termine(r);
    return r;
}

// Reads the name and unit from the curve each time, so coming back to an ordinate shows what was
// stored. An index out of range clears the name and shows the label without a number.
void TFicheNomEntreesClavier::Affiche(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(ListeIDF.size())) {
        bsSkinEditNom->clear();
        bsSkinLabelNumEntree->setText(Tr("Ordonnée clavier n°"));
        return;
    }
    std::string nom, unite;
    if (ComPtr<ICourbe1D> y = Ordonnee(ListeIDF[static_cast<size_t>(i)])) {
        OleCheck(y->Get_Nom(&nom));
        OleCheck(y->Get_Unite(&unite));
    }
    bsSkinEditNom->setText(QString::fromStdString(nom));
    int32_t index = -1;
    if (ComPtr<IUnites> u = Unites())
        if (Failed(u->RetrouveIndexUniteText(unite, &index))) index = -1;
    const QSignalBlocker s(bsSkinComboBoxUnite);
    // An unknown unit, or an index beyond the rows, leaves the combo box with no selection.
    bsSkinComboBoxUnite->setCurrentIndex(index < bsSkinComboBoxUnite->count() ? index : -1);
    // Positions start at 0 and the label at 1: index 0 is shown as n°1.
    bsSkinLabelNumEntree->setText(Tr("Ordonnée clavier n°") + QString::number(i + 1));
}

// The button's caption is itself the "last ordinate" state, so the translations of "Suivant" and
// "Terminer" must differ.
bool TFicheNomEntreesClavier::Terminer() const { return bsSkinButtonSuivant->text() == Tr("Terminer"); }

// Returns false only when the name is refused, after showing the reason. With no current ordinate,
// or one that is not found, there is nothing to store and the user may move on.
bool TFicheNomEntreesClavier::ValideNom() {
    if (FIndexEnCours < 0) return true;
    ComPtr<ICourbe1D> y = Ordonnee(ListeIDF[static_cast<size_t>(FIndexEnCours)]);
    if (!y) return true;
    try {
        OleCheck(y->Set_Nom(bsSkinEditNom->text().toStdString()));
    } catch (const std::exception& e) {
        TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
        return false;
    }
    return true;
}

void TFicheNomEntreesClavier::bsSkinButtonSuivantClick() {
    bsSkinButtonPrecedent->setVisible(true);
    // A refused name keeps the window on the same ordinate.
    if (!ValideNom()) return;
    if (!Terminer()) {
        // Tests whether the next ordinate is the last, before the index moves: with 3 ordinates
        // and index 1, 3 == 1 + 2, so index 2 is shown with "Terminer".
        if (static_cast<int32_t>(ListeIDF.size()) == FIndexEnCours + 2) bsSkinButtonSuivant->setText(Tr("Terminer"));
        ++FIndexEnCours;
        Affiche(FIndexEnCours);
        return;
    }
    accept();
}

void TFicheNomEntreesClavier::bsSkinButtonPrecedentClick() {
    bsSkinButtonPrecedent->setVisible(FIndexEnCours != 1);
    if (!ValideNom()) return;
    if (FIndexEnCours <= 0) return;
    --FIndexEnCours;
    // The ordinate now shown has at least one after it, so the button must go forward again and
    // not finish.
    bsSkinButtonSuivant->setText(Tr("Suivant"));
    Affiche(FIndexEnCours);
}

// Stores the unit at once, without waiting for Suivant. The row gives the unit's index, from which
// its identifier is obtained; that identifier is what the curve receives, not the text of the row.
void TFicheNomEntreesClavier::bsSkinComboBoxUniteChange() {
    if (FIndexEnCours < 0) return;
    const int i = bsSkinComboBoxUnite->currentIndex();
    ComPtr<IUnites> u = Unites();
    ComPtr<ICourbe1D> y = Ordonnee(ListeIDF[static_cast<size_t>(FIndexEnCours)]);
    if (i < 0 || !u || !y) return;
    std::string idf;
    OleCheck(u->Get_IDFUnite(i, &idf));
    OleCheck(y->Set_Unite(idf));
}

void TFicheNomEntreesClavier::bsSkinButtonAnnulerClick() {
    // Set before reject() ends the dialog, so that Termine does not restore a second time.
    FAnnule = true;
    // Goes through the whole list, including ordinates that were never shown, which simply get
    // their own values again.
    for (size_t i = 0; i < ListeIDF.size(); ++i)
        if (ComPtr<ICourbe1D> y = Ordonnee(ListeIDF[i])) {
            try {
                OleCheck(y->Set_Nom(ListeAnciensNoms[i]));
            } catch (const std::exception&) {
                // A name taken meanwhile by another ordinate of the list: its unit still comes back.
            }
            OleCheck(y->Set_Unite(ListeAnciensUnites[i]));
        }
    reject();
}
