/*
 * Asks the user how a multi-mode sensor on an input should work, sends the matching mode to it and
 * reports whether its mode changed. A choice function builds a modal window for one family from a
 * shared table, checks the item of the sensor's current mode, then translates the chosen item back
 * into a mode. While the window is open a timer compares the sensor's identifier with the one seen
 * at opening, and a difference closes the window with nothing sent. A flag per family and slot
 * makes the next call after a change return at once instead of asking again. The registration
 * function at the end must run before the rest of the program can reach these windows through its
 * hooks.
 */
#include "app/capteurs/fichechoixcptq7.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/fichedetectioncapteur.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "core/program/typefonction.h"
#include "shared/capteurs.h"
#include "shared/safecall.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Items and Modes run in parallel: the item at index k sends Modes[k]. An empty Modes means that
// the family's answer is not translated through this table.
struct TFamilleChoix {
    const char* Nom;       // the group's object name
    const char* Titre;     // its caption in the form
    const char* Fenetre;   // the window's caption
    std::vector<const char*> Items;
    std::vector<int> Modes; // the mode each item sends
};

// Indexed by TChoixModeQ7, so the rows must stay in the order of the enumerators; a row moved
// alone would give a family another one's captions and modes. Modes need not follow the item
// numbers: the second item of "RadioGroupNOSK05_5" sends 2, and those of "RadioGroupPavri" send 2
// and 4.
const std::array<TFamilleChoix, CMQ_Nombre>& Familles() {
    static const std::array<TFamilleChoix, CMQ_Nombre> f = {{
        {"bsSkinRadioGroupGRUMAX", "GRUMA", "GRUMAX-Q7", {"CO2 ", "CO2 dissous"}, {0, 1}},
        {"RadioGroupKRZ", "KRZ", "KRZ-Q7", {"Conductance", "Conductivité"}, {0, 1}},
        {"PanelMOLK", N_("Valeur Jauge"), "MOLK-Q7", {}, {}},
        {"RadioGroupFrov", N_("Frov"), "FROV-Q7", {N_("Tension artérielle"), "Variation"}, {0, 1}},
        {"bsSkinRadioGroupVIRELMOQ7", "VIRELMO", "VIRELMO-Q7", {N_("Transmittance"), "Absorbance"}, {0, 1}},
        {"RadioGroupDUMI", "DUMI", "Dumi-Q7", {N_("49 à 78 dB / ± 160 mV"), N_("62 à 114 dB / ± 9 V")}, {0, 1}},
        {"RadioGroupNOSK05_5", "NOSK 0.5 / 5 A", "NOSK 0.5/5 A", {"± 5 A", "± 0.5 A"}, {0, 2}},
        {"RadioGroupECG", "HAVRIM", "HAVRIM-Q7", {"ECG", "EPHY"}, {0, 3}},
        {"RadioGroupKIVO", "KIVO", "KIVO-Q7", {"pH", N_("Rédox")}, {0, 1}},
        {"RadioGroupBOLRIN", "BOLRIN", "Bolrin-Q7", {N_("Ethanol dissous"), "Ethanol"}, {0, 2}},
        {"RadioGroupPavri", "PAVRI", "Pavri-Q7", {"O2 dissous", "O2"}, {2, 4}},
        {"RadioGroupChoixCO2", "CO2", "Suivi CO2 dissous", {"Réglage du zéro", N_("Aucun Réglage")}, {}},
    }};
    return f;
}

// A radio group of these items; its buttons are named after the group, "_" and their index.
QGroupBox* Groupe(QWidget* parent, const char* nom, const QString& titre, const std::vector<const char*>& items,
                  QButtonGroup* boutons) {
    auto* g = new QGroupBox(titre, parent);
    g->setObjectName(nom);
    auto* v = new QVBoxLayout(g);
    for (size_t k = 0; k < items.size(); ++k) {
        auto* b = new QRadioButton(Tr(items[k]), g);
        b->setObjectName(QString(nom) + "_" + QString::number(k));
        v->addWidget(b);
        // The button's id is its item index, which is what ItemIndex later reads back from
        // checkedId. Without a button group the radios are only shown, and nothing reads them.
        if (boutons) boutons->addButton(b, static_cast<int>(k));
    }
    // Groups start hidden; the caller shows the one it needs.
    g->setVisible(false);
    return g;
}

