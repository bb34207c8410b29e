/*
 * Edits the sensors of two lists in one window. Picking a row loads the sensor into Capteur and
 * its values into the fields; the window is then either idle or editing, and ModeEdition switches
 * both MachineEtatCapteur and the controls between the two. Saving goes through GestionBouton to
 * EcrireUnCapteur, after which RafraichirListe rebuilds the list and finds the sensor's row again.
 * A row number has meaning only with the current list and filter, so the list has to be refilled
 * before a row is chosen. The functions at the end open the window modally.
 */
#include "app/capteurs/fichecapteur.h"

#include "app/capteurs/ficheetalonnage.h"
#include "app/capteurs/gestionetalonnage.h"

#include "app/acquisition/ficheafficheur.h"
#include "app/acquisition/outilscarte.h"
#include "app/graph/comboboxunite.h"
#include "app/graph/fichelettregrecque.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/menuprincipal.h"
#include "app/main/questionneur.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/lignes.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "core/program/typefonction.h"
#include "shared/acquisition.h"
#include "shared/arrondie.h"
#include "shared/courbes.h"
#include "shared/runtime.h"
#include "shared/safecall.h"
#include "shared/traitement.h"
#include "shared/unites.h"

#include <QPointer>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Empty while there is no hub; callers test the pointer and then skip their work on the list.
ComPtr<ICapteurs> Capteurs() {
    TGestionManager* hub = GetGestionManager();
    return hub ? hub->FManagerCapteur() : ComPtr<ICapteurs>();
}
ComPtr<IUnites> Unites() {
    TGestionManager* hub = GetGestionManager();
    return hub ? hub->FManagerUnite() : ComPtr<IUnites>();
}

// A value as the program writes numbers (the notation settings), plain text without them.
std::string Notation(double v) {
    TGestionManager* hub = GetGestionManager();
    IArrondie* arrondie = nullptr; // shared, not counted
    if (hub && hub->FTraitement) OleCheck(hub->FTraitement->CoArrondie(&arrondie));
    std::string r;
    // Without the notation settings std::to_string writes six decimals: 2.5 becomes 2.500000.
    if (arrondie) OleCheck(arrondie->Notation(v, &r));
    else r = std::to_string(v);
    return r;
}

// A null sensor counts as not linear, which lets ModeEdition ask without a sensor selected.
bool Lineaire(ICapteur* c) {
    WordBool l = WB_FALSE;
    if (c) OleCheck(c->Get_Lineaire(&l));
    return l != WB_FALSE;
}

double Coefficient(ICapteur& c, int32_t index) {
    int32_t n = 0;
    OleCheck(c.Get_NbCoeff(&n));
    // A missing coefficient reads as 0: a sensor with a single coefficient shows 0 as its offset.
    if (index >= n) return 0.0;
    std::string nom;
    double v = 0.0;
    OleCheck(c.Get_Coeff(index, &nom, &v));
    return v;
}

// The linear calibration of a sensor: x*Ampli+Décalage, its inverse, both coefficient lists.
void EcrireCalibrageLineaire(ICapteur& c, double ampli, double decalage) {
    // The names in both formulas must match the coefficient names added below, accent included.
    // With Ampli 2 and Décalage 1, an input of 3 gives 7, and the inverse gives (7 - 1) / 2 = 3.
    OleCheck(c.Set_Formule("x*Ampli+Décalage"));
    OleCheck(c.Set_Formuleinverse("(x-Décalage)/Ampli"));
    // Each list is emptied first so that earlier coefficients do not remain beside the new ones.
    // The order also counts: LireUnCapteur reads the amplification at index 0 and the offset at
    // index 1.
    OleCheck(c.ViderCoeff());
    OleCheck(c.AjouteCoeff("Ampli", ampli));
    OleCheck(c.AjouteCoeff("Décalage", decalage));
    OleCheck(c.ViderCoeffInverse());
    OleCheck(c.AjouteCoeffInverse("Ampli", ampli));
    OleCheck(c.AjouteCoeffInverse("Décalage", decalage));
}

std::string Majuscules(std::string t) {
    // Qt's conversion handles accented letters, so names that differ only in case compare equal
    // even with an "é" in them.
    QString q = Q(t).toUpper();
    return q.toStdString();
}

