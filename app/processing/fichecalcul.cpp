/*
 * Edits a calculation sheet in one pane and shows its results line by line in another. Buttons,
 * menus and popup all pass a French command text to Copier2Click. Each change in the editor is
 * written to the document's sheet, which is read back when the window is shown or activated.
 * During a run, incoming results wait in FResultatsRecus until DessineResultats writes them into
 * the pane. FCalculEnCours bars a second run and tells whether a click or a loss of activation has
 * something to stop.
 */
#include "app/processing/fichecalcul.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/crochetsqt.h"
#include "app/main/erreursapplication.h"
#include "app/main/ficheimpression.h"
#include "app/main/fichemainbase.h"
#include "app/main/framelistecourbes.h"
#include "app/main/managerplandetravail.h"
#include "app/processing/ficheassistantfeuillecalcul.h"
#include "app/processing/fichetableur.h"
#include "app/widgets/collage.h"
#include "app/widgets/rangeescontroles.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/general.h"
#include "core/base/texte/lignes.h"
#include "shared/feuillecalcul.h"
#include "shared/moteurcalcul.h"
#include "shared/safecall.h"
#include "shared/tableur.h"

#include <QApplication>
#include <QDropEvent>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
constexpr TEnsembleOnClickSur kDeposes =
    EnsembleOnClickSur({OCS_Courbe, OCS_Abscisse, OCS_Representation, OCS_Constante});
} // namespace

