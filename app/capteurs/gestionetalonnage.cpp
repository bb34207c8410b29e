/*
 * Decides how a sensor is calibrated and runs the window. Etalonne looks the sensor's GUID up in
 * kMembres; a member gets the class that ObtenirFicheEtalonnage finds by going from GUID to name
 * in TableChoix, then from name to constructor in Classes(). Other sensors get the generic window
 * if they are linear, and EcrireEtalonnageLineaire writes its two coefficients. The shared
 * EtatReglageCO2 steers both the choice and what follows it, so the class must be obtained before
 * Etalonne tests that state.
 */
#include "app/capteurs/gestionetalonnage.h"

#include "app/acquisition/outilscarte.h"
#include "app/capteurs/choixmodecapteur.h"
#include "app/capteurs/etalonnage_calcules.h"
#include "app/capteurs/etalonnageaccelerometre.h"
#include "app/capteurs/etalonnageglavq7.h"
#include "app/capteurs/etalonnagegruma3.h"
#include "app/capteurs/etalonnagekivomodeco2.h"
#include "app/capteurs/etatetalonnage.h"
#include "app/capteurs/fichebaseetalonnage.h"
#include "app/capteurs/ficheetalonnage.h"
#include "app/capteurs/utilitairesentrees.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurations.h"
#include "shared/acquisition.h"
#include "shared/safecall.h"