// A finite number of an edit; an empty or invalid text raises the message given.
double LitNombre(const QLineEdit& e, const std::string& message) {
    double v = NAN;
    try {
        v = StrToFloatPointOuVirgule(e.text().trimmed().toStdString());
    } catch (const std::exception&) {
        LeveErreurNiveau3(message);
    }
    // Catches a text that converts without an exception but yields infinity or NaN, which no scale
    // or coefficient can use.
    if (!std::isfinite(v)) LeveErreurNiveau3(message);
    return v;
}

std::string MessageChamp(const char* champ) {
    std::string t = i18n::_("Le champ \"%s\" n'est pas valide");
    // A translation of the sentence must keep its "%s": with none, find returns npos and replace
    // throws std::out_of_range.
    t.replace(t.find("%s"), 2, i18n::_(champ));
    return t;
}

} // namespace

TFicheCapteur::TFicheCapteur(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheCapteur");
    CacherALaFermeture = true;
    setProperty("HelpContext", 6200);
    setWindowTitle(Tr("Capteurs Tavomirel et Utilisateur..."));
    resize(620, 380);

    auto* principal = new QHBoxLayout(this);
    auto* separateur = new QSplitter(Qt::Horizontal, this);
    principal->addWidget(separateur);

    auto* gauche = new QWidget(separateur);
    auto* vg = new QVBoxLayout(gauche);
    bsSkinExPanelCapteurTavomirel = new QGroupBox(Tr(" Liste des Capteurs"), gauche);
    bsSkinExPanelCapteurTavomirel->setObjectName("bsSkinExPanelCapteurTavomirel");
    auto* vl = new QVBoxLayout(bsSkinExPanelCapteurTavomirel);
    ListBoxCapteur = new QListWidget(bsSkinExPanelCapteurTavomirel);
    ListBoxCapteur->setObjectName("ListBoxCapteur");
    ListBoxCapteur->setToolTip(Tr("Liste des Capteurs"));
    vl->addWidget(ListBoxCapteur);
    vg->addWidget(bsSkinExPanelCapteurTavomirel);
    PopupListe = new QMenu(this);
    QAction* nouveau = PopupListe->addAction(Tr("Nouveau capteur"));
    nouveau->setObjectName("Nouveau1");
    QAction* supprime = PopupListe->addAction(Tr("Supprimer le capteur"));
    supprime->setObjectName("Supprimelecapteur1");
    connect(nouveau, &QAction::triggered, this, [this] { ExecuteRapporte([this] { Nouveau1Click(); }); });
    connect(supprime, &QAction::triggered, this, [this] { ExecuteRapporte([this] { Supprimelecapteur1Click(); }); });
    connect(ListBoxCapteur, &QListWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (ListBoxCapteur->contextMenuPolicy() == Qt::CustomContextMenu)
            PopupListe->popup(ListBoxCapteur->viewport()->mapToGlobal(p));
    });
    connect(ListBoxCapteur, &QListWidget::currentRowChanged, this, [this](int) {
        // Row changes count only when idle, so a load cannot overwrite the fields during an edit.
        // Code that moves the selection itself blocks this signal and calls ListBoxCapteurClick
        // directly.
        if (MachineEtatCapteur == TMachineEtatCapteur::MEC_IDLE) ExecuteRapporte([this] { ListBoxCapteurClick(); });
    });

    bsSkinRadioGroupTypeCapteur = new QGroupBox(Tr("Type de capteur"), gauche);
    bsSkinRadioGroupTypeCapteur->setObjectName("bsSkinRadioGroupTypeCapteur");
    auto* vr = new QVBoxLayout(bsSkinRadioGroupTypeCapteur);
    RadioTavomirel = new QRadioButton(Tr("Tavomirel"), bsSkinRadioGroupTypeCapteur);
    RadioTavomirel->setObjectName("bsSkinRadioGroupTypeCapteur_0");
    RadioUtilisateur = new QRadioButton(Tr("Utilisateur"), bsSkinRadioGroupTypeCapteur);
    RadioUtilisateur->setObjectName("bsSkinRadioGroupTypeCapteur_1");
    // Checked before the handlers are connected, so building the window does not trigger a list
    // refresh here.
    RadioTavomirel->setChecked(true);
    vr->addWidget(RadioTavomirel);
    vr->addWidget(RadioUtilisateur);
    vg->addWidget(bsSkinRadioGroupTypeCapteur);
    for (QRadioButton* b : {RadioTavomirel, RadioUtilisateur})
        connect(b, &QRadioButton::toggled, this, [this](bool coche) {
            // Switching lists toggles both buttons, one off and one on; reacting only to the one
            // that becomes checked refreshes the list once.
            if (coche) ExecuteRapporte([this] { bsSkinRadioGroupTypeCapteurClick(); });
        });

    auto* droite = new QWidget(separateur);
    auto* grille = new QGridLayout(droite);
    auto edit = [&](const char* nom, const char* libelle, int ligne, QLabel** label = nullptr) {
        auto* l = new QLabel(Tr(libelle), droite);
        auto* e = new QLineEdit(droite);
        e->setObjectName(nom);
        grille->addWidget(l, ligne, 0);
        grille->addWidget(e, ligne, 1);
        if (label) *label = l;
        return e;
    };
    EditNom = edit("EditNom", "Nom", 0);
    EditNomCourbe = edit("EditNomCourbe", N_("Nom Courbe"), 1);
    grille->addWidget(new QLabel(Tr("Unité"), droite), 2, 0);
    EditUnite = new QComboBox(droite);
    EditUnite->setObjectName("EditUnite");
    grille->addWidget(EditUnite, 2, 1);
    EditMin = edit("EditMin", N_("Echelle Min"), 3);
    EditMax = edit("EditMax", N_("Echelle Max"), 4);
    EditAmplification = edit("EditAmplification", "Amplification", 5, &LabelAmplification);
    EditDecalage = edit("EditDecalage", "Décalage", 6, &LabelDecalage);
    // Only the four number fields get the filter that turns a typed comma or point into the
    // program's decimal separator; the name fields keep both characters.
    for (QLineEdit* e : {EditMin, EditMax, EditAmplification, EditDecalage}) e->installEventFilter(this);

    auto* boutons = new QHBoxLayout();
    auto bouton = [&](const char* nom, const QString& texte) {
        auto* b = new QPushButton(texte, droite);
        b->setObjectName(nom);
        boutons->addWidget(b);
        // The four buttons share one handler, which tells them apart by pointer. Errors raised in
        // it are handled by ExecuteRapporte rather than leaving the Qt slot.
        connect(b, &QPushButton::clicked, this, [this, b] { ExecuteRapporte([this, b] { GestionBouton(b); }); });
        return b;
    };
    bsSkinButtonValider = bouton("bsSkinButtonValider", Q(MsgModifier()));
    bsSkinButtonAnnuler = bouton("bsSkinButtonAnnuler", Q(MsgQuitter()));
    bsSkinButtonValeurUsine = bouton("bsSkinButtonValeurUsine", Tr("Valeur Usine"));
    bsSkinButtonEtalonner = bouton("bsSkinButtonEtalonner", Tr("Etalonner"));
    grille->addLayout(boutons, 7, 0, 1, 2);
    grille->setRowStretch(8, 1);

    RafraichirListe();
    bsSkinRadioGroupTypeCapteurClick();
    ModeEdition(false);
}

