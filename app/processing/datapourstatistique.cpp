/*
 * Packs two integers into a text block and reads them back, using a temporary object whose
 * declared properties do the conversion. GetData and SetData must keep the same tag, and the
 * property names must not change, or blocks already saved could not be read.
 */
#include "app/processing/datapourstatistique.h"

const TClasseInfo& TDataPourStatistique::StaticClassInfo() {
    using D = TDataPourStatistique;
    using P = TProp<D>;
    static const TClasseInfo info("TDataPourStatistique", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<D>,
                                  {
                                      P::Entier("TypeStatistique", &D::TypeStatistique),
                                      P::Entier("PositionTrackBar", &D::PositionTrackBar),
                                  });
    return info;
}

static TEnregistreClasse enregistreDataPourStatistique(TDataPourStatistique::StaticClassInfo());

std::string TDataPourStatistique::GetData(int32_t aTypeStatistique, int32_t aPositionTrackBar) {
    TDataPourStatistique d;
    d.TypeStatistique = aTypeStatistique;
    d.PositionTrackBar = aPositionTrackBar;
    return d.GetDataXML("DATA-STATISTIQUE");
}

void TDataPourStatistique::SetData(const std::string& aTexte, int32_t& aTypeStatistique,
                                   int32_t& aPositionTrackBar) {
    TDataPourStatistique d;
    // The caller's variables are written after this step, so they keep their values if reading the
    // block throws.
    if (!aTexte.empty()) d.SetDataXML("DATA-STATISTIQUE", aTexte);
    aTypeStatistique = d.TypeStatistique;
    aPositionTrackBar = d.PositionTrackBar;
}
