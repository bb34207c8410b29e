/*
 * Edits one comment of the graph while the graph shows the changes. Execute builds the window,
 * Remplit stores the comment's current values in the Ancien fields and shows them, then the
 * handlers write straight to the comment and redraw through Rafraichir. Accepting therefore has
 * nothing left to apply, while leaving the dialog in another way makes Restaure write the stored
 * values back. Constant names enter the text by drag or by double click, both through
 * InsereConstante. FRemplissage keeps the filling of the widgets from being taken for user edits.
 */
#include "app/graph/fichecommentaire.h"

#include "app/graph/fichelettregrecque.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/traceurcommentaire.h"
#include "app/widgets/couleurs.h"
#include "app/widgets/dialoguepolice.h"
#include "app/widgets/fichechoixcouleur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "shared/constantes.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDataStream>
#include <QMap>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Without autoFillBackground the palette colour would not show: a plain child widget lets its
// parent's background through.
void Colore(QFrame* f, TColor c) {
    QPalette p = f->palette();
    p.setColor(QPalette::Window, CouleurQt(c));
    f->setPalette(p);
    f->setAutoFillBackground(true);
}
} // namespace

namespace {
// The text of the first item of a list's drag, empty for anything else.
QString TexteListe(const QMimeData* m) {
    // Format in which Qt's item views drag their items: for each one its row, its column and a map
    // from role to value.
    static const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    if (!m || !m->hasFormat(format)) return QString();
    QByteArray donnees = m->data(format);
    QDataStream flux(&donnees, QIODevice::ReadOnly);
    int ligne = 0, colonne = 0;
    QMap<int, QVariant> roles;
    // An empty stream would leave roles unset; the null string returned here is what the drag
    // handlers test to refuse the data.
    if (flux.atEnd()) return QString();
    flux >> ligne >> colonne >> roles;
    return roles.value(Qt::DisplayRole).toString();
}
} // namespace