TFicheCapteur::~TFicheCapteur() = default;

bool TFicheCapteur::ListeUtilisateur() const { return RadioUtilisateur->isChecked(); }

// Folds related cards onto one index: KaltoRX4 is returned as KaltoPCI, KaltoQ7BT and KaltoQ7B as
// KaltoQ7. Other indexes come back unchanged.
int32_t TFicheCapteur::TypeCarteCapteurs() const {
    int32_t k = IndexCarteCourante();
    if (k == IC_KaltoRX4) k = IC_KaltoPCI;
    if (k == IC_KaltoQ7BT || k == IC_KaltoQ7B) k = IC_KaltoQ7;
    return k;
}

void TFicheCapteur::Selectionne(int32_t index) {
    // The signal is blocked, so Capteur and the fields still describe the previous sensor until
    // the caller runs ListBoxCapteurClick. An index past the end goes to the last row, and an
    // empty list gives -1, no selection.
    const QSignalBlocker bloque(ListBoxCapteur);
    ListBoxCapteur->setCurrentRow(std::min<int32_t>(index, ListBoxCapteur->count() - 1));
}

void TFicheCapteur::RafraichirListe() {
    // Taken before clear(), which loses the current row.
    const int32_t selection = ListBoxCapteur->currentRow();
    std::string noms;
    if (ComPtr<ICapteurs> c = Capteurs()) OleCheck(c->Get_ListeNoms(ListeCourante(), FiltreCourant(), &noms));
    {
        const QSignalBlocker bloque(ListBoxCapteur);
        ListBoxCapteur->clear();
        for (const std::string& nom : LignesTexte(noms)) ListBoxCapteur->addItem(Q(nom));
    }
    // A rename re-sorts the lists: the sensor shown keeps its selection wherever it moved.
    const int32_t ligne = LigneDuCapteur(Capteur.Get());
    // An empty list selects nothing; otherwise the row of the current sensor wins, then the former
    // row. After the last of five sensors is deleted, the former row 4 is clamped to 3 by
    // Selectionne. The reload that follows is explicit because the signal was blocked.
    Selectionne(ListBoxCapteur->count() == 0 ? -1 : ligne >= 0 ? ligne : std::max<int32_t>(selection, 0));
    ListBoxCapteurClick();
}

