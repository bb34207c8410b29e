/*
 * Lists the fields of a tool window's saved position and registers the class by name. The
 * properties point straight at the members, so values read from a document arrive unchecked, and
 * Valide() is what tells a usable position from the -1 defaults.
 */
#include "core/program/parametrefenetre.h"

const TClasseInfo& TParametreFenetre::StaticClassInfo() {
    using P = TProp<TParametreFenetre>;
    // The quoted names identify the saved properties: renaming a C++ member is free, renaming the
    // text is not.
    static const TClasseInfo info("TParametreFenetre", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TParametreFenetre>,
                                  {
                                      P::Entier("Top", &TParametreFenetre::Top),
                                      P::Entier("Left", &TParametreFenetre::Left),
                                      P::Entier("Height", &TParametreFenetre::Height),
                                      P::Entier("Width", &TParametreFenetre::Width),
                                      P::Booleen("Visible", &TParametreFenetre::Visible),
                                      P::ChaineLarge("Data", &TParametreFenetre::Data),
                                  });
    return info;
}

static TEnregistreClasse enregistreParametreFenetre(TParametreFenetre::StaticClassInfo());