void TMemoCommentaire::dragEnterEvent(QDragEnterEvent* e) {
    if (!TexteListe(e->mimeData()).isNull())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TMemoCommentaire::dragMoveEvent(QDragMoveEvent* e) {
    // Acceptance is decided again at each move, with the same test as on entry, so that foreign
    // data is refused throughout the drag.
    if (TexteListe(e->mimeData()).isNull()) {
        e->ignore();
        return;
    }
    // The caret follows the character under the mouse.
    setTextCursor(cursorForPosition(e->position().toPoint()));
    e->acceptProposedAction();
}

// The base class is not called: it would handle the dropped data itself, whereas here the name has
// to go in between two # signs.
void TMemoCommentaire::dropEvent(QDropEvent* e) {
    const QString nom = TexteListe(e->mimeData());
    if (nom.isNull()) {
        e->ignore();
        return;
    }
    // The caret is placed before the insertion because InsereConstante writes at the caret, not at
    // a position it is given.
    setTextCursor(cursorForPosition(e->position().toPoint()));
    e->acceptProposedAction();
    // The memo knows its dialog only through window(); placed in a window of another class, it
    // accepts the drop but inserts nothing.
    if (auto* fiche = qobject_cast<TFicheCommentaire*>(window())) fiche->InsereConstante(nom.toStdString());
}

// Builds the widgets and their connections without reading the comment: Remplit has to run before
// the window is shown.
TFicheCommentaire::TFicheCommentaire(ICommentaire* aCommentaire, TTraceurCommentaire* aTraceur)
    : Commentaire(aCommentaire), fTraceurCommentaire(aTraceur) {
    setObjectName("FicheCommentaire");
    setWindowTitle(Tr("Commentaire"));
    setProperty("ContexteAide", 2730);
    setModal(true);
    auto* h = new QHBoxLayout(this);
    auto* gauche = new QVBoxLayout;
    Memo = new TMemoCommentaire;
    Memo->setObjectName("Memo");
    Memo->setAcceptDrops(true);
    // A scroll area receives its drag events through the viewport, so that widget must accept
    // drops as well as the memo.
    Memo->viewport()->setAcceptDrops(true);
    gauche->addWidget(Memo, 1);
    auto* ligne = new QHBoxLayout;
    BoutonPolice = new QPushButton(Tr("Police"));
    BoutonPolice->setObjectName("BoutonPolice");
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // one of them.
    BoutonPolice->setAutoDefault(false);
    ligne->addWidget(BoutonPolice);
    ligne->addStretch(1);
    gauche->addLayout(ligne);
    ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(Tr("Type de Fond :")));
    ComboTypeFond = new QComboBox;
    ComboTypeFond->setObjectName("ComboTypeFond");
    ComboTypeFond->addItems({Tr("Aucun"), Tr("Rectangle"), Tr("Ellipse")});
    ligne->addWidget(ComboTypeFond);
    gauche->addLayout(ligne);
    ligne = new QHBoxLayout;
    LabelCouleurFond = new QLabel(Tr("Couleur de Fond :"));
    PanelCouleurFond = new QFrame;
    PanelCouleurFond->setObjectName("PanelCouleurFond");
    PanelCouleurFond->setFrameShape(QFrame::Box);
    PanelCouleurFond->setFixedSize(40, 20);
    // A QFrame has no clicked signal; its mouse presses are caught in eventFilter instead.
    PanelCouleurFond->installEventFilter(this);
    ligne->addWidget(LabelCouleurFond);
    ligne->addWidget(PanelCouleurFond);
    ligne->addStretch(1);
    gauche->addLayout(ligne);
    ligne = new QHBoxLayout;
    LabelAlignement = new QLabel(Tr("Alignement :"));
    gauche->addWidget(LabelAlignement);
    auto* groupe = new QButtonGroup(this);
    int n = 0;
    // The loop goes through the addresses of the three members to create the buttons in display
    // order, which gives them the group ids 0 left, 1 centre and 2 right. The group is exclusive
    // by default, so checking one button releases the others.
    for (QToolButton** b : {&BoutonGauche, &BoutonCentre, &BoutonDroite}) {
        *b = new QToolButton;
        (*b)->setCheckable(true);
        groupe->addButton(*b, n++);
        ligne->addWidget(*b);
    }
    BoutonGauche->setObjectName("BoutonGauche");
    BoutonGauche->setText(Tr("Gauche"));
    BoutonCentre->setObjectName("BoutonCentre");
    BoutonCentre->setText(Tr("Centre"));
    BoutonDroite->setObjectName("BoutonDroite");
    BoutonDroite->setText(Tr("Droite"));
    ligne->addStretch(1);
    gauche->addLayout(ligne);
    ligne = new QHBoxLayout;
    ligne->addStretch(1);
    BoutonOK = new QPushButton(QString::fromStdString(MsgOK()));
    BoutonOK->setObjectName("BoutonOK");
    BoutonAnnuler = new QPushButton(QString::fromStdString(MsgAnnuler()));
    BoutonAnnuler->setObjectName("BoutonAnnuler");
    BoutonOK->setAutoDefault(false);
    BoutonAnnuler->setAutoDefault(false);
    ligne->addWidget(BoutonOK);
    ligne->addWidget(BoutonAnnuler);
    gauche->addLayout(ligne);
    h->addLayout(gauche, 1);

    PanelScalaires = new QWidget;
    PanelScalaires->setObjectName("PanelScalaires");
    auto* droite = new QVBoxLayout(PanelScalaires);
    droite->setContentsMargins(0, 0, 0, 0);
    auto* titre = new QHBoxLayout;
    auto* labelScalaires = new QLabel(Tr("Scalaires :"));
    labelScalaires->setObjectName("LabelScalaires");
    titre->addWidget(labelScalaires);
    BoutonRoulerScalaires = new QToolButton;
    BoutonRoulerScalaires->setObjectName("BoutonRoulerScalaires");
    titre->addWidget(BoutonRoulerScalaires);
    droite->addLayout(titre);
    ListeScalaires = new QListWidget;
    ListeScalaires->setObjectName("ListeScalaires");
    ListeScalaires->setDragEnabled(true);
    ListeScalaires->setDragDropMode(QAbstractItemView::DragOnly);
    droite->addWidget(ListeScalaires, 1);
    h->addWidget(PanelScalaires);

    // Each change of the text goes to the comment at once, whether typed, pasted or inserted by
    // InsereConstante. During Remplit the change comes from setPlainText and must not be written
    // back.
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        if (FRemplissage || !Commentaire) return;
        OleCheck(Commentaire->Set_Texte(Memo->toPlainText().toStdString()));
        Rafraichir();
    });
    // Remplit also moves this index, and without the test ChoixFond would overwrite the stored
    // background type while it is being shown.
    connect(ComboTypeFond, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!FRemplissage) ChoixFond(i);
    });
    // Turns the button id into the comment's alignment code: 0 (left) gives 1, 1 (centre) gives 0
    // and 2 (right) stays 2. idClicked comes from clicks and not from setChecked, so no
    // FRemplissage test is needed.
    connect(groupe, &QButtonGroup::idClicked, this, [this](int id) { ChoixAlignement(id == 0 ? 1 : (id == 1 ? 0 : 2)); });
    connect(BoutonPolice, &QPushButton::clicked, this, [this] { ChoixPolice(); });
    connect(ListeScalaires, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { InsereConstante(i->text().toStdString()); });
    connect(BoutonRoulerScalaires, &QToolButton::clicked, this,
            [this] { SetBoiteConstanteOuverte(!FBoiteConstanteOuverte); });
    connect(BoutonOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    // Has to come after the layouts are filled, since it walks the children the window has at that
    // moment.
    AffecteMenuLettresGrecques(this);
    // The window takes the widths asked for; its rows are laid out so that their texts fit them.
    h->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    resize(398, 260);
}