// Compares identifiers rather than names, so a renamed sensor is still found. Returns -1 for a
// null sensor, without a manager, or when the sensor is not in the list and filter now shown.
int32_t TFicheCapteur::LigneDuCapteur(ICapteur* aCapteur) {
    ComPtr<ICapteurs> c = Capteurs();
    if (!aCapteur || !c) return -1;
    TGUID cherche;
    OleCheck(aCapteur->Get_IDF(&cherche));
    for (int32_t i = 0; i < ListBoxCapteur->count(); ++i) {
        ComPtr<ICapteur> k;
        OleCheck(c->Get_CapteurListe(i, ListeCourante(), FiltreCourant(), k.Put()));
        TGUID idf;
        if (k && k->Get_IDF(&idf) == S_OK && idf == cherche) return i;
    }
    return -1;
}

void TFicheCapteur::ListBoxCapteurClick() {
    // Dropped before the lookup, so with no row selected or no manager the fields are cleared
    // instead of keeping the earlier sensor.
    Capteur = nullptr;
    const int32_t i = ListBoxCapteur->currentRow();
    if (ComPtr<ICapteurs> c = Capteurs(); c && i >= 0)
        OleCheck(c->Get_CapteurListe(i, ListeCourante(), FiltreCourant(), Capteur.Put()));
    LireUnCapteur(Capteur.Get());
}

void TFicheCapteur::bsSkinRadioGroupTypeCapteurClick() {
    // The menu to create or delete a sensor is offered for the user list only.
    ListBoxCapteur->setContextMenuPolicy(ListeUtilisateur() ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // Selects the first row before the refresh: the sensor still held normally belongs to the
    // other list, is not found in this one, and the refresh then falls back on the row set here.
    Selectionne(0);
    RafraichirListe();
}

void TFicheCapteur::LireUnCapteur(ICapteur* aCapteur) {
    // Loading a sensor ends any edit, so whatever was typed and not saved is lost. GestionBouton
    // and closeEvent rely on this to cancel.
    ModeEdition(false);
    if (!aCapteur) {
        for (QLineEdit* e : {EditNom, EditNomCourbe, EditMin, EditMax}) e->clear();
        EditUnite->setCurrentIndex(-1);
        for (QWidget* w : std::initializer_list<QWidget*>{LabelAmplification, LabelDecalage, EditAmplification, EditDecalage})
            w->setVisible(false);
        // With no sensor there is nothing to modify, so the button that starts an edit is disabled
        // until a sensor is loaded.
        bsSkinButtonValider->setEnabled(false);
        return;
    }
    bsSkinButtonValider->setEnabled(true);
    std::string t;
    OleCheck(aCapteur->Get_Nom(&t));
    EditNom->setText(Q(t));
    OleCheck(aCapteur->Get_NomCourbe(&t));
    EditNomCourbe->setText(Q(t));
    OleCheck(aCapteur->Get_UniteCourbe(&t));
    int32_t index = -1;
    if (ComPtr<IUnites> u = Unites()) OleCheck(u->RetrouveIndexUniteText(t, &index));
    // The manager's unit index is kept as item data and is not the row in the box, hence findData.
    // A unit that is unknown or not in the box leaves it without a selection.
    EditUnite->setCurrentIndex(index < 0 ? -1 : EditUnite->findData(index));
    double v = 0.0;
    OleCheck(aCapteur->Get_EchelleMin(&v));
    EditMin->setText(Q(Notation(v)));
    OleCheck(aCapteur->Get_EchelleMax(&v));
    EditMax->setText(Q(Notation(v)));
    const bool lineaire = Lineaire(aCapteur);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelAmplification, LabelDecalage, EditAmplification, EditDecalage})
        w->setVisible(lineaire);
    // Set even for a sensor that is not linear, whose fields are hidden; EcrireUnCapteur reads
    // them back only for a linear one.
    EditAmplification->setText(Q(Notation(Coefficient(*aCapteur, 0))));
    EditDecalage->setText(Q(Notation(Coefficient(*aCapteur, 1))));
}

