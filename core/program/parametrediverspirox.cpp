/*
 * Describes and registers the saved class with its single property, VersionFichier. It passes
 * through accessors because the two directions differ: writing gives this program's version,
 * reading fills VersionDuDernierFichierLu.
 */
#include "core/program/parametrediverspirox.h"

#include "core/base/texte/general.h"

const TClasseInfo& TParametreDiversPirox::StaticClassInfo() {
    using P = TProp<TParametreDiversPirox>;
    static const TClasseInfo info(
        "TParametreDiversPirox", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<TParametreDiversPirox>,
        {P::Acces("VersionFichier", tkWString, "WideString", &TParametreDiversPirox::GetVersionFichier,
                  &TParametreDiversPirox::SetVersionFichier)});
    return info;
}

std::string TParametreDiversPirox::GetVersionFichier() const { return TexteVersionFichier(false, "", ""); }

// StaticClassInfo builds its description on first call, so this registration can run during static
// initialisation.
static TEnregistreClasse enregistreParametreDiversPirox(TParametreDiversPirox::StaticClassInfo());