// Folds or unfolds the list of constants. The window is 398 wide when open and 298 when folded;
// its height is kept, so a height chosen by the user survives.
void TFicheCommentaire::SetBoiteConstanteOuverte(bool v) {
    FBoiteConstanteOuverte = v;
    ListeScalaires->setVisible(v);
    // Folded, only its button stays: the window narrows without cutting the other texts.
    if (auto* l = PanelScalaires->findChild<QLabel*>("LabelScalaires")) l->setVisible(v);
    BoutonRoulerScalaires->setText(v ? QStringLiteral(">") : QStringLiteral("<"));
    resize(v ? 398 : 298, height());
}

// The Greek-letter window is hidden if it was open; the last command of the edit popup can show it
// again.
void TFicheCommentaire::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    if (TFicheLettreGrecque* g = FicheLettreGrecqueCreee(); g && g->isVisible()) g->hide();
}

// A press on the colour box opens the colour chooser and is consumed; other events follow the base
// class.
bool TFicheCommentaire::eventFilter(QObject* o, QEvent* e) {
    if (o == PanelCouleurFond && e->type() == QEvent::MouseButtonPress) {
        ChoixCouleurFond();
        return true;
    }
    return TFicheBaseSkin::eventFilter(o, e);
}

// The tracer may be null: the comment is then still modified, just without a preview.
void TFicheCommentaire::Rafraichir() {
    if (fTraceurCommentaire) fTraceurCommentaire->RafraichirCommentaireSelectionne();
}