void TFicheCapteur::EcrireUnCapteur(ICapteur* aCapteur) {
    if (!aCapteur) return;
    // Every field read before any is applied.
    double bas = LitNombre(*EditMin, MessageChamp("Echelle Min"));
    double haut = LitNombre(*EditMax, MessageChamp("Echelle Max"));
    // Ends typed in reverse are accepted: 10 and -10 are stored as -10 to 10.
    if (haut < bas) std::swap(bas, haut);
    const bool lineaire = Lineaire(aCapteur);
    double ampli = 0.0, decalage = 0.0;
    if (lineaire) {
        ampli = LitNombre(*EditAmplification, MsgValeurAmplificationPasValide());
        // The inverse formula divides by the amplification.
        if (ampli == 0)
            LeveErreurNiveau3(MsgValeurAmplificationPasValide() + "\r\n" + i18n::_("L'amplification ne peut pas être nulle."));
        decalage = LitNombre(*EditDecalage, MsgValeurDecalagePasValide());
        try {
            // A refusal arrives as an exception and is raised again with the amplification message
            // in front. As this comes before the first setter, the sensor is still unchanged.
            ControleAmplification(ampli, decalage);
        } catch (const std::exception& e) {
            LeveErreurNiveau3(MsgValeurAmplificationPasValide() + "\r\n" + e.what());
        }
    }
    std::string unite;
    // With no unit selected the text stays empty, and the sensor keeps the unit it had.
    if (const int i = EditUnite->currentIndex(); i >= 0)
        if (ComPtr<IUnites> u = Unites()) OleCheck(u->Get_IDFUnite(EditUnite->itemData(i).toInt(), &unite));

    OleCheck(aCapteur->Set_Nom(EditNom->text().toStdString()));
    OleCheck(aCapteur->Set_NomCourbe(EditNomCourbe->text().toStdString()));
    if (!unite.empty()) OleCheck(aCapteur->Set_UniteCourbe(unite));
    OleCheck(aCapteur->Set_EchelleMin(bas));
    OleCheck(aCapteur->Set_EchelleMax(haut));
    if (lineaire) EcrireCalibrageLineaire(*aCapteur, ampli, decalage);
    // By now the sensor object holds the new values. A failure to store them is shown as a warning
    // and goes no further, so the caller still refreshes the list and leaves edit mode.
    try {
        TGUID idf;
        OleCheck(aCapteur->Get_IDF(&idf));
        if (ComPtr<ICapteurs> c = Capteurs()) OleCheck(c->EcrireCapteur(idf));
    } catch (const std::exception& e) {
        TQuestionneur::Informe(TTypeDialogue::Avertissement, e.what());
    }
}

void TFicheCapteur::ModeEdition(bool Edition) {
    // The list and its type selector are locked while editing, so Capteur stays the sensor whose
    // values are in the fields. The calibrate button needs a linear sensor, and the factory values
    // button a list other than the user's.
    MachineEtatCapteur = Edition ? TMachineEtatCapteur::MEC_MODIFY : TMachineEtatCapteur::MEC_IDLE;
    bsSkinRadioGroupTypeCapteur->setEnabled(!Edition);
    ListBoxCapteur->setEnabled(!Edition);
    for (QWidget* w : std::initializer_list<QWidget*>{EditNom, EditNomCourbe, EditUnite, EditMin, EditMax,
                                                      EditAmplification, EditDecalage})
        w->setEnabled(Edition);
    bsSkinButtonEtalonner->setVisible(Edition && Lineaire(Capteur.Get()));
    bsSkinButtonValeurUsine->setVisible(Edition && !ListeUtilisateur());
    bsSkinButtonValider->setText(Q(Edition ? MsgOK() : MsgModifier()));
    bsSkinButtonAnnuler->setText(Q(Edition ? MsgAnnuler() : MsgQuitter()));
}

