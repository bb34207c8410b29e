/*
 * Fills and drives the window where a unit of measure is chosen in a list, shown in fields and
 * edited. The list row and the type radio buttons together designate a unit: LireUnUnite turns
 * them into UneUnite, fills the fields from it and always ends in ModeEdition(false). From there
 * the first button moves the window into editing and, pressed again, has EcrireUnUnite copy the
 * fields into the unit and store it, while the second one closes the window or drops the edit.
 * MachineEtatUnite holds which of the two states is current. Rows are matched to units by position
 * alone, so RafraichirListe must follow each change to the set of units.
 */
#include "app/graph/ficheunite.h"

#include "app/graph/fichelettregrecque.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/widgets/texteqt.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Takes the getter as a pointer to member, so one helper reads the name, the description and
// either symbol of a unit, with each result code handed to OleCheck.
std::string LitTexte(IUnite* u, HRESULT (IUnite::*f)(std::string*)) {
    std::string s;
    OleCheck((u->*f)(&s));
    return s;
}

// The units whose definition the user may not change.
bool UniteProtegee(const TGUID& idf) {
    // Static, so the two identifiers are parsed once, at the first call.
    static const std::array<TGUID, 2> protegees = {
        TFctGuid::StringToGuidSecurise("{0C6CFC87-6A5A-4B6E-9F0B-2F381F367EAE}"),
        TFctGuid::StringToGuidSecurise("{C8E84C66-2FF5-426A-A6EF-ECDEB92C0FFB}")};
    // A default-constructed identifier counts as protected too, so a unit that carries no identity
    // of its own is refused for editing as well.
    return idf == TGUID{} || std::find(protegees.begin(), protegees.end(), idf) != protegees.end();
}

} // namespace

