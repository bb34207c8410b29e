/*
 * Runs the chemistry panel, where instruments are chosen and set and a titration or a kinetics run
 * is launched. TFrameConfigAppareil builds group boxes from what an instrument's driver reports
 * and sends the choices back; its OnModifie leads to ParametresModifies, which resends the
 * settings and has the acquisition manager prepare the display. Acquisition sends the settings
 * once more, then picks one of three titrations or the kinetics. Instruments are reached by role
 * through three managers: 0 and 1 measure, 2 is the burette. Chargement, while true, silences the
 * two change handlers.
 */
#include "app/instruments/frameacquisitionchim.h"

#include "app/graph/tempsedit.h"
#include "app/instruments/editinstrument.h"
#include "app/instruments/ficheacquisitionchimiepasapas.h"
#include "app/main/erreursapplication.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "shared/runtime.h"

#include <QPointer>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }
// COM's true is -1, all bits set, and not 1.
WordBool Booleen(bool b) { return b ? -1 : 0; }

// Taking the getter as a member pointer lets one helper read the type, make and model names, each
// call checked by OleCheck.
std::string Texte(IAppareilSerie* a, HRESULT (IAppareilSerie::*getter)(std::string*) noexcept) {
    std::string t;
    OleCheck((a->*getter)(&t));
    return t;
}

// "Le champ "<nom>" n'est pas valide", translated or not.
[[noreturn]] void ChampInvalide(const std::string& nom, bool traduit) {
    std::string m = traduit ? i18n::_("Le champ \"%s\" n'est pas valide") : "Le champ \"%s\" n'est pas valide";
    // A translation has to keep the %s: without it find gives npos and replace throws
    // std::out_of_range in place of the field's message.
    m.replace(m.find("%s"), 2, nom);
    LeveErreurNiveau1(m);
}

// A volume typed by the user, read leniently; NaN is refused with the field's name.
double LitChamp(const QLineEdit* e, const std::string& nom, bool traduit) {
    const double v = StrToFloatSecurise(e->text().toStdString());
    // isfinite turns away infinities as well as NaN, so neither reaches the acquisition manager.
    if (!std::isfinite(v)) ChampInvalide(nom, traduit);
    return v;
}

// A number for a document message ("." as separator).
std::string TexteMessage(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}

QString TexteVolume(double v) { return Q(FloatToStr(v)); }

// The group's number after its "G", -1 when it is not one.
int NumeroGroupe(const QString& nom) {
    // "G3" gives 3; "G" alone or "Gx" fails in toInt and gives -1, which IHMToParametre skips.
    if (!nom.startsWith('G')) return -1;
    bool ok = false;
    const int g = nom.mid(1).toInt(&ok);
    return ok ? g : -1;
}
} // namespace

// ---- TFrameConfigAppareil

TFrameConfigAppareil::TFrameConfigAppareil(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    auto* ligne = new QHBoxLayout;
    bsSkinEdit1 = new QLineEdit(this);
    bsSkinEdit1->setObjectName("bsSkinEdit1");
    bsSkinEdit1->setReadOnly(true);
    BoutonAppareil = new QToolButton(this);
    BoutonAppareil->setText("...");
    ligne->addWidget(bsSkinEdit1, 1);
    ligne->addWidget(BoutonAppareil);
    v->addLayout(ligne);
    bsSkinPanelData = new QWidget(this);
    bsSkinPanelData->setObjectName("bsSkinPanelData");
    bsSkinPanelData->setMinimumWidth(200);
    v->addWidget(bsSkinPanelData, 1);
}