// Reads the comment into the Ancien fields and from there into the widgets. It must run once,
// before the first edit, because a later call would make edited values the ones that Restaure
// brings back.
void TFicheCommentaire::Remplit() {
    FRemplissage = true;
    ComPtr<IPolice> p;
    OleCheck(Commentaire->Get_Police(p.Put()));
    // With no font object the font fields keep their initial values, and Restaure skips the font
    // by the same test.
    if (p) {
        OleCheck(p->Get_Taille(&AncienTailleFont));
        OleCheck(p->Get_Nom(&AncienNomFont));
        OleCheck(p->Get_Style(&AncienStyleFont));
        OleCheck(p->Get_Charset(&AncienCharsetFont));
    }
    OleCheck(Commentaire->Get_AvecFond(&AncienAvecFond));
    OleCheck(Commentaire->Get_CouleurPolice(&AncienCouleurTexte));
    OleCheck(Commentaire->Get_CouleurFond(&AncienCouleurFond));
    OleCheck(Commentaire->Get_Texte(&AncienTexte));
    OleCheck(Commentaire->Get_TypeCommentaire(&AncienTypeCommentaire));
    OleCheck(Commentaire->Get_Alignement(&AncienAlignement));
    Memo->setPlainText(QString::fromStdString(AncienTexte));
    const bool fond = AncienAvecFond != WB_FALSE;
    LabelCouleurFond->setVisible(fond);
    PanelCouleurFond->setVisible(fond);
    // The list is shifted by one from the stored type: -1 gives 0, 0 (rectangle) gives 1 and 1
    // (ellipse) gives 2. The clamp keeps a stored type outside this range on a valid entry, so 5
    // shows as 2. Without a background the entry is 0 whatever the type.
    const int type = fond ? std::clamp(AncienTypeCommentaire + 1, 0, 2) : 0;
    ComboTypeFond->setCurrentIndex(type);
    // The alignment row is hidden for the ellipse, as in ChoixFond; the two conditions must stay
    // the same.
    for (QWidget* w : {static_cast<QWidget*>(LabelAlignement), static_cast<QWidget*>(BoutonGauche),
                       static_cast<QWidget*>(BoutonCentre), static_cast<QWidget*>(BoutonDroite)})
        w->setVisible(type != 2);
    (AncienAlignement == 1 ? BoutonGauche : (AncienAlignement == 2 ? BoutonDroite : BoutonCentre))->setChecked(true);
    Colore(PanelCouleurFond, AncienCouleurFond);
    ListeScalaires->clear();
    ComPtr<IConstantes> k;
    if (IEdition* e = EditionGraphe()) OleCheck(e->Constantes(k.Put()));
    // The count stays 0 when there is no edition or no list of constants, so the loop is skipped
    // and the panel hidden.
    int32_t n = 0;
    if (k) OleCheck(k->Get_NbConstante(&n));
    for (int32_t i = 0; i < n; ++i) {
        std::string nom;
        OleCheck(k->Get_Nom(i, &nom));
        ListeScalaires->addItem(QString::fromStdString(nom));
    }
    // Hiding the panel takes its fold button away too; the next call then gives the window its
    // narrow width.
    PanelScalaires->setVisible(n > 0);
    SetBoiteConstanteOuverte(n > 0);
    FRemplissage = false;
}

// Valid only after Remplit, otherwise the initial values of the Ancien fields would be written.
// The type goes back as it was read, not as the clamped list index: a stored 5 returns as 5.
void TFicheCommentaire::Restaure() {
    ComPtr<IPolice> p;
    OleCheck(Commentaire->Get_Police(p.Put()));
    if (p) {
        OleCheck(p->Set_Taille(AncienTailleFont));
        OleCheck(p->Set_Nom(AncienNomFont));
        OleCheck(p->Set_Style(AncienStyleFont));
        OleCheck(p->Set_Charset(AncienCharsetFont));
    }
    OleCheck(Commentaire->Set_AvecFond(AncienAvecFond));
    OleCheck(Commentaire->Set_TypeCommentaire(AncienTypeCommentaire));
    OleCheck(Commentaire->Set_CouleurPolice(AncienCouleurTexte));
    OleCheck(Commentaire->Set_Texte(AncienTexte));
    OleCheck(Commentaire->Set_CouleurFond(AncienCouleurFond));
    OleCheck(Commentaire->Set_Alignement(AncienAlignement));
    Rafraichir();
}