#include <QComboBox>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// GUIDs are compared as text, so both sides must be upper case. The cast to unsigned char matters:
// toupper is undefined for negative values other than EOF.
std::string Majuscules(std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

// Sensors with a dedicated calibration window (membership only).
const char* const kMembres[] = {
    "{7ECE89F1-37BA-4948-BA53-EB31F803E2F1}", "{28747614-E49F-47FA-A822-BB31601CA792}",
    "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}", "{EBCBFA5D-50FF-4B4D-B608-84C2F9130C2B}",
    "{C9AD183C-AA66-429F-A72D-6C9E0656D7FB}", "{3F3206C8-BD5C-4E01-8566-B2D1656BC3AD}",
    "{8353CB36-A209-4608-8897-04A8C798E5A1}", "{1C6F334B-9347-4BAE-B7E2-410F8271E44C}",
    "{057FADB5-1010-4136-BB38-58F19808D7AA}", "{636FA30B-B97E-4504-BF01-D34319031869}",
    "{9E89EEE1-3C6A-4CD4-9A61-FE367D3C46E7}", "{65D577B3-A85E-49AB-868D-7B78DF494F24}",
    "{7ECFDC26-ECE7-452D-81F0-9D59866B0250}", "{802DDA3D-00BF-423F-B590-4A81A6D51E7C}",
    "{FEFE9A96-7A96-4150-8378-FB2BD8969847}", "{E4505602-8B7C-4295-BFCB-D3EA8CDD1180}",
    "{D5B77678-1DB7-41F1-80C8-2DF2A0BE5B58}", "{F89EFB0D-988D-4445-8075-788678099A88}",
    "{A780FD20-BB9C-4F93-82C9-C1DC12DB3904}", "{CFFA6EF5-FF61-4A66-9592-D238CE4FAC24}",
    "{6477C1CB-7257-4528-84B6-2E3DB59FD8A9}", "{2BB8D5DF-C17B-427C-973A-E6095F303E6F}",
    "{B8EC0037-B7DC-4404-9443-9EBD0037CC35}", "{6A6D4183-5236-4356-85D7-A9D201BB538E}",
    "{1F2B6C6A-B14C-4718-913B-9257AEC2F7FD}", "{D1B8888F-1A56-47FA-8B6C-81B43B971F7E}",
    "{F8D98B01-A963-459A-AE0C-106D315AAEEF}", "{93411521-DE18-4CEA-B4CD-8F09B0CA09EE}",
    "{BB6533BD-6849-44ED-8A0B-AFF0D9D4434F}", "{2CEE1035-02FB-4320-A4A1-5BE24C18462E}",
    "{33AB73C1-A5FE-40F3-A628-37A307E30B59}", "{22FBD75A-D9E1-408E-A2BB-BD919B10E8C2}",
    "{30B5C9C7-36B8-47FC-913C-537A4A678513}", "{BDB4B6DA-87A9-425A-A4D8-6B813F74C18D}",
    "{29E1F2A3-A265-4EFA-AD7B-B4F93E72127E}", "{8C3EFE9E-2BAB-455A-AE5A-C4F3FF9DA3E4}",
    "{2FD8F6C7-991F-4D9C-94B2-13A274C80DD3}", "{B85A1A65-DCFA-43BB-988C-57A2B2B1D569}",
    "{35E5D8B4-855E-4F37-8D32-CC71DC82072C}", "{C53DB4E7-1E32-4547-AE74-5C63AB265B97}",
    "{60BB688B-1AAA-4834-B449-F03232EED501}", "{1B14BC7E-25D3-4E37-920C-6EAD5E8BBD16}",
    "{C579EBDD-8EF9-466A-80AE-B2AE2CF96DB2}", "{6626C102-E2CF-4EAF-A2C6-5A2C28CB39B0}",
    "{51CCA5FA-E64E-44D7-92C4-AB032FA5B8EC}", "{75F798E9-BF78-4365-9DB0-3C88D902D768}",
    "{4C7C188E-104D-414B-8D54-606089B58A6E}", "{079D0F26-30CB-4C4D-988F-61DCFA35A47A}",
    "{D9D6EBFD-3A9D-47BF-A09D-2F5A39CEFA13}", "{D8236D5F-D098-4DBF-9943-D77C86A6E346}",
    "{69AA008A-A686-49A4-947F-5FA223AD2B0C}",
    // The smart conductimeter in conductivity mode (its own entry of the sensor catalogue).
    "{D3DAA642-8700-58A9-BBE0-751402FABE8B}",};

// One row of the choice: the GUIDs it covers and the class name for each CO2 state. Etalonne opens
// a dedicated window only if the GUID is in kMembres as well as here and the named class is
// registered; some GUIDs stand in only one of the two lists.
struct TLigneChoix {
    std::vector<const char*> Guids;
    const char* ClassePH;  // EtatReglageCO2 0
    const char* ClasseCO2; // EtatReglageCO2 1 or 2
};

// Choice of the dedicated window; a later row replaces an earlier one.
const std::vector<TLigneChoix>& TableChoix() {
    // Built on the first call, then shared by reference. Only the last two rows name different
    // classes for the two states.
    static const std::vector<TLigneChoix> t = {
        {{"{D1B8888F-1A56-47FA-8B6C-81B43B971F7E}"}, "TFicheEtalonnageGRUMA_Q7", "TFicheEtalonnageGRUMA_Q7"},
        {{"{60BB688B-1AAA-4834-B449-F03232EED501}", "{1B14BC7E-25D3-4E37-920C-6EAD5E8BBD16}"}, "TFicheEtalonnageGRUMAX_Q7", "TFicheEtalonnageGRUMAX_Q7"},
        {{"{737C4894-422E-4D80-BD10-481530ADC12B}", "{636FA30B-B97E-4504-BF01-D34319031869}", "{30B5C9C7-36B8-47FC-913C-537A4A678513}"}, "TFicheEtalonnageCOLOR", "TFicheEtalonnageCOLOR"},
        {{"{FEFE9A96-7A96-4150-8378-FB2BD8969847}", "{EBCBFA5D-50FF-4B4D-B608-84C2F9130C2B}"}, "TFicheEtalonnageVUDEX", "TFicheEtalonnageVUDEX"},
        {{"{C9AD183C-AA66-429F-A72D-6C9E0656D7FB}"}, "TFicheEtalonnageGRUMA3", "TFicheEtalonnageGRUMA3"},
        {{"{D5B77678-1DB7-41F1-80C8-2DF2A0BE5B58}", "{F89EFB0D-988D-4445-8075-788678099A88}", "{3928CED0-876F-43B5-BE13-DA9E2F232CB5}", "{3F3206C8-BD5C-4E01-8566-B2D1656BC3AD}", "{3555D471-5A6C-4DCB-921F-C2D656D88B71}", "{8353CB36-A209-4608-8897-04A8C798E5A1}"}, "TFicheEtalonnagePAVRI", "TFicheEtalonnagePAVRI"},
        {{"{A780FD20-BB9C-4F93-82C9-C1DC12DB3904}", "{1C6F334B-9347-4BAE-B7E2-410F8271E44C}", "{A7598A44-A66C-41D3-86E2-07C5FE2D8182}"}, "TFicheEtalonnageVOLZ", "TFicheEtalonnageVOLZ"},
        {{"{057FADB5-1010-4136-BB38-58F19808D7AA}", "{EB9026DD-4314-4513-9695-90B39DC1C0DB}"}, "TFicheEtalonnageVOLZX", "TFicheEtalonnageVOLZX"},
        {{"{9E89EEE1-3C6A-4CD4-9A61-FE367D3C46E7}"}, "TFicheEtalonnagePENDULE", "TFicheEtalonnagePENDULE"},
        {{"{28747614-E49F-47FA-A822-BB31601CA792}", "{7DBE644C-36B6-453F-940D-266938EA9C40}"}, "TFicheEtalonnageKRZ", "TFicheEtalonnageKRZ"},
        {{"{65D577B3-A85E-49AB-868D-7B78DF494F24}"}, "TFicheEtalonnageNUK07", "TFicheEtalonnageNUK07"},
        {{"{35E5D8B4-855E-4F37-8D32-CC71DC82072C}"}, "TFicheEtalonnageVUDEX_Q7", "TFicheEtalonnageVUDEX_Q7"},
        {{"{C53DB4E7-1E32-4547-AE74-5C63AB265B97}"}, "TFicheEtalonnageVOLZ_Q7", "TFicheEtalonnageVOLZ_Q7"},
        {{"{4C7C188E-104D-414B-8D54-606089B58A6E}", "{079D0F26-30CB-4C4D-988F-61DCFA35A47A}"}, "TFicheEtalonnageMOLK_Q7", "TFicheEtalonnageMOLK_Q7"},
        {{"{E6A8F416-3457-41E5-BA2B-6D3B8BAFCE6C}", "{802DDA3D-00BF-423F-B590-4A81A6D51E7C}", "{CD7C5546-030D-4D5E-86C9-02EB09A60E2C}", "{7ECFDC26-ECE7-452D-81F0-9D59866B0250}"}, "TFicheEtalonnageWENSAL", "TFicheEtalonnageWENSAL"},
        {{"{33AB73C1-A5FE-40F3-A628-37A307E30B59}"}, "TFicheEtalonnageBOLRIN_Q7", "TFicheEtalonnageBOLRIN_Q7"},
        {{"{29E1F2A3-A265-4EFA-AD7B-B4F93E72127E}", "{8C3EFE9E-2BAB-455A-AE5A-C4F3FF9DA3E4}"}, "TFicheEtalonnagePAVRI_Q7", "TFicheEtalonnagePAVRI_Q7"},
        {{"{C579EBDD-8EF9-466A-80AE-B2AE2CF96DB2}", "{6626C102-E2CF-4EAF-A2C6-5A2C28CB39B0}"}, "TFicheEtalonnageGLAV_Q7", "TFicheEtalonnageGLAV_Q7"},
        {{"{69AA008A-A686-49A4-947F-5FA223AD2B0C}"}, "TFicheEtalonnageAccelerometre", "TFicheEtalonnageAccelerometre"},
        {{"{B85A1A65-DCFA-43BB-988C-57A2B2B1D569}", "{D3DAA642-8700-58A9-BBE0-751402FABE8B}"}, "TFicheEtalonnageKRZ_Q7", "TFicheEtalonnageKRZ_Q7"},
        {{"{7ECE89F1-37BA-4948-BA53-EB31F803E2F1}"}, "TFicheEtalonnageKIVO2", "TFicheEtalonnageKIVO2"},
        {{"{2CEE1035-02FB-4320-A4A1-5BE24C18462E}"}, "TFicheEtalonnageMIRVO_Q7", "TFicheEtalonnageMIRVO_Q7"},
        {{"{6A6D4183-5236-4356-85D7-A9D201BB538E}"}, "TFicheEtalonnageKIVOQ7", "TFicheEtalonnageKIVOQ7"},
        {{"{1F2B6C6A-B14C-4718-913B-9257AEC2F7FD}"}, "TFicheEtalonnageRedox_Q7", "TficheEtalonnageKIVO_ModeCO2"},
        {{"{207ACC8E-0B8E-4702-9D97-75A27C47BB43}", "{E4505602-8B7C-4295-BFCB-D3EA8CDD1180}"}, "TFicheEtalonnageKIVO3", "TficheEtalonnageKIVO_ModeCO2"},    };
    return t;
}

// Both GUIDs reset EtatReglageCO2 on each lookup; only this first one can then set it to 1 or 2.
constexpr const char* kPH = "{207ACC8E-0B8E-4702-9D97-75A27C47BB43}";
constexpr const char* kPH2 = "{E4505602-8B7C-4295-BFCB-D3EA8CDD1180}";

// Held in a function so the map exists whenever a registration comes, even during static
// initialisation. Map entries keep their address when others are added, which lets
// ObtenirFicheEtalonnage hand out a pointer; it is valid until that entry is removed.
std::map<std::string, TMetaFicheBaseEtalonnage>& Classes() {
    static std::map<std::string, TMetaFicheBaseEtalonnage> c;
    return c;
}

// No sensor gives an empty text, which matches no GUID in either list.
std::string GuidCapteur(ICapteur* c) {
    if (!c) return {};
    TGUID g;
    OleCheck(c->Get_IDF(&g));
    return GUIDToString(g);
}

// The dedicated windows of the program, registered once before the first choice.
void EnregistreFichesDediees() {
    // The initialiser of a local static runs once, so a class taken out by RetireClasse is not put
    // back by a later call.
    static const bool fait = [] {
        EnregistreFicheEtalonnageGLAV_Q7();
        EnregistreFicheEtalonnageKIVO_ModeCO2();
        EnregistreFicheEtalonnageAccelerometre();
        EnregistreFicheEtalonnageGRUMA3();
        EnregistreFichesEtalonnageCalculees();
        return true;
    }();
    (void)fait;
}

} // namespace

