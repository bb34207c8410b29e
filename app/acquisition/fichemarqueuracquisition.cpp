/*
 * Lets the user edit the document's acquisition markers through a list on the left and name, time
 * and description fields on the right. A row of the list doubles as the marker's index in the
 * document, so the two must change together. The handlers fetch the markers again at each call and
 * keep no copy, and typed edits reach the document at once. FRemplissage is raised while code
 * fills the widgets, so that their change signals are not taken for user edits; the selected
 * marker is then shown once the flag is down.
 */
#include "app/acquisition/fichemarqueuracquisition.h"

#include "app/main/fichemainbase.h"
#include "app/widgets/collage.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/program/gestionmanager.h"
#include "shared/marqueurs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The caller makes sure that m is not null; a failing call leaves through OleCheck.
std::string Nom(IMarqueur* m) {
    std::string s;
    OleCheck(m->Get_Nom(&s));
    return s;
}

} // namespace

// Units are taken off from the largest down, the remainder going to the next: 3725.3 gives 1 h and
// leaves 125.3, then 2 min and leaves 5.3. A unit worth zero is left out, so 3600 gives "1 h ".
std::string TexteTempsMarqueur(double aSecondes) {
    // Tested first because comparisons with NaN are false: no branch below would run and the text
    // would be empty.
    if (std::isnan(aSecondes)) return i18n::_("A définir lors de la prochaine acquisition");
    double t = aSecondes;
    // Below one second the tenth is kept, so that the text is never empty.
    if (t < 1) return FloatToStrFixed(std::nearbyint(std::max(t, 0.0) * 10) / 10, 15, 1) + " s ";
    std::string r;
    // Only the word is translated; the blanks around it are added here, so the parts can be
    // appended without a separator.
    auto unite = [](const char* mot) {
        char tampon[64];
        std::snprintf(tampon, sizeof tampon, " %s ", i18n::_(mot).c_str());
        return std::string(tampon);
    };
    if (t >= 3600) {
        // Cut, not rounded, so that the rest stays for the minutes: 7199 gives 1 h and leaves
        // 3599.
        const long long h = static_cast<long long>(std::trunc(t)) / 3600;
        r += std::to_string(h) + unite("h");
        t -= static_cast<double>(h) * 3600;
    }
    if (t >= 60) {
        const long long m = static_cast<long long>(std::trunc(t)) / 60;
        r += std::to_string(m) + unite("min");
        t -= static_cast<double>(m) * 60;
    }
    if (t >= 1) r += FloatToStr(std::nearbyint(t * 10) / 10) + " s ";
    return r;
}

