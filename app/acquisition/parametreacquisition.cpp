/*
 * Holds the settings of one acquisition (inputs, timing, trigger, abscissa, two outputs) as a
 * saved record and keeps it in step with the acquisition and emission panels. A property table
 * names the fields for storage. Before a save, BeforeGet pulls the panels into the record; after a
 * load, AfterSet bounds what was read, drops inputs whose sensor no longer matches, and pushes the
 * result to the panels and the card. Both directions share a few flags (GestionIHMActive, the two
 * output loading flags, fLecturePourDocument) that stop a half-filled panel from being read back
 * or tell a document reading from a run. In the record, NaN for the period and 0 for the point
 * count mean "not given".
 */
#include "app/acquisition/parametreacquisition.h"

#include "app/acquisition/frameacquisition.h"
#include "app/acquisition/frameemission.h"
#include "app/acquisition/frameemissionparam.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "app/graph/tempsedit.h"
#include "app/graph/uniteedit.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/flottant.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "shared/capteurs.h"
#include "shared/courbes.h"
#include "shared/elementbase.h"
#include "shared/safearray.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <tuple>
#include <cmath>
#include <sstream>

namespace {

// Both output type properties share these names. CorrigeLecture takes the first and last of them,
// TS_Sinus and TS_Utilisateur, as the bounds of a valid type.
const std::vector<std::string> kIdsSortie{"TS_Sinus", "TS_Carre", "TS_Rampe", "TS_Constante", "TS_Triangle",
                                          "TS_Utilisateur"};
const std::vector<std::string> kIdsDeclanchement{"TD_Aucun",           "TD_Externe_Rising", "TD_FrontMontant",
                                                 "TD_FrontDescendant", "TD_Externe_Falling",
                                                 "TD_FrontIndifferent"};

// Restores the panel's event handling whatever happens.
struct TSansEvenement {
    // While one of these lives, IHMToParametreAcquisition skips the acquisition panel, since it
    // tests the same flag. A null frame is accepted and makes the guard do nothing.
    TFrameAcquisition* f;
    bool avant;
    // The state found is remembered rather than assumed true, so a guard nested inside another
    // leaves events off until the outer one ends.
    explicit TSansEvenement(TFrameAcquisition* frame) : f(frame), avant(frame ? frame->GestionIHMActive : true) {
        if (f) f->GestionIHMActive = false;
    }
    ~TSansEvenement() {
        if (f) f->GestionIHMActive = avant;
    }
};

// Any one of the three flags is enough. Init then starts on timing 5 with 10 s and neither a point
// count nor a period.
bool EditionReduite() {
    using R = TConfiguration_Fonction_Reseau;
    return outilscarte::Drapeau(&R::FDEFINE_BIO) || outilscarte::Drapeau(&R::FDEFINE_Junior) ||
           outilscarte::Drapeau(&R::FDEFINE_QXL);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value must be a number that fits 32
// bits, so the callers pass it through ValeurOuDefaut first to remove NaN.
int32_t Arrondi(double v) { return static_cast<int32_t>(std::lround(v)); }

} // namespace

// ----- TClass_ManagerAcquisition -----

void TClass_ManagerAcquisition::SetListeIDFCapteur(std::string texte) {
    // The text is kept as received, because the ListeIDFCapteur property gives it back on saving;
    // the numbers in fListe are only a parsed copy. Clearing the array first means that a shorter
    // text leaves 0 for the inputs it does not name.
    fTexteListe = std::move(texte);
    fListe.fill(0);
    std::istringstream in(fTexteListe);
    std::string ligne;
    size_t i = 0;
    while (i < fListe.size() && std::getline(in, ligne)) {
        while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ')) ligne.pop_back();
        int32_t v = 0;
        try {
            size_t fin = 0;
            // stoi stops at the first character that is not a digit, so the end position is
            // checked: "12x" gives 0, not 12. An empty line or a number too large throws and also
            // gives 0.
            v = std::stoi(ligne, &fin);
            if (fin != ligne.size()) v = 0;
        } catch (const std::exception&) {
            v = 0;
        }
        // A bad line still uses up its place, which keeps the later lines on their own inputs:
        // "811", "abc", "1067" gives 811, 0, 1067.
        fListe[i++] = v;
    }
}

// An input outside the list answers 0, the same as an input with no readable id. AfterSet takes 0
// as "no sensor saved" and leaves such an input alone.
int32_t TClass_ManagerAcquisition::IDFCapteur(int32_t entree) const {
    return entree >= 0 && entree < static_cast<int32_t>(fListe.size()) ? fListe[static_cast<size_t>(entree)] : 0;
}

const TClasseInfo& TClass_ManagerAcquisition::StaticClassInfo() {
    using C = TClass_ManagerAcquisition;
    using P = TProp<C>;
    // ListeIDFCapteur goes through its setter and not straight to a field, so that loading a
    // document also refills the parsed ids.
    static const TClasseInfo info(
        "TClass_ManagerAcquisition", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<C>,
        {P::Acces("ListeIDFCapteur", tkWString, "WideString", &C::ListeIDFCapteurTexte, &C::SetListeIDFCapteur),
         P::ChaineLarge("NomCarte", &C::NomCarte)});
    return info;
}

static TEnregistreClasse enregistreClassManager(TClass_ManagerAcquisition::StaticClassInfo());

// ----- TParametreAcquisition -----

const TClasseInfo& TParametreAcquisition::StaticClassInfo() {
    using C = TParametreAcquisition;
    using P = TProp<C>;
    auto sortie = [](const char* nom, TTypeSortie C::*champ) {
        return P::Champ(nom, tkEnumeration, "TTypeSortie", champ, kIdsSortie);
    };
    auto octet = [](const char* nom, uint8_t C::*champ) { return P::Champ(nom, tkInteger, "Byte", champ); };
    // The strings are the names under which the values are stored, so renaming one breaks the link
    // with documents already saved. TypeCadencement alone goes through accessors here; the other
    // properties are bound directly to their fields, and their values are checked afterwards in
    // CorrigeLecture.
    static const TClasseInfo info(
        "TParametreAcquisition", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<C>,
        {P::Booleen("Wattmetre", &C::Wattmetre),
         P::Booleen("JouleMetre", &C::JouleMetre),
         P::Booleen("Titrage", &C::Titrage),
         P::Booleen("SortieActive", &C::SortieActive),
         P::Booleen("SortiePermanent", &C::SortiePermanent),
         sortie("SortieType", &C::SortieType),
         P::Entier("SortieRapportCyclique", &C::SortieRapportCyclique),
         P::Reel("SortieAmplitudeMin", &C::SortieAmplitudeMin),
         P::Reel("SortieAmplitudeMax", &C::SortieAmplitudeMax),
         P::Entier("SortieNbPeriodes", &C::SortieNbPeriodes),
         P::Reel("SortieFrequence", &C::SortieFrequence),
         P::Booleen("ModePASAPASClavier", &C::ModePASAPASClavier),
         P::Booleen("SortieActive2", &C::SortieActive2),
         P::Booleen("SortiePermanent2", &C::SortiePermanent2),
         P::Entier("SortieRapportCyclique2", &C::SortieRapportCyclique2),
         sortie("SortieType2", &C::SortieType2),
         P::Reel("SortieAmplitudeMin2", &C::SortieAmplitudeMin2),
         P::Reel("SortieAmplitudeMax2", &C::SortieAmplitudeMax2),
         P::Entier("SortieNbPeriodes2", &C::SortieNbPeriodes2),
         P::Reel("SortieFrequence2", &C::SortieFrequence2),
         P::Booleen("ModeFrequencemetre", &C::ModeFrequencemetre),
         octet("VoiesActivesByte", &C::VoiesActivesByte),
         P::Acces("TypeCadencement", tkInteger, "TTypeCadencement", &C::TypeCadencement, &C::SetTypeCadencement),
         P::Entier("PreTrig", &C::PreTrig),
         P::Entier("NbPeriodesCadencementPeriodiqueSimple", &C::NbPeriodesCadencementPeriodiqueSimple),
         P::Reel("TeCadencementPeriodiqueAvancee", &C::TeCadencementPeriodiqueAvancee),
         P::Entier("NbPointsCadencementTemporelle", &C::NbPointsCadencementTemporelle),
         P::Reel("TempsTotalCadencementTemporelle", &C::TempsTotalCadencementTemporelle),
         P::Entier("NbEntreeClavierCadencementPasAPas", &C::NbEntreeClavierCadencementPasAPas),
         P::Reel("VariationCadencementXY", &C::VariationCadencementXY),
         P::Entier("NumeroVoieAbscisse", &C::NumeroVoieAbscisse),
         P::Entier("NumeroVoieReference", &C::NumeroVoieReference),
         P::Booleen("AjouterLesCourbes", &C::AjouterLesCourbes),
         P::Booleen("ModePermanent", &C::ModePermanent),
         octet("ModeDifferentiel", &C::ModeDifferentiel),
         P::Champ("TypeDeclanchement", tkEnumeration, "TTypeDeclanchement", &C::TypeDeclanchement,
                  kIdsDeclanchement),
         P::Entier("NumeroVoieDeclanchement", &C::NumeroVoieDeclanchement),
         P::Entier("IndexAbscisseInstrumentePasas", &C::IndexAbscisseInstrumentePasas),
         P::Reel("SeuilDeclanchement", &C::SeuilDeclanchement),
         P::ChaineLarge("NomAbscisseCadencementPasAPas", &C::NomAbscisseCadencementPasAPas),
         P::ChaineLarge("UniteAbscisseCadencementPasAPas", &C::UniteAbscisseCadencementPasAPas),
         P::Booleen("ModeEtudeNerf", &C::ModeEtudeNerf),
         P::ChaineLarge("ParametreEtudeNerf", &C::ParametreEtudeNerf)});
    return info;
}

// This runs StaticClassInfo during static initialisation, and that function uses kIdsSortie and
// kIdsDeclanchement. Objects of one source file are built in order of definition, so this line has
// to stay below those two lists.
static TEnregistreClasse enregistreParametreAcquisition(TParametreAcquisition::StaticClassInfo());

// Either frame may be null; each use in the methods below tests for it, and the record then works
// without that panel.
TParametreAcquisition::TParametreAcquisition(TFrameAcquisition* aFrameAcquisition, TFrameEmission* aFrameEmission)
    : TClassSauvegarde(CreateSpeed), FrameAcquisition(aFrameAcquisition), FrameEmission(aFrameEmission),
      fClassManager(std::make_unique<TClass_ManagerAcquisition>()) {
    Init();
}

TParametreAcquisition::~TParametreAcquisition() = default;

// Puts the record back to the values of a new document, then applies them to the card's inputs and
// the acquisition panel. The fields must all be set before ParametreAcquisitionToIHM runs, as it
// shows whatever they hold at that moment.
void TParametreAcquisition::Init() {
    using R = TConfiguration_Fonction_Reseau;
    ChargementSA1EnCours = false;
    ChargementSA2EnCours = false;
    VoiesActivesByte = 0;
    const bool reduite = EditionReduite();
    if (reduite) {
        SetTypeCadencement(5);
        TempsTotalCadencementTemporelle = 10.0;
    } else {
        if (FrameAcquisition) SetTypeCadencement(FrameAcquisition->PremierCadencementPossible());
        TempsTotalCadencementTemporelle = 0.02;
    }
    NbPeriodesCadencementPeriodiqueSimple = 3;
    TeCadencementPeriodiqueAvancee = 1e-4;
    NbPointsCadencementTemporelle = 200;
    if (reduite) {
        // Both values mean "not given" here, and the panel shows them as empty boxes.
        NbPointsCadencementTemporelle = 0;
        TeCadencementPeriodiqueAvancee = NaNPirox;
    }
    // Placed after the reduced-edition defaults on purpose of order: with both flags set, the 500
    // points replace the 0 given just above.
    if (outilscarte::Drapeau(&R::FDEFINE_MOTEUR)) NbPointsCadencementTemporelle = 500;
    // A new document has no keyboard ordinate, and its box is shown unticked on every page.
    NbEntreeClavierCadencementPasAPas = 0;
    ModePASAPASClavier = false;
    // -1 stands for no instrument as abscissa; ParametreAcquisitionToIHM then ticks the keyboard
    // abscissa box instead.
    IndexAbscisseInstrumentePasas = -1;
    NumeroVoieAbscisse = -1;
    NumeroVoieReference = -1;
    AjouterLesCourbes = false;
    ModePermanent = false;
    ModeDifferentiel = 0;
    TypeDeclanchement = TD_Aucun;
    SeuilDeclanchement = 0;
    VariationCadencementXY = 1.0;
    SortieActive = SortieActive2 = false;
    SortieAmplitudeMin = SortieAmplitudeMin2 = -5.0;
    SortieAmplitudeMax = SortieAmplitudeMax2 = 5.0;
    SortieNbPeriodes = SortieNbPeriodes2 = 2;
    SortieFrequence = SortieFrequence2 = 1000.0;
    SortieRapportCyclique = SortieRapportCyclique2 = 50;
    SortieType = TS_Sinus;
    FMultiplePrivilegieSynchro = 1;
    PreTrig = 0;
    Wattmetre = ModeFrequencemetre = JouleMetre = Titrage = false;
    NomAbscisseCadencementPasAPas.clear();
    UniteAbscisseCadencementPasAPas.clear();

    // Range 0 is ticked here and set as the active range of each input in the loop below, so panel
    // and card start out alike.
    if (FrameAcquisition) FrameAcquisition->ItemsCalibre[0]->setChecked(true);
    if (ICarte* carte = outilscarte::Carte()) {
        const int32_t n = outilscarte::NombreEntree();
        for (int32_t i = 0; i < n; ++i) {
            // An empty sensor slot stays locked: the sensor detection frees it when one is plugged.
            if (FrameAcquisition) FrameAcquisition->ModifierBlocageVoie(i, outilscarte::IDFCapteur(i) != -1);
            if (ComPtr<IEntrees> e = outilscarte::Entree(i)) OleCheck(e->Set_IndexCalibreActif(0));
        }
        (void)carte;
    }
    if (FrameAcquisition) {
        for (QCheckBox* c : FrameAcquisition->CaseDiffs) c->setEnabled(true);
        {
            // The guard covers only the filling. Without it, a widget changed by the fill could
            // cause the panel to be read back while half of it still shows old values. It ends
            // before InitialisationAffichage and Gestion_IHM, which therefore run with the event
            // state found on entry.
            TSansEvenement sans(FrameAcquisition);
            ParametreAcquisitionToIHM();
        }
        FrameAcquisition->InitialisationAffichage();
        FrameAcquisition->ActualiseLesCourbes(false);
        HoteAcquisition().VerifSiSortieDispo();
        FrameAcquisition->Gestion_IHM(FrameAcquisition->CaseAbscisseClavier);
    }
}

// Reads the panels into the record, in two independent halves: the acquisition panel when its
// events are active, then the output panels when neither is being filled. AvecErreur lets a wrong
// entry stop the reading or correct the box; without it, refused values are quietly stored as not
// given. Nothing changes while the host reports a reading in progress.
void TParametreAcquisition::IHMToParametreAcquisition(bool AvecErreur, bool aForceTRMS) {
    using R = TConfiguration_Fonction_Reseau;
    THoteAcquisition& hote = HoteAcquisition();
    if (hote.LectureEnCours()) return;
    // While the record is being shown in the panel, the panel cannot answer (its inputs read as
    // inactive): the record keeps what it holds.
    if (TFrameAcquisition* f = FrameAcquisition; f && f->GestionIHMActive) {
        // A timing value typed out of range stops here, its message shown and the value before it back.
        if (AvecErreur && !f->ControleSaisies()) LeveArret();
        ModeFrequencemetre = hote.ModeFrequencemetre();
        Wattmetre = f->CaseWattmetre->isChecked();
        JouleMetre = f->CaseJouleMetre->isChecked();
        Titrage = f->CaseTitrage->isChecked();
        // Input n is bit n, so inputs 0 and 2 give 1 + 4 = 5. The byte is rebuilt from zero,
        // otherwise a released button would leave its bit set.
        VoiesActivesByte = 0;
        for (int32_t n = 0; n < 8; ++n)
            if (f->BoutonDown(n)) VoiesActivesByte = static_cast<uint8_t>(VoiesActivesByte | (1u << n));
        // Must come before the timing values, because the type stored here decides which of them
        // are read below.
        SetTypeCadencement(f->TypeCadencementActuel(aForceTRMS));
        NbPeriodesCadencementPeriodiqueSimple = f->SpinEditNbPeriode->value();
        if (FTypeCadencement == 1 || FTypeCadencement == 2) {
            bool valide = f->bsSkinTempsEditTe->Valide();
            TeCadencementPeriodiqueAvancee = valide ? f->bsSkinTempsEditTe->Value() : NaNPirox;
            // The limit depends on how many inputs and outputs share the card. The counts come
            // from the panel, since the record's own output flags are refreshed only at the end of
            // this method.
            const int32_t max = outilscarte::NombrePointsMax(f->NbVoieActive(), f->NbSortieActive());
            bool ok = false;
            const int32_t points = f->EditNbPoint->text().trimmed().toInt(&ok);
            // An empty or unreadable text becomes 0, which falls under the minimum of 10 and so
            // follows the same path as a count that is too small.
            NbPointsCadencementTemporelle = ok ? points : 0;
            if (NbPointsCadencementTemporelle < 10 || NbPointsCadencementTemporelle > max) {
                if (AvecErreur)
                    f->EditNbPoint->setText(QString::number(max));
                else
                    NbPointsCadencementTemporelle = 0;
            }
        } else if (fLecturePourDocument) {
            // Another page is shown: the document keeps the Time page's trio as it stands, so that it
            // comes back whole; a value that page would refuse is kept as not given.
            const int32_t max = outilscarte::NombrePointsMax(f->NbVoieActive(), f->NbSortieActive());
            bool ok = false;
            const int32_t points = f->EditNbPoint->text().trimmed().toInt(&ok);
            NbPointsCadencementTemporelle = ok && points >= 10 && points <= max ? points : 0;
            const bool teValide = !f->bsSkinTempsEditTe->text().trimmed().isEmpty() && f->bsSkinTempsEditTe->Valide();
            TeCadencementPeriodiqueAvancee = teValide ? f->bsSkinTempsEditTe->Value() : NaNPirox;
        } else {
            // Outside a document reading, a page without these boxes must not hand on figures left
            // over from the Time page, so both are marked as not given.
            TeCadencementPeriodiqueAvancee = NaNPirox;
            NbPointsCadencementTemporelle = 0;
        }
        if (FTypeCadencement == 1 || FTypeCadencement == 2 || FTypeCadencement == 5 || FTypeCadencement == 6 ||
            fLecturePourDocument) {
            // An invalid duration leaves the previous one in place; unlike the period, it has no
            // "not given" value.
            if (f->EditDureeTotal->Valide()) TempsTotalCadencementTemporelle = f->EditDureeTotal->Value();
        }
        NbEntreeClavierCadencementPasAPas = f->bsSkinTrackEditNbClavier->value();
        ModePASAPASClavier = f->bsSkinCheckRadioBoxEntreeClavier->isChecked();
        VariationCadencementXY = f->bsSkinEditVariation->Value();
        // The tag is used only when the instrument box is ticked, so a tag left from an earlier
        // choice cannot select an instrument.
        IndexAbscisseInstrumentePasas =
            f->CaseAbscisseInstrumente->isChecked() ? f->TagAbscisseInstrumente : -1;
        NumeroVoieDeclanchement = f->TagSynchro;
        AjouterLesCourbes = f->CaseAjout->isChecked();
        ModePermanent = f->CasePermanant->isChecked();
        // One bit per pair of inputs, pair p on bit p: boxes 0 and 3 ticked give 1 + 8 = 9.
        ModeDifferentiel = 0;
        for (int p = 0; p < 4; ++p)
            if (f->CaseDiffs[static_cast<size_t>(p)]->isChecked())
                ModeDifferentiel = static_cast<uint8_t>(ModeDifferentiel | (1u << p));
        // A run takes no trigger the page does not show; the document keeps the one set.
        TypeDeclanchement = fLecturePourDocument ? f->DeclanchementRegle() : f->DeclanchemantSelectionne();
        SeuilDeclanchement = f->bsSkinEditSeuilSynchro->Value();
        // The list goes in steps of 25, so rank 3 means 75 %. A run ignores a hidden list, while a
        // document keeps its value. isHidden is true only for a widget hidden explicitly, so a
        // list whose window is simply not shown yet still counts.
        PreTrig = f->bsSkinComboBoxPreTrig->isHidden() && !fLecturePourDocument
                      ? 0
                      : f->bsSkinComboBoxPreTrig->currentIndex() * 25;
        // A list with nothing selected has rank -1, which would give -25.
        if (PreTrig < 0) PreTrig = 0;
        NomAbscisseCadencementPasAPas = f->EditNomAbscisse->text().toStdString();
        UniteAbscisseCadencementPasAPas = f->IDFUniteAbscisse();
        // The lists give a rank among the entries shown; the record stores the input number, which
        // still means the same input when other inputs are switched on or off.
        NumeroVoieAbscisse = f->IndexToNumeroVoie(f->bsSkinComboBoxAbscisse->currentIndex());
        NumeroVoieReference = f->IndexToNumeroVoie(f->bsSkinComboBoxReference->currentIndex());
        if (outilscarte::Drapeau(&R::FDEFINE_Nerf)) {
            ModeEtudeNerf = hote.EtudeDesNerfActif();
            ParametreEtudeNerf = hote.DataTextEtudeNerf();
        }
    }
    // The two flags are up while ParametreAcquisitionToIHM fills the output panels. Both are
    // tested together because both panels are read together: filling the first could otherwise
    // copy the old contents of the second over the values just loaded.
    if (FrameEmission && !ChargementSA1EnCours && !ChargementSA2EnCours) {
        for (int32_t i = 0; i < 2; ++i) {
            TFrameEmissionParam* p = FrameEmission->Panneau(i);
            (i == 0 ? SortieActive : SortieActive2) = p->CaseSortieActive->isChecked();
            (i == 0 ? SortiePermanent : SortiePermanent2) = p->CaseSortiePermanent->isChecked();
            (i == 0 ? SortieRapportCyclique : SortieRapportCyclique2) = p->bsSkinSpinEditRapportCyclique->value();
            SetSortieTypeN(i, p->TypeSelectionne());
            SetSortieAmplitudeMinN(i, p->TrackBarMinimumSortie->value());
            SetSortieAmplitudeMaxN(i, p->TrackBarMaximumSortie->value());
            (i == 0 ? SortieNbPeriodes : SortieNbPeriodes2) = p->TrackEditNbPeriodeSortie->value();
            (i == 0 ? SortieFrequence : SortieFrequence2) = p->bsSkinSpinEditFrequence->value();
        }
    }
}

// Shows the record in the panels and passes part of it to the card and the library. It takes no
// event guard for the acquisition panel, so the caller must hold a TSansEvenement, as Init and
// AfterSet do. The output panels are protected here by their own loading flags.
void TParametreAcquisition::ParametreAcquisitionToIHM() {
    using R = TConfiguration_Fonction_Reseau;
    THoteAcquisition& hote = HoteAcquisition();
    if (TFrameAcquisition* f = FrameAcquisition) {
        ComPtr<IAcquisition> acq = outilscarte::Acquisition();
        // The pair boxes are set before the input buttons, because the button states worked out
        // below read these boxes.
        for (int p = 3; p >= 0; --p) {
            const bool bit = (ModeDifferentiel >> p) & 1;
            QCheckBox* c = f->CaseDiffs[static_cast<size_t>(p)];
            if (c->isChecked() != bit) c->setChecked(bit);
        }
        if (acq)
            for (int p = 3; p >= 0; --p) OleCheck(acq->Set_ModeDifferentiel(p, ToWordBool((ModeDifferentiel >> p) & 1)));
        const bool pciOuRx4 = TIndexCarteEstPCI() || TIndexCarteEstRX4();
        const bool presente = outilscarte::Presente();
        for (int32_t n = 0; n < 8; ++n) {
            QPushButton* b = f->NumeroToBouton(n);
            bool bas;
            if (pciOuRx4 && outilscarte::Carte()) {
                // On these cards a differential pair lowers two buttons. With pair 1 ticked and
                // input 1 active, button 5 goes down too, since 5 % 4 = 1. Nothing goes down when
                // the card does not answer.
                bas = presente && (VoieActive(n) || (f->CaseDiffs[static_cast<size_t>(n % 4)]->isChecked() &&
                                                     VoieActive(n % 4)));
                const int32_t id = outilscarte::IDFCapteur(n);
                TGestionManager* hub = GetGestionManager();
                // When detection is allowed and the sensor is known, the hardware overrides the
                // saved state: a real sensor lowers the button and a virtual one raises it. If the
                // sensor is not found, the state worked out above stands.
                if (id != 0 && hote.DetectionAutorisee() && hub) {
                    ComPtr<ICapteur> cpt;
                    OleCheck(hub->FManagerCapteur()->RetrouveCapteurMateriel(id, WB_TRUE, cpt.Put()));
                    if (cpt) {
                        WordBool virtuel = WB_FALSE;
                        OleCheck(cpt->Get_virtuel(&virtuel));
                        bas = presente && !virtuel;
                    }
                }
            } else {
                // A button that is disabled stays up even if the record marks its input active.
                bas = VoieActive(n) && b->isEnabled();
            }
            b->setChecked(bas);
        }
        hote.SetModeFrequencemetre(ModeFrequencemetre);
        f->CaseWattmetre->setChecked(Wattmetre);
        f->CaseJouleMetre->setChecked(JouleMetre);
        f->CaseTitrage->setChecked(Titrage);
        if (outilscarte::Drapeau(&R::FDEFINE_Carte)) {
            if (IManagerAcquisition* m = outilscarte::Manager()) {
                OleCheck(m->Set_TypeCadencementPrec(FTypeCadencement));
                // The library is told of the mode only if its box is not hidden; the record and
                // the box keep the tick in either case.
                OleCheck(m->Set_Wattmetre(ToWordBool(Wattmetre && !f->CaseWattmetre->isHidden())));
                OleCheck(m->Set_Joulemetre(ToWordBool(JouleMetre && !f->CaseJouleMetre->isHidden())));
            }
            if (acq) OleCheck(acq->Set_ModeFrequencemetre(ToWordBool(ModeFrequencemetre)));
        }
        f->CasePeriodique->setChecked(FTypeCadencement == 0);
        f->GESTION_IHM_OngletTemporelle();
        // 0 is shown as an empty box, and an empty box is read back as 0, so "not given" survives
        // the trip both ways. The period does the same with NaN.
        f->EditNbPoint->setText(NbPointsCadencementTemporelle < 1 ? QString()
                                                                   : QString::number(NbPointsCadencementTemporelle));
        f->SpinEditNbPeriode->setValue(NbPeriodesCadencementPeriodiqueSimple);
        if (std::isnan(TeCadencementPeriodiqueAvancee))
            f->bsSkinTempsEditTe->clear();
        else
            f->bsSkinTempsEditTe->SetValue(TeCadencementPeriodiqueAvancee);
        QWidget* page = nullptr;
        // Types 0, 1, 2, 5 and 6 share the Time page. For an unknown type the page stays null and
        // the current tab is not changed.
        switch (FTypeCadencement) {
        case 0: page = f->TS_Temporelle; break;
        case 3: page = f->TS_PasAPas; break;
        case 4: page = f->TS_XY; break;
        case 1:
        case 2:
        case 5:
        case 6: page = f->TS_Temporelle; break;
        default: break;
        }
        // The step-by-step page's keyboard ordinates are kept whatever page the document was saved on.
        f->bsSkinCheckRadioBoxEntreeClavier->setChecked(ModePASAPASClavier);
        if (page) f->PageControl_Cadencement->setCurrentWidget(page);
        f->TagAbscisse = NumeroVoieAbscisse;
        f->TagReference = NumeroVoieReference;
        f->EditDureeTotal->SetValue(TempsTotalCadencementTemporelle);
        f->bsSkinTrackEditNbClavier->setValue(NbEntreeClavierCadencementPasAPas);
        f->TagAbscisseInstrumente = IndexAbscisseInstrumentePasas;
        f->RemplirListeAbscissePasApas();
        // The two boxes exclude each other for the values used here: 0 and above ticks the
        // instrument, -1 the keyboard.
        f->CaseAbscisseInstrumente->setChecked(IndexAbscisseInstrumentePasas >= 0);
        f->CaseAbscisseClavier->setChecked(IndexAbscisseInstrumentePasas == -1);
        f->bsSkinEditVariation->SetValue(VariationCadencementXY);
        f->bsSkinEditSeuilSynchro->SetValue(SeuilDeclanchement);
        f->CaseAjout->setChecked(AjouterLesCourbes);
        f->CasePermanant->setChecked(ModePermanent);
        f->SetDeclanchemantSelectionne(TypeDeclanchement);
        f->RemplirTypeDeclanchement();
        AffichePreTrig(PreTrig);
        f->EditNomAbscisse->setText(QString::fromStdString(NomAbscisseCadencementPasAPas));
        // The unit is saved as text and has to be found again as a rank. If it is empty, unknown
        // or beyond the end of the list, the current selection stays.
        if (TGestionManager* hub = GetGestionManager()) {
            int32_t index = -1;
            if (!UniteAbscisseCadencementPasAPas.empty() &&
                !Failed(hub->FManagerUnite()->RetrouveIndexUniteText(UniteAbscisseCadencementPasAPas, &index)) &&
                index >= 0 && index < f->EditUniteAbscisse->count())
                f->EditUniteAbscisse->setCurrentIndex(index);
        }
        if (outilscarte::Drapeau(&R::FDEFINE_Nerf)) {
            // Unreadable nerve settings stay as they were; the reading report says so.
            if (!ParametreEtudeNerf.empty()) {
                try {
                    hote.SetDataTextEtudeNerf(ParametreEtudeNerf);
                } catch (const std::exception& e) {
                    // The message is appended, not assigned, because AfterSet has already stored
                    // the lines of CorrigeLecture there. Lines are separated by CR LF.
                    CorrectionsLecture += (CorrectionsLecture.empty() ? "" : "\r\n") + std::string(e.what());
                }
            }
            hote.ModeEtudeDesNerf(ModeEtudeNerf);
        }
    }
    if (FrameEmission) {
        for (int32_t i = 0; i < 2; ++i) {
            bool& drapeau = i == 0 ? ChargementSA1EnCours : ChargementSA2EnCours;
            // Raised before the first widget is touched and lowered by the destructor of Fin at
            // the end of each pass, even when an exception leaves the loop. A flag left up would
            // block every later reading of the output panels.
            drapeau = true;
            struct Fin {
                bool& d;
                ~Fin() { d = false; }
            } fin{drapeau};
            TFrameEmissionParam* p = FrameEmission->Panneau(i);
            p->CaseSortieActive->setChecked(SortieActiveN(i));
            p->bsSkinPanelSortie->setVisible(SortieActiveN(i));
            p->CaseSortiePermanent->setChecked(SortiePermanentN(i));
            p->bsSkinSpinEditRapportCyclique->setValue(SortieRapportCycliqueN(i));
            p->SelectionneType(SortieTypeN(i));
            // A missing amplitude has no position on a slider, so -5 and 5 are shown instead; this
            // statement does not alter the record.
            p->TrackBarMinimumSortie->setValue(ValeurOuDefaut(-5, SortieAmplitudeMinN(i)));
            p->TrackBarMaximumSortie->setValue(ValeurOuDefaut(5, SortieAmplitudeMaxN(i)));
            p->TrackEditNbPeriodeSortie->setValue(Arrondi(ValeurOuDefaut(1, SortieNbPeriodesN(i))));
            // The box takes whole numbers, so 1234.5 is shown as 1235.
            p->bsSkinSpinEditFrequence->setValue(Arrondi(ValeurOuDefaut(1000, SortieFrequenceN(i))));
        }
        // Called only once both panels are filled and both flags are down, so a reading started
        // from here finds complete panels.
        FrameEmission->Panneau(0)->BoutonsortieSinusClick(nullptr);
        FrameEmission->Panneau(1)->BoutonsortieSinusClick(nullptr);
    }
}

// Refreshes the record from the panels just before it is written out. With fLecturePourDocument
// up, settings of pages that are not shown (period, points, duration, trigger, pre-trigger) are
// kept instead of being dropped as for a run. The reading is silent, and the flag falls again even
// if it throws.
void TParametreAcquisition::BeforeGet() {
    TClassSauvegarde::BeforeGet();
    fLecturePourDocument = true;
    struct Fin {
        bool& d;
        ~Fin() { d = false; }
    } fin{fLecturePourDocument};
    IHMToParametreAcquisition(false, false);
}

// The same text is read twice: once by the sensor list under its own tag, then by this record. The
// list goes first because AfterSet compares its ids with the sensors present.
void TParametreAcquisition::SetDataXML(const std::string& aTag, std::string_view Value) {
    try {
        fClassManager->SetDataXML(TagManager, Value);
    } catch (const std::exception&) {
        // A document without the library's block keeps no saved sensors.
    }
    TClassSauvegarde::SetDataXML(aTag, Value);
}

// Brings the loaded values into the ranges the card and the panel can take and returns one line
// for each replacement reported, or an empty text. The order matters: the timing type decides
// whether points are needed, and the corrected point count then sets the limits of the total
// duration.
std::string TParametreAcquisition::CorrigeLecture() {
    std::string lignes;
    // Each pass fills the first "%s" still present, so name, old value and new value go in that
    // order. A translation with fewer marks loses the surplus values without failing.
    auto ligne = [&](const std::string& nom, const std::string& avant, const std::string& apres) {
        std::string l = i18n::_("%s : %s remplacé par %s");
        for (const std::string* v : {&nom, &avant, &apres}) {
            const size_t p = l.find("%s");
            if (p != std::string::npos) l.replace(p, 2, *v);
        }
        lignes += (lignes.empty() ? "" : "\r\n") + l;
    };
    auto entier = [&](const char* nom, int32_t& v, int64_t mini, int64_t maxi) {
        // std::clamp requires that the upper bound is not below the lower one. If the card allows
        // fewer points than the minimum, for example 5 against 10, the upper bound is raised to 10
        // and the result is 10.
        const int32_t c = static_cast<int32_t>(std::clamp<int64_t>(v, mini, std::max(mini, maxi)));
        if (c != v) ligne(i18n::_(nom), std::to_string(v), std::to_string(c));
        v = c;
    };
    auto enumeration = [&](const char* nom, auto& v, int32_t mini, int32_t maxi, auto defaut) {
        // A value out of range takes the default and not the nearest bound, since a neighbouring
        // code or input number would mean something else entirely.
        const int32_t i = static_cast<int32_t>(v);
        if (i >= mini && i <= maxi) return;
        ligne(i18n::_(nom), std::to_string(i), std::to_string(static_cast<int32_t>(defaut)));
        v = defaut;
    };
    auto reel = [&](const char* nom, double& v, double mini, double maxi, double defaut) {
        // NaN takes the default, while a number out of range takes the nearest bound. An unchanged
        // value returns without adding a line.
        const double c = std::isnan(v) ? defaut : std::clamp(v, mini, std::max(mini, maxi));
        if (c == v) return;
        ligne(i18n::_(nom), FloatToStr(v), FloatToStr(c));
        v = c;
    };

    const bool carte = outilscarte::Carte() != nullptr;
    // Without a card, eight inputs are assumed, so that a document keeps its input numbers. With
    // one, the count is at least 1, which keeps input 0 valid as an upper bound.
    const int32_t entrees = carte ? std::max(outilscarte::NombreEntree(), 1) : 8;
    double teMin = 1e-6;
    if (ComPtr<IAcquisition> a = outilscarte::Acquisition()) {
        double mini = 0;
        // The card gives its shortest period in microseconds and the record counts in seconds: 10
        // becomes 1e-5. A failed call or a figure that is zero, negative or not finite leaves the
        // 1e-6 default.
        if (Succeeded(a->Get_DureeEchantillonnageMin(&mini)) && std::isfinite(mini) && mini > 0) teMin = mini * 1e-6;
    }
    // The longest period the box in use runs, not only what the panel offers.
    const double TeMax = TeMaximumCarte(outilscarte::Cadencement().get());
    constexpr int32_t NbPointsMin = 10;
    // The fewer channels are active, the more points each may have, so the count is taken from the
    // inputs just loaded. At least one input is counted, even when none is active.
    const int32_t nbMax = carte ? outilscarte::NombrePointsMax(std::max(NombreDeVoieActive(), 1), NombreDeSortieActive())
                                : 10000000;

    enumeration(N_("Type de cadencement"), FTypeCadencement, 0, 6, 2);
    // The rest of the code treats 1 and 2 alike, so they are merged here without a line in the
    // report.
    if (FTypeCadencement == 1) FTypeCadencement = 2;
    // Only the timed run needs its points; the other timings keep 0 for none given.
    const bool avecPoints = FTypeCadencement == 2 || NbPointsCadencementTemporelle != 0;
    if (avecPoints) entier("Nombre de points", NbPointsCadencementTemporelle, NbPointsMin, nbMax);
    // The duration must suit the points: with 200 points and a shortest period of 1e-6 s it cannot
    // go below 0.0002 s, and its ceiling is 200 times the longest period. Without a point count,
    // the smallest and largest counts give the limits.
    reel(N_("Durée totale"), TempsTotalCadencementTemporelle, (avecPoints ? NbPointsCadencementTemporelle : NbPointsMin) * teMin,
         (avecPoints ? NbPointsCadencementTemporelle : nbMax) * TeMax, 0.02);
    // NaN is a legitimate "not given" here; passing it to reel would turn it into 1e-4 and report
    // a correction.
    if (!std::isnan(TeCadencementPeriodiqueAvancee))
        reel("Te", TeCadencementPeriodiqueAvancee, teMin, TeMax, 1e-4);
    entier(N_("Nombre de périodes"), NbPeriodesCadencementPeriodiqueSimple, 1, 1000);
    entier(N_("Prédéclenchement"), PreTrig, 0, 100);
    enumeration(N_("Type de déclenchement"), TypeDeclanchement, TD_Aucun, TD_FrontIndifferent, TD_Aucun);
    enumeration(N_("Entrée de déclenchement"), NumeroVoieDeclanchement, -2, entrees - 1, 0);
    reel(N_("Seuil de déclenchement"), SeuilDeclanchement, -1e6, 1e6, 0.0);
    enumeration(N_("Entrée en abscisse"), NumeroVoieAbscisse, -1, entrees - 1, -1);
    enumeration(N_("Entrée de référence"), NumeroVoieReference, -1, entrees - 1, -1);
    reel("Variation", VariationCadencementXY, -1e6, 1e6, 1.0);
    entier(N_("Entrées clavier"), NbEntreeClavierCadencementPasAPas, 0, 1000);
    for (int s = 0; s < 2; ++s) {
        enumeration(N_("Type de signal"), s == 0 ? SortieType : SortieType2, TS_Sinus, TS_Utilisateur, TS_Sinus);
        entier(N_("Rapport cyclique"), s == 0 ? SortieRapportCyclique : SortieRapportCyclique2, 0, 100);
        entier(N_("Nombre de périodes émises"), s == 0 ? SortieNbPeriodes : SortieNbPeriodes2, 1, 1000000);
        reel("Fréquence", s == 0 ? SortieFrequence : SortieFrequence2, 1e-3, 1e6, 1000.0);
        // A missing amplitude is stored as such (a user curve gives its own); only numbers are bounded.
        for (auto [nom, v, defaut] : {std::tuple{N_("Amplitude minimale"), &(s == 0 ? SortieAmplitudeMin : SortieAmplitudeMin2), -5.0},
                                      std::tuple{N_("Amplitude maximale"), &(s == 0 ? SortieAmplitudeMax : SortieAmplitudeMax2), 5.0}})
            if (!std::isnan(*v)) reel(nom, *v, -1e3, 1e3, defaut);
    }
    return lignes;
}

// Makes a freshly loaded record usable: checks it, matches the sensors, shows it, then lets the
// library search for sensors and completes the names. Each step works on what the one before it
// left.
void TParametreAcquisition::AfterSet() {
    TClassSauvegarde::AfterSet();
    // Done before CorrigeLecture, because the number of active inputs enters into the largest
    // point count allowed.
    if (inhibeEntree || !outilscarte::Carte() || !outilscarte::Presente()) VoiesActivesByte = 0;
    // Has to precede ParametreAcquisitionToIHM, which may add its own line; assigning afterwards
    // would erase it.
    CorrectionsLecture = CorrigeLecture();
    TFrameAcquisition* f = FrameAcquisition;
    if (f && outilscarte::Carte()) {
        const int32_t n = outilscarte::NombreEntree();
        for (int32_t i = 0; i < n; ++i) {
            const int32_t sauve = fClassManager->IDFCapteur(i);
            // CapteurCorrespondant stands first because it may also switch the sensor's mode, and
            // that must happen for each input. An input is turned off only when the saved id lies
            // between 1 and 65535; with 0, -1 or a larger id it stays as saved.
            if (!CapteurCorrespondant(i, outilscarte::IDFCapteur(i), sauve) && sauve > 0 && sauve < 65536)
                SetVoieActive(i, false);
        }
    }
    if (f) {
        TSansEvenement sans(f);
        ParametreAcquisitionToIHM();
    }
    IManagerAcquisition* m = outilscarte::Manager();
    if (f) {
        if (f->PageControl_Cadencement->currentWidget() == f->TS_Temporelle) f->ModeTemporelleRefresh();
        if (m) OleCheck(m->ChercheCapteur());
        // From here on, trigger, threshold, variation and abscissa are written to the panel a
        // second time, so that the record has the last word after the sensor search.
        f->RemplirTypeDeclanchement();
        f->SetDeclanchemantSelectionne(TypeDeclanchement);
        AffichePreTrig(PreTrig);
        f->bsSkinEditSeuilSynchro->SetValue(SeuilDeclanchement);
        f->Selectunite();
        f->bsSkinEditVariation->SetValue(VariationCadencementXY);
        f->TagAbscisse = NumeroVoieAbscisse;
        f->TagReference = NumeroVoieReference;
        f->ActualiseLesCourbes(false);
        f->TagAbscisseInstrumente = IndexAbscisseInstrumentePasas;
        // Set again after ActualiseLesCourbes, so that the lists refilled below start from the
        // saved inputs.
        f->TagAbscisse = NumeroVoieAbscisse;
        f->TagReference = NumeroVoieReference;
        // The lists were filled while the panel could not name its inputs: each goes back on the
        // input it was saved for (the tag is an input number, not a rank among the active inputs).
        if (!f->Chargement) f->RemplirCombosVoies();
    }
    if (m && outilscarte::Carte())
        for (int32_t i = 0; i < 8; ++i) {
            int32_t u = -1;
            OleCheck(m->Get_CapteurUtilisateur(i, &u));
            // Only inputs for which the library has no user sensor (-1) take the one from the
            // record; a choice already made there is kept.
            if (u == -1) OleCheck(m->Set_CapteurUtilisateur(i, TableauCptUser[static_cast<size_t>(i)]));
        }
    if (f && m && (f->ModeXYActif() || (FTypeCadencement == 3 && IndexAbscisseInstrumentePasas >= 0)))
        NomAbscisseXYDesCourbes(*m);
    if (f) {
        f->Gestion_IHM(f->CaseAbscisseClavier);
        // The source read stays even where the page's list cannot show it (no "Externe" on the XY page).
        f->ComboBoxSynchroChangeEx(nullptr, false);
    }
}

// Finds the name to give the abscissa input for X-Y curves. The rank chosen in the panel picks a
// line in the library's list of active input names, the existing curves with those names are
// searched, and the name found is handed back to the library for that input.
void TParametreAcquisition::NomAbscisseXYDesCourbes(IManagerAcquisition& m) {
    TFrameAcquisition* f = FrameAcquisition;
    TGestionManager* hub = GetGestionManager();
    if (!f || !hub) return;
    std::string texte;
    OleCheck(m.FournirNomEntreeActive(&texte));
    // Lines end with CR, LF or CR LF.
    std::vector<std::string> lignes;
    std::string ligne;
    for (size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] != '\r' && texte[i] != '\n') {
            ligne += texte[i];
            continue;
        }
        // Empty lines are kept too, because a line's position must match the rank in the panel's
        // list.
        lignes.push_back(ligne);
        ligne.clear();
        // Skips the LF of a CR LF pair. Without this, "A", CR LF, "B" would give an empty line
        // between the two and shift B from rank 1 to rank 2.
        if (texte[i] == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ++i;
    }
    // Picks up a last line that has no line end; a text that does end with one gains no empty
    // entry.
    if (!ligne.empty()) lignes.push_back(ligne);
    const int32_t choisie = f->ModeXYActif() ? f->bsSkinComboBoxAbscisse->currentIndex()
                                             : f->ComboBoxAbscisseInstrumente->currentIndex();
    if (choisie < 0 || choisie >= static_cast<int32_t>(lignes.size())) return;
    const std::string& abscisse = lignes[static_cast<size_t>(choisie)];
    std::string nom;
    bool trouve = false;
    for (const std::string& l : lignes) {
        ComPtr<ICourbe2D> c;
        OleCheck(hub->FManagerCourbe2D()->RechercherCourbe(l, c.Put()));
        if (!c) continue;
        ComPtr<ICourbe1D> x, y;
        OleCheck(c->Get_X(x.Put()));
        OleCheck(c->Get_Y(y.Put()));
        std::string nomX, nomY;
        if (x) OleCheck(x->Get_Nom(&nomX));
        if (y) OleCheck(y->Get_Nom(&nomY));
        // The last curve drawn against another abscissa name gives it.
        if (nomY != abscisse && nomX != abscisse) {
            nom = nomX;
            trouve = true;
        }
    }
    // The choice is a rank, but the library expects an input number; a negative answer means there
    // is no input to name.
    const int32_t entree = f->IndexToNumeroVoie(choisie);
    if (trouve && entree >= 0) OleCheck(m.Set_NomPourXY(entree, nom));
}

