/*
 * Runs a spectrophotometer from its panel: a driver is chosen, the controls follow its
 * capabilities, and a spectrum, a kinetics or a concentration series goes through the edition's
 * acquisition manager. The device is asked for again through SpectroCourant at each step, null
 * meaning no usable device. A new choice passes through AfficheNomSpectro to
 * GestionParametreAcquisition, which refills the fields and ends in MAJCourbe, where settings
 * reach the driver and the display is prepared. The Chargement flag keeps these handlers quiet
 * while code fills the fields. The sipper dialog gets its manager from ContexteSpectro, which must
 * be filled before the dialog is shown.
 */
#include "app/instruments/frameacquisitionspec.h"

#include "app/graph/tempsedit.h"
#include "app/instruments/editinstrument.h"
#include "app/instruments/ficheacquisitionspectropasapas.h"
#include "app/main/erreursapplication.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "drivers/serie/gestionpiloteappareilserie.h"
#include "shared/runtime.h"

#include <QPointer>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }
// A COM boolean is true as -1, all bits set, not as 1. Values coming back are tested with != 0, so
// either form is accepted there.
WordBool Booleen(bool b) { return b ? -1 : 0; }

// A translated format with "%d" places filled in order.
QString Format(const char* format, std::initializer_list<int32_t> valeurs) {
    // "Pas minimum : %d nm" with {2} gives "Pas minimum : 2 nm". Values beyond the last "%d" are
    // dropped, and a "%d" without value stays in the text. Searching from the start each time
    // works because a number never contains "%d".
    std::string f = i18n::_(format);
    for (int32_t v : valeurs) {
        const size_t p = f.find("%d");
        if (p == std::string::npos) break;
        f.replace(p, 2, std::to_string(v));
    }
    return Q(f);
}

// Reads four bytes, lowest first, at any offset, so the field need not be aligned: 58 02 00 00 in
// hexadecimal is 0x258, that is 600. The bytes are combined unsigned and converted at the end, so
// that a top byte of 0x80 or more gives a negative number without a signed shift.
int32_t Entier32(const uint8_t* o) {
    return static_cast<int32_t>(static_cast<uint32_t>(o[0]) | static_cast<uint32_t>(o[1]) << 8 |
                                static_cast<uint32_t>(o[2]) << 16 | static_cast<uint32_t>(o[3]) << 24);
}

// The text as an integer (false when it is not one).
bool LitEntier(const QString& t, int32_t& v) {
    // On failure v keeps the caller's value, so callers preset their fallback. " 600 " is read as
    // 600; an empty text or "600.5" is refused.
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    if (ok) v = n;
    return ok;
}

// Run while a user action is handled: the program's reporting shows its errors.
void Action(const std::function<void()>& f) { ExecuteRapporte(f); }

// A spin edit of the sipper: range, step, start.
QSpinBox* Spin(QWidget* parent, const char* nom, int min, int max, int pas) {
    // The start value is the minimum, set after the range because a spin box clamps its value to
    // the range in force.
    auto* s = new QSpinBox(parent);
    s->setObjectName(nom);
    s->setRange(min, max);
    s->setSingleStep(pas);
    s->setValue(min);
    return s;
}
} // namespace

// Decodes the driver's packed capability record by byte offset: flags take one byte, integers
// four, without padding, hence integers at 5, 9, 13 and 17. The offsets are the format itself, and
// the record must hold at least 50 bytes since byte 49 is read. Bytes 3, 23, 26 and 32 to 48 are
// not carried over.
TCapacitesLues LitCapacites(const TCapacitesSpectro& c) {
    const uint8_t* o = c.Octets;
    TCapacitesLues r;
    r.MesureAbsorbance = o[0] != 0;
    r.MesureTransmission = o[1] != 0;
    r.CalibrationLongueurOnde = o[2] != 0;
    r.LigneDeBasePrecedente = o[4] != 0;
    // The maximum comes before the minimum in the record; swapping these two offsets would reverse
    // each range shown in the tooltips.
    r.LongueurOndeMax = Entier32(o + 5);
    r.LongueurOndeMin = Entier32(o + 9);
    r.PasMin = Entier32(o + 13);
    r.IntervalleMin = Entier32(o + 17);
    r.SpectreParDefaut = o[21] != 0;
    r.PorteCuveA = o[22] != 0;
    r.SipperA = o[24] != 0;
    r.PorteCuveB = o[25] != 0;
    r.SipperB = o[27] != 0;
    r.NbPositions = Entier32(o + 28);
    r.SpectreTempsReel = o[49] != 0;
    return r;
}

// Gives the spectrophotometer interface of the manager's driver, or null without manager or
// driver, or while Libre() is false. Callers ask again at each use instead of keeping the pointer,
// so a driver changed in between is picked up.
ComPtr<ISpectro> SpectroCourant(TGestionPiloteAppareilSerie* gestion) {
    if (!gestion || !gestion->AppareilSerie || !gestion->Libre()) return nullptr;
    return ComPtr<IAppareilSerie>(gestion->AppareilSerie).As<ISpectro>();
}

// ---- TFicheChoixAppareilSpec

TFicheChoixAppareilSpec::TFicheChoixAppareilSpec(TGestionPiloteAppareilSerie& manager, QWidget* parent)
    : TFicheChoixAppareil(manager, "FicheChoixAppareilSpec", true, parent) {}