// Builds the widgets, fills the prefix list once for the life of the window, connects the signals
// and only then reads the units. Connecting last keeps the handlers from running while the widgets
// they use are still being created.
TFicheUnite::TFicheUnite() {
    setObjectName("FicheUnite");
    setWindowTitle(Tr("Unités disponibles"));
    auto* principal = new QHBoxLayout(this);
    auto* gauche = new QVBoxLayout;
    auto* type = new QGroupBox(Tr("Type d'unité"));
    auto* ht = new QHBoxLayout(type);
    RadioTavomirel = new QRadioButton(Tr("Tavomirel"));
    RadioUtilisateur = new QRadioButton(Tr("Utilisateur"));
    ht->addWidget(RadioTavomirel);
    ht->addWidget(RadioUtilisateur);
    // The ids 0 and 1 are not read by the click handler, which asks RadioUtilisateur for its state
    // instead.
    auto* groupe = new QButtonGroup(this);
    groupe->addButton(RadioTavomirel, 0);
    groupe->addButton(RadioUtilisateur, 1);
    RadioTavomirel->setChecked(true);
    gauche->addWidget(type);
    auto* panneau = new QGroupBox(Tr("Unités"));
    auto* vp = new QVBoxLayout(panneau);
    ListBoxUnite = new QListWidget;
    ListBoxUnite->setObjectName("ListBoxUnite");
    ListBoxUnite->setToolTip(Tr("Liste des Unités Générales"));
    vp->addWidget(ListBoxUnite);
    gauche->addWidget(panneau, 1);
    principal->addLayout(gauche, 1);

    bsSkinPopupMenuListeUnite = new QMenu(this);
    Nouveau1 = bsSkinPopupMenuListeUnite->addAction(Q(MsgNouvelleUnite()));
    SupprimeUnite = bsSkinPopupMenuListeUnite->addAction(Tr("Supprimer l'unité"));

    auto* droite = new QVBoxLayout;
    auto* f = new QFormLayout;
    EditNom = new QLineEdit;
    EditNom->setObjectName("EditNom");
    EditReference = new QLineEdit;
    EditReference->setObjectName("EditReference");
    EditNomCourbe = new QLineEdit;
    EditNomCourbe->setObjectName("EditNomCourbe");
    f->addRow(Tr("Nom"), EditNom);
    f->addRow(Tr("Descriptif"), EditReference);
    f->addRow(Tr("Symbole"), EditNomCourbe);
    droite->addLayout(f);
    droite->addWidget(new QLabel(Tr("Préfixe possible")));
    bsSkinCheckListBoxUnite = new QListWidget;
    bsSkinCheckListBoxUnite->setObjectName("bsSkinCheckListBoxUnite");
    bsSkinCheckListBoxUnite->setToolTip(Tr("Liste des Préfixes possibles"));
    droite->addWidget(bsSkinCheckListBoxUnite, 1);
    auto* boutons = new QHBoxLayout;
    bsSkinButtonValider = new QPushButton(Q(MsgModifier()));
    bsSkinButtonValider->setObjectName("bsSkinButtonValider");
    bsSkinButtonAnnuler = new QPushButton(Q(MsgQuitter()));
    bsSkinButtonAnnuler->setObjectName("bsSkinButtonAnnuler");
    bsSkinButtonValeurUsine = new QPushButton(Tr("Valeur par défaut"));
    bsSkinButtonValeurUsine->setObjectName("bsSkinButtonValeurUsine");
    for (QPushButton* b : {bsSkinButtonValider, bsSkinButtonAnnuler, bsSkinButtonValeurUsine}) {
        // In a Qt dialog an auto-default button answers Enter typed in a line edit; turned off, so
        // that Enter in a field neither stores nor closes anything.
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    droite->addLayout(boutons);
    principal->addLayout(droite, 1);
    resize(622, 509);

    // The prefix lines: "kilo symbole : k (1e3)".
    const std::string modele = std::string("%1 ") + i18n::_("symbole") + " : %2 (1e%3)";
    // Row i of this list is prefix i, and the same index goes to Get_PrefixeAutorise and
    // Set_PrefixeAutorise later, so the rows must be neither sorted nor filtered. Without a units
    // manager the list stays empty, and the loops bounded by its count do nothing.
    if (const ComPtr<IUnites> u = ManagerUnites())
        for (int32_t i = 0; i < NB_PREFIXES; ++i) {
            std::string nom, symbole;
            int32_t puissance = 0;
            OleCheck(u->Get_NomPrefixe(i, &nom));
            OleCheck(u->Get_SymbolePrefixe(i, &symbole));
            OleCheck(u->Get_FacteurPrefixe(i, &puissance));
            // The two texts replace %1 and %2 in one pass, then the number takes the remaining %3.
            // A prefix "milli", "m", -3 gives "milli symbole : m (1e-3)", with the word "symbole"
            // translated.
            auto* item = new QListWidgetItem(Q(modele).arg(Q(nom), Q(symbole)).arg(puissance), bsSkinCheckListBoxUnite);
            // Without the selectable flag a line can be ticked but not highlighted, as only its
            // check mark means something.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }

    // idClicked answers the user's clicks only, so a setChecked made by the program does not
    // reload the list.
    connect(groupe, &QButtonGroup::idClicked, this, [this] { bsSkinRadioGroupTypeUniteClick(); });
    // While a unit is being edited, a change of row must not reread it: LireUnUnite would
    // overwrite what has been typed and leave the editing state.
    connect(ListBoxUnite, &QListWidget::currentRowChanged, this, [this] {
        if (MachineEtatUnite == MEC_IDLE) ListBoxUniteClick();
    });
    ListBoxUnite->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBoxUnite, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Creating and deleting concern the user's units only, and a disabled list means that an
        // edit is under way.
        if (UniteUtilisateur() && ListBoxUnite->isEnabled())
            bsSkinPopupMenuListeUnite->popup(ListBoxUnite->viewport()->mapToGlobal(p));
    });
    // Turns a member function into a slot that shows any std::exception as an error message, since
    // an exception must not travel through Qt's signal dispatch. A new button or menu command that
    // can fail should be connected through it.
    const auto action = [this](void (TFicheUnite::*f)()) {
        return [this, f] {
            try {
                (this->*f)();
            } catch (const std::exception& e) {
                TQuestionneur::Informe(TTypeDialogue::Erreur, e.what());
            }
        };
    };
    connect(Nouveau1, &QAction::triggered, this, action(&TFicheUnite::Nouveau1Click));
    connect(SupprimeUnite, &QAction::triggered, this, action(&TFicheUnite::SupprimeUniteClick));
    connect(bsSkinButtonValider, &QPushButton::clicked, this, action(&TFicheUnite::BoutonValiderClick));
    connect(bsSkinButtonAnnuler, &QPushButton::clicked, this, action(&TFicheUnite::BoutonAnnulerClick));
    connect(bsSkinButtonValeurUsine, &QPushButton::clicked, this, action(&TFicheUnite::BoutonValeurUsineClick));

    RafraichirListe();
    ListBoxUnite->setCurrentRow(ListBoxUnite->count() > 0 ? 0 : -1);
    LireUnUnite();
}