bool ConversionPhCO2Active() { return ConversionPhCO2Test ? ConversionPhCO2Test() : ConversionPhCO2(); }

bool TGestionEtalonnage::AvecFicheDediee(const std::string& aGuid) {
    const std::string g = Majuscules(aGuid);
    return std::any_of(std::begin(kMembres), std::end(kMembres), [&](const char* m) { return g == m; });
}

// Reads EtatReglageCO2 without changing it, so one GUID can give TFicheEtalonnageRedox_Q7 in state
// 0 and TficheEtalonnageKIVO_ModeCO2 in state 1 or 2.
std::string TGestionEtalonnage::NomFicheEtalonnage(const std::string& aGuid) {
    const std::string g = Majuscules(aGuid);
    std::string nom;
    for (const TLigneChoix& l : TableChoix())
        for (const char* c : l.Guids)
            if (g == c) nom = EtatReglageCO2 == 0 ? l.ClassePH : l.ClasseCO2;
    return nom;
}

const TMetaFicheBaseEtalonnage* TGestionEtalonnage::ObtenirFicheEtalonnage(ICapteur* aCapteurSpecifique,
                                                                          int32_t aNumeroEntree) {
    return ObtenirFicheEtalonnage(GuidCapteur(aCapteurSpecifique), aNumeroEntree);
}

