/*
 * Provides two windows that change existing data in place instead of producing a result curve: one
 * sorts a curve of the document, the other fills cells of a spreadsheet column with a ramp. Both
 * replace the base calculation cycle with Calcul followed by a notification to the graph, so the
 * base steps that create a result or remove it after a failure do not run. The sort window makes
 * the source its own destination, while the ramp window ignores the curve panels and reads the
 * spreadsheet selection when it calculates.
 */
#include "app/processing/fichetricourbe.h"

#include "app/graph/servicesgraphe.h"
#include "app/processing/fichetableur.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/texte/fctguid.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/flottant.h"
#include "shared/fonctioncalcul.h"
#include "shared/safecall.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace {
} // namespace

// ---- Sort

TFicheTriCourbe::TFicheTriCourbe(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(Q(i18n::_("Tri de Courbe")));
    // The base constructor sets both flags to false in its body, so they can only be changed after
    // it has run.
    NePasCreerLaCourbe = true;
    CalculJusteYpossible = true;
    LabelDestination->hide();
    bsSkinPanelDestination->hide();
    BoutonCalcul->setText(Q(i18n::_("Trier")));
    // Builds a box with two exclusive choices, the first one checked. The box becomes the parent
    // of its buttons, and BoutonCalculValide relies on that to grey a whole box through one of
    // them.
    auto groupe = [this](const char* titre, QRadioButton*& a, const char* ta, QRadioButton*& b,
                         const char* tb) {
        auto* g = new QGroupBox(Q(i18n::_(titre)));
        auto* l = new QVBoxLayout(g);
        a = new QRadioButton(Q(i18n::_(ta)));
        b = new QRadioButton(Q(i18n::_(tb)));
        a->setChecked(true);
        l->addWidget(a);
        l->addWidget(b);
        auto* bg = new QButtonGroup(g);
        bg->addButton(a);
        bg->addButton(b);
        LayoutSpecifique->addWidget(g);
    };
    groupe(N_("Ordre"), Croissant, "Croissant", Decroissant, N_("Décroissant"));
    groupe("Type", TrierY, N_("Trier les Y"), TrierX, N_("Trier les X"));
    Croissant->setObjectName("Croissant");
    Decroissant->setObjectName("Decroissant");
    TrierY->setObjectName("TrierY");
    TrierX->setObjectName("TrierX");
    // The refresh made by the base constructor could not reach this class's BoutonCalculValide,
    // and the radio buttons did not exist yet. This call sets their first real state.
    MAJFiche();
}

void TFicheTriCourbe::AffecterSource(const TGUID& idf) {
    TMemorisationTraitement& m = Memoire();
    m.SetSourceX(idf);
    m.SetSource(idf);
    m.FSource_IsX = false;
    m.FSourceX_IsY = false;
    // The sort rewrites the curve itself, hence the same GUID on both sides. A null GUID clears
    // the source but is not passed on as a destination.
    if (!TFctGuid::GuidisNull(idf)) m.SetDestination(idf);
    MAJNomCaption();
    MAJTypes();
    MAJFiche();
}

void TFicheTriCourbe::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    TFicheTraitementBase::PanelSourceDragDrop(aInfo);
    // The base handler must run first, since it records the source that is copied here as the
    // destination.
    if (!TFctGuid::GuidisNull(Memoire().Source())) Memoire().SetDestination(Memoire().Source());
    MAJTypes();
    MAJFiche();
}

// Sorting by X is offered only when the curve has its own abscissa and that variable holds at
// least one value.
void TFicheTriCourbe::MAJTypes() {
    bool avecX = false;
    if (ComPtr<ICourbe2D> c = Memoire().FournirSource()) {
        WordBool propre = WB_FALSE;
        OleCheck(c->Get_AvecX(&propre));
        int32_t n = 0;
        if (ComPtr<ICourbe1D> x = VariableTraitement(c, true)) OleCheck(x->Get_NbData(&n));
        avecX = propre && n > 0;
    }
    TrierX->setVisible(avecX);
    // Checking Y unchecks X through the button group, so a choice that has just been hidden does
    // not stay selected.
    if (!avecX) TrierY->setChecked(true);
}

bool TFicheTriCourbe::BoutonCalculValide() {
    // The choices are updated as a side effect, so each MAJFiche also brings them in line with the
    // current source.
    MAJTypes();
    bool valide = false;
    if (ComPtr<ICourbe2D> c = Memoire().FournirSource()) {
        int32_t n = 0;
        // Only the ordinates are counted, so a curve without abscissas can be sorted. Two values
        // are the minimum.
        OleCheck(VariableTraitement(c, false)->Get_NbData(&n));
        valide = n > 1;
    }
    for (QRadioButton* b : {Croissant, Decroissant, TrierY, TrierX})
        b->parentWidget()->setEnabled(valide);
    return valide;
}

void TFicheTriCourbe::EffectuerCalcul() {
    Calcul();
    AvertirGraphe(0, 0, "", 4);
}

void TFicheTriCourbe::Calcul() {
    // The document's own curve (the memory gives a copy made of its variables).
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(Memoire().Source(), c.Put()));
    // A source GUID that matches no curve of the document ends the sort without a message.
    if (!c) return;
    const WordBool croissant = ToWordBool(Croissant->isChecked());
    // isHidden reads the button's own flag, whereas isVisible would also be false whenever the
    // window itself is not shown.
    if (!TrierX->isHidden() && TrierX->isChecked())
        OleCheck(c->Trier(croissant));
    else
        OleCheck(c->TrierEx(croissant));
}

// ---- Ramp