TFicheMarqueurAcquisition::TFicheMarqueurAcquisition(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheMarqueurAcquisition");
    setProperty("ContexteAide", 6600);
    setWindowTitle(Tr("Marqueurs d'acquisition"));
    auto* h = new QHBoxLayout(this);
    ListBoxMarqueurAcquisition = new QListWidget(this);
    ListBoxMarqueurAcquisition->setObjectName("ListBoxMarqueurAcquisition");
    h->addWidget(ListBoxMarqueurAcquisition, 1);
    auto* droite = new QVBoxLayout;
    LabelAide = new QLabel(Tr("En cours d'acquisition, appuyer sur F12 pour placer les marqueurs"), this);
    LabelAide->setWordWrap(true);
    droite->addWidget(LabelAide);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(Tr("Nom"), this), 0, 0);
    EditNom = new QLineEdit(this);
    EditNom->setObjectName("EditNom");
    g->addWidget(EditNom, 0, 1);
    g->addWidget(new QLabel(Tr("Acquis au temps"), this), 1, 0);
    EditTemps = new QLineEdit(this);
    EditTemps->setObjectName("EditTemps");
    // The time is for display: no handler writes it back to the marker.
    EditTemps->setEnabled(false);
    g->addWidget(EditTemps, 1, 1);
    droite->addLayout(g);
    bsSkinExPanelDescription = new QGroupBox(Tr("Description"), this);
    auto* d = new QVBoxLayout(bsSkinExPanelDescription);
    bsSkinMemoDescription = new TEditeurTexteBrut(bsSkinExPanelDescription);
    bsSkinMemoDescription->setObjectName("bsSkinMemoDescription");
    d->addWidget(bsSkinMemoDescription);
    droite->addWidget(bsSkinExPanelDescription, 1);
    auto* b = new QHBoxLayout;
    bsSkinButtonNouveau = new QPushButton(Tr("Nouveau"), this);
    bsSkinButtonNouveau->setObjectName("bsSkinButtonNouveau");
    bsSkinButtonSupprimer = new QPushButton(Tr("Supprimer"), this);
    bsSkinButtonSupprimer->setObjectName("bsSkinButtonSupprimer");
    bsSkinButtonFermer = new QPushButton(Tr("Fermer"), this);
    bsSkinButtonFermer->setObjectName("bsSkinButtonFermer");
    for (QPushButton* p : {bsSkinButtonNouveau, bsSkinButtonSupprimer, bsSkinButtonFermer}) {
        // In a dialog, Enter typed in the name field would press an auto-default button and so
        // add, delete or close.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    droite->addLayout(b);
    h->addLayout(droite, 1);
    resize(480, 300);
    // The signal also fires when code clears, adds or removes rows; that code mutes it with the
    // flag and calls the handler itself afterwards.
    connect(ListBoxMarqueurAcquisition, &QListWidget::currentRowChanged, this, [this] {
        if (!FRemplissage) ListBoxMarqueurAcquisitionClick();
    });
    connect(bsSkinButtonNouveau, &QPushButton::clicked, this, [this] { bsSkinButtonNouveauClick(); });
    connect(bsSkinButtonSupprimer, &QPushButton::clicked, this, [this] { bsSkinButtonSupprimerClick(); });
    connect(bsSkinButtonFermer, &QPushButton::clicked, this, [this] { close(); });
    // textChanged also fires on setText: without the test, showing a marker would write its name
    // back and redraw the graphs.
    connect(EditNom, &QLineEdit::textChanged, this, [this] {
        if (!FRemplissage) EditNomChange();
    });
    connect(bsSkinMemoDescription, &QPlainTextEdit::textChanged, this, [this] {
        if (!FRemplissage) bsSkinMemoDescriptionChange();
    });
}

// Asked for at each use instead of being kept; null when there is no manager, which callers have
// to test.
ComPtr<IMarqueurs> TFicheMarqueurAcquisition::Marqueurs() const {
    TGestionManager* hub = GetGestionManager();
    return hub ? hub->FManagerMarqueurAcquisition() : ComPtr<IMarqueurs>();
}

// Null when no row is selected, when there is no marker collection, or when the row is past the
// end, as can happen if markers were removed elsewhere after the list was filled.
ComPtr<IMarqueur> TFicheMarqueurAcquisition::Selectionne() const {
    const int ligne = ListBoxMarqueurAcquisition->currentRow();
    ComPtr<IMarqueurs> m = Marqueurs();
    if (ligne < 0 || !m) return {};
    int32_t n = 0;
    OleCheck(m->Get_NbElement(&n));
    if (ligne >= n) return {};
    ComPtr<IMarqueur> r;
    OleCheck(m->Get_Marqueur(ligne, r.Put()));
    return r;
}

void TFicheMarqueurAcquisition::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    Remplit();
}

void TFicheMarqueurAcquisition::Remplit() {
    FRemplissage = true;
    ListBoxMarqueurAcquisition->clear();
    if (ComPtr<IMarqueurs> m = Marqueurs()) {
        int32_t n = 0;
        OleCheck(m->Get_NbElement(&n));
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IMarqueur> k;
            OleCheck(m->Get_Marqueur(i, k.Put()));
            // A null marker still gets an empty line: skipping it would shift the following rows
            // against their indexes.
            ListBoxMarqueurAcquisition->addItem(k ? Q(Nom(k.Get())) : QString());
        }
    }
    // On an empty list this is -1, meaning no current row, and the fields end up cleared and
    // disabled.
    ListBoxMarqueurAcquisition->setCurrentRow(ListBoxMarqueurAcquisition->count() - 1);
    FRemplissage = false;
    // Has to follow the lowering of the flag, since the signal was muted and the handler manages
    // the flag itself.
    ListBoxMarqueurAcquisitionClick();
}