TFicheCalcul::TFicheCalcul(QWidget* parent) : TFicheBaseSkinPlanDeTravail(parent) {
    setWindowTitle(Q(i18n::_("Feuille de Calculs")));
    auto* centre = new QWidget(this);
    auto* l = new QVBoxLayout(centre);
    l->setContentsMargins(2, 2, 2, 2);
    // The buttons go to a second row rather than cut their texts in a narrow window; the two long
    // ones take a short text where a row is narrower still.
    auto* outils = new TRangeesControles;
    // Only the caption is translated: commande stays as written here and must match a text tested
    // in Copier2Click letter for letter. The lambda keeps the bare pointer, which holds because
    // literals live as long as the program. A non-empty court gives the button that can shorten
    // its caption.
    auto bouton = [this, centre, outils](const char* texte, const char* nom, const char* commande,
                                         const std::string& court = {}) {
        QPushButton* b = court.empty() ? new QPushButton(Q(i18n::_(texte)), centre)
                                       : new TBoutonAbrege(Q(i18n::_(texte)), Q(court), centre);
        b->setObjectName(nom);
        outils->addWidget(b);
        if (commande) connect(b, &QPushButton::clicked, this, [this, commande] { Copier2Click(commande); });
        return b;
    };
    bouton("Coller", "BoutonColler", "Coller");
    bouton("Copier", "BoutonCopier", "Copier");
    bouton("Couper", "BoutonCouper", "Couper");
    // Hidden, but undo stays within reach through the menu, the popup and Ctrl+Z.
    BoutonAnnuler = bouton(N_("Annuler la dernière action"), "BoutonAnnuler", "Annuler");
    BoutonAnnuler->hide();
    BoutonExecuter = bouton(N_("Exécuter"), "BoutonExecuter", "Exécuter");
    BoutonImprimer = bouton("Imprimer", "BoutonImprimer", "Imprimer");
    BoutonListeFonctions =
        bouton("Liste des fonctions", "BoutonListeFonctions", "Liste des fonctions", i18n::_("Fonctions"));
    // The restricted mode is never on.
    BoutonListeFonctions->setVisible(!EstModeRestreint());
    bouton(N_("Aide sur la feuille de calculs"), "BoutonAide", "Aide sur la feuille de calculs", i18n::_("Aide"));

    // Menus: every item goes to Copier2Click with its French caption.
    MenuFiche = new QMenuBar(centre);
    // Keeps the menu bar inside the window on platforms such as macOS, where Qt would otherwise
    // move it to the system's bar.
    MenuFiche->setNativeMenuBar(false);
    // The untranslated text is both the translation key and the command sent; the action also
    // keeps it as data.
    auto menu = [this](QMenu* m, const char* texte, const QKeySequence& touche = {}) {
        QAction* a = m->addAction(Q(i18n::_(texte)));
        a->setData(QString::fromUtf8(texte));
        a->setShortcut(touche);
        // This context counts from the widgets that hold the action, so the actions are also added
        // to centre below: the shortcuts then work with the focus in either pane.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, texte] { Copier2Click(texte); });
        return a;
    };
    QMenu* edition = MenuFiche->addMenu(Q(i18n::_("Edition")));
    menu(edition, "Copier", QKeySequence(Qt::CTRL | Qt::Key_C));
    menu(edition, "Coller", QKeySequence(Qt::CTRL | Qt::Key_V));
    menu(edition, "Couper", QKeySequence(Qt::CTRL | Qt::Key_X));
    menu(edition, "Imprimer");
    menu(edition, "Tout sélectionner");
    menu(edition, "Annuler", QKeySequence(Qt::CTRL | Qt::Key_Z));
    QMenu* calcul = MenuFiche->addMenu(Q(i18n::_("Calcul")));
    menu(calcul, "Exécuter", QKeySequence(Qt::Key_F2));
    QMenu* aide = MenuFiche->addMenu(Q(i18n::_("Aide")));
    menu(aide, "Aide sur la feuille de calculs");
    menu(aide, "Liste des fonctions");
    l->setMenuBar(MenuFiche);
    l->addLayout(outils);
    // The menu bar's shortcuts act while the window has the focus.
    for (QMenu* m : {edition, calcul, aide}) centre->addActions(m->actions());

    auto* separateur = new QSplitter(Qt::Horizontal, centre);
    bsSkinRichEditLigneCalcul = new TEditeurTexteBrut(separateur);
    bsSkinRichEditLigneCalcul->setObjectName("bsSkinRichEditLigneCalcul");
    // Without wrapping in either pane, one line takes one row, so a result can stand level with
    // its formula.
    bsSkinRichEditLigneCalcul->setLineWrapMode(QPlainTextEdit::NoWrap);
    bsSkinRichEditResultat = new QPlainTextEdit(separateur);
    bsSkinRichEditResultat->setObjectName("bsSkinRichEditResultat");
    bsSkinRichEditResultat->setReadOnly(true);
    bsSkinRichEditResultat->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFont police("Verdana");
    bsSkinRichEditLigneCalcul->setFont(police);
    bsSkinRichEditResultat->setFont(police);
    l->addWidget(separateur, 1);
    setWidget(centre);

    // The editor's popup.
    PopupEditeur = new QMenu(this);
    for (const char* c : {"Copier", "Coller", "Couper", "Tout sélectionner", "Annuler"}) {
        QAction* a = PopupEditeur->addAction(Q(i18n::_(c)));
        a->setData(QString::fromUtf8(c));
        connect(a, &QAction::triggered, this, [this, c] { Copier2Click(c); });
    }
    bsSkinRichEditLigneCalcul->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this position in viewport coordinates, hence the mapping through
    // the viewport.
    connect(bsSkinRichEditLigneCalcul, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupEditeur->popup(bsSkinRichEditLigneCalcul->viewport()->mapToGlobal(p));
    });

    bsSkinRichEditLigneCalcul->setAcceptDrops(true);
    bsSkinRichEditLigneCalcul->viewport()->setAcceptDrops(true);
    // In a scroll area the mouse and drop events arrive at the viewport, so a filter on the editor
    // itself would miss them.
    bsSkinRichEditLigneCalcul->viewport()->installEventFilter(this);
    connect(bsSkinRichEditLigneCalcul, &QPlainTextEdit::textChanged, this, [this] { MiroirEditeur(); });
    // One dialog serves the whole life of the window, which owns it; the command only shows it
    // again.
    FicheAssistantFeuilleCalcul = new TFicheAssistantFeuilleCalcul(this);
}