TFicheUnite::~TFicheUnite() { UneUnite = nullptr; }

// The window manager knows this window by index 5. The cast gives null when there is no such
// window or when it is of another class, so callers have to test the result.
TFicheUnite* TFicheUnite::Instance() { return qobject_cast<TFicheUnite*>(GestionFiche().FicheParIndex(5)); }

int32_t TFicheUnite::TypeUnite() const { return UniteUtilisateur() ? 2 : 1; }
bool TFicheUnite::UniteUtilisateur() const { return RadioUtilisateur->isChecked(); }

// The units may have changed while the window was hidden, so each showing reads them again and
// goes back to the first row. As that reading ends in ModeEdition(false), the window also reopens
// outside editing.
void TFicheUnite::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    RafraichirListe();
    bsSkinRadioGroupTypeUniteClick();
    if (TFicheLettreGrecque* g = FicheLettreGrecqueCreee(); g && g->isVisible()) g->hide();
}

// A row number of the previous type means nothing in the other list. RafraichirListe keeps the
// current row, so row 0 is selected before calling it.
void TFicheUnite::bsSkinRadioGroupTypeUniteClick() {
    {
        // Signals are blocked because the radio button has already changed while the list still
        // holds the old type; letting the row change through would read a unit halfway between the
        // two.
        const QSignalBlocker b(ListBoxUnite);
        ListBoxUnite->setCurrentRow(0);
    }
    RafraichirListe();
}

// Receives the whole list as one text, a unit per line, and keeps the selection by position. Row
// numbers are later passed to Get_UniteListe, so empty lines are added too, to keep rows and units
// in step. "m\r\ns\r\n" gives two rows, "m" and "s": the final line break leaves d at the text's
// size, which ends the loop without an extra row.
void TFicheUnite::RafraichirListe() {
    // Taken before the list is cleared, which loses the current row.
    int index = ListBoxUnite->currentRow();
    std::string texte;
    if (const ComPtr<IUnites> u = ManagerUnites()) OleCheck(u->Get_Liste(TypeUnite(), &texte));
    {
        const QSignalBlocker b(ListBoxUnite);
        ListBoxUnite->clear();
        size_t d = 0;
        while (d < texte.size()) {
            size_t fin = texte.find('\n', d);
            if (fin == std::string::npos) fin = texte.size();
            std::string l = texte.substr(d, fin - d);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            ListBoxUnite->addItem(Q(l));
            d = fin + 1;
        }
        // Keeps the row inside the new list. With row 4 selected and only 4 units left, clamp(4,
        // 0, 3) selects row 3; no selection (-1) becomes row 0, and an empty list stays at -1. The
        // count is tested first because clamp needs its lower bound not to exceed the upper one.
        index = ListBoxUnite->count() == 0 ? -1 : std::clamp(index, 0, ListBoxUnite->count() - 1);
        ListBoxUnite->setCurrentRow(index);
    }
    // Called by hand since the signals were blocked, and needed even when the row is unchanged, as
    // the unit behind it may have changed.
    ListBoxUniteClick();
}

void TFicheUnite::ListBoxUniteClick() { LireUnUnite(); }

