#include "core/program/parametrediverspirox.h"

const TClasseInfo& TParametreDiversPirox::StaticClassInfo() {
    using P = TProp<TParametreDiversPirox>;
    static const TClasseInfo info(
        "TParametreDiversPirox", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<TParametreDiversPirox>,
        {P::ChaineLarge("VersionDuDernierFichierLu", &TParametreDiversPirox::VersionDuDernierFichierLu)});
    return info;
}

static TEnregistreClasse enregistreParametreDiversPirox(TParametreDiversPirox::StaticClassInfo());