// Commands are compared as exact texts, accents included; an unknown one falls through without
// effect.
void TFicheCalcul::Copier2Click(const std::string& commande) {
    QPlainTextEdit* e = bsSkinRichEditLigneCalcul;
    if (commande == "Imprimer") {
        // The printing window for this sheet alone.
        ImprimerPlanDeTravail(true);
    } else if (commande == "Copier") {
        e->copy();
    } else if (commande == "Coller") {
        ColleTexte(e);
    } else if (commande == "Couper") {
        e->cut();
    } else if (commande == "Tout sélectionner") {
        e->selectAll();
    } else if (commande == "Annuler") {
        e->undo();
    } else if (commande == "Exécuter") {
        ExecuterCalcul();
    } else if (commande == "Aide sur la feuille de calculs") {
        try {
            if (TFicheMainBase* m = TFicheMainBase::Instance()) m->AfficheAide(kAideFeuilleCalcul);
        } catch (const std::exception& ex) {
            RapporteErreur(AnalyseErreur(ex), false, {});
        }
    } else if (commande == "Liste des fonctions") {
        // showNormal also brings the dialog back from the minimised state, which a raise alone
        // would not do.
        FicheAssistantFeuilleCalcul->showNormal();
        FicheAssistantFeuilleCalcul->raise();
        FicheAssistantFeuilleCalcul->activateWindow();
    }
}

TFicheCalcul::~TFicheCalcul() = default;

// Closes only the function list; the sheet and both panes keep their content.
void TFicheCalcul::Clear() {
    FicheAssistantFeuilleCalcul->hide();
}

// Empty when there is no current edition, so callers test it before use.
ComPtr<IFeuilleCalcul> TFicheCalcul::Feuille() {
    ComPtr<IFeuilleCalcul> f;
    if (IEdition* e = EditionGraphe()) OleCheck(e->FeuilleCalcul(f.Put()));
    return f;
}

std::string TFicheCalcul::Texte() const {
    return bsSkinRichEditLigneCalcul->toPlainText().toStdString();
}

// Rewrites the whole sheet at each change instead of tracking the lines edited: it is emptied,
// then line i of the editor becomes line i of the sheet. An empty editor still gives one empty
// line, because Qt's split returns one part for an empty text. Errors are reported here, since
// this runs from a Qt signal that no exception may cross.
void TFicheCalcul::MiroirEditeur() {
    try {
        ComPtr<IFeuilleCalcul> f = Feuille();
        if (!f) return;
        std::string avant, apres;
        // Read before the sheet is emptied: comparing the text before and after tells a real edit
        // from a signal that changed no line.
        OleCheck(f->Get_TouteLesLignes(&avant));
        OleCheck(f->Vider());
        const QStringList lignes = bsSkinRichEditLigneCalcul->toPlainText().split('\n');
        for (int i = 0; i < lignes.size(); ++i) OleCheck(f->Set_Ligne(i, lignes[i].toStdString()));
        OleCheck(f->Get_TouteLesLignes(&apres));
        // The sheet's lines are saved with the document: typing them changes it.
        if (apres != avant && TEnvironnementFenetres::DocumentModifie) TEnvironnementFenetres::DocumentModifie();
    } catch (const std::exception& e) {
        RapporteErreur(AnalyseErreur(e), false, {});
    }
}

// Reloads both panes from the sheet and drops the results still waiting. Without a sheet the
// result pane is left empty and the editor keeps its text.
void TFicheCalcul::Raffraichir() {
    ComPtr<IFeuilleCalcul> f = Feuille();
    FResultatsRecus.clear();
    bsSkinRichEditResultat->clear();
    if (!f) return;
    std::string resultats, lignes;
    OleCheck(f->Get_TousLesResultat(&resultats));
    OleCheck(f->Get_TouteLesLignes(&lignes));
    QStringList r;
    for (const std::string& s : LignesTexte(resultats)) r << Q(s);
    bsSkinRichEditResultat->setPlainText(r.join('\n'));
    QStringList t;
    for (const std::string& s : LignesTexte(lignes)) t << Q(s);
    const QString texte = t.join('\n');
    // setPlainText resets the caret and the undo history, so the editor is touched only when its
    // text really differs from the sheet's.
    if (texte != bsSkinRichEditLigneCalcul->toPlainText()) {
        // Otherwise MiroirEditeur would at once write back to the sheet the text just read from
        // it.
        QSignalBlocker b(bsSkinRichEditLigneCalcul);
        bsSkinRichEditLigneCalcul->setPlainText(texte);
    }
}