// Gives the sampling period in microseconds, from fields kept in seconds: 1e-4 s gives 100. For
// type 0 a period not given stays NaN. For types 1 and 2 it is worked out from the points, the
// duration and the active channels, and the panel is updated with the three values. The remaining
// types get a fixed 100.
double TParametreAcquisition::TeEnMicroSeconde() {
    switch (FTypeCadencement) {
    case 0: return TeCadencementPeriodiqueAvancee * 1e6;
    case 1:
    case 2: {
        auto carte = outilscarte::Cadencement();
        bool realisable = true;
        const double te = CalculeTeCadencement(carte.get(), NombreDeVoieActive(), NombreDeSortieActive(),
                                               NbPointsCadencementTemporelle, TempsTotalCadencementTemporelle,
                                               true, realisable, true);
        if (TFrameAcquisition* f = FrameAcquisition) {
            // Keeps the three boxes from being read back while they are rewritten one by one. The
            // guard ends with this block, so GereTrioPourCalculTe runs with events restored.
            TSansEvenement sans(f);
            f->EditNbPoint->setText(QString::number(NbPointsCadencementTemporelle));
            f->EditDureeTotal->SetValue(TempsTotalCadencementTemporelle);
            f->bsSkinTempsEditTe->SetValue(te);
        }
        if (FrameAcquisition) FrameAcquisition->GereTrioPourCalculTe(nullptr);
        return te * 1e6;
    }
    default: return 100;
    }
}