// Differential pair of an input (RX4: (0,1), (5,4), (2,3), (7,6); other cards: (n, n+4)).
int32_t PaireDeLEntree(int32_t entree) {
    // Both inputs of a pair give the same number. On an RX4, inputs 5 and 4 give 1 and inputs 2
    // and 3 give 2; elsewhere inputs 2 and 6 both give 2. An input out of range gives -1.
    if (TIndexCarteEstRX4()) {
        static constexpr int32_t paires[8] = {0, 0, 2, 2, 1, 1, 3, 3};
        return entree >= 0 && entree < 8 ? paires[entree] : -1;
    }
    return entree >= 0 ? entree % 4 : -1;
}

// The card's identifier of the sensor on an input, read afresh: input 0 asks the box again.
int32_t IdentifiantActuel(int32_t entree) {
    // Input 0 is read first whatever the input asked for, because that read is the one that
    // refreshes. Its answer is reused for input 0 so that the box is not asked twice.
    const int32_t premier = outilscarte::IDFCapteur(0);
    return entree == 0 ? premier : outilscarte::IDFCapteur(entree);
}

int32_t ModeCapteur(ICapteur_Q7& c) {
    int32_t m = -1;
    OleCheck(c.Get_ModeAcq(&m));
    return m;
}

// The pH/CO2 conversion switch of the network configuration.
bool ConversionPhCO2Reseau() {
    TConfiguration_Fonction_Reseau* r = outilscarte::Config();
    // No configuration, or a key whose reading throws, counts as the switch being off: ChoixKIVO
    // then goes straight to its pH or redox window.
    if (!r) return false;
    try {
        return r->GetValueBoolean(Fct_Conversion_pH_CO2);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int32_t EmplacementCapteurQ7(int32_t aNumEntree) {
    // The slot is the second index of ChoixModeFait, so callers must reject -1 before using it.
    // Input 5 is slot 1 on a Q7 or Q7B but has no slot on a Q7BT, where input 2 is slot 2.
    if (TIndexCarteEstQ7BT()) return aNumEntree >= 0 && aNumEntree < 4 ? aNumEntree : -1;
    if (TIndexCarteEstQ7OuQ7B()) return aNumEntree >= 4 && aNumEntree < 8 ? aNumEntree - 4 : -1;
    return -1;
}

TFicheChoixCptQ7::TFicheChoixCptQ7(TChoixModeQ7 aChoix, QWidget* parent) : TFicheBaseSkin(parent), FChoix(aChoix) {
    setObjectName("FicheChoixCptQ7");
    SkinOutils = true;
    // Closed by the caller's scope, never freed by its close.
    CacherALaFermeture = true;
    resize(220, 205);
    auto* v = new QVBoxLayout(this);
    FBoutons = new QButtonGroup(this);
    // Every family's group is built, but only the radios of FChoix join FBoutons, so ItemIndex and
    // SetItemIndex act on the shown family alone.
    for (int k = 0; k < CMQ_Nombre; ++k) {
        const TFamilleChoix& fam = Familles()[static_cast<size_t>(k)];
        QGroupBox* g = nullptr;
        // This family takes a number instead of an item. FBoutons stays empty for it, ItemIndex
        // gives -1, and Choix derives the mode from the value.
        if (k == CMQ_MOLK) {
            g = new QGroupBox(Tr(fam.Titre), this);
            g->setObjectName(fam.Nom);
            auto* h = new QHBoxLayout(g);
            NumericEditValeurJauge = new QDoubleSpinBox(g);
            NumericEditValeurJauge->setObjectName("NumericEditValeurJauge");
            NumericEditValeurJauge->setDecimals(2);
            NumericEditValeurJauge->setRange(-1e6, 1e6);
            NumericEditValeurJauge->setValue(5.0);
            h->addWidget(NumericEditValeurJauge);
            h->addWidget(new QLabel("N", g));
            g->setVisible(false);
        } else {
            g = Groupe(this, fam.Nom, Tr(fam.Titre), fam.Items, k == FChoix ? FBoutons : nullptr);
        }
        Groupes[static_cast<size_t>(k)] = g;
        v->addWidget(g);
    }
    RadioGroupMOLK = Groupe(this, "RadioGroupMOLK", "MOLK", {"A0", "A3"}, nullptr);
    RadioGroupGRUMA = Groupe(this, "RadioGroupGRUMA", "GRUMA", {"CO2", "EMF"}, nullptr);
    v->addWidget(RadioGroupMOLK);
    v->addWidget(RadioGroupGRUMA);
    bsSkinButton1 = new QPushButton(Tr("OK"), this);
    bsSkinButton1->setObjectName("bsSkinButton1");
    bsSkinButton1->setDefault(true);
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    v->addWidget(bsSkinButton1);
    TimerFermetureAuto = new QTimer(this);
    TimerFermetureAuto->setInterval(250);
    // Single shot: each tick starts the next one itself after reading the identifier, so a slow
    // read cannot pile up ticks.
    TimerFermetureAuto->setSingleShot(true);
    connect(TimerFermetureAuto, &QTimer::timeout, this, [this] { TimerFermetureAutoTimer(); });

    fRadioGroup = Groupes[static_cast<size_t>(FChoix)];
    // Replaces the caption taken from the table, so the shown group has the same title in every
    // family.
    fRadioGroup->setTitle(Tr("Choix du fonctionnement"));
    fRadioGroup->setVisible(true);
    setWindowTitle(Tr(Familles()[static_cast<size_t>(FChoix)].Fenetre));
    if (FChoix == CMQ_MOLK) NumericEditValeurJauge->setValue(ValeurJauge);
    // This question has no sensor mode to start from, so the zero adjustment is checked
    // beforehand.
    if (FChoix == CMQ_ReglageCO2) SetItemIndex(0);
}

int TFicheChoixCptQ7::ModeDeLItem(TChoixModeQ7 aChoix, int aItem) {
    const std::vector<int>& m = Familles()[static_cast<size_t>(aChoix)].Modes;
    // Gives -1 when no item is checked or the family has no modes, and EnvoieMode then sends
    // nothing.
    return aItem >= 0 && aItem < static_cast<int>(m.size()) ? m[static_cast<size_t>(aItem)] : -1;
}

int TFicheChoixCptQ7::ItemDuMode(TChoixModeQ7 aChoix, int aMode) {
    const std::vector<int>& m = Familles()[static_cast<size_t>(aChoix)].Modes;
    for (size_t k = 0; k < m.size(); ++k)
        if (m[k] == aMode) return static_cast<int>(k);
    // A mode without an item, such as 1 for CMQ_BOLRIN, whose modes are 0 and 2, gives -1;
    // SetItemIndex then leaves every button unchecked.
    return -1;
}

int TFicheChoixCptQ7::ItemIndex() const { return FBoutons->checkedId(); }

void TFicheChoixCptQ7::SetItemIndex(int aItem) {
    if (QAbstractButton* b = FBoutons->button(aItem)) {
        b->setChecked(true);
        return;
    }
    // No item: an exclusive group only clears when it is not exclusive for a moment.
    FBoutons->setExclusive(false);
    for (QAbstractButton* b : FBoutons->buttons()) b->setChecked(false);
    FBoutons->setExclusive(true);
}

void TFicheChoixCptQ7::showEvent(QShowEvent* e) {
    TFicheBaseSkin::showEvent(e);
    // The reference for the unplug watch is taken at each showing, so fIndexVoie must be set
    // before exec.
    fIDFMat = IdentifiantActuel(fIndexVoie);
    fDeplug = false;
    TimerFermetureAuto->start();
}

void TFicheChoixCptQ7::TimerFermetureAutoTimer() {
    TimerFermetureAuto->stop();
    if (!isVisible()) return;
    if (IdentifiantActuel(fIndexVoie) != fIDFMat) {
        // fDeplug is what tells the callers that the sensor left; they do not look at the result
        // of exec.
        fDeplug = true;
        done(QDialog::Rejected);
        return;
    }
    TimerFermetureAuto->start();
}

void TFicheChoixCptQ7::done(int r) {
    // The OK button and the watch both close through here. Stopping the timer first keeps a tick
    // from reading the sensor for a closed window.
    TimerFermetureAuto->stop();
    TFicheBaseSkin::done(r);
}

bool TFicheChoixCptQ7::Montre(TFicheChoixCptQ7& f, int32_t i) {
    ComPtr<ICapteur_Q7> c = outilscarte::CapteurQ7Entree(i);
    if (!c) return false;
    // The mode before the question is kept for EnvoieMode, which compares it with the mode read
    // back afterwards.
    f.MemModeAcq = ModeCapteur(*c);
    f.SetItemIndex(ItemDuMode(f.FChoix, f.MemModeAcq));
    f.fIndexVoie = i;
    f.exec();
    return true;
}

bool TFicheChoixCptQ7::EnvoieMode(TFicheChoixCptQ7& f, int32_t i, int aMode) {
    const int32_t s = EmplacementCapteurQ7(i);
    // The sensor is fetched again, since it may have gone while the window was open. In that case
    // the answer is false and the flag is left as it was.
    ComPtr<ICapteur_Q7> c = outilscarte::CapteurQ7Entree(i);
    if (!c) return false;
    // No item chosen: the sensor keeps its mode.
    if (aMode >= 0) {
        if (f.FChoix == CMQ_Pavri) QCoreApplication::processEvents();
        OleCheck(c->Set_ModeAcq(aMode));
        // This call takes the slot, not the input: input 6 on a Q7 is passed as 2.
        if (f.FChoix == CMQ_KRZ)
            if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) OleCheck(a->Set_ModeKRZ(s, WB_TRUE));
    }
    // The change is judged on what the sensor now reports, not on what was asked. Going from mode
    // 2 to 4 gives true and raises the flag; confirming the same mode gives false, and the next
    // call asks again. A negative starting mode counts as a change.
    const int32_t nouveau = ModeCapteur(*c);
    const bool change = f.MemModeAcq < 0 || f.MemModeAcq != nouveau;
    ChoixModeFait[static_cast<size_t>(f.FChoix)][static_cast<size_t>(s)] = change;
    return change;
}

bool TFicheChoixCptQ7::Choix(TChoixModeQ7 aChoix, int32_t i) {
    const int32_t s = EmplacementCapteurQ7(i);
    if (s < 0) return false;
    bool& fait = ChoixModeFait[static_cast<size_t>(aChoix)][static_cast<size_t>(s)];
    // The flag serves once: it is cleared here, so the call after this one shows the window again.
    if (fait) {
        fait = false;
        return false;
    }
    TFicheChoixCptQ7 f(aChoix);
    if (!Montre(f, i)) return false;
    if (f.fDeplug) {
        fait = false;
        return true;
    }
    int mode = ModeDeLItem(aChoix, f.ItemIndex());
    if (aChoix == CMQ_MOLK) {
        ValeurJauge = f.NumericEditValeurJauge->value();
        // Exactly 5.0 gives mode 1 and any other value mode 0, 5.01 included. The equality test
        // holds because the field rounds to two decimals and 5.0 is exact in binary.
        mode = ValeurJauge == 5.0 ? 1 : 0;
    }
    return EnvoieMode(f, i, mode);
}

bool TFicheChoixCptQ7::ChoixAvecBascule(TChoixModeQ7 aChoix, int32_t i, bool aChgMode) {
    const int32_t s = EmplacementCapteurQ7(i);
    // Two indexes are used below: the slot for ChoixModeFait and the input itself for the
    // calibration flags, hence the upper bound on i.
    if (s < 0 || i > 7) return false;
    bool& fait = ChoixModeFait[static_cast<size_t>(aChoix)][static_cast<size_t>(s)];
    if (fait) {
        fait = false;
        return false;
    }
    bool& restaure = (aChoix == CMQ_VIRELMO ? ModeEtalonnageVIRELMO : ModeEtalonnageBOLRIN)[static_cast<size_t>(i)];
    TFicheChoixCptQ7 f(aChoix);
    if (!Montre(f, i)) return false;
    if (f.fDeplug) {
        fait = false;
        restaure = false;
        return true;
    }
    const int item = f.ItemIndex();
    // Only the second item under aChgMode needs the detour through mode 0; any other answer, no
    // item included, is sent as in Choix.
    if (item != 1 || !aChgMode) return EnvoieMode(f, i, ModeDeLItem(aChoix, item));
    TQuestionneur::Informe(
        TTypeDialogue::Information,
        aChoix == CMQ_VIRELMO
            ? i18n::_("Le VIRELMO-Q7 va maintenant passer en mode Transmittance pour permettre l'étalonnage\r\nIl "
                      "repassera automatiquement en mode Absorbance à la fin de celui-ci")
            : i18n::_("Le BOLRIN-Q7 va maintenant passer en mode Ethanol Dissous pour permettre l'étalonnage\r\nIl "
                      "repassera automatiquement en mode Ethanol à la fin de celui-ci"));
    ComPtr<ICapteur_Q7> c = outilscarte::CapteurQ7Entree(i);
    // The message is a second wait during which the sensor can be unplugged, so its identifier is
    // compared again with the one taken when the window was shown.
    if (c && IdentifiantActuel(i) == f.fIDFMat) {
        restaure = true;
        OleCheck(c->Set_ModeAcq(0));
        // Mode 0 is sent instead of the item's own mode, and restaure records that for this input.
        // The result is false although a mode was sent, and the raised flag makes the next call
        // for this slot return without asking.
        fait = true;
        return false;
    }
    // The sensor left or was replaced during the message: both flags are lowered and true is
    // returned, as for an unplug in the window.
    fait = false;
    restaure = false;
    return true;
}

bool TFicheChoixCptQ7::ChoixKIVO(int32_t i) {
    const int32_t s = EmplacementCapteurQ7(i);
    if (s < 0) return false;
    bool& fait = ChoixModeFait[CMQ_KIVO][static_cast<size_t>(s)];
    if (fait) {
        fait = false;
        return false;
    }
    // 0 means the pH or redox window decides, 1 dissolved CO2 with the zero adjustment, 2
    // dissolved CO2 without it. Answering pH to the first question leaves 0, so the second window
    // follows.
    EtatReglageCO2 = 0;
    if (ConversionPhCO2Reseau() && TFicheChoix_pH_CO2::Execute(i) == 1) EtatReglageCO2 = ChoixReglageCO2(0) ? 1 : 2;
    if (EtatReglageCO2 != 0) {
        ComPtr<ICapteur_Q7> c = outilscarte::CapteurQ7Entree(i);
        if (!c) return false;
        const int32_t ancien = ModeCapteur(*c);
        // Dissolved CO2 uses mode 1, the one the redox item sends, and skips that window. A sensor
        // found in mode 0 gives true and raises the flag; one already in mode 1 gives false.
        OleCheck(c->Set_ModeAcq(1));
        fait = ancien != 1;
        return fait;
    }
    TFicheChoixCptQ7 f(CMQ_KIVO);
    if (!Montre(f, i)) return false;
    if (f.fDeplug) {
        fait = false;
        return true;
    }
    return EnvoieMode(f, i, ModeDeLItem(CMQ_KIVO, f.ItemIndex()));
}

bool TFicheChoixCptQ7::ChoixReglageCO2(int32_t i) {
    TFicheChoixCptQ7 f(CMQ_ReglageCO2);
    f.fIndexVoie = i;
    f.exec();
    // Nothing is sent to the sensor here; the answer only says whether the zero adjustment was
    // chosen.
    return f.fDeplug || f.ItemIndex() == 0;
}

// ---------------------------------------------------------------- pH or dissolved CO2

TFicheChoix_pH_CO2::TFicheChoix_pH_CO2(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheChoix_pH_CO2");
    SkinOutils = true;
    CacherALaFermeture = true;
    resize(226, 124);
    auto* v = new QVBoxLayout(this);
    FBoutons = new QButtonGroup(this);
    bsSkinRadioGroup1 = Groupe(this, "bsSkinRadioGroup1", Tr("Type de Grandeur :"),
                               {N_("Mesure du pH"), N_("Visualisation du CO2 dissous")}, FBoutons);
    bsSkinRadioGroup1->setVisible(true);
    // One item is checked from the start and the group is exclusive, so done always finds an
    // answer.
    FBoutons->button(0)->setChecked(true);
    v->addWidget(bsSkinRadioGroup1);
    bsSkinButton3 = new QPushButton(Tr("OK"), this);
    bsSkinButton3->setObjectName("bsSkinButton3");
    bsSkinButton3->setDefault(true);
    connect(bsSkinButton3, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    v->addWidget(bsSkinButton3);
}

void TFicheChoix_pH_CO2::done(int) {
    // The argument is ignored: however done is reached, the checked item is written to the manager
    // and the window's result becomes 1 for CO2 or 2 for pH. That 1 equals QDialog::Accepted but
    // does not mean that OK was pressed. Without a manager the result is 2.
    int resultat = 2;
    if (IManagerAcquisition* m = outilscarte::Manager()) {
        OleCheck(m->Set_ModeCO2(FNumeroCanal, ToWordBool(FBoutons->checkedId() == 1)));
        WordBool co2 = WB_FALSE;
        // Read back so that the result follows the mode the manager really holds.
        OleCheck(m->Get_ModeCO2(FNumeroCanal, &co2));
        resultat = co2 != WB_FALSE ? 1 : 2;
    }
    TFicheBaseSkin::done(resultat);
}

int TFicheChoix_pH_CO2::Execute(int32_t aNumEntree) {
    TFicheChoix_pH_CO2 f;
    // Must be set before exec, because done writes the CO2 mode to this pair while the window
    // closes.
    f.FNumeroCanal = PaireDeLEntree(aNumEntree);
    const int resultat = f.exec();
    std::string nom;
    if (TGestionManager* hub = GetGestionManager())
        if (ComPtr<ICapteurs> capteurs = hub->FManagerCapteur()) {
            ComPtr<ICapteur> c;
            OleCheck(capteurs->RetrouveCapteurMateriel(outilscarte::IDFCapteur(aNumEntree), WB_FALSE, c.Put()));
            if (c) OleCheck(c->Get_Nom(&nom));
        }
    // A pH probe the document does not know keeps a plain caption.
    if (nom.empty()) nom = "pH";
    // The hook may be unset, and calling an empty std::function would throw. Choosing pH puts the
    // sensor's own name back in place of "CO2 dissous".
    if (RenommeEntreeEtalonnagePH)
        RenommeEntreeEtalonnagePH(aNumEntree, resultat == 1 ? i18n::_("CO2 dissous") : nom);
    return resultat;
}

void EnregistreChoixModesCapteurs() {
    // The marque argument matters only to VIRELMO and Bolrin, the two that can switch to mode 0
    // for a calibration. A value with no case answers false, as if no mode had changed.
    TChoixModeCapteur::Choix = [](TChoixMode f, int32_t e, bool marque) {
        using F = TFicheChoixCptQ7;
        switch (f) {
        case TChoixMode::GRUMAX: return F::ChoixGRUMAX(e);
        case TChoixMode::KRZ: return F::ChoixKRZ(e);
        case TChoixMode::ECG: return F::ChoixECG(e);
        case TChoixMode::NOSK05_5: return F::ChoixNOSK05_5(e);
        case TChoixMode::KIVO: return F::ChoixKIVO(e);
        case TChoixMode::DUMI: return F::ChoixDUMI(e);
        case TChoixMode::VIRELMO: return F::ChoixVIRELMO(e, marque);
        case TChoixMode::Bolrin: return F::ChoixBolrin(e, marque);
        case TChoixMode::Frov: return F::ChoixFrov(e);
        case TChoixMode::MOLK: return F::ChoixMOLK(e);
        case TChoixMode::Pavri: return F::ChoixPavri(e);
        }
        return false;
    };
    TChoixModeCapteur::ChoixPhCO2 = [](int32_t e) { return static_cast<int32_t>(TFicheChoix_pH_CO2::Execute(e)); };
    TChoixModeCapteur::ReglageCO2 = [](int32_t e) { return TFicheChoixCptQ7::ChoixReglageCO2(e); };
    // Inside the lambda the name is the free function, not the static member being assigned, since
    // this code is outside the class; the hook therefore does not call itself.
    TFicheChoix_pH_CO2::RenommeEntreeEtalonnagePH = [](int32_t e, const std::string& t) { RenommeEntreeEtalonnagePH(e, t); };
}