// Lowers the flag on exit whatever its value on entry, so it must not be called in the middle of
// another filling. Without a selected marker the fields are disabled, as there would be nothing to
// receive the text.
void TFicheMarqueurAcquisition::ListBoxMarqueurAcquisitionClick() {
    FRemplissage = true;
    if (ComPtr<IMarqueur> k = Selectionne()) {
        std::string description;
        double t = 0;
        OleCheck(k->Get_Description(&description));
        OleCheck(k->Get_Temps(&t));
        EditNom->setEnabled(true);
        bsSkinMemoDescription->setEnabled(true);
        EditNom->setText(Q(Nom(k.Get())));
        bsSkinMemoDescription->setPlainText(Q(description));
        EditTemps->setText(Q(TexteTempsMarqueur(t)));
    } else {
        EditNom->clear();
        bsSkinMemoDescription->clear();
        EditTemps->clear();
        EditNom->setEnabled(false);
        bsSkinMemoDescription->setEnabled(false);
    }
    FRemplissage = false;
}

void TFicheMarqueurAcquisition::bsSkinButtonNouveauClick() {
    ComPtr<IMarqueurs> m = Marqueurs();
    if (!m) return;
    int32_t index = 0;
    OleCheck(m->Ajoute(&index));
    ComPtr<IMarqueur> k;
    OleCheck(m->Get_Marqueur(index, k.Put()));
    FRemplissage = true;
    // The line goes last, and Selectionne will read the marker by that row: this relies on Ajoute
    // putting the new marker at the end.
    ListBoxMarqueurAcquisition->addItem(k ? Q(Nom(k.Get())) : QString());
    ListBoxMarqueurAcquisition->setCurrentRow(ListBoxMarqueurAcquisition->count() - 1);
    FRemplissage = false;
    ListBoxMarqueurAcquisitionClick();
}

void TFicheMarqueurAcquisition::bsSkinButtonSupprimerClick() {
    // This test also ensures that the row is valid and that Marqueurs() is not null for the lines
    // below.
    if (!Selectionne()) return;
    const int ligne = ListBoxMarqueurAcquisition->currentRow();
    OleCheck(Marqueurs()->Supprime(ligne));
    FRemplissage = true;
    // takeItem hands the item over to the caller, hence the delete. It can also move the current
    // row, which is why the signal is muted and the fields are refreshed just after.
    delete ListBoxMarqueurAcquisition->takeItem(ligne);
    FRemplissage = false;
    ListBoxMarqueurAcquisitionClick();
    RedessineMarqueurs(false);
}

void TFicheMarqueurAcquisition::EditNomChange() {
    ComPtr<IMarqueur> k = Selectionne();
    if (!k) return;
    OleCheck(k->Set_Nom(EditNom->text().toStdString()));
    // The name is read back, so the list shows what the marker kept even if it differs from the
    // typed text.
    if (QListWidgetItem* it = ListBoxMarqueurAcquisition->currentItem()) it->setText(Q(Nom(k.Get())));
    RedessineMarqueurs(true);
}

// Stored at each change like the name, but with no redraw of the graphs.
void TFicheMarqueurAcquisition::bsSkinMemoDescriptionChange() {
    if (ComPtr<IMarqueur> k = Selectionne()) OleCheck(k->Set_Description(bsSkinMemoDescription->toPlainText().toStdString()));
}

// Does nothing without a main window or a work plan. The graph and the display of a visible window
// are tested separately, since either may be null.
void TFicheMarqueurAcquisition::RedessineMarqueurs(bool noms) {
    TFicheMainBase* fiche = TFicheMainBase::Instance();
    IPlanDeTravailNotifie* plan = fiche ? fiche->PlanDeTravail() : nullptr;
    if (!plan) return;
    for (const TFenetreVisible& f : plan->FenetresVisibles()) {
        if (f.Graphe) f.Graphe->TraceLesMarqueurAcquisition();
        if (noms && f.Afficheur) f.Afficheur->RafraichirNomCouleurUnite();
    }
}