// A constant: 100 to the power 0.6 is about 15.85, so the result is about 1.585.
double TParametreAcquisition::QualiteAutoset() { return std::exp(std::log(100.0) * 60 / 100) / 10; }

int32_t TParametreAcquisition::NombreDeVoieActive() const {
    int32_t n = 0;
    // Adds up the bits one by one: a byte of 5 gives 2 active inputs.
    for (int i = 0; i < 8; ++i) n += (VoiesActivesByte >> i) & 1;
    return n;
}

int32_t TParametreAcquisition::NombreDeSortieActive() const {
    // With this flag one output is counted whatever the two output flags say.
    if (outilscarte::Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_MOTEUR)) return 1;
    // Both outputs take memory of the card, so both count against the points per channel.
    return (SortieActive ? 1 : 0) + (SortieActive2 ? 1 : 0);
}

void TParametreAcquisition::SetVoieActive(int32_t n, bool Etat) {
    // An input number outside 0 to 7 has no bit in the byte and is ignored. Otherwise only the one
    // bit changes: clearing input 2 in 5 leaves 1.
    if (n < 0 || n > 7) return;
    if (Etat)
        VoiesActivesByte = static_cast<uint8_t>(VoiesActivesByte | (1u << n));
    else
        VoiesActivesByte = static_cast<uint8_t>(VoiesActivesByte & ~(1u << n));
}