bool TFicheChoixAppareilSpec::Selection(TGestionPiloteAppareilSerie& manager) {
    // Over the active window, which may be freed meanwhile with its child windows: never on the stack.
    QPointer<TFicheChoixAppareilSpec> f = new TFicheChoixAppareilSpec(manager, QApplication::activeWindow());
    // exec() runs its own event loop, during which the parent may delete the dialog. The QPointer
    // is then null and the delete below does nothing; the answer is kept in a local because the
    // dialog no longer exists on return.
    const bool choisi = f->exec() == QDialog::Accepted;
    delete f;
    return choisi;
}

// ---- TFicheSipper

TContexteSpectro& ContexteSpectro() {
    // One context for the whole program, built on the first call and returned by reference, so
    // what one caller stores in it is seen by the sipper dialog.
    static TContexteSpectro c;
    return c;
}

TFicheSipper::TFicheSipper(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheSipper");
    setWindowTitle(Tr("Réglage du sipper"));
    auto* g = new QGridLayout(this);
    EditAspiration = Spin(this, "EditAspiration", 100, 2000, 100);
    EditVolumeMort = Spin(this, "EditVolumeMort", 100, 2000, 100);
    EditDelai = Spin(this, "EditDelai", 1, 6, 1);
    EditRincage = Spin(this, "EditRincage", 0, 5000, 100);
    // The labels are marked with N_ for translation and only translated by Tr in the loop, which
    // needs the original text as its key.
    const std::pair<const char*, QSpinBox*> lignes[] = {{N_("Volume d'aspiration (en µl)"), EditAspiration},
                                                        {N_("Volume mort (en µl)"), EditVolumeMort},
                                                        {N_("Délai de prise de mesure (en s)"), EditDelai},
                                                        {N_("Volume de rincage"), EditRincage}};
    // The row counter outlives the loop: the four settings take rows 0 to 3 and the buttons then
    // go in row 4, across both columns.
    int r = 0;
    for (const auto& [texte, spin] : lignes) {
        g->addWidget(new QLabel(Tr(texte), this), r, 0);
        g->addWidget(spin, r++, 1);
    }
    auto* boutons = new QHBoxLayout;
    BoutonRincer = new QPushButton(Tr("Rincer"), this);
    BoutonRincer->setObjectName("BoutonRincer");
    BoutonOK = new QPushButton(Tr("OK"), this);
    BoutonOK->setObjectName("BoutonOKSipper");
    BoutonAnnuler = new QPushButton(Tr("Annuler"), this);
    BoutonAnnuler->setObjectName("BoutonAnnulerSipper");
    for (QPushButton* b : {BoutonRincer, BoutonOK, BoutonAnnuler}) {
        // Without this, Enter typed in a spin box could press one of the dialog's buttons, and so
        // start a rinse or close the dialog.
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    g->addLayout(boutons, r, 0, 1, 2);
    connect(BoutonRincer, &QPushButton::clicked, this, [this] { Action([this] { Rincer(); }); });
    connect(BoutonOK, &QPushButton::clicked, this, [this] { Action([this] { Valider(); }); });
    connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { reject(); });
}

// Reloads the four settings from the device at each showing, so values left by a cancelled edit do
// not come back. A spin box clamps what it receives: a dead volume of 50 would show as 100, and OK
// would then send 100. Running inside Action keeps a driver error from leaving the event handler.
void TFicheSipper::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    Action([this] {
        const ComPtr<ISpectro> s = SpectroCourant(ContexteSpectro().Gestion);
        if (!s) return;
        int32_t v = 0;
        OleCheck(s->Get_VolumeAspiration(&v));
        EditAspiration->setValue(v);
        OleCheck(s->Get_VolumeMort(&v));
        EditVolumeMort->setValue(v);
        OleCheck(s->Get_VolumeRincage(&v));
        EditRincage->setValue(v);
        OleCheck(s->Get_DelaiMesure(&v));
        EditDelai->setValue(v);
    });
}

// Sends only the rinse volume, since the rinse uses it at once; the other three settings wait for
// OK. This volume therefore stays in the device even if the dialog is cancelled afterwards.
void TFicheSipper::Rincer() {
    const ComPtr<ISpectro> s = SpectroCourant(ContexteSpectro().Gestion);
    if (!s) return;
    OleCheck(s->Set_VolumeRincage(EditRincage->value()));
    BoutonOK->setEnabled(false);
    BoutonRincer->setEnabled(false);
    setCursor(Qt::WaitCursor);
    // Restores the cursor and the two buttons on leaving the method, also when the rinse fails and
    // OleCheck raises.
    struct TFin {
        TFicheSipper& f;
        ~TFin() {
            f.unsetCursor();
            f.BoutonOK->setEnabled(true);
            f.BoutonRincer->setEnabled(true);
        }
    } fin{*this};
    OleCheck(s->Rincer());
}

// Sends the settings one by one, then closes. A refused value raises before accept(), so the
// dialog stays open, with the values sent before it already in the device. Without device it
// simply closes as accepted.
void TFicheSipper::Valider() {
    if (const ComPtr<ISpectro> s = SpectroCourant(ContexteSpectro().Gestion)) {
        OleCheck(s->Set_VolumeAspiration(EditAspiration->value()));
        OleCheck(s->Set_VolumeMort(EditVolumeMort->value()));
        OleCheck(s->Set_VolumeRincage(EditRincage->value()));
        OleCheck(s->Set_DelaiMesure(EditDelai->value()));
    }
    accept();
}