// The order counts: registration first, then the CO2 state, then the name that depends on it. For
// a GUID other than the two pH ones the state is left as it was.
const TMetaFicheBaseEtalonnage* TGestionEtalonnage::ObtenirFicheEtalonnage(const std::string& aGuid,
                                                                          int32_t aNumeroEntree) {
    EnregistreFichesDediees();
    const std::string g = Majuscules(aGuid);
    if (g == kPH || g == kPH2) {
        EtatReglageCO2 = 0;
        // An answer of 1 from ChoixPhCO2 leads to state 1 if ReglageCO2 is set and returns true,
        // otherwise to state 2. Any other answer, an unset ChoixPhCO2 or an inactive conversion
        // keeps state 0.
        if (ConversionPhCO2Active() && g == kPH && TChoixModeCapteur::ChoixPhCO2 &&
            TChoixModeCapteur::ChoixPhCO2(aNumeroEntree) == 1)
            EtatReglageCO2 = TChoixModeCapteur::ReglageCO2 && TChoixModeCapteur::ReglageCO2(0) ? 1 : 2;
    }
    const std::string nom = NomFicheEtalonnage(g);
    if (nom.empty()) return nullptr;
    auto it = Classes().find(nom);
    return it == Classes().end() ? nullptr : &it->second;
}

void TGestionEtalonnage::EnregistreClasse(TMetaFicheBaseEtalonnage aClasse) {
    // Copied before aClasse is moved, or the key could be read from an emptied string. A class
    // already under that name is replaced.
    std::string nom = aClasse.Nom;
    Classes()[nom] = std::move(aClasse);
}

std::optional<TMetaFicheBaseEtalonnage> TGestionEtalonnage::RetireClasse(const std::string& aNom) {
    auto it = Classes().find(aNom);
    if (it == Classes().end()) return std::nullopt;
    TMetaFicheBaseEtalonnage c = std::move(it->second);
    Classes().erase(it);
    return c;
}

