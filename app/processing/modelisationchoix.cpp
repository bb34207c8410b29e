#include "app/processing/modelisationchoix.h"

#include "app/graph/servicesgraphe.h"
#include "app/processing/modelisationdonnees.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/arrondie.h"
#include "shared/safecall.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::function<void(TFicheSelectionModele&)>& Repondeur() {
    static std::function<void(TFicheSelectionModele&)> r;
    return r;
}
} // namespace

void TEditDecimal::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (t.size() != 1 || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || !t[0].isPrint()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar c = t[0];
    if (!FiltreToucheDecimale(c)) return;
    QKeyEvent filtre(e->type(), e->key(), e->modifiers(), QString(c));
    QLineEdit::keyPressEvent(&filtre);
}

TFrameModelisation::TFrameModelisation(QWidget* parent) : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 1, 2, 1);
    bsSkinLabelNom = new QLabel(this);
    bsSkinLabelNom->setMinimumWidth(60);
    bsSkinCheckRadioBoxActif = new QCheckBox(this);
    bsSkinSpinEditValeur = new TEditDecimal(this);
    bsSkinSpinEditValeur->setText("0");
    bsSkinLabelValeur = new QLabel(this);
    bsSkinLabelValeur->setMinimumWidth(80);
    l->addWidget(bsSkinLabelNom);
    l->addWidget(bsSkinCheckRadioBoxActif);
    l->addWidget(bsSkinSpinEditValeur, 1);
    l->addWidget(bsSkinLabelValeur);
}

QString NomModeleAffiche(IModelisateur* m, int genre) {
    std::string nom;
    if (m) OleCheck(m->FournirNomFormule(genre, &nom));
    return Q(i18n::_(RemplaceLettresGrecquesCodees(nom)));
}

TFrameChoixModele::TFrameChoixModele(TFicheSelectionModele& fiche, int fit, const QString& nom)
    : QWidget(fiche.Contenu), Fit(fit), FFiche(fiche) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 1, 2, 1);
    img1 = new QLabel(this);
    img1->setFixedSize(32, 32);
    img1->setProperty("IndexImage", IndexImageModeles[static_cast<size_t>(fit)]);
    BoutonChoix = new QPushButton(nom, this);
    l->addWidget(img1);
    l->addWidget(BoutonChoix, 1);
    connect(BoutonChoix, &QPushButton::clicked, this, [this] { BoutonChoixClick(); });
}

void TFrameChoixModele::BoutonChoixClick() {
    FFiche.FitChoix = Fit;
    FFiche.hide();
    if (FFiche.isModal()) FFiche.done(QDialog::Accepted);
}

TFicheSelectionModele::TFicheSelectionModele(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q(i18n::_("Sélectionner un modèle...")));
    auto* l = new QVBoxLayout(this);
    bsSkinScrollBox1 = new QScrollArea(this);
    bsSkinScrollBox1->setWidgetResizable(true);
    Contenu = new QWidget;
    new QVBoxLayout(Contenu);
    bsSkinScrollBox1->setWidget(Contenu);
    l->addWidget(bsSkinScrollBox1);
    RemplitListeModeles();
    resize(260, 390);
}

void TFicheSelectionModele::RemplitListeModeles() {
    ComPtr<IModelisateur> m;
    if (ITraitement* t = TraitementGraphe()) OleCheck(t->CoModelisateur(m.Put()));
    int top = 0;
    for (int n : OrdreAffichageModeles) {
        if (!ModeleAutorise(n)) continue;
        auto* f = new TFrameChoixModele(*this, n, NomModeleAffiche(m.Get(), n));
        f->setObjectName("Dummy" + QString::number(top));
        top += f->sizeHint().height();
        Contenu->layout()->addWidget(f);
        Choix.push_back(f);
    }
}

void TFicheSelectionModele::Execute() {
    if (Repondeur()) {
        Repondeur()(*this);
        return;
    }
    exec();
}

void TFicheSelectionModele::InstalleRepondeur(std::function<void(TFicheSelectionModele&)> r) {
    Repondeur() = std::move(r);
}

TFicheEstimerValeurModele::TFicheEstimerValeurModele(IModelisateur* aClassModalisateur, QWidget* parent)
    : QDialog(parent), FClassModelisateur(aClassModalisateur) {
    setWindowTitle(Q(i18n::_("Estimer une valeur")));
    auto* l = new QHBoxLayout(this);
    l->addWidget(new QLabel(Q(i18n::_("Valeur de X")), this));
    EditValX = new TEditDecimal(this);
    EditValX->installEventFilter(this);
    l->addWidget(EditValX);
    l->addWidget(new QLabel(">>>", this));
    l->addWidget(new QLabel(Q(i18n::_("Valeur de Y")), this));
    EditValY = new QLineEdit(this);
    EditValY->setReadOnly(true);
    l->addWidget(EditValY);
}

void TFicheEstimerValeurModele::Execute(IModelisateur* aClassModalisateur, QWidget* parent) {
    TFicheEstimerValeurModele f(aClassModalisateur, parent);
    f.exec();
}

bool TFicheEstimerValeurModele::eventFilter(QObject* o, QEvent* e) {
    if (o == EditValX && e->type() == QEvent::KeyRelease) EditValXChange();
    return QDialog::eventFilter(o, e);
}

void TFicheEstimerValeurModele::EditValXChange() {
    double x = 0, y = 0;
    std::string texte;
    IArrondie* a = ArrondieGraphe();
    if (!FClassModelisateur || !a || !TexteVersFlottant(EditValX->text().toStdString(), x) ||
        FClassModelisateur->EstimerValeur(x, &y) != S_OK || !std::isfinite(y) || a->Notation(y, &texte) != S_OK) {
        EditValY->clear();
        return;
    }
    EditValY->setText(Q(texte));
}