void TFicheCapteur::GestionBouton(QPushButton* aBouton) {
    if (aBouton == bsSkinButtonEtalonner) {
        double ampli = 0.0, decalage = 0.0;
        // The scale as typed, when it reads.
        double bas = NAN, haut = NAN;
        // Both ends are wanted or neither: with "0" and "abc" the first converts, the second
        // throws, and both go back to NAN.
        try {
            bas = StrToFloatPointOuVirgule(EditMin->text().trimmed().toStdString());
            haut = StrToFloatPointOuVirgule(EditMax->text().trimmed().toStdString());
        } catch (const std::exception&) {
            bas = haut = NAN;
        }
        // EtalonneLineaire, when set, is called in place of the calibration manager and does not
        // receive the scale.
        const bool fait = EtalonneLineaire ? EtalonneLineaire(ampli, decalage)
                                           : TGestionEtalonnage::EtalonneLineaire(ampli, decalage, bas, haut);
        // The results only fill the fields. The window stays in edit mode, and the sensor changes
        // when the edit is confirmed, or not at all if it is cancelled.
        if (fait) {
            EditAmplification->setText(Q(Notation(ampli)));
            EditDecalage->setText(Q(Notation(decalage)));
        }
        return;
    }
    if (aBouton == bsSkinButtonValeurUsine) {
        if (TQuestionneur::Demande(TTypeDialogue::Confirmation, MsgVoulezVousAppliquerParametresDefaut(),
                                   boutons::Oui | boutons::Non) != reponse::Oui)
            return;
        try {
            if (Capteur) OleCheck(Capteur->RetablirUsine());
        } catch (const std::exception& e) {
            TQuestionneur::Informe(TTypeDialogue::Avertissement, e.what());
        }
        // Read again even after a failure, so the fields show what the sensor really holds and not
        // what was typed.
        LireUnCapteur(Capteur.Get());
        RafraichirListe();
        ModeEdition(false);
        return;
    }
    if (aBouton == bsSkinButtonAnnuler) {
        // One button with two roles: while editing it restores the sensor's stored values, when
        // idle it closes the window.
        if (MachineEtatCapteur == TMachineEtatCapteur::MEC_MODIFY) {
            LireUnCapteur(Capteur.Get());
            ModeEdition(false);
        } else {
            close();
        }
        return;
    }
    if (aBouton != bsSkinButtonValider) return;
    // The same button starts and confirms an edit, so the state decides. When idle, it records the
    // name and how many sensors bear it, ignoring case, then opens the fields.
    if (MachineEtatCapteur == TMachineEtatCapteur::MEC_IDLE) {
        NomPrec = Majuscules(EditNom->text().toStdString());
        NbOccurencePrec = 0;
        std::string noms;
        if (ComPtr<ICapteurs> c = Capteurs()) OleCheck(c->Get_ListeNoms(0, -1, &noms));
        for (const std::string& nom : LignesTexte(noms))
            if (Majuscules(nom) == NomPrec) ++NbOccurencePrec;
        ModeEdition(true);
        return;
    }
    EditNom->setText(EditNom->text().trimmed());
    bool valide = false;
    try {
        TGestionManager* hub = GetGestionManager();
        ComPtr<ICourbes2D> courbes = hub ? hub->FManagerCourbe2D() : ComPtr<ICourbes2D>();
        // Without a curve manager the name is accepted; an exception from the check counts as a
        // refusal.
        WordBool ok = WB_TRUE;
        if (courbes) OleCheck(courbes->ValideNom(EditNomCourbe->text().toStdString(), WB_FALSE, &ok));
        valide = ok != WB_FALSE;
    } catch (const std::exception&) {
        valide = false;
    }
    // An error raised here or by EcrireUnCapteur skips the two steps after it, so the window stays
    // in edit mode with the typed text ready to be corrected.
    if (!valide) LeveErreurNiveau3(MsgChampNomCourbePasValide());
    EcrireUnCapteur(Capteur.Get());
    RafraichirListe();
    ModeEdition(false);
}