// A GUID in kMembres goes to its dedicated window and returns false whatever the user does there;
// the rest go through the generic one. A member for which no class is found does not fall back to
// the generic window.
bool TGestionEtalonnage::Etalonne(ICapteur* aCapteur, int32_t aNumEntree, bool aForceEtalonnage, bool aDeuxiemeVoie,
                                  int32_t /*aNumVoieST2*/) {
    if (!aCapteur) return false;
    ComPtr<ICapteur> capteur(aCapteur);
    if (AvecFicheDediee(GuidCapteur(aCapteur))) {
        const TMetaFicheBaseEtalonnage* classe = ObtenirFicheEtalonnage(aCapteur, aNumEntree);
        if (!classe || !classe->Create) return false;
        // A copy, because classe points into the shared map, whose entry could change while the
        // window is created or run.
        const std::string nom = classe->Nom;
        // QPointer turns null if the window is destroyed, hence the second test of f after toto().
        QPointer<TFicheBaseEtalonnage> f = classe->Create(nullptr, aNumEntree);
        if (!f) return false;
        f->SetDeuxiemeVoie(aDeuxiemeVoie);
        f->Capteur = capteur;
        RemplirListeEntreesCarte(*f->bsSkinComboBoxListeEntree, aNumEntree);
        // State 2 sets a CO2 offset of -0.4 on the input; with -1 there is no input to set it on.
        if (EtatReglageCO2 == 2 && aNumEntree >= 0)
            if (IManagerAcquisition* m = outilscarte::Manager())
                OleCheck(m->Set_Decalage_CO2(IndexEntreeDiff(aNumEntree), -0.4));
        // The CO2 window runs as a dialog only in state 1; otherwise toto() is called and the
        // window is closed as rejected.
        if (nom == NomFicheModeCO2 && EtatReglageCO2 != 1) {
            f->toto();
            if (f) f->done(QDialog::Rejected);
        } else {
            f->exec();
        }
        return false;
    }
    WordBool lineaire = WB_FALSE, etalonnable = WB_FALSE;
    OleCheck(aCapteur->Get_Lineaire(&lineaire));
    OleCheck(aCapteur->Get_Etalonnable(&etalonnable));
    // aForceEtalonnage overrides only the Etalonnable flag: a sensor that is not linear is still
    // refused, since the result is written as a linear formula.
    if (!lineaire || (!etalonnable && !aForceEtalonnage)) return false;
    TFicheEtalonnage f;
    OleCheck(aCapteur->Get_EchelleMin(&f.EchelleMin));
    OleCheck(aCapteur->Get_EchelleMax(&f.EchelleMax));
    // A known input is preselected and locked; -1 leaves the list as it is. The input number
    // serves directly as index, so the list is filled first.
    if (aNumEntree != -1) {
        f.RemplirListeEntrees();
        f.ListeEntree->setCurrentIndex(aNumEntree);
        f.ListeEntree->setEnabled(false);
    }
    if (f.exec() != QDialog::Accepted) return false;
    EcrireEtalonnageLineaire(*aCapteur, f.CoefAmpli(), f.CoefDecalage());
    return true;
}

bool TGestionEtalonnage::EtalonneLineaire(double& aAmpli, double& aOffset, double aEchelleMin, double aEchelleMax) {
    TFicheEtalonnage f;
    f.EchelleMin = aEchelleMin;
    f.EchelleMax = aEchelleMax;
    // Cancelling leaves aAmpli and aOffset as the caller set them.
    if (f.exec() != QDialog::Accepted) return false;
    aAmpli = f.CoefAmpli();
    aOffset = f.CoefDecalage();
    return true;
}

// The coefficient names must match those in the formula texts. With Ampli 2 and Décalage 1, x = 3
// gives 7 and the inverse gives (7 - 1) / 2 = 3; the inverse exists only for a non-zero Ampli.
void EcrireEtalonnageLineaire(ICapteur& aCapteur, double aAmpli, double aDecalage) {
    OleCheck(aCapteur.Set_Formule("x*Ampli+Décalage"));
    OleCheck(aCapteur.Set_Formuleinverse("(x-Décalage)/Ampli"));
    // Emptied first so that coefficients of an earlier formula do not remain beside the new pair.
    OleCheck(aCapteur.ViderCoeff());
    OleCheck(aCapteur.AjouteCoeff("Ampli", aAmpli));
    OleCheck(aCapteur.AjouteCoeff("Décalage", aDecalage));
    OleCheck(aCapteur.ViderCoeffInverse());
    OleCheck(aCapteur.AjouteCoeffInverse("Ampli", aAmpli));
    OleCheck(aCapteur.AjouteCoeffInverse("Décalage", aDecalage));
}
