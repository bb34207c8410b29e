// The work plan's advanced window "Traitement avancé": it hosts one processing at a time, the
// synchronised video capture among them, and keeps it in the document's window block under
// "FicheAvancee".
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/main/managerplandetravail.h"
#include "app/video/fichecapturevideo.h"
#include "core/base/xml/classsauvegarde.h"

#include <memory>
#include <string>

enum TTypeTraitement { TT_Aucun = 0, TT_CaptureVideo = 1, TT_FFT3D = 2, TT_CinetiqueSpectrale = 3 };

class TFicheAvance;

// The advanced window's part of the document, saved under "FicheAvancee".
class TDataFicheAvance : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    static constexpr const char* Tag = "FicheAvancee";
    explicit TDataFicheAvance(TFicheAvance* aFiche = nullptr) : fFiche(aFiche) {}
    // The capture's "FicheCaptureVideo" block (setting it loads it).
    std::string GetData_CaptureVideo() const;
    void SetData_CaptureVideo(const std::string& aTexte);
    // The processing shown (setting it opens it without ever turning a camera on).
    int32_t GetData_TypeTraitement() const;
    void SetData_TypeTraitement(int32_t aType);

private:
    TFicheAvance* fFiche;
};

class TFicheAvance : public TFicheBaseSkinPlanDeTravail, public IFicheAvancePlan {
    Q_OBJECT
public:
    explicit TFicheAvance(QWidget* parent = nullptr);
    ~TFicheAvance() override;

    void Chg_Traitement(TTypeTraitement aType);
    TTypeTraitement TypeTraitement() const { return fTypeTraitementActu; }
    bool TraitementActif(TTypeTraitement aType) const { return GetVisible() && fTypeTraitementActu == aType; }
    TFicheCaptureVideo* FicheCaptureVideo() const { return fFiche_CaptureVideo; }
    std::string GetDataXML();
    void SetDataXML(const std::string& aTexte);

    void Clear() override;
    void Ecrire(const std::string&, const std::string&, bool) override {}
    void Lire(const std::string&, const std::string&) override {}
    std::string DonneesPlan() override { return GetDataXML(); }
    void SetDonneesPlan(const std::string& aData) override { SetDataXML(aData); }
    void SetVisible(bool aValeur) override;

    // IFicheAvancePlan
    bool CaptureVideoActive() override { return TraitementActif(TT_CaptureVideo); }
    void PrepareCaptureVideo(bool aTemporelle, double aDureeTotale) override;
    void ActionCaptureVideo(bool aDemarrer) override;
    bool CameraConnectee() override;
    void DeconnecteCamera() override;
    bool EnregistrementFichier(const std::string& aNomDocument) override;
    void LireFichier(const std::string& aNomDocument) override;

    bool OuvertureVideoModeLecture = false;

private:
    TFicheCaptureVideo* fFiche_CaptureVideo = nullptr;
    TTypeTraitement fTypeTraitementActu = TT_Aucun;
    std::unique_ptr<TDataFicheAvance> fDataFicheAvance;
    // A timed run was prepared: its start event starts the recording.
    bool fCapturePreparee = false;
};

// The advanced window in the work plan and "Fenêtres → Capture vidéo synchronisée".
void EnregistreFicheAvance();