// ---- TFrameAcquisitionSpec

TFrameAcquisitionSpec::TFrameAcquisitionSpec(TGestionPiloteAppareilSerie* gestion, QWidget* parent)
    : QWidget(parent), FGestion(gestion) {
    setObjectName("FrameAcquisitionSpec");
    // Set before any widget exists. The Clear at the end puts back the value it finds, so the
    // panel leaves its constructor still loading: MAJCourbe, AjusteSpectre and EvalueLigneDeBase
    // do nothing until the flag is lowered.
    Chargement = true;
    auto* v = new QVBoxLayout(this);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(Tr("Spectrophotomètre"), this));
    bsSkinEditSpectro = new QLineEdit(this);
    bsSkinEditSpectro->setObjectName("bsSkinEditSpectro");
    bsSkinEditSpectro->setReadOnly(true);
    BoutonSpectro = new QToolButton(this);
    BoutonSpectro->setObjectName("BoutonSpectro");
    BoutonSpectro->setText("...");
    ligne->addWidget(bsSkinEditSpectro, 1);
    ligne->addWidget(BoutonSpectro);
    v->addLayout(ligne);
    CaseTransmission = new QCheckBox(Tr(" Mesure de la transmission"), this);
    CaseTransmission->setObjectName("CaseTransmission");
    CaseAbsorbance = new QCheckBox(Tr(" Mesure de l'absorbance"), this);
    CaseAbsorbance->setObjectName("CaseAbsorbance");
    CaseAjout = new QCheckBox(Tr(" Ajouter les courbes"), this);
    CaseAjout->setObjectName("CaseAjout");
    v->addWidget(CaseTransmission);
    v->addWidget(CaseAbsorbance);
    v->addWidget(CaseAjout);
    GroupeReference = new QGroupBox(Tr("Porte cuve référence"), this);
    GroupeReference->setObjectName("GroupeReference");
    BoutonsReference = new QButtonGroup(GroupeReference);
    // The layout attaches itself to the group. It must be a grid, because RemplitPositions casts
    // the group's layout to QGridLayout without checking.
    new QGridLayout(GroupeReference);
    GroupeEchantillon = new QGroupBox(Tr("Porte cuve échantillion"), this);
    GroupeEchantillon->setObjectName("GroupeEchantillon");
    BoutonsEchantillon = new QButtonGroup(GroupeEchantillon);
    new QGridLayout(GroupeEchantillon);
    v->addWidget(GroupeReference);
    v->addWidget(GroupeEchantillon);
    BoutonSipper = new QPushButton(Tr("Sipper"), this);
    BoutonSipper->setObjectName("BoutonSipper");
    v->addWidget(BoutonSipper);

    Pages = new QTabWidget(this);
    Pages->setObjectName("PagesSpectro");
    // PageCinetique creates the page and its two duration fields through the reference arguments,
    // so these members are usable only from here on. The rows added below start at 2.
    auto* gc = PageCinetique(Pages, TS_Cinetique, EditDureeTotal, EditDureeIntervalle);
    gc->addWidget(new QLabel(Tr("Longueur d'onde (en nm)"), TS_Cinetique), 2, 0);
    bsSkinEditLo = new TEditNombreInstrument(false, TS_Cinetique);
    bsSkinEditLo->setObjectName("bsSkinEditLo");
    gc->addWidget(bsSkinEditLo, 2, 1);
    CaseCalibreLo = new QCheckBox(Tr(" Calibrer la longueur d'onde"), TS_Cinetique);
    CaseCalibreLo->setObjectName("CaseCalibreLo");
    gc->addWidget(CaseCalibreLo, 3, 0, 1, 2);
    gc->setRowStretch(4, 1);

    TS_Spectre = new QWidget(Pages);
    TS_Spectre->setObjectName("TS_Spectre");
    auto* gs = new QGridLayout(TS_Spectre);
    // The table holds the addresses of the members, so that the loop can create each field and
    // store it. The names array must keep the same order, as it is indexed by the same row.
    const std::pair<const char*, TEditNombreInstrument**> edits[] = {
        {N_("Début (en nm)"), &EditDebut}, {N_("Fin (en nm)"), &EditFin}, {N_("Pas (en nm)"), &EditPas}};
    const char* noms[] = {"EditDebut", "EditFin", "EditPas"};
    int r = 0;
    for (const auto& [texte, edit] : edits) {
        gs->addWidget(new QLabel(Tr(texte), TS_Spectre), r, 0);
        *edit = new TEditNombreInstrument(false, TS_Spectre);
        (*edit)->setObjectName(noms[r]);
        gs->addWidget(*edit, r++, 1);
    }
    GroupeLigneDeBase = new QGroupBox(Tr("Ligne de base"), TS_Spectre);
    auto* vl = new QVBoxLayout(GroupeLigneDeBase);
    CaseLBRecalcul = new QCheckBox(Tr(" Re calcul"), GroupeLigneDeBase);
    CaseLBRecalcul->setObjectName("CaseLBRecalcul");
    CaseLBPrecedante = new QCheckBox(Tr(" Précédente"), GroupeLigneDeBase);
    CaseLBPrecedante->setObjectName("CaseLBPrecedante");
    CaseLBFichier = new QCheckBox(Tr(" Fichier"), GroupeLigneDeBase);
    CaseLBFichier->setObjectName("CaseLBFichier");
    // The exclusive group makes the three boxes behave as a single choice: checking one unchecks
    // the others, and a click cannot clear the checked one. EvalueLigneDeBase and CocheLigneDeBase
    // rely on this.
    auto* exclusifs = new QButtonGroup(GroupeLigneDeBase);
    exclusifs->setExclusive(true);
    for (QCheckBox* c : {CaseLBRecalcul, CaseLBPrecedante, CaseLBFichier}) {
        exclusifs->addButton(c);
        c->setEnabled(false);
        vl->addWidget(c);
    }
    BoutonRefaireFichier = new QPushButton(Tr("Refaire le fichier"), GroupeLigneDeBase);
    vl->addWidget(BoutonRefaireFichier);
    gs->addWidget(GroupeLigneDeBase, r, 0, 1, 2);
    gs->setRowStretch(r + 1, 1);

    TS_Concentration = new QWidget(Pages);
    TS_Concentration->setObjectName("TS_Concentration");
    auto* gk = new QGridLayout(TS_Concentration);
    gk->addWidget(new QLabel(Tr("Longueur d'onde (en nm)"), TS_Concentration), 0, 0);
    bsSkinEditLoConcentration = new TEditNombreInstrument(false, TS_Concentration);
    bsSkinEditLoConcentration->setObjectName("bsSkinEditLoConcentration");
    gk->addWidget(bsSkinEditLoConcentration, 0, 1);
    CaseCalibreLoConcentration = new QCheckBox(Tr(" Calibrer la longueur d'onde"), TS_Concentration);
    CaseCalibreLoConcentration->setObjectName("CaseCalibreLoConcentration");
    gk->addWidget(CaseCalibreLoConcentration, 1, 0, 1, 2);
    gk->addWidget(new QLabel(Tr("La concentration se rentre au clavier"), TS_Concentration), 2, 0, 1, 2);
    gk->addWidget(new QLabel(Tr(" durant l'acquisition"), TS_Concentration), 3, 0, 1, 2);
    GroupeConcentration = new QGroupBox(Tr("Concentration"), TS_Concentration);
    GroupeConcentration->setObjectName("GroupeConcentration");
    auto* hk = new QHBoxLayout(GroupeConcentration);
    BoutonsConcentration = new QButtonGroup(GroupeConcentration);
    auto* gl = new QRadioButton("g/L", GroupeConcentration);
    gl->setObjectName("RadioGL");
    auto* moll = new QRadioButton("mol/L", GroupeConcentration);
    moll->setObjectName("RadioMolL");
    // These ids are what UniteGL reads: 0 for g/L, 1 for mol/L.
    BoutonsConcentration->addButton(gl, 0);
    BoutonsConcentration->addButton(moll, 1);
    gl->setChecked(true);
    hk->addWidget(gl);
    hk->addWidget(moll);
    gk->addWidget(GroupeConcentration, 4, 0, 1, 2);
    gk->setRowStretch(5, 1);

    // A tab widget emits currentChanged when its first page is added. The pages are added before
    // the signals are connected, so PageChangee does not run on a half-built panel.
    Pages->addTab(TS_Cinetique, Tr("Cinétique"));
    Pages->addTab(TS_Spectre, Tr("Spectre"));
    Pages->addTab(TS_Concentration, Tr("En fonction de la concentration"));
    v->addWidget(Pages);
    v->addStretch(1);

    connect(BoutonSpectro, &QToolButton::clicked, this, [this] { Action([this] { ChoixSpectro(); }); });
    connect(BoutonSipper, &QPushButton::clicked, this, [this] {
        if (OuvreSipper) Action(OuvreSipper);
    });
    connect(Pages, &QTabWidget::currentChanged, this, [this](int) { Action([this] { PageChangee(); }); });
    // clicked fires on a user action, not on setChecked, so boxes set by code do not each prepare
    // the display again.
    for (QCheckBox* c : {CaseAbsorbance, CaseTransmission})
        connect(c, &QCheckBox::clicked, this, [this] { Action([this] { MAJCourbe(); }); });
    connect(BoutonsConcentration, &QButtonGroup::idClicked, this, [this](int) { Action([this] { MAJCourbe(); }); });
    // The values are corrected only on Enter or when the field is left, since correcting at each
    // keystroke would rewrite a number half typed. The baseline check merely reads the fields, so
    // it can follow every change, including a setText from code.
    for (TEditNombreInstrument* e : {EditDebut, EditFin, EditPas}) {
        e->OnEntree = [this] { Action([this] { AjusteSpectre(); }); };
        connect(e, &QLineEdit::editingFinished, this, [this] { Action([this] { AjusteSpectre(); }); });
        connect(e, &QLineEdit::textChanged, this, [this] { Action([this] { EvalueLigneDeBase(); }); });
    }
    for (TEditNombreInstrument* e : {bsSkinEditLo, bsSkinEditLoConcentration})
        connect(e, &QLineEdit::textChanged, this, [this, e] { Action([this, e] { VerifLoCalibre(e); }); });
    // Comes last because it touches widgets of every page.
    Clear();
}