void TParametreAcquisition::AffichePreTrig(int32_t aPreTrig) {
    if (!FrameAcquisition) return;
    // The reverse of the reading, which multiplies the rank by 25: 75 selects rank 3. A value
    // between the steps, such as 30, has no entry, so the list keeps its selection while the
    // record keeps its number.
    if (aPreTrig == 0 || aPreTrig == 25 || aPreTrig == 50 || aPreTrig == 75 || aPreTrig == 100)
        FrameAcquisition->bsSkinComboBoxPreTrig->setCurrentIndex(aPreTrig / 25);
}

double TParametreAcquisition::ValeurOuDefaut(double defaut, double valeur) {
    return std::isnan(valeur) ? defaut : valeur;
}

// Tells whether the detected sensor can stand for the saved one: either the ids are equal or, on
// the Q7 kinds tested here, they form one of the listed pairs in either order. For inputs 4 to 7,
// a match by pair also sets the sensor to the saved id's mode.
bool TParametreAcquisition::CapteurCorrespondant(int32_t entree, int32_t detecte, int32_t sauve) {
    if (detecte == sauve) return true;
    if (!TIndexCarteEstQ7OuQ7B()) return false;
    // The two ids of each pair share the same low byte and differ only in the part above it, which
    // is what the mode is computed from further down. A new pair must keep to this, with ids of at
    // least 768 so that the mode is not negative.
    static const std::pair<int32_t, int32_t> paires[] = {
        {811, 1067}, {808, 1064}, {824, 1592}, {829, 1341}, {801, 1057},  {826, 1338}, {831, 1087},
        {816, 1072}, {823, 1335}, {804, 1060}, {820, 1076}, {1321, 1833}, {831, 1087}};
    bool resultat = false;
    for (const auto& [a, b] : paires) {
        if ((a == detecte && b == sauve) || (a == sauve && b == detecte)) {
            resultat = true;
            if (entree >= 4 && entree <= 7) {
                // Inputs 4 to 7 correspond to sensor slots 0 to 3, hence the subtraction below. If
                // the card lacks this interface or the slot gives no sensor, the mode is not set
                // but the pair still counts as a match.
                ComPtr<ICarte_Q7> q7 = ComPtr<ICarte>(outilscarte::Carte()).As<ICarte_Q7>();
                if (q7) {
                    ComPtr<ICapteur_Q7> cpt;
                    // The mode comes from the saved id by whole division: 811 / 256 = 3 gives mode
                    // 0, 1067 gives 1 and 1592 gives 3.
                    if (!Failed(q7->Capteurs(entree - 4, cpt.Put())) && cpt)
                        OleCheck(cpt->Set_ModeAcq(sauve / 256 - 3));
                }
            }
        }
    }
    return resultat;
}