int TFrameConfigAppareil::HauteurGroupes() const {
    int h = 0;
    // The 5 is the gap InfoDataToIHM leaves after each group: boxes of 80 and 25 give 85 + 30 =
    // 115.
    for (QWidget* w : bsSkinPanelData->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        h += w->height() + 5;
    return h;
}

void TFrameConfigAppareil::InfoDataToIHM(IAppareilChimie* appareil) {
    // The old boxes are deleted at once, so HauteurGroupes and the new layout do not count them.
    // For the same reason this method must not run inside a signal sent by one of their buttons.
    for (QWidget* w : bsSkinPanelData->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete w;
    bsSkinEdit1->clear();
    if (appareil) {
        bsSkinEdit1->setText(Q(Texte(appareil, &IAppareilSerie::Get_NomType) + " " +
                               Texte(appareil, &IAppareilSerie::Get_NomMarque) + " " +
                               Texte(appareil, &IAppareilSerie::Get_NomModele)));
        int32_t n = 0;
        OleCheck(appareil->Get_NbGroupe(&n));
        // At least 200 - 10 = 190, even before the layout has given the panel its size; the 10 is
        // the 5 left on either side.
        const int largeur = std::max(bsSkinPanelData->width(), bsSkinPanelData->minimumWidth()) - 10;
        int haut = 5;
        for (int32_t g = 0; g < n; ++g) {
            WordBool multiple = 0;
            OleCheck(appareil->Get_GroupeMultiple(g, &multiple));
            std::string titre, choix;
            OleCheck(appareil->Get_TitreGroupe(g, &titre));
            OleCheck(appareil->Get_ChoixGroupe(g, &choix));
            int32_t nbChoix = 0, valeur = -1;
            OleCheck(appareil->Get_NbChoix(g, &nbChoix));
            OleCheck(appareil->Get_ValeurGroupe(g, &valeur));
            auto* groupe = new QGroupBox(Q(titre), bsSkinPanelData);
            // IHMToParametre finds the driver's group index again in this name, and the group's
            // kind in the property below.
            groupe->setObjectName(QString("G%1").arg(g));
            groupe->setProperty("multiple", multiple != 0);
            auto* l = new QVBoxLayout(groupe);
            l->setContentsMargins(4, titre.empty() ? 1 : 4, 4, 1);
            l->setSpacing(0);
            // A list that ends with a line break splits into a last empty item; such items are
            // dropped so that no blank button appears.
            QStringList lignes = Q(choix).split('\n');
            while (!lignes.isEmpty() && lignes.back().isEmpty()) lignes.pop_back();
            if (multiple) {
                // One line: the setting itself, ticked when on.
                groupe->setFlat(true);
                auto* c = new QCheckBox(lignes.isEmpty() ? Q(titre) : lignes.front(), groupe);
                // Here 0 or more means on and -1 off, the same code IHMToParametre sends back.
                c->setChecked(valeur >= 0);
                l->addWidget(c);
                // Unlike toggled, clicked is not sent by setChecked, so filling the panel does not
                // report a change for each box.
                QObject::connect(c, &QCheckBox::clicked, this, [this] {
                    if (OnModifie) OnModifie();
                });
            } else {
                auto* boutons = new QButtonGroup(groupe);
                for (int i = 0; i < lignes.size(); ++i) {
                    auto* r = new QRadioButton(lignes[i], groupe);
                    // The button's id is the choice's index, so checkedId later gives the driver's
                    // value directly. A valeur of -1 leaves the whole group unchecked.
                    boutons->addButton(r, i);
                    l->addWidget(r);
                    if (i == valeur) r->setChecked(true);
                }
                QObject::connect(boutons, &QButtonGroup::idClicked, this, [this](int) {
                    if (OnModifie) OnModifie();
                });
            }
            // Three exclusive choices take 20 * 3 + 5 + 15 = 80, and one tick box 20 + 5 = 25. In
            // that order the boxes start at 5 and at 5 + 80 + 5 = 90, and haut ends at 120.
            const int hauteur = 20 * nbChoix + 5 + (multiple ? 0 : 15);
            groupe->setGeometry(5, haut, largeur, hauteur);
            groupe->show();
            haut += hauteur + 5;
        }
        bsSkinPanelData->setMinimumHeight(haut);
    } else {
        bsSkinPanelData->setMinimumHeight(0);
    }
    // Called once the groups are in place, and for a null instrument too, so that the frame's
    // height and the prepared display also follow an instrument's removal.
    if (OnModifie) OnModifie();
}

void TFrameConfigAppareil::IHMToParametre(IAppareilChimie* appareil) {
    if (!appareil) return;
    for (QWidget* w : bsSkinPanelData->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int g = NumeroGroupe(w->objectName());
        if (g < 0) continue;
        // -1 means off or no choice: an unticked box gives it, and so does checkedId when no
        // button is checked.
        int32_t valeur = -1;
        if (w->property("multiple").toBool()) {
            auto* c = w->findChild<QCheckBox*>();
            valeur = c && c->isChecked() ? 0 : -1;
        } else if (auto* b = w->findChild<QButtonGroup*>()) {
            valeur = b->checkedId();
        }
        try {
            OleCheck(appareil->Set_ValeurGroupe(g, valeur));
        } catch (const std::exception&) {
            // A value the driver refuses: the other groups are still sent.
        }
    }
}

// ---- TFicheChoixAppareilChimie

TFicheChoixAppareilChimie::TFicheChoixAppareilChimie(TGestionPiloteAppareilSerie& manager, int numeroAppareil,
                                                     bool commande, QWidget* parent)
    : TFicheChoixAppareil(manager, "FicheChoixAppareilChimie", false, parent), fCommande(commande),
      fNumeroAppareil(numeroAppareil) {}

bool TFicheChoixAppareilChimie::Selection(TGestionPiloteAppareilSerie& manager, int numeroAppareil, bool commande) {
    // Over the active window, which may be freed meanwhile with its child windows: never on the stack.
    QPointer<TFicheChoixAppareilChimie> f =
        new TFicheChoixAppareilChimie(manager, numeroAppareil, commande, QApplication::activeWindow());
    // exec runs its own event loop; if the parent window is destroyed during it, f becomes null
    // and the delete below does nothing. The result is therefore kept in a local and not read from
    // the dialog afterwards.
    const bool choisi = f->exec() == QDialog::Accepted;
    delete f;
    return choisi;
}

// ---- TFrameAcquisitionChim

TFrameAcquisitionChim::TFrameAcquisitionChim(TGestionPiloteAppareilSerie* appareil0,
                                             TGestionPiloteAppareilSerie* appareil1,
                                             TGestionPiloteAppareilSerie* commande, QWidget* parent)
    : QWidget(parent), FAppareil0(appareil0), FAppareil1(appareil1), FCommande(commande) {
    setObjectName("FrameAcquisitionChim");
    auto* v = new QVBoxLayout(this);

    auto* grandeur = new QGroupBox(Tr("Grandeur à acquerir"), this);
    auto* vg = new QVBoxLayout(grandeur);
    OngletsAppareils = new QTabWidget(grandeur);
    OngletsAppareils->setObjectName("OngletsAppareils");
    FrameConfigAppareil1 = new TFrameConfigAppareil(OngletsAppareils);
    FrameConfigAppareil1->setObjectName("FrameConfigAppareil1");
    FrameConfigAppareil1->BoutonAppareil->setObjectName("BoutonAppareil1");
    FrameConfigAppareil2 = new TFrameConfigAppareil(OngletsAppareils);
    FrameConfigAppareil2->setObjectName("FrameConfigAppareil2");
    FrameConfigAppareil2->BoutonAppareil->setObjectName("BoutonAppareil2");
    OngletsAppareils->addTab(FrameConfigAppareil1, Tr("Appareil 1"));
    OngletsAppareils->addTab(FrameConfigAppareil2, Tr("Appareil 2"));
    vg->addWidget(OngletsAppareils);
    CaseAjout = new QCheckBox(Tr(" Ajouter les courbes"), grandeur);
    CaseAjout->setObjectName("CaseAjout");
    vg->addSpacing(10);
    vg->addWidget(CaseAjout);
    v->addWidget(grandeur);
    v->addSpacing(5);

    auto* acquisition = new QGroupBox(Tr("Acquisition"), this);
    auto* va = new QVBoxLayout(acquisition);
    PagesAcquisition = new QTabWidget(acquisition);
    PagesAcquisition->setObjectName("PagesAcquisition");
    auto* gc = PageCinetique(PagesAcquisition, TS_Cinetique, EditDureeTotal, EditDureeIntervalle);
    gc->setRowStretch(2, 1);

    TS_Titration = new QWidget(PagesAcquisition);
    TS_Titration->setObjectName("TS_Titration");
    auto* gt = new QGridLayout(TS_Titration);
    gt->addWidget(new QLabel(Tr("Burette"), TS_Titration), 0, 0);
    auto* burette = new QHBoxLayout;
    bsSkinEditBurette = new QLineEdit(TS_Titration);
    bsSkinEditBurette->setObjectName("bsSkinEditBurette");
    bsSkinEditBurette->setReadOnly(true);
    BoutonBurette = new QToolButton(TS_Titration);
    BoutonBurette->setObjectName("BoutonBurette");
    BoutonBurette->setText("...");
    burette->addWidget(bsSkinEditBurette, 1);
    burette->addWidget(BoutonBurette);
    gt->addLayout(burette, 0, 1);
    gt->addWidget(new QLabel(Tr("Volume total (en mL)"), TS_Titration), 1, 0);
    bsSkinEditVolumeTotal = new TEditNombreInstrument(true, TS_Titration);
    bsSkinEditVolumeTotal->setObjectName("bsSkinEditVolumeTotal");
    bsSkinEditVolumeTotal->setToolTip(Tr("Volume total de la titration"));
    LabelVolumeAuto = new QLabel(TS_Titration);
    LabelVolumeAuto->setObjectName("LabelVolumeAuto");
    LabelVolumeAuto->setAlignment(Qt::AlignCenter);
    gt->addWidget(bsSkinEditVolumeTotal, 1, 1);
    // Edit and label share one grid cell, here and for the flow and the pause;
    // GestionParametreAcquisition shows one and hides the other.
    gt->addWidget(LabelVolumeAuto, 1, 1);
    gt->addWidget(new QLabel(Tr("Débit (en mL)"), TS_Titration), 2, 0);
    bsSkinEditDebit = new TEditNombreInstrument(true, TS_Titration);
    bsSkinEditDebit->setObjectName("bsSkinEditDebit");
    bsSkinEditDebit->setToolTip(Tr("débit entre chaque point"));
    LabelDebitAuto = new QLabel(TS_Titration);
    LabelDebitAuto->setObjectName("LabelDebitAuto");
    LabelDebitAuto->setAlignment(Qt::AlignCenter);
    gt->addWidget(bsSkinEditDebit, 2, 1);
    gt->addWidget(LabelDebitAuto, 2, 1);
    gt->addWidget(new QLabel(Tr("Pause"), TS_Titration), 3, 0);
    bsSkinComboBoxPause = new QComboBox(TS_Titration);
    bsSkinComboBoxPause->setObjectName("bsSkinComboBoxPause");
    // Acquisition cuts the last character and reads the rest as a number, so an item must be a
    // number followed by a one-letter unit.
    bsSkinComboBoxPause->addItems({"0 s", "1 s", "2 s", "5 s", "10 s", "30 s"});
    bsSkinComboBoxPause->setToolTip(Tr("Durée de la pause "));
    LabelPauseAuto = new QLabel(TS_Titration);
    LabelPauseAuto->setObjectName("LabelPauseAuto");
    LabelPauseAuto->setAlignment(Qt::AlignCenter);
    gt->addWidget(bsSkinComboBoxPause, 3, 1);
    gt->addWidget(LabelPauseAuto, 3, 1);
    bsSkinCheckRadioBoxDebitAuto = new QCheckBox(TS_Titration);
    bsSkinCheckRadioBoxDebitAuto->setObjectName("bsSkinCheckRadioBoxDebitAuto");
    gt->addWidget(bsSkinCheckRadioBoxDebitAuto, 4, 0, 1, 2);
    gt->setRowStretch(5, 1);
    PagesAcquisition->addTab(TS_Cinetique, Tr("Cinétique"));
    PagesAcquisition->addTab(TS_Titration, Tr("Titrage"));
    va->addWidget(PagesAcquisition);
    v->addWidget(acquisition);
    v->addStretch(1);

    FrameConfigAppareil1->OnModifie = [this] { ParametresModifies(); };
    FrameConfigAppareil2->OnModifie = [this] { ParametresModifies(); };
    connect(FrameConfigAppareil1->BoutonAppareil, &QToolButton::clicked, this,
            [this] { ExecuteRapporte([this] { ChoixAppareil(0); }); });
    connect(FrameConfigAppareil2->BoutonAppareil, &QToolButton::clicked, this,
            [this] { ExecuteRapporte([this] { ChoixAppareil(1); }); });
    connect(BoutonBurette, &QToolButton::clicked, this, [this] { ExecuteRapporte([this] { ChoixAppareil(2); }); });
    connect(bsSkinCheckRadioBoxDebitAuto, &QCheckBox::clicked, this, [this] { GestionParametreAcquisition(); });
    // Connected once the pages exist: adding the first tab changes the current index and would
    // otherwise call PageChangee.
    connect(PagesAcquisition, &QTabWidget::currentChanged, this, [this](int) { ExecuteRapporte([this] { PageChangee(); }); });
    // Cleared last, since ParametresModifies and PageChangee return at once while it is true.
    Chargement = false;
}

TGestionPiloteAppareilSerie* TFrameAcquisitionChim::Manager(int role) const {
    return role == 0 ? FAppareil0 : role == 1 ? FAppareil1 : FCommande;
}

// Any number but 0 means the second instrument. The result is null without a manager, without an
// instrument, when the manager is not Libre, or when the instrument gives no chemistry interface.
// The pointer is borrowed: use it within the current call, and neither store nor release it.
IAppareilChimie* TFrameAcquisitionChim::AppareilChimie(int numero) const {
    TGestionPiloteAppareilSerie* m = Manager(numero == 0 ? 0 : 1);
    if (!m || !m->AppareilSerie || !m->Libre()) return nullptr;
    ComPtr<IAppareilChimie> a = m->AppareilSerie.As<IAppareilChimie>();
    // The manager's reference keeps it alive.
    return a.Get();
}

// Borrowed in the same way as AppareilChimie's result. Null also selects the manual titration:
// GestionParametreAcquisition and Acquisition both choose their mode by it.
IAppareilChimieCommande* TFrameAcquisitionChim::AppareilChimieCommande() const {
    if (!FCommande || !FCommande->AppareilSerie || !FCommande->Libre()) return nullptr;
    ComPtr<IAppareilChimieCommande> a = FCommande->AppareilSerie.As<IAppareilChimieCommande>();
    return a.Get();
}

bool TFrameAcquisitionChim::CinetiqueAffichee() const { return PagesAcquisition->currentWidget() == TS_Cinetique; }

void TFrameAcquisitionChim::ihmToParametre() {
    FrameConfigAppareil1->IHMToParametre(AppareilChimie(0));
    FrameConfigAppareil2->IHMToParametre(AppareilChimie(1));
    // Both tabs take the height of the taller panel, so changing tab does not move what lies
    // below. With groups of 115 and 80, h is 115 plus the edit's height plus 40.
    const int h = std::max(FrameConfigAppareil1->HauteurGroupes(), FrameConfigAppareil2->HauteurGroupes()) +
                  FrameConfigAppareil1->bsSkinEdit1->sizeHint().height() + 40;
    OngletsAppareils->setFixedHeight(h);
}

void TFrameAcquisitionChim::Mosaique(bool fermetureSeule, int grapheAvant) {
    if (!FermerFenetreVide) return;
    // The empty window is closed before the graphs are counted. With grapheAvant at 2, a count of
    // 3 tiles the windows again; with fermetureSeule only a closed window does, and grapheAvant is
    // not read.
    const bool fermee = FermerFenetreVide();
    const bool change = !fermetureSeule && NombreGraphesVisibles && NombreGraphesVisibles() != grapheAvant;
    if ((fermee || change) && MosaiqueAuto) MosaiqueAuto();
}

void TFrameAcquisitionChim::ParametresModifies() {
    if (Chargement) return;
    // Counted before anything changes, because Mosaique compares this figure with the count after
    // the display has been prepared.
    const int avant = NombreGraphesVisibles ? NombreGraphesVisibles() : 0;
    // Comes before PreparerAffichage, so that the instruments handed to the manager already hold
    // the new choices.
    ihmToParametre();
    if (ManagerAcquisitionPiroxChim)
        OleCheck(ManagerAcquisitionPiroxChim->PreparerAffichage(AppareilChimieCommande(), AppareilChimie(0),
                                                                AppareilChimie(1), Booleen(CinetiqueAffichee()), 0, -1));
    Mosaique(false, avant);
}

void TFrameAcquisitionChim::PageChangee() {
    if (Chargement || !ManagerAcquisitionPiroxChim) return;
    // Unlike ParametresModifies, this leaves the instruments' settings alone and passes on the
    // state of CaseAjout.
    OleCheck(ManagerAcquisitionPiroxChim->PreparerAffichage(AppareilChimieCommande(), AppareilChimie(0),
                                                            AppareilChimie(1), Booleen(CinetiqueAffichee()),
                                                            Booleen(CaseAjout->isChecked()), 0));
    Mosaique(true, 0);
}

void TFrameAcquisitionChim::ChoixAppareil(int role) {
    TGestionPiloteAppareilSerie* m = Manager(role);
    if (!m) return;
    // The answer is not used: the panel is refreshed from what the manager holds after the dialog,
    // accepted or not. The burette is asked for as number 0 with the command flag set.
    TFicheChoixAppareilChimie::Selection(*m, role == 2 ? 0 : role, role == 2);
    if (role == 2) {
        GestionParametreAcquisition();
        return;
    }
    (role == 0 ? FrameConfigAppareil1 : FrameConfigAppareil2)->InfoDataToIHM(AppareilChimie(role));
    // InfoDataToIHM has already prepared the display through OnModifie; this second pass also
    // gives the manager the state of CaseAjout.
    PageChangee();
    // PageChangee returns early without an acquisition manager; an empty window is still closed
    // here in that case.
    Mosaique(true, 0);
}

// Sets the titration page for one of three cases. Without a burette, three labels replace the
// fields and read as manual. With a burette and the box ticked, the volume is typed while flow and
// pause read as automatic. With a burette and the box clear, volume, flow and pause are all typed.
// The box changes its caption because without a burette it asks for assistance, not for an
// optimised flow.
void TFrameAcquisitionChim::GestionParametreAcquisition() {
    IAppareilChimieCommande* commande = AppareilChimieCommande();
    const bool auto_ = commande && bsSkinCheckRadioBoxDebitAuto->isChecked();
    bsSkinCheckRadioBoxDebitAuto->setText(commande ? Tr(" Débit optimisé") : Tr(" Assistance au titrage"));
    const bool volume = commande != nullptr;
    const bool debit = volume && !bsSkinCheckRadioBoxDebitAuto->isChecked();
    bsSkinEditVolumeTotal->setVisible(volume);
    LabelVolumeAuto->setVisible(!volume);
    bsSkinEditDebit->setVisible(debit);
    LabelDebitAuto->setVisible(!debit);
    bsSkinComboBoxPause->setVisible(debit);
    LabelPauseAuto->setVisible(!debit);
    LabelPauseAuto->setText(auto_ ? Tr("Automatique") : Tr("Manuelle"));
    LabelDebitAuto->setText(auto_ ? Tr("Automatique") : Tr("Manuel"));
    LabelVolumeAuto->setText(auto_ ? Tr("Automatique") : Tr("Manuel"));
    if (commande)
        bsSkinEditBurette->setText(Q(Texte(commande, &IAppareilSerie::Get_NomMarque) + " " +
                                     Texte(commande, &IAppareilSerie::Get_NomModele)));
    else
        bsSkinEditBurette->setText(Tr("Titrage manuel"));
}

void TFrameAcquisitionChim::Clear() {
    OngletsAppareils->setCurrentIndex(0);
    {
        // The page is set without its handler: the settings below prepare the display.
        const bool c = Chargement;
        Chargement = true;
        PagesAcquisition->setCurrentWidget(TS_Titration);
        Chargement = c;
    }
    // These calls reach ParametresModifies through OnModifie, so the titration page must already
    // be current for CinetiqueAffichee to give the right answer.
    FrameConfigAppareil1->InfoDataToIHM(AppareilChimie(0));
    FrameConfigAppareil2->InfoDataToIHM(AppareilChimie(1));
    bsSkinCheckRadioBoxDebitAuto->setChecked(true);
    // setChecked sends no clicked signal, so the fields are brought into line by hand.
    GestionParametreAcquisition();
    CaseAjout->setChecked(false);
    bsSkinEditVolumeTotal->setText("20");
    // Built with the current separator, for example "0,5" with a comma, to match the form in which
    // numbers are typed.
    bsSkinEditDebit->setText(QString("0") + QChar(PiroxSeparateurDecimal()) + "5");
    EditDureeTotal->SetValue(60);
    EditDureeIntervalle->SetValue(5);
    bsSkinComboBoxPause->setCurrentIndex(0);
}

void TFrameAcquisitionChim::Acquisition() {
    IAppareilChimie* a0 = AppareilChimie(0);
    IAppareilChimie* a1 = AppareilChimie(1);
    // One instrument is enough; the other pointer then goes on as null.
    if (!a0 && !a1) LeverAvertissement(i18n::_("Vous devez sélectionner un appareil pour lancer l'acquisition"));
    if (!ManagerAcquisitionPiroxChim)
        LeverAvertissement(i18n::_("Le gestionnaire d'acquisition de l'édition est absent : l'acquisition est impossible"));
    // The instruments get the panel's choices before the manager starts, so the run uses what is
    // on screen.
    ihmToParametre();
    IManagerAcquisitionPiroxChim* m = ManagerAcquisitionPiroxChim.Get();
    const WordBool ajouter = Booleen(CaseAjout->isChecked());
    if (!CinetiqueAffichee()) {
        IAppareilChimieCommande* commande = AppareilChimieCommande();
        // Automatic case: only the volume is read and passed, as flow and pause are not typed in
        // this mode.
        if (commande && bsSkinCheckRadioBoxDebitAuto->isChecked()) {
            const double volume = LitChamp(bsSkinEditVolumeTotal, i18n::_("Volume total"), true);
            // The message carries the volume in litres: 20 mL goes out as "0.02".
            if (AvertirDocument) AvertirDocument(9, TexteMessage(volume / 1000));
            OleCheck(m->TitrageAutomatique(commande, a0, a1, volume, ajouter));
        } else if (!commande) {
            // Without a burette the points are taken one at a time in a separate window, and the
            // tick box is passed on as the choice of assistance.
            TFicheAcquisitionChimiePasAPas::LanceAcquisitionPasApas(m, a0, a1, CaseAjout->isChecked(),
                                                                    bsSkinCheckRadioBoxDebitAuto->isChecked());
        } else {
            double volume = LitChamp(bsSkinEditVolumeTotal, "Volume total", false);
            double debit = LitChamp(bsSkinEditDebit, "Débit", false);
            if (AvertirDocument) AvertirDocument(9, TexteMessage(volume / 1000));
            // Both values go in by address and may come back changed; they are written to the
            // edits so that the screen shows what the run will use.
            OleCheck(m->AjusterTitrage(commande, &volume, &debit));
            bsSkinEditVolumeTotal->setText(TexteVolume(volume));
            bsSkinEditDebit->setText(TexteVolume(debit));
            // Lets pending events through, so that the adjusted figures can be painted before the
            // run starts.
            PiroxTraiterMessages();
            QString pause = bsSkinComboBoxPause->currentText();
            // "10 s" loses its unit and leaves "10 ", read as 10 seconds.
            pause.chop(1);
            double secondes = StrToFloatSecurise(pause.toStdString());
            // An unreadable pause counts as none, whereas an unreadable volume or flow stops the
            // run in LitChamp.
            if (!std::isfinite(secondes)) secondes = 0;
            OleCheck(m->TitrageDebitFixe(commande, a0, a1, volume, debit, secondes, ajouter));
        }
        return;
    }
    double total = EditDureeTotal->Value();
    double intervalle = EditDureeIntervalle->Value();
    // As in the fixed-flow titration, the manager may change both durations, and the edits show
    // the result before the run starts with those same values.
    OleCheck(m->AjusterCinetique(&total, &intervalle));
    EditDureeTotal->SetValue(total);
    EditDureeIntervalle->SetValue(intervalle);
    if (AvertirDocument) AvertirDocument(9, "0");
    PiroxTraiterMessages();
    OleCheck(m->Cinetique(a0, a1, total, intervalle, ajouter));
}