ComPtr<ISpectro> TFrameAcquisitionSpec::Spectro() const { return SpectroCourant(FGestion); }

// Comparing with 1 rather than 0 makes g/L the answer also when no button is checked, where the id
// is -1.
bool TFrameAcquisitionSpec::UniteGL() const { return BoutonsConcentration->checkedId() != 1; }

// Strict reading of a field: anything but an integer raises an error naming the field, such as: Le
// champ "Début" n'est pas valide. LitEntier is used instead where a half-typed number is normal.
// Translations of the message must keep its "%s".
int32_t TFrameAcquisitionSpec::Recuperation(QLineEdit* edit, const std::string& nom) {
    int32_t v = 0;
    if (!LitEntier(edit->text(), v)) {
        std::string m = i18n::_("Le champ \"%s\" n'est pas valide");
        m.replace(m.find("%s"), 2, nom);
        LeveErreurNiveau1(m);
    }
    return v;
}

int32_t TFrameAcquisitionSpec::LongueurOndeConcentration() {
    return Recuperation(bsSkinEditLoConcentration, i18n::_("Longueur d'onde"));
}

// Besides the name, this tells the main window whether real-time spectra are possible: the
// driver's capability with a device, false without. The callback may be empty.
void TFrameAcquisitionSpec::AfficheNomSpectro() {
    if (const ComPtr<ISpectro> s = Spectro()) {
        std::string marque, modele;
        OleCheck(s->Get_NomMarque(&marque));
        OleCheck(s->Get_NomModele(&modele));
        bsSkinEditSpectro->setText(Q(marque + " " + modele));
        TCapacitesSpectro c;
        OleCheck(s->Get_Capacites(&c));
        if (ActiverSpectrographie) ActiverSpectrographie(LitCapacites(c).SpectreTempsReel);
    } else {
        bsSkinEditSpectro->clear();
        if (ActiverSpectrographie) ActiverSpectrographie(false);
    }
}