// Replaces UneUnite with the unit of the current row and type, then shows it. No manager, no row
// or a failed search all end the same way: a null unit, empty fields and unticked prefixes. The
// reading also serves to cancel an edit, because nothing typed reaches the unit before
// EcrireUnUnite.
void TFicheUnite::LireUnUnite() {
    UneUnite = nullptr;
    const int index = ListBoxUnite->currentRow();
    if (const ComPtr<IUnites> u = ManagerUnites(); u && index >= 0)
        if (Failed(u->Get_UniteListe(index, TypeUnite(), UneUnite.Put()))) UneUnite = nullptr;
    if (!UneUnite) {
        EditNom->clear();
        EditReference->clear();
        EditNomCourbe->clear();
        for (int i = 0; i < bsSkinCheckListBoxUnite->count(); ++i)
            bsSkinCheckListBoxUnite->item(i)->setCheckState(Qt::Unchecked);
    } else {
        // The maker's units in the language shown (as stored once being edited).
        const auto texte = [this](const std::string& t) { return Q(UniteUtilisateur() ? t : i18n::_(t)); };
        // For the maker's units the translation is for display only; ModeEdition puts the stored
        // text back before the fields can be typed in.
        EditNom->setText(texte(LitTexte(UneUnite.Get(), &IUnite::Get_Nom)));
        EditReference->setText(texte(LitTexte(UneUnite.Get(), &IUnite::Get_Decriptif)));
        EditNomCourbe->setText(Q(LitTexte(UneUnite.Get(), &IUnite::Get_SymboleComplet)));
        for (int i = 0; i < bsSkinCheckListBoxUnite->count(); ++i) {
            WordBool autorise = WB_FALSE;
            OleCheck(UneUnite->Get_PrefixeAutorise(i, &autorise));
            bsSkinCheckListBoxUnite->item(i)->setCheckState(autorise ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Any reading leaves editing, which brings buttons, fields and list back to the consultation
    // state.
    ModeEdition(false);
}

// Sets the state and makes every widget agree with it: the fields are enabled exactly when the
// list and the type buttons are not. Without a unit the request is turned into a return to idle. A
// protected unit is refused before anything is changed, so the window stays as it was behind the
// message.
void TFicheUnite::ModeEdition(bool Edition) {
    if (!UneUnite) {
        // Nothing to edit: the list stays usable.
        MachineEtatUnite = MEC_IDLE;
        Edition = false;
    } else {
        TGUID idf{};
        OleCheck(UneUnite->Get_IDF(&idf));
        if (Edition && UniteProtegee(idf)) {
            TQuestionneur::Demande(TTypeDialogue::Avertissement, i18n::_("Cette unité n'est pas modifiable"),
                                   boutons::OK);
            return;
        }
        MachineEtatUnite = Edition ? MEC_MODIFY : MEC_IDLE;
        if (Edition) {
            // LireUnUnite may have shown translations. Editing starts from the stored texts,
            // otherwise accepting without a change would store the translated name in place of the
            // original one.
            EditNom->setText(Q(LitTexte(UneUnite.Get(), &IUnite::Get_Nom)));
            EditReference->setText(Q(LitTexte(UneUnite.Get(), &IUnite::Get_Decriptif)));
        }
    }
    // Factory values exist as a choice only for the maker's units, and only while one is being
    // edited.
    bsSkinButtonValeurUsine->setVisible(Edition && !UniteUtilisateur());
    // The same two buttons serve both states, Modify and Quit when idle, OK and Cancel when
    // editing; their handlers test MachineEtatUnite, so captions and state must change together.
    bsSkinButtonValider->setText(Q(Edition ? MsgOK() : MsgModifier()));
    bsSkinButtonAnnuler->setText(Q(Edition ? MsgAnnuler() : MsgQuitter()));
    for (QWidget* w : {static_cast<QWidget*>(EditNom), static_cast<QWidget*>(EditReference),
                       static_cast<QWidget*>(EditNomCourbe), static_cast<QWidget*>(bsSkinCheckListBoxUnite)})
        w->setEnabled(Edition);
    // Locked during an edit so that neither the row nor the type can move away from the unit held
    // in UneUnite.
    ListBoxUnite->setEnabled(!Edition);
    RadioTavomirel->setEnabled(!Edition);
    RadioUtilisateur->setEnabled(!Edition);
}

// Works on the live unit: its old values are copied first, the fields are set one by one, and the
// file is written last. A failure at any of these steps goes to the handler, which puts the copied
// values back. It leaves the editing state to the caller.
bool TFicheUnite::EcrireUnUnite() {
    if (!UneUnite) return false;
    const ComPtr<IUnites> u = ManagerUnites();
    if (!u) return false;
    // What the unit held, given back when its file cannot be written.
    const std::string nom = LitTexte(UneUnite.Get(), &IUnite::Get_Nom);
    const std::string descriptif = LitTexte(UneUnite.Get(), &IUnite::Get_Decriptif);
    const std::string symbole = LitTexte(UneUnite.Get(), &IUnite::Get_Symbole);
    std::array<WordBool, NB_PREFIXES> prefixes{};
    for (int32_t i = 0; i < NB_PREFIXES; ++i) OleCheck(UneUnite->Get_PrefixeAutorise(i, &prefixes[static_cast<size_t>(i)]));
    TGUID idf{};
    OleCheck(UneUnite->Get_IDF(&idf));
    try {
        OleCheck(UneUnite->Set_Nom(EditNom->text().toStdString()));
        OleCheck(UneUnite->Set_Decriptif(EditReference->text().toStdString()));
        OleCheck(UneUnite->Set_Symbole(EditNomCourbe->text().toStdString()));
        for (int32_t i = 0; i < NB_PREFIXES && i < bsSkinCheckListBoxUnite->count(); ++i)
            OleCheck(UneUnite->Set_PrefixeAutorise(i, ToWordBool(bsSkinCheckListBoxUnite->item(i)->checkState() ==
                                                                  Qt::Checked)));
        // Asks for the unit's row again once the new values are set, and selects it without
        // signals. RafraichirListe keeps the current row, so the same unit remains selected if its
        // place has changed.
        int32_t index = ListBoxUnite->currentRow();
        OleCheck(UneUnite->Get_IndexListe(&index));
        {
            const QSignalBlocker b(ListBoxUnite);
            ListBoxUnite->setCurrentRow(index);
        }
        OleCheck(u->EcrireUnite(idf));
        return true;
    } catch (const std::exception& e) {
        // The restoration has its own handler, so that a second failure cannot hide the first
        // error, whose message is the one shown below.
        try {
            OleCheck(UneUnite->Set_Nom(nom));
            OleCheck(UneUnite->Set_Decriptif(descriptif));
            OleCheck(UneUnite->Set_Symbole(symbole));
            for (int32_t i = 0; i < NB_PREFIXES; ++i)
                OleCheck(UneUnite->Set_PrefixeAutorise(i, prefixes[static_cast<size_t>(i)]));
        } catch (const std::exception&) {
        }
        TQuestionneur::Demande(TTypeDialogue::Avertissement, e.what(), boutons::OK);
        return false;
    }
}

// First press opens the edit, second one stores it. Whether or not the writing succeeds,
// RafraichirListe rereads the unit and leaves editing, so after a failure the fields show the
// restored values.
void TFicheUnite::BoutonValiderClick() {
    if (MachineEtatUnite == MEC_IDLE) {
        ModeEdition(true);
        return;
    }
    EcrireUnUnite();
    RafraichirListe();
}

void TFicheUnite::BoutonAnnulerClick() {
    if (MachineEtatUnite == MEC_IDLE) {
        close();
        return;
    }
    // Cancelling is a plain rereading: the fields take the unit's values again and
    // ModeEdition(false) follows.
    LireUnUnite();
}

void TFicheUnite::BoutonValeurUsineClick() {
    if (!UneUnite) return;
    if (TQuestionneur::Demande(TTypeDialogue::Confirmation, MsgVoulezVousAppliquerParametresDefaut2(),
                               boutons::Oui | boutons::Non) != reponse::Oui)
        return;
    OleCheck(UneUnite->RetablirUsine());
    // The unit is read again and then the list, since the restored name may differ from the line
    // displayed.
    LireUnUnite();
    RafraichirListe();
}

// Creates the unit in the manager, names it, then opens it for editing straight away. It is found
// again as the last row, which relies on the manager listing a new unit at the end and on the
// user's type being shown, as the context menu ensures.
void TFicheUnite::Nouveau1Click() {
    const ComPtr<IUnites> u = ManagerUnites();
    if (!u) return;
    ComPtr<IUnite> nouvelle;
    OleCheck(u->NouvelleUniteUser(nouvelle.Put()));
    // Named before the refresh, so that its line in the list already carries the name.
    OleCheck(nouvelle->Set_Nom(MsgNouvelleUnite()));
    RafraichirListe();
    {
        const QSignalBlocker b(ListBoxUnite);
        ListBoxUnite->setCurrentRow(ListBoxUnite->count() - 1);
    }
    LireUnUnite();
    ModeEdition(true);
}

// Reads the selected row again first, so that the unit deleted is the one highlighted.
void TFicheUnite::SupprimeUniteClick() {
    LireUnUnite();
    if (!UneUnite || !UniteUtilisateur()) return;
    if (TQuestionneur::Demande(TTypeDialogue::Avertissement, MsgVoulezVousVraimentSupprimerUnite(),
                               boutons::OK | boutons::Annuler) != reponse::OK)
        return;
    TGUID idf{};
    OleCheck(UneUnite->Get_IDF(&idf));
    // The identifier has been copied, so the window's reference is let go before the manager is
    // asked to delete the unit.
    UneUnite = nullptr;
    if (const ComPtr<IUnites> u = ManagerUnites()) OleCheck(u->SupprimeUniteUser(idf));
    RafraichirListe();
}