// Qt does not support exceptions leaving an event handler, so they are reported here; changeEvent
// does the same.
void TFicheCalcul::showEvent(QShowEvent* e) {
    TFicheBaseSkinPlanDeTravail::showEvent(e);
    try {
        Raffraichir();
    } catch (const std::exception& ex) {
        RapporteErreur(AnalyseErreur(ex), false, {});
    }
}

void TFicheCalcul::changeEvent(QEvent* e) {
    TFicheBaseSkinPlanDeTravail::changeEvent(e);
    if (e->type() != QEvent::ActivationChange) return;
    // The same event announces both directions: on gaining activation the sheet is read again, on
    // losing it a run is asked to stop.
    if (isActiveWindow()) {
        try {
            Raffraichir();
        } catch (const std::exception& ex) {
            RapporteErreur(AnalyseErreur(ex), false, {});
        }
    } else {
        ArreteCalculEnCours();
    }
}

// Asks for the stop only during a run, so a plain click or a change of window can call it freely.
// It returns without waiting for the run to end.
void TFicheCalcul::ArreteCalculEnCours() {
    if (FCalculEnCours) DemandeArretProgramme();
}

void TFicheCalcul::ExecuterCalcul() {
    if (FCalculEnCours) {
        // Asked again while it runs: said, not ignored in silence.
        if (TFicheMainBase* m = TFicheMainBase::Instance())
            m->AfficheStatut(i18n::_("La feuille de calculs est déjà en cours d'exécution"));
        return;
    }
    // Set before anything that can serve events, so that F2 or the button pressed during the run
    // meets the test above.
    FCalculEnCours = true;
    // The run serves the events (the results are shown as they come, at most every 50 ms): the window
    // may go meanwhile.
    QPointer<TFicheCalcul> moi(this);
    // Its destructor runs on every way out, exceptions included, and so frees the flag and
    // unfreezes the pane. If the window has gone, the QPointer is null and no member is touched.
    // It must be declared after moi, because locals are destroyed in reverse order and it still
    // reads moi.
    struct Fin {
        QPointer<TFicheCalcul>& f;
        ~Fin() {
            if (!f) return;
            f->FCalculEnCours = false;
            // The last results shown whatever the time since the pane was drawn.
            f->DessineResultats(false);
        }
    } fin{moi};
    FResultatsRecus.clear();
    bsSkinRichEditResultat->clear();
    // Nothing is waiting yet: this paints the emptied pane, freezes it and starts the clock for
    // the first result.
    DessineResultats(true);
    try {
        if (ITraitement* t = TraitementGraphe()) {
            ComPtr<IMoteurCalcul> moteur;
            OleCheck(t->CoMoteurCalcul(moteur.Put()));
            // Set ahead of Calculer, so the mode is in place from the first line.
            OleCheck(moteur->Set_ModeRadian(-1));
        }
        if (ComPtr<IFeuilleCalcul> f = Feuille()) OleCheck(f->Calculer());
        // These steps follow the calculation in order: the spreadsheet object is updated before
        // its window redraws, and the graph is told last. An exception from Calculer skips them
        // all.
        ComPtr<ITableur> tableur;
        if (IEdition* e = EditionGraphe()) OleCheck(e->Tableur(tableur.Put()));
        if (tableur) OleCheck(tableur->MAJ());
        if (TFicheMainBase* m = TFicheMainBase::Instance())
            if (TManagerPlanDeTravail* plan = m->ManagerPlanDeTravail())
                if (auto* t = dynamic_cast<TFicheTableur*>(plan->FournirTableur())) t->Rafraichir();
        AvertirGraphe(0, 0, "", 4);
    } catch (const std::exception& e) {
        // The lines already run keep their results; the user's stop shows nothing.
        DessineResultats(false);
        RapporteErreur(AnalyseErreur(e), false, {});
    }
}