// Any field other than bsSkinEditLo counts as the concentration one, so a third wavelength field
// would need its own case here.
QCheckBox* TFrameAcquisitionSpec::CaseCalibrePour(QLineEdit* edit) const {
    return edit == bsSkinEditLo ? CaseCalibreLo : CaseCalibreLoConcentration;
}

// Lets the driver say whether calibration is optional at the wavelength typed; unreadable text is
// asked about as -1. Where calibration is required, the box is checked and locked. Chargement is
// not tested, so a setText from code also gets here.
void TFrameAcquisitionSpec::VerifLoCalibre(QLineEdit* edit) {
    const ComPtr<ISpectro> s = Spectro();
    if (!s) return;
    int32_t lo = -1;
    if (!LitEntier(edit->text(), lo)) lo = -1;
    WordBool facultative = 0;
    OleCheck(s->CalibrationFacultative(lo, &facultative));
    QCheckBox* c = CaseCalibrePour(edit);
    // Must be read before the box changes, to detect the passage from required to optional. Only
    // that passage unchecks the box; while calibration stays optional from one keystroke to the
    // next, the user's choice is kept.
    const bool avant = c->isEnabled();
    c->setEnabled(facultative != 0);
    if (!c->isEnabled())
        c->setChecked(true);
    else if (!avant)
        c->setChecked(false);
}

// Unchecking the other two boxes is left to their exclusive group.
void TFrameAcquisitionSpec::CocheLigneDeBase(QCheckBox* c) { c->setChecked(true); }

// Asks the driver whether its previous baseline fits the start, end and step typed. If one of them
// is unreadable the driver is not asked and valide stays 0, so the previous baseline is refused.
void TFrameAcquisitionSpec::EvalueLigneDeBase() {
    const ComPtr<ISpectro> s = Spectro();
    if (Chargement || !s) return;
    int32_t d = 0, f = 0, p = 0;
    WordBool valide = 0;
    if (LitEntier(EditDebut->text(), d) && LitEntier(EditFin->text(), f) && LitEntier(EditPas->text(), p))
        OleCheck(s->LigneDeBasePrecedenteValide(d, f, p, &valide));
    // The selection moves only when the validity changes: "Précédente" is chosen when it becomes
    // available and "Re calcul" when it is lost. Otherwise a choice made by the user survives
    // further typing.
    const bool avant = CaseLBPrecedante->isEnabled();
    CaseLBPrecedante->setEnabled(valide != 0);
    // Recomputing can be clicked only when there is another choice beside it. isHidden() tells
    // whether the box itself was hidden; isVisible() would also be false whenever its page is not
    // the one shown.
    CaseLBRecalcul->setEnabled(valide != 0 || !CaseLBFichier->isHidden());
    if (avant && !CaseLBPrecedante->isEnabled()) CocheLigneDeBase(CaseLBRecalcul);
    if (!avant && CaseLBPrecedante->isEnabled()) CocheLigneDeBase(CaseLBPrecedante);
    FPrecedenteValide = valide != 0;
}