bool TFicheCommentaire::Execute(ICommentaire* aCommentaire, TTraceurCommentaire* aTraceurCommentaire) {
    if (!aCommentaire) return false;
    TFicheCommentaire f(aCommentaire, aTraceurCommentaire);
    f.Remplit();
    // The edits are already in the comment, so acceptance just returns. Annuler, Escape and
    // closing the window reach Restaure below.
    if (f.exec() == QDialog::Accepted) return true;
    f.Restaure();
    return false;
}

void TFicheCommentaire::InsereConstante(const std::string& nom) {
    if (nom.empty()) return;
    // A selection in the memo is replaced by the name, so "k" puts "#k#" in its place. The memo's
    // textChanged handler then updates the comment and the graph.
    Memo->insertPlainText(QString::fromStdString("#" + nom + "#"));
}

void TFicheCommentaire::ChoixFond(int index) {
    const bool fond = index > 0;
    OleCheck(Commentaire->Set_AvecFond(ToWordBool(fond)));
    // Reverses the shift made in Remplit: "Aucun" stores -1, the rectangle 0 and the ellipse 1.
    OleCheck(Commentaire->Set_TypeCommentaire(index - 1));
    LabelCouleurFond->setVisible(fond);
    PanelCouleurFond->setVisible(fond);
    for (QWidget* w : {static_cast<QWidget*>(LabelAlignement), static_cast<QWidget*>(BoutonGauche),
                       static_cast<QWidget*>(BoutonCentre), static_cast<QWidget*>(BoutonDroite)})
        w->setVisible(index != 2);
    Rafraichir();
}

void TFicheCommentaire::ChoixAlignement(int alignement) {
    OleCheck(Commentaire->Set_Alignement(alignement));
    Rafraichir();
}

void TFicheCommentaire::ChoixCouleurFond() {
    TColor c = 0;
    OleCheck(Commentaire->Get_CouleurFond(&c));
    // The chooser starts from the current colour, and what it returns is applied as is to the
    // comment and to the box.
    c = static_cast<TColor>(TFicheChoixCouleur::Execute(static_cast<TCouleur>(c)));
    OleCheck(Commentaire->Set_CouleurFond(c));
    Colore(PanelCouleurFond, c);
    Rafraichir();
}

// The dialog works on a QFont and a colour held here. The comment is written after it is accepted,
// so cancelling it leaves nothing to undo.
void TFicheCommentaire::ChoixPolice() {
    ComPtr<IPolice> p;
    OleCheck(Commentaire->Get_Police(p.Put()));
    if (!p) return;
    std::string nom;
    int32_t taille = 10, style = 0;
    TColor couleur = 0;
    OleCheck(p->Get_Nom(&nom));
    OleCheck(p->Get_Taille(&taille));
    OleCheck(p->Get_Style(&style));
    OleCheck(Commentaire->Get_CouleurPolice(&couleur));
    QFont f(QString::fromStdString(nom), taille);
    // The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. A style of 5 is
    // thus bold and underlined.
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    TCouleur texte = static_cast<TCouleur>(couleur);
    if (!TDialoguePolice::Execute(this, f, texte)) return;
    OleCheck(Commentaire->Set_CouleurPolice(static_cast<TColor>(texte)));
    OleCheck(p->Set_Nom(f.family().toStdString()));
    // pointSize() is -1 for a font sized in pixels; the former size is kept in that case.
    OleCheck(p->Set_Taille(f.pointSize() > 0 ? f.pointSize() : taille));
    // Rebuilt from the same four bits as above; the charset is not touched.
    OleCheck(p->Set_Style((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0)));
    Rafraichir();
}