// Receives one result, numbered from 0. If the pane was drawn at 0 ms, results at 20 and 40 ms
// wait and one at 55 ms writes all three. A last result that no other follows is written when the
// run ends. Outside a run the result is drawn at once.
void TFicheCalcul::AfficheResultatLigne(int32_t ligne, const std::string& texte) {
    if (ligne < 0) return;
    // Keyed by line: a newer text replaces one still waiting for the same line, so only the latest
    // is written.
    FResultatsRecus[ligne] = texte;
    // While the sheet runs, its results are written and drawn at most every 50 ms.
    if (!FCalculEnCours || !FDernierDessin.isValid() || FDernierDessin.elapsed() >= 50)
        DessineResultats(FCalculEnCours);
}

// Writes the waiting results, empties the map and paints. With tenir the pane is then frozen and
// the clock restarted; a run must therefore end with a call passing false, or the pane would no
// longer repaint.
void TFicheCalcul::DessineResultats(bool tenir) {
    QTextDocument* d = bsSkinRichEditResultat->document();
    for (const auto& [ligne, texte] : FResultatsRecus) {
        while (d->blockCount() <= ligne) {
            QTextCursor c(d);
            c.movePosition(QTextCursor::End);
            c.insertBlock();
        }
        // Selects the block's text without its separator, so insertText replaces an older result
        // and leaves the other lines in place. A result should be a single line: a line break in
        // it would open a new block and shift those below.
        QTextCursor c(d->findBlockByNumber(ligne));
        c.movePosition(QTextCursor::StartOfBlock);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(Q(texte));
    }
    FResultatsRecus.clear();
    // Updates must be on for repaint to draw; it paints immediately, without waiting for the event
    // loop that the run keeps busy.
    bsSkinRichEditResultat->setUpdatesEnabled(true);
    bsSkinRichEditResultat->viewport()->repaint();
    if (!tenir) return;
    bsSkinRichEditResultat->setUpdatesEnabled(false);
    FDernierDessin.start();
}

// Inserts a name at the caret by rewriting the editor's text; the textChanged signal then carries
// it to the sheet. An empty name changes nothing.
void TFicheCalcul::InsereNom(const std::string& nom) {
    if (nom.empty()) return;
    bsSkinRichEditResultat->setFocus();
    QTextCursor c = bsSkinRichEditLigneCalcul->textCursor();
    // Kept as a number because setPlainText sends the caret back to the start.
    const int position = c.position();
    QString texte = bsSkinRichEditLigneCalcul->toPlainText();
    texte.insert(position, Q(nom));
    bsSkinRichEditLigneCalcul->setPlainText(texte);
    c = bsSkinRichEditLigneCalcul->textCursor();
    // Puts the caret just after the name: from 3, a name of three letters leads to 6. The length
    // is taken from the Qt string, since an accented letter counts for two bytes in UTF-8 but one
    // position in the editor.
    c.setPosition(position + Q(nom).size());
    bsSkinRichEditLigneCalcul->setTextCursor(c);
    bsSkinRichEditLigneCalcul->setFocus();
}

// A click asks a running sheet to stop and then still reaches the editor, so it also places the
// caret.
bool TFicheCalcul::eventFilter(QObject* o, QEvent* e) {
    if (o != bsSkinRichEditLigneCalcul->viewport()) return TFicheBaseSkinPlanDeTravail::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        ArreteCalculEnCours();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        // Returning false leaves other drags, such as plain text, to the editor's own handling.
        if (!DragCourbeAccepte(d->mimeData(), kDeposes)) return false;
        d->acceptProposedAction();
        if (e->type() == QEvent::Drop) {
            // The caret where the drop happens.
            bsSkinRichEditLigneCalcul->setTextCursor(bsSkinRichEditLigneCalcul->cursorForPosition(d->position().toPoint()));
            // Stays empty if the drag gives no name, in which case InsereNom does nothing.
            std::string nom;
            NomObjetDrag(d->mimeData(), nom);
            InsereNom(nom);
        }
        return true;
    }
    default:
        break;
    }
    return TFicheBaseSkinPlanDeTravail::eventFilter(o, e);
}

// Null when there is no main window or no work-plan manager, or when the window supplied is of
// another type, so callers must test the result.
TFicheCalcul* FicheCalculPlan() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    return plan ? dynamic_cast<TFicheCalcul*>(plan->FournirFicheCalcul()) : nullptr;
}