// The manager corrects the three values in place and they are written back. Unreadable text is
// passed as -1, -1 and a step of 1, leaving the manager to settle it rather than raising an error
// while the user edits. Each field whose text really changes triggers EvalueLigneDeBase again.
void TFrameAcquisitionSpec::AjusteSpectre() {
    const ComPtr<ISpectro> s = Spectro();
    if (Chargement || !s || !ManagerAcquisitionPiroSpec) return;
    int32_t d = -1, f = -1, p = 1;
    if (!LitEntier(EditDebut->text(), d)) d = -1;
    if (!LitEntier(EditFin->text(), f)) f = -1;
    if (!LitEntier(EditPas->text(), p)) p = 1;
    OleCheck(ManagerAcquisitionPiroSpec->AjusterSpectre(s.Get(), &d, &f, &p));
    EditDebut->setText(QString::number(d));
    EditFin->setText(QString::number(f));
    EditPas->setText(QString::number(p));
}

// Replaces the buttons of a cuvette holder. Button ids start at 0 while the driver numbers
// positions from 1, so users of the group add or subtract 1. buttons() returns a copy of the list,
// which makes removal during the loop possible.
void TFrameAcquisitionSpec::RemplitPositions(QGroupBox* groupe, QButtonGroup* boutons, const QStringList& noms) {
    for (QAbstractButton* b : boutons->buttons()) {
        boutons->removeButton(b);
        delete b;
    }
    auto* g = static_cast<QGridLayout*>(groupe->layout());
    for (int i = 0; i < noms.size(); ++i) {
        auto* r = new QRadioButton(noms[i], groupe);
        r->setObjectName(groupe->objectName() + QString::number(i));
        boutons->addButton(r, i);
        // Four buttons per row: index 5, the sixth position, goes to row 1, column 1.
        g->addWidget(r, i / 4, i % 4);
    }
}

// Fits the whole panel to the current device, or to its absence, and finally prepares the display.
// The parameter is true when the deduced concentration form is itself the caller, which skips the
// locking of the pages below.
void TFrameAcquisitionSpec::GestionParametreAcquisition(bool aFicheConcentrationDeduite) {
    const ComPtr<ISpectro> s = Spectro();
    Pages->setEnabled(s != nullptr);
    if (ActiverConcentrationDeduite) ActiverConcentrationDeduite(s != nullptr);
    const bool menu = ConcentrationDeduiteActive ? ConcentrationDeduiteActive() : s != nullptr;
    // While the deduced concentration form is open, the pages are locked on the concentration one.
    // This comes before Chargement is raised here, so a change of page can still run PageChangee
    // in full.
    if (menu && FicheConcentrationDeduiteVisible && FicheConcentrationDeduiteVisible() && !aFicheConcentrationDeduite) {
        Pages->setEnabled(false);
        Pages->setCurrentWidget(TS_Concentration);
    }
    // The value found is saved rather than assumed false, because a caller may already be loading.
    // The flag goes up and down several times below, and TFin puts the saved value back even if a
    // driver call raises.
    const bool charge = Chargement;
    Chargement = true;
    struct TFin {
        TFrameAcquisitionSpec& f;
        bool c;
        ~TFin() { f.Chargement = c; }
    } fin{*this, charge};
    if (s) {
        TCapacitesSpectro brut;
        OleCheck(s->Get_Capacites(&brut));
        const TCapacitesLues c = LitCapacites(brut);
        CaseAbsorbance->setVisible(c.MesureAbsorbance);
        CaseTransmission->setVisible(c.MesureTransmission);
        // Either the device's full range at its smallest step, or 500 to 600 nm by 5;
        // AjusteSpectre then submits these values to the manager.
        if (c.SpectreParDefaut) {
            EditDebut->setText(QString::number(c.LongueurOndeMin));
            EditFin->setText(QString::number(c.LongueurOndeMax));
            EditPas->setText(QString::number(c.PasMin));
        } else {
            EditDebut->setText("500");
            EditFin->setText("600");
            EditPas->setText("5");
        }
        CaseLBPrecedante->setVisible(c.LigneDeBasePrecedente);
        CaseLBFichier->setVisible(false);
        BoutonRefaireFichier->setVisible(false);
        // A hidden box must not remain the selected one, as the user could neither see nor change
        // it; the choice falls back to recomputing.
        for (QCheckBox* caseCachee : {CaseLBPrecedante, CaseLBFichier})
            if (caseCachee->isHidden() && caseCachee->isChecked()) CaseLBRecalcul->setChecked(true);
        Chargement = charge;
        VerifLoCalibre(bsSkinEditLo);
        VerifLoCalibre(bsSkinEditLoConcentration);
        Chargement = true;
        CaseCalibreLo->setVisible(c.CalibrationLongueurOnde);
        CaseCalibreLoConcentration->setVisible(c.CalibrationLongueurOnde);
        const QString lo = Format(N_("Valeur possible : %d à %d nm"), {c.LongueurOndeMin, c.LongueurOndeMax});
        bsSkinEditLo->setToolTip(lo);
        bsSkinEditLoConcentration->setToolTip(lo);
        EditPas->setToolTip(Format(N_("Pas minimum : %d nm"), {c.PasMin}));
        EditDureeIntervalle->setToolTip(Format(N_("Intervalle minimum : %d s"), {c.IntervalleMin}));
        // A spectrum spans at least one step. For a device going from 200 to 1000 nm with a step
        // of 2, the start may be 200 to 998 and the end 202 to 1000.
        EditDebut->setToolTip(Format("Valeur possible : %d à %d nm", {c.LongueurOndeMin, c.LongueurOndeMax - c.PasMin}));
        EditFin->setToolTip(Format("Valeur possible : %d à %d nm", {c.LongueurOndeMin + c.PasMin, c.LongueurOndeMax}));
        // Both calls below return at once while Chargement is true, so the saved value is put back
        // for them. If the caller was itself loading, they still do nothing.
        Chargement = charge;
        AjusteSpectre();
        EvalueLigneDeBase();
        Chargement = true;
        QStringList noms;
        // Positions are asked for from 1, at most 64 of them whatever number the device reports;
        // zero gives two empty groups.
        for (int32_t p = 1; p <= std::min<int32_t>(c.NbPositions, 64); ++p) {
            std::string nom;
            OleCheck(s->Get_NomPosition(p, &nom));
            noms << Q(nom);
        }
        RemplitPositions(GroupeReference, BoutonsReference, noms);
        RemplitPositions(GroupeEchantillon, BoutonsEchantillon, noms);
        // Choosing a position makes sense only with more than one, and both holders must be
        // present. The sipper likewise needs both of its flags.
        const bool porte = c.NbPositions > 1 && c.PorteCuveA && c.PorteCuveB;
        GroupeReference->setVisible(porte);
        GroupeEchantillon->setVisible(porte);
        BoutonSipper->setVisible(c.SipperA && c.SipperB);
        int32_t p = 0;
        OleCheck(s->Get_PositionReference(&p));
        // Position 1 is button 0. A position without button gives null here, and the group is left
        // with nothing checked.
        if (QAbstractButton* b = BoutonsReference->button(p - 1)) b->setChecked(true);
        OleCheck(s->Get_PositionEchantillon(&p));
        if (QAbstractButton* b = BoutonsEchantillon->button(p - 1)) b->setChecked(true);
    } else {
        // Without device the general controls are shown again, undoing what a previous device may
        // have hidden, while those tied to its equipment disappear. The pages themselves were
        // disabled at the top.
        Pages->setCurrentWidget(TS_Spectre);
        CaseAbsorbance->setVisible(true);
        CaseTransmission->setVisible(true);
        CaseLBPrecedante->setVisible(true);
        CaseCalibreLo->setVisible(true);
        CaseCalibreLoConcentration->setVisible(true);
        CaseLBFichier->setVisible(false);
        BoutonRefaireFichier->setVisible(false);
        GroupeReference->setVisible(false);
        GroupeEchantillon->setVisible(false);
        BoutonSipper->setVisible(false);
        EditDebut->setText("500");
        EditFin->setText("600");
        EditPas->setText("5");
    }
    // Needed before MAJCourbe, which does nothing while Chargement is true.
    Chargement = charge;
    MAJCourbe();
}

