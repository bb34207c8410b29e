/*
 * Shows and edits the name, unit and value of one constant of the document. Prepare finds the
 * constant by its identifier, remembers its index and fills the fields; AfficheProporieteDe opens
 * the dialog only if that succeeded. The OK button calls Valide, which reads and checks the
 * fields, writes them to the constants, then notifies the graph and the table. A refusal or an
 * exception leaves the dialog open with the input intact.
 */
#include "app/graph/ficheproprieteconstante.h"

#include "app/graph/comboboxunite.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/processing/fichetableur.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "shared/arrondie.h"
#include "shared/constantes.h"
#include "shared/runtime.h"
#include "shared/tableur.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The pointer is empty when there is no current edition; both callers test it.
ComPtr<IConstantes> ConstantesDocument() {
    ComPtr<IConstantes> c;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Constantes(c.Put()));
    return c;
}

// Keys the value accepts: digits, sign, exponent letter, separators, space and the editing keys.
bool ToucheValeurAdmise(const QKeyEvent& k) {
    switch (k.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: return true;
    default: break;
    }
    // Lets shortcuts such as copy and paste through. Pasted text is not filtered key by key, so
    // Valide still has to parse whatever the field holds.
    if (k.modifiers() & Qt::ControlModifier) return true;
    const QString t = k.text();
    // Keys that produce no text, such as the function keys, are refused here.
    if (t.size() != 1) return false;
    const QChar c = t.at(0);
    // isDigit() also accepts the digits of other scripts, hence the limit to ASCII.
    return c.isDigit() && c.unicode() < 128 ? true : QString(" -eE.,").contains(c);
}

} // namespace

TFicheProprieteConstante::TFicheProprieteConstante() {
    setObjectName("FicheProprieteConstante");
    setWindowTitle(Tr("Propriétés de..."));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    EditNom = new QLineEdit;
    EditNom->setObjectName("EditNom");
    EditUnite = new TComboBoxUnite;
    EditUnite->setObjectName("EditUnite");
    EditValeur = new QLineEdit;
    EditValeur->setObjectName("EditValeur");
    EditValeur->installEventFilter(this);
    f->addRow(Tr("Nom"), EditNom);
    f->addRow(Tr("Unité"), EditUnite);
    f->addRow(Tr("Valeur"), EditValeur);
    v->addLayout(f);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    BoutonOK = new QPushButton(Q(MsgOK()));
    BoutonOK->setObjectName("BoutonOK");
    BoutonAnnuler = new QPushButton(Q(MsgAnnuler()));
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    // Keeps Return in a field from pressing one of the dialog's buttons.
    BoutonOK->setAutoDefault(false);
    BoutonAnnuler->setAutoDefault(false);
    h->addWidget(BoutonOK);
    h->addWidget(BoutonAnnuler);
    v->addLayout(h);
    connect(BoutonOK, &QPushButton::clicked, this, [this] {
        if (Valide()) accept();
    });
    connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    resize(300, 150);
}

// Null when the window at index 39 is not of this class.
TFicheProprieteConstante* TFicheProprieteConstante::Instance() {
    return qobject_cast<TFicheProprieteConstante*>(GestionFiche().FicheParIndex(39));
}

// Returns false, with no constant selected, when the identifier is empty or unknown. The unit list
// is filled first because AfficheUnite chooses from it later.
bool TFicheProprieteConstante::Prepare(const std::string& aIDFConstante) {
    EditUnite->Remplir();
    // Cleared before the search: after a failure Valide then refuses instead of writing to the
    // constant shown earlier.
    FIndexConstanteSelectionnee = -1;
    const ComPtr<IConstantes> c = ConstantesDocument();
    if (!c || aIDFConstante.empty()) return false;
    int32_t index = -1, n = 0;
    OleCheck(c->IndexParIDF(aIDFConstante, &index));
    OleCheck(c->Get_NbConstante(&n));
    if (index < 0 || index >= n) return false;
    FIndexConstanteSelectionnee = index;
    std::string nom, unite;
    OleCheck(c->Get_Nom(index, &nom));
    OleCheck(c->Get_Unite(index, &unite));
    double valeur = NaNGraphe();
    // The value is asked for by name, so the name must be read from the index first.
    OleCheck(c->Get_ValeurParNom(nom, &valeur));
    std::string texte;
    // The rounding service writes the number when there is one, and FloatToStr does otherwise.
    // Valide parses this text again, so what is saved is what the field shows.
    if (IArrondie* a = ArrondieGraphe())
        OleCheck(a->Notation(valeur, &texte));
    else
        texte = FloatToStr(valeur);
    EditNom->setText(Q(nom));
    EditUnite->AfficheUnite(unite);
    EditValeur->setText(Q(texte));
    setWindowTitle(Q(MsgProprietesDe() + nom));
    return true;
}

void TFicheProprieteConstante::AfficheProporieteDe(const std::string& aIDFConstante) {
    if (!Prepare(aIDFConstante)) return;
    exec();
}

// Returns true once everything is applied; false keeps the dialog open.
bool TFicheProprieteConstante::Valide() {
    const ComPtr<IConstantes> c = ConstantesDocument();
    if (!c || FIndexConstanteSelectionnee < 0) return false;
    try {
        const int32_t i = FIndexConstanteSelectionnee;
        std::string ancien;
        OleCheck(c->Get_Nom(i, &ancien));
        const std::string nom = EditNom->text().trimmed().toStdString();
        // Every field is checked before any is applied.
        if (QString::fromStdString(nom).toUpper() != QString::fromStdString(ancien).toUpper()) {
            WordBool existe = WB_FALSE;
            OleCheck(c->Existe(nom, &existe));
            if (existe) {
                TQuestionneur::Informe(TTypeDialogue::Erreur,
                                       MsgCetteConstanteExisteDeja() + ", " + MsgImpossibleDeLaRenommer());
                return false;
            }
        }
        WordBool ok = WB_FALSE;
        OleCheck(c->ValideNom(nom, &ok));
        // Parsed before the first write: if this throws, the constant keeps its name, unit and
        // value.
        const double valeur = StrToFloatPointOuVirgule(EditValeur->text().toStdString());
        const std::string unite = EditUnite->IDFUnite();
        if (nom != ancien) OleCheck(c->Renommer(i, nom));
        OleCheck(c->Set_Unite(i, unite));
        // Designates the constant by name and not by index, so it has to follow Renommer.
        OleCheck(c->AjouteConstante(nom, valeur));
        AvertirGraphe(0, 0, std::string(), 39);
        // The table is updated before its window is redrawn. Both steps are optional: without an
        // edition, a table or a table window they are skipped.
        if (IEdition* e = EditionGraphe()) {
            ComPtr<ITableur> t;
            OleCheck(e->Tableur(t.Put()));
            if (t) OleCheck(t->MAJ());
        }
        if (TFicheTableur* t = TFicheTableur::Instance()) t->Rafraichir();
        AvertirGraphe(0, 0, std::string(), 4);
        return true;
    } catch (const std::exception& e) {
        TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
        return false;
    }
}

bool TFicheProprieteConstante::eventFilter(QObject* o, QEvent* e) {
    if (o == EditValeur && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Returning true swallows the key, so a refused character never reaches the field.
        if (!ToucheValeurAdmise(*k)) return true;
        // Point and comma both type the program's decimal separator: if it is a comma, typing 1.5
        // gives 1,5.
        if (k->text() == "." || k->text() == ",") {
            EditValeur->insert(QString(QChar(PiroxSeparateurDecimal())));
            return true;
        }
    }
    return TFicheBaseSkin::eventFilter(o, e);
}