void TFicheCapteur::Nouveau1Click() {
    ComPtr<ICapteurs> c = Capteurs();
    if (!c) return;
    ComPtr<ICapteur> nouveau;
    OleCheck(c->NouveauCapteurUser(nouveau.Put()));
    if (!nouveau) return;
    // Held before the list is refreshed, so RafraichirListe can look for the new sensor by its
    // identifier.
    Capteur = nouveau;
    OleCheck(Capteur->Set_Nom(MsgNouveauCapteur()));
    OleCheck(Capteur->Set_Lineaire(WB_TRUE));
    // A new sensor reads its input as it is: an amplification of 0 could not be saved.
    EcrireCalibrageLineaire(*Capteur, 1.0, 0.0);
    TGUID idf;
    OleCheck(Capteur->Get_IDF(&idf));
    int32_t position = -1;
    OleCheck(c->IndexCapteur(idf, &position));
    RafraichirListe();
    Selectionne(position);
    ListBoxCapteurClick();
    // The reload just above left the window idle, so this call acts as "Modifier" and opens the
    // new sensor for editing at once.
    GestionBouton(bsSkinButtonValider);
}

void TFicheCapteur::Supprimelecapteur1Click() {
    // Reloads Capteur from the selected row, so the sensor deleted is the one highlighted at this
    // moment.
    ListBoxCapteurClick();
    if (!Capteur) return;
    if (TQuestionneur::Demande(TTypeDialogue::Avertissement, MsgVoulezVousVraimentSupprimerCapteur(),
                               boutons::OK | boutons::Annuler) != reponse::OK)
        return;
    const int32_t position = ListBoxCapteur->currentRow();
    // The inputs' new numbers, given once the sensor has left the list (the library
    // finds a user sensor by the one at that number when it is given).
    std::vector<std::pair<int32_t, int32_t>> renumerotes;
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    // Without a card there is no manager, no input is renumbered, and only the sensor is removed.
    IManagerAcquisition* m = r && r->FDEFINE_Carte ? outilscarte::Manager() : nullptr;
    if (m) {
        const int32_t n = outilscarte::NombreEntree();
        for (int32_t e = 0; e < n; ++e) {
            int32_t k = -1;
            OleCheck(m->Get_CapteurUtilisateur(e, &k));
            // Inputs refer to user sensors by position, and deleting one shifts the later ones
            // down. With position 2 deleted, an input on 1 is left alone, one on 2 gets -1, and
            // one on 4 gets 3.
            if (k == position) renumerotes.emplace_back(e, -1);
            else if (k > position) renumerotes.emplace_back(e, k - 1);
        }
    }
    TGUID idf;
    OleCheck(Capteur->Get_IDF(&idf));
    // The identifier was copied first, so the window can let its own reference go before the
    // sensor is removed. The refresh then finds no current sensor and uses the former row.
    Capteur = nullptr;
    if (ComPtr<ICapteurs> c = Capteurs()) OleCheck(c->SupprimeCapteurUser(idf));
    if (m)
        for (const auto& [e, k] : renumerotes) OleCheck(m->Set_CapteurUtilisateur(e, k));
    RafraichirListe();
}

void TFicheCapteur::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    FormShow();
}

void TFicheCapteur::FormShow() {
    const int32_t k = IndexCarteCourante();
    const bool carteCapteurs = k == IC_KaltoPCI || k == IC_KaltoRX4 || k == IC_KaltoQ7 || k == IC_KaltoQ7B;
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    bool utilisateur = false;
    if (r) {
        // A setting that cannot be read is treated as switched off, so the window still opens.
        try {
            utilisateur = r->GetValueBoolean(Fct_CapteurUser);
        } catch (const std::exception&) {
            utilisateur = false;
        }
    }
    bsSkinRadioGroupTypeCapteur->setVisible(utilisateur && carteCapteurs);
    setWindowTitle(Tr("Capteurs Tavomirel et Utilisateur..."));
    if (utilisateur && VoirUniquementCapteurUtilisateur && carteCapteurs) {
        bsSkinRadioGroupTypeCapteur->setVisible(false);
        // With the signals blocked, the list handler does not run, so the context menu policy it
        // would have set is given by hand on the next lines.
        const QSignalBlocker bloque(RadioUtilisateur);
        const QSignalBlocker bloque2(RadioTavomirel);
        RadioUtilisateur->setChecked(true);
        ListBoxCapteur->setContextMenuPolicy(Qt::CustomContextMenu);
        setWindowTitle(Tr("Capteurs Utilisateurs"));
    }
    ExecuteRapporte([this] {
        RafraichirListe();
        {
            // The units are filled in after a first refresh, when a sensor's unit could not yet be
            // matched with an entry. The row selected and loaded below puts the right unit in the
            // box.
            const QSignalBlocker bloque(EditUnite);
            RemplitListeUnites(*EditUnite, Unites().Get());
        }
        if (TFicheLettreGrecque* g = FicheLettreGrecqueCreee(); g && g->isVisible()) g->close();
        Selectionne(0);
        ListBoxCapteurClick();
        // Comes last because it needs the units and the list in place, and because a later
        // selection would take the window out of the edit it starts.
        if (FCreationDirect) Nouveau1Click();
    });
    // Cleared so that showing the same window again does not create another sensor.
    FCreationDirect = false;
}