// Turns the shown page into a mode (0 spectrum, 1 kinetics, 2 concentration) and an axis range,
// then hands both to the manager. The fields are read before the device is tested, so an invalid
// start or end raises even without device.
void TFrameAcquisitionSpec::MAJCourbe() {
    if (Chargement) return;
    int32_t mode = 0;
    double min = 0, max = 1;
    if (Pages->currentWidget() == TS_Spectre) {
        // The axis is in metres while the fields are in nanometres: 500 becomes 5e-7. The
        // concentration page keeps the 0 to 1 range set above.
        min = Recuperation(EditDebut, i18n::_("Début")) * 1e-9;
        max = Recuperation(EditFin, i18n::_("Fin")) * 1e-9;
    } else if (Pages->currentWidget() == TS_Cinetique) {
        mode = 1;
        max = EditDureeTotal->Value();
    } else {
        mode = 2;
    }
    const ComPtr<ISpectro> s = Spectro();
    if (!ManagerAcquisitionPiroSpec || !s) return;
    // The driver gets the two measurement choices before the manager is called with that same
    // driver to prepare the display.
    OleCheck(s->Set_MesureAbsorbance(Booleen(CaseAbsorbance->isChecked())));
    OleCheck(s->Set_MesureTransmission(Booleen(CaseTransmission->isChecked())));
    OleCheck(ManagerAcquisitionPiroSpec->PreparerAffichage(s.Get(), mode, Booleen(CaseAjout->isChecked()), min, max, 0,
                                                           Booleen(UniteGL()),
                                                           "{00000000-0000-0000-0000-000000000000}"));
}

void TFrameAcquisitionSpec::PageChangee() {
    // The sample position cannot be chosen on the concentration page; the reference position still
    // can.
    GroupeEchantillon->setEnabled(Pages->currentWidget() != TS_Concentration);
    MAJCourbe();
}

void TFrameAcquisitionSpec::ChoixSpectro() {
    if (!FGestion) return;
    // The answer is not used: the name and the settings are read again from the manager in both
    // cases, so the panel matches whatever driver it now holds.
    TFicheChoixAppareilSpec::Selection(*FGestion);
    AfficheNomSpectro();
    GestionParametreAcquisition(false);
}