TFicheRampe::TFicheRampe(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(Q(i18n::_("Remplir avec une rampe")));
    NePasCreerLaCourbe = true;
    for (QWidget* w :
         {static_cast<QWidget*>(LabelSource), static_cast<QWidget*>(bsSkinPanelSource),
          static_cast<QWidget*>(LabelDestination), static_cast<QWidget*>(bsSkinPanelDestination)})
        w->hide();
    BoutonCalcul->setText(Q(i18n::_("Remplir")));
    // The last parameter returns the caption when the caller needs it: showEvent has to hide the
    // caption of the point count together with its field.
    auto ligne = [this](const char* titre, QWidget* champ, QLabel** etiquette = nullptr) {
        auto* h = new QHBoxLayout;
        auto* l = new QLabel(Q(i18n::_(titre)));
        h->addWidget(l);
        h->addWidget(champ, 1);
        LayoutSpecifique->addLayout(h);
        if (etiquette) *etiquette = l;
    };
    EditRampeDepart = new QLineEdit("0");
    EditRampeDepart->setObjectName("EditRampeDepart");
    EditRampeFin = new QLineEdit("0");
    EditRampeFin->setObjectName("EditRampeFin");
    NumericEditNbPoints = new QSpinBox;
    NumericEditNbPoints->setObjectName("NumericEditNbPoints");
    NumericEditNbPoints->setRange(0, 256000);
    NumericEditNbPoints->setValue(10);
    ligne(N_("Valeur initiale :"), EditRampeDepart);
    ligne(N_("Valeur finale :"), EditRampeFin);
    ligne(N_("Nb Points :"), NumericEditNbPoints, &LabelNbPoints);
}

// Each failure, whether a missing service, a refused formula or an exception, comes out as NaN,
// which Calcul turns into a message naming the field.
double TFicheRampe::ResultatFormule(const std::string& texte) {
    try {
        ITraitement* t = TraitementGraphe();
        if (!t) return NAN;
        ComPtr<IFonctionCalcul> f;
        OleCheck(t->CoFonctionCalcul(f.Put()));
        OleCheck(f->Set_Formule(texte));
        double v = NAN;
        // The formula is evaluated at 0. A constant expression has the same value at any argument,
        // so the choice does not affect it.
        OleCheck(f->Convertir(0, &v));
        return v;
    } catch (...) {
        return NAN;
    }
}

void TFicheRampe::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    bool visible = false;
    if (TFicheTableur* t = TFicheTableur::Instance()) {
        const TSelectionTableur s = t->StringGridTableur->Selection();
        const int colonne = t->StringGridTableur->FNumeroColonneSelectionne;
        // One selected row says nothing about the length wanted, so the point count is asked for.
        // With several rows it is asked only if the selected column has no data, a column without
        // a variable counting as empty. Calcul later reads this decision from the field's
        // visibility.
        if (s.Haut == s.Bas) {
            visible = true;
        } else if (colonne >= 0) {
            ComPtr<ICourbe1D> v;
            int32_t n = 0;
            if (TManagerTableur::Courbe(t->Manager().FournirAffichage(colonne), nullptr, &v) && v)
                OleCheck(v->Get_NbData(&n));
            visible = n == 0;
        }
    }
    LabelNbPoints->setVisible(visible);
    NumericEditNbPoints->setVisible(visible);
    MAJFiche();
}

bool TFicheRampe::BoutonCalculValide() {
    TFicheTableur* t = TFicheTableur::Instance();
    if (!t) return false;
    const TSelectionTableur s = t->StringGridTableur->Selection();
    // A ramp fills a single column, so the left and right edges of the selection must coincide.
    // The base conditions on a source curve do not apply here.
    return s.Gauche == s.Droite;
}

std::string TFicheRampe::RaisonCalculImpossible() {
    if (!TFicheTableur::Instance())
        return i18n::_("Le remplissage ne peut pas commencer : le tableur n'est pas ouvert.");
    return i18n::_("Le remplissage ne peut pas commencer : sélectionnez des cellules d'une seule colonne du tableur.");
}

void TFicheRampe::EffectuerCalcul() {
    Calcul();
    AvertirGraphe(0, 0, "", 4);
}

void TFicheRampe::Calcul() {
    TFicheTableur* t = TFicheTableur::Instance();
    if (!t) return;
    // Both bounds are evaluated and checked before any cell is touched, so an invalid field leaves
    // the spreadsheet unchanged.
    const double debut = ResultatFormule(EditRampeDepart->text().toStdString());
    if (std::isnan(debut)) LeverAvertissement(i18n::_("Le champ \"Valeur initiale\" est invalide"));
    const double fin = ResultatFormule(EditRampeFin->text().toStdString());
    if (std::isnan(fin)) LeverAvertissement(i18n::_("Le champ \"Valeur finale\" est invalide"));
    const TSelectionTableur s = t->StringGridTableur->Selection();
    int premier = s.Haut, n = s.NbLignes();
    // A shown count replaces the selected rows: the column is first set to n values and filled
    // from row 0. A count of 0 changes nothing. With the field hidden, the ramp covers the
    // selected rows starting at s.Haut.
    if (!NumericEditNbPoints->isHidden()) {
        n = NumericEditNbPoints->value();
        if (n <= 0) return;
        t->ModifierNBData(s.Gauche, n, false);
        premier = 0;
    }
    // From 0 to 10 with n = 5 the step is 10 / 4, which gives 0, 2.5, 5, 7.5 and 10, both bounds
    // included.
    for (int k = 0; k < n; ++k) {
        // One row takes the initial value (k / (n - 1) has no meaning there).
        const double v = n == 1 ? debut : debut + (fin - debut) * k / (n - 1);
        t->ModifierUneData(s.Gauche, premier + k, true, FloatToStr(v));
    }
    // The display is refreshed once, after the last cell, rather than for each value.
    t->Rafraichir();
}