void TFicheCapteur::closeEvent(QCloseEvent* e) {
    // An edit in progress is dropped, as "Annuler" does.
    if (MachineEtatCapteur == TMachineEtatCapteur::MEC_MODIFY) ExecuteRapporte([this] { LireUnCapteur(Capteur.Get()); });
    TFicheBaseSkin::closeEvent(e);
    FormClose();
}

void TFicheCapteur::FormClose() {
    TFicheMainBase* fiche = TFicheMainBase::Instance();
    IPlanDeTravailNotifie* plan = fiche ? fiche->PlanDeTravail() : nullptr;
    if (!plan) return;
    // The names, colours and units on the open displays may come from a sensor just edited, so
    // each visible one is refreshed. Without a main window or a work plan there is none to
    // refresh.
    for (const TFenetreVisible& f : plan->FenetresVisibles())
        if (f.Afficheur) f.Afficheur->RafraichirNomCouleurUnite();
}

bool TFicheCapteur::eventFilter(QObject* objet, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* edit = qobject_cast<QLineEdit*>(objet);
        if (edit && (k->text() == "," || k->text() == ".")) {
            // insert() replaces any selected text, as ordinary typing would. Returning true stops
            // the key there; otherwise the character typed would be added as well.
            edit->insert(QString(QChar(PiroxSeparateurDecimal())));
            return true;
        }
    }
    return TFicheBaseSkin::eventFilter(objet, e);
}

// ---------------------------------------------------------------- openers

namespace {

// The editor shown modally with these modes, both reset afterwards even on failure.
void OuvreEditeur(bool utilisateurSeulement, bool creation) {
    // Index 0 is the one under which EnregistreFicheCapteur registers the window, so registration
    // has to come first. Otherwise, or if the window is of another class, nothing opens.
    auto* f = qobject_cast<TFicheCapteur*>(GestionFiche().FicheParIndex(0));
    if (!f) return;
    // Set before exec(), because FormShow reads both while the window is being shown.
    f->VoirUniquementCapteurUtilisateur = utilisateurSeulement;
    f->FCreationDirect = creation;
    // The window may be destroyed while shown (its owner closes it): reset only a live one.
    struct TRemise {
        QPointer<TFicheCapteur> f;
        ~TRemise() {
            if (!f) return;
            f->VoirUniquementCapteurUtilisateur = false;
            f->FCreationDirect = false;
        }
    } remise{f};
    // Returns once the window is closed; the modes are reset when remise goes out of scope, after
    // that return or during an exception.
    f->exec();
}

} // namespace

void EnregistreFicheCapteur() {
    // Registers the class once, so calling this again does not replace the existing entry. The
    // menu action opens the editor on user sensors only, without creating one.
    if (!TGestionFiche::ClasseEnregistree(0)) TGestionFiche::EnregistreClasse(0, [] { return new TFicheCapteur(); });
    TMenuPrincipal::EnregistreAction("CapteursUtilisateurs1", [] { OuvreEditeur(true, false); });
}

void CreerCapteurUtilisateur() {
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    bool menu = false;
    if (r) {
        try {
            menu = r->GetValueBoolean(Fct_CapteurUser_Menu);
        } catch (const std::exception&) {
            menu = false;
        }
    }
    // Always creates a sensor; the setting only decides whether the window is limited to the user
    // list, and one that cannot be read counts as false.
    OuvreEditeur(menu, true);
}