void TFrameAcquisitionSpec::Clear() {
    // Loading covers only the change of page, to keep it from preparing the display. The flag is
    // put back before GestionParametreAcquisition, which needs it to adjust the spectrum fields.
    const bool charge = Chargement;
    Chargement = true;
    Pages->setCurrentWidget(TS_Spectre);
    Chargement = charge;
    AfficheNomSpectro();
    // Starting values for the case without device; with one, GestionParametreAcquisition replaces
    // them by its own.
    EditDebut->setText("500");
    EditFin->setText("600");
    EditPas->setText("5");
    GestionParametreAcquisition(false);
    Chargement = true;
    CaseAjout->setChecked(false);
    EditDureeTotal->SetValue(60);
    EditDureeIntervalle->SetValue(5);
    // Setting these texts can run VerifLoCalibre, which may uncheck the calibration boxes. That is
    // why they are checked after the texts and not before.
    bsSkinEditLo->setText("600");
    bsSkinEditLoConcentration->setText("600");
    CaseCalibreLo->setChecked(true);
    CaseCalibreLoConcentration->setChecked(true);
    CaseLBRecalcul->setChecked(true);
    CaseAbsorbance->setChecked(true);
    CaseTransmission->setChecked(false);
    Chargement = charge;
}

void TFrameAcquisitionSpec::Acquisition() {
    // Runs on every way out, early returns and errors included. VerifLoCalibre and
    // EvalueLigneDeBase query the driver and may raise, and an exception leaving a destructor ends
    // the program, hence the catch. FinAcquisition is called outside it and so must not throw.
    struct TFin {
        TFrameAcquisitionSpec& f;
        ~TFin() {
            // Put back in a consistent state, also after an error.
            try {
                f.VerifLoCalibre(f.bsSkinEditLo);
                f.VerifLoCalibre(f.bsSkinEditLoConcentration);
                f.EvalueLigneDeBase();
            } catch (const std::exception&) {
                // The acquisition's own error is the one reported.
            }
            if (f.FinAcquisition) f.FinAcquisition();
        }
    } fin{*this};
    // Sends the current boxes to the driver and prepares the display first, so choices set by code
    // since the last refresh are taken into account. An invalid start or end already stops the run
    // here.
    MAJCourbe();
    const ComPtr<ISpectro> s = Spectro();
    if (!s) return;
    if (!CaseAbsorbance->isChecked() && !CaseTransmission->isChecked())
        LeverAvertissement(i18n::_("Aucune mesure (absorbance ou transmission) n'a été choisie"));
    if (!ManagerAcquisitionPiroSpec)
        LeverAvertissement(i18n::_("Le gestionnaire d'acquisition de l'édition est absent : l'acquisition est impossible"));
    IManagerAcquisitionPiroSpec* m = ManagerAcquisitionPiroSpec.Get();
    // Back from button ids to positions: button 2 is position 3. With nothing checked the id is -1
    // and position 0 is sent.
    OleCheck(s->Set_PositionReference(BoutonsReference->checkedId() + 1));
    OleCheck(s->Set_PositionEchantillon(BoutonsEchantillon->checkedId() + 1));
    const WordBool ajouter = Booleen(CaseAjout->isChecked());
    if (Pages->currentWidget() == TS_Spectre) {
        int32_t d = Recuperation(EditDebut, i18n::_("Début"));
        int32_t f = Recuperation(EditFin, i18n::_("Fin"));
        int32_t p = Recuperation(EditPas, i18n::_("Pas"));
        // The corrected values are shown before the measurement and are the ones used for it, so
        // the fields match the spectrum acquired.
        OleCheck(m->AjusterSpectre(s.Get(), &d, &f, &p));
        EditDebut->setText(QString::number(d));
        EditFin->setText(QString::number(f));
        EditPas->setText(QString::number(p));
        // Baseline code for the manager: 1 for the previous one, 2 for the file, 0 for a
        // recomputed one, which is also the fallback.
        const int32_t ligne = CaseLBPrecedante->isChecked() ? 1 : CaseLBFichier->isChecked() ? 2 : 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The result is kept and checked only after the cursor is restored. Checking it directly
        // would, on failure, leave the wait cursor over the whole application, since override
        // cursors are stacked.
        const HRESULT r = m->AcquerirSpectre(s.Get(), d, f, p, ajouter, ligne);
        QApplication::restoreOverrideCursor();
        OleCheck(r);
    } else if (Pages->currentWidget() == TS_Cinetique) {
        double total = EditDureeTotal->Value();
        double intervalle = EditDureeIntervalle->Value();
        // Read before the durations are adjusted, so that an invalid wavelength stops the run with
        // the duration fields untouched.
        const int32_t lo = Recuperation(bsSkinEditLo, i18n::_("Longueur d'onde"));
        OleCheck(m->AjusterCinetique(s.Get(), &total, &intervalle));
        EditDureeTotal->SetValue(total);
        EditDureeIntervalle->SetValue(intervalle);
        PiroxTraiterMessages();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const HRESULT r = m->AcquerirCinetique(s.Get(), total, intervalle, ajouter,
                                               Booleen(CaseCalibreLo->isChecked()), lo);
        QApplication::restoreOverrideCursor();
        OleCheck(r);
    } else {
        const int32_t lo = LongueurOndeConcentration();
        PiroxTraiterMessages();
        // This mode is not one blocking call to the manager: the step-by-step form takes over,
        // receiving the panel, the manager and the choices made here, as each concentration is
        // typed in during the run.
        TFicheAcquisitionSpectroPasAPas::LanceAcquisitionPasApas(*this, m, CaseAjout->isChecked(), lo,
                                                                 CaseCalibreLoConcentration->isChecked());
    }
}
